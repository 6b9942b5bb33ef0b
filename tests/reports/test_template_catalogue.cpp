// The template catalogue and the template tables: their columns and keys, a repeated template
// id refused by the engine, a caller key's templates listed single-table first and in id order
// within a type, and a deleted catalogue row leaving the template's blob in place.
#include "library/QZFun.h"
#include "platform/db/DataSet.h"
#include "platform/db/Schema.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::db::ColumnType;

class TemplateCatalogueTest : public qz::test::ProgramDbTest {
 protected:
  // Returns field 0 of each row as text, in the order the engine delivers the rows, so comparing
  // with a list checks order as well as content. A COUNT(*) query gives a list of one string, such
  // as "0".
  QStringList column(const QString &sql) {
    db();
    std::unique_ptr<TQuery> q = OpenSqlQuery("QZVeltrumDataBase", sql);
    QStringList values;
    for (q->First(); !q->Eof(); q->Next()) values << q->Fields(0)->AsString();
    return values;
  }
};

TEST_F(TemplateCatalogueTest, TheTablesHaveTheirColumnsAndKeys) {
  // The expected layout is spelled out here and not taken from the schema, so a change to a
  // column's name, type, width or place must be made in both. Blob and Float columns have width 0,
  // and an empty key list means the table has no primary key.
  struct Table {
    QString name;
    QList<qz::db::ColumnDef> columns;
    QStringList key;
  } tables[] = {
      {"SYS_PRINT_NAME_TABLE",
       {{"PRINT_INDEX", ColumnType::String, 80},
        {"PRINT_ID", ColumnType::String, 16},
        {"PRINT_NAME", ColumnType::String, 80},
        {"PRINT_TYPE", ColumnType::String, 2}},
       {"PRINT_ID"}},
      {"SYS_PRINT_ARCHIVE_MASTER_TABLE",
       {{"PRINT_ID", ColumnType::String, 16}, {"PRINT_TABLE", ColumnType::Blob, 0}},
       {"PRINT_ID"}},
      {"SYS_PRINT_TABLE",
       {{"PRINT_NAME", ColumnType::String, 80},
        {"TOP_MARGIN", ColumnType::Float, 0},
        {"BUTTOM_MARGIN", ColumnType::Float, 0},
        {"LEFT_MARGIN", ColumnType::Float, 0},
        {"RIGHT_MARGIN", ColumnType::Float, 0}},
       {}},
  };
  for (const Table &t : tables) {
    const qz::db::TableDef *def = qz::db::findTable(t.name);
    ASSERT_NE(def, nullptr) << t.name.toStdString();
    // The counts must agree before the loop below indexes both lists with the same i.
    ASSERT_EQ(def->columns.size(), t.columns.size()) << t.name.toStdString();
    for (int i = 0; i < t.columns.size(); ++i) {
      EXPECT_EQ(def->columns[i].name, t.columns[i].name);
      EXPECT_EQ(def->columns[i].type, t.columns[i].type) << t.columns[i].name.toStdString();
      EXPECT_EQ(def->columns[i].width, t.columns[i].width) << t.columns[i].name.toStdString();
    }
    EXPECT_EQ(def->primaryKey, t.key) << t.name.toStdString();
    // The database holds them, empty.
    EXPECT_EQ(column("SELECT COUNT(*) FROM " + t.name), QStringList{"0"});
  }
  // A new template id: "BX" and a time stamp of twelve digits fits.
  EXPECT_LE(QStringLiteral("BX240305090000").size(), 16);
}

TEST_F(TemplateCatalogueTest, ARepeatedTemplateIdIsRefused) {
  exec(
      "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_INDEX, PRINT_ID, PRINT_NAME, PRINT_TYPE) VALUES "
      "('ArchiveForm', 'BX240305090000', '档案资料', 'M')");
  try {
    // Only PRINT_ID repeats; the caller key and the name differ. The refusal therefore comes from
    // the key on PRINT_ID alone.
    exec(
        "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_INDEX, PRINT_ID, PRINT_NAME, PRINT_TYPE) "
        "VALUES ('QueryArchiveLendForm', 'BX240305090000', '借阅', 'M')");
    FAIL() << "the second row was taken";
  } catch (const EDBEngineError &e) {
    // Errors[0] is read next, so an exception with an empty list has to end the test here.
    ASSERT_FALSE(e.Errors.isEmpty());
    EXPECT_EQ(e.Errors[0].ErrorCode, qz::db::engine::KeyViolation.errorCode);
  }
  EXPECT_EQ(column("SELECT PRINT_INDEX FROM SYS_PRINT_NAME_TABLE"), QStringList{"ArchiveForm"});
}

TEST_F(TemplateCatalogueTest, ACallersTemplatesSingleTableFirstAndByIdWithinAType) {
  // The rows go in out of order, with BX3 first and BX0 last, so insertion order cannot pass for
  // id order. BX9 belongs to another caller key and must not be listed.
  struct Row {
    const char *id, *index, *name, *type;
  } rows[] = {
      {"BX3", "SelectArchivesLend", "借阅单三", "MD"},
      {"BX1", "SelectArchivesLend", "借阅一", "M"},
      {"BX9", "ArchiveForm", "档案", "M"},
      {"BX2", "SelectArchivesLend", "借阅单二", "MD"},
      {"BX0", "SelectArchivesLend", "借阅零", "M"},
  };
  for (const Row &r : rows)
    exec(QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, "
                        "PRINT_TYPE) VALUES ('%1', '%2', '%3', '%4')")
             .arg(r.id, r.index, r.name, r.type));
  // "M" sorts before "MD" because it is its prefix, which puts BX0 and BX1 ahead of BX2 and BX3.
  // The statement sorts by type only; the id order within a type comes from the engine.
  EXPECT_EQ(column("SELECT PRINT_ID FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = "
                   "'SelectArchivesLend' ORDER BY PRINT_TYPE"),
            (QStringList{"BX0", "BX1", "BX2", "BX3"}));

  // Deleting a catalogue row leaves the template's content where it is.
  exec(
      "INSERT INTO SYS_PRINT_ARCHIVE_MASTER_TABLE (PRINT_ID, PRINT_TABLE) VALUES ('BX1', x'0102')");
  exec("DELETE FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = 'BX1'");
  // The blob row shares its PRINT_ID with the deleted row, yet no cascade removes it. Code that
  // deletes a template must delete its content itself.
  EXPECT_EQ(column("SELECT PRINT_ID FROM SYS_PRINT_ARCHIVE_MASTER_TABLE"), QStringList{"BX1"});
  EXPECT_EQ(column("SELECT PRINT_ID FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = "
                   "'SelectArchivesLend' ORDER BY PRINT_TYPE"),
            (QStringList{"BX0", "BX2", "BX3"}));
}

}  // namespace

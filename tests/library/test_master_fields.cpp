// The field definitions: the default rows of both levels, the kind letter of a field type, the
// column entries, print fields, sort keys and captions that the lists build from the rows, the
// order of an archive list's fields, and the archive list's save checks by numbering mode. A
// definition row naming anything but a slot of its level reaches no entry and no statement.
#include "library/ArchiveRecords.h"
#include "library/FieldSlots.h"
#include "library/MasterFields.h"
#include "tests/library/support/QueryTest.h"

namespace {

using namespace qz::masterfields;
using qz::test::QueryTest;

// Checks how the rows of a definition table become the columns, print fields, sort keys, captions
// and save checks of the archive list and the item list, and how a list's own fields are reordered
// to match. A typical test writes definition rows straight to the database, opens them with the
// fixture's query, passes that to a builder and compares the result entry by entry. The builders
// fill arrays whose size the caller fixes and return the accepted names and sort keys; the names
// then go to ApplyMasterColumnOrder. Captions go to global tables outside those arrays and so
// outlast a single build.
class MasterFieldsTest : public QueryTest {
 protected:
  // Returns a new query, already open on the table. It carries its own insert, update and delete
  // statements because the default rows are written through the query and not with db().Execute.
  TQZQuery *definitions(const QString &table = "SYS_ARCHIVE_FIELD_TABLE") {
    TQZQuery *q = makeQuery(table, "QyFieldName");
    q->SqlType = urStandard;
    auto *update = static_cast<TUpdateSQL *>(q->UpdateObject());
    // Eight columns are listed and FIELD_ITERATION is not among them, so a row written through
    // this query has null there.
    update->InsertSQL = {
        "insert into " + table,
        "  (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH,",
        "   FIELD_FIND_TYPE, FIELD_ORDER, FIELD_ORDER_TYPE)",
        "values",
        "  (:FIELD_NAME, :FIELD_DISPLAY_NAME, :FIELD_TYPE, :FIELD_WIDTH, :FIELD_DISPLAY_WIDTH,",
        "   :FIELD_FIND_TYPE, :FIELD_ORDER, :FIELD_ORDER_TYPE)"};
    update->ModifySQL = {"update " + table, "set", "  FIELD_NAME = :FIELD_NAME", "where",
                         "  FIELD_NAME = :OLD_FIELD_NAME"};
    update->DeleteSQL = {"delete from " + table, "where", "  FIELD_NAME = :OLD_FIELD_NAME"};
    // The builders are expected to give the columns in the order of FIELD_ORDER, which comes from
    // this clause and not from the order in which the rows were inserted.
    q->SetSQLText("SELECT * FROM " + table + "  ORDER BY FIELD_ORDER");
    q->OpenQuery();
    return q;
  }
  // Writes past any open query, so the tests call it before definitions() opens the one they pass
  // on. Every row gets find type 'T' and width 30. The sort mark, the display width and the
  // iteration value vary, since sort keys, columns and repeat checks depend on them.
  void addDefinition(const QString &name, const QString &caption, const QString &type, int order,
                     const QString &sort, const QVariant &displayWidth = 12,
                     const QVariant &iteration = QVariant(),
                     const QString &table = "SYS_ARCHIVE_FIELD_TABLE") {
    db().Execute(
        "INSERT INTO " + table +
            " (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
            "FIELD_FIND_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE, "
            "FIELD_ITERATION) VALUES (:N, :C, :T, 'T', 30, :W, :O, :S, :I)",
        {{"N", name},
         {"C", caption},
         {"T", type},
         {"O", order},
         {"S", sort},
         {"W", displayWidth},
         {"I", iteration}});
  }
  // A list of archives with its fields as the windows declare them, the category's name looked
  // up in the categories.
  TQZQuery *archiveList() {
    // The categories are opened first, as the lookup field declared below reads the category's
    // name from them. The list itself is returned closed, with its fields declared, so a test can
    // reorder them before opening it.
    categories = new TQuery(window.get());
    categories->DatabaseName = qz::db::MainDatabaseName;
    categories->SetSQLText(
        "SELECT ARCHIVE_TYPE_ID,ARCHIVE_TYPE_NAME,ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE");
    categories->Open();
    TQZQuery *q = makeQuery("QZ_ARCHIVE_MASTER_TABLE");
    declareArchiveListFields(q, categories);
    q->SetSQLText("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ");
    return q;
  }
  // Empty names are kept, so an index in the result is the same index in the array. The checks
  // with mid() rely on this to find cleared entries.
  static QStringList entryNames(const TFieldsDataArray &fields) {
    QStringList out;
    for (const TFieldsData &e : fields) out << e.FieldName;
    return out;
  }
  static QStringList printNames(const TPrintFieldsArray &fields) {
    QStringList out;
    for (const TPrintFields &e : fields) out << e.FieldName;
    return out;
  }
  static QStringList fieldOrder(TDataSet *q) {
    QStringList out;
    for (TField *f : q->FieldList()) out << f->FieldName();
    return out;
  }
  // Keeps the order of the field list, so one comparison covers both which fields are shown and in
  // what sequence.
  static QStringList visibleFields(TDataSet *q) {
    QStringList out;
    for (TField *f : q->FieldList())
      if (f->Visible()) out << f->FieldName();
    return out;
  }

  // Null until archiveList() runs; each call puts a new query here.
  TQuery *categories = nullptr;
};

TEST_F(MasterFieldsTest, TheSixDefaultRowsAreWrittenWithTheirEightColumns) {
  TQZQuery *q = definitions();
  ASSERT_TRUE(q->IsEmpty());
  writeDefaultDefinitions(q);
  // Read with a statement of its own and not from q, which shows that the rows reached the table
  // and are not just pending in the query. The last column is null because the insert statement
  // leaves it out.
  EXPECT_EQ(rows("SELECT FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_FIND_TYPE, "
                 "FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE, "
                 "FIELD_ITERATION FROM SYS_ARCHIVE_FIELD_TABLE ORDER BY FIELD_ORDER"),
            (QList<QVariantList>{
                {"ARCHIVE_ID", "档案编号", "String", "T", 30, 20, 1, "是", QVariant()},
                {"ARCHIVE_NAME", "档案名称", "String", "T", 180, 60, 2, "是", QVariant()},
                {"DATE_FIELD1", "档案日期", "Date", "D", 0, 10, 5, "是", QVariant()},
                {"TEXT_FIELD1", "保密等级", "String", "DT", 50, 20, 6, "是", QVariant()},
                {"TEXT_FIELD2", "存放位置", "String", "DT", 50, 20, 7, "是", QVariant()},
                {"TEXT_NOTE", "档案备注", "String", "T", 255, 120, 21, "是", QVariant()},
            }));
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  // After the writing the query stands on the first row again, the one with order 1.
  EXPECT_EQ(q->FieldByName("FIELD_NAME")->AsString(), QString("ARCHIVE_ID"));
}

TEST_F(MasterFieldsTest, ARowThatCannotBeWrittenIsGivenUpAndTheOthersAreWritten) {
  // Takes the key of the third default row, so that insert must fail while the other five succeed.
  addDefinition("DATE_FIELD1", "旧日期", "Date", 9, "否");
  TQZQuery *q = definitions();
  // The query reports the clash of its row as it does on every save.
  responder().answer("数据库主键重复", qz::mrOk);
  writeDefaultDefinitions(q);
  responder().verifyAllUsed();
  // The old row keeps its caption and its order 9, which puts it after TEXT_FIELD2 with 7 and
  // before TEXT_NOTE with 21.
  EXPECT_EQ(column("SELECT FIELD_NAME || '/' || FIELD_DISPLAY_NAME FROM SYS_ARCHIVE_FIELD_TABLE "
                   "ORDER BY FIELD_ORDER"),
            QStringList({"ARCHIVE_ID/档案编号", "ARCHIVE_NAME/档案名称", "TEXT_FIELD1/保密等级",
                         "TEXT_FIELD2/存放位置", "DATE_FIELD1/旧日期", "TEXT_NOTE/档案备注"}));
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
}

TEST_F(MasterFieldsTest, FieldTypesGiveTheirKindLettersExactly) {
  // The comparison is case-sensitive: "Date" gives D, but "DATE" falls through to C, as do an
  // unknown type and an empty one.
  const QList<QPair<QString, QString>> kinds = {{"String", "C"}, {"Integer", "N"}, {"Float", "N"},
                                                {"Date", "D"},   {"DATE", "C"},    {"float", "C"},
                                                {"", "C"},       {"Memo", "C"}};
  for (const auto &[type, kind] : kinds)
    EXPECT_EQ(FieldTypeToGridKind(type), kind) << type.toStdString();
}

TEST_F(MasterFieldsTest, DefinitionRowsGiveTheColumnsBetweenTheCategoryAndTheAuditColumns) {
  addDefinition("ARCHIVE_NAME", "题名", "String", 1, "是");
  addDefinition("NUMBER_FIELD1", "页数", "Float", 2, "否");
  addDefinition("ARCHIVE_ID", "档号", "String", 3, "是");
  // Marked as a sort key on purpose: the name is no slot, so it must be missing from the sort keys
  // as well as from the columns.
  addDefinition("NO_SUCH_COLUMN", "无此列", "String", 4, "是");
  addDefinition("DATE_FIELD2", "归档日期", "Date", 5, "否");
  TFieldsDataArray fields(40);
  // Lies far behind the entries that will be filled, to show that the builder clears the rest of
  // the array.
  fields[30].FieldName = "LEFT_OVER";
  const MasterColumns columns = buildMasterFieldsData(definitions(), fields);

  EXPECT_EQ(columns.DefinitionFields,
            QStringList({"ARCHIVE_NAME", "NUMBER_FIELD1", "ARCHIVE_ID", "DATE_FIELD2"}));
  // Only rows marked "是" become sort keys, in row order. NO_SUCH_COLUMN has the mark too but was
  // dropped before.
  EXPECT_EQ(columns.SortCaptions, QStringList({"题名", "档号"}));
  EXPECT_EQ(columns.SortFields, QStringList({"ARCHIVE_NAME", "ARCHIVE_ID"}));
  QStringList names;
  for (const TFieldsData &e : fields) names << e.FieldName;
  // One category, four accepted rows, four audit columns and two record keys make 11 entries, so
  // index 11 is the first empty one.
  EXPECT_EQ(names.mid(0, 12),
            QStringList({"ARCHIVE_TYPE_NAME", "ARCHIVE_NAME", "NUMBER_FIELD1", "ARCHIVE_ID",
                         "DATE_FIELD2", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE",
                         "ARCHIVE_RECORD_ID", "ARCHIVE_TYPE_ID", ""}));
  // Joining the names from 11 on gives an empty string only if each of them is empty, which
  // includes the one left at 30.
  EXPECT_EQ(names.mid(11).join(""), QString());
  EXPECT_EQ(fields[0].FindCode, QString("BS"));
  EXPECT_EQ(fields[0].FooterText, QString("合计"));
  EXPECT_EQ(fields[1].DisplayWidth, 12);
  // The footer follows the row: the Float column is summed, while the archive number below gets
  // the count.
  EXPECT_EQ(fields[2].FooterText, QString("@Sum"));
  EXPECT_EQ(fields[3].FooterText, QString("@Count"));
  EXPECT_EQ(fields[4].Kind, QString("D"));
  // Index 8 is EDIT_DATE, the last column shown; 9 and 10 are the record and category keys,
  // present but hidden.
  EXPECT_TRUE(fields[8].Visible);
  EXPECT_FALSE(fields[9].Visible);
  EXPECT_FALSE(fields[10].Visible);
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("NUMBER_FIELD1")], QString("页数"));

  // A small array keeps the category and the fixed entries; definitions give way first.
  TFieldsDataArray few(8);
  // Eight places less the category and the six fixed entries leave room for one definition, so
  // only ARCHIVE_NAME, the first row, gets in.
  buildMasterFieldsData(definitions(), few);
  names.clear();
  for (const TFieldsData &e : few) names << e.FieldName;
  EXPECT_EQ(names, QStringList({"ARCHIVE_TYPE_NAME", "ARCHIVE_NAME", "CREATE_NAME", "CREATE_DATE",
                                "EDIT_NAME", "EDIT_DATE", "ARCHIVE_RECORD_ID", "ARCHIVE_TYPE_ID"}));
}

// The return value tells whether the defaults were written: true on an empty table, false once it
// holds a row.
TEST_F(MasterFieldsTest, AnEmptyTableOfEitherLevelGetsItsDefaultRowsAndOnlyThen) {
  TQZQuery *master = definitions();
  EXPECT_TRUE(EnsureDefaultMasterFields(master));
  // The fixture's text has two spaces before ORDER BY. The single space here shows that the call
  // put its own statement into the query.
  EXPECT_EQ(master->SQLText(),
            QString("SELECT * FROM SYS_ARCHIVE_FIELD_TABLE ORDER BY FIELD_ORDER"));
  EXPECT_EQ(rows("SELECT FIELD_NAME, FIELD_DISPLAY_WIDTH, FIELD_ORDER_TYPE, FIELD_ITERATION FROM "
                 "SYS_ARCHIVE_FIELD_TABLE ORDER BY FIELD_ORDER"),
            (QList<QVariantList>{{"ARCHIVE_ID", 20, "是", QVariant()},
                                 {"ARCHIVE_NAME", 60, "是", QVariant()},
                                 {"DATE_FIELD1", 10, "是", QVariant()},
                                 {"TEXT_FIELD1", 20, "是", QVariant()},
                                 {"TEXT_FIELD2", 20, "是", QVariant()},
                                 {"TEXT_NOTE", 120, "是", QVariant()}}));
  EXPECT_EQ(master->State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(EnsureDefaultMasterFields(master));
  EXPECT_EQ(count("SYS_ARCHIVE_FIELD_TABLE"), 6);

  // The same query shape on the item table. Its three default rows carry no sort mark, so the
  // expected FIELD_ORDER_TYPE is null, unlike in the archive table.
  TQZQuery *detail = definitions(DetailDefinitionTable);
  EXPECT_TRUE(EnsureDefaultFieldDefinitions(detail, DetailDefinitionTable));
  EXPECT_EQ(
      rows("SELECT FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_FIND_TYPE, FIELD_WIDTH, "
           "FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE, FIELD_ITERATION FROM "
           "SYS_ARCHIVE_DETAIL_FIELD_TABLE ORDER BY FIELD_ORDER"),
      (QList<QVariantList>{
          {"DETAIL_ARCHIVE_ID", "资料编号", "String", "T", 30, 20, 1, QVariant(), QVariant()},
          {"DETAIL_ARCHIVE_NAME", "资料名称", "String", "T", 180, 80, 2, QVariant(), QVariant()},
          {"DETAIL_TEXT_NOTE", "备注", "String", "T", 255, 120, 21, QVariant(), QVariant()}}));

  // One row of its own is enough for a table to be left as it is.
  db().Execute("DELETE FROM SYS_ARCHIVE_FIELD_TABLE WHERE FIELD_NAME <> 'TEXT_NOTE'");
  // Leaves DETAIL_ARCHIVE_ID alone, the row with order 1. The calls below must neither add the
  // missing defaults nor touch it.
  db().Execute("DELETE FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE FIELD_ORDER > 1");
  EXPECT_FALSE(EnsureDefaultMasterFields(master));
  EXPECT_FALSE(EnsureDefaultFieldDefinitions(detail, DetailDefinitionTable));
  EXPECT_EQ(column("SELECT FIELD_NAME FROM SYS_ARCHIVE_FIELD_TABLE"), QStringList({"TEXT_NOTE"}));
  EXPECT_EQ(column("SELECT FIELD_NAME FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE"),
            QStringList({"DETAIL_ARCHIVE_ID"}));
}

TEST_F(MasterFieldsTest, TheDefaultDefinitionsTakeFieldPositionsThreeToEightOfTheList) {
  TQZQuery *q = definitions();
  EnsureDefaultMasterFields(q);
  TFieldsDataArray fields(48);
  TPrintFieldsArray masterPrint(48), detailPrint(110);
  const MasterColumns columns = BuildMasterFieldArrays(q, fields, masterPrint, detailPrint);
  // All six default rows are marked "是", so each definition is a sort key as well.
  EXPECT_EQ(columns.SortCaptions,
            QStringList({"档案编号", "档案名称", "档案日期", "保密等级", "存放位置", "档案备注"}));

  TQZQuery *list = archiveList();
  list->OpenQuery();
  // Reordering leaves the query closed, so a caller has to open it again before reading rows.
  ApplyMasterColumnOrder(list, columns.DefinitionFields);
  EXPECT_FALSE(list->Active());
  list->OpenQuery();
  // The record key, the category key and the category name hold positions 0 to 2, and the six
  // definitions follow at 3 to 8.
  EXPECT_EQ(
      fieldOrder(list).mid(0, 9),
      QStringList({"ARCHIVE_RECORD_ID", "ARCHIVE_TYPE_ID", "ARCHIVE_TYPE_NAME", "ARCHIVE_ID",
                   "ARCHIVE_NAME", "DATE_FIELD1", "TEXT_FIELD1", "TEXT_FIELD2", "TEXT_NOTE"}));
  // Fields without a definition stay in the list behind the others; reordering does not remove
  // them.
  EXPECT_EQ(fieldOrder(list).size(), 32);
  // A place in the order does not make a field visible: DATE_FIELD1 is at position 5 but is not
  // shown.
  EXPECT_EQ(visibleFields(list), QStringList({"ARCHIVE_ID", "ARCHIVE_NAME", "CREATE_NAME",
                                              "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"}));
}

TEST_F(MasterFieldsTest, TheBrowsersEntriesFollowTheDefinitionRows) {
  addDefinition("ARCHIVE_ID", "档号", "String", 1, "是", 20);
  addDefinition("NUMBER_FIELD1", "页数", "Float", 2, "否", 8);
  addDefinition("DATE_FIELD2", "归档日期", "DATE", 3, "", 10);
  // The display width is passed as text here; the entry must still come out with the number 20.
  addDefinition("TEXT_FIELD3", "案卷号", "String", 4, "是", "20");
  MasterFieldCaptions[MasterCaptionIndex("TEXT_FIELD5")] = "旧的";
  TFieldsDataArray fields(48);
  fields[40].FieldName = "LEFT_OVER";
  TPrintFieldsArray masterPrint(48), detailPrint(110);
  // Index 47 is the last place of the browser's part of this array and must be cleared; index 60
  // lies behind that part and must survive.
  detailPrint[47].FieldName = "LEFT_OVER";
  detailPrint[60].FieldName = "ITEM_COLUMN";
  const MasterColumns columns =
      BuildMasterFieldArrays(definitions(), fields, masterPrint, detailPrint);

  // One expected entry. The texts are UTF-8 literals, so those that may hold Chinese are converted
  // with fromUtf8 before comparing.
  struct Row {
    const char *name, *caption, *kind, *find, *footer;
    int width;
    bool shown, required;
  };
  const Row expected[] = {
      {"ARCHIVE_TYPE_NAME", "档案类别", "C", "", "合计", 20, true, false},
      {"ARCHIVE_ID", "档号", "C", "T", "@Count", 20, true, false},
      {"NUMBER_FIELD1", "页数", "N", "T", "@Sum", 8, true, false},
      // Only "Date" spelled so is a date column.
      {"DATE_FIELD2", "归档日期", "C", "T", "", 10, true, false},
      {"TEXT_FIELD3", "案卷号", "C", "T", "", 20, true, false},
      {"CREATE_NAME", "建档人员", "C", "T", "", 0, true, false},
      {"CREATE_DATE", "建档日期", "D", "D", "", 0, true, false},
      {"EDIT_NAME", "修改人员", "C", "T", "", 0, true, false},
      {"EDIT_DATE", "修改日期", "D", "D", "", 0, true, false},
      {"ARCHIVE_RECORD_ID", "记录编号", "C", "", "", 0, false, true},
      {"ARCHIVE_TYPE_ID", "ARCHIVE_TYPE_ID", "C", "", "", 0, false, true},
  };
  // The builder fills the array in place and must not change its size.
  ASSERT_EQ(fields.size(), 48);
  // One category, four definitions, four audit columns and two hidden keys: 11 entries.
  for (int i = 0; i < 11; ++i) {
    const Row &r = expected[i];
    const TFieldsData &e = fields[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(e.FieldName, QString(r.name));
    EXPECT_EQ(e.Caption, QString::fromUtf8(r.caption));
    EXPECT_EQ(e.Kind, QString(r.kind));
    EXPECT_EQ(e.FindCode, QString(r.find));
    EXPECT_EQ(e.FooterText, QString::fromUtf8(r.footer));
    EXPECT_EQ(e.DisplayWidth, r.width);
    EXPECT_EQ(e.Visible, r.shown);
    EXPECT_EQ(e.Required, r.required);
  }
  EXPECT_EQ(entryNames(fields).mid(11).join(""), QString());

  // Both print lists: the category, the rows and the audit columns, letter "M"; the browser's
  // part of the master-detail list only, the item columns after it stay.
  const QStringList printed{"ARCHIVE_TYPE_NAME", "ARCHIVE_ID",  "NUMBER_FIELD1",
                            "DATE_FIELD2",       "TEXT_FIELD3", "CREATE_NAME",
                            "CREATE_DATE",       "EDIT_NAME",   "EDIT_DATE"};
  EXPECT_EQ(printNames(masterPrint).mid(0, 9), printed);
  EXPECT_EQ(printNames(masterPrint).mid(9).join(""), QString());
  EXPECT_EQ(printNames(detailPrint).mid(0, 9), printed);
  // Nine filled entries and 39 cleared ones make up the 48 of the browser's part, so this range
  // ends exactly at the stale index 47.
  EXPECT_EQ(printNames(detailPrint).mid(9, 39).join(""), QString());
  EXPECT_EQ(detailPrint[60].FieldName, QString("ITEM_COLUMN"));
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(masterPrint[i].Caption, fields[i].Caption);
    EXPECT_EQ(masterPrint[i].DataSetKey, QString("M"));
    // The two lists differ in one flag: in the archive's own print list a field serves as master
    // and as detail field, in the master-detail list as master field only.
    EXPECT_TRUE(masterPrint[i].AsMasterField && masterPrint[i].AsDetailField);
    EXPECT_TRUE(detailPrint[i].AsMasterField && !detailPrint[i].AsDetailField);
  }

  // Both "否" and an empty mark keep a row out of the sort keys, which leaves the first and the
  // fourth row.
  EXPECT_EQ(columns.SortCaptions, QStringList({"档号", "案卷号"}));
  EXPECT_EQ(columns.SortFields, QStringList({"ARCHIVE_ID", "TEXT_FIELD3"}));
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("DATE_FIELD2")], QString("归档日期"));
  // A slot no longer defined keeps the caption it had.
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("TEXT_FIELD5")], QString("旧的"));
}

TEST_F(MasterFieldsTest, WithoutDefinitionRowsTheFixedCaptionsAndPositionsServe) {
  TFieldsDataArray fields(48);
  TPrintFieldsArray masterPrint(48), detailPrint(110);
  const MasterColumns columns =
      BuildMasterFieldArrays(definitions(), fields, masterPrint, detailPrint);
  EXPECT_TRUE(columns.SortFields.isEmpty());
  EXPECT_TRUE(columns.DefinitionFields.isEmpty());
  // One category, six fixed columns, four audit columns and the record key make 12 entries, so
  // index 12 is empty. The category key has no entry in this case.
  EXPECT_EQ(entryNames(fields).mid(0, 13),
            QStringList({"ARCHIVE_TYPE_NAME", "ARCHIVE_ID", "ARCHIVE_NAME", "DATE_FIELD1",
                         "TEXT_FIELD1", "TEXT_FIELD2", "TEXT_NOTE", "CREATE_NAME", "CREATE_DATE",
                         "EDIT_NAME", "EDIT_DATE", "ARCHIVE_RECORD_ID", ""}));
  // Indexed like the fields array, with the category at 0, which is why the loop starts at 1. The
  // widths are not those of the default rows: ARCHIVE_NAME has 80 here and 60 there.
  const int widths[] = {20, 20, 80, 0, 20, 10, 120};
  const char *finds[] = {"", "T", "T", "D", "DT", "DT", "T"};
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fields[i].DisplayWidth, widths[i]);
    EXPECT_EQ(fields[i].FindCode, QString(finds[i]));
    EXPECT_EQ(fields[i].Kind, QString(i == 3 ? "D" : "C"));
    EXPECT_TRUE(fields[i].FooterText.isEmpty());
    EXPECT_TRUE(fields[i].Visible);
  }
  EXPECT_EQ(fields[0].FooterText, QString("合计"));
  EXPECT_TRUE(fields[11].Required);
  EXPECT_FALSE(fields[11].Visible);
  // Without definition rows the print list ends after the six fixed columns: entry 7 is empty and
  // the audit columns are not printed.
  EXPECT_EQ(printNames(masterPrint).mid(0, 8),
            QStringList({"ARCHIVE_TYPE_NAME", "ARCHIVE_ID", "ARCHIVE_NAME", "DATE_FIELD1",
                         "TEXT_FIELD1", "TEXT_FIELD2", "TEXT_NOTE", ""}));
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("TEXT_FIELD2")], QString("存放位置"));
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("ARCHIVE_ID")], QString("档案编号"));

  // The list then shows the fixed columns at positions 1 to 10.
  TQZQuery *list = archiveList();
  // DefinitionFields is empty here, and an empty list selects the fixed order. The category's name
  // then no longer stands among the first eleven fields.
  ApplyMasterColumnOrder(list, columns.DefinitionFields);
  list->OpenQuery();
  EXPECT_EQ(fieldOrder(list).mid(0, 11),
            QStringList({"ARCHIVE_RECORD_ID", "ARCHIVE_ID", "ARCHIVE_NAME", "DATE_FIELD1",
                         "TEXT_FIELD1", "TEXT_FIELD2", "TEXT_NOTE", "CREATE_NAME", "CREATE_DATE",
                         "EDIT_NAME", "EDIT_DATE"}));
  EXPECT_EQ(visibleFields(list), fieldOrder(list).mid(1, 10));
}

TEST_F(MasterFieldsTest, TheItemListsEntriesFollowItsDefinitionRows) {
  const QString table = DetailDefinitionTable;
  addDefinition("DETAIL_ARCHIVE_ID", "件号", "String", 1, "是", 20, QVariant(), table);
  addDefinition("DETAIL_ARCHIVE_NAME", "题名", "String", 2, "", 80, QVariant(), table);
  addDefinition("DETAIL_NUMBER_FIELD2", "页数", "Float", 3, "否", 6, QVariant(), table);
  // An archive's column is no item slot.
  addDefinition("ARCHIVE_ID", "档号", "String", 4, "是", 20, QVariant(), table);
  TFieldsDataArray fields(58);
  TPrintFieldsArray print(58);
  const MasterColumns columns = BuildDetailFieldArrays(definitions(table), fields, print);
  // The item list has no category column: three definitions, four audit columns and two keys fill
  // entries 0 to 8.
  EXPECT_EQ(entryNames(fields).mid(0, 10),
            QStringList({"DETAIL_ARCHIVE_ID", "DETAIL_ARCHIVE_NAME", "DETAIL_NUMBER_FIELD2",
                         "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE",
                         "ARCHIVE_RECORD_ID", "DETAIL_RECORD_ID", ""}));
  // The total's label goes to the first entry, so the count stands under the second column,
  // DETAIL_ARCHIVE_NAME.
  EXPECT_EQ(fields[0].FooterText, QString("合计"));
  EXPECT_EQ(fields[1].FooterText, QString("@Count"));
  EXPECT_EQ(fields[2].FooterText, QString("@Sum"));
  EXPECT_EQ(fields[7].Caption, QString("ARCHIVE_RECORD_ID"));
  EXPECT_FALSE(fields[8].Visible);
  // Only the definitions are printed; entry 3 is empty where the browser's list would go on with
  // the audit columns.
  EXPECT_EQ(printNames(print).mid(0, 4),
            QStringList({"DETAIL_ARCHIVE_ID", "DETAIL_ARCHIVE_NAME", "DETAIL_NUMBER_FIELD2", ""}));
  EXPECT_EQ(print[0].DataSetKey, QString("D"));
  EXPECT_TRUE(!print[0].AsMasterField && print[0].AsDetailField);
  // The name column has an empty mark and the page count "否". ARCHIVE_ID is marked "是" but was
  // refused as a slot, so one key is left.
  EXPECT_EQ(columns.SortFields, QStringList({"DETAIL_ARCHIVE_ID"}));
  EXPECT_EQ(DetailFieldCaptions[DetailCaptionIndex("DETAIL_NUMBER_FIELD2")], QString("页数"));

  // Without rows: entries 2 to 4 and the audit columns; print entries 1 to 3.
  db().Execute("DELETE FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE");
  // The arrays still hold the first build, so the empty names at 0 and 1 show that old entries are
  // cleared before the fixed ones are placed.
  BuildDetailFieldArrays(definitions(table), fields, print);
  EXPECT_EQ(entryNames(fields).mid(0, 10),
            QStringList({"", "", "DETAIL_ARCHIVE_ID", "DETAIL_ARCHIVE_NAME", "DETAIL_TEXT_NOTE",
                         "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE", ""}));
  EXPECT_EQ(fields[3].DisplayWidth, 80);
  EXPECT_TRUE(fields[2].FooterText.isEmpty());
  EXPECT_EQ(printNames(print).mid(0, 5),
            QStringList({"", "DETAIL_ARCHIVE_ID", "DETAIL_ARCHIVE_NAME", "DETAIL_TEXT_NOTE", ""}));
  // The fixed caption has replaced "件号", which the first build had stored for this slot.
  EXPECT_EQ(DetailFieldCaptions[DetailCaptionIndex("DETAIL_ARCHIVE_ID")], QString("资料编号"));
}

TEST_F(MasterFieldsTest, TheSaveChecksFollowTheNumberingMode) {
  // The expected message for a repeated archive number begins with this caption.
  StoreMasterFieldCaption("ARCHIVE_ID", "档案编号");
  // Both statements stop at WHERE. The column to compare is named in the check's first link, not
  // in the text.
  const QString head = "SELECT ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE ";
  const QString recordHead = "SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE ";
  // One case: the numbering mode, whether rows asking for a repeat check are written, and the
  // checks expected in order.
  struct Row {
    int mode;
    bool repeats;
    QStringList fields, messages;
  };
  // Mode 3 differs from mode 2 in dropping the check on ARCHIVE_ID. The check on the record key is
  // there in each case and comes last.
  const Row table[] = {
      {0, false, {"ARCHIVE_ID", "ARCHIVE_RECORD_ID"}, {"档案编号重复", "纪录编号重复"}},
      {1, false, {"ARCHIVE_ID", "ARCHIVE_RECORD_ID"}, {"档案编号重复", "纪录编号重复"}},
      {2,
       true,
       {"ARCHIVE_ID", "TEXT_FIELD2", "TEXT_FIELD5", "ARCHIVE_RECORD_ID"},
       {"档案编号重复", "位置重复,是否保存", "盒号重复,是否保存", "纪录编号重复"}},
      {3,
       true,
       {"TEXT_FIELD2", "TEXT_FIELD5", "ARCHIVE_RECORD_ID"},
       {"位置重复,是否保存", "盒号重复,是否保存", "纪录编号重复"}},
      {3, false, {"ARCHIVE_RECORD_ID"}, {"纪录编号重复"}},
  };
  for (const Row &r : table) {
    SCOPED_TRACE(QString("mode %1").arg(r.mode).toStdString());
    // Removes the rows of the previous case, which would otherwise add their repeat checks to this
    // one.
    db().Execute("DELETE FROM SYS_ARCHIVE_FIELD_TABLE");
    if (r.repeats) {
      // Written in another order than the slots': the checks keep the slots' order.
      addDefinition("TEXT_FIELD5", "盒号", "String", 9, "", 20, 1);
      addDefinition("TEXT_FIELD2", "位置", "String", 7, "", 20, 1);
      // An iteration value of 0 asks for no check, so TEXT_FIELD3 must not turn up between the
      // other two.
      addDefinition("TEXT_FIELD3", "不查", "String", 8, "", 20, 0);
    }
    TCheckDataArray checks = BuildMasterCheckArray(r.mode);
    // Takes the array that BuildMasterCheckArray returned and the same mode. The messages are
    // compared only after both steps.
    NameArchiveNumberCheck(checks, r.mode);
    QStringList fields, messages;
    for (const TCheckData &c : checks) {
      fields << c.FieldName;
      messages << c.Message;
      EXPECT_TRUE(c.IsDuplicateCheck);
      EXPECT_EQ(c.Links[0].FieldName, c.FieldName);
      EXPECT_EQ(c.Links[0].ColumnName, c.FieldName);
      EXPECT_EQ(c.Links[0].Kind, QString("C"));
      // An empty second link: each check compares a single column.
      EXPECT_EQ(c.Links[1].FieldName, QString());
      // A check on the record key selects that key; the others select ARCHIVE_ID, even when they
      // compare a text field.
      EXPECT_EQ(c.SqlText, c.FieldName == "ARCHIVE_RECORD_ID" ? recordHead : head);
      // Repeat checks are recognised by the end of their message. They ask whether to save anyway
      // and pass over an empty value; the two number checks do neither.
      const bool repeat = c.Message.endsWith("重复,是否保存");
      EXPECT_EQ(c.AskToSave, repeat);
      EXPECT_EQ(c.SkipWhenEmpty, repeat);
      EXPECT_TRUE(c.Condition.isEmpty());
    }
    EXPECT_EQ(fields, r.fields);
    EXPECT_EQ(messages, r.messages);
    // A definition rewritten later (a new row in the table) leaves the order as it was.
    if (r.repeats) {
      // Deleting the row and adding it again makes it the newest in the table, so an order taken
      // from the insertion sequence would now put TEXT_FIELD5 first.
      db().Execute("DELETE FROM SYS_ARCHIVE_FIELD_TABLE WHERE FIELD_NAME = 'TEXT_FIELD2'");
      addDefinition("TEXT_FIELD2", "位置", "String", 7, "", 20, 1);
      QStringList again;
      for (const TCheckData &c : BuildMasterCheckArray(r.mode)) again << c.FieldName;
      EXPECT_EQ(again, r.fields);
    }
  }
}

TEST_F(MasterFieldsTest, RowsNamingNoSlotReachNoEntryNoCheckAndNoStatement) {
  EnsureDefaultMasterFields(definitions());
  // Names a restored database could hold, fitting the column's 30 bytes.
  int order = 30;
  // The first two names must not turn up at all. The last two are columns the builders add
  // themselves, so a row must not add them a second time.
  for (const char *name :
       {"ARCHIVE_ID;DROP TABLE X", "USE_PASSWORD", "ARCHIVE_RECORD_ID", "CREATE_NAME"}) {
    ++order;
    // The rows sort behind the defaults with orders 31 to 34, and they carry the sort mark and
    // iteration 1, so each would yield a column, a sort key and a repeat check if its name were
    // accepted.
    addDefinition(name, QString("坏") + QString::number(order), "String", order, "是", 20, 1);
  }
  // Six defaults and four extra rows: the table did take the names, so it is the builders that
  // must leave them out.
  ASSERT_EQ(count("SYS_ARCHIVE_FIELD_TABLE"), 10);

  const QStringList bad{"ARCHIVE_ID;DROP TABLE X", "USE_PASSWORD"};
  auto occurrences = [](const QStringList &list, const QString &name) {
    return int(list.count(name));
  };
  TFieldsDataArray fields(48);
  TPrintFieldsArray masterPrint(48), detailPrint(110);
  const MasterColumns browser =
      BuildMasterFieldArrays(definitions(), fields, masterPrint, detailPrint);
  TFieldsDataArray review(40);
  const MasterColumns reviewColumns = buildMasterFieldsData(definitions(), review);
  for (const MasterColumns &c : {browser, reviewColumns}) {
    EXPECT_EQ(c.DefinitionFields, QStringList({"ARCHIVE_ID", "ARCHIVE_NAME", "DATE_FIELD1",
                                               "TEXT_FIELD1", "TEXT_FIELD2", "TEXT_NOTE"}));
    // Holds because every default row is marked "是"; a refused row that got in as a sort key only
    // would break it.
    EXPECT_EQ(c.SortFields, c.DefinitionFields);
  }
  for (const QStringList &names :
       {entryNames(fields), entryNames(review), printNames(masterPrint)}) {
    for (const QString &name : bad) EXPECT_EQ(occurrences(names, name), 0) << name.toStdString();
    // At most one and not exactly one, because the print list has no entry for the record key.
    EXPECT_LE(occurrences(names, "ARCHIVE_RECORD_ID"), 1);
    EXPECT_LE(occurrences(names, "CREATE_NAME"), 1);
  }
  // The extra row for CREATE_NAME has a caption too; the fixed entry of that name must keep its
  // own and not take the row's.
  for (const TFieldsData &e : fields) EXPECT_FALSE(e.Caption.startsWith("坏"));

  TCheckDataArray checks = BuildMasterCheckArray(0);
  QStringList checked;
  for (const TCheckData &c : checks) checked << c.FieldName;
  EXPECT_EQ(checked, QStringList({"ARCHIVE_ID", "ARCHIVE_RECORD_ID"}));

  // The list opened with these arrays and a save through its checks meet none of the names.
  TQZQuery *list = archiveList();
  ApplyMasterColumnOrder(list, browser.DefinitionFields);
  list->SetFieldsData(fields);
  list->SetCheckData(checks);
  // The update texts have to be in place before the record is posted, since saving runs them.
  qz::archiverecords::setRecordUpdateTexts(*static_cast<TUpdateSQL *>(list->UpdateObject()),
                                           "QZ_ARCHIVE_MASTER_TABLE");
  // The sort key is joined into the statement as plain text, which is why only slot names may
  // reach SortFields. The first one here is ARCHIVE_ID.
  list->SetSQLText("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE  ORDER BY " +
                   browser.SortFields.value(0));
  list->OpenQuery();
  list->AppendRecord();
  list->FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A1");
  list->FieldByName("ARCHIVE_TYPE_ID")->SetAsString("001");
  list->FieldByName("ARCHIVE_ID")->SetAsString("X1");
  list->PostRecord();
  // The post went through the two checks set above, and the count confirms that the record is in
  // the table.
  EXPECT_TRUE(list->LastPostOk);
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 1);
}

}  // namespace

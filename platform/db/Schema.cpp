/*
 * Builds the table catalogue once, on first use, and turns its entries into CREATE TABLE and
 * CREATE INDEX texts. Small helpers make columns and whole tables of recurring shape, buildTables
 * strings them together in a fixed order, and withKeyOrder then marks the tables whose row order
 * matters. Table names are looked up through a hash of upper-case names, column names by a linear
 * search. The catalogue is constant once built, so the pointers and references handed out stay
 * valid until the program's statics are destroyed.
 */
#include "platform/db/Schema.h"

#include <QHash>

namespace qz::db {
namespace {

using T = ColumnType;

ColumnDef S(const QString &name, int width) { return {name, T::String, width}; }
ColumnDef I(const QString &name) { return {name, T::Integer, 0}; }
ColumnDef F(const QString &name) { return {name, T::Float, 0}; }
ColumnDef D(const QString &name) { return {name, T::Date, 0}; }
ColumnDef B(const QString &name) { return {name, T::Blob, 0}; }

// Audit columns of the record tables and most others: who changed the row last, who made it.
QList<ColumnDef> editThenCreate() {
  return {S("EDIT_NAME", 20), D("EDIT_DATE"), S("CREATE_NAME", 20), D("CREATE_DATE")};
}
// The same four columns in the other order, used by the user and company tables. The order counts,
// because it becomes the column order of the created table.
QList<ColumnDef> createThenEdit() {
  return {S("CREATE_NAME", 20), D("CREATE_DATE"), S("EDIT_NAME", 20), D("EDIT_DATE")};
}

// The slot columns shared by archives, their staging twin and items (prefix '' or "DETAIL_").
QList<ColumnDef> slotColumns(const QString &prefix) {
  // Gives 23 columns: 4 dates, 12 texts, the note and 6 numbers. With the prefix "DETAIL_" the
  // first is DETAIL_DATE_FIELD1. Texts 11 and 12 are wider than the first ten; the pick lists in
  // buildTables repeat these widths, so change both together.
  QList<ColumnDef> c;
  for (int i = 1; i <= 4; ++i) c << D(prefix + QString("DATE_FIELD%1").arg(i));
  for (int i = 1; i <= 10; ++i) c << S(prefix + QString("TEXT_FIELD%1").arg(i), 50);
  for (int i = 11; i <= 12; ++i) c << S(prefix + QString("TEXT_FIELD%1").arg(i), 160);
  c << S(prefix + "TEXT_NOTE", 255);
  for (int i = 1; i <= 6; ++i) c << F(prefix + QString("NUMBER_FIELD%1").arg(i));
  return c;
}

// Without a key argument the table gets no primary key, and the engine then accepts identical rows
// in it.
TableDef table(const QString &name, QList<ColumnDef> columns, QStringList key = {}) {
  TableDef t;
  t.name = name;
  t.columns = std::move(columns);
  t.primaryKey = std::move(key);
  return t;
}

// Works on its own copy, so it can wrap a table expression. The owner must name one of the table's
// columns, or the index that createIndexSql makes from it cannot be created.
TableDef lookedUpBy(TableDef t, const QString &owner) {
  t.lookupColumns << owner;
  return t;
}

// The record id is the key and the owner an ordinary column, so one owner can have many files.
TableDef fileTable(const QString &name, const QString &owner) {
  QList<ColumnDef> c{S("FILE_RECORD_ID", 16), S(owner, 16), S("FILE_TITLE_NAME", 255),
                     I("FILE_ORDER"), S("NOTE", 255)};
  return lookedUpBy(table(name, c + editThenCreate(), {"FILE_RECORD_ID"}), owner);
}

// Here the owner column comes before the record id, the reverse of fileTable, so code that takes
// columns by position cannot treat the two alike.
TableDef pictureTable(const QString &name, const QString &owner) {
  QList<ColumnDef> c{S(owner, 16), S("PICTURE_RECORD_ID", 16), S("PICTURE_TITLE_NAME", 255),
                     I("PICTURE_ORDER"), S("NOTE", 255)};
  return lookedUpBy(table(name, c + editThenCreate(), {"PICTURE_RECORD_ID"}), owner);
}

// The value itself is the key, so a list holds each value once. QZ_LEND_NAME_TABLE, for example,
// gets LEND_NAME and the four audit columns.
TableDef pickTable(const QString &name, const QString &valueColumn, int width) {
  return table(name, QList<ColumnDef>{S(valueColumn, width)} + editThenCreate(), {valueColumn});
}

TableDef fieldDefinitionTable(const QString &name) {
  return table(name,
               {S("FIELD_NAME", 30), S("FIELD_DISPLAY_NAME", 20), S("FIELD_TYPE", 10),
                I("FIELD_WIDTH"), I("FIELD_DISPLAY_WIDTH"), S("FIELD_FIND_TYPE", 10),
                S("FIELD_ORDER_TYPE", 10), I("FIELD_ORDER"), I("FIELD_ITERATION")},
               {"FIELD_NAME"});
}

TableDef layoutTable(const QString &name) {
  return table(name, {S("USE_ID", 6), S("FORM_NAME", 40), S("DBGRID_NAME", 20), S("FIELD_NAME", 30),
                      F("FIELD_WIDTH"), F("FIELD_ORDER")});
}

QList<TableDef> buildTables() {
  QList<TableDef> t;

  // Categories and their print scratch table.
  t << table("QZ_ARCHIVE_TYPE_TABLE",
             QList<ColumnDef>{S("ARCHIVE_TYPE_ID", 26), I("ORDER_ID"), S("ARCHIVE_TYPE_NAME", 20),
                              S("PRIOR_ID", 26), S("NOTE", 40)} +
                 editThenCreate(),
             {"ARCHIVE_TYPE_ID"});
  t << table("QZ_ARCHIVE_NODE_NAME_TABLE", {I("ORDER_ID"), S("NODE_NAME", 100), S("NOTE", 80)});

  // Archive records.
  t << table("QZ_ARCHIVE_MASTER_TABLE",
             QList<ColumnDef>{S("ARCHIVE_RECORD_ID", 16), S("ARCHIVE_TYPE_ID", 26),
                              S("ARCHIVE_ID", 80), S("ARCHIVE_NAME", 180)} +
                 slotColumns("") + editThenCreate(),
             {"ARCHIVE_RECORD_ID"});
  t << lookedUpBy(table("QZ_ARCHIVE_DETAIL_TABLE",
                        QList<ColumnDef>{S("ARCHIVE_RECORD_ID", 16), S("DETAIL_ARCHIVE_ID", 80),
                                         S("DETAIL_RECORD_ID", 16), S("DETAIL_ARCHIVE_NAME", 180)} +
                            slotColumns("DETAIL_") + editThenCreate(),
                        {"DETAIL_RECORD_ID"}),
                  "ARCHIVE_RECORD_ID");
  t << lookedUpBy(table("QZ_ARCHIVE_LEND_TABLE",
                        QList<ColumnDef>{S("LEND_ID", 16), S("ARCHIVE_RECORD_ID", 16),
                                         S("LEND_NAME", 20), D("LEND_DATE"), D("RETURN_LIMIT_DATE"),
                                         D("RETURN_DATE"), S("NOTE", 160)} +
                            editThenCreate(),
                        {"LEND_ID"}),
                  "ARCHIVE_RECORD_ID");
  t << fileTable("QZ_MARCHIVE_MASTER_FILE_TABLE", "ARCHIVE_RECORD_ID");
  t << pictureTable("QZ_MARCHIVE_MASTER_PICTURE_TABLE", "ARCHIVE_RECORD_ID");
  t << fileTable("QZ_DARCHIVE_MASTER_FILE_TABLE", "DETAIL_RECORD_ID");
  t << pictureTable("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "DETAIL_RECORD_ID");
  // Named by a clean-up handler only; given the attachment shape so that it can run.
  t << fileTable("QZ_DARCHIVE_DETAIL_FILE_TABLE", "DETAIL_RECORD_ID");
  t << pictureTable("QZ_DARCHIVE_DETAIL_PICTURE_TABLE", "DETAIL_RECORD_ID");

  // Pick lists of the text slots and of the borrowers.
  for (int i = 1; i <= 12; ++i) {
    // Slots 1 to 10 take 50 bytes, 11 and 12 take 160, as in slotColumns, so that a list can hold
    // whatever fits its slot. For i = 11 this gives QZ_TEXT_FIELD11_TABLE with TEXT_FIELD11 of
    // width 160.
    t << pickTable(QString("QZ_TEXT_FIELD%1_TABLE").arg(i), QString("TEXT_FIELD%1").arg(i),
                   i <= 10 ? 50 : 160);
  }
  for (int i = 1; i <= 12; ++i) {
    t << pickTable(QString("QZ_DETAIL_TEXT_FIELD%1_TABLE").arg(i),
                   QString("DETAIL_TEXT_FIELD%1").arg(i), i <= 10 ? 50 : 160);
  }
  t << pickTable("QZ_LEND_NAME_TABLE", "LEND_NAME", 20);

  // Workbook import: staging archives (the same columns as the archives), column mappings.
  t << table("QZ_TARCHIVE_MASTER_TABLE",
             QList<ColumnDef>{S("ARCHIVE_ID", 80), S("ARCHIVE_RECORD_ID", 16),
                              S("ARCHIVE_TYPE_ID", 26), S("ARCHIVE_NAME", 180)} +
                 slotColumns("") + editThenCreate(),
             {"ARCHIVE_RECORD_ID"});
  t << table("QZ_INTO_ARCHIVE_FIELD_TABLE",
             {S("TABLE_FIELD_NAME", 30), S("EXCEL_FIELD_NAME", 30), F("FIELD_ORDER")},
             {"TABLE_FIELD_NAME"});
  t << table("QZ_INTO_ARCHIVE_DETAIL_FIELD_TABLE",
             {S("TABLE_FIELD_NAME", 30), S("EXCEL_FIELD_NAME", 30), F("FIELD_ORDER")},
             {"TABLE_FIELD_NAME"});
  {
    // Only the text slots and the note, in the widths of slotColumns; no dates, numbers or key.
    QList<ColumnDef> c;
    for (int i = 1; i <= 10; ++i) c << S(QString("TEXT_FIELD%1").arg(i), 50);
    for (int i = 11; i <= 12; ++i) c << S(QString("TEXT_FIELD%1").arg(i), 160);
    c << S("TEXT_NOTE", 255);
    t << table("QZ_INTO_ARCHIVE_SHOW_TABLE", c);
  }

  // Users, program groups, programs, rights. The password column holds a password hash.
  t << table("SYS_USER_TABLE",
             QList<ColumnDef>{S("USE_ID", 6), S("USE_NAME", 20), S("USE_PASSWORD", 128),
                              S("SYS_USER", 2), S("STOP_RIGHT", 4), S("NOTE", 30)} +
                 createThenEdit(),
             {"USE_ID"});
  {
    TableDef compose =
        table("SYS_COMPOSE_TABLE", {I("COMPOSE_ID"), S("COMPOSE_NAME", 40)}, {"COMPOSE_ID"});
    // Seed values go by column position: COMPOSE_ID first, then COMPOSE_NAME. The program rows
    // below use these ids, 1 and 2, in their own first column.
    compose.seedRows = {{1, QStringLiteral("档案管理")}, {2, QStringLiteral("系统管理")}};
    t << compose;
  }
  {
    TableDef program = table(
        "SYS_PROGRAM_TABLE",
        {I("COMPOSE_ID"), I("PROGRAM_ID"), S("PROGRAM_NAME", 60), S("ADD_RIGHT", 2),
         S("BROWSE_RIGHT", 2), S("PRINT_RIGHT", 2), S("VERIFY_RIGHT", 2), S("CURRENCY_RIGHT", 2)},
        {"COMPOSE_ID", "PROGRAM_ID"});
    // Every program offers every right: no window asks for fewer.
    const QString yes = QStringLiteral("是");
    // The five yes values fill ADD_RIGHT to CURRENCY_RIGHT, which makes eight values for eight
    // columns. A column added to the table needs a value here as well.
    auto row = [&](int compose, int id, const QString &name) {
      program.seedRows << QVariantList{compose, id, name, yes, yes, yes, yes, yes};
    };
    row(1, 1, QStringLiteral("档案类别资料录入编辑"));
    row(1, 2, QStringLiteral("档案资料录入编辑管理"));
    row(1, 3, QStringLiteral("档案明细资料查询管理"));
    row(1, 4, QStringLiteral("档案电子文档查询管理"));
    row(1, 5, QStringLiteral("档案明细资料电子文档查询"));
    row(1, 6, QStringLiteral("档案借阅记录查询管理"));
    row(1, 7, QStringLiteral("EXCEL资料导入管理"));
    row(1, 8, QStringLiteral("单位名称录入编辑"));
    row(1, 9, QStringLiteral("档案借阅管理"));
    // Program ids start again at 1 in each group: (1, 1) and (2, 1) are different programs, so the
    // key has to be the pair.
    row(2, 1, QStringLiteral("数据备份管理"));
    row(2, 2, QStringLiteral("过时数据删除"));
    t << program;
  }
  t << table("SYS_RIGHT_TABLE",
             {S("USE_ID", 6), I("COMPOSE_ID"), I("PROGRAM_ID"), S("ADD_RIGHT", 2),
              S("EDIT_RIGHT", 2), S("DELETE_RIGHT", 2), S("BROWSE_RIGHT", 2), S("PRINT_RIGHT", 2),
              S("VERIFY_RIGHT", 2), S("CURRENCY_RIGHT", 2)});
  t << table("SYS_USER_REGION_RIGHT_TABLE", {S("USE_ID", 6), S("ARCHIVE_TYPE_ID", 26)});
  t << table("SYS_COMPANY_TABLE",
             QList<ColumnDef>{S("COMPANY_ID", 6), S("COMPANY_NAME", 40), S("COMPANY_ADDRESS", 50),
                              S("COMPANY_POSTCODE", 10), S("COMPANY_PHONE", 20), S("NOTE", 40)} +
                 createThenEdit(),
             {"COMPANY_ID"});
  t << table("SYS_ID_TABLE", {S("NAME_ID", 40), S("AUTO_ID", 80)}, {"NAME_ID"});

  // Field definitions of archives and items.
  t << fieldDefinitionTable("SYS_ARCHIVE_FIELD_TABLE");
  t << fieldDefinitionTable("SYS_ARCHIVE_DETAIL_FIELD_TABLE");

  // Report templates. The engine refuses a second row with the same PRINT_ID.
  t << table("SYS_PRINT_NAME_TABLE",
             {S("PRINT_INDEX", 80), S("PRINT_ID", 16), S("PRINT_NAME", 80), S("PRINT_TYPE", 2)},
             {"PRINT_ID"});
  t << table("SYS_PRINT_ARCHIVE_MASTER_TABLE", {S("PRINT_ID", 16), B("PRINT_TABLE")}, {"PRINT_ID"});
  t << table("SYS_PRINT_TABLE", {S("PRINT_NAME", 80), F("TOP_MARGIN"), F("BUTTOM_MARGIN"),
                                 F("LEFT_MARGIN"), F("RIGHT_MARGIN")});

  // Grid layouts per user and window.
  for (const char *name :
       {"SYS_ARCHIVE_DBGRID_TABLE", "SYS_ARCHIVE_DETAIL_TABLE", "SYS_ARCHIVE_LEND_TABLE",
        "SYS_QUERY_ARCHIVE_DETAIL_TABLE", "SYS_QUERY_ARCHIVE_LEND_TABLE",
        "SYS_SELECT_ARCHIVE_MASTER_FILE_TABLE", "SYS_SELECT_ARCHIVE_DETAIL_FILE_TABLE",
        "SYS_SELECT_ARCHIVE_PICTURE_TABLE", "SYS_SELECT_ARCHIVE_FILE_TABLE"}) {
    // All nine tables get the same columns, so a change in layoutTable reaches every one of them.
    t << layoutTable(name);
  }
  return t;
}

// The small settings tables whose readers take "the first row" or "the order within" as the
// table gives it: the login, the rights groups, the company row, the repeated-value checks,
// the template chooser.
QList<TableDef> withKeyOrder(QList<TableDef> tables) {
  // The comparison is case-sensitive, so the names must be spelt as in buildTables. Each of these
  // eight tables has a primary key, without which there would be no key to order by.
  static const QStringList keyOrdered{"SYS_USER_TABLE",
                                      "SYS_COMPOSE_TABLE",
                                      "SYS_PROGRAM_TABLE",
                                      "SYS_COMPANY_TABLE",
                                      "SYS_ID_TABLE",
                                      "SYS_ARCHIVE_FIELD_TABLE",
                                      "SYS_ARCHIVE_DETAIL_FIELD_TABLE",
                                      "SYS_PRINT_NAME_TABLE"};
  // Sets the flag either way: a value given in buildTables would be overwritten.
  for (TableDef &t : tables) t.keyOrdered = keyOrdered.contains(t.name);
  return tables;
}

// The initialiser fills tables before the constructor body runs, which the index relies on. The
// hash keeps list positions, not pointers. If two tables had the same name, the later one would
// take the entry and the earlier could no longer be found by name.
struct Catalogue {
  QList<TableDef> tables = withKeyOrder(buildTables());
  QHash<QString, int> byName;  // upper-case name -> index
  Catalogue() {
    for (int i = 0; i < tables.size(); ++i) byName.insert(tables[i].name.toUpper(), i);
  }
};

// A local static is built at the first call, and only once even when threads call at the same
// time, so callers in other files do not depend on the order of static initialisation.
const Catalogue &catalogue() {
  static const Catalogue c;
  return c;
}

}  // namespace

// The result points into this table's own column list: it lasts no longer than the table and must
// not be kept across a change of the list.
const ColumnDef *TableDef::column(const QString &columnName) const {
  const int i = columnIndex(columnName);
  return i < 0 ? nullptr : &columns[i];
}

// Blanks around the wanted name are dropped and case is ignored, so " edit_date " finds EDIT_DATE.
// If a name occurred twice, the first column would win.
int TableDef::columnIndex(const QString &columnName) const {
  const QString wanted = columnName.trimmed();
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].name.compare(wanted, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

const QList<TableDef> &schemaTables() { return catalogue().tables; }

// The hash keys are upper case, so the name is brought to that form first: " sys_id_table " finds
// SYS_ID_TABLE. Quotes or a schema prefix are not removed, and a name carrying them is unknown.
const TableDef *findTable(const QString &tableName) {
  const Catalogue &c = catalogue();
  const auto it = c.byName.constFind(tableName.trimmed().toUpper());
  return it == c.byName.cend() ? nullptr : &c.tables[*it];
}

// An unknown table and an unknown column both give nullptr; a caller that must tell them apart has
// to ask findTable first.
const ColumnDef *findColumn(const QString &tableName, const QString &columnName) {
  const TableDef *t = findTable(tableName);
  return t ? t->column(columnName) : nullptr;
}

QString declaredType(ColumnType type) {
  switch (type) {
    case ColumnType::String:
    case ColumnType::Date:
      return QStringLiteral("TEXT");
    case ColumnType::Integer:
      return QStringLiteral("INTEGER");
    case ColumnType::Float:
      return QStringLiteral("REAL");
    case ColumnType::Blob:
      return QStringLiteral("BLOB");
  }
  // Reached only for a value outside the enum. The switch has no default label, so compilers can
  // warn when a new type is not handled.
  return QStringLiteral("TEXT");
}

// SYS_ID_TABLE, for example, becomes CREATE TABLE SYS_ID_TABLE (NAME_ID TEXT NOT NULL COLLATE GBK,
// AUTO_ID TEXT COLLATE GBK, PRIMARY KEY (NAME_ID)). Widths are left out, so the engine does not
// enforce them. Names go in unquoted and must be plain identifiers. The connection that runs the
// text needs the GBK collation registered.
QString createTableSql(const TableDef &table) {
  QStringList parts;
  for (const ColumnDef &c : table.columns) {
    QString part = c.name + " " + declaredType(c.type);
    // SQLite accepts NULL in key columns of an ordinary table unless the key is a single INTEGER
    // column, so NOT NULL is spelt out.
    if (table.primaryKey.contains(c.name, Qt::CaseInsensitive)) part += " NOT NULL";
    // Dates are ISO texts: byte order is date order, so they keep the plain collation.
    if (c.type == ColumnType::String) part += QString(" COLLATE ") + GbkCollationName;
    parts << part;
  }
  if (!table.primaryKey.isEmpty()) parts << "PRIMARY KEY (" + table.primaryKey.join(", ") + ")";
  for (const QStringList &unique : table.uniqueKeys) {
    parts << "UNIQUE (" + unique.join(", ") + ")";
  }
  return "CREATE TABLE " + table.name + " (" + parts.join(", ") + ")";
}

// Index names share one namespace in a database, and several tables are looked up by
// ARCHIVE_RECORD_ID, so the table name has to be part of the index name.
QString lookupIndexName(const TableDef &table, const QString &column) {
  return table.name + "_BY_" + column;
}

// IF NOT EXISTS lets the texts run again on a database that already has the indexes. A table
// without lookup columns gives an empty list.
QStringList createIndexSql(const TableDef &table) {
  QStringList out;
  for (const QString &column : table.lookupColumns) {
    out << "CREATE INDEX IF NOT EXISTS " + lookupIndexName(table, column) + " ON " + table.name +
               " (" + column + ")";
  }
  return out;
}

}  // namespace qz::db

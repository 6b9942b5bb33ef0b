/*
 * Builds the file paths, SQL texts and query settings through which templates are found, stored
 * and deleted. The row statements pass their table name through checkedTable, because a name
 * cannot be quoted as a literal and is joined into the text as it stands. prepareCatalogueQuery
 * sets up a query without opening it; the caller fills the parameters and opens it later.
 */
#include "reports/TemplateCatalogue.h"

#include <QDir>

#include "library/QZFun.h"
#include "library/QZQueryUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Schema.h"
#include "platform/db/UpdateSQL.h"

namespace qz::report {

QString templateFilePath(const QString &folder, const QString &printId) {
  return QDir(folder).filePath(printId.toLower());
}

QString catalogueType(const QString &printType) {
  // Only spaces at the end go; leading and inner ones count as part of the type.
  QString type = printType;
  while (type.endsWith(QLatin1Char(' '))) type.chop(1);
  return type;
}

bool isTemplateTable(const QString &table) {
  // Looks in the program's own schema description, so a name that is not listed there is refused
  // whatever the database holds.
  return qz::db::findTable(table) && qz::db::findColumn(table, QStringLiteral("PRINT_ID")) &&
         qz::db::findColumn(table, QStringLiteral("PRINT_TABLE"));
}

namespace {

// Hands back the very reference it was given, so that the check can stand inside the expression
// that joins the statement.
const QString &checkedTable(const QString &table) {
  if (!isTemplateTable(table))
    throw EDatabaseError(QStringLiteral("报表模板数据表不存在: ") + table);
  return table;
}

}  // namespace

QString templateRowSelect(const QString &table, const QString &printId) {
  return QStringLiteral("SELECT * FROM ") + checkedTable(table) +
         QStringLiteral(" WHERE PRINT_ID = ") + QuotedStr(printId);
}

QString templateRowDelete(const QString &table, const QString &printId) {
  return QStringLiteral("DELETE FROM ") + checkedTable(table) +
         QStringLiteral(" WHERE PRINT_ID = ") + QuotedStr(printId);
}

void prepareCatalogueQuery(TQZQuery &query, TUpdateSQL &update, const QString &sql,
                           TCheckDataArray &checks, TInsertDataArray &inserts) {
  const QString table = QStringLiteral("SYS_PRINT_NAME_TABLE");
  // With cached updates the changes are written through the texts of the update object below.
  query.SetCachedUpdates(true);
  query.SqlType = urStandard;
  query.LoadTableName(table);
  query.SetSQLText(sql);
  update.InsertSQL = QStringList{
      QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE"),
      QStringLiteral("  (PRINT_INDEX, PRINT_ID, PRINT_NAME, PRINT_TYPE)"), QStringLiteral("VALUES"),
      QStringLiteral("  (:PRINT_INDEX, :PRINT_ID, :PRINT_NAME, :PRINT_TYPE)")};
  // The OLD_ values are those the row had before editing, so the row is still found when its
  // PRINT_INDEX or PRINT_ID was itself changed.
  update.ModifySQL = QStringList{QStringLiteral("UPDATE SYS_PRINT_NAME_TABLE"),
                                 QStringLiteral("SET"),
                                 QStringLiteral("  PRINT_INDEX = :PRINT_INDEX,"),
                                 QStringLiteral("  PRINT_ID = :PRINT_ID,"),
                                 QStringLiteral("  PRINT_NAME = :PRINT_NAME,"),
                                 QStringLiteral("  PRINT_TYPE = :PRINT_TYPE"),
                                 QStringLiteral("WHERE"),
                                 QStringLiteral("  PRINT_INDEX = :OLD_PRINT_INDEX AND"),
                                 QStringLiteral("  PRINT_ID = :OLD_PRINT_ID")};
  update.DeleteSQL =
      QStringList{QStringLiteral("DELETE FROM SYS_PRINT_NAME_TABLE"), QStringLiteral("WHERE"),
                  QStringLiteral("  PRINT_INDEX = :OLD_PRINT_INDEX AND"),
                  QStringLiteral("  PRINT_ID = :OLD_PRINT_ID")};
  // The query is given the address of the update object, which must therefore live as long as the
  // query uses it.
  query.SetUpdateObject(&update);

  TCheckData unique;
  unique.Links[0].FieldName = QStringLiteral("PRINT_ID");
  unique.Links[0].ColumnName = QStringLiteral("PRINT_ID");
  unique.Links[0].Kind = QStringLiteral("C");
  unique.FieldName = QStringLiteral("PRINT_ID");
  unique.Message = QStringLiteral("报表模板记录编号重复");
  // The text stops at WHERE; the link above names the field and column for the condition that
  // completes it.
  unique.SqlText = QStringLiteral("SELECT PRINT_ID FROM SYS_PRINT_NAME_TABLE WHERE ");
  unique.IsDuplicateCheck = true;
  checks = {unique};
  query.SetCheckData(checks);

  TInsertData id;
  id.FieldName = QStringLiteral("PRINT_ID");
  id.Caption = QStringLiteral("序号");
  id.Kind = QStringLiteral("T");
  // Two letters and twelve digits make an id of 14 characters.
  id.Prefix = QStringLiteral("BX");
  id.Width = 12;
  inserts = {id};
  query.SetInsertData(inserts);
}

}  // namespace qz::report

/*
 * Holds the fixed list of pick-list tables and matches table and column names against it, ignoring
 * case and surrounding blanks.
 */
#include "library/PickListTables.h"

#include "platform/core/Exceptions.h"

namespace qz::picklist {

// Built on the first call and kept from then on, so the pointers and references the lookups hand
// out stay valid after they return.
const QList<PickListTable> &pickListTables() {
  static const QList<PickListTable> tables = [] {
    QList<PickListTable> t;
    // Slots 1 to 10 are 50 wide, slots 11 and 12 are 160.
    for (int i = 1; i <= 12; ++i)
      t.append({QString("QZ_TEXT_FIELD%1_TABLE").arg(i), QString("TEXT_FIELD%1").arg(i),
                i <= 10 ? 50 : 160});
    for (int i = 1; i <= 12; ++i)
      t.append({QString("QZ_DETAIL_TEXT_FIELD%1_TABLE").arg(i),
                QString("DETAIL_TEXT_FIELD%1").arg(i), i <= 10 ? 50 : 160});
    t.append({QStringLiteral("QZ_LEND_NAME_TABLE"), QStringLiteral("LEND_NAME"), 20});
    return t;
  }();
  return tables;
}

const PickListTable *findPickListTable(const QString &tableName) {
  const QString name = tableName.trimmed();
  for (const PickListTable &t : pickListTables())
    if (name.compare(t.table, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

QString notAPickListMessage(const QString &tableName, const QString &column) {
  return QStringLiteral("不是选择列表数据表：") + tableName.trimmed() + QStringLiteral(" ") +
         column.trimmed();
}

// Both names must belong to the same entry: QZ_TEXT_FIELD1_TABLE with TEXT_FIELD2 is refused. The
// entry returned carries the list's own spelling, whatever the caller typed.
const PickListTable &checkedPickListTable(const QString &tableName, const QString &column) {
  const PickListTable *t = findPickListTable(tableName);
  if (!t || column.trimmed().compare(t->column, Qt::CaseInsensitive) != 0)
    throw EDatabaseError(notAPickListMessage(tableName, column));
  return *t;
}

}  // namespace qz::picklist

#pragma once
// The program's pick-list tables: one value column (the key) and the four stamp columns each.
// A table name that reaches a pick-list statement from a caller is checked here first, so that
// only these tables and their own value columns ever enter those SQL texts.
#include <QList>
#include <QString>

namespace qz::picklist {

struct PickListTable {
  QString table;   // e.g. "QZ_TEXT_FIELD1_TABLE"
  QString column;  // its value column, e.g. "TEXT_FIELD1"
  int width = 0;   // the value column's width (GBK bytes)
};

// The 25 tables: the twelve archive text slots, the twelve item text slots, the borrowers.
const QList<PickListTable> &pickListTables();

// The table of this name, surrounding blanks and letter case ignored; null for any other name.
const PickListTable *findPickListTable(const QString &tableName);

// The message of a refused table or column.
QString notAPickListMessage(const QString &tableName, const QString &column);

// The table of this name whose value column is `column` (blanks and case ignored as above).
// Anything else fails with EDatabaseError before any SQL is built.
const PickListTable &checkedPickListTable(const QString &tableName, const QString &column);

}  // namespace qz::picklist

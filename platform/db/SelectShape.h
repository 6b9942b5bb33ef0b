#pragma once
// What a dataset needs to know of its SELECT text before it runs it: whether it reads one plain
// table (then each row is found again by its rowid and can be written back), and the names of
// its :NAME parameters.
#include <QString>
#include <QStringList>

namespace qz::db {

struct SelectShape {
  // "SELECT <list> FROM <table> [alias] [WHERE …] [ORDER BY …] [LIMIT …]": no join, no
  // DISTINCT, GROUP BY, aggregate or compound SELECT.
  bool singleTable = false;
  QString table;       // as written
  QString qualifier;   // the alias, or the table: what qualifies its rowid
  QString selectList;  // between SELECT and FROM
  QString fromClause;  // the table reference with its alias
  // The same SELECT with the rowid as its first column, named RowidColumn.
  QString withRowid;
  // The rowids alone (column RowidColumn) of the same rows in the same order, rows of equal
  // sort keys in rowid order: the engine sorts the rowids and not the whole rows.
  QString rowidsInOrder;
  // One row of the same list, found by its rowid (bound to :RowidParameter).
  QString byRowid;
  // The rowid and the list of the rows whose rowids lie between :RowidLow and :RowidHigh, in
  // rowid order.
  QString byRowidRange;
  // What follows the table reference (its WHERE …) without an ORDER BY: the same rows when the
  // order does not matter.
  QString unorderedTail;
  // A LIMIT or OFFSET keeps only part of the rows.
  bool limited = false;
};

inline const char *const RowidColumn = "QZ__ROWID";
inline const char *const RowidParameter = "QZ__ROWID";
inline const char *const RowidLow = "QZ__LOW";
inline const char *const RowidHigh = "QZ__HIGH";

SelectShape analyseSelect(const QString &sql);

// The :NAME parameters of a text in order of appearance, each once (case-insensitive), outside
// string literals, quoted names and comments.
QStringList parameterNamesOf(const QString &sql);

}  // namespace qz::db

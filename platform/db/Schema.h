#pragma once
// The schema catalogue: every table of the program with its columns in dataset order, their
// logical types and widths, and the keys. The database is created from it, and the dataset
// layer and the SQL translation read column types from it.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qz::db {

enum class ColumnType { String, Integer, Float, Date, Blob };

struct ColumnDef {
  QString name;
  ColumnType type = ColumnType::String;
  int width = 0;  // GBK bytes for String columns, 0 otherwise
};

struct TableDef {
  QString name;
  QList<ColumnDef> columns;
  QStringList primaryKey;         // empty: no key declared
  QList<QStringList> uniqueKeys;  // further unique column sets
  QList<QVariantList> seedRows;   // rows a new database ships with, in column order
  // Owner columns the program finds rows by (an archive's items, loans, attachments): each
  // gets a secondary index, so that reading or deleting one owner's rows does not scan them all.
  QStringList lookupColumns;
  // Readers rely on the order the keyed table returned its rows in (its key order): the
  // translation orders plain SELECTs of it by the key, after any ORDER BY of their own.
  bool keyOrdered = false;

  const ColumnDef *column(const QString &columnName) const;  // case-insensitive
  int columnIndex(const QString &columnName) const;          // -1 when absent
};

// Every table, in a fixed order.
const QList<TableDef> &schemaTables();
// Case-insensitive, surrounding blanks ignored; nullptr for an unknown table.
const TableDef *findTable(const QString &tableName);
const ColumnDef *findColumn(const QString &tableName, const QString &columnName);

// The collation that orders text columns by their GBK bytes, registered on every connection.
inline const char *const GbkCollationName = "GBK";
// The SQLite type a column is declared with (dates are TEXT holding 'YYYY-MM-DD').
QString declaredType(ColumnType type);
// The CREATE TABLE text of a table: columns in order, text columns with the GBK collation,
// key columns NOT NULL.
QString createTableSql(const TableDef &table);
// The CREATE INDEX IF NOT EXISTS texts of a table's lookup columns (an index takes the column's
// collation).
QStringList createIndexSql(const TableDef &table);
// The name of the index of a table's lookup column.
QString lookupIndexName(const TableDef &table, const QString &column);

}  // namespace qz::db

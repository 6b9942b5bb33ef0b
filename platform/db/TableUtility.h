#pragma once
// Verify, rebuild and pack one table of a closed or open database, in place of the table
// utility library.
#include <QString>
#include <QStringList>

class TDatabase;

namespace qz::db {

struct TableCheck {
  bool ok = true;
  QStringList problems;  // the engine's own texts, for the repair list
};

// Checks the table's rows and indexes.
TableCheck verifyTable(TDatabase &database, const QString &tableName);
// Rebuilds the table's indexes (and its rows when needed); true when it now verifies.
bool rebuildTable(TDatabase &database, const QString &tableName);
// Gives the space of deleted rows back (the whole file: SQLite packs per database).
void packDatabase(TDatabase &database);

}  // namespace qz::db

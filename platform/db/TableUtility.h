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
  // False for a sound file that is not the program's (another program's, or an empty one);
  // a file that cannot be read at all counts as the program's, damaged.
  bool programFile = true;
};

// The tables the database file holds, by name.
QStringList databaseTables(TDatabase &database);
// Checks the table's rows and indexes. A table the file lacks is a problem too.
TableCheck verifyTable(TDatabase &database, const QString &tableName);
// Whether the file still holds the table's definition and its columns can be read: what a
// rebuild starts from.
bool tableStructureReadable(TDatabase &database, const QString &tableName);
// Rebuilds the table's indexes, and when that is not enough its rows (the rows that can still
// be read; rows that clash on a key are kept aside in <table>_KEYVIOL). A table the file lost
// is created again, empty. True when the table now verifies. `everyRowKept`, when given, tells
// whether every row of the table could be read (false when rows on damaged pages were lost).
bool rebuildTable(TDatabase &database, const QString &tableName, bool *everyRowKept = nullptr);
// Checks a database file that no connection holds (a restored or copied one) without changing
// it: that it is a database, sound, and the program's with every table, as the start wants it.
TableCheck checkDatabaseFile(const QString &path);
// Makes the program's tables that the database lacks again, empty (seed rows where a new
// database has them); the names made.
QStringList recreateMissingTables(TDatabase &database);
// Gives the space of deleted rows back (the whole file: SQLite packs per database).
void packDatabase(TDatabase &database);
// The pages of the file that deletions left unused, which a pack gives back.
int freePageCount(TDatabase &database);

}  // namespace qz::db

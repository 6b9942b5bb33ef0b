#pragma once
// What a database file is before the program uses it. Only a new file (absent, empty, or
// holding nothing at all) is set up with the program's tables; the program's own files carry
// its mark, and a file made before the mark existed is given it. Anything else (another
// program's file, the program's file with tables gone, a damaged file) is refused unchanged.
#include <QString>
#include <QStringList>

#include "platform/core/Exceptions.h"

struct sqlite3;

namespace qz::db {

// The mark of the program's database files (PRAGMA application_id, "QZVR"), and the version of
// the tables they hold (PRAGMA user_version): a later version knows by it which tables to add.
inline constexpr int ProgramApplicationId = 0x515A5652;
inline constexpr int ProgramSchemaVersion = 1;

enum class DatabaseFileKind {
  New,         // nothing in it: set up
  Program,     // the mark and every table
  Unmarked,    // every table of the program and no other, but no mark yet: marked
  Foreign,     // another program's file
  Incomplete,  // the program's file lacking some of its tables
};

struct DatabaseFileState {
  DatabaseFileKind kind = DatabaseFileKind::New;
  QStringList missingTables;  // the program's tables the file lacks, in catalogue order
  QStringList foreignTables;  // tables the program does not know
  int applicationId = 0;
  int schemaVersion = 0;
};

// What the first bytes of an existing, non-empty file say, read without opening it as a
// database (so that nothing, not even a journal, touches a file the program then refuses).
struct DatabaseFileHeader {
  bool isDatabase = false;  // "SQLite format 3" and a sane page size
  bool truncated = false;   // shorter than the pages its header counts
  bool writeAheadLog = false;
  int applicationId = 0;
};
DatabaseFileHeader readDatabaseFileHeader(const QString &path);

// Whether a table belongs to the program: one of its catalogue, or one that the repair leaves
// beside a catalogue table (<table>_KEYVIOL, <table>_DAMAGED).
bool isProgramTableName(const QString &tableName);

// The state of the file an open connection holds; reads only. Engine errors raise.
DatabaseFileState inspectDatabaseFile(sqlite3 *db);
// Creates every table with its seed rows and marks the file, in one transaction.
void setUpDatabaseFile(sqlite3 *db);
// Gives the file the mark and the current schema version (a later version's stays).
void markDatabaseFile(sqlite3 *db);
// Creates the program's tables that the file lacks, empty (the repair); the names made.
QStringList createMissingTables(sqlite3 *db);
// Gives the program's tables present in the file the lookup indexes they lack (a file made
// before they existed, or a table rebuilt); writes nothing when none is lacking.
void createLookupIndexes(sqlite3 *db);

// A database file the program will not use as it is: another program's, the program's own with
// tables missing, or a file that is no database (anymore). It carries the "cannot open" engine
// code, so that the error handlers treat it as a failed open.
class EDatabaseFileError : public EDBEngineError {
 public:
  enum Reason { ForeignFile, MissingTables, NotADatabase };
  EDatabaseFileError(Reason reason, QString path, QStringList tables = {});
  QString ClassName() const override { return QStringLiteral("EDatabaseFileError"); }

  Reason FileReason;
  QString FilePath;
  QStringList Tables;  // the missing tables (MissingTables), or the foreign ones (ForeignFile)
};

}  // namespace qz::db

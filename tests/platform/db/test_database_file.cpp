// The database file as the open finds it: only a new file is set up; the program's files carry
// its mark and one made before the mark gets it; every other file is refused with its bytes and
// its folder unchanged.
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "platform/db/DatabaseFile.h"
#include "platform/db/Schema.h"
#include "tests/platform/db/DbTest.h"

namespace {

using qz::test::DbTest;
using namespace qz::db;

// A file that cannot be opened gives an empty array instead of a digest, so a file that vanished
// between two calls does not compare equal to one that was there before.
QByteArray sha256(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Statements run on a file with SQLite alone, as another program would.
void rawExec(const QString &path, const QString &sql) {
  sqlite3 *raw = nullptr;
  // The assertion returns from this helper alone; the calling test goes on and reports the
  // failure.
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
  char *error = nullptr;
  // sqlite3_exec runs a whole list of statements parted by semicolons, which the callers use to
  // send several at once.
  const int rc = sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(raw);
}

// Reads one number over a read-only connection, so checking a file can neither create nor change
// it. The result is -1 when the file does not open, the statement does not compile or there is no
// row.
int rawNumber(const QString &path, const char *sql) {
  sqlite3 *raw = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt *st = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(raw);
  return value;
}

class DatabaseFileTest : public DbTest {
 public:
  QString file() const { return dataDir() + "/" + DatabaseFileName; }
  // The program's database as this version makes it, with a few rows, closed.
  void makeProgramDatabase() {
    // These rows are what later checks look for: the user's name is read back after a file is
    // marked, and the single archive row gives an UPDATE count of 1 after a repair.
    db().Execute(
        "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '甲', '是')");
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID) VALUES "
        "('R1', 'G001')");
    // The file has to be closed here because callers go on to change it through a raw connection
    // or cut it short.
    closeDb();
  }
  // The program's database as versions before the mark made it.
  void makeUnmarkedDatabase() {
    makeProgramDatabase();
    // Both numbers sit in the SQLite header and are 0 in a file that never set them, so zeroing
    // them makes the file look as if it had never been marked.
    rawExec(file(), "PRAGMA application_id = 0; PRAGMA user_version = 0");
  }

 protected:
  // Hidden files count too, so a journal or write-ahead log left beside the database shows up as
  // an extra entry.
  QStringList folderFiles() const { return QDir(dataDir()).entryList(QDir::Files | QDir::Hidden); }
  // Tables that SQLite keeps for itself have names starting with sqlite_ and are left out, so the
  // count can be compared with the schema's.
  int tableCount() {
    return rawNumber(file(),
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                     "'sqlite_%'");
  }
};

TEST_F(DatabaseFileTest, OnlyANewFileIsSetUpAndMarked) {
  const struct {
    const char *what;
    std::function<void(const QString &)> make;
  } rows[] = {
      {"no file", [](const QString &) {}},
      {"zero bytes",
       [](const QString &f) {
         // Opening for writing creates the file, and the destructor closes it with nothing
         // written, leaving zero bytes.
         QFile z(f);
         ASSERT_TRUE(z.open(QIODevice::WriteOnly));
       }},
      {"an SQLite file holding nothing",
       [](const QString &f) { rawExec(f, "CREATE TABLE t (x); DROP TABLE t"); }},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    // The database made by the row before must go first, since the "no file" case makes nothing
    // itself and relies on the path being free.
    QFile::remove(file());
    row.make(file());
    TDatabase d;
    d.AliasName = MainAlias;
    d.Open();
    // Setting a column to itself changes no value but returns the number of rows, so this shows
    // that the set-up also put its 2 starting rows into the table.
    EXPECT_EQ(d.Execute("UPDATE SYS_COMPOSE_TABLE SET COMPOSE_NAME = COMPOSE_NAME"), 2);
    d.Close();
    EXPECT_EQ(tableCount(), int(schemaTables().size()));
    EXPECT_EQ(rawNumber(file(), "PRAGMA application_id"), ProgramApplicationId);
    EXPECT_EQ(rawNumber(file(), "PRAGMA user_version"), ProgramSchemaVersion);
    // After the close the folder holds the database alone, with no journal left behind.
    EXPECT_EQ(folderFiles(), QStringList{DatabaseFileName});
  }
}

TEST_F(DatabaseFileTest, AFileMadeBeforeTheMarkIsMarkedAndKeepsItsRows) {
  makeUnmarkedDatabase();
  // The repair's tables of rows that clashed on a key are the program's own too.
  rawExec(file(), "CREATE TABLE QZ_ARCHIVE_LEND_TABLE_KEYVIOL (LEND_RECORD_ID TEXT)");
  // Makes sure the file really starts without the mark; otherwise the checks below would pass
  // without the open having done anything.
  ASSERT_EQ(rawNumber(file(), "PRAGMA application_id"), 0);
  db();
  EXPECT_EQ(scalar("SELECT USE_NAME FROM SYS_USER_TABLE").toString(), QString("甲"));
  closeDb();
  EXPECT_EQ(rawNumber(file(), "PRAGMA application_id"), ProgramApplicationId);
  EXPECT_EQ(rawNumber(file(), "PRAGMA user_version"), ProgramSchemaVersion);
  // The extra one is the KEYVIOL table made above: the open accepts it and keeps it.
  EXPECT_EQ(tableCount(), int(schemaTables().size()) + 1);

  // A later version's number stays as it is.
  rawExec(file(), "PRAGMA user_version = 7");
  db();
  closeDb();
  EXPECT_EQ(rawNumber(file(), "PRAGMA user_version"), 7);
}

// An archive's items, loans and attachments are found through an index on their owner column,
// ordered as the column is; a file made before the indexes gets them when it is opened.
TEST_F(DatabaseFileTest, OwnedRowsAreFoundThroughAnIndexOfTheirOwner) {
  QStringList indexes;
  for (const TableDef &t : schemaTables())
    for (const QString &c : t.lookupColumns) indexes << lookupIndexName(t, c);
  // Pins the number of indexes derived from the schema, so a new lookup column makes this fail
  // until the expected list below is extended with it.
  ASSERT_EQ(indexes.size(), 8);
  // Gives one "column collation" entry for each key column of each index. The filter key = 1 drops
  // the rowid that SQLite appends to an index. An index that does not exist adds no entry, so the
  // list comes out shorter.
  auto indexColumns = [&] {
    QStringList found;
    for (const QString &index : indexes) {
      for (const QVariantList &r :
           rows("SELECT name, coll FROM pragma_index_xinfo('" + index + "') WHERE key = 1"))
        found << r.value(0).toString() + " " + r.value(1).toString();
    }
    return found;
  };
  const QStringList expected{"ARCHIVE_RECORD_ID GBK", "ARCHIVE_RECORD_ID GBK",
                             "ARCHIVE_RECORD_ID GBK", "ARCHIVE_RECORD_ID GBK",
                             "DETAIL_RECORD_ID GBK",  "DETAIL_RECORD_ID GBK",
                             "DETAIL_RECORD_ID GBK",  "DETAIL_RECORD_ID GBK"};
  EXPECT_EQ(indexColumns(), expected);
  // The fourth column of a query plan row is its description, which names the index used. SQLite
  // can use an index for an equality only if both have the same collation, so this also proves the
  // GBK order fits the column.
  const QString plan =
      rows("EXPLAIN QUERY PLAN DELETE FROM QZ_ARCHIVE_DETAIL_TABLE WHERE ARCHIVE_RECORD_ID = 'R1'")
          .value(0)
          .value(3)
          .toString();
  EXPECT_TRUE(plan.contains("QZ_ARCHIVE_DETAIL_TABLE_BY_ARCHIVE_RECORD_ID")) << plan.toStdString();

  // A file without them, with rows: they come back at the open, over the rows already there.
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID) VALUES ('L1', 'R1'), ('L2', "
      "'R2')");
  makeProgramDatabase();
  for (const QString &index : indexes) rawExec(file(), "DROP INDEX " + index);
  // The file was closed, so this query opens it again, and that open is what brings the indexes
  // back.
  EXPECT_EQ(column("SELECT LEND_ID FROM QZ_ARCHIVE_LEND_TABLE WHERE ARCHIVE_RECORD_ID = 'R2'"),
            QStringList{"L2"});
  EXPECT_EQ(indexColumns(), expected);
  // The integrity check also compares index entries with table rows, so an index rebuilt without
  // the existing loans would be reported.
  EXPECT_EQ(column("PRAGMA integrity_check"), QStringList{"ok"});
  closeDb();
  // A file that has them all is not written to at the open.
  const QByteArray before = sha256(file());
  db();
  closeDb();
  EXPECT_EQ(sha256(file()), before);
}

TEST_F(DatabaseFileTest, EveryOtherFileIsRefusedUnchanged) {
  using Reason = EDatabaseFileError::Reason;
  const struct {
    const char *what;
    std::function<void(DatabaseFileTest &)> make;
    Reason reason;
    // An empty list means the table names in the error are not compared for that case.
    QStringList tables;
  } rows[] = {
      {"another program's SQLite file",
       [](DatabaseFileTest &t) {
         rawExec(t.file(),
                 "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
                 "INSERT INTO customers (name) VALUES ('x')");
       },
       Reason::ForeignFile,
       {"customers"}},
      {"the program's tables and another program's, unmarked",
       [](DatabaseFileTest &t) {
         t.makeUnmarkedDatabase();
         rawExec(t.file(), "CREATE TABLE customers (id INTEGER)");
       },
       Reason::ForeignFile,
       {"customers"}},
      {"the program's tables under another program's mark",
       [](DatabaseFileTest &t) {
         // The tables are complete here, so the foreign mark alone decides the refusal.
         t.makeProgramDatabase();
         rawExec(t.file(), "PRAGMA application_id = 12345");
       },
       Reason::ForeignFile,
       {}},
      {"another program's file in write-ahead-log mode",
       [](DatabaseFileTest &t) {
         // Write-ahead-log mode is stored in the file. Just reading such a database normally
         // creates -wal and -shm files beside it, which the folder comparison below would catch.
         rawExec(t.file(),
                 "PRAGMA journal_mode = WAL; CREATE TABLE notes (x); "
                 "INSERT INTO notes VALUES (1)");
       },
       Reason::ForeignFile,
       {}},
      {"the program's database without SYS_USER_TABLE",
       [](DatabaseFileTest &t) {
         // The mark stays in place, so the file counts as the program's own with a table gone, not
         // as a foreign one.
         t.makeProgramDatabase();
         rawExec(t.file(), "DROP TABLE SYS_USER_TABLE");
       },
       Reason::MissingTables,
       {"SYS_USER_TABLE"}},
      {"the same, made before the mark",
       [](DatabaseFileTest &t) {
         t.makeUnmarkedDatabase();
         rawExec(t.file(), "DROP TABLE SYS_USER_TABLE; DROP TABLE SYS_RIGHT_TABLE");
       },
       Reason::MissingTables,
       {"SYS_USER_TABLE", "SYS_RIGHT_TABLE"}},
      {"random bytes",
       [](DatabaseFileTest &t) {
         QFile f(t.file());
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         QByteArray bytes(40000, '\0');
         quint32 x = 12345;
         // A fixed seed gives the same bytes on each run; the unsigned product wraps, and the top
         // 8 bits are taken. The first byte comes out as 211, while an SQLite file starts with the
         // letter S, 83.
         for (char &b : bytes) b = char((x = x * 1103515245u + 12345u) >> 24);
         f.write(bytes);
       },
       Reason::NotADatabase,
       {}},
      {"a truncated database",
       [](DatabaseFileTest &t) {
         t.makeProgramDatabase();
         QFile f(t.file());
         // The first half keeps a valid header, so the damage shows only when the size or the
         // later pages are looked at.
         ASSERT_TRUE(f.resize(f.size() / 2));
       },
       Reason::NotADatabase,
       {}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    closeDb();
    // The whole folder goes, not just the database, so side files of one case cannot enter the
    // file list of the next.
    QDir(dataDir()).removeRecursively();
    QDir().mkpath(dataDir());
    row.make(*this);
    // Taken after the case has built its file and before the open, so any difference later comes
    // from the open.
    const QByteArray before = sha256(file());
    const QStringList filesBefore = folderFiles();
    TDatabase d;
    d.AliasName = MainAlias;
    try {
      d.Open();
      // The checks on the error sit in the catch block, so an open that succeeds has to be
      // reported here.
      ADD_FAILURE() << "opened";
    } catch (const EDatabaseFileError &e) {
      EXPECT_EQ(e.FileReason, row.reason);
      if (!row.tables.isEmpty()) {
        EXPECT_EQ(e.Tables, row.tables);
      }
      EXPECT_EQ(e.FilePath, file());
      // A failed open to the handlers, in the program's words.
      ASSERT_FALSE(e.Errors.isEmpty());
      EXPECT_EQ(e.Errors[0].ErrorCode, engine::CannotOpen.errorCode);
      EXPECT_EQ(e.Errors[0].NativeError, 0);
      // With the path and names like SYS_USER_TABLE removed, no Latin letter may remain, so raw
      // SQLite text in the message would fail. A lower-case name such as customers is not removed
      // and would fail too.
      QString words = e.Message;
      words.remove(file()).remove(QRegularExpression("[A-Z_]+_TABLE"));
      EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << e.Message.toStdString();
    }
    EXPECT_FALSE(d.Connected());
    EXPECT_EQ(sha256(file()), before);
    EXPECT_EQ(folderFiles(), filesBefore);
  }
}

TEST_F(DatabaseFileTest, TheRepairOpensAFileWithTablesMissingAndMakesThemAgain) {
  makeProgramDatabase();
  rawExec(file(), "DROP TABLE SYS_COMPOSE_TABLE; DROP TABLE QZ_ARCHIVE_LEND_TABLE");
  TDatabase d;
  d.AliasName = MainAlias;
  // Without this flag the open would refuse the file with MissingTables, and the repair could not
  // reach it.
  d.AllowMissingTables = true;
  d.Open();
  EXPECT_EQ(createMissingTables(d.handle()),
            (QStringList{"QZ_ARCHIVE_LEND_TABLE", "SYS_COMPOSE_TABLE"}));
  // A second call finds nothing to make and returns an empty list, so the repair can be repeated.
  EXPECT_EQ(createMissingTables(d.handle()), QStringList());
  d.Close();
  d.AllowMissingTables = false;
  d.Open();  // whole again
  // The table made again has its 2 starting rows as in a new file, while the archive row in the
  // untouched table is still there.
  EXPECT_EQ(d.Execute("UPDATE SYS_COMPOSE_TABLE SET COMPOSE_NAME = COMPOSE_NAME"), 2);
  EXPECT_EQ(d.Execute("UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_NAME = ARCHIVE_NAME"), 1);
}

TEST(DatabaseFileNames, TheRepairsTablesBesideACatalogueTableAreTheProgramsOwn) {
  EXPECT_TRUE(isProgramTableName("SYS_USER_TABLE"));
  EXPECT_TRUE(isProgramTableName("sys_user_table"));
  EXPECT_TRUE(isProgramTableName("QZ_ARCHIVE_LEND_TABLE_KEYVIOL"));
  EXPECT_TRUE(isProgramTableName("QZ_ARCHIVE_LEND_TABLE_DAMAGED"));
  // A suffix counts only after the name of a catalogue table; an unknown name before it, or none
  // at all, is refused.
  EXPECT_FALSE(isProgramTableName("CUSTOMERS_KEYVIOL"));
  EXPECT_FALSE(isProgramTableName("customers"));
  EXPECT_FALSE(isProgramTableName("_KEYVIOL"));
}

}  // namespace

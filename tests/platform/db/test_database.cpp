// The named database on its alias: creation of every table, reopening, exclusive use, statements
// with named parameters, statements of a repeated text, transactions, the registry and the engine
// errors of a failed open.
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>

#include "platform/core/AppPaths.h"
#include "platform/db/Schema.h"
#include "tests/platform/db/DbTest.h"

namespace {

using qz::test::DbTest;
using namespace qz::db;

// Hashes the whole file content; a file that can't be opened gives an empty array, so callers must
// rule that out before comparing two hashes.
QByteArray fileHash(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The statements the connection holds prepared.
int preparedOn(sqlite3 *db) {
  // Passing null to sqlite3_next_stmt starts at the connection's first statement, and null comes
  // back after the last. Statements kept for reuse are counted along with those in use.
  int n = 0;
  for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
  return n;
}

// How many times the prepared statements of a text have run (0 when none is held).
int runsOf(sqlite3 *db, const QString &sql) {
  // Adds up the run counters of all statements with exactly this text. The last argument 0 reads a
  // counter without resetting it, so asking twice doesn't change the answer.
  int runs = 0;
  for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
    if (QString::fromUtf8(sqlite3_sql(s)) == sql)
      runs += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
  return runs;
}

// The fixture's SetUp has already stored the main alias with this test's data folder. Lookups
// ignore case, paths come back cleaned, and an unknown or empty name gives an empty path rather
// than an error.
TEST_F(DbTest, AliasStoreKeepsPathsByCaseInsensitiveName) {
  EXPECT_TRUE(aliasExists("VeltrumLink"));
  EXPECT_TRUE(aliasExists("veltrumlink"));
  EXPECT_EQ(aliasPath("VELTRUMLINK"), QDir::cleanPath(dataDir()));
  EXPECT_FALSE(aliasExists("Nowhere"));
  EXPECT_EQ(aliasPath("Nowhere"), QString());
  EXPECT_EQ(aliasPath(""), QString());

  // The file the run command writes: group [VeltrumLink], key PATH.
  QSettings store(qz::paths::aliasFile(), QSettings::IniFormat);
  // Reading through a separate QSettings checks what is in the file, not just what the alias
  // functions return.
  EXPECT_EQ(store.value("VeltrumLink/PATH").toString(), QDir::cleanPath(dataDir()));
  // Setting a path under another spelling must change the existing entry, not add a second one;
  // the name keeps its first spelling and the trailing slash goes.
  setAliasPath("veltrumlink", tempPath() + "/other/");
  EXPECT_EQ(aliasNames(), QStringList{"VeltrumLink"});
  EXPECT_EQ(aliasPath("VeltrumLink"), tempPath() + "/other");
}

// Every table the program's SQL touches, by its own name.
const QStringList ExpectedTables = [] {
  // Built by a lambda because the numbered tables are added in a loop. The order doesn't matter,
  // since the test sorts a copy before comparing.
  QStringList t{"QZ_ARCHIVE_TYPE_TABLE",
                "QZ_ARCHIVE_NODE_NAME_TABLE",
                "QZ_ARCHIVE_MASTER_TABLE",
                "QZ_ARCHIVE_DETAIL_TABLE",
                "QZ_ARCHIVE_LEND_TABLE",
                "QZ_MARCHIVE_MASTER_FILE_TABLE",
                "QZ_MARCHIVE_MASTER_PICTURE_TABLE",
                "QZ_DARCHIVE_MASTER_FILE_TABLE",
                "QZ_DARCHIVE_MASTER_PICTURE_TABLE",
                "QZ_DARCHIVE_DETAIL_FILE_TABLE",
                "QZ_DARCHIVE_DETAIL_PICTURE_TABLE",
                "QZ_LEND_NAME_TABLE",
                "QZ_TARCHIVE_MASTER_TABLE",
                "QZ_INTO_ARCHIVE_FIELD_TABLE",
                "QZ_INTO_ARCHIVE_DETAIL_FIELD_TABLE",
                "QZ_INTO_ARCHIVE_SHOW_TABLE",
                "SYS_USER_TABLE",
                "SYS_COMPOSE_TABLE",
                "SYS_PROGRAM_TABLE",
                "SYS_RIGHT_TABLE",
                "SYS_USER_REGION_RIGHT_TABLE",
                "SYS_COMPANY_TABLE",
                "SYS_ID_TABLE",
                "SYS_ARCHIVE_FIELD_TABLE",
                "SYS_ARCHIVE_DETAIL_FIELD_TABLE",
                "SYS_PRINT_NAME_TABLE",
                "SYS_PRINT_ARCHIVE_MASTER_TABLE",
                "SYS_PRINT_TABLE",
                "SYS_ARCHIVE_DBGRID_TABLE",
                "SYS_ARCHIVE_DETAIL_TABLE",
                "SYS_ARCHIVE_LEND_TABLE",
                "SYS_QUERY_ARCHIVE_DETAIL_TABLE",
                "SYS_QUERY_ARCHIVE_LEND_TABLE",
                "SYS_SELECT_ARCHIVE_MASTER_FILE_TABLE",
                "SYS_SELECT_ARCHIVE_DETAIL_FILE_TABLE",
                "SYS_SELECT_ARCHIVE_PICTURE_TABLE",
                "SYS_SELECT_ARCHIVE_FILE_TABLE"};
  // Adds two names for each number from 1 to 12, 24 in all, to the 37 listed above: 61 tables.
  for (int i = 1; i <= 12; ++i) {
    t << QString("QZ_TEXT_FIELD%1_TABLE").arg(i) << QString("QZ_DETAIL_TEXT_FIELD%1_TABLE").arg(i);
  }
  return t;
}();

// Compares three things: the tables SQLite reports in the new file, the catalogue from
// schemaTables(), and the names and widths written out here. A change to the catalogue alone
// therefore still fails against the fixed lists.
TEST_F(DbTest, NewDataDirectoryGetsEveryTableWithItsColumnsInOrder) {
  // The file must not exist yet, or the test would check an old database instead of a newly
  // created one.
  ASSERT_FALSE(QFile::exists(dataDir() + "/qzveltrumdatabase.sqlite"));
  db();
  EXPECT_TRUE(QFile::exists(dataDir() + "/qzveltrumdatabase.sqlite"));
  EXPECT_EQ(db().FilePath(), QDir::cleanPath(dataDir()) + "/qzveltrumdatabase.sqlite");

  // The lists are compared whole, so a table too many fails just as a missing one does.
  QStringList created = column("SELECT name FROM sqlite_master WHERE type = 'table'");
  QStringList expected = ExpectedTables;
  created.sort();
  expected.sort();
  EXPECT_EQ(created, expected);

  // The stored columns are the catalogue's, in dataset order, with the declared types.
  for (const TableDef &t : schemaTables()) {
    // Each row of table_info describes one column: index 1 is its name, 2 its declared type and 5
    // its place in the primary key, counted from 1, with 0 for a column outside the key.
    const auto info = rows("PRAGMA table_info(" + t.name + ")");
    // Stops the test on a different count, because the loop below uses one index for both lists.
    ASSERT_EQ(info.size(), t.columns.size()) << t.name.toStdString();
    for (int i = 0; i < info.size(); ++i) {
      EXPECT_EQ(info[i][1].toString(), t.columns[i].name) << t.name.toStdString();
      EXPECT_EQ(info[i][2].toString(), declaredType(t.columns[i].type)) << t.name.toStdString();
      EXPECT_EQ(info[i][5].toInt() > 0, t.primaryKey.contains(t.columns[i].name))
          << t.name.toStdString() << " " << t.columns[i].name.toStdString();
    }
  }

  // The archives: 31 columns in this order, with the widths of "character N".
  const TableDef *master = findTable("QZ_ARCHIVE_MASTER_TABLE");
  // The pointer is followed right below, so a missing table has to end the test here.
  ASSERT_TRUE(master);
  QStringList names;
  for (const auto &c : master->columns) names << c.name;
  EXPECT_EQ(names.join(','),
            "ARCHIVE_RECORD_ID,ARCHIVE_TYPE_ID,ARCHIVE_ID,ARCHIVE_NAME,"
            "DATE_FIELD1,DATE_FIELD2,DATE_FIELD3,DATE_FIELD4,"
            "TEXT_FIELD1,TEXT_FIELD2,TEXT_FIELD3,TEXT_FIELD4,TEXT_FIELD5,TEXT_FIELD6,TEXT_FIELD7,"
            "TEXT_FIELD8,TEXT_FIELD9,TEXT_FIELD10,TEXT_FIELD11,TEXT_FIELD12,TEXT_NOTE,"
            "NUMBER_FIELD1,NUMBER_FIELD2,NUMBER_FIELD3,NUMBER_FIELD4,NUMBER_FIELD5,NUMBER_FIELD6,"
            "EDIT_NAME,EDIT_DATE,CREATE_NAME,CREATE_DATE");
  struct Width {
    const char *table, *column;
    ColumnType type;
    int width;
  };
  // Some names are deliberately written in lower case or with a trailing space: the catalogue must
  // find them all the same. Only text columns carry a width; for the other types listed it is 0.
  const Width widths[] = {
      {"QZ_ARCHIVE_MASTER_TABLE", "ARCHIVE_TYPE_ID", ColumnType::String, 26},
      {"QZ_ARCHIVE_MASTER_TABLE", "ARCHIVE_NAME", ColumnType::String, 180},
      {"QZ_ARCHIVE_MASTER_TABLE", "TEXT_FIELD11", ColumnType::String, 160},
      {"QZ_ARCHIVE_MASTER_TABLE", "DATE_FIELD3", ColumnType::Date, 0},
      {"QZ_ARCHIVE_MASTER_TABLE", "NUMBER_FIELD6", ColumnType::Float, 0},
      {"qz_archive_detail_table", "detail_text_note", ColumnType::String, 255},
      {"QZ_ARCHIVE_LEND_TABLE", "RETURN_DATE", ColumnType::Date, 0},
      {"QZ_TEXT_FIELD12_TABLE ", "TEXT_FIELD12", ColumnType::String, 160},
      {"QZ_LEND_NAME_TABLE", "LEND_NAME", ColumnType::String, 20},
      {"QZ_ARCHIVE_TYPE_TABLE", "ORDER_ID", ColumnType::Integer, 0},
      {"SYS_USER_TABLE", "USE_ID", ColumnType::String, 6},
      {"SYS_RIGHT_TABLE", "DElETE_RIGHT", ColumnType::String, 2},
      {"SYS_PRINT_NAME_TABLE", "PRINT_ID", ColumnType::String, 16},
      {"SYS_PRINT_ARCHIVE_MASTER_TABLE", "PRINT_TABLE", ColumnType::Blob, 0},
      {"QZ_INTO_ARCHIVE_FIELD_TABLE", "FIELD_ORDER", ColumnType::Float, 0},
      {"SYS_ARCHIVE_FIELD_TABLE", "FIELD_WIDTH", ColumnType::Integer, 0},
  };
  for (const Width &w : widths) {
    const ColumnDef *c = findColumn(w.table, w.column);
    ASSERT_TRUE(c) << w.table << "." << w.column;
    EXPECT_EQ(c->type, w.type) << w.column;
    EXPECT_EQ(c->width, w.width) << w.column;
  }
  // An unknown table or column gives a null pointer, not an exception, so callers have to check
  // for it.
  EXPECT_EQ(findTable("NO_SUCH_TABLE"), nullptr);
  EXPECT_EQ(findColumn("SYS_USER_TABLE", "NO_SUCH_COLUMN"), nullptr);
}

// A new database isn't empty: it comes with two groups and eleven programs. The names are compared
// exactly, in order of group and program number.
TEST_F(DbTest, NewDatabaseShipsTheProgramGroupsAndPrograms) {
  EXPECT_EQ(rows("SELECT COMPOSE_ID, COMPOSE_NAME FROM SYS_COMPOSE_TABLE ORDER BY COMPOSE_ID"),
            (QList<QVariantList>{{1LL, "档案管理"}, {2LL, "系统管理"}}));
  const auto programs = rows(
      "SELECT COMPOSE_ID, PROGRAM_ID, PROGRAM_NAME, ADD_RIGHT, BROWSE_RIGHT, PRINT_RIGHT, "
      "VERIFY_RIGHT, CURRENCY_RIGHT FROM SYS_PROGRAM_TABLE ORDER BY COMPOSE_ID, PROGRAM_ID");
  ASSERT_EQ(programs.size(), 11);
  const QStringList names{"档案类别资料录入编辑",
                          "档案资料录入编辑管理",
                          "档案明细资料查询管理",
                          "档案电子文档查询管理",
                          "档案明细资料电子文档查询",
                          "档案借阅记录查询管理",
                          "EXCEL资料导入管理",
                          "单位名称录入编辑",
                          "档案借阅管理",
                          "数据备份管理",
                          "过时数据删除"};
  // The first nine programs belong to group 1 and the last two to group 2, where numbering starts
  // again: index 8 is program 9 of group 1, index 9 is program 1 of group 2.
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(programs[i][0].toInt(), i < 9 ? 1 : 2);
    EXPECT_EQ(programs[i][1].toInt(), i < 9 ? i + 1 : i - 8);
    EXPECT_EQ(programs[i][2].toString(), names[i]);
    // Indexes 3 to 7 are the five right columns of the SELECT above.
    for (int f = 3; f < 8; ++f) EXPECT_EQ(programs[i][f].toString(), "是");
  }
  // The look-ups the windows make.
  EXPECT_EQ(scalar("SELECT PROGRAM_NAME FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 1 And "
                   "PROGRAM_ID = 3")
                .toString(),
            "档案明细资料查询管理");
  // No user is shipped with the database, so the count of users marked in SYS_USER starts at 0.
  EXPECT_EQ(scalar("SELECT  Count(USE_ID) from SYS_USER_TABLE WHERE  SYS_USER ='是'").toInt(), 0);
}

// Makes one change that a second filling would undo and one that it would have to keep, then
// checks that opening, reading and closing leave the file the same byte for byte.
TEST_F(DbTest, OpeningAgainChangesNothing) {
  db().Execute(
      "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('ADM', '张三', '是')");
  // Removes a shipped row: if opening filled the tables again, the count below would be 11 instead
  // of 10.
  db().Execute("DELETE FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 2 AND PROGRAM_ID = 2");
  // Closed before hashing, so that the hash covers the file as it is left on disk and the next
  // db() really opens it again.
  closeDb();
  const QString file = dataDir() + "/qzveltrumdatabase.sqlite";
  const QByteArray before = fileHash(file);
  // fileHash gives an empty array on failure, and two failures would compare equal at the end.
  ASSERT_FALSE(before.isEmpty());

  db();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_COMPOSE_TABLE").toInt(), 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_PROGRAM_TABLE").toInt(), 10);  // not seeded again
  EXPECT_EQ(scalar("SELECT USE_NAME FROM SYS_USER_TABLE WHERE USE_ID = 'ADM'").toString(), "张三");
  closeDb();
  EXPECT_EQ(fileHash(file), before);
  // A rollback journal only: nothing beside the database file stays behind.
  EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), QStringList{"qzveltrumdatabase.sqlite"});
}

// A second, plain SQLite connection plays another program. While the database is open it can't
// even read; once closed, the same kind of read works.
TEST_F(DbTest, DatabaseIsHeldExclusivelyWhileOpen) {
  db();
  sqlite3 *other = nullptr;
  // sqlite3_open succeeds despite the lock because SQLite doesn't read the file until the first
  // statement; the refusal shows only in the query below.
  ASSERT_EQ(sqlite3_open(db().FilePath().toUtf8().constData(), &other), SQLITE_OK);
  const int rc =
      sqlite3_exec(other, "SELECT COUNT(*) FROM SYS_COMPOSE_TABLE", nullptr, nullptr, nullptr);
  // Another connection's shared lock would still allow reading, so SQLITE_BUSY on a SELECT shows
  // that the lock held is exclusive.
  EXPECT_EQ(rc, SQLITE_BUSY);
  sqlite3_close(other);
  EXPECT_EQ(scalar("PRAGMA journal_mode").toString(), "delete");
  EXPECT_EQ(scalar("PRAGMA locking_mode").toString(), "exclusive");

  // The lock goes with the connection, so the database has to be closed before the second attempt.
  closeDb();
  ASSERT_EQ(
      sqlite3_open(QString(dataDir() + "/qzveltrumdatabase.sqlite").toUtf8().constData(), &other),
      SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr),
            SQLITE_OK);  // released when closed
  sqlite3_close(other);
}

// Three different causes must give the same first entry on the error stack and leave the database
// unconnected, so a caller can recognise a failed open without knowing its cause.
TEST_F(DbTest, FailedOpenRaisesCannotOpen) {
  struct Case {
    const char *what;
    // Changes one thing on a database already given the valid main alias, so that each case has
    // just one reason to fail.
    std::function<void(TDatabase &)> setUp;
  };
  const QString folder = tempPath() + "/broken";
  QDir().mkpath(folder);
  const Case cases[] = {
      {"unknown alias", [](TDatabase &d) { d.AliasName = "NoSuchAlias"; }},
      {"missing folder", [&](TDatabase &d) { d.Directory = tempPath() + "/missing"; }},
      {"not a database",
       [&](TDatabase &d) {
         // The file must carry the database's own file name, or opening would pass it by.
         QFile f(folder + "/qzveltrumdatabase.sqlite");
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // The content matters: SQLite accepts an empty file as a new database, while text in
         // place of its header makes the first read fail.
         f.write(QByteArray("This is no database file at all, just some text.\n").repeated(100));
         d.Directory = folder;
       }},
  };
  for (const Case &c : cases) {
    TDatabase d;
    d.AliasName = MainAlias;
    c.setUp(d);
    // engineErrorOf reports a test failure by itself if Open() raises nothing, and then returns an
    // empty entry.
    const TDBError e = engineErrorOf([&] { d.Open(); });
    EXPECT_EQ(e.ErrorCode, 10770) << c.what;
    EXPECT_EQ(e.Category, 42) << c.what;
    EXPECT_EQ(e.SubCode, 18) << c.what;
    EXPECT_EQ(e.NativeError, 0) << c.what;
    EXPECT_FALSE(d.Connected()) << c.what;
  }
}

// The same insert runs twice; the second hits the primary key. The first entry on the stack holds
// the code callers test for, the second the one from SQLite.
TEST_F(DbTest, DuplicateTemplateIdIsAKeyViolation) {
  const QString insert =
      "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, PRINT_TYPE) "
      "VALUES ('200700000007', 'ArchiveForm', '档案资料', 'M')";
  db().Execute(insert);
  try {
    db().Execute(insert);
    // FAIL leaves the test at once, so the count after the catch is checked only when the error
    // came.
    FAIL() << "no error";
  } catch (const EDBEngineError &e) {
    ASSERT_GE(e.ErrorCount(), 1);
    EXPECT_EQ(e.Errors[0].ErrorCode, 9729);
    EXPECT_EQ(e.Errors[0].Category, 38);
    EXPECT_EQ(e.Errors[0].SubCode, 1);
    EXPECT_EQ(e.Errors[0].NativeError, 0);
    EXPECT_TRUE(e.Message.contains("PRINT_ID")) << e.Message.toStdString();
    // SQLite's own code stays on the stack for the technical text.
    ASSERT_EQ(e.ErrorCount(), 2);
    // This is SQLite's extended code, which tells a primary key conflict from other broken
    // constraints.
    EXPECT_EQ(e.Errors[1].NativeError, SQLITE_CONSTRAINT_PRIMARYKEY);
  }
  // The refused insert left no second row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE").toInt(), 1);
}

// The engine would end a statement at a zero character: a value that carries one, in the text
// or bound, is stored without it.
TEST_F(DbTest, AZeroCharacterInAValueNeverCutsTheStatement) {
  // Built from a QChar because a zero in a C string literal would end the text there.
  const QString zero = QString(QChar(0));
  EXPECT_EQ(
      db().Execute("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES ('a" + zero + "b', 'x')"),
      1);
  // Bound values go another way than statement text, so both columns get one: in the middle of the
  // first value and at the start of the second.
  db().Execute("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (:N, :V)",
               {{"N", "c" + zero + "d"}, {"V", zero + "y"}});
  EXPECT_EQ(column("SELECT NAME_ID || '=' || AUTO_ID FROM SYS_ID_TABLE ORDER BY NAME_ID"),
            (QStringList{"ab=x", "cd=y"}));
  // A zero in a condition is dropped as well, so the text matches the stored "cd".
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID = 'c" + zero + "d'").toInt(),
            1);
}

// Walks through bind(): names match in any case and with or without the colon, and a value is
// converted to suit the column its parameter belongs to. Values that can't be converted fail in
// bind() itself, before the statement runs.
TEST_F(DbTest, StatementBindsByNameTypedByTheColumn) {
  auto insert = db().Prepare(
      "INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
      "FIELD_WIDTH, FIELD_ORDER, FIELD_ITERATION) VALUES (:FIELD_NAME, :field_display_name, "
      ":FIELD_TYPE, :FIELD_WIDTH, :Field_Order, :FIELD_ITERATION)");
  // Names are listed in order of appearance, without the colon and in capitals however the
  // statement spells them.
  EXPECT_EQ(insert->parameterNames(),
            (QStringList{"FIELD_NAME", "FIELD_DISPLAY_NAME", "FIELD_TYPE", "FIELD_WIDTH",
                         "FIELD_ORDER", "FIELD_ITERATION"}));
  insert->bind(":FIELD_NAME", "ARCHIVE_ID");
  insert->bind("Field_Display_Name", "档案编号");
  insert->bind("FIELD_TYPE", "String");
  insert->bind("FIELD_WIDTH", "30");  // integer columns take numbers written as text
  insert->bind("FIELD_ORDER", 1.0);
  insert->bind("FIELD_ITERATION", "  ");  // blank is NULL
  // step() tells whether a row is there to read. An INSERT gives none, so false means it is done,
  // not that it failed; changes() gives the number of rows written.
  EXPECT_FALSE(insert->step());
  EXPECT_EQ(insert->changes(), 1);
  EXPECT_EQ(rows("SELECT FIELD_WIDTH, typeof(FIELD_WIDTH), FIELD_ORDER, FIELD_ITERATION IS NULL "
                 "FROM SYS_ARCHIVE_FIELD_TABLE"),
            (QList<QVariantList>{{30LL, "integer", 1LL, 1LL}}));

  // Dates bind as 'YYYY-MM-DD' whatever form they come in; an empty date is NULL.
  auto lend = db().Prepare(
      "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_DATE, "
      "RETURN_LIMIT_DATE, RETURN_DATE) VALUES (:LEND_ID, :ARCHIVE_RECORD_ID, :LEND_DATE, "
      ":RETURN_LIMIT_DATE, :RETURN_DATE)");
  lend->bind("LEND_ID", "202400000001");
  lend->bind("ARCHIVE_RECORD_ID", "A240305120000");
  lend->bind("LEND_DATE", QDate(2024, 3, 5));
  // Neither slashes nor missing leading zeros reach the table: 2024/4/5 is stored as 2024-04-05.
  // Stored dates thus share one form, and comparing them as text follows the calendar.
  lend->bind("RETURN_LIMIT_DATE", "2024/4/5");
  lend->bind("RETURN_DATE", "");
  lend->step();
  EXPECT_EQ(rows("SELECT LEND_DATE, RETURN_LIMIT_DATE, RETURN_DATE IS NULL FROM "
                 "QZ_ARCHIVE_LEND_TABLE"),
            (QList<QVariantList>{{"2024-03-05", "2024-04-05", 1LL}}));

  // The old value of a row names it by :OLD_ + column.
  EXPECT_EQ(db().Execute("UPDATE QZ_ARCHIVE_LEND_TABLE SET RETURN_DATE = :RETURN_DATE WHERE "
                         "LEND_ID = :OLD_LEND_ID",
                         {{"RETURN_DATE", "2024-03-20"}, {"old_lend_id", "202400000001"}}),
            1);
  EXPECT_EQ(scalar("SELECT RETURN_DATE FROM QZ_ARCHIVE_LEND_TABLE").toString(), "2024-03-20");

  // Unbound parameters are NULL: the "no row" trick of the template designer.
  auto none = db().Prepare("SELECT * FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = :PRINT_ID");
  // In SQL a comparison with NULL is never true, so the query runs without error and finds
  // nothing.
  EXPECT_FALSE(none->step());

  // Wrong values fail with the markers the application's handler looks for.
  auto bad = db().Prepare("UPDATE QZ_ARCHIVE_LEND_TABLE SET LEND_DATE = :LEND_DATE");
  try {
    // February 2024 has 29 days, so the 30th is refused although the text has the right form.
    bad->bind("LEND_DATE", "2024-02-30");
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_TRUE(e.Message.contains("is not a valid date")) << e.Message.toStdString();
  }
  auto badNumber = db().Prepare(
      "UPDATE SYS_ARCHIVE_FIELD_TABLE SET FIELD_WIDTH = :W WHERE "
      "FIELD_NAME = 'ARCHIVE_ID'");
  EXPECT_THROW(badNumber->bind("W", "abc"), EConvertError);
  // A name the statement doesn't contain raises the database error, not the conversion error, so
  // the two mistakes can be told apart.
  EXPECT_THROW(badNumber->bind("NO_SUCH", 1), EDatabaseError);
}

// Prepared statements are kept by their text and used again. The test checks that this saves work
// and can't be noticed otherwise: no values left from the last use, no shared position between two
// open statements, no outdated columns, and a bounded number kept.
TEST_F(DbTest, ARepeatedTextRunsAsIfPreparedAnew) {
  const QString insert = "INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (:NAME_ID, :AUTO_ID)";
  db().Execute(insert, {{"NAME_ID", "名称0"}, {"AUTO_ID", "是"}});
  // Counted after the first run, when the statement for this text is already held; the 199 further
  // runs must not add another.
  const int held = preparedOn(db().handle());
  for (int i = 1; i < 200; ++i)
    db().Execute(insert, {{"NAME_ID", QString("名称%1").arg(i)}, {"AUTO_ID", QString(i, 'x')}});
  EXPECT_EQ(preparedOn(db().handle()), held);
  // One run before the loop and 199 inside it.
  EXPECT_EQ(runsOf(db().handle(), insert), 200);  // one statement served every row
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_ID_TABLE").toInt(), 200);
  EXPECT_EQ(scalar("SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '名称7'"), "xxxxxxx");

  // The next use starts with nothing bound; a value bound twice keeps the last one.
  {
    auto st = db().Prepare(insert);
    // AUTO_ID is left unbound on purpose: the previous run of this text bound 199 characters to
    // it, and these must not show up in the new row. The longer first name checks that binding
    // again replaces the value entirely.
    st->bind("NAME_ID", "一个很长很长的名称");
    st->bind("NAME_ID", "甲");
    st->step();
  }
  EXPECT_TRUE(scalar("SELECT AUTO_ID IS NULL FROM SYS_ID_TABLE WHERE NAME_ID = '甲'").toBool());

  // Two statements of one text open at once go their own ways.
  const QString names =
      "SELECT NAME_ID FROM SYS_ID_TABLE WHERE NAME_ID LIKE '名称%' AND NAME_ID < :LAST ORDER BY "
      "NAME_ID";
  // The second Prepare comes while the first statement is still in use, so it must not be handed
  // the same one: the two have different limits and stand on different rows.
  auto first = db().Prepare(names);
  auto second = db().Prepare(names);
  first->bind("LAST", "名称2");
  second->bind("LAST", "名称1");
  ASSERT_TRUE(first->step());
  ASSERT_TRUE(first->step());
  ASSERT_TRUE(second->step());
  EXPECT_EQ(first->value(0).toString(), "名称1");
  EXPECT_EQ(second->value(0).toString(), "名称0");
  // Only 名称0 sorts before 名称1, so the second statement ends after one row, while the first still
  // has rows such as 名称10 to come.
  EXPECT_FALSE(second->step());
  // Released before the table changes below: SQLite refuses to drop a table while another
  // statement on the connection is still reading.
  first.reset();
  second.reset();

  // A changed table: the text reads what the table holds now, and a table gone fails at once.
  db().Execute("CREATE TABLE SCRATCH_NOTES (A VARCHAR(10))");
  const QString all = "SELECT * FROM SCRATCH_NOTES";
  // The statement is released at the end of this line and can be kept; the same text must show two
  // columns after the ALTER TABLE below.
  EXPECT_EQ(db().Prepare(all)->columnCount(), 1);
  const QString allColumns = "INSERT INTO SCRATCH_NOTES VALUES (:A)";
  const QString named = "INSERT INTO SCRATCH_NOTES (A) VALUES (:A)";
  db().Execute(allColumns, {{"A", "甲"}});
  db().Execute(named, {{"A", "乙"}});
  db().Execute("ALTER TABLE SCRATCH_NOTES ADD COLUMN B VARCHAR(10)");
  EXPECT_EQ(db().Prepare(all)->columnCount(), 2);
  // An INSERT without a column list must fill every column, so one value no longer fits, although
  // this very text ran before the change. The text that names its column goes on working.
  EXPECT_THROW(db().Execute(allColumns, {{"A", "丙"}}), EDBEngineError);  // two columns now
  EXPECT_EQ(db().Execute(named, {{"A", "丁"}}), 1);
  // 甲, 乙 and 丁 are stored; the refused 丙 is not.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SCRATCH_NOTES").toInt(), 3);
  db().Execute("DROP TABLE SCRATCH_NOTES");
  // Preparing must fail already, rather than hand out the statement kept from when the table
  // existed.
  EXPECT_THROW(db().Prepare(all), EDBEngineError);
  EXPECT_THROW(db().Execute(named, {{"A", "戊"}}), EDBEngineError);

  // Many texts: each runs right, and the connection keeps only a few of them prepared.
  for (int i = 0; i < 100; ++i) {
    // The table holds 201 rows by now, the 200 of the loop and 甲, so each text must give its own
    // number plus 201.
    EXPECT_EQ(scalar(QString("SELECT %1 + COUNT(*) FROM SYS_ID_TABLE").arg(i)).toInt(), i + 201);
  }
  EXPECT_LT(preparedOn(db().handle()), 50);
  // More statements open at once than are kept: each reads its own row, and none stays behind.
  std::vector<std::unique_ptr<Statement>> open;
  // The texts differ in their number, so each needs a statement of its own, and all 40 are held
  // open together.
  for (int i = 0; i < 40; ++i) open.push_back(db().Prepare(QString("SELECT %1 + 0").arg(i)));
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(open[i]->step());
    EXPECT_EQ(open[i]->value(0).toInt(), i);
  }
  // Destroying the objects gives their statements back; the count below covers those released as
  // well as those kept.
  open.clear();
  EXPECT_LT(preparedOn(db().handle()), 50);

  // Closing lets go of them; the texts run again on the new connection.
  TDatabase &d = db();
  d.Close();
  EXPECT_FALSE(d.Connected());
  // Execute opens the closed database by itself. Statements belong to one connection, so the text
  // has to be prepared anew here.
  d.Execute(insert, {{"NAME_ID", "乙"}, {"AUTO_ID", "否"}});
  EXPECT_EQ(scalar("SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '乙'"), "否");
}

// Checks the type of each value as well as its content: text, number, date as text, NULL and
// binary data, with the names SQLite gives for a column's source.
TEST_F(DbTest, ValuesComeBackAsStored) {
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_NAME, NUMBER_FIELD1, "
      "DATE_FIELD1) VALUES ('A1', '档案', 1.5, '2024-03-05')");
  // The length is given because the data starts with a zero byte, which would otherwise end it at
  // once.
  db().Execute("INSERT INTO SYS_PRINT_ARCHIVE_MASTER_TABLE VALUES ('P1', :BLOB)",
               {{"BLOB", QByteArray("\x00\x01\x02", 3)}});
  // Each table holds one row, so the join gives a single combination: COUNT(*) is 1 and the plain
  // columns beside it can come from no other row.
  auto st = db().Prepare(
      "SELECT A.ARCHIVE_NAME, A.NUMBER_FIELD1, A.DATE_FIELD1, A.TEXT_FIELD1, COUNT(*) AS N, "
      "P.PRINT_TABLE FROM QZ_ARCHIVE_MASTER_TABLE A, SYS_PRINT_ARCHIVE_MASTER_TABLE P");
  ASSERT_TRUE(st->step());
  EXPECT_EQ(st->value(0), QVariant(QString("档案")));
  EXPECT_EQ(st->value(1), QVariant(1.5));
  EXPECT_EQ(st->value(2), QVariant(QString("2024-03-05")));
  EXPECT_TRUE(st->value(3).isNull());
  EXPECT_EQ(st->value(4), QVariant(1LL));
  EXPECT_EQ(st->value(5), QVariant(QByteArray("\x00\x01\x02", 3)));
  EXPECT_EQ(st->columnName(0), "ARCHIVE_NAME");
  EXPECT_EQ(st->columnName(4), "N");
  EXPECT_EQ(st->columnTable(0), "QZ_ARCHIVE_MASTER_TABLE");
  EXPECT_EQ(st->columnOrigin(1), "NUMBER_FIELD1");
  // A computed column comes from no table, so its table name is empty, though its alias still
  // serves as column name.
  EXPECT_EQ(st->columnTable(4), "");
  EXPECT_FALSE(st->step());
  // reset() puts the finished statement back to its start, so that the same row can be read again
  // without another Prepare.
  st->reset();
  EXPECT_TRUE(st->step());
}

// Transactions can be opened inside one another. An inner one can be undone alone, but what it
// commits becomes final only with the outermost Commit.
TEST_F(DbTest, TransactionsCommitRollBackAndNest) {
  auto count = [&] { return scalar("SELECT COUNT(*) FROM SYS_ID_TABLE").toInt(); };
  db().StartTransaction();
  EXPECT_TRUE(db().InTransaction());
  db().Execute("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('档案编号','是')");
  // Undoes the whole transaction, as no other is open around it.
  db().Rollback();
  EXPECT_FALSE(db().InTransaction());
  EXPECT_EQ(count(), 0);

  db().StartTransaction();
  db().Execute("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('档案编号','是')");
  db().StartTransaction();
  db().Execute("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('分类编号','1')");
  db().Rollback();  // the inner part only
  // The outer transaction must go on with its first insert intact.
  EXPECT_TRUE(db().InTransaction());
  db().StartTransaction();
  db().Execute("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('整页打印','是')");
  // The first Commit ends only the inner transaction, the second the outer one, which makes both
  // remaining inserts final.
  db().Commit();
  db().Commit();
  // The result also shows that sorting doesn't go by character code, where 整 (U+6574) would come
  // before 档 (U+6863).
  EXPECT_EQ(column("SELECT NAME_ID FROM SYS_ID_TABLE ORDER BY NAME_ID"),
            (QStringList{"档案编号", "整页打印"}));  // GBK order: dang before zheng
  // Both levels are closed, so one more Commit has nothing to end and raises an error.
  EXPECT_THROW(db().Commit(), EDatabaseError);

  // A failing statement inside a transaction leaves the earlier writes to the caller.
  db().StartTransaction();
  db().Execute("DELETE FROM SYS_ID_TABLE");
  // The failed insert must not end the transaction: were it to do so, the Rollback below could no
  // longer bring back the two deleted rows.
  EXPECT_THROW(db().Execute("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID) VALUES (NULL)"),
               EDBEngineError);
  db().Rollback();
  EXPECT_EQ(count(), 2);

  // Closing in the middle of a transaction undoes it.
  db().StartTransaction();
  db().Execute("DELETE FROM SYS_ID_TABLE");
  db().Close();
  // The count opens the database again through db(), so it reads what the file holds after the
  // close.
  EXPECT_EQ(count(), 2);
}

// A database can be found by its name, whatever the case, from the moment it is named until it is
// destroyed; it needn't be open. This test doesn't call db() because the fixture's database bears
// the same name and would be found instead.
TEST_F(DbTest, DatabasesAreFoundByName) {
  EXPECT_EQ(TDatabase::FindDatabase("QZVeltrumDataBase"), nullptr);
  {
    TDatabase d;
    d.DatabaseName = "QZVeltrumDataBase";
    EXPECT_EQ(TDatabase::FindDatabase("qzveltrumdatabase"), &d);
    EXPECT_EQ(TDatabase::FindDatabase("Other"), nullptr);
    // An empty name finds nothing, even with a database present.
    EXPECT_EQ(TDatabase::FindDatabase(""), nullptr);
  }
  // The destructor has taken the name out, so no pointer to the destroyed object is handed out.
  EXPECT_EQ(TDatabase::FindDatabase("QZVeltrumDataBase"), nullptr);
}

// Without KeepConnection the connection lasts as long as something needs it, be it a statement or
// a transaction; with it, until Close(). The test uses its own TDatabase, so the fixture's
// connection, which would lock the file, stays unopened.
TEST_F(DbTest, KeepConnectionDecidesWhetherTheConnectionOutlivesItsStatements) {
  TDatabase d;
  d.AliasName = MainAlias;
  d.KeepConnection = false;
  d.Open();
  {
    // The block sets the statement's lifetime: the connection must be there while st exists and
    // gone once it is destroyed.
    auto st = d.Prepare("SELECT COUNT(*) FROM SYS_USER_TABLE");
    EXPECT_TRUE(d.Connected());
    st->step();
  }
  EXPECT_FALSE(d.Connected());  // the last statement took the connection with it
  d.Execute("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('a','b')");  // opens on use
  // Execute opened the database for its one statement and closed it again.
  EXPECT_FALSE(d.Connected());
  d.StartTransaction();
  d.Execute("DELETE FROM SYS_ID_TABLE");
  EXPECT_TRUE(d.Connected());  // a transaction holds it
  d.Rollback();
  // With the transaction over and no statement left, nothing holds the connection any longer.
  EXPECT_FALSE(d.Connected());

  d.KeepConnection = true;
  d.Execute("DELETE FROM SYS_ID_TABLE");
  // The same kind of call as before now leaves the connection open.
  EXPECT_TRUE(d.Connected());

  // A statement of a closed database reports the closed database, not a crash.
  auto st = d.Prepare("SELECT COUNT(*) FROM SYS_USER_TABLE");
  d.Close();
  EXPECT_THROW(st->step(), EDatabaseError);
  // The failed step must not have opened the database again.
  EXPECT_FALSE(d.Connected());
}

}  // namespace

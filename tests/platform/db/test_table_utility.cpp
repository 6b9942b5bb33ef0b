// Verify, rebuild and pack: a damaged index is found and mended, deleted rows give their space
// back, a lost table comes back.
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "platform/db/Schema.h"
#include "platform/db/TableUtility.h"
#include "tests/platform/db/DbTest.h"

namespace {

using qz::test::DbTest;
using namespace qz::db;

// Exercises the checking and mending of tables on a real database file. The tests fill tables
// through the fixture's connection, close it, change bytes of the file directly, and then use db()
// again to see what verifyTable reports and what rebuildTable can save. The order matters: rows
// must be in the file before it is edited, and the connection must be closed while that happens.
// Further tests cover a dropped table, files checked without a connection, and the shrinking of
// the file after deletions.
class TableUtilityTest : public DbTest {
 protected:
  QString file() const { return dataDir() + "/qzveltrumdatabase.sqlite"; }

  // Three rows with neighbouring keys, few enough for the key index to fit on a single page.
  // damageTemplateIndex() looks for the middle key, so this has to run first.
  void addTemplates() {
    db().Execute(
        "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, PRINT_TYPE) VALUES "
        "('200700000007', 'ArchiveForm', '档案资料', 'M'), ('200700000008', "
        "'QueryArchiveDetail', '档案明细资料查询报表', 'M'), ('200700000009', "
        "'SelectArchivesDetailForm', '档案明细资料报表', 'MD')");
  }

  // Changes one byte of a key inside the key index of SYS_PRINT_NAME_TABLE, as a crash or a
  // bad disk would, leaving the table's own rows as they were.
  void damageTemplateIndex() {
    // An open connection could go on answering from pages in its cache and hide the change made to
    // the file.
    closeDb();
    int rootPage = 0, pageSize = 0;
    {
      // A separate read-only connection asks SQLite where the index lies. It is closed again
      // before the file is opened for writing.
      sqlite3 *raw = nullptr;
      ASSERT_EQ(sqlite3_open_v2(file().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
                SQLITE_OK);
      sqlite3_stmt *st = nullptr;
      sqlite3_prepare_v2(raw,
                         "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                         "'SYS_PRINT_NAME_TABLE'",
                         -1, &st, nullptr);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      rootPage = sqlite3_column_int(st, 0);
      // Each statement is finalized before the close, as sqlite3_close refuses to close a
      // connection that still has one.
      sqlite3_finalize(st);
      sqlite3_prepare_v2(raw, "PRAGMA page_size", -1, &st, nullptr);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      pageSize = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
      sqlite3_close(raw);
    }
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // SQLite numbers pages from 1, so with pages of 4096 bytes page 3 starts at byte 8192.
    // Widening before the multiplication keeps the product out of int range limits.
    const qsizetype pageStart = qsizetype(rootPage - 1) * pageSize;
    // The same key also stands in the table's own row, so the search starts at the index page, and
    // the two checks below make sure that the hit lies within it. A miss gives -1 and fails the
    // first of them.
    const qsizetype at = bytes.indexOf("200700000008", pageStart);
    ASSERT_GE(at, pageStart);
    ASSERT_LT(at, pageStart + pageSize);
    // Offset 11 is the last of the key's 12 characters. Swapping one digit for another keeps all
    // lengths, so the page still reads as well formed and only its content disagrees with the
    // table.
    bytes[at + 11] = '5';  // the index now holds 200700000005 for the row of ...08
    // readAll left the position at the end; without the seek the bytes would be appended instead
    // of written over the old ones.
    f.seek(0);
    f.write(bytes);
    f.close();
  }
};

// The counterpart to the damage tests: a check that reported trouble in sound tables would pass
// those and fail here. Comparing the counts first keeps the loop from passing on a list that is
// too short.
TEST_F(TableUtilityTest, HealthyTablesVerify) {
  addTemplates();
  const QStringList tables = databaseTables(db());
  EXPECT_EQ(tables.size(), schemaTables().size());
  for (const QString &t : tables) {
    const TableCheck check = verifyTable(db(), t);
    EXPECT_TRUE(check.ok) << t.toStdString();
    EXPECT_TRUE(check.problems.isEmpty()) << t.toStdString();
  }
}

TEST_F(TableUtilityTest, VerifyFindsADamagedIndexAndRebuildMendsIt) {
  addTemplates();
  damageTemplateIndex();

  // The damage shows: the row cannot be found through its key.
  EXPECT_EQ(
      scalar("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = '200700000008'").toInt(),
      0);
  const TableCheck damaged = verifyTable(db(), "SYS_PRINT_NAME_TABLE");
  EXPECT_FALSE(damaged.ok);
  ASSERT_FALSE(damaged.problems.isEmpty());
  // SQLite gives this kind of name to the index it makes itself for a key, so the report must
  // point at the index and not just at the table.
  EXPECT_TRUE(damaged.problems.join('\n').contains("sqlite_autoindex_SYS_PRINT_NAME_TABLE"))
      << damaged.problems.join('\n').toStdString();
  // The other tables are not affected.
  EXPECT_TRUE(verifyTable(db(), "SYS_USER_TABLE").ok);

  EXPECT_TRUE(tableStructureReadable(db(), "SYS_PRINT_NAME_TABLE"));
  // Starts as false, so that the true expected below can only come from rebuildTable.
  bool everyRowKept = false;
  EXPECT_TRUE(rebuildTable(db(), "SYS_PRINT_NAME_TABLE", &everyRowKept));
  EXPECT_TRUE(everyRowKept);
  EXPECT_TRUE(verifyTable(db(), "SYS_PRINT_NAME_TABLE").ok);
  // This looks the row up by the very key that could not be found before the rebuild.
  EXPECT_EQ(column("SELECT PRINT_NAME FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = '200700000008'"),
            QStringList{"档案明细资料查询报表"});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE").toInt(), 3);
  // The key is enforced again.
  EXPECT_THROW(db().Execute("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID) VALUES ('200700000008')"),
               EDBEngineError);
}

// With the index holding ...05 in place of ...08, the uniqueness check does not see the existing
// row and lets a second ...08 in. The table then has four rows. The rebuild keeps three, and the
// later one of the clashing pair goes to a table with the suffix _KEYVIOL, so no row is lost.
TEST_F(TableUtilityTest, RebuildKeepsRowsThatClashOnAKeyAside) {
  addTemplates();
  damageTemplateIndex();
  // The damaged index lets a second row with a taken key in.
  db().Execute(
      "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_NAME) VALUES ('200700000008', "
      "'重复的模板')");
  EXPECT_FALSE(verifyTable(db(), "SYS_PRINT_NAME_TABLE").ok);
  EXPECT_TRUE(rebuildTable(db(), "SYS_PRINT_NAME_TABLE"));
  EXPECT_TRUE(verifyTable(db(), "SYS_PRINT_NAME_TABLE").ok);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE").toInt(), 3);
  EXPECT_EQ(column("SELECT PRINT_NAME FROM SYS_PRINT_NAME_TABLE_KEYVIOL"),
            QStringList{"重复的模板"});
  EXPECT_THROW(db().Execute("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID) VALUES ('200700000007')"),
               EDBEngineError);
}

TEST_F(TableUtilityTest, RebuildSalvagesTheRowsAroundADamagedPage) {
  // One transaction around the loop spares a commit for each of the 2000 rows.
  db().StartTransaction();
  auto insert = db().Prepare(
      "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, NOTE) VALUES "
      "(:ID, 'A1', '借阅人', :NOTE)");
  for (int i = 1; i <= 2000; ++i) {
    // This resets the statement for its next run, which SQLite requires before new values can be
    // bound.
    insert->reset();
    // Padding to 11 digits gives keys of equal length, so 1000 becomes L00000001000 and text order
    // equals number order.
    insert->bind("ID", QString("L%1").arg(i, 11, 10, QChar('0')));
    // Thirty characters of three bytes each add 90 bytes to a row. The rows thus spread over many
    // pages, and losing one page costs fewer than the 100 rows allowed below.
    insert->bind("NOTE", QString(30, QChar(0x501F)));
    insert->step();
  }
  // Unlike the call with the arrow, this destroys the statement itself, so that none is left open
  // at the commit and the close.
  insert.reset();
  db().Commit();
  int pageSize = 0;
  pageSize = scalar("PRAGMA page_size").toInt();
  closeDb();

  // Overwrite one leaf page of the table's rows (not of its key index) with garbage.
  QFile f(file());
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  qsizetype at = -1, page = -1;
  // The key occurs in the key index as well as in the table, so hits are tried in turn until one
  // lies on a page whose first byte marks a table leaf. Here page counts from 0. Page 0 is left
  // out because it begins with the file header and not with such a byte. If no hit fits, page ends
  // as -1 and the assertion stops the test.
  while ((at = bytes.indexOf("L00000001000", at + 1)) >= 0) {
    page = at / pageSize;
    if (page > 0 && bytes[page * pageSize] == char(0x0D)) break;  // a table leaf page
    page = -1;
  }
  ASSERT_GT(page, 0);
  // The replacement has the length of the page, so all other pages keep their place and the pages
  // that point here still do.
  bytes.replace(page * pageSize, pageSize, QByteArray(pageSize, char(0x5A)));
  f.seek(0);
  f.write(bytes);
  f.close();

  EXPECT_FALSE(verifyTable(db(), "QZ_ARCHIVE_LEND_TABLE").ok);
  // Starts as true, so the false below must come from the rebuild. The return value and the flag
  // say different things: the table is usable again, yet some rows could not be read.
  bool everyRowKept = true;
  EXPECT_TRUE(rebuildTable(db(), "QZ_ARCHIVE_LEND_TABLE", &everyRowKept));
  EXPECT_FALSE(everyRowKept) << "the rows of the damaged page are gone";
  EXPECT_TRUE(verifyTable(db(), "QZ_ARCHIVE_LEND_TABLE").ok);
  const int kept = scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_LEND_TABLE").toInt();
  EXPECT_LT(kept, 2000);
  EXPECT_GT(kept, 1900);  // only the rows of the damaged page are gone
  // The first and the last key lie on either side of the damage, which shows that the salvage goes
  // on past the bad page instead of stopping there.
  EXPECT_EQ(column("SELECT LEND_ID FROM QZ_ARCHIVE_LEND_TABLE WHERE LEND_ID IN ('L00000000001', "
                   "'L00000002000') ORDER BY LEND_ID"),
            (QStringList{"L00000000001", "L00000002000"}));
  EXPECT_EQ(
      scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_LEND_TABLE WHERE LEND_ID = 'L00000001000'").toInt(),
      0);
  // The whole file is sound again: the damaged pages were given back.
  EXPECT_EQ(column("PRAGMA integrity_check"), QStringList{"ok"});
  // The loans are found by their archive through an index again.
  EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
                   "tbl_name = 'QZ_ARCHIVE_LEND_TABLE'"),
            QStringList{"QZ_ARCHIVE_LEND_TABLE_BY_ARCHIVE_RECORD_ID"});
}

TEST_F(TableUtilityTest, LostTableIsReportedAndMadeAgain) {
  db().Execute("DROP TABLE QZ_LEND_NAME_TABLE");
  const TableCheck check = verifyTable(db(), "QZ_LEND_NAME_TABLE");
  EXPECT_FALSE(check.ok);
  EXPECT_FALSE(check.problems.isEmpty());
  // The lower case and the trailing blank are deliberate: the name must still match the schema. A
  // name that the schema does not know cannot be made again, as the next check shows.
  EXPECT_TRUE(rebuildTable(db(), "qz_lend_name_table "));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_LEND_NAME_TABLE").toInt(), 0);
  EXPECT_FALSE(rebuildTable(db(), "NO_SUCH_TABLE"));
  EXPECT_FALSE(tableStructureReadable(db(), "NO_SUCH_TABLE"));
}

TEST_F(TableUtilityTest, ChecksAFileThatNoConnectionHolds) {
  addTemplates();
  closeDb();
  // The lambda runs at once and keeps the whole sound file in memory, from which the truncated
  // candidate is cut.
  const QByteArray sound = [&] {
    QFile f(file());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  EXPECT_TRUE(checkDatabaseFile(file()).ok);

  struct Case {
    const char *what;
    QByteArray content;
  };
  // The first third still begins with a valid SQLite header but lacks the later pages. The second
  // content is plain text of 24000 bytes. The empty file needs a check of its own, because SQLite
  // accepts a file of zero bytes as a new database.
  const Case cases[] = {
      {"truncated", sound.left(sound.size() / 3)},
      {"no database", QByteArray("备份文件").repeated(2000)},
      {"empty", QByteArray()},
  };
  for (const Case &c : cases) {
    const QString path = tempPath() + "/candidate.sqlite";
    QFile f(path);
    // The cases share one path, so Truncate is needed to clear the longer content of the case
    // before.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.content);
    f.close();
    const TableCheck check = checkDatabaseFile(path);
    EXPECT_FALSE(check.ok) << c.what;
    EXPECT_FALSE(check.problems.isEmpty()) << c.what;
    EXPECT_EQ(QFile(path).size(), c.content.size()) << c.what;  // left as it was
  }
  EXPECT_FALSE(checkDatabaseFile(tempPath() + "/missing.sqlite").ok);
  // Opening a missing path with SQLite's default flags would create the file; a mere check must
  // not leave one behind.
  EXPECT_FALSE(QFile::exists(tempPath() + "/missing.sqlite"));
}

// SQLite by default keeps the pages of deleted rows in the file for later use, so the size falls
// only when the file is packed.
TEST_F(TableUtilityTest, PackGivesTheSpaceOfDeletedRowsBack) {
  db().StartTransaction();
  auto insert = db().Prepare(
      "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_NAME, TEXT_NOTE) VALUES "
      "(:ID, :NAME, :NOTE)");
  const QString note = QString(120, QChar(0x6863));  // 档 x 120
  for (int i = 0; i < 3000; ++i) {
    insert->reset();
    insert->bind("ID", QString("A%1").arg(i, 12, 10, QChar('0')));
    insert->bind("NAME", QStringLiteral("档案名称%1").arg(i));
    insert->bind("NOTE", note);
    insert->step();
  }
  insert.reset();
  db().Commit();
  // Keys run from 0 to 2999 with 12 digits, so text order is number order and rows 0 to 100
  // remain, the 101 counted below.
  db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID > 'A000000000100'");
  // Closing before each measurement lets the file reach its settled size.
  db().Close();
  const qint64 before = QFileInfo(file()).size();

  packDatabase(db());
  db().Close();
  const qint64 after = QFileInfo(file()).size();
  EXPECT_LT(after, before / 2) << before << " -> " << after;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 101);

  // SQLite cannot run VACUUM inside a transaction. packDatabase must answer with an exception, and
  // the transaction must still be there to roll back.
  db().StartTransaction();
  EXPECT_THROW(packDatabase(db()), EDatabaseError);
  db().Rollback();
}

}  // namespace

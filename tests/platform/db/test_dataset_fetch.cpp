// Rows are fetched as they are needed, and writes through other statements while rows remain
// unfetched neither repeat nor lose rows of the open dataset.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include "platform/db/DataSet.h"
#include "tests/platform/db/DbTest.h"
#include "tests/platform/db/MemoryDataSet.h"

namespace {

using qz::test::DbTest;

QString id(int i) { return QString("A%1").arg(i, 6, 10, QChar('0')); }

class Fetching : public DbTest {
 protected:
  // Straight through SQLite: the test is about reading them.
  void fill(int n) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME) "
        "VALUES ('001', '文书')");
    sqlite3 *h = db().handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
                       "ARCHIVE_ID, ARCHIVE_NAME, NUMBER_FIELD1) VALUES (?, '001', ?, ?, ?)",
                       -1, &st, nullptr);
    for (int i = 0; i < n; ++i) {
      const QByteArray key = id(i).toUtf8(), number = QByteArray::number(i),
                       name = "name" + QByteArray::number(i);
      sqlite3_bind_text(st, 1, key.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, number.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, name.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 4, i);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  }
  void open(TQuery &q, const QString &sql) {
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(sql);
    q.SetCachedUpdates(true);
    q.Open();
  }
  // Every row from the current one to the end: its key and its name.
  static QList<QPair<QString, QString>> scrollToEnd(TQuery &q) {
    QList<QPair<QString, QString>> seen;
    TField *key = q.FieldByName("ARCHIVE_RECORD_ID");
    TField *name = q.FieldByName("ARCHIVE_NAME");
    while (!q.Eof()) {
      seen << qMakePair(key->AsString(), name->AsString());
      q.Next();
    }
    return seen;
  }
  // The writes of another window while the dataset has fetched 1,000 rows: an insert, a key
  // moved before and after the rows already read, an edit of an unread row, a delete.
  void writeElsewhere() {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_NAME) "
        "VALUES ('A500000x', 'inserted')");
    db().Execute(
        "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_RECORD_ID = 'A0000000', "
        "ARCHIVE_NAME = 'moved back' WHERE ARCHIVE_RECORD_ID = :R",
        {{"R", id(50000)}});
    db().Execute(
        "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_RECORD_ID = 'A9999999', "
        "ARCHIVE_NAME = 'moved on' WHERE ARCHIVE_RECORD_ID = :R",
        {{"R", id(10)}});
    db().Execute(
        "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_NAME = 'edited' "
        "WHERE ARCHIVE_RECORD_ID = :R",
        {{"R", id(60000)}});
    db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID = :R",
                 {{"R", id(70000)}});
  }
};

class FetchingInOrder : public Fetching, public ::testing::WithParamInterface<const char *> {};

// In rowid order, and in the key's index order, where a moved key would be met twice or not at
// all by a cursor that kept reading.
INSTANTIATE_TEST_SUITE_P(
    Orders, FetchingInOrder,
    ::testing::Values("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE",
                      "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID"));

TEST_P(FetchingInOrder, WritesElsewhereNeitherRepeatNorLoseRows) {
  fill(100000);
  {
    TQuery q;
    open(q, GetParam());
    q.MoveBy(999);
    EXPECT_EQ(q.FetchedRowCount(), 1000);
    EXPECT_FALSE(q.AllRowsFetched());
    QList<QPair<QString, QString>> seen;
    q.First();
    for (int i = 0; i < 1000; ++i, q.Next())
      seen << qMakePair(q.FieldByName("ARCHIVE_RECORD_ID")->AsString(),
                        q.FieldByName("ARCHIVE_NAME")->AsString());

    writeElsewhere();
    // The dataset's own append, kept in its cache.
    q.Append();
    q.FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A8888888");
    q.FieldByName("ARCHIVE_NAME")->SetAsString("own");
    q.Post();
    q.SetRecNo(1001);
    seen += scrollToEnd(q);

    QHash<QString, QString> byKey;
    for (const auto &row : seen) {
      EXPECT_FALSE(byKey.contains(row.first)) << "twice: " << row.first.toStdString();
      byKey.insert(row.first, row.second);
    }
    // Every row of the result once; the one deleted before it was read is gone, the inserted
    // one was not part of the result; rows read later show their values of now.
    EXPECT_EQ(seen.size(), 100000);
    EXPECT_EQ(q.RecordCount(), 100000);
    EXPECT_FALSE(byKey.contains(id(70000)));
    EXPECT_FALSE(byKey.contains("A500000x"));
    EXPECT_EQ(byKey.value(id(10)), "name10");  // read before the write
    EXPECT_EQ(byKey.value("A0000000"), "moved back");
    EXPECT_FALSE(byKey.contains(id(50000)));
    EXPECT_FALSE(byKey.contains("A9999999"));
    EXPECT_EQ(byKey.value(id(60000)), "edited");
    EXPECT_EQ(byKey.value("A8888888"), "own");
    EXPECT_EQ(seen.last().first, "A8888888");
    for (int i : {0, 999, 1000, 49999, 50001, 99999}) EXPECT_TRUE(byKey.contains(id(i))) << i;
  }
}

// The dataset sorts the rowids alone; the rows still come as the whole SELECT orders them, rows
// of equal sort keys (and every row without ORDER BY) in rowid order, even where an index of
// the table would give the rowids in another order.
TEST_F(Fetching, RowsComeInTheOrderOfTheSelectWithTiesInRowidOrder) {
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME) VALUES ('001', "
      "'文书')");
  // Record ids fall as the rowids rise: the key's index runs against the rowids.
  const char *rows[][3] = {{"R9", "002", "B"}, {"R8", "001", "A"}, {"R7", "002", "C"},
                           {"R6", "001", "B"}, {"R5", "002", "A"}, {"R4", "001", "B"},
                           {"R3", "001", "A"}};
  for (const auto &r : rows)
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID, "
        "ARCHIVE_NAME) VALUES (:R, :T, :A, :A)",
        {{"R", r[0]}, {"T", r[1]}, {"A", r[2]}});
  const struct {
    const char *sql;
    QStringList ids;
  } cases[] = {
      {"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE", {"R9", "R8", "R7", "R6", "R5", "R4", "R3"}},
      {"SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_TYPE_ID = '001'",
       {"R8", "R6", "R4", "R3"}},
      {"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_ID",
       {"R8", "R5", "R3", "R9", "R6", "R4", "R7"}},
      {"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_ID DESC",
       {"R7", "R9", "R6", "R4", "R8", "R5", "R3"}},
      {"SELECT ARCHIVE_NAME AS N, ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE a "
       "WHERE a.ARCHIVE_TYPE_ID = :T ORDER BY N",
       {"R5", "R9", "R7"}},
      {"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_ID LIMIT 3 OFFSET 2",
       {"R3", "R9", "R6"}},
      {"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_TYPE_ID, ARCHIVE_ID;",
       {"R8", "R3", "R6", "R4", "R5", "R9", "R7"}},
  };
  for (const auto &c : cases) {
    TQuery q;
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(c.sql);
    if (TParam *t = q.Params().FindParam("T")) t->Value = "002";
    q.Open();
    QStringList ids;
    for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName("ARCHIVE_RECORD_ID")->AsString();
    EXPECT_EQ(ids, c.ids) << c.sql;
    EXPECT_EQ(q.RecordCount(), c.ids.size()) << c.sql;
    // Each row's values are its own, however they were read.
    q.Last();
    EXPECT_EQ(q.FieldByName("ARCHIVE_RECORD_ID")->AsString(), c.ids.last()) << c.sql;
  }
}

TEST_F(Fetching, AJoinKeepsTheResultAsItWasOpened) {
  fill(5000);
  TQuery q;
  open(q,
       "SELECT A.ARCHIVE_RECORD_ID, A.ARCHIVE_NAME, T.ARCHIVE_TYPE_NAME "
       "FROM QZ_ARCHIVE_MASTER_TABLE A, QZ_ARCHIVE_TYPE_TABLE T "
       "WHERE A.ARCHIVE_TYPE_ID = T.ARCHIVE_TYPE_ID ORDER BY A.ARCHIVE_RECORD_ID");
  q.MoveBy(99);
  db().Execute(
      "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_RECORD_ID = 'A9999999', "
      "ARCHIVE_NAME = 'moved on' WHERE ARCHIVE_RECORD_ID = :R",
      {{"R", id(10)}});
  db().Execute(
      "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_RECORD_ID = 'A0000000', "
      "ARCHIVE_NAME = 'moved back' WHERE ARCHIVE_RECORD_ID = :R",
      {{"R", id(3000)}});
  db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID = :R",
               {{"R", id(4000)}});
  q.First();
  const auto seen = scrollToEnd(q);
  ASSERT_EQ(seen.size(), 5000);
  for (int i = 0; i < 5000; ++i) {
    EXPECT_EQ(seen[i].first, id(i));
    EXPECT_EQ(seen[i].second, QString("name%1").arg(i));
  }
}

TEST_F(Fetching, CountsAndLastFetchWithoutReadingEveryRow) {
  fill(3000);
  TQuery q;
  open(q, "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE NUMBER_FIELD1 >= :LOW");
  q.Close();
  q.ParamByName("LOW").SetAsFloat(1000);
  q.Open();
  EXPECT_EQ(q.FetchedRowCount(), 1);
  EXPECT_EQ(q.FieldByName("ARCHIVE_RECORD_ID")->AsString(), id(1000));
  q.Last();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.RecNo(), 2000);
  EXPECT_EQ(q.FieldByName("ARCHIVE_RECORD_ID")->AsString(), id(2999));
  EXPECT_EQ(q.FieldByName("NUMBER_FIELD1")->AsFloat(), 2999);
  EXPECT_EQ(q.RecordCount(), 2000);
  // Any row, read again by its rowid when it is wanted.
  EXPECT_EQ(q.RowValue(1499, q.FieldByName("ARCHIVE_ID")->Index()).toString(), "2499");
  q.SetRecNo(10);
  EXPECT_EQ(q.FieldByName("ARCHIVE_RECORD_ID")->AsString(), id(1009));
}

// More rows than the dataset keeps values of: a whole pass with controls disabled, as a footer
// recalculation makes it, comes back to the bookmarked row with the same values.
TEST_F(Fetching, BookmarkSurvivesAWholePassOverManyRows) {
  fill(6000);
  TQuery q;
  open(q, "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID DESC");
  q.MoveBy(4321);
  const QString key = q.FieldByName("ARCHIVE_RECORD_ID")->AsString();
  EXPECT_EQ(key, id(6000 - 1 - 4321));
  TBookmark mark = q.GetBookmark();
  q.DisableControls();
  double sum = 0;
  q.First();
  while (!q.Eof()) {
    sum += q.FieldByName("NUMBER_FIELD1")->AsFloat();
    q.Next();
  }
  for (int row = 0; row < q.RecordCount(); ++row)
    sum -= q.RowValue(row, q.FieldByName("NUMBER_FIELD1")->Index()).toDouble();
  q.GotoBookmark(mark);
  q.EnableControls();
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(q.RecNo(), 4322);
  EXPECT_EQ(q.FieldByName("ARCHIVE_RECORD_ID")->AsString(), key);
  EXPECT_EQ(q.FieldByName("NUMBER_FIELD1")->AsFloat(), 6000 - 1 - 4321);
}

}  // namespace

// One pass over every row of a dataset as it shows them (ScanRows): rows not fetched yet, cached
// changes, the row being edited, rows written elsewhere after the result was read, and the
// row-by-row path for results the engine cannot scan.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMap>

#include "platform/db/DataSet.h"
#include "tests/platform/db/DbTest.h"
#include "tests/platform/db/MemoryDataSet.h"

namespace {

using qz::test::DbTest;

QString id(int i) { return QString("A%1").arg(i, 6, 10, QChar('0')); }

class Scanning : public DbTest {
 protected:
  void fill(int n) {
    sqlite3 *h = db().handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
                       "ARCHIVE_NAME, NUMBER_FIELD1) VALUES (?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (int i = 0; i < n; ++i) {
      const QByteArray key = id(i).toUtf8(), type = i % 2 ? "001" : "002",
                       name = "name" + QByteArray::number(i);
      sqlite3_bind_text(st, 1, key.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, type.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, name.constData(), -1, SQLITE_TRANSIENT);
      if (i % 10 == 3)
        sqlite3_bind_null(st, 4);
      else
        sqlite3_bind_double(st, 4, i);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  }
  void open(TQuery &q, const QString &sql, bool cached = true) {
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(sql);
    q.SetCachedUpdates(cached);
    q.Open();
  }
  // Key → number of every row the scan visits; a key visited twice fails.
  static QMap<QString, QVariant> scan(TDataSet &ds) {
    QMap<QString, QVariant> seen;
    const int key = ds.FieldByName("ARCHIVE_RECORD_ID")->Index();
    const int number = ds.FieldByName("NUMBER_FIELD1")->Index();
    ds.ScanRows({key, number}, [&](const QVariant *v) {
      EXPECT_FALSE(seen.contains(v[0].toString())) << v[0].toString().toStdString();
      seen.insert(v[0].toString(), v[1]);
    });
    return seen;
  }
  // The same by scrolling the dataset from the first row.
  static QMap<QString, QVariant> scroll(TDataSet &ds) {
    QMap<QString, QVariant> seen;
    TField *key = ds.FieldByName("ARCHIVE_RECORD_ID");
    TField *number = ds.FieldByName("NUMBER_FIELD1");
    for (ds.First(); !ds.Eof(); ds.Next()) seen.insert(key->AsString(), number->Value());
    return seen;
  }
  // A cached edit of the second row (0.25), a cached delete of the third and a cached insert
  // ("NEW", 7); none written.
  static void cacheChanges(TQuery &q, TField *number) {
    q.First();
    q.MoveBy(1);
    q.Edit();
    number->SetAsFloat(0.25);
    q.Post();
    q.MoveBy(1);
    q.Delete();
    q.Append();
    q.FieldByName("ARCHIVE_RECORD_ID")->SetAsString("NEW");
    number->SetAsFloat(7);
    q.Post();
  }
};

TEST_F(Scanning, VisitsRowsNotFetchedWithoutFetchingOrMoving) {
  fill(5000);
  TQuery q;
  open(q,
       "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_TYPE_ID = '001' ORDER BY "
       "ARCHIVE_NAME");
  q.MoveBy(3);
  const int fetched = q.FetchedRowCount();
  const QString current = q.FieldByName("ARCHIVE_RECORD_ID")->AsString();
  const auto seen = scan(q);
  EXPECT_EQ(q.FetchedRowCount(), fetched);
  EXPECT_FALSE(q.AllRowsFetched());
  EXPECT_EQ(q.FieldByName("ARCHIVE_RECORD_ID")->AsString(), current);
  EXPECT_EQ(seen, scroll(q));
  EXPECT_EQ(seen.size(), 2500);
  EXPECT_TRUE(seen.value(id(3)).isNull());
  EXPECT_EQ(seen.value(id(4999)).toDouble(), 4999.0);
  // Only whether the values are null: null or 1, the texts not read.
  int nulls = 0, ones = 0;
  q.ScanRows({q.FieldByName("NUMBER_FIELD1")->Index(), q.FieldByName("ARCHIVE_NAME")->Index()},
             [&](const QVariant *v) {
               (v[0].isNull() ? nulls : ones) += 1;
               EXPECT_EQ(v[1].toLongLong(), 1);
             },
             {true, true});
  EXPECT_EQ(nulls, 500);  // odd rows ending in 3
  EXPECT_EQ(ones, 2000);
}

TEST_F(Scanning, ShowsCachedChangesAndTheRowBeingEdited) {
  fill(300);
  TQuery q;
  open(q, "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE");
  TField *number = q.FieldByName("NUMBER_FIELD1");
  cacheChanges(q, number);
  // The first row is being edited: the scan shows its new value.
  q.First();
  q.Edit();
  number->SetAsFloat(-1.5);
  auto seen = scan(q);
  EXPECT_EQ(seen.size(), 300);
  EXPECT_EQ(seen.value(id(0)).toDouble(), -1.5);
  EXPECT_EQ(seen.value(id(1)).toDouble(), 0.25);
  EXPECT_FALSE(seen.contains(id(2)));
  EXPECT_EQ(seen.value("NEW").toDouble(), 7.0);
  q.Cancel();
  seen.insert(id(0), 0.0);
  EXPECT_EQ(scan(q), seen);
  EXPECT_EQ(scan(q), scroll(q));
}

TEST_F(Scanning, RowsWrittenElsewhereAfterReadingAreNotTheResultsRows) {
  fill(200);
  TQuery q;
  open(q, "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_TYPE_ID = '002'");
  // A write through the same connection makes the dataset read the rest of its rows first.
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, NUMBER_FIELD1) "
      "VALUES ('LATE', '002', 5)");
  db().Execute("UPDATE QZ_ARCHIVE_MASTER_TABLE SET NUMBER_FIELD1 = 99 WHERE ARCHIVE_RECORD_ID = '" +
               id(10) + "'");
  EXPECT_TRUE(q.AllRowsFetched());
  const auto seen = scan(q);
  EXPECT_EQ(seen.size(), 100);
  EXPECT_FALSE(seen.contains("LATE"));
  EXPECT_EQ(seen.value(id(10)).toDouble(), 99.0);
  EXPECT_EQ(seen, scroll(q));
}

TEST_F(Scanning, ResultsTheEngineCannotScanAreReadRowByRow) {
  fill(400);
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME) VALUES ('001', "
      "'文书')");
  const QStringList texts{
      "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID LIMIT 150",
      "SELECT M.ARCHIVE_RECORD_ID, M.NUMBER_FIELD1, T.ARCHIVE_TYPE_NAME FROM "
      "QZ_ARCHIVE_MASTER_TABLE M, QZ_ARCHIVE_TYPE_TABLE T WHERE M.ARCHIVE_TYPE_ID = "
      "T.ARCHIVE_TYPE_ID",
      "SELECT ARCHIVE_RECORD_ID, NUMBER_FIELD1 * 2 AS NUMBER_FIELD1 FROM "
      "QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_TYPE_ID = :T",
  };
  for (const QString &sql : texts) {
    SCOPED_TRACE(sql.toStdString());
    TQuery q;
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(sql);
    if (q.Params().Count()) q.ParamByName("T").SetAsString("001");
    q.SetCachedUpdates(true);
    q.Open();
    const auto seen = scan(q);
    EXPECT_GT(seen.size(), 100);
    EXPECT_EQ(seen, scroll(q));
  }
}

TEST_F(Scanning, ParametersOfTheQueryChooseTheRows) {
  fill(60);
  TQuery q;
  q.DatabaseName = qz::db::MainDatabaseName;
  q.SetSQLText("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_TYPE_ID = :T");
  q.ParamByName("T").SetAsString("002");
  q.Open();
  EXPECT_EQ(scan(q).size(), 30);
  EXPECT_EQ(scan(q), scroll(q));
}

TEST(ScanningMemory, ADatasetWithoutIdentitiesIsReadFromMemory) {
  qz::test::MemoryDataSet ds;
  ds.fill(50);
  ds.SetCachedUpdates(true);
  ds.Open();
  ds.Last();
  ds.Delete();
  qlonglong sum = 0;
  int rows = 0;
  ds.ScanRows({0, 7}, [&](const QVariant *v) {
    sum += v[0].toLongLong();
    EXPECT_TRUE(v[1].isNull());  // no field at that index
    ++rows;
  });
  EXPECT_EQ(rows, 49);
  EXPECT_EQ(sum, 49 * 50 / 2);
}

TEST_F(Scanning, AVisitorThatFailsStopsTheScanAndLeavesTheDatasetAsItWas) {
  fill(100);
  TQuery q;
  open(q, "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE");
  int visited = 0;
  EXPECT_THROW(q.ScanRows({0},
                          [&](const QVariant *) {
                            if (++visited == 10) throw EAbort();
                          }),
               EAbort);
  EXPECT_EQ(visited, 10);
  EXPECT_EQ(scan(q).size(), 100);
  EXPECT_EQ(q.RecNo(), 1);
}

TEST_F(Scanning, APaintRowShowsThatRowsValuesWithoutMoving) {
  fill(3000);
  TQuery q;
  open(q, "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE");
  TField *key = q.FieldByName("ARCHIVE_RECORD_ID");
  q.FetchMore(2999);
  q.MoveBy(5);
  q.Edit();
  key->SetAsString("EDITED");
  int scrolls = 0;
  q.AfterScroll = [&](TDataSet *) { ++scrolls; };
  // Rows far from the current one were dropped from memory and are read again.
  for (int row : {0, 2500, 5, 2999}) {
    q.SetPaintRow(row);
    EXPECT_EQ(key->AsString(), row == 5 ? QString("EDITED") : id(row));
  }
  q.SetPaintRow(-1);
  EXPECT_EQ(key->AsString(), "EDITED");
  EXPECT_EQ(q.RecNo(), 6);
  EXPECT_EQ(scrolls, 0);
  q.Close();
  EXPECT_EQ(q.PaintRow(), -1);
}

// One field of every row in the list's order (ColumnValues): what scrolling the rows would
// show, with cached changes, the row being edited, rows gone elsewhere and columns that are
// not the table's own.
TEST_F(Scanning, ColumnValuesGiveOneFieldOfEveryRowInTheListsOrder) {
  fill(3000);
  auto scrolled = [](TDataSet &ds, const QString &field) {
    QVariantList out;
    TField *f = ds.FieldByName(field);
    for (ds.First(); !ds.Eof(); ds.Next()) out << f->Value();
    return out;
  };
  for (const char *sql :
       {"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_TYPE_ID = '001' ORDER BY "
        "ARCHIVE_NAME DESC",
        "SELECT ARCHIVE_RECORD_ID, NUMBER_FIELD1 * 2 AS NUMBER_FIELD1 FROM "
        "QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_TYPE_ID = '001' ORDER BY ARCHIVE_NAME DESC",
        "SELECT DISTINCT ARCHIVE_RECORD_ID, NUMBER_FIELD1 FROM QZ_ARCHIVE_MASTER_TABLE WHERE "
        "ARCHIVE_TYPE_ID = '001' ORDER BY ARCHIVE_RECORD_ID DESC"}) {
    SCOPED_TRACE(sql);
    TQuery q;
    open(q, sql);
    TField *number = q.FieldByName("NUMBER_FIELD1");
    // Only some rows fetched, the current one past the first.
    q.MoveBy(5);
    const int current = q.CurrentRow();
    const QVariantList values = q.ColumnValues(number->Index());
    EXPECT_EQ(q.CurrentRow(), current);
    EXPECT_EQ(values.size(), 1500);
    EXPECT_EQ(values, scrolled(q, "NUMBER_FIELD1"));
    EXPECT_EQ(q.ColumnValues(q.FieldByName("ARCHIVE_RECORD_ID")->Index()),
              scrolled(q, "ARCHIVE_RECORD_ID"));
    if (!q.CanModify()) continue;
    // Cached changes, and then the row being edited.
    cacheChanges(q, number);
    QVariantList expected = scrolled(q, "NUMBER_FIELD1");
    EXPECT_EQ(expected.value(1).toDouble(), 0.25);
    EXPECT_EQ(expected.last().toDouble(), 7.0);
    q.First();
    q.Edit();
    number->SetAsFloat(-1.5);
    expected[0] = -1.5;
    EXPECT_EQ(q.ColumnValues(number->Index()), expected);
    q.Cancel();
  }
}

}  // namespace

// The table model over a dataset: columns from the fields, and the model kept consistent
// through opening, fetching, editing and closing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include "platform/db/DataSetModel.h"
#include "tests/platform/db/DbTest.h"
#include "tests/platform/db/MemoryDataSet.h"

namespace {

using qz::test::MemoryDataSet;

struct Model : ::testing::Test {
  MemoryDataSet ds;
  TDataSource source;
  TDataSetModel model;
  std::unique_ptr<QAbstractItemModelTester> tester;
  void SetUp() override {
    ds.fill(1000);
    ds.SetCachedUpdates(true);
    source.SetDataSet(&ds);
    tester = std::make_unique<QAbstractItemModelTester>(
        &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setDataSource(&source);
  }
};

TEST_F(Model, FollowsTheDatasetThroughItsLife) {
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  ds.Open();
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.rowCount(), 1);
  ASSERT_TRUE(model.canFetchMore({}));
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 65);
  EXPECT_EQ(ds.fetches, 65);

  TField *id = ds.FieldByName("ID");
  id->SetDisplayLabel("编号");
  id->DisplayFormat = "000";
  id->SetDisplayWidth(6);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "编号");
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, TDataSetModel::DisplayWidthRole).toInt(),
            TDataSetModel::pixelsForCharacters(6));
  EXPECT_EQ(TDataSetModel::pixelsForCharacters(6), 43);
  id->SetVisible(false);
  EXPECT_FALSE(model.headerData(0, Qt::Horizontal, TDataSetModel::FieldVisibleRole).toBool());
  id->SetVisible(true);
  EXPECT_EQ(TDataSetModel::charactersForPixels(TDataSetModel::pixelsForCharacters(13)), 13);
  EXPECT_EQ(model.data(model.index(4, 0)).toString(), "005");
  EXPECT_EQ(model.data(model.index(4, 0), Qt::EditRole).toString(), "5");
  EXPECT_EQ(model.data(model.index(4, 0), TDataSetModel::StoredValueRole).toLongLong(), 5);
  EXPECT_TRUE(model.data(model.index(4, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
  EXPECT_EQ(model.data(model.index(4, 1)).toString(), "n5");

  QStringList current;
  QObject::connect(&model, &TDataSetModel::currentRowChanged,
                   [&](int row) { current << QString::number(row); });
  ds.MoveBy(3);
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("edited");
  EXPECT_EQ(model.data(model.index(3, 1)).toString(), "edited");
  ds.Post();
  // The tester asks for more rows at every change: compare with what the dataset holds.
  const int before = ds.FetchedRowCount();
  ds.Insert();
  EXPECT_EQ(model.rowCount(), ds.FetchedRowCount());
  EXPECT_EQ(ds.FetchedRowCount(), before + 1);  // the row being inserted shows
  EXPECT_EQ(model.data(model.index(3, 1)).toString(), "");
  ds.Cancel();
  EXPECT_EQ(model.rowCount(), ds.FetchedRowCount());
  EXPECT_EQ(model.data(model.index(3, 1)).toString(), "edited");
  ds.Delete();
  EXPECT_EQ(model.rowCount(), ds.FetchedRowCount());
  EXPECT_EQ(model.data(model.index(3, 1)).toString(), "n5");
  ds.FieldByName("NAME")->SetIndex(0);
  EXPECT_EQ(model.fieldAt(0), ds.FieldByName("NAME"));
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), "n1");
  ds.Last();
  EXPECT_EQ(model.rowCount(), 999);
  EXPECT_FALSE(model.canFetchMore({}));
  EXPECT_EQ(current.last(), "998");
  ds.Close();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

class ModelOnQuery : public qz::test::DbTest {};

// A row deleted elsewhere before the grid read it is dropped once it is found gone.
TEST_F(ModelOnQuery, ARowGoneBeforeItWasReadLeavesTheModel) {
  sqlite3_exec(db().handle(),
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
               "INSERT INTO QZ_LEND_NAME_TABLE (LEND_NAME) SELECT 'name' || i FROM n",
               nullptr, nullptr, nullptr);
  TQuery q;
  q.DatabaseName = qz::db::MainDatabaseName;
  q.SetSQLText("SELECT * FROM QZ_LEND_NAME_TABLE");
  q.Open();
  TDataSource source;
  source.SetDataSet(&q);
  TDataSetModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setDataSource(&source);
  q.Last();
  EXPECT_EQ(model.rowCount(), 300);
  db().Execute("DELETE FROM QZ_LEND_NAME_TABLE WHERE LEND_NAME = 'name150'");
  EXPECT_EQ(model.data(model.index(149, 0)).toString(), "");
  QCoreApplication::processEvents();
  EXPECT_EQ(model.rowCount(), 299);
  EXPECT_EQ(model.data(model.index(149, 0)).toString(), "name151");
  EXPECT_EQ(q.RecordCount(), 299);
}

// Reopened on other rows while its controls were off, its fields set up again meanwhile (a list
// emptied by a batch, a category without archives): the model holds no row of the former result
// once they are on again.
TEST_F(ModelOnQuery, AResultReopenedEmptyWhileControlsWereOffLeavesNoFormerRows) {
  sqlite3_exec(db().handle(),
               "INSERT INTO QZ_LEND_NAME_TABLE (LEND_NAME) VALUES ('name1'), ('name2'), ('name3')",
               nullptr, nullptr, nullptr);
  TQuery q;
  q.DatabaseName = qz::db::MainDatabaseName;
  q.SetSQLText("SELECT * FROM QZ_LEND_NAME_TABLE");
  q.Open();
  TDataSource source;
  source.SetDataSet(&q);
  TDataSetModel model;
  // No model tester here: it asks for more rows at every change, as no view does.
  model.setDataSource(&source);
  q.Last();
  ASSERT_EQ(model.rowCount(), 3);
  for (const char *condition : {" WHERE LEND_NAME = 'nobody'", " WHERE LEND_NAME = 'name2'"}) {
    SCOPED_TRACE(condition);
    q.DisableControls();
    q.Close();
    q.SetSQLText(QString("SELECT * FROM QZ_LEND_NAME_TABLE") + condition);
    // The list's own field settings, applied again as it opens.
    q.Prepare();
    q.FieldByName("LEND_NAME")->SetDisplayLabel("借阅人");
    q.Open();
    q.EnableControls();
    // As a view sees it before it asks for more: none of the former rows.
    EXPECT_LE(model.rowCount(), q.FetchedRowCount());
    while (model.canFetchMore({})) model.fetchMore({});
    EXPECT_EQ(model.rowCount(), q.RecordCount());
  }
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), "name2");
}

}  // namespace

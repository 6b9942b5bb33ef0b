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

// Reopened on fewer rows while its controls are disabled, with a change of its fields' layout
// meanwhile: the enabled controls learn of the layout change only, and the rows follow too. (A
// model of its own: the tester's questions would make the model read its rows again.)
TEST_F(Model, ReopenedWithItsControlsDisabledItShowsTheRowsItHoldsThen) {
  TDataSetModel grid;
  grid.setDataSource(&source);
  auto fetchAll = [&grid] {
    while (grid.canFetchMore({})) grid.fetchMore({});
  };
  ds.fill(2);
  ds.Open();
  fetchAll();
  ASSERT_EQ(grid.rowCount(), 2);
  ds.DisableControls();
  ds.Close();
  ds.fill(0);
  ds.Open();
  ds.FieldByName("NAME")->SetDisplayWidth(12);
  ds.EnableControls();
  EXPECT_EQ(grid.rowCount(), 0);
  ds.DisableControls();
  ds.Close();
  ds.fill(3);
  ds.Open();
  ds.FieldByName("NAME")->SetDisplayLabel("名称");
  ds.EnableControls();
  fetchAll();
  EXPECT_EQ(grid.rowCount(), 3);
  EXPECT_EQ(grid.data(grid.index(2, 1)).toString(), "n3");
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

}  // namespace

// A view over the dataset's table model reads only the rows it shows, also when scrolled.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "platform/db/DataSetModel.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/QzTest.h"

namespace {

using qz::test::MemoryDataSet;

// Opens a thousand-row in-memory dataset behind the model and bounds the reads a small table view
// causes, first when it is shown and then after a jump to the last row. The tester is attached
// before the source, so it also watches the model take on its data, and a breach it reports is
// fatal.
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

TEST_F(Model, AViewReadsOnlyTheRowsItShows) {
  ds.Open();
  QTableView view;
  view.setModel(&model);
  view.resize(360, 240);
  view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.setColumnWidth(0, TDataSetModel::pixelsForCharacters(ds.FieldByName("ID")->DisplayWidth()));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QApplication::processEvents();
  EXPECT_LT(ds.fetches, 200);
  EXPECT_GT(model.rowCount(), 5);
  qz::test::grabToPng(&view, "dataset_model_view");
  view.scrollToBottom();
  QApplication::processEvents();
  // The counter runs on from the first check, so 400 bounds both screens together; at one read per
  // row, walking through all 1000 rows on the way down would exceed it.
  EXPECT_LT(ds.fetches, 400);
}

}  // namespace

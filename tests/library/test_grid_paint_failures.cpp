// A grid whose painting of a cell, a footer or an empty row fails goes on painting, keeps the
// dataset's row as it was, and leaves a trace of each failure under qz.ui.
#include <gtest/gtest.h>

#include <QTest>

#include "library/DBGridBase.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/core/LogCapture.h"

namespace {

class FailingGrid : public DBGridBase {
 public:
  using DBGridBase::DBGridBase;
  int cells = 0, footers = 0, empties = 0;

 protected:
  void DrawDataCell(TCanvas &, const QRect &, TField *, int, TGridDrawState) override {
    ++cells;
    throw EDatabaseError("the cell would not paint");
  }
  void DrawFooterCell(TCanvas &, const QRect &, TGridColumn *, int, const QString &) override {
    ++footers;
    throw EDatabaseError("the footer would not paint");
  }
  void DrawEmptyCell(TCanvas &, const QRect &, TGridColumn *) override {
    ++empties;
    throw EDatabaseError("the empty row would not paint");
  }
};

TEST(GridPainting, FailuresAreLoggedAndThePaintingGoesOn) {
  qz::test::LogCapture log;
  qz::test::MemoryDataSet ds;
  ds.fill(3);
  TDataSource source;
  source.SetDataSet(&ds);
  ds.Open();
  FailingGrid grid;
  grid.SetDataSource(&source);
  grid.SetFooterRowCount(1);
  grid.SetShowEmptyRows(true);
  grid.resize(320, 240);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.grab();
  EXPECT_GT(grid.cells, 1);
  EXPECT_GT(grid.footers, 0);
  EXPECT_GT(grid.empties, 0);
  EXPECT_EQ(ds.PaintRow(), -1);
  const QStringList logged = log.messages("qz.ui");
  for (const char *failure :
       {"the cell would not paint", "the footer would not paint", "the empty row would not paint"})
    EXPECT_TRUE(logged.filter(failure).size() > 0) << failure;
}

}  // namespace

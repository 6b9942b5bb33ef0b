// The grid control's page model without a window: margins, the layout pass and what it
// repaints, the hit test and the edge drags, building and merging tables, the formatters and
// the preview's column-width write-back. Every result is saved and read back. Built twice:
// with the tree, and with AddressSanitizer and UndefinedBehaviorSanitizer.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <utility>

#include "reports/ReportGrid.h"
#include "tests/reports/TemplateCodec.h"
#include "tests/reports/TemplateFixtures.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

// Each line as its cells: the width, "*n" on a master of n slaves, "^l.c" on a slave of the
// master at line l, cell c, and the text in quotes.
QStringList describe(const ReportPage &page) {
  auto positionOf = [&page](const TReportCell *cell) {
    for (int l = 0; l < page.LineCount(); ++l)
      if (const int c = page.Line(l)->IndexOfCell(cell); c >= 0)
        return QStringLiteral("%1.%2").arg(l).arg(c);
    return QStringLiteral("?");
  };
  QStringList lines;
  for (const auto &line : page.Lines) {
    QStringList cells;
    for (const auto &cell : line->Cells) {
      QString d = QString::number(cell->CellWidth());
      if (cell->SlaveCount() > 0) d += "*" + QString::number(cell->SlaveCount());
      if (cell->OwnerCell()) d += "^" + positionOf(cell->OwnerCell());
      if (!cell->CellText().isEmpty()) d += "'" + cell->CellText() + "'";
      cells << d;
    }
    lines << cells.join(' ');
  }
  return lines;
}

// The page is consistent, saves, and reads back as it is, byte for byte.
void expectSavesAndReadsBack(const ReportPage &page) {
  EXPECT_EQ(mergeProblem(page), QString());
  const QByteArray bytes = templateBytes(page);
  ReportPage back;
  const TemplateRead read = readTemplate(bytes, 0, back, &back);
  ASSERT_TRUE(read.ok()) << read.problem.toStdString();
  EXPECT_EQ(describe(back), describe(page));
  EXPECT_EQ(templateBytes(back), bytes);
}

struct RecordingView : ReportGridView {
  QList<ReportRect> invalidated;
  QList<const TReportCell *> freed;
  qint32 clientHeight = 1037;
  void InvalidatePageRect(const ReportRect &rect) override { invalidated << rect; }
  qint32 ClientPageHeight() const override { return clientHeight; }
  void CellFreed(const TReportCell *cell) override { freed << cell; }
};

class Grid : public ::testing::Test {
 protected:
  // `rows` lines of `columns` cells `width` pixels wide from the left margin, each with the
  // text "l.c" when `texts`.
  void table(int rows, int columns, int width = 100, bool texts = false) {
    for (int r = 0; r < rows; ++r) {
      TReportLine *line = addLine(grid.Page(), columns, width);
      if (texts)
        for (int c = 0; c < columns; ++c)
          line->Cell(c)->SetCellText(QStringLiteral("%1.%2").arg(r).arg(c));
    }
    grid.UpdateLines();
  }
  TReportCell *at(int line, int cell) const { return grid.Page().CellAt(line, cell); }
  void select(std::initializer_list<std::pair<int, int>> cells) {
    grid.ClearSelect();
    for (const auto &[l, c] : cells) ASSERT_TRUE(grid.AddSelectedCell(at(l, c)));
  }
  // The block of column `column` over lines `first` to `last`, merged.
  void merge(int column, int first, int last) {
    grid.ClearSelect();
    for (int l = first; l <= last; ++l) grid.AddSelectedCell(at(l, column));
    ASSERT_TRUE(grid.CombineCell());
    grid.ClearSelect();
  }
  QByteArray bytes() const { return templateBytes(grid.Page()); }

  FixedMeasurer measurer = fixtureMeasurer();
  MeasurerScope scope{measurer};
  ReportGrid grid;
};

// ---------------------------------------------------------------------------------------------
// Page and margins.

TEST_F(Grid, ANewPageAndItsMargins) {
  const ReportPageSettings &s = grid.Settings();
  EXPECT_EQ(s.PageWidth, 758);
  EXPECT_EQ(s.PageHeight, 1037);
  EXPECT_EQ((ReportMargins{s.LeftMargin, s.RightMargin, s.TopMargin, s.BottomMargin}),
            (ReportMargins{77, 38, 77, 58}));
  EXPECT_EQ(grid.GetMargin(), (ReportMargins{20, 20, 10, 15}));

  table(2, 3);
  const QByteArray before = bytes();
  EXPECT_FALSE(grid.SetMargin(20, 20, 10, 15));
  EXPECT_EQ(bytes(), before);

  EXPECT_TRUE(grid.SetMargin(0, 0, 0, 0));
  EXPECT_EQ(at(0, 0)->CellLeft(), 0);
  EXPECT_EQ(grid.Page().Line(0)->LineTop(), 0);
  EXPECT_TRUE(grid.SetMargin(20, 20, 10, 15));
  EXPECT_EQ((ReportMargins{s.LeftMargin, s.TopMargin, s.RightMargin, s.BottomMargin}),
            (ReportMargins{72, 70, 36, 52}));
  // The layout pass follows the new margins.
  EXPECT_EQ(at(1, 0)->CellLeft(), 72);
  EXPECT_EQ(grid.Page().Line(0)->LineTop(), 70);
}

TEST(GridArithmetic, MarginsAndScaleRoundAsTheTemplatesDo) {
  struct Case {
    qint32 mm, atCreation, across, down;
  };
  // Trunc(mm × 96 / 25 + 0.5); Round(mm × 3.6095238) and Round(mm × 3.49158249158).
  for (const Case &c : {Case{20, 77, 72, 70}, Case{10, 38, 36, 35}, Case{15, 58, 54, 52},
                        Case{0, 0, 0, 0}, Case{1, 4, 4, 3}, Case{-5, -18, -18, -17}}) {
    EXPECT_EQ(marginPixelsAtCreation(c.mm), c.atCreation) << c.mm;
    EXPECT_EQ(horizontalMarginPixels(c.mm), c.across) << c.mm;
    EXPECT_EQ(verticalMarginPixels(c.mm), c.down) << c.mm;
  }
  EXPECT_EQ(scaledToWidget(758, 75), 569);
  EXPECT_EQ(scaledToPage(569, 75), 759);
  EXPECT_EQ(scaledToPage(300, 0), 300);  // no division by a scale of nothing
}

// ---------------------------------------------------------------------------------------------
// The layout pass and what it paints again.

TEST_F(Grid, TheLayoutPassRepaintsLinesThatMoved) {
  table(3, 2);
  RecordingView view;
  grid.SetView(&view);
  auto grownRect = [](ReportRect r) {
    ++r.Right;
    ++r.Bottom;
    return r;
  };

  struct Case {
    const char *what;
    int line;              // the line whose first cell gets two lines of text
    qint32 clientHeight;   // relative to that line's top
    QList<int> repainted;  // lines painted again, old and new place
  };
  const Case cases[] = {
      {"a line that grows, and the lines below that move", 0, 1000, {0, 1, 2}},
      {"the last line growing inside the window", 2, 1, {2}},
      {"the last line growing below the window", 2, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    grid.ResetContent();
    table(3, 2);
    std::vector<ReportRect> before;
    for (const auto &line : grid.Lines()) before.push_back(line->LineRect);
    view.clientHeight = grid.Page().Line(c.line)->LineTop() + c.clientHeight;
    view.invalidated.clear();
    at(c.line, 0)->SetCellText(QStringLiteral("a\r\nb"));
    grid.UpdateLines();
    QList<ReportRect> expected;
    for (int l : c.repainted) {
      expected << grownRect(before[size_t(l)]) << grownRect(grid.Page().Line(l)->LineRect);
    }
    EXPECT_EQ(view.invalidated, expected);
  }

  // A slave in a moved line repaints its master too.
  grid.ResetContent();
  table(3, 2);
  merge(1, 1, 2);
  view.invalidated.clear();
  at(0, 0)->SetCellText(QStringLiteral("a\r\nb"));
  grid.UpdateLines();
  EXPECT_TRUE(view.invalidated.contains(at(1, 1)->CellRect));
  grid.SetView(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Hit test and the mouse's edges.

TEST_F(Grid, TheHitTestLeavesRightAndBottomEdgesToTheNextCell) {
  table(3, 3);
  merge(0, 1, 2);
  const ReportRect first = at(0, 0)->CellRect;
  EXPECT_EQ(grid.CellFromPoint({first.Left, first.Top}), at(0, 0));
  EXPECT_EQ(grid.CellFromPoint({first.Right - 1, first.Bottom - 1}), at(0, 0));
  EXPECT_EQ(grid.CellFromPoint({first.Right, first.Top}), at(0, 1));
  // The bottom edge is searched in both lines; the later line's cell answers.
  EXPECT_EQ(grid.CellFromPoint({at(0, 1)->CellLeft() + 1, first.Bottom}), at(1, 1));
  // A point on a slave answers its master.
  const ReportRect slave = at(2, 0)->CellRect;
  EXPECT_EQ(grid.CellFromPoint({slave.Left + 1, slave.Top + 1}), at(1, 0));
  EXPECT_EQ(grid.CellFromPoint({first.Left - 1, first.Top}), nullptr);
  const ReportRect last = at(2, 2)->CellRect;
  EXPECT_EQ(grid.CellFromPoint({last.Left, last.Bottom + 1}), nullptr);
}

TEST_F(Grid, EdgesWithinThreePixelsAreGrabbed) {
  table(2, 2);
  const ReportRect r = at(0, 0)->CellRect;
  const int x = r.Left + 20, y = r.Top + 5;
  struct Case {
    QPoint point;
    ReportEdge press, cursor;
  };
  const Case cases[] = {
      {{x, r.Bottom - 3}, ReportEdge::Row, ReportEdge::Row},
      {{x, r.Bottom - 4}, ReportEdge::None, ReportEdge::None},
      {{r.Right - 3, y}, ReportEdge::Column, ReportEdge::Column},
      {{r.Right - 4, y}, ReportEdge::None, ReportEdge::None},
      // At the corner a press drags the row; the cursor shows the column first.
      {{r.Right - 1, r.Bottom - 1}, ReportEdge::Row, ReportEdge::Column},
  };
  for (const Case &c : cases) {
    TReportCell *cell = nullptr;
    EXPECT_EQ(grid.EdgeAt(c.point, &cell), c.press) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(cell, at(0, 0));
    EXPECT_EQ(grid.CursorEdgeAt(c.point), c.cursor) << c.point.x() << "," << c.point.y();
  }
  TReportCell *none = at(0, 0);
  EXPECT_EQ(grid.EdgeAt({0, 0}, &none), ReportEdge::None);
  EXPECT_EQ(none, nullptr);
}

TEST_F(Grid, ARowDragStopsFiveBelowTheTopAndNeverCutsTheText) {
  table(3, 2);
  TReportLine *line = grid.Page().Line(0);
  const qint32 top = line->LineTop();
  ReportRowDrag drag = grid.StartRowDrag(at(0, 0), 1037);
  EXPECT_EQ(drag.MinY, top + 5);
  EXPECT_EQ(drag.MaxY, 1037 - 10);
  grid.FinishRowDrag(drag, top + 2);
  EXPECT_EQ(line->DragHeight, 5);
  EXPECT_EQ(line->GetLineHeight(), 20);  // what the text needs

  at(0, 1)->SetCellText(QStringLiteral("a\r\nb\r\nc"));  // 3 × 16 + 4
  grid.FinishRowDrag(grid.StartRowDrag(at(0, 0), 1037), top + 30);
  EXPECT_EQ(line->DragHeight, 30);
  EXPECT_EQ(line->GetLineHeight(), 52);
  grid.FinishRowDrag(grid.StartRowDrag(at(0, 0), 1037), top + 80);
  EXPECT_EQ(line->GetLineHeight(), 80);
  EXPECT_EQ(grid.Page().Line(1)->LineTop(), top + 80);

  // A merged block takes the height in its lowest line.
  merge(1, 1, 2);
  TReportLine *lowest = grid.Page().Line(2);
  grid.FinishRowDrag(grid.StartRowDrag(at(1, 1), 1037), lowest->LineTop() + 40);
  EXPECT_EQ(lowest->DragHeight, 40);
  EXPECT_EQ(grid.Page().Line(1)->DragHeight, 0);
  expectSavesAndReadsBack(grid.Page());
}

TEST_F(Grid, AColumnDragWithNothingSelectedMovesTheBoundaryInEveryLine) {
  table(3, 3);
  addLine(grid.Page(), 2, 150);  // a line whose cells end elsewhere
  grid.UpdateLines();
  const qint32 x = at(0, 0)->CellRect.Right;
  ReportColumnDrag drag = grid.StartColumnDrag(at(1, 0), 758);
  EXPECT_EQ(drag.EdgeX, x);
  EXPECT_EQ(drag.MovedCells, (QList<TReportCell *>{at(0, 0), at(1, 0), at(2, 0)}));
  EXPECT_EQ(drag.MinX, at(0, 0)->CellLeft() + 10);
  EXPECT_EQ(drag.MaxX, at(0, 1)->CellRect.Right - 10);
  ASSERT_TRUE(grid.FinishColumnDrag(drag, x + 30));
  EXPECT_EQ(describe(grid.Page()),
            (QStringList{"130 70 100", "130 70 100", "130 70 100", "150 150"}));
  for (int l = 0; l < 4; ++l) EXPECT_EQ(grid.Page().Line(l)->LineRect.Right, 77 + 300) << l;

  // The guide stays within its limits: the neighbour keeps 10 pixels.
  drag = grid.StartColumnDrag(at(0, 0), 758);
  ASSERT_TRUE(grid.FinishColumnDrag(drag, 10000));
  EXPECT_EQ(describe(grid.Page()).first(), "190 10 100");
  // The last cell's edge may go up to the window's width - 10.
  drag = grid.StartColumnDrag(at(0, 2), 758);
  EXPECT_EQ(drag.MaxX, 748);
  expectSavesAndReadsBack(grid.Page());
}

TEST_F(Grid, AColumnDragBesideTheSelection) {
  table(3, 3);
  // With a selection beside the edge only the first cell of each line ending there moves,
  // where it or its neighbour is selected.
  select({{1, 0}, {2, 1}});
  ReportColumnDrag drag = grid.StartColumnDrag(at(1, 0), 758);
  EXPECT_EQ(drag.MovedCells, (QList<TReportCell *>{at(1, 0), at(2, 0)}));
  ASSERT_TRUE(grid.FinishColumnDrag(drag, at(1, 0)->CellRect.Right - 20));
  EXPECT_EQ(describe(grid.Page()), (QStringList{"100 100 100", "80 120 100", "80 120 100"}));
  // A selection elsewhere counts as none.
  select({{0, 2}});
  drag = grid.StartColumnDrag(at(0, 0), 758);
  EXPECT_EQ(drag.MovedCells, (QList<TReportCell *>{at(0, 0)}));
}

TEST_F(Grid, AColumnDragBesideASlaveOrAReachingBlockIsRefused) {
  struct Case {
    const char *what;
    int first, last;  // lines of the block merged in column 1
  };
  for (const Case &c :
       {Case{"the neighbour is a slave", 0, 1}, Case{"the neighbour reaches lower", 1, 2}}) {
    SCOPED_TRACE(c.what);
    grid.ResetContent();
    table(3, 3);
    merge(1, c.first, c.last);
    select({{1, 0}});
    const QByteArray before = bytes();
    const ReportColumnDrag drag = grid.StartColumnDrag(at(1, 0), 758);
    EXPECT_FALSE(grid.FinishColumnDrag(drag, at(1, 0)->CellRect.Right - 30));
    EXPECT_EQ(bytes(), before);
  }
  // With nothing selected every line moves, the block's too: allowed.
  grid.ClearSelect();
  const ReportColumnDrag drag = grid.StartColumnDrag(at(0, 0), 758);
  EXPECT_TRUE(grid.FinishColumnDrag(drag, at(0, 0)->CellRect.Right - 30));
  EXPECT_EQ(describe(grid.Page()), (QStringList{"70 130 100", "70 130*1 100", "70 130^1.1 100"}));
  expectSavesAndReadsBack(grid.Page());
}

TEST_F(Grid, SweepingASelection) {
  table(3, 3);
  merge(0, 1, 2);
  auto centre = [this](int l, int c) {
    const ReportRect &r = at(l, c)->CellRect;
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
  grid.StartMouseSelect(centre(0, 1), false);
  grid.MouseSelectTo(centre(0, 1), centre(2, 2), false);
  EXPECT_EQ(grid.SelectedCells(),
            (QList<TReportCell *>{at(0, 1), at(0, 2), at(1, 1), at(1, 2), at(2, 1), at(2, 2)}));
  // Back towards the anchor: cells outside leave.
  grid.MouseSelectTo(centre(0, 1), centre(1, 1), false);
  EXPECT_EQ(grid.SelectedCells(), (QList<TReportCell *>{at(0, 1), at(1, 1)}));
  // With Shift the swept cells join, a slave as its master.
  grid.StartMouseSelect(centre(2, 0), true);
  grid.MouseSelectTo(centre(2, 0), centre(2, 0), true);
  EXPECT_EQ(grid.SelectedCells(), (QList<TReportCell *>{at(0, 1), at(1, 1), at(1, 0)}));
  EXPECT_EQ(grid.LastSelectedCell(), at(1, 0));
  // A plain press keeps only what it sweeps.
  grid.StartMouseSelect(centre(0, 0), false);
  EXPECT_EQ(grid.SelectedCells(), (QList<TReportCell *>{at(0, 0)}));
}

// ---------------------------------------------------------------------------------------------
// Building tables.

TEST_F(Grid, ANewTable) {
  EXPECT_EQ(grid.NewTable(6, 10), ReportGrid::NewTableResult::Built);
  ASSERT_EQ(grid.LineCount(), 10);
  qint32 top = 77;
  for (const auto &line : grid.Lines()) {
    ASSERT_EQ(line->CellCount(), 6);
    EXPECT_EQ(line->LineTop(), top);
    top += line->GetLineHeight();
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(line->Cell(c)->CellWidth(), 107);
      EXPECT_EQ(line->Cell(c)->CellLeft(), 77 + 107 * c);
    }
  }
  expectSavesAndReadsBack(grid.Page());
  const QByteArray before = bytes();
  EXPECT_EQ(grid.NewTable(3, 3), ReportGrid::NewTableResult::HasLines);
  EXPECT_EQ(bytes(), before);

  struct Case {
    int columns, rows;
    ReportGrid::NewTableResult result;
    int lines;
  };
  for (const Case &c : {Case{0, 5, ReportGrid::NewTableResult::NoColumns, 0},
                        Case{-2, 5, ReportGrid::NewTableResult::NoColumns, 0},
                        Case{3, 0, ReportGrid::NewTableResult::Built, 1},
                        Case{3, 1, ReportGrid::NewTableResult::Built, 1}}) {
    grid.ResetContent();
    EXPECT_EQ(grid.NewTable(c.columns, c.rows), c.result) << c.columns << "x" << c.rows;
    EXPECT_EQ(grid.LineCount(), c.lines);
    // A single row gets its height from the layout pass.
    if (c.lines) {
      EXPECT_EQ(grid.Page().Line(0)->GetLineHeight(), 20);
    }
  }
}

TEST_F(Grid, MergingA2x2Block) {
  table(3, 3, 100, true);
  select({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  ASSERT_TRUE(grid.CombineCell());
  EXPECT_EQ(describe(grid.Page()), (QStringList{"200*1'0.01.0' 100'0.2'", "200^0.0 100'1.2'",
                                                "100'2.0' 100'2.1' 100'2.2'"}));
  EXPECT_EQ(grid.SelectedCells(), (QList<TReportCell *>{at(0, 0)}));
  EXPECT_EQ(at(0, 0)->CellRect.Bottom, grid.Page().Line(1)->LineRect.Bottom);
  expectSavesAndReadsBack(grid.Page());

  ASSERT_TRUE(grid.SplitCell());
  EXPECT_EQ(describe(grid.Page()),
            (QStringList{"200'0.01.0' 100'0.2'", "200 100'1.2'", "100'2.0' 100'2.1' 100'2.2'"}));
  EXPECT_EQ(grid.SelectedCells(), (QList<TReportCell *>{at(0, 0)}));
  expectSavesAndReadsBack(grid.Page());

  // Within one line a merge gives one wider plain cell.
  select({{2, 1}, {2, 2}});
  ASSERT_TRUE(grid.CombineCell());
  EXPECT_EQ(describe(grid.Page()).last(), "100'2.0' 200'2.1'");
}

TEST_F(Grid, ARefusedMergeKeepsTheSelectionAsItWas) {
  table(4, 3, 100, true);
  merge(0, 0, 1);  // a master in (0, 0) over lines 0 and 1
  struct Case {
    const char *what;
    std::initializer_list<std::pair<int, int>> cells;
  };
  const Case cases[] = {
      {"unequal extents", {{2, 0}, {2, 1}, {3, 0}}},
      {"a master beside a cell of another column", {{0, 0}, {2, 1}}},
      {"lines that are not neighbours", {{0, 1}, {2, 1}}},
      {"a master and a line below its block, one apart", {{0, 0}, {3, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    select(c.cells);
    const QList<TReportCell *> selection = grid.SelectedCells();
    const QByteArray before = bytes();
    EXPECT_FALSE(grid.CombineCell());
    EXPECT_EQ(grid.SelectedCells(), selection);
    EXPECT_EQ(bytes(), before);
  }
  // Deleting after a refused merge frees each cell once (the sanitised build checks).
  select({{0, 0}, {2, 1}});
  EXPECT_FALSE(grid.CombineCell());
  ASSERT_TRUE(grid.DeleteCell());
  EXPECT_EQ(describe(grid.Page()),
            (QStringList{"100'0.1' 100'0.2'", "100'1.1' 100'1.2'", "100'2.0' 100'2.2'",
                         "100'3.0' 100'3.1' 100'3.2'"}));
  expectSavesAndReadsBack(grid.Page());
}

TEST_F(Grid, MergingMastersAndBlocksTogether) {
  table(3, 3, 100, true);
  merge(1, 1, 2);  // "1.12.1" in (1, 1) over lines 1 and 2
  // The master's slaves join the block: a block of lines 0 to 2 over columns 0 and 1.
  select({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}});
  ASSERT_TRUE(grid.CombineCell());
  EXPECT_EQ(describe(grid.Page()),
            (QStringList{"200*2'0.01.02.0' 100'0.2'", "200^0.0 100'1.2'", "200^0.0 100'2.2'"}));
  expectSavesAndReadsBack(grid.Page());
}

TEST_F(Grid, AddingLines) {
  table(3, 3);
  select({{0, 0}, {0, 1}});
  const QByteArray before = bytes();
  EXPECT_FALSE(grid.AddLine());
  EXPECT_EQ(bytes(), before);

  // After a block that reaches the last line, the block grows.
  merge(0, 1, 2);
  ASSERT_TRUE(grid.AddLine());
  EXPECT_EQ(describe(grid.Page()),
            (QStringList{"100 100 100", "100*2 100 100", "100^1.0 100 100", "100^1.0 100 100"}));
  EXPECT_EQ(grid.Page().Line(3)->LineTop(), grid.Page().Line(2)->LineRect.Bottom);
  expectSavesAndReadsBack(grid.Page());

  // Inside a block, the block grows, its slaves staying top to bottom.
  select({{2, 1}});
  ASSERT_TRUE(grid.InsertLine());
  EXPECT_EQ(describe(grid.Page()), (QStringList{"100 100 100", "100*3 100 100", "100^1.0 100 100",
                                                "100^1.0 100 100", "100^1.0 100 100"}));
  const QList<TReportCell *> slaves = at(1, 0)->SlaveCells();
  EXPECT_EQ(slaves, (QList<TReportCell *>{at(2, 0), at(3, 0), at(4, 0)}));
  expectSavesAndReadsBack(grid.Page());

  // Above a master the new line is plain.
  select({{1, 1}});
  ASSERT_TRUE(grid.InsertLine());
  EXPECT_EQ(describe(grid.Page())[1], "100 100 100");
  EXPECT_EQ(at(2, 0)->SlaveCount(), 3);
  expectSavesAndReadsBack(grid.Page());
  grid.ClearSelect();
  EXPECT_FALSE(grid.InsertLine());
}

TEST_F(Grid, DeletingLinesReleasesTheirMerges) {
  struct Case {
    const char *what;
    int line;
    QStringList after;
  };
  const Case cases[] = {
      {"the master's line: its slaves become plain",
       0,
       {"100 100'1.1'", "100 100'2.1'", "100'3.0' 100'3.1'"}},
      {"a slave's line: the block shrinks",
       1,
       {"100*1'0.01.02.0' 100'0.1'", "100^0.0 100'2.1'", "100'3.0' 100'3.1'"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    grid.ResetContent();
    table(4, 2, 100, true);
    merge(0, 0, 2);
    select({{c.line, 1}});
    ASSERT_TRUE(grid.DeleteLine());
    EXPECT_EQ(describe(grid.Page()), c.after);
    EXPECT_TRUE(grid.SelectedCells().isEmpty());
    expectSavesAndReadsBack(grid.Page());
  }
  grid.ClearSelect();
  EXPECT_FALSE(grid.DeleteLine());
}

TEST_F(Grid, AddingAndInsertingCells) {
  table(3, 2, 100, true);
  select({{0, 1}});
  ASSERT_TRUE(grid.AddCell());
  EXPECT_EQ(describe(grid.Page())[0], "100'0.0' 100'0.1' 100");
  EXPECT_EQ(at(0, 2)->CellLeft(), at(0, 1)->CellRect.Right);
  select({{0, 1}});
  ASSERT_TRUE(grid.InsertCell());
  EXPECT_EQ(describe(grid.Page())[0], "100'0.0' 100 100'0.1' 100");
  EXPECT_EQ(grid.Page().Line(0)->LineRect.Right, 77 + 400);
  EXPECT_EQ(grid.SelectedCells(), (QList<TReportCell *>{at(0, 2)}));

  // After a line ending in a slave the new cell is plain: a master never has two slaves in
  // one line.
  merge(1, 1, 2);
  select({{2, 0}});
  ASSERT_TRUE(grid.AddCell());
  EXPECT_EQ(describe(grid.Page())[2], "100'2.0' 100^1.1 100");
  EXPECT_EQ(at(1, 1)->SlaveCount(), 1);
  expectSavesAndReadsBack(grid.Page());
  // Before a master, a plain copy.
  select({{1, 1}});
  ASSERT_TRUE(grid.InsertCell());
  EXPECT_EQ(describe(grid.Page())[1], "100'1.0' 100 100*1'1.12.1'");
  expectSavesAndReadsBack(grid.Page());

  select({{0, 0}, {1, 0}});
  EXPECT_FALSE(grid.AddCell());
  EXPECT_FALSE(grid.InsertCell());
}

TEST_F(Grid, DeletingCells) {
  table(4, 3, 100, true);
  merge(0, 2, 3);
  // Every cell of the first line: the line goes, the block moves up with its references.
  select({{0, 0}, {0, 1}, {0, 2}});
  ASSERT_TRUE(grid.DeleteCell());
  EXPECT_EQ(describe(grid.Page()),
            (QStringList{"100'1.0' 100'1.1' 100'1.2'", "100*1'2.03.0' 100'2.1' 100'2.2'",
                         "100^1.0 100'3.1' 100'3.2'"}));
  EXPECT_EQ(grid.Page().Line(0)->LineTop(), 77);
  expectSavesAndReadsBack(grid.Page());
  ReportPage back;
  ASSERT_TRUE(readTemplate(bytes(), 0, back, &back).ok());
  EXPECT_EQ(back.CellAt(1, 0)->SlaveCells(), (QList<TReportCell *>{back.CellAt(2, 0)}));

  // A master goes with its slaves, last selected first; lines left empty go.
  RecordingView view;
  grid.SetView(&view);
  const TReportCell *master = at(1, 0), *slave = at(2, 0), *plain = at(0, 1);
  select({{0, 1}, {1, 0}});
  ASSERT_TRUE(grid.DeleteCell());
  EXPECT_EQ(view.freed, (QList<const TReportCell *>{slave, master, plain}));
  EXPECT_EQ(describe(grid.Page()),
            (QStringList{"100'1.0' 100'1.2'", "100'2.1' 100'2.2'", "100'3.1' 100'3.2'"}));
  EXPECT_EQ(grid.LastSelectedCell(), nullptr);
  expectSavesAndReadsBack(grid.Page());
  grid.SetView(nullptr);
}

TEST_F(Grid, SplittingIntoColumns) {
  struct Case {
    int n;
    QString widths;
  };
  for (const Case &c : {Case{3, "33 34 33"}, Case{50, "12 16 12 12 12 12 12 12"}, Case{2, "50 50"},
                        Case{1, "100"}, Case{0, "100"}, Case{-4, "100"}}) {
    grid.ResetContent();
    table(1, 1);
    select({{0, 0}});
    EXPECT_EQ(grid.VSplitCell(c.n), c.n > 1) << c.n;
    EXPECT_EQ(describe(grid.Page()).first(), c.widths) << c.n;
    expectSavesAndReadsBack(grid.Page());
  }

  // A master's new columns are merged over the same lines.
  grid.ResetContent();
  table(3, 2, 90, true);
  merge(0, 0, 2);
  select({{0, 0}});
  ASSERT_TRUE(grid.VSplitCell(3));
  EXPECT_EQ(describe(grid.Page()),
            (QStringList{"30*2'0.01.02.0' 30*2 30*2 90'0.1'", "30^0.0 30^0.1 30^0.2 90'1.1'",
                         "30^0.0 30^0.1 30^0.2 90'2.1'"}));
  expectSavesAndReadsBack(grid.Page());
}

TEST_F(Grid, SplittingACellNarrowerThanTwelvePixelsChangesNothing) {
  // A template may hold a cell of 5 pixels.
  table(1, 2);
  DecodedTemplate t = decodeTemplate(bytes());
  t.lines[0].cells[0].width = 5;
  t.lines[0].cells[0].cellRect[2] = t.lines[0].cells[0].cellRect[0] + 5;
  QBuffer buffer;
  buffer.setData(encodeTemplate(t, TemplateMark));
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  ASSERT_TRUE(grid.LoadFromStream(buffer, 0).ok());
  ASSERT_EQ(at(0, 0)->CellRect.Right - at(0, 0)->CellRect.Left, 5);
  for (int n : {2, 3, 50}) {
    select({{0, 0}});
    const QByteArray before = bytes();
    EXPECT_FALSE(grid.VSplitCell(n)) << n;
    EXPECT_EQ(bytes(), before) << n;
  }
}

// ---------------------------------------------------------------------------------------------
// Formatting.

TEST_F(Grid, EachFormatterSetsEverySelectedCell) {
  struct Case {
    const char *what;
    std::function<void(ReportGrid &)> apply;
    std::function<bool(const TReportCell &)> applied;
    bool layoutPass;
  };
  LogFont font = LogFont::defaultCellFont();
  font.SetFaceName(QStringLiteral("黑体"));
  font.lfWeight = 700;
  const Case cases[] = {
      {"borders", [](ReportGrid &g) { g.SetCellLines(false, true, false, true, 1, 2, 3, 4); },
       [](const TReportCell &c) {
         return !c.LeftLine() && c.TopLine() && !c.RightLine() && c.BottomLine() &&
                c.LeftLineWidth() == 1 && c.TopLineWidth() == 2 && c.RightLineWidth() == 3 &&
                c.BottomLineWidth() == 4;
       },
       true},
      {"diagonals", [](ReportGrid &g) { g.SetCellDiagonal(0x101); },
       [](const TReportCell &c) { return c.Diagonal == 0x101; }, false},
      {"text colour", [](ReportGrid &g) { g.SetCellTextColor(0x0000FF); },
       [](const TReportCell &c) { return c.TextColor() == 0x0000FF; }, false},
      {"background, then text colour", [](ReportGrid &g) { g.SetCellColor(0x00FF00, 0x00FFFF); },
       [](const TReportCell &c) { return c.TextColor() == 0x00FF00 && c.BkColor() == 0x00FFFF; },
       false},
      {"alignment", [](ReportGrid &g) { g.SetCellAlign(2, 3); },
       [](const TReportCell &c) { return c.HorzAlign == 2 && c.VertAlign == 3; }, true},
      {"font", [font](ReportGrid &g) { g.SetCellFont(font); },
       [font](const TReportCell &c) { return c.GetLogFont() == font; }, true},
      {"text", [](ReportGrid &g) { g.SetCellText(QStringLiteral("<Date>")); },
       [](const TReportCell &c) { return c.CellText() == QStringLiteral("<Date>"); }, false},
      {"display format", [](ReportGrid &g) { g.SetCellDispFormt(QStringLiteral("0,.00")); },
       [](const TReportCell &c) { return c.CellDispFormt() == QStringLiteral("0,.00"); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    grid.ResetContent();
    table(3, 3);
    select({{0, 0}, {1, 2}, {2, 1}});
    // A text that asks for more height than its line has until a layout pass runs.
    at(2, 0)->SetCellText(QStringLiteral("a\r\nb"));
    const qint32 height = grid.Page().Line(2)->GetLineHeight();
    c.apply(grid);
    for (const TReportCell *cell : grid.SelectedCells()) EXPECT_TRUE(c.applied(*cell));
    EXPECT_FALSE(c.applied(*at(0, 1)));
    EXPECT_EQ(grid.Page().Line(2)->GetLineHeight() != height, c.layoutPass);
    grid.UpdateLines();
    expectSavesAndReadsBack(grid.Page());
  }
}

TEST_F(Grid, ColoursAreAllSetBeforeAnyCellIsPainted) {
  table(2, 2);
  select({{0, 0}, {1, 1}});
  struct BackgroundsFirst : RecordingView {
    const ReportGrid *grid = nullptr;
    bool allSet = true;
    void InvalidatePageRect(const ReportRect &rect) override {
      for (const TReportCell *cell : grid->SelectedCells())
        allSet = allSet && cell->BkColor() == 0x00FFFF;
      RecordingView::InvalidatePageRect(rect);
    }
  } view;
  view.grid = &grid;
  grid.SetView(&view);
  grid.SetCellColor(0x0000FF, 0x00FFFF);
  EXPECT_TRUE(view.allSet);
  EXPECT_EQ(view.invalidated, (QList<ReportRect>{at(0, 0)->CellRect, at(1, 1)->CellRect}));
  grid.SetView(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Reading.

TEST_F(Grid, ARefusedTemplateKeepsPageAndSelection) {
  table(2, 2, 100, true);
  select({{1, 1}});
  const QByteArray before = bytes();
  for (const QByteArray &bad :
       {QByteArray::fromHex("58aa"), QByteArray::fromHex("0000"), before.left(100)}) {
    QBuffer buffer;
    buffer.setData(bad);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_FALSE(grid.LoadFromStream(buffer, 0).ok());
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(grid.SelectedCells(), (QList<TReportCell *>{at(1, 1)}));
  }
  QBuffer good;
  good.setData(templateBytes(mergedFixture()));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  ASSERT_TRUE(grid.LoadFromStream(good, 0).ok());
  EXPECT_TRUE(grid.SelectedCells().isEmpty());
  EXPECT_EQ(grid.LastSelectedCell(), nullptr);
  EXPECT_EQ(bytes(), templateBytes(mergedFixture()));
  // The lines read are the grid's: the layout pass places them from its margins.
  EXPECT_TRUE(grid.SetMargin(0, 0, 0, 0));
  EXPECT_EQ(at(3, 0)->CellLeft(), 0);
}

// ---------------------------------------------------------------------------------------------
// The preview's column-width write-back.

class WriteBack : public Grid {
 protected:
  // A page of `lines` lines of `cells` cells, each `width` wide, in a file.
  QString pageFile(int lines, int cells, int width) {
    ReportGrid other;
    for (int l = 0; l < lines; ++l) addLine(other.Page(), cells, width);
    other.UpdateLines();
    const QString file = dir.filePath(QStringLiteral("page%1").arg(++files));
    other.SaveToFile(file);
    return file;
  }
  QTemporaryDir dir;
  int files = 0;
};

TEST_F(WriteBack, AFortiethLineKeepsItsFirstWidth) {
  table(40, 2);
  for (int l = 0; l < 40; ++l) at(l, 0)->SetCellWidth(100 + l);
  grid.UpdateLines();
  grid.CollectColumnWidths(39);
  EXPECT_EQ(grid.CollectedRows(), 40);
  EXPECT_EQ(grid.CollectedWidth(39, 0), 139);
  const QString file = pageFile(40, 2, 50);
  ASSERT_TRUE(grid.SaveColumnWidthsToFile(file, 0).ok());
  ReportGrid written;
  ASSERT_TRUE(written.LoadFromFile(file).ok());
  for (int l = 0; l < 40; ++l) {
    EXPECT_EQ(written.Page().CellAt(l, 0)->CellWidth(), 100 + l) << l;
    EXPECT_EQ(written.Page().CellAt(l, 1)->CellWidth(), 100) << l;
  }
}

TEST_F(WriteBack, OnlyTheFirstFortyLinesAndCellsOfALargerPage) {
  table(45, 45, 20);
  grid.Settings().FooterStartLine = 44;
  grid.CollectColumnWidths(44);
  EXPECT_EQ(grid.CollectedRows(), 40);
  EXPECT_EQ(grid.CollectedWidth(39, 39), 20);
  EXPECT_EQ(grid.CollectedWidth(39, 40), 0);
  EXPECT_EQ(grid.CollectedWidth(40, 0), 0);
  const QString file = pageFile(45, 45, 11);
  ASSERT_TRUE(grid.SaveColumnWidthsToFile(file, 45).ok());
  ReportGrid written;
  ASSERT_TRUE(written.LoadFromFile(file).ok());
  for (int l = 0; l < 45; ++l)
    for (int c = 0; c < 45; ++c)
      ASSERT_EQ(written.Page().CellAt(l, c)->CellWidth(), l < 40 && c < 40 ? 20 : 11)
          << l << "," << c;
}

TEST_F(WriteBack, DataRowsThenFooterRowsIntoAPageOfAnotherLength) {
  // Template lines 0 and 1 lead, the data line is 1, the footer starts at line 4.
  table(6, 2);
  for (int l = 0; l < 6; ++l) at(l, 1)->SetCellWidth(60 + l);
  grid.Settings().FooterStartLine = 4;
  grid.CollectColumnWidths(1);
  ASSERT_EQ(grid.CollectedRows(), 4);
  EXPECT_EQ((QList<qint32>{grid.CollectedWidth(0, 1), grid.CollectedWidth(1, 1),
                           grid.CollectedWidth(2, 1), grid.CollectedWidth(3, 1)}),
            (QList<qint32>{60, 61, 64, 65}));
  // A page of 8 lines takes the widths in its first `widthRows` lines only.
  QBuffer page;
  {
    ReportGrid other;
    for (int l = 0; l < 8; ++l) addLine(other.Page(), 2, 30);
    other.UpdateLines();
    page.setData(templateBytes(other.Page()));
  }
  ASSERT_TRUE(page.open(QIODevice::ReadWrite));
  ASSERT_TRUE(grid.SaveColumnWidthsToStream(page, 2).ok());
  ReportPage written;
  ASSERT_TRUE(readTemplate(page.data(), 0, written, &written).ok());
  EXPECT_EQ(describe(written), (QStringList{"100 60", "100 61", "30 30", "30 30", "30 30", "30 30",
                                            "30 30", "30 30"}));
  // An unreadable page changes nothing.
  QBuffer bad;
  bad.setData(QByteArray::fromHex("0000"));
  ASSERT_TRUE(bad.open(QIODevice::ReadWrite));
  EXPECT_EQ(grid.SaveColumnWidthsToStream(bad, 2).status, TemplateStatus::UnknownVersion);
  EXPECT_EQ(bad.data(), QByteArray::fromHex("0000"));
}

}  // namespace

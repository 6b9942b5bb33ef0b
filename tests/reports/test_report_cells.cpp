// Report cells and lines: measuring and placing, painting by pixels (and the same page through
// the printer object's page painter into a PDF file), merging and copying, lines.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "platform/print/QRPrinter.h"
#include "reports/CellText.h"
#include "reports/ReportCell.h"
#include "reports/ReportTemplate.h"
#include "tests/reports/TemplateFixtures.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

// ---------------------------------------------------------------------------------------------
// Measuring and placing.

struct Measured {
  const char *what;
  // The answer is a height in every row but the one for SetCellWidth(3), which answers a width. A
  // row may also make checks of its own before it returns.
  std::function<int(ReportPage &)> run;  // builds a page and answers the height looked at
  int expected;
};

// Each row builds its lines on a fresh page while the injected measurer answers for the text, so
// the sums don't depend on installed fonts. A text without an entry in heights counts 16 here. The
// usual + 4 is a fixed 2 plus a top and a bottom border of 1 each.
TEST(CellMeasuring, FollowsTheFiveStepsWithTheInjectedMeasurer) {
  FixedMeasurer measurer;
  measurer.heights.insert(QStringLiteral("M"), 76);  // a master needing 76 + 4 = 80
  measurer.heights.insert(QStringLiteral("T"), 20);  // a cell needing 24
  MeasurerScope scope(measurer);
  const Measured cases[] = {
      {"an empty cell is one line of 汉 + 2 + 1 + 1",
       [&measurer](ReportPage &page) {
         // Only this measurer gives 汉 a height of 17. An answer of 21 instead of 20 therefore
         // shows that an empty cell is measured by that character.
         FixedMeasurer han;
         han.heights.insert(QStringLiteral("汉"), 17);
         setCellTextMeasurer(&han);
         const int height = addLine(page, 1, 100)->Cell(0)->RequiredCellHeight;
         // han ends with this function, so the outer measurer has to be back in place before the
         // return. The later rows also need its heights for M and T.
         setCellTextMeasurer(&measurer);
         return height;
       },
       17 + 2 + 1 + 1},
      {"a text of one line",
       [](ReportPage &page) {
         TReportCell *cell = addLine(page, 1, 100)->Cell(0);
         cell->SetCellText(QStringLiteral("档案"));
         return cell->RequiredCellHeight;
       },
       16 + 4},
      {"a text ending with CR LF is a line taller",
       [](ReportPage &page) {
         TReportCell *cell = addLine(page, 1, 100)->Cell(0);
         // The closing break opens one more line: 16 for the text, 16 for the empty line after it
         // and 4 around them make 36.
         cell->SetCellText(QStringLiteral("档案\r\n"));
         return cell->RequiredCellHeight;
       },
       16 + 16 + 4},
      {"a single CR LF of two bytes counts",
       [](ReportPage &page) {
         TReportCell *cell = addLine(page, 1, 100)->Cell(0);
         // A text that is nothing but a break isn't treated as an empty cell: it gives 36, not 20.
         cell->SetCellText(QStringLiteral("\r\n"));
         return cell->RequiredCellHeight;
       },
       16 + 16 + 4},
      {"the border widths count",
       [](ReportPage &page) {
         TReportCell *cell = addLine(page, 1, 100)->Cell(0);
         // With borders of 3 and 4 the sum is 16 + 2 + 3 + 4 = 25. The borders replace the two
         // single pixels contained in the + 4 of the other rows.
         cell->SetTopLineWidth(3);
         cell->SetBottomLineWidth(4);
         cell->SetCellText(QStringLiteral("档案"));
         return cell->RequiredCellHeight;
       },
       16 + 2 + 3 + 4},
      {"a cell 10 pixels wide needs Tw + 18 + Bw whatever its text",
       [](ReportPage &page) {
         TReportCell *cell = addLine(page, 1, 10)->Cell(0);
         cell->SetTopLineWidth(2);
         cell->SetBottomLineWidth(3);
         // By its text, M would ask for 76 + 2 + 2 + 3 = 83. The expected 23 shows that the text
         // plays no part at this width.
         cell->SetCellText(QStringLiteral("M"));
         return cell->RequiredCellHeight;
       },
       2 + 18 + 3},
      {"SetCellWidth(3) stores 10",
       [](ReportPage &page) {
         TReportCell *cell = addLine(page, 1, 100)->Cell(0);
         // 10 is the least width a cell stores, and a smaller request is raised to it without
         // failing.
         cell->SetCellWidth(3);
         return cell->CellWidth();
       },
       10},
      {"a master needing 80 over lines of 20 and 24: the lowest slave asks 24 + 36",
       [](ReportPage &page) {
         TReportLine *top = addLine(page, 2, 100);
         TReportLine *bottom = addLine(page, 2, 100);
         top->Cell(0)->SetCellText(QStringLiteral("M"));
         bottom->Cell(1)->SetCellText(QStringLiteral("T"));
         top->Cell(0)->AddSlaveCell(bottom->Cell(0));
         page.UpdateLines();
         EXPECT_EQ(top->Cell(0)->MergedTextHeight, 80);
         EXPECT_EQ(top->GetLineHeight(), 20);
         EXPECT_EQ(bottom->GetLineHeight(), 24 + 36);
         return bottom->Cell(0)->RequiredCellHeight;
       },
       24 + 36},
      {"a master's own height is Tw + 18 + Bw",
       [](ReportPage &page) {
         TReportLine *top = addLine(page, 1, 100);
         TReportLine *bottom = addLine(page, 1, 100);
         // M needs 80 in the merged block, yet the master asks only 1 + 18 + 1 = 20 of its own
         // line. Otherwise the first line would grow for a text that has the whole block to lie
         // in.
         top->Cell(0)->SetCellText(QStringLiteral("M"));
         top->Cell(0)->AddSlaveCell(bottom->Cell(0));
         page.UpdateLines();
         return top->Cell(0)->RequiredCellHeight;
       },
       20},
      {"a slave above the lowest one keeps Tw + 18 + Bw",
       [](ReportPage &page) {
         TReportLine *lines[3] = {addLine(page, 1, 100), addLine(page, 1, 100),
                                  addLine(page, 1, 100)};
         lines[0]->Cell(0)->SetCellText(QStringLiteral("M"));
         lines[0]->Cell(0)->AddSlaveCell(lines[1]->Cell(0));
         lines[0]->Cell(0)->AddSlaveCell(lines[2]->Cell(0));
         page.UpdateLines();
         // The two lines above supply 20 each, so the lowest slave has to bring the other 40. The
         // middle slave gets no share of the shortfall.
         EXPECT_EQ(lines[2]->Cell(0)->RequiredCellHeight, 80 - 40);
         return lines[1]->Cell(0)->RequiredCellHeight;
       },
       20},
  };
  for (const Measured &c : cases) {
    // A new page for each row keeps the lines of one case out of the sums of the next.
    ReportPage page;
    EXPECT_EQ(c.run(page), c.expected) << c.what;
  }
}

// One cell and one master are placed with the same alignment, so that the line height and the
// height of the merged area can be told apart in the shifts.
TEST(CellMeasuring, PlacesTheTextOfACellAndOfAMasterByVerticalAlignment) {
  FixedMeasurer measurer;
  MeasurerScope scope(measurer);
  struct Case {
    int vertAlign;
    int cellShift;    // line of 41 pixels, text of 20: Trunc(21 / 2 + 0.5) = 11
    int masterShift;  // merged area of 61 pixels, text of 20: Trunc(41 / 2 + 0.5) = 21
  };
  // Value 0 places at the top, 1 in the middle and 2 at the bottom, where the shift is all the
  // spare height: 41 - 20 = 21 for the cell and 61 - 20 = 41 for the master. A value beyond these,
  // such as 3, is placed as 0.
  const Case cases[] = {{0, 0, 0}, {1, 11, 21}, {2, 21, 41}, {3, 0, 0}};
  for (const Case &c : cases) {
    ReportPage page;
    TReportLine *first = addLine(page, 2, 100);
    TReportLine *second = addLine(page, 2, 100);
    // Neither drag height is below the 20 the text needs, so the lines come out at exactly 41 and
    // 20 pixels and the merged area at 61.
    first->SetDragHeight(41);
    second->SetDragHeight(20);
    TReportCell *master = first->Cell(0);
    TReportCell *cell = first->Cell(1);
    master->AddSlaveCell(second->Cell(0));
    master->VertAlign = c.vertAlign;
    cell->VertAlign = c.vertAlign;
    page.UpdateLines();
    const int top = page.Settings.TopMargin, left = page.Settings.LeftMargin;
    EXPECT_EQ(cell->CellRect, (ReportRect{left + 100, top, left + 200, top + 41}));
    // The sides are inset by the left margin of 5 plus 1: 100 + 6 = 106 and 200 - 6 = 194. From
    // top + 2 to top + 18 are the 16 pixels of the text, and the shift moves both ends alike.
    EXPECT_EQ(cell->TextRect,
              (ReportRect{left + 106, top + 2 + c.cellShift, left + 194, top + 18 + c.cellShift}))
        << "cell, VertAlign " << c.vertAlign;
    EXPECT_EQ(master->CellRect, (ReportRect{left, top, left + 100, top + 61}));
    // The master's right inset is M, not M + 1.
    EXPECT_EQ(master->TextRect,
              (ReportRect{left + 6, top + 2 + c.masterShift, left + 95, top + 18 + c.masterShift}))
        << "master, VertAlign " << c.vertAlign;
  }
}

// No measurer is injected here, so these heights come from the real text layout. The test depends
// on the other tests having taken their measurers out again.
TEST(CellMeasuring, TheProgramsLayoutMeasuresAt96DotsPerInch) {
  // The real layout: "宋体" of 12 points is one em, 16 pixels, a line.
  TReportLine line;
  line.CreateLine(0, 1, 200);
  TReportCell *cell = line.Cell(0);
  EXPECT_EQ(cell->RequiredCellHeight, 16 + 4) << "an empty cell";
  cell->SetCellText(QStringLiteral("档案管理"));
  EXPECT_EQ(cell->RequiredCellHeight, 20);
  cell->SetCellText(QStringLiteral("档案管理\r\n"));
  EXPECT_EQ(cell->RequiredCellHeight, 36) << "the final line break adds the height of A";
  // A break between two texts gives the same 36 as a closing one: two lines of 16 plus 4.
  cell->SetCellText(QStringLiteral("档案\r\n管理"));
  EXPECT_EQ(cell->RequiredCellHeight, 36);
  // 190 pixels hold eleven characters of 16 pixels: twenty-two break into two lines.
  cell->SetCellText(QString(22, QChar(0x6863)));
  EXPECT_EQ(cell->RequiredCellHeight, 36);
  cell->SetCellText(QStringLiteral("Records of the archives kept in the catalogue, listed"));
  // How many lines the English text wraps into depends on the letter widths of the font in use.
  // The test therefore asks only for whole lines of 16 pixels, and for more than one of them.
  EXPECT_EQ((cell->RequiredCellHeight - 4) % 16, 0);
  EXPECT_GT(cell->RequiredCellHeight, 20) << "words wrap";
  LogFont big = LogFont::defaultCellFont();
  // A negative lfHeight gives the character height itself in pixels, so 32 + 4 = 36 are expected
  // for one line.
  big.lfHeight = -32;
  cell->SetLogFont(big);
  cell->SetCellText(QStringLiteral("档"));
  EXPECT_EQ(cell->RequiredCellHeight, 36);
}

// ---------------------------------------------------------------------------------------------
// Painting.

class CellPainting : public ::testing::Test {
 protected:
  // The measurer is handed over by address and is a member of the fixture. TearDown has to take it
  // out, or the next test would measure through an object that is gone.
  void SetUp() override { setCellTextMeasurer(&measurer); }
  void TearDown() override { setCellTextMeasurer(nullptr); }

  // Paints one cell alone on an image of 300 by 200. With preview true the cell looks as it does
  // on paper; with false the grey guides of the editing view are added. A ground other than white
  // makes a white fill visible.
  QImage paint(const TReportCell *cell, bool preview, QColor ground = Qt::white) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    cell->PaintCell(painter, preview);
    return image;
  }
  // Compares exact colours, so a single faint pixel is enough to answer false.
  static bool isWhite(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
  }
  // A page with its margins at 10, two lines of two cells 50 wide and 30 high.
  void SetUpPage() {
    page.Settings.LeftMargin = 10;
    page.Settings.TopMargin = 10;
    // The empty cells need only 20, so the drag height of 30 decides. The cells then start at 10
    // and 60 across and at 10 and 40 down; the first one covers (10, 10, 60, 40).
    for (int i = 0; i < 2; ++i) addLine(page, 2, 50)->SetDragHeight(30);
    page.UpdateLines();
  }

  FixedMeasurer measurer;
  ReportPage page;
};

TEST_F(CellPainting, ASlaveDrawsNothing) {
  SetUpPage();
  page.CellAt(0, 0)->AddSlaveCell(page.CellAt(1, 0));
  // Gives the slave a fill and two diagonals, which would certainly show if it painted anything.
  // Its default borders are on as well.
  page.CellAt(1, 0)->SetBkColor(0x0000FF);
  page.CellAt(1, 0)->Diagonal = 0x101;
  page.UpdateLines();
  EXPECT_TRUE(isWhite(paint(page.CellAt(1, 0), false)));
  EXPECT_TRUE(isWhite(paint(page.CellAt(1, 0), true)));
  // The master still paints its borders, so the two blank images above come from the cell being a
  // slave and not from the way the test paints.
  EXPECT_FALSE(isWhite(paint(page.CellAt(0, 0), true)));
}

TEST_F(CellPainting, BordersAndGuides) {
  SetUpPage();
  const QRgb black = qRgb(0, 0, 0), grey = qRgb(192, 192, 192), white = qRgb(255, 255, 255);
  for (const auto &line : page.Lines)
    for (const auto &cell : line->Cells) {
      // With its borders on, a cell would draw black over the places where the guides are looked
      // for.
      cell->SetLeftLine(false);
      cell->SetTopLine(false);
      cell->SetRightLine(false);
      cell->SetBottomLine(false);
    }
  struct Case {
    const char *what;
    int line, cell;
    bool preview;
    QRgb left, top, right, bottom;  // at the middle of each edge
  };
  // Cells next to each other share an edge, and its guide is drawn once: by the cell to the left
  // of it or above it. Only the first cell of a line has a left guide, and only the first line has
  // top guides.
  const Case cases[] = {
      {"first cell of the first line: every guide", 0, 0, false, grey, grey, grey, grey},
      {"second cell: no left guide", 0, 1, false, white, grey, grey, grey},
      {"second line: no top guide", 1, 0, false, grey, white, grey, grey},
      {"second cell of the second line", 1, 1, false, white, white, grey, grey},
      {"as printed: no guides", 0, 0, true, white, white, white, white},
  };
  for (const Case &c : cases) {
    const TReportCell *cell = page.CellAt(c.line, c.cell);
    const ReportRect r = cell->CellRect;
    const QImage image = paint(cell, c.preview);
    // The middle of an edge is far from the corners, where the line of a neighbouring edge would
    // be picked up instead.
    const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(image.pixel(r.Left, my), c.left) << c.what << ": left";
    EXPECT_EQ(image.pixel(mx, r.Top), c.top) << c.what << ": top";
    EXPECT_EQ(image.pixel(r.Right, my), c.right) << c.what << ": right";
    EXPECT_EQ(image.pixel(mx, r.Bottom), c.bottom) << c.what << ": bottom";
  }

  // Borders that are on are black with their width, in either view; as printed, only they.
  TReportCell *cell = page.CellAt(1, 1);
  cell->SetLeftLine(true);
  cell->SetBottomLine(true);
  cell->SetBottomLineWidth(3);
  const ReportRect r = cell->CellRect;
  const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  for (bool preview : {false, true}) {
    const QImage image = paint(cell, preview);
    EXPECT_EQ(image.pixel(r.Left, my), black);
    EXPECT_EQ(image.pixel(r.Left - 1, my), white) << "one pixel wide";
    // A border of 3 lies centred on the edge, from Bottom - 1 to Bottom + 1, so it reaches one
    // pixel past the cell's rectangle.
    for (int dy : {-1, 0, 1}) EXPECT_EQ(image.pixel(mx, r.Bottom + dy), black) << dy;
    EXPECT_EQ(image.pixel(mx, r.Bottom + 2), white);
    // The right border is off: the editing view shows a guide there, the printed view nothing. The
    // top stays white in both, as this cell is on the second line.
    EXPECT_EQ(image.pixel(r.Right, my), preview ? white : grey);
    EXPECT_EQ(image.pixel(mx, r.Top), white);
  }
}

TEST_F(CellPainting, FillsOnlyForAColourOtherThanWhite) {
  SetUpPage();
  TReportCell *cell = page.CellAt(0, 0);
  cell->SetLeftLine(false);
  cell->SetTopLine(false);
  cell->SetRightLine(false);
  cell->SetBottomLine(false);
  const ReportRect r = cell->CellRect;
  const QColor ground(100, 100, 100);
  const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  // On a grey ground a white fill would turn this pixel white. The default background leaves the
  // ground as it was.
  EXPECT_EQ(paint(cell, true, ground).pixelColor(mx, my), ground) << "white is no fill";
  cell->SetBkColor(0x00FFFF);  // yellow as 0x00BBGGRR
  const QImage image = paint(cell, true, ground);
  const QColor yellow(255, 255, 0);
  // The fill is (L, T + 1, R + 1, B): from the left edge and below the top edge to the right
  // edge itself, above the bottom edge.
  EXPECT_EQ(image.pixelColor(mx, my), yellow);
  // The rectangle is (10, 10, 60, 40), so the fill is (10, 11, 61, 40) with its right and bottom
  // ends left out. It colours columns 10 to 60 and rows 11 to 39, and the checks sit on both sides
  // of these limits.
  EXPECT_EQ(image.pixelColor(r.Left, r.Top + 1), yellow);
  EXPECT_EQ(image.pixelColor(r.Right, r.Bottom - 1), yellow);
  EXPECT_EQ(image.pixelColor(mx, r.Top), ground);
  EXPECT_EQ(image.pixelColor(mx, r.Bottom), ground);
  EXPECT_EQ(image.pixelColor(r.Right + 1, my), ground);
  EXPECT_EQ(image.pixelColor(r.Left - 1, my), ground);
  // A system colour is painted as the palette's: window background (index 5).
  cell->SetBkColor(0x80000005);
  // The expected colour is taken from cellColor, because the palette may differ between machines.
  // The comparison with the ground then rules out that nothing was filled at all.
  EXPECT_EQ(paint(cell, true, ground).pixelColor(mx, my), cellColor(0x80000005).toRgb());
  EXPECT_NE(paint(cell, true, ground).pixelColor(mx, my), ground);
}

TEST_F(CellPainting, DrawsTheSixDiagonalsBetweenTheirEnds) {
  TReportLine line;
  line.CreateLine(10, 1, 51);
  // Odd sizes put both middles on a half pixel, which shows how the halves are rounded; even sizes
  // would hide it. The line has no control, so its left edge stays at the 10 given to CreateLine.
  line.SetDragHeight(31);
  line.SetLineTop(10);
  line.CalcLineHeight();
  TReportCell *cell = line.Cell(0);
  // With all four borders off, the black pixels in the images can only come from the diagonals.
  for (auto set : {&TReportCell::SetLeftLine, &TReportCell::SetTopLine, &TReportCell::SetRightLine,
                   &TReportCell::SetBottomLine})
    (cell->*set)(false);
  cell->CalcCellRect();
  ASSERT_EQ(cell->CellRect, (ReportRect{10, 10, 61, 41}));
  // mid(10, 61) = Trunc(35.5 + 0.5) = 36 and mid(10, 41) = Trunc(25.5 + 0.5) = 26.
  struct Case {
    quint32 bit;
    QPoint from, to;
  };
  // The low three bits start at the top left corner, the high three at the top right. In each
  // group they run to the opposite corner, to the middle of the opposite side and to the middle of
  // the bottom. The ends at the edges lie one pixel inside the left and top edges and one before
  // the right and bottom ones.
  const Case cases[] = {
      {0x001, {11, 11}, {60, 40}}, {0x002, {11, 11}, {60, 26}}, {0x004, {11, 11}, {36, 40}},
      {0x100, {60, 11}, {11, 40}}, {0x200, {60, 11}, {11, 26}}, {0x400, {60, 11}, {36, 40}},
  };
  for (const Case &c : cases) {
    cell->Diagonal = c.bit;
    const QImage image = paint(cell, true);
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(image.pixel(c.from), black) << std::hex << c.bit << " starts at its corner";
    EXPECT_EQ(image.pixel(c.to), black) << std::hex << c.bit << " reaches its end";
    // The sign of the direction on each axis, so one step leads a pixel past the end. For 0x001 it
    // is (1, 1), and the points looked at are (61, 41) and (10, 10).
    const QPoint step((c.to.x() > c.from.x()) - (c.to.x() < c.from.x()),
                      (c.to.y() > c.from.y()) - (c.to.y() < c.from.y()));
    EXPECT_NE(image.pixel(c.to + step), black) << std::hex << c.bit << " goes no further";
    EXPECT_NE(image.pixel(c.from - step), black) << std::hex << c.bit << " starts no earlier";
    // Half the sum may not be a whole pixel, and a slanted line is drawn in steps, so the pixel
    // just above or below counts too.
    const QPoint mid = (c.from + c.to) / 2;
    EXPECT_TRUE(image.pixel(mid) == black || image.pixel(mid + QPoint(0, 1)) == black ||
                image.pixel(mid - QPoint(0, 1)) == black)
        << std::hex << c.bit << " in between";
  }
  // 0x707 is all six bits together. Both starting corners must be black, so one group doesn't shut
  // out the other.
  cell->Diagonal = 0x707;
  const QImage all = paint(cell, true);
  EXPECT_EQ(all.pixel(11, 11), qRgb(0, 0, 0));
  EXPECT_EQ(all.pixel(60, 11), qRgb(0, 0, 0));
}

TEST_F(CellPainting, DrawsTheTextInItsRectangleAndColour) {
  setCellTextMeasurer(nullptr);  // the real layout, so that the text fits as measured
  SetUpPage();
  TReportCell *cell = page.CellAt(0, 0);
  cell->SetCellText(QStringLiteral("档"));
  cell->SetTextColor(0x0000FF);  // red
  cell->HorzAlign = 1;
  page.UpdateLines();
  const QImage image = paint(cell, true);
  const ReportRect t = cell->TextRect;
  int reds = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // White paper fails on green and blue, and the black borders fail on red, so what passes is
      // the red text. Pale pixels at the edges of the strokes are left out by the limits.
      if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
        ++reds;
        EXPECT_TRUE(x >= t.Left && x < t.Right && y >= t.Top && y < t.Bottom)
            << "ink at " << x << "," << y << " outside the text rectangle";
      }
    }
  // Without this, a cell that drew no text would pass, as the check inside the loop would never
  // run.
  EXPECT_GT(reds, 10);
  // Centred: the ink's middle near the middle of the rectangle.
  int minX = 1000, maxX = -1;
  // The starting values lie outside the image, so the first red pixel replaces both.
  for (int y = t.Top; y < t.Bottom; ++y)
    for (int x = t.Left; x < t.Right; ++x)
      if (image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).green() < 100) {
        minX = qMin(minX, x);
        maxX = qMax(maxX, x);
      }
  // The strokes needn't sit exactly in the middle of the character's own space, hence the 3 pixels
  // allowed.
  EXPECT_NEAR((minX + maxX) / 2.0, (t.Left + t.Right) / 2.0, 3);
}

// A text drawn in a cell only just wide enough for it, as it was measured, stays on one line:
// it shows the same ink as in a wide cell, and the height stays the one measured. A plain cell
// and the master of a merged block (whose text rectangle is one pixel wider) alike.
TEST_F(CellPainting, ATextThatJustFitsIsDrawnOnTheLineItWasMeasuredOn) {
  setCellTextMeasurer(nullptr);  // the real layout
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "master" : "plain cell");
    ReportPage narrow, wide;
    // Both pages are built alike. wide keeps its 200 pixels and serves as the reference picture,
    // while the cell of narrow is reduced below.
    for (ReportPage *p : {&narrow, &wide}) {
      p->Settings.LeftMargin = 10;
      p->Settings.TopMargin = 10;
      for (int i = 0; i < 2; ++i) addLine(*p, 1, 200);
      if (merged) p->CellAt(0, 0)->AddSlaveCell(p->CellAt(1, 0));
      p->CellAt(0, 0)->SetCellText(QStringLiteral("2024-03-05"));
      p->UpdateLines();
    }
    TReportCell *cell = narrow.CellAt(0, 0);
    // A master's RequiredCellHeight covers only its own line and doesn't change when the text
    // wraps, so for a merged block MergedTextHeight has to be watched instead.
    const qint32 oneLine = merged ? cell->MergedTextHeight : cell->RequiredCellHeight;
    // The narrowest width at which the date still measures one line.
    int width = 200;
    while (width > 20) {
      // Tries one pixel less each time and lowers width only if the text still fits on its line.
      // If 90 holds and 89 wraps, the loop ends with width at 90 but the cell at 89.
      cell->SetCellWidth(width - 1);
      narrow.UpdateLines();
      if ((merged ? cell->MergedTextHeight : cell->RequiredCellHeight) != oneLine) break;
      --width;
    }
    // Undoes the last step of the search, which left the cell one pixel too narrow. The slave gets
    // the same width, so that the merged block has one right edge.
    cell->SetCellWidth(width);
    if (merged) narrow.CellAt(1, 0)->SetCellWidth(width);
    narrow.UpdateLines();
    ASSERT_EQ(merged ? cell->MergedTextHeight : cell->RequiredCellHeight, oneLine);
    // Proves that the search really narrowed the cell; at the full 200 pixels the comparison would
    // say nothing.
    ASSERT_LT(width, 150);
    const QImage small = paint(cell, true), large = paint(wide.CellAt(0, 0), true);
    // The ink of the text, left of the narrow cell's right border.
    int ink = 0;
    // Both cells start at the same point and align the text left, so equal ink means equal pixels.
    // The edges are skipped, because the right borders of the two cells lie at different places.
    for (int y = cell->CellRect.Top + 1; y < cell->CellRect.Bottom; ++y)
      for (int x = cell->CellRect.Left + 1; x < cell->CellRect.Right; ++x) {
        if (qGray(large.pixel(x, y)) < 128) ++ink;
        EXPECT_EQ(qGray(small.pixel(x, y)) < 128, qGray(large.pixel(x, y)) < 128)
            << "at " << x << "," << y << " in a cell " << width << " wide";
      }
    // Two blank cells would agree in every pixel, so some ink is required.
    EXPECT_GT(ink, 40);
  }
}

// The page through the printer object's page painter into a PDF shows the same cells: each
// text lies in its cell, scaled from page pixels to the paper.
TEST(CellPrinting, APageReachesAPdfThroughThePagePainter) {
  // The test needs the pdftotext tool to read the file back. Where the shell can't find it, the
  // test is skipped rather than failed.
  if (QProcess::execute("sh", {"-c", "command -v pdftotext >/dev/null"}) != 0)
    GTEST_SKIP() << "pdftotext missing";
  FixedMeasurer measurer;
  MeasurerScope scope(measurer);
  // The page painter below keeps its own share of the page, so the page lives as long as the
  // printer may call for it.
  auto page = std::make_shared<ReportPage>();
  // Text number i belongs to line i / 2 and cell i % 2, which is how the words are traced back to
  // their cells further down. That needs all the texts to differ.
  const QStringList texts = {"Alpha", "档案", "Gamma", "名称", "Omega", "目录"};
  for (int l = 0; l < 3; ++l) {
    TReportLine *line = addLine(*page, 2, 200);
    line->SetDragHeight(40);
    for (int c = 0; c < 2; ++c) line->Cell(c)->SetCellText(texts[l * 2 + c]);
  }
  page->UpdateLines();
  // The rectangles have been worked out by UpdateLines, so the fixed heights are no longer needed
  // when the page is painted.
  setCellTextMeasurer(nullptr);

  TQRPrinter printer;
  printer.SetPagePainter(1, [page](QPainter &painter, const QRectF &target, int) {
    // Moving comes before scaling, since the corner of target is in the painter's units. After
    // scaling, the offset would be shrunk or stretched along with the page.
    painter.translate(target.topLeft());
    painter.scale(target.width() / page->Settings.PageWidth,
                  target.height() / page->Settings.PageHeight);
    for (const auto &line : page->Lines)
      for (const auto &cell : line->Cells) cell->PaintCell(painter, true);
  });
  QTemporaryDir dir;
  const QString pdf = dir.filePath("page.pdf");
  ASSERT_TRUE(printer.PrintToPdf(pdf));

  QProcess pdftotext;
  // With -bbox the tool lists every word with its box, and the dash sends the result to standard
  // output.
  pdftotext.start("pdftotext", {"-bbox", pdf, "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
  static const QRegularExpression pageSize(R"re(<page width="([\d.]+)" height="([\d.]+)")re");
  const auto size = pageSize.match(html);
  ASSERT_TRUE(size.hasMatch()) << html.toStdString();
  // Page pixels are converted by the paper size the tool itself reports, so the test holds for
  // whatever paper the printer object has chosen.
  const double sx = size.captured(1).toDouble() / page->Settings.PageWidth;
  const double sy = size.captured(2).toDouble() / page->Settings.PageHeight;
  static const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  QStringList seen;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    // Some faces map a character and its radical form to one glyph.
    const QString text = m.captured(5).normalized(QString::NormalizationForm_KC);
    seen << text;
    const qsizetype index = texts.indexOf(text);
    // A word that isn't among the texts gives -1, and the test must stop before that is used to
    // look up a cell.
    ASSERT_GE(index, 0) << text.toStdString();
    const ReportRect r = page->CellAt(int(index / 2), int(index % 2))->CellRect;
    // The word's box has to lie within the cell's scaled rectangle, with 1 unit of slack sideways
    // and 2 up and down.
    EXPECT_GE(m.captured(1).toDouble(), r.Left * sx - 1) << text.toStdString();
    EXPECT_LE(m.captured(3).toDouble(), r.Right * sx + 1) << text.toStdString();
    EXPECT_GE(m.captured(2).toDouble(), r.Top * sy - 2) << text.toStdString();
    EXPECT_LE(m.captured(4).toDouble(), r.Bottom * sy + 2) << text.toStdString();
  }
  // The order in which the tool lists the words isn't under test, so both lists are sorted.
  // Comparing them whole also finds a text that is lacking or appears twice.
  seen.sort();
  QStringList expected = texts;
  expected.sort();
  EXPECT_EQ(seen, expected);
}

// ---------------------------------------------------------------------------------------------
// Merging and copying.

class CellMerging : public ::testing::Test {
 protected:
  void SetUp() override {
    setCellTextMeasurer(&measurer);
    for (int i = 0; i < 3; ++i) addLine(page, 2, 100);
    master = page.CellAt(0, 0);
    master->SetCellText(QStringLiteral("甲"));
    page.CellAt(1, 0)->SetCellText(QStringLiteral("乙"));
    master->AddSlaveCell(page.CellAt(1, 0));
    page.UpdateLines();
  }
  void TearDown() override { setCellTextMeasurer(nullptr); }

  FixedMeasurer measurer;
  ReportPage page;
  TReportCell *master = nullptr;
};

TEST_F(CellMerging, AMergeAppendsTheSlavesTextAndClearsIt) {
  // The slave's text goes behind the master's own, in the order of merging.
  EXPECT_EQ(master->CellText(), QStringLiteral("甲乙"));
  EXPECT_EQ(page.CellAt(1, 0)->CellText(), QString());
  EXPECT_EQ(page.CellAt(1, 0)->OwnerCell(), master);
  EXPECT_EQ(master->SlaveCells(), QList<TReportCell *>{page.CellAt(1, 0)});
  // Merging it again, or nothing, changes nothing.
  master->AddSlaveCell(page.CellAt(1, 0));
  master->AddSlaveCell(nullptr);
  EXPECT_EQ(master->SlaveCount(), 1);
  EXPECT_EQ(master->CellText(), QStringLiteral("甲乙"));
}

TEST_F(CellMerging, AMasterMergedUnderAnotherBringsItsSlaves) {
  TReportCell *upper = page.CellAt(0, 1);
  TReportCell *lower = page.CellAt(1, 1);
  TReportCell *lowest = page.CellAt(2, 1);
  lower->AddSlaveCell(lowest);
  // lower is already a master here. Merges stay one level deep: its slave is handed on to upper,
  // behind lower itself, and lower is left with none.
  upper->AddSlaveCell(lower);
  EXPECT_EQ(upper->SlaveCells(), (QList<TReportCell *>{lower, lowest}));
  EXPECT_EQ(lowest->OwnerCell(), upper);
  EXPECT_EQ(lower->SlaveCount(), 0);
  EXPECT_TRUE(mergeProblem(page).isEmpty());
}

TEST_F(CellMerging, ACellMergedUnderASecondMasterLeavesTheFirst) {
  TReportCell *cell = page.CellAt(2, 0);
  master->AddSlaveCell(cell);
  // A cell has one owner at most, so the new merge must also strike it from the first master's
  // list. Otherwise two blocks would claim the same cell.
  page.CellAt(0, 1)->AddSlaveCell(cell);
  EXPECT_EQ(cell->OwnerCell(), page.CellAt(0, 1));
  EXPECT_EQ(master->SlaveCells(), QList<TReportCell *>{page.CellAt(1, 0)});
  EXPECT_EQ(page.CellAt(0, 1)->SlaveCells(), QList<TReportCell *>{cell});
}

TEST_F(CellMerging, CopyingALineBelowTheBlockExtendsItAtItsEnd) {
  TReportLine *copy = page.AppendLine(std::make_unique<TReportLine>());
  // The source line's first cell is a slave, so its copy joins the same master, here at the end of
  // the list. Its second cell is plain and so is its copy. Only the source's make-up is taken
  // over: the line keeps the page as its control.
  copy->CopyLine(page.Line(1), false);
  EXPECT_EQ(copy->OwnerControl, &page);
  EXPECT_EQ(copy->DragHeight, 0);
  EXPECT_EQ(copy->NeededLineHeight, 20);
  ASSERT_EQ(copy->CellCount(), 2);
  EXPECT_EQ(master->SlaveCells(), (QList<TReportCell *>{page.CellAt(1, 0), copy->Cell(0)}));
  EXPECT_EQ(copy->Cell(0)->OwnerCell(), master);
  EXPECT_EQ(copy->Cell(1)->OwnerCell(), nullptr);
  EXPECT_EQ(copy->Cell(0)->OwnerLine(), copy);
}

TEST_F(CellMerging, CopyingALineWithTheJoinFlagPutsTheNewSlaveBeforeTheSource) {
  auto inserted = std::make_unique<TReportLine>();
  // The copy is made before the line is in the page, and joins the block just ahead of its source.
  inserted->CopyLine(page.Line(1), true);
  // Taken before the move below, which leaves inserted empty.
  TReportLine *copy = inserted.get();
  page.Lines.insert(page.Lines.begin() + 1, std::move(inserted));
  // After the insertion the source line has moved from index 1 to 2, so the slaves again run from
  // top to bottom.
  EXPECT_EQ(master->SlaveCells(), (QList<TReportCell *>{copy->Cell(0), page.CellAt(2, 0)}));
  EXPECT_EQ(copy->Cell(0)->OwnerCell(), master);
  page.UpdateLines();
  EXPECT_TRUE(mergeProblem(page).isEmpty());
  EXPECT_EQ(master->CellRect.Bottom, page.Line(2)->LineRect.Bottom) << "the block grew";
}

TEST_F(CellMerging, CopyCellTakesTheLooksButNotTheContent) {
  TReportCell *source = page.CellAt(0, 1);
  source->SetCellText(QStringLiteral("文"));
  source->SetCellDispFormt(QStringLiteral("0.0"));
  source->CellBitmap = smallPicture();
  source->HasBitmap = true;
  source->SetTopLineWidth(3);
  source->SetRightLine(false);
  source->Diagonal = 0x400;
  source->SetTextColor(0x123456);
  source->SetBkColor(0x654321);
  source->HorzAlign = 2;
  source->VertAlign = 0;
  source->CellLeftMargin = 7;
  source->MinCellHeight = 3;
  LogFont font = LogFont::defaultCellFont();
  font.lfWeight = 700;
  source->SetLogFont(font);
  TReportCell copy;
  // A rectangle that isn't empty, so that the check further down shows CopyCell clearing it and
  // not just leaving it untouched.
  copy.CellRect = {1, 2, 3, 4};
  // The source is in no merge, so the copy must end up without an owner cell; it must not take
  // over the source's line either.
  copy.CopyCell(source, false);
  EXPECT_EQ(copy.CellLeft(), source->CellLeft());
  EXPECT_EQ(copy.CellWidth(), source->CellWidth());
  EXPECT_EQ(copy.CellIndex, source->CellIndex);
  EXPECT_EQ(copy.CellLeftMargin, 7);
  EXPECT_EQ(copy.MinCellHeight, 3);
  EXPECT_EQ(copy.RequiredCellHeight, source->RequiredCellHeight);
  EXPECT_EQ(copy.TopLineWidth(), 3);
  EXPECT_FALSE(copy.RightLine());
  EXPECT_EQ(copy.Diagonal, 0x400u);
  EXPECT_EQ(copy.TextColor(), 0x123456u);
  EXPECT_EQ(copy.BkColor(), 0x654321u);
  EXPECT_EQ(copy.HorzAlign, 2);
  EXPECT_EQ(copy.VertAlign, 0);
  EXPECT_EQ(copy.GetLogFont(), font);
  EXPECT_EQ(copy.CellRect, ReportRect());
  EXPECT_EQ(copy.TextRect, ReportRect());
  EXPECT_TRUE(copy.CellText().isEmpty());
  EXPECT_TRUE(copy.CellDispFormt().isEmpty());
  EXPECT_FALSE(copy.HasBitmap);
  EXPECT_TRUE(copy.CellBitmap.isNull());
  EXPECT_EQ(copy.OwnerLine(), nullptr);
  EXPECT_EQ(copy.OwnerCell(), nullptr);
}

TEST_F(CellMerging, ReleasedSlavesBecomePlainCells) {
  master->AddSlaveCell(page.CellAt(2, 0));
  master->RemoveSlaveCell(page.CellAt(2, 0));
  EXPECT_EQ(page.CellAt(2, 0)->OwnerCell(), nullptr);
  EXPECT_EQ(master->SlaveCount(), 1);
  // Releasing gives no text back: the slave lost its own when it was merged and is now measured as
  // empty, 16 + 4 = 20.
  master->RemoveAllSlaveCells();
  EXPECT_EQ(master->SlaveCount(), 0);
  EXPECT_EQ(page.CellAt(1, 0)->OwnerCell(), nullptr);
  EXPECT_EQ(page.CellAt(1, 0)->RequiredCellHeight, 20) << "measured as a plain empty cell";
  EXPECT_EQ(master->CellText(), QStringLiteral("甲乙")) << "the master keeps the text";
}

TEST_F(CellMerging, AFreedCellLeavesItsMerge) {
  // Erasing the line destroys its cells, and the master must then forget the slave, or its list
  // would point to a cell that is gone.
  page.Lines.erase(page.Lines.begin() + 1);  // the slave's line goes
  EXPECT_EQ(master->SlaveCount(), 0);
  master->AddSlaveCell(page.CellAt(1, 0));
  page.Lines.erase(page.Lines.begin());  // now the master's
  EXPECT_EQ(page.CellAt(0, 0)->OwnerCell(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lines.

TEST(ReportLines, CreateCalcAndRectangle) {
  FixedMeasurer measurer;
  MeasurerScope scope(measurer);
  TReportLine line;
  // The six widths of 107 add up to 642, one pixel less than the 643 asked for; the rounding isn't
  // made up in the last cell.
  line.CreateLine(77, 6, 643);
  ASSERT_EQ(line.CellCount(), 6);
  for (int d = 0; d < 6; ++d) {
    EXPECT_EQ(line.Cell(d)->CellWidth(), 107) << "Trunc(643 / 6 + 0.5)";
    EXPECT_EQ(line.Cell(d)->CellLeft(), 77 + 107 * d);
    EXPECT_EQ(line.Cell(d)->CellIndex, d);
    EXPECT_EQ(line.Cell(d)->OwnerLine(), &line);
  }
  TReportLine thin;
  thin.CreateLine(0, 3, 100);
  EXPECT_EQ(thin.Cell(2)->CellWidth(), 33);
  // A request for no cells leaves the line as it was, so the three from before are still there.
  thin.CreateLine(0, 0, 100);  // no cells, no division by nought
  EXPECT_EQ(thin.CellCount(), 3);

  // Without a control the first cell stays where it is; each next one follows.
  line.Cell(2)->SetCellWidth(50);
  line.Cell(0)->SetCellText(QStringLiteral("档\r\n"));
  line.CalcLineHeight();
  EXPECT_EQ(line.NeededLineHeight, 36);
  EXPECT_EQ(line.Cell(0)->CellLeft(), 77);
  EXPECT_EQ(line.Cell(3)->CellLeft(), 77 + 107 + 107 + 50);
  // The height is the larger of the drag height and the needed one: 30 gives way to 36, while 50
  // wins over it.
  line.SetDragHeight(30);
  EXPECT_EQ(line.GetLineHeight(), 36);
  line.SetDragHeight(50);
  EXPECT_EQ(line.GetLineHeight(), 50);
  line.SetLineTop(100);
  // Five cells of 107 and the one of 50 make 585, so the line ends at 77 + 585 = 662. Its bottom
  // is 100 + 50 = 150.
  EXPECT_EQ(line.GetLineRect(), (ReportRect{77, 100, 77 + 107 * 5 + 50, 150}));
  EXPECT_EQ(line.LineRect, line.GetLineRect());

  // A line of a control starts at the control's left margin.
  ReportPage page;
  page.Settings.LeftMargin = 30;
  line.OwnerControl = &page;
  // The new owner takes effect when the line is calculated again: the cells move from 77 to 30,
  // and the second follows at 30 + 107 = 137.
  line.CalcLineHeight();
  EXPECT_EQ(line.Cell(0)->CellLeft(), 30);
  EXPECT_EQ(line.Cell(1)->CellLeft(), 137);
}

TEST(ReportLines, APageThatMovesTakesItsLinesAlong) {
  FixedMeasurer measurer;
  MeasurerScope scope(measurer);
  ReportPage page;
  // The lines come from a temporary page and must be pointed at their new one, or they would read
  // their margin from a page that no longer exists. The changed margin shows which page they ask.
  page = oneCellPage();
  page.Settings.LeftMargin = 40;
  page.UpdateLines();
  EXPECT_EQ(page.Line(0)->OwnerControl, &page);
  EXPECT_EQ(page.CellAt(0, 0)->CellLeft(), 40);
  ReportPage moved(std::move(page));
  moved.Settings.LeftMargin = 50;
  moved.UpdateLines();
  EXPECT_EQ(moved.Line(0)->OwnerControl, &moved);
  EXPECT_EQ(moved.CellAt(0, 0)->CellLeft(), 50);
  // Lines held by another control stay with it.
  ReportPage control;
  // A move repoints only the lines that belonged to the page being moved. This one has been given
  // to another control and must keep it.
  moved.Line(0)->OwnerControl = &control;
  ReportPage again(std::move(moved));
  EXPECT_EQ(again.Line(0)->OwnerControl, &control);
}

TEST(ReportLines, ANewCellHasTheDefaults) {
  const TReportCell cell;
  EXPECT_EQ(cell.CellLeftMargin, 5);
  EXPECT_TRUE(cell.LeftLine() && cell.TopLine() && cell.RightLine() && cell.BottomLine());
  // Only the sum of the four widths is checked; one pixel for each border gives 4.
  EXPECT_EQ(
      cell.LeftLineWidth() + cell.TopLineWidth() + cell.RightLineWidth() + cell.BottomLineWidth(),
      4);
  EXPECT_EQ(cell.Diagonal, 0u);
  EXPECT_EQ(cell.TextColor(), 0u);
  // White, which PaintCell treats as no fill.
  EXPECT_EQ(cell.BkColor(), 0xFFFFFFu);
  EXPECT_EQ(cell.HorzAlign, 0);
  EXPECT_EQ(cell.VertAlign, 1);
  EXPECT_EQ(cell.CellIndex, -1);
  // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; the minus sign marks a character
  // height.
  EXPECT_EQ(cell.GetLogFont().lfHeight, -16);
  EXPECT_EQ(cell.GetLogFont().lfCharSet, 1);
  EXPECT_EQ(cell.GetLogFont().FaceName(), QStringLiteral("宋体"));
  // In the stored font record the face name starts at byte 28, after five numbers of four bytes
  // and eight single bytes.
  EXPECT_EQ(cell.GetLogFont().toBytes().mid(28, 6), QByteArray::fromHex("cbcecce50000"));
  // A cell that belongs to no line answers 0 to these questions, so they can be asked before it is
  // placed.
  EXPECT_EQ(cell.NeededHeight(), 0) << "no line";
  EXPECT_EQ(cell.GetCellTop(), 0);
  EXPECT_EQ(cell.GetCellHeight(), 0);
}

}  // namespace

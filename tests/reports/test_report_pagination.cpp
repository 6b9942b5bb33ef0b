// Page building over a template with room for exactly 10 rows beside its header and page
// footer: rows and page breaks, the page footer and the report footer, page texts, row
// numbers, filler rows, a template without data line, the messages of a page without rows,
// and every stored page read back as the grid control reads it.
#include <QBuffer>
#include <functional>

#include "reports/ReportControl.h"
#include "reports/ReportRunTime.h"
#include "tests/reports/RunTimeFixtures.h"
#include "tests/support/SessionTest.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

// Fixture of the page building tests. load() gives the run time a template and bind() registers
// numbered rows under the name M; a test then runs Paginate() twice. With false it counts the
// pages and stores none; with true and that count it fills PageStreams(), which is how a page text
// can show the total. The fixed measurer keeps the row heights predictable, and the pixel sums in
// these tests rest on that.
class PaginationTest : public qz::test::SessionTest {
 protected:
  PaginationTest() : scope(measurer) {}

  // Page 260 high, margins 10 and 10; a header line and a page footer line of 20 pixels leave
  // 200 pixels: 10 rows. The report footer adds a total line, `totalDrag` pixels when dragged.
  void load(int totalDrag = 0) {
    TemplateBuilder builder;
    builder.line({"<PAGENUM/>", "<PAGENUM->", "<PAGENUM>"})
        .line({"<序号>", "[编号]", "[金额]"})
        .line({"页计", "<SUMPAGE(3)>"})
        .line({"合计", "<SUM(3)>"}, totalDrag);
    rt.PrintFields = numberedFields();
    // A failed ASSERT leaves just this helper, so the calling test would still go on to its next
    // statement.
    ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  }
  void bind(int records) {
    // `data` keeps the ownership and the run time gets a plain pointer, so the dataset has to stay
    // in `data` while passes run over it.
    data = numberedRows(records);
    data->Open();
    rt.AddDataset("M", data.get());
  }

  // Declared before `scope`, which is built on it: members are constructed in this order and
  // destroyed in reverse, so the measurer is still there when the scope ends.
  FixedMeasurer measurer;
  MeasurerScope scope;
  TReportRunTime rt;
  std::unique_ptr<qz::test::MemoryDataSet> data;
};

// The rows of a page as their numbers, and how the page ends.
struct PageShape {
  // `last` also serves the report footer: its expected total runs from 1 to the `last` of the
  // final page.
  int first = 0, last = 0;  // row numbers; 0 for none
  int blanks = 0;           // blank filler rows after them
  // Kept as text, since a page without records shows an empty sum and not 0.
  QString pageSum;          // the page footer's sum
  bool reportFooter = false;
};

// One row of the table. The number of entries in `pages` is also the page count that both passes
// have to agree on.
struct Case {
  const char *what;
  int records;
  int totalDrag;
  bool addSpace;
  QList<PageShape> pages;
};

// Builds the texts a page must show, top to bottom: header, data rows, blank rows, page footer
// and, where the shape has one, the report footer. Cells are joined by a bar, in the form
// lineTexts() returns.
QStringList expectedLines(const PageShape &shape, int page, int pages) {
  QStringList lines{QStringLiteral("第 %1/%2 页|第 %2-%1 页|第 %1 页").arg(page).arg(pages)};
  // The test for n > 0 makes a shape of {0, 0} give no rows; without it the loop would add a row
  // numbered 0. The three cells repeat the number because the row number, 编号 and 金额 are equal in
  // these records.
  for (int n = shape.first; n > 0 && n <= shape.last; ++n)
    lines << QStringLiteral("%1|%1|%1").arg(n);
  for (int i = 0; i < shape.blanks; ++i) lines << "||";
  lines << "页计|" + shape.pageSum;
  if (shape.reportFooter) {
    double total = 0;
    // Starts at 1 and not at the page's first row, because SUM covers the whole report: with 25
    // records the last page shows 325 beside its page sum of 115. Without records this gives 0,
    // while the page sum stays empty.
    for (int n = 1; n <= shape.last; ++n) total += n;
    lines << "合计|" + QString::number(total);
  }
  return lines;
}

TEST_F(PaginationTest, RowsPageBreaksAndFootersAsATable) {
  // With 20 pixels a line, the 200 pixels hold 9 rows and the total line exactly. 10 records would
  // need 220, so the 10th moves on. A total line of 130 pixels under 5 rows would need 230; moving
  // row 25 alone is enough, as page 4 then takes 20 + 130. AddSpace fills up to the same limit: 5
  // rows, 4 blank ones and the total line make 10 lines, and an empty dataset gives 9 blank ones
  // and the total.
  const Case cases[] = {
      {"25 records: pages of 10, 10 and 5",
       25,
       0,
       false,
       {{1, 10, 0, "55", false}, {11, 20, 0, "155", false}, {21, 25, 0, "115", true}}},
      {"a report footer that does not fit moves row 25 alone to page 4",
       25,
       130,
       false,
       {{1, 10, 0, "55", false},
        {11, 20, 0, "155", false},
        {21, 24, 0, "90", false},
        {25, 25, 0, "25", true}}},
      {"9 records and the report footer fill one page", 9, 0, false, {{1, 9, 0, "45", true}}},
      {"with 10 the report footer takes the 10th to page 2",
       10,
       0,
       false,
       {{1, 9, 0, "45", false}, {10, 10, 0, "10", true}}},
      {"11 records: the 11th opens page 2",
       11,
       0,
       false,
       {{1, 10, 0, "55", false}, {11, 11, 0, "11", true}}},
      {"AddSpace fills the last page with blank rows",
       25,
       0,
       true,
       {{1, 10, 0, "55", false}, {11, 20, 0, "155", false}, {21, 25, 4, "115", true}}},
      {"AddSpace on an empty dataset: one page of blank rows", 0, 0, true, {{0, 0, 9, "", true}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // One run time serves the whole table, so its registry is emptied before bind() replaces, and
    // thereby destroys, the dataset of the previous case.
    rt.EmptyRegistry();
    load(c.totalDrag);
    bind(c.records);
    rt.AddSpace = c.addSpace;
    const int count = rt.Paginate(false, 0);
    EXPECT_TRUE(rt.PageStreams().isEmpty()) << "the counting pass writes no page";
    // Stops the test on a wrong count, since the loop below uses the count as the limit for
    // indexing c.pages.
    ASSERT_EQ(count, c.pages.size());
    EXPECT_EQ(rt.Paginate(true, count), 1) << "the index of the data line";
    ASSERT_EQ(rt.PageStreams().size(), count);
    for (int p = 0; p < count; ++p) {
      SCOPED_TRACE(p + 1);
      const ReportPage page = storedPage(rt, p + 1);
      ASSERT_GT(page.LineCount(), 0) << "every stored page reads back";
      EXPECT_EQ(lineTexts(page), expectedLines(c.pages[p], p + 1, count));
      const PageShape &shape = c.pages[p];
      // A shape without rows has first = 0 and must count 0 rows, where the plain subtraction
      // would give 1. The page footer's index follows from the sum: {21, 25, 4} gives 5 + 4 = 9
      // rows at indexes 1 to 9 under the header, so the footer starts at 10.
      const int rows = (shape.first ? shape.last - shape.first + 1 : 0) + shape.blanks;
      EXPECT_EQ(page.Settings.FooterStartLine, 1 + rows);
      // Laid out from the top margin down.
      EXPECT_EQ(page.Line(0)->LineTop(), 10);
      EXPECT_EQ(page.Line(1)->LineTop(), 30);
    }
  }
  responder().verifyAllUsed();
}

TEST_F(PaginationTest, StoredPagesAreTemplatesOfTheNewestVersionWithTheTemplatesSettings) {
  load();
  bind(12);
  TReportRunTime &r = rt;
  buildBothPasses(r);
  ASSERT_EQ(r.PageStreams().size(), 2);
  for (const QByteArray &stream : r.PageStreams()) {
    const DecodedTemplate decoded = decodeTemplate(stream);
    EXPECT_EQ(decoded.mark, 0xAA57);
    EXPECT_EQ(decoded.pageWidth, 400);
    EXPECT_EQ(decoded.pageHeight, 260);
    // The decoder has to stop exactly at the end of the stream, so nothing may trail the last
    // field.
    EXPECT_EQ(decoded.end, stream.size());
    for (const DecodedLine &line : decoded.lines)
      for (const DecodedCell &cell : line.cells) EXPECT_TRUE(cell.format.isEmpty());
    ReportPage page;
    EXPECT_TRUE(readTemplate(stream, 0, page).ok());
  }
}

// The message comes up inside Paginate(), so its answer is queued before each pass. AddSpace is
// left alone here; the table above sets it and gets a page of blank rows from an empty dataset
// instead.
TEST_F(PaginationTest, AnEmptyDatasetShowsNoRecordsOnceInEachPass) {
  load();
  bind(0);
  responder().answer("没有数据记录", qz::mrOk);
  EXPECT_EQ(rt.Paginate(false, 0), 0);
  // The returned 0 does not tell why there are no pages, as a row that is too tall gives 0 as
  // well; the outcome tells the two apart.
  EXPECT_EQ(rt.LastPassOutcome(), TReportRunTime::PassOutcome::NoData);
  responder().answer("没有数据记录", qz::mrOk);
  rt.Paginate(true, 0);
  EXPECT_TRUE(rt.PageStreams().isEmpty());
  responder().verifyAllUsed();
  EXPECT_EQ(responder().messages().first().title, "提示信息");
  EXPECT_EQ(responder().messages().first().icon, qz::MessageIcon::Warning);
}

// No fields and no dataset are set up. The whole template still makes one page, on which SUM shows
// 0 and SUMPAGE stays empty.
TEST_F(PaginationTest, ATemplateWithoutADataLineIsOnePageOfAllItsLines) {
  TemplateBuilder builder;
  builder.line({"标题", "<PAGENUM/>"}).line({"<SUM(1)>", "<SUMPAGE(1)>"}).line({"尾"});
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  ASSERT_EQ(rt.Paginate(false, 0), 1);
  EXPECT_EQ(rt.Paginate(true, 1), 0);
  ASSERT_EQ(rt.PageStreams().size(), 1);
  const ReportPage page = storedPage(rt, 1);
  EXPECT_EQ(lineTexts(page), (QStringList{"标题|第 1/1 页", "0|", "尾"}));
  // Equal to the number of lines, one past the last index, so no line of this page counts as page
  // footer.
  EXPECT_EQ(page.Settings.FooterStartLine, 3);
}

TEST_F(PaginationTest, RowNumbersStartAtOneInEveryPass) {
  load();
  bind(12);
  // The second round runs on the same run time. A counter carried over from an earlier pass over
  // the 12 records would open page 1 with row 13 instead of 1.
  for (int run = 0; run < 2; ++run) {
    buildBothPasses(rt);
    EXPECT_EQ(lineTexts(storedPage(rt, 1)).value(1), "1|1|1");
    EXPECT_EQ(lineTexts(storedPage(rt, 2)).value(1), "11|11|11");
  }
  // The dataset is left on its last record.
  EXPECT_EQ(data->FieldByName("NO")->AsInteger(), 12);
}

TEST_F(PaginationTest, AHeaderAndPageFooterThatOverrunThePageFailThePass) {
  TemplateBuilder builder;
  // 150 and 100 pixels make 250, more than the 240 that the margins leave, so there is no room
  // even before a row is placed.
  builder.line({"头"}, 150).line({"[编号]"}).line({"尾"}, 100);
  rt.PrintFields = numberedFields();
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  bind(3);
  EXPECT_THROW(rt.Paginate(false, 0), Exception);
  EXPECT_TRUE(rt.PageLines().Lines.empty());
}

TEST_F(PaginationTest, ARowTallerThanThePageEndsThePassOnce) {
  // The first record's number needs 300 pixels.
  measurer.heights.insert(QStringLiteral("1"), 300);
  load();
  bind(25);
  responder().answer("数据行高度超过页面，不能形成报表", qz::mrOk);
  EXPECT_EQ(rt.Paginate(false, 0), 0);
  EXPECT_EQ(rt.LastPassOutcome(), TReportRunTime::PassOutcome::RowTooTall);
  responder().verifyAllUsed();
}

TEST_F(PaginationTest, FillerRowsOfNoHeightEndTheFilling) {
  // Borders of negative widths, as a damaged file may hold them, make the data line 0 high.
  TemplateBuilder builder;
  builder.line({"[编号]"});
  TReportCell *cell = builder.page().CellAt(0, 0);
  cell->SetTopLineWidth(-9);
  cell->SetBottomLineWidth(-9);
  builder.page().UpdateLines();
  // Makes sure of the premise: filling a page with rows of height 0 would never use up the space
  // left, which is the situation this test needs.
  ASSERT_EQ(builder.page().Line(0)->GetLineHeight(), 0);
  rt.PrintFields = numberedFields();
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  rt.AddSpace = true;
  bind(0);
  responder().answer("没有数据记录", qz::mrOk);
  EXPECT_EQ(rt.Paginate(false, 0), 0);
  // 30 rows of 20 pixels would need 600 and several pages; at height 0 they fit on one.
  bind(30);
  EXPECT_EQ(rt.Paginate(false, 0), 1);
  responder().verifyAllUsed();
}

TEST_F(PaginationTest, MergedCellsOfTheDataLineRepeatWithEveryRow) {
  // A header cell merged over the header's second line, and a data line below.
  TemplateBuilder builder;
  builder.line({"合", "x"}).line({"并", "y"}).line({"[编号]", "[名称]"});
  ReportPage &page = builder.page();
  // The upper cell becomes the owner and the lower one its slave. The stored page shows the owner
  // with both texts, 合并, and the slave empty. UpdateLines() follows the change, before the
  // template is turned into bytes.
  page.CellAt(0, 0)->AddSlaveCell(page.CellAt(1, 0));
  page.UpdateLines();
  rt.PrintFields = numberedFields();
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  bind(3);
  ASSERT_EQ(buildBothPasses(rt), 1);
  const ReportPage stored = storedPage(rt, 1);
  ASSERT_EQ(stored.LineCount(), 5);
  EXPECT_EQ(stored.CellAt(0, 0)->SlaveCount(), 1);
  EXPECT_EQ(stored.CellAt(1, 0)->OwnerCell(), stored.CellAt(0, 0));
  EXPECT_EQ(lineTexts(stored), (QStringList{"合并|x", "|y", "1|档案1", "2|档案2", "3|档案3"}));
}

// Every page the run time stores reads into the grid control, and the control holds the same
// cells as the run time reads back for printing: texts, places, looks, pictures and merges.
TEST_F(PaginationTest, EveryStoredPageReadsIntoTheGridControlWithTheSameCells) {
  // Two header lines and the page footer leave 180 of the 240 pixels, 9 rows a page. 23 records
  // therefore make pages of 9, 9 and 5, the last with the total line.
  TemplateBuilder builder;
  builder.line({"<PAGENUM/>", "目录", "x"})
      .line({"", "y", "z"})
      .line({"<序号>", "[名称]", "[金额]"})
      .format(2, "0.00")
      .line({"页计", "<SUMPAGE(3)>"})
      .line({"合计", "<SUM(3)>"});
  ReportPage &page = builder.page();
  page.CellAt(0, 1)->AddSlaveCell(page.CellAt(1, 1));
  // The looks are spread over different cells, so that one lost or misplaced by either reader
  // shows in the comparison below.
  page.CellAt(0, 2)->SetBkColor(0x00FFFF);
  page.CellAt(0, 2)->Diagonal = 0x101;
  page.CellAt(1, 2)->SetRightLine(false);
  page.CellAt(1, 0)->CellBitmap = smallPicture();
  page.CellAt(1, 0)->HasBitmap = true;
  page.CellAt(2, 1)->HorzAlign = 1;
  page.CellAt(2, 2)->SetTextColor(0x0000FF);
  page.UpdateLines();
  rt.PrintFields = numberedFields();
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  bind(23);
  ASSERT_EQ(buildBothPasses(rt), 3);
  TReportControl control;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(QString("page %1").arg(n).toStdString());
    // A copy that lives as long as the buffer, because QBuffer works on the array it is pointed
    // at.
    QByteArray bytes = rt.PageStreams()[n - 1];
    QBuffer stream(&bytes);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    ASSERT_TRUE(control.LoadFromStream(stream, 0));
    // Page numbers count from 1 here, while PageStreams() is indexed from 0. `read` below refers
    // to the run time's own page, which this call fills.
    rt.LoadPage(n);
    const ReportPage &read = rt.PageLines();
    EXPECT_EQ(control.Settings(), read.Settings);
    EXPECT_EQ(control.PageWidth(), 400);
    ASSERT_EQ(int(control.Lines().size()), read.LineCount());
    for (int l = 0; l < read.LineCount(); ++l) {
      const TReportLine *a = control.Lines()[size_t(l)].get();
      const TReportLine *b = read.Line(l);
      EXPECT_EQ(a->LineTop(), b->LineTop()) << "line " << l;
      EXPECT_EQ(a->GetLineHeight(), b->GetLineHeight()) << "line " << l;
      ASSERT_EQ(a->CellCount(), b->CellCount()) << "line " << l;
      for (int c = 0; c < b->CellCount(); ++c) {
        const TReportCell *x = a->Cell(c);
        const TReportCell *y = b->Cell(c);
        const std::string at = "line " + std::to_string(l) + " cell " + std::to_string(c);
        EXPECT_EQ(x->CellText(), y->CellText()) << at;
        EXPECT_EQ(x->CellRect, y->CellRect) << at;
        EXPECT_EQ(x->TextRect, y->TextRect) << at;
        EXPECT_EQ(x->RequiredCellHeight, y->RequiredCellHeight) << at;
        EXPECT_EQ(x->RightLine(), y->RightLine()) << at;
        EXPECT_EQ(x->BkColor(), y->BkColor()) << at;
        EXPECT_EQ(x->TextColor(), y->TextColor()) << at;
        EXPECT_EQ(x->Diagonal, y->Diagonal) << at;
        EXPECT_EQ(x->HorzAlign, y->HorzAlign) << at;
        EXPECT_EQ(x->HasBitmap, y->HasBitmap) << at;
        EXPECT_EQ(x->CellBitmap, y->CellBitmap) << at;
        EXPECT_EQ(x->GetLogFont(), y->GetLogFont()) << at;
        EXPECT_EQ(x->SlaveCount(), y->SlaveCount()) << at;
        // Compares whether there is an owner and not which one: the two sides hold separate cell
        // objects, so their pointers differ even for the same merge.
        EXPECT_EQ(x->OwnerCell() != nullptr, y->OwnerCell() != nullptr) << at;
      }
    }
    // What the pages show: the first data row's number, the sums.
    const QStringList texts = lineTexts(read);
    EXPECT_EQ(texts.first(), QString("第 %1/3 页|目录y|x").arg(n));
    // Index 2 is the first data row, below the two header lines: 1, 10 and 19 on the three pages.
    EXPECT_EQ(texts[2].section('|', 0, 0), QString::number((n - 1) * 9 + 1));
  }
  // After the loop the control still holds page 3, and the merge must link the control's own
  // cells.
  EXPECT_TRUE(control.Lines()[1]->Cell(0)->HasBitmap) << "the picture came along";
  EXPECT_EQ(control.Lines()[1]->Cell(1)->OwnerCell(), control.Lines()[0]->Cell(1));
}

}  // namespace

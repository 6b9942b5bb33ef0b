// Totals and page sums: their expressions, formats, messages and limits (a data line of 45
// cells and terms beyond the sums kept; also run under AddressSanitizer), a total in the header,
// and values read from data that look like template texts.
#include "reports/ReportRunTime.h"
#include "tests/reports/RunTimeFixtures.h"
#include "tests/support/SessionTest.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

// NO = i, AMOUNT = 10 × i, QTY = i.
std::unique_ptr<qz::test::MemoryDataSet> amounts(int n) {
  // The value types follow the columns declared below: a 64-bit integer for NO, doubles for the
  // other two.
  QList<QVariantList> rows;
  for (int i = 1; i <= n; ++i) rows << QVariantList{qlonglong(i), 10.0 * i, double(i)};
  return rowsOf({{"NO", TFieldType::ftInteger, 0, {}, {}},
                 {"AMOUNT", TFieldType::ftFloat, 0, {}, {}},
                 {"QTY", TFieldType::ftFloat, 0, {}, {}}},
                rows);
}

class SumsTest : public qz::test::SessionTest {
 protected:
  SumsTest() : scope(measurer) {
    rt.PrintFields = {{"NO", "编号", "M", true, true},
                      {"AMOUNT", "金额", "M", true, true},
                      {"QTY", "数量", "M", true, true}};
  }
  // May be called repeatedly in one test. Replacing data frees the previous dataset, so the
  // registry is emptied before the new one is added under the same name.
  void bind(int records) {
    data = amounts(records);
    data->Open();
    rt.EmptyRegistry();
    rt.AddDataset("M", data.get());
  }
  FixedMeasurer measurer;
  MeasurerScope scope;
  TReportRunTime rt;
  std::unique_ptr<qz::test::MemoryDataSet> data;
};

// The messages are listed in the order in which they must appear, and printed is the text of the
// page's last line, the one holding the sum.
struct SumCase {
  const char *typed;
  const char *format;
  QStringList messages;
  const char *printed;
};

TEST_F(SumsTest, ExpressionsFormatsAndMessagesAsATable) {
  const QString allSyntax = "统计时发生错误，请检查`SumAll()设置是否正确";
  const QString pageSyntax = "统计时发生错误，请检查`Sumpage()设置是否正确";
  const QString allZero = "模板中`SumAll()括号内参数不应为零";
  const QString pageZero = "模板中`Sumpage()括号内参数不应为零";
  // Three records: column 2 sums to 60, column 3 to 6.
  const SumCase cases[] = {
      {"<SUM(2-3)>", "", {}, "54"},
      {"<SUMPAGE(2-3)>", "", {}, "54"},
      {"<sum(3+2-3)>", "", {}, "60"},
      {"<SUM( 2 + 3 )>", "", {}, "66"},
      {"<SUM(3-3)>", "", {}, "0"},
      {"<SUMPAGE(3-3)>", "", {}, ""},
      {"<SUM(3-3)>", "0.00", {}, "0"},
      {"<SUM(2)>", "0,.00", {}, "60.00"},
      {"<SUM(2)>", "大写金额", {}, "陆拾元整"},
      {"<SUMPAGE(2)>", "大写金额", {}, "陆拾元整"},
      {"<SUM(0+2)>", "", {allZero}, "60"},
      {"<SUMPAGE(0+2)>", "", {pageZero}, "60"},
      {"<SUM(0+0)>", "", {allZero, allZero}, "0"},
      {"<SUM(2>", "", {allSyntax}, "0"},
      {"<SUMPAGE(2>", "", {pageSyntax}, ""},
      {"<SUM(2a)>", "", {allSyntax}, "0"},
      {"<SUM(2+)>", "", {allSyntax}, "0"},
      {"<SUMPAGE(x)>", "", {pageSyntax}, ""},
      {"<SUM(0+x)>", "", {allZero, allSyntax}, "0"},
      // Terms outside 1 to 41 count nothing.
      {"<SUM(50)>", "", {}, "0"},
      {"<SUM(2+99999999999)>", "", {}, "60"},
  };
  for (const SumCase &c : cases) {
    SCOPED_TRACE(c.typed);
    TemplateBuilder builder;
    builder.line({"[编号]", "[金额]", "[数量]"}).line({QString::fromUtf8(c.typed)});
    builder.format(0, QString::fromUtf8(c.format));
    ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
    // One run time serves all cases, so each build must start its totals from zero; otherwise the
    // second case would already print doubled sums.
    bind(3);
    // Messages come when the page is written: once, in the storing pass.
    for (const QString &m : c.messages) responder().answer(m, qz::mrOk);
    ASSERT_EQ(buildBothPasses(rt), 1);
    responder().verifyAllUsed();
    EXPECT_EQ(lineTexts(storedPage(rt, 1)).last(), QString::fromUtf8(c.printed));
  }
}

TEST_F(SumsTest, ATotalInTheHeaderShowsTheRunningTotalUpToEachPage) {
  TemplateBuilder builder;
  // The header stands above the rows it adds up, so its texts can be settled only when the page is
  // full. Page one ends with the SUMPAGE line, while the last page ends with that line and the SUM
  // line after it.
  builder.line({"<SUM(2)>", "<SUMPAGE(2)>"})
      .line({"[编号]", "[金额]"})
      .line({"<SUMPAGE(2-1)>"})
      .line({"<SUM(2-1)>"});
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  bind(25);
  ASSERT_EQ(buildBothPasses(rt), 3);
  const QList<QStringList> pages = allPageTexts(rt);
  // Rows 1-10, 11-20, 21-25; column 2 is 10 × the row, column 1 the row.
  EXPECT_EQ(pages[0].first(), "550|550");
  // Rows 11 to 20 add up to 155, so the page sum is 1550 and the running total 550 + 1550 = 2100.
  EXPECT_EQ(pages[1].first(), "2100|1550");
  EXPECT_EQ(pages[2].first(), "3250|1150");
  EXPECT_EQ(pages[0].last(), "495");
  // The last page has 1150 - 115 = 1035, and the whole report 3250 - 325 = 2925.
  EXPECT_EQ(pages[2].mid(pages[2].size() - 2), (QStringList{"1035", "2925"}));
}

TEST_F(SumsTest, ADataLineOfMoreCellsThanSumsKeepsItsSumsWithin41) {
  QStringList cells{"[编号]"};
  while (cells.size() < 45) cells << "[金额]";
  TemplateBuilder builder(3000);
  builder.line(cells, 0, 20).line({"<SUM(40)>", "<SUM(41)>", "<SUM(45)>", "<SUM(50)>"});
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  bind(3);
  ASSERT_EQ(buildBothPasses(rt), 1);
  // Columns 40 and 41 hold amounts of 10 + 20 + 30. Column 45 is printed in the data line but has
  // no sum of its own, so it counts as 0, just like column 50, which does not exist.
  EXPECT_EQ(lineTexts(storedPage(rt, 1)).last(), "60|60|0|0");
  // The array counts from zero: index 40 is column 41, and index 0 is column 1 with 1 + 2 + 3 = 6.
  EXPECT_EQ(rt.RunningTotals()[40], 60);
  EXPECT_EQ(rt.RunningTotals()[0], 6);
}

TEST_F(SumsTest, ValuesReadFromDataThatLookLikeTemplateTextsPrintAsTheyAre) {
  const QStringList values{"<某>", "[x]", "{y}", "`PAGENUM", "`SUM(1)", "<单位名称>"};
  QList<QVariantList> rows;
  for (const QString &v : values) rows << QVariantList{v};
  data = rowsOf({{"NAME", TFieldType::ftString, 20, {}, {}}}, rows);
  data->Open();
  rt.AddDataset("M", data.get());
  rt.PrintFields = {{"NAME", "名称", "M", true, true}};
  TemplateBuilder builder(400, 600);
  builder.line({"[名称]"});
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  ASSERT_EQ(buildBothPasses(rt), 1);
  EXPECT_EQ(lineTexts(storedPage(rt, 1)), values);
  // One of the values is the company name placeholder. Had the data passed through the rewriting
  // of typed texts, the flag would now be set.
  EXPECT_FALSE(rt.HasCompanyName());
}

TEST(SumExpressions, TermsAndTheirColumns) {
  SumArray sums{};
  // Each column holds its own number, so a result shows which columns were read: 1-41+2 gives -38.
  for (int i = 0; i < SumPositions; ++i) sums[size_t(i)] = i + 1;
  struct Row {
    const char *text;
    bool complete;
    double value;
    int problems;
  };
  const Row rows[] = {
      {"`SUM(1)", true, 1, 0},        {"`SUM(41)", true, 41, 0},  {"`SUM(42)", true, 0, 0},
      {"`SUM(1-41+2)", true, -38, 0}, {"`SUM(0)", true, 0, 1},    {"`SUM(-1)", false, 0, 1},
      {"`SUM(1", false, 0, 1},        {"`SUM()", false, 0, 1},    {"`SUM(\t3 )", true, 3, 0},
      {"`SUM(1.5)", false, 0, 1},     {"`SUM(0001)", true, 1, 0}, {"`SUM(１)", false, 0, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    // Evaluation starts at position 5, just behind the five characters `SUM( and at the first
    // term. A leading sign, a decimal point and a full-width digit are not accepted as part of a
    // term, while leading zeros and blanks are.
    const SumEvaluation e = evaluateSum(QString::fromUtf8(r.text), 5, sums);
    EXPECT_EQ(e.complete, r.complete);
    // An incomplete expression has no value to compare; only its problem count is checked.
    if (e.complete) {
      EXPECT_EQ(e.value, r.value);
    }
    EXPECT_EQ(e.problems.size(), r.problems);
  }
}

}  // namespace

// Printing the stored pages into PDF files, read back by pdfinfo, pdftotext and pdftoppm: the
// pages on the template's paper (a paper of its own printed upright), the page range of the
// print dialog and its cancel, the job title, the messages of a print that cannot be made
// (no printer, a missing field, a row taller than the page, no records) and what they leave,
// the preview's hand-over, and where pictures are drawn.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "reports/ReportRunTime.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/reports/RunTimeFixtures.h"
#include "tests/support/SessionTest.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;
using qz::test::FakePrinters;
using qz::test::PrinterServiceScope;

// A tool that does not start, or does not finish within 60 seconds, gives an empty string, just
// like one that prints nothing. The exit code is not looked at, so callers notice a failure by the
// texts that are missing.
QString run(const QString &program, const QStringList &arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A value that pdfinfo does not report keeps its default. The -1 cannot be mistaken for a real
// page count, so a PDF that was never written fails the page checks.
struct PdfInfo {
  int pages = -1;
  QSizeF sizeMm;
  QString title;
};

PdfInfo pdfInfo(const QString &file) {
  const QString out = run("pdfinfo", {file});
  PdfInfo info;
  static const QRegularExpression pages(R"(Pages:\s+(\d+))");
  static const QRegularExpression size(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)");
  static const QRegularExpression title(R"(Title:\s+(.*)\n)");
  if (const auto m = pages.match(out); m.hasMatch()) info.pages = m.captured(1).toInt();
  // pdfinfo gives points, 72 to the inch: 842 pts × 25.4 / 72 is 297.04 mm.
  if (const auto m = size.match(out); m.hasMatch())
    info.sizeMm = {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
  if (const auto m = title.match(out); m.hasMatch()) info.title = m.captured(1).trimmed();
  return info;
}

// The page is counted in the PDF file, from 1, and not in the report: after printing the range 2
// to 3, page 1 of the file holds page 2 of the report.
QString pdfText(const QString &file, int page) {
  QString text =
      run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), file, "-"});
  // The CJK face draws 页 and the radical ⻚ with one glyph, which the reader names by the
  // radical.
  return text.replace(QChar(0x2EDA), QStringLiteral("页"));
}

// The thresholds forgive small colour shifts from rendering, while an edge pixel blended half from
// red and half from white passes neither test.
bool isRed(const QColor &c) { return c.red() > 240 && c.green() < 16 && c.blue() < 16; }
bool isWhite(const QColor &c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }

class PrintingTest : public qz::test::SessionTest {
 public:
  // The scope is built from measurer, so measurer must stay declared before it: members are
  // constructed in the order of their declaration.
  PrintingTest() : scope(measurer) {}
  void SetUp() override {
    SessionTest::SetUp();
    pdf = QDir(tempPath()).filePath("report.pdf");
    service.pdfFile = pdf;
    service.outputFolder = tempPath();
    // The fake service is put in place before the run time object is made, and TearDown takes the
    // two away in the reverse order.
    printers = std::make_unique<PrinterServiceScope>(service);
    rt = std::make_unique<TReportRunTime>(&holder);
    rt->PrintFields = numberedFields();
    // Binds the name M to the dataset "Query". Print fields refer to their dataset by M, as the
    // missing-field case below shows.
    rt->SetData = {"SetDataSet(M,Query);"};
  }
  void TearDown() override {
    rt.reset();
    printers.reset();
    SessionTest::TearDown();
  }
  // The template of room for 10 rows; `records` rows in the owner's dataset "Query".
  void load(int records) {
    TemplateBuilder builder;
    builder.line({"<PAGENUM/>", "<PAGENUM->"}, 0, 120)
        .line({"<序号>", "[编号]", "[名称]"}, 0, 120)
        .line({"页计", "<SUMPAGE(2)>"}, 0, 120)
        .line({"合计", "<SUM(2)>"}, 0, 120);
    load(records, builder);
  }
  void load(int records, const TemplateBuilder &builder) {
    // A failed ASSERT in a helper leaves the helper alone: no rows are made, and the calling test
    // carries on.
    ASSERT_TRUE(rt->LoadFromStream(builder.bytes(), 0));
    // On a repeated load the new rows are made first and the old dataset is destroyed afterwards,
    // by the assignment.
    data = numberedRows(records, &holder);
  }

  FixedMeasurer measurer;
  MeasurerScope scope;
  FakePrinters service;
  std::unique_ptr<PrinterServiceScope> printers;
  // Declared before data and rt, which are both given its address, so that it is destroyed after
  // them.
  QObject holder;
  std::unique_ptr<qz::test::MemoryDataSet> data;
  std::unique_ptr<TReportRunTime> rt;
  QString pdf;
};

TEST_F(PrintingTest, EveryPageOnTheTemplatesPaperWithItsTitleAndTexts) {
  TemplateBuilder builder;
  builder.line({"<PAGENUM/>", "<PAGENUM->", "<单位名称>"}, 0, 120)
      .line({"<序号>", "[编号]", "[名称]"}, 0, 120)
      .line({"页计", "<SUMPAGE(2)>"}, 0, 120)
      .line({"合计", "<SUM(2)>"}, 0, 120)
      .paper(9, 2, 2970, 2100);
  load(25, builder);
  rt->SetVarValue("单位名称", "档案馆");
  rt->ReportTitle = "档案目录";
  ASSERT_TRUE(rt->Print(true));
  const PdfInfo info = pdfInfo(pdf);
  // 25 rows at 10 to a page fill two pages and leave 5 rows for the third.
  EXPECT_EQ(info.pages, 3);
  EXPECT_NEAR(info.sizeMm.width(), 297, 0.5);
  EXPECT_NEAR(info.sizeMm.height(), 210, 0.5);
  EXPECT_EQ(info.title, "档案目录");
  const QString first = pdfText(pdf, 1);
  // With 3 pages, <PAGENUM/> gives the page and then the total, and <PAGENUM-> the total and then
  // the page.
  EXPECT_TRUE(first.contains("第 1/3 页")) << first.toStdString();
  EXPECT_TRUE(first.contains("第 3-1 页"));
  EXPECT_TRUE(first.contains("档案馆"));
  EXPECT_TRUE(first.contains("档案10"));
  EXPECT_FALSE(first.contains("档案11"));
  // The numbers 1 to 25 add up to 325. The page sum of this page is 21 + 22 + 23 + 24 + 25 = 115,
  // so the text must come from the grand total.
  EXPECT_TRUE(pdfText(pdf, 3).contains("325"));
  // The registry is emptied after printing; the pages stay until the next pass.
  EXPECT_TRUE(rt->Datasets().isEmpty());
  EXPECT_EQ(rt->PageStreams().size(), 3);
  EXPECT_TRUE(rt->PageLines().Lines.empty()) << "the printed page's lines are freed";

  // A second print runs the SetData lines again and numbers from 1.
  QFile::remove(pdf);
  ASSERT_TRUE(rt->Print(true));
  // The first file was removed, so this count comes from the second print.
  EXPECT_EQ(pdfInfo(pdf).pages, 3);
  // Index 0 is the heading line and index 1 the first row. A running number carried over from the
  // first print would show 26 here.
  EXPECT_EQ(lineTexts(storedPage(*rt, 1)).value(1), "1|1|档案1");
  EXPECT_EQ(lineTexts(storedPage(*rt, 2)).value(1), "11|11|档案11");
}

TEST_F(PrintingTest, APaperOfItsOwnPrintsUprightInTheSizeWorkedOutFromThePage) {
  TemplateBuilder builder(600, 900);
  // The paper's own 1000 × 1000 is not what gets printed: the size expected below follows from the
  // 600 × 900 page.
  builder.line({"[名称]"}).paper(256, 2, 1000, 1000);
  load(3, builder);
  ASSERT_TRUE(rt->Print(true));
  const PdfInfo info = pdfInfo(pdf);
  EXPECT_EQ(info.pages, 1);
  // 600 / 3.6095238 × 10 = 1662.3 and 900 / 3.49158249158 × 10 = 2577.6 tenths of a millimetre.
  EXPECT_NEAR(info.sizeMm.width(), 166.2, 0.3);
  EXPECT_NEAR(info.sizeMm.height(), 257.8, 0.3);
  // No ReportTitle was set, so the job gets the default title.
  EXPECT_EQ(info.title, "未命名报表");
  const UserPaper paper = userPaperOf(600, 900);
  // The sizes are rounded to the nearest tenth of a millimetre: 1662.3 goes down to 1662, and
  // 2577.6 goes up to 2578.
  EXPECT_EQ(paper.width, 1662);
  EXPECT_EQ(paper.length, 2578);
  TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
  EXPECT_EQ(mode->dmPaperSize, 256);
  // The template asked for orientation 2; for this paper the print has set 1.
  EXPECT_EQ(mode->dmOrientation, 1);
}

TEST_F(PrintingTest, ThePrintDialogsPageRangeAndItsCancel) {
  load(25);
  // The answer has to be registered before Print, which opens the dialog and waits for it.
  responder().onDialog([this](QDialog &dialog) {
    auto *print = qobject_cast<QPrintDialog *>(&dialog);
    // ASSERT_NE cannot be used in a lambda that returns a value, so a wrong dialog is reported
    // here and then cancelled by hand.
    EXPECT_NE(print, nullptr);
    if (!print) return int(QDialog::Rejected);
    EXPECT_EQ(print->minPage(), 1);
    // The upper limit is the page count, so the pages must have been counted before the dialog
    // opens.
    EXPECT_EQ(print->maxPage(), 3);
    EXPECT_TRUE(print->testOption(QAbstractPrintDialog::PrintPageRange));
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(pdf);
    // The from and to pages count when the print range is set to PageRange.
    print->printer()->setPrintRange(QPrinter::PageRange);
    print->printer()->setFromTo(2, 3);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(rt->Print(false));
  EXPECT_EQ(pdfInfo(pdf).pages, 2);
  // The pages keep their report numbers and the full total, although the file holds two of the
  // three.
  EXPECT_TRUE(pdfText(pdf, 1).contains("第 2/3 页"));

  QFile::remove(pdf);
  responder().onDialog([](QDialog &) { return int(QDialog::Rejected); });
  EXPECT_FALSE(rt->Print(false));
  EXPECT_FALSE(QFile::exists(pdf));
  // A cancelled print empties the registry just as a finished one does.
  EXPECT_TRUE(rt->Datasets().isEmpty());
  responder().verifyAllUsed();
}

TEST_F(PrintingTest, PrintsThatCannotBeMadeSayWhyAndWriteNothing) {
  struct Case {
    const char *what;
    std::function<void(PrintingTest &)> setUp;
    // One entry for each time a message is shown, in order; the case without records meets the
    // same text twice.
    QStringList messages;
    QString title;
  };
  const QString buildError = "形成报表时发生错误，请检查各项参数与模板设置等是否正确";
  const QString tooTall = "数据行高度超过页面，不能形成报表";
  const Case cases[] = {
      {"no printer at all",
       [](PrintingTest &t) {
         t.service.pdfPrinter = false;
         t.load(5);
       },
       {"未安装打印机"},
       "警告"},
      {"a missing field",
       [](PrintingTest &t) {
         t.rt->PrintFields = {{"NONE", "名称", "M", true, true}};
         t.load(5);
       },
       {buildError},
       "提示信息"},
      {"a row taller than the page on the first page",
       [](PrintingTest &t) {
         // Gives the row with this text a height of 300, more than the page can take.
         t.measurer.heights.insert("档案1", 300);
         t.load(25);
       },
       {tooTall},
       "提示信息"},
      {"a row taller than the page on the last of three pages",
       [](PrintingTest &t) {
         // Row 25 is on the third page, so two pages are already built when the print fails; the
         // checks below expect neither a file nor stored pages.
         t.measurer.heights.insert("档案25", 300);
         t.load(25);
       },
       {tooTall},
       "提示信息"},
      {"header and page footer overrunning the page",
       [](PrintingTest &t) {
         TemplateBuilder builder;
         // This overrun is reported with the general build message and not with the one for a tall
         // row.
         builder.line({"头"}, 200).line({"[名称]"}).line({"尾"}, 60);
         t.load(5, builder);
       },
       {buildError},
       "提示信息"},
      {"no records",
       [](PrintingTest &t) { t.load(0); },
       {"没有数据记录", "没有数据记录"},
       "提示信息"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so what an earlier case changed is put back first. Assigning in
    // place keeps the object that the printer scope was built from, but also clears pdfFile, which
    // must be set again.
    service = FakePrinters();
    service.pdfFile = pdf;
    measurer.heights.clear();
    rt->PrintFields = numberedFields();
    c.setUp(*this);
    // The answers are queued before Print, because the messages come up while it runs.
    for (const QString &m : c.messages) responder().answer(m, qz::mrOk);
    EXPECT_FALSE(rt->Print(true));
    responder().verifyAllUsed();
    EXPECT_EQ(responder().messages().last().title, c.title);
    EXPECT_EQ(responder().messages().last().icon, qz::MessageIcon::Warning);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(rt->PageStreams().isEmpty());
    EXPECT_TRUE(rt->Datasets().isEmpty()) << "the registry is emptied";
  }
}

// Records what the preview window is given.
class RecordingWindows : public TReportRunTimeWindows {
 public:
  QStringList calls;
  int pagesShown = 0;
  bool previewingWhileShown = false;
  int marginResult = 0;
  void ShowProgress(TReportRunTime &) override { calls << "progress"; }
  void CloseProgress(TReportRunTime &) override { calls << "close progress"; }
  void ShowPreview(TReportRunTime &rt, bool previewMode) override {
    calls << (previewMode ? "preview mode" : "preview");
    // Taken before the print below, so it shows what the preview was handed.
    pagesShown = int(rt.PageStreams().size());
    previewingWhileShown = rt.Previewing();
    // Printing from the preview keeps the registry for the preview.
    rt.Print(true);
    calls << QString::number(rt.Datasets().size());
  }
  void PagesRebuilt(TReportRunTime &rt) override {
    calls << "rebuilt " + QString::number(rt.PageStreams().size());
  }
  int ShowMarginDialog(TReportRunTime &, const QString &file) override {
    calls << "margins " + QFileInfo(file).fileName();
    return marginResult;
  }
};

TEST_F(PrintingTest, APreviewStoresThePagesUnderTheProgressWindowAndHandsThemOver) {
  RecordingWindows windows;
  // The pointer is static and windows is a local object, so it must be set back to nullptr before
  // the test ends.
  TReportRunTime::SetWindows(&windows);
  load(25);
  rt->PrintPreview(true);
  TReportRunTime::SetWindows(nullptr);
  // The final "1" is the registry size after the print made inside the preview: the dataset M is
  // still registered, whereas a print outside a preview leaves none.
  EXPECT_EQ(windows.calls, (QStringList{"progress", "close progress", "preview mode", "1"}));
  EXPECT_EQ(windows.pagesShown, 3);
  EXPECT_TRUE(windows.previewingWhileShown);
  EXPECT_FALSE(rt->Previewing());
  EXPECT_TRUE(rt->PageStreams().isEmpty()) << "freed after the preview closed";
  EXPECT_TRUE(rt->Datasets().isEmpty());
  // This file was written by the print made from inside ShowPreview.
  EXPECT_EQ(pdfInfo(pdf).pages, 3);
}

TEST_F(PrintingTest, PrintSetupFromThePreviewRebuildsThePagesOnlyWhenTheDialogRewroteTheFile) {
  RecordingWindows windows;
  TReportRunTime::SetWindows(&windows);
  TemplateBuilder builder;
  builder.line({"<序号>", "[名称]"});
  const QString file = QDir(tempPath()).filePath("t7");
  // The template is saved to a file instead of going through load(), since the margin dialog is
  // handed a file name.
  saveTemplateFile(file, builder.page());
  rt->SetReportFile(file);
  data = numberedRows(25, &holder);
  // Neither Print nor PrintPreview is called in this test, so the SetData lines are handed over
  // directly.
  rt->SetSetData(rt->SetData);
  // marginResult is still 0, so the dialog is shown but nothing is rebuilt; with 1 the progress
  // window and the rebuild follow.
  EXPECT_FALSE(rt->RefreshAfterPrintSetup());
  windows.marginResult = 1;
  EXPECT_TRUE(rt->RefreshAfterPrintSetup());
  TReportRunTime::SetWindows(nullptr);
  EXPECT_EQ(windows.calls,
            (QStringList{"margins t7", "margins t7", "progress", "close progress", "rebuilt 3"}));
}

TEST_F(PrintingTest, PicturesAreCentredInTheirCellsOnThePrintedPage) {
  TemplateBuilder builder(600, 900);
  builder.line({"", "[名称]"}).paper(256, 1, 0, 0);
  QImage red(20, 10, QImage::Format_RGB32);
  red.fill(Qt::red);
  TReportCell *cell = builder.page().CellAt(0, 0);
  cell->CellBitmap = red;
  cell->HasBitmap = true;
  // Loading takes the builder's bytes, so the picture must be in the cell by now.
  load(1, builder);
  ASSERT_TRUE(rt->Print(true));
  const QString png = QDir(tempPath()).filePath("page");
  run("pdftoppm", {"-r", "144", "-png", "-singlefile", pdf, png});
  // With -singlefile, pdftoppm adds the extension but no page number to the name.
  QImage page(png + ".png");
  ASSERT_FALSE(page.isNull());
  // The cell spans 20..80 across and 10..30 down; the picture starts 20 across and 3 down.
  auto at = [&page](double x, double y) {
    return page.pixelColor(int(x / 600 * page.width()), int(y / 900 * page.height()));
  };
  // The 20 × 10 picture covers 40..60 across and 13..23 down. The red points are its middle and
  // two opposite corners, 1.5 inside the edges; the white ones lie 3 outside. Centred fully
  // downwards it would start at 15, and the point at 14.5 would be white.
  EXPECT_TRUE(isRed(at(50, 18)));
  EXPECT_TRUE(isRed(at(41.5, 14.5)));
  EXPECT_TRUE(isRed(at(58.5, 21.5)));
  EXPECT_TRUE(isWhite(at(37, 18)));
  EXPECT_TRUE(isWhite(at(63, 18)));
  EXPECT_TRUE(isWhite(at(50, 26)));
}

TEST(PicturePlacement, CentredAcrossAtMostThreeDownAndNeverOutsideTheCell) {
  struct Row {
    const char *what;
    QSize picture;
    // The edges in the order left, top, right, bottom, not a width and height.
    ReportRect expected;
  };
  const ReportRect cell{100, 200, 160, 220};  // 60 × 20
  // Across, the difference is not simply halved: 6 gives 4 on the left and 2 on the right, and the
  // right edge is 158 in the first three rows (102 + 56, 104 + 54, 103 + 55). Down, half is
  // rounded downwards and capped: 5 gives 2, 6 gives 3, and 18 still gives 3.
  const Row rows[] = {
      {"a width difference of 4: 2 across", {56, 20}, {102, 200, 158, 220}},
      {"a width difference of 6: 4 across", {54, 20}, {104, 200, 158, 220}},
      {"a width difference of 5: 3 across", {55, 20}, {103, 200, 158, 220}},
      {"a height difference of 5: 2 down", {60, 15}, {100, 202, 160, 217}},
      {"a height difference of 6: 3 down", {60, 14}, {100, 203, 160, 217}},
      {"a large height difference: never more than 3", {60, 2}, {100, 203, 160, 205}},
      {"a larger picture is squeezed into the cell", {90, 40}, {100, 200, 160, 220}},
      {"a wider picture starts at the cell's left", {70, 10}, {100, 203, 160, 213}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(pictureRect(cell, r.picture), r.expected);
  }
}

}  // namespace

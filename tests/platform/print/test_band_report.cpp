// Band reports: pages cut by height and by the line setting, the bands of each page, system
// data, the dataset's row kept; the pages painted, printed into a PDF file and shown in the
// preview control.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QScrollBar>

#include "platform/print/QRPreview.h"
#include "platform/print/QuickRep.h"
#include "platform/core/Clock.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/QzTest.h"

namespace {

using qz::test::MemoryDataSet;
using qz::test::QzTest;

QStringList texts(const TQRPrinter &printer, int page) {
  QStringList out;
  for (const TQRPageItem &item : printer.Page(page).Items)
    if (item.kind == TQRPageItem::TextItem) out << item.Text;
  return out;
}

class BandReport : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    data.fill(80);
    data.Open();
    report.DataSet = &data;
    report.ReportTitle = "名单";
    TQRBand *title = report.AddBand(rbTitle, 12);
    title->AddSysData(QRectF(0, 0, 180, 10), qrsReportTitle, "标题:");
    TQRBand *header = report.AddBand(rbPageHeader, 8);
    header->AddSysData(QRectF(0, 0, 90, 6), qrsDate, "打印日期:");
    header->AddLine(0, 7, 180);
    TQRBand *detail = report.AddBand(rbDetail, 6);
    detail->AddSysData(QRectF(0, 0, 20, 6), qrsDetailNo);
    detail->AddDBText(QRectF(20, 0, 60, 6), "NAME");
    TQRBand *footer = report.AddBand(rbPageFooter, 8);
    pageLabel = footer->AddLabel(QRectF(0, 1, 60, 6), QString());
    report.OnStartPage = [this](TQuickRep &r) {
      starts << r.PageNumber();
      pageLabel->Caption = QString("第%1页").arg(r.PageNumber());
    };
  }

  MemoryDataSet data;
  TQuickRep report;
  TQRLabel *pageLabel = nullptr;
  QList<int> starts;
};

TEST_F(BandReport, PagesAreCutByHeightAndByTheLineSetting) {
  struct Case {
    int linesPerPage;
    QList<int> rowsOnPages;
  };
  // A4 with 12 mm margins, less the footer (8), ends the rows at 277 mm; they start at 32 mm on
  // the first page (title 12, page header 8): 40 rows there; the 40 left fit on the second.
  const QList<Case> cases = {{0, {40, 40}}, {35, {35, 35, 10}}, {80, {40, 40}}, {39, {39, 39, 2}}};
  for (const Case &c : cases) {
    starts.clear();
    report.LinesPerPage = c.linesPerPage;
    report.Prepare();
    const std::shared_ptr<TQRPrinter> printer = report.QRPrinter();
    ASSERT_EQ(printer->PageCount(), c.rowsOnPages.size()) << c.linesPerPage;
    int number = 0;
    for (int page = 1; page <= printer->PageCount(); ++page) {
      const QStringList t = texts(*printer, page);
      // Detail rows: their running number and the name, numbers running on over the pages.
      QStringList names = t.filter(QRegularExpression("^n\\d+$"));
      EXPECT_EQ(names.size(), c.rowsOnPages[page - 1]) << c.linesPerPage << " page " << page;
      EXPECT_EQ(names.value(0), QString("n%1").arg(number + 1));
      EXPECT_TRUE(t.contains(QString::number(number + 1)));
      number += int(names.size());
      EXPECT_EQ(t.contains("标题:名单"), page == 1);
      EXPECT_TRUE(t.contains("打印日期:2024-03-05"));
      EXPECT_TRUE(t.contains(QString("第%1页").arg(page)));
    }
    EXPECT_EQ(report.RecordNumber(), 80);
    EXPECT_EQ(starts.size(), printer->PageCount());
  }
}

TEST_F(BandReport, TheFooterStandsAtTheBottomAndTheSummaryAfterTheLastRow) {
  TQRBand *summary = report.AddBand(rbSummary, 30);
  summary->AddLabel(QRectF(0, 0, 60, 6), "合计");
  report.Prepare();
  const std::shared_ptr<TQRPrinter> printer = report.QRPrinter();
  // The 40 rows of page 2 end at 260 mm: the summary of 30 mm does not fit above the footer
  // (277 mm) and gets a page of its own.
  ASSERT_EQ(printer->PageCount(), 3);
  EXPECT_FALSE(texts(*printer, 2).contains("合计"));
  EXPECT_TRUE(texts(*printer, 3).contains("合计"));
  EXPECT_TRUE(texts(*printer, 3).filter(QRegularExpression("^n\\d+$")).isEmpty());
  for (int page = 1; page <= 3; ++page) {
    for (const TQRPageItem &item : printer->Page(page).Items)
      if (item.Text.startsWith("第")) {
        EXPECT_DOUBLE_EQ(item.Rect.top(), 297 - 12 - 8 + 1);
      }
  }
}

TEST_F(BandReport, AnEmptyDatasetGivesOnePageAndTheCurrentRowIsKept) {
  data.MoveBy(41);
  report.Prepare();
  EXPECT_EQ(data.RecNo(), 42);
  EXPECT_EQ(data.FieldByName("NAME")->AsString(), QString("n42"));

  MemoryDataSet none;
  none.fill(0);
  none.Open();
  report.DataSet = &none;
  report.Prepare();
  ASSERT_EQ(report.QRPrinter()->PageCount(), 1);
  EXPECT_TRUE(texts(*report.QRPrinter(), 1).contains("标题:名单"));
  // Without a dataset as well.
  report.DataSet = nullptr;
  report.Prepare();
  EXPECT_EQ(report.QRPrinter()->PageCount(), 1);
}

TEST_F(BandReport, PagesPaintOnAnyDeviceAndGoIntoAPdfFile) {
  report.LinesPerPage = 35;
  report.Prepare();
  const std::shared_ptr<TQRPrinter> printer = report.QRPrinter();
  // A page at 2 pixels per millimetre: text in the first detail row, white below the last one
  // of page 3.
  QImage image(420, 594, QImage::Format_RGB32);
  image.fill(Qt::red);
  {
    QPainter painter(&image);
    printer->PaintPage(painter, QRectF(0, 0, 420, 594), 3);
  }
  auto inked = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
  };
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
  EXPECT_TRUE(inked(2 * 32, 2 * 38));     // the first row of page 3, below the page header
  EXPECT_FALSE(inked(2 * 100, 2 * 270));  // ten rows end at 80 mm

  const QString pdf = tempPath() + "/名单.pdf";
  ASSERT_TRUE(printer->PrintToPdf(pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count(QByteArray("/Type /Page\n")) + bytes.count(QByteArray("/Type /Page ")) +
                bytes.count(QByteArray("/Type /Page>")) + bytes.count(QByteArray("/Type/Page\n")),
            3)
      << bytes.left(4000).toStdString();
}

TEST_F(BandReport, ThePreviewShowsPagesWithinTheirRangeAndZoomWithinItsLimits) {
  report.LinesPerPage = 35;
  report.Prepare();
  TQRPreview preview;
  preview.resize(600, 500);
  int available = 0;
  preview.OnPageAvailable = [&](TQRPreview *sender) {
    ++available;
    EXPECT_EQ(sender, &preview);
  };
  preview.SetQRPrinter(report.QRPrinter());
  EXPECT_EQ(available, 1);
  EXPECT_EQ(preview.PageCount(), 3);
  EXPECT_EQ(preview.PageNumber(), 1);
  for (const auto &[asked, shown] : QList<std::pair<int, int>>{{3, 3}, {4, 3}, {0, 3}, {2, 2}}) {
    preview.SetPageNumber(asked);
    EXPECT_EQ(preview.PageNumber(), shown) << asked;
  }
  for (const auto &[asked, shown] :
       QList<std::pair<int, int>>{{2, 2}, {1, 2}, {2000, 2000}, {2001, 2000}, {100, 100}}) {
    preview.SetZoom(asked);
    EXPECT_EQ(preview.Zoom(), shown) << asked;
  }
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  preview.ZoomToFit();
  EXPECT_LT(preview.Zoom(), 100);
  EXPECT_LE(preview.widget()->height(), preview.viewport()->height());
  EXPECT_LE(preview.widget()->width(), preview.viewport()->width());
  QCoreApplication::processEvents();
  EXPECT_FALSE(preview.verticalScrollBar()->isVisible());
  qz::test::grabToPng(&preview, "band_report_preview");

  // Pages added later (a report still generating) are reported as they come.
  TQRPreparedPage extra;
  report.QRPrinter()->AddPage(extra);
  EXPECT_EQ(available, 2);
  EXPECT_EQ(preview.PageCount(), 4);
}

TEST_F(BandReport, AListPaintedByItsOwnCodeUsesTheSamePrinterObject) {
  TQRPrinter printer;
  QList<int> painted;
  printer.SetPagePainter(2, [&](QPainter &painter, const QRectF &rect, int page) {
    painted << page;
    painter.fillRect(rect.adjusted(10, 10, -10, -10), Qt::black);
  });
  EXPECT_EQ(printer.PageCount(), 2);
  const QString pdf = tempPath() + "/list.pdf";
  ASSERT_TRUE(printer.PrintToPdf(pdf));
  EXPECT_EQ(painted, (QList<int>{1, 2}));
  EXPECT_GT(QFile(pdf).size(), 0);
}

}  // namespace

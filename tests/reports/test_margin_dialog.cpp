// The run time's margin dialog on a template file: the boxes filled from the file, the
// template's paper put on the printer, "确定" rewriting the margins with the page and the paper of
// the printer (also a paper chosen under "Setup"), "取消" leaving the file byte for byte,
// "Setup" confirmed then "取消" reporting 0, a file that cannot be read; and print setup from the
// preview, which rebuilds the pages and is not offered for a template read from a stream.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "platform/core/Exceptions.h"
#include "platform/ui/Buttons.h"
#include "reports/Margin.h"
#include "reports/Preview.h"
#include "reports/PrinterSetupDialog.h"
#include "reports/ReportControl.h"
#include "reports/ReportRunTime.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/reports/RunTimeFixtures.h"
#include "tests/support/SessionTest.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;
using qz::test::FakePrinters;
using qz::test::PrinterServiceScope;

// An unreadable or absent file gives an empty array, not a failure, so comparisons against this
// result need a file known to have content.
QByteArray contentOf(const QString &file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets up one fake printer and a template file "t1" in the temporary folder. The tests open the
// dialog on that file with ShowMarginSetup, queue answers for nested dialogs in the responder,
// then look at the file and at the printer's settings.
class MarginDialog : public qz::test::SessionTest {
 protected:
  MarginDialog() : scope(measurer) {}
  void SetUp() override {
    SessionTest::SetUp();
    service.outputFolder = tempPath();
    service.pdfFile = QDir(tempPath()).filePath("report.pdf");
    service.printers = {{"办公室"}};
    service.defaultName = "办公室";
    // The service is filled in before the scope is built on it, so the code under test finds a
    // default printer from the start.
    printers = std::make_unique<PrinterServiceScope>(service);
    file = QDir(tempPath()).filePath("t1");
    TemplateBuilder builder(758, 1037, 77, 58);
    builder.line({"<PAGENUM/>", "档案目录"}, 0, 120)
        .line({"<序号>", "[编号]", "[名称]"}, 0, 120)
        .paper(TDeviceMode::DMPAPER_A4, TDeviceMode::DMORIENT_PORTRAIT, 2970, 2100);
    // Right is 10 and bottom 15; the test of "确定" enters them the other way round (right 15,
    // bottom 10), so values left over from the file or written to the wrong side show up.
    builder.page().Settings.LeftMarginMm = 20;
    builder.page().Settings.TopMarginMm = 20;
    builder.page().Settings.RightMarginMm = 10;
    builder.page().Settings.BottomMarginMm = 15;
    saveTemplateFile(file, builder.page());
  }
  void TearDown() override {
    // The printer scope ends before the session is torn down; the service it refers to is a member
    // and outlives it.
    printers.reset();
    SessionTest::TearDown();
  }
  // Loads from disk, so the tests see what was really written and not what the dialog holds. A
  // failed load is recorded as a failure, yet a page is still returned.
  static ReportPage read(const QString &path) {
    ReportPage page;
    EXPECT_TRUE(loadTemplateFile(path, page).ok());
    return page;
  }
  // "Setup" answered with A3 landscape.
  void chooseA3Landscape(bool confirm) {
    // Queues the answer and returns at once. It has to be called before the click on "Setup",
    // because that click does not return until the modal dialog is answered. `confirm` is captured
    // by value since the handler runs after this function has ended.
    responder().onDialog([confirm](QDialog &dialog) {
      auto *d = qobject_cast<TPrinterSetupDialog *>(&dialog);
      EXPECT_NE(d, nullptr);
      if (!d) return int(qz::mrCancel);
      // Matched by prefix, so the entry's text may go on after "A3".
      d->PaperBox->setCurrentIndex(d->PaperBox->findText("A3", Qt::MatchStartsWith));
      d->LandscapeButton->setChecked(true);
      // The real button is clicked and the dialog's own ModalResult is passed on, so the caller
      // sees the result that a user's click would give.
      QTest::mouseClick(confirm ? d->OkButton : d->CancelButton, Qt::LeftButton);
      return d->ModalResult();
    });
  }
  // Returns the structure by value, so the result stays valid after the local mode holder is gone.
  static TDeviceMode printerMode() {
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    mode->dmFields = 0;
    return *mode;
  }

  // Must stay declared before `scope`, which is constructed from it: members are built in this
  // order and destroyed in reverse.
  FixedMeasurer measurer;
  MeasurerScope scope;
  FakePrinters service;
  std::unique_ptr<PrinterServiceScope> printers;
  QString file;
};

TEST_F(MarginDialog, OpensOnTheFilesMarginsWithItsPaperOnThePrinter) {
  // Replaces the template from SetUp with one whose margins are not set, which is why the boxes
  // are compared with default-constructed settings further down.
  TemplateBuilder builder;
  builder.line({"x"}).paper(TDeviceMode::DMPAPER_A3, TDeviceMode::DMORIENT_LANDSCAPE, 0, 0);
  saveTemplateFile(file, builder.page());
  std::unique_ptr<TMarginForm> form(ShowMarginSetup(nullptr, file));
  EXPECT_EQ(form->windowTitle(), "报表属性设置");
  EXPECT_EQ(form->size(), QSize(369, 255));
  EXPECT_EQ(form->GroupBox1->title(), "输入参数");
  EXPECT_EQ(form->Label5->text(), "单位:毫米");
  EXPECT_EQ(form->SpeedButton2->text(), "Setup");
  EXPECT_TRUE(form->BitBtn1->isDefault());
  EXPECT_EQ(form->Result, 0);
  EXPECT_FALSE(form->ReportControl1->isVisible());
  const ReportPageSettings defaults;
  EXPECT_EQ(form->LeftMargin->value(), defaults.LeftMarginMm);
  EXPECT_EQ(form->TopMargin->value(), defaults.TopMarginMm);
  EXPECT_EQ(form->RightMargin->value(), defaults.RightMarginMm);
  EXPECT_EQ(form->BottomMargin->value(), defaults.BottomMarginMm);
  // The template gave 0 for both paper length and width, so the paper's code and orientation alone
  // must be enough to set the printer.
  const TDeviceMode mode = printerMode();
  EXPECT_EQ(mode.dmPaperSize, TDeviceMode::DMPAPER_A3);
  EXPECT_EQ(mode.dmOrientation, TDeviceMode::DMORIENT_LANDSCAPE);
  form->show();
  // An assertion, so that no picture is taken of a window that never appeared.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  qz::test::grabToPng(form.get(), "margin_dialog");
}

TEST_F(MarginDialog, OkRewritesTheMarginsWithThePageAndPaperOfThePrinter) {
  std::unique_ptr<TMarginForm> form(ShowMarginSetup(nullptr, file));
  // Queued first: the click on the next line opens the printer setup and blocks until this answer
  // is used.
  chooseA3Landscape(true);
  QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
  EXPECT_EQ(form->Result, 1) << "Setup confirmed";
  // Top, bottom, left and right as the boxes stand.
  form->TopMargin->setValue(20);
  form->BottomMargin->setValue(10);
  form->LeftMargin->setValue(20);
  form->RightMargin->setValue(15);
  QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
  EXPECT_EQ(form->Result, 1);
  EXPECT_EQ(form->ModalResult(), qz::mrOk);
  responder().verifyAllUsed();

  const ReportPage page = read(file);
  const ReportPageSettings &s = page.Settings;
  // The order is left, top, right, bottom, unlike the order in which the boxes were filled above.
  EXPECT_EQ((ReportMargins{s.LeftMarginMm, s.TopMarginMm, s.RightMarginMm, s.BottomMarginMm}),
            (ReportMargins{20, 20, 15, 10}));
  // The same margins in page units. Across, 20 and 15 mm become 72 and 54, or 3.6 per millimetre;
  // down, 20 and 10 mm become 70 and 35, or 3.5 per millimetre. The two axes have different
  // scales, so mixing them up would fail here.
  EXPECT_EQ((ReportMargins{s.LeftMargin, s.TopMargin, s.RightMargin, s.BottomMargin}),
            (ReportMargins{72, 70, 54, 35}));
  // The page of the printer's A3 landscape, and the paper with it.
  TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
  mode->dmFields = 0;
  const QSize printable = mode.PageSizePixels();
  // Converts printer dots to 96 per inch and rounds to the nearest unit by adding a half before
  // truncating. For example, 4961 dots at 600 per inch are 793.76, which becomes 794.
  EXPECT_EQ(s.PageWidth, int(std::trunc(printable.width() * 96.0 / mode.LogPixelsX() + 0.5)));
  EXPECT_EQ(s.PageHeight, int(std::trunc(printable.height() * 96.0 / mode.LogPixelsY() + 0.5)));
  EXPECT_GT(s.PageWidth, s.PageHeight);
  EXPECT_EQ(s.PaperSize, TDeviceMode::DMPAPER_A3);
  EXPECT_EQ(s.Orientation, TDeviceMode::DMORIENT_LANDSCAPE);
  // Length and width are in tenths of a millimetre and describe the sheet upright, 420 by 297 mm;
  // landscape is carried by Orientation and does not swap them.
  EXPECT_EQ(s.PaperLength, 4200);
  EXPECT_EQ(s.PaperWidth, 2970);
  EXPECT_EQ(lineTexts(page), (QStringList{"<PAGENUM/>|档案目录", "<序号>|[编号]|[名称]"}));
  EXPECT_TRUE(form->ReportControl1->Lines().empty()) << "the control is emptied";
}

TEST_F(MarginDialog, CancelLeavesTheFileByteForByteAndReportsZeroAfterSetup) {
  // Taken before the dialog opens, so a write made merely by opening it would be noticed too.
  const QByteArray before = contentOf(file);
  std::unique_ptr<TMarginForm> form(ShowMarginSetup(nullptr, file));
  chooseA3Landscape(true);
  QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
  // The confirmed "Setup" has already set 1, so the 0 expected after "取消" proves that cancelling
  // resets it.
  EXPECT_EQ(form->Result, 1);
  // An edited margin makes the comparison meaningful: had the file been rewritten, its bytes would
  // differ.
  form->TopMargin->setValue(5);
  QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
  EXPECT_EQ(form->Result, 0);
  EXPECT_EQ(contentOf(file), before);
  // "Setup" cancelled reports 0 as well.
  std::unique_ptr<TMarginForm> again(ShowMarginSetup(nullptr, file));
  chooseA3Landscape(false);
  QTest::mouseClick(again->SpeedButton2, Qt::LeftButton);
  EXPECT_EQ(again->Result, 0);
  responder().verifyAllUsed();
  EXPECT_EQ(contentOf(file), before);
}

TEST_F(MarginDialog, AFileThatCannotBeReadReachesTheCallerAndNothingIsWritten) {
  try {
    // The exception must come out of ShowMarginSetup itself. If it returns, the next line fails
    // the test; an exception of another type is not caught here and fails it as well.
    std::unique_ptr<TMarginForm> form(ShowMarginSetup(nullptr, file + "-missing"));
    ADD_FAILURE() << "a dialog on a missing file";
  } catch (const EFOpenError &) {
  }
  EXPECT_FALSE(QFile::exists(file + "-missing"));
  // Not a template: said once, and no dialog could write an empty page over it.
  QFile bad(file);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a template");
  bad.close();
  responder().answer("格式不正确", qz::mrOk);
  // The message is answered inside the call and EAbort follows it, so the caller gets no form.
  // verifyAllUsed then confirms that the message really appeared.
  EXPECT_THROW(std::unique_ptr<TMarginForm>(ShowMarginSetup(nullptr, file)), EAbort);
  responder().verifyAllUsed();
  EXPECT_EQ(contentOf(file), QByteArray("not a template"));
  // The form was requested without a parent, so one left behind by the exception would still be
  // listed among the top-level widgets, even if hidden.
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<TMarginForm *>(w), nullptr) << "the dialog was freed";
}

// Reuses the printer and template file of the base fixture and adds a run time with 60 numbered
// rows, enough for the preview to have a second page to turn to.
class PrintSetupFromThePreview : public MarginDialog {
 protected:
  void SetUp() override {
    MarginDialog::SetUp();
    InstallReportPreview();
    rt = std::make_unique<TReportRunTime>(&holder);
    rt->PrintFields = numberedFields();
    rt->SetData = {"SetDataSet(M,Query);"};
    data = numberedRows(60, &holder);
  }
  void TearDown() override {
    // The run time goes before the members it was built with, `holder` and `data`. SetWindows is
    // static, so what it holds would otherwise carry over into the next test.
    rt.reset();
    TReportRunTime::SetWindows(nullptr);
    MarginDialog::TearDown();
  }
  // Only queues `drive`; it runs later, inside PrintPreview, once the preview window is exposed.
  // Returning mrCancel then ends the preview.
  void preview(const std::function<void(TPreviewForm &)> &drive) {
    responder().onDialog([drive](QDialog &dialog) {
      auto *form = qobject_cast<TPreviewForm *>(&dialog);
      EXPECT_NE(form, nullptr);
      if (!form) return int(qz::mrCancel);
      form->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
      drive(*form);
      return int(qz::mrCancel);
    });
  }
  static void click(TToolButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
  // Reads the current page back from the preview's stream as a template, so the texts are those of
  // the generated page and not of the template file.
  static QStringList shownTexts(const TPreviewForm &form) {
    ReportPage page;
    readTemplate(form.PageStream(form.CurrentPage), 0, page);
    return lineTexts(page);
  }

  QObject holder;
  std::unique_ptr<qz::test::MemoryDataSet> data;
  std::unique_ptr<TReportRunTime> rt;
};

TEST_F(PrintSetupFromThePreview, RebuildsThePagesWithRowNumbersFromOne) {
  rt->SetReportFile(file);
  preview([this](TPreviewForm &form) {
    EXPECT_TRUE(form.SpeedButton1->isEnabled());
    const int pagesBefore = form.PageCount;
    click(form.But2);
    // Queued from within the preview's own handler, because the margin dialog opens on top of the
    // preview while that handler is still running.
    responder().onDialog([](QDialog &dialog) {
      auto *margins = qobject_cast<TMarginForm *>(&dialog);
      EXPECT_NE(margins, nullptr);
      if (!margins) return int(qz::mrCancel);
      // On a sheet 297 mm high with a 15 mm bottom margin, raising the top from 20 to 150 mm cuts
      // the usable height from 262 to 132 mm, so the 60 rows need more pages.
      margins->TopMargin->setValue(150);
      QTest::mouseClick(margins->BitBtn1, Qt::LeftButton);
      return margins->ModalResult();
    });
    click(form.SpeedButton1);
    EXPECT_EQ(rt->Template().Settings.TopMarginMm, 150) << "the rewritten file was read";
    EXPECT_GT(form.PageCount, pagesBefore) << "less room on each page";
    EXPECT_EQ(form.CurrentPage, 1);
    // Index 0 is the caption line and index 1 the first record. Its first cell must be 1 again; a
    // counter not reset by the rebuild would go on from the earlier run.
    EXPECT_EQ(shownTexts(form)[1].section('|', 0, 0), "1");
    // Cancelled: the pages stay.
    const int pages = form.PageCount;
    // Moves off page 1 first: a rebuild returns to page 1, so still being on page 2 afterwards
    // shows that cancelling rebuilt nothing.
    click(form.NextPageBtn);
    responder().onDialog([](QDialog &dialog) {
      auto *margins = qobject_cast<TMarginForm *>(&dialog);
      QTest::mouseClick(margins->BitBtn2, Qt::LeftButton);
      return margins->ModalResult();
    });
    click(form.SpeedButton1);
    EXPECT_EQ(form.PageCount, pages);
    EXPECT_EQ(form.CurrentPage, 2);
  });
  // Everything queued by preview() above runs inside this call.
  rt->PrintPreview(true);
  responder().verifyAllUsed();
}

TEST_F(PrintSetupFromThePreview, IsNotOfferedForATemplateReadFromAStream) {
  // The same template as on disk, but handed over as bytes, so the run time has no file that the
  // margin dialog could rewrite.
  ASSERT_TRUE(rt->LoadFromStream(contentOf(file), 0));
  preview([](TPreviewForm &form) {
    EXPECT_FALSE(form.SpeedButton1->isEnabled());
    EXPECT_TRUE(form.PrintBtn->isEnabled());
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
}

}  // namespace

// The print preview window: the pages of a report with their position in the status bar, page
// navigation within the pages, zoom within its limits, the printer choice, printing through the
// print dialog, the keys, the workbook export the caller offers, and the window freed when it is
// closed.
#include <QCoreApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include "library/QZGlobals.h"
#include "platform/print/QuickRep.h"
#include "platform/ui/DesktopOpen.h"
#include "reports/OwnPrintForm.h"
#include "reports/PrinterSetupDialog.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/SessionTest.h"
#include "tests/support/XlsxCells.h"

namespace {

using qz::test::MemoryDataSet;

// Gives each test a prepared report and a preview window that is not yet shown. The pages are made
// in SetUp, before the window exists; showPages() then hands the window the finished printer and
// shows it, so a test can still set up the window in between.
class PreviewForm : public qz::test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    TempDir = tempPath() + "/temp/";
    // Records what would be opened on the desktop instead of opening it. The export test reads the
    // workbook's path from this list.
    qz::desktop::setOpenHandler([this](const QString &target) {
      opened << target;
      return true;
    });
    data.fill(80);
    data.Open();
    report.DataSet = &data;
    // 80 rows at 35 a page give 35, 35 and 10 rows, so three pages.
    report.LinesPerPage = 35;
    report.AddBand(rbPageHeader, 10)->AddLabel(QRectF(0, 0, 180, 8), "名单", Qt::AlignCenter);
    TQRBand *detail = report.AddBand(rbDetail, 6);
    detail->AddSysData(QRectF(0, 0, 20, 6), qrsDetailNo);
    detail->AddDBText(QRectF(20, 0, 60, 6), "NAME");
    report.Prepare();

    form = TForm::Create<TPrevForm>(nullptr);
    CurrentPrevForm = form;
  }
  void TearDown() override {
    // The pointer is null when the window has already freed itself, and deleting null does
    // nothing.
    delete form.data();
    // The handler holds `this`, so it must be taken out before the fixture is gone.
    qz::desktop::setOpenHandler(nullptr);
    SessionTest::TearDown();
  }
  void showPages() {
    form->OwnQRPre->SetQRPrinter(report.QRPrinter());
    form->show();
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  void press(QWidget *at, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(at, Qt::Key(key), modifiers);
  }
  // A deleteLater() waits for the event loop, which does not run between the lines of a test, so
  // the deferred deletes are delivered by hand.
  static void freeClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Declared before `report`, which points to it, and so destroyed after it.
  MemoryDataSet data;
  TQuickRep report;
  QPointer<TPrevForm> form;
  QStringList opened;
};

TEST_F(PreviewForm, TheStatusBarFollowsThePagesWithinTheirRange) {
  EXPECT_EQ(form->windowTitle(), QString("打印预览窗口"));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form->Button_Excel->isHidden());
  EXPECT_FALSE(form->ExcelRowNumbers);
  showPages();
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->OwnQRPre->Zoom(), 100);
  // The first text has no space after the comma, while the texts after a page button have one.
  // Both forms are expected exactly.
  EXPECT_EQ(form->StatusText(), QString("总共3页,第1页"));

  struct Step {
    TToolButton *button;
    int page;
    QString status;
  };
  const QList<Step> steps = {{form->Button_Next, 2, "总共3页, 第2页"},
                             {form->Button_Last, 3, "总共3页, 第3页"},
                             // On the last page the page stays and the text is shown again.
                             {form->Button_Next, 3, "总共3页, 第3页"},
                             {form->Button_Prior, 2, "总共3页, 第2页"},
                             {form->Button_First, 1, "总共3页, 第1页"},
                             {form->Button_Prior, 1, "总共3页, 第1页"}};
  // The steps build on each other: each click starts from the page the one before left.
  for (const Step &s : steps) {
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(form->OwnQRPre->PageNumber(), s.page) << s.button->text().toStdString();
    EXPECT_EQ(form->StatusText(), s.status);
  }
  qz::test::grabToPng(form, "preview_form");
}

TEST_F(PreviewForm, ZoomStaysWithinItsLimits) {
  showPages();
  QWidget *at = form->OwnQRPre;
  QTest::mouseClick(form->Button_Whole, Qt::LeftButton);
  const int whole = form->OwnQRPre->Zoom();
  // The whole-page zoom depends on the window's size, so the test compares with the value it read
  // and not with a fixed number.
  EXPECT_LT(whole, 100);
  press(at, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(form->OwnQRPre->Zoom(), whole + 1);
  press(at, Qt::Key_Down, Qt::ControlModifier);
  press(at, Qt::Key_Down, Qt::ControlModifier);
  // One step up and two down end one below the start.
  EXPECT_EQ(form->OwnQRPre->Zoom(), whole - 1);
  QTest::mouseClick(form->Button_Zoom, Qt::LeftButton);
  EXPECT_EQ(form->OwnQRPre->Zoom(), 100);

  form->OwnQRPre->SetZoom(2);
  press(at, Qt::Key_Down, Qt::ControlModifier);
  // At 2 the key down changes nothing, and at 2000 the key up changes nothing.
  EXPECT_EQ(form->OwnQRPre->Zoom(), 2);
  form->OwnQRPre->SetZoom(2000);
  press(at, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(form->OwnQRPre->Zoom(), 2000);
  // The printer setup item opens the printer choice; a cancel keeps the printer and the view.
  const int printer = TQRPrinter::PrinterIndex();
  responder().onDialog([](QDialog &d) {
    EXPECT_NE(qobject_cast<TPrinterSetupDialog *>(&d), nullptr);
    return int(qz::mrCancel);
  });
  press(at, Qt::Key_P, Qt::ControlModifier);
  // The checks below would also hold if Ctrl+P had opened nothing, so this is the one that shows
  // the dialog came up.
  responder().verifyAllUsed();
  EXPECT_EQ(TQRPrinter::PrinterIndex(), printer);
  EXPECT_EQ(form->OwnQRPre->Zoom(), 2000);
}

TEST_F(PreviewForm, F11PrintsThroughThePrintDialogAndF4AndEscClose) {
  showPages();
  const QString pdf = tempPath() + "/名单.pdf";
  responder().onDialog([&](QDialog &d) {
    auto *dialog = qobject_cast<QPrintDialog *>(&d);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return int(QDialog::Rejected);
    // Turns the dialog's printer to a PDF file before accepting, so the test needs no real printer
    // and can look at the result.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(pdf);
    return int(QDialog::Accepted);
  });
  press(form->OwnQRPre, Qt::Key_F11);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("%PDF"));

  // A cancelled dialog prints nothing; a disabled print button takes no key.
  responder().onDialog([](QDialog &) { return int(QDialog::Rejected); });
  QTest::mouseClick(form->Button_Print, Qt::LeftButton);
  form->Button_Print->setEnabled(false);
  press(form->OwnQRPre, Qt::Key_F11);
  // One answer was queued for two attempts: the click uses it, and F11 with the button disabled
  // must not ask for another.
  responder().verifyAllUsed();

  press(form->OwnQRPre, Qt::Key_F4);
  freeClosed();
  EXPECT_TRUE(form.isNull());

  // The first window is gone, so the Escape key needs a new one. It shows the same report's pages,
  // which do not belong to the window.
  form = TForm::Create<TPrevForm>(nullptr);
  showPages();
  press(form->OwnQRPre, Qt::Key_Escape);
  freeClosed();
  EXPECT_TRUE(form.isNull());
}

TEST_F(PreviewForm, TheExportWritesTheCallersColumnsWithOrWithoutRowNumbers) {
  // CurrentPrevForm and `form` are the same window here; the export is set up through the global,
  // as a calling window would do it.
  CurrentPrevForm->Button_Excel->setVisible(true);
  CurrentPrevForm->QZExcel->DataSet = &data;
  CurrentPrevForm->QZExcel->ReportName = "名单";
  CurrentPrevForm->ExcelFields = {{"NAME", {}, "姓名"}};
  CurrentPrevForm->ExcelRowNumbers = true;
  showPages();
  QTest::mouseClick(form->Button_Excel, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  qz::test::XlsxCells cells = qz::test::readXlsxCells(opened[0]);
  EXPECT_EQ(cells.row(1), (QStringList{"序号", "姓名"}));
  // Row 1 holds the captions, so the 80th record is in row 81.
  EXPECT_EQ(cells.row(81), (QStringList{"80", "n80"}));

  // The setting is read at each click: the same window now writes a second file without the number
  // column.
  form->ExcelRowNumbers = false;
  QTest::mouseClick(form->Button_Excel, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 2);
  cells = qz::test::readXlsxCells(opened[1]);
  EXPECT_EQ(cells.row(1), QStringList{"姓名"});
  EXPECT_EQ(cells.row(2), QStringList{"n1"});
}

}  // namespace

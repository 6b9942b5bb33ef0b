// The print preview window of the fixed lists: its tool bar and menu, the pages it follows
// while a band report generates, paging and zoom with their status texts and limits, its keys,
// printing through the print dialog to a PDF file with the right page count (and the warning of
// a printer that cannot print or be read), the printer choice, the workbook export the caller
// offers, the window freed when it is closed, and the user list of the users window previewed,
// exported and printed through it.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include "platform/core/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/print/QuickRep.h"
#include "platform/ui/DesktopOpen.h"
#include "reports/OwnPrintForm.h"
#include "reports/PrinterSetupDialog.h"
#include "shell/ListPreview.h"
#include "shell/UserFormUnit.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/shell/support/UsersTest.h"
#include "tests/support/WindowPicture.h"
#include "tests/support/XlsxCells.h"

namespace {

using qz::test::FakePrinters;
using qz::test::PrinterServiceScope;
using qz::test::readXlsxCells;
using qz::test::XlsxCells;

// The pages of a PDF file as its page objects.
int pdfPageCount(const QString &path) {
  QFile file(path);
  // A file that cannot be opened gives empty bytes and so a count of 0, which fails the caller's
  // comparison and needs no error path of its own.
  const QByteArray pdf = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  // The lookahead keeps out longer names that begin the same way, above all the /Pages nodes of
  // the page tree. A file with five /Type /Page objects and one /Type /Pages node counts as 5.
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
  // Latin-1 turns each byte into one character, so binary parts of the file cannot break the text
  // that is searched.
  return int(QString::fromLatin1(pdf).count(page));
}

// Carries out the pending deleteLater() calls of closed windows, then handles the ordinary events
// still waiting. Without it a closed window would still exist when the test checks its pointer.
void deliverDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Fixture for the preview as the program uses it, on the users database. A test either builds its
// own report with addUsers(), usersQuery() and usersReport() and shows it through preview(), or
// opens the real users window with openUsers() and lets F11 do the work. CurrentPrevForm leads to
// the window in the second case. The dialogs that come up are answered through responder(), which
// must be given its answers before the key or click that opens them.
class PrintPreviewTest : public qz::test::UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    // The clock is fixed before RefreshToday() so that the day does not depend on when the test
    // runs.
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    RefreshToday();
    db();
    // Records the exported files instead of opening them on the desktop; the tests read them back
    // by these paths.
    qz::desktop::setOpenHandler([this](const QString &target) {
      opened << target;
      return true;
    });
  }
  void TearDown() override {
    // The windows are collected first and deleted afterwards. The guarded pointers turn null if
    // deleting one window takes another with it, so nothing is deleted twice.
    QList<QPointer<TPrevForm>> previews;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *p = qobject_cast<TPrevForm *>(w)) previews << p;
    for (const QPointer<TPrevForm> &p : previews) delete p.data();
    // The users window was created with the main window as its owner, so it goes first; a test
    // that has deleted it already leaves null here.
    delete users.data();
    main_.reset();
    // Takes out what InstallListPreview() put in place, so that the next test starts without an
    // opener.
    SetListPreviewOpener(nullptr);
    qz::desktop::setOpenHandler(nullptr);
    UsersTest::TearDown();
  }

  // n users U001 … with names and notes, besides those a test adds itself.
  void addUsers(int n) {
    // One arg() call fills all three places with the number padded to three digits: 7 gives U007,
    // 用户007 and 第007位.
    for (int i = 1; i <= n; ++i)
      exec(QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, STOP_RIGHT, NOTE) VALUES "
                          "('U%1', '用户%1', '有效', '第%1位')")
               .arg(i, 3, 10, QChar('0')));
  }
  std::unique_ptr<TQuery> usersQuery() {
    return OpenSqlQuery("QZVeltrumDataBase",
                        "SELECT USE_ID, USE_NAME, NOTE FROM SYS_USER_TABLE ORDER BY USE_ID");
  }

  // A band report of the users: ten rows a page, a page header and a page footer.
  std::unique_ptr<TQuickRep> usersReport(TDataSet *data) {
    // The report keeps a plain pointer to `data`, so callers declare the dataset before the report
    // and it is destroyed after it.
    auto report = std::make_unique<TQuickRep>();
    report->ReportTitle = "用户清单";
    report->DataSet = data;
    // The page counts in the tests follow from this: 43 users make four pages of ten and one of
    // three, and 12 users make two pages.
    report->LinesPerPage = 10;
    TQRBand *header = report->AddBand(rbPageHeader, 20);
    header->AddSysData(QRectF(0, 2, 180, 10), qrsReportTitle, QString(), Qt::AlignCenter);
    // The captions start at the same left edges, 0 and 40, as the detail fields below. The note
    // column at 100 has no caption.
    header->AddLabel(QRectF(0, 12, 40, 6), "用户编号");
    header->AddLabel(QRectF(40, 12, 60, 6), "用户姓名");
    // The line lies at 19, just inside the band's height of 20.
    header->AddLine(0, 19, 180);
    TQRBand *detail = report->AddBand(rbDetail, 7);
    detail->AddDBText(QRectF(0, 0, 40, 7), "USE_ID");
    detail->AddDBText(QRectF(40, 0, 60, 7), "USE_NAME");
    detail->AddDBText(QRectF(100, 0, 80, 7), "NOTE");
    TQRBand *footer = report->AddBand(rbPageFooter, 10);
    footer->AddSysData(QRectF(0, 2, 180, 6), qrsPageNumber, "第", Qt::AlignRight);
    return report;
  }

  // Previews a report the way a list window's preview event does.
  TPrevForm *preview(TQuickRep &report, TDataSet *exportData = nullptr) {
    // Filled in by the handler while Preview() runs; it stays null if the report never calls the
    // handler.
    TPrevForm *form = nullptr;
    // The handler refers to variables of this call. A report is shown a second time by calling
    // preview() again, which sets a new handler, and not through report.Preview().
    report.OnPreview = [&](TQuickRep &r) {
      form = TForm::Create<TPrevForm>(nullptr);
      CurrentPrevForm = form;
      // Without export data the Excel button stays hidden, as the window creates it.
      if (exportData) {
        CurrentPrevForm->Button_Excel->setVisible(true);
        CurrentPrevForm->QZExcel->DataSet = exportData;
        CurrentPrevForm->QZExcel->ReportName = r.ReportTitle;
        CurrentPrevForm->QZExcel->OutputFolder = exportFolder();
        CurrentPrevForm->ExcelFields = {{"USE_ID", "", "用户编号"}, {"USE_NAME", "", "用户姓名"}};
      }
      // The window gets the printer before it is shown and while the report is still running, so
      // it can follow the pages as they come.
      CurrentPrevForm->OwnQRPre->SetQRPrinter(r.QRPrinter());
      CurrentPrevForm->show();
    };
    report.Preview();
    return form;
  }
  QString exportFolder() const { return QDir(tempPath()).filePath("exports"); }
  QString pdfPath(const QString &name) const { return QDir(tempPath()).filePath(name + ".pdf"); }

  // The next print dialog prints into a PDF file.
  void printNextTo(const QString &pdf) {
    // The path is captured by value because the dialog opens after this function has returned.
    responder().onDialog([pdf](QDialog &dialog) {
      auto *print = qobject_cast<QPrintDialog *>(&dialog);
      EXPECT_NE(print, nullptr);
      if (!print) return int(QDialog::Rejected);
      print->printer()->setOutputFormat(QPrinter::PdfFormat);
      print->printer()->setOutputFileName(pdf);
      return int(QDialog::Accepted);
    });
  }

  // Sets the signed-on user as an administrator before the users window is created, and puts a
  // main window behind it as its owner. Tests that use it add the user A01 first.
  void openUsers() {
    CurrentUserId = "A01";
    CurrentUserName = "张三";
    IsSystemAdmin = true;
    main_ = std::make_unique<QMainWindow>();
    main_->resize(1000, 700);
    users = TForm::Create<TUserForm>(main_.get());
    users->show();
    // A failure here ends only openUsers(), not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(users));
  }

  QStringList opened;
  // A guarded pointer, since a test may delete the window itself and TearDown() still looks at it.
  QPointer<TUserForm> users;
  std::unique_ptr<QMainWindow> main_;
};

TEST_F(PrintPreviewTest, TheWindowItsToolBarAndMenu) {
  QPointer<TPrevForm> form = TForm::Create<TPrevForm>(nullptr);
  CurrentPrevForm = form;
  EXPECT_EQ(form->windowTitle(), "打印预览窗口");
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  // The maximized state is already set before show(); the check further down looks at the window
  // once it is on screen.
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(form->Button_Excel->isHidden());
  QStringList captions;
  for (TToolButton *b : {form->Button_Zoom, form->Button_Whole, form->Button_First,
                         form->Button_Prior, form->Button_Next, form->Button_Last,
                         form->Button_Print, form->Button_Excel, form->Button_Close})
    captions << b->text();
  EXPECT_EQ(captions, (QStringList{"按1:1显示", "整页显示", "第一页", "前一页", "下一页", "末一页",
                                   "F11 打印", "导到Excel", "F4 关闭"}));
  EXPECT_EQ(form->Button_Excel->objectName(), "Button_Excel");
  EXPECT_EQ(form->QZExcel->objectName(), "QZExcel");
  EXPECT_EQ(form->OwnQRPre->objectName(), "OwnQRPre");
  // False until an export has run; the export test finds it true afterwards.
  EXPECT_FALSE(form->QZExcel->ID);
  EXPECT_TRUE(form->QZExcel->DataSet.isNull());
  EXPECT_FALSE(form->ExcelRowNumbers);
  EXPECT_TRUE(form->ExcelFields.isEmpty());
  EXPECT_TRUE(form->ExcelHeaderLines.isEmpty());
  EXPECT_TRUE(form->ExcelFooterLines.isEmpty());
  EXPECT_EQ(form->OwnQRPre->Zoom(), 100);
  EXPECT_EQ(form->OwnQRPre->PageNumber(), 1);
  QStringList menu;
  for (QAction *a : form->PopupMenu1->actions()) menu << a->text() + " " + a->shortcut().toString();
  EXPECT_EQ(menu, (QStringList{"打印机设定 Ctrl+P", "放大 Ctrl+Up", "缩小 Ctrl+Down"}));
  // The print button's menu is the same object as the popup menu, so both offer the same three
  // items.
  EXPECT_EQ(form->Button_Print->menu(), form->PopupMenu1);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_TRUE(form->isMaximized());
  EXPECT_FALSE(form->Button_Excel->isVisible());
  EXPECT_EQ(form->pos(), QPoint(0, 0));
  // The Excel button is hidden, so its caption must not be among those looked for on the window.
  captions.removeAll("导到Excel");
  qz::test::expectShows(form, captions);
  qz::test::grabToPng(form, "print_preview_empty");
  // close() only schedules the deletion; the window is gone after deliverDeletes(), and the global
  // pointer clears itself with it.
  form->close();
  deliverDeletes();
  EXPECT_TRUE(form.isNull());  // the window frees itself
  EXPECT_TRUE(CurrentPrevForm.isNull());
}

TEST_F(PrintPreviewTest, ThePreviewFollowsTheReportWhileItGenerates) {
  addUsers(43);  // ten a page: five pages
  std::unique_ptr<TQuery> data = usersQuery();
  // Puts the list on row 43 before the report runs through all the rows, so the check of RecNo()
  // below has a position other than the first to find again.
  data->Last();
  std::unique_ptr<TQuickRep> report = usersReport(data.get());
  QStringList statusWhileGenerating;
  QList<int> pageWhileGenerating;
  TPrevForm *form = nullptr;
  report->OnPreview = [&](TQuickRep &r) {
    form = TForm::Create<TPrevForm>(nullptr);
    CurrentPrevForm = form;
    // This comes before the connect below because Qt calls slots in the order they were connected.
    // The other way round, the lambda would read the status text of the page before.
    form->OwnQRPre->SetQRPrinter(r.QRPrinter());
    // Seen after the window's own handling of each new page.
    QObject::connect(r.QRPrinter().get(), &TQRPrinter::PageAvailable, form, [&, form] {
      statusWhileGenerating << form->StatusText();
      pageWhileGenerating << form->OwnQRPre->PageNumber();
    });
    form->show();
  };
  report->Preview();
  ASSERT_NE(form, nullptr);
  // The total grows with each page while the window stays on page 1, so a reader is not pulled
  // along as the report generates.
  EXPECT_EQ(statusWhileGenerating, (QStringList{"总共1页,第1页", "总共2页,第1页", "总共3页,第1页",
                                                "总共4页,第1页", "总共5页,第1页"}));
  EXPECT_EQ(pageWhileGenerating, (QList<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(form->OwnQRPre->PageCount(), 5);
  EXPECT_EQ(data->RecNo(), 43);  // the list's row is where it was
  // The report must also leave the list's display updates switched on again.
  EXPECT_FALSE(data->ControlsDisabled());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  qz::test::grabToPng(form, "print_preview_band_report");
}

TEST_F(PrintPreviewTest, PagingAndZoomWithTheirStatusTextsAndLimits) {
  addUsers(43);
  std::unique_ptr<TQuery> data = usersQuery();
  std::unique_ptr<TQuickRep> report = usersReport(data.get());
  QPointer<TPrevForm> form = preview(*report);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  TQRPreview *pre = form->OwnQRPre;
  EXPECT_EQ(pre->Zoom(), 100);
  EXPECT_EQ(form->StatusText(), "总共5页,第1页");
  struct Step {
    TToolButton *button;
    int page;
    QString status;
  } steps[] = {
      {form->Button_Next, 2, "总共5页, 第2页"},  {form->Button_Last, 5, "总共5页, 第5页"},
      {form->Button_Next, 5, "总共5页, 第5页"},  {form->Button_Prior, 4, "总共5页, 第4页"},
      {form->Button_First, 1, "总共5页, 第1页"}, {form->Button_Prior, 1, "总共5页, 第1页"},
  };
  for (const Step &s : steps) {
    // The text is cleared before each click because two steps leave the page as it is. Without
    // this, the old text would pass for a new one.
    form->StatusBar1->clearMessage();
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(pre->PageNumber(), s.page) << s.button->text().toStdString();
    EXPECT_EQ(form->StatusText(), s.status) << s.button->text().toStdString();
  }

  // Sends the key with Ctrl to the form itself; the preview takes part only through the form's
  // shortcuts.
  auto keys = [&](int key) { QTest::keyClick(form, Qt::Key(key), Qt::ControlModifier); };
  keys(Qt::Key_Up);
  EXPECT_EQ(pre->Zoom(), 101);
  keys(Qt::Key_Down);
  keys(Qt::Key_Down);
  // 100 up to 101, then twice down to 99.
  EXPECT_EQ(pre->Zoom(), 99);
  pre->SetZoom(2);
  keys(Qt::Key_Down);
  EXPECT_EQ(pre->Zoom(), 2);  // no smaller
  pre->SetZoom(2000);
  keys(Qt::Key_Up);
  EXPECT_EQ(pre->Zoom(), 2000);  // no larger
  QTest::mouseClick(form->Button_Zoom, Qt::LeftButton);
  EXPECT_EQ(pre->Zoom(), 100);
  QTest::mouseClick(form->Button_Whole, Qt::LeftButton);
  const int whole = pre->Zoom();
  // The value depends on the size of the window, so the steps below are checked against `whole`
  // and not against a number.
  EXPECT_LT(whole, 100);
  // The real test of a whole page: the drawn page is no higher than the visible area.
  EXPECT_LE(pre->widget()->height(), pre->viewport()->height());
  // The keys step from the whole page's zoom.
  keys(Qt::Key_Up);
  EXPECT_EQ(pre->Zoom(), whole + 1);
  keys(Qt::Key_Down);
  keys(Qt::Key_Down);
  EXPECT_EQ(pre->Zoom(), whole - 1);
  QTest::mouseClick(form->Button_Whole, Qt::LeftButton);
  // The button works out the same zoom again after the keys have moved away from it.
  EXPECT_EQ(pre->Zoom(), whole);
  QTest::mouseClick(form->Button_Last, Qt::LeftButton);
  qz::test::grabToPng(form, "print_preview_whole_page_5");
  // The printer setting item opens the printer choice over the program's printers; a cancel
  // keeps the printer, the page and the zoom.
  const QList<TPrinterEntry> printers = TQRPrinter::Printers();
  // Read before the dialog opens, to compare with after the cancel.
  const int printer = TQRPrinter::PrinterIndex();
  responder().onDialog([&](QDialog &d) {
    auto *choice = qobject_cast<TPrinterSetupDialog *>(&d);
    EXPECT_NE(choice, nullptr);
    if (choice) {
      EXPECT_EQ(choice->PrinterBox->count(), printers.size());
    }
    return int(qz::mrCancel);
  });
  keys(Qt::Key_P);
  responder().verifyAllUsed();
  EXPECT_EQ(TQRPrinter::PrinterIndex(), printer);
  // The last page was chosen above; a preview that reloaded after the cancel would be back on page
  // 1.
  EXPECT_EQ(pre->PageNumber(), 5);
  EXPECT_EQ(pre->Zoom(), whole);
}

// The printer check: a current printer whose information cannot be read is told once before the
// user list's preview opens and once before F11 prints, and both go on; a readable printer and
// the PDF printer are not told.
TEST_F(PrintPreviewTest, APrinterThatCannotBeReadIsToldBeforeThePreviewAndThePrint) {
  FakePrinters service;
  service.outputFolder = tempPath();
  // The printer is there by name but has no settings, which is what makes it unreadable.
  service.printers = {{"Office", std::nullopt}};
  service.defaultName = "Office";
  PrinterServiceScope scope(service);
  InstallListPreview();
  // The only user, so the list fits on one page, and the one openUsers() signs on as.
  addUser("A01", "张三", "adminpw", true);
  openUsers();
  const QString unreadable = "打印机错误或打印机驱动程序错误 !";

  // The answer is queued first because the message appears while the key is still being handled.
  responder().answer(unreadable, 1);
  QTest::keyClick(users->focusWidget(), Qt::Key_F11);
  responder().verifyAllUsed();
  ASSERT_EQ(responder().messages().size(), 1);
  EXPECT_EQ(responder().messages()[0].title, "提示信息");
  // The users window opened the preview, so the test has no pointer of its own and takes it from
  // the global.
  QPointer<TPrevForm> form = CurrentPrevForm.data();
  ASSERT_FALSE(form.isNull());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->OwnQRPre->PageCount(), 1);

  const QString office = QDir(tempPath()).filePath("Office.pdf");
  // The message comes before the print dialog, so its answer is queued first.
  responder().answer(unreadable, 1);
  responder().onDialog([&](QDialog &d) {
    auto *print = qobject_cast<QPrintDialog *>(&d);
    EXPECT_NE(print, nullptr);
    if (!print) return int(QDialog::Rejected);
    // The fake service prints into a file in outputFolder that bears the printer's name, so the
    // file name tells which printer the dialog started on.
    EXPECT_EQ(print->printer()->outputFileName(), office) << "the dialog starts on Office";
    return int(QDialog::Accepted);
  });
  QTest::keyClick(form, Qt::Key_F11);
  responder().verifyAllUsed();
  // The count runs on from above: one message for the preview and one for the print.
  EXPECT_EQ(responder().messages().size(), 2);
  EXPECT_EQ(pdfPageCount(office), 1);

  struct Case {
    const char *what;
    bool pdfPrinter;
  } const cases[] = {{"a readable printer", false}, {"the PDF printer", true}};
  for (const Case &c : cases) {
    // The same name, now with settings, so it can be read.
    service.printers = {{"Office"}};
    // With one printer in the service, index 1 is the PDF printer, which follows it.
    if (c.pdfPrinter) TQRPrinter::SetPrinterIndex(1);
    // The old window must be gone before F11. CurrentPrevForm is then null until a new window
    // opens, and the check below cannot be met by the old one.
    form->close();
    deliverDeletes();
    QTest::keyClick(users->focusWidget(), Qt::Key_F11);
    form = CurrentPrevForm.data();
    ASSERT_FALSE(form.isNull()) << c.what;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const QString pdf = pdfPath(c.pdfPrinter ? "pdf_printer" : "readable");
    printNextTo(pdf);
    QTest::keyClick(form, Qt::Key_F11);
    responder().verifyAllUsed();
    // Still the two messages from the first part, so neither case has added one.
    EXPECT_EQ(responder().messages().size(), 2) << c.what << ": nothing told";
    EXPECT_EQ(pdfPageCount(pdf), 1) << c.what;
  }
}

// "打印机设定": the choice lists the print service's printers and the PDF printer with the current
// one selected; the printer chosen is the current printer, on which F11's print dialog starts and
// the print without a dialog prints; a cancel keeps the printer.
TEST_F(PrintPreviewTest, ThePrinterChoiceMakesThePrinterCurrent) {
  FakePrinters service;
  service.outputFolder = tempPath();
  service.printers = {{"Office"}, {"档案室打印机"}};
  service.defaultName = "Office";
  PrinterServiceScope scope(service);
  // Twelve users at ten a page: two pages, which is the count expected of each print below.
  addUsers(12);
  std::unique_ptr<TQuery> data = usersQuery();
  std::unique_ptr<TQuickRep> report = usersReport(data.get());
  QPointer<TPrevForm> form = preview(*report);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

  // Looked at, a printer selected, and cancelled.
  responder().onDialog([&](QDialog &d) {
    auto *choice = qobject_cast<TPrinterSetupDialog *>(&d);
    EXPECT_NE(choice, nullptr);
    if (!choice) return int(qz::mrCancel);
    QStringList names;
    for (int i = 0; i < choice->PrinterBox->count(); ++i) names << choice->PrinterBox->itemText(i);
    // The PDF printer comes last, after the service's own, so the rows are 0 and 1 for these two
    // and 2 for the PDF file.
    EXPECT_EQ(names, (QStringList{"Office", "档案室打印机", "PDF 文件"}));
    EXPECT_EQ(choice->PrinterBox->currentIndex(), 0);
    choice->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(choice));
    qz::test::grabToPng(choice, "printer_choice");
    choice->PrinterBox->setCurrentIndex(1);
    // Setting the index from code does not emit activated(), so the user's choice is completed by
    // hand. The cancel then has a changed selection to throw away.
    emit choice->PrinterBox->activated(1);
    QTest::mouseClick(choice->CancelButton, Qt::LeftButton);
    return choice->ModalResult();
  });
  QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);
  responder().verifyAllUsed();
  EXPECT_EQ(TQRPrinter::CurrentPrinter()->Name, "Office");
  // The keys reach the preview again once it is the active window, as after a real dialog.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));

  // A printer chosen from the popup menu of the preview.
  auto chooseRow = [&](int row) {
    // The row is copied into the handler, which runs only when the dialog opens, after chooseRow()
    // has returned.
    responder().onDialog([row](QDialog &d) {
      auto *choice = qobject_cast<TPrinterSetupDialog *>(&d);
      EXPECT_NE(choice, nullptr);
      if (!choice) return int(qz::mrCancel);
      choice->PrinterBox->setCurrentIndex(row);
      emit choice->PrinterBox->activated(row);
      QTest::mouseClick(choice->OkButton, Qt::LeftButton);
      return choice->ModalResult();
    });
  };
  chooseRow(1);
  // Triggers the menu item directly; the PDF case below takes the same way through Ctrl+P.
  form->N_PrinterSetup->trigger();
  responder().verifyAllUsed();
  // The pointer is checked first because the next line reads through it.
  ASSERT_TRUE(TQRPrinter::CurrentPrinter());
  EXPECT_EQ(TQRPrinter::CurrentPrinter()->Name, "档案室打印机");

  const QString room = QDir(tempPath()).filePath("档案室打印机.pdf");
  responder().onDialog([&](QDialog &d) {
    auto *print = qobject_cast<QPrintDialog *>(&d);
    EXPECT_NE(print, nullptr);
    if (!print) return int(QDialog::Rejected);
    EXPECT_EQ(print->printer()->outputFileName(), room) << "F11 starts on the chosen printer";
    return int(QDialog::Accepted);
  });
  QTest::keyClick(form, Qt::Key_F11);
  responder().verifyAllUsed();
  EXPECT_EQ(pdfPageCount(room), 2);

  // The PDF printer: F11's dialog starts on a PDF file; the print without a dialog writes the
  // file its printer asks for.
  chooseRow(2);
  QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);
  responder().verifyAllUsed();
  EXPECT_TRUE(TQRPrinter::CurrentPrinter()->IsPdf);
  const QString chosen = pdfPath("chosen");
  responder().onDialog([&](QDialog &d) {
    auto *print = qobject_cast<QPrintDialog *>(&d);
    EXPECT_NE(print, nullptr);
    if (!print) return int(QDialog::Rejected);
    EXPECT_EQ(print->printer()->outputFormat(), QPrinter::PdfFormat);
    // The dialog must not carry over the file of the printer used before.
    EXPECT_NE(print->printer()->outputFileName(), room);
    print->printer()->setOutputFileName(chosen);
    return int(QDialog::Accepted);
  });
  QTest::keyClick(form, Qt::Key_F11);
  responder().verifyAllUsed();
  EXPECT_EQ(pdfPageCount(chosen), 2);
  // The file the fake PDF printer answers with when it is asked for one. It has to be set before
  // the print, since no dialog supplies it.
  service.pdfFile = pdfPath("without_dialog");
  ASSERT_TRUE(form->OwnQRPre->QRPrinter()->PrintToCurrentPrinter(form));
  EXPECT_EQ(pdfPageCount(service.pdfFile), 2);
  EXPECT_TRUE(responder().messages().isEmpty()) << "every printer could be read";
}

TEST_F(PrintPreviewTest, KeysPrintAndCloseAndPrintingWritesEveryPage) {
  addUsers(43);
  std::unique_ptr<TQuery> data = usersQuery();
  std::unique_ptr<TQuickRep> report = usersReport(data.get());
  QPointer<TPrevForm> form = preview(*report);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

  const QString pdf = pdfPath("users");
  printNextTo(pdf);
  QTest::keyClick(form, Qt::Key_F11);
  responder().verifyAllUsed();
  EXPECT_EQ(pdfPageCount(pdf), 5);
  // The same pages straight into a PDF file.
  const QString direct = pdfPath("direct");
  // This way needs neither a print dialog nor a current printer, so no answer is queued.
  ASSERT_TRUE(form->OwnQRPre->QRPrinter()->PrintToPdf(direct));
  EXPECT_EQ(pdfPageCount(direct), 5);

  // A cancelled print dialog prints nothing.
  const QStringList printed = QDir(tempPath()).entryList({"*.pdf"}, QDir::Files);
  responder().onDialog([](QDialog &) { return int(QDialog::Rejected); });
  QTest::mouseClick(form->Button_Print, Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_EQ(QDir(tempPath()).entryList({"*.pdf"}, QDir::Files), printed);
  EXPECT_TRUE(responder().messages().isEmpty());

  // F11 does nothing while printing is disabled.
  form->Button_Print->setEnabled(false);
  // No answer is queued: with the button disabled the key must not open a dialog.
  QTest::keyClick(form, Qt::Key_F11);
  // Enabled again because the next part clicks the button.
  form->Button_Print->setEnabled(true);

  // A printer that cannot be printed on: the warning, and the window goes on.
  printNextTo(QDir(tempPath()).filePath("no-such-folder/users.pdf"));
  // Queued after the print dialog's answer, since the warning comes only when printing into the
  // missing folder has failed.
  responder().answer("打印机错误或打印机驱动程序错误 !", 1);
  QTest::mouseClick(form->Button_Print, Qt::LeftButton);
  responder().verifyAllUsed();
  // last() needs a list that is not empty, so this is an ASSERT and ends the test here.
  ASSERT_FALSE(responder().messages().isEmpty());
  EXPECT_EQ(responder().messages().last().title, "提示信息");
  EXPECT_FALSE(form.isNull());

  QTest::keyClick(form, Qt::Key_Escape);
  deliverDeletes();
  EXPECT_TRUE(form.isNull());

  // The report outlives its first window and can be previewed again.
  QPointer<TPrevForm> second = preview(*report);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
  second->Button_Close->setEnabled(false);
  QTest::keyClick(second, Qt::Key_F4);
  deliverDeletes();
  EXPECT_FALSE(second.isNull());  // F4 only while its button is enabled
  second->Button_Close->setEnabled(true);
  QTest::keyClick(second, Qt::Key_F4);
  deliverDeletes();
  EXPECT_TRUE(second.isNull());
}

TEST_F(PrintPreviewTest, TheExportButtonExportsTheListedRows) {
  // Three users plus the caption row make four rows, which the cell counts below rely on.
  addUsers(3);
  std::unique_ptr<TQuery> data = usersQuery();
  std::unique_ptr<TQuickRep> report = usersReport(data.get());
  QPointer<TPrevForm> form = preview(*report, data.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_TRUE(form->Button_Excel->isVisible());
  form->ExcelRowNumbers = true;
  QTest::mouseClick(form->Button_Excel, Qt::LeftButton);
  // Set by the export; the window starts with it false.
  EXPECT_TRUE(form->QZExcel->ID);
  ASSERT_EQ(opened.size(), 1);
  XlsxCells cells = readXlsxCells(opened[0]);
  ASSERT_TRUE(cells.ok);
  EXPECT_EQ(cells.sheetName, "用户清单");
  EXPECT_EQ(cells.row(1), (QStringList{"序号", "用户编号", "用户姓名"}));
  EXPECT_EQ(cells.row(4), (QStringList{"3", "U003", "用户003"}));
  // The running number is stored as a number and not as text, so a spreadsheet can calculate with
  // it.
  EXPECT_TRUE(cells.numbers.contains("A4"));
  // Three columns by four rows, 12 cells; without the running numbers it is two by four, 8 cells.
  // An extra column or row would change the count.
  EXPECT_EQ(cells.written.size(), 3 * 4);

  form->ExcelRowNumbers = false;
  QTest::mouseClick(form->Button_Excel, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 2);
  cells = readXlsxCells(opened[1]);
  ASSERT_TRUE(cells.ok);
  EXPECT_EQ(cells.row(1), (QStringList{"用户编号", "用户姓名"}));
  EXPECT_EQ(cells.row(2), (QStringList{"U001", "用户001"}));
  EXPECT_EQ(cells.written.size(), 2 * 4);
}

TEST_F(PrintPreviewTest, TheUserListThroughThePreview) {
  InstallListPreview();
  // 38 users, U03 to U40, which with A01 and B02 make 40.
  for (int i = 3; i <= 40; ++i)
    addUser(QString("U%1").arg(i, 2, 10, QChar('0')), QString("用户%1").arg(i), "pw");
  addUser("A01", "张三", "adminpw", true);
  // The last argument makes this the user shown as 停用 in the export. B02 sorts after A01 and so
  // stands in sheet row 3.
  addUser("B02", "李四", "userpw", false, false);
  exec("UPDATE SYS_USER_TABLE SET CREATE_DATE = '2024-01-02', NOTE = '备注'");
  openUsers();
  // Moves the list to the second user, so that the row check after F11 can notice a preview that
  // leaves the list elsewhere.
  ASSERT_TRUE(users->Query->Locate("USE_ID", {"B02"}));
  const int row = users->Query->RecNo();
  QTest::keyClick(users->focusWidget(), Qt::Key_F11);
  EXPECT_EQ(users->Query->RecNo(), row);

  QPointer<TPrevForm> form = CurrentPrevForm.data();
  ASSERT_FALSE(form.isNull());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->parentWidget(), nullptr);  // owned by the application
  EXPECT_EQ(form->windowTitle(), "打印预览窗口");
  EXPECT_TRUE(form->Button_Excel->isVisible());
  // The export reads the window's own query and not a copy, which matters at the end of the test
  // when that window is gone.
  EXPECT_EQ(form->QZExcel->DataSet.data(), users->Query);
  EXPECT_EQ(form->QZExcel->ReportName, "用户列表");
  EXPECT_TRUE(form->ExcelRowNumbers);
  QStringList columns;
  for (const TExcelFieldName &f : form->ExcelFields) columns << f.Name + ":" + f.Caption;
  EXPECT_EQ(columns, (QStringList{"USE_ID:用户编号", "USE_NAME:用户姓名", "STOP_RIGHT:用户状态",
                                  "NOTE:备注", "CREATE_DATE:建档日期"}));
  EXPECT_EQ(form->OwnQRPre->PageCount(), 2);
  EXPECT_EQ(form->StatusText(), "总共2页,第1页");
  EXPECT_EQ(form->OwnQRPre->QRPrinter()->Title, "用户列表");
  qz::test::grabToPng(form, "print_preview_user_list_page1");
  QTest::mouseClick(form->Button_Last, Qt::LeftButton);
  EXPECT_EQ(form->StatusText(), "总共2页, 第2页");
  qz::test::grabToPng(form, "print_preview_user_list_page2");

  // The export: five columns after the running numbers, in the list's order.
  form->QZExcel->OutputFolder = exportFolder();
  QTest::mouseClick(form->Button_Excel, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  const QString kept = QString(QZ_TEST_OUTPUT_DIR) + "/print_preview_user_list.xlsx";
  // QFile::copy() does not overwrite, so the workbook of an earlier run has to be removed or it
  // would stay.
  QFile::remove(kept);
  QFile::copy(opened[0], kept);  // to open by hand in a spreadsheet program
  const XlsxCells cells = readXlsxCells(opened[0]);
  ASSERT_TRUE(cells.ok);
  EXPECT_EQ(cells.sheetName, "用户列表");
  EXPECT_EQ(cells.row(1),
            (QStringList{"序号", "用户编号", "用户姓名", "用户状态", "备注", "建档日期"}));
  EXPECT_EQ(cells.at("A2"), "1");
  EXPECT_TRUE(cells.numbers.contains("A2"));
  EXPECT_EQ(cells.at("B2"), "A01");
  EXPECT_EQ(cells.at("C2"), "张三");
  EXPECT_EQ(cells.at("D3"), "停用");
  EXPECT_EQ(cells.at("F3"), "2024-01-02");
  // The 40th user is in row 41, below the captions; A42 further down must be empty, so no row is
  // added after the last.
  EXPECT_EQ(cells.at("A41"), "40");
  EXPECT_TRUE(cells.numbers.contains("A41"));
  // Looks through all the values for the start of an Argon2 hash, so a password column would be
  // found wherever it stood.
  for (const QString &value : cells.values)  // no password goes with it
    EXPECT_FALSE(value.contains("$argon2")) << value.toStdString();
  EXPECT_FALSE(cells.written.contains("A42"));

  const QString pdf = pdfPath("user_list");
  printNextTo(pdf);
  QTest::keyClick(form, Qt::Key_F11);
  responder().verifyAllUsed();
  EXPECT_EQ(pdfPageCount(pdf), 2);

  // The users window closes first: the preview still pages and prints its own copy of the
  // pages, and the export finds no dataset any more.
  users->close();
  // The window takes its query with it. The export holds the dataset through a guarded pointer,
  // which becomes null and does not point to freed memory.
  delete users.data();
  deliverDeletes();
  QTest::mouseClick(form->Button_First, Qt::LeftButton);
  EXPECT_EQ(form->StatusText(), "总共2页, 第1页");
  // repaint() draws at once, so the page is painted again after the users window is gone and not
  // at some later event.
  form->repaint();
  qz::test::grabToPng(form, "print_preview_user_list_after_users_closed");
  const QString again = QString(QZ_TEST_OUTPUT_DIR) + "/print_preview_user_list.pdf";
  // Both pages can still be written, which shows that the printer keeps them itself and does not
  // go back to the query.
  ASSERT_TRUE(form->OwnQRPre->QRPrinter()->PrintToPdf(again));
  EXPECT_EQ(pdfPageCount(again), 2);
  // The export without a dataset answers with this message; the window stays open and no file is
  // written.
  responder().answer("没有数据源", 1);
  QTest::mouseClick(form->Button_Excel, Qt::LeftButton);
  responder().verifyAllUsed();
}

}  // namespace

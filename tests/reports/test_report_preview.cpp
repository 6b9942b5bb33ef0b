// The run time's preview window on the stored pages: paging and its buttons, the zoom (the
// fit, the steps, the floor of 10), where the page stands, the mouse release, the designer's
// button, the page's size on two screens of different resolutions, printing with the print
// dialog and its abort, the reports that show no window, the progress window, and the entry
// points for hosts that drive the run time directly.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "platform/print/QRPreview.h"
#include "platform/ui/Buttons.h"
#include "reports/Preview.h"
#include "reports/REPMESS.h"
#include "reports/ReportDesignerFactory.h"
#include "reports/ReportRunTime.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/reports/RunTimeFixtures.h"
#include "tests/support/SessionTest.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;
using qz::test::FakePrinters;
using qz::test::PrinterServiceScope;

// Returns what the program wrote to its standard output, or an empty string when it does not start
// or takes longer than 60 seconds. The exit code is not looked at, so callers judge by the text or
// by the file produced.
QString run(const QString &program, const QStringList &arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the count from the "Pages:" line of pdfinfo. -1 means that no such line came, as with a
// missing tool or file, and so cannot be mistaken for a count.
int pdfPages(const QString &file) {
  static const QRegularExpression pages(R"(Pages:\s+(\d+))");
  const auto m = pages.match(run("pdfinfo", {file}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// `page` counts from 1; first and last page are set to the same number to get one page, and the
// final dash sends the text to standard output.
QString pdfText(const QString &file, int page) {
  QString text =
      run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), file, "-"});
  // U+2EDA is a radical that looks like 页 but is another character. Without the replacement a
  // search for 第 2/3 页 could miss a page that shows exactly that.
  return text.replace(QChar(0x2EDA), QStringLiteral("页"));
}

// Pages of a template of one line, `width` by `height` pixels, for the window alone.
QList<QByteArray> plainPages(int count, int width = 758, int height = 1037) {
  QList<QByteArray> pages;
  for (int n = 1; n <= count; ++n) {
    TemplateBuilder builder(width, height);
    builder.line({QStringLiteral("第%1页").arg(n)});
    pages << builder.bytes();
  }
  return pages;
}

// Fixture of the preview tests. The preview is modal, so a test first queues a function with
// preview() and then calls the run time, whose window runs that function while it is open.
// Printers are replaced by FakePrinters, and files go to the session's temporary folder.
// verifyAllUsed() after the call matters: without it a window that did not open would skip the
// expectations inside the function unnoticed.
class ReportPreview : public qz::test::SessionTest {
 protected:
  ReportPreview() : scope(measurer) {}
  void SetUp() override {
    SessionTest::SetUp();
    pdf = QDir(tempPath()).filePath("report.pdf");
    service.pdfFile = pdf;
    service.outputFolder = tempPath();
    printers = std::make_unique<PrinterServiceScope>(service);
    InstallReportPreview();
    rt = std::make_unique<TReportRunTime>(&holder);
    rt->PrintFields = numberedFields();
    // Binds M to the dataset by name. load() and loadFile() create that dataset under `holder`,
    // the same object that the run time is given.
    rt->SetData = {"SetDataSet(M,Query);"};
  }
  void TearDown() override {
    // Takes down in the reverse order of SetUp(): the run time goes first, while the windows and
    // the printer service it may use are still in place.
    rt.reset();
    TReportRunTime::SetWindows(nullptr);
    printers.reset();
    SessionTest::TearDown();
  }
  // Room for 10 rows a page; `records` rows.
  void load(int records) {
    // Without a report footer the rows fill the pages evenly: 25 records make 3 pages and 300 make
    // 30.
    TemplateBuilder builder;
    builder.line({"<PAGENUM/>", "档案目录"}, 0, 120)
        .line({"<序号>", "[编号]", "[名称]"}, 0, 120)
        .line({"页计"}, 0, 120);
    ASSERT_TRUE(rt->LoadFromStream(builder.bytes(), 0));
    data = numberedRows(records, &holder);
  }
  // The template in a file that ReportFile names.
  QString loadFile(int records, const QString &title = "档案目录") {
    // Returns the path so that a test can save another template over the file while the preview is
    // open.
    TemplateBuilder builder;
    builder.line({"<PAGENUM/>", title}).line({"<序号>", "[编号]", "[名称]"}).line({"页计"});
    const QString file = QDir(tempPath()).filePath("t1");
    saveTemplateFile(file, builder.page());
    rt->SetReportFile(file);
    data = numberedRows(records, &holder);
    return file;
  }
  // The preview of the run time, driven by `drive` while it is open.
  void preview(const std::function<void(TPreviewForm &)> &drive) {
    // This just queues the function; it runs later, inside PrintPreview(), PreviewPages() or
    // ShowPages(). `drive` is copied into the handler, but whatever it captured by reference must
    // still exist then.
    responder().onDialog([drive](QDialog &dialog) {
      auto *form = qobject_cast<TPreviewForm *>(&dialog);
      // EXPECT with an early return, because ASSERT returns nothing and does not compile in a
      // function that returns int.
      EXPECT_NE(form, nullptr) << dialog.metaObject()->className();
      if (!form) return int(qz::mrCancel);
      form->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
      drive(*form);
      form->close();
      return int(qz::mrCancel);
    });
  }
  // The window alone on pages of its own, restored to `size`.
  void showAlone(const QList<QByteArray> &pages, const QSize &size,
                 const std::function<void(TPreviewForm &)> &drive,
                 const std::function<void(TPreviewForm &)> &prepare = {}) {
    // Built without a run time, so the pages come straight from the caller. `prepare` runs before
    // the window is shown, for settings that must be in place when it opens; `drive` runs while
    // ShowPages() keeps it open.
    TPreviewForm form(nullptr);
    form.DoCreate();
    if (prepare) prepare(form);
    preview([&](TPreviewForm &shown) {
      restore(shown, size);
      drive(shown);
    });
    form.ShowPages(pages);
    responder().verifyAllUsed();
  }
  // The preview opens maximized, so its state is reset before the resize. The window system may
  // apply the size later, hence the wait of up to 100 times 10 ms.
  static void restore(TPreviewForm &form, const QSize &size) {
    form.setWindowState(Qt::WindowNoState);
    form.resize(size);
    for (int i = 0; i < 100 && form.size() != size; ++i) QTest::qWait(10);
    EXPECT_EQ(form.size(), size);
  }
  static void click(TToolButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
  static QStringList texts(const TPreviewForm &form) {
    // The page is static so that the pointer outlives the inner function that returns it. Each
    // call reads the current page's stream into the same object again.
    return lineTexts(*[&] {
      static ReportPage page;
      readTemplate(form.PageStream(form.CurrentPage), 0, page);
      return &page;
    }());
  }

  // Has to come before `scope`, which is constructed from it and destroyed before it.
  FixedMeasurer measurer;
  MeasurerScope scope;
  FakePrinters service;
  std::unique_ptr<PrinterServiceScope> printers;
  // Declared before `data` and `rt` and so destroyed after them. A QObject deletes the children it
  // still has, and objects owned by the unique pointers must be gone by then.
  QObject holder;
  std::unique_ptr<qz::test::MemoryDataSet> data;
  std::unique_ptr<TReportRunTime> rt;
  QString pdf;
};

TEST_F(ReportPreview, ThreePagesOpenOnPageOneAndTheButtonsFollowThePage) {
  load(25);
  preview([](TPreviewForm &form) {
    EXPECT_EQ(form.windowTitle(), "打印预览");
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(form.StatusText(), "第1／3页");
    EXPECT_EQ(form.StatusPanel->text(), "第1／3页");
    EXPECT_EQ(form.StatusPanel->width(), 150);
    EXPECT_FALSE(form.SpeedButton2->isEnabled()) << "中止打印 waits for a print";
    EXPECT_TRUE(form.EditEptk->isHidden());
    EXPECT_EQ(form.SpeedButton3->toolTip(), "最适合的宿放比例");
    EXPECT_EQ(form.CloseBtn->text(), "关闭");
    EXPECT_TRUE(form.CloseBtn->font().bold());
    qz::test::grabToPng(&form, "report_preview_small_page");
    // A button to press, or none for the state on opening, then the page expected afterwards and
    // whether the buttons towards the start and the end are enabled.
    struct Step {
      TToolButton *button;
      int page;
      bool prev, next;
    };
    const Step steps[] = {
        {nullptr, 1, false, true},          {form.NextPageBtn, 2, true, true},
        {form.NextPageBtn, 3, true, false}, {form.NextPageBtn, 3, true, false},
        {form.PrevPageBtn, 2, true, true},  {form.But1, 1, false, true},
        {form.PrevPageBtn, 1, false, true}, {form.But2, 3, true, false},
    };
    for (const Step &s : steps) {
      if (s.button) {
        SCOPED_TRACE(s.button->toolTip().toStdString());
        // Two steps name a button that is disabled at that point, going forward on page 3 and back
        // on page 1. They press nothing and check that the state has stayed as it was.
        if (s.button->isEnabled()) click(s.button);
      }
      EXPECT_EQ(form.CurrentPage, s.page);
      EXPECT_EQ(form.StatusText(), QString("第%1／3页").arg(s.page));
      EXPECT_EQ(form.PrevPageBtn->isEnabled(), s.prev);
      EXPECT_EQ(form.But1->isEnabled(), s.prev);
      EXPECT_EQ(form.NextPageBtn->isEnabled(), s.next);
      EXPECT_EQ(form.But2->isEnabled(), s.next);
      EXPECT_EQ(form.ScrollBox1->PageNumber(), s.page);
    }
    EXPECT_EQ(texts(form).first(), "第 3/3 页|档案目录");
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
}

TEST_F(ReportPreview, TheFitNeverEnlargesBeyond100AndStaysAt10OrMore) {
  struct Case {
    const char *what;
    QSize window, page;
    int zoom;
  };
  // The expected values agree with a fit that keeps 170 pixels of the width and 110 of the height
  // free, takes the smaller ratio and drops the fraction. For 715 x 550, the height gives 440 /
  // 1037 = 42 % and the width 545 / 758 = 71 %, so 42. The wide page gives 430 / 758 = 56. The
  // small page would come to 207 and is held at 100; the tallest gives 440 / 50000, which is 0,
  // and is raised to 10.
  const Case cases[] = {
      {"a tall page in the window of its restored size", {715, 550}, {758, 1037}, 42},
      {"a small page in a large window", {1000, 800}, {400, 260}, 100},
      {"a wide page by its width", {600, 1000}, {758, 500}, 56},
      {"a page that just fits", {928, 1147}, {758, 1037}, 100},
      {"a page so tall that the fit comes to 0", {715, 550}, {758, 50000}, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    showAlone(plainPages(1, c.page.width(), c.page.height()), c.window, [&](TPreviewForm &form) {
      EXPECT_EQ(form.Zoom, c.zoom) << "fitted when resized";
      // 75 is not the fit of any case, so the button has to compute the fit anew to pass.
      form.ApplyZoom(75);
      click(form.SpeedButton3);
      EXPECT_EQ(form.Zoom, c.zoom) << "fitted by its button";
      EXPECT_EQ(form.ScrollBox1->Zoom(), c.zoom);
    });
  }
}

TEST_F(ReportPreview, TheZoomStepsByTenDownToTenAndIsKeptFromPageToPage) {
  showAlone(plainPages(2), {715, 550}, [](TPreviewForm &form) {
    EXPECT_EQ(form.Zoom, 42);
    // The step is added to the fitted value, 42 + 10, and not to a round one.
    click(form.SpeedButton4);
    EXPECT_EQ(form.Zoom, 52) << "a fitted zoom is replaced by the next press";
    form.ApplyZoom(75);
    click(form.SpeedButton4);
    click(form.SpeedButton4);
    EXPECT_EQ(form.Zoom, 95);
    // 95 % of 758 x 1037 is 720.1 x 985.15. The sizes are rounded to the nearest pixel, as the
    // check at 10 % shows: 75.8 becomes 76 and 103.7 becomes 104.
    EXPECT_EQ(form.ScrollBox1->PageRect().size(), QSize(720, 985));
    click(form.NextPageBtn);
    EXPECT_EQ(form.Zoom, 95) << "the next page keeps the scale";
    EXPECT_EQ(form.ScrollBox1->Zoom(), 95);
    // More presses than needed: eight lead from 95 to 15, the ninth would give 5 and is held at
    // 10, and the last three must change nothing.
    for (int i = 0; i < 12; ++i) click(form.SpeedButton5);
    EXPECT_EQ(form.Zoom, 10);
    EXPECT_EQ(form.ScrollBox1->PageRect().size(), QSize(76, 104));
    qz::test::grabToPng(&form, "report_preview_zoom_10");
  });
}

TEST_F(ReportPreview, APageWiderThanTheWindowStarts23PixelsFromTheLeftANarrowerOneIsCentred) {
  showAlone(plainPages(1), {715, 550}, [](TPreviewForm &form) {
    // Fitted: 318 x 436 pixels, centred by the window's own rule.
    EXPECT_EQ(form.ScrollBox1->PageRect(),
              QRect((715 - 318 - 20) / 2, 10 + (550 - 436 - 110) / 2, 318, 436));
    // 758 pixels are wider than the window's 715, where centring would put the left edge outside
    // the area. The page starts at 23 instead, and the scrolled widget must reach at least to 781
    // so that the right edge can be scrolled to.
    form.ApplyZoom(100);
    EXPECT_EQ(form.ScrollBox1->PageRect(), QRect(23, 10, 758, 1037));
    EXPECT_GE(form.ScrollBox1->widget()->width(), 23 + 758);
    // Lets the pending layout events run, since the scroll bar may appear only after them.
    QApplication::processEvents();
    EXPECT_TRUE(form.ScrollBox1->horizontalScrollBar()->isVisible());
    qz::test::grabToPng(&form, "report_preview_wide_page");
  });
}

TEST_F(ReportPreview, TheMouseReleaseSets100OnlyWithEnableEdit) {
  for (const bool enableEdit : {false, true}) {
    SCOPED_TRACE(enableEdit ? "EnableEdit" : "without EnableEdit");
    showAlone(
        plainPages(1), {715, 550},
        [&](TPreviewForm &form) {
          // 50 is neither the fitted 42 nor 100, so a change made by the release cannot be missed.
          form.ApplyZoom(50);
          QWidget *area = form.ScrollBox1->widget();
          const QRect page = form.ScrollBox1->PageRect();
          // A point 5 pixels up and left of the page's corner: still in the scrolled area, but off
          // the page.
          QTest::mouseClick(area, Qt::LeftButton, {}, page.topLeft() - QPoint(5, 5));
          EXPECT_EQ(form.Zoom, 50) << "a release beside the page";
          QTest::mouseClick(area, Qt::LeftButton, {}, page.center());
          EXPECT_EQ(form.Zoom, enableEdit ? 100 : 50);
        },
        [&](TPreviewForm &form) { form.SetEnableEdit(enableEdit); });
  }
}

TEST_F(ReportPreview, TheDesignersButtonFollowsEditEptAtEveryActivation) {
  for (const bool editEpt : {false, true}) {
    showAlone(
        plainPages(1), {715, 550},
        [&](TPreviewForm &form) {
          EXPECT_EQ(form.EditEptk->isVisible(), editEpt);
          // Sets the opposite by hand, so that the last check passes only if the activation
          // applies the setting again. sendEvent() delivers at once and leaves the event with its
          // caller, so the event may live on the stack.
          form.EditEptk->setVisible(!editEpt);
          QEvent activate(QEvent::WindowActivate);
          QCoreApplication::sendEvent(&form, &activate);
          EXPECT_EQ(form.EditEptk->isVisible(), editEpt) << "applied again on activation";
        },
        [&](TPreviewForm &form) { form.SetEditEpt(editEpt); });
  }
}

// The page at 75 % on this screen, and the same grabbed by a second run of this test program
// on a screen of 120 dots per inch: the page covers the same pixels on both.
TEST_F(ReportPreview, ThePageCoversTheSameScreenPixelsUnderTwoLogicalResolutions) {
  // The test plays two parts. Started normally, the variable is empty and it compares; started by
  // itself as a child process, the variable names where to save the picture and the resolution.
  const QString grabTo = qEnvironmentVariable("QZ_PREVIEW_GRAB_TO");
  QImage page;
  int dpi = 0;
  showAlone(plainPages(1), {900, 700}, [&](TPreviewForm &form) {
    form.ApplyZoom(75);
    QApplication::processEvents();
    const QRect rect = form.ScrollBox1->PageRect();
    // Grabs one pixel more on each side, so the page's edge is compared too. That explains the
    // expected size: 75 % of 758 x 1037 rounds to 569 x 778, plus 2 each way.
    page = form.ScrollBox1->widget()->grab(rect.adjusted(-1, -1, 1, 1)).toImage();
    dpi = form.logicalDpiX();
  });
  // The child ends here. Going on, it would start a child of its own.
  if (!grabTo.isEmpty()) {
    page.save(grabTo + ".png");
    QFile note(grabTo + ".dpi");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write(QByteArray::number(dpi));
    return;
  }
  const QString config = QDir(tempPath()).filePath("screen.json");
  {
    // The inner block closes the file, and so writes it out, before the child process reads it.
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1600,"height":1200,)"
               R"("logicalDpi":120,"logicalBaseDpi":120,"dpr":1}]})");
  }
  const QString other = QDir(tempPath()).filePath("other");
  QProcess child;
  // Starts from the present environment, so that the child differs just in the screen and in the
  // part it plays.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
  env.insert("QZ_PREVIEW_GRAB_TO", other);
  child.setProcessEnvironment(env);
  child.start(
      QCoreApplication::applicationFilePath(),
      {"--gtest_filter=ReportPreview.ThePageCoversTheSameScreenPixelsUnderTwoLogicalResolutions"});
  ASSERT_TRUE(child.waitForFinished(120000));
  // A gtest program exits with 0 only when its tests passed, so failures inside the child show up
  // here together with its output.
  ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  QFile note(other + ".dpi");
  ASSERT_TRUE(note.open(QIODevice::ReadOnly));
  // Without this check the comparison would prove nothing: a child that ignored the screen
  // settings would draw the same picture at the same resolution.
  EXPECT_EQ(note.readAll().toInt(), 120) << "the second screen's resolution";
  EXPECT_EQ(dpi, 96);
  const QImage there(other + ".png");
  EXPECT_EQ(page.size(), QSize(569 + 2, 778 + 2));
  // Both pictures must have the same size before the loop reads them with the same coordinates.
  ASSERT_EQ(there.size(), page.size());
  // Counted instead of checked pixel by pixel, so a mismatch gives one failure with its extent and
  // not up to 571 x 780 of them.
  int differing = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, y) != there.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(ReportPreview, PrintingFromThePreviewWritesThePagesThroughThePrintDialog) {
  load(25);
  preview([this](TPreviewForm &form) {
    qz::test::grabToPng(&form, "report_preview_before_print");
    // Queued from inside the running preview, for the print dialog that the click on PrintBtn
    // opens. The handler sends the dialog's printer to a PDF file and checks that the buttons are
    // already switched for printing.
    responder().onDialog([this, &form](QDialog &dialog) {
      auto *print = qobject_cast<QPrintDialog *>(&dialog);
      EXPECT_NE(print, nullptr);
      if (!print) return int(QDialog::Rejected);
      EXPECT_EQ(print->maxPage(), 3);
      EXPECT_TRUE(form.SpeedButton2->isEnabled()) << "中止打印 while printing";
      EXPECT_FALSE(form.PrintBtn->isEnabled());
      print->printer()->setOutputFormat(QPrinter::PdfFormat);
      print->printer()->setOutputFileName(pdf);
      return int(QDialog::Accepted);
    });
    click(form.PrintBtn);
    // The click returns after the print is over, so these checks see the state restored for
    // browsing.
    EXPECT_FALSE(form.SpeedButton2->isEnabled());
    EXPECT_TRUE(form.PrintBtn->isEnabled());
    EXPECT_TRUE(form.CloseBtn->isEnabled());
    EXPECT_EQ(form.StatusText(), "第1／3页");
    EXPECT_EQ(rt->PageStreams().size(), 3) << "the pages stay for the preview";
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
  EXPECT_EQ(pdfPages(pdf), 3);
  EXPECT_TRUE(pdfText(pdf, 2).contains("第 2/3 页"));
  const QString png = QString(QZ_TEST_OUTPUT_DIR) + "/report_preview_printed_page";
  // Renders the first page to a picture for a person to look at; the test itself asks only that
  // the picture can be loaded.
  run("pdftoppm", {"-r", "96", "-png", "-singlefile", "-f", "1", pdf, png});
  EXPECT_FALSE(QImage(png + ".png").isNull());
}

TEST_F(ReportPreview, AbortingStopsALongPrintAfterThePageUnderWay) {
  load(300);
  preview([this](TPreviewForm &form) {
    // Starts as true, so the check after the print also fails if the timer's function did not run
    // at all.
    bool closedWhilePrinting = true;
    responder().onDialog([&](QDialog &dialog) {
      auto *print = qobject_cast<QPrintDialog *>(&dialog);
      print->printer()->setOutputFormat(QPrinter::PdfFormat);
      print->printer()->setOutputFileName(pdf);
      // Pressed while the pages go out: the print lets it through after the first page.
      QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(form.Printing());
        EXPECT_FALSE(form.CloseBtn->isEnabled());
        EXPECT_FALSE(form.NextPageBtn->isEnabled());
        // Tried while the print runs: the window must refuse to close, as the print still works
        // with it.
        form.close();
        closedWhilePrinting = !form.isVisible();
        click(form.SpeedButton2);
        EXPECT_FALSE(form.SpeedButton2->isEnabled());
      });
      return int(QDialog::Accepted);
    });
    click(form.PrintBtn);
    EXPECT_FALSE(closedWhilePrinting) << "the window stays while it prints";
    EXPECT_FALSE(form.Printing());
    EXPECT_TRUE(form.NextPageBtn->isEnabled());
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
  EXPECT_EQ(pdfPages(pdf), 1) << "of 30";
  // A print after it runs whole.
  responder().onDialog([this](QDialog &dialog) {
    auto *print = qobject_cast<QPrintDialog *>(&dialog);
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(pdf);
    return int(QDialog::Accepted);
  });
  // The abort must not outlast the print it stopped: this one, from the run time itself, has to
  // write all 30 pages over the same file.
  ASSERT_TRUE(rt->Print(false));
  EXPECT_EQ(pdfPages(pdf), 30);
}

TEST_F(ReportPreview, ARowTallerThanThePageOrAReportWithoutPagesShowsNoWindow) {
  TemplateBuilder tall;
  tall.line({"标题"}).line({"[编号]"}, 500);
  ASSERT_TRUE(rt->LoadFromStream(tall.bytes(), 0));
  data = numberedRows(3, &holder);
  // One answer suffices, because the counting pass ends with the message and the storing pass does
  // not repeat it. The empty dataset below needs two, one for each pass.
  responder().answer("数据行高度超过页面，不能形成报表", qz::mrOk);
  rt->PrintPreview(true);
  responder().verifyAllUsed();
  load(0);
  responder().answer("没有数据记录", qz::mrOk);
  responder().answer("没有数据记录", qz::mrOk);
  rt->PrintPreview(true);
  responder().verifyAllUsed();
  EXPECT_FALSE(rt->Previewing());
}

// Forwards to the program's windows and shows a test what the progress window shows at every
// page it counts.
class ProgressSpy : public TReportRunTimeWindows {
 public:
  // Keeps a plain pointer and does not own the windows; they must stay valid as long as the spy is
  // installed.
  explicit ProgressSpy(TReportRunTimeWindows *windows) : real(windows) {}
  TReportRunTimeWindows *real;
  std::function<void(TREPmessform &, int)> onPage;

  void ShowProgress(TReportRunTime &rt) override { real->ShowProgress(rt); }
  void CloseProgress(TReportRunTime &rt) override { real->CloseProgress(rt); }
  void ProgressPage(TReportRunTime &rt, int n) override {
    // Forwarded first, so the window already shows page n when onPage looks at it.
    real->ProgressPage(rt, n);
    TREPmessform *form = progressWindow();
    EXPECT_NE(form, nullptr);
    if (form && onPage) onPage(*form, n);
  }
  void ShowPreview(TReportRunTime &rt, bool mode) override { real->ShowPreview(rt, mode); }
  void ShowPreviewPages(TReportRunTime &rt, int line) override { real->ShowPreviewPages(rt, line); }
  void PagesRebuilt(TReportRunTime &rt) override { real->PagesRebuilt(rt); }
  void PagePrinted(TReportRunTime &rt, int n) override { real->PagePrinted(rt, n); }
  int ShowMarginDialog(TReportRunTime &rt, const QString &file) override {
    return real->ShowMarginDialog(rt, file);
  }
  // Finds the window among the application's top-level widgets, as the interface hands out no
  // pointer to it. Null means that no progress window exists.
  static TREPmessform *progressWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *form = qobject_cast<TREPmessform *>(w)) return form;
    return nullptr;
  }
};

TEST_F(ReportPreview, TheProgressWindowCountsThePagesBeingStoredAndTakesNoInput) {
  load(25);
  ProgressSpy spy(TReportRunTime::Windows());
  TReportRunTime::SetWindows(&spy);
  bool eventRan = false;
  // A timer of 0 ms fires as soon as events are processed. While `eventRan` stays false, no event
  // loop has run, and the user could not have clicked anything.
  QTimer::singleShot(0, [&] { eventRan = true; });
  QStringList shown;
  spy.onPage = [&](TREPmessform &form, int n) {
    shown << form.Label1->text();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(eventRan) << "no message is processed while the pages are stored";
    EXPECT_EQ(form.windowTitle(), "提示");
    EXPECT_EQ(form.size(), QSize(237, 91));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(form.Label2->text(), "正在处理：");
    // close() asks the window like a user would; it has to refuse and stay visible until the run
    // time closes it.
    form.close();
    EXPECT_TRUE(form.isVisible()) << "it cannot be closed by the user";
    if (n == 2) qz::test::grabToPng(&form, "report_progress_window");
  };
  preview([](TPreviewForm &) {
    EXPECT_EQ(ProgressSpy::progressWindow(), nullptr) << "closed before the preview shows";
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
  // Three entries for two passes: the pages are reported while they are stored, not while they are
  // counted.
  EXPECT_EQ(shown, (QStringList{"1", "2", "3"}));
  // Printing shows none.
  shown.clear();
  ASSERT_TRUE(rt->Print(true));
  EXPECT_TRUE(shown.isEmpty());
  // The spy is a local object, so it is taken out before it goes out of scope.
  TReportRunTime::SetWindows(nullptr);
}

// A designer of the test's own: it notes how it was opened and may change the template file
// while it is shown, as a user who saves it would.
struct DesignerLog {
  // The calls in the order they came, as short texts, so that one comparison checks both what was
  // called and in which order.
  QStringList calls;
  QWidget *owner = nullptr;
  QByteArray stream;
  // Runs inside ShowModal(), at the moment a user would be working in the designer. Left empty,
  // nothing happens there.
  std::function<void()> whileShown;
};

class FakeDesigner : public TReportDesignerWindow {
 public:
  // Refers to the factory's log, because the designer itself is handed to the caller and may be
  // gone when the test looks at the notes.
  explicit FakeDesigner(DesignerLog &log) : log_(log) {}
  void OpenTemplateFile(const QString &file) override {
    log_.calls << "file " + QFileInfo(file).fileName();
  }
  void OpenTemplateStream(QIODevice &stream) override {
    // Reads from the start wherever the stream stands, since readAll() returns just what follows
    // the current position.
    stream.seek(0);
    log_.stream = stream.readAll();
    log_.calls << "stream";
  }
  void DisablePrintPreview() override { log_.calls << "no print preview"; }
  int ShowModal() override {
    log_.calls << "shown";
    if (log_.whileShown) log_.whileShown();
    return qz::mrOk;
  }

 private:
  DesignerLog &log_;
};

class FakeDesignerFactory : public TReportDesignerFactory {
 public:
  DesignerLog log;
  // The caller owns the designer returned. The log collects the calls of successive designers
  // until a test clears it.
  std::unique_ptr<TReportDesignerWindow> CreateDesigner(QWidget *owner) override {
    log.owner = owner;
    log.calls << "created";
    return std::make_unique<FakeDesigner>(log);
  }
};

// Installs a factory for the length of a block and leaves none installed afterwards. It has to be
// declared after the factory, so that the program's pointer is cleared before the factory is
// destroyed.
class DesignerFactoryScope {
 public:
  explicit DesignerFactoryScope(TReportDesignerFactory &factory) {
    qz::report::setDesignerFactory(&factory);
  }
  ~DesignerFactoryScope() { qz::report::setDesignerFactory(nullptr); }
};

TEST_F(ReportPreview, EditingTheTemplateOpensTheDesignerOnThePageAndShowsTheRebuiltPages) {
  const QString file = loadFile(25);
  rt->EditEpt = true;
  FakeDesignerFactory factory;
  DesignerFactoryScope installed(factory);
  // Saves a template with another title while the designer is shown. The new title on the page
  // afterwards proves that the pages were built again from the file.
  factory.log.whileShown = [&] {
    // The user saves a changed template over the file.
    TemplateBuilder builder;
    builder.line({"<PAGENUM/>", "新目录"}, 0, 120)
        .line({"<序号>", "[编号]", "[名称]"}, 0, 120)
        .line({"页计"}, 0, 120);
    saveTemplateFile(file, builder.page());
  };
  preview([&](TPreviewForm &form) {
    EXPECT_TRUE(form.EditEptk->isVisible());
    EXPECT_TRUE(form.SpeedButton1->isEnabled()) << "print setup of the template's file";
    click(form.NextPageBtn);
    // Taken before the designer opens, since the edit replaces the stored pages and page 2 could
    // not be compared afterwards.
    const QByteArray shown = form.PageStream(2);
    click(form.EditEptk);
    EXPECT_EQ(factory.log.calls, (QStringList{"created", "stream", "no print preview", "shown"}));
    EXPECT_EQ(factory.log.owner, &form);
    EXPECT_EQ(factory.log.stream, shown) << "opened on the page shown";
    // The rebuild returns to page 1, although page 2 was shown when the designer opened.
    EXPECT_EQ(form.CurrentPage, 1);
    EXPECT_EQ(form.StatusText(), "第1／3页");
    EXPECT_EQ(texts(form).first(), "第 1/3 页|新目录");
    EXPECT_EQ(texts(form)[1].section('|', 0, 0), "1") << "row numbers from 1";
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
}

TEST_F(ReportPreview, WithoutADesignerTheButtonOpensNothing) {
  load(25);
  rt->EditEpt = true;
  // No factory is installed in this test, so the click must come back without a dialog and with
  // the preview unchanged.
  preview([&](TPreviewForm &form) {
    click(form.EditEptk);
    EXPECT_EQ(form.StatusText(), "第1／3页");
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
}

TEST_F(ReportPreview, EditReportOpensTheDesignerOnTheTemplateFile) {
  rt->EditReport();  // without a factory: nothing
  FakeDesignerFactory factory;
  DesignerFactoryScope installed(factory);
  // Without a report file the designer is still created and shown, but no template is opened in
  // it.
  rt->EditReport();
  EXPECT_EQ(factory.log.calls, (QStringList{"created", "shown"}));
  loadFile(1);
  // The log still holds the calls of the first designer.
  factory.log.calls.clear();
  rt->EditReport();
  EXPECT_EQ(factory.log.calls, (QStringList{"created", "file t1", "shown"}));
}

TEST_F(ReportPreview, PreviewPagesWithoutTemplateOrDataSaysSo) {
  // A run time of its own, since the fixture's already has SetData filled.
  TReportRunTime bare;
  responder().answer("ReportFile或SetData属性未填列，不能预览", qz::mrOk);
  bare.PreviewPages();
  responder().verifyAllUsed();
  EXPECT_EQ(responder().messages().last().title, "提示信息");
}

TEST_F(ReportPreview, PreviewPagesShowsThePagesWithTheDatasetsControlsDisabled) {
  loadFile(25);
  QWidget window;
  window.setObjectName("ArchiveForm");
  // Moves the dataset under a window named ArchiveForm, so that the qualified name in SetData
  // below finds it there.
  data->setParent(&window);
  rt->SetData = {"SetDataSet(M,ArchiveForm.Query);"};
  preview([&](TPreviewForm &form) {
    // The dataset's controls are off while the preview is open and back on after it closes.
    // Printing and print setup are disabled in this kind of preview.
    EXPECT_TRUE(data->ControlsDisabled());
    EXPECT_FALSE(form.PrintBtn->isEnabled());
    EXPECT_FALSE(form.SpeedButton1->isEnabled());
    EXPECT_TRUE(form.PreviewMode());
    EXPECT_EQ(form.DataLineIndex, 1);
    EXPECT_EQ(form.StatusText(), "第1／3页");
  });
  rt->PreviewPages();
  responder().verifyAllUsed();
  EXPECT_FALSE(data->ControlsDisabled());
  // Closing this preview also drops the pages that were built for it.
  EXPECT_TRUE(rt->PageStreams().isEmpty());
  EXPECT_FALSE(rt->Previewing());

  // A build that fails gives the controls back as well.
  rt->PrintFields << TPrintFields{"MISSING", "缺", "M", true, true};
  TemplateBuilder builder;
  builder.line({"[缺]"});
  saveTemplateFile(rt->ReportFile(), builder.page());
  responder().answer("形成报表时发生错误，请检查各项参数与模板设置等是否正确", qz::mrOk);
  rt->PreviewPages();
  responder().verifyAllUsed();
  EXPECT_FALSE(data->ControlsDisabled());
  // `window` is a local QObject and would delete its child when the test ends, but `data` is owned
  // by the fixture. Without this line it would be deleted twice.
  data->setParent(nullptr);
}

// An archive list on A4 as the program prints it, measured by the program's own layout: the
// preview fitted and at 100 %, and the page it prints, as pictures to look at.
TEST_F(ReportPreview, AnArchiveListInThePreviewAndOnPaperToLookAt) {
  // Takes out the fixture's fixed measurer, so that text is measured with real fonts. Heights and
  // page breaks here come from the actual layout and not from rows of 20 pixels.
  setCellTextMeasurer(nullptr);
  // The widths add up to 643, the width of the single cell in the title and page number lines, so
  // the lines end at the same right edge.
  const QList<int> widths{45, 110, 200, 90, 90, 108};
  ReportPage page;  // A4 at 96 dots per inch, margins 20, 20, 10 and 15 mm
  page.Settings.PaperSize = TDeviceMode::DMPAPER_A4;
  page.Settings.Orientation = TDeviceMode::DMORIENT_PORTRAIT;
  LogFont font = LogFont::defaultCellFont();
  // As in a Windows LOGFONT, a negative height means the height of the characters and not of the
  // whole line.
  font.lfHeight = -12;
  // Adds one line and fills its cells; `w` needs a width for each text. The line is returned so
  // that the caller can still set alignment and format.
  auto add = [&](const QStringList &texts, const QList<int> &w) {
    TReportLine *l = addLine(page, int(texts.size()), 10);
    for (int i = 0; i < texts.size(); ++i) {
      l->Cell(i)->SetCellWidth(w[i]);
      l->Cell(i)->SetLogFont(font);
      l->Cell(i)->SetCellText(texts[i]);
    }
    page.UpdateLines();
    return l;
  };
  add({"档案目录"}, {643})->Cell(0)->HorzAlign = 1;
  add({"序号", "档案编号", "档案名称", "日期", "金额", "建档日期"}, widths);
  TReportLine *row = add({"<序号>", "[编号]", "[名称]", "<DATE>", "[金额]", "<DATE>"}, widths);
  row->Cell(4)->SetCellDispFormt("0,.00");
  row->Cell(4)->HorzAlign = 2;
  add({"<PAGENUM/>"}, {643})->Cell(0)->HorzAlign = 1;
  ASSERT_TRUE(rt->LoadFromStream(templateBytes(page), 0));
  data = numberedRows(80, &holder);
  preview([this](TPreviewForm &form) {
    EXPECT_LT(form.Zoom, 100);
    qz::test::grabToPng(&form, "report_preview_archive_list_fitted");
    form.ApplyZoom(100);
    QApplication::processEvents();
    qz::test::grabToPng(&form, "report_preview_archive_list_100");
    // Queued while the preview is open, for the print dialog that the click below opens.
    responder().onDialog([this](QDialog &dialog) {
      auto *print = qobject_cast<QPrintDialog *>(&dialog);
      print->printer()->setOutputFormat(QPrinter::PdfFormat);
      print->printer()->setOutputFileName(pdf);
      return int(QDialog::Accepted);
    });
    click(form.PrintBtn);
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
  // The 80 records have to fill exactly two pages with real fonts, so a change in text measuring
  // or row height can show here first.
  EXPECT_EQ(pdfPages(pdf), 2);
  EXPECT_TRUE(pdfText(pdf, 1).contains("档案编号"));
  EXPECT_TRUE(pdfText(pdf, 2).contains("第 2/2 页"));
  const QString png = QString(QZ_TEST_OUTPUT_DIR) + "/report_printed_archive_list";
  run("pdftoppm", {"-r", "80", "-png", "-singlefile", "-f", "1", pdf, png});
  EXPECT_FALSE(QImage(png + ".png").isNull());
}

}  // namespace

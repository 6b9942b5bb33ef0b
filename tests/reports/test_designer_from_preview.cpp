// The report preview's "修改模板" with the designer installed: the designer opens on the page
// shown, without its own print preview; the user opens the template file in it, changes it and
// saves it, and the preview shows the pages of the changed template afterwards. The run time's
// edit request opens the designer on its template file.
#include <QDir>
#include <QTest>

#include "reports/Preview.h"
#include "reports/ReportControl.h"
#include "reports/ReportDesignFormUnit.h"
#include "reports/ReportDesignerFactory.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/reports/DesignerAnswers.h"
#include "tests/reports/RunTimeFixtures.h"
#include "tests/support/SessionTest.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

// Checks the two ways into the designer: the preview's edit button and the run time's
// EditReport(). SetUp installs the preview and the designer, writes a small template file and
// gives the run time 25 numbered rows to print. Each dialog is played by a handler queued before
// the call that opens it, so the handlers nest: PrintPreview() runs the preview's handler, whose
// click runs the designer's. TearDown takes the installed hooks away again, since they are not
// tied to one test.
class DesignerFromPreview : public qz::test::SessionTest {
 protected:
  DesignerFromPreview() : scope(measurer) {}
  void SetUp() override {
    SessionTest::SetUp();
    // Set on the class and not on one form, so it would outlast the test if TearDown did not reset
    // it.
    TReportDesignForm::SetStartTemplateFile(QString());
    service.pdfFile = QDir(tempPath()).filePath("report.pdf");
    printers = std::make_unique<qz::test::PrinterServiceScope>(service);
    InstallReportPreview();
    InstallReportDesigner();
    rt = std::make_unique<TReportRunTime>(&holder);
    rt->PrintFields = numberedFields();
    rt->SetData = {"SetDataSet(M,Query);"};
    file = QDir(tempPath()).filePath("t1");
    TemplateBuilder builder;
    builder.line({"<PAGENUM/>", "档案目录"}).line({"<序号>", "[编号]", "[名称]"}).line({"页计"});
    saveTemplateFile(file, builder.page());
    // The file must be written by now, as the run time is given only its path.
    rt->SetReportFile(file);
    data = numberedRows(25, &holder);
  }
  void TearDown() override {
    // The run time goes first, while the hooks and the printer service it was set up with are
    // still in place.
    rt.reset();
    setDesignerFactory(nullptr);
    TReportRunTime::SetWindows(nullptr);
    TReportDesignForm::SetStartTemplateFile(std::nullopt);
    printers.reset();
    SessionTest::TearDown();
  }
  // One string for each line of the page, its cells joined by "|", as in "第 1/3 页|档案目录".
  static QStringList cellTexts(const ReportPage &page) {
    QStringList texts;
    for (const auto &line : page.Lines) {
      QStringList cells;
      for (const auto &cell : line->Cells) cells << cell->CellText();
      texts << cells.join('|');
    }
    return texts;
  }
  static QStringList shownTexts(const TPreviewForm &form) {
    ReportPage page;
    readTemplate(form.PageStream(form.CurrentPage), 0, page);
    return cellTexts(page);
  }

  // Declared before `scope`, which is built from it; members are destroyed in reverse order, so
  // the measurer outlives the scope.
  FixedMeasurer measurer;
  MeasurerScope scope;
  qz::test::FakePrinters service;
  std::unique_ptr<qz::test::PrinterServiceScope> printers;
  // `data` and `rt` are made with its address, so it stands before them and is destroyed after
  // them.
  QObject holder;
  std::unique_ptr<qz::test::MemoryDataSet> data;
  std::unique_ptr<TReportRunTime> rt;
  QString file;
};

TEST_F(DesignerFromPreview, EditingTheTemplateOpensTheDesignerAndPreviewsTheChangedTemplate) {
  rt->EditEpt = true;
  bool designerShown = false;
  responder().onDialog([&](QDialog &dialog) {
    auto *preview = qobject_cast<TPreviewForm *>(&dialog);
    EXPECT_NE(preview, nullptr) << dialog.metaObject()->className();
    if (!preview) return int(qz::mrCancel);
    preview->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
    EXPECT_EQ(shownTexts(*preview).first(), QString("第 1/3 页|档案目录"));
    const QStringList pageShown = shownTexts(*preview);

    // Queued before the click below, which returns only when the designer has closed.
    responder().onDialog([&](QDialog &d) {
      auto *designer = qobject_cast<TReportDesignForm *>(&d);
      EXPECT_NE(designer, nullptr) << d.metaObject()->className();
      if (!designer) return int(qz::mrCancel);
      designerShown = true;
      d.show();
      EXPECT_EQ(designer->parentWidget(), preview);
      EXPECT_TRUE(designer->StreamMode);
      EXPECT_FALSE(designer->ActionPreview->isEnabled());
      EXPECT_EQ(cellTexts(designer->ReportControl1->Grid().Page()), pageShown);
      qz::test::grabToPng(designer, "designer_from_preview");
      // The user opens the template file, gives it a new title and saves it.
      responder().onDialog(chooseItem(2));
      // The answers are used in the order queued: first the choice of where to open from, then the
      // file.
      responder().onDialog(takeFile(file));
      designer->ActionOpen->trigger();
      EXPECT_EQ(designer->FileName, file);
      // Only the title cell changes; the page number beside it stays, so the preview should again
      // start with "第 1/3 页".
      designer->ReportControl1->Grid().Page().CellAt(0, 1)->SetCellText("新目录");
      designer->ActionSave->trigger();
      designer->close();
      EXPECT_FALSE(designer->isVisible());
      return d.result();
    });
    QTest::mouseClick(preview->EditEptk, Qt::LeftButton);
    // Without this check a click that opened no designer would skip the expectations in its
    // handler unnoticed.
    EXPECT_TRUE(designerShown);
    // The pages of the changed template, from page 1.
    EXPECT_EQ(preview->CurrentPage, 1);
    EXPECT_EQ(shownTexts(*preview).first(), QString("第 1/3 页|新目录"));
    preview->close();
    return int(qz::mrCancel);
  });
  rt->PrintPreview(true);
  responder().verifyAllUsed();
}

TEST_F(DesignerFromPreview, TheRunTimesEditRequestOpensTheTemplateFile) {
  responder().onDialog([&](QDialog &d) {
    auto *designer = qobject_cast<TReportDesignForm *>(&d);
    EXPECT_NE(designer, nullptr);
    if (!designer) return int(qz::mrCancel);
    EXPECT_EQ(designer->FileName, file);
    // Opened on a file, the designer has its own print preview, unlike the one opened on a
    // preview's page in StreamMode.
    EXPECT_TRUE(designer->FileMode);
    EXPECT_TRUE(designer->ActionPreview->isEnabled());
    return int(qz::mrCancel);
  });
  rt->EditReport();
  // Fails if EditReport() opened no dialog, in which case nothing above would have been checked.
  responder().verifyAllUsed();
}

}  // namespace

// A template made as a new user makes one, with the mouse and the keys, in the designer the
// chooser's "新增报表" opens: a table of 10 rows and 6 columns, a merged heading in a larger
// bold font, column titles, a field and the page number, borders on every cell; saved under a
// title, previewed, closed and opened again from the catalogue. Grabs of the designer and of
// a previewed page (run under xvfb-run with QT_QPA_PLATFORM=xcb to see it on a real display).
#include <QComboBox>
#include <QListWidget>
#include <QTextEdit>
#include <QToolButton>

#include "reports/Border.h"
#include "reports/SavePrintTableEditFormUnit.h"
#include "reports/TemplateCatalogue.h"
#include "tests/reports/DesignerFixtures.h"

namespace {

using namespace qz::report::test;

// The preview keeps the pages it was given.
class KeepingPreview : public RecordingPreview {
 public:
  QList<QByteArray> pages;
  void ShowPreview(TReportRunTime &runTime, bool previewMode) override {
    RecordingPreview::ShowPreview(runTime, previewMode);
    pages = runTime.PageStreams();
  }
};

class Walkthrough : public DesignerTest {
 protected:
  TReportDesignForm *form = nullptr;

  QPoint centre(int line, int cell) const {
    const ReportRect &r = cellAt(form, line, cell)->CellRect;
    const int scale = form->ReportControl1->Scale();
    return {qz::report::scaledToWidget((r.Left + r.Right) / 2, scale),
            qz::report::scaledToWidget((r.Top + r.Bottom) / 2, scale)};
  }
  // A click on the page: the first one on a zoomed page brings it to its own size.
  void click(int line, int cell) {
    QTest::mouseClick(form->ReportControl1, Qt::LeftButton, Qt::NoModifier, centre(line, cell));
  }
  void sweep(int fromLine, int fromCell, int toLine, int toCell) {
    TReportControl *page = form->ReportControl1;
    QTest::mousePress(page, Qt::LeftButton, Qt::NoModifier, centre(fromLine, fromCell));
    QTest::mouseMove(page, centre(toLine, toCell));
    QMouseEvent move(QEvent::MouseMove, QPointF(centre(toLine, toCell)),
                     QPointF(page->mapToGlobal(centre(toLine, toCell))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    QTest::mouseRelease(page, Qt::LeftButton, Qt::NoModifier, centre(toLine, toCell));
  }
  void type(int line, int cell, const QString &text) {
    QTest::mouseDClick(form->ReportControl1, Qt::LeftButton, Qt::NoModifier, centre(line, cell));
    auto *editor = form->ReportControl1->findChild<QTextEdit *>("ReportCellEditor");
    ASSERT_NE(editor, nullptr);
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &key);
  }
  QToolButton *buttonOf(QAction *action) const {
    for (QToolButton *b : form->findChildren<QToolButton *>())
      if (b->defaultAction() == action) return b;
    return nullptr;
  }
};

TEST_F(Walkthrough, ATemplateMadeSavedPreviewedAndOpenedAgain) {
  exec("INSERT INTO SYS_PRINT_TABLE (PRINT_NAME, TOP_MARGIN) VALUES ('文书档案', 1)");
  TQuery archives;
  archives.DatabaseName = "QZVeltrumDataBase";
  archives.SetSQLText("SELECT * FROM SYS_PRINT_TABLE");
  archives.Open();
  KeepingPreview preview;
  TReportRunTime::SetWindows(&preview);

  form = designer();
  form->PrintFields = {{"PRINT_NAME", "档案编号", "M", true, false},
                       {"TOP_MARGIN", "档案名称", "M", true, false}};
  form->PreviewDataSet = &archives;
  show(form);
  // The keys reach the commands of the window the user works in.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));

  // Ctrl+N: 10 rows of 6 columns.
  responder().onDialog(onDesignerDialog<TfrmNewTable>([](TfrmNewTable &d) {
    d.RowsEdit->SetText("10");
    d.ColumnsEdit->SetText("6");
  }));
  QTest::keyClick(form, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(form->ReportControl1->Lines().size(), 10u);
  click(0, 0);
  ASSERT_EQ(form->ReportControl1->Scale(), 100);
  EXPECT_EQ(form->Zoom, 100);

  // The heading: the first line merged, typed, in 16 points bold.
  sweep(0, 0, 0, 5);
  ASSERT_EQ(form->ReportControl1->SelectedCells().size(), 6);
  buttonOf(form->ActionCombineCell)->click();
  click(0, 0);
  form->SizeBox->setCurrentIndex(form->SizeBox->findText("16"));
  emit form->SizeBox->activated(form->SizeBox->currentIndex());
  form->BoldButton->click();
  form->AlignCenterButton->click();
  type(0, 0, "档案目录");

  // Column titles, a field and the page number.
  const QStringList titles{"序号", "档案编号", "档案名称", "年度", "页数", "备注"};
  sweep(1, 0, 1, 5);
  form->SizeBox->setCurrentIndex(form->SizeBox->findText("10"));
  emit form->SizeBox->activated(form->SizeBox->currentIndex());
  for (int c = 0; c < 6; ++c) type(1, c, titles[c]);
  click(2, 1);
  form->BoldButton->click();
  form->MasterFieldList->setCurrentRow(0);
  form->MasterInsertButton->click();
  click(9, 5);
  form->VariableBox->setCurrentIndex(form->VariableBox->findText("PageNum/"));
  emit form->VariableBox->activated(form->VariableBox->currentIndex());

  // Borders on every cell.
  sweep(1, 0, 9, 5);
  responder().onDialog(
      onDesignerDialog<TBorderForm>([](TBorderForm &d) { d.AddAllButton->click(); }));
  buttonOf(form->ActionBorder)->click();
  click(5, 5);
  EXPECT_FALSE(form->Saved);
  qz::test::grabToPng(form, "designer_walkthrough_drawn");

  EXPECT_EQ(texts(form).first(), QString("档案目录"));  // one cell across the line
  EXPECT_EQ(texts(form)[1], titles.join('|'));
  EXPECT_EQ(texts(form)[2], QString("|{档案编号}||||"));
  EXPECT_EQ(texts(form)[9], QString("|||||<PageNum/>"));
  EXPECT_EQ(cellAt(form, 0, 0)->GetLogFont().lfHeight, -21);
  EXPECT_EQ(cellAt(form, 0, 0)->GetLogFont().lfWeight, 700);
  EXPECT_TRUE(cellAt(form, 4, 3)->LeftLine() && cellAt(form, 4, 3)->BottomLine());

  // Ctrl+S: saved into the database under a title.
  responder().onDialog(chooseItem(1));
  responder().onDialog(enterTitle("档案目录"));
  QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(catalogue().size(), 1);
  const QString id = form->PrintId;
  EXPECT_EQ(catalogue()[0], id + "|ArchiveForm|档案目录|M");
  EXPECT_TRUE(form->Saved);

  // Previewed: the field filled, the page number worked out; the page grabbed as shown.
  buttonOf(form->ActionPreview)->click();
  ASSERT_EQ(preview.pages.size(), 1);
  EXPECT_TRUE(preview.shownPages[0].contains("文书档案"));
  EXPECT_TRUE(preview.shownPages[0].contains("第 1/1 页"));
  QWidget host;
  host.resize(820, 1100);
  TReportControl shown(&host);
  QBuffer stream(&preview.pages[0]);
  stream.open(QIODevice::ReadOnly);
  ASSERT_TRUE(shown.LoadFromStream(stream, 0));
  shown.SetPreviewMode(true);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  qz::test::grabToPng(&shown, "designer_walkthrough_page");
  host.hide();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));

  // Closed, then opened again from the catalogue.
  responder().answer("确实要关闭报表吗？", qz::mrOk);
  buttonOf(form->ActionClose)->click();
  EXPECT_EQ(form->ReportControl1->Lines().size(), 0u);
  responder().onDialog(chooseItem(1));
  responder().onDialog([](QDialog &d) {
    d.show();
    qz::test::grabToPng(&d, "designer_walkthrough_catalogue");
    QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_F3);
    return d.result();
  });
  QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(form->FileName, qz::report::templateFilePath(folder, id));
  EXPECT_EQ(form->PrintId, id);
  EXPECT_EQ(form->TemplateTitle, QString("档案目录"));
  ASSERT_EQ(texts(form).size(), 10);
  EXPECT_EQ(texts(form)[2], QString("|{档案编号}||||"));
  EXPECT_EQ(form->ReportControl1->Lines()[0]->CellCount(), 1);
  qz::test::grabToPng(form, "designer_walkthrough_opened");
  form->close();
  EXPECT_FALSE(form->isVisible());
}

}  // namespace

// The report grid control as a window: its page from the printer, the scale, the mouse driven
// with QTest (the scale reset, row and column drags, sweeping, the right button), the in-place
// editor, reading and writing, pictures, the preview's write-back after a column drag, and how
// the page paints in the design and the print view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "platform/core/Gbk.h"
#include "reports/ReportControl.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/reports/TemplateCodec.h"
#include "tests/reports/TemplateFixtures.h"
#include "tests/support/QzTest.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

// Each test gets a fresh control inside a shown host window, with printers faked and text measured
// by fixed numbers, so pixel positions can be stated exactly. The helpers build tables, turn cells
// into widget points and send mouse events; the tests then read the page through `at` and
// `lineAt`. Page coordinates equal widget points only at 100 % scale.
class ReportControl : public qz::test::QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    printers.pdfPrinter = false;  // no printer at all unless a test says otherwise
    host.resize(1000, 1200);
    // Built after the printer flag is cleared, because a control settles its page size while it is
    // constructed; the PDF printer test needs a second control for the same reason.
    control = std::make_unique<TReportControl>(&host);
    control->move(0, 0);
    host.show();
    // The drags and grabs need a window that is really on screen. A failure here skips the test
    // body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  void TearDown() override {
    // The control goes before the base class cleans up and while the host, its parent, still
    // exists.
    control.reset();
    QzTest::TearDown();
  }

  // Declared before the control so that it is destroyed after it. The other way round, the host
  // would delete its child and the unique pointer would delete it again.
  QWidget host;  // the designer's scroll box

  // A table of 100-pixel cells, each with the text "l.c" when `texts`.
  void table(int rows, int columns, bool texts = false) {
    for (int r = 0; r < rows; ++r) {
      TReportLine *line = addLine(control->Grid().Page(), columns, 100);
      if (texts)
        for (int c = 0; c < columns; ++c)
          line->Cell(c)->SetCellText(QStringLiteral("%1.%2").arg(r).arg(c));
    }
    // Lays the lines out. Until this runs, the rectangles that `centre` and the drags read do not
    // reflect the new cells.
    control->UpdateLines();
  }
  // Looks the cell up on every call, so tests need not hold pointers across operations that
  // replace or free lines.
  TReportCell *at(int line, int cell) const { return control->Grid().Page().CellAt(line, cell); }
  TReportLine *lineAt(int line) const { return control->Grid().Page().Line(line); }
  // The result is in page coordinates. At 75 % the tests multiply it by 3 / 4 to hit the same
  // cell.
  QPoint centre(int line, int cell) const {
    const ReportRect &r = at(line, cell)->CellRect;
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  // Merges the cells of one column from line `first` to line `last`, both included. The selection
  // is cleared before, so no earlier cell joins the block, and after, so a following column drag
  // starts with nothing selected. A failed assertion here leaves only this helper, not the calling
  // test.
  void merge(int column, int first, int last) {
    control->ClearSelect();
    for (int l = first; l <= last; ++l) control->AddSelectedCell(at(l, column));
    ASSERT_TRUE(control->CombineCell());
    control->ClearSelect();
  }
  // A left-button drag from one widget point to another with `keys` held throughout.
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, keys);
    // A stop halfway makes the control see a real movement with an intermediate position, not just
    // a jump to the end.
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, keys);
    send(QEvent::MouseMove, to, Qt::LeftButton, keys);
    // The release reports no button held, since Qt leaves the released button out of the `buttons`
    // state.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton, keys);
  }
  void send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
    // Qt's convention is that a move names no causing button; the held ones travel in `buttons`.
    // The event is delivered synchronously, so its effects can be checked as soon as the call
    // returns.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(control->mapToGlobal(at)), button, buttons, keys);
    QApplication::sendEvent(control.get(), &event);
  }
  // A key that types `text` (QTest sends only Latin-1 texts).
  void type(QWidget *into, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(into, &press);
  }
  // Finds the editor by its object name among the control's children. Null is how the tests
  // recognise that no cell is being edited.
  QTextEdit *editor() const {
    return control->findChild<QTextEdit *>(QStringLiteral("ReportCellEditor"));
  }
  // The page in its written form. Comparing it before and after an action shows whether anything
  // that gets stored has changed, without checking fields one by one.
  QByteArray bytes() const { return templateBytes(control->Grid().Page()); }

  qz::test::FakePrinters printers;
  // Each scope refers to the member declared just above it, so that order must stay. Destruction
  // runs backwards: the control first, then the scopes, then what they refer to.
  qz::test::PrinterServiceScope printerScope{printers};
  FixedMeasurer measurer = fixtureMeasurer();
  MeasurerScope measurerScope{measurer};
  std::unique_ptr<TReportControl> control;
};

// ---------------------------------------------------------------------------------------------
// Page, margins and scale.

TEST_F(ReportControl, WithoutAPrinterAnA4PageAtNinetySixDotsPerInch) {
  EXPECT_EQ(control->PageWidth(), 758);
  EXPECT_EQ(control->PageHeight(), 1037);
  EXPECT_EQ(control->size(), QSize(758, 1037));
  EXPECT_EQ(control->KeptPageWidth(), 758);
  // Held by reference on purpose: the checks after the later `SetMargin` calls read the new values
  // through it.
  const ReportPageSettings &s = control->Settings();
  EXPECT_EQ((QList<qint32>{s.LeftMargin, s.RightMargin, s.TopMargin, s.BottomMargin}),
            (QList<qint32>{77, 38, 77, 58}));
  EXPECT_EQ(control->Scale(), 100);
  EXPECT_FALSE(control->DesignerEdit());
  EXPECT_FALSE(control->PreviewMode());

  // The outcome depends on what was set before. This first call leaves the initial pixel margins
  // alone, while the same call after a pass through zeros gives 72, 70, 36 and 52. The arguments
  // run left, top, right, bottom, whereas the first two lists name left, right, top, bottom.
  control->SetMargin(20, 20, 10, 15);
  EXPECT_EQ((QList<qint32>{s.LeftMargin, s.RightMargin, s.TopMargin, s.BottomMargin}),
            (QList<qint32>{77, 38, 77, 58}));
  control->SetMargin(0, 0, 0, 0);
  control->SetMargin(20, 20, 10, 15);
  EXPECT_EQ((QList<qint32>{s.LeftMargin, s.TopMargin, s.RightMargin, s.BottomMargin}),
            (QList<qint32>{72, 70, 36, 52}));
  EXPECT_EQ(control->GetMargin(), (ReportMargins{20, 20, 10, 15}));

  control->SetScale(75);
  // Rounded to the nearest pixel: 758 × 0.75 = 568.5 becomes 569 and 1037 × 0.75 = 777.75 becomes
  // 778. Only the widget shrinks; the page width stays in unscaled pixels.
  EXPECT_EQ(control->size(), QSize(569, 778));
  EXPECT_EQ(control->PageWidth(), 758);
  // A kept size stays without a printer.
  control->SetPageSize(500, 600);
  control->SetScale(100);
  EXPECT_EQ(control->size(), QSize(500, 600));
  // A kept size of zero counts as none, so the recalculation falls back to the default page
  // instead of 500 × 600.
  control->SetKeptPageSize(0, 0);
  control->CalcPageSize();
  EXPECT_EQ(control->size(), QSize(758, 1037));
}

TEST_F(ReportControl, WithThePdfPrinterThePageIsItsPrintableArea) {
  printers.pdfPrinter = true;
  // A second control, because the fixture's one was already built without a printer.
  TReportControl pdf(&host);
  int width = 0, height = 0, resolution = 0;
  {
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    width = mode.PageSizePixels().width();
    height = mode.PageSizePixels().height();
    resolution = mode.LogPixelsX();
    mode->dmFields = 0;
  }
  // Trunc(printer pixels / printer resolution × 96 + 0.5).
  EXPECT_EQ(pdf.PageWidth(), int(std::trunc(double(width) / resolution * 96 + 0.5)));
  EXPECT_EQ(pdf.PageHeight(), int(std::trunc(double(height) / resolution * 96 + 0.5)));
  EXPECT_EQ(pdf.PageWidth(), 793);  // A4 without unprintable margins
  EXPECT_EQ(pdf.PageHeight(), 1123);
  EXPECT_EQ(pdf.size(), QSize(793, 1123));
}

TEST_F(ReportControl, ASecondNewTableIsRefusedWithTheWarning) {
  // The arguments are columns, then rows. The printable width is 758 - 77 - 38 = 643, and 643 / 6
  // gives 107 whole pixels a column, so the sixth one starts at 77 + 5 × 107 = 612.
  control->NewTable(6, 10);
  ASSERT_EQ(control->Lines().size(), 10u);
  EXPECT_EQ(at(9, 5)->CellLeft(), 77 + 5 * 107);
  const QByteArray before = bytes();
  // The answer has to be queued first, since the message appears inside the `NewTable` call.
  responder().answer(QStringLiteral("关闭正在编辑的报表后，才能建立新表格。"), qz::mrOk);
  control->NewTable(2, 2);
  ASSERT_EQ(responder().messages().size(), 1);
  EXPECT_EQ(responder().messages().first().title, QStringLiteral("警告"));
  EXPECT_EQ(responder().messages().first().icon, qz::MessageIcon::Warning);
  EXPECT_EQ(bytes(), before);
  // No column makes no table and no message.
  control->ResetContent();
  control->NewTable(0, 3);
  EXPECT_TRUE(control->Lines().empty());
}

// ---------------------------------------------------------------------------------------------
// The mouse.

TEST_F(ReportControl, APressOnAZoomedPageOnlyResetsTheScale) {
  table(3, 3);
  control->SetScale(75);
  QSignalSpy downs(control.get(), &TReportControl::MouseDown);
  // The designer reads the current cell when the press is reported.
  QList<TReportCell *> current;
  // Records the current cell at the moment of the signal, not afterwards, which proves that the
  // selection is made before the press is reported.
  QObject::connect(control.get(), &TReportControl::MouseDown,
                   [&] { current << control->LastSelectedCell(); });
  // This point lies over cell (1, 1) as drawn at 75 %, so an empty selection afterwards means the
  // press was swallowed, not that it missed.
  const QPoint onCell = centre(1, 1) * 3 / 4;
  QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, onCell);
  EXPECT_EQ(control->Scale(), 100);
  EXPECT_EQ(control->size(), QSize(758, 1037));
  EXPECT_TRUE(control->SelectedCells().isEmpty());
  EXPECT_EQ(downs.count(), 0);
  QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(1, 1));
  EXPECT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(1, 1)}));
  ASSERT_EQ(downs.count(), 1);
  EXPECT_EQ(downs.first().at(0).value<Qt::MouseButton>(), Qt::LeftButton);
  // One entry only: the press that reset the scale reported nothing, so the lambda ran just for
  // the second click.
  EXPECT_EQ(current, (QList<TReportCell *>{at(1, 1)}));
}

TEST_F(ReportControl, ThreePixelsAboveABottomEdgeDragsTheRowFourSelect) {
  table(3, 3);
  // A copy, not a reference: the drag below moves the real edge, while the checks still need the
  // old one.
  const ReportRect r = at(0, 1)->CellRect;
  const int x = r.Left + 30;
  QTest::mouseMove(control.get(), {x, r.Bottom - 3});
  EXPECT_EQ(control->cursor().shape(), Qt::SizeVerCursor);
  QTest::mouseMove(control.get(), {r.Right - 2, r.Top + 5});
  EXPECT_EQ(control->cursor().shape(), Qt::SizeHorCursor);
  QTest::mouseMove(control.get(), {x, r.Bottom - 4});
  EXPECT_EQ(control->cursor().shape(), Qt::IBeamCursor);
  // This point is in the page margin, left of and above the table, where there is nothing to
  // select or drag.
  QTest::mouseMove(control.get(), {10, 10});
  EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);

  // While the row is dragged a dotted guide runs across the page at the pointer.
  send(QEvent::MouseButtonPress, {x, r.Bottom - 3}, Qt::LeftButton, Qt::NoModifier);
  send(QEvent::MouseMove, {x, r.Bottom + 17}, Qt::LeftButton, Qt::NoModifier);
  const QImage guide = control->grab().toImage();
  int dots = 0;
  // The columns sampled lie right of the table, which ends at 377, so no cell border can be
  // counted as part of the guide.
  for (int gx = 700; gx < 750; ++gx) dots += guide.pixelColor(gx, r.Bottom + 17) == Qt::black;
  EXPECT_GE(dots, 10);  // dotted: neither solid nor absent
  EXPECT_LE(dots, 30);
  send(QEvent::MouseButtonRelease, {x, r.Bottom + 17}, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(control->grab().toImage().pixelColor(720, r.Bottom + 17), QColor(Qt::white));
  EXPECT_TRUE(control->SelectedCells().isEmpty());
  // The new height is the pointer's distance from the line's top: the line was 20 high and the
  // pointer ended 17 below its bottom, hence 37.
  EXPECT_EQ(lineAt(0)->DragHeight, 37);
  EXPECT_EQ(lineAt(0)->GetLineHeight(), 37);

  // Read again because the edge has moved. Four pixels above the new bottom is a plain selecting
  // click and leaves the height at 37.
  const ReportRect again = at(0, 1)->CellRect;
  QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, {x, again.Bottom - 4});
  EXPECT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(0, 1)}));
  EXPECT_EQ(lineAt(0)->GetLineHeight(), 37);
}

TEST_F(ReportControl, ARowDragStopsAtTopPlusFiveAndKeepsTheTextHeight) {
  table(3, 3);
  const qint32 top = lineAt(1)->LineTop();
  // The pointer ends 2 pixels below the line's top, which is under the minimum, so the dragged
  // height is held at 5. The line still shows 20, the 16 + 4 pixels that one line of text needs.
  drag({centre(1, 0).x(), at(1, 0)->CellRect.Bottom - 1}, {centre(1, 0).x(), top + 2});
  EXPECT_EQ(lineAt(1)->DragHeight, 5);
  EXPECT_EQ(lineAt(1)->GetLineHeight(), 20);

  // A line whose text needs 52 pixels keeps them when dragged to 30.
  at(1, 2)->SetCellText(QStringLiteral("a\r\nb\r\nc"));
  control->UpdateLines();
  drag({centre(1, 0).x(), at(1, 0)->CellRect.Bottom - 2}, {centre(1, 0).x(), top + 30});
  // The dragged height is stored as asked, and the line takes the larger of it and the text's
  // need: three text lines take 3 × 16 + 4 = 52, which beats 30. The next line follows from there.
  EXPECT_EQ(lineAt(1)->DragHeight, 30);
  EXPECT_EQ(lineAt(1)->GetLineHeight(), 52);
  EXPECT_EQ(lineAt(2)->LineTop(), top + 52);
}

TEST_F(ReportControl, AColumnDragWithNothingSelectedMovesTheBoundaryEverywhere) {
  table(3, 3);
  // This line's only inner boundary is at 77 + 150 = 227, not at 177 where the other lines have
  // theirs, so the drag should pass it by.
  addLine(control->Grid().Page(), 2, 150);
  control->UpdateLines();
  const ReportRect r = at(1, 0)->CellRect;
  // The pointer ends at 177 + 25 = 202, so the first cell becomes 202 - 77 = 125 wide and its
  // neighbour gives up the same 25 pixels. The third column and the right edge at 377 stay put.
  drag({r.Right - 1, r.Top + 10}, {r.Right + 25, r.Top + 10});
  for (int l = 0; l < 3; ++l) {
    EXPECT_EQ(at(l, 0)->CellWidth(), 125) << l;
    EXPECT_EQ(at(l, 1)->CellWidth(), 75) << l;
    EXPECT_EQ(at(l, 2)->CellLeft(), 277) << l;
  }
  EXPECT_EQ(at(3, 0)->CellWidth(), 150);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(lineAt(l)->LineRect.Right, 377) << l;
  EXPECT_TRUE(control->SelectedCells().isEmpty());
}

TEST_F(ReportControl, AColumnDragBesideASlaveIsRefused) {
  table(3, 3);
  // Cells (0, 1) and (1, 1) become one block, so the cell right of (1, 0) is the covered part of a
  // merge.
  merge(1, 0, 1);
  // The click selects (1, 0), so this drag starts with a selection, unlike the one that moves the
  // boundary on every line that has it.
  QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(1, 0));
  ASSERT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(1, 0)}));
  const QByteArray before = bytes();
  const ReportRect r = at(1, 0)->CellRect;
  drag({r.Right - 1, r.Top + 10}, {r.Right - 40, r.Top + 10});
  EXPECT_EQ(bytes(), before);
}

TEST_F(ReportControl, TypingAndFinishedEdgeDragsTellTheTemplateChanged) {
  table(3, 3, true);
  merge(1, 0, 1);
  // The spy starts after the table is built and merged, so only the actions below are counted.
  QSignalSpy edited(control.get(), &TReportControl::ContentEdited);
  // A sweep of cells changes nothing.
  drag(centre(2, 1), centre(2, 2));
  EXPECT_EQ(edited.count(), 0);
  // Each typed key, a dragged row edge and a dragged column edge do.
  QTest::mouseDClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(0, 2));
  ASSERT_NE(editor(), nullptr);
  QTest::keyClicks(editor(), QStringLiteral("ab"));
  EXPECT_EQ(edited.count(), 2);
  // The press that starts this drag lands outside the edited cell. The count rises by one for the
  // whole gesture, however many moves it contains.
  const ReportRect row = at(2, 2)->CellRect;
  drag({row.Left + 30, row.Bottom - 2}, {row.Left + 30, row.Bottom + 20});
  EXPECT_EQ(edited.count(), 3);
  const ReportRect column = at(2, 0)->CellRect;
  drag({column.Right - 1, column.Top + 10}, {column.Right + 20, column.Top + 10});
  EXPECT_EQ(edited.count(), 4);
  // A column drag refused beside a slave is none.
  const ReportRect refused = at(1, 0)->CellRect;
  QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(1, 0));
  drag({refused.Right - 1, refused.Top + 10}, {refused.Right - 40, refused.Top + 10});
  EXPECT_EQ(edited.count(), 4);
}

TEST_F(ReportControl, ShiftAddsTheSweptCellsAPlainDragKeepsOnlyThem) {
  table(4, 3);
  drag(centre(0, 0), centre(1, 1));
  // The comparison also fixes the order: the swept rectangle is listed line by line, left to
  // right.
  EXPECT_EQ(control->SelectedCells(),
            (QList<TReportCell *>{at(0, 0), at(0, 1), at(1, 0), at(1, 1)}));
  // Shift appends the new cells behind the old ones, and the last of them becomes the current
  // cell. The plain drag that follows drops all six and keeps its own two.
  drag(centre(3, 1), centre(3, 2), Qt::ShiftModifier);
  EXPECT_EQ(control->SelectedCells(),
            (QList<TReportCell *>{at(0, 0), at(0, 1), at(1, 0), at(1, 1), at(3, 1), at(3, 2)}));
  EXPECT_EQ(control->LastSelectedCell(), at(3, 2));
  drag(centre(2, 2), centre(3, 2));
  EXPECT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(2, 2), at(3, 2)}));
  // Shift with another key held is a plain press.
  drag(centre(0, 2), centre(0, 2), Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(0, 2)}));
}

TEST_F(ReportControl, ARightClickOnASelectedCellKeepsTheSelection) {
  table(3, 3);
  drag(centre(0, 0), centre(1, 1));
  ASSERT_EQ(control->SelectedCells().size(), 4);
  // Sends the context menu event directly, without a mouse press. Inside the lambda `at` is the
  // point and hides the fixture's method of that name.
  auto rightClick = [this](QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control.get(), &event);
  };
  rightClick(centre(1, 0));
  EXPECT_EQ(control->SelectedCells().size(), 4);
  // A cell outside the selection replaces it; a point outside the table, as in the last call,
  // clears it.
  rightClick(centre(2, 2));
  EXPECT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(2, 2)}));
  rightClick({5, 5});
  EXPECT_TRUE(control->SelectedCells().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The in-place editor.

TEST_F(ReportControl, TheInPlaceEditor) {
  table(3, 3, true);
  // Too narrow for an editor, so the double click must open none and leave no edited cell behind.
  at(0, 0)->SetCellWidth(10);
  control->UpdateLines();
  QTest::mouseDClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(0, 0));
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(control->EditCell(), nullptr);

  // Red sits in the lowest byte of this value and blue in the highest, so 0x00FFFF is red plus
  // green: the yellow expected from the editor's background.
  at(1, 1)->SetBkColor(0x00FFFF);
  at(1, 1)->HorzAlign = 2;
  QTest::mouseDClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(1, 1));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(control->EditCell(), at(1, 1));
  EXPECT_TRUE(control->SelectedCells().isEmpty());
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("1.1"));
  EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(255, 255, 0));
  EXPECT_EQ(editor()->document()->defaultTextOption().alignment(), Qt::Alignment(Qt::AlignRight));
  // The right and bottom of a report rectangle lie just outside it, while `QRect` built from two
  // points includes both, hence the - 1.
  const ReportRect text = at(1, 1)->TextRect;
  EXPECT_EQ(editor()->geometry(),
            QRect(QPoint(text.Left, text.Top), QPoint(text.Right - 1, text.Bottom - 1)));

  // Typing grows the line at once, and the editor follows the text rectangle.
  QTest::keyClick(editor(), Qt::Key_Return);
  QTest::keyClicks(editor(), QStringLiteral("a"));
  QTest::keyClick(editor(), Qt::Key_Return);
  QTest::keyClicks(editor(), QStringLiteral("b"));
  // Each Return in the editor is stored in the cell as a carriage return plus a line feed.
  EXPECT_EQ(at(1, 1)->CellText(), QStringLiteral("1.1\r\na\r\nb"));
  EXPECT_EQ(lineAt(1)->GetLineHeight(), 3 * 16 + 4);
  EXPECT_EQ(lineAt(2)->LineTop(), lineAt(1)->LineTop() + 52);
  // The rectangle has to be read again, since the line has grown from 20 to 52 pixels.
  const ReportRect grown = at(1, 1)->TextRect;
  EXPECT_EQ(editor()->geometry(),
            QRect(QPoint(grown.Left, grown.Top), QPoint(grown.Right - 1, grown.Bottom - 1)));

  // A press elsewhere closes the editor and keeps the text.
  QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(2, 2));
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(control->EditCell(), nullptr);
  EXPECT_EQ(at(1, 1)->CellText(), QStringLiteral("1.1\r\na\r\nb"));
  EXPECT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(2, 2)}));
}

TEST_F(ReportControl, TheEditorTakesAtMostThreeThousandBytes) {
  table(2, 2);
  QTest::mouseDClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(0, 1));
  ASSERT_NE(editor(), nullptr);
  QTest::keyClicks(editor(), QStringLiteral("a"));
  // Each of these characters takes two bytes in GBK. With the letter already typed the paste would
  // come to 3001 bytes, one over the limit.
  QApplication::clipboard()->setText(QString(1500, QChar(0x6C49)));  // 汉, 3000 bytes
  editor()->paste();
  // Cut on a whole character: 1 + 1499 × 2 bytes.
  EXPECT_EQ(qz::gbk::byteLength(at(0, 1)->CellText()), 2999);
  EXPECT_EQ(at(0, 1)->CellText(), "a" + QString(1499, QChar(0x6C49)));
  // One byte is left: a Chinese character does not fit, a letter does; then nothing.
  type(editor(), QString(QChar(0x6C49)));
  EXPECT_EQ(qz::gbk::byteLength(at(0, 1)->CellText()), 2999);
  // The first letter fills the last byte and the second is dropped, so the text ends in b.
  QTest::keyClicks(editor(), QStringLiteral("bc"));
  EXPECT_EQ(qz::gbk::byteLength(at(0, 1)->CellText()), 3000);
  EXPECT_TRUE(at(0, 1)->CellText().endsWith('b'));
  // A line break needs two bytes and is refused as a whole, leaving the length at 3000.
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_EQ(qz::gbk::byteLength(at(0, 1)->CellText()), 3000);
  // Written and read back whole.
  QBuffer buffer;
  ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
  control->SaveToStream(buffer, 0);
  ReportPage back;
  ASSERT_TRUE(readTemplate(buffer.data(), 0, back, &back).ok());
  EXPECT_EQ(back.CellAt(0, 1)->CellText(), at(0, 1)->CellText());
}

TEST_F(ReportControl, TheEditorClosesWhenItsCellIsFreed) {
  table(2, 2, true);
  QTest::mouseDClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(1, 1));
  ASSERT_NE(editor(), nullptr);
  // Selected by call rather than by mouse, because a press on another cell would itself close the
  // editor and hide what deleting the line does.
  control->AddSelectedCell(at(1, 0));
  ASSERT_TRUE(control->DeleteLine());
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(control->EditCell(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Reading and writing.

TEST_F(ReportControl, SavingAtSeventyFivePercentKeepsTheScale) {
  table(3, 3);
  control->SetScale(75);
  QBuffer buffer;
  ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
  control->SaveToStream(buffer, 0);
  // The file carries 100 although the control shows 75, so the viewing scale does not leak into
  // the template, and saving does not disturb the view either.
  EXPECT_EQ(decodeTemplate(buffer.data()).scale, 100);
  EXPECT_EQ(control->Scale(), 75);
  EXPECT_EQ(control->size(), QSize(569, 778));
  // The next press brings the page to 100 %; a click then selects the cell under it.
  QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(2, 1) * 3 / 4);
  EXPECT_TRUE(control->SelectedCells().isEmpty());
  QTest::mouseClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(2, 1));
  EXPECT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(2, 1)}));
}

TEST_F(ReportControl, AnUnknownMarkShowsTheMessageAndKeepsEverything) {
  table(2, 2, true);
  QTest::mouseDClick(control.get(), Qt::LeftButton, Qt::NoModifier, centre(0, 0));
  ASSERT_NE(editor(), nullptr);
  control->AddSelectedCell(at(1, 1));
  const QByteArray before = bytes();
  QTemporaryDir dir;
  const QString bad = dir.filePath(QStringLiteral("bad"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the two leading mark bytes are replaced; the rest is a valid template, so the refusal
    // can come from the mark alone.
    file.write(QByteArray::fromHex("58aa") + before.mid(2));
  }
  responder().answer(QStringLiteral("格式不正确"), qz::mrOk);
  EXPECT_FALSE(control->LoadFromFile(bad));
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(control->SelectedCells(), (QList<TReportCell *>{at(1, 1)}));
  // The failed load must not touch the page: the open editor still belongs to cell (0, 0) and the
  // selected cell still exists.
  EXPECT_NE(editor(), nullptr);
  EXPECT_EQ(control->EditCell(), at(0, 0));
  // A missing file is reported by an exception, unlike a wrong mark, which gives a message and
  // false.
  EXPECT_THROW(control->LoadFromFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);

  // A good one replaces the page, closes the editor and shows it at 100 %.
  const QString good = dir.filePath(QStringLiteral("good"));
  saveTemplateFile(good, mergedFixture());
  // Moves the scale away from 100 so that the return to 100 after loading can be seen.
  control->SetScale(50);
  ASSERT_TRUE(control->LoadFromFile(good));
  EXPECT_EQ(editor(), nullptr);
  EXPECT_TRUE(control->SelectedCells().isEmpty());
  EXPECT_EQ(control->Scale(), 100);
  EXPECT_EQ(bytes(), templateBytes(mergedFixture()));
  control->SaveToFile(dir.filePath(QStringLiteral("again")));
  QFile again(dir.filePath(QStringLiteral("again")));
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), templateBytes(mergedFixture()));
}

// ---------------------------------------------------------------------------------------------
// Pictures.

TEST_F(ReportControl, PicturesFromBitmapJpegAndIconFiles) {
  table(1, 2);
  QTemporaryDir dir;
  QImage picture(16, 8, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 30));
  struct Case {
    const char *format;
    QSize size;
  };
  for (const Case &c : {Case{"BMP", {16, 8}}, Case{"JPEG", {16, 8}}, Case{"ICO", {16, 8}}}) {
    SCOPED_TRACE(c.format);
    const QString file = dir.filePath(QStringLiteral("picture.%1").arg(c.format));
    ASSERT_TRUE(picture.save(file, c.format));
    // Empties the cell before each format; otherwise the picture from the previous round could
    // satisfy the checks.
    control->FreeCellBitmap(at(0, 0));
    control->LoadCellBitmap(at(0, 0), file);
    EXPECT_TRUE(at(0, 0)->HasBitmap);
    EXPECT_EQ(control->GetCellBitmap(at(0, 0)).size(), c.size);
    // Only a lower bound for the red of 200, since JPEG does not keep colours exactly.
    EXPECT_GT(control->GetCellBitmap(at(0, 0)).pixelColor(4, 4).red(), 150);
  }
  // An icon with transparent parts lies on white at its own size.
  QImage icon(24, 24, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  // Pixels (0, 0) to (11, 11) on the diagonal are opaque, so (3, 3) must stay blue while the
  // transparent (20, 2) must turn white.
  for (int i = 0; i < 12; ++i) icon.setPixelColor(i, i, Qt::blue);
  const QString iconFile = dir.filePath(QStringLiteral("icon.ico"));
  ASSERT_TRUE(icon.save(iconFile, "ICO"));
  control->LoadCellBitmap(at(0, 1), iconFile);
  const QImage &loaded = control->GetCellBitmap(at(0, 1));
  EXPECT_EQ(loaded.size(), QSize(24, 24));
  EXPECT_FALSE(loaded.hasAlphaChannel());
  EXPECT_EQ(loaded.pixelColor(20, 2), QColor(Qt::white));
  EXPECT_EQ(loaded.pixelColor(3, 3), QColor(Qt::blue));

  // A file that holds no picture, or one of another kind, changes nothing and reaches the
  // caller; so does a missing one.
  const QString text = dir.filePath(QStringLiteral("text.bmp"));
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture at all");
  }
  const QString png = dir.filePath(QStringLiteral("picture.png"));
  // A proper picture in a format the cells do not take. It fails with the same exception as the
  // text that merely has a bitmap's file name.
  ASSERT_TRUE(picture.save(png, "PNG"));
  for (const QString &file : {text, png})
    EXPECT_THROW(control->LoadCellBitmap(at(0, 1), file), EInvalidGraphic) << file.toStdString();
  EXPECT_THROW(control->LoadCellBitmap(at(0, 1), dir.filePath("none.bmp")), EFOpenError);
  // The icon loaded earlier is still there, so a failed load does not clear the cell first.
  EXPECT_EQ(control->GetCellBitmap(at(0, 1)).size(), QSize(24, 24));

  control->FreeCellBitmap(at(0, 1));
  EXPECT_FALSE(at(0, 1)->HasBitmap);
  EXPECT_TRUE(control->GetCellBitmap(at(0, 1)).isNull());
}

// ---------------------------------------------------------------------------------------------
// The preview's column widths after a column drag.

struct StreamPages : ReportPreviewPages {
  // Holds the preview page in memory. The file name is empty and the stream is this buffer, so a
  // write-back can be read straight from its data.
  QBuffer page;
  int dataLine = 0;
  bool HoldsPages() const override { return true; }
  int DataLineIndex() const override { return dataLine; }
  QString CurrentPageFile() const override { return {}; }
  QIODevice *CurrentPageStream() override { return &page; }
};

TEST_F(ReportControl, AColumnDragInAPreviewWritesTheWidthsBack) {
  table(3, 2);
  StreamPages pages;
  pages.dataLine = 2;
  // The data must be set before the buffer is opened, as `QBuffer` ignores `setData` while open.
  pages.page.setData(bytes());
  ASSERT_TRUE(pages.page.open(QIODevice::ReadWrite));
  ASSERT_TRUE(control->LoadFromStream(pages.page, 0));
  control->SetPreviewMode(true);
  control->SetPreviewPageSource(&pages);
  control->SetWidthRows(3);

  struct Case {
    const char *what;
    bool showing, designerEdit;
    bool written;
  };
  // The order matters: the two cases that must not write come first, so the stream still holds
  // widths of 100 until the third one.
  for (const Case &c : {Case{"a designer's preview", true, true, false},
                        Case{"no run time's pages", false, false, false},
                        Case{"the run time's pages", true, false, true}}) {
    SCOPED_TRACE(c.what);
    control->SetShowingPreviewPages(c.showing);
    control->SetDesignerEdit(c.designerEdit);
    const QByteArray before = pages.page.data();
    // Read in each round, because the previous drag moved the edge on the control's page even when
    // nothing was written.
    const ReportRect r = at(0, 0)->CellRect;
    drag({r.Right - 1, r.Top + 5}, {r.Right + 11, r.Top + 5});
    EXPECT_EQ(pages.page.data() != before, c.written);
    ReportPage written;
    ASSERT_TRUE(readTemplate(pages.page.data(), 0, written, &written).ok());
    EXPECT_EQ(written.CellAt(2, 0)->CellWidth() != 100, c.written);
  }
  ReportPage written;
  ASSERT_TRUE(readTemplate(pages.page.data(), 0, written, &written).ok());
  // Each drag moved the edge 11 pixels on the control's page; the third wrote it back.
  EXPECT_EQ(written.CellAt(1, 0)->CellWidth(), 133);
  EXPECT_EQ(written.CellAt(1, 1)->CellWidth(), 67);
}

// ---------------------------------------------------------------------------------------------
// Painting.

TEST_F(ReportControl, ThePageInTheDesignAndThePrintView) {
  for (int r = 0; r < 5; ++r) {
    TReportLine *line = addLine(control->Grid().Page(), 4, 150);
    for (int c = 0; c < 4; ++c)
      line->Cell(c)->SetCellText(r == 0 ? QStringLiteral("标题%1").arg(c + 1)
                                        : QStringLiteral("%1行%2列").arg(r).arg(c + 1));
  }
  control->UpdateLines();
  // A merged block of two columns over two lines, a picture, a cell without borders.
  control->ClearSelect();
  for (auto [l, c] : {std::pair{1, 0}, {1, 1}, {2, 0}, {2, 1}}) control->AddSelectedCell(at(l, c));
  ASSERT_TRUE(control->CombineCell());
  QImage picture(80, 40, QImage::Format_RGB32);
  picture.fill(QColor(0, 160, 0));
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 210, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(25, 5, 30, 30));
  }
  // Sets the picture directly instead of through a file; the flag has to be set along with it.
  at(3, 3)->CellBitmap = picture;
  at(3, 3)->HasBitmap = true;
  at(3, 3)->SetCellText(QString());
  for (int l = 0; l < 5; ++l) lineAt(l)->SetDragHeight(l == 3 ? 64 : 28);
  at(0, 0)->HorzAlign = 1;
  at(1, 0)->HorzAlign = 1;
  at(4, 0)->SetLeftLine(false);
  at(4, 0)->SetBottomLine(false);
  control->ClearSelect();
  // These two cells stay selected for both grabs, which is what lets the inversion be compared
  // between the views.
  control->AddSelectedCell(at(0, 1));
  control->AddSelectedCell(at(0, 2));
  // Must follow the changes to text, heights and merging, as the checks below take their sample
  // points from the laid-out rectangles.
  control->UpdateLines();

  const QImage design = control->grab().toImage();
  qz::test::grabToPng(control.get(), QStringLiteral("report_control_design"));
  control->SetPreviewMode(true);
  const QImage print = control->grab().toImage();
  qz::test::grabToPng(control.get(), QStringLiteral("report_control_preview"));

  const ReportPageSettings &s = control->Settings();
  const QColor grey(128, 128, 128);
  for (const QImage &image : {design, print}) {
    // The corner marks point outwards from the printable area.
    EXPECT_EQ(image.pixelColor(s.LeftMargin - 10, s.TopMargin), grey);
    EXPECT_EQ(image.pixelColor(s.LeftMargin, s.TopMargin - 10), grey);
    // The printable area ends at 758 - 38 = 720 and 1037 - 58 = 979, so these marks are sampled at
    // x 730 and y 989, ten pixels outside.
    EXPECT_EQ(image.pixelColor(758 - s.RightMargin + 10, 1037 - s.BottomMargin), grey);
    EXPECT_EQ(image.pixelColor(758 - s.RightMargin, 1037 - s.BottomMargin + 10), grey);
    EXPECT_EQ(image.pixelColor(0, 500), QColor(Qt::black));  // the page outline
    // The picture, 3 pixels inside its cell.
    const ReportRect p = at(3, 3)->CellRect;
    // Four pixels in is the picture's green corner, clear of the yellow disc; two pixels in is
    // still the white gap around it.
    EXPECT_EQ(image.pixelColor(p.Left + 4, p.Top + 4), QColor(0, 160, 0));
    EXPECT_EQ(image.pixelColor(p.Left + 2, p.Top + 4), QColor(Qt::white));
    // No border between the merged block's lines.
    const ReportRect m = at(1, 0)->CellRect;
    EXPECT_EQ(image.pixelColor(m.Right - 10, lineAt(1)->LineRect.Bottom), QColor(Qt::white));
  }
  // The selection is inverted in the design view only.
  const ReportRect selected = at(0, 2)->CellRect;
  // Three pixels from the corner there is neither border nor text, just white background, which
  // inversion turns black.
  EXPECT_EQ(design.pixelColor(selected.Left + 3, selected.Bottom - 3), QColor(Qt::black));
  EXPECT_EQ(print.pixelColor(selected.Left + 3, selected.Bottom - 3), QColor(Qt::white));
  // A border that is off is a grey guide in the design view, nothing in print.
  const ReportRect off = at(4, 0)->CellRect;
  EXPECT_EQ(design.pixelColor(off.Left, off.Top + 5), QColor(192, 192, 192));
  EXPECT_EQ(print.pixelColor(off.Left, off.Top + 5), QColor(Qt::white));

  // At 75 % the page is painted smaller.
  control->SetPreviewMode(false);
  control->SetScale(75);
  const QImage small = control->grab().toImage();
  EXPECT_EQ(small.size(), QSize(569, 778));
  qz::test::grabToPng(control.get(), QStringLiteral("report_control_design_75"));
  bool mark = false;
  // The mark's row, 77 × 0.75 = 57.75, may land on either neighbouring pixel when scaled, so rows
  // 55 to 59 are searched and one grey hit is enough.
  for (int y = int(s.TopMargin * 0.75) - 2; y <= int(s.TopMargin * 0.75) + 2; ++y)
    mark = mark || small.pixelColor(int(s.LeftMargin * 0.75) - 8, y) == grey;
  EXPECT_TRUE(mark);
}

}  // namespace

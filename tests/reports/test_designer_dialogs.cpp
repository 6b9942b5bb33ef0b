// The designer's small dialogs on their own: the new table's digits and its refusal of no
// columns, the border dialog's boxes and limits, the diagonal flags, the colour sample, the
// split count, the custom paper's refusals and the template title's keys.
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include "library/QZEditUnit.h"
#include "platform/ui/StdCtrls.h"
#include "reports/Border.h"
#include "reports/Color.h"
#include "reports/NewDialog.h"
#include "reports/SavePrintTableFormUnit.h"
#include "reports/SetPrintPaperFormUnit.h"
#include "reports/diagonal.h"
#include "reports/vsplit.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

// Runs the designer's small dialogs one at a time and checks their starting state, the input they
// take and the result they close with. Where a dialog must be on screen, run() hands the test's
// steps to the responder and then calls ShowModal(), so the steps execute inside that call; the
// other checks set and read the widgets directly. A message that a step will raise gets its answer
// queued before the step, because the step does not return until the message is closed. type()
// sends single characters straight to a widget.
class DesignerDialogs : public SessionTest {
 protected:
  // Shows the dialog modally; `drive` runs while it is shown; the modal result is returned.
  int run(TForm &dialog, const std::function<void()> &drive) {
    // Registered before ShowModal(), which does not return until the dialog is done. `drive` is
    // captured by reference and is used only while this call lasts.
    responder().onDialog([&](QDialog &d) {
      d.show();
      // The steps in `drive` press keys and ask for the focus, so they wait until the window is on
      // screen.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
      drive();
      // A dialog that `drive` left open has no final result yet. It counts as mrNone, so a test
      // that expects mrOk or mrCancel fails.
      return d.isVisible() ? int(qz::mrNone) : d.result();
    });
    return dialog.ShowModal();
  }
  // A key that types `text` (QTest sends only Latin-1 texts).
  static void type(QWidget *into, const QString &text) {
    for (QChar c : text) {
      // Qt's key codes for printable ASCII are the upper-case character codes: "a" is sent as 0x41
      // with the text "a". Other characters get key 0 and are carried by the text alone.
      QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x7F ? int(c.toUpper().unicode()) : 0,
                      Qt::NoModifier, QString(c));
      // Delivered at once and to `into` whatever has the focus, so the text can be checked right
      // after the call.
      QApplication::sendEvent(into, &press);
    }
  }
};

TEST_F(DesignerDialogs, TheNewTableTakesDigitsAndRefusesNoColumns) {
  TfrmNewTable dialog;
  EXPECT_EQ(dialog.windowTitle(), QString("请输入表格的行列的数目"));
  EXPECT_EQ(dialog.RowsEdit->Text(), QString("10"));
  EXPECT_EQ(dialog.ColumnsEdit->Text(), QString("6"));
  qz::test::grabToPng(&dialog, "designer_new_table");

  // Letters, signs and points are dropped; digits and Backspace stay.
  dialog.RowsEdit->SetText(QString());
  // Of the seven keys, "a", "-", "." and "x" leave nothing behind, so 1, 2 and 3 join to 123.
  type(dialog.RowsEdit, "1a-2.x3");
  EXPECT_EQ(dialog.RowsEdit->Text(), QString("123"));
  QTest::keyClick(dialog.RowsEdit, Qt::Key_Backspace);
  EXPECT_EQ(dialog.RowsEdit->Text(), QString("12"));

  // A column count that reads as 0 keeps the dialog open with the focus in "列：".
  for (const char *columns : {"0", "00"}) {
    // "00" stands beside "0" to show that the number counts and not the text.
    SCOPED_TRACE(columns);
    dialog.ColumnsEdit->SetText(QString::fromLatin1(columns));
    const int result = run(dialog, [&] {
      responder().answer("表格的列数不能为零", qz::mrOk);
      dialog.OkButton->click();
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_TRUE(dialog.ColumnsEdit->hasFocus());
      dialog.CancelButton->click();
    });
    // mrCancel comes from the Cancel click after the refusal. Had OK closed the dialog, the result
    // would be mrOk.
    EXPECT_EQ(result, qz::mrCancel);
  }

  // Enter confirms; Esc cancels.
  dialog.ColumnsEdit->SetText("6");
  // The loop left "00" in the columns, which Enter would have refused; that is why 6 is put back
  // first. The same dialog object is shown twice here, so a second showing must not keep the first
  // one's result.
  EXPECT_EQ(run(dialog, [&] { QTest::keyClick(dialog.RowsEdit, Qt::Key_Return); }), qz::mrOk);
  EXPECT_EQ(run(dialog, [&] { QTest::keyClick(dialog.RowsEdit, Qt::Key_Escape); }), qz::mrCancel);
}

TEST_F(DesignerDialogs, TheBorderDialogShowsTheCellsBordersWithinOneToSix) {
  TBorderForm dialog;
  EXPECT_EQ(dialog.windowTitle(), QString("边框线"));
  EXPECT_EQ(dialog.GroupBox1->title(), QString("边框线"));
  // Widths and flags go left, top, right, bottom. In the second case 9 and 7 are brought down to
  // 6, and 0 and -4 up to 1.
  struct Case {
    bool left, top, right, bottom;
    int widths[4];
    int shown[4];
  } cases[] = {
      {false, true, true, true, {3, 1, 2, 6}, {3, 1, 2, 6}},
      {true, false, false, true, {9, 0, -4, 7}, {6, 1, 1, 6}},
  };
  // Both cases use one dialog, so the second must also undo the first: the left box goes from
  // unchecked to checked, the top and right boxes the other way.
  for (const Case &c : cases) {
    dialog.ShowLines(c.left, c.top, c.right, c.bottom, c.widths[0], c.widths[1], c.widths[2],
                     c.widths[3]);
    EXPECT_EQ(dialog.LeftLine->isChecked(), c.left);
    EXPECT_EQ(dialog.TopLine->isChecked(), c.top);
    EXPECT_EQ(dialog.RightLine->isChecked(), c.right);
    EXPECT_EQ(dialog.BottomLine->isChecked(), c.bottom);
    EXPECT_EQ(dialog.LeftWidth->value(), c.shown[0]);
    EXPECT_EQ(dialog.TopWidth->value(), c.shown[1]);
    EXPECT_EQ(dialog.RightWidth->value(), c.shown[2]);
    EXPECT_EQ(dialog.BottomWidth->value(), c.shown[3]);
  }
  // The last case left two boxes checked and two unchecked, so the button meets both states.
  dialog.AddAllButton->click();
  for (QCheckBox *b : {dialog.LeftLine, dialog.TopLine, dialog.RightLine, dialog.BottomLine})
    EXPECT_TRUE(b->isChecked());
  dialog.RemoveAllButton->click();
  for (QCheckBox *b : {dialog.LeftLine, dialog.TopLine, dialog.RightLine, dialog.BottomLine})
    EXPECT_FALSE(b->isChecked());
  EXPECT_EQ(dialog.LeftWidth->maximum(), 6);
  EXPECT_EQ(dialog.LeftWidth->minimum(), 1);
  qz::test::grabToPng(&dialog, "designer_border");
}

TEST_F(DesignerDialogs, TheDiagonalFlagsOfTheCheckedLines) {
  struct Case {
    QList<int> checked;  // 0..5: 左斜线1..3, 右斜线1..3
    // The left lines use bits 0 to 2, the right lines bits 8 to 10. Boxes 0 and 5 give 0x001 |
    // 0x400 = 0x401; all six give 0x007 | 0x700 = 0x707.
    quint32 flags;
  } cases[] = {{{}, 0},      {{0}, 0x001},    {{1}, 0x002},
               {{2}, 0x004}, {{3}, 0x100},    {{4}, 0x200},
               {{5}, 0x400}, {{0, 5}, 0x401}, {{0, 1, 2, 3, 4, 5}, 0x707}};
  for (const Case &c : cases) {
    TDiagonalForm dialog;  // a new one for every showing: all boxes unchecked
    // The order here must match the numbering of `checked`, as the numbers index this array.
    QCheckBox *boxes[] = {dialog.Left1,  dialog.Left2,  dialog.Left3,
                          dialog.Right1, dialog.Right2, dialog.Right3};
    for (QCheckBox *b : boxes) EXPECT_FALSE(b->isChecked());
    for (int i : c.checked) boxes[i]->setChecked(true);
    EXPECT_EQ(dialog.Diagonal(), c.flags);
  }
  TDiagonalForm dialog;
  EXPECT_EQ(dialog.windowTitle(), QString("斜线设置"));
  EXPECT_EQ(dialog.Left1->text(), QString("左斜线1"));
  EXPECT_EQ(dialog.Right3->text(), QString("右斜线3"));
  qz::test::grabToPng(&dialog, "designer_diagonal");
}

TEST_F(DesignerDialogs, TheColourSampleStartsAsWindowTextOnWhite) {
  TColorForm dialog;
  EXPECT_EQ(dialog.windowTitle(), QString("颜色设置"));
  EXPECT_EQ(dialog.Sample->text(), QString("颜色设置"));
  EXPECT_TRUE(dialog.Sample->font().bold());
  EXPECT_EQ(dialog.TextColor(), 0x000000u);
  EXPECT_EQ(dialog.BackColor(), 0xFFFFFFu);

  // "前景色" and "背景色" through the colour dialog; a cancelled one changes nothing.
  responder().onDialog([](QDialog &d) {
    // The handler plays the user: it picks the colour in the dialog, and the value it returns
    // stands for the button pressed.
    static_cast<QColorDialog &>(d).setCurrentColor(QColor(255, 0, 0));
    return int(QDialog::Accepted);
  });
  dialog.TextColorButton->click();
  responder().onDialog([](QDialog &d) {
    static_cast<QColorDialog &>(d).setCurrentColor(QColor(0, 0, 128));
    return int(QDialog::Accepted);
  });
  dialog.BackColorButton->click();
  responder().onDialog([](QDialog &d) {
    // Green is picked before the dialog is rejected. Code that took the colour without looking at
    // the result would turn the red text green, and the checks below would fail.
    static_cast<QColorDialog &>(d).setCurrentColor(QColor(0, 255, 0));
    return int(QDialog::Rejected);
  });
  dialog.TextColorButton->click();
  // Red is the lowest byte, so (255, 0, 0) reads 0x0000FF, while the blue of (0, 0, 128) lands in
  // the highest one as 0x800000.
  EXPECT_EQ(dialog.TextColor(), 0x0000FFu);  // 0x00BBGGRR
  EXPECT_EQ(dialog.BackColor(), 0x800000u);
  EXPECT_EQ(dialog.Sample->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(dialog.Sample->palette().color(QPalette::Window), QColor(0, 0, 128));
  qz::test::grabToPng(&dialog, "designer_colour");
}

TEST_F(DesignerDialogs, TheSplitCountRunsFromTwoToFifty) {
  TVSplitForm dialog;
  EXPECT_EQ(dialog.windowTitle(), QString("横向拆分单元格"));
  EXPECT_EQ(dialog.GroupBox1->title(), QString("拆分个数"));
  EXPECT_EQ(dialog.SplitCount->value(), 2);
  EXPECT_EQ(dialog.SplitCount->minimum(), 2);
  EXPECT_EQ(dialog.SplitCount->maximum(), 50);
  // A spin box limits a value set from code as well, so 80 ends as 50.
  dialog.SplitCount->setValue(80);
  EXPECT_EQ(dialog.SplitCount->value(), 50);
}

TEST_F(DesignerDialogs, TheCustomPaperNeedsAWidthAndAHeightAboveNothing) {
  // Blank text counts as missing, while "-" counts as a number not above zero. The width is judged
  // first: with "" and "0" both fields are wrong, yet only the width's message comes.
  struct Case {
    const char *width;
    const char *height;
    const char *message;  // nullptr: OK
    bool widthFocused;
  } cases[] = {
      {"", "297", "必须输入纸张宽度", true},     {"  ", "297", "必须输入纸张宽度", true},
      {"0", "297", "纸张宽度必须大于零", true},  {"-", "297", "纸张宽度必须大于零", true},
      {"-5", "297", "纸张宽度必须大于零", true}, {"210", "", "必须输入纸张高度", false},
      {"210", "0", "纸张高度必须大于零", false}, {"210", "-5", "纸张高度必须大于零", false},
      {"", "0", "必须输入纸张宽度", true},       {"210", "297", nullptr, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    // A new dialog for each case, so that the focus starts in the width again.
    TSetPrintPaperForm dialog;
    dialog.WidthEdit->SetText(QString::fromLatin1(c.width));
    dialog.HeightEdit->SetText(QString::fromLatin1(c.height));
    const int result = run(dialog, [&] {
      if (c.message) responder().answer(QString::fromUtf8(c.message), qz::mrOk);
      EXPECT_TRUE(dialog.WidthEdit->hasFocus());
      // Esc confirms as "确定" does.
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
      if (c.message) {
        EXPECT_TRUE(dialog.isVisible());
        // The focus goes to the field at fault: with "210" and "" it moves from the width to the
        // height.
        EXPECT_TRUE((c.widthFocused ? dialog.WidthEdit : dialog.HeightEdit)->hasFocus());
        // A refused dialog is still open; without this click run() would return mrNone.
        dialog.CancelButton->click();  // "关闭"
      }
    });
    EXPECT_EQ(result, c.message ? int(qz::mrCancel) : int(qz::mrOk));
  }

  TSetPrintPaperForm dialog;
  EXPECT_EQ(dialog.windowTitle(), QString("自定义纸张大小设置窗口"));
  EXPECT_EQ(dialog.CancelButton->text(), QString("关闭"));
  EXPECT_EQ(dialog.UnitLabel->text(), QString("单位:毫米"));
  EXPECT_EQ(dialog.WidthEdit->MaxLength(), 7);
  // Whole numbers: a point or a letter is not taken; Enter moves on to the height.
  run(dialog, [&] {
    // "a" and "." are dropped, which leaves 2, 1 and 0.
    type(dialog.WidthEdit, "2a1.0");
    EXPECT_EQ(dialog.WidthEdit->Text(), QString("210"));
    EXPECT_EQ(dialog.WidthEdit->palette().color(QPalette::Base), QColor(Qt::white));
    QTest::keyClick(dialog.WidthEdit, Qt::Key_Return);
    EXPECT_TRUE(dialog.HeightEdit->hasFocus());
    qz::test::grabToPng(&dialog, "designer_custom_paper");
    dialog.CancelButton->click();
  });
}

TEST_F(DesignerDialogs, TheTemplateTitle) {
  TSavePrintTableForm dialog;
  EXPECT_EQ(dialog.windowTitle(), QString("报表模板标题录入编辑选择窗口"));
  EXPECT_EQ(dialog.OkButton->text(), QString("确定[F3]"));
  EXPECT_EQ(dialog.CancelButton->text(), QString("关闭[F12]"));
  EXPECT_EQ(dialog.TitleEdit->MaxLength(), 50);

  // A title of blanks is refused with the focus kept in the edit; Esc acts as "确定[F3]".
  dialog.TitleEdit->SetText("   ");
  // One showing covers both outcomes: the first Esc is refused, the second closes the dialog. Only
  // one answer is queued, as the second Esc should raise no message.
  int result = run(dialog, [&] {
    responder().answer("必须输入报表模板标题", qz::mrOk);
    EXPECT_TRUE(dialog.TitleEdit->hasFocus());
    QTest::keyClick(dialog.TitleEdit, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.TitleEdit->hasFocus());
    dialog.TitleEdit->SetText(" 档案 ");
    QTest::keyClick(dialog.TitleEdit, Qt::Key_Escape);
  });
  EXPECT_EQ(result, qz::mrOk);
  // The blanks around the title do not make it empty, and they are not trimmed from the edit
  // either.
  EXPECT_EQ(dialog.TitleEdit->Text(), QString(" 档案 "));  // as typed

  // F3 and F12 wherever the focus is.
  EXPECT_EQ(run(dialog, [&] { QTest::keyClick(dialog.TitleEdit, Qt::Key_F3); }), qz::mrOk);
  // The title from above is still in the edit, so the F3 before this line had something to accept.
  // F12 is then tried from the edit and from a button, because it must not depend on which widget
  // has the focus.
  EXPECT_EQ(run(dialog, [&] { QTest::keyClick(dialog.TitleEdit, Qt::Key_F12); }), qz::mrCancel);
  EXPECT_EQ(run(dialog, [&] { QTest::keyClick(dialog.OkButton, Qt::Key_F12); }), qz::mrCancel);
  run(dialog, [&] {
    qz::test::grabToPng(&dialog, "designer_template_title");
    dialog.CancelButton->click();
  });
}

}  // namespace

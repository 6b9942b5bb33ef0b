// The edits with a button and with a caption label: button events, ClickKey, Enter and Escape,
// direct input, showing and hiding the button, the ellipsis glyph, the minimum height.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "library/QZEditUnit.h"
#include "library/QZLEditUnit.h"
#include "platform/ui/InputMethods.h"
#include "tests/library/support/EditTestWindow.h"
#include "tests/support/QzTest.h"
#include "tests/support/WindowPicture.h"
#include "tests/support/core/QtPrinters.h"

namespace {

using qz::test::EditTestWindow;

// A window with a default button and a count of Escape presses.
class Form : public EditTestWindow {
 public:
  // The button is made the default one so that Enter pressed in an edit has something to click,
  // and okClicks records each time it does.
  Form() {
    ok = add(new QPushButton(QStringLiteral("确定")));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
  }
  // The base version is not called, so Escape is only counted and the window stays open for the
  // rest of the test.
  void reject() override { ++escapes; }
  QPushButton *ok;
  int okClicks = 0;
  int escapes = 0;
};

// Each test gets a new Form, already shown and active before its body runs, since the key tests
// depend on real focus. Edits are created inside the tests because their kind, handlers and width
// differ from case to case.
class ButtonEdits : public qz::test::QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    ASSERT_TRUE(form.showActive());
  }
  void TearDown() override {
    // Some tests install an input method list of their own through qz::ime, and that state lives
    // outside the fixture. Resetting it here keeps it from reaching the next test.
    qz::ime::reset();
    QzTest::TearDown();
  }
  // Sends one key click per character. toLatin1 gives 0 for a character outside Latin-1, so keys
  // must stay within that range; Chinese text has to be put in with SetText instead.
  static void type(QWidget *w, const QString &keys) {
    for (QChar c : keys) QTest::keyClick(w, c.toLatin1());
  }
  Form form;
};

TEST_F(ButtonEdits, ClickKeyAndTheButtonFireOnButtonClick) {
  auto *edit = form.add(new TQZComboEdit);
  int clicks = 0;
  QList<int> keyDowns, keyPresses;
  edit->OnButtonClick = [&](QObject *sender) {
    EXPECT_EQ(sender, edit);
    ++clicks;
  };
  edit->OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers) { keyDowns << key; };
  edit->OnKeyPress = [&](QObject *, QChar &key) { keyPresses << key.unicode(); };
  // The value is a key code with a modifier bit: 32768 for Alt plus 40 for the Down key, which
  // gives 32808. The same 40 reaches OnKeyDown below.
  EXPECT_EQ(edit->ClickKey, 32808);
  EditTestWindow::focus(edit);
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  ASSERT_FALSE(keyDowns.isEmpty());
  EXPECT_EQ(keyDowns.last(), 40);  // the form still sees the key going down
  EXPECT_TRUE(keyPresses.isEmpty());
  QTest::mouseClick(edit->Button(), Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  // Another click key.
  edit->ClickKey = qz::shortCut(qz::vk::F1 + 3, Qt::NoModifier);  // F4
  // F4 brings the count to 3. If Alt+Down still worked after the change of ClickKey, the next key
  // would make it 4, so one check covers both keys.
  QTest::keyClick(edit, Qt::Key_F4);
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(clicks, 3);
  // Without a button the key does nothing.
  edit->ClickKey = 32808;
  // ClickKey is back at Alt+Down by now, so the missing click can only come from the zero width.
  edit->SetButtonWidth(0);
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonEdits, EnterPressesTheDefaultButtonAndEscapeTheCancelOneThenTheFilter) {
  auto *edit = form.add(new TQZComboEdit);
  edit->EditType = etDate;
  QList<int> keyPresses;
  edit->OnKeyPress = [&](QObject *, QChar &key) { keyPresses << key.unicode(); };
  EditTestWindow::focus(edit);
  type(edit, "2024");
  // Drops the four digits, leaving only Enter and Escape in the list compared at the end.
  keyPresses.clear();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(form.okClicks, 1);
  EXPECT_EQ(edit->Text(), QString("2024"));  // no line break
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(form.escapes, 1);
  EXPECT_EQ(form.okClicks, 1);
  // Each key reached the key handler once: Enter itself, Escape filtered.
  EXPECT_EQ(keyPresses, (QList<int>{13, 15}));
}

TEST_F(ButtonEdits, OnKeyPressFiresOncePerTypedKeyAndTheKindsFilter) {
  auto *edit = form.add(new TQZComboEdit);
  edit->EditType = etInteger;
  int presses = 0;
  edit->OnKeyPress = [&](QObject *, QChar &) { ++presses; };
  EditTestWindow::focus(edit);
  // All five keys reach the handler, including those the integer filter refuses: the letter and
  // the second minus are dropped, which leaves "1-2".
  type(edit, "1a-2-");
  EXPECT_EQ(presses, 5);
  EXPECT_EQ(edit->Text(), QString("1-2"));
  EXPECT_EQ(edit->MaxLength(), 11);
  // The button family does not filter times.
  edit->EditType = etTime;
  // Changing the kind keeps the text already there, so the two unfiltered characters are appended
  // to "1-2".
  type(edit, "x:");
  EXPECT_EQ(edit->Text(), QString("1-2x:"));
}

TEST_F(ButtonEdits, WithoutDirectInputTheTextIsOnlyShownAndTheButtonStillWorks) {
  // Without text on the clipboard the two paste keys below would change nothing even if they were
  // let through.
  QApplication::clipboard()->setText("pasted");
  auto *edit = form.add(new TQZComboEdit);
  edit->SetText("C:/archives/book.xls");
  edit->SetDirectInput(false);
  int clicks = 0;
  edit->OnButtonClick = [&](QObject *) { ++clicks; };
  EditTestWindow::focus(edit);
  // Entering the control selects nothing while direct input is off; the same entry with it on
  // selects the whole text further down.
  EXPECT_FALSE(edit->hasSelectedText());
  type(edit, "ab");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
  // Cut and Delete need a selection to act on, otherwise the unchanged text would prove little.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->Text(), QString("C:/archives/book.xls"));
  QTest::mouseClick(edit->Button(), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  // With direct input a tab into the control selects the text.
  form.leave();
  edit->SetDirectInput(true);
  EditTestWindow::focus(edit);
  EXPECT_EQ(edit->selectedText(), QString("C:/archives/book.xls"));
  // The own read-only flag blocks typing the same way.
  edit->SetReadOnly(true);
  // The whole text is still selected from the entry above, so a single accepted key would replace
  // all of it.
  type(edit, "zz");
  EXPECT_EQ(edit->Text(), QString("C:/archives/book.xls"));
  EXPECT_TRUE(edit->GetReadOnly());
}

TEST_F(ButtonEdits, ButtonEnabledShowsAndHidesTheButtonWithItsDesignedWidth) {
  auto *edit = form.add(new TQZComboEdit);
  edit->SetButtonWidth(19);
  EXPECT_EQ(edit->textMargins().right(), 19 + 2);
  // Hiding the button collapses its holder to 0 but does not forget the width of 19, which comes
  // back when the button is enabled again.
  edit->SetButtonEnabled(false);
  EXPECT_FALSE(edit->ButtonEnabled());
  EXPECT_TRUE(edit->Button()->isHidden());
  EXPECT_EQ(edit->holder()->width(), 0);
  EXPECT_EQ(edit->textMargins().right(), 2);  // the text takes the whole width
  edit->SetButtonEnabled(true);
  EXPECT_FALSE(edit->Button()->isHidden());
  EXPECT_EQ(edit->ButtonWidth(), 19);
  EXPECT_EQ(edit->holder()->width(), 19);
  // With ButtonVisible off the button stays and only changes its enabled state.
  edit->SetButtonVisible(false);
  edit->SetButtonEnabled(false);
  EXPECT_FALSE(edit->Button()->isHidden());
  EXPECT_FALSE(edit->ButtonEnabled());
  EXPECT_EQ(edit->ButtonWidth(), 19);
}

TEST_F(ButtonEdits, TheButtonSitsInsideTheRightEdge) {
  auto *edit = new TQZComboEdit(&form);
  edit->setGeometry(10, 10, 200, 24);
  edit->show();
  // The border takes 2 pixels on each side: the holder starts at 200 - 21 - 2 = 177 and is 24 - 4
  // = 20 high. The button's own rectangle is relative to the holder, so it starts at 0,0.
  EXPECT_EQ(edit->holder()->geometry(), QRect(200 - 21 - 2, 2, 21, 24 - 4));
  EXPECT_EQ(edit->Button()->geometry(), QRect(0, 0, 21, 20));
  EXPECT_EQ(edit->textMargins().right(), 21 + 2);
  // Without a border the inset of 2 disappears, so the holder moves to 179 and takes the full
  // height of 24.
  edit->SetBorderStyle(bsNone);
  EXPECT_EQ(edit->holder()->geometry(), QRect(200 - 21, 0, 21, 24));
  // Too low a control is raised to the height its text needs.
  edit->resize(200, 5);
  EXPECT_EQ(edit->height(), edit->minimumEditHeight());
  // The lower of the two font heights counts, plus 5 pixels: heights of 16 and 18 would give 21.
  EXPECT_EQ(edit->minimumEditHeight(),
            qMin(QFontMetrics(QApplication::font()).height(), edit->fontMetrics().height()) + 5);
}

TEST_F(ButtonEdits, EllipsisDotsByButtonWidth) {
  struct Case {
    // The glyph is 6 pixels narrower than the button in each case, for example 19 - 6 = 13.
    int buttonWidth, glyphWidth;
    // A square may be cut off by the edge. In the 6 pixel glyph the one at -1 shows only column 0,
    // and the one at 5 shows only column 5.
    QList<int> dots;  // left columns of the three 2 x 2 squares
  };
  const Case cases[] = {{19, 13, {0, 5, 10}},
                        {21, 15, {1, 6, 11}},
                        {14, 8, {0, 3, 6}},
                        {30, 24, {6, 11, 16}},
                        {12, 6, {-1, 2, 5}}};
  for (const auto &c : cases) {
    const QImage g = TQZCustomComboEdit::ellipsisGlyph(c.buttonWidth);
    ASSERT_EQ(g.size(), QSize(c.glyphWidth, 4)) << c.buttonWidth;
    for (int x = 0; x < g.width(); ++x) {
      bool inDot = false;
      for (int d : c.dots) inDot = inDot || (x >= d && x < d + 2);
      for (int y = 0; y < 4; ++y) {
        const bool black = g.pixelColor(x, y) == QColor(Qt::black);
        // Checks every pixel both ways: black inside a dot on the two middle rows, not black
        // anywhere else, so stray marks fail as well as missing dots.
        EXPECT_EQ(black, inDot && (y == 1 || y == 2))
            << "width " << c.buttonWidth << " at " << x << "," << y;
      }
    }
  }
  auto *edit = form.add(new TQZComboEdit);
  edit->SetButtonWidth(19);
  edit->SetGlyphKind(gkEllipsis);
  EXPECT_EQ(edit->Glyph().size(), QSize(13, 4));
  edit->SetGlyphKind(gkDropDown);
  // The drop-down kind replaces the width of 19 set above with the style's scroll bar width.
  EXPECT_EQ(edit->ButtonWidth(), edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  EXPECT_FALSE(edit->Glyph().isNull());
}

TEST_F(ButtonEdits, ADisabledControlShowsGreyText) {
  auto *edit = form.add(new TQZComboEdit);
  edit->SetText("禁用");
  edit->setEnabled(false);
  EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Text),
            toQColor(qz::grayTextColor()));
  EXPECT_FALSE(edit->Button()->isEnabled());
  // With the background in the same grey, grey text could not be read, so the disabled text must
  // take another colour.
  edit->SetColor(qz::grayTextColor());
  EXPECT_NE(edit->palette().color(QPalette::Disabled, QPalette::Text),
            toQColor(qz::grayTextColor()));
}

TEST_F(ButtonEdits, AcceptValueReplacesADifferentText) {
  auto *edit = form.add(new TQZComboEdit);
  int changes = 0;
  edit->OnChange = [&](QObject *) { ++changes; };
  edit->AcceptValue(QVariant(QString("2024-03-05")));
  EXPECT_EQ(edit->Text(), QString("2024-03-05"));
  EXPECT_TRUE(edit->Modified());
  EXPECT_EQ(changes, 1);
  // Accepting the text already shown raises no second OnChange.
  edit->AcceptValue(QVariant(QString("2024-03-05")));
  EXPECT_EQ(changes, 1);
}

TEST_F(ButtonEdits, ButtonEditsTakeTheColourKindAndInputMethodRules) {
  // A made-up list keeps the result independent of the input methods on the machine running the
  // test.
  qz::ime::setInstalledForTest({{"fcitx", "im:fcitx"}}, "im:fcitx");
  auto *text = form.add(new TQZComboEdit);
  auto *date = form.add(new TQZComboEdit);
  date->EditType = etDate;
  date->SetMaxLength(20);
  EXPECT_FALSE(qz::ime::imeEnabled(text));
  EditTestWindow::focus(text);
  // Colours are stored blue-green-red, so this is cyan, the colour of the focused edit. It returns
  // to white once the focus moves to the date edit.
  EXPECT_EQ(text->Color(), 0xFFFF00);
  EXPECT_EQ(text->ImeName(), QString("fcitx"));
  EditTestWindow::focus(date);
  EXPECT_EQ(text->Color(), 0xFFFFFF);
  EXPECT_EQ(date->ImeName(), QString());
  // The date kind overrides the 20 set by hand; 10 characters hold a date such as 2024-03-05.
  EXPECT_EQ(date->MaxLength(), 10);
}

TEST_F(ButtonEdits, CaptionLabelEditsFilterTimesAndHaveNoAction) {
  qz::ime::setInstalledForTest({{"fcitx", "im:fcitx"}}, "im:fcitx");
  auto *edit = form.add(new TQZLComboEdit);
  edit->EditType = etTime;
  edit->SetButtonCaption("时分");
  EXPECT_EQ(edit->Label()->y(), 2);
  EXPECT_EQ(edit->ClickKey, 0);
  EditTestWindow::focus(edit);
  EXPECT_EQ(edit->Color(), 0xFFFF00);
  // The letter, the minus and the space are dropped and the colon is kept. TQZComboEdit, by
  // contrast, lets any character through for the same kind.
  type(edit, "1a2:3-0 ");
  EXPECT_EQ(edit->Text(), QString("12:30"));
  // Entry leaves the input method as it was.
  EXPECT_EQ(edit->ImeName(), QString());
  EXPECT_TRUE(qz::ime::imeEnabled(edit));
  // Alt+Down and a click on the label do nothing.
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  QTest::mouseClick(edit->Label(), Qt::LeftButton);
  EXPECT_EQ(edit->Text(), QString("12:30"));
  // The label's own colour and font.
  const QFont editFont = edit->font();
  edit->SetButtonColor(0x00FFFF);  // clYellow
  QFont bold = edit->ButtonFont();
  bold.setBold(true);
  edit->SetButtonFont(bold);
  EXPECT_EQ(edit->Label()->palette().color(QPalette::Window), QColor(Qt::yellow));
  EXPECT_TRUE(edit->Label()->font().bold());
  EXPECT_EQ(edit->font(), editFont);
  // The other filtered kinds as in the other edits.
  edit->EditType = etFloat;
  edit->SetText(QString());
  // The comma is turned into a decimal point, and the point typed last is refused because the
  // number already has one.
  type(edit, "1,5.");
  EXPECT_EQ(edit->Text(), QString("1.5"));
}

TEST_F(ButtonEdits, ApplyingToTheFamiliesKeepsThemApart) {
  TQZLComboEdit label;
  TQZComboEdit button;
  // Caption label edits share ComboEditBase with the button edits but are no TQZCustomComboEdit,
  // so code that casts to the latter passes them by.
  EXPECT_EQ(qobject_cast<TQZCustomComboEdit *>(&label), nullptr);
  EXPECT_NE(qobject_cast<TQZCustomComboEdit *>(&button), nullptr);
  EXPECT_NE(qobject_cast<ComboEditBase *>(&label), nullptr);
}

TEST_F(ButtonEdits, EditsShowTheirTextsWholeBesideTheirButtons) {
  // A separate form, filled before it is shown, so the picture holds just these six edits and the
  // default button.
  Form w;
  w.setWindowTitle("带按钮的编辑控件");
  auto *date = w.add(new TQZComboEdit);
  date->SetText("2024-03-05");
  date->SetGlyphKind(gkDropDown);
  auto *pick = w.add(new TQZComboEdit);
  pick->SetText("档案类别");
  pick->SetButtonWidth(19);
  pick->SetGlyphKind(gkEllipsis);
  auto *caption = w.add(new TQZComboEdit);
  caption->SetText("选择");
  caption->SetButtonWidth(40);
  caption->SetButtonCaption("浏览");
  auto *hidden = w.add(new TQZComboEdit);
  hidden->SetText("按钮已隐藏，文字占满整个宽度的编辑框");
  hidden->SetButtonEnabled(false);
  auto *disabled = w.add(new TQZComboEdit);
  disabled->SetText("禁用");
  disabled->SetGlyphKind(gkEllipsis);
  disabled->setEnabled(false);
  auto *label = w.add(new TQZLComboEdit);
  label->SetText("12:30");
  label->SetButtonWidth(30);
  label->SetButtonCaption("时分");
  label->SetButtonColor(0x00FFFF);
  ASSERT_TRUE(w.showActive());
  qz::test::expectShows(&w, {"2024-03-05", "档案类别", "选择", "浏览",
                             "按钮已隐藏，文字占满整个宽度的编辑框", "禁用", "12:30", "时分"});
  qz::test::grabToPng(&w, "button_edits");
}

}  // namespace

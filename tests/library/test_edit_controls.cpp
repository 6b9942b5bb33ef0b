// The edit controls: typed keys by kind, the focus colour, the lengths and the input method on
// entry.
#include <QClipboard>
#include <QTest>

#include "library/QZEditUnit.h"
#include "platform/ui/InputMethods.h"
#include "platform/ui/Tag.h"
#include "tests/library/support/EditTestWindow.h"
#include "tests/support/QzTest.h"
#include "tests/support/WindowPicture.h"
#include "tests/support/core/QtPrinters.h"

namespace {

using qz::test::EditTestWindow;

// A TColor holds blue in the high byte and red in the low one, so 0xFFFF00 is full blue and green
// without red. Comparisons with a palette go through toQColor for this reason.
constexpr TColor Aqua = 0xFFFF00;
constexpr TColor White = 0xFFFFFF;

// Fixture with a fresh window for each test. Focus events reach a control only in an active
// window, so SetUp stops the test if activation fails. The input method state is shared by the
// program and is reset on both sides.
class EditControls : public qz::test::QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    qz::ime::reset();
    ASSERT_TRUE(window.showActive());
  }
  void TearDown() override {
    qz::ime::reset();
    QzTest::TearDown();
  }

  // Types `keys` into the control one key at a time; "\b" is Backspace.
  static void type(QWidget *w, const QString &keys) {
    // Keys are sent as Latin-1 characters, so this helper cannot type Chinese text; those tests
    // use EditTestWindow::typeText.
    for (QChar c : keys) {
      if (c == QLatin1Char('\b'))
        QTest::keyClick(w, Qt::Key_Backspace);
      else
        QTest::keyClick(w, c.toLatin1());
    }
  }

  EditTestWindow window;
};

// One row of the typing table: the kind, the keys pressed in order and the text expected at the
// end.
struct KeyCase {
  TEditTypes type;
  const char *keys;
  const char *text;  // what reaches the text
};

// Typed keys per kind. The apostrophe and "#$%" pass every filtered kind; control characters
// other than Backspace and Enter do not.
const KeyCase keyCases[] = {
    {etInteger, "12-", "12-"},
    {etInteger, "12--", "12-"},
    {etInteger, "-5-3", "-53"},
    {etInteger, "1a 2", "12"},
    {etInteger, "3.5,", "35"},
    {etInteger, "#$%'", "#$%'"},
    {etInteger, "123\b4", "124"},
    {etInteger, "1/2:3+", "123"},
    {etFloat, "3,5", "3.5"},
    {etFloat, "3.5.1", "3.51"},
    {etFloat, "1,2,3", "1.23"},
    {etFloat, "1.2,3", "1.23"},
    {etFloat, "-1-2", "-12"},
    {etFloat, "1e5 x", "15"},
    {etFloat, "#'%$", "#'%$"},
    {etDate, "2024/03-05", "2024/03-05"},
    {etDate, "1--//2", "1--//2"},
    {etDate, "2024-03-0512", "2024-03-05"},  // entry gives a date 10 characters
    {etDate, "2024a.03", "202403"},
    {etDate, "12:30", "1230"},
    {etDate, "2024 ,", "2024"},
    {etString, "ab c-1.2:/", "ab c-1.2:/"},
    {etTime, "12:30ab", "12:30ab"},
    {etPhone, "+86 (10) 555-x", "+86 (10) 555-x"},
};

TEST_F(EditControls, TypedKeysReachTheTextByKind) {
  for (const auto &c : keyCases) {
    auto *edit = window.add(new TQZEdit);
    auto *combo = window.add(new TQZComboBox);
    // The kind is set before the focus arrives, because entering the control already acts on it: a
    // date gets its limit of ten characters there, which is why "2024-03-0512" stops at
    // "2024-03-05".
    edit->EditType = c.type;
    combo->EditType = c.type;
    EditTestWindow::focus(edit);
    // A number takes one minus sign at any place, so "12--" gives "12-" and "-5-3" gives "-53". A
    // float turns a comma into a point and takes one point only: in "1,2,3" the first comma
    // becomes the point, the second is dropped, and "1.23" remains.
    type(edit, QString::fromLatin1(c.keys));
    EditTestWindow::focus(combo);
    type(combo, QString::fromLatin1(c.keys));
    EXPECT_EQ(edit->Text(), QString::fromLatin1(c.text))
        << "edit, kind " << c.type << " keys " << c.keys;
    EXPECT_EQ(combo->Text(), QString::fromLatin1(c.text))
        << "combo, kind " << c.type << " keys " << c.keys;
    delete edit;
    delete combo;
  }
}

// The filter does not swallow a refused key but replaces it with character 15 before the handler
// is called. A form's handler is therefore called for refused keys as well, and must not take 15
// for something the user typed.
TEST_F(EditControls, RejectedKeysStillReachTheKeyHandlerAsCharacter15) {
  struct Case {
    TEditTypes type;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int seen;
  };
  const Case cases[] = {
      {etInteger, Qt::Key_A, Qt::NoModifier, 15},
      {etInteger, Qt::Key_Space, Qt::NoModifier, 15},
      {etInteger, Qt::Key_V, Qt::ControlModifier, 15},  // Ctrl+V typed is character 22
      {etFloat, Qt::Key_C, Qt::ControlModifier, 15},
      {etDate, Qt::Key_Escape, Qt::NoModifier, 15},
      {etInteger, Qt::Key_Return, Qt::NoModifier, 13},
      {etInteger, Qt::Key_Backspace, Qt::NoModifier, 8},
      {etFloat, Qt::Key_Comma, Qt::NoModifier, '.'},
      {etString, Qt::Key_Escape, Qt::NoModifier, 27},
      {etString, Qt::Key_V, Qt::ControlModifier, 22},
  };
  for (const auto &c : cases) {
    auto *edit = window.add(new TQZEdit);
    edit->EditType = c.type;
    QList<int> seen;
    // The key arrives by reference and after filtering, so the handler sees a float's comma
    // already as a point, while Enter and Backspace come through as 13 and 8.
    edit->OnKeyPress = [&](QObject *sender, QChar &key) {
      EXPECT_EQ(sender, edit);
      seen << key.unicode();
    };
    EditTestWindow::focus(edit);
    QTest::keyClick(edit, c.key, c.mods);
    // Comparing whole lists also proves that one key press calls the handler exactly once.
    EXPECT_EQ(seen, QList<int>{c.seen}) << "kind " << c.type << " key " << c.key;
    delete edit;
  }
}

TEST_F(EditControls, PasteTypedIntoANumberIsRejectedButPastesIntoText) {
  QApplication::clipboard()->setText(QStringLiteral("99"));
  auto *number = window.add(new TQZEdit);
  number->EditType = etInteger;
  auto *text = window.add(new TQZEdit);
  EditTestWindow::focus(number);
  // Ctrl+V comes as character 22, which the number filter refuses, so the shortcut never gets as
  // far as pasting. A text edit lets it through.
  QTest::keyClick(number, Qt::Key_V, Qt::ControlModifier);
  EditTestWindow::focus(text);
  QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(number->Text(), QString());
  EXPECT_EQ(text->Text(), QStringLiteral("99"));
  // The edit's own paste command is not filtered.
  number->paste();
  EXPECT_EQ(number->Text(), QStringLiteral("99"));
}

TEST_F(EditControls, ASelectionFromTheFirstCharacterIsReplacedUnfiltered) {
  auto *edit = window.add(new TQZEdit);
  edit->EditType = etInteger;
  EditTestWindow::focus(edit);
  edit->SetText(QStringLiteral("123"));
  // The selection starts at position 0, and that switches the filter off: even a letter replaces
  // the number.
  edit->setSelection(0, 3);
  QTest::keyClick(edit, 'x');
  EXPECT_EQ(edit->Text(), QStringLiteral("x"));

  edit->SetText(QStringLiteral("123"));
  // The selection now starts at position 1, so the filter applies. The letter is refused and the
  // selected "23" is not deleted either.
  edit->setSelection(1, 2);
  QTest::keyClick(edit, 'x');
  EXPECT_EQ(edit->Text(), QStringLiteral("123"));

  // The same for floats; dates have no selection rule.
  edit->EditType = etFloat;
  edit->SetText(QStringLiteral("1.5"));
  edit->selectAll();
  QTest::keyClick(edit, 'y');
  EXPECT_EQ(edit->Text(), QStringLiteral("y"));
  // In a date even a full selection leaves the filter on, so the letter is refused and "2024"
  // stays.
  edit->EditType = etDate;
  edit->SetText(QStringLiteral("2024"));
  edit->selectAll();
  QTest::keyClick(edit, 'z');
  EXPECT_EQ(edit->Text(), QStringLiteral("2024"));
}

TEST_F(EditControls, MaximumLengthsByKind) {
  auto *edit = window.add(new TQZEdit);
  edit->EditType = etInteger;
  EditTestWindow::focus(edit);
  EXPECT_EQ(edit->MaxLength(), 0);
  // Entering an integer edit sets no limit; the typed minus does. The longest int, -2147483648,
  // has 11 characters with its sign.
  QTest::keyClick(edit, '-');
  EXPECT_EQ(edit->MaxLength(), 11);  // a sign makes room for every int
  window.leave();

  struct Case {
    TEditTypes type;
    int designed, afterEntry;
  };
  // A float without a designed length gets 16 and otherwise keeps its own. A date gets 10 whatever
  // was designed, even 20. The other kinds are left as they are.
  const Case cases[] = {{etFloat, 0, 16}, {etFloat, 5, 5},   {etDate, 20, 10}, {etDate, 0, 10},
                        {etString, 0, 0}, {etInteger, 0, 0}, {etTime, 3, 3}};
  for (const auto &c : cases) {
    auto *e = window.add(new TQZEdit);
    auto *combo = window.add(new TQZComboBox);
    e->EditType = combo->EditType = c.type;
    e->SetMaxLength(c.designed);
    combo->SetMaxLength(c.designed);
    EditTestWindow::focus(e);
    // Focusing the combo box takes the focus from the edit, so both have been entered by the time
    // the lengths are read. The limits stay after the exit.
    EditTestWindow::focus(combo);
    window.leave();
    EXPECT_EQ(e->MaxLength(), c.afterEntry) << c.type;
    EXPECT_EQ(combo->MaxLength(), c.afterEntry) << c.type;
    delete e;
    delete combo;
  }
}

TEST_F(EditControls, FocusColourOnEnterAndNormalColourOnLeave) {
  auto *edit = window.add(new TQZEdit);
  auto *mask = window.add(new TQZMEdit);
  auto *combo = window.add(new TQZComboBox);
  auto *list = window.add(new TQZListBox);
  // The four controls are handled by one generic lambda because it relies only on the member names
  // they have in common. SCOPED_TRACE names the control in a failure message.
  auto check = [&](auto *c, const char *what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(c->ColorOnFocus, Aqua);
    EXPECT_EQ(c->Color(), White);
    EXPECT_EQ(c->NormalColor, White);
    EditTestWindow::focus(c);
    EXPECT_EQ(c->Color(), Aqua);
    // The colour property and the palette used for painting are checked separately, since one
    // could change without the other.
    EXPECT_EQ(c->palette().color(QPalette::Base), toQColor(Aqua));
    window.leave();
    EXPECT_EQ(c->Color(), White);
    EXPECT_EQ(c->palette().color(QPalette::Base), toQColor(White));

    // Changed at run time while not focused: the new colour comes back after the focus.
    c->SetColor(0x00E0F0);
    // SetColor leaves NormalColor alone, so a lasting change has to write both. With only the
    // first, the next exit would bring the old colour back.
    c->NormalColor = 0x00E0F0;
    c->ColorOnFocus = 0x0000FF;
    EditTestWindow::focus(c);
    EXPECT_EQ(c->Color(), 0x0000FF);
    // Changed while focused: the writer sets both, and the exit keeps the new colour.
    c->SetColor(0x123456);
    c->NormalColor = 0x123456;
    window.leave();
    EXPECT_EQ(c->Color(), 0x123456);
    // Only Color written while focused: the exit puts NormalColor back over it.
    EditTestWindow::focus(c);
    // Here 0x654321 is written to Color only. NormalColor still holds 0x123456 from the step
    // before, and the exit restores that value.
    c->SetColor(0x654321);
    window.leave();
    EXPECT_EQ(c->Color(), 0x123456);
  };
  check(edit, "edit");
  check(mask, "mask edit");
  check(combo, "combo box");
  check(list, "list box");
}

TEST_F(EditControls, WithoutFocusColourChangeTheColourStays) {
  auto *edit = window.add(new TQZEdit);
  auto *combo = window.add(new TQZComboBox);
  auto *list = window.add(new TQZListBox);
  // The switch is set by property name, which works through the common QWidget pointer. The list
  // type is spelled out because the three pointers have different types.
  for (QWidget *w : std::initializer_list<QWidget *>{edit, combo, list})
    w->setProperty("FocusColorChange", false);
  edit->SetColor(0x00FF00);
  EditTestWindow::focus(edit);
  // The edit was given a colour of its own first, so the check shows that entry neither applies
  // the focus colour nor falls back to white.
  EXPECT_EQ(edit->Color(), 0x00FF00);
  EditTestWindow::focus(combo);
  EXPECT_EQ(combo->Color(), White);
  EditTestWindow::focus(list);
  EXPECT_EQ(list->Color(), White);
  window.leave();
  EXPECT_EQ(edit->Color(), 0x00FF00);
}

TEST_F(EditControls, ColoursAndTagAreReachableByName) {
  // The passes that colour a form's controls by Tag write these properties.
  auto *edit = window.add(new TQZEdit);
  qz::setTag(edit, 503);
  edit->setProperty("Color", 0x112233);
  edit->setProperty("NormalColor", 0x112233);
  edit->setProperty("ColorOnFocus", 0x445566);
  EXPECT_EQ(qz::tag(edit), 503);
  EXPECT_EQ(edit->Color(), 0x112233);
  EXPECT_EQ(edit->NormalColor, 0x112233);
  EXPECT_EQ(edit->ColorOnFocus, 0x445566);
  // The kind is passed as a plain int and must arrive as the enum value, since code that works by
  // name may not know the enum type.
  edit->setProperty("EditType", int(etDate));
  EXPECT_EQ(edit->EditType, etDate);
}

TEST_F(EditControls, NumbersAndDatesTypeWithoutAnInputMethod) {
  qz::ime::setInstalledForTest(
      {{QStringLiteral("English - United States"), QStringLiteral("kb:en_US")},
       {QStringLiteral("fcitx"), QStringLiteral("im:fcitx")}},
      QStringLiteral("im:fcitx"));
  // No name is set on the text edit. Entering it must fill in the installed input method and
  // switch it on.
  auto *text = window.add(new TQZEdit);
  auto *number = window.add(new TQZEdit);
  number->EditType = etFloat;
  auto *date = window.add(new TQZComboBox);
  date->EditType = etDate;
  auto *mask = window.add(new TQZMEdit);
  auto *list = window.add(new TQZListBox);

  // Created with the input method off.
  for (QWidget *w : std::initializer_list<QWidget *>{text, number, date, mask, list})
    EXPECT_FALSE(qz::ime::imeEnabled(w)) << w->metaObject()->className();

  EditTestWindow::focus(text);
  EXPECT_EQ(text->ImeName(), QStringLiteral("fcitx"));
  EXPECT_TRUE(qz::ime::imeEnabled(text));

  // The name is set on purpose, so that the empty name seen after entry proves that a numeric edit
  // clears it. The date combo box below is tested in the same way.
  number->SetImeName(QStringLiteral("fcitx"));
  EditTestWindow::focus(number);
  EXPECT_EQ(number->ImeName(), QString());
  EXPECT_FALSE(qz::ime::imeEnabled(number));

  date->SetImeName(QStringLiteral("fcitx"));
  EditTestWindow::focus(date);
  EXPECT_EQ(date->ImeName(), QString());
  EXPECT_FALSE(qz::ime::imeEnabled(date));
  // Keys typed into an editable combo box go to its inner line edit, which is a widget of its own
  // and needs the input method switched off as well.
  EXPECT_FALSE(qz::ime::imeEnabled(date->lineEdit()));

  EditTestWindow::focus(mask);
  EXPECT_EQ(mask->ImeName(), QStringLiteral("fcitx"));

  // The list box has no input-method step.
  EditTestWindow::focus(list);
  EXPECT_EQ(list->ImeName(), QString());
}

TEST_F(EditControls, WithoutAMatchingInputMethodNothingChanges) {
  qz::ime::setInstalledForTest({}, QString());
  auto *text = window.add(new TQZEdit);
  // The installed list is empty, so this name matches nothing. The edit keeps it, and the input
  // method is still enabled on entry.
  text->SetImeName(QStringLiteral("sogou"));
  EditTestWindow::focus(text);
  EXPECT_EQ(text->ImeName(), QStringLiteral("sogou"));
  EXPECT_TRUE(qz::ime::imeEnabled(text));
}

TEST_F(EditControls, EnterAndExitEventsStillFireAfterTheControlsOwnWork) {
  auto *edit = window.add(new TQZEdit);
  QStringList seen;
  // The handlers record the colour at the moment they run, as six hex digits. "enter ffff00" shows
  // that the focus colour was already in place, and "exit ffffff" that white was already restored.
  edit->OnEnter = [&](QObject *) { seen << QStringLiteral("enter %1").arg(edit->Color(), 6, 16); };
  edit->OnExit = [&](QObject *) { seen << QStringLiteral("exit %1").arg(edit->Color(), 6, 16); };
  EditTestWindow::focus(edit);
  // Another window taking the focus does not leave the control.
  QWidget popup;
  popup.show();
  popup.activateWindow();
  // The wait makes sure the window really lost activation. Without it the focus might never have
  // moved, and the check would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.leave();
  // A single pair is expected although the focus went away and came back in between. Only the move
  // within the window counts as an exit.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("enter ffff00"), QStringLiteral("exit ffffff")}));
}

TEST_F(EditControls, ADropDownListComboChangesOnlyWhenTheUserPicks) {
  auto *combo = window.add(new TQZComboBox);
  combo->SetStyle(csDropDownList);
  combo->SetItems({QStringLiteral("直接输入"), QStringLiteral("选择输入")});
  int changes = 0;
  combo->OnChange = [&](QObject *) { ++changes; };
  combo->SetItemIndex(1);
  // Setting the text picks the matching entry, so the index goes from 1 to 0. Neither this nor
  // SetItemIndex calls OnChange, because both come from the program.
  combo->SetText(QStringLiteral("直接输入"));
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(changes, 0);
  EditTestWindow::focus(combo);
  // The Down key moves from entry 0 to entry 1 as a user would, and that one step is reported
  // once.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(changes, 1);
}

TEST_F(EditControls, MaskEditsTakeTheMaskNotationOfTheForms) {
  struct Case {
    const char *vcl, *qt;
  };
  // The two notations use 0 and 9 the opposite way round: in the forms' masks 0 is a required
  // digit and 9 an optional one, in Qt 9 is required. The leading "!" and the middle field are
  // dropped, the slash becomes the date separator, and a missing blank character becomes "_".
  const Case cases[] = {{"!9999/99/99;1;_", "0000-00-00;_"},
                        {"0000-00-00;0; ", "9999-99-99; "},
                        {">LL<ll", ">AA<aa;_"},
                        {"\\A-Cc#", "\\A-Xx#;_"},  // a backslash keeps the next character
                        {"(999)9999-9999", "(000)0000-0000;_"}};
  for (const auto &c : cases)
    EXPECT_EQ(TCustomMaskEdit::toQtInputMask(c.vcl), QString::fromLatin1(c.qt)) << c.vcl;

  auto *mask = window.add(new TQZMEdit);
  mask->SetEditMask("0000-00-00;1;_");
  EditTestWindow::focus(mask);
  // Entering the control may leave the cursor or a selection elsewhere, so typing is made to start
  // at the first position.
  mask->SetSelStart(0);
  // The letter does not fit a digit position and is skipped, which leaves 2024-03 and an empty
  // day. All the digits are required, so validation throws until "05" completes the date.
  type(mask, "2024a03");
  EXPECT_THROW(mask->ValidateEdit(), EDBEditError);
  type(mask, "05");
  EXPECT_EQ(mask->Text(), QStringLiteral("2024-03-05"));
  EXPECT_NO_THROW(mask->ValidateEdit());
}

TEST_F(EditControls, MaximumLengthCountsGbkBytes) {
  QApplication::clipboard()->setText(QStringLiteral("档案名称"));
  auto *edit = window.add(new TQZEdit);
  // The limit counts bytes in GBK, where a Chinese character takes two. "a" and the first
  // character make 3, and the second would make 5, so it is refused.
  edit->SetMaxLength(4);
  EditTestWindow::focus(edit);
  EditTestWindow::typeText(edit, QStringLiteral("a档案"));
  EXPECT_EQ(edit->Text(), QStringLiteral("a档"));
  edit->SetText(QString());
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->Text(), QStringLiteral("档案"));  // cut to what fits
  // A longer text set by the program stays, and can be shortened.
  edit->SetText(QStringLiteral("档案名称"));
  QTest::keyClick(edit, Qt::Key_End);
  // Three characters still take 6 bytes and exceed the limit of 4, but deleting must work all the
  // same, or the user could not shorten the text.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->Text(), QStringLiteral("档案名"));
  auto *combo = window.add(new TQZComboBox);
  combo->SetMaxLength(3);
  EditTestWindow::focus(combo);
  // Two bytes and one byte fill the limit of 3 exactly, so the last character no longer fits.
  EditTestWindow::typeText(combo, QStringLiteral("档x案"));
  EXPECT_EQ(combo->Text(), QStringLiteral("档x"));
}

TEST_F(EditControls, AnUpperCaseEditTurnsTypedPastedAndComposedLettersUpperCase) {
  auto *edit = window.add(new TQZEdit);
  edit->SetCharCase(ecUpperCase);
  edit->SetMaxLength(6);
  EditTestWindow::focus(edit);
  type(edit, "ab'1");
  EXPECT_EQ(edit->Text(), QStringLiteral("AB'1"));
  QApplication::clipboard()->setText(QStringLiteral("xyz"));
  // Four characters are in place and the limit is 6, so only two of the three pasted letters fit,
  // and they arrive in upper case.
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->Text(), QStringLiteral("AB'1XY"));  // cut to the length as well
  edit->SetText(QString());
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("qé"));
  // Composed text arrives in an input method event and passes no key press, so it needs its own
  // conversion. The accented letter shows that this is not limited to ASCII.
  QApplication::sendEvent(edit, &commit);
  EXPECT_EQ(edit->Text(), QStringLiteral("QÉ"));
  // What the program writes stays as it is; a normal edit keeps the case typed.
  edit->SetText(QStringLiteral("low"));
  EXPECT_EQ(edit->Text(), QStringLiteral("low"));
  auto *normal = window.add(new TQZEdit);
  EditTestWindow::focus(normal);
  type(normal, "ab");
  EXPECT_EQ(normal->Text(), QStringLiteral("ab"));
}

// A zero character would end the statement the value goes into: pasted, composed or dropped,
// it never stays in an edit.
TEST_F(EditControls, ZeroCharactersNeverReachTheText) {
  // The text is joined from pieces because a string literal read as a C string would end at the
  // zero character.
  const QString withZero = QString("a") + QChar(0) + "b";
  auto *edit = window.add(new TQZEdit);
  auto *combo = window.add(new TQZComboBox);
  for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(combo)}) {
    EditTestWindow::focus(w);
    QApplication::clipboard()->setText(withZero);
    // The combo box's inner line edit is the widget that takes the paste and the commit, so the
    // events are sent there.
    QTest::keyClick(w == edit ? static_cast<QWidget *>(edit) : combo->lineEdit(), Qt::Key_V,
                    Qt::ControlModifier);
    QInputMethodEvent commit;
    commit.setCommitString(withZero);
    QApplication::sendEvent(w == edit ? static_cast<QWidget *>(edit) : combo->lineEdit(), &commit);
  }
  // The paste and the commit each leave "ab", so two of them make "abab" in both controls.
  EXPECT_EQ(edit->Text(), QStringLiteral("abab"));
  EXPECT_EQ(combo->Text(), QStringLiteral("abab"));
  // What reaches the text another way (a drop) loses it too.
  emit edit->textEdited(withZero);
  // The signal is raised by hand with "a", zero, "b" while the edit holds "abab". The result "ab"
  // shows that the edit writes back the cleaned text it was handed.
  EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
}

TEST_F(EditControls, APasswordCharacterHidesTheText) {
  auto *edit = window.add(new TQZEdit);
  edit->SetPasswordChar(QLatin1Char('*'));
  EditTestWindow::focus(edit);
  type(edit, "s3'cr");
  EXPECT_EQ(edit->Text(), QStringLiteral("s3'cr"));
  // Only the display is masked, with one star for each of the five characters; Text still gives
  // what was typed. A null character as the password character turns the masking off.
  EXPECT_EQ(edit->displayText(), QStringLiteral("*****"));
  edit->SetPasswordChar(QChar());
  EXPECT_EQ(edit->displayText(), QStringLiteral("s3'cr"));
}

TEST_F(EditControls, ThePlainControlsShowTheirTextsWhole) {
  // A window of its own, separate from the fixture's, gets a title and all its controls before it
  // is shown, so the picture has a complete layout.
  EditTestWindow w;
  w.setWindowTitle(QStringLiteral("编辑控件"));
  auto *edit = w.add(new TQZEdit);
  edit->SetText(QStringLiteral("档案名称 ABC"));
  auto *number = w.add(new TQZEdit);
  number->EditType = etFloat;
  number->SetText(QStringLiteral("1234.56"));
  number->SetAlignment(taRightJustify);
  auto *combo = w.add(new TQZComboBox);
  combo->SetItems({QStringLiteral("直接输入"), QStringLiteral("选择输入")});
  combo->SetItemIndex(1);
  auto *listStyle = w.add(new TQZComboBox);
  listStyle->SetStyle(csDropDownList);
  listStyle->SetItems({QStringLiteral("提醒字段选择")});
  listStyle->SetItemIndex(0);
  auto *list = w.add(new TQZListBox);
  list->SetItems({QStringLiteral("第一行"), QStringLiteral("第二行"), QStringLiteral("第三行")});
  auto *readOnly = w.add(new TQZEdit);
  readOnly->SetText(QStringLiteral("浏览中"));
  readOnly->SetColor(15858430);
  readOnly->SetReadOnly(true);
  ASSERT_TRUE(w.showActive());
  EditTestWindow::focus(edit);
  // Checks the texts as they appear in the window and not only as stored in the controls,
  // including the right-aligned number, the drop-down list and the read-only edit.
  qz::test::expectShows(&w, {"档案名称 ABC", "1234.56", "选择输入", "提醒字段选择", "第一行",
                             "第二行", "第三行", "浏览中"});
  qz::test::grabToPng(&w, QStringLiteral("edit_controls"));
}

}  // namespace

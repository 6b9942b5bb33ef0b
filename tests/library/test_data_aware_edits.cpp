// The data-aware edits on a real dataset: the field of the current row, scrolling, display and
// edit texts, lengths from the field, writing back only while editing, refused values.
#include <QTest>

#include "library/QZEditUnit.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "tests/library/support/EditTestWindow.h"
#include "tests/support/ProgramDbTest.h"
#include "tests/support/WindowPicture.h"

namespace {

using qz::test::EditTestWindow;

// Checks the data-aware edits against a real query, using keystrokes and focus changes. SetUp
// inserts three rows, opens the query over them and attaches it to one shared data source; bound()
// then places a control in the window and links it to a field. Text typed into an edit reaches the
// field when the edit loses the focus, so tests move the focus or call window.leave() before
// reading the field. In the other direction, controls follow scrolling, field changes and Cancel
// through the same source.
class DataAware : public qz::test::ProgramDbTest {
 protected:
  void SetUp() override {
    qz::test::ProgramDbTest::SetUp();
    // The columns are id, text, number and date. The third row carries a negative number and an
    // empty date; TEXT_FIELD11 is derived from the text by appending "长".
    const char *rowsIn[][4] = {{"1", "甲一", "1.5", "2024-03-05"},
                               {"2", "乙二", "2", "2024-04-06"},
                               {"3", "丙三", "-3.25", ""}};
    for (auto &r : rowsIn)
      db().Execute(
          "INSERT INTO QZ_TARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, TEXT_FIELD1, TEXT_FIELD11, "
          "NUMBER_FIELD1, DATE_FIELD1) VALUES (:I, :T, :L, :N, :D)",
          {{"I", r[0]}, {"T", r[1]}, {"L", QString(r[1]) + "长"}, {"N", r[2]}, {"D", r[3]}});
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText("SELECT * FROM QZ_TARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID");
    q.SetCachedUpdates(true);
    q.Open();
    source.SetDataSet(&q);
    source.AutoEdit = false;  // as the program's data source has it
    // Focus events need an active window in Qt, and nearly everything below depends on them, so a
    // window that fails to activate stops the test here.
    ASSERT_TRUE(window.showActive());
  }
  void TearDown() override {
    // A handler set by a test may capture that test's locals, which are gone once TearDown runs,
    // so it is cleared before anything else happens.
    qz::app::setExceptionHandler(nullptr);
    source.SetDataSet(nullptr);
    q.Close();
    qz::test::ProgramDbTest::TearDown();
  }
  // Returns the pointer it was given, so creating and linking fit in one expression. Whatever must
  // be in place before the link, such as a designed MaxLength, is set on the control beforehand.
  template <class C>
  C *bound(C *control, const QString &field) {
    window.add(control);
    control->SetDataSource(&source);
    control->SetDataField(field);
    return control;
  }
  // toLatin1() turns a character outside Latin-1 into 0, so keys must be plain Latin text; Chinese
  // text goes through EditTestWindow::typeText.
  static void type(QWidget *w, const QString &keys) {
    for (QChar c : keys) QTest::keyClick(w, c.toLatin1());
  }
  // Reads the dataset's field, not the control, which lets a test tell text still pending in an
  // edit from text already written.
  QString field(const char *name) { return q.FieldByName(name)->AsString(); }

  // Members are destroyed in reverse order: the window first, then the source, then the query it
  // refers to.
  TQuery q;
  TDataSource source;
  EditTestWindow window;
};

TEST_F(DataAware, ShowTheFieldOfTheCurrentRowAndFollowScrolling) {
  auto *edit = bound(new TQZDBEdit, "TEXT_FIELD1");
  auto *comboEdit = bound(new TQZDBComboEdit, "TEXT_FIELD1");
  auto *combo = bound(new TQZDBComboBox, "TEXT_FIELD1");
  auto *memo = bound(new TDBMemo, "TEXT_FIELD11");
  // Reads all four controls anew at each call, so one comparison covers them after every move of
  // the row.
  auto texts = [&] {
    return QStringList{edit->Text(), comboEdit->Text(), combo->Text(), memo->Text()};
  };
  EXPECT_EQ(texts(), (QStringList{"甲一", "甲一", "甲一", "甲一长"}));
  q.Next();
  EXPECT_EQ(texts(), (QStringList{"乙二", "乙二", "乙二", "乙二长"}));
  q.Last();
  EXPECT_EQ(texts(), (QStringList{"丙三", "丙三", "丙三", "丙三长"}));
  // The field of the current row changes: the controls follow.
  q.Edit();
  // Set on the field directly, with no control involved and nothing posted; the controls must
  // still pick it up, and Cancel must take them back to "丙三".
  q.FieldByName("TEXT_FIELD1")->SetAsString("丁四");
  EXPECT_EQ(edit->Text(), QString("丁四"));
  EXPECT_EQ(comboEdit->Text(), QString("丁四"));
  q.Cancel();
  EXPECT_EQ(edit->Text(), QString("丙三"));
  q.Close();
  EXPECT_EQ(texts(), (QStringList{"", "", "", ""}));
}

TEST_F(DataAware, WriteBackOnlyWhileTheDatasetIsEditingOrInserting) {
  auto *edit = bound(new TQZDBEdit, "TEXT_FIELD1");
  auto *comboEdit = bound(new TQZDBComboEdit, "TEXT_FIELD11");
  auto *memo = bound(new TDBMemo, "ARCHIVE_NAME");

  // Browsing without AutoEdit: typing changes nothing, in the controls or in the row.
  for (QWidget *w : std::initializer_list<QWidget *>{edit, comboEdit, memo}) {
    // AutoEdit is off and the dataset is browsing, so these keys are refused at the control and
    // there is nothing to write when the focus leaves.
    EditTestWindow::focus(w);
    type(w, "xy");
    QTest::keyClick(w, Qt::Key_Delete);
  }
  window.leave();
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(edit->Text(), QString("甲一"));
  EXPECT_EQ(comboEdit->Text(), QString("甲一长"));
  EXPECT_EQ(memo->Text(), QString());
  EXPECT_EQ(field("TEXT_FIELD1"), QString("甲一"));

  // Editing: leaving the control writes its text into the field; the row is not posted.
  q.Edit();
  EditTestWindow::focus(edit);
  edit->selectAll();
  type(edit, "new");
  // Moving the focus on is what writes "new" into TEXT_FIELD1; likewise focusing the memo below
  // writes "long".
  EditTestWindow::focus(comboEdit);
  comboEdit->selectAll();
  type(comboEdit, "long");
  EditTestWindow::focus(memo);
  type(memo, "m");
  // Return inside the memo is a line break, not a confirmation; it arrives in the field as "\n".
  QTest::keyClick(memo, Qt::Key_Return);
  type(memo, "n");
  EXPECT_EQ(field("TEXT_FIELD1"), QString("new"));
  EXPECT_EQ(field("TEXT_FIELD11"), QString("long"));
  // The memo still had the focus during the two checks above, so its own text is checked only
  // after this.
  window.leave();
  EXPECT_EQ(field("ARCHIVE_NAME"), QString("m\nn"));
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  q.Post();
  EXPECT_EQ(field("TEXT_FIELD1"), QString("new"));

  // Inserting: the new row takes what was typed.
  q.Append();
  EXPECT_EQ(edit->Text(), QString());
  EditTestWindow::focus(edit);
  type(edit, "ins");
  window.leave();
  EXPECT_EQ(field("TEXT_FIELD1"), QString("ins"));
  // Drops the appended row, which was never posted.
  q.Cancel();
}

TEST_F(DataAware, WithAutoEditTypingStartsTheEdit) {
  source.AutoEdit = true;
  auto *comboEdit = bound(new TQZDBComboEdit, "TEXT_FIELD1");
  auto *edit = bound(new TQZDBEdit, "TEXT_FIELD11");
  EditTestWindow::focus(comboEdit);
  EXPECT_EQ(comboEdit->selectedText(), QString("甲一"));  // tabbed in: all selected
  // The whole text is selected after the focus arrives, so "k" replaces "甲一" instead of being
  // added to it.
  type(comboEdit, "k");
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  EditTestWindow::focus(edit);
  EXPECT_EQ(field("TEXT_FIELD1"), QString("k"));
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);  // written into the field, not posted
  q.Cancel();
  EXPECT_EQ(comboEdit->Text(), QString("甲一"));

  // Delete and Shift+Insert start the edit too.
  EditTestWindow::focus(comboEdit);
  // Moves the caret to the start and gives up the selection; Delete then removes just "甲" and
  // leaves "一".
  comboEdit->SetSelStart(0);
  QTest::keyClick(comboEdit, Qt::Key_Delete);
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  EXPECT_EQ(comboEdit->Text(), QString("一"));
}

// A key passes two filters: first the one of the control's EditType, then the characters accepted
// by the bound field.
TEST_F(DataAware, TheKindsFilterComesFirstThenTheFieldsOwnCharacters) {
  auto *number = bound(new TQZDBEdit, "NUMBER_FIELD1");
  auto *combo = bound(new TQZDBComboBox, "TEXT_FIELD1");
  combo->EditType = etInteger;
  QList<int> seen;
  // Records what the handler receives after the EditType filter, which shows which of the two
  // filters refused a key.
  number->OnKeyPress = [&](QObject *, QChar &key) { seen << key.unicode(); };
  q.Edit();
  EditTestWindow::focus(number);
  number->selectAll();
  type(number, "-2e1x");  // etString passes all; the float field refuses "x"
  EXPECT_EQ(number->Text(), QString("-2e1"));
  number->EditType = etFloat;
  type(number, "e");  // now the kind refuses it first
  // With etFloat the handler gets 15 in place of "e": the key was already replaced before
  // OnKeyPress ran. The text stays "-2e1".
  EXPECT_EQ(seen.last(), 15);
  // Leaving the number edit writes its text; "-2e1" is read as -2 × 10, hence the -20.0 checked at
  // the end.
  EditTestWindow::focus(combo);
  combo->lineEdit()->selectAll();
  type(combo, "12a3");
  EXPECT_EQ(combo->Text(), QString("123"));
  window.leave();
  EXPECT_EQ(field("TEXT_FIELD1"), QString("123"));
  EXPECT_EQ(q.FieldByName("NUMBER_FIELD1")->AsFloat(), -20.0);
}

// The switch depends on the focus alone, as the dataset is browsing throughout: 1.5 appears as
// "1.50" through the "0.00" format and as "1.5" in the control being edited.
TEST_F(DataAware, DisplayTextUnfocusedEditTextFocused) {
  q.FieldByName("NUMBER_FIELD1")->DisplayFormat = "0.00";
  auto *comboEdit = bound(new TQZDBComboEdit, "NUMBER_FIELD1");
  auto *edit = bound(new TQZDBEdit, "NUMBER_FIELD1");
  EXPECT_EQ(comboEdit->Text(), QString("1.50"));
  EXPECT_EQ(edit->Text(), QString("1.50"));
  EXPECT_EQ(comboEdit->Alignment(), taRightJustify);  // a number aligns right
  EditTestWindow::focus(comboEdit);
  EXPECT_EQ(comboEdit->Text(), QString("1.5"));
  EditTestWindow::focus(edit);
  EXPECT_EQ(comboEdit->Text(), QString("1.50"));
  EXPECT_EQ(edit->Text(), QString("1.5"));
  window.leave();
  EXPECT_EQ(edit->Text(), QString("1.50"));
}

TEST_F(DataAware, MaximumLengthFollowsTheBoundStringField) {
  auto *comboEdit = bound(new TQZDBComboEdit, "TEXT_FIELD1");
  EXPECT_EQ(comboEdit->MaxLength(), 50);
  // Rebinding takes the length of the new field, as long as the length came from a field in the
  // first place.
  comboEdit->SetDataField("TEXT_FIELD11");
  EXPECT_EQ(comboEdit->MaxLength(), 160);
  auto *designed = new TQZDBComboEdit;
  // Set before binding, so it counts as the control's own length: neither the field of 50 nor the
  // one of 160 replaces it.
  designed->SetMaxLength(20);
  bound(designed, "TEXT_FIELD1");
  designed->SetDataField("TEXT_FIELD11");
  EXPECT_EQ(designed->MaxLength(), 20);
  auto *edit = bound(new TQZDBEdit, "TEXT_FIELD1");
  EXPECT_EQ(edit->MaxLength(), 50);

  // The length counts GBK bytes: a Chinese character takes two.
  q.Edit();
  designed->SetMaxLength(5);
  EditTestWindow::focus(designed);
  designed->selectAll();
  // "档案" takes 4 bytes and "x" one more, which fills the 5; "名" would need 7 in total and is
  // refused.
  EditTestWindow::typeText(designed, "档案x名");
  EXPECT_EQ(designed->Text(), QString("档案x"));
}

TEST_F(DataAware, AValueTheFieldRefusesKeepsTheFocusWithoutAMessage) {
  auto *comboEdit = bound(new TQZDBComboEdit, "NUMBER_FIELD1");
  comboEdit->EditType = etString;
  q.Edit();
  EditTestWindow::focus(comboEdit);
  comboEdit->selectAll();
  // Digits and "-" are each acceptable to a float field, so "1-2" can be typed, but as a whole it
  // is no number. The refusal therefore comes at the exit, not at a key.
  type(comboEdit, "1x-2");  // the float field refuses "x" itself
  EXPECT_EQ(comboEdit->Text(), QString("1-2"));
  window.leave();
  // Lets pending focus events run, so that the check sees where the focus finally settles.
  QApplication::processEvents();
  EXPECT_TRUE(comboEdit->hasFocus());
  EXPECT_EQ(comboEdit->Color(), comboEdit->ColorOnFocus);
  EXPECT_EQ(comboEdit->selectedText(), QString("1-2"));
  EXPECT_EQ(q.FieldByName("NUMBER_FIELD1")->AsFloat(), 1.5);
  // Escape in a text kind puts the field's value back; then the exit goes through.
  QTest::keyClick(comboEdit, Qt::Key_Escape);
  EXPECT_EQ(comboEdit->Text(), QString("1.5"));
  window.leave();
  EXPECT_FALSE(comboEdit->hasFocus());
  EXPECT_EQ(comboEdit->Color(), comboEdit->NormalColor);
}

// Unlike the combo edit above, TQZDBEdit passes the conversion error to the application's handler;
// it too keeps the focus and selects the refused text.
TEST_F(DataAware, TheDataEditHandsARefusedValueToTheApplicationsHandler) {
  QStringList reported;
  qz::app::setExceptionHandler([&](QObject *sender, const std::exception &e) {
    EXPECT_NE(qobject_cast<TQZDBEdit *>(sender), nullptr);
    // The handler is given a std::exception, while ClassName() belongs to Exception, hence the
    // cast.
    if (auto *ex = dynamic_cast<const Exception *>(&e)) reported << ex->ClassName();
  });
  auto *edit = bound(new TQZDBEdit, "NUMBER_FIELD1");
  q.Edit();
  EditTestWindow::focus(edit);
  edit->selectAll();
  type(edit, "1-2");
  window.leave();
  QApplication::processEvents();
  // Compares the whole list, so a second report of the same failure would fail the test as well.
  EXPECT_EQ(reported, QStringList{"EConvertError"});
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText(), QString("1-2"));
}

TEST_F(DataAware, EscapeUndoesTypingOnlyWhereTheFilterLetsItThrough) {
  auto *text = bound(new TQZDBComboEdit, "TEXT_FIELD1");
  auto *date = bound(new TQZDBComboEdit, "DATE_FIELD1");
  date->EditType = etDate;
  q.Edit();
  EditTestWindow::focus(text);
  type(text, "z");
  QTest::keyClick(text, Qt::Key_Escape);
  EXPECT_EQ(text->Text(), QString("甲一"));
  EditTestWindow::focus(date);
  // "2024-03-05" has 10 characters, so this puts the caret at the end and drops the selection made
  // on entry; Backspace then removes only the last digit.
  date->SetSelStart(10);
  type(date, "");
  QTest::keyClick(date, Qt::Key_Backspace);
  QTest::keyClick(date, Qt::Key_Escape);
  // The date kind's filter stops Escape before it can restore the field's value, so the shortened
  // text remains.
  EXPECT_EQ(date->Text(), QString("2024-03-0"));
}

TEST_F(DataAware, AReadOnlyLinkNeverEditsButTheButtonStillWorks) {
  source.AutoEdit = true;
  auto *comboEdit = bound(new TQZDBComboEdit, "TEXT_FIELD1");
  // Read-only outranks AutoEdit: typing and Delete leave the dataset browsing instead of starting
  // an edit.
  comboEdit->SetReadOnly(true);
  int clicks = 0;
  comboEdit->OnButtonClick = [&](QObject *) { ++clicks; };
  EditTestWindow::focus(comboEdit);
  type(comboEdit, "ab");
  QTest::keyClick(comboEdit, Qt::Key_Delete);
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(comboEdit->Text(), QString("甲一"));
  // Alt+Down counts as a button click, so together with the mouse click below the counter reaches
  // 2.
  QTest::keyClick(comboEdit, Qt::Key_Down, Qt::AltModifier);
  QTest::mouseClick(comboEdit->Button(), Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  // Read-only while the dataset edits, too.
  q.Edit();
  type(comboEdit, "c");
  EXPECT_EQ(comboEdit->Text(), QString("甲一"));
  EXPECT_TRUE(comboEdit->GetReadOnly());
}

// Two queries work together: programs holds the row being edited with its COMPOSE_ID, and groups
// supplies the keys and names to choose from. The boxes show COMPOSE_NAME but store COMPOSE_ID.
TEST_F(DataAware, LookupBoxesShowTheListTextOfTheKeyAndWriteTheChosenKey) {
  TQuery programs, groups;
  programs.DatabaseName = groups.DatabaseName = qz::db::MainDatabaseName;
  programs.SetSQLText("SELECT * FROM SYS_PROGRAM_TABLE ORDER BY COMPOSE_ID, PROGRAM_ID");
  programs.SetCachedUpdates(true);
  groups.SetSQLText("SELECT * FROM SYS_COMPOSE_TABLE ORDER BY COMPOSE_ID");
  programs.Open();
  groups.Open();
  TDataSource programSource, groupSource;
  programSource.AutoEdit = false;
  programSource.SetDataSet(&programs);
  groupSource.SetDataSet(&groups);
  auto *combo = window.add(new TQZDBLookupComboBox);
  auto *list = window.add(new TQZDBLookupListBox);
  // The two boxes are handled as plain QObjects, and the cast picks the branch; both branches make
  // the same five settings.
  for (auto *c : {static_cast<QObject *>(combo), static_cast<QObject *>(list)}) {
    if (auto *cb = qobject_cast<TDBLookupComboBox *>(c)) {
      cb->SetListSource(&groupSource);
      cb->SetKeyField("COMPOSE_ID");
      cb->SetListField("COMPOSE_NAME");
      cb->SetDataSource(&programSource);
      cb->SetDataField("COMPOSE_ID");
    } else if (auto *lb = qobject_cast<TDBLookupListBox *>(c)) {
      lb->SetListSource(&groupSource);
      lb->SetKeyField("COMPOSE_ID");
      lb->SetListField("COMPOSE_NAME");
      lb->SetDataSource(&programSource);
      lb->SetDataField("COMPOSE_ID");
    }
  }
  EXPECT_EQ(combo->Items(), (QStringList{"档案管理", "系统管理"}));
  EXPECT_EQ(combo->Text(), QString("档案管理"));
  EXPECT_EQ(list->ItemIndex(), 0);
  // programs is sorted by COMPOSE_ID, so its last row belongs to the second group.
  programs.Last();
  EXPECT_EQ(combo->Text(), QString("系统管理"));
  EXPECT_EQ(list->ItemIndex(), 1);

  // A pick while browsing is undone; while editing it writes the key.
  EditTestWindow::focus(combo);
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(combo->Text(), QString("系统管理"));
  EXPECT_EQ(programs.FieldByName("COMPOSE_ID")->AsInteger(), 2);
  programs.Edit();
  combo->setCurrentIndex(0);
  // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the test
  // emits it to stand for the pick.
  emit combo->activated(0);
  EXPECT_EQ(programs.FieldByName("COMPOSE_ID")->AsInteger(), 1);
  EXPECT_EQ(list->ItemIndex(), 0);
  // Here changing the row is enough to write the key 2, and the combo follows because both boxes
  // are linked to the same field.
  list->setCurrentRow(1);
  EXPECT_EQ(programs.FieldByName("COMPOSE_ID")->AsInteger(), 2);
  EXPECT_EQ(combo->Text(), QString("系统管理"));
  programs.Cancel();
  window.leave();
}

TEST_F(DataAware, TheControlsShowTheCurrentRowsValuesWhole) {
  // A separate window from the fixture's: its controls are linked before it is first shown, so the
  // picture has the row's values from the start.
  EditTestWindow w;
  w.setWindowTitle("数据编辑控件");
  q.FieldByName("NUMBER_FIELD1")->DisplayFormat = "0.00";
  auto *text = new TQZDBEdit;
  w.add(text);
  text->SetDataSource(&source);
  text->SetDataField("TEXT_FIELD1");
  auto *number = new TQZDBEdit;
  w.add(number);
  number->SetDataSource(&source);
  number->SetDataField("NUMBER_FIELD1");
  auto *date = new TQZDBComboEdit;
  w.add(date);
  date->EditType = etDate;
  date->SetDataSource(&source);
  date->SetDataField("DATE_FIELD1");
  auto *pick = new TQZDBComboEdit;
  w.add(pick);
  pick->SetGlyphKind(gkEllipsis);
  pick->SetDataSource(&source);
  pick->SetDataField("TEXT_FIELD11");
  auto *memo = new TDBMemo;
  w.add(memo);
  memo->SetDataSource(&source);
  memo->SetDataField("TEXT_FIELD11");
  ASSERT_TRUE(w.showActive());
  qz::test::expectShows(&w, {"甲一", "1.50", "2024-03-05", "甲一长"});
  // The memo and the last combo edit show the same text, so the memo is also read directly to make
  // sure it has its own copy.
  EXPECT_EQ(memo->toPlainText(), QString("甲一长"));
  qz::test::grabToPng(&w, "data_aware_controls");
}

}  // namespace

// The form bases with a dataset: the rights table decides which buttons and function keys
// work (add, edit and delete by ADD_RIGHT, print by PRINT_RIGHT, check by VERIFY_RIGHT),
// pop-ups take a copy of their opener's rights, F3 presses OK, the buttons act on the query
// through its own operations, and the editor works on its opener's query.
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>

#include "library/FindFormDialogUnit.h"
#include "library/QZFindFormUnit.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "tests/shell/support/FormBaseWindows.h"
#include "tests/support/ProgramDbTest.h"
#include "tests/support/WindowPicture.h"

namespace {

using namespace qz::test;

// One case of the rights tests. The three flags only count when hasRow is true: with hasRow false
// nothing is inserted for the user, so a test must combine each flag with hasRow before it
// compares.
struct RightsRow {
  bool hasRow;
  bool add, print, verify;
};

// Fixture for windows that read the user and rights tables. Windows are created on main_, and
// rights rows are written for the user id A01 that SetUp puts in the session, so the two ids must
// stay equal.
class FormDataTest : public ProgramDbTest {
 protected:
  // The database comes first, then the session values, then the owner window. The session globals
  // have to be set before a form is created, because creation prepares the form's query with them.
  void SetUp() override {
    ProgramDbTest::SetUp();
    db();
    CurrentUserId = "A01";
    CurrentUserName = "管理员";
    main_ = std::make_unique<QMainWindow>();
    main_->resize(1000, 700);
  }
  // Deletions still pending from closed windows are carried out while the owner window and the
  // database are there. Resetting main_ then frees the windows it still owns, and only after that
  // does the base fixture take the database away.
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_.reset();
    ProgramDbTest::TearDown();
  }

  // Three rows whose ids sort as U01, U02, U03. The tests lean on this: the count is 3 before any
  // insert, the first row is U01 and the last is U03. U02 has an empty note.
  void addUsers() {
    exec("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, NOTE) VALUES ('U01', '张三', '档案室')");
    exec("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, NOTE) VALUES ('U02', '李四', '')");
    exec("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, NOTE) VALUES ('U03', '王五', '借阅')");
  }
  // The current user's rights row on a program: edit and delete are always '否' here, so
  // that the buttons are seen to follow the add right.
  void rightsRow(int compose, int program, const RightsRow &r) {
    // Leaving the table without a row is a case of its own, different from a row that holds '否' in
    // every right.
    if (!r.hasRow) return;
    // The quotes are part of the answer because the text is pasted into the SQL statement as a
    // literal.
    auto yes = [](bool b) { return QString(b ? "'是'" : "'否'"); };
    // The values go in by position, so their order must match the table's columns. The last arg
    // call fills %3, %4 and %5 in one pass. With compose 1, program 2 and only add granted, the
    // values are 'A01', 1, 2, '是', '否', '否', '是', '否', '否', '否'.
    exec(QString("INSERT INTO SYS_RIGHT_TABLE VALUES ('A01', %1, %2, %3, '否', '否', '是', %4, "
                 "%5, '否')")
             .arg(compose)
             .arg(program)
             .arg(yes(r.add), yes(r.print), yes(r.verify)));
  }
  // Counts in the table itself and not in a form's query, so a row that is still being inserted or
  // was cancelled does not show up in the number.
  int users() {
    return GetSqlValue(qz::db::MainDatabaseName, "SELECT COUNT(*) FROM SYS_USER_TABLE").toInt();
  }
  // Sends the key to the control that has the focus inside the form, as a real key would arrive,
  // and to the form itself when no control has it. The form's key handling is therefore reached
  // through its child controls.
  static void press(QWidget *form, int key) {
    QWidget *target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, Qt::Key(key));
  }
  // Must return void because of ASSERT_TRUE. When the window is not exposed in time, the assertion
  // leaves this helper only; the calling test is marked as failed but runs on.
  static void show(QWidget *form) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  // Names the case in a failure message: a capital letter is a granted right, a small one a
  // refused right. Add alone reads "Apv", and the last case of the table reads "no row APV".
  static std::string label(const RightsRow &r) {
    return std::string(r.hasRow ? "" : "no row ") + (r.add ? "A" : "a") + (r.print ? "P" : "p") +
           (r.verify ? "V" : "v");
  }

  std::unique_ptr<QMainWindow> main_;
};

// Add is crossed with print and verify, which are on or off together, so a button that follows the
// wrong right shows up. The last case has all flags true and no row, which proves that the flags
// alone grant nothing.
const RightsRow kRightsRows[] = {
    {true, true, true, true},    {true, true, false, false}, {true, false, true, true},
    {true, false, false, false}, {false, true, true, true},  // a missing row reads as no rights
};

// --- the menu window ------------------------------------------------------------------------

TEST_F(FormDataTest, TheRightsTableDecidesTheMenuWindowsButtonsAndKeys) {
  addUsers();
  for (const RightsRow &r : kRightsRows) {
    // Each turn starts from an empty rights table. Without this the row of the turn before would
    // still be found, and the case without a row could not be tested.
    exec("DELETE FROM SYS_RIGHT_TABLE");
    rightsRow(1, 2, r);
    const bool add = r.hasRow && r.add, print = r.hasRow && r.print, verify = r.hasRow && r.verify;
    auto *form = TForm::Create<TUserListForm>(main_.get());
    show(form);
    EXPECT_EQ(form->Rights.Add, add) << label(r);
    EXPECT_EQ(form->button_add->isEnabled(), add) << label(r);
    EXPECT_EQ(form->button_edit->isEnabled(), add) << label(r);
    EXPECT_EQ(form->button_delete->isEnabled(), add) << label(r);
    EXPECT_EQ(form->button_print->isEnabled(), print) << label(r);
    EXPECT_EQ(form->button_check->isEnabled(), verify) << label(r);
    // The data source holds the rights that the buttons follow. Its edit and delete rights are
    // expected to equal add, although the table row says '否' for both.
    EXPECT_EQ(form->DS->RightAdd, add);
    EXPECT_EQ(form->DS->RightEdit, add);
    EXPECT_EQ(form->DS->RightDelete, add);
    EXPECT_EQ(form->DS->RightPrint, print);
    EXPECT_EQ(form->DS->RightCheck, verify);

    // F5, F9, F6, F9 form a chain: each F9 cancels what the key before it began, so that F6 starts
    // from browsing. Without the add right none of the keys changes the state, and the same chain
    // stays in dsBrowse throughout.
    press(form, Qt::Key_F5);
    EXPECT_EQ(form->Query->State(), add ? TDataSetState::dsInsert : TDataSetState::dsBrowse)
        << label(r);
    EXPECT_EQ(form->IsAdding, add);
    press(form, Qt::Key_F9);
    press(form, Qt::Key_F6);
    EXPECT_EQ(form->Query->State(), add ? TDataSetState::dsEdit : TDataSetState::dsBrowse)
        << label(r);
    EXPECT_EQ(form->IsEditing, add);
    press(form, Qt::Key_F9);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    // Delete asks first; only a user with the add right gets that far.
    if (add) responder().answer("请确认是否删除 ?", qz::mrNo);
    // The answer has to be queued before the key, as the question comes up while the key is
    // handled. It is No, so the row stays and the count of 3 below holds with and without the
    // right. verifyAllUsed proves that the question was really asked.
    press(form, Qt::Key_F7);
    responder().verifyAllUsed();
    press(form, Qt::Key_F11);
    press(form, Qt::Key_F10);
    // The names come in the order of the keys, F11 before F10. Find is there in every case because
    // it needs no right, while print appears only with the print right.
    EXPECT_EQ(form->pressed.names, print ? QStringList({"print", "find"}) : QStringList({"find"}))
        << label(r);
    // A function key runs the button's handler with the form as the sender, not the button. A
    // handler that casts its sender to a button would fail for keys.
    for (QObject *sender : form->pressed.senders) EXPECT_EQ(sender, form);
    EXPECT_EQ(users(), 3);
    form->Close();
    // Deletions that closing has posted are run here, so the old window is gone before the next
    // turn changes the rights table and creates another one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(FormDataTest, AMenuWindowWithoutProgramNamesMayAddButNotPrintOrCheck) {
  // With false the window names no program, and no rights row is written in this test. What is
  // seen below are therefore the defaults of the window: add is granted, print and check are not.
  auto *form = TForm::Create<TUserListForm>(main_.get(), false);
  show(form);
  EXPECT_TRUE(form->Rights.Add);
  EXPECT_TRUE(form->button_add->isEnabled());
  EXPECT_TRUE(form->button_edit->isEnabled());
  EXPECT_TRUE(form->button_delete->isEnabled());
  EXPECT_FALSE(form->DS->RightPrint);
  EXPECT_FALSE(form->DS->RightCheck);
  EXPECT_FALSE(form->button_print->isEnabled());
  press(form, Qt::Key_F11);
  EXPECT_TRUE(form->pressed.names.isEmpty());
  // The query was prepared with the session's values.
  EXPECT_EQ(form->Query->Period, TodayText.left(4) + TodayText.mid(5, 2));
  // TodayText has the form yyyy-MM-dd; the period is its yyyyMM and the stamp its yyyyMMdd. The
  // copy is needed because remove() changes the string it is called on, and TodayText belongs to
  // the whole session.
  EXPECT_EQ(form->Query->DateStamp, QString(TodayText).remove('-'));
  EXPECT_EQ(form->Query->UserName, QString("管理员"));
  EXPECT_EQ(form->Query->DatabaseName, QString("QZVeltrumDataBase"));
  // Both pointers are compared with the window's own query: editing and navigation act on one and
  // the same dataset here.
  EXPECT_EQ(form->WorkQuery, form->Query);
  EXPECT_EQ(form->NavDataSet, form->Query);
  form->Close();
}

TEST_F(FormDataTest, SavePostsThroughTheQueryAndTheKeysOfDisabledButtonsDoNothing) {
  addUsers();
  rightsRow(1, 2, {true, true, true, true});
  auto *form = TForm::Create<TUserListForm>(main_.get());
  show(form);
  // F8 and F9 with save and cancel disabled while browsing.
  ASSERT_FALSE(form->button_save->isEnabled());
  press(form, Qt::Key_F8);
  press(form, Qt::Key_F9);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);

  press(form, Qt::Key_F5);
  ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
  EXPECT_TRUE(form->button_save->isEnabled());
  EXPECT_FALSE(form->button_add->isEnabled());  // no second add while inserting
  form->Query->FieldByName("USE_ID")->SetAsString("U09");
  form->Query->FieldByName("USE_NAME")->SetAsString("赵六");
  // Set by hand, to see that a save also ends check mode. The flag is expected to be false again
  // after F8.
  form->IsChecking = true;
  press(form, Qt::Key_F8);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(form->Query->LastPostOk);
  EXPECT_FALSE(form->IsChecking);
  EXPECT_EQ(users(), 4);
  EXPECT_EQ(GetSqlValue(qz::db::MainDatabaseName,
                        "SELECT USE_NAME FROM SYS_USER_TABLE WHERE USE_ID = 'U09'"),
            QString("赵六"));

  // The check button: check mode on a list with rows, nothing on an empty one.
  form->button_check->show();
  // The list has four rows at this point, so check mode can begin. It is a mode of its own and
  // leaves both the adding and the editing flag off.
  QTest::mouseClick(form->button_check, Qt::LeftButton);
  EXPECT_TRUE(form->IsChecking);
  EXPECT_FALSE(form->IsAdding || form->IsEditing);
  form->Close();
}

TEST_F(FormDataTest, EmptyAndClosedQueriesStopSilently) {
  auto *form = TForm::Create<TUserListForm>(main_.get());
  rightsRow(1, 2, {true, true, true, true});
  show(form);
  // No users were added, so the query is open but has no rows. That is a different case from the
  // closed query further down.
  ASSERT_TRUE(form->Query->IsEmpty());
  // Edit and delete on an empty list do nothing and say nothing; check does nothing.
  press(form, Qt::Key_F6);
  press(form, Qt::Key_F7);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  form->button_check->show();
  QTest::mouseClick(form->button_check, Qt::LeftButton);
  EXPECT_FALSE(form->IsChecking);
  // On a closed query the buttons end in the silent abort.
  form->Query->CloseQuery();
  // The handlers are called directly so that the exception can be caught here. Each of the four
  // raises EAbort on a closed query and shows no message.
  EXPECT_THROW(form->button_addClick(form), EAbort);
  EXPECT_THROW(form->button_editClick(form), EAbort);
  EXPECT_THROW(form->button_saveClick(form), EAbort);
  EXPECT_THROW(form->button_cancelClick(form), EAbort);
  // The same abort reached through a key does not come out of the key handling. The query just
  // stays inactive, and the list of messages is still empty afterwards.
  press(form, Qt::Key_F5);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsInactive);
  EXPECT_TRUE(responder().messages().isEmpty());
  form->Close();
}

TEST_F(FormDataTest, NavigationTellsAboutAnEmptyListAndBothEnds) {
  auto *form = TForm::Create<TUserListForm>(main_.get());
  show(form);
  for (TToolButton *b :
       {form->button_First, form->button_Prior, form->button_next, form->button_Last})
    b->show();
  for (TToolButton *b :
       {form->button_First, form->button_Prior, form->button_next, form->button_Last}) {
    // One answer is queued for each click, because each of the four buttons reports the empty
    // list. Had one of them stayed silent, its answer would be left over for verifyAllUsed to
    // find.
    responder().answer("没有数据记录", qz::mrOk);
    QTest::mouseClick(b, Qt::LeftButton);
  }
  responder().verifyAllUsed();
  form->Close();

  // The rows have to be in the table before the second window is created, since its query is not
  // reopened in this test.
  addUsers();
  form = TForm::Create<TUserListForm>(main_.get());
  show(form);
  for (TToolButton *b :
       {form->button_First, form->button_Prior, form->button_next, form->button_Last})
    b->show();
  auto current = [&] { return form->Query->FieldByName("USE_ID")->AsString(); };
  // From U03 two steps back lead over U02 to U01. Reaching the first row is silent; only the third
  // Prior, which has nowhere to go, brings the message and leaves the row where it is. The way
  // forward mirrors this at U03.
  QTest::mouseClick(form->button_Last, Qt::LeftButton);
  EXPECT_EQ(current(), QString("U03"));
  QTest::mouseClick(form->button_Prior, Qt::LeftButton);
  QTest::mouseClick(form->button_Prior, Qt::LeftButton);
  EXPECT_EQ(current(), QString("U01"));
  responder().answer("已到第一个纪录", qz::mrOk);
  QTest::mouseClick(form->button_Prior, Qt::LeftButton);
  EXPECT_EQ(current(), QString("U01"));
  QTest::mouseClick(form->button_next, Qt::LeftButton);
  QTest::mouseClick(form->button_next, Qt::LeftButton);
  EXPECT_EQ(current(), QString("U03"));
  responder().answer("已到最后一个纪录", qz::mrOk);
  QTest::mouseClick(form->button_next, Qt::LeftButton);
  EXPECT_EQ(current(), QString("U03"));
  QTest::mouseClick(form->button_First, Qt::LeftButton);
  EXPECT_EQ(current(), QString("U01"));
  responder().verifyAllUsed();
  form->Close();
}

TEST_F(FormDataTest, F10OpensTheWindowsSearchDialogWithTheUsersInputMethod) {
  addUsers();
  // Has to be set before DoCreate runs, because that is when the dialog is given the user's input
  // method.
  CurrentImeName = "中文 - 拼音";
  // The dialog is one of the window's components when its creation handler runs.
  auto *form = new TUserListForm(main_.get(), false);
  // The dialog is owned by the window and made before DoCreate. That is why the window is built
  // with new and DoCreate is called by hand, instead of using Create, which would leave no moment
  // to add the dialog.
  auto *find = new TFindFormDialog(form);
  form->DoCreate();
  EXPECT_EQ(find->ImeName, QString("中文 - 拼音"));
  find->SetFieldsData(form->FieldsData);
  *qz::clickHandler(form->button_find) = [form, find](QObject *) {
    // A cancelled dialog and a choice of all data both leave the query open with its old
    // statement. Only a real condition closes it, changes the text and opens it again.
    if (!find->Execute() || find->IsAllData()) return;
    form->Query->CloseQuery();
    // The conditions are joined without a separator, so each part must bring its own AND or OR.
    // The brackets keep them together as one condition.
    form->Query->SetSQLText("SELECT USE_ID, USE_NAME, NOTE FROM SYS_USER_TABLE WHERE (" +
                            find->Conditions().join("") + ") ORDER BY USE_ID");
    form->Query->OpenQuery();
  };
  show(form);
  bool opened = false;
  // Runs when the next dialog opens. It notes whether that is the search form and cancels it, so
  // Execute answers false and the query is not touched.
  responder().onDialog([&](QDialog &dialog) {
    opened = qobject_cast<TQZFindForm *>(&dialog) != nullptr;
    return int(qz::mrCancel);
  });
  press(form, Qt::Key_F10);
  EXPECT_TRUE(opened);
  // While adding, the data source locks find: F10 does nothing.
  press(form, Qt::Key_F5);
  ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
  EXPECT_FALSE(form->button_find->isEnabled());
  press(form, Qt::Key_F10);
  responder().verifyAllUsed();
  // Cancels the insert that F5 began, so that the window holds no unsaved row when it is closed.
  press(form, Qt::Key_F9);
  form->Close();
}

TEST_F(FormDataTest, TheMenuWindowShowsItsWholeToolBarAndItsRows) {
  addUsers();
  rightsRow(1, 2, {true, true, false, false});
  auto *form = TForm::Create<TUserListForm>(main_.get());
  show(form);
  for (TToolButton *b : form->ToolBar1->Buttons()) {
    if (b->isHidden()) continue;
    // A caption must fit with 4 pixels to spare: a text 40 pixels wide needs a button of at least
    // 44. Hidden buttons are skipped because they take no part in the layout.
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 4)
        << b->objectName().toStdString();
  }
  // The size is checked as a small range and not as one value, which leaves a few pixels for
  // differences in the layout.
  EXPECT_GE(form->width(), 758);
  EXPECT_LE(form->width(), 760);
  EXPECT_GE(form->height(), 500);
  EXPECT_LE(form->height(), 505);
  // The grid fetches what it shows once the window's events ran.
  QTRY_COMPARE(form->DBGrid->model()->rowCount(), 3);
  QStringList shown;
  for (TToolButton *b : form->ToolBar1->Buttons())
    if (!b->isHidden()) shown << b->text();
  // The expected captions are those of the buttons that are visible with these rights, gathered
  // just before.
  qz::test::expectShows(form, shown);
  grabToPng(form, "menu_window_with_rights");
  form->Close();
}

// --- the pop-up list ------------------------------------------------------------------------

TEST_F(FormDataTest, APopUpListTakesACopyOfItsOpenersRights) {
  addUsers();
  struct Row {
    TRightData opener;
  };
  TRightData readOnly;
  // The opener of a read-only list may still print. Print is on in both cases, so only the add
  // right differs between the two turns.
  readOnly.Print = true;
  TRightData full;
  full.Add = full.Print = true;
  for (const TRightData &rights : {readOnly, full}) {
    TUserPopList list(main_.get());
    list.DoCreate();
    EXPECT_TRUE(list.Rights.Add);  // after creation
    EXPECT_FALSE(list.Rights.Print);
    // Replaces the rights that creation gave, which were add without print. It has to happen
    // before the window is shown; the buttons are checked only after that.
    list.Rights = rights;
    show(&list);
    const std::string l = rights.Add ? "add" : "read-only";
    EXPECT_EQ(list.button_add->isEnabled(), rights.Add) << l;
    EXPECT_EQ(list.button_edit->isEnabled(), rights.Add) << l;
    EXPECT_EQ(list.button_delete->isEnabled(), rights.Add) << l;
    EXPECT_TRUE(list.Button_Print->isEnabled()) << l;
    // The focus starts in the grid, so the keys below pass through the grid on their way to the
    // list.
    EXPECT_EQ(list.focusWidget(), list.DBGrid);
    press(&list, Qt::Key_F5);
    EXPECT_EQ(list.Query->State(), rights.Add ? TDataSetState::dsInsert : TDataSetState::dsBrowse)
        << l;
    press(&list, Qt::Key_F9);
    press(&list, Qt::Key_F6);
    EXPECT_EQ(list.Query->State(), rights.Add ? TDataSetState::dsEdit : TDataSetState::dsBrowse)
        << l;
    press(&list, Qt::Key_F9);
    if (rights.Add) responder().answer("请确认是否删除 ?", qz::mrNo);
    press(&list, Qt::Key_F7);
    responder().verifyAllUsed();
    press(&list, Qt::Key_F11);
    EXPECT_EQ(list.pressed.names, QStringList{"print"}) << l;
    // The list is a local object, so it is only hidden here and freed at the end of the turn by
    // its own destructor.
    list.hide();
  }

  // Left as created: add, but no print. Creation gives the list's edits the user's input
  // method and sets today's date.
  CurrentImeName = "中文 - 拼音";
  // Emptied on purpose: the date found after DoCreate can then only have been set by the creation.
  TodayText.clear();
  TUserPopList plain(main_.get());
  plain.DoCreate();
  EXPECT_EQ(plain.Filter->ImeName(), QString("中文 - 拼音"));
  EXPECT_EQ(TodayText, qz::clock::today().toString("yyyy-MM-dd"));
  show(&plain);
  EXPECT_TRUE(plain.button_add->isEnabled());
  EXPECT_FALSE(plain.Button_Print->isEnabled());
  press(&plain, Qt::Key_F11);
  EXPECT_TRUE(plain.pressed.names.isEmpty());
  EXPECT_EQ(plain.size(), QSize(598, 360));
  QTRY_COMPARE(plain.DBGrid->model()->rowCount(), 3);
  grabToPng(&plain, "popup_list");
}

TEST_F(FormDataTest, APopUpListNamingItsProgramReadsTheRightsTable) {
  addUsers();
  for (const RightsRow &r : kRightsRows) {
    exec("DELETE FROM SYS_RIGHT_TABLE");
    rightsRow(1, 2, r);
    // With true the list names its program and takes its rights from the table, so none are handed
    // over here. The row is the one the menu window uses, compose 1 and program 2.
    TUserPopList list(main_.get(), true);
    list.DoCreate();
    show(&list);
    const bool add = r.hasRow && r.add, print = r.hasRow && r.print;
    EXPECT_EQ(list.button_add->isEnabled(), add) << label(r);
    EXPECT_EQ(list.button_delete->isEnabled(), add) << label(r);
    EXPECT_EQ(list.Button_Print->isEnabled(), print) << label(r);
    EXPECT_EQ(list.DS->RightCheck, r.hasRow && r.verify) << label(r);
    list.hide();
  }
}

TEST_F(FormDataTest, F3PressesOkWhichNeedsARowAndTheListHidesOnClose) {
  // A QPointer turns null when its object is freed. That makes the check after ShowModal
  // meaningful: the list must still exist although it was closed and the events have run.
  QPointer<TUserPopList> list = TForm::Create<TUserPopList>(main_.get());
  // The handler stands in for the user while ShowModal runs, and what it returns is what ShowModal
  // answers. F3 on the empty list only brings the message; F12 then closes the list with mrCancel.
  responder().onDialog([&](QDialog &dialog) {
    EXPECT_EQ(&dialog, list.data());
    dialog.show();
    responder().answer("必须选择一个记录", qz::mrOk);
    press(&dialog, Qt::Key_F3);
    EXPECT_TRUE(dialog.isVisible());
    press(&dialog, Qt::Key_F12);
    EXPECT_FALSE(dialog.isVisible());
    return dialog.result();
  });
  EXPECT_EQ(list->ShowModal(), int(qz::mrCancel));
  processEvents();
  ASSERT_TRUE(list);  // hidden, for its creator to free
  delete list;

  addUsers();
  list = TForm::Create<TUserPopList>(main_.get());
  responder().onDialog([&](QDialog &dialog) {
    dialog.show();
    // Moves from U01 to U02, so that the row found after OK is the chosen one and not simply the
    // first.
    list->Query->Next();
    press(&dialog, Qt::Key_F3);
    return dialog.result();
  });
  EXPECT_EQ(list->ShowModal(), int(qz::mrOk));
  EXPECT_EQ(list->Query->FieldByName("USE_ID")->AsString(), QString("U02"));
  responder().verifyAllUsed();
  delete list;
}

TEST_F(FormDataTest, APopUpListWithAnUnsavedRowStaysOpen) {
  addUsers();
  auto *list = TForm::Create<TUserPopList>(main_.get());
  show(list);
  press(list, Qt::Key_F5);
  ASSERT_EQ(list->Query->State(), TDataSetState::dsInsert);
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  press(list, Qt::Key_F3);  // OK is not locked while inserting, the close is
  EXPECT_TRUE(list->isVisible());
  // A refused close also takes back the result that OK had set. A value left here would look like
  // a finished choice to a caller.
  EXPECT_EQ(list->ModalResult(), 0);
  list->Query->FieldByName("USE_ID")->SetAsString("U07");
  list->Query->FieldByName("USE_NAME")->SetAsString("孙七");
  press(list, Qt::Key_F8);
  EXPECT_EQ(users(), 4);
  press(list, Qt::Key_F3);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(list->ModalResult(), int(qz::mrOk));
  responder().verifyAllUsed();
  delete list;
}

// --- the pop-up editor ----------------------------------------------------------------------

class EditorTest : public FormDataTest {
 protected:
  // The users and the rights row must exist before the opener is created and shown, since that is
  // when it reads them.
  void SetUp() override {
    FormDataTest::SetUp();
    addUsers();
    rightsRow(1, 2, {true, true, true, true});
    opener = TForm::Create<TUserListForm>(main_.get());
    show(opener);
  }
  // The pointer is null if the opener is already gone. It is closed before the base runs the
  // pending deletions, so that its own deletion is among them.
  void TearDown() override {
    if (opener) opener->Close();
    FormDataTest::TearDown();
  }
  // An editor as the opener creates it: no owner, the opener's query, a copy of its rights.
  std::unique_ptr<TUserEditor> editor() {
    // Created without an owner, so the unique_ptr alone frees the editor.
    std::unique_ptr<TUserEditor> e(TForm::Create<TUserEditor>());
    e->EditDataSet = opener->Query;
    e->Rights = opener->Rights;
    return e;
  }

  QPointer<TUserListForm> opener;
};

TEST_F(EditorTest, TheEditorAddsAndSavesThroughItsOpenersQuery) {
  auto e = editor();
  show(e.get());
  EXPECT_TRUE(e->Button_add->isEnabled());
  EXPECT_TRUE(e->Button_Print->isEnabled());
  EXPECT_TRUE(e->UserName->ReadOnly());  // browsing
  EXPECT_EQ(e->UserName->text(), QString("张三"));
  press(e.get(), Qt::Key_F10);  // no find in an editor
  EXPECT_EQ(opener->Query->State(), TDataSetState::dsBrowse);

  press(e.get(), Qt::Key_F5);
  ASSERT_EQ(opener->Query->State(), TDataSetState::dsInsert);
  EXPECT_TRUE(e->IsAdding);
  EXPECT_FALSE(e->UserName->ReadOnly());
  EXPECT_TRUE(e->button_save->isEnabled());
  // Both windows watch the same query. The insert begun in the editor therefore also locks the add
  // button of the opener.
  EXPECT_FALSE(opener->button_add->isEnabled());  // the opener's window follows its query
  e->UserId->setFocus();
  QTest::keyClicks(e->UserId, "U05");
  e->UserName->setFocus();
  // Typed as an input method commits it.
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "周八");
  QApplication::sendEvent(e->UserName, &typed);
  press(e.get(), Qt::Key_F8);
  EXPECT_EQ(opener->Query->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(users(), 4);
  EXPECT_EQ(GetSqlValue(qz::db::MainDatabaseName,
                        "SELECT USE_NAME FROM SYS_USER_TABLE WHERE USE_ID = 'U05'"),
            QString("周八"));
  // After the save the opener's query stands on the new row, without being reopened.
  EXPECT_EQ(opener->Query->FieldByName("USE_NAME")->AsString(), QString("周八"));

  // F3 presses OK.
  press(e.get(), Qt::Key_F3);
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(e->ModalResult(), int(qz::mrOk));
}

TEST_F(EditorTest, AnOpenerWithoutTheAddRightOpensTheEditorReadOnly) {
  // The opener got full rights from the table. They are changed in memory before editor() copies
  // them; a change made afterwards would not reach the copy.
  opener->Rights.Add = false;
  opener->Rights.Print = false;
  auto e = editor();
  show(e.get());
  EXPECT_FALSE(e->Button_add->isEnabled());
  EXPECT_FALSE(e->button_edit->isEnabled());
  EXPECT_FALSE(e->button_delete->isEnabled());
  EXPECT_FALSE(e->Button_Print->isEnabled());
  for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F11}) press(e.get(), key);
  EXPECT_EQ(opener->Query->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(e->pressed.names.isEmpty());
  EXPECT_EQ(users(), 3);
}

TEST_F(EditorTest, AnEditorOverAnUnsavedRowCannotBeClosed) {
  // The insert begins before the editor exists, so the editor meets a query that is already in
  // dsInsert when it is shown.
  opener->Query->AppendRecord();
  auto e = editor();
  show(e.get());
  EXPECT_TRUE(e->button_save->isEnabled());
  // The close button is locked while inserting; the title bar's close is refused.
  EXPECT_FALSE(e->button_close->isEnabled());
  press(e.get(), Qt::Key_F12);
  EXPECT_TRUE(e->isVisible());
  responder().answer("必须先按“保存”或“取消”按钮后才能关闭窗口", qz::mrOk);
  EXPECT_FALSE(e->close());
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(opener->Query->State(), TDataSetState::dsInsert);
  press(e.get(), Qt::Key_F9);
  EXPECT_EQ(opener->Query->State(), TDataSetState::dsBrowse);
  press(e.get(), Qt::Key_F12);
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(e->ModalResult(), int(qz::mrCancel));
  EXPECT_FALSE(e->IsClosing);  // hidden, not freed: the message hook stays on
  EXPECT_TRUE(e->MessageHook());
  responder().verifyAllUsed();
}

TEST_F(EditorTest, AChangeTheEditorCannotSaveIsCancelledWhenItIsActivated) {
  auto e = editor();
  show(e.get());
  // The order matters: entering edit state enables the save button, so it can be disabled only
  // after EditRecord. The second half shows this by asserting that the button is enabled again.
  opener->Query->EditRecord();
  e->button_save->setEnabled(false);
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(e.get(), &activate);
  EXPECT_EQ(opener->Query->State(), TDataSetState::dsBrowse);
  // With save enabled the change stays.
  opener->Query->EditRecord();
  ASSERT_TRUE(e->button_save->isEnabled());
  QCoreApplication::sendEvent(e.get(), &activate);
  EXPECT_EQ(opener->Query->State(), TDataSetState::dsEdit);
  // Leaves no unsaved row behind, since TearDown closes the opener.
  opener->Query->CancelRecord();
}

TEST_F(EditorTest, TheEditorsNavigationMovesTheOpenersRow) {
  auto e = editor();
  show(e.get());
  // The query stands on its first row, so Prior brings the message at once. Last then moves to U03
  // silently, and the editor's control shows the name of that row.
  responder().answer("已到第一个纪录", qz::mrOk);
  QTest::mouseClick(e->button1_prior, Qt::LeftButton);
  QTest::mouseClick(e->button1_last, Qt::LeftButton);
  EXPECT_EQ(opener->Query->FieldByName("USE_ID")->AsString(), QString("U03"));
  EXPECT_EQ(e->UserName->text(), QString("王五"));
  responder().answer("已到最后一个纪录", qz::mrOk);
  QTest::mouseClick(e->button1_next, Qt::LeftButton);
  QTest::mouseClick(e->button1_first, Qt::LeftButton);
  EXPECT_EQ(opener->Query->FieldByName("USE_ID")->AsString(), QString("U01"));
  responder().verifyAllUsed();
  grabToPng(e.get(), "popup_editor");
}

TEST_F(EditorTest, OkOnAnEmptyDataSetNeedsARecord) {
  // The rows are deleted behind the opener's back, so its query must be closed and opened again
  // before it is empty.
  exec("DELETE FROM SYS_USER_TABLE");
  opener->Query->CloseQuery();
  opener->Query->OpenQuery();
  auto e = editor();
  show(e.get());
  responder().answer("必须选择一个记录", qz::mrOk);
  press(e.get(), Qt::Key_F3);
  EXPECT_TRUE(e->isVisible());
  // Navigation on an empty data set says nothing.
  QTest::mouseClick(e->button1_next, Qt::LeftButton);
  QTest::mouseClick(e->button1_prior, Qt::LeftButton);
  responder().verifyAllUsed();
}

// --- the query window -----------------------------------------------------------------------

TEST_F(FormDataTest, TheQueryWindowAlwaysReadsItsRights) {
  addUsers();
  for (const RightsRow &r : kRightsRows) {
    exec("DELETE FROM SYS_RIGHT_TABLE");
    // The query window is program 4 of compose 1, while the menu window and the list use program
    // 2.
    rightsRow(1, 4, r);
    const bool add = r.hasRow && r.add, print = r.hasRow && r.print;
    QPointer<TUserQueryForm> form = TForm::Create<TUserQueryForm>(main_.get());
    EXPECT_EQ(form->NavDataSet, form->Query);
    show(form);
    EXPECT_EQ(form->button_analyze->isEnabled(), add) << label(r);
    EXPECT_EQ(form->button_print->isEnabled(), print) << label(r);
    EXPECT_EQ(form->DS->RightPrint, print) << label(r);
    // F10 presses find whatever the rights, even while the button is hidden.
    form->button_find->hide();
    // F5 stands for analyze here and follows the add right. With all rights the names are analyze,
    // find, print; with none only find is left. F3 adds nothing in any case.
    for (int key : {Qt::Key_F5, Qt::Key_F10, Qt::Key_F11, Qt::Key_F3}) press(form, key);
    QStringList expected;
    if (add) expected << "analyze";
    expected << "find";
    if (print) expected << "print";
    EXPECT_EQ(form->pressed.names, expected) << label(r);
    press(form, Qt::Key_F12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form) << label(r);  // freed on close
  }
}

TEST_F(FormDataTest, TheQueryWindowsNavigationTellsOnlyAboutTheEnds) {
  rightsRow(1, 4, {true, true, true, true});
  auto *form = TForm::Create<TUserQueryForm>(main_.get());
  show(form);
  // Empty: nothing is said.
  for (TToolButton *b :
       {form->button_First, form->button_Prior, form->button_next, form->button_Last})
    QTest::mouseClick(b, Qt::LeftButton);
  // The query window is silent on an empty list, where the menu window tells that there are no
  // records.
  EXPECT_TRUE(responder().messages().isEmpty());
  form->Close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  addUsers();
  form = TForm::Create<TUserQueryForm>(main_.get());
  show(form);
  // The window opens on the first row, so the very first Prior already brings the message.
  responder().answer("已到第一个纪录", qz::mrOk);
  QTest::mouseClick(form->button_Prior, Qt::LeftButton);
  QTest::mouseClick(form->button_Last, Qt::LeftButton);
  responder().answer("已到最后一个纪录", qz::mrOk);
  QTest::mouseClick(form->button_next, Qt::LeftButton);
  EXPECT_EQ(form->Query->FieldByName("USE_ID")->AsString(), QString("U03"));
  responder().verifyAllUsed();
  grabToPng(form, "query_window");
  form->Close();
}

}  // namespace

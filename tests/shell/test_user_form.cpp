// The user editor: new users with the initial password (a hash) and the stamps, the id kept on
// edit, duplicates, administrators neither disabled nor deleted, a deleted user's rights gone,
// the purge of rows of users that no longer exist, the search, the rights page with the offered
// rights and its writes, and the user list report.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "library/FindSimpleDialogUnit.h"
#include "library/QZEditUnit.h"
#include "library/QZFindSimpleFormUnit.h"
#include "library/QZSettingFun.h"
#include "platform/core/Clock.h"
#include "shell/InitialPasswordFormUnit.h"
#include "shell/QZPageControlUnit.h"
#include "shell/UserFormUnit.h"
#include "tests/shell/support/UsersTest.h"

namespace {

using qz::test::UsersTest;

// Drives the user editor window with mouse clicks and key presses, then checks the outcome twice:
// in the window's own state and in the rows read back with SQL. The base fixture fixes the date,
// makes A01 the current administrator and adds B02 as an ordinary user; a test seeds further rows
// before it opens the window. Message boxes and dialogs are met by answers queued in a scripted
// responder, so an answer has to be queued before the click that raises its box. The derived
// fixture adds rights data and opens the window on the rights page, so its tests start with a
// window already showing.
const QString kInitialPrompt = QStringLiteral(
    "新用户的口令已设为系统设置的初始口令，请通知该用户登陆后修改口令（初始口令用本窗口的“初始口令”"
    "按钮"
    "设置）");

// Holds the main window and the user window for one test. The window is not opened in SetUp,
// because several tests must put users or rights in the tables before it reads them.
class UserFormTest : public UsersTest {
 protected:
  // The date is fixed before RefreshToday, so that the stamps the tests expect read 2024-03-05.
  // The current user's name matters as well as the id: it is the name that ends up in CREATE_NAME
  // and EDIT_NAME.
  void SetUp() override {
    UsersTest::SetUp();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    RefreshToday();
    db();
    CurrentUserId = "A01";
    CurrentUserName = "张三";
    IsSystemAdmin = true;
    addUser("A01", "张三", "adminpw", true);
    addUser("B02", "李四", "userpw");
    main_ = std::make_unique<QMainWindow>();
    main_->resize(1000, 700);
  }
  // The user window goes before the main window it was created with. After a test that closed the
  // window the pointer is already null, and deleting null does nothing.
  void TearDown() override {
    delete form.data();
    main_.reset();
    UsersTest::TearDown();
  }
  // Waits until the window is really exposed, since the simulated clicks and keys that follow need
  // it on screen.
  void open() {
    form = TForm::Create<TUserForm>(main_.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  // Types into a data-aware edit as the user does: Latin characters as keys, Chinese ones as an
  // input method commits them.
  static void type(QLineEdit *edit, const QString &text) {
    // Selecting everything and pressing Delete first makes the text replace the old content
    // instead of adding to it, which matters when a filled row is edited.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text) {
      // QTest turns characters into key codes and handles Latin ones, so the others go in through
      // insert. Both ways write at the cursor and move it on, so a mixed text keeps its order.
      if (ch.unicode() < 128)
        QTest::keyClicks(edit, QString(ch));
      else
        edit->insert(QString(ch));
    }
  }
  // Saving a new user raises the notice about the initial password, so the caller queues the
  // answer to kInitialPrompt before calling this.
  void addUserThroughWindow(const QString &id, const QString &name) {
    QTest::mouseClick(form->button_add, Qt::LeftButton);
    type(form->QZDBEdit1, id);
    type(form->QZDBEdit2, name);
    QTest::mouseClick(form->button_save, Qt::LeftButton);
  }
  // Moves the window's own query to the user's row; the edit and delete buttons then act on that
  // row.
  void selectUser(const QString &id) {
    ASSERT_TRUE(form->Query->Locate("USE_ID", {id})) << id.toStdString();
  }
  // Reads the row with a separate query, so it shows what reached the table and not what the
  // window holds. The values come in SELECT order: 0 is the id, 1 the name, 3 the status. No such
  // user gives an empty list, which is how the delete test recognises a removed row.
  QStringList userRow(const QString &id) {
    std::unique_ptr<TQuery> q = OpenSqlQuery(
        "QZVeltrumDataBase",
        "SELECT USE_ID, USE_NAME, SYS_USER, STOP_RIGHT, NOTE, CREATE_NAME, CREATE_DATE, "
        "EDIT_NAME, EDIT_DATE FROM SYS_USER_TABLE WHERE USE_ID = " +
            QuotedStr(id));
    QStringList out;
    if (q->IsEmpty()) return out;
    for (int i = 0; i < q->FieldCount(); ++i) out << q->Fields(i)->AsString();
    return out;
  }
  // The first arg call fills %1 and %2 together; the next two fill the lowest markers left, %3
  // with the group and %4 with the program. A right that was never written reads as an empty
  // string, distinct from 否.
  QString right(const QString &user, int group, int program, const QString &column) {
    return value(QString("SELECT %1 FROM SYS_RIGHT_TABLE WHERE USE_ID = %2 AND COMPOSE_ID = %3 "
                         "AND PROGRAM_ID = %4")
                     .arg(column, QuotedStr(user))
                     .arg(group)
                     .arg(program));
  }
  // Hidden columns are left out, so the result is what the user sees, from left to right.
  QStringList gridColumns() {
    QStringList names;
    for (int i = 0; i < form->DBGrid1->ColumnCount(); ++i)
      if (form->DBGrid1->Columns(i)->Visible()) names << form->DBGrid1->Columns(i)->FieldName();
    return names;
  }

  std::unique_ptr<QMainWindow> main_;
  // A QPointer becomes null when the window deletes itself on closing; the closing test checks
  // exactly that, and TearDown relies on it.
  QPointer<TUserForm> form;
};

TEST_F(UserFormTest, ANewUserGetsTheInitialPasswordTheFlagsAndTheStamps) {
  open();
  responder().answer(kInitialPrompt, qz::mrOk);
  // The id is typed in lower case and looked up as C03 below: the window stores ids in upper case.
  addUserThroughWindow("c03", "王五");
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  // A new user is no administrator (否) and active (有效), has the creator's name and date, and has
  // both edit stamps empty.
  EXPECT_EQ(userRow("C03"),
            (QStringList{"C03", "王五", "否", "有效", "", "张三", "2024-03-05", "", ""}));
  const QString stored = storedPassword("C03");
  EXPECT_TRUE(stored.startsWith("$argon2id$"));
  // A salted hash differs each time, so it is verified against the password and cannot be compared
  // with a fixed text.
  EXPECT_TRUE(qz::passwords::verifyPassword(stored, "583"));
  EXPECT_FALSE(form->AddingNewUser());

  // The setting decides the initial password; every new user's hash has its own salt.
  SaveSetting("InitialUserPassword", "k9'x");
  responder().answer(kInitialPrompt, qz::mrOk);
  addUserThroughWindow("D04", "赵六");
  responder().answer(kInitialPrompt, qz::mrOk);
  addUserThroughWindow("E05", "钱七");
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("D04"), "k9'x"));
  EXPECT_NE(storedPassword("D04"), storedPassword("E05"));
  // Goes through the texts the responder recorded. Searching for the first two characters of the
  // second password also finds it in a form where its quote has been doubled.
  for (const QString &text : responder().texts()) {
    EXPECT_FALSE(text.contains("583"));
    EXPECT_FALSE(text.contains("k9"));
  }
  // Neither the password nor the administrator flag is a column of the list.
  EXPECT_EQ(gridColumns(), (QStringList{"USE_ID", "USE_NAME", "STOP_RIGHT", "NOTE", "CREATE_NAME",
                                        "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"}));
}

// The administrator learns nothing of the initial password but sets it: typed twice, at most as
// long as every password edit takes, stored as the setting and never shown again.
TEST_F(UserFormTest, TheAdministratorSetsTheInitialPasswordThatNewUsersGet) {
  open();
  const QString longest = "Ab3'efghij";  // the longest the edits take
  // Gathers the result over both openings with &&: once an edit is found filled, the flag stays
  // false to the end.
  bool emptyWhenOpened = true;
  auto fill = [&](const QString &first, const QString &second) {
    // The handler runs later, when the button is clicked, and by then the parameters of fill are
    // gone. The two texts are therefore captured by copy, while the flag is captured by reference.
    responder().onDialog([&, first, second](QDialog &d) {
      auto *dialog = qobject_cast<TInitialPasswordForm *>(&d);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(qz::mrCancel);
      dialog->show();
      emptyWhenOpened =
          emptyWhenOpened && dialog->QZEdit1->Text().isEmpty() && dialog->QZEdit2->Text().isEmpty();
      EXPECT_EQ(dialog->QZEdit1->displayText(), QString());
      dialog->QZEdit1->setFocus();
      // The first text has ten characters, so the added k would be the eleventh. The edit must
      // refuse it, and ten asterisks are expected below.
      QTest::keyClicks(dialog->QZEdit1, first + "k");  // one more than fits: refused
      dialog->QZEdit2->setFocus();
      QTest::keyClicks(dialog->QZEdit2, second);
      EXPECT_EQ(dialog->QZEdit1->displayText(), QString(first.size(), '*'));
      qz::test::grabToPng(dialog, "initial_password_dialog");
      dialog->Button_ok->click();
      // When the two entries differ, OK leaves the dialog without an mrOk result, so it is ended
      // with its Close button.
      if (dialog->result() != qz::mrOk) dialog->Button_Close->click();
      return dialog->result();
    });
  };
  fill(longest, "other");
  // Queued after the dialog handler because the message appears while that handler is running,
  // when it clicks OK.
  responder().answer("初始口令确认错误", qz::mrOk);
  form->ButtonInitialPassword->click();
  // The rejected entry has changed nothing: the initial password is still the one in force before.
  EXPECT_EQ(qz::passwords::initialUserPassword(), QString("583"));
  fill(longest, longest);
  responder().answer("新用户的初始口令已经设置", qz::mrOk);
  form->ButtonInitialPassword->click();
  // Fails if a queued dialog or message never appeared, which the later checks alone might not
  // show.
  responder().verifyAllUsed();
  EXPECT_EQ(qz::passwords::initialUserPassword(), longest);
  EXPECT_TRUE(emptyWhenOpened);

  responder().answer(kInitialPrompt, qz::mrOk);
  addUserThroughWindow("F06", "孙八");
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("F06"), longest));
  for (const QString &text : responder().texts()) EXPECT_FALSE(text.contains(longest));

  // Not while a user is being edited.
  QTest::mouseClick(form->button_edit, Qt::LeftButton);
  // No dialog handler is queued here: the button must answer with this message instead of opening
  // the password dialog.
  responder().answer("请先保存或取消正在编辑的用户", qz::mrOk);
  form->ButtonInitialPassword->click();
  responder().verifyAllUsed();
  QTest::mouseClick(form->button_cancel, Qt::LeftButton);
}

// Follows one edit from browsing to saving, including the switch of the key options, which drop
// moUpDn during the edit and regain it after the save.
TEST_F(UserFormTest, EditingKeepsTheIdAndStampsTheChange) {
  open();
  QApplication::setActiveWindow(form);
  EXPECT_EQ(ActiveWindowId, 27);
  EXPECT_EQ(form->QZChild->Options, TMoveOptions(moEnter | moUpDn));
  selectUser("B02");
  QTest::mouseClick(form->button_edit, Qt::LeftButton);
  // While a row is edited the arrows stay in the controls.
  EXPECT_EQ(form->QZChild->Options, TMoveOptions(moEnter));
  // The id is locked during an edit, while the name stays open to change.
  EXPECT_TRUE(form->QZDBEdit1->ReadOnly());
  EXPECT_FALSE(form->QZDBEdit2->ReadOnly());
  // The blanks around the name are typed on purpose; the saved row below has the name without
  // them.
  type(form->QZDBEdit2, "  李四四 ");
  type(form->QZDBEdit3, "note's");
  QTest::mouseClick(form->button_save, Qt::LeftButton);
  // The creation stamps stay empty because this user was not added through the window; the edit
  // fills just the two edit stamps.
  EXPECT_EQ(userRow("B02"),
            (QStringList{"B02", "李四四", "否", "有效", "note's", "", "", "张三", "2024-03-05"}));
  // The password is left as it was.
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("B02"), "userpw"));
  EXPECT_EQ(form->QZChild->Options, TMoveOptions(moEnter | moUpDn));
}

TEST_F(UserFormTest, DuplicateIdsAndNamesAreRefusedAlsoWithQuotes) {
  addUser("O'X", "O'Neil", "pw");
  open();
  // Each case breaks one rule. The lower case b02 and o'x must collide with B02 and O'X, and the
  // two cases with a quote must reach the duplicate check without breaking its SQL.
  struct Row {
    QString id, name, message;
  } rows[] = {
      {"B02", "新名", "用户编号重复"},   {"b02", "新名", "用户编号重复"},
      {"N01", "李四", "用户名称重复"},   {"o'x", "新名", "用户编号重复"},
      {"N01", "O'Neil", "用户名称重复"},
  };
  for (const Row &row : rows) {
    QTest::mouseClick(form->button_add, Qt::LeftButton);
    type(form->QZDBEdit1, row.id);
    type(form->QZDBEdit2, row.name);
    responder().answer(row.message, qz::mrOk);
    QTest::mouseClick(form->button_save, Qt::LeftButton);
    // A refused save leaves the query in insert state, with the new row still open. The cancel at
    // the end of the loop drops it before the next case begins.
    EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert) << row.message.toStdString();
    responder().verifyAllUsed();
    QTest::mouseClick(form->button_cancel, Qt::LeftButton);
  }
  // A01, B02 and O'X: none of the five attempts left a row behind.
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_USER_TABLE"), 3.0);
  responder().answer(kInitialPrompt, qz::mrOk);
  addUserThroughWindow("o'y", "O'Brien");
  EXPECT_EQ(userRow("O'Y").value(1), QString("O'Brien"));
}

TEST_F(UserFormTest, AnAdministratorCanBeNeitherDisabledNorDeleted) {
  open();
  selectUser("A01");
  QTest::mouseClick(form->button_edit, Qt::LeftButton);
  form->QZDBComboBox1->setFocus();
  // One step down moves the status from 有效 to 停用; the check below makes sure of it before the save
  // is tried.
  QTest::keyClick(form->QZDBComboBox1, Qt::Key_Down);
  ASSERT_EQ(form->QZDBComboBox1->Text(), QString("停用"));
  responder().answer("该用户是系统管理员,不能被停用", qz::mrOk);
  QTest::mouseClick(form->button_save, Qt::LeftButton);
  // The refusal also puts the old status back in the combo box, so window and table agree again.
  EXPECT_EQ(form->QZDBComboBox1->Text(), QString("有效"));
  EXPECT_EQ(userRow("A01").value(3), QString("有效"));

  responder().answer("该用户是系统管理员，不能被删除", qz::mrOk);
  // F7 asks for the deletion from the keyboard, and the refusal comes without a confirmation
  // question first.
  QTest::keyClick(form->focusWidget(), Qt::Key_F7);
  EXPECT_EQ(userRow("A01").value(0), QString("A01"));

  // An ordinary user can be disabled.
  selectUser("B02");
  QTest::mouseClick(form->button_edit, Qt::LeftButton);
  form->QZDBComboBox1->setFocus();
  QTest::keyClick(form->QZDBComboBox1, Qt::Key_Down);
  QTest::mouseClick(form->button_save, Qt::LeftButton);
  EXPECT_EQ(userRow("B02").value(3), QString("停用"));
}

TEST_F(UserFormTest, DeletingAUserRemovesTheUsersRightsAndDecliningKeepsBoth) {
  addUser("O'X", "O'Neil", "pw");
  // The doubled quote is SQL escaping, since the id goes into the literal unchanged. Three users
  // with two programs each make six rows.
  for (const char *user : {"A01", "B02", "O''X"})
    for (int program : {1, 2})
      exec(QString("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT) "
                   "VALUES ('%1', 1, %2, '是')")
               .arg(user)
               .arg(program));
  open();
  selectUser("B02");
  responder().answer("请确认是否删除 ?", qz::mrNo);
  QTest::mouseClick(form->button_delete, Qt::LeftButton);
  EXPECT_EQ(userRow("B02").value(0), QString("B02"));
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02'"), 2.0);

  selectUser("B02");
  responder().answer("请确认是否删除 ?", qz::mrYes);
  QTest::mouseClick(form->button_delete, Qt::LeftButton);
  EXPECT_TRUE(userRow("B02").isEmpty());
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02'"), 0.0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'A01'"), 2.0);
  // A quote in the id neither breaks the delete nor reaches other rows.
  selectUser("O'X");
  responder().answer("请确认是否删除 ?", qz::mrYes);
  QTest::mouseClick(form->button_delete, Qt::LeftButton);
  EXPECT_TRUE(userRow("O'X").isEmpty());
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'O''X'"), 0.0);
  // Of the six rows, two went with B02 and two with O'X, which leaves the two of A01.
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_RIGHT_TABLE"), 2.0);
}

TEST_F(UserFormTest, ClosingRemovesTheRowsOfUsersThatNoLongerExist) {
  // The window itself supplies the list of tables, so a table added there is tested as well. The
  // rights table has other key columns and gets its own inserts; a new table without the form,
  // grid and field columns would need a branch too.
  for (const QString &table : TUserForm::UserRowTables()) {
    if (table == "SYS_RIGHT_TABLE") {
      exec("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID) VALUES ('GONE', 1, 1)");
      exec("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID) VALUES ('B02', 1, 1)");
      continue;
    }
    for (const char *user : {"GONE", "B02"})
      exec(QString("INSERT INTO %1 (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME) VALUES ('%2', "
                   "'F', 'G', 'X')")
               .arg(table, user));
  }
  open();
  form->Close();
  // The window is destroyed while pending events are handled, not inside Close, so the null check
  // has to come after this.
  processEvents();
  EXPECT_TRUE(form.isNull());
  for (const QString &table : TUserForm::UserRowTables()) {
    EXPECT_EQ(number("SELECT COUNT(*) FROM " + table + " WHERE USE_ID = 'GONE'"), 0.0)
        << table.toStdString();
    EXPECT_EQ(number("SELECT COUNT(*) FROM " + table + " WHERE USE_ID = 'B02'"), 1.0)
        << table.toStdString();
  }
}

TEST_F(UserFormTest, TheSearchListsTheMatchingUsersAndAllData) {
  addUser("O'X", "O'Neil", "pw");
  open();
  // Queues the handler for the search window and the answer to the count message, then clicks. If
  // the driving code leaves the search window open, the handler returns mrCancel instead of a
  // stale result.
  auto search = [&](std::function<void(TQZFindSimpleForm &)> drive) {
    responder().onDialog([drive](QDialog &dialog) {
      auto *window = qobject_cast<TQZFindSimpleForm *>(&dialog);
      EXPECT_TRUE(window);
      if (!window) return int(qz::mrCancel);
      window->show();
      drive(*window);
      return window->isVisible() ? int(qz::mrCancel) : window->result();
    });
    responder().answer(qz::mrOk);  // the count of rows found
    QTest::mouseClick(form->button_find, Qt::LeftButton);
  };
  // Setting the index from code does not emit activated, which Qt keeps for choices made by the
  // user, so the signal is sent by hand.
  auto choose = [](QComboBox *box, const QString &text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setFocus();
    box->setCurrentIndex(index);
    emit box->activated(index);
  };
  search([&](TQZFindSimpleForm &w) {
    choose(w.ComboBox1, "用户姓名");
    choose(w.ComboBox2, "等于");
    w.TextEdit->setText("O'Neil");
    QTest::mouseClick(w.SureButton, Qt::LeftButton);
  });
  EXPECT_EQ(form->Query->RecordCount(), 1);
  EXPECT_EQ(form->Query->FieldByName("USE_ID")->AsString(), QString("O'X"));
  search([&](TQZFindSimpleForm &w) { QTest::mouseClick(w.AllDataButton, Qt::LeftButton); });
  // All three users are back, which shows that the earlier condition was dropped.
  EXPECT_EQ(form->Query->RecordCount(), 3);
  form->Query->First();
  EXPECT_EQ(form->Query->FieldByName("USE_ID")->AsString(), QString("A01"));
}

// Adds to the user fixture the rights rows, the open rights page and helpers that pick a user, a
// group and a program the way a user does.
class UserRightsTest : public UserFormTest {
 protected:
  // The program and rights rows are written before open, so the window finds them when it loads.
  void SetUp() override {
    UserFormTest::SetUp();
    // Program 2 of group 1 offers no print right.
    exec("UPDATE SYS_PROGRAM_TABLE SET PRINT_RIGHT = '否' WHERE COMPOSE_ID = 1 AND PROGRAM_ID = 2");
    // Gives B02 browse and documents on program 1 of group 1, which the boxes later show as
    // ".x..x".
    exec(
        "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT, "
        "PRINT_RIGHT, VERIFY_RIGHT, CURRENCY_RIGHT) VALUES ('B02', 1, 1, '否', '是', '否', "
        "'否', '是')");
    open();
    form->PageControl1->setCurrentWidget(form->SheetUserRight);
  }
  // Clicks the middle of the item in the list's viewport, so the list reacts as it does to a real
  // mouse. The name has to be in the list.
  void clickUser(const QString &name) {
    const int row = form->QZDBListBoxUser->Items().indexOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    QListWidgetItem *item = form->QZDBListBoxUser->item(row);
    QTest::mouseClick(form->QZDBListBoxUser->viewport(), Qt::LeftButton, {},
                      form->QZDBListBoxUser->visualItemRect(item).center());
  }
  void chooseGroup(const QString &name) {
    const int index = form->QZDBComboBoxCompose->findText(name);
    ASSERT_GE(index, 0);
    form->QZDBComboBoxCompose->setCurrentIndex(index);
    emit form->QZDBComboBoxCompose->activated(index);
  }
  void clickProgram(const QString &name) {
    const int row = form->QZDBListBoxProgram->Items().indexOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    QListWidgetItem *item = form->QZDBListBoxProgram->item(row);
    QTest::mouseClick(form->QZDBListBoxProgram->viewport(), Qt::LeftButton, {},
                      form->QZDBListBoxProgram->visualItemRect(item).center());
  }
  // One character for each box, in the order edit, browse, print, check, documents: x is ticked, a
  // dot is not, a dash is a right the program does not offer. isEnabledTo ignores the state of
  // Panel6 itself, so the boxes can still be read while the whole panel is disabled.
  QString ticks() {
    QString s;
    for (QCheckBox *box : {form->CB1, form->CB2, form->CB3, form->CB4, form->CB5})
      s += !box->isEnabledTo(form->Panel6) ? '-' : box->isChecked() ? 'x' : '.';
    return s;
  }
};

TEST_F(UserRightsTest, TheRightsPageDisablesTheToolBarAndShowsTheChosenUsersRights) {
  for (TToolButton *b :
       {form->button_add, form->button_edit, form->button_delete, form->button_save,
        form->button_cancel, form->button_find, form->button_print})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(form->button_close->isEnabled());
  EXPECT_FALSE(form->Panel6->isEnabled());
  EXPECT_EQ(form->QZDBListBoxUser->Items(), (QStringList{"张三", "李四"}));
  EXPECT_EQ(form->QZDBComboBoxCompose->Items(), (QStringList{"档案管理", "系统管理"}));

  clickUser("李四");
  EXPECT_FALSE(form->Panel6->isEnabled());  // no program yet
  chooseGroup("档案管理");
  EXPECT_EQ(form->QZDBListBoxProgram->Items().size(), 9);
  clickProgram("档案类别资料录入编辑");
  EXPECT_TRUE(form->Panel6->isEnabled());
  EXPECT_TRUE(form->RightsLoaded());
  EXPECT_EQ(form->RightUserId(), QString("B02"));
  EXPECT_EQ(form->RightGroupId(), QString("1"));
  EXPECT_EQ(form->RightProgramId(), QString("1"));
  EXPECT_EQ(ticks(), QString(".x..x"));
  qz::test::grabToPng(form, "user_form_rights");

  // A program that does not offer printing: its box is disabled.
  clickProgram("档案资料录入编辑管理");
  EXPECT_EQ(form->RightProgramId(), QString("2"));
  // B02 has no rights row for this program, so nothing is ticked, and the dash stands for the
  // print right that SetUp switched off.
  EXPECT_EQ(ticks(), QString("..-.."));
  // The other user.
  clickUser("张三");
  // The group and the program stay chosen when the user changes, so the rights of A01 load without
  // another click on the program.
  EXPECT_EQ(form->RightUserId(), QString("A01"));
  EXPECT_EQ(ticks(), QString("..-.."));

  // Back on the list page the tool bar comes back.
  form->PageControl1->setCurrentWidget(form->SheetUser);
  EXPECT_TRUE(form->button_add->isEnabled());
  EXPECT_TRUE(form->button_find->isEnabled());
  EXPECT_TRUE(form->button_print->isEnabled());
  // Save stays disabled on the list page because no row is being edited.
  EXPECT_FALSE(form->button_save->isEnabled());
}

TEST_F(UserRightsTest, TicksAreWrittenAtOnceAndEditPrintOrCheckImplyBrowse) {
  clickUser("李四");
  chooseGroup("档案管理");
  // B02 has no row for this program, number 4 of group 1, so the first tick also has to create
  // one.
  clickProgram("档案电子文档查询管理");
  EXPECT_EQ(ticks(), QString("....."));
  form->CB3->click();  // print
  EXPECT_EQ(right("B02", 1, 4, "PRINT_RIGHT"), QString("是"));
  EXPECT_EQ(right("B02", 1, 4, "BROWSE_RIGHT"), QString("是"));
  EXPECT_EQ(ticks(), QString(".xx.."));
  form->CB2->click();  // unticking browse while print is ticked keeps it
  EXPECT_TRUE(form->CB2->isChecked());
  EXPECT_EQ(right("B02", 1, 4, "BROWSE_RIGHT"), QString("是"));
  // Print goes off first. With print gone, nothing holds browse any more, and the second click can
  // clear it.
  form->CB3->click();
  form->CB2->click();
  EXPECT_EQ(right("B02", 1, 4, "PRINT_RIGHT"), QString("否"));
  EXPECT_EQ(right("B02", 1, 4, "BROWSE_RIGHT"), QString("否"));
  form->CB5->click();  // documents do not imply browse
  EXPECT_EQ(right("B02", 1, 4, "CURRENCY_RIGHT"), QString("是"));
  EXPECT_FALSE(form->CB2->isChecked());
  form->CB1->click();
  EXPECT_EQ(right("B02", 1, 4, "ADD_RIGHT"), QString("是"));
  EXPECT_EQ(right("B02", 1, 4, "BROWSE_RIGHT"), QString("是"));
  // The other users' rows are untouched.
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID <> 'B02'"), 0.0);
}

TEST_F(UserRightsTest, SelectAllAndInvertWriteOnlyTheOfferedRights) {
  clickUser("李四");
  chooseGroup("档案管理");
  clickProgram("档案资料录入编辑管理");
  QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
  EXPECT_EQ(ticks(), QString("xx-xx"));
  for (const char *column : {"ADD_RIGHT", "BROWSE_RIGHT", "VERIFY_RIGHT", "CURRENCY_RIGHT"})
    EXPECT_EQ(right("B02", 1, 2, column), QString("是")) << column;
  // An empty value, not 否: selecting all skips the right the program does not offer, and the
  // inversion below skips it too.
  EXPECT_EQ(right("B02", 1, 2, "PRINT_RIGHT"), QString());  // never written
  QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
  // Edit and check go off first, so browse can go off too.
  EXPECT_EQ(ticks(), QString("..-.."));
  for (const char *column : {"ADD_RIGHT", "BROWSE_RIGHT", "VERIFY_RIGHT", "CURRENCY_RIGHT"})
    EXPECT_EQ(right("B02", 1, 2, column), QString("否")) << column;
  EXPECT_EQ(right("B02", 1, 2, "PRINT_RIGHT"), QString());
  // Reloaded from the table, the boxes show what was written.
  clickProgram("档案类别资料录入编辑");
  clickProgram("档案资料录入编辑管理");
  // Going to another program and back makes the window read the rights again, so this checks the
  // stored values and not the boxes as they were left.
  EXPECT_EQ(ticks(), QString("..-.."));
}

TEST_F(UserRightsTest, ChoosingAnotherGroupClearsTheBoxesUntilAProgramIsClicked) {
  clickUser("李四");
  chooseGroup("档案管理");
  clickProgram("档案类别资料录入编辑");
  EXPECT_TRUE(form->Panel6->isEnabled());
  chooseGroup("系统管理");
  EXPECT_EQ(form->QZDBListBoxProgram->Items(), (QStringList{"数据备份管理", "过时数据删除"}));
  EXPECT_FALSE(form->Panel6->isEnabled());
  // The panel is disabled and the browse and documents ticks of the former program are gone, so
  // they cannot be taken for rights of the new group.
  EXPECT_EQ(ticks(), QString("....."));
  clickProgram("过时数据删除");
  EXPECT_EQ(form->RightGroupId(), QString("2"));
  EXPECT_EQ(form->RightProgramId(), QString("2"));
  form->CB1->click();
  // The write goes to group 2, program 2. Program numbers repeat between groups, so a group left
  // over from the earlier choice would hit the wrong row.
  EXPECT_EQ(right("B02", 2, 2, "ADD_RIGHT"), QString("是"));
}

TEST_F(UserFormTest, TheUserListReportPagesItsRowsWithoutPasswords) {
  // Numbers 3 to 40 give 38 users, and with A01 and B02 the list has 40. The padding makes U03 of
  // 3, so the ids sort in numeric order.
  for (int i = 3; i <= 40; ++i)
    addUser(QString("U%1").arg(i, 2, 10, QChar('0')), QString("用户%1").arg(i), "pw");
  exec("UPDATE SYS_USER_TABLE SET CREATE_DATE = '2024-01-02', NOTE = '备注''s'");
  open();
  selectUser("B02");
  // Lets the window finish its layout and painting before the picture is taken.
  for (int i = 0; i < 5; ++i) processEvents();
  qz::test::grabToPng(form, "user_form_list");
  TUserListReport &report = form->RepUser;
  QTest::keyClick(form->focusWidget(), Qt::Key_F11);
  ASSERT_TRUE(report.Prepared());
  EXPECT_EQ(report.RowCount(), 40);
  EXPECT_EQ(report.PageCount(), 2);
  // 40 rows with 38 on a full page leave 2 for the second page.
  EXPECT_EQ(report.RowsOnPage(1), 38);
  EXPECT_EQ(report.RowsOnPage(2), 2);
  EXPECT_EQ(report.PageFooter(2), (QStringList{"第:2页", "共:2页", "打印日期:2024-03-05"}));
  EXPECT_EQ(report.Row(0), (QStringList{"A01", "张三", "有效", "备注's", "2024-01-02"}));
  QStringList captions;
  for (const auto &c : TUserListReport::Columns()) captions << c.Caption;
  EXPECT_EQ(captions, (QStringList{"用户编号", "用户姓名", "用户状态", "备注", "注册日期"}));
  QStringList exported;
  for (const auto &c : TUserListReport::ExportColumns()) exported << c.Name + ":" + c.Caption;
  // The export names its fields and has its own captions: CREATE_DATE is 建档日期 here but 注册日期 on the
  // printed list.
  EXPECT_EQ(exported, (QStringList{"USE_ID:用户编号", "USE_NAME:用户姓名", "STOP_RIGHT:用户状态",
                                   "NOTE:备注", "CREATE_DATE:建档日期"}));
  for (int i = 0; i < report.RowCount(); ++i)
    for (const QString &cell : report.Row(i)) EXPECT_FALSE(cell.startsWith("$argon2"));
  EXPECT_EQ(report.DetailFont.family(), QString("宋体"));
  EXPECT_EQ(report.DetailFont.pointSize(), 10);
  EXPECT_EQ(report.TitleFont.pointSize(), 16);
  // The window's current row is where it was.
  EXPECT_EQ(form->Query->RecNo(), 2);

  QImage page(794, 1123, QImage::Format_RGB32);  // A4 at 96 dots per inch
  QPainter painter(&page);
  report.PaintPage(painter, QRectF(page.rect()), 1);
  // The painter has to be finished before the image is saved, so that all drawing is in it.
  painter.end();
  page.save(QString(QZ_TEST_OUTPUT_DIR) + "/user_list_report_page1.png");
  qz::test::grabToPng(form, "user_form_list_after_report");
}

}  // namespace

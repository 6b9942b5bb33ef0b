// The password change: the old password checked against the stored hash, the new one trimmed and
// confirmed, stored as a new hash; each refusal with its message and focus, and nothing written.
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "library/QZEditUnit.h"
#include "shell/LogonFormUnit.h"
#include "shell/PasswordChangeFormUnit.h"
#include "tests/shell/support/UsersTest.h"

namespace {

using qz::test::UsersTest;

// Drives a live password change window over a database with two users and checks the window's
// reaction as well as the stored hashes. SetUp makes U1 the current user and shows the form. Each
// test then fills the inputs, queues the expected message with the responder before the click or
// key that raises it, and triggers OK or the close. Results are read back from the user table
// through storedPassword, because the form may already be destroyed by then.
class PasswordChangeTest : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    addUser("U1", "用户一", "old'pw");
    addUser("U2", "用户二", "other");
    CurrentUserId = "U1";
    CurrentUserName = "用户一";
    form = TForm::Create<TPasswordChangeForm>(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  void TearDown() override {
    // A form that deleted itself on closing has left the QPointer null, and deleting null does
    // nothing, so this serves tests that close the window and tests that leave it open.
    delete form.data();
    UsersTest::TearDown();
  }
  // The arguments follow the order on screen, not the numbers of the edits: the old password
  // belongs in QZEdit3, the new one in QZEdit1 and its confirmation in QZEdit2.
  void type(const QString &oldPassword, const QString &newPassword, const QString &confirmation) {
    form->QZEdit3->setText(oldPassword);
    form->QZEdit1->setText(newPassword);
    form->QZEdit2->setText(confirmation);
  }
  // Lets pending events run first, then accepts a destroyed form as well as a hidden one. The null
  // test has to come before isVisible.
  static bool closed(const QPointer<TPasswordChangeForm> &f) {
    ProgramDbTest::processEvents();
    return !f || !f->isVisible();
  }

  QPointer<TPasswordChangeForm> form;
};

TEST_F(PasswordChangeTest, EachRefusalNamesItsInputAndWritesNothing) {
  struct Row {
    QString oldPassword, newPassword, confirmation, message;
    int focus;  // 0 old, 1 new, 2 confirmation
  } rows[] = {
      {"", "new", "new", "必须输入老口令", 0},
      {"  ", "new", "new", "必须输入老口令", 0},
      {"wrong", "new", "new", "错误的老口令", 0},
      {"other", "new", "new", "错误的老口令", 0},  // another user's password
      {"old' OR '1'='1", "new", "new", "错误的老口令", 0},
      {"old'pw", "", "new", "必须输入新口令", 1},
      {"old'pw", "new", " ", "必须输入新口令", 2},
      {"old'pw", "new", "NEW", "新口令与确认的新口令不一致", 1},
  };
  const QString before = storedPassword("U1");
  // One form serves all the rows, since a refusal leaves it open; each row therefore overwrites
  // all three inputs.
  for (const Row &row : rows) {
    type(row.oldPassword, row.newPassword, row.confirmation);
    responder().answer(row.message, qz::mrOk);
    QTest::mouseClick(form->Button_ok, Qt::LeftButton);
    // The order matches the focus codes of Row, so focus 2 picks QZEdit2, the confirmation.
    QWidget *inputs[] = {form->QZEdit3, form->QZEdit1, form->QZEdit2};
    EXPECT_EQ(form->focusWidget(), inputs[row.focus]) << row.message.toStdString();
    EXPECT_TRUE(form->isVisible());
    // Checked inside the loop, so that a message that never appeared fails at its own row and
    // cannot be used up by a later one.
    responder().verifyAllUsed();
  }
  // Hashes are salted, so even storing the same password again would change this text.
  EXPECT_EQ(storedPassword("U1"), before);
}

TEST_F(PasswordChangeTest, TheNewPasswordIsStoredTrimmedAsAHashAndLogsIn) {
  // The two new entries differ as typed and agree only once trimmed; the spaces around the old
  // password must not count either.
  type(" old'pw ", "  n3w'pw", "n3w'pw  ");
  responder().answer("口令改变成功", qz::mrOk);
  QTest::keyClick(form->focusWidget(), Qt::Key_F3);
  EXPECT_TRUE(closed(form));
  const QString stored = storedPassword("U1");
  EXPECT_TRUE(stored.startsWith("$argon2id$"));
  EXPECT_FALSE(stored.contains("n3w"));
  EXPECT_TRUE(qz::passwords::verifyPassword(stored, "n3w'pw"));
  EXPECT_FALSE(qz::passwords::verifyPassword(stored, "old'pw"));
  // The other user's password is untouched.
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("U2"), "other"));

  // Logging in through the real login window proves that it accepts the hash this form wrote.
  TLogonForm logon;
  logon.show();
  logon.UserIDBox->setEditText("U1");
  logon.PasswordEdit->setText("n3w'pw");
  QTest::mouseClick(logon.ButtonOK, Qt::LeftButton);
  EXPECT_EQ(logon.result(), int(qz::mrOk));
}

TEST_F(PasswordChangeTest, AQuoteInTheUsersIdChangesOnlyThatUser) {
  addUser("O'C", "欧", "mine");
  // The form was created while U1 was current, so this passes only if the id is read when OK is
  // pressed.
  CurrentUserId = "O'C";
  type("mine", "ours", "ours");
  responder().answer("口令改变成功", qz::mrOk);
  QTest::mouseClick(form->Button_ok, Qt::LeftButton);
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("O'C"), "ours"));
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("U1"), "old'pw"));
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("U2"), "other"));
}

TEST_F(PasswordChangeTest, CloseClearsTheNewPasswordsFirst) {
  type("old'pw", "abc", "abc");
  QPointer<TQZEdit> newEdit = form->QZEdit1, confirmation = form->QZEdit2;
  // Without this the close could destroy the edits before their texts are read below.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  QTest::keyClick(form->QZEdit3, Qt::Key_F4);
  EXPECT_FALSE(form->isVisible());
  ASSERT_TRUE(newEdit && confirmation);
  EXPECT_TRUE(newEdit->text().isEmpty());
  EXPECT_TRUE(confirmation->text().isEmpty());
  // Only the two new entries are cleared; the old password stays as typed.
  EXPECT_EQ(form->QZEdit3->text(), QString("old'pw"));
}

TEST_F(PasswordChangeTest, TheWindowAndItsKeys) {
  EXPECT_EQ(form->windowTitle(), QString("用户口令修改窗口"));
  EXPECT_EQ(form->Label3->text(), QString("老口令"));
  EXPECT_EQ(form->Label1->text(), QString("新口令"));
  EXPECT_EQ(form->Label2->text(), QString("确认新口令"));
  for (TQZEdit *edit : {form->QZEdit3, form->QZEdit1, form->QZEdit2}) {
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->MaxLength(), 10);
  }
  EXPECT_EQ(form->focusWidget(), form->QZEdit3);
  QApplication::setActiveWindow(form);
  EXPECT_EQ(ActiveWindowId, 11);
  // Enter moves from edit to edit and on to OK, where it presses OK.
  QTest::keyClicks(form->QZEdit3, "old'pw");
  QTest::keyClick(form->QZEdit3, Qt::Key_Return);
  EXPECT_EQ(form->focusWidget(), form->QZEdit1);
  QTest::keyClicks(form->QZEdit1, "x1");
  QTest::keyClick(form->QZEdit1, Qt::Key_Return);
  EXPECT_EQ(form->focusWidget(), form->QZEdit2);
  QTest::keyClicks(form->QZEdit2, "x1");
  // Two typed characters show as two mask characters, while text() would still give x1.
  EXPECT_EQ(form->QZEdit2->displayText(), QString("**"));
  qz::test::grabToPng(form, "password_change_form");
  // Enter in the last edit only moves the focus to OK; the change itself waits for the next Enter.
  QTest::keyClick(form->QZEdit2, Qt::Key_Return);
  EXPECT_EQ(form->focusWidget(), form->Button_ok);
  responder().answer("口令改变成功", qz::mrOk);
  QTest::keyClick(form->Button_ok, Qt::Key_Return);
  EXPECT_TRUE(closed(form));
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("U1"), "x1"));
}

}  // namespace

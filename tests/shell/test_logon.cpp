// The login window: look-up by id or name with the stored hash, trimming, disabled users, the
// failure count, quotes in what is typed, keys, and the user list.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "shell/LogonFormUnit.h"
#include "tests/shell/support/UsersTest.h"

namespace {

using qz::test::UsersTest;

// The first text answers each of the first three failures of a window, the second one the fourth
// failure, which also closes it.
const QString kWrong = QStringLiteral("错误的用户编号或错误的口令");
const QString kIllegal = QStringLiteral("您可能是非法的用户,不能登陆系统");

class LogonTest : public UsersTest {
 protected:
  // The two flags of addUser show in the tests below: the first makes A01 the administrator, the
  // second, false for C03, disables that user. The base class has to be set up before users can be
  // added.
  void SetUp() override {
    UsersTest::SetUp();
    addUser("A01", "张三", "pw1", true);
    addUser("B02", "李四", "secret");
    addUser("C03", "王五", "gone", false, false);
    addUser("O'B", "O'Brien", "it's");
  }

  // A shown login window with the texts typed into its two inputs, OK pressed.
  static void attempt(TLogonForm &form, const QString &name, const QString &password) {
    // Sets the texts directly instead of sending keystrokes, so spaces and a zero character arrive
    // exactly as given. A failing attempt raises its message during the click, so the answer has
    // to be queued before this is called.
    form.UserIDBox->setEditText(name);
    form.PasswordEdit->setText(password);
    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
  }
};

TEST_F(LogonTest, LooksUsersUpByIdOrNameWithTheirPassword) {
  struct Row {
    QString name, password;
    bool ok;
    QString userId;
  } rows[] = {
      {"A01", "pw1", true, "A01"},
      {"张三", "pw1", true, "A01"},
      {"  B02 ", "  secret  ", true, "B02"},
      {"李四", "secret", true, "B02"},
      {"O'B", "it's", true, "O'B"},
      {"O'Brien", "it's", true, "O'B"},
      {"a01", "pw1", false, ""},  // ids are stored upper case and compared exactly
      {"A01", "PW1", false, ""},  // so are passwords
      {"A01", "", false, ""},
      {"C03", "gone", false, ""},  // disabled
      {"王五", "gone", false, ""},
      {"nobody", "pw1", false, ""},
      {"A01' OR '1'='1", "x' OR '1'='1", false, ""},
      {"' OR USE_ID <> '", "' OR ''='", false, ""},
      {"A01'--", "pw1", false, ""},
      // A zero character in what was typed never ends the look-up with an engine error.
      {QString("A0") + QChar(0) + "1", "pw1", true, "A01"},
      {QString("A01") + QChar(0) + "' OR '1'='1", "x", false, ""},
  };
  for (const Row &row : rows) {
    // The user id is a global that outlives the window. Without clearing it, a refused row would
    // still show the id of the last row that got in, and the comparison with an empty id would
    // fail.
    CurrentUserId.clear();
    // A new window for each row starts its failure count at zero, so the count afterwards can only
    // be 0 or 1.
    TLogonForm form;
    form.show();
    // The message is expected for refused rows only; verifyAllUsed at the end of the round then
    // proves that it really came up.
    if (!row.ok) responder().answer(kWrong, qz::mrOk);
    attempt(form, row.name, row.password);
    EXPECT_EQ(form.result(), row.ok ? int(qz::mrOk) : int(qz::mrNone)) << row.name.toStdString();
    EXPECT_EQ(CurrentUserId, row.userId) << row.name.toStdString();
    EXPECT_EQ(form.FailureCount(), row.ok ? 0 : 1);
    responder().verifyAllUsed();
  }
}

TEST_F(LogonTest, ASuccessfulLoginFillsTheSessionsUserValues) {
  StoreRegistryString("VIDerozuraImes", "中文输入法");
  TLogonForm form;
  form.show();
  attempt(form, "A01", "pw1");
  EXPECT_EQ(form.result(), int(qz::mrOk));
  EXPECT_EQ(CurrentUserId, QString("A01"));
  EXPECT_EQ(CurrentUserName, QString("张三"));
  EXPECT_TRUE(IsSystemAdmin);
  EXPECT_EQ(CurrentImeName, QString("中文输入法"));

  // The second login follows an administrator's in the same process, so it shows that the admin
  // flag is written again for an ordinary user and not left true.
  TLogonForm second;
  second.show();
  attempt(second, "李四", "secret");
  EXPECT_EQ(CurrentUserId, QString("B02"));
  EXPECT_FALSE(IsSystemAdmin);
}

// The count belongs to one window: after failures 1 to 3 it stays open with the focus back on the
// user box, and failure 4 closes it with mrCancel.
TEST_F(LogonTest, ThreeFailuresAreAnsweredAndTheFourthEndsTheLogin) {
  TLogonForm form;
  form.show();
  for (int i = 1; i <= 3; ++i) {
    responder().answer(kWrong, qz::mrOk);
    attempt(form, "A01", "wrong");
    EXPECT_EQ(form.FailureCount(), i);
    EXPECT_EQ(form.result(), int(qz::mrNone));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.focusWidget(), form.UserIDBox);
  }
  CurrentUserId.clear();
  responder().answer(kIllegal, qz::mrOk);
  // C03's password is right but the user is disabled, so the fourth failure also shows that a
  // disabled user counts like a wrong password.
  attempt(form, "C03", "gone");
  EXPECT_EQ(form.result(), int(qz::mrCancel));
  EXPECT_TRUE(CurrentUserId.isEmpty());
}

TEST_F(LogonTest, ACorrectPasswordAfterFailuresStillLogsIn) {
  // Three is the largest number of failures that still leaves the window open, so the second round
  // logs in with the last attempt allowed. The wrong password differs from the right one only in
  // the case of its last letter.
  for (int failures : {1, 3}) {
    TLogonForm form;
    form.show();
    for (int i = 0; i < failures; ++i) {
      responder().answer(kWrong, qz::mrOk);
      attempt(form, "B02", "secreT");
    }
    attempt(form, "B02", "secret");
    EXPECT_EQ(form.result(), int(qz::mrOk)) << failures;
    EXPECT_EQ(CurrentUserId, QString("B02"));
  }
}

// "LI" is the id of one user and the name of ZZ, both with the password "same", and the login goes
// to LI. After the rename "MM" fits user MM by id and ZZ by name, but only ZZ has the password
// "same", so ZZ is logged in.
TEST_F(LogonTest, WhenAnIdIsAnotherUsersNameTheFirstRowWins) {
  addUser("LI", "李", "same");
  addUser("ZZ", "LI", "same");
  addUser("MM", "MM名", "other");
  TLogonForm form;
  form.show();
  attempt(form, "LI", "same");
  EXPECT_EQ(CurrentUserId, QString("LI"));
  // Only the row whose password matches counts.
  exec("UPDATE SYS_USER_TABLE SET USE_NAME = 'MM' WHERE USE_ID = 'ZZ'");
  TLogonForm second;
  second.show();
  attempt(second, "MM", "same");
  EXPECT_EQ(CurrentUserId, QString("ZZ"));
}

// N01 has no password value and N02 holds readable text where a hash belongs. Both carry the
// active mark, so it is the password that refuses them: neither an empty entry nor the stored text
// itself gets in.
TEST_F(LogonTest, ADamagedOrMissingStoredPasswordNeverMatches) {
  exec("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, STOP_RIGHT) VALUES ('N01', '空', '有效')");
  exec(
      "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD, STOP_RIGHT) VALUES ('N02', "
      "'明', 'plain', '有效')");
  for (const auto &[name, password] : {std::pair<QString, QString>{"N01", ""}, {"N02", "plain"}}) {
    TLogonForm form;
    form.show();
    responder().answer(kWrong, qz::mrOk);
    attempt(form, name, password);
    EXPECT_EQ(form.result(), int(qz::mrNone)) << name.toStdString();
  }
}

TEST_F(LogonTest, TheListShowsActiveUsersOnlyAndThePasswordIsHidden) {
  TLogonForm form;
  EXPECT_EQ(form.windowTitle(), QString("用户登陆窗口"));
  EXPECT_EQ(form.size(), QSize(247, 121));
  // The list offers names, not ids, and leaves out 王五, who is disabled.
  EXPECT_EQ(form.UserIDBox->Items(), (QStringList{"张三", "李四", "O'Brien"}));
  EXPECT_TRUE(form.UserIDBox->currentText().isEmpty());
  EXPECT_EQ(form.LongNameLabel->text(), QString("用户名称"));
  EXPECT_EQ(form.LongPasswordLabel->text(), QString("用户口令"));
  EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form.PasswordEdit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                  form.PasswordEdit),
            int('*'));
  EXPECT_EQ(form.ButtonOK->text(), QString("确定[F3]"));
  EXPECT_EQ(form.ButtonCancel->text(), QString("取消[F4]"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.focusWidget(), form.UserIDBox);
  QTest::keyClicks(form.UserIDBox, "A01");
  QTest::keyClick(form.UserIDBox, Qt::Key_Return);

  EXPECT_EQ(form.focusWidget(), form.PasswordEdit);
  QTest::keyClicks(form.PasswordEdit, "pw1");
  EXPECT_EQ(form.PasswordEdit->displayText(), QString("***"));
  // Searches the text, tool tip and title of each child widget for the typed password; only the
  // password input itself may hold it.
  for (QWidget *w : form.findChildren<QWidget *>())
    for (const char *property : {"text", "toolTip", "windowTitle"})
      EXPECT_FALSE(w->property(property).toString().contains("pw1") && w != form.PasswordEdit);
  qz::test::grabToPng(&form, "logon_form");
  // Return in the password input only moves the focus to OK, so the result is still mrNone; the
  // next Return, on the button, confirms.
  QTest::keyClick(form.PasswordEdit, Qt::Key_Return);
  EXPECT_EQ(form.focusWidget(), form.ButtonOK);
  EXPECT_EQ(form.result(), int(qz::mrNone));
  QTest::keyClick(form.ButtonOK, Qt::Key_Return);
  EXPECT_EQ(form.result(), int(qz::mrOk));
}

TEST_F(LogonTest, F3ConfirmsAndF4OrEscEndAtOnce) {
  {
    TLogonForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Quotes and other punctuation are typed like any character.
    QTest::keyClicks(form.UserIDBox, "O'B");
    QTest::keyClick(form.UserIDBox, Qt::Key_Return);
    QTest::keyClicks(form.PasswordEdit, "it's");
    EXPECT_EQ(form.PasswordEdit->text(), QString("it's"));
    QTest::keyClick(form.PasswordEdit, Qt::Key_F3);
    EXPECT_EQ(form.result(), int(qz::mrOk));
    EXPECT_EQ(CurrentUserId, QString("O'B"));
  }
  // No answer is queued for either key: cancelling is expected to close the window without a
  // message.
  for (Qt::Key key : {Qt::Key_F4, Qt::Key_Escape}) {
    TLogonForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(form.UserIDBox, key);
    EXPECT_EQ(form.result(), int(qz::mrCancel)) << key;
    EXPECT_FALSE(form.isVisible());
  }
}

}  // namespace

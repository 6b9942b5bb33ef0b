// As a new user meets the program: started on an empty data folder it goes through the
// enrolment to the main window's call site; started again it goes through the login, where four
// failures end it. Afterwards, with users added and a password changed, no file of the data
// folder holds a password in clear. The main window itself is built elsewhere: a plain window
// stands at its call site here.
#include <QDir>
#include <QDirIterator>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "library/QZEditUnit.h"
#include "platform/db/Aliases.h"
#include "shell/DMUnit.h"
#include "shell/EnrolFormUnit.h"
#include "shell/InitialPasswordFormUnit.h"
#include "shell/LogonFormUnit.h"
#include "shell/PasswordChangeFormUnit.h"
#include "shell/ProgramStart.h"
#include "shell/SetAutoIDFormUnit.h"
#include "shell/UserFormUnit.h"
#include "tests/shell/support/UsersTest.h"

namespace {

using qz::test::UsersTest;

const QString kAdminPassword = QStringLiteral("Zq7'kp");
const QString kChangedPassword = QStringLiteral("Wx5'mr");

class FirstRunTest : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    options.SplashMilliseconds = 10;
    options.RunMessageLoop = false;
    // The program's own login and enrolment; a plain window where the main window goes.
    options.Windows.CreateMainForm = [this] {
      auto *form = new QMainWindow;
      mainForm = form;
      return form;
    };
    options.Windows.CreateAboutForm = [] { return new QWidget; };
  }
  void TearDown() override {
    TerminateRequested = false;
    UsersTest::TearDown();
  }
  // One start of the program, up to the main window's showing; whether it was shown.
  bool start() {
    qz::app::resetTerminated();
    qz::app::setMainForm(nullptr);
    bool shown = false;
    auto create = options.Windows.CreateMainForm;
    TStartUpOptions o = options;
    o.Windows.CreateMainForm = [&, create] {
      QWidget *form = create();
      form->installEventFilter(&showWatch);
      showWatch.shown = &shown;
      return form;
    };
    EXPECT_EQ(RunProgram(o), 0);
    qz::app::setMainForm(nullptr);
    return shown && !qz::app::terminated();
  }
  // The next modal window is the enrolment, filled and confirmed as a user does.
  void enrolAs(const QString &company, const QString &id, const QString &name,
               const QString &password) {
    responder().onDialog([=](QDialog &dialog) {
      auto *form = qobject_cast<TEnrolForm *>(&dialog);
      EXPECT_TRUE(form) << "not the enrolment";
      if (!form) return int(qz::mrCancel);
      form->show();
      form->QZEdit1->insert(company);
      form->QZEdit4->setFocus();
      QTest::keyClicks(form->QZEdit4, id);
      form->QZEdit5->insert(name);
      form->QZEdit2->setFocus();
      QTest::keyClicks(form->QZEdit2, password);
      form->QZEdit3->setFocus();
      QTest::keyClicks(form->QZEdit3, password);
      QTest::keyClick(form->focusWidget(), Qt::Key_F3);
      return form->result();
    });
    responder().onDialog([](QDialog &dialog) {
      EXPECT_TRUE(qobject_cast<TSetAutoIDForm *>(&dialog));
      dialog.show();
      QTest::keyClick(&dialog, Qt::Key_Escape);  // Esc saves as OK does
      return dialog.result();
    });
  }
  // The next modal window is the login; each password is tried in turn.
  void logOnAs(const QString &user, const QStringList &passwords) {
    responder().onDialog([=](QDialog &dialog) {
      auto *form = qobject_cast<TLogonForm *>(&dialog);
      EXPECT_TRUE(form) << "not the login";
      if (!form) return int(qz::mrCancel);
      form->show();
      for (const QString &password : passwords) {
        form->UserIDBox->setEditText(user);
        form->PasswordEdit->setText(password);
        QTest::keyClick(form->focusWidget(), Qt::Key_F3);
        if (!form->isVisible()) break;
      }
      return form->result();
    });
  }

  struct ShowWatch : QObject {
    bool *shown = nullptr;
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::Show && shown) *shown = true;
      return false;
    }
  } showWatch;
  TStartUpOptions options;
  QPointer<QWidget> mainForm;
};

TEST_F(FirstRunTest, AnEmptyDataFolderEnrolsAndARestartLogsIn) {
  ASSERT_TRUE(QDir(dataDir()).entryList(QDir::Files).isEmpty());
  enrolAs("市档案馆", "adm", "管理员", kAdminPassword);
  responder().answer(QStringLiteral("您的用户名称是：管理员\n\r用户编号是：ADM"), qz::mrOk);
  EXPECT_TRUE(start());
  responder().verifyAllUsed();
  EXPECT_EQ(CurrentUserId, QString("ADM"));
  EXPECT_TRUE(IsSystemAdmin);
  EXPECT_TRUE(StartedByEnrolment);
  EXPECT_EQ(CompanyName, QString("市档案馆"));

  // The next start has an administrator: the login, by name, then by id.
  ResetSessionGlobals();
  logOnAs("管理员", {kAdminPassword});
  EXPECT_TRUE(start());
  EXPECT_EQ(CurrentUserId, QString("ADM"));
  EXPECT_FALSE(StartedByEnrolment);
  logOnAs(" ADM ", {"wrong", kAdminPassword});
  responder().answer(QStringLiteral("错误的用户编号或错误的口令"), qz::mrOk);
  EXPECT_TRUE(start());

  // Four failures end the program before the main window.
  logOnAs("ADM", {"a", "b", "c", "d"});
  for (int i = 0; i < 3; ++i)
    responder().answer(QStringLiteral("错误的用户编号或错误的口令"), qz::mrOk);
  responder().answer(QStringLiteral("您可能是非法的用户,不能登陆系统"), qz::mrOk);
  EXPECT_FALSE(start());
  EXPECT_TRUE(qz::app::terminated());
  // Cancelling the login too.
  responder().onDialog([](QDialog &dialog) {
    dialog.show();
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
    return dialog.result();
  });
  EXPECT_FALSE(start());

  // The enrolment never comes again while an administrator exists.
  for (const QString &text : responder().texts()) EXPECT_FALSE(text.contains(kAdminPassword));
}

// An administrator types a password longer than the edits take at the enrolment: what the
// enrolment kept is what the login keeps of the same keys, so the login with it typed the same
// way succeeds. Every edit that takes a password has that one limit.
TEST_F(FirstRunTest, APasswordTypedLongerThanTheEditsTakeLogsInTypedTheSameWay) {
  const QString typed = QStringLiteral("Zq7'kp1234567");  // three keys more than fit
  ASSERT_GT(typed.size(), qz::passwords::MaxPasswordLength);
  enrolAs("市档案馆", "adm", "管理员", typed);
  responder().answer(qz::mrOk);
  ASSERT_TRUE(start());
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("ADM"),
                                            typed.left(qz::passwords::MaxPasswordLength)));
  db().Close();  // the next start holds the database alone
  ResetSessionGlobals();
  responder().onDialog([&](QDialog &dialog) {
    auto *form = qobject_cast<TLogonForm *>(&dialog);
    EXPECT_TRUE(form);
    if (!form) return int(qz::mrCancel);
    form->show();
    form->UserIDBox->setEditText("ADM");
    form->PasswordEdit->setFocus();
    QTest::keyClicks(form->PasswordEdit, typed);
    QTest::keyClick(form->focusWidget(), Qt::Key_F3);
    return form->result();
  });
  EXPECT_TRUE(start());
  EXPECT_EQ(CurrentUserId, QString("ADM"));

  TLogonForm logon;
  TEnrolForm enrol;
  TPasswordChangeForm change;
  TInitialPasswordForm initial;
  for (TQZEdit *edit : {logon.PasswordEdit, enrol.QZEdit2, enrol.QZEdit3, change.QZEdit3,
                        change.QZEdit1, change.QZEdit2, initial.QZEdit1, initial.QZEdit2})
    EXPECT_EQ(edit->MaxLength(), qz::passwords::MaxPasswordLength)
        << edit->objectName().toStdString();
}

TEST_F(FirstRunTest, NoFileOfTheDataFolderHoldsAPasswordInClear) {
  enrolAs("馆", "adm", "管理员", kAdminPassword);
  responder().answer(qz::mrOk);
  ASSERT_TRUE(start());

  // The administrator adds a user (initial password 583) and changes the own password.
  db();
  {
    QPointer<TUserForm> users = TForm::Create<TUserForm>(nullptr);
    users->show();
    QTest::mouseClick(users->button_add, Qt::LeftButton);
    users->QZDBEdit1->setFocus();
    QTest::keyClicks(users->QZDBEdit1, "u2");
    users->QZDBEdit2->setFocus();
    QTest::keyClicks(users->QZDBEdit2, "Second");
    responder().answer(qz::mrOk);
    QTest::mouseClick(users->button_save, Qt::LeftButton);
    users->Close();
    processEvents();
  }
  {
    QPointer<TPasswordChangeForm> change = TForm::Create<TPasswordChangeForm>(nullptr);
    change->show();
    change->QZEdit3->setText(kAdminPassword);
    change->QZEdit1->setText(kChangedPassword);
    change->QZEdit2->setText(kChangedPassword);
    responder().answer(QStringLiteral("口令改变成功"), qz::mrOk);
    QTest::mouseClick(change->Button_ok, Qt::LeftButton);
    processEvents();
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_USER_TABLE"), 2.0);
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("U2"), "583"));
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("ADM"), kChangedPassword));
  db().Close();

  int files = 0;
  for (QDirIterator it(dataDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ++files;
    for (const QString &password : {kAdminPassword, kChangedPassword, QString("583")}) {
      EXPECT_FALSE(bytes.contains(password.toUtf8()))
          << password.toStdString() << " in " << file.fileName().toStdString();
      EXPECT_FALSE(bytes.contains(
          QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2)));
    }
    EXPECT_TRUE(bytes.contains("$argon2id$") || !file.fileName().endsWith(".sqlite"));
  }
  EXPECT_GE(files, 1);
}

}  // namespace

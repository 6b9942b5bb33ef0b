// The first-run enrolment: the checks of what is typed, the organisation, the administrator with
// every right (every other user's rights removed), the numbering window, the message with the
// new user's name and id, the report-template catalogue rows, and the session it leaves.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/QZThreadUnit.h"
#include "platform/core/Clock.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/InputMethods.h"
#include "shell/EnrolFormUnit.h"
#include "shell/SetAutoIDFormUnit.h"
#include "tests/shell/support/UsersTest.h"

namespace {

using qz::test::UsersTest;

const QString kDb = QStringLiteral("QZVeltrumDataBase");

// Each test builds its own TEnrolForm on the stack and scripts the expected dialogs before the
// click or key that confirms. The numbering window and the messages come up inside that one call,
// so an answer scripted after it would be too late.
class EnrolmentTest : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    // The clock is fixed before RefreshToday() so that the program's current date is 2024-03-05.
    // The first test expects exactly that as the new user's CREATE_DATE.
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    RefreshToday();
    db();
  }
  void TearDown() override {
    // TheWindow installs a made-up list of input methods that outlives its form. Without this
    // reset the list would carry over into the next test.
    qz::ime::reset();
    UsersTest::TearDown();
  }

  // The arguments follow the order of the window, not the numbers of the fields: the id goes to
  // QZEdit4 and the password to QZEdit2. The texts are set directly, so no key handling runs here;
  // the first test covers typing.
  static void fill(TEnrolForm &form, const QString &company, const QString &id, const QString &name,
                   const QString &password, const QString &confirmation) {
    form.QZEdit1->setText(company);
    form.QZEdit4->setText(id);
    form.QZEdit5->setText(name);
    form.QZEdit2->setText(password);
    form.QZEdit3->setText(confirmation);
  }
  // The numbering window comes, is checked to be the one, and is confirmed.
  void expectNumberingWindow() {
    // Both returns must be int, because a lambda without a declared return type needs them to
    // agree. An unexpected dialog is recorded as a failure and cancelled, so the test goes on
    // without using a null form. The right one is confirmed through its own button, and its own
    // result is handed back.
    responder().onDialog([](QDialog &dialog) {
      auto *form = qobject_cast<TSetAutoIDForm *>(&dialog);
      EXPECT_TRUE(form) << "not the numbering window";
      if (!form) return int(qz::mrCancel);
      form->show();
      form->Button_ok->click();
      return form->result();
    });
  }
  // The text must match to the character, including the newline followed by a carriage return.
  // Name and id are expected as they were typed, blanks included.
  void expectUserMessage(const QString &name, const QString &id) {
    responder().answer(
        QStringLiteral("您的用户名称是：") + name + "\n\r" + QStringLiteral("用户编号是：") + id,
        qz::mrOk);
  }
  // Turns each record into one string with its fields joined by bars, so id 000001 and name 档案馆
  // give "000001|档案馆". A column without a value leaves an empty part, as in "000007|O'Neil 馆|",
  // where the phone is missing.
  QStringList rows(const QString &sql) {
    std::unique_ptr<TQuery> query = OpenSqlQuery(kDb, sql);
    QStringList out;
    for (query->First(); !query->Eof(); query->Next()) {
      QStringList fields;
      for (int i = 0; i < query->FieldCount(); ++i) fields << query->Fields(i)->AsString();
      out << fields.join('|');
    }
    return out;
  }
};

TEST_F(EnrolmentTest, AnEmptyDatabaseGetsTheOrganisationTheAdministratorHisRightsAndTheTemplates) {
  // An old value is stored first, so that the empty value read at the end proves it was
  // overwritten and not merely absent.
  StoreRegistryString("VIDerozuraImes", "旧输入法");
  TEnrolForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.focusWidget(), form.QZEdit1);
  // Typed as a user would (the Chinese texts come as an input method commits them): Enter moves
  // on, the id turns upper case while it is typed.
  form.QZEdit1->insert("档案馆");
  QTest::keyClick(form.QZEdit1, Qt::Key_Return);
  EXPECT_EQ(form.focusWidget(), form.QZEdit4);
  QTest::keyClicks(form.QZEdit4, "adm1");
  EXPECT_EQ(form.QZEdit4->text(), QString("ADM1"));
  QTest::keyClick(form.QZEdit4, Qt::Key_Return);
  form.QZEdit5->insert("张三");
  QTest::keyClick(form.QZEdit5, Qt::Key_Return);
  // The apostrophe would end an SQL literal early if the password were pasted into a statement.
  QTest::keyClicks(form.QZEdit2, "k3y'pw");
  QTest::keyClick(form.QZEdit2, Qt::Key_Return);
  QTest::keyClicks(form.QZEdit3, "k3y'pw");
  EXPECT_EQ(form.QZEdit3->displayText(), QString("******"));
  expectNumberingWindow();
  expectUserMessage("张三", "ADM1");
  // F3 in the last field confirms like the button, and the whole enrolment runs within this key
  // press.
  QTest::keyClick(form.QZEdit3, Qt::Key_F3);
  EXPECT_EQ(form.result(), int(qz::mrOk));
  EXPECT_FALSE(form.isVisible());
  // Two dialogs were scripted but only one counts as a message; the numbering window is a form of
  // its own.
  ASSERT_EQ(responder().messages().size(), 1);
  EXPECT_EQ(responder().messages()[0].title, QString("提示信息"));
  EXPECT_EQ(responder().messages()[0].icon, qz::MessageIcon::Warning);

  // With no organisation stored, the new row gets the id 000001.
  EXPECT_EQ(rows("SELECT COMPANY_ID, COMPANY_NAME FROM SYS_COMPANY_TABLE"),
            QStringList{"000001|档案馆"});
  EXPECT_EQ(rows("SELECT USE_ID, USE_NAME, SYS_USER, STOP_RIGHT, CREATE_NAME, CREATE_DATE FROM "
                 "SYS_USER_TABLE"),
            QStringList{"ADM1|张三|是|有效|张三|2024-03-05"});
  // The column holds an Argon2id hash with its own salt, so the text differs from run to run. Only
  // the prefix can be compared; the password itself needs verifyPassword.
  const QString stored = storedPassword("ADM1");
  EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
  EXPECT_TRUE(qz::passwords::verifyPassword(stored, "k3y'pw"));
  // Eleven rows are expected: programs 1 to 9 of group 1 and programs 1 and 2 of group 2. The pair
  // "2,1" becomes "ADM1|2|1" followed by seven times 是, one for each right column selected below.
  QStringList rights;
  for (const char *pair :
       {"1,1", "1,2", "1,3", "1,4", "1,5", "1,6", "1,7", "1,8", "1,9", "2,1", "2,2"})
    rights << "ADM1|" + QString(pair).replace(',', '|') + "|是|是|是|是|是|是|是";
  EXPECT_EQ(rows("SELECT USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, EDIT_RIGHT, DELETE_RIGHT, "
                 "BROWSE_RIGHT, PRINT_RIGHT, VERIFY_RIGHT, CURRENCY_RIGHT FROM SYS_RIGHT_TABLE "
                 "ORDER BY COMPOSE_ID, PROGRAM_ID"),
            rights);
  EXPECT_EQ(rows("SELECT PRINT_ID, PRINT_INDEX, PRINT_NAME, PRINT_TYPE FROM SYS_PRINT_NAME_TABLE "
                 "ORDER BY PRINT_ID"),
            (QStringList{"200700000007|ArchiveForm|档案资料|M",
                         "200700000008|QueryArchiveDetail|档案明细资料查询报表|M",
                         "200700000009|SelectArchivesDetailForm|档案明细资料报表|MD",
                         "200700000010|SelectArchivesLend|档案借阅单|MD",
                         "200700000011|QueryArchiveLendForm|档案借阅资料查询报表|M"}));
  // The numbering window saved its six settings.
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_ID_TABLE"), 6.0);

  EXPECT_TRUE(IsSystemAdmin);
  EXPECT_EQ(CurrentUserId, QString("ADM1"));
  EXPECT_EQ(CurrentUserName, QString("张三"));
  EXPECT_EQ(CompanyName, QString("档案馆"));
  EXPECT_TRUE(StartedByEnrolment);
  // The hidden input-method choice is empty: the session and the registry value take it.
  EXPECT_EQ(CurrentImeName, QString());
  EXPECT_EQ(ReadRegistryString("VIDerozuraImes"), QString());
  // No message showed the password.
  for (const QString &text : responder().texts()) EXPECT_FALSE(text.contains("k3y"));
}

TEST_F(EnrolmentTest, EachMissingOrMismatchingInputIsNamedAndNothingIsWritten) {
  // The row of blanks shows that blanks count as missing. The row with everything empty shows that
  // the checks stop at the first failure, as only the organisation is named. On a mismatch the
  // focus returns to the password, index 3, not to the confirmation.
  struct Row {
    QStringList inputs;  // company, id, name, password, confirmation
    QString message;
    int focus;  // index into the inputs
  } rows[] = {
      {{"", "A", "甲", "1", "1"}, "必须输入单位名称", 0},
      {{"   ", "A", "甲", "1", "1"}, "必须输入单位名称", 0},
      {{"馆", "", "甲", "1", "1"}, "必须输入用户编号", 1},
      {{"馆", "A", " ", "1", "1"}, "必须输入用户姓名", 2},
      {{"馆", "A", "甲", "", "1"}, "必须输入用户口令", 3},
      {{"馆", "A", "甲", "1", ""}, "必须确认用户口令", 4},
      {{"馆", "A", "甲", "1", "2"}, "口令确认错误", 3},
      {{"", "", "", "", ""}, "必须输入单位名称", 0},
  };
  for (const Row &row : rows) {
    TEnrolForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    fill(form, row.inputs[0], row.inputs[1], row.inputs[2], row.inputs[3], row.inputs[4]);
    responder().answer(row.message, qz::mrOk);
    QTest::mouseClick(form.Button_Ok, Qt::LeftButton);
    // Lists the fields in the order of the inputs, so that focus 1 means QZEdit4, the user id.
    QWidget *inputs[] = {form.QZEdit1, form.QZEdit4, form.QZEdit5, form.QZEdit2, form.QZEdit3};
    EXPECT_EQ(form.focusWidget(), inputs[row.focus]) << row.message.toStdString();
    EXPECT_TRUE(form.isVisible());
    // No result is set, so the window stays open for a correction.
    EXPECT_EQ(form.result(), int(qz::mrNone));
    responder().verifyAllUsed();
  }
  // Checked once after all rows, since none of them may write. The empty SYS_ID_TABLE also shows
  // that no numbering settings were saved.
  for (const char *table : {"SYS_COMPANY_TABLE", "SYS_USER_TABLE", "SYS_RIGHT_TABLE",
                            "SYS_PRINT_NAME_TABLE", "SYS_ID_TABLE"})
    EXPECT_EQ(number(QString("SELECT COUNT(*) FROM ") + table), 0.0) << table;
}

TEST_F(EnrolmentTest, BlanksAroundThePasswordsAreNotPartOfThem) {
  TEnrolForm form;
  form.show();
  // The two passwords differ as typed, " pw " against "pw  ", and agree only once the blanks are
  // removed.
  fill(form, " 馆 ", " B1 ", " 乙 ", " pw ", "pw  ");
  expectNumberingWindow();
  // The message repeats name and id with their blanks, while the tables below hold them trimmed.
  expectUserMessage(" 乙 ", " B1 ");
  QTest::mouseClick(form.Button_Ok, Qt::LeftButton);
  EXPECT_EQ(form.result(), int(qz::mrOk));
  EXPECT_EQ(rows("SELECT USE_ID, USE_NAME FROM SYS_USER_TABLE"), QStringList{"B1|乙"});
  EXPECT_EQ(value("SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE"), QString("馆"));
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("B1"), "pw"));
  // Proves that the trimming happens before hashing and that verifyPassword does not trim by
  // itself.
  EXPECT_FALSE(qz::passwords::verifyPassword(storedPassword("B1"), " pw "));
}

TEST_F(EnrolmentTest, ExistingRowsKeepTheirIdsAndOtherUsersLoseTheirRights) {
  // Two organisation rows are prepared: both must take the new name, and each must keep its id,
  // the first also its phone number.
  exec(
      "INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME, COMPANY_PHONE) VALUES ('000003', "
      "'旧', '123')");
  exec("INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME) VALUES ('000007', '更旧')");
  addUser("ADM", "旧管理员", "old");
  addUser("U2", "用户二", "two");
  exec(
      "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT) VALUES ('U2', 1, "
      "2, '是')");
  // ADM already holds one of the eleven rights, program 3 of group 1. The count of 11 below
  // therefore also shows that this old row does not remain as an extra twelfth.
  exec(
      "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT) VALUES ('ADM', 1, "
      "3, '是')");
  TEnrolForm form;
  form.show();
  fill(form, "O'Neil 馆", "ADM", "O'Neil", "new", "new");
  expectNumberingWindow();
  expectUserMessage("O'Neil", "ADM");
  QTest::mouseClick(form.Button_Ok, Qt::LeftButton);
  EXPECT_EQ(form.result(), int(qz::mrOk));
  EXPECT_EQ(rows("SELECT COMPANY_ID, COMPANY_NAME, COMPANY_PHONE FROM SYS_COMPANY_TABLE ORDER BY "
                 "COMPANY_ID"),
            (QStringList{"000003|O'Neil 馆|123", "000007|O'Neil 馆|"}));
  EXPECT_EQ(rows("SELECT USE_ID, USE_NAME, SYS_USER FROM SYS_USER_TABLE ORDER BY USE_ID"),
            (QStringList{"ADM|O'Neil|是", "U2|用户二|否"}));
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("ADM"), "new"));
  EXPECT_TRUE(qz::passwords::verifyPassword(storedPassword("U2"), "two"));
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID <> 'ADM'"), 0.0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'ADM'"), 11.0);
  EXPECT_EQ(CompanyName, QString("O'Neil 馆"));
}

TEST_F(EnrolmentTest, ATemplateIdThatExistsStopsTheCatalogueButNotTheEnrolment) {
  // Takes the third of the five catalogue ids. The two before it are written and stay, this row
  // keeps its own content, and the two after it never appear.
  exec(
      "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, PRINT_TYPE) VALUES "
      "('200700000009', 'Own', '自己的', 'M')");
  TEnrolForm form;
  form.show();
  fill(form, "馆", "C1", "丙", "pw", "pw");
  expectNumberingWindow();
  expectUserMessage("丙", "C1");
  responder().answer("报表建立过程发生错误", qz::mrOk);
  QTest::mouseClick(form.Button_Ok, Qt::LeftButton);
  EXPECT_EQ(form.result(), int(qz::mrOk));
  EXPECT_EQ(rows("SELECT PRINT_ID, PRINT_INDEX FROM SYS_PRINT_NAME_TABLE ORDER BY PRINT_ID"),
            (QStringList{"200700000007|ArchiveForm", "200700000008|QueryArchiveDetail",
                         "200700000009|Own"}));
  EXPECT_EQ(CurrentUserId, QString("C1"));
  EXPECT_TRUE(IsSystemAdmin);
  // The progress window is gone.
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->inherits("TThreadForm"));
}

TEST_F(EnrolmentTest, TheHelpFileIsOpenedOnlyWhenThereIsOne) {
  QStringList opened;
  // The handler records the target and reports success, so no real program is started.
  qz::desktop::setOpenHandler([&](const QString &target) {
    opened << target;
    return true;
  });
  const QString help = tempPath() + "/help.chm";
  for (const QString &name : {QString(), tempPath() + "/missing.chm", help}) {
    // The file is created only in the last pass. The passes thus cover no name, a name without a
    // file, and a name with one.
    if (name == help) {
      QFile file(help);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The catalogue rows of the previous pass have the same ids; left in place, they would bring
    // up the error message of the test above, which is not scripted here.
    exec("DELETE FROM SYS_PRINT_NAME_TABLE");
    HelpFileName = name;
    TEnrolForm form;
    form.show();
    fill(form, "馆", "H1", "甲", "pw", "pw");
    expectNumberingWindow();
    expectUserMessage("甲", "H1");
    QTest::mouseClick(form.Button_Ok, Qt::LeftButton);
    EXPECT_EQ(form.result(), int(qz::mrOk));
  }
  // The handler refers to the local list, so it must be removed before this test returns.
  qz::desktop::setOpenHandler(nullptr);
  EXPECT_EQ(opened, QStringList{help});
}

TEST_F(EnrolmentTest, CloseOrF4EndsWithoutWritingAnything) {
  for (bool useKey : {false, true}) {
    TEnrolForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The input is complete and valid, so the empty tables below are due to closing and not to a
    // failed check.
    fill(form, "馆", "D1", "丁", "pw", "pw");
    if (useKey)
      QTest::keyClick(form.focusWidget(), Qt::Key_F4);
    else
      QTest::mouseClick(form.Button_Close, Qt::LeftButton);
    EXPECT_EQ(form.result(), int(qz::mrCancel));
  }
  for (const char *table : {"SYS_COMPANY_TABLE", "SYS_USER_TABLE", "SYS_PRINT_NAME_TABLE"})
    EXPECT_EQ(number(QString("SELECT COUNT(*) FROM ") + table), 0.0) << table;
}

TEST_F(EnrolmentTest, TheWindow) {
  // Installed before the form is built, so that the choice list read below holds the made-up
  // entry.
  qz::ime::setInstalledForTest({{"fcitx", "im:fcitx"}}, "im:fcitx");
  TEnrolForm form;
  EXPECT_EQ(form.windowTitle(), QString("注册窗口"));
  // The form is not shown yet, so isVisible() would be false for every child. isVisibleTo() tells
  // whether the field would appear together with the form.
  EXPECT_FALSE(form.QZComboBox1->isVisibleTo(&form));
  EXPECT_FALSE(form.Label6->isVisibleTo(&form));
  EXPECT_EQ(form.QZComboBox1->Items(), (QStringList{"fcitx", "", ""}));
  EXPECT_EQ(form.QZEdit1->MaxLength(), 40);
  EXPECT_EQ(form.QZEdit4->MaxLength(), 6);
  EXPECT_EQ(form.QZEdit5->MaxLength(), 20);
  EXPECT_EQ(form.QZEdit2->MaxLength(), 10);
  EXPECT_EQ(form.QZEdit3->MaxLength(), 10);
  EXPECT_EQ(form.QZEdit2->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form.QZEdit3->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form.HintLabel->text(), QString("自己输入:单位名称、 用户编号、用户姓名、口令等！"));
  EXPECT_EQ(form.Button_Ok->text(), QString("确认F3"));
  EXPECT_EQ(form.Button_Close->text(), QString("关闭F4"));
  EXPECT_EQ(form.QZThread->Caption, QString("正在建立报表数据......"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  fill(form, "某某市档案馆", "ADMIN", "管理员", "secret", "secret");
  for (QWidget *w : form.findChildren<QWidget *>()) {
    if (!w->isVisible()) continue;
    // Each visible child's rectangle is moved into the form's coordinates and must lie wholly
    // inside it, which catches fields cut off at an edge.
    EXPECT_TRUE(form.rect().contains(QRect(w->mapTo(&form, QPoint(0, 0)), w->size())))
        << w->objectName().toStdString();
  }
  qz::test::grabToPng(&form, "enrol_form");
}

}  // namespace

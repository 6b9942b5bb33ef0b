// The company record: the one row with its serial id and stamps, a second row refused, the name
// required, and the saved name in the session and the main window's caption.
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include "library/QZEditUnit.h"
#include "platform/core/Clock.h"
#include "shell/CompanyFormUnit.h"
#include "tests/shell/support/UsersTest.h"

namespace {

using qz::test::UsersTest;

// Drives the company window with real key presses and mouse clicks and checks what reaches the
// database, the session's CompanyName and the main window's caption. SetUp fixes the clock and
// signs in a user with the right to edit, since the stamps and the enabled buttons depend on both;
// a test may change rows or rights only before it calls open(). Expected messages are queued
// before the click that raises them. The saved row is read back with a separate query, so a value
// that exists only in the form does not count.
class CompanyFormTest : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    RefreshToday();
    db();
    CurrentUserId = "A01";
    CurrentUserName = "张三";
    exec(
        "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT) "
        "VALUES ('A01', 1, 8, '是', '是')");
    main_ = std::make_unique<QMainWindow>();
    // The caption is a name followed by 档案管理系统. Saving must replace only the part in front, here
    // 旧, and keep the rest.
    main_->setWindowTitle("旧档案管理系统");
    qz::app::setMainForm(main_.get());
  }
  void TearDown() override {
    // The form goes first, while its owner is still alive. The application's pointer to the main
    // window is cleared before that window is destroyed, so it never points at a dead object.
    delete form.data();
    qz::app::setMainForm(nullptr);
    main_.reset();
    UsersTest::TearDown();
  }
  void open() {
    form = TForm::Create<TCompanyForm>(main_.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  void typeName(const QString &name) {
    form->QZDBEdit1->setFocus();
    form->QZDBEdit1->selectAll();
    // The old text is selected and deleted, so typing replaces the name and does not add to it.
    QTest::keyClick(form->QZDBEdit1, Qt::Key_Delete);
    // Latin characters as keys, Chinese ones as an input method commits them.
    for (const QChar ch : name) {
      if (ch.unicode() < 128)
        QTest::keyClicks(form->QZDBEdit1, QString(ch));
      else
        form->QZDBEdit1->insert(QString(ch));
    }
  }
  // Joins the columns with "|", so an empty field shows as nothing between two bars; NULL and
  // empty text look the same.
  QStringList rows() {
    std::unique_ptr<TQuery> q =
        OpenSqlQuery("QZVeltrumDataBase",
                     "SELECT COMPANY_ID, COMPANY_NAME, COMPANY_PHONE, CREATE_NAME, "
                     "CREATE_DATE, EDIT_NAME, EDIT_DATE FROM SYS_COMPANY_TABLE");
    QStringList out;
    for (q->First(); !q->Eof(); q->Next()) {
      QStringList f;
      for (int i = 0; i < q->FieldCount(); ++i) f << q->Fields(i)->AsString();
      out << f.join('|');
    }
    return out;
  }

  std::unique_ptr<QMainWindow> main_;
  QPointer<TCompanyForm> form;
};

TEST_F(CompanyFormTest, AnEmptyTableGetsOneRowWithTheFirstSerialAndTheStamps) {
  open();
  EXPECT_EQ(form->windowTitle(), QString("单位资料编辑窗口"));
  EXPECT_TRUE(form->button_delete->isHidden());
  EXPECT_TRUE(form->button_find->isHidden());
  EXPECT_TRUE(form->button_print->isHidden());
  EXPECT_TRUE(form->button_add->isEnabled());
  QTest::mouseClick(form->button_add, Qt::LeftButton);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert);
  typeName("O'Hara 档案馆");
  form->QZDBEdit5->setFocus();
  QTest::keyClicks(form->QZDBEdit5, "010-1234");
  QTest::mouseClick(form->button_save, Qt::LeftButton);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  // The two bars at the end are the empty edit name and edit date: a new row gets only the
  // creation stamps. The apostrophe in the name must arrive unchanged.
  EXPECT_EQ(rows(), QStringList{"000001|O'Hara 档案馆|010-1234|张三|2024-03-05||"});
  EXPECT_EQ(CompanyName, QString("O'Hara 档案馆"));
  EXPECT_EQ(main_->windowTitle(), QString("O'Hara 档案馆档案管理系统"));

  // One row only.
  responder().answer("单位名称只能有一个", qz::mrOk);
  QTest::mouseClick(form->button_add, Qt::LeftButton);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  responder().answer("单位名称只能有一个", qz::mrOk);
  // F5 takes the same way as the add button, so the limit of one row has to hold for the key as
  // well.
  QTest::keyClick(form->focusWidget(), Qt::Key_F5);
  EXPECT_EQ(rows().size(), 1);
}

TEST_F(CompanyFormTest, AChangedNameIsSavedAndShownInTheCaptionAtOnce) {
  exec(
      "INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME, CREATE_NAME) VALUES ('000001', "
      "'旧名', '李四')");
  open();
  EXPECT_EQ(form->QZDBEdit1->text(), QString("旧名"));
  QTest::mouseClick(form->button_edit, Qt::LeftButton);
  typeName("新名");
  QTest::keyClick(form->focusWidget(), Qt::Key_F8);
  // The creator 李四 stays and the creation date stays empty, as it was never set; only the edit
  // stamps take the current user and the fixed date.
  EXPECT_EQ(rows(), QStringList{"000001|新名||李四||张三|2024-03-05"});
  EXPECT_EQ(main_->windowTitle(), QString("新名档案管理系统"));
  EXPECT_TRUE(main_->windowTitle().endsWith("档案管理系统"));
  qz::test::grabToPng(form, "company_form");
}

TEST_F(CompanyFormTest, ANameIsRequired) {
  open();
  QTest::mouseClick(form->button_add, Qt::LeftButton);
  responder().answer("单位名称必须有一个值", qz::mrOk);
  QTest::mouseClick(form->button_save, Qt::LeftButton);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert);
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_EQ(main_->windowTitle(), QString("旧档案管理系统"));
  // Leaves the unfinished insert before TearDown deletes the form.
  QTest::mouseClick(form->button_cancel, Qt::LeftButton);
}

TEST_F(CompanyFormTest, WithoutTheRightNothingCanBeChanged) {
  exec("DELETE FROM SYS_RIGHT_TABLE");
  open();
  EXPECT_FALSE(form->button_add->isEnabled());
  EXPECT_FALSE(form->button_edit->isEnabled());
  // A disabled button does not stop a shortcut, so the key is tried separately.
  QTest::keyClick(form->focusWidget(), Qt::Key_F5);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
}

}  // namespace

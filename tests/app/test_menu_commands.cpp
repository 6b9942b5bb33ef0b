// Every function window of the main menu with the windows the program installs at its start: a
// window that is built opens, is registered under its menu caption and comes to the front when
// asked again; one not built yet is named as not installed. The category editor opens from its
// menu item, its picture and its entry under "打开的窗口", is refused without the browse right,
// and its outline print reaches the preview window.
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "app/FunctionWindows.h"
#include "library/SelectItemFormUnit.h"
#include "platform/core/Clock.h"
#include "platform/ui/RadioGroup.h"
#include "reports/OwnPrintForm.h"
#include "structure/ArchiveTypeFormUnit.h"
#include "tests/shell/support/FindScripts.h"
#include "tests/shell/support/MainFormTest.h"

namespace {

using qz::test::MainFormTest;

enum class Outcome { Opens, NotInstalled };

struct CommandRow {
  const char *formName;
  QAction *TMainForm::*item;
  Outcome outcome;
  const char *windowClass;  // of the window that opens
  // What the window asks as it opens, answered for the test.
  void (*answerOpening)(qz::test::ScriptedResponder &) = nullptr;
};

// The archive browser asks for a search and then for the order.
void answerBrowserOpening(qz::test::ScriptedResponder &responder) {
  qz::test::scriptSearchCancelled(responder);
  qz::test::scriptSortChoice(responder, 1);
}

// One row per function window of the menu. A window issue turns its row to Opens.
const QList<CommandRow> kCommands = {
    {"ArchiveTypeForm", &TMainForm::MenuArchiveType, Outcome::Opens, "TArchiveTypeForm"},
    {"ArchiveForm", &TMainForm::N13, Outcome::Opens, "TArchiveForm", answerBrowserOpening},
    {"QueryArchiveDetailForm", &TMainForm::N1, Outcome::NotInstalled, nullptr},
    {"ArchiveMasterFileQueryForm", &TMainForm::N34, Outcome::NotInstalled, nullptr},
    {"ArchiveDetailFileQueryForm", &TMainForm::N32, Outcome::NotInstalled, nullptr},
    {"QueryArchiveLendForm", &TMainForm::N24, Outcome::NotInstalled, nullptr},
    {"IntoArchiveForm", &TMainForm::EXCEL1, Outcome::NotInstalled, nullptr},
    {"CompanyForm", &TMainForm::N16, Outcome::Opens, "TCompanyForm"},
    {"UserForm", &TMainForm::USERMENU, Outcome::Opens, "TUserForm"},
    {"PasswordChangeForm", &TMainForm::CHANGEPASSWORDMENU, Outcome::Opens, "TPasswordChangeForm"},
};

class MenuCommands : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    InstallFunctionWindows();
    InstallListPreview();
    run("INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME) VALUES ('000001', '市档案馆')");
  }
  void TearDown() override {
    closeAll();
    MainFormTest::TearDown();
    for (const QString &name : TMainForm::FunctionWindowNames()) InstallFunctionWindow(name, {});
  }
  void closeAll() {
    if (!main_) return;
    for (const TChildForm *child : main_->QZMain->Children())
      if (child->Window) child->Window->close();
    processEvents();
  }
  int childCount() const { return int(main_->QZMain->Children().size()); }
};

TEST_F(MenuCommands, TheTableHoldsEveryFunctionWindowOfTheMenu) {
  QStringList names;
  for (const CommandRow &row : kCommands) names << row.formName;
  EXPECT_EQ(names, TMainForm::FunctionWindowNames());
}

TEST_F(MenuCommands, EachCommandOpensItsWindowOnceOrSaysThatItIsNotInstalled) {
  IsSystemAdmin = true;
  grantAllBrowse();
  createAndShow();
  for (const CommandRow &row : kCommands) {
    SCOPED_TRACE(row.formName);
    QAction *item = main_.get()->*row.item;
    if (row.outcome == Outcome::NotInstalled) {
      EXPECT_FALSE(TMainForm::FunctionWindowAvailable(row.formName));
      responder().answer(FunctionNotAvailableMessage(item->text()), qz::mrOk);
      item->trigger();
      responder().verifyAllUsed();
      EXPECT_EQ(childCount(), 0);
      continue;
    }
    EXPECT_TRUE(TMainForm::FunctionWindowAvailable(row.formName));
    if (row.answerOpening) row.answerOpening(responder());
    item->trigger();
    processEvents();
    responder().verifyAllUsed();
    QWidget *window = main_->FormVariable(row.formName);
    ASSERT_TRUE(window);
    EXPECT_STREQ(window->metaObject()->className(), row.windowClass);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(openWindowEntries(), QStringList{item->text()});
    // Asked again, the open window comes to the front; no second one is made.
    window->showMinimized();
    processEvents();
    // A window that locks the menu while it is open is asked for through its entry under
    // "打开的窗口".
    if (item->isEnabled())
      item->trigger();
    else
      main_->QZMain->OpenWindowsItem()->menu()->actions().first()->trigger();
    processEvents();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(main_->FormVariable(row.formName), window);
    EXPECT_EQ(childCount(), 1);
    closeAll();
    EXPECT_EQ(childCount(), 0);
  }
}

TEST_F(MenuCommands, TheCategoryEditorOpensFromItsMenuItemPictureAndOpenWindowEntry) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  createAndShow();
  const QString refusal = "您没有在程序\"档案类别资料录入编辑\"中的权限";
  // Without the browse right: refused from the menu and from the picture.
  responder().answer(refusal, qz::mrOk);
  main_->MenuArchiveType->trigger();
  responder().answer(refusal, qz::mrOk);
  QTest::mouseDClick(main_->Image17, Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_EQ(childCount(), 0);

  grantBrowse(1, 1);
  QTest::mouseDClick(main_->Image17, Qt::LeftButton);
  processEvents();
  auto *editor = qobject_cast<TArchiveTypeForm *>(main_->FormVariable("ArchiveTypeForm"));
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->windowTitle(), QString("档案类别录入编辑窗口"));
  EXPECT_EQ(openWindowEntries(), QStringList{"档案类别资料录入编辑"});
  // Its entry under "打开的窗口" brings it back.
  editor->showMinimized();
  processEvents();
  main_->QZMain->OpenWindowsItem()->menu()->actions().first()->trigger();
  processEvents();
  EXPECT_FALSE(editor->isMinimized());
  EXPECT_EQ(childCount(), 1);
  // The menu item, too.
  main_->MenuArchiveType->trigger();
  processEvents();
  EXPECT_EQ(main_->FormVariable("ArchiveTypeForm"), editor);
  EXPECT_EQ(childCount(), 1);
}

TEST_F(MenuCommands, TheCategoryEditorsOutlinePrintReachesThePreview) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  run("INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, "
      "ORDER_ID) VALUES ('001', '文书', 'G001', 1)");
  run("INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, "
      "ORDER_ID) VALUES ('001001', '永久', '001', 1)");
  run("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT, "
      "PRINT_RIGHT) VALUES ('0001', 1, 1, '是', '是', '是')");
  createAndShow();
  main_->MenuArchiveType->trigger();
  processEvents();
  auto *editor = qobject_cast<TArchiveTypeForm *>(main_->FormVariable("ArchiveTypeForm"));
  ASSERT_TRUE(editor);
  ASSERT_TRUE(editor->SelectedNode());
  EXPECT_EQ(editor->SelectedTypeId(), QString("G001"));
  responder().onDialog([](QDialog &d) {
    auto &choice = static_cast<TRadioChoiceForm &>(d);
    choice.RadioGroup->Button(0)->click();
    choice.Button_ok->click();
    return d.result();
  });
  ASSERT_TRUE(editor->button_print->isEnabled());
  editor->button_print->click();
  processEvents();
  responder().verifyAllUsed();
  TPrevForm *preview = editor->LastPreview();
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->StatusText(), QString("总共1页,第1页"));
  preview->close();
  processEvents();
}

}  // namespace

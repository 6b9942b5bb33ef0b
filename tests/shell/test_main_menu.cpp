// The main window's commands: the menu as laid out, each function window under its right with
// its refusal, one window per form name, the maintenance commands and their refusals while a
// window is open, the tool buttons and picture shortcuts, exit, help, About and the hidden
// commands for the input method and the colour.
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include "library/ImesFormUnit.h"
#include "library/QZSettingFun.h"
#include "library/SelectReportFormUnit.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Tag.h"
#include "shell/AboutFormUnit.h"
#include "shell/DataRebuildFormUnit.h"
#include "shell/DatabaseBackup.h"
#include "tests/shell/support/MainFormTest.h"

namespace {

using qz::test::MainFormTest;
using qz::test::RecordingWindow;

// Every test starts with the real main form created and shown, and with no function window open.
class MainMenuTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    createAndShow();
  }
  // The open handler is global and the help test's handlers refer to its local variables, so it is
  // dropped after each test.
  void TearDown() override {
    MainFormTest::TearDown();
    qz::desktop::setOpenHandler(nullptr);
  }
  // A function window registered with the framework, as the menu leaves one open.
  RecordingWindow *openChild() {
    auto *window = new RecordingWindow(main_.get(), {});
    QWidget *handle = window->QZChild->ShowChild(ChildFormTop);
    // The empty braces register no reopening command. Events are run afterwards so that the
    // window's shown message is handled before a test goes on.
    main_->QZMain->AddChild("ArchiveMasterFileQueryForm", handle, {}, "档案电子文档查询管理");
    processEvents();
    return window;
  }
  int recordingWindowsShown() const {
    int n = 0;
    // An entry can be null once its window has been deleted, so it is tested before isVisible().
    for (const auto &w : made_)
      if (w && w->isVisible()) ++n;
    return n;
  }
};

// Separators become "-", so one list comparison covers both the order of the items and the lines
// between them. Hidden items are listed too.
QStringList captions(const QList<QAction *> &items) {
  QStringList out;
  for (QAction *item : items) out << (item->isSeparator() ? QString("-") : item->text());
  return out;
}

TEST_F(MainMenuTest, TheMenuHasItsItemsInOrderWithTagsShortCutsAndHiddenItems) {
  TMainForm &form = *main_;
  EXPECT_EQ(captions(form.MainMenu->actions()),
            (QStringList{"档案管理", "系统管理", "帮助[F1]", " "}));
  EXPECT_EQ(
      captions(form.ArchiveMenu->actions()),
      (QStringList{"档案类别资料录入编辑", "-", "档案资料录入编辑管理", "-", "档案明细资料查询管理",
                   "-", "档案电子文档查询管理", "-", "档案明细资料电子文档查询", "-",
                   "档案借阅记录查询管理", "-", "EXCEL资料导入管理", "-", "单位名称录入编辑"}));
  EXPECT_EQ(captions(form.SystemMenu->actions()),
            (QStringList{"用户管理",         "-", "用户口令修改",   "-", "数据备份管理",   "-",
                         "数据恢复管理",     "-", "过时数据删除",   "-", "数据修复管理",   "-",
                         "设置输入法",       "-", "改变主窗口图像", "-", "改变主窗口颜色", "-",
                         "编号方式设置修改", "-", "退出[T]"}));
  EXPECT_EQ(captions(form.HelpMenu->actions()), (QStringList{"帮助", "关于"}));
  // These three are in the system menu's caption list above although the user cannot see them;
  // later tests run them by triggering the action directly.
  for (QAction *hidden : {form.N10, form.N6, form.N11}) EXPECT_FALSE(hidden->isVisible());
  // EnableMainMenuByTag picks items by these tags, and the lock test further down relies on both
  // values.
  EXPECT_EQ(qz::tag(form.N13), 100);
  EXPECT_EQ(qz::tag(form.N28), 300);
  EXPECT_EQ(form.EXITMENU->shortcut(), QKeySequence("Ctrl+T"));
  EXPECT_EQ(form.F11->shortcut(), QKeySequence("F1"));
  EXPECT_EQ(captions(form.ToolBar1->actions()),
            (QStringList{"档案管理", "明细查询", "借阅查询", "数据备份", "-", "退出系统"}));
  EXPECT_EQ(form.ToolButton2->toolTip(), QString("档案管理"));
  EXPECT_EQ(form.ToolButton5->toolTip(), QString("档案明细资料查询管理"));
  EXPECT_EQ(form.ToolButton1->toolTip(), QString("档案借阅记录查询管理"));
  EXPECT_EQ(form.ToolButton3->toolTip(), QString("数据备份"));
  EXPECT_EQ(form.ToolButton4->toolTip(), QString("退出系统"));
}

// Ties a menu command to its form name, its program number and its refusal text. The item is a
// pointer to member, so the table can exist before any main form does and serves each newly
// created one.
struct WindowRow {
  QAction *TMainForm::*item;
  const char *formName;
  int program;  // in the group 档案管理
  const char *refusal;
};

// Program numbers run from 1 to 8 in menu order and must match the program table, because the
// tests grant rights by number.
const QList<WindowRow> kBrowseWindows = {
    {&TMainForm::MenuArchiveType, "ArchiveTypeForm", 1,
     "您没有在程序\"档案类别资料录入编辑\"中的权限"},
    {&TMainForm::N13, "ArchiveForm", 2, "您没有在程序\"档案资料录入编辑管理\"中的权限"},
    {&TMainForm::N1, "QueryArchiveDetailForm", 3, "您没有在程序\"档案明细资料查询管理\"中的权限"},
    {&TMainForm::N34, "ArchiveMasterFileQueryForm", 4,
     "您没有在程序\"档案电子文档查询管理\"中的权限"},
    {&TMainForm::N32, "ArchiveDetailFileQueryForm", 5,
     "您没有在程序\"档案明细资料电子文档查询\"中的权限"},
    {&TMainForm::N24, "QueryArchiveLendForm", 6, "您没有在程序\"档案借阅记录查询管理\"中的权限"},
    {&TMainForm::EXCEL1, "IntoArchiveForm", 7, "您没有在程序\"EXCEL资料导入管理\"中的权限"},
    {&TMainForm::N16, "CompanyForm", 8, "您没有在程序\"单位名称录入编辑\"中的权限"},
};

TEST_F(MainMenuTest, EachWindowCommandRefusesWithoutTheBrowseRightAndSaysWhenItsWindowIsMissing) {
  for (const WindowRow &row : kBrowseWindows) {
    QAction *item = main_.get()->*row.item;
    responder().answer(row.refusal, qz::mrOk);
    item->trigger();
    // Checked after each command, so an answer left unused is reported for the row that missed its
    // message and cannot serve the next row.
    responder().verifyAllUsed();

    // Another user's right or another program's is not this user's.
    grantBrowse(1, row.program, "0002");
    // Gives the current user a right in the same group but for a different program: program 2 when
    // the row is program 1, otherwise program 1.
    grantBrowse(1, row.program == 1 ? 2 : 1);
    responder().answer(row.refusal, qz::mrOk);
    item->trigger();
    responder().verifyAllUsed();
    EXPECT_TRUE(main_->QZMain->Children().isEmpty());
    // Without this the rights would leak into later rows: the first row grants program 2, which
    // would let the second command through.
    run("DELETE FROM SYS_RIGHT_TABLE");
  }
  // With the right, a window not installed yet is named in the program's words.
  for (const char *formName :
       {"ArchiveTypeForm", "ArchiveForm", "QueryArchiveDetailForm", "ArchiveMasterFileQueryForm",
        "ArchiveDetailFileQueryForm", "QueryArchiveLendForm", "IntoArchiveForm"}) {
    // The names are matched against the table to find the program number and item. CompanyForm is
    // not among them, since its window is already available and another test opens it.
    for (const WindowRow &row : kBrowseWindows) {
      if (QString(row.formName) != formName) continue;
      grantBrowse(1, row.program);
      QAction *item = main_.get()->*row.item;
      // The message is built from the item's own text, so it follows the menu caption.
      responder().answer(FunctionNotAvailableMessage(item->text()), qz::mrOk);
      item->trigger();
      responder().verifyAllUsed();
    }
  }
}

TEST_F(MainMenuTest, WithTheRightEachWindowOpensOnceCentredAndRegisteredUnderItsCaption) {
  // All rights are granted once, so from here on only the window handling is under test.
  grantAllBrowse();
  QStringList expectedEntries;
  for (const WindowRow &row : kBrowseWindows) {
    installRecordingWindow(row.formName);
    QAction *item = main_.get()->*row.item;
    item->trigger();
    processEvents();
    ASSERT_FALSE(made_.isEmpty()) << row.formName;
    // The factory appends each window it makes, so the last entry belongs to the command just run.
    RecordingWindow *window = made_.last();
    EXPECT_TRUE(window->isVisible()) << row.formName;
    EXPECT_TRUE(window->QZChild->NotTopShow);
    EXPECT_FALSE(window->Preset.UsePresetCondition);
    // The main form keeps a variable per form name, and it must point to the window that was just
    // created.
    EXPECT_EQ(main_->FormVariable(row.formName), window);
    // Centred over the main window, below its tool bar.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - main_->width() / 2), 4);
    EXPECT_EQ(window->y(), ChildFormTop);
    expectedEntries.append(item->text());
    // A second request brings the open window to the front instead.
    window->showMinimized();
    item->trigger();
    EXPECT_FALSE(window->isMinimized()) << row.formName;
    // One visible window per command so far: had the second trigger made another, the count would
    // be one higher than the list of entries.
    EXPECT_EQ(recordingWindowsShown(), int(expectedEntries.size()));
  }
  EXPECT_EQ(openWindowEntries(), expectedEntries);

  // The main window stays open while they are.
  responder().answer("请先关闭打开的全部子程序后,才能退出系统", qz::mrOk);
  // The exit command goes through the same refusal as closing the window, so the form must still
  // be visible afterwards.
  main_->EXITMENU->trigger();
  EXPECT_TRUE(main_->isVisible());
  for (const auto &w : made_) w->close();
  processEvents();
  EXPECT_TRUE(openWindowEntries().isEmpty());
  // With all children closed, the exit tool button closes the main window without any message.
  main_->ToolButton4->trigger();
  EXPECT_FALSE(main_->isVisible());
}

TEST_F(MainMenuTest, TheUserManagementIsForAdministratorsAndThePasswordChangeForEveryone) {
  installRecordingWindow("UserForm");
  installRecordingWindow("PasswordChangeForm");
  // Even with every browse right the user management is refused, because that command depends on
  // the administrator flag.
  grantAllBrowse();
  responder().answer("您没有在程序\"人员管理\"中的权限", qz::mrOk);
  main_->USERMENU->trigger();
  EXPECT_TRUE(made_.isEmpty());

  // With no rights left at all, the password window still opens, which shows that its command
  // looks none up.
  run("DELETE FROM SYS_RIGHT_TABLE");
  main_->CHANGEPASSWORDMENU->trigger();
  ASSERT_EQ(made_.size(), 1);
  EXPECT_EQ(main_->FormVariable("PasswordChangeForm"), made_.first());

  IsSystemAdmin = true;
  main_->USERMENU->trigger();
  ASSERT_EQ(made_.size(), 2);
  // The entries follow the order of opening, not the order of the system menu.
  EXPECT_EQ(openWindowEntries(), (QStringList{"用户口令修改", "用户管理"}));
}

TEST_F(MainMenuTest, TheDetailQueriesLookTheirRightsUpUnderTheCurrentDetailTitle) {
  // The stored program name is the detail title followed by the suffix, here 卷内文件查询管理 for group 1,
  // program 3.
  ASSERT_TRUE(SaveProgramName("卷内文件", 1, 3, "查询管理"));
  ASSERT_TRUE(SaveProgramName("卷内文件", 1, 5, "电子文档查询"));
  // The titles follow at the next start.
  main_.reset();
  createAndShow();
  EXPECT_EQ(main_->N1->text(), QString("卷内文件查询管理"));
  EXPECT_EQ(main_->N32->text(), QString("卷内文件电子文档查询"));
  responder().answer("您没有在程序\"卷内文件查询管理\"中的权限", qz::mrOk);
  main_->N1->trigger();
  responder().answer("您没有在程序\"卷内文件电子文档查询\"中的权限", qz::mrOk);
  main_->N32->trigger();

  // The query command takes the detail title as it stands now.
  DetailKindName = "案卷";
  responder().answer("档案管理程序找不到", qz::mrOk);
  responder().answer("您没有在程序\"案卷查询管理\"中的权限", qz::mrOk);
  main_->N1->trigger();
  // The composed title is also left in the global DetailQueryTitle.
  EXPECT_EQ(DetailQueryTitle, QString("案卷查询管理"));
}

TEST_F(MainMenuTest, MaintenanceCommandsRefuseWithoutTheirRightOrWhileAWindowIsOpen) {
  // Without rights, not an administrator.
  responder().answer("您没有在程序\"数据备份管理\"中的权限", qz::mrOk);
  main_->N5->trigger();
  responder().answer("只有系统管理员才能有恢复数据库的权限", qz::mrOk);
  main_->N22->trigger();
  responder().answer("您没有在程序\"过时数据删除\"中的权限", qz::mrOk);
  main_->N7->trigger();
  responder().answer("您没有在程序\"数据修复\"中的权限", qz::mrOk);
  main_->N26->trigger();
  responder().answer("只有系统管理员才能有设置修改编号方式的权限", qz::mrOk);
  main_->N28->trigger();
  responder().verifyAllUsed();

  // While a window is open. The numbering settings name the administrator rule first.
  openChild();
  // The user still has no right here, yet the message is about the open window: these two commands
  // check for open windows before they check the right.
  responder().answer("请先关闭其它的窗口", qz::mrOk);
  main_->N7->trigger();
  responder().answer("请先关闭其它的窗口", qz::mrOk);
  main_->N26->trigger();
  // This command checks in the other order, so a user who is not an administrator never hears
  // about the open window.
  responder().answer("只有系统管理员才能有设置修改编号方式的权限", qz::mrOk);
  main_->N28->trigger();
  responder().verifyAllUsed();

  // Rights and the administrator flag are now in place, which leaves the open window as the only
  // ground for refusal in the loop below.
  grantBrowse(2, 1);
  grantBrowse(2, 2);
  IsSystemAdmin = true;
  for (QAction *item : {main_->N5, main_->N22, main_->N7, main_->N26, main_->N28}) {
    responder().answer("请先关闭其它的窗口", qz::mrOk);
    item->trigger();
    responder().verifyAllUsed();
  }
}

TEST_F(MainMenuTest, MaintenanceWindowsOpenModallyWhenNothingElseIsOpen) {
  IsSystemAdmin = true;
  // Program 2 of the system group is the right the deletion command needs to get past its check.
  grantBrowse(2, 2);
  QString shown;
  // The handler stands where the modal loop would run: it records which dialog was about to open
  // and cancels it, so no maintenance work is started.
  responder().onDialog([&](QDialog &dialog) {
    shown = dialog.metaObject()->className();
    EXPECT_EQ(dialog.parentWidget(), main_.get());
    return int(qz::mrCancel);
  });
  main_->N26->trigger();
  EXPECT_EQ(shown, QString("TDataRebuildForm"));
  // The deletion window belongs to the application, not to the main window.
  responder().onDialog([&](QDialog &dialog) {
    shown = dialog.metaObject()->className();
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString("数据删除选择窗口"));
    return int(qz::mrCancel);
  });
  main_->N7->trigger();
  EXPECT_EQ(shown, QString("TDeleteDataForm"));
  IsSystemAdmin = true;
  responder().onDialog([&](QDialog &dialog) {
    shown = dialog.metaObject()->className();
    EXPECT_EQ(dialog.parentWidget(), main_.get());
    return int(qz::mrCancel);
  });
  main_->N28->trigger();
  EXPECT_EQ(shown, QString("TSetAutoIDForm"));
}

TEST_F(MainMenuTest, TheUserManagementOpensForAnAdministrator) {
  IsSystemAdmin = true;
  main_->USERMENU->trigger();
  processEvents();
  // No recording window is installed in this test, so the variable must hold the program's own
  // user window.
  QWidget *users = main_->FormVariable("UserForm");
  ASSERT_TRUE(users);
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
  EXPECT_STREQ(users->metaObject()->className(), "TUserForm");
  EXPECT_TRUE(users->isVisible());
  EXPECT_EQ(openWindowEntries(), QStringList{"用户管理"});
  users->close();
  processEvents();
  EXPECT_TRUE(openWindowEntries().isEmpty());
}

TEST_F(MainMenuTest, TheCompanyRecordAndThePasswordChangeOpenAsFunctionWindows) {
  // Only the company record needs a right; the password command further down runs without one.
  grantBrowse(1, 8);
  main_->N16->trigger();
  processEvents();
  QWidget *company = main_->FormVariable("CompanyForm");
  ASSERT_TRUE(company);
  EXPECT_STREQ(company->metaObject()->className(), "TCompanyForm");
  EXPECT_TRUE(company->isVisible());
  main_->CHANGEPASSWORDMENU->trigger();
  processEvents();
  QWidget *password = main_->FormVariable("PasswordChangeForm");
  ASSERT_TRUE(password);
  EXPECT_STREQ(password->metaObject()->className(), "TPasswordChangeForm");
  EXPECT_EQ(openWindowEntries(), (QStringList{"单位名称录入编辑", "用户口令修改"}));
  // Maintenance waits until they are closed.
  IsSystemAdmin = true;
  responder().answer("请先关闭其它的窗口", qz::mrOk);
  main_->N26->trigger();
  company->close();
  password->close();
  processEvents();
  EXPECT_TRUE(openWindowEntries().isEmpty());
  // Closing the window must also empty its variable, otherwise the form would keep a pointer to a
  // deleted window.
  EXPECT_FALSE(main_->FormVariable("CompanyForm"));
}

TEST_F(MainMenuTest, ToolButtonsClickTheirItemsAndShortcutsSayWhenTheirItemIsLocked) {
  // Each tool button and picture runs its menu item's command (here: its refusal).
  const QList<std::pair<QAction *, QString>> buttons = {
      {main_->ToolButton2, "档案资料录入编辑管理"},
      {main_->ToolButton5, "档案明细资料查询管理"},
      {main_->ToolButton1, "档案借阅记录查询管理"},
      {main_->ToolButton3, "数据备份管理"},
  };
  for (const auto &[button, program] : buttons) {
    // No rights are granted in this test, so every command ends in a refusal. The program named in
    // it tells which menu item the button ran.
    responder().answer(NoRightMessage(program), qz::mrOk);
    button->trigger();
    responder().verifyAllUsed();
  }
  const QList<std::pair<QLabel *, QString>> pictures = {
      {main_->Image17, "档案类别资料录入编辑"},    {main_->Image13, "档案资料录入编辑管理"},
      {main_->Image22, "档案明细资料查询管理"},    {main_->Image2, "档案电子文档查询管理"},
      {main_->Image3, "档案明细资料电子文档查询"}, {main_->Image20, "档案借阅记录查询管理"},
      {main_->Image8, "EXCEL资料导入管理"},
  };
  for (const auto &[picture, program] : pictures) {
    responder().answer(NoRightMessage(program), qz::mrOk);
    // The pictures react to a double click, not to a single one.
    QTest::mouseDClick(picture, Qt::LeftButton);
    responder().verifyAllUsed();
  }

  // A window that locks the main menu (the archive browser) disables the items tagged 100
  // and 300: its tool button then does nothing, its picture says why.
  EnableMainMenuByTag(main_->ToolBar1, main_->MainMenu, false, MainMenuLockCount,
                      MainMenuLockCount2, false);
  EXPECT_FALSE(main_->N13->isEnabled());
  EXPECT_FALSE(main_->N28->isEnabled());
  // No answer is queued: a disabled action must not run its command, so no message may appear.
  main_->ToolButton2->trigger();
  responder().answer("请先关闭打开的其它窗口", qz::mrOk);
  QTest::mouseDClick(main_->Image13, Qt::LeftButton);
  // The document queries still open.
  responder().answer(NoRightMessage("档案电子文档查询管理"), qz::mrOk);
  QTest::mouseDClick(main_->Image2, Qt::LeftButton);
  EnableMainMenuByTag(main_->ToolBar1, main_->MainMenu, true, MainMenuLockCount, MainMenuLockCount2,
                      false);
  EXPECT_TRUE(main_->N13->isEnabled());
}

TEST_F(MainMenuTest, HelpOpensTheHelpFileAndAboutShowsTheAboutWindow) {
  QStringList opened;
  // The handler replaces the desktop's own opening, so the test sees the target and starts no
  // outside program.
  qz::desktop::setOpenHandler([&](const QString &target) {
    opened << target;
    return true;
  });
  // An empty name is treated like a missing help file: a message appears and nothing is handed to
  // the desktop.
  HelpFileName.clear();
  responder().answer("没有找到帮助文件", qz::mrOk);
  main_->F11->trigger();
  EXPECT_TRUE(opened.isEmpty());

  // The file is really created, because the command offers it to the desktop only when it can be
  // found.
  HelpFileName = tempPath() + "/help.html";
  QFile help(HelpFileName);
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.write("<html></html>");
  help.close();
  main_->F11->trigger();
  EXPECT_EQ(opened, QStringList{HelpFileName});
  // No program takes the page: the user is told so, and where the page is.
  qz::desktop::setOpenHandler([](const QString &) { return false; });
  responder().answer("没有可以打开帮助文件的程序，帮助文件在：" + HelpFileName, qz::mrOk);
  main_->F11->trigger();
  responder().verifyAllUsed();
  qz::desktop::setOpenHandler([&](const QString &target) {
    opened << target;
    return true;
  });

  // Constructing the form also sets the global AboutForm, which the menu command then shows. The
  // address check in the handler proves that it is this object.
  TAboutForm about;
  QString title;
  responder().onDialog([&](QDialog &dialog) {
    EXPECT_EQ(&dialog, &about);
    title = dialog.windowTitle();
    return int(qz::mrOk);
  });
  main_->N2->trigger();
  EXPECT_EQ(title, QString("关于"));
}

TEST_F(MainMenuTest, TheHiddenCommandsSetTheInputMethodAndTheMainColour) {
  responder().onDialog([](QDialog &dialog) {
    // A cast to a reference throws when another dialog arrives, so a wrong window fails the test
    // at this point.
    auto &chooser = dynamic_cast<TSelectImesForm &>(dialog);
    chooser.QZComboBox1->SetItems({"拼音输入法", ""});
    chooser.QZComboBox1->SetItemIndex(0);
    chooser.Button_ok->click();
    // The result comes from the OK button's own handling, so the dialog must accept the choice by
    // itself.
    return chooser.result();
  });
  main_->N10->trigger();
  EXPECT_EQ(CurrentImeName, QString("拼音输入法"));
  EXPECT_EQ(registry("VIDerozuraImes"), QString("拼音输入法"));

  // Cancelled: nothing changes.
  responder().onDialog([](QDialog &) { return int(QDialog::Rejected); });
  // The queued rejection closes the colour dialog. No message is expected and no value may be
  // written.
  main_->N11->trigger();
  EXPECT_TRUE(registry("VIDerozuraColor").isEmpty());

  responder().onDialog([](QDialog &dialog) {
    dynamic_cast<QColorDialog &>(dialog).setCurrentColor(QColor(0x12, 0x34, 0x56));
    return int(QDialog::Accepted);
  });
  // The colour is set even though a picture may cover it, so the user is told about that after
  // choosing.
  responder().answer(
      "如果有主窗口图像，只有在\"改变主窗口图像\"菜单里清除窗口背景图像，才能看到主窗口颜色",
      qz::mrOk);
  main_->N11->trigger();
  EXPECT_EQ(main_->Panel1->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
  // The number has red in the lowest byte and blue in the highest: 0x12, 0x34, 0x56 becomes
  // 0x563412, stored as the decimal text 5649426.
  EXPECT_EQ(registry("VIDerozuraColor"), QString::number(0x563412));
}

TEST_F(MainMenuTest, TheBackgroundPictureIsChosenOrCleared) {
  QImage image(80, 60, QImage::Format_RGB32);
  image.fill(QColor(200, 160, 40));
  const QString file = tempPath() + "/wall.bmp";
  ASSERT_TRUE(image.save(file));
  // Builds a dialog handler for one of the two choices. The option is captured by value because
  // the handler runs later, when the call that made it has returned.
  auto choose = [](int option) {
    return [option](QDialog &dialog) {
      auto &chooser = dynamic_cast<TSelectReportForm &>(dialog);
      EXPECT_EQ(chooser.windowTitle(), QString("操作选择窗口"));
      EXPECT_EQ(chooser.RadioButton1->text(), QString("设置新的窗口背景图像"));
      EXPECT_EQ(chooser.RadioButton2->text(), QString("清除窗口背景图像"));
      (option == 1 ? chooser.RadioButton1 : chooser.RadioButton2)->setChecked(true);
      chooser.Button_ok->click();
      return chooser.result();
    };
  };
  // Two dialogs follow each other in one command, first the choice and then the file, so their
  // handlers are queued in that order.
  responder().onDialog(choose(1));
  responder().onDialog([&](QDialog &dialog) {
    dynamic_cast<QFileDialog &>(dialog).selectFile(file);
    return int(QDialog::Accepted);
  });
  main_->N6->trigger();
  processEvents();
  EXPECT_TRUE(main_->isVisible());
  EXPECT_FALSE(main_->Image1->isHidden());
  // The label holds the picture at its own 80 by 60 pixels, not scaled to the window.
  EXPECT_EQ(main_->Image1->pixmap().size(), QSize(80, 60));
  EXPECT_EQ(registry("VIDerozura"), file);

  // Clearing asks for no file, so a single handler is enough. The picture is hidden and its stored
  // path is gone as well.
  responder().onDialog(choose(2));
  main_->N6->trigger();
  EXPECT_TRUE(main_->Image1->isHidden());
  EXPECT_TRUE(registry("VIDerozura").isEmpty());
}

TEST_F(MainMenuTest, NoCommandRunsWhileABackupOrRestoreLetsEventsThrough) {
  // The signal is emitted directly, so the test covers the form's reaction without running a
  // backup.
  emit main_->Backup->busyChanged(true);
  EXPECT_FALSE(main_->MainMenu->isEnabled());
  EXPECT_FALSE(main_->ToolBar1->isEnabled());
  EXPECT_FALSE(main_->PanelArchives->isEnabled());
  // The end of the work must give back everything the start took away, or the program would stay
  // locked.
  emit main_->Backup->busyChanged(false);
  EXPECT_TRUE(main_->MainMenu->isEnabled());
  EXPECT_TRUE(main_->ToolBar1->isEnabled());
  EXPECT_TRUE(main_->PanelArchives->isEnabled());
}

// Needs neither database nor main form, so it runs without the fixture.
TEST(AboutForm, ShowsThePictureTheTitleAndTheMakersDetails) {
  TAboutForm about;
  EXPECT_EQ(about.windowTitle(), QString("关于"));
  EXPECT_EQ(about.size(), QSize(387, 244));
  // The constructor registers the object in the global that the menu command uses.
  EXPECT_EQ(AboutForm, &about);
  about.show();
  // Saves an image of the shown window under this name; its content is not compared here.
  qz::test::grabToPng(&about, "about_window");
}

}  // namespace

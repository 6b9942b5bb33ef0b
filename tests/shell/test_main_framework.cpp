// The main window's framework: the child registry with its "打开的窗口" menu, the window
// messages in posting order, the close refusal, one running instance, the rights look-ups and
// the background picture value.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <QThread>

#include "library/QZFun.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/SingleInstance.h"
#include "shell/QZChildUnit.h"
#include "shell/QZMainUnit.h"
#include "tests/support/ProgramDbTest.h"

// A function window with its TQZChild attached in the constructor, before anything can show it.
// Qt::Window keeps it top level although it has an owner, which is why TearDown and windowsOf can
// find it through topLevelWidgets().
class TArchiveForm : public QWidget {
  Q_OBJECT

 public:
  explicit TArchiveForm(QWidget *owner) : QWidget(owner, Qt::Window) {
    // A successful close() also schedules the form's deletion, so a test must not use its pointer
    // after closing it and running events.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 400);
    QZChild = new TQZChild(this);
    QZChild->Attach();
  }
  TQZChild *QZChild;
};

// Its own Q_OBJECT gives it a class name of its own, so windowsOf("TArchiveForm") does not count
// it, while inherits("TArchiveForm") still holds and TearDown deletes it too.
class TUsersTestForm : public TArchiveForm {
  Q_OBJECT

 public:
  using TArchiveForm::TArchiveForm;
};

namespace {

using qz::test::ProgramDbTest;

// Runs one TQZMain on a bare QMainWindow with a small menu bar, so the framework is tested without
// the program's real main form.
class MainFrameworkTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    main_ = std::make_unique<QMainWindow>();
    // The last caption is a single blank. It is the text OpenWindowsItem() shows until the first
    // child window is registered.
    for (const char *caption : {"系统管理", "档案管理", "查询统计", " "})
      main_->menuBar()->addMenu(QString::fromUtf8(caption));
    main_->resize(1024, 700);
    // QZMain is a raw pointer tied to the window; it must not be used once main_ has been reset.
    QZMain = new TQZMain(main_.get());
    QZMain->DataBaseName = "QZVeltrumDataBase";
    QZMain->MainMenu = main_->menuBar();
    QZMain->IsHidePanel = false;
    QZMain->HideToolBar = false;
    qz::app::setMainForm(main_.get());
    // The database name, menu and switches are set and the main form is announced before Start, so
    // the framework starts fully configured.
    QZMain->Start();
    main_->show();
  }
  void TearDown() override {
    // topLevelWidgets() returns a list by value, so deleting windows inside the loop does not
    // disturb the walk. Windows a test left open go before the main window does.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->inherits("TArchiveForm")) delete w;
    main_.reset();
    ProgramDbTest::TearDown();
  }

  // The menu command that opens a function window, as the main menu runs it.
  template <class Form>
  QWidget *open(const QString &formName, const QString &caption) {
    // A name that is already registered only activates its window. The null result tells the
    // caller that no new form was made.
    if (QZMain->ActivateIfOpen(formName)) return nullptr;
    auto *form = new Form(main_.get());
    form->QZChild->NotTopShow = true;
    QWidget *handle = form->QZChild->ShowChild(ChildFormTop);
    // The stored command calls open again with the same name, so choosing the menu entry of an
    // open window ends in ActivateIfOpen above and not in a second form.
    QZMain->AddChild(
        formName, handle, [this, formName, caption] { open<Form>(formName, caption); }, caption);
    return form;
  }
  // Gives an empty list both when there is no item or submenu and when the submenu has no entries.
  QStringList menuEntries() const {
    QStringList out;
    if (QAction *item = QZMain->OpenWindowsItem(); item && item->menu())
      for (QAction *a : item->menu()->actions()) out << a->text();
    return out;
  }
  // Compares the exact class name, so derived forms are left out. A minimised window still counts,
  // because minimising does not set the hidden state.
  int windowsOf(const char *className) const {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->metaObject()->className() == QByteArray(className) &&
          !w->testAttribute(Qt::WA_WState_Hidden))
        ++n;
    return n;
  }

  std::unique_ptr<QMainWindow> main_;
  TQZMain *QZMain = nullptr;
};

TEST_F(MainFrameworkTest, OneWindowPerFormNameAndTheMenuFollowsOpeningAndClosing) {
  QAction *item = QZMain->OpenWindowsItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text(), QString(" "));

  QWidget *archive = open<TArchiveForm>("ArchiveForm", "档案资料录入编辑管理");
  ASSERT_TRUE(archive);
  EXPECT_EQ(item->text(), QString("打开的窗口"));
  EXPECT_TRUE(item->isVisible());
  // The same command again brings the open window to the front instead.
  archive->showMinimized();
  // Null shows that the open window was reused; the next check shows that it was also restored
  // from its minimised state.
  EXPECT_EQ(open<TArchiveForm>("ArchiveForm", "档案资料录入编辑管理"), nullptr);
  EXPECT_FALSE(archive->isMinimized());
  EXPECT_EQ(windowsOf("TArchiveForm"), 1);
  EXPECT_EQ(menuEntries(), QStringList{"档案资料录入编辑管理"});

  QWidget *users = open<TUsersTestForm>("UsersTestForm", "用户资料和权限");
  ASSERT_TRUE(users);
  EXPECT_EQ(menuEntries(), (QStringList{"档案资料录入编辑管理", "用户资料和权限"}));
  // The registry and the menu run in opposite directions: the menu lists the oldest window first,
  // Children() the newest.
  ASSERT_EQ(QZMain->Children().size(), 2);
  EXPECT_EQ(QZMain->Children().first()->FormName, QString("UsersTestForm"));  // newest first

  // The menu entry runs the command that opened the window: no second window.
  item->menu()->actions().first()->trigger();
  EXPECT_EQ(windowsOf("TArchiveForm"), 1);

  archive->close();
  // The framework learns of the closing through messages, so events must run before the menu is
  // compared.
  processEvents();
  EXPECT_EQ(menuEntries(), QStringList{"用户资料和权限"});
  EXPECT_TRUE(item->isVisible());
  users->close();
  processEvents();
  EXPECT_TRUE(menuEntries().isEmpty());
  EXPECT_FALSE(item->isVisible());
  // After the last child has gone the text is empty, not the blank it had at the start.
  EXPECT_TRUE(item->text().isEmpty());
  EXPECT_TRUE(QZMain->Children().isEmpty());
}

TEST_F(MainFrameworkTest, TheShownMessagePostedBeforeRegistrationIsHandledAfterIt) {
  auto *form = new TArchiveForm(main_.get());
  // ShowChild runs before AddChild, so the message it posts is already waiting when the node is
  // created. Handling it immediately would find no node for the handle.
  QWidget *handle = form->QZChild->ShowChild(ChildFormTop);
  ASSERT_EQ(handle, form);
  QZMain->AddChild("ArchiveForm", handle, {}, "档案");
  TChildForm *node = QZMain->ChildByHandle(handle);
  ASSERT_TRUE(node);
  node->Visible = false;  // only the posted message can make it visible again
  processEvents();
  EXPECT_TRUE(node->Visible);

  form->showMinimized();
  processEvents();
  // Minimised counts as not visible, and with this the only child, AnyChildVisible is false as
  // well.
  EXPECT_FALSE(QZMain->ChildByHandle(handle)->Visible);
  EXPECT_FALSE(QZMain->AnyChildVisible());
  form->showNormal();
  processEvents();
  EXPECT_TRUE(QZMain->ChildByHandle(handle)->Visible);
  // Four state changes pile up before any event is run. The node must end with the last one,
  // minimised, whatever the earlier ones said.
  form->showMaximized();
  form->showMinimized();
  form->showNormal();
  form->showMinimized();
  processEvents();
  EXPECT_FALSE(QZMain->ChildByHandle(handle)->Visible);
}

TEST_F(MainFrameworkTest, ClosingTheMainWindowWithAChildOpenIsRefused) {
  QWidget *archive = open<TArchiveForm>("ArchiveForm", "档案资料录入编辑管理");
  processEvents();
  // The answer is queued before close(), because the refusal message appears inside that call.
  responder().answer("请先关闭打开的全部子程序后,才能退出系统", qz::mrOk);
  EXPECT_FALSE(main_->close());
  EXPECT_TRUE(main_->isVisible());
  EXPECT_FALSE(qz::app::terminated());

  archive->close();
  processEvents();
  EXPECT_TRUE(main_->close());
  EXPECT_TRUE(qz::app::terminated());  // closing the main window ends the program
}

TEST_F(MainFrameworkTest, AnyOpenChildRefusesTheCloseNotOnlyTheNewest) {
  QWidget *archive = open<TArchiveForm>("ArchiveForm", "档案");
  QWidget *users = open<TUsersTestForm>("UsersTestForm", "用户");
  processEvents();
  // Deleting the form directly skips the normal closing, so its node stays first in the list. The
  // refusal then has to come from the older archive window behind it.
  delete users;  // the newest node is stale now
  responder().answer("请先关闭打开的全部子程序后,才能退出系统", qz::mrOk);
  EXPECT_FALSE(main_->close());
  archive->close();
  processEvents();
}

TEST_F(MainFrameworkTest, AVanishedWindowIsDroppedByTheNextActivateAndOpensAnew) {
  QWidget *archive = open<TArchiveForm>("ArchiveForm", "档案");
  processEvents();
  delete archive;  // gone without its close message
  // Zero means nothing was activated. The same call removes the dead node and updates the menu, so
  // the name is free for the next open.
  EXPECT_EQ(QZMain->ActivateIfOpen("ArchiveForm"), 0);
  EXPECT_TRUE(QZMain->Children().isEmpty());
  EXPECT_FALSE(QZMain->OpenWindowsItem()->isVisible());
  QWidget *again = open<TArchiveForm>("ArchiveForm", "档案");
  ASSERT_TRUE(again);
  EXPECT_EQ(menuEntries(), QStringList{"档案"});
  again->close();
}

TEST_F(MainFrameworkTest, ASecondFrameworkOnTheSameWindowIsRefused) {
  try {
    TQZMain second(main_.get());
    // Reached only if the constructor returns. When it throws, no second object exists and the
    // fixture's framework is left as it was.
    FAIL() << "no error";
  } catch (const EInvalidOperation &e) {
    EXPECT_EQ(e.Message, QString("TQZMain"));
  }
}

// Two instances in one process: the framework started first holds the name.
TEST_F(MainFrameworkTest, ASecondInstanceSaysSoBringsTheFirstToTheFrontAndEnds) {
  // Minimised first, so that being brought to the front can be seen as a change of state.
  main_->showMinimized();
  ASSERT_TRUE(main_->isMinimized());
  QMainWindow secondWindow;
  TQZMain second(&secondWindow);
  responder().answer("程序已经运行", qz::mrOk);
  EXPECT_FALSE(second.SingleInstanceCheck(QGuiApplication::applicationDisplayName()));
  EXPECT_TRUE(qz::app::terminated());
  QElapsedTimer timer;
  timer.start();
  // Both instances share this thread, so events must be run here for the first one to receive the
  // request. The wait ends at the restore or after 3 seconds.
  while (main_->isMinimized() && timer.elapsed() < 3000) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_FALSE(main_->isMinimized());

  // Once the first instance has gone, the name is free again.
  qz::app::resetTerminated();
  // This destroys the fixture's framework too, so QZMain dangles from here on; the reset in
  // TearDown then finds an empty pointer and does nothing.
  main_.reset();
  QMainWindow third;
  TQZMain after(&third);
  EXPECT_TRUE(after.SingleInstanceCheck(QGuiApplication::applicationDisplayName()));
}

TEST_F(MainFrameworkTest, ALeftOverServerNameDoesNotStopTheProgram) {
  // A title of its own keeps this check apart from the name the fixture's framework already holds.
  const QString title = "rerizaraz-stale";
  QFile stale(qz::SingleInstance::serverPath("QZ" + title));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  // What stays behind is a plain file at the server's path with nobody listening, which must not
  // be taken for a running instance.
  stale.close();
  QMainWindow window;
  TQZMain framework(&window);
  EXPECT_TRUE(framework.SingleInstanceCheck(title));
  EXPECT_FALSE(qz::app::terminated());
}

class RightsTest : public MainFrameworkTest {
 protected:
  void SetUp() override {
    MainFrameworkTest::SetUp();
    // No column list is given, so the values follow the table's order: user, group 1, program 2,
    // then the seven rights from Add to Currency.
    exec(
        "INSERT INTO SYS_RIGHT_TABLE VALUES ('A01', 1, 2, '是', '否', '是', '是', '否', '是', "
        "'否')");
    // B02 has a row with every right refused, which is a different case from C03, who has no row
    // at all.
    exec(
        "INSERT INTO SYS_RIGHT_TABLE VALUES ('B02', 1, 2, '否', '否', '否', '否', '否', '否', "
        "'否')");
  }
};

TEST_F(RightsTest, TheSevenRightsComeFromTheUsersRowAndAMissingRowGivesNone) {
  TRightData rights;
  QZMain->GetUserRights("档案管理", "档案资料录入编辑管理", rights, "A01");
  EXPECT_TRUE(rights.Add);
  EXPECT_FALSE(rights.Edit);
  EXPECT_TRUE(rights.Delete);
  EXPECT_TRUE(rights.Browse);
  EXPECT_FALSE(rights.Print);
  EXPECT_TRUE(rights.Verify);
  EXPECT_FALSE(rights.Currency);
  EXPECT_TRUE(QZMain->HasBrowseRight("档案管理", "档案资料录入编辑管理", "A01"));
  EXPECT_FALSE(QZMain->HasBrowseRight("档案管理", "档案资料录入编辑管理", "B02"));
  EXPECT_FALSE(QZMain->HasBrowseRight("档案管理", "档案资料录入编辑管理", "C03"));
  // rights still holds A01's values here, so the false results show that a missing row clears the
  // record.
  QZMain->GetUserRights("档案管理", "档案资料录入编辑管理", rights, "C03");
  EXPECT_FALSE(rights.Add || rights.Browse || rights.Delete);
}

TEST_F(RightsTest, AMissingGroupOrProgramIsNamedAndGivesNoRight) {
  responder().answer("仓库管理程序组找不到", qz::mrOk);
  EXPECT_FALSE(QZMain->HasBrowseRight("仓库管理", "档案资料录入编辑管理", "A01"));
  // The program is looked for within its group only.
  responder().answer("系统管理程序找不到", qz::mrOk);
  // The program exists in group 档案管理 but not in this one. The message names the group that was
  // searched, not the program.
  EXPECT_FALSE(QZMain->HasBrowseRight("系统管理", "档案资料录入编辑管理", "A01"));
  TRightData rights;
  // Add is set beforehand to show that a failed look-up also clears what the caller passed in.
  rights.Add = true;
  responder().answer("档案管理程序找不到", qz::mrOk);
  QZMain->GetUserRights("档案管理", "没有的程序", rights, "A01");
  EXPECT_FALSE(rights.Add);
}

TEST_F(RightsTest, QuotesInNamesAndIdsStayInsideTheirLiterals) {
  // The administrator may rename the detail programs to any title.
  exec(
      "UPDATE SYS_PROGRAM_TABLE SET PROGRAM_NAME = '档案''明细查询' WHERE COMPOSE_ID = 1 AND "
      "PROGRAM_ID = 2");
  EXPECT_TRUE(QZMain->HasBrowseRight("档案管理", "档案'明细查询", "A01"));
  // Put into the SQL unescaped, this id would make the condition true for every row, and A01's
  // browse right would be returned.
  EXPECT_FALSE(QZMain->HasBrowseRight("档案管理", "档案'明细查询", "x' OR '1'='1"));
  responder().answer("档案' OR '1'='1程序组找不到", qz::mrOk);
  EXPECT_FALSE(QZMain->HasBrowseRight("档案' OR '1'='1", "档案'明细查询", "A01"));
}

TEST_F(RightsTest, TheCompanionReadsAndWritesSingleRights) {
  auto *form = new TArchiveForm(main_.get());
  TQZChild &child = *form->QZChild;
  child.DataBaseName = "QZVeltrumDataBase";
  QString value;
  // The arguments are user, group, result, right index and program. Indexes count from 0 in column
  // order, so 0 is Add and 4 is Print.
  child.ReadRight("A01", "1", value, 0, "2");
  EXPECT_EQ(value, QString("是"));
  child.ReadRight("A01", "1", value, 2, "2");  // the column spelled "DElETE_RIGHT"
  EXPECT_EQ(value, QString("是"));
  child.ReadRight("A01", "1", value, 4, "2");
  EXPECT_EQ(value, QString("否"));
  child.ReadRight("C03", "1", value, 0, "2");
  EXPECT_EQ(value, QString("否"));
  // A group that is not a plain number finds no row and reads as 否.
  child.ReadRight("A01", "1 OR 1=1", value, 0, "2");
  EXPECT_EQ(value, QString("否"));

  child.WriteRight("A01", "1", "是", 1, "2");  // updates the row
  child.ReadRight("A01", "1", value, 1, "2");
  EXPECT_EQ(value, QString("是"));
  // D'4 has no row yet, so one is inserted for group 2, program 1 with right 3 set; the later read
  // of right 0 shows that the others start as 否.
  child.WriteRight("D'4", "2", "是", 3, "1");  // adds one
  child.ReadRight("D'4", "2", value, 3, "1");
  EXPECT_EQ(value, QString("是"));
  child.ReadRight("D'4", "2", value, 0, "1");
  EXPECT_EQ(value, QString("否"));
  EXPECT_EQ(GetSqlValue("QZVeltrumDataBase",
                        "SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'D''4'"),
            QString("1"));

  TRightData rights;
  child.GetRights("档案管理", "档案资料录入编辑管理", rights, "A01");
  // Edit was 否 in the inserted row and is true now only because of the WriteRight call above.
  EXPECT_TRUE(rights.Add && rights.Edit && rights.Browse);
  delete form;
}

TEST_F(MainFrameworkTest, TheBackgroundPictureValueNamesOnlyAFileThatExists) {
  // ImageFile is the name of the value under the program's registry key, not a path.
  QZMain->ImageFile = "VIDerozura";
  const QString picture = tempPath() + "/back.jpg";
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("jpeg");
  file.close();

  responder().onDialog([&](QDialog &dialog) {
    static_cast<QFileDialog &>(dialog).selectFile(picture);
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(QZMain->ChooseBackgroundImage(), picture);
  EXPECT_EQ(QZMain->ReadBackgroundImage(), picture);
  {
    // The block ends this QSettings object before the framework touches the same file again.
    QSettings registry(qz::paths::registryFile(), QSettings::IniFormat);
    EXPECT_EQ(registry.value("SOFTWARE/ZADEZERIRI/VIDerozura").toString(), picture);
  }
  // Only the picture goes; the test leaves the stored value alone, and reading must still give an
  // empty path.
  QFile::remove(picture);
  EXPECT_EQ(QZMain->ReadBackgroundImage(), QString());

  responder().onDialog([&](QDialog &dialog) {
    static_cast<QFileDialog &>(dialog).selectFile(tempPath() + "/missing.bmp");
    return int(QDialog::Accepted);
  });
  responder().answer("图像文件不存在", qz::mrOk);
  EXPECT_EQ(QZMain->ChooseBackgroundImage(), QString());
  // A cancelled dialog gives the same empty result as a missing file, but without a message.
  responder().onDialog([](QDialog &) { return int(QDialog::Rejected); });
  EXPECT_EQ(QZMain->ChooseBackgroundImage(), QString());

  QZMain->ClearBackgroundImage();
  QSettings registry(qz::paths::registryFile(), QSettings::IniFormat);
  EXPECT_FALSE(registry.contains("SOFTWARE/ZADEZERIRI/VIDerozura"));

  QZMain->ImageFile.clear();
  EXPECT_EQ(QZMain->ReadBackgroundImage(), QString());
}

TEST_F(MainFrameworkTest, ARegistryThatCannotBeOpenedIsReported) {
  QZMain->ImageFile = "VIDerozura";
  // The file has to go first, since mkpath cannot create a folder where a file of that name
  // exists.
  QFile::remove(qz::paths::registryFile());
  ASSERT_TRUE(QDir().mkpath(qz::paths::registryFile()));  // a folder where the file should be
  responder().answer("ZADEZERIRI键打开或建立错误", qz::mrOk);
  EXPECT_EQ(QZMain->ReadBackgroundImage(), QString());
}

}  // namespace

#include "test_main_framework.moc"

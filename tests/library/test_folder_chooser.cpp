// The folder chooser: the list follows the folders, the up button selects the parent, OK needs
// a folder, the answer has one trailing separator, and the window keeps its folder.
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "library/OpenDirDialogUnit.h"
#include "library/OpenDirFormUnit.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

class FolderChooserTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    root_ = tempPath() + "/备份";
    ASSERT_TRUE(QDir().mkpath(root_ + "/二月"));
    ASSERT_TRUE(QDir().mkpath(root_ + "/一月"));
    savedCwd_ = QDir::currentPath();
    QDir::setCurrent(root_);
  }
  void TearDown() override {
    QDir::setCurrent(savedCwd_);
    SessionTest::TearDown();
  }
  int rowOf(TDirectoryListBox *list, const QString &path) {
    for (int i = 0; i < list->count(); ++i)
      if (list->GetItemPath(i) == path) return i;
    return -1;
  }
  QString root_;
  QString savedCwd_;
};

TEST_F(FolderChooserTest, ChoosesAFolderAndKeepsItBetweenCalls) {
  TOpenDirDialog dialog;
  dialog.DialogType = Save;
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TDirOpenForm &>(d);
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QString("选择要存放的目录"));
    // On show the edit holds the folder the list stands in.
    EXPECT_EQ(form.Edit1->text(), root_);
    EXPECT_FALSE(form.Edit1->isReadOnly());
    EXPECT_EQ(form.Edit1->focusPolicy(), Qt::ClickFocus) << "outside the tab order";
    // Sub-folders follow the current folder; a double click opens one.
    TDirectoryListBox *list = form.DirectoryListBox1;
    const int sub = rowOf(list, root_ + "/一月");
    EXPECT_GT(sub, rowOf(list, root_));
    if (sub < 0) return 0;
    const QPoint at = list->visualItemRect(list->item(sub)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form.Edit1->text(), root_ + "/一月") << "a click selects";
    EXPECT_EQ(list->Directory(), root_) << "a click does not open";
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(list->Directory(), root_ + "/一月");
    EXPECT_EQ(form.Edit1->text(), root_ + "/一月");
    qz::test::grabToPng(&d, "folder_chooser");
    form.button_ok->click();
    return d.result();
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetDirectory(), root_ + "/一月/");

  // A second run opens where the first one ended; the up button selects the parent's entry and
  // never goes above the root; "取消" answers false and the folder last shown stays.
  dialog.DialogType = Open;
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TDirOpenForm &>(d);
    d.show();
    EXPECT_EQ(d.windowTitle(), QString("选择要保存的目录"));
    EXPECT_EQ(form.Edit1->text(), root_ + "/一月");
    form.SpeedButton1->click();
    EXPECT_EQ(form.Edit1->text(), root_);
    for (int i = 0; i < 40; ++i) form.SpeedButton1->click();
    EXPECT_EQ(form.DirectoryListBox1->currentRow(), 0);
    EXPECT_EQ(form.Edit1->text(), QString("/"));
    form.button_close->click();
    return d.result();
  });
  EXPECT_FALSE(dialog.Execute());
  // The root comes back with a single separator.
  EXPECT_EQ(dialog.GetDirectory(), QString("/"));

  // Closing by the title bar is no OK either.
  responder().onDialog([&](QDialog &d) {
    d.show();
    d.close();
    return d.result();
  });
  EXPECT_FALSE(dialog.Execute());
}

// The box shows the chosen folder and is the chooser's answer: a folder typed into it is the one
// chosen when it exists, whatever the list highlights; one that does not exist is refused.
TEST_F(FolderChooserTest, AFolderTypedIntoTheBoxIsTheOneChosenWhenItExists) {
  const QString elsewhere = tempPath() + "/别处";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  TOpenDirDialog dialog;
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TDirOpenForm &>(d);
    d.show();
    form.Edit1->setFocus();
    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1,
                     tempPath());  // typed; the Chinese part as an input method gives it
    form.Edit1->insert("/没有这个目录");
    responder().answer(
        "目录不存在：" + tempPath() + "/没有这个目录，请输入或选择一个已经存在的目录", qz::mrOk);
    form.button_ok->click();
    EXPECT_TRUE(d.isVisible()) << "a folder that does not exist closed the window";
    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, tempPath());
    form.Edit1->insert("/别处/");
    EXPECT_EQ(form.DirectoryListBox1->Directory(), root_) << "the list stays where it was";
    form.button_ok->click();
    return d.result();
  });
  ASSERT_TRUE(dialog.Execute());
  responder().verifyAllUsed();
  EXPECT_EQ(dialog.GetDirectory(), elsewhere + "/");

  // A relative name is a folder below the one the list shows.
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TDirOpenForm &>(d);
    d.show();
    form.DirectoryListBox1->SetDirectory(root_);
    form.Edit1->setText("二月");
    form.button_ok->click();
    return d.result();
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetDirectory(), root_ + "/二月/");
}

TEST_F(FolderChooserTest, OkWithoutAFolderIsRefused) {
  TOpenDirDialog dialog;
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TDirOpenForm &>(d);
    responder().answer("必须选择一个目录", qz::mrOk);
    d.show();
    form.DirectoryListBox1->setCurrentRow(-1);
    form.Edit1->setText("   ");
    form.button_ok->click();
    EXPECT_TRUE(d.isVisible()) << "the window closed without a folder";
    form.Edit1->setText(" " + root_ + " ");
    form.button_ok->click();
    return d.result();
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetDirectory(), root_ + "/");
}

}  // namespace

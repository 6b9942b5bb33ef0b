// The registry values: kept in the registry file, read back by a fresh reader as after a
// restart; numbers only when whole; an unusable key is reported. The backup-folder functions.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>

#include "library/OpenDirFormUnit.h"
#include "library/QZChoiceFun.h"
#include "platform/core/AppPaths.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

TEST_F(SessionTest, RegistryValuesSurviveARestart) {
  StoreRegistryString("VIDerozuraImes", "中文 (简体) - 拼音");
  WriteRegistryString("VIDerozuraColor", "15858430");
  WriteRegistryString("VIDerozuraData", tempPath() + "/备份, 二月/");
  WriteRegistryString("VIDerozura", "C:\\图片\\背景.jpg");
  WriteRegistryString("VIDerozuraColor", "8421504");  // overwritten, one value

  // What a program started later sees: only the file is shared.
  const QString file = qz::paths::registryFile();
  ASSERT_TRUE(QFile::exists(file));
  QSettings fresh(file, QSettings::IniFormat);
  EXPECT_EQ(fresh.value("SOFTWARE/ZADEZERIRI/VIDerozuraColor").toString(), QString("8421504"));
  EXPECT_EQ(ReadRegistryString("VIDerozuraImes"), QString("中文 (简体) - 拼音"));
  EXPECT_EQ(ReadRegistryString("VIDerozuraData"), tempPath() + "/备份, 二月/");
  EXPECT_EQ(ReadRegistryString("VIDerozura"), QString("C:\\图片\\背景.jpg"));
  EXPECT_EQ(ReadRegistryString("VIDerozuraNone"), QString());
}

TEST_F(SessionTest, RegistryNumbersAreWholeNumbersOnly) {
  const struct {
    const char *stored;
    const char *read;
  } cases[] = {{"15858430", "15858430"}, {"-5", "-5"}, {"12a", ""}, {"1.5", ""}, {"", ""},
               {"99999999999", ""}};
  for (const auto &c : cases) {
    WriteRegistryString("VIDerozuraColor", c.stored);
    EXPECT_EQ(ReadRegistryNumber("VIDerozuraColor"), QString(c.read)) << c.stored;
  }
  EXPECT_EQ(ReadRegistryNumber("VIDerozuraMissing"), QString());
}

TEST_F(SessionTest, AnUnusableKeyIsReportedAndReadsEmpty) {
  ASSERT_TRUE(QDir().mkpath(qz::paths::registryFile()));  // a folder where the file should be
  responder().answer("注册表打开错误", qz::mrOk);
  WriteRegistryString("VIDerozuraColor", "1");
  responder().answer("注册表打开错误", qz::mrOk);
  EXPECT_EQ(ReadRegistryString("VIDerozuraColor"), QString());
  EXPECT_EQ(responder().messages().last().title, QString("提示信息"));
  EXPECT_EQ(responder().messages().last().icon, qz::MessageIcon::Warning);
  responder().answer("数据备份保存位置读取错误", qz::mrOk);
  EXPECT_EQ(GetBackupFolder("VIDerozuraData", true), QString());
}

class BackupFolderTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    backup_ = tempPath() + "/备份";
    ASSERT_TRUE(QDir().mkpath(backup_));
  }
  // The next folder dialog chooses `folder` (or is cancelled when empty).
  void chooseInDialog(const QString &folder) {
    responder().onDialog([folder](QDialog &d) {
      auto &form = static_cast<TDirOpenForm &>(d);
      if (folder.isEmpty()) return int(qz::mrCancel);
      d.show();
      form.DirectoryListBox1->SetDirectory(folder);
      form.button_ok->click();
      return d.result();
    });
  }
  QString backup_;
};

TEST_F(BackupFolderTest, GetBackupFolderAsksOrChooses) {
  // Nothing stored, without asking: told to choose, the choice is stored.
  responder().answer("必须选择数据备份保存位置", qz::mrOk);
  chooseInDialog(backup_);
  EXPECT_EQ(GetBackupFolder("VIDerozuraData", false), backup_ + "/");
  EXPECT_EQ(ReadRegistryString("VIDerozuraData"), backup_ + "/");

  // Stored, asking: Yes keeps it.
  responder().answer("是否备份文件保存到:\n" + backup_ + "/ ?", qz::mrYes);
  EXPECT_EQ(GetBackupFolder("VIDerozuraData", true), backup_ + "/");
  // No lets the user choose again; cancelling answers ''.
  responder().answer(qz::mrNo);
  chooseInDialog("");
  EXPECT_EQ(GetBackupFolder("VIDerozuraData", true), QString());

  // A stored folder that no longer exists comes back unchanged, without a word.
  WriteRegistryString("VIDerozuraData", tempPath() + "/gone/");
  EXPECT_EQ(GetBackupFolder("VIDerozuraData", false), tempPath() + "/gone/");
  EXPECT_EQ(responder().messages().size(), 3);
}

TEST_F(BackupFolderTest, CheckBackupFolderTakesTheFolderOfThePath) {
  // The folder before the last separator.
  EXPECT_EQ(CheckBackupFolder("VIDerozuraData", backup_ + "/x", false), backup_ + "/");
  EXPECT_EQ(CheckBackupFolder("VIDerozuraData", backup_ + "/", false), backup_ + "/");

  const QString missing = tempPath() + "/无此目录";
  responder().answer(
      "指定保存数据备份文件的路径是:" + missing + "\n此路径不存在,不能保存数据备份文件", qz::mrOk);
  EXPECT_EQ(CheckBackupFolder("VIDerozuraData", missing + "/x", false), QString());

  const QString offer = "指定保存数据备份文件的路径是:" + missing +
                        "\n此路径不存在,是否选择新的保存数据备份文件的路径 ?";
  const QString none = "没有指定新的保存数据备份文件的路径\n不能备份数据";
  responder().answer(offer, qz::mrNo);
  responder().answer(none, qz::mrOk);
  EXPECT_EQ(CheckBackupFolder("VIDerozuraData", missing + "/x", true), QString());

  responder().answer(offer, qz::mrYes);
  chooseInDialog("");
  responder().answer(none, qz::mrOk);
  EXPECT_EQ(CheckBackupFolder("VIDerozuraData", missing + "/x", true), QString());

  // A new folder chosen: stored and answered with one separator.
  responder().answer(offer, qz::mrYes);
  chooseInDialog(backup_);
  EXPECT_EQ(CheckBackupFolder("VIDerozuraData", missing + "/x", true), backup_ + "/");
  EXPECT_EQ(ReadRegistryString("VIDerozuraData"), backup_ + "/");
}

}  // namespace

// The start-up clean-up of table files, and the folder copy and delete.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "library/QZFun.h"
#include "platform/core/AppPaths.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

// Checks on real files how table files are cleaned up and how folders are copied and deleted.
// writeFile builds a starting tree, creating parent folders as needed; then DeleteTableFiles,
// CopyFolder or DeleteFolder runs on it, and readFile and namesIn read the disk back. The clean-up
// tests share a prepared installation folder, while the copy and delete tests build their own
// trees under tempPath(). Since the ASSERT in writeFile ends only writeFile, a failed write shows
// up again in the later comparisons.
void writeFile(const QString &path, const QByteArray &content = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Folders and hidden entries are listed too, so an expected list has to name everything in the
// folder, not only the files a test wrote.
QStringList namesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class DeleteTableFilesTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    install = qz::paths::installDir();
    // The names mix letter case with near misses: another extension, .db in the middle of a name,
    // and the backup table in two spellings, which need a file system that distinguishes case.
    for (const char *name : {"A.DB", "b.mb", "A.PX", "sys_back_table.db", "SYS_BACK_TABLE.DB",
                             "C.Db", "notes.txt", "qzveltrumdatabase.sqlite", "archive.db.bak"})
      writeFile(install + "/" + name);
    // A folder whose name ends like a table file; the clean-up must pass over it.
    QDir().mkpath(install + "/folder.db");
  }
  QString install;
};

TEST_F(DeleteTableFilesTest, DeletesTableFilesButSparesTheBackupTableAndTheDatabase) {
  DeleteTableFiles(install);
  // A.DB, b.mb and C.Db are gone, so the extension matches in any case. archive.db.bak stays
  // because only the end of the name counts.
  EXPECT_EQ(namesIn(install),
            QStringList({"A.PX", "SYS_BACK_TABLE.DB", "archive.db.bak", "data", "folder.db",
                         "notes.txt", "qzveltrumdatabase.sqlite", "sys_back_table.db"}));
}

TEST_F(DeleteTableFilesTest, TrailingSeparatorsAndDotsNameTheSameFolder) {
  DeleteTableFiles(install + "/");
  EXPECT_FALSE(QFile::exists(install + "/A.DB"));
  // The first call already removed this file; without a new one the second path would have nothing
  // to prove.
  writeFile(install + "/A.DB");
  DeleteTableFiles(install + "//data/..//");
  EXPECT_FALSE(QFile::exists(install + "/A.DB"));
  EXPECT_TRUE(QFile::exists(install + "/SYS_BACK_TABLE.DB"));
}

TEST_F(DeleteTableFilesTest, ActsOnlyInsideTheInstallationFolder) {
  // A data directory whose alias points elsewhere makes its parent the folder handed over:
  // table files there belong to somebody else.
  const QString elsewhere = tempPath() + "/home";
  writeFile(elsewhere + "/photos.db");
  writeFile(elsewhere + "/mail.MB");
  DeleteTableFiles(elsewhere);
  DeleteTableFiles(elsewhere + "/");
  // This path starts with the installation folder and then climbs out of it, so comparing the
  // beginning of the text is not enough to keep the rule.
  DeleteTableFiles(install + "/../../home");
  EXPECT_EQ(namesIn(elsewhere), QStringList({"mail.MB", "photos.db"}));

  // A link inside the installation folder that leads out of it does not open the way either.
  ASSERT_TRUE(QFile::link(elsewhere, install + "/linked"));
  DeleteTableFiles(install + "/linked");
  EXPECT_EQ(namesIn(elsewhere), QStringList({"mail.MB", "photos.db"}));

  // Below the installation folder the clean-up works.
  writeFile(install + "/data/stray.DB");
  DeleteTableFiles(install + "/data");
  EXPECT_FALSE(QFile::exists(install + "/data/stray.DB"));
}

TEST_F(DeleteTableFilesTest, AMissingFolderChangesNothingAndRaisesNothing) {
  // A folder that does not exist counts as nothing to do, not as an error.
  EXPECT_NO_THROW(DeleteTableFiles(install + "/no-such-folder"));
  EXPECT_NO_THROW(DeleteTableFiles(""));
  EXPECT_TRUE(QFile::exists(install + "/A.DB"));
}

class FolderCopyTest : public SessionTest {};

TEST_F(FolderCopyTest, CopiesATreeWithChineseNames) {
  const QString source = tempPath() + "/电子文件";
  writeFile(source + "/档案一.jpg", "图片");
  writeFile(source + "/子目录/借阅记录.txt", "借阅");
  writeFile(source + "/子目录/更深/空格 名字.doc", "深");
  // The hidden file and the empty folder below are what a plain listing of files would leave
  // behind.
  writeFile(source + "/.hidden", "h");
  QDir().mkpath(source + "/空目录");
  // A date far in the past, so that a copy stamped with the current time cannot pass for one that
  // kept the original's.
  const QDateTime old = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
  {
    // setFileTime needs an open file, and the inner block closes it again before the copy reads
    // it.
    QFile f(source + "/档案一.jpg");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  }

  const QString target = tempPath() + "/备份/2024年/电子文件";
  // Neither 备份 nor 2024年 exists yet, so the copy has to create the target's parent folders as
  // well.
  ASSERT_TRUE(CopyFolder(source, target));
  EXPECT_EQ(readFile(target + "/档案一.jpg"), QByteArray("图片"));
  EXPECT_EQ(readFile(target + "/子目录/借阅记录.txt"), QByteArray("借阅"));
  EXPECT_EQ(readFile(target + "/子目录/更深/空格 名字.doc"), QByteArray("深"));
  EXPECT_EQ(readFile(target + "/.hidden"), QByteArray("h"));
  EXPECT_TRUE(QFileInfo(target + "/空目录").isDir());
  EXPECT_EQ(QFileInfo(target + "/档案一.jpg").lastModified(), old);
  // the source is untouched
  EXPECT_EQ(readFile(source + "/档案一.jpg"), QByteArray("图片"));
}

TEST_F(FolderCopyTest, IntoAnExistingFolderReplacesFilesOfTheSameNameWithoutAsking) {
  const QString source = tempPath() + "/源";
  const QString target = tempPath() + "/目标";
  writeFile(source + "/同名.txt", "new");
  writeFile(source + "/sub/同名.txt", "new sub");
  writeFile(target + "/同名.txt", "old");
  writeFile(target + "/sub/同名.txt", "old sub");
  writeFile(target + "/只在目标.txt", "keep");
  ASSERT_TRUE(CopyFolder(source, target));
  EXPECT_EQ(readFile(target + "/同名.txt"), QByteArray("new"));
  EXPECT_EQ(readFile(target + "/sub/同名.txt"), QByteArray("new sub"));
  // Files found only in the target survive: the copy merges and does not mirror.
  EXPECT_EQ(readFile(target + "/只在目标.txt"), QByteArray("keep"));
  // the contents are merged, not put into a subfolder named like the source
  EXPECT_FALSE(QFileInfo::exists(target + "/源"));
}

TEST_F(FolderCopyTest, RefusesAMissingSourceAndATargetInsideTheSource) {
  const QString source = tempPath() + "/src";
  writeFile(source + "/a.txt");
  EXPECT_FALSE(CopyFolder(tempPath() + "/missing", tempPath() + "/t"));
  // The refusal comes before anything is created, so no empty target folder is left over.
  EXPECT_FALSE(QFileInfo::exists(tempPath() + "/t"));
  EXPECT_FALSE(CopyFolder(source + "/a.txt", tempPath() + "/t"));
  // A target below its own source would make the copy meet its own output while walking the tree.
  EXPECT_FALSE(CopyFolder(source, source + "/inner/copy"));
  EXPECT_FALSE(CopyFolder(source, source));
  EXPECT_FALSE(QFileInfo::exists(source + "/inner"));
}

TEST_F(FolderCopyTest, DeletesAFolderWithEverythingInItButNotWhatALinkLeadsTo) {
  const QString keep = tempPath() + "/keep";
  writeFile(keep + "/precious.txt");
  const QString folder = tempPath() + "/临时文件";
  writeFile(folder + "/a/b/c.txt");
  // A recursive delete that followed this link would empty the keep folder; only the link itself
  // may go.
  ASSERT_TRUE(QFile::link(keep, folder + "/link"));
  EXPECT_TRUE(DeleteFolder(folder));
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFile::exists(keep + "/precious.txt"));
  // A missing folder counts as deleted, so a caller may repeat the call.
  EXPECT_TRUE(DeleteFolder(folder));  // already gone
}

}  // namespace

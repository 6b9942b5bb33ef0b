// The DataFile store: which record ids name a stored file, what removing a file or the whole
// store touches, the title rule, copying in (a first file never replaces anything, a replaced
// file survives a failed copy), copying out, and titles as file names inside a folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "library/DataFileStore.h"
#include "library/QZGlobals.h"
#include "tests/support/QzTest.h"

namespace {

using namespace qz::datafiles;

class DataFileStoreTest : public qz::test::QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    savedRoot_ = DataRootDir;
    DataRootDir = tempPath() + "/install";
    store = DataRootDir + "/DataFile";
    ASSERT_TRUE(QDir().mkpath(store));
  }
  void TearDown() override {
    DataRootDir = savedRoot_;
    QzTest::TearDown();
  }
  static void write(const QString &path, const QByteArray &content = "stored") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  static QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  QStringList storeEntries() const {
    return QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                 QDir::NoDotAndDotDot);
  }

  QString store;

 private:
  QString savedRoot_;
};

TEST_F(DataFileStoreTest, StoredFilesAreNamedOnlyByPlainRecordIdsInsideTheStore) {
  EXPECT_EQ(storeFolder(), store);
  EXPECT_EQ(storeFolder(DataRootDir + "/"), store);
  struct Case {
    QString id;
    bool inStore;
  };
  const QList<Case> cases = {{"A240305120000", true},
                             {"F0000001", true},
                             {"", false},
                             {".", false},
                             {"..", false},
                             {"../victim", false},
                             {"a/b", false},
                             {"..\\victim", false},
                             {QString("A1") + QChar(0) + "x", false}};
  for (const Case &c : cases) {
    const QString path = storedFilePath(c.id);
    if (c.inStore) {
      EXPECT_EQ(path, store + "/" + c.id) << c.id.toStdString();
    } else {
      EXPECT_TRUE(path.isEmpty()) << c.id.toStdString();
    }
  }
}

TEST_F(DataFileStoreTest, RemovingTouchesOnlyTheStore) {
  write(store + "/A1");
  write(DataRootDir + "/victim");
  EXPECT_TRUE(removeStoredFile("A1"));
  EXPECT_FALSE(QFileInfo::exists(store + "/A1"));
  // A file that is already gone counts as removed; an id that climbs out removes nothing.
  EXPECT_TRUE(removeStoredFile("A1"));
  EXPECT_FALSE(removeStoredFile("../victim"));
  EXPECT_TRUE(QFileInfo::exists(DataRootDir + "/victim"));

  write(store + "/A2");
  ASSERT_TRUE(QDir().mkpath(store + "/inner"));
  write(store + "/inner/A3");
  EXPECT_TRUE(removeStore());
  EXPECT_FALSE(QFileInfo::exists(store));
  EXPECT_TRUE(QFileInfo::exists(DataRootDir + "/victim"));
}

TEST_F(DataFileStoreTest, WithoutAnInstallationFolderThereIsNoStore) {
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(tempPath()));
  ASSERT_TRUE(QDir().mkpath("DataFile"));
  write(tempPath() + "/DataFile/keep");
  for (const QString &root : {QString(), QString("  ")}) {
    DataRootDir = root;
    EXPECT_TRUE(storeFolder().isEmpty());
    EXPECT_TRUE(storedFilePath("keep").isEmpty());
    EXPECT_FALSE(removeStoredFile("keep"));
    EXPECT_FALSE(removeStore());
  }
  QDir::setCurrent(cwd);
  EXPECT_TRUE(QFileInfo::exists(tempPath() + "/DataFile/keep"));
}

TEST_F(DataFileStoreTest, ARowWithATitleHasAStoredFile) {
  EXPECT_TRUE(hasStoredFile("报告.doc"));
  EXPECT_TRUE(hasStoredFile(" "));
  EXPECT_FALSE(hasStoredFile(""));
  EXPECT_FALSE(hasStoredFile(QString()));
  // Present: readable with a time stamp; a link to nowhere or a folder is no stored file, but
  // it still takes the id.
  write(store + "/A1");
  ASSERT_TRUE(QFile::link(tempPath() + "/nowhere", store + "/A2"));
  ASSERT_TRUE(QDir().mkpath(store + "/A3"));
  const struct {
    const char *id;
    bool exists, taken;
  } cases[] = {{"A1", true, true},   {"A2", false, true},     {"A3", false, true},
               {"A4", false, false}, {"../A1", false, false}, {"", false, false}};
  for (const auto &c : cases) {
    EXPECT_EQ(storedFileExists(c.id), c.exists) << c.id;
    EXPECT_EQ(storeEntryExists(c.id), c.taken) << c.id;
  }
}

TEST_F(DataFileStoreTest, AFirstFileNeverReplacesAnythingAndAReplacedFileSurvivesAFailedCopy) {
  const QString source = tempPath() + "/报告.doc";
  write(source, "chosen");
  // A first file of a row.
  EXPECT_TRUE(copyIn(source, "A1", CopyIn::NewFile));
  EXPECT_EQ(read(store + "/A1"), QByteArray("chosen"));
  // Under a taken id nothing is written, whatever stands there.
  write(store + "/A2", "another row's");
  write(tempPath() + "/victim", "victim");
  ASSERT_TRUE(QFile::link(tempPath() + "/victim", store + "/A3"));
  for (const char *taken : {"A1", "A2", "A3"}) EXPECT_FALSE(copyIn(source, taken, CopyIn::NewFile));
  EXPECT_EQ(read(store + "/A2"), QByteArray("another row's"));
  EXPECT_EQ(read(tempPath() + "/victim"), QByteArray("victim"));
  // The row's own file is replaced; a copy that fails leaves it as it was.
  write(tempPath() + "/second.doc", "second");
  EXPECT_TRUE(copyIn(tempPath() + "/second.doc", "A1", CopyIn::ReplaceOwn));
  EXPECT_EQ(read(store + "/A1"), QByteArray("second"));
  EXPECT_FALSE(copyIn(tempPath() + "/vanished.doc", "A1", CopyIn::ReplaceOwn));
  EXPECT_EQ(read(store + "/A1"), QByteArray("second"));
  // Ids that name no stored file take nothing.
  EXPECT_FALSE(copyIn(source, "../x", CopyIn::ReplaceOwn));
  EXPECT_FALSE(QFileInfo::exists(DataRootDir + "/x"));
  EXPECT_EQ(storeEntries(), QStringList({"A1", "A2", "A3"}));
  // The store folder is not made by a copy: the editor makes it, one level deep.
  ASSERT_TRUE(QDir(store).removeRecursively());
  EXPECT_FALSE(copyIn(source, "A5", CopyIn::NewFile));
  EXPECT_FALSE(QFileInfo::exists(store));
  EXPECT_TRUE(makeStoreFolder());
  EXPECT_TRUE(makeStoreFolder());
  EXPECT_TRUE(copyIn(source, "A5", CopyIn::NewFile));
  DataRootDir = tempPath() + "/no-install";
  EXPECT_FALSE(makeStoreFolder());
  EXPECT_FALSE(QFileInfo::exists(DataRootDir));
}

TEST_F(DataFileStoreTest, ATitleIsOnlyEverAFileNameInsideTheChosenFolder) {
  const QString folder = tempPath() + "/export/";
  const struct {
    QString title;
    QString name;
  } cases[] = {{"报告.doc", "报告.doc"},
               {"../../x.txt", "x.txt"},
               {"a/b.doc", "b.doc"},
               {"C:\\docs\\c.doc", "c.doc"},
               {"..", ""},
               {".", ""},
               {"dir/", ""},
               {"", ""},
               {" ", ""}};
  for (const auto &c : cases) {
    EXPECT_EQ(plainFileName(c.title), c.name) << c.title.toStdString();
    const QString path = pathInFolder(folder, c.title);
    if (c.name.isEmpty())
      EXPECT_TRUE(path.isEmpty()) << c.title.toStdString();
    else
      EXPECT_EQ(path, tempPath() + "/export/" + c.name) << c.title.toStdString();
  }
  EXPECT_TRUE(pathInFolder("", "x.doc").isEmpty());
}

TEST_F(DataFileStoreTest, CopiesOutGoToThePathAndReplaceAFileOrALinkThere) {
  write(store + "/A1", "stored");
  const QString out = tempPath() + "/out";
  ASSERT_TRUE(QDir().mkpath(out));
  EXPECT_TRUE(copyOut("A1", out + "/报告.doc"));
  EXPECT_EQ(read(out + "/报告.doc"), QByteArray("stored"));
  write(out + "/报告.doc", "older export");
  EXPECT_TRUE(copyOut("A1", out + "/报告.doc"));
  EXPECT_EQ(read(out + "/报告.doc"), QByteArray("stored"));
  write(tempPath() + "/victim", "victim");
  ASSERT_TRUE(QFile::link(tempPath() + "/victim", out + "/planted.doc"));
  EXPECT_TRUE(copyOut("A1", out + "/planted.doc"));
  EXPECT_FALSE(QFileInfo(out + "/planted.doc").isSymLink());
  EXPECT_EQ(read(tempPath() + "/victim"), QByteArray("victim"));
  EXPECT_FALSE(copyOut("A9", out + "/missing.doc"));
  EXPECT_FALSE(copyOut("../victim", out + "/climbed.doc"));
  EXPECT_FALSE(QFileInfo::exists(out + "/missing.doc"));
  EXPECT_FALSE(QFileInfo::exists(out + "/climbed.doc"));

  // The copies for opening go to the user's own folder under the temporary folder.
  const QString savedTemp = TempDir;
  TempDir = tempPath() + "/shared-tmp/";
  const QString opening = openingFolder();
  TempDir = savedTemp;
  EXPECT_EQ(QFileInfo(opening).absolutePath(), tempPath() + "/shared-tmp");
  EXPECT_EQ(QFile::permissions(opening) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                           QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

}  // namespace

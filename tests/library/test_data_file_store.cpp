// The DataFile store: which record ids name a stored file, and what removing a file or the
// whole store touches.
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
  static void write(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("stored");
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

}  // namespace

// One file copied under a name: through a new file beside the target, so that a failed copy
// leaves what stood under the name, a link under the name is replaced and never written
// through, and without replacing nothing that stands there is touched.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/core/FileOperations.h"
#include "tests/support/core/FolderTest.h"

namespace {

class FileCopy : public qz::test::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    folder = QDir(tempPath()).filePath("to");
    ASSERT_TRUE(QDir().mkpath(folder));
    source = QDir(tempPath()).filePath("source.doc");
    write(source, "new content");
    victim = QDir(tempPath()).filePath("victim");
    write(victim, "victim");
  }
  static void write(const QString &path, const QByteArray &content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  static QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  // Everything in the target folder, hidden files too: no half copy may be left behind.
  QStringList entries() const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
  }
  QString target() const { return QDir(folder).filePath("A240615093000"); }

  QString folder, source, victim;
};

TEST_F(FileCopy, WhatStandsUnderTheNameDecidesWhetherTheCopyIsMade) {
  enum Standing { Nothing, File, LinkToVictim, LinkToNowhere, Folder };
  const struct {
    const char *what;
    Standing standing;
    bool replace;
    bool copied;
  } cases[] = {
      {"a new name", Nothing, false, true},
      {"a new name, replacing", Nothing, true, true},
      {"a file, not replaced", File, false, false},
      {"a file, replaced", File, true, true},
      {"a link, not replaced", LinkToVictim, false, false},
      {"a link, replaced by the file itself", LinkToVictim, true, true},
      {"a link to nowhere, not replaced", LinkToNowhere, false, false},
      {"a folder", Folder, false, false},
      {"a folder, replacing", Folder, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    write(victim, "victim");
    const QString nowhere = QDir(tempPath()).filePath("nowhere");
    switch (c.standing) {
      case Nothing:
        break;
      case File:
        write(target(), "earlier");
        break;
      case LinkToVictim:
        ASSERT_TRUE(QFile::link(victim, target()));
        break;
      case LinkToNowhere:
        ASSERT_TRUE(QFile::link(nowhere, target()));
        break;
      case Folder:
        ASSERT_TRUE(QDir().mkpath(target()));
        break;
    }
    EXPECT_EQ(qz::files::copyFileAs(source, target(), c.replace), c.copied);
    EXPECT_EQ(entries(), QStringList({"A240615093000"}));
    EXPECT_EQ(read(victim), QByteArray("victim")) << "never written through a link";
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    const QFileInfo result(target());
    if (c.copied) {
      EXPECT_FALSE(result.isSymLink());
      EXPECT_EQ(read(target()), QByteArray("new content"));
    } else if (c.standing == File) {
      EXPECT_EQ(read(target()), QByteArray("earlier"));
    } else if (c.standing == LinkToVictim || c.standing == LinkToNowhere) {
      EXPECT_TRUE(result.isSymLink());
    } else if (c.standing == Folder) {
      EXPECT_TRUE(result.isDir());
    }
  }
}

TEST_F(FileCopy, AFailedCopyLeavesTheEarlierFile) {
  write(target(), "earlier");
  // No source, or a folder for one.
  for (const QString &bad : {QDir(tempPath()).filePath("missing"), folder, QString()}) {
    EXPECT_FALSE(qz::files::copyFileAs(bad, target(), true)) << bad.toStdString();
    EXPECT_EQ(read(target()), QByteArray("earlier"));
    EXPECT_EQ(entries(), QStringList({"A240615093000"}));
  }
  // No folder to write into.
  EXPECT_FALSE(qz::files::copyFileAs(source, QDir(tempPath()).filePath("none/x"), true));
  EXPECT_FALSE(QFileInfo::exists(QDir(tempPath()).filePath("none")));
  // A folder nothing new can be made in: the earlier file stays as it was.
  if (::geteuid() != 0) {
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(qz::files::copyFileAs(source, target(), true));
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(read(target()), QByteArray("earlier"));
    EXPECT_EQ(entries(), QStringList({"A240615093000"}));
  }
}

}  // namespace

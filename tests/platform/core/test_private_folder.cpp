// The program's own folder of the current user inside a shared folder: made with owner-only
// permissions, the same folder again, made again when gone, a folder of the user's own that was
// open to others closed, and nothing written through what another user planted under its name.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/core/PrivateFolder.h"
#include "tests/support/core/FolderTest.h"

namespace {

class PrivateFolder : public qz::test::FolderTest {
 protected:
  QString shared() const { return QDir(tempPath()).filePath("tmp"); }
  QString expected() const {
    return QDir(shared()).filePath(QStringLiteral("rerizaraz-%1").arg(quint64(::geteuid())));
  }
  static mode_t modeOf(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return status.st_mode & 07777;
  }
};

TEST_F(PrivateFolder, MadeForTheUserOnlyAndMadeAgainWhenGone) {
  const QString folder = qz::files::privateFolder(shared());
  ASSERT_EQ(folder, expected());
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(modeOf(folder), mode_t(0700));

  QFile file(QDir(folder).filePath("kept.xlsx"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(qz::files::privateFolder(shared()), folder);
  EXPECT_TRUE(file.exists()) << "what the folder holds stays";

  ASSERT_TRUE(QDir(folder).removeRecursively());
  EXPECT_EQ(qz::files::privateFolder(shared()), folder);
  EXPECT_EQ(modeOf(folder), mode_t(0700));

  // The user's own folder that others could enter or write into is closed to them.
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
  EXPECT_EQ(qz::files::privateFolder(shared()), folder);
  EXPECT_EQ(modeOf(folder), mode_t(0700));

  EXPECT_TRUE(qz::files::privateFolder(QString()).isEmpty());
}

TEST_F(PrivateFolder, NothingPlantedUnderItsNameIsUsed) {
  const QString elsewhere = QDir(tempPath()).filePath("elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  struct Case {
    const char *what;
    std::function<bool(const QString &name)> plant;
    bool needsRoot;
  } const cases[] = {
      {"a link to a folder", [&](const QString &name) { return QFile::link(elsewhere, name); },
       false},
      {"a dangling link",
       [&](const QString &name) { return QFile::link(elsewhere + "/none", name); }, false},
      {"a file",
       [](const QString &name) {
         QFile f(name);
         return f.open(QIODevice::WriteOnly);
       },
       false},
      // Only the superuser can give a folder to another user.
      {"another user's folder",
       [](const QString &name) {
         const QByteArray path = QFile::encodeName(name);
         return ::mkdir(path.constData(), 0777) == 0 &&
                ::chown(path.constData(), 65534, 65534) == 0;
       },
       true},
  };
  for (const Case &c : cases) {
    if (c.needsRoot && ::geteuid() != 0) {
      std::printf("# %s: not tried, the test does not run as the superuser\n", c.what);
      continue;
    }
    QDir(shared()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(shared()));
    ASSERT_TRUE(c.plant(expected())) << c.what;
    const mode_t before = modeOf(expected());
    EXPECT_TRUE(qz::files::privateFolder(shared()).isEmpty()) << c.what;
    EXPECT_EQ(modeOf(expected()), before) << c.what << ": left as it was";
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << c.what;
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/none")) << c.what;
  }
}

}  // namespace

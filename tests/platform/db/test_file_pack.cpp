// The pack through a copy that takes the file's place: it leaves the bytes a pack in place
// leaves, keeps other writers out until the copy is in place, and whatever step fails, or
// wherever the program ends, the database file is whole: the old one or the packed one.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/db/FilePack.h"
#include "platform/db/TableUtility.h"
#include "tests/platform/db/DbTest.h"

namespace {

using qz::test::DbTest;
using namespace qz::db;

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class FilePackTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Archives with long notes, most of them deleted again: pages for a pack to give back.
    db().StartTransaction();
    auto insert = db().Prepare(
        "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_NAME, TEXT_NOTE) VALUES "
        "(:ID, :NAME, :NOTE)");
    for (int i = 0; i < 2000; ++i) {
      insert->reset();
      insert->bind("ID", QString("A%1").arg(i, 12, 10, QChar('0')));
      insert->bind("NAME", QStringLiteral("档案名称%1").arg(i));
      insert->bind("NOTE", QString(100, QChar(0x6863 + i % 50)));
      insert->step();
    }
    insert.reset();
    db().Commit();
    db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID > 'A000000000150'");
    kept_ = rows("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID");
    closeDb();
    withFreePages_ = readAll(file());

    // What a pack in place makes of the same file.
    const QString elsewhere = tempPath() + "/in place";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    writeAll(elsewhere + "/" + QFileInfo(file()).fileName(), withFreePages_);
    {
      TDatabase copy;
      copy.DatabaseName = "InPlace";
      copy.Directory = elsewhere;
      packDatabase(copy);
    }
    packed_ = readAll(elsewhere + "/" + QFileInfo(file()).fileName());
    ASSERT_LT(packed_.size(), withFreePages_.size() / 2);
  }
  void TearDown() override {
    FilePack::setStepHook({});
    DbTest::TearDown();
  }

  QString file() const { return dataDir() + "/qzveltrumdatabase.sqlite"; }

  // The file is a sound database of the program holding the rows that were kept.
  void expectWhole() {
    closeDb();
    const TableCheck check = checkDatabaseFile(file());
    EXPECT_TRUE(check.ok) << check.problems.join("\n").toStdString();
    EXPECT_EQ(rows("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID"), kept_);
    closeDb();
  }

  QList<QVariantList> kept_;
  QByteArray withFreePages_, packed_;
};

TEST_F(FilePackTest, TheCopyTakesTheFilesPlaceWithTheBytesOfAPackInPlace) {
  EXPECT_TRUE(FilePack(file(), true).finish());
  EXPECT_EQ(readAll(file()), packed_);
  EXPECT_FALSE(QFileInfo::exists(FilePack::copyFolder(file())));
  expectWhole();

  // Nothing more to give back: the file keeps its bytes, unless a full pack is asked for.
  EXPECT_FALSE(FilePack(file(), true).finish());
  EXPECT_EQ(readAll(file()), packed_);
  EXPECT_TRUE(FilePack(file(), false).finish());
  EXPECT_EQ(readAll(file()).size(), packed_.size());
  EXPECT_EQ(scalar("PRAGMA freelist_count").toInt(), 0);
  expectWhole();

  // No file, nothing to pack; none is made.
  const QString none = tempPath() + "/none.sqlite";
  EXPECT_FALSE(FilePack(none, true).finish());
  EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(FilePackTest, NoOtherConnectionWritesUntilTheCopyIsInPlace) {
  int tried = 0;
  FilePack::setStepHook([&](const char *step) {
    if (std::strcmp(step, "flush") != 0 && std::strcmp(step, "replace") != 0) return;
    ++tried;
    // The backup reads the file meanwhile and closes it, which drops the engine's own locks.
    ::close(::open(QFile::encodeName(file()).constData(), O_RDONLY));
    // Another program meets the system's lock on the engine's shared bytes, where a writer
    // must take its exclusive lock. (First: the engine takes that lock again for a connection
    // of this program that gives up its write.)
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int fd = ::open(QFile::encodeName(file()).constData(), O_RDWR);
      struct flock wanted {};
      wanted.l_type = F_WRLCK;
      wanted.l_whence = SEEK_SET;
      wanted.l_start = 0x40000002;
      wanted.l_len = 510;
      const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &wanted) == 0 && wanted.l_type == F_RDLCK;
      _exit(held ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << step << ", in another program";
    sqlite3 *other = nullptr;
    sqlite3_open(file().toUtf8().constData(), &other);
    EXPECT_EQ(sqlite3_exec(other, "PRAGMA user_version = 7", nullptr, nullptr, nullptr),
              SQLITE_BUSY)
        << step << ", in this program";
    sqlite3_close(other);
  });
  EXPECT_TRUE(FilePack(file(), true).finish());
  EXPECT_EQ(tried, 2);
  EXPECT_EQ(readAll(file()), packed_);
}

TEST_F(FilePackTest, AFailedStepLeavesAWholeFileAndNoCopy) {
  struct Case {
    const char *step;
    bool packed;  // the file is the packed one afterwards
  };
  const Case cases[] = {
      {"open", false}, {"copy", false}, {"flush", false}, {"replace", false}, {"sync folder", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.step);
    writeAll(file(), withFreePages_);
    FilePack::setStepHook([&](const char *step) {
      if (std::strcmp(step, c.step) == 0) throw EWriteError("the disk is full");
    });
    FilePack pack(file(), true);
    pack.start();
    EXPECT_THROW(pack.finish(), EWriteError);
    FilePack::setStepHook({});
    EXPECT_EQ(readAll(file()), c.packed ? packed_ : withFreePages_);
    EXPECT_FALSE(QFileInfo::exists(FilePack::copyFolder(file())));
    expectWhole();
  }

  // A program that ignores the locks writes to the file before the copy takes its place: the
  // copy goes, and the file keeps that program's work.
  writeAll(file(), withFreePages_);
  QByteArray changed;
  FilePack::setStepHook([&](const char *step) {
    if (std::strcmp(step, "replace") != 0) return;
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(24 + 3);
    f.write("\x7f", 1);  // its commit counted
    f.close();
    changed = readAll(file());
  });
  EXPECT_THROW(FilePack(file(), true).finish(), EDatabaseError);
  FilePack::setStepHook({});
  EXPECT_EQ(readAll(file()), changed);
  EXPECT_FALSE(QFileInfo::exists(FilePack::copyFolder(file())));

  // A pack that is asked to stop: the file stays as it was.
  writeAll(file(), withFreePages_);
  {
    FilePack pack(file(), true);
    pack.start();
    pack.cancel();
    EXPECT_THROW(pack.finish(), EAbort);
  }
  EXPECT_EQ(readAll(file()), withFreePages_);
  EXPECT_FALSE(QFileInfo::exists(FilePack::copyFolder(file())));
}

TEST_F(FilePackTest, AProgramEndedAtAnyStepLeavesAWholeFileAndTheNextPackTidiesUp) {
  struct Case {
    const char *step;
    bool packed;
  };
  const Case cases[] = {
      {"open", false}, {"copy", false}, {"flush", false}, {"replace", false}, {"sync folder", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.step);
    writeAll(file(), withFreePages_);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The process ends at the step, as a crash or a power cut would end it: nothing of the
      // pack's own clean-up runs.
      FilePack::setStepHook([&](const char *step) {
        if (std::strcmp(step, c.step) == 0) _exit(3);
      });
      try {
        FilePack(file(), true).finish();
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "ended at the step";
    EXPECT_EQ(readAll(file()), c.packed ? packed_ : withFreePages_);
    expectWhole();

    // The next pack removes what the ended one left beside the file, and packs it.
    EXPECT_EQ(FilePack(file(), true).finish(), !c.packed);
    EXPECT_EQ(readAll(file()), packed_);
    EXPECT_FALSE(QFileInfo::exists(FilePack::copyFolder(file())));
  }
}

}  // namespace

// A backup over several volumes: where each volume ends, how the next is named and entered,
// the reader asking for each volume in turn and putting the files together again.
#include <QDir>

#include "shell/BackupReader.h"
#include "shell/BackupWriter.h"
#include "tests/shell/support/BackupFiles.h"
#include "tests/shell/support/BackupMemory.h"
#include "tests/support/QzTest.h"

namespace {

using namespace qz::backup;
using namespace qz::backup::test;
using qz::test::QzTest;

class BackupVolumesTest : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    source = tempPath() + "/source";
    QDir().mkpath(source);
    big = randomBytes(100'000, 42);
    writeFile(source + "/big.db", big, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10)));
    writeFile(source + "/small.db", "0123456789", QDateTime(QDate(2024, 3, 5), QTime(14, 8, 0)));
    files = {{source + "/big.db", "big.db"}, {source + "/small.db", "small.db"}};
  }

  Outcome write(qint64 maxSize, RecordingHooks &hooks) {
    WriterOptions options;
    options.maxSize = maxSize;
    return writeBackup(files, "/bk/x.bak", options, volumes, hooks, gbkNames());
  }

  QString source;
  QByteArray big;
  QList<SourceFile> files;
  MemoryVolumes volumes;
};

TEST_F(BackupVolumesTest, FullVolumesEndWithAnEntryNamingTheNext) {
  RecordingHooks hooks;
  const Outcome outcome = write(40'000, hooks);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(volumes.created, (QStringList{"/bk/x.bak", "/bk/x.002", "/bk/x.003", "/bk/x.004"}));
  EXPECT_EQ(hooks.disks, (QList<quint16>{2, 3, 4}));

  // No block starts once a volume holds 40000 - 16484 = 23516 bytes. Raw blocks of random data
  // take 4 + 16384 bytes.
  // Volume 1: header 12, entry 4 + 6 + 4, "EC2" 4, two blocks, 0, the volume entry 16.
  const QByteArray &v1 = volumes.files["/bk/x.bak"];
  EXPECT_EQ(v1.size(), 12 + 14 + 4 + 2 * 16388 + 4 + 16);
  EXPECT_EQ(hex(v1.right(20)), hex(le32(0) + le32(12) + "NEXT:DISK002"));
  // Volumes 2 and 3 go on with a segment of the same file: "EC2", two blocks, 0, entry.
  for (const QString &name : {QString("/bk/x.002"), QString("/bk/x.003")}) {
    const QByteArray &v = volumes.files[name];
    EXPECT_EQ(v.size(), 4 + 2 * 16388 + 4 + 16) << name.toStdString();
    EXPECT_EQ(hex(v.left(8)), hex(QByteArray("EC2\0", 4) + le32(-16384)));
  }
  EXPECT_TRUE(volumes.files["/bk/x.003"].endsWith("NEXT:DISK004"));
  // The last volume: the rest of big.db (1696 bytes), then small.db and the end marker.
  const QByteArray &v4 = volumes.files["/bk/x.004"];
  EXPECT_TRUE(v4.startsWith(QByteArray("EC2\0", 4)));
  EXPECT_TRUE(v4.endsWith(le32(0) + le32(0)));
  EXPECT_TRUE(v4.contains("small.db"));
  for (const QString &name : {QString("/bk/x.bak"), QString("/bk/x.002"), QString("/bk/x.003")})
    EXPECT_FALSE(volumes.files[name].endsWith(le32(0) + le32(0))) << "only the last one ends";

  MemoryTargets targets;
  RecordingHooks reading;
  ReaderOptions restore;
  restore.targetFolder = "/t";
  const Outcome read = readBackup("/bk/x.bak", restore, volumes, targets, reading, gbkNames());
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(reading.disks, (QList<quint16>{2, 3, 4}));
  EXPECT_EQ(volumes.opened, volumes.created);
  EXPECT_TRUE(targets.files["/t/big.db"].data == big);
  EXPECT_EQ(targets.files["/t/big.db"].opens, 4) << "created once, then reopened at its end";
  EXPECT_EQ(targets.files["/t/big.db"].stamp, 0x586570E5u);
  EXPECT_EQ(targets.files["/t/small.db"].data, QByteArray("0123456789"));
}

TEST_F(BackupVolumesTest, WithoutALimitThereIsOneVolumeHoweverLarge) {
  RecordingHooks hooks;
  ASSERT_TRUE(write(0, hooks).ok);
  EXPECT_EQ(volumes.created, QStringList{"/bk/x.bak"});
  EXPECT_FALSE(volumes.files["/bk/x.bak"].contains("NEXT:DISK"));
  EXPECT_TRUE(hooks.disks.isEmpty());
}

TEST_F(BackupVolumesTest, ALimitBelowOneBlockStillTakesABlockPerVolume) {
  RecordingHooks hooks;
  ASSERT_TRUE(write(100, hooks).ok);
  // Volume 1 is full at once; every later one takes a single block: big.db's seven, then
  // small.db's entry begins in the eighth and its block goes to the ninth.
  EXPECT_EQ(volumes.created.size(), 9);
  MemoryTargets targets;
  RecordingHooks reading;
  ReaderOptions restore;
  restore.targetFolder = "/t";
  EXPECT_TRUE(readBackup("/bk/x.bak", restore, volumes, targets, reading, gbkNames()).ok);
  EXPECT_TRUE(targets.files["/t/big.db"].data == big);
}

TEST_F(BackupVolumesTest, RefusedDiskEndsWithoutAnError) {
  RecordingHooks refusing;
  refusing.onNeedDisk = [](quint16 n) { return n < 3; };
  const Outcome outcome = write(40'000, refusing);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, NoError);
  EXPECT_EQ(volumes.created, (QStringList{"/bk/x.bak", "/bk/x.002"}));

  RecordingHooks hooks;
  ASSERT_TRUE(write(40'000, hooks).ok);
  MemoryTargets targets;
  ReaderOptions restore;
  restore.targetFolder = "/t";
  const Outcome read = readBackup("/bk/x.bak", restore, volumes, targets, refusing, gbkNames());
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, NoError);
  EXPECT_EQ(targets.files["/t/big.db"].data.size(), 4 * BlockSize) << "two volumes' worth";
}

TEST_F(BackupVolumesTest, ReaderAsksAgainUntilTheVolumeIsThere) {
  RecordingHooks hooks;
  ASSERT_TRUE(write(40'000, hooks).ok);
  const QByteArray second = volumes.files["/bk/x.002"];
  volumes.files.erase("/bk/x.002");
  RecordingHooks reading;
  int asked = 0;
  reading.onNeedDisk = [&](quint16) {
    if (++asked == 3) volumes.files["/bk/x.002"] = second;  // inserted at the third request
    return true;
  };
  MemoryTargets targets;
  ReaderOptions restore;
  restore.targetFolder = "/t";
  EXPECT_TRUE(readBackup("/bk/x.bak", restore, volumes, targets, reading, gbkNames()).ok);
  EXPECT_EQ(reading.disks, (QList<quint16>{2, 2, 2, 3, 4}));
  EXPECT_TRUE(targets.files["/t/big.db"].data == big);
}

TEST_F(BackupVolumesTest, SkippedFileIsReadPastAcrossVolumes) {
  RecordingHooks hooks;
  ASSERT_TRUE(write(40'000, hooks).ok);
  MemoryTargets targets;
  RecordingHooks reading;
  reading.onRestoreFile = [](QString &name, qint32, bool &doRestore) {
    doRestore = !name.endsWith("big.db");
  };
  ReaderOptions restore;
  restore.targetFolder = "/t";
  EXPECT_TRUE(readBackup("/bk/x.bak", restore, volumes, targets, reading, gbkNames()).ok);
  EXPECT_EQ(targets.openedNames, QStringList{"/t/small.db"});
  EXPECT_EQ(reading.disks, (QList<quint16>{2, 3, 4}));
}

}  // namespace

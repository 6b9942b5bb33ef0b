// Packing files and unpacking them again: contents and times come back at every size and
// level, the blocks do not depend on the number of workers, the source list and the file
// list are as stored, and the restore modes choose the right files.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shell/BackupReader.h"
#include "shell/BackupWriter.h"
#include "tests/shell/support/BackupFiles.h"
#include "tests/shell/support/BackupMemory.h"
#include "tests/support/QzTest.h"

namespace {

using namespace qz::backup;
using namespace qz::backup::test;
using qz::test::QzTest;

// Runs the backup writer and reader against each other, on real files in a temporary folder or on
// volumes and targets held in memory. A test writes sources with known bytes and times, lists them
// with listSourceFiles, hands the list to writeBackup and checks the result through readBackup or
// by walking the raw entries. The same volumes object has to serve both halves, because the reader
// finds there what the writer made. Hooks record progress and restore questions and can also steer
// or stop a run, so an Outcome may be not ok while its error is still NoError.
const int allLevels[] = {LevelFastest, LevelNone, LevelDefault, LevelMax};

// Source and target lie side by side below the temporary path, so restored files never mix with
// the files they came from.
class BackupRoundTripTest : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    source = tempPath() + "/source";
    target = tempPath() + "/target";
    QDir().mkpath(source);
    QDir().mkpath(target);
  }

  QString source, target;
};

TEST_F(BackupRoundTripTest, EverySizeAndLevelRestoresIdenticalFilesWithTheirTimes) {
  // The sizes sit on both sides of the 16384-byte block: 16383 is one byte short, 16384 fills it,
  // 16385 needs a second block for one byte, and 3 * 16384 + 1 = 49153 does the same after three
  // full ones. Size 0 covers a file with no bytes to pack.
  const qint64 sizes[] = {0, 1, 16373, 16374, 16383, 16384, 16385, 3 * 16384 + 1, 3'500'000};
  QMap<QString, QByteArray> contents;
  // Filled with 09:15:00 plus 2 * (size % 1000) seconds. Size 16373 gives 373, so 746 seconds and
  // 09:27:26. An odd second would not survive the stamp and would fail the comparison after the
  // restore.
  QMap<QString, QDateTime> times;
  for (qint64 size : sizes) {
    const QString name = QString("file%1.db").arg(size);
    contents[name] = mixedBytes(size, quint32(size) + 7);
    // Even seconds: the stamp keeps two-second steps.
    times[name] = QDateTime(QDate(2023, 11, 2), QTime(9, 15, 0)).addSecs(2 * (size % 1000));
    writeFile(source + "/" + name, contents[name], times[name]);
  }

  for (int level : allLevels) {
    SCOPED_TRACE(level);
    // Each level writes its own backup beside the source folder, not in it. The listing leaves out
    // only the backup named in the call, so an earlier level's backup inside source would be
    // counted as a tenth file.
    const QString backup = tempPath() + "/backup" + QString::number(level + 1);
    const QList<SourceFile> files = listSourceFiles(source, true, backup);
    ASSERT_EQ(files.size(), int(std::size(sizes)));
    WriterOptions options;
    options.level = level;
    FileVolumes volumes;
    RecordingHooks writing;
    const Outcome written = writeBackup(files, backup, options, volumes, writing, gbkNames());
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(written.files, int(std::size(sizes)));
    // Progress has to start at 0, end at 100 and never fall in between; equal neighbours are
    // allowed, since is_sorted accepts them.
    EXPECT_EQ(writing.percents.first(), 0);
    EXPECT_EQ(writing.percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(writing.percents.begin(), writing.percents.end()));

    // Files restored at the previous level must go first, or they could satisfy the comparisons
    // below even if this level restored nothing. The reader therefore also has to make the target
    // folder again.
    QDir(target).removeRecursively();
    FileTargets targets;
    RecordingHooks reading;
    ReaderOptions restore;
    restore.targetFolder = target;
    const Outcome read = readBackup(backup, restore, volumes, targets, reading, gbkNames());
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.error, NoError);
    EXPECT_EQ(read.files, int(std::size(sizes)));
    EXPECT_EQ(reading.percents.last(), 100);
    for (auto it = contents.begin(); it != contents.end(); ++it) {
      const QString restored = target + "/" + it.key();
      // Comparing inside EXPECT_TRUE makes a mismatch print the file name; EXPECT_EQ would try to
      // print up to 3.5 million bytes.
      EXPECT_TRUE(readFile(restored) == it.value()) << it.key().toStdString();
      EXPECT_EQ(QFileInfo(restored).lastModified(), times[it.key()]) << it.key().toStdString();
    }
  }
}

// The sources are written once, before the loops, so both runs of a level pack the same bytes and
// times, and a difference can come only from the thread setting.
TEST_F(BackupRoundTripTest, WorkersDoNotChangeTheBytes) {
  writeFile(source + "/big.db", mixedBytes(2'000'000, 11), QDateTime::currentDateTime());
  writeFile(source + "/small.db", mixedBytes(20'000, 12), QDateTime::currentDateTime());
  for (int level : {LevelFastest, LevelDefault}) {
    QByteArray backups[2];
    int i = 0;
    for (int threads : {1, 0}) {
      MemoryVolumes volumes;
      RecordingHooks hooks;
      WriterOptions options;
      options.level = level;
      options.threads = threads;
      // By the rule worked out in the volume tests, no block starts once a volume holds 300000 -
      // 16484 = 283516 bytes. A packed block of another size could therefore move a break and
      // change the volumes that follow.
      options.maxSize = 300'000;  // volumes too, where the blocks' sizes decide the breaks
      ASSERT_TRUE(
          writeBackup(listSourceFiles(source, true, "b"), "b", options, volumes, hooks, gbkNames())
              .ok);
      // Names go into the comparison along with the data, so a different number or naming of
      // volumes fails too.
      for (const auto &[name, data] : volumes.files) backups[i] += name.toUtf8() + data;
      ++i;
    }
    // One yes or no per level, without printing two whole backups on failure.
    EXPECT_TRUE(backups[0] == backups[1]) << "level " << level;
  }
}

TEST_F(BackupRoundTripTest, FileListComesFirstAndIsNeverRestored) {
  // The seconds are even, so the stamp holds this time exactly. The number expected in the file
  // list below is worked out from it.
  const QDateTime t1(QDate(2024, 3, 5), QTime(14, 7, 10));
  writeFile(source + "/a.db", "12345", t1);
  writeFile(source + "/b.db", QByteArray(20000, 'b'), t1);
  const QList<SourceFile> files = listSourceFiles(source, true, "backup");
  MemoryVolumes volumes;
  RecordingHooks hooks;
  WriterOptions options;
  options.saveFileList = true;
  options.now = QDateTime(QDate(2024, 3, 6), QTime(8, 0));
  ASSERT_TRUE(writeBackup(files, "backup", options, volumes, hooks, gbkNames()).ok);

  qint32 total = 0, count = 0;
  // walkBackup reads the entries straight from the bytes, without the reader, so the list entry
  // shows up here although a restore passes over it.
  const QList<WalkedEntry> entries = walkBackup(volumes.files["backup"], &total, &count);
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].name, QByteArray("FILE:LIST"));
  EXPECT_EQ(entries[0].stamp, toDosDateTime(options.now));
  // Each line is the stored name, a tab, the stamp as a decimal number, "=", the size and CR LF.
  // For 2024-03-05 14:07:10 the date half is 44 * 512 + 3 * 32 + 5 = 22629 and the time half 14 *
  // 2048 + 7 * 32 + 5 = 28901, so the stamp is 22629 * 65536 + 28901 = 1483043045.
  const QByteArray list = gbkNames().encode(files[0].storedName + "\t1483043045=5\r\n" +
                                            files[1].storedName + "\t1483043045=20000\r\n");
  EXPECT_EQ(entries[0].data, list);
  // The two totals treat the list differently: the count covers only the source files, while the
  // byte total includes the list's own length.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(total, 5 + 20000 + list.size());
  EXPECT_EQ(entries[1].name, gbkNames().encode(files[0].storedName));

  MemoryTargets targets;
  ReaderOptions restore;
  restore.targetFolder = "/restore";
  RecordingHooks reading;
  QStringList asked;
  // The handler sees the full target path, before the file is opened. Recording it shows that the
  // list entry is not even offered for restoring, which the opened names alone would not prove.
  reading.onRestoreFile = [&](QString &name, qint32, bool &) { asked << name; };
  const Outcome read = readBackup("backup", restore, volumes, targets, reading, gbkNames());
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(asked, (QStringList{"/restore/a.db", "/restore/b.db"}));
  EXPECT_EQ(targets.openedNames, (QStringList{"/restore/a.db", "/restore/b.db"}));
}

// The second argument of listSourceFiles is true for a whole folder and false for a mask or a
// single path. B.DB is created before a.db and would also sort before it by plain character codes,
// yet the expected order puts a.db first, so sorting ignores case.
TEST_F(BackupRoundTripTest, SourceListTakesFilesMasksAndSubfoldersAsFound) {
  const QDateTime t = QDateTime::currentDateTime();
  QDir().mkpath(source + "/Sub/deeper");
  QDir().mkpath(source + "/other");
  for (const char *name :
       {"B.DB", "a.db", ".hidden.db", "c.txt", "Sub/x.db", "Sub/deeper/y.DB", "other/z.db"})
    writeFile(source + "/" + QString::fromUtf8(name), "x", t);
  QFile::link(source + "/Sub", source + "/other/loop");  // a linked folder is not followed
  // This name matches *.db and the file lies in the listed folder, so it is missing from the
  // results only because it is passed as the backup to leave out.
  const QString backup = source + "/Backup.DB";
  writeFile(backup, "old backup", t);

  // Checks that the stored name is the whole path in lower case, then cuts off the folder and the
  // slash after it, so the expected lists do not depend on the temporary path.
  auto stored = [](const QList<SourceFile> &files, const QString &folder) {
    QStringList out;
    for (const SourceFile &f : files) {
      EXPECT_EQ(f.storedName, asciiLower(f.path));
      out << f.storedName.mid(asciiLower(folder).size() + 1);
    }
    return out;
  };
  // A folder: every file directly in it, hidden ones too, without the backup itself.
  EXPECT_EQ(stored(listSourceFiles(source, true, backup), source),
            (QStringList{".hidden.db", "a.db", "b.db", "c.txt"}));
  // A mask, matched without regard to case.
  EXPECT_EQ(stored(listSourceFiles(source + "/*.db", false, backup), source),
            (QStringList{".hidden.db", "a.db", "b.db"}));
  // " /s": subfolders first, depth first, then the folder's own files.
  EXPECT_EQ(
      stored(listSourceFiles(source + "/*.db /s", false, backup), source),
      (QStringList{"other/z.db", "sub/deeper/y.db", "sub/x.db", ".hidden.db", "a.db", "b.db"}));
  // One path.
  EXPECT_EQ(stored(listSourceFiles(source + "/Sub/x.db", false, backup), source),
            (QStringList{"sub/x.db"}));
}

TEST_F(BackupRoundTripTest, FileGoneBeforeItsTurnIsSkipped) {
  const QDateTime t = QDateTime::currentDateTime();
  writeFile(source + "/a.db", "aaaa", t);
  writeFile(source + "/b.db", "bbbbbb", t);
  const QList<SourceFile> files = listSourceFiles(source, true, "backup");
  // Removed between listing and packing: the list still names two files when the writer reaches
  // the missing one. This is a skip, unlike a source that exists but cannot be opened, which ends
  // with ErrReadFile in the failure test below.
  QFile::remove(source + "/a.db");
  MemoryVolumes volumes;
  RecordingHooks hooks;
  const Outcome outcome = writeBackup(files, "backup", {}, volumes, hooks, gbkNames());
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.error, NoError);
  qint32 total = 0, count = 0;
  const QList<WalkedEntry> entries = walkBackup(volumes.files["backup"], &total, &count);
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].data, QByteArray("bbbbbb"));
  // The byte total follows what was really packed, the 6 bytes of b.db, while the count below
  // keeps the 2 listed files.
  EXPECT_EQ(total, 6);
  EXPECT_EQ(count, 2);  // the list as it was made
}

TEST_F(BackupRoundTripTest, RestoreModesChooseByExistenceAndAge) {
  // The stamp stores the year minus 1980 in its top seven bits. 2050 gives 70, which sets the top
  // bit, while 2040 gives 60 and does not. Compared as signed numbers, 2050 would be negative and
  // count as older than 2040, so the ages must be compared unsigned.
  const QDateTime storedTime(QDate(2050, 1, 1), QTime(12, 0));  // top bit of the stamp set
  writeFile(source + "/f.db", "new", storedTime);
  MemoryVolumes volumes;
  RecordingHooks hooks;
  ASSERT_TRUE(
      writeBackup(listSourceFiles(source, true, "b"), "b", {}, volumes, hooks, gbkNames()).ok);
  const quint32 stamp = toDosDateTime(storedTime);
  const quint32 older = toDosDateTime(QDateTime(QDate(2040, 1, 1), QTime(12, 0)));
  const quint32 newer = toDosDateTime(QDateTime(QDate(2060, 1, 1), QTime(12, 0)));

  enum Target { None, Older, Same, Newer };
  // In the two modes that look at age, an equal stamp is not restored; the backup must be strictly
  // newer. They differ only when the target is missing: Newer restores it, ExistingNewer does not.
  const struct {
    RestoreMode mode;
    Target target;
    bool restored;
  } cases[] = {
      {RestoreMode::All, None, true},
      {RestoreMode::All, Newer, true},
      {RestoreMode::NoOverwrite, None, true},
      {RestoreMode::NoOverwrite, Older, false},
      {RestoreMode::Newer, None, true},
      {RestoreMode::Newer, Older, true},
      {RestoreMode::Newer, Same, false},
      {RestoreMode::Newer, Newer, false},
      {RestoreMode::Existing, None, false},
      {RestoreMode::Existing, Newer, true},
      {RestoreMode::ExistingNewer, None, false},
      {RestoreMode::ExistingNewer, Older, true},
      {RestoreMode::ExistingNewer, Same, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " target " << c.target);
    MemoryTargets targets;
    if (c.target != None) {
      // Taking the reference creates the entry, and that is what makes the target exist for this
      // case.
      auto &existing = targets.files["/t/f.db"];
      existing.data = "old";
      existing.stamp = c.target == Older ? older : c.target == Same ? stamp : newer;
    }
    ReaderOptions restore;
    restore.targetFolder = "/t";
    restore.mode = c.mode;
    const Outcome read = readBackup("b", restore, volumes, targets, hooks, gbkNames());
    EXPECT_TRUE(read.ok);
    // A file passed over by the mode is no failure: the outcome stays ok and only the count drops
    // to 0.
    EXPECT_EQ(read.files, c.restored ? 1 : 0);
    // With no target before and none restored there is nothing to compare; the lookup would add an
    // empty entry, which is neither "new" nor "old".
    if (c.target != None || c.restored) {
      EXPECT_EQ(targets.files["/t/f.db"].data, QByteArray(c.restored ? "new" : "old"));
    }
  }
}

TEST_F(BackupRoundTripTest, RestoreEventMayRenameOrRefuseAndAFolderThatCannotBeMadeSkips) {
  writeFile(source + "/a.db", "aaa", QDateTime::currentDateTime());
  writeFile(source + "/b.db", "bbb", QDateTime::currentDateTime());
  MemoryVolumes volumes;
  RecordingHooks hooks;
  ASSERT_TRUE(
      writeBackup(listSourceFiles(source, true, "b"), "b", {}, volumes, hooks, gbkNames()).ok);

  MemoryTargets targets;
  // The path arrives with the target folder in front and may be replaced outright: the new name is
  // used as given, not placed below /t. The second test sees the changed name, but renamed.db does
  // not end in b.db, so the file is still restored.
  hooks.onRestoreFile = [](QString &name, qint32, bool &doRestore) {
    if (name.endsWith("a.db")) name = "/elsewhere/renamed.db";
    if (name.endsWith("b.db")) doRestore = false;
  };
  ReaderOptions restore;
  restore.targetFolder = "/t/";
  EXPECT_TRUE(readBackup("b", restore, volumes, targets, hooks, gbkNames()).ok);
  EXPECT_EQ(targets.openedNames, QStringList{"/elsewhere/renamed.db"});

  MemoryTargets refusing;
  refusing.refuseFolders = true;
  // Without the handler both files are wanted again, so the folders that cannot be made are the
  // only reason that nothing is opened.
  hooks.onRestoreFile = nullptr;
  const Outcome read = readBackup("b", restore, volumes, refusing, hooks, gbkNames());
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.files, 0);
  EXPECT_TRUE(refusing.openedNames.isEmpty());
}

TEST_F(BackupRoundTripTest, ProgressHandlerThatStopsEndsBothOperationsWithoutAnError) {
  writeFile(source + "/a.db", mixedBytes(100'000, 3), QDateTime::currentDateTime());
  const QList<SourceFile> files = listSourceFiles(source, true, "b");
  MemoryVolumes volumes;
  RecordingHooks stopping;
  // Returning false stops the run. Calls without a file name are let through, so the stop comes at
  // the first report that names a file.
  stopping.onProgress = [](const QString &name, int) { return name.isEmpty(); };
  const Outcome stopped = writeBackup(files, "b", {}, volumes, stopping, gbkNames());
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.error, NoError);
  // The eight zero bytes close a complete backup; a stopped one must not look finished.
  EXPECT_FALSE(volumes.files["b"].endsWith(le32(0) + le32(0))) << "no end marker";

  // The stopped run left no complete backup, so a whole one is written under the same name before
  // the reader is stopped in turn.
  RecordingHooks plain;
  ASSERT_TRUE(writeBackup(files, "b", {}, volumes, plain, gbkNames()).ok);
  MemoryTargets targets;
  ReaderOptions restore;
  restore.targetFolder = "/t";
  const Outcome read = readBackup("b", restore, volumes, targets, stopping, gbkNames());
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, NoError);
  // 100000 bytes make seven blocks. The first has already reached the target when progress is
  // reported, so stopping there leaves exactly one.
  EXPECT_EQ(targets.files["/t/a.db"].data.size(), BlockSize) << "one block, then it stopped";
  EXPECT_EQ(targets.files["/t/a.db"].finishes, 1) << "the file is still closed with its time";
}

// Writing fails: the output refuses bytes, a source cannot be opened or read.
TEST_F(BackupRoundTripTest, WriterFailuresEndWithTheirErrorCodes) {
  writeFile(source + "/a.db", mixedBytes(50'000, 5), QDateTime::currentDateTime());
  const QList<SourceFile> files = listSourceFiles(source, true, "b");

  class FailingVolumes : public MemoryVolumes {
   public:
    qint64 limit = -1;  // -1: cannot even be created
    // The device is opened before it is handed over, as the writer expects to write at once. A
    // null result stands for a volume that cannot be created.
    std::shared_ptr<QIODevice> create(const QString &) override {
      if (limit < 0) return nullptr;
      auto device = std::make_shared<FailingDevice>(limit);
      device->open(QIODevice::WriteOnly);
      return device;
    }
  };
  // The limits move the failure through the backup: no volume at all, the first byte, the middle
  // of the 12-byte header (6), and then points further on. Each must end in the same error code.
  for (qint64 limit : {-1LL, 0LL, 6LL, 30LL, 1000LL, 16400LL}) {
    FailingVolumes volumes;
    volumes.limit = limit;
    RecordingHooks hooks;
    const Outcome outcome = writeBackup(files, "b", {}, volumes, hooks, gbkNames());
    EXPECT_FALSE(outcome.ok) << limit;
    EXPECT_EQ(outcome.error, ErrWriteBackup) << limit;
    // Progress ends at 100 even when the write failed.
    EXPECT_EQ(hooks.percents.last(), 100) << limit;
  }

  struct {
    const char *what;
    std::function<std::unique_ptr<QIODevice>(const QString &)> open;
  } sources[] = {
      {"cannot open", [](const QString &) { return nullptr; }},
      {"fails after 20000 bytes",
       [](const QString &) {
         // The limit of 20000 falls in the second block (16384 to 32767), so one block can be read
         // whole before the error.
         auto d = std::make_unique<FailingDevice>(20000, mixedBytes(50'000, 5));
         d->open(QIODevice::ReadOnly);
         return std::unique_ptr<QIODevice>(std::move(d));
       }},
      {"shrank since it was counted",
       [](const QString &) {
         // Here the read limit is out of reach and the data simply ends at 30000 bytes, short of
         // the 50000 that were listed. The early end has to count as a read error, not as a
         // smaller file.
         auto d = std::make_unique<FailingDevice>(1 << 30, mixedBytes(30'000, 5), 50'000);
         d->open(QIODevice::ReadOnly);
         return std::unique_ptr<QIODevice>(std::move(d));
       }},
  };
  for (const auto &s : sources) {
    MemoryVolumes volumes;
    RecordingHooks hooks;
    WriterOptions options;
    options.openSource = s.open;
    const Outcome outcome = writeBackup(files, "b", options, volumes, hooks, gbkNames());
    EXPECT_FALSE(outcome.ok) << s.what;
    EXPECT_EQ(outcome.error, ErrReadFile) << s.what;
    EXPECT_FALSE(volumes.files["b"].endsWith(le32(0) + le32(0))) << s.what;
  }
  // A file that cannot be opened leaves no entry behind: the header is all there is.
  MemoryVolumes volumes;
  RecordingHooks hooks;
  WriterOptions options;
  options.openSource = sources[0].open;
  writeBackup(files, "b", options, volumes, hooks, gbkNames());
  EXPECT_EQ(volumes.files["b"].size(), 12);
}

}  // namespace

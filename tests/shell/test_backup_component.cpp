// The backup component as the main window uses it: its properties, Chinese names stored as
// GBK, the floppy prompts and volumes, the disk prompts of both directions, the error box or
// event, the events of progress and restored files, and the attached streams.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringEncoder>
#include <QTimer>

#include "platform/core/Exceptions.h"
#include "platform/core/Gbk.h"
#include "shell/BackupFormat.h"
#include "shell/QZbackupUnit.h"
#include "tests/shell/support/BackupFiles.h"
#include "tests/shell/support/BackupMemory.h"
#include "tests/support/QzTest.h"

namespace {

using namespace qz::backup::test;
using qz::test::QzTest;

// Runs TQZBackupFile through whole backups and restores on real files and checks the contents,
// times, prompts and events that result. A typical test writes sources under data, backs them up
// to a file, a set of volumes or an attached stream, and restores into target to compare. Message
// boxes are answered by responder(), so answers have to be queued before the call that asks, and
// messages() keeps what was shown. Handlers set on backup stay until replaced or cleared, as one
// object serves all steps of a test.
class BackupComponentTest : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    data = tempPath() + "/档案数据";
    target = tempPath() + "/恢复";
    QDir().mkpath(data);
    QDir().mkpath(target);
  }

  QString data, target;
  TQZBackupFile backup;
};

TEST_F(BackupComponentTest, PropertiesStartAsTheMainWindowSetsThem) {
  EXPECT_EQ(backup.Version(), QString("5.00"));
  backup.SetVersion("6.00");
  // SetVersion leaves the version as it was: after "6.00" is passed in, "5.00" is still read back.
  EXPECT_EQ(backup.Version(), QString("5.00"));
  EXPECT_EQ(backup.BackupTitle(), QString());
  EXPECT_EQ(backup.BackupMode(), bmAll);
  EXPECT_EQ(backup.CompressionLevel(), clFastest);
  EXPECT_EQ(backup.RestoreMode(), rmAll);
  EXPECT_EQ(backup.MaxSize(), 0);
  EXPECT_FALSE(backup.SetArchiveFlag());
  EXPECT_FALSE(backup.SaveFileID());
  backup.SetBackupMode(bmIncremental);
  // Choosing the incremental mode turns the archive flag on; the test itself never sets it.
  EXPECT_TRUE(backup.SetArchiveFlag());
}

TEST_F(BackupComponentTest, ChineseNamesAreStoredAsGbkAndRestoredIntoTheTargetFolder) {
  // Both times end on even seconds because the stored stamp counts in two-second steps: 14:07:11
  // would come back as 14:07:10, and the comparison with lastModified() would fail.
  const QDateTime t1(QDate(2024, 3, 5), QTime(14, 7, 10));
  const QDateTime t2(QDate(2023, 12, 31), QTime(23, 59, 58));
  const QByteArray table = mixedBytes(200'000, 1);
  writeFile(data + "/借阅记录.db", table, t1);
  writeFile(data + "/乗.txt", "x", t2);  // 乗 ends in the byte of "\" in GBK
  const QString file = tempPath() + "/公司vovovoz2024-03-05 14.07备份文件";
  backup.SetBackupTitle("档案备份");
  for (TCompressionLevel level : {clFastest, clNone, clDefault, clMax}) {
    SCOPED_TRACE(level);
    backup.SetCompressionLevel(level);
    ASSERT_TRUE(backup.Backup(data, file, true));
    const QByteArray bytes = readFile(file);
    // The title's length and the title open the file: four characters of two GBK bytes each give
    // the 8.
    EXPECT_TRUE(bytes.startsWith(qz::backup::test::le32(8) + qz::gbk::encode("档案备份")));
    EXPECT_TRUE(bytes.contains(qz::gbk::encode(qz::backup::asciiLower(data + "/借阅记录.db"))));

    // The folder goes as a whole, so the files compared below can only come from this pass, and
    // Restore has to make the folder again.
    QDir(target).removeRecursively();
    ASSERT_TRUE(backup.Restore(file, target));
    EXPECT_TRUE(readFile(target + "/借阅记录.db") == table);
    EXPECT_EQ(readFile(target + "/乗.txt"), QByteArray("x"));
    EXPECT_EQ(QFileInfo(target + "/借阅记录.db").lastModified(), t1);
    EXPECT_EQ(QFileInfo(target + "/乗.txt").lastModified(), t2);
  }
  EXPECT_TRUE(responder().messages().isEmpty());
}

// Names that GBK cannot write: stored in GB18030, which leaves every GBK name's bytes as GBK
// wrote them, so that 한글.txt and 😀😀.txt (of one length) no longer come back as one "??.txt".
TEST_F(BackupComponentTest, NamesOutsideGbkComeBackAsThemselvesAndGbkNamesKeepTheirBytes) {
  const QStringList names = {"한글.txt", "😀😀.txt", "档案.txt", "a.txt"};
  QMap<QString, QByteArray> contents;
  for (int i = 0; i < names.size(); ++i) {
    // Sizes run from 5000 to 8000 and seeds from 1 to 4, so contents swapped between two names
    // would not compare equal.
    contents[names[i]] = mixedBytes(5000 + i * 1000, quint32(i + 1));
    writeFile(data + "/" + names[i], contents[names[i]], QDateTime::currentDateTime());
  }
  const QString file = tempPath() + "/names";
  ASSERT_TRUE(backup.Backup(data, file, true));

  QStringList stored;
  for (const WalkedEntry &e : walkBackup(readFile(file)))
    stored << QString::fromLatin1(e.name.toHex());
  auto hexOf = [](const QByteArray &b) { return QString::fromLatin1(b.toHex()); };
  const QString folder = qz::backup::asciiLower(data) + "/";
  // GBK names: exactly the bytes the GBK writer stored; the others in GB18030, no '?'.
  EXPECT_TRUE(stored.contains(hexOf(qz::gbk::encode(folder + "档案.txt"))));
  EXPECT_TRUE(stored.contains(hexOf(qz::gbk::encode(folder + "a.txt"))));
  EXPECT_TRUE(stored.contains(hexOf(QStringEncoder("GB18030").encode(folder + "한글.txt"))));
  EXPECT_TRUE(stored.contains(hexOf(QStringEncoder("GB18030").encode(folder + "😀😀.txt"))));
  EXPECT_EQ(stored.size(), 4);

  ASSERT_TRUE(backup.Restore(file, target));
  QStringList restored = QDir(target).entryList(QDir::Files);
  QStringList expected = names;
  restored.sort();
  expected.sort();
  EXPECT_EQ(restored, expected);
  for (const QString &name : names)
    EXPECT_TRUE(readFile(target + "/" + name) == contents[name]) << name.toStdString();
  EXPECT_TRUE(responder().messages().isEmpty());
}

// A file the backup could not bring back as itself stops the backup before it writes: it is
// named, never stored under a name that another file, or another name, would take.
TEST_F(BackupComponentTest, ANameThatCannotComeBackAsItselfIsReportedAndNothingIsStored) {
  // Stored names have their ASCII letters lowered, so A.txt and a.txt would both become a.txt; the
  // second of the pair is the one reported. That row needs a file system that keeps the two apart.
  const struct {
    const char *what;
    QStringList files;
    QString reported;
  } rows[] = {
      {"two names that differ only in case", {"A.txt", "a.txt"}, "a.txt"},
      {"a name the trim would change", {"b.txt "}, "b.txt "},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    // Files left from the row before would be refused again: A.txt and a.txt would still clash
    // beside "b.txt ".
    QDir(data).removeRecursively();
    QDir().mkpath(data);
    for (const QString &f : row.files) writeFile(data + "/" + f, "x", QDateTime::currentDateTime());
    QList<QPair<int, QString>> errors;
    backup.OnError = [&](QObject *, int error, const QString &text) {
      errors.append({error, text});
    };
    const QString file = tempPath() + "/refused";
    QFile::remove(file);
    EXPECT_FALSE(backup.Backup(data, file, true));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].first, 8);
    EXPECT_EQ(errors[0].second, "文件名称不能保存到备份文件中：" + data + "/" + row.reported);
  }
  // The handler refers to an errors list that ended with the last pass, while backup lives on in
  // the fixture.
  backup.OnError = nullptr;
}

TEST_F(BackupComponentTest, WindowsBackupRestoresUnderItsFileNames) {
  // As the Windows edition stored them: full paths with "\" and a GBK folder name.
  using qz::backup::test::le32;
  const QByteArray name = qz::gbk::encode("c:\\program files\\档案\\data\\sys_user_table.db");
  // Field by field: title length 0, total 3 bytes, one file, the name's length and the name, the
  // stamp, the marker, a block length of -3 for three raw bytes, 0 to close the segment and 0 as
  // end marker. The marker needs its explicit size of 4 to keep the zero byte.
  const QByteArray file = le32(0) + le32(3) + le32(1) + le32(qint32(name.size())) + name +
                          le32(0x586570E5) + QByteArray("EC2\0", 4) + le32(-3) + "abc" + le32(0) +
                          le32(0);
  QFile out(tempPath() + "/old");
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(file);
  out.close();
  ASSERT_TRUE(backup.Restore(tempPath() + "/old", target + "/"));
  EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{"sys_user_table.db"});
  EXPECT_EQ(readFile(target + "/sys_user_table.db"), QByteArray("abc"));
  EXPECT_EQ(QFileInfo(target + "/sys_user_table.db").lastModified(),
            QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10)));
}

TEST_F(BackupComponentTest, FloppyDestinationAsksForDisksAndSpansVolumes) {
  // Random bytes do not compress, so 3,000,000 of them need three volumes of at most 1,400,000:
  // two hold less than 2,800,000 and the third takes the rest.
  const QByteArray content = randomBytes(3'000'000, 9);
  writeFile(data + "/big.db", content, QDateTime::currentDateTime());
  const QString savedDir = QDir::currentPath();
  // Where a colon is an ordinary character in file names, "a:备份" is a relative path, so the
  // volumes land in the temporary folder once it is the current one.
  QDir::setCurrent(tempPath());
  responder().answer("请插入一个空白的软盘到驱动器A", qz::mrOk);
  responder().answer("请插入一个空白的磁盘2并且按《确定》按钮继续。", qz::mrOk);
  responder().answer("请插入一个空白的磁盘3并且按《确定》按钮继续。", qz::mrOk);
  const bool written = backup.Backup(data, "a:备份", true);
  EXPECT_EQ(backup.MaxSize(), 1400000);
  EXPECT_TRUE(written);
  EXPECT_LE(QFileInfo("a:备份").size(), 1400000);
  EXPECT_TRUE(QFileInfo::exists("a:备份.002"));
  EXPECT_TRUE(QFileInfo::exists("a:备份.003"));
  EXPECT_FALSE(QFileInfo::exists("a:备份.004"));
  const auto &seen = responder().messages();
  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen[0].title, QString("提示信息"));
  EXPECT_EQ(seen[1].buttons, qz::MessageButtons::OkCancel);
  EXPECT_EQ(seen[1].icon, qz::MessageIcon::Information);

  responder().answer("请插入一个空白的磁盘2并且按《确定》按钮继续。", qz::mrOk);
  responder().answer("请插入一个空白的磁盘3并且按《确定》按钮继续。", qz::mrOk);
  EXPECT_TRUE(backup.Restore("a:备份", target));
  EXPECT_TRUE(readFile(target + "/big.db") == content);

  // Cancel at the second disk: no end marker, no error box, false.
  responder().answer("请插入一个空白的软盘到驱动器B", qz::mrOk);
  responder().answer("请插入一个空白的磁盘2并且按《确定》按钮继续。", qz::mrCancel);
  EXPECT_FALSE(backup.Backup(data, "B:备份", true));
  responder().answer("请插入一个空白的磁盘2并且按《确定》按钮继续。", qz::mrCancel);
  // This reads the complete set of the first backup; the cancelled one went to "B:备份". The false
  // therefore comes from the cancelled prompt, not from a volume that was cut off.
  EXPECT_FALSE(backup.Restore("a:备份", target));
  // Any other destination is one volume of any size.
  EXPECT_TRUE(backup.Backup(data, "backup", true));
  EXPECT_EQ(backup.MaxSize(), 0);
  QDir::setCurrent(savedDir);
}

TEST_F(BackupComponentTest, ErrorsGoToTheEventOrTheErrorBox) {
  writeFile(data + "/a.db", "a", QDateTime::currentDateTime());
  const QString nowhere = tempPath() + "/missing/folder/backup";
  responder().answer("不能写备份的文件", qz::mrOk);
  EXPECT_FALSE(backup.Backup(data, nowhere, true));
  ASSERT_EQ(responder().messages().size(), 1);
  EXPECT_EQ(responder().messages()[0].title, QString("错误信息"));
  EXPECT_EQ(responder().messages()[0].icon, qz::MessageIcon::Error);

  QList<QPair<int, QString>> errors;
  backup.OnError = [&](QObject *sender, int error, const QString &text) {
    EXPECT_EQ(sender, &backup);
    errors.append({error, text});
  };
  EXPECT_FALSE(backup.Backup(data, nowhere, true));
  EXPECT_EQ(errors, (QList<QPair<int, QString>>{{4, "不能写备份的文件"}}));
  // Still only the box from the first call: with a handler set, the error goes there and no box
  // appears.
  EXPECT_EQ(responder().messages().size(), 1);
}

TEST_F(BackupComponentTest, UnreadableBackupsRaiseAndMissingOnesAnswerFalse) {
  EXPECT_FALSE(backup.Restore(tempPath() + "/no such file", target));
  QFile junk(tempPath() + "/junk");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // Three bytes are fewer than the four of the title length, so the read already fails in the
  // header.
  junk.write("EC2");
  junk.close();
  try {
    backup.Restore(junk.fileName(), target);
    ADD_FAILURE() << "a header that cannot be read raises";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, QString("不能读备份的文件"));
  }
  EXPECT_TRUE(responder().messages().isEmpty());
}

TEST_F(BackupComponentTest, EventsSeeProgressFilesAndTheOpenStream) {
  writeFile(data + "/a.db", mixedBytes(100'000, 4), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10)));
  const QString file = tempPath() + "/backup";
  QList<int> percents;
  QStringList names;
  backup.OnProgress = [&](QObject *, const QString &name, TPercentage percent, bool &) {
    percents << percent;
    names << name;
  };
  // Work the program posted before the backup is done while it runs.
  bool pumped = false;
  // A timer of 0 ms fires only when events are processed, and nothing else here does that before
  // the check, so pumped shows that Backup handles posted events while it works.
  QTimer::singleShot(0, [&] { pumped = true; });
  ASSERT_TRUE(backup.Backup(data, file, true));
  EXPECT_TRUE(pumped);
  EXPECT_EQ(percents.first(), 0);
  EXPECT_EQ(percents.last(), 100);
  EXPECT_TRUE(names.contains(data + "/a.db"));

  QList<int> stamps;
  bool wasOpen = false;
  // The name comes in by reference: changing it redirects the file, and OnFileRestored then gets
  // the new name. FA is the stamp as the number stored in the backup.
  backup.OnRestoreFile = [&](QObject *, QString &name, int FA, bool &) {
    stamps << FA;
    name = target + "/renamed.db";
  };
  backup.OnFileRestored = [&](QObject *, QString &name, QIODevice &stream) {
    wasOpen = stream.isOpen();
    EXPECT_EQ(name, target + "/renamed.db");
  };
  // OnProgress is still set from the backup. Without the clearing, the list would already end in
  // 100 and the check after the restore would prove nothing.
  percents.clear();
  ASSERT_TRUE(backup.Restore(file, target));
  EXPECT_EQ(stamps, QList<int>{0x586570E5});
  EXPECT_TRUE(wasOpen);
  EXPECT_TRUE(QFileInfo::exists(target + "/renamed.db"));
  EXPECT_EQ(percents.last(), 100);

  // A progress handler that clears Continue stops the backup: false, and no message.
  backup.OnProgress = [](QObject *, const QString &name, TPercentage, bool &go) {
    // Calls without a name let the run go on; the first one that names a file stops it.
    if (!name.isEmpty()) go = false;
  };
  EXPECT_FALSE(backup.Backup(data, file, true));
  EXPECT_TRUE(responder().messages().isEmpty());
}

TEST_F(BackupComponentTest, AttachedStreamsStandForStream) {
  writeFile(data + "/a.db", "stream me", QDateTime::currentDateTime());
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  backup.SetOutputStream(&out);
  ASSERT_TRUE(backup.Backup(data, ":STREAM", true));
  EXPECT_TRUE(out.isOpen()) << "the component does not close it";

  // Reads straight from the byte array that out has filled, not from a copy, so out has to outlive
  // in.
  QBuffer in(&out.buffer());
  in.open(QIODevice::ReadOnly);
  backup.SetInputStream(&in);
  ASSERT_TRUE(backup.Restore(":STREAM", target));
  EXPECT_TRUE(in.isOpen());
  EXPECT_EQ(readFile(target + "/a.db"), QByteArray("stream me"));
}

}  // namespace

// Backup and restore of the data directory: a round trip keeps every row of every table, the
// backup reads a closed database, file names and the DataFile copy follow the folder rules, and
// a restore that cannot read the whole backup, or finds no sound database of this program in
// it, leaves the data directory byte for byte as it was.
#include <sqlite3.h>

#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "library/QZChoiceFun.h"
#include "library/QZThreadUnit.h"
#include "platform/core/Clock.h"
#include "platform/core/Gbk.h"
#include "platform/core/GbkTables.h"
#include "platform/db/FilePack.h"
#include "platform/db/Schema.h"
#include "platform/ui/Application.h"
#include "shell/DatabaseBackup.h"
#include "shell/QZMainUnit.h"
#include "shell/QZPackTableUnit.h"
#include "shell/QZbackupUnit.h"
#include "tests/shell/support/BackupFiles.h"
#include "tests/shell/support/MaintenanceTest.h"

namespace {

using qz::test::MaintenanceTest;
namespace bt = qz::backup::test;

const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 30));
const QString kStamp = QStringLiteral("2024-03-05 14.07");

// A backup file written by hand: every file as one run of raw blocks, under the stored name
// given, so that a test can store any name.
QByteArray handMadeBackup(const QList<QPair<QByteArray, QByteArray>> &files) {
  QByteArray out;
  auto int32 = [&](qint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
  };
  int32(0);
  qint64 total = 0;
  for (const auto &f : files) total += f.second.size();
  int32(qint32(total));
  int32(qint32(files.size()));
  for (const auto &f : files) {
    int32(qint32(f.first.size()));
    out += f.first;
    int32(0x58650000);  // 2024-03-05 00:00
    out.append("EC2\0", 4);
    for (qsizetype at = 0; at < f.second.size(); at += qz::backup::BlockSize) {
      const QByteArray block = f.second.mid(at, qz::backup::BlockSize);
      int32(-qint32(block.size()));
      out += block;
    }
    int32(0);
  }
  int32(0);
  return out;
}

// A database file of this program's tables, built straight on the engine with `order` as the
// GBK collation, whose SYS_ID_TABLE holds the given keys.
QByteArray databaseOfKeys(const QString &path,
                          int (*order)(void *, int, const void *, int, const void *),
                          const QStringList &keys) {
  QFile::remove(path);
  sqlite3 *raw = nullptr;
  EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
  sqlite3_create_collation(raw, qz::db::GbkCollationName, SQLITE_UTF8, nullptr, order);
  sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
  for (const auto &t : qz::db::schemaTables())
    EXPECT_EQ(sqlite3_exec(raw, qz::db::createTableSql(t).toUtf8().constData(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(raw, "INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (?, '1')", -1, &st,
                     nullptr);
  for (const QString &key : keys) {
    const QByteArray k = key.toUtf8();
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  }
  sqlite3_finalize(st);
  EXPECT_EQ(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

int gbkOrder(void *, int a, const void *pa, int b, const void *pb) {
  return qz::gbk::detail::compareUtf8(static_cast<const char *>(pa), a,
                                      static_cast<const char *>(pb), b);
}

// Byte order of UTF-8, which is the order of code points, not of GBK codes.
int codePointOrder(void *, int a, const void *pa, int b, const void *pb) {
  const int c = std::memcmp(pa, pb, size_t(std::min(a, b)));
  return c != 0 ? c : a - b;
}

class BackupRestoreTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    qz::clock::setFixed(kMoment);
    backupFolder_ = tempPath() + "/备份";
    ASSERT_TRUE(QDir().mkpath(backupFolder_));
    WriteRegistryString(DatabaseBackup::backupFolderValueName(), backupFolder_ + "/");
  }

  QString backupName(const QString &folder) const {
    return folder + "/" + CompanyName + "vovovoz" + kStamp + "备份文件";
  }

  // The questions of a backup to the stored folder, answered yes, up to its last message.
  void expectBackup(const QString &folder, const QString &name) {
    responder().answer("是否备份文件保存到:\n" + folder + "/ ?", qz::mrYes);
    responder().answer("数据库成功备份到：" + name, qz::mrOk);
  }

  // The file dialog and the question of a restore, answered with `file` and yes.
  void chooseForRestore(const QString &file) {
    responder().onDialog([file](QDialog &d) {
      auto &dialog = static_cast<QFileDialog &>(d);
      EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
      for (const QString &filter : dialog.nameFilters()) {
        EXPECT_TRUE(filter.endsWith("(*)")) << "no filter";
      }
      dialog.selectFile(file);
      return int(QDialog::Accepted);
    });
    responder().answer(
        "如果进行恢复操作，备份文件以后进行的数据库操作的数据会丢失，\r\n是否用文件：\"" + file +
            "\" 恢复数据库 ?",
        qz::mrYes);
  }

  static QString restoreRefused(const QString &reason) {
    return "备份的数据库文件恢复失败\r\n" + reason + "，数据目录中的文件没有改动";
  }

  // Rows compare as sets: a pack may number the rows of a table anew.
  QMap<QString, QList<QVariantList>> sortedSnapshot() {
    auto s = snapshot();
    for (auto &rows : s) {
      std::sort(rows.begin(), rows.end(), [](const QVariantList &a, const QVariantList &b) {
        for (int i = 0; i < a.size() && i < b.size(); ++i) {
          const QString x = a[i].toString(), y = b[i].toString();
          if (x != y) return x < y;
        }
        return a.size() < b.size();
      });
    }
    return s;
  }

  QString backupFolder_;
};

TEST_F(BackupRestoreTest, BackupThenRestoreGivesBackEveryRowOfEveryTable) {
  fillArchiveTables(300);
  for (const QString &t : archiveTables())
    ASSERT_GT(scalar("SELECT COUNT(*) FROM " + t).toInt(), 0) << t.toStdString();
  // While connected, the engine keeps its journal beside the database file.
  EXPECT_TRUE(QFileInfo::exists(dbFile() + "-journal"));
  const auto before = sortedSnapshot();

  DatabaseBackup backup;
  const QString name = backupName(backupFolder_);
  expectBackup(backupFolder_, name);
  ASSERT_TRUE(backup.backupDatabase());
  responder().verifyAllUsed();
  // Without a kept connection the database closes when the backup is done, and the journal of
  // the pack goes with it.
  EXPECT_FALSE(TDatabase::FindDatabase(qz::db::MainDatabaseName)->Connected());
  EXPECT_FALSE(QFileInfo::exists(dbFile() + "-journal"));

  // The backup holds the closed database and nothing of a live connection.
  QStringList stored;
  for (const auto &e : bt::walkBackup(readAll(name))) stored << QString::fromUtf8(e.name);
  EXPECT_TRUE(stored.contains((dataDir() + "/qzveltrumdatabase.sqlite").toLower()))
      << stored.join(", ").toStdString();
  for (const QString &s : stored) EXPECT_FALSE(s.endsWith("-journal")) << s.toStdString();

  // Work after the backup, then the restore brings the backed-up rows back.
  db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID < 'A000000000150'");
  db().Execute("UPDATE QZ_ARCHIVE_LEND_TABLE SET RETURN_DATE = '2024-03-01'");
  fillArchiveTables(20, 1000);
  ASSERT_NE(sortedSnapshot(), before);

  chooseForRestore(name);
  responder().answer(
      "备份的数据库文件已成功恢复\r\n档案电子文档需要手工恢复,如果要恢复档案电子文档请将备份的档"
      "案电子文档复制到软件安装目录下的DataFile目录里",
      qz::mrOk);
  ASSERT_TRUE(backup.restoreDatabase());
  responder().verifyAllUsed();

  // Nobody is logged in any more, and the database stays disconnected until it is used.
  EXPECT_EQ(CurrentUserId, QString("GQZThread.Close"));
  EXPECT_EQ(CurrentUserName, QString("GQZThread.Close"));
  EXPECT_FALSE(IsSystemAdmin);
  EXPECT_FALSE(TDatabase::FindDatabase(qz::db::MainDatabaseName)->Connected());
  EXPECT_EQ(sortedSnapshot(), before);
  EXPECT_TRUE(qz::db::verifyTable(db(), "QZ_ARCHIVE_MASTER_TABLE").ok);
  // No staging folder is left beside the data directory.
  EXPECT_EQ(QDir(DataRootDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"data"});
}

TEST_F(BackupRestoreTest, BackupNamesFoldersAndTheDocumentsCopy) {
  fillArchiveTables(5);
  const QString documents = DataRootDir + "/DataFile";
  struct Case {
    const char *what;
    bool storedIsDataDir;  // the stored folder is the data directory itself
    bool withDocuments;    // a DataFile folder exists
    bool copyDocuments;    // the answer to "是否备份电子文件"
    bool atStartup;
  };
  const Case cases[] = {
      {"stored folder is the data directory", true, false, false, false},
      {"documents copied", false, true, true, false},
      {"documents not copied", false, true, false, false},
      {"at start-up, documents copied", false, true, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(documents).removeRecursively();
    if (c.withDocuments) {
      ASSERT_TRUE(QDir().mkpath(documents));
      writeAll(documents + "/F0000000000001", "扫描件内容");
    }
    const QString stored = c.storedIsDataDir ? dataDir() : backupFolder_;
    WriteRegistryString(DatabaseBackup::backupFolderValueName(), stored + "/");
    const QString folder = c.storedIsDataDir ? DataRootDir : backupFolder_;
    const QString name = backupName(folder);
    const QString copy = folder + "/" + CompanyName + (c.atStartup ? "电子档案" : "vovovoz") +
                         kStamp + "电子文档备份文件";
    // A backup of the same minute is replaced.
    writeAll(name, "older backup");

    if (!c.atStartup) responder().answer("是否备份文件保存到:\n" + stored + "/ ?", qz::mrYes);
    if (c.withDocuments)
      responder().answer("是否备份电子文件 ?", c.copyDocuments ? qz::mrYes : qz::mrNo);
    responder().answer("数据库成功备份到：" + name, qz::mrOk);
    DatabaseBackup backup;
    EXPECT_TRUE(c.atStartup ? backup.backupAtStartup() : backup.backupDatabase());
    responder().verifyAllUsed();

    EXPECT_GT(QFileInfo(name).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(backupName(dataDir()))) << "never inside the data directory";
    EXPECT_EQ(QFileInfo::exists(copy + "/F0000000000001"), c.withDocuments && c.copyDocuments);
    EXPECT_FALSE(backup.QZThread->Active());
    EXPECT_FALSE(TDatabase::FindDatabase(qz::db::MainDatabaseName)->KeepConnection);
    QDir(copy).removeRecursively();
  }
}

// The organisation's name as typed goes into the file names: what the file dialogs of either
// system refuse there becomes "_", so that the restore's dialog can choose the backup.
TEST_F(BackupRestoreTest, CharactersThatFileDialogsRefuseBecomeUnderscoresInBackupNames) {
  fillArchiveTables(2);
  CompanyName = QStringLiteral("甲\"乙/丙:丁*戊?己<庚>辛|壬\\癸\t子");
  const QString name = backupFolder_ + "/" + QStringLiteral("甲_乙_丙_丁_戊_己_庚_辛_壬_癸_子") +
                       "vovovoz" + kStamp + "备份文件";
  expectBackup(backupFolder_, name);
  DatabaseBackup backup;
  EXPECT_TRUE(backup.backupDatabase());
  responder().verifyAllUsed();
  EXPECT_TRUE(QFileInfo(name).isFile());
  EXPECT_EQ(QDir(backupFolder_).entryList(QDir::Files), QStringList{QFileInfo(name).fileName()});
}

TEST_F(BackupRestoreTest, BackupFailures) {
  fillArchiveTables(5);
  const QString name = backupName(backupFolder_);
  const QString packFailed = "数据库成功备份到：" + name + "\n\r但是数据库整理过程发生错误";

  // A pack that fails ends the backup from the menu; the one at start-up only reports it.
  for (const bool atStartup : {false, true}) {
    SCOPED_TRACE(atStartup ? "at start-up" : "from the menu");
    db().Exclusive = false;
    if (!atStartup) responder().answer("是否备份文件保存到:\n" + backupFolder_ + "/ ?", qz::mrYes);
    responder().answer(packFailed, qz::mrOk);
    if (atStartup) responder().answer("数据库成功备份到：" + name, qz::mrOk);
    DatabaseBackup backup;
    EXPECT_EQ(atStartup ? backup.backupAtStartup() : backup.backupDatabase(), atStartup);
    responder().verifyAllUsed();
    EXPECT_GT(QFileInfo(name).size(), 1000) << "the backup file was written";
    db().Exclusive = true;
  }

  // A backup file that cannot be written.
  QFile::remove(name);
  ASSERT_TRUE(QDir().mkpath(name));
  responder().answer("是否备份文件保存到:\n" + backupFolder_ + "/ ?", qz::mrYes);
  responder().answer("不能写备份的文件", qz::mrOk);
  responder().answer("数据备份失败", qz::mrOk);
  DatabaseBackup backup;
  EXPECT_FALSE(backup.backupDatabase());
  EXPECT_FALSE(backup.QZThread->Active());
}

TEST_F(BackupRestoreTest, NoSecondOperationStartsWhileOneRuns) {
  fillArchiveTables(50);
  DatabaseBackup backup;
  QSignalSpy busy(&backup, &DatabaseBackup::busyChanged);
  int refused = 0;
  backup.QZBackupFile->OnProgress = [&](QObject *, const QString &, TPercentage, bool &) {
    // The component lets events through after every block: a second command may come in.
    EXPECT_TRUE(backup.busy());
    if (!backup.backupDatabase() && !backup.restoreDatabase() && !backup.backupAtStartup())
      ++refused;
  };
  const QString name = backupName(backupFolder_);
  expectBackup(backupFolder_, name);
  EXPECT_TRUE(backup.backupDatabase());
  EXPECT_GT(refused, 0);
  EXPECT_FALSE(backup.busy());
  ASSERT_EQ(busy.size(), 2);
  EXPECT_EQ(busy[0][0].toBool(), true);
  EXPECT_EQ(busy[1][0].toBool(), false);
}

TEST_F(BackupRestoreTest, BackupWithoutAFolderStops) {
  WriteRegistryString(DatabaseBackup::backupFolderValueName(), "");
  // No stored folder, and the user cancels the folder chooser.
  responder().onDialog([](QDialog &) { return int(qz::mrCancel); });
  responder().answer("没有指定保存备份文件的位置,不能备份数据", qz::mrOk);
  DatabaseBackup backup;
  EXPECT_FALSE(backup.backupDatabase());
  EXPECT_TRUE(filesIn(backupFolder_).isEmpty());
}

TEST_F(BackupRestoreTest, RefusedRestoresLeaveTheDataDirectoryAsItWas) {
  fillArchiveTables(200);
  DatabaseBackup backup;
  const QString name = backupName(backupFolder_);
  expectBackup(backupFolder_, name);
  ASSERT_TRUE(backup.backupDatabase());
  responder().verifyAllUsed();
  const QByteArray sound = readAll(name);

  // Where the database's first compressed block lies in the backup.
  qsizetype firstBlock = -1;
  qint32 firstBlockLength = 0;
  {
    const QByteArray dbName = (dataDir() + "/qzveltrumdatabase.sqlite").toLower().toUtf8();
    const qsizetype at = sound.indexOf(dbName);
    ASSERT_GT(at, 0);
    const qsizetype segment = at + dbName.size() + 4;
    ASSERT_EQ(sound.mid(segment, 4), QByteArray("EC2\0", 4));
    firstBlockLength = qFromLittleEndian<qint32>(sound.constData() + segment + 4);
    ASSERT_GT(firstBlockLength, 40);
    firstBlock = segment + 8;
  }
  auto flipped = [&](qsizetype at) {
    QByteArray b = sound;
    b[at] = char(b[at] ^ 0x10);
    return b;
  };

  // Backups of other things: a folder of other files, a file that only has the database's
  // name, and a database of another program.
  auto backupOf = [&](const QString &what, const QMap<QString, QByteArray> &files) {
    const QString folder = tempPath() + "/" + what;
    QDir().mkpath(folder);
    for (auto it = files.begin(); it != files.end(); ++it)
      writeAll(folder + "/" + it.key(), it.value());
    TQZBackupFile writer;
    const QString file = tempPath() + "/" + what + ".bak";
    EXPECT_TRUE(writer.Backup(folder + "/", file, true));
    return readAll(file);
  };
  // Databases of this program that a full check finds damaged, though every page reads: a key
  // index that lost a row's entry to a changed byte, and a key index whose keys stand in code
  // point order instead of GBK order, so that a key cannot be found where GBK order puts it.
  QStringList keys, chineseKeys;
  for (int i = 0; i < 40; ++i) keys << QString("K%1").arg(i, 4, 10, QChar('0'));
  for (int i = 0; i < 200; ++i)
    chineseKeys << QString(QChar(0x4E00 + i * 7919 % 20000)) + QString::number(i);
  QByteArray damagedIndex = databaseOfKeys(tempPath() + "/keys.sqlite", gbkOrder, keys);
  {
    // The key index of so few keys is one page; the row's key stands in it once.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2((tempPath() + "/keys.sqlite").toUtf8().constData(), &raw,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                       "sqlite_master WHERE type = 'index' AND tbl_name = 'SYS_ID_TABLE'",
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const qsizetype pageSize = sqlite3_column_int(st, 1);
    const qsizetype start = (sqlite3_column_int(st, 0) - 1) * pageSize;
    sqlite3_finalize(st);
    sqlite3_close(raw);
    const qsizetype at = damagedIndex.indexOf("K0017", start);
    ASSERT_GE(at, start);
    ASSERT_LT(at, start + pageSize);
    damagedIndex[at + 4] = '8';
  }
  const QByteArray codePointIndex =
      databaseOfKeys(tempPath() + "/chinese.sqlite", codePointOrder, chineseKeys);

  const QString foreignDb = tempPath() + "/foreign.sqlite";
  {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(foreignDb.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw,
                 "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
                 "INSERT INTO customers (name) VALUES ('x')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }

  struct Case {
    const char *what;
    QByteArray content;
    QString componentMessage;  // the backup component's own error box, if any
    QString reason;
  };
  const QString unreadable = QStringLiteral("备份文件不完整或已经损坏");
  const QString notOurs = QStringLiteral("备份文件中没有本系统的数据库文件");
  const QList<Case> cases = {
      {"truncated in the header", sound.left(10), "不能读备份的文件", unreadable},
      {"truncated in the database's data", sound.left(sound.size() / 2), "不能读文件", unreadable},
      {"end marker missing", sound.left(sound.size() - 4), "无效的备份文件", unreadable},
      {"flipped byte in a compressed block", flipped(firstBlock + 40), "压缩错误", unreadable},
      {"flipped byte in a block's checksum", flipped(firstBlock + firstBlockLength - 1), "压缩错误",
       unreadable},
      {"flipped byte in a segment marker", flipped(firstBlock - 8), "不能读文件", unreadable},
      {"another program's files",
       backupOf("other", {{"readme.txt", "hello"}, {"sys_user_table.db", QByteArray(5000, 'p')}}),
       {},
       notOurs},
      {"a file with the database's name",
       backupOf("named", {{"qzveltrumdatabase.sqlite", QByteArray("不是数据库").repeated(900)}}),
       {},
       QStringLiteral("备份文件中的数据库文件已经损坏")},
      {"another program's database",
       backupOf("foreign", {{"qzveltrumdatabase.sqlite", readAll(foreignDb)}}),
       {},
       notOurs},
      {"an empty backup", backupOf("empty", {}), {}, notOurs},
      {"a key index that lost a row",
       backupOf("damaged index", {{"qzveltrumdatabase.sqlite", damagedIndex}}),
       {},
       QStringLiteral("备份文件中的数据库文件已经损坏")},
      {"a key index out of GBK order",
       backupOf("code point order", {{"qzveltrumdatabase.sqlite", codePointIndex}}),
       {},
       QStringLiteral("备份文件中的数据库文件已经损坏")},
  };

  db().Close();
  const auto before = checksums(dataDir());
  ASSERT_TRUE(before.contains("qzveltrumdatabase.sqlite"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = tempPath() + "/candidate备份文件";
    writeAll(file, c.content);
    chooseForRestore(file);
    if (!c.componentMessage.isEmpty()) responder().answer(c.componentMessage, qz::mrOk);
    responder().answer(restoreRefused(c.reason), qz::mrOk);
    EXPECT_FALSE(backup.restoreDatabase());
    responder().verifyAllUsed();
    EXPECT_EQ(checksums(dataDir()), before);
    EXPECT_EQ(CurrentUserId, QString("0001")) << "the session stays";
    EXPECT_TRUE(IsSystemAdmin);
    EXPECT_FALSE(backup.QZThread->Active());
    EXPECT_EQ(QDir(DataRootDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"data"});
  }

  // Cancelling the file choice, or answering no, changes nothing either.
  responder().onDialog([](QDialog &) { return int(QDialog::Rejected); });
  EXPECT_FALSE(backup.restoreDatabase());
  responder().onDialog([&](QDialog &d) {
    static_cast<QFileDialog &>(d).selectFile(name);
    return int(QDialog::Accepted);
  });
  responder().answer(qz::mrNo);
  EXPECT_FALSE(backup.restoreDatabase());
  EXPECT_EQ(checksums(dataDir()), before);

  // The sound backup still restores.
  chooseForRestore(name);
  responder().answer(qz::mrOk);
  EXPECT_TRUE(backup.restoreDatabase());
}

TEST_F(BackupRestoreTest, ThePackAfterABackupRewritesOnlyAFileThatDeletionsLeftPagesIn) {
  fillArchiveTables(400);
  db().Close();
  const QString name = backupName(backupFolder_);
  DatabaseBackup backup;

  // Nothing deleted: nothing to give back, and the file keeps every byte.
  const QByteArray untouched = readAll(dbFile());
  expectBackup(backupFolder_, name);
  ASSERT_TRUE(backup.backupDatabase());
  responder().verifyAllUsed();
  EXPECT_EQ(readAll(dbFile()), untouched);

  // Deletions that empty pages: the backup packs the file as the full pack does.
  db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID < 'A000000000300'");
  db().Execute("DELETE FROM QZ_ARCHIVE_DETAIL_TABLE WHERE ARCHIVE_RECORD_ID < 'A000000000300'");
  ASSERT_GT(qz::db::freePageCount(db()), 0);
  const auto kept = sortedSnapshot();
  db().Close();
  const QByteArray withFreePages = readAll(dbFile());
  const QString elsewhere = tempPath() + "/full pack";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  writeAll(elsewhere + "/" + QString::fromLatin1(qz::db::DatabaseFileName), withFreePages);
  {
    TDatabase copy;
    copy.DatabaseName = "FullPackCopy";
    copy.Directory = elsewhere;
    TQZPackTable packer;
    packer.DataBase = &copy;
    packer.PackAll();
    copy.Close();
  }
  const QByteArray fullyPacked =
      readAll(elsewhere + "/" + QString::fromLatin1(qz::db::DatabaseFileName));
  ASSERT_LT(fullyPacked.size(), withFreePages.size());

  expectBackup(backupFolder_, name);
  ASSERT_TRUE(backup.backupDatabase());
  responder().verifyAllUsed();
  EXPECT_EQ(readAll(dbFile()), fullyPacked);
  EXPECT_EQ(qz::db::freePageCount(db()), 0);
  EXPECT_EQ(sortedSnapshot(), kept);
  EXPECT_TRUE(qz::db::verifyTable(db(), "QZ_ARCHIVE_MASTER_TABLE").ok);
  db().Close();

  // The backup holds the file as it was before the pack.
  chooseForRestore(name);
  responder().answer(qz::mrOk);
  ASSERT_TRUE(backup.restoreDatabase());
  EXPECT_EQ(readAll(dbFile()), withFreePages);
}

TEST_F(BackupRestoreTest, APackThatFailsPartWayLeavesTheDatabaseAsItWas) {
  fillArchiveTables(300);
  db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID < 'A000000000250'");
  db().Close();
  const QByteArray withFreePages = readAll(dbFile());
  const QString name = backupName(backupFolder_);
  for (const char *failing : {"copy", "flush", "replace"}) {
    SCOPED_TRACE(failing);
    qz::db::FilePack::setStepHook([failing](const char *step) {
      if (std::strcmp(step, failing) == 0) throw EWriteError("the disk is full");
    });
    responder().answer("是否备份文件保存到:\n" + backupFolder_ + "/ ?", qz::mrYes);
    responder().answer("数据库成功备份到：" + name + "\n\r但是数据库整理过程发生错误", qz::mrOk);
    DatabaseBackup backup;
    EXPECT_FALSE(backup.backupDatabase());
    qz::db::FilePack::setStepHook({});
    responder().verifyAllUsed();
    EXPECT_GT(QFileInfo(name).size(), 1000) << "the backup file was written";
    EXPECT_EQ(readAll(dbFile()), withFreePages);
    EXPECT_FALSE(QFileInfo::exists(qz::db::FilePack::copyFolder(dbFile())));
    EXPECT_TRUE(qz::db::checkDatabaseFile(dbFile()).ok);
  }
}

TEST_F(BackupRestoreTest, BothRefuseWhileAFunctionWindowIsOpen) {
  fillArchiveTables(3);
  QMainWindow main;
  for (const char *caption : {"系统管理", "档案管理", "查询统计", " "})
    main.menuBar()->addMenu(QString::fromUtf8(caption));
  auto *framework = new TQZMain(&main);
  framework->MainMenu = main.menuBar();
  qz::app::setMainForm(&main);
  struct Reset {
    ~Reset() { qz::app::setMainForm(nullptr); }
  } reset;
  auto child = std::make_unique<QWidget>();
  framework->AddChild("ArchiveForm", child.get(), {}, "档案资料录入编辑管理");
  ASSERT_TRUE(anyChildWindowOpen());

  const QString name = backupName(backupFolder_);
  writeAll(name, "an earlier backup");
  db().Close();
  const auto before = checksums(dataDir());
  DatabaseBackup backup;
  responder().answer("请先关闭其它的窗口", qz::mrOk);
  EXPECT_FALSE(backup.backupDatabase());
  responder().answer("请先关闭其它的窗口", qz::mrOk);
  EXPECT_FALSE(backup.restoreDatabase());
  responder().verifyAllUsed();
  EXPECT_EQ(checksums(dataDir()), before);
  EXPECT_EQ(readAll(name), QByteArray("an earlier backup"));

  // A registered window that is already gone holds nothing open.
  child.reset();
  EXPECT_FALSE(anyChildWindowOpen());
  expectBackup(backupFolder_, name);
  EXPECT_TRUE(backup.backupDatabase());
  EXPECT_NE(readAll(name), QByteArray("an earlier backup"));
}

TEST_F(BackupRestoreTest, StoredNamesOnlyEverNameAFileInTheDataDirectory) {
  fillArchiveTables(3);
  db().Close();
  const QByteArray database = readAll(dbFile());
  // A journal of the old database must not be played onto the restored one.
  writeAll(dbFile() + "-journal", QByteArray(512, '\x01'));
  const QString outside = tempPath() + "/outside";
  QDir().mkpath(outside);
  const QByteArray backupBytes = handMadeBackup({
      {"c:\\program files\\veltrum\\data\\qzveltrumdatabase.sqlite", database},
      {"../../outside/escaped.txt", "1"},
      {("..\\..\\" + outside.toUtf8() + "\\backslash.txt"), "2"},
      {(outside + "/absolute.txt").toUtf8(), "3"},
      {"qzveltrumdatabase.sqlite-journal", QByteArray(512, '\x02')},
      {qz::gbk::encode(QStringLiteral("c:\\档案\\模板200700000007")), "template"},
  });
  const QString file = tempPath() + "/handmade备份文件";
  writeAll(file, backupBytes);

  DatabaseBackup backup;
  chooseForRestore(file);
  responder().answer(qz::mrOk);
  ASSERT_TRUE(backup.restoreDatabase());
  EXPECT_TRUE(filesIn(outside).isEmpty());
  EXPECT_EQ(filesIn(dataDir()), (QStringList{"absolute.txt", "backslash.txt", "escaped.txt",
                                             "qzveltrumdatabase.sqlite", "模板200700000007"}));
  EXPECT_EQ(readAll(dataDir() + "/模板200700000007"), QByteArray("template"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 3);
}

}  // namespace

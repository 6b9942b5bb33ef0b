// A restore cut short: whatever moment it stopped at, what it left beside the data directory
// is put right and removed, and the data directory is whole, either as before the restore or
// as the backup holds it. Stopped at every step of the replacement in this process, and killed
// at random moments as a separate program.
#include <signal.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "library/QZGlobals.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/db/TableUtility.h"
#include "shell/DatabaseBackup.h"
#include "shell/QZbackupUnit.h"
#include "shell/RestoreFolders.h"
#include "tests/support/QzTest.h"

namespace {

using qz::restore::LeftoverOutcome;
using qz::restore::StagedRestore;
using qz::test::QzTest;

const QString kDb = QString::fromLatin1(qz::db::DatabaseFileName);

// Every file of a folder with its checksum.
QMap<QString, QByteArray> checksums(const QString &folder) {
  QMap<QString, QByteArray> out;
  for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    QFile f(folder + "/" + name);
    if (f.open(QIODevice::ReadOnly))
      out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
  }
  return out;
}

void writeAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// A program's database in `folder` with `archives` archives, closed.
void makeDatabase(const QString &folder, int archives) {
  QDir().mkpath(folder);
  TDatabase d;
  d.Directory = folder;
  d.Open();
  d.StartTransaction();
  for (int i = 0; i < archives; ++i)
    d.Execute(
        "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
        "ARCHIVE_NAME) VALUES (:A, 'G001', :N)",
        {{"A", QString("R%1").arg(i)}, {"N", QString(40, QChar(0x6863 + i % 50))}});
  d.Commit();
  d.Close();
}

// Folders beside the data directory other than itself.
QStringList besideData(const QString &dataDir) {
  QStringList out = QDir(QFileInfo(dataDir).absolutePath())
                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  out.removeAll(QFileInfo(dataDir).fileName());
  return out;
}

class RestoreFoldersTest : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    data = tempPath() + "/root/data";
    oldState = tempPath() + "/old";
    newState = tempPath() + "/new";
    // Before: a database, a template the backup replaces, a file it does not hold, and an
    // empty journal beside the old database (which must never lie beside the restored one).
    makeDatabase(oldState, 3);
    writeAll(oldState + "/200700000007", "old template");
    writeAll(oldState + "/notes.txt", "kept");
    writeAll(oldState + "/" + kDb + "-journal", QByteArray());
    // The backup: another database, the template, a file of its own.
    makeDatabase(newState, 40);
    writeAll(newState + "/200700000007", "new template");
    writeAll(newState + "/200700000008", "another template");
    resetData();
    before = checksums(oldState);
    after = checksums(newState);
    after.insert("notes.txt", before.value("notes.txt"));  // not in the backup: it stays
  }

  void resetData() {
    QDir(QFileInfo(data).absolutePath()).removeRecursively();
    QDir().mkpath(data);
    for (const QString &name : QDir(oldState).entryList(QDir::Files | QDir::Hidden))
      QFile::copy(oldState + "/" + name, data + "/" + name);
  }

  // The data directory is one of the two whole states, and nothing is left beside it.
  void expectWhole(const char *when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(besideData(data), QStringList());
    const auto now = checksums(data);
    EXPECT_TRUE(now == before || now == after) << QStringList(now.keys()).join(' ').toStdString();
    EXPECT_TRUE(qz::db::checkDatabaseFile(data + "/" + kDb).ok);
  }

  QString data, oldState, newState;
  QMap<QString, QByteArray> before, after;
};

TEST_F(RestoreFoldersTest, StoppedAtEveryStepTheNextStartFinishesOrUndoesIt) {
  int steps = 0;
  for (int stop = 0;; ++stop) {
    SCOPED_TRACE(stop);
    resetData();
    bool stopped = false;
    {
      StagedRestore restore(data);
      ASSERT_TRUE(restore.begin());
      for (const QString &name : QDir(newState).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(newState + "/" + name, restore.stagingPath() + "/" + name));
      restore.beforeStep = [&](int step) {
        steps = std::max(steps, step + 1);
        if (step == stop) stopped = true;
        return step != stop;
      };
      const StagedRestore::Result result = restore.replace();
      if (!stopped) {
        EXPECT_EQ(result, StagedRestore::Result::Replaced);
      }
    }
    if (!stopped) {
      // The whole replacement ran: nothing is left, and the data directory holds the backup.
      EXPECT_EQ(checksums(data), after);
      EXPECT_EQ(besideData(data), QStringList());
      EXPECT_EQ(qz::restore::finishInterruptedRestores(data).outcome, LeftoverOutcome::None);
      break;
    }
    ASSERT_FALSE(besideData(data).isEmpty());
    const qz::restore::Leftovers left = qz::restore::finishInterruptedRestores(data);
    // Once the previous folder was made the backup's files are the ones kept.
    EXPECT_EQ(left.outcome, stop == 0 ? LeftoverOutcome::Undone : LeftoverOutcome::Finished);
    EXPECT_EQ(checksums(data), stop == 0 ? before : after);
    expectWhole("after the start");
    EXPECT_FALSE(qz::restore::leftoversMessage(left).isEmpty());
  }
  EXPECT_GE(steps, 8);  // the previous folder, the journal, three files replaced or added, the end
}

TEST_F(RestoreFoldersTest, APreviousCopyAloneGoesBackOnlyWhenTheDataDirectoryIsNotWhole) {
  // As an older restore left it: its files moved aside, the data directory without a database.
  const QString previous = QFileInfo(data).absolutePath() + "/data.previous-AbC123";
  QDir().mkpath(previous);
  for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden))
    ASSERT_TRUE(QDir().rename(data + "/" + name, previous + "/" + name));
  writeAll(data + "/200700000007", "new template");
  const qz::restore::Leftovers left = qz::restore::finishInterruptedRestores(data);
  EXPECT_EQ(left.outcome, LeftoverOutcome::Undone);
  EXPECT_EQ(checksums(data), before);
  EXPECT_EQ(besideData(data), QStringList());

  // With a whole data directory the previous files are not needed.
  QDir().mkpath(previous);
  writeAll(previous + "/" + kDb, "old bytes");
  const auto whole = checksums(data);
  EXPECT_EQ(qz::restore::finishInterruptedRestores(data).outcome, LeftoverOutcome::Finished);
  EXPECT_EQ(checksums(data), whole);
  EXPECT_EQ(besideData(data), QStringList());
  // Other folders beside the data directory are none of its business.
  QDir().mkpath(QFileInfo(data).absolutePath() + "/DataFile");
  QDir().mkpath(QFileInfo(data).absolutePath() + "/data2.restore-x");
  EXPECT_EQ(qz::restore::finishInterruptedRestores(data).outcome, LeftoverOutcome::None);
  EXPECT_EQ(besideData(data), (QStringList{"data2.restore-x", "DataFile"}));
}

// The restore of the menu, run as a program of its own, killed at random moments; after each
// kill the next start puts the data directory right.
TEST_F(RestoreFoldersTest, ARestoreKilledAtARandomMomentLeavesAWholeDataDirectory) {
  // Enough files that the replacement itself takes a while, and a database of some size.
  for (int i = 0; i < 40; ++i)
    writeAll(newState + QString("/2008%1").arg(i, 8, 10, QChar('0')),
             QByteArray(20000, char('a' + i % 26)));
  after = checksums(newState);
  after.insert("notes.txt", before.value("notes.txt"));
  const QString backupFile = tempPath() + "/backup备份文件";
  TQZBackupFile writer;
  ASSERT_TRUE(writer.Backup(newState + "/", backupFile, true));

  auto startChild = [&](QProcess &child) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QZ_RESTORE_DATA", data);
    env.insert("QZ_RESTORE_BACKUP", backupFile);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RestoreChild.DISABLED_RestoresTheBackupNamed",
                 "--gtest_also_run_disabled_tests"});
    if (!child.waitForStarted(10000)) return false;
    // The restore begins once the child says so.
    QByteArray out;
    while (!out.contains("RESTORE-BEGINS") && child.waitForReadyRead(20000)) out += child.readAll();
    return out.contains("RESTORE-BEGINS");
  };

  // One run to the end, to know how long a restore takes.
  resetData();
  QProcess full;
  ASSERT_TRUE(startChild(full));
  QElapsedTimer timer;
  timer.start();
  ASSERT_TRUE(full.waitForFinished(60000));
  const qint64 duration = std::max<qint64>(timer.elapsed(), 20);
  EXPECT_EQ(full.exitCode(), 0) << full.readAll().toStdString();
  EXPECT_EQ(checksums(data), after);

  const quint32 seed = QRandomGenerator::global()->generate();
  QRandomGenerator random(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed << ", a restore takes " << duration << " ms");
  // Half the kills at any moment of the restore; the other half while the files are being
  // replaced (from the moment the previous folder appears), which is over in a few ms.
  const QString parent = QFileInfo(data).absolutePath();
  QMap<int, int> interrupted;  // by what the start did
  for (int trial = 0; trial < 16; ++trial) {
    resetData();
    QProcess child;
    ASSERT_TRUE(startChild(child));
    const bool whileReplacing = trial % 2 == 1;
    if (whileReplacing) {
      QElapsedTimer waiting;
      waiting.start();
      while (QDir(parent).entryList({"data.previous-*"}, QDir::Dirs).isEmpty() &&
             child.state() == QProcess::Running && waiting.elapsed() < 30000)
        QThread::usleep(100);
    }
    const qint64 delay = qint64(random.bounded(quint32(whileReplacing ? 5 : duration)));
    QThread::msleep(quint64(delay));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    const QStringList found = besideData(data);
    const qz::restore::Leftovers left = qz::restore::finishInterruptedRestores(data);
    if (!found.isEmpty()) ++interrupted[int(left.outcome)];
    expectWhole(QString("killed %1 ms %2, %3")
                    .arg(delay)
                    .arg(whileReplacing ? "into the replacement" : "into the restore")
                    .arg(int(left.outcome))
                    .toUtf8()
                    .constData());
  }
  // Kills into the replacement leave it half done at least once in a while; the start then
  // finishes it.
  RecordProperty("finished", interrupted.value(int(LeftoverOutcome::Finished)));
  RecordProperty("undone", interrupted.value(int(LeftoverOutcome::Undone)));
}

// The child of the test above: the restore as the menu runs it, on the folders it was given.
TEST(RestoreChild, DISABLED_RestoresTheBackupNamed) {
  const QString data = qEnvironmentVariable("QZ_RESTORE_DATA");
  const QString file = qEnvironmentVariable("QZ_RESTORE_BACKUP");
  ASSERT_FALSE(data.isEmpty());
  qz::test::ScriptedResponder responder;
  qz::db::setAliasPath(qz::db::MainAlias, data);
  DatabaseDir = data;
  DataRootDir = QFileInfo(data).absolutePath();
  TDatabase database;
  database.AliasName = qz::db::MainAlias;
  database.DatabaseName = qz::db::MainDatabaseName;
  responder.onDialog([file](QDialog &d) {
    static_cast<QFileDialog &>(d).selectFile(file);
    return int(QDialog::Accepted);
  });
  responder.answer(qz::mrYes);
  responder.answer(qz::mrOk);
  DatabaseBackup backup;
  printf("RESTORE-BEGINS\n");
  fflush(stdout);
  EXPECT_TRUE(backup.restoreDatabase());
}

}  // namespace

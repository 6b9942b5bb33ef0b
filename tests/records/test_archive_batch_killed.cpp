// The batch delete of 1,000 archives run as a program of its own and killed in the middle: at a
// chosen statement inside an archive's deletion, between two archives, and at random moments.
// (The batch run to its end is proven in the same process by test_archive_batch.)
// Whatever the moment, the database passes its integrity check and every archive is either whole
// (all its rows and stored files) or gone (no row of it left).
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "tests/records/CascadeTest.h"

namespace {

using qz::test::CascadeTest;

constexpr int kArchives = 1000;

class KilledBatch : public CascadeTest {
 protected:
  // A fresh database in this test's data folder with the archives, each owning everything, and
  // the user's rights; closed for the child, which opens it exclusively.
  void refill() {
    closeDb();
    QFile::remove(QDir(dataDir()).filePath(qz::db::DatabaseFileName));
    QDir(store).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(store));
    grant(true, true, true);
    addCategory("003", "基建", "G001", 3);
    db().StartTransaction();
    for (int i = 0; i < kArchives; ++i)
      addOwner(record(i), "003", QString("2022-%1").arg(i, 4, 10, QChar('0')), "基建档案");
    db().Commit();
    closeDb();
  }
  static QString record(int i) { return QString("K%1").arg(i, 4, 10, QChar('0')); }

  // Runs the child on the data folder, killing itself at `killAt` ("row,step") when given.
  bool startChild(QProcess &child, const QString &killAt = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QZ_BATCH_DATA", dataDir());
    env.insert("QZ_BATCH_KILL_AT", killAt);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=BatchDeleteChild.DISABLED_DeletesEveryListedArchive",
                 "--gtest_also_run_disabled_tests"});
    if (!child.waitForStarted(10000)) return false;
    QByteArray out;
    while (!out.contains("BATCH-BEGINS") && child.waitForReadyRead(60000)) out += child.readAll();
    return out.contains("BATCH-BEGINS");
  }

  // The database is sound and holds every archive whole or not at all; answers how many went.
  int expectWholeOrGone(const std::string &when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(scalar("PRAGMA integrity_check").toString(), QString("ok"));
    // Rows and stored files by the archive they belong to (the first five characters of every
    // id the fixture gives them).
    QMap<QString, int> rowsOf, filesOf;
    for (const char *table :
         {"QZ_ARCHIVE_MASTER_TABLE", "QZ_MARCHIVE_MASTER_FILE_TABLE",
          "QZ_MARCHIVE_MASTER_PICTURE_TABLE", "QZ_ARCHIVE_DETAIL_TABLE", "QZ_ARCHIVE_LEND_TABLE"})
      for (const QVariantList &r :
           rows(QString("SELECT ARCHIVE_RECORD_ID, COUNT(*) FROM %1 GROUP BY 1").arg(table)))
        rowsOf[r[0].toString()] += r[1].toInt();
    for (const char *table : {"QZ_DARCHIVE_MASTER_FILE_TABLE", "QZ_DARCHIVE_MASTER_PICTURE_TABLE"})
      for (const QVariantList &r :
           rows(QString("SELECT substr(DETAIL_RECORD_ID, 1, 5), COUNT(*) FROM %1 GROUP BY 1")
                    .arg(table)))
        rowsOf[r[0].toString()] += r[1].toInt();
    for (const QString &f : storedFiles()) ++filesOf[f.left(5)];
    int gone = 0;
    for (int i = 0; i < kArchives; ++i) {
      const QString r = record(i);
      // Files of a committed archive may wait for a kill between the commit and their removal.
      if (rowsOf.value(r) == 0) {
        ++gone;
        continue;
      }
      EXPECT_EQ(rowsOf.value(r), 11) << r.toStdString();
      EXPECT_EQ(filesOf.value(r), 7) << r.toStdString();
    }
    return gone;
  }
};

TEST_F(KilledBatch, AKilledBatchDeleteLeavesASoundDatabaseOfWholeOrGoneArchives) {
  // Killed inside the 500th archive's deletion (its documents, pictures and item documents
  // gone in its transaction), and between the 700th and the 701st.
  const struct {
    const char *at;
    int gone;
  } chosen[] = {{"500,3", 499}, {"701,-1", 700}};
  qint64 halfway = 0;
  for (const auto &c : chosen) {
    refill();
    QProcess child;
    ASSERT_TRUE(startChild(child, c.at));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(child.waitForFinished(300000));
    if (!halfway) halfway = std::max<qint64>(timer.elapsed(), 10);
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    EXPECT_EQ(expectWholeOrGone(std::string("killed at ") + c.at), c.gone);
  }

  // At random moments of the whole batch, which takes about twice as long as half of it.
  const quint32 seed = QRandomGenerator::global()->generate();
  QRandomGenerator random(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed << ", half a batch takes " << halfway
                                  << " ms");
  for (int trial = 0; trial < 2; ++trial) {
    refill();
    QProcess child;
    ASSERT_TRUE(startChild(child));
    const qint64 delay = qint64(random.bounded(quint32(2 * halfway)));
    QThread::msleep(quint64(delay));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    expectWholeOrGone("killed after " + std::to_string(delay) + " ms");
  }
}

// The child of the test above: the browser as the date reminder opens it, listing every archive,
// and its batch delete answered as a user answers it.
TEST(BatchDeleteChild, DISABLED_DeletesEveryListedArchive) {
  const QString data = qEnvironmentVariable("QZ_BATCH_DATA");
  ASSERT_FALSE(data.isEmpty());
  const QStringList killAt = qEnvironmentVariable("QZ_BATCH_KILL_AT").split(',');
  qz::test::ScriptedResponder responder;
  qz::db::setAliasPath(qz::db::MainAlias, data);
  ResetSessionGlobals();
  DatabaseDir = data;
  DataRootDir = QFileInfo(data).absolutePath();
  CurrentUserId = QStringLiteral("0001");
  CurrentUserName = QStringLiteral("张三");
  DetailKindName = QStringLiteral("档案明细资料");
  TDatabase database;
  database.AliasName = qz::db::MainAlias;
  database.DatabaseName = qz::db::MainDatabaseName;
  database.Open();

  responder.answer(qz::test::kBackupQuestion, qz::mrYes);
  responder.onDialog([](QDialog &d) {
    auto &chooser = static_cast<TRadioChoiceForm &>(d);
    chooser.RadioGroup->SetItemIndex(1);
    chooser.Button_ok->click();
    return chooser.result();
  });
  responder.answer(qz::test::kBatchDeleteQuestion, qz::mrYes);
  auto *form = TForm::Create<TArchiveForm>(nullptr);
  form->UsePresetCondition = true;
  form->PresetCondition.clear();
  form->OrderByText = QStringLiteral(" ORDER BY ARCHIVE_ID");
  form->show();
  QApplication::processEvents();
  ASSERT_EQ(form->Query->RecordCount(), kArchives);
  form->BatchStepHook = [&](int row, int step) {
    if (row == 1 && step == -1) {
      printf("BATCH-BEGINS\n");
      fflush(stdout);
    }
    if (killAt.size() == 2 && killAt[0].toInt() == row && killAt[1].toInt() == step)
      ::raise(SIGKILL);
  };
  form->button_save->click();
  responder.verifyAllUsed();
  EXPECT_EQ(form->Query->RecordCount(), 0);
  delete form;
}

}  // namespace

// Backup and restore of a data directory holding the 1,000,000-archive database, through the
// program's own operations (the closed database packed into one backup file, then the tables
// packed; the backup unpacked into a staging folder, checked, moved into place), against
// `tar -cf - | pigz -6` and `pigz -d | tar -xf -` of the same data directory in the same run.
// Prints MS <name> <time>, RATIO <name> <ours / reference> (below 1 is faster).
// pigz is only needed here; without it the reference figures are left out.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "library/QZChoiceFun.h"
#include "library/QZGlobals.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/db/TableUtility.h"
#include "platform/ui/Messages.h"
#include "shell/DatabaseBackup.h"
#include "shell/QZPackTableUnit.h"
#include "shell/QZbackupUnit.h"

namespace {

constexpr int Archives = 1000000;

// Says yes to every question and chooses `file` in every file dialog.
class Answers : public qz::ModalResponder {
 public:
  QString file;
  QString last;
  int message(const qz::MessageRequest &request) override {
    last = request.text;
    return request.buttons == qz::MessageButtons::YesNo ||
                   request.buttons == qz::MessageButtons::YesNoCancel
               ? qz::mrYes
               : qz::mrOk;
  }
  int dialog(QDialog &dialog) override {
    if (auto *files = qobject_cast<QFileDialog *>(&dialog)) {
      files->selectFile(file);
      return QDialog::Accepted;
    }
    return qz::mrCancel;
  }
};

// The archives as bench_database makes them: 200 second-level categories, year-numbered ids,
// Chinese names, dates and places.
void fill(TDatabase &db) {
  db.StartTransaction();
  auto st = db.Prepare(
      "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID, "
      "ARCHIVE_NAME, DATE_FIELD1, TEXT_FIELD2, NUMBER_FIELD1, CREATE_NAME, CREATE_DATE) VALUES "
      "(:ARCHIVE_RECORD_ID, :ARCHIVE_TYPE_ID, :ARCHIVE_ID, :ARCHIVE_NAME, :DATE_FIELD1, "
      ":TEXT_FIELD2, :NUMBER_FIELD1, :CREATE_NAME, :CREATE_DATE)");
  for (int i = 0; i < Archives; ++i) {
    st->reset();
    st->bind("ARCHIVE_RECORD_ID", QString("A%1").arg(i, 12, 10, QChar('0')));
    st->bind("ARCHIVE_TYPE_ID", QString("%1%2")
                                    .arg(1 + i % 10, 3, 10, QChar('0'))
                                    .arg(1 + (i / 10) % 20, 3, 10, QChar('0')));
    st->bind("ARCHIVE_ID", QString("2024%1").arg(i, 6, 10, QChar('0')));
    st->bind("ARCHIVE_NAME", QStringLiteral("档案资料第%1号文件").arg(i));
    st->bind("DATE_FIELD1", QString("20%1-%2-%3")
                                .arg(10 + i % 14)
                                .arg(1 + i % 12, 2, 10, QChar('0'))
                                .arg(1 + i % 28, 2, 10, QChar('0')));
    st->bind("TEXT_FIELD2", QStringLiteral("库房%1架").arg(i % 50));
    st->bind("NUMBER_FIELD1", i % 1000);
    st->bind("CREATE_NAME", QStringLiteral("张三"));
    st->bind("CREATE_DATE", QStringLiteral("2024-03-05"));
    st->step();
  }
  st.reset();
  db.Commit();
}

double timeMs(const std::function<bool()> &work, bool *ok = nullptr) {
  QElapsedTimer timer;
  timer.start();
  const bool done = work();
  if (ok) *ok = done;
  return done ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

double timeShell(const QString &shell) {
  return timeMs([&] { return QProcess::execute("sh", {"-c", shell}) == 0; });
}

double best(double a, double b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

void line(const char *kind, const char *name, double value) {
  std::printf("%s %s %.3f\n", kind, name, value);
  std::fflush(stdout);
}

qint64 folderSize(const QString &folder) {
  qint64 total = 0;
  for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) total += info.size();
  return total;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir tmp;
  // The program's settings and folders stay inside the scratch folder.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.path() + "/share"));
  QApplication app(argc, argv);
  const QString root = tmp.path() + "/install", data = root + "/data";
  const QString backups = tmp.path() + "/backups", unpacked = tmp.path() + "/unpacked";
  QDir().mkpath(data);
  QDir().mkpath(backups);
  QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/rerizaraz");

  ResetSessionGlobals();
  DatabaseDir = data;
  DataRootDir = root;
  CompanyName = QStringLiteral("测试档案馆");
  WriteRegistryString(DatabaseBackup::backupFolderValueName(), backups + "/");
  Answers answers;
  qz::setModalResponder(&answers);

  TDatabase db;
  db.DatabaseName = qz::db::MainDatabaseName;
  db.Directory = data;
  db.Open();
  fill(db);
  db.Close();
  std::printf("# data directory: %.1f MB, %d archives\n", double(folderSize(data)) / 1e6, Archives);

  const QString pigz = QStandardPaths::findExecutable("pigz");
  if (pigz.isEmpty())
    std::printf("# pigz not found: install it (apt-get install pigz) for the reference figures\n");

  DatabaseBackup maintenance;
  const QString tarFile = tmp.path() + "/data.tar.gz";
  double backup = -1, write = -1, tarPigz = -1, restore = -1, unpack = -1, pigzTar = -1;
  double pack = -1, check = -1;
  QString backupFile;
  // The host may be shared: each side takes its turn, the best of three counts.
  for (int round = 0; round < 3; ++round) {
    for (const QString &f : QDir(backups).entryList(QDir::Files)) QFile::remove(backups + "/" + f);
    bool ok = false;
    backup = best(backup, timeMs([&] { return maintenance.backupDatabase(); }, &ok));
    if (!ok) std::printf("# backup failed: %s\n", qPrintable(answers.last));
    backupFile = backups + "/" + QDir(backups).entryList(QDir::Files).value(0);

    // The backup file alone, of the closed and packed database.
    write = best(write, timeMs([&] {
                   TQZBackupFile component;
                   return component.Backup(data + "/", tmp.path() + "/component备份文件", true);
                 }));
    // The pack that the backup runs after writing the file, alone.
    pack = best(pack, timeMs([&] {
                  maintenance.QZPackTable->PackAll();
                  db.Close();
                  return true;
                }));
    if (!pigz.isEmpty())
      tarPigz =
          best(tarPigz,
               timeShell(QString("tar -cf - -C '%1' data | pigz -6 > '%2'").arg(root, tarFile)));

    answers.file = backupFile;
    restore = best(restore, timeMs([&] { return maintenance.restoreDatabase(); }, &ok));
    if (!ok) std::printf("# restore failed: %s\n", qPrintable(answers.last));
    QDir(unpacked).removeRecursively();
    QDir().mkpath(unpacked);
    unpack = best(unpack, timeMs([&] {
                    TQZBackupFile component;
                    return component.Restore(backupFile, unpacked + "/");
                  }));
    // The integrity check that the restore runs before it replaces any file, alone.
    check = best(check, timeMs([&] {
                   return qz::db::checkDatabaseFile(unpacked + "/qzveltrumdatabase.sqlite").ok;
                 }));
    if (!pigz.isEmpty()) {
      QDir(unpacked).removeRecursively();
      QDir().mkpath(unpacked);
      pigzTar =
          best(pigzTar,
               timeShell(QString("pigz -d -c '%1' | tar -xf - -C '%2'").arg(tarFile, unpacked)));
    }
  }

  // The restored database holds every archive.
  db.Open();
  auto count = db.Prepare("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE");
  count->step();
  const int restored = count->value(0).toInt();
  count.reset();
  db.Close();
  if (restored != Archives) std::printf("# restored %d archives, not %d\n", restored, Archives);

  line("MS", "backup", backup);
  line("MS", "backup_file_only", write);
  line("MS", "backup_pack_only", pack);
  line("MS", "restore", restore);
  line("MS", "restore_unpack_only", unpack);
  line("MS", "restore_check_only", check);
  std::printf("# backup file %.1f MB\n", double(QFileInfo(backupFile).size()) / 1e6);
  if (!pigz.isEmpty()) {
    line("MS", "tar_pigz_6", tarPigz);
    line("MS", "pigz_d_tar", pigzTar);
    std::printf("# tar | pigz -6 file %.1f MB\n", double(QFileInfo(tarFile).size()) / 1e6);
    line("RATIO", "backup_vs_tar_pigz_6", backup / tarPigz);
    line("RATIO", "backup_file_only_vs_tar_pigz_6", write / tarPigz);
    line("RATIO", "restore_vs_pigz_d_tar", restore / pigzTar);
    line("RATIO", "restore_unpack_only_vs_pigz_d_tar", unpack / pigzTar);
    line("RATIO", "backup_size_vs_tar_pigz_6",
         double(QFileInfo(backupFile).size()) / double(QFileInfo(tarFile).size()));
  }
  qz::setModalResponder(nullptr);
  return 0;
}

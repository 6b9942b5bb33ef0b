// Backup and restore of a data directory holding the 1,000,000-archive database, through the
// program's own operations (the closed database packed into one backup file while, when
// deletions left free pages, its packed copy is written beside it, to take its place after;
// the backup unpacked into a staging folder, checked in full, moved into place), against
// `tar -cf - | pigz -6` and `pigz -d | tar -xf -` of the same data directory in the same run.
// Twice: as filled, and with 100,000 archives deleted first, so that the pack after the backup
// has work (names ending in _after_deletions).
// Prints MS <name> <time>, RATIO <name> <ours / reference> (below 1 is faster); the check
// alone is set against the reference too, as no restore can take less.
// pigz is only needed here; without it single-threaded gzip stands in, under its own names
// (tar_gzip_6, gzip_d_tar), which are no measure of the pigz goal.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "BenchSupport.h"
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

using bench::best;
using bench::folderSize;
using bench::line;
using bench::timedIfDone;
using bench::timeShell;

constexpr int Archives = 1000000;
constexpr int Deleted = 100000;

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
    const bench::ArchiveRow r = bench::archiveRow(i);
    st->bind("ARCHIVE_RECORD_ID", r.recordId);
    st->bind("ARCHIVE_TYPE_ID", r.typeId);
    st->bind("ARCHIVE_ID", r.archiveId);
    st->bind("ARCHIVE_NAME", r.name);
    st->bind("DATE_FIELD1", r.date);
    st->bind("TEXT_FIELD2", r.place);
    st->bind("NUMBER_FIELD1", i % 1000);
    st->bind("CREATE_NAME", QStringLiteral("张三"));
    st->bind("CREATE_DATE", QStringLiteral("2024-03-05"));
    st->step();
  }
  st.reset();
  db.Commit();
}

int archiveCount(TDatabase &db) {
  db.Open();
  auto count = db.Prepare("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE");
  count->step();
  const int n = count->value(0).toInt();
  count.reset();
  db.Close();
  return n;
}

// The programs that the operations are measured against: pigz where it is installed.
struct Reference {
  QString pack, unpack;  // figure names
  QString packCommand, unpackCommand;
};

struct Run {
  TDatabase &db;
  DatabaseBackup &maintenance;
  Answers &answers;
  const Reference &reference;
  QString tmp, root, data, backups, unpacked;
  // Puts the data directory in the state each measurement starts from (the deletions done, not
  // yet packed); empty when the measurements leave it as they found it.
  std::function<void()> prepare;
};

// Three rounds of each operation, alone and whole, and of the reference commands; the best of
// three counts, as the host may be shared.
void measure(const Run &r, const QString &suffix, int expectedArchives) {
  const QString tarFile = r.tmp + "/data.tar.gz";
  const QString dbFile = r.data + "/" + QString::fromLatin1(qz::db::DatabaseFileName);
  double backup = -1, write = -1, pack = -1, packRef = -1;
  double restore = -1, unpack = -1, check = -1, unpackRef = -1;
  qint64 sizeBefore = 0, sizeAfter = 0;
  QString backupFile;
  auto prepare = [&] {
    if (r.prepare) r.prepare();
    ::sync();  // no write-back of the copy runs into the timings
  };
  for (int round = 0; round < 3; ++round) {
    // The backup file alone, of the closed database.
    prepare();
    write = best(write, timedIfDone([&] {
                   TQZBackupFile component;
                   return component.Backup(r.data + "/", r.tmp + "/component备份文件", true);
                 }));
    // The pack that the backup runs after writing the file, alone.
    prepare();
    pack = best(pack, timedIfDone([&] {
                  r.maintenance.QZPackTable->PackAllWhenPagesFree();
                  r.db.Close();
                  return true;
                }));
    prepare();
    if (!r.reference.packCommand.isEmpty())
      packRef = best(packRef, timeShell(r.reference.packCommand.arg(r.root, tarFile)));

    // The whole backup.
    prepare();
    for (const QString &f : QDir(r.backups).entryList(QDir::Files))
      QFile::remove(r.backups + "/" + f);
    sizeBefore = QFileInfo(dbFile).size();
    bool ok = false;
    backup = best(backup, timedIfDone([&] { return r.maintenance.backupDatabase(); }, &ok));
    if (!ok) std::printf("# backup failed: %s\n", qPrintable(r.answers.last));
    sizeAfter = QFileInfo(dbFile).size();
    backupFile = r.backups + "/" + QDir(r.backups).entryList(QDir::Files).value(0);

    // The whole restore of that backup.
    r.answers.file = backupFile;
    restore = best(restore, timedIfDone([&] { return r.maintenance.restoreDatabase(); }, &ok));
    if (!ok) std::printf("# restore failed: %s\n", qPrintable(r.answers.last));
    QDir(r.unpacked).removeRecursively();
    QDir().mkpath(r.unpacked);
    unpack = best(unpack, timedIfDone([&] {
                    TQZBackupFile component;
                    return component.Restore(backupFile, r.unpacked + "/");
                  }));
    // The integrity check that the restore runs before it replaces any file, alone.
    check = best(check, timedIfDone([&] {
                   return qz::db::checkDatabaseFile(r.unpacked + "/qzveltrumdatabase.sqlite").ok;
                 }));
    if (!r.reference.unpackCommand.isEmpty()) {
      QDir(r.unpacked).removeRecursively();
      QDir().mkpath(r.unpacked);
      unpackRef = best(unpackRef, timeShell(r.reference.unpackCommand.arg(tarFile, r.unpacked)));
    }
  }

  // The restored database holds every archive of the backup.
  const int restored = archiveCount(r.db);
  if (restored != expectedArchives)
    std::printf("# restored %d archives, not %d\n", restored, expectedArchives);

  std::printf("# database file %.1f MB before the backup, %.1f MB after it\n",
              double(sizeBefore) / 1e6, double(sizeAfter) / 1e6);
  line("MS", "backup" + suffix, backup);
  line("MS", "backup_file_only" + suffix, write);
  line("MS", "backup_pack_only" + suffix, pack);
  line("MS", "restore" + suffix, restore);
  line("MS", "restore_unpack_only" + suffix, unpack);
  line("MS", "restore_check_only" + suffix, check);
  std::printf("# backup file %.1f MB\n", double(QFileInfo(backupFile).size()) / 1e6);
  if (r.reference.packCommand.isEmpty()) return;
  const QString &p = r.reference.pack, &u = r.reference.unpack;
  line("MS", p + suffix, packRef);
  line("MS", u + suffix, unpackRef);
  std::printf("# reference file %.1f MB\n", double(QFileInfo(tarFile).size()) / 1e6);
  line("RATIO", "backup_vs_" + p + suffix, backup / packRef);
  line("RATIO", "backup_file_only_vs_" + p + suffix, write / packRef);
  line("RATIO", "restore_vs_" + u + suffix, restore / unpackRef);
  line("RATIO", "restore_unpack_only_vs_" + u + suffix, unpack / unpackRef);
  line("RATIO", "restore_check_only_vs_" + u + suffix, check / unpackRef);
  line("RATIO", "backup_size_vs_" + p + suffix,
       double(QFileInfo(backupFile).size()) / double(QFileInfo(tarFile).size()));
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

  Reference reference;
  if (!QStandardPaths::findExecutable("pigz").isEmpty()) {
    reference = {"tar_pigz_6", "pigz_d_tar", "tar -cf - -C '%1' data | pigz -6 > '%2'",
                 "pigz -d -c '%1' | tar -xf - -C '%2'"};
  } else {
    std::printf(
        "# pigz not found: install it (apt-get install pigz) for the reference figures;\n"
        "# single-threaded gzip stands in, and its ratios say nothing of the pigz goal\n");
    reference = {"tar_gzip_6", "gzip_d_tar", "tar -cf - -C '%1' data | gzip -6 > '%2'",
                 "gzip -d -c '%1' | tar -xf - -C '%2'"};
  }

  DatabaseBackup maintenance;
  maintenance.QZPackTable->DataBase = &db;
  Run run{db, maintenance, answers, reference, tmp.path(), root, data, backups, unpacked, {}};
  measure(run, QString(), Archives);

  // The oldest 100,000 archives deleted, as the deletion of outdated data leaves them: the pages
  // they held are free until a pack. Every measurement starts from a copy of that file.
  db.Open();
  db.Execute(QString("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_ID < '2024%1'")
                 .arg(Deleted, 6, 10, QChar('0')));
  db.Close();
  const QString dbFile = data + "/" + QString::fromLatin1(qz::db::DatabaseFileName);
  const QString afterDeletions = tmp.path() + "/after-deletions.sqlite";
  QFile::copy(dbFile, afterDeletions);
  run.prepare = [&] {
    QFile::remove(dbFile);
    QFile::copy(afterDeletions, dbFile);
  };
  measure(run, "_after_deletions", Archives - Deleted);
  qz::setModalResponder(nullptr);
  return 0;
}

#include "shell/DatabaseBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZThreadUnit.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/db/TableUtility.h"
#include "platform/ui/Messages.h"
#include "shell/QZMainUnit.h"
#include "shell/QZPackTableUnit.h"
#include "shell/QZbackupUnit.h"
#include "shell/RestoreFolders.h"

namespace {

const QString backedUpTo = QStringLiteral("数据库成功备份到：");

// The minute a backup is made, as its file names carry it: "2024-03-05 14.07".
QString stamp() { return qz::clock::now().toString(QStringLiteral("yyyy-MM-dd hh.mm")); }

// The organisation's name as part of a file name: it never names a folder, and it holds no
// character that the file dialogs of either system refuse.
QString fileNamePart(const QString &text) {
  QString part = text;
  part.remove(QChar(0));
  for (QChar &c : part) {
    if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
  }
  return part;
}

QString withSeparator(const QString &folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Whether two texts name the same folder, whatever their separators, links or case of path.
bool sameFolder(const QString &a, const QString &b) {
  const QFileInfo fa(a), fb(b);
  const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Files that belong to a live connection of a database file: never taken from a backup, and
// moved out of the way before a restored database takes the old one's place, so that no stale
// journal is played onto it.
bool isJournalFile(const QString &name) {
  return name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal")) ||
         name.endsWith(QLatin1String("-shm"));
}

// Runs `work` on a thread of its own while this one lets events be processed, so that the
// progress window keeps painting; what `work` raises is raised here.
template <class Work>
auto whileEventsRun(Work work) {
  auto result = std::async(std::launch::async, std::move(work));
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    QCoreApplication::processEvents();
  return result.get();
}

QString restoreFailed(const QString &reason) {
  return QStringLiteral("备份的数据库文件恢复失败") + QStringLiteral("\r\n") + reason +
         QStringLiteral("，数据目录中的文件没有改动");
}

}  // namespace

bool anyChildWindowOpen() {
  const TQZMain *framework = TQZMain::MainFramework();
  if (!framework) return false;
  // A node whose window is already gone holds nothing open.
  for (const TChildForm *node : framework->Children()) {
    if (node->Window) return true;
  }
  return false;
}

DatabaseBackup::DatabaseBackup(QObject *owner)
    : QObject(owner),
      QZBackupFile(new TQZBackupFile(this)),
      QZPackTable(new TQZPackTable(this)),
      QZThread(new TQZThread(this)) {
  QZBackupFile->SetBackupMode(bmAll);
  QZBackupFile->SetCompressionLevel(clFastest);
  QZBackupFile->SetRestoreMode(rmAll);
  QZBackupFile->SetMaxSize(0);
  QZBackupFile->SetSetArchiveFlag(false);
  QZBackupFile->SetSaveFileID(false);
  QZThread->Caption = QStringLiteral("正在备份数据.....");
  QZThread->SetProgressBar1(false);
  QZThread->SetProgressBar2(false);
  QZThread->SetProgressBar3(false);
}

DatabaseBackup::~DatabaseBackup() = default;

TDatabase &DatabaseBackup::database() const {
  TDatabase *db = QZPackTable->DataBase;
  if (!db) db = TDatabase::FindDatabase(QString::fromLatin1(qz::db::MainDatabaseName));
  if (!db) throw EDatabaseError(QStringLiteral("没有找到数据库: ") + qz::db::MainDatabaseName);
  QZPackTable->DataBase = db;
  return *db;
}

bool DatabaseBackup::exclusively(const std::function<bool()> &operation) {
  if (busy_) return false;
  busy_ = true;
  emit busyChanged(true);
  const auto done = qScopeGuard([this] {
    busy_ = false;
    emit busyChanged(false);
  });
  return operation();
}

bool DatabaseBackup::backupDatabase() {
  return exclusively([this] {
    if (anyChildWindowOpen()) {
      ShowPromptMessage(QStringLiteral("请先关闭其它的窗口"));
      return false;
    }
    return runBackup(false);
  });
}

bool DatabaseBackup::backupAtStartup() {
  return exclusively([this] { return runBackup(true); });
}

bool DatabaseBackup::restoreDatabase() {
  return exclusively([this] {
    if (anyChildWindowOpen()) {
      ShowPromptMessage(QStringLiteral("请先关闭其它的窗口"));
      return false;
    }
    return runRestore();
  });
}

bool DatabaseBackup::runBackup(bool atStartup) {
  TDatabase &db = database();
  const auto end = qScopeGuard([this, &db] {
    QZPackTable->CancelPack();
    QZThread->Finish();
    // As the engine did without a kept connection: with no dataset open it closes, and the
    // journal the pack left goes with it.
    db.KeepConnection = false;
    if (db.DataSets().isEmpty() && !db.InTransaction()) db.Close();
  });
  // The backup reads a closed database file: complete, with every committed row and no
  // journal beside it. The connection comes back for the pack.
  auto closeDatabase = [&] {
    db.CloseDataSets();
    db.KeepConnection = true;
    db.Close();
  };
  if (!atStartup) closeDatabase();

  const QString valueName = backupFolderValueName();
  QString folder = GetBackupFolder(valueName, !atStartup);
  if (folder.isEmpty()) {
    ShowPromptMessage(QStringLiteral("没有指定保存备份文件的位置,不能备份数据"));
    return false;
  }
  // A backup never goes into the data directory itself.
  if (sameFolder(folder, DatabaseDir)) folder = withSeparator(DataRootDir);
  folder = CheckBackupFolder(valueName, folder, atStartup);
  if (folder.isEmpty()) return false;
  folder = withSeparator(folder);

  if (atStartup) QZThread->Caption = QStringLiteral("正在备份数据.....");
  QZThread->Start();
  const QString when = stamp();
  const QString company = fileNamePart(CompanyName);
  const QString backupName =
      folder + company + QStringLiteral("vovovoz") + when + QStringLiteral("备份文件");
  if (QFileInfo::exists(backupName)) QFile::remove(backupName);
  if (atStartup) closeDatabase();

  // Without a data directory there is nothing to back up (and "/" is not one).
  const bool haveData = !DatabaseDir.isEmpty() && QFileInfo(DatabaseDir).isDir();
  // The packed copy is written while the backup file is: both only read the closed database,
  // and the copy takes the file's place only once the backup is whole. The copy takes longer:
  // the backup's compression leaves it half the cores meanwhile.
  const bool packing = haveData && QZPackTable->BeginPackWhenPagesFree();
  bool written = false;
  {
    const int threads = QZBackupFile->Threads();
    const auto restoreThreads = qScopeGuard([&] { QZBackupFile->SetThreads(threads); });
    if (packing && threads == 0)
      QZBackupFile->SetThreads(int(std::max(1u, std::thread::hardware_concurrency() / 2)));
    written = haveData && QZBackupFile->Backup(withSeparator(DatabaseDir), backupName, true);
  }
  if (!written) {
    QZPackTable->CancelPack();
    QZThread->Finish();
    ShowPromptMessage(QStringLiteral("数据备份失败"));
    return false;
  }

  try {
    QZPackTable->EndPackWhenPagesFree();
  } catch (const Exception &) {
    const QString text = backedUpTo + backupName + QStringLiteral("\n\r") +
                         QStringLiteral("但是数据库整理过程发生错误");
    if (!atStartup) {
      QZThread->Finish();
      ShowPromptMessage(text);
      return false;
    }
    ShowPromptMessage(text);
  }

  const QString dataFiles = withSeparator(DataRootDir) + QStringLiteral("DataFile");
  if (DataRootDir.isEmpty() || !QFileInfo(dataFiles).isDir()) {
    QZThread->Finish();
    ShowPromptMessage(backedUpTo + backupName);
    return true;
  }
  if (!atStartup) QZThread->Finish();
  if (!AskYesNo(QStringLiteral("是否备份电子文件"))) {
    QZThread->Finish();
    ShowPromptMessage(backedUpTo + backupName);
    return true;
  }
  const QString documents = folder + company +
                            (atStartup ? QStringLiteral("电子档案") : QStringLiteral("vovovoz")) +
                            when + QStringLiteral("电子文档备份文件");
  QZThread->Start();
  const bool copied = CopyFolder(dataFiles, documents);
  QZThread->Finish();
  if (copied) {
    ShowPromptMessage(backedUpTo + backupName);
  } else if (atStartup) {
    ShowPromptMessage(backedUpTo + backupName + QStringLiteral("\r\n") +
                      QStringLiteral("vovovoz电子文档需要手工备份,如果要备份电子文档请将软件安装"
                                     "目录下的DataFile目录下的文件复制到其他地方保存起来"));
  } else {
    ShowPromptMessage(backedUpTo + backupName + QStringLiteral("\r\n") +
                      QStringLiteral("电子档案电子文档需要手工备份,如果要备份电子档案电子文档请将"
                                     "软件安装目录下的DataFile目录下的文件复制到其他地方保存起来"));
  }
  return true;
}

bool DatabaseBackup::runRestore() {
  TDatabase &db = database();
  // No table file may be held open while the files are replaced.
  db.CloseDataSets();
  db.Close();
  const auto end = qScopeGuard([this] { QZThread->Finish(); });

  // What an earlier restore cut short left beside the data directory is put right first.
  if (!DatabaseDir.isEmpty() && QFileInfo(DatabaseDir).isDir()) {
    const QString message = qz::restore::leftoversMessage(
        qz::restore::finishInterruptedRestores(QFileInfo(DatabaseDir).canonicalFilePath()));
    if (!message.isEmpty()) ShowPromptMessage(message);
  }

  QFileDialog dialog;
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (qz::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString source = dialog.selectedFiles().first();
  if (!AskYesNo(QStringLiteral("如果进行恢复操作，备份文件以后进行的数据库操作的数据会丢失，") +
                QStringLiteral("\r\n") + QStringLiteral("是否用文件：") + "\"" + source + "\"" +
                QStringLiteral(" 恢复数据库")))
    return false;

  QZThread->Caption = QStringLiteral("正在恢复数据.....");
  QZThread->Start();
  auto fail = [&](const QString &reason) {
    QZThread->Finish();
    ShowPromptMessage(restoreFailed(reason));
    return false;
  };

  // The folder itself, not a link to it: the staging folder goes on the same disk.
  const QString dataDir = QFileInfo(DatabaseDir).canonicalFilePath();
  if (DatabaseDir.isEmpty() || dataDir.isEmpty() || !QFileInfo(dataDir).isDir())
    return fail(QStringLiteral("数据目录不存在"));
  // Beside the data directory, on the same disk, so that the files move in by renaming.
  qz::restore::StagedRestore staged(dataDir);
  if (!staged.begin()) return fail(QStringLiteral("不能建立恢复数据用的临时目录"));

  bool read = false;
  try {
    read = QZBackupFile->Restore(source, staged.stagingPath() + "/");
  } catch (const Exception &e) {
    QZThread->Finish();
    ShowErrorMessage(e.Message);
    read = false;
  }
  if (!read) return fail(QStringLiteral("备份文件不完整或已经损坏"));

  for (const QString &name : QDir(staged.stagingPath()).entryList(QDir::Files | QDir::Hidden)) {
    if (isJournalFile(name)) QFile::remove(staged.stagingPath() + "/" + name);
  }
  const QString stagedDb =
      staged.stagingPath() + "/" + QString::fromLatin1(qz::db::DatabaseFileName);
  if (!QFileInfo(stagedDb).isFile())
    return fail(QStringLiteral("备份文件中没有本系统的数据库文件"));
  // The full check of every page, row and index entry: the longest step of a restore.
  const qz::db::TableCheck check =
      whileEventsRun([stagedDb] { return qz::db::checkDatabaseFile(stagedDb); });
  if (!check.ok) {
    // Judged as the start judges a database file: another program's is not ours; ours with
    // tables missing or pages damaged is damaged.
    return fail(check.programFile ? QStringLiteral("备份文件中的数据库文件已经损坏")
                                  : QStringLiteral("备份文件中没有本系统的数据库文件"));
  }

  switch (staged.replace()) {
    case qz::restore::StagedRestore::Result::Replaced:
      break;
    case qz::restore::StagedRestore::Result::Undone:
      return fail(QStringLiteral("不能替换数据目录中的文件"));
    case qz::restore::StagedRestore::Result::Broken:
      // Neither state is whole: the old files stay where the user can find them.
      QZThread->Finish();
      ShowPromptMessage(QStringLiteral("备份的数据库文件恢复失败") + QStringLiteral("\r\n") +
                        QStringLiteral("不能替换数据目录中的文件，原来的文件保存在：") +
                        staged.previousPath());
      return false;
  }

  QZThread->Finish();
  ShowPromptMessage(QStringLiteral("备份的数据库文件已成功恢复") + QStringLiteral("\r\n") +
                    QStringLiteral("档案电子文档需要手工恢复,如果要恢复档案电子文档请将备份的档案"
                                   "电子文档复制到软件安装目录下的DataFile目录里"));
  // The restored tables may know other users: nobody is logged in until the program starts
  // again.
  CurrentUserId = QStringLiteral("GQZThread.Close");
  CurrentUserName = QStringLiteral("GQZThread.Close");
  IsSystemAdmin = false;
  return true;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_DatabaseBackup.cpp"

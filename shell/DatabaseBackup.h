#pragma once
// Backup and restore of the data directory, as the main window's menu and its start-up offer
// run them: every file of the data directory into one backup file of the program's own format,
// the tables packed afterwards and, on request, a copy of the DataFile folder beside it; and a
// backup file read back into the data directory.
//
// A restore never writes into the data directory directly: the backup is unpacked into a
// staging folder beside it, and the data directory's files are replaced only when the whole
// backup was read and its database passes the integrity check. Anything less leaves the data
// directory as it was.
#include <QObject>
#include <QString>
#include <functional>

class TDatabase;
class TQZBackupFile;
class TQZPackTable;
class TQZThread;

class DatabaseBackup : public QObject {
  Q_OBJECT

 public:
  explicit DatabaseBackup(QObject *owner = nullptr);
  ~DatabaseBackup() override;

  // The main window's components, with the settings of its layout: the backup component
  // (every file, fastest compression, one volume), the packer on the main database and the
  // progress window "正在备份数据.....".
  TQZBackupFile *QZBackupFile;
  TQZPackTable *QZPackTable;
  TQZThread *QZThread;

  // "数据备份管理": refuses while a function window is open. True when the backup file was
  // written and the tables were packed.
  bool backupDatabase();
  // The backup that the start-up offer runs once the user said yes: no refusal, the stored
  // folder without a question (a new one offered when it is gone), and a packing error only
  // reported.
  bool backupAtStartup();
  // "数据恢复管理": refuses while a function window is open. True when the chosen backup
  // replaced the data directory's files.
  bool restoreDatabase();

  // The registry value that keeps the backup folder.
  static QString backupFolderValueName() { return QStringLiteral("VIDerozuraData"); }

  // True while an operation runs. The operations let pending events be processed after every
  // block; a second one asked for meanwhile answers false at once.
  bool busy() const { return busy_; }

 signals:
  // The main window disables its commands while an operation runs.
  void busyChanged(bool busy);

 private:
  bool runBackup(bool atStartup);
  bool runRestore();
  // Runs one operation unless another one is running.
  bool exclusively(const std::function<bool()> &operation);
  TDatabase &database() const;

  bool busy_ = false;
};

// Whether a function window is registered with the main window's framework; backup and
// restore refuse with "请先关闭其它的窗口" while one is.
bool anyChildWindowOpen();

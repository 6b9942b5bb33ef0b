#pragma once
// TQZBackupFile: the non-visual component that packs a set of files into one backup file of
// the system's own format and unpacks it again, with the program's prompts, progress events
// and error reports. The format itself lives in BackupFormat/BackupWriter/BackupReader, which
// need no window.
#include <QObject>
#include <QString>
#include <functional>

class QIODevice;

enum TBackupMode { bmAll, bmIncremental };
// zlib levels 1, 0, -1 (zlib's default) and 9.
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
using TPercentage = int;  // 0..100

using TProgressEvent = std::function<void(QObject *Sender, const QString &Filename,
                                          TPercentage Percent, bool &Continue)>;
using TNeedDiskEvent = std::function<void(QObject *Sender, quint16 DiskID, bool &Continue)>;
using TRestoreFileEvent =
    std::function<void(QObject *Sender, QString &Filename, int FA, bool &DoRestore)>;
using TFileRestoredEvent =
    std::function<void(QObject *Sender, QString &Filename, QIODevice &Stream)>;
using TBackupErrorEvent =
    std::function<void(QObject *Sender, const int Error, const QString &ErrString)>;

class TQZBackupFile : public QObject {
  Q_OBJECT

 public:
  explicit TQZBackupFile(QObject *owner = nullptr);
  ~TQZBackupFile() override;

  // "5.00"; writes are ignored.
  QString Version() const { return QStringLiteral("5.00"); }
  void SetVersion(const QString &) {}
  QString BackupTitle() const { return backupTitle_; }
  void SetBackupTitle(const QString &title) { backupTitle_ = title; }
  // bmIncremental stores only files whose archive attribute is set; this system keeps no such
  // attribute, so every file counts as changed. Setting it also sets SetArchiveFlag.
  TBackupMode BackupMode() const { return backupMode_; }
  void SetBackupMode(TBackupMode mode);
  TCompressionLevel CompressionLevel() const { return compressionLevel_; }
  void SetCompressionLevel(TCompressionLevel level) { compressionLevel_ = level; }
  TRestoreMode RestoreMode() const { return restoreMode_; }
  void SetRestoreMode(TRestoreMode mode) { restoreMode_ = mode; }
  // Volume size limit; Backup sets it itself from the destination.
  int MaxSize() const { return maxSize_; }
  void SetMaxSize(int size) { maxSize_ = size; }
  // Clearing the archive attribute of stored files; nothing to clear on this system.
  bool SetArchiveFlag() const { return setArchiveFlag_; }
  void SetSetArchiveFlag(bool on) { setArchiveFlag_ = on; }
  bool SaveFileID() const { return saveFileId_; }
  void SetSaveFileID(bool on) { saveFileId_ = on; }

  // The streams behind the names ":STREAM"; the component neither opens nor closes them.
  QIODevice *InputStream() const { return inputStream_; }
  void SetInputStream(QIODevice *stream) { inputStream_ = stream; }
  QIODevice *OutputStream() const { return outputStream_; }
  void SetOutputStream(QIODevice *stream) { outputStream_ = stream; }

  // Worker threads that compress and inflate the blocks: 0 every core.
  int Threads() const { return threads_; }
  void SetThreads(int threads) { threads_ = threads; }

  TProgressEvent OnProgress;
  TNeedDiskEvent OnNeedDisk;
  TRestoreFileEvent OnRestoreFile;
  TFileRestoredEvent OnFileRestored;
  TBackupErrorEvent OnError;

  // Stores the files named by Source into the backup file Destination (":STREAM" for the
  // output stream). With SourceIsFolder every file directly in the folder Source; otherwise a
  // path or mask, and a mask followed by " /s" takes the subfolders too. True when the end
  // marker was written.
  bool Backup(const QString &Source, const QString &Destination, bool SourceIsFolder);
  // Writes the files of the backup Source (":STREAM" for the input stream) into TargetFolder
  // under their stored file names, asking for further volumes. False at once when Source does
  // not exist; throws Exception "不能读备份的文件" or "无效的备份文件" for a file that is none.
  bool Restore(const QString &Source, const QString &TargetFolder);

 private:
  // The error's message, with the file it names after it.
  void report(int error, const QString &file);

  QString backupTitle_;
  TBackupMode backupMode_ = bmAll;
  TCompressionLevel compressionLevel_ = clFastest;
  TRestoreMode restoreMode_ = rmAll;
  int maxSize_ = 0;
  bool setArchiveFlag_ = false;
  bool saveFileId_ = false;
  QIODevice *inputStream_ = nullptr;
  QIODevice *outputStream_ = nullptr;
  int threads_ = 0;
};

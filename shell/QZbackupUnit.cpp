/*
 * Turns each backup or restore request into one call of the format code: the component's settings
 * become an options struct, its streams and events are wrapped in two adapters, and writeBackup or
 * readBackup does the work. Both directions end alike, with the outcome's error passed to report
 * and its ok flag returned. The adapters live only for the call and hold plain pointers to the
 * attached streams, so a stream must outlive the call that uses it. One hook runs the event loop,
 * so other handlers of the program can run before Backup or Restore returns.
 */
#include "shell/QZbackupUnit.h"

#include <QCoreApplication>
#include <QIODevice>

#include "library/QZFun.h"
#include "platform/core/Clock.h"
#include "platform/core/Gbk.h"
#include "platform/ui/Messages.h"
#include "shell/BackupReader.h"
#include "shell/BackupWriter.h"

namespace {

namespace bk = qz::backup;

// Compared exactly, case included: ":stream" would be taken for an ordinary file name.
const QString streamName = QStringLiteral(":STREAM");

// GB18030: byte for byte GBK for every name GBK can write, and every other character as well.
bk::NameCodec nameCodec() {
  // Writer and reader are given the same pair, so a stored name decodes to the text it was encoded
  // from.
  return bk::NameCodec{[](const QString &text) { return qz::gbk::encodeGb18030(text); },
                       [](const QByteArray &bytes) { return qz::gbk::decodeGb18030(bytes); }};
}

int zlibLevel(TCompressionLevel level) {
  switch (level) {
    case clFastest:
      return bk::LevelFastest;
    case clNone:
      return bk::LevelNone;
    case clDefault:
      return bk::LevelDefault;
    case clMax:
      return bk::LevelMax;
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer; it gets the
  // level of the component's default, clFastest.
  return bk::LevelFastest;
}

bk::RestoreMode readerMode(TRestoreMode mode) {
  switch (mode) {
    case rmAll:
      return bk::RestoreMode::All;
    case rmNoOverwrite:
      return bk::RestoreMode::NoOverwrite;
    case rmNewer:
      return bk::RestoreMode::Newer;
    case rmExisting:
      return bk::RestoreMode::Existing;
    case rmExistingNewer:
      return bk::RestoreMode::ExistingNewer;
  }
  return bk::RestoreMode::All;
}

// Files on disk, and the attached streams behind ":STREAM", which stay open.
class ComponentVolumes : public bk::FileVolumes {
 public:
  ComponentVolumes(QIODevice *input, QIODevice *output) : input_(input), output_(output) {}

  // For ":STREAM" only the input stream counts; an attached output stream alone does not make the
  // name exist.
  bool exists(const QString &name) override {
    return name == streamName ? input_ != nullptr : FileVolumes::exists(name);
  }
  std::shared_ptr<QIODevice> openForReading(const QString &name) override {
    if (name != streamName) return FileVolumes::openForReading(name);
    // The empty deleter lets the shared pointer go out of use without deleting a stream that
    // belongs to the caller. With no stream attached the result is null.
    return input_ ? std::shared_ptr<QIODevice>(input_, [](QIODevice *) {}) : nullptr;
  }
  std::shared_ptr<QIODevice> create(const QString &name) override {
    if (name != streamName) return FileVolumes::create(name);
    return output_ ? std::shared_ptr<QIODevice>(output_, [](QIODevice *) {}) : nullptr;
  }
  bool closeVolume(QIODevice &volume) override {
    // Matched by address. A member left null matches no volume, since a reference has an address.
    if (&volume == input_ || &volume == output_) return true;
    return FileVolumes::closeVolume(volume);
  }

 private:
  QIODevice *input_;
  QIODevice *output_;
};

// The component's events, or the program's own prompts where no handler is assigned.
class ComponentHooks : public bk::Hooks {
 public:
  explicit ComponentHooks(TQZBackupFile &owner) : owner_(owner) {}

  void processMessages() override { QCoreApplication::processEvents(); }

  bool progress(const QString &fileName, int percent) override {
    // Starts true, so the work goes on without a handler and also when the handler leaves the flag
    // alone.
    bool go = true;
    if (owner_.OnProgress) owner_.OnProgress(&owner_, fileName, percent, go);
    return go;
  }

  bool needDisk(quint16 number) override {
    bool go = true;
    // An assigned handler decides alone and no message box appears. Without one, any answer but OK
    // stops the work.
    if (owner_.OnNeedDisk) {
      owner_.OnNeedDisk(&owner_, number, go);
      return go;
    }
    qz::MessageRequest request;
    request.title = QStringLiteral("提示信息");
    request.text = QStringLiteral("请插入一个空白的磁盘%1并且按《确定》按钮继续。").arg(number);
    request.icon = qz::MessageIcon::Information;
    request.buttons = qz::MessageButtons::OkCancel;
    return qz::showMessageBox(request) == qz::mrOk;
  }

  // Name and flag are references: a handler can redirect the file or change the decision, and
  // without a handler both stay as the reader set them.
  void restoreFile(QString &fileName, qint32 stamp, bool &doRestore) override {
    if (owner_.OnRestoreFile) owner_.OnRestoreFile(&owner_, fileName, stamp, doRestore);
  }

  void fileRestored(QString &fileName, QIODevice &file) override {
    if (owner_.OnFileRestored) owner_.OnFileRestored(&owner_, fileName, file);
  }

 private:
  TQZBackupFile &owner_;
};

}  // namespace

TQZBackupFile::TQZBackupFile(QObject *owner) : QObject(owner) {}

TQZBackupFile::~TQZBackupFile() = default;

void TQZBackupFile::SetBackupMode(TBackupMode mode) {
  backupMode_ = mode;
  if (mode == bmIncremental) setArchiveFlag_ = true;
}

// Chooses the volume limit anew on each call, replacing any value from SetMaxSize. "a:\x.bak"
// gives the drive "A:" and the floppy size; "backup.dat" gives "BA" and ":STREAM" gives ":S", both
// with limit 0.
bool TQZBackupFile::Backup(const QString &Source, const QString &Destination, bool SourceIsFolder) {
  // Only a destination on a floppy drive is split into volumes. The drive is named as
  // "A:"/"B:", so that relative names beginning with a or b stay one file.
  const QString drive = Destination.left(2).toUpper();
  if (drive == QLatin1String("A:")) {
    ShowPromptMessage(QStringLiteral("请插入一个空白的软盘到驱动器A"));
    maxSize_ = bk::FloppyVolumeSize;
  } else if (drive == QLatin1String("B:")) {
    ShowPromptMessage(QStringLiteral("请插入一个空白的软盘到驱动器B"));
    maxSize_ = bk::FloppyVolumeSize;
  } else {
    maxSize_ = 0;
  }

  const QList<bk::SourceFile> files = bk::listSourceFiles(Source, SourceIsFolder, Destination);
  bk::WriterOptions options;
  options.title = backupTitle_;
  options.level = zlibLevel(compressionLevel_);
  options.maxSize = maxSize_;
  options.saveFileList = saveFileId_;
  options.now = qz::clock::now();
  options.threads = threads_;
  ComponentVolumes volumes(inputStream_, outputStream_);
  ComponentHooks hooks(*this);
  const bk::NameCodec codec = nameCodec();
  const bk::Outcome outcome = bk::writeBackup(files, Destination, options, volumes, hooks, codec);
  report(outcome.error, outcome.failedFile);
  return outcome.ok;
}

bool TQZBackupFile::Restore(const QString &Source, const QString &TargetFolder) {
  bk::ReaderOptions options;
  options.targetFolder = TargetFolder;
  options.mode = readerMode(restoreMode_);
  options.threads = threads_;
  ComponentVolumes volumes(inputStream_, outputStream_);
  bk::FileTargets targets;
  ComponentHooks hooks(*this);
  const bk::NameCodec codec = nameCodec();
  const bk::Outcome outcome = bk::readBackup(Source, options, volumes, targets, hooks, codec);
  // Reached only when the reader returns an outcome; an exception it throws passes straight to the
  // caller without a report.
  report(outcome.error, outcome.failedFile);
  return outcome.ok;
}

// Silent for NoError, so a false result without an error code shows nothing. An OnError handler
// replaces the message box; it gets the same text.
void TQZBackupFile::report(int error, const QString &file) {
  if (error == bk::NoError) return;
  const QString text = file.isEmpty() ? bk::errorText(error) : bk::errorText(error) + "：" + file;
  if (OnError)
    OnError(this, error, text);
  else
    ShowErrorMessage(text);
}

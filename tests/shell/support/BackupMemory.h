/*
 * Keeps backup volumes and restored files in maps of byte arrays, so that a test can prepare them
 * beforehand and inspect them afterwards. Devices opened for writing work directly on the array in
 * the map, so they must not outlive their store, nor may their entry be erased while they are
 * open. The hooks note each progress report and disk request and pass the decision to functions a
 * test can replace.
 */
#pragma once
// Volumes, targets and hooks in memory, for the backup tests and the reader's fuzzer.
#include <QBuffer>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QtEndian>
#include <functional>
#include <map>

#include "shell/BackupFormat.h"

namespace qz::backup::test {

inline QByteArray le32(qint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  return QByteArray(bytes, 4);
}

// Names as GBK bytes, the way the program stores them.
inline NameCodec gbkNames() {
  // The explicit conversions matter: encode() and decode() return proxies that refer to the
  // temporary coder, so the result has to be made before that coder is gone.
  return NameCodec{
      [](const QString &text) { return QByteArray(QStringEncoder("GBK").encode(text)); },
      [](const QByteArray &bytes) { return QString(QStringDecoder("GBK").decode(bytes)); }};
}

class MemoryVolumes : public VolumeStore {
 public:
  std::map<QString, QByteArray> files;
  QStringList created;
  QStringList opened;

  bool exists(const QString &name) override { return files.count(name) != 0; }

  std::shared_ptr<QIODevice> openForReading(const QString &name) override {
    const auto it = files.find(name);
    // A missing name gives a null device and is not noted in opened.
    if (it == files.end()) return nullptr;
    auto buffer = std::make_shared<QBuffer>();
    // The buffer holds its own value of the bytes, so a later create() of the same name does not
    // change what this reader sees.
    buffer->setData(it->second);
    buffer->open(QIODevice::ReadOnly);
    opened << name;
    return buffer;
  }

  std::shared_ptr<QIODevice> create(const QString &name) override {
    // An existing volume is emptied and reused under its name. Adding other names does not move
    // this array, because std::map keeps its elements in place.
    QByteArray &data = files[name];
    data.clear();
    auto buffer = std::make_shared<QBuffer>(&data);
    buffer->open(QIODevice::WriteOnly);
    created << name;
    return buffer;
  }
};

class MemoryTargets : public TargetStore {
 public:
  struct File {
    QByteArray data;
    quint32 stamp = 0;
    int opens = 0;
    int finishes = 0;
  };
  std::map<QString, File> files;
  QStringList openedNames;  // every open, in order
  bool refuseFolders = false;

  bool exists(const QString &name) override { return files.count(name) != 0; }

  std::optional<quint32> stamp(const QString &name) override {
    const auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    // A file that was opened but not yet finished reports 0 here, not nullopt.
    return it->second.stamp;
  }

  bool makeFolderFor(const QString &) override { return !refuseFolders; }

  std::unique_ptr<QIODevice> open(const QString &name, bool append) override {
    File &file = files[name];
    ++file.opens;
    openedNames << name;
    // Only the data starts afresh; the stamp and the counters of an earlier open remain.
    if (!append) file.data.clear();
    auto buffer = std::make_unique<QBuffer>(&file.data);
    buffer->open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly);
    return buffer;
  }

  void finish(QIODevice &device, quint32 stamp) override {
    // The device carries no name, so its file is found by the address of the array that open()
    // gave the buffer. Any other kind of device is just closed.
    if (auto *buffer = qobject_cast<QBuffer *>(&device))
      for (auto &[name, file] : files)
        if (&file.data == &buffer->buffer()) {
          file.stamp = stamp;
          ++file.finishes;
        }
    device.close();
  }
};

// Records what an operation reports and answers from small scripts.
class RecordingHooks : public Hooks {
 public:
  QList<quint16> disks;
  QList<int> percents;
  QStringList progressNames;
  // A replacement must be callable, since needDisk() calls it unchecked; the two functions below
  // may stay empty.
  std::function<bool(quint16)> onNeedDisk = [](quint16) { return true; };
  std::function<bool(const QString &, int)> onProgress;
  std::function<void(QString &, qint32, bool &)> onRestoreFile;

  bool progress(const QString &fileName, int percent) override {
    // Noted before the answer is asked for, so a report answered with false is in the lists too.
    // Entries at the same index of percents and progressNames belong together.
    percents << percent;
    progressNames << fileName;
    return onProgress ? onProgress(fileName, percent) : true;
  }
  bool needDisk(quint16 number) override {
    disks << number;
    return onNeedDisk(number);
  }
  void restoreFile(QString &fileName, qint32 stamp, bool &doRestore) override {
    // Without a script, the name and doRestore stay as the caller set them.
    if (onRestoreFile) onRestoreFile(fileName, stamp, doRestore);
  }
};

}  // namespace qz::backup::test

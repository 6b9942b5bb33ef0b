#include "shell/BackupWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <atomic>
#include <limits>
#include <vector>

namespace qz::backup {
namespace {

// Windows' trim: blanks and control characters at both ends.
QString trimControl(const QString &text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= ' ') ++begin;
  while (end > begin && text[end - 1].unicode() <= ' ') --end;
  return text.mid(begin, end - begin);
}

class SourceLister {
 public:
  explicit SourceLister(const QString &destination)
      : destination_(asciiLower(QFileInfo(destination).absoluteFilePath())) {}

  void add(const QFileInfo &info) {
    const QString path = info.absoluteFilePath();
    const QString stored = asciiLower(path);
    // A file found twice is listed once; two files whose names differ only in case are both
    // listed (the writer refuses their one stored name rather than lose either).
    if (seen_.contains(path) || stored == destination_) return;
    seen_.insert(path);
    files_.append(SourceFile{path, stored});
  }

  void addFolder(const QString &folder) {
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, sortOrder))
      add(info);
  }

  void expand(const QString &entry) {
    // A trailing " /s" asks for the subfolders too. Only at the end: on this system "/s" also
    // begins many ordinary paths.
    const QString trimmed = entry.trimmed();
    const bool recursive = trimmed.endsWith(QStringLiteral(" /s"), Qt::CaseInsensitive);
    const QString mask = recursive ? trimmed.chopped(3).trimmed() : entry;
    const QFileInfo maskInfo(mask);
    const QDir folder = maskInfo.dir();
    const QString pattern = maskInfo.fileName();
    if (recursive) {
      // Linked folders are not followed, so that a loop of links cannot make the list endless.
      const auto subfolders = folder.entryInfoList(
          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, sortOrder);
      for (const QFileInfo &sub : subfolders)
        expand(sub.absoluteFilePath() + QLatin1Char('/') + pattern + QStringLiteral(" /s"));
    }
    if (pattern.isEmpty()) return;
    // Masks match names without regard to case, as they did where backups come from.
    for (const QFileInfo &info :
         folder.entryInfoList(QStringList{pattern}, QDir::Files | QDir::Hidden, sortOrder))
      add(info);
  }

  QList<SourceFile> files_;

 private:
  static constexpr QDir::SortFlags sortOrder = QDir::Name | QDir::IgnoreCase;
  QString destination_;
  QSet<QString> seen_;
};

// Reads a file's blocks ahead of the writer and compresses them on the workers, handing them
// back in file order. Blocks go to the workers in batches, so that handing out work costs
// little beside compressing it.
class DeflatePipeline {
 public:
  struct Result {
    const EncodedBlock *block = nullptr;
    bool readFailed = false;
    bool zlibFailed = false;
  };

  DeflatePipeline(QIODevice &source, qint64 size, int level, BlockWorkers &workers)
      : source_(source), size_(size), level_(level), workers_(workers), ring_(workers) {}

  // The next block of the file; only called while the file has bytes left. The block stays
  // valid until the next call.
  Result next() {
    for (;;) {
      if (!ring_.empty()) {
        Batch &batch = ring_.front();
        if (pos_ < batch.count) {
          const int i = pos_++;
          return Result{&batch.blocks[size_t(i)], false, !batch.ok[size_t(i)]};
        }
        if (batch.readFailed) return Result{nullptr, true, false};
        ring_.pop();
        pos_ = 0;
      }
      fill();
      if (ring_.empty()) return Result{nullptr, true, false};  // asked past the end
    }
  }

 private:
  static constexpr int BatchBlocks = 8;
  struct Batch {
    std::vector<char> input = std::vector<char>(size_t(BatchBlocks) * BlockSize);
    std::vector<EncodedBlock> blocks = std::vector<EncodedBlock>(BatchBlocks);
    std::vector<bool> ok = std::vector<bool>(BatchBlocks);
    int lengths[BatchBlocks] = {};
    int count = 0;
    bool readFailed = false;
    bool ready = false;
  };

  void fill() {
    while (!ring_.full() && readPos_ < size_ && !readFailed_) {
      Batch &batch = ring_.push();
      batch.count = 0;
      batch.readFailed = false;
      while (batch.count < BatchBlocks && readPos_ < size_) {
        const int length = int(std::min<qint64>(BlockSize, size_ - readPos_));
        // A file that shrank since it was counted cannot be stored as counted.
        if (source_.read(batch.input.data() + qsizetype(batch.count) * BlockSize, length) !=
            length) {
          batch.readFailed = readFailed_ = true;
          break;
        }
        batch.lengths[batch.count++] = length;
        readPos_ += length;
      }
      if (batch.count == 0) {
        batch.ready = true;
        continue;
      }
      workers_.run([this, &batch] {
        for (int i = 0; i < batch.count; ++i)
          batch.ok[size_t(i)] = encodeBlock(batch.input.data() + qsizetype(i) * BlockSize,
                                            batch.lengths[i], level_, batch.blocks[size_t(i)]);
        ring_.markReady(batch);
      });
    }
  }

  QIODevice &source_;
  const qint64 size_;
  const int level_;
  BlockWorkers &workers_;
  int pos_ = 0;
  qint64 readPos_ = 0;
  bool readFailed_ = false;
  // Last, so that it goes first: it waits for the workers before anything they use goes.
  BatchRing<Batch> ring_;
};

class Writer {
 public:
  Writer(const WriterOptions &options, VolumeStore &volumes, Hooks &hooks, const NameCodec &codec)
      : options_(options),
        volumes_(volumes),
        hooks_(hooks),
        codec_(codec),
        ownWorkers_(options.workers ? nullptr : std::make_unique<BlockWorkers>(options.threads)),
        workers_(options.workers ? *options.workers : *ownWorkers_) {}

  Outcome run(const QList<SourceFile> &files, const QString &destination) {
    if (!hooks_.progress(QString(), 0)) continue_ = false;
    if (const QString bad = unstorableName(files); !bad.isEmpty()) {
      hooks_.progress(QString(), 100);
      return Outcome{false, ErrFileName, 0, bad};
    }

    // Totals, and the file list when it is kept.
    QString listText;
    for (const SourceFile &f : files) {
      const QFileInfo info(f.path);
      if (!info.isFile()) continue;
      total_ += info.size();
      if (options_.saveFileList)
        listText += trimControl(f.storedName) + QLatin1Char('\t') +
                    QString::number(qint32(toDosDateTime(info.lastModified()))) + QLatin1Char('=') +
                    QString::number(info.size()) + QStringLiteral("\r\n");
    }
    QByteArray listBytes;
    if (options_.saveFileList) {
      listBytes = codec_.encode(listText);
      total_ += listBytes.size();
    }

    // Header.
    volume_ = 1;
    volumeName_ = destination;
    out_ = volumes_.create(destination);
    if (!out_) {
      fail(ErrWriteBackup);
    } else {
      const QByteArray title = codec_.encode(options_.title);
      // The field holds at most 2147483647; a larger total only slows the percentage down.
      const qint32 total = qint32(std::min<qint64>(total_, std::numeric_limits<qint32>::max()));
      writeInt(qint32(title.size())) && writeBytes(title.constData(), title.size()) &&
          writeInt(total) && writeInt(qint32(files.size()));
    }

    if (options_.saveFileList && continue_) {
      QBuffer list(&listBytes);
      list.open(QIODevice::ReadOnly);
      storeFile(QString::fromLatin1(FileListName), list, listBytes.size(),
                toDosDateTime(options_.now), QString::fromLatin1(FileListName));
    }
    for (const SourceFile &f : files) {
      if (!continue_) break;
      if (!QFileInfo(f.path).isFile()) continue;  // gone since it was listed
      // Opened before its entry is begun, so that a file that cannot be read leaves no
      // entry without data behind.
      const std::unique_ptr<QIODevice> source = openSource(f.path);
      if (!source) {
        fail(ErrReadFile);
        break;
      }
      storeFile(trimControl(f.storedName), *source, source->size(),
                toDosDateTime(QFileInfo(f.path).lastModified()), f.path);
      if (continue_) ++stored_;
    }

    bool ok = false;
    if (continue_) ok = writeInt(0);
    if (out_ && !volumes_.closeVolume(*out_)) {
      fail(ErrWriteBackup);
      ok = false;
    }
    out_.reset();
    hooks_.progress(QString(), 100);
    return Outcome{ok, error_, stored_, {}};
  }

 private:
  // The first file whose stored name would not bring it back as itself: a name the codec cannot
  // carry, one that the trim changes, or one that another file is stored under already.
  QString unstorableName(const QList<SourceFile> &files) const {
    QSet<QString> names;
    for (const SourceFile &f : files) {
      if (!QFileInfo(f.path).isFile()) continue;
      const QString name = trimControl(f.storedName);
      if (name != f.storedName || codec_.decode(codec_.encode(name)) != name ||
          names.contains(name))
        return f.path;
      names.insert(name);
    }
    return {};
  }

  std::unique_ptr<QIODevice> openSource(const QString &path) {
    if (options_.openSource) return options_.openSource(path);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return nullptr;
    return file;
  }

  void fail(int code) {
    error_ = code;
    continue_ = false;
  }

  bool writeBytes(const char *data, qint64 length) {
    if (!out_ || out_->write(data, length) != length) {
      fail(ErrWriteBackup);
      return false;
    }
    volumePos_ += length;
    return true;
  }

  bool writeInt(qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    return writeBytes(bytes, 4);
  }

  void storeFile(const QString &name, QIODevice &source, qint64 size, quint32 stamp,
                 const QString &shownName) {
    const QByteArray nameBytes = codec_.encode(name);
    if (!(writeInt(qint32(nameBytes.size())) &&
          writeBytes(nameBytes.constData(), nameBytes.size()) && writeInt(qint32(stamp))))
      return;
    qint64 remaining = size;
    DeflatePipeline pipeline(source, size, options_.level, workers_);
    do {
      writeSegment(pipeline, remaining, shownName);
    } while (remaining > 0 && continue_);
  }

  void writeSegment(DeflatePipeline &pipeline, qint64 &remaining, const QString &shownName) {
    writeBytes(SegmentMarker, 4);
    bool first = true;
    while (remaining > 0 && continue_) {
      // A volume that a segment begins always takes a block, so that a small limit cannot
      // make endless empty volumes.
      if (options_.maxSize != 0 && volumePos_ >= options_.maxSize - VolumeReserve &&
          !(continuation_ && first))
        break;
      const DeflatePipeline::Result block = pipeline.next();
      if (block.readFailed) {
        fail(ErrReadFile);
        break;
      }
      if (block.zlibFailed) {
        fail(ErrCompression);
        break;
      }
      const qint32 length = block.block->length;
      if (!writeInt(length) ||
          !writeBytes(block.block->data, length < 0 ? -qint64(length) : length))
        break;
      remaining -= block.block->sourceLength;
      processed_ += block.block->sourceLength;
      first = false;
      hooks_.processMessages();
      if (!hooks_.progress(shownName, percentOf(processed_, total_))) continue_ = false;
    }
    continuation_ = false;
    writeInt(0);
    if (remaining > 0 && continue_) nextVolume();
  }

  // The volume is full: name the next one at its end, close it, and ask for the next.
  void nextVolume() {
    ++volume_;
    const QByteArray digits = volumeDigits(volume_);
    const QByteArray entry = QByteArray(VolumeEntryPrefix) + digits;
    if (!(writeInt(qint32(entry.size())) && writeBytes(entry.constData(), entry.size()))) return;
    const bool closed = volumes_.closeVolume(*out_);
    out_.reset();
    if (!closed) {
      fail(ErrWriteBackup);
      return;
    }
    if (!hooks_.needDisk(volume_)) {
      continue_ = false;
      return;
    }
    volumeName_ = volumeFileName(volumeName_, digits);
    out_ = volumes_.create(volumeName_);
    volumePos_ = 0;
    continuation_ = true;
    if (!out_) fail(ErrWriteBackup);
  }

  const WriterOptions &options_;
  VolumeStore &volumes_;
  Hooks &hooks_;
  const NameCodec &codec_;
  std::unique_ptr<BlockWorkers> ownWorkers_;
  BlockWorkers &workers_;
  std::shared_ptr<QIODevice> out_;
  QString volumeName_;
  qint64 volumePos_ = 0;
  quint16 volume_ = 1;
  bool continuation_ = false;
  qint64 total_ = 0;
  qint64 processed_ = 0;
  bool continue_ = true;
  int error_ = NoError;
  int stored_ = 0;
};

}  // namespace

QList<SourceFile> listSourceFiles(const QString &source, bool sourceIsFolder,
                                  const QString &destination) {
  SourceLister lister(destination);
  if (sourceIsFolder)
    lister.addFolder(source);
  else
    lister.expand(source);
  return lister.files_;
}

Outcome writeBackup(const QList<SourceFile> &files, const QString &destination,
                    const WriterOptions &options, VolumeStore &volumes, Hooks &hooks,
                    const NameCodec &codec) {
  Writer writer(options, volumes, hooks, codec);
  return writer.run(files, destination);
}

}  // namespace qz::backup

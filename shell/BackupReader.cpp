/*
 * Restores a backup by walking its entries in order: readBackup checks the target folder and hands
 * over to a Reader, whose loop treats an entry either as a file to restore or skip, or as a
 * pointer to the next volume. The choice made for a file stays in members, so its rest in a
 * further volume follows the same choice. Blocks of a restored file run through an
 * InflatePipeline, which reads on the calling thread and inflates on the workers. Damage met while
 * writing a file is recorded and ends the loop; damage elsewhere throws.
 */
#include "shell/BackupReader.h"

#include <QIODevice>
#include <QSet>
#include <QtEndian>
#include <cstring>
#include <vector>

#include "platform/core/Exceptions.h"

namespace qz::backup {
namespace {

[[noreturn]] void raise(int code) { throw Exception(errorText(code)); }

bool readInt(QIODevice &in, qint32 &value) {
  char bytes[4];
  if (in.read(bytes, 4) != 4) return false;
  value = qFromLittleEndian<qint32>(bytes);
  return true;
}

bool skipBytes(QIODevice &in, qint64 length) { return length == 0 || in.skip(length) == length; }

// Reads a segment's blocks ahead of the writer and inflates them on the workers, handing them
// back in file order, in batches as the writer's blocks go. Reading stops at the segment's end
// or at the first fault.
class InflatePipeline {
 public:
  // The stored length gives the kind: zero is End, negative is Raw, positive is Zlib. Fault stands
  // for a short read or a length beyond BlockSize.
  enum class Kind { End, Fault, Raw, Zlib };
  struct Result {
    Kind kind = Kind::End;
    // Stays true for Raw blocks, so that a caller may test it without looking at the kind.
    bool zlibOk = true;
    const char *data = nullptr;
    int length = 0;
  };

  InflatePipeline(QIODevice &in, BlockWorkers &workers)
      : in_(in), workers_(workers), ring_(workers) {}

  // The next block; its data stay valid until the next call.
  Result next() {
    for (;;) {
      if (!ring_.empty()) {
        Batch &batch = ring_.front();
        if (pos_ < batch.count) {
          const int i = pos_++;
          Result r;
          r.kind = batch.kinds[i];
          // Slot i begins at i * BlockSize in both buffers, so slot 3 begins at 3 * BlockSize
          // however short the blocks before it were.
          const qsizetype offset = qsizetype(i) * BlockSize;
          if (r.kind == Kind::Raw) {
            r.data = batch.input.data() + offset;
            r.length = batch.lengths[i];
          } else if (r.kind == Kind::Zlib) {
            r.zlibOk = batch.ok[i];
            r.data = batch.output.data() + offset;
            r.length = batch.produced[i];
          }
          return r;
        }
        // Popped only on the call after its last block was handed out, because that block's data
        // still point into the batch.
        ring_.pop();
        pos_ = 0;
      }
      fill();
      if (ring_.empty()) return Result{Kind::Fault};  // not reached: an end or fault ends reading
    }
  }

 private:
  static constexpr int BatchBlocks = 8;
  struct Batch {
    std::vector<char> input = std::vector<char>(size_t(BatchBlocks) * BlockSize);
    std::vector<char> output = std::vector<char>(size_t(BatchBlocks) * BlockSize);
    Kind kinds[BatchBlocks] = {};
    int lengths[BatchBlocks] = {};
    int produced[BatchBlocks] = {};
    bool ok[BatchBlocks] = {};
    int count = 0;
    bool ready = false;
  };

  // Reads one block into the batch; false once the segment ended or failed.
  bool readBlock(Batch &batch) {
    // The slot is taken before anything is read, so that an end or a fault has its own place
    // behind the good blocks. Three blocks and then a zero length give a count of 4 with End in
    // slot 3.
    const int i = batch.count++;
    qint32 n = 0;
    if (!readInt(in_, n)) return stop(batch, i, Kind::Fault);
    if (n == 0) return stop(batch, i, Kind::End);
    // Compared before negating, so that the most negative length cannot overflow.
    if (n > BlockSize || n < -BlockSize) return stop(batch, i, Kind::Fault);
    const int length = n < 0 ? -n : n;
    if (in_.read(batch.input.data() + qsizetype(i) * BlockSize, length) != length)
      return stop(batch, i, Kind::Fault);
    batch.lengths[i] = length;
    batch.kinds[i] = n < 0 ? Kind::Raw : Kind::Zlib;
    return true;
  }

  // Ends reading for good. After an End the device stands just behind the zero length, where the
  // Reader finds the next entry.
  bool stop(Batch &batch, int i, Kind kind) {
    batch.kinds[i] = kind;
    stopped_ = true;
    return false;
  }

  void fill() {
    while (!ring_.full() && !stopped_) {
      Batch &batch = ring_.push();
      batch.count = 0;
      bool compressed = false;
      while (batch.count < BatchBlocks && readBlock(batch))
        compressed = compressed || batch.kinds[batch.count - 1] == Kind::Zlib;
      // Without a Zlib block no task is started, so nothing else would mark this batch ready.
      if (!compressed) {
        batch.ready = true;
        continue;
      }
      workers_.run([this, &batch] {
        for (int i = 0; i < batch.count; ++i) {
          // Raw blocks are served straight from the input buffer, and an End or Fault slot has no
          // length set for it.
          if (batch.kinds[i] != Kind::Zlib) continue;
          const qsizetype offset = qsizetype(i) * BlockSize;
          batch.ok[i] = decodeBlock(batch.input.data() + offset, batch.lengths[i],
                                    batch.output.data() + offset, batch.produced[i]);
        }
        // Comes last, since from here on the reading side may use the outputs written above.
        ring_.markReady(batch);
      });
    }
  }

  QIODevice &in_;
  BlockWorkers &workers_;
  int pos_ = 0;
  bool stopped_ = false;
  // Last, so that it goes first: it waits for the workers before anything they use goes.
  BatchRing<Batch> ring_;
};

// Good for one run only: the visited volumes, the counters and the stop flag are never reset.
class Reader {
 public:
  Reader(const ReaderOptions &options, VolumeStore &volumes, TargetStore &targets, Hooks &hooks,
         const NameCodec &codec)
      : options_(options),
        volumes_(volumes),
        targets_(targets),
        hooks_(hooks),
        codec_(codec),
        ownWorkers_(options.workers ? nullptr : std::make_unique<BlockWorkers>(options.threads)),
        workers_(options.workers ? *options.workers : *ownWorkers_) {
    // Trailing separators go before one is added back: "out//" becomes "out/", and a lone "/"
    // stays "/".
    QString folder = options.targetFolder;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    folder_ = folder + QLatin1Char('/');
  }

  Outcome run(const QString &source) {
    if (!volumes_.exists(source)) return Outcome{};
    in_ = volumes_.openForReading(source);
    if (!in_) raise(ErrReadBackup);
    sourceName_ = source;
    visited_.insert(volumes_.identity(source));

    qint32 titleLength = 0, total = 0, count = 0;
    // The order of the reads is the order of the fields. The title is passed over, and count is
    // read only to get past it: the entry loop ends at a zero name length instead.
    if (!readInt(*in_, titleLength) || titleLength < 0 || !skipBytes(*in_, titleLength) ||
        !readInt(*in_, total) || !readInt(*in_, count))
      raise(ErrReadBackup);
    total_ = total;

    while (continue_) {
      qint32 nameLength = 0;
      if (!readInt(*in_, nameLength)) raise(ErrInvalidBackup);
      if (nameLength == 0) break;
      // Checked before the array below is sized from it.
      if (nameLength < 0 || nameLength > MaxNameLength) raise(ErrInvalidBackup);
      QByteArray name(nameLength, Qt::Uninitialized);
      if (in_->read(name.data(), nameLength) != nameLength) raise(ErrInvalidBackup);
      if (name.startsWith(VolumeEntryPrefix))
        continueInNextVolume(name);
      else
        restoreEntry(name);
    }

    // Empty when the next volume was refused: the old one is closed by then and no other was
    // opened.
    if (in_) volumes_.closeVolume(*in_);
    in_.reset();
    if (!hooks_.progress(QString(), 100)) continue_ = false;
    return Outcome{error_ == NoError && continue_, error_, restored_, {}};
  }

 private:
  // Records an error for the Outcome and lets the entry loop run out, where raise leaves at once.
  // A stop asked for by a hook clears continue_ alone, so ok is false with no error.
  void fail(int code) {
    error_ = code;
    continue_ = false;
  }

  bool decide(const QString &target, quint32 stamp) {
    const bool exists = targets_.exists(target);
    // Stamps compare as the unsigned numbers they are, so that years from 2044 on stay in order.
    const auto older = [&] {
      const std::optional<quint32> own = targets_.stamp(target);
      // A target without a stamp does not count as older, nor does one with an equal stamp; both
      // are kept. Own 100 against stored 101 is older, 101 against 101 is not.
      return own && *own < stamp;
    };
    switch (options_.mode) {
      case RestoreMode::All:
        return true;
      case RestoreMode::NoOverwrite:
        return !exists;
      case RestoreMode::Newer:
        return !exists || older();
      case RestoreMode::Existing:
        return exists;
      case RestoreMode::ExistingNewer:
        return exists && older();
    }
    return false;
  }

  void restoreEntry(const QByteArray &name) {
    qint32 stamp = 0;
    if (!readInt(*in_, stamp)) raise(ErrInvalidBackup);
    // Cleared first, so that the file list, which gets no target, is skipped, and so is its rest
    // in a further volume.
    restoring_ = false;
    target_.clear();
    stamp_ = quint32(stamp);
    if (name != FileListName) {
      const QString plain = plainFileName(codec_.decode(name));
      if (plain.isEmpty()) raise(ErrInvalidBackup);
      QString target = folder_ + plain;
      bool doRestore = decide(target, stamp_);
      hooks_.restoreFile(target, stamp, doRestore);
      // When the folder cannot be made, the entry is skipped like an unwanted one and the restore
      // goes on.
      if (doRestore) doRestore = targets_.makeFolderFor(target);
      restoring_ = doRestore;
      target_ = target;
    }
    if (!restoring_) {
      // Even an unwanted file must be read through, as the next entry begins only behind its last
      // block.
      skipSegment();
      return;
    }
    std::unique_ptr<QIODevice> file = targets_.open(target_, false);
    if (!file) {
      fail(ErrReadFile);
      return;
    }
    // Counted here and not in continueInNextVolume, so that a file spread over three volumes
    // counts once.
    ++restored_;
    decodeSegment(*file);
    finishTarget(*file);
  }

  // A volume entry: the file in progress goes on in the volume it names.
  void continueInNextVolume(const QByteArray &name) {
    // The size of the prefix array includes its terminating zero, hence the minus one.
    const QByteArray digits = name.mid(int(sizeof(VolumeEntryPrefix)) - 1);
    bool digitsOnly = name.size() == VolumeEntryLength;
    for (char c : digits) digitsOnly = digitsOnly && c >= '0' && c <= '9';
    if (!digitsOnly) raise(ErrInvalidBackup);
    const quint16 number = quint16(digits.toInt());

    // Closed and released before the hook is asked, so that the old volume is not held open while
    // the next is being provided.
    volumes_.closeVolume(*in_);
    in_.reset();
    QString next = sourceName_;
    // Asks at least once, and again until the named volume exists or the hook refuses.
    do {
      if (!hooks_.needDisk(number)) {
        continue_ = false;
        return;
      }
      next = volumeFileName(next, digits);
    } while (!volumes_.exists(next));
    // A volume that names itself or an earlier one would be read for ever.
    const QString identity = volumes_.identity(next);
    if (visited_.contains(identity)) raise(ErrInvalidBackup);
    visited_.insert(identity);
    sourceName_ = next;
    in_ = volumes_.openForReading(next);
    if (!in_) raise(ErrReadBackup);

    // A further volume has no header: it begins with the segment marker, which both ways below
    // read first.
    if (!restoring_) {
      skipSegment();
      return;
    }
    std::unique_ptr<QIODevice> file = targets_.open(target_, true);
    if (!file) {
      fail(ErrReadFile);
      return;
    }
    decodeSegment(*file);
    finishTarget(*file);
  }

  // Runs after each decoded segment, so a file split over two volumes comes through twice. The
  // hook gets a copy of the name, since target_ is still needed to reopen the file.
  void finishTarget(QIODevice &file) {
    QString name = target_;
    hooks_.fileRestored(name, file);
    targets_.finish(file, stamp_);
  }

  void decodeSegment(QIODevice &file) {
    char marker[4];
    if (in_->read(marker, 4) != 4 || std::memcmp(marker, SegmentMarker, 4) != 0) {
      fail(ErrReadFile);
      return;
    }
    // Reads ahead on in_, so nothing else may read that device while this lives. Leaving the loop
    // before End leaves the position unknown, which is why each such exit also clears continue_.
    InflatePipeline pipeline(*in_, workers_);
    for (;;) {
      const InflatePipeline::Result block = pipeline.next();
      if (block.kind == InflatePipeline::Kind::End) break;
      if (block.kind == InflatePipeline::Kind::Fault) {
        fail(ErrReadFile);
        break;
      }
      if (!block.zlibOk) {
        fail(ErrCompression);
        break;
      }
      if (file.write(block.data, block.length) != block.length) {
        fail(ErrReadFile);
        break;
      }
      // Counts inflated bytes, as the header's total is a sum of source sizes. Skipped files add
      // nothing.
      processed_ += block.length;
      hooks_.processMessages();
      if (!hooks_.progress(target_, percentOf(processed_, total_))) {
        continue_ = false;
        break;
      }
    }
  }

  // Steps over the blocks by their lengths without inflating them, so a damaged Zlib block in a
  // skipped file goes unnoticed. No target is open here, so a fault throws.
  void skipSegment() {
    char marker[4];
    if (in_->read(marker, 4) != 4 || std::memcmp(marker, SegmentMarker, 4) != 0)
      raise(ErrInvalidBackup);
    for (;;) {
      qint32 n = 0;
      if (!readInt(*in_, n)) raise(ErrInvalidBackup);
      if (n == 0) break;
      if (n > BlockSize || n < -BlockSize) raise(ErrInvalidBackup);
      if (!skipBytes(*in_, n < 0 ? -n : n)) raise(ErrInvalidBackup);
      hooks_.processMessages();
    }
  }

  const ReaderOptions &options_;
  VolumeStore &volumes_;
  TargetStore &targets_;
  Hooks &hooks_;
  const NameCodec &codec_;
  // Stands before workers_, which may refer to it: members are built in the order of their
  // declaration.
  std::unique_ptr<BlockWorkers> ownWorkers_;
  BlockWorkers &workers_;
  QString folder_;
  std::shared_ptr<QIODevice> in_;
  QString sourceName_;
  // Holds identities rather than names, with the first volume's put in by run.
  QSet<QString> visited_;
  bool restoring_ = false;
  QString target_;
  quint32 stamp_ = 0;
  qint64 total_ = 0;
  qint64 processed_ = 0;
  bool continue_ = true;
  int error_ = NoError;
  int restored_ = 0;
};

}  // namespace

QString plainFileName(const QString &storedName) {
  // A zero character has no place in any path: a name holding one is malformed as a whole.
  if (storedName.contains(QChar(0))) return {};
  // The later of the two separators counts: in "c:\data/a.txt" they stand at 2 and 7, so the name
  // starts at 8. With neither, both searches give -1 and the whole name is kept.
  const qsizetype cut =
      std::max(storedName.lastIndexOf(QLatin1Char('/')), storedName.lastIndexOf(QLatin1Char('\\')));
  const QString name = storedName.mid(cut + 1);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QChar(0)))
    return {};
  return name;
}

QString noTargetFolderText() { return QStringLiteral("没有指定恢复数据的位置,不能恢复数据"); }

Outcome readBackup(const QString &source, const ReaderOptions &options, VolumeStore &volumes,
                   TargetStore &targets, Hooks &hooks, const NameCodec &codec) {
  // A stored path never chooses where a file goes: without a folder there is nowhere safe.
  if (options.targetFolder.isEmpty()) throw Exception(noTargetFolderText());
  Reader reader(options, volumes, targets, hooks, codec);
  return reader.run(source);
}

}  // namespace qz::backup

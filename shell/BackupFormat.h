#pragma once
// The backup file format: every file is a run of blocks of at most 16384 source bytes, each
// its own zlib stream (or raw when compression does not pay), and a backup may continue on
// further volumes. This core needs QtCore and zlib only, so that the backup component, tests
// and the fuzzer drive it without any window: volumes, targets, prompts and progress are
// reached through the small interfaces below.
//
// Layout (all integers 32-bit signed little-endian, texts GBK bytes (GB18030 for characters
// that GBK lacks), no padding):
//   header   titleLength title totalBytes fileCount
//   entry    nameLength name dosDateTime segment        a file
//            12 "NEXT:DISK" ddd                         the file goes on in volume ddd
//   end      0
//   segment  "EC2" 0  block*  0
//   block    n > 0: n bytes of one zlib stream; n < 0: -n raw bytes; at most 16384 either way
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QIODevice;

namespace qz::backup {

inline constexpr int BlockSize = 16384;
// A volume takes no further block once it holds this much less than its limit.
inline constexpr int VolumeReserve = BlockSize + 100;
inline constexpr int FloppyVolumeSize = 1400000;
inline constexpr char SegmentMarker[4] = {'E', 'C', '2', '\0'};
inline constexpr char VolumeEntryPrefix[] = "NEXT:DISK";
inline constexpr int VolumeEntryLength = 12;
inline constexpr char FileListName[] = "FILE:LIST";
// No path on either system is longer; a longer stored name is a damaged or crafted file.
inline constexpr int MaxNameLength = 32767;

// The operation's error codes; 0 is none.
enum Error : int {
  NoError = 0,
  ErrReadFile = 1,
  ErrOverwrite = 2,
  ErrReadBackup = 3,
  ErrWriteBackup = 4,
  ErrInvalidBackup = 5,
  ErrCompression = 6,
  ErrFileList = 7,
  // A file whose name the backup cannot carry as it is (it would come back under another name,
  // or over another file): reported with the file's path, before anything is written.
  ErrFileName = 8,
};
QString errorText(int code);

// zlib levels of the compression choices.
inline constexpr int LevelFastest = 1;
inline constexpr int LevelNone = 0;
inline constexpr int LevelDefault = -1;
inline constexpr int LevelMax = 9;

// The DOS stamp of a local time: date in the high 16 bits, time (2-second steps) in the low.
// Moments before 1980 or after 2107 are clamped to the range the stamp can hold.
quint32 toDosDateTime(const QDateTime &local);
// The local time of a stamp; invalid when the stamp names no real moment.
QDateTime fromDosDateTime(quint32 stamp);

// The three digits of a volume number as the entries and names carry them (2 -> "002").
QByteArray volumeDigits(int number);
// The name of a further volume: the current one's extension (from the last point of its file
// name) replaced by "." and the digits, or the digits appended when it has none.
QString volumeFileName(const QString &current, const QByteArray &digits);

// Lower case for ASCII letters only, as stored names are compared and written.
QString asciiLower(const QString &text);
// processed × 100 ÷ total, kept within 0..100 whatever the header or a growing file says.
int percentOf(qint64 processed, qint64 total);

// How stored names and titles become bytes and back (GBK in the program).
struct NameCodec {
  std::function<QByteArray(const QString &)> encode;
  std::function<QString(const QByteArray &)> decode;
};

// One block as the file carries it: `length` > 0 compressed, < 0 raw, with |length| data bytes.
struct EncodedBlock {
  qint32 length = 0;
  int sourceLength = 0;
  char data[BlockSize];
};
// Compresses up to BlockSize bytes as its own zlib stream at `level` into an output space of
// BlockSize bytes; a block whose stream does not fit is kept raw. False on a zlib error.
bool encodeBlock(const char *source, int sourceLength, int level, EncodedBlock &block);
// Inflates one stored zlib stream of `length` bytes into `out` (BlockSize bytes). False unless
// the stream is complete, uses all `length` bytes and fits in BlockSize.
bool decodeBlock(const char *data, int length, char *out, int &produced);

// A pool of worker threads on which independent blocks are compressed or inflated; the
// bytes on disk do not depend on how many workers there are.
class BlockWorkers {
 public:
  // 0 takes every core; 1 works on the calling thread only.
  explicit BlockWorkers(int threads = 0);
  ~BlockWorkers();
  BlockWorkers(const BlockWorkers &) = delete;
  BlockWorkers &operator=(const BlockWorkers &) = delete;

  int threadCount() const;
  // Runs `job` on a worker; jobs start in the order they are given.
  void run(std::function<void()> job);

 private:
  struct Private;
  std::unique_ptr<Private> d;
};

// The batches of blocks a pipeline keeps in flight, as many as keep the workers busy: filled
// in turn, worked on by the workers, handed back in the order they were filled. A Batch has a
// `ready` flag, false while the workers have it.
template <class Batch>
class BatchRing {
 public:
  explicit BatchRing(const BlockWorkers &workers)
      : batches_(size_t(workers.threadCount() == 1 ? 1 : workers.threadCount() * 2 + 2)) {}
  // Nothing goes while a worker still has one of the batches.
  ~BatchRing() {
    for (int i = 0; i < queued_; ++i) wait(at(i));
  }
  BatchRing(const BatchRing &) = delete;
  BatchRing &operator=(const BatchRing &) = delete;

  bool empty() const { return queued_ == 0; }
  bool full() const { return queued_ == int(batches_.size()); }
  // The next batch to fill, queued behind the others and not ready.
  Batch &push() {
    Batch &batch = at(queued_);
    ++queued_;
    batch.ready = false;
    return batch;
  }
  // The first batch queued, once it is ready.
  Batch &front() {
    Batch &batch = at(0);
    wait(batch);
    return batch;
  }
  void pop() {
    head_ = (head_ + 1) % int(batches_.size());
    --queued_;
  }
  // What the worker that filled `batch` calls last. The waiter is woken under the lock, so
  // that the ring cannot go while the worker still wakes it.
  void markReady(Batch &batch) {
    std::lock_guard lock(mutex_);
    batch.ready = true;
    done_.notify_all();
  }

 private:
  Batch &at(int offset) { return batches_[size_t((head_ + offset) % int(batches_.size()))]; }
  void wait(Batch &batch) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return batch.ready; });
  }

  std::vector<Batch> batches_;
  int head_ = 0;
  int queued_ = 0;
  std::mutex mutex_;
  std::condition_variable done_;
};

// What an operation tells its caller and asks it.
class Hooks {
 public:
  virtual ~Hooks() = default;
  // After every block: the user interface may process pending work.
  virtual void processMessages() {}
  // Progress of the operation; false stops it.
  virtual bool progress(const QString &fileName, int percent);
  // Asks for volume `number`; false refuses and ends the operation.
  virtual bool needDisk(quint16 number);
  // Before a file is restored: may change the target name and the decision.
  virtual void restoreFile(QString &fileName, qint32 stamp, bool &doRestore);
  // After a restored file's data were written, while it is still open.
  virtual void fileRestored(QString &fileName, QIODevice &file);
};

// Where the volumes of a backup come from and go to.
class VolumeStore {
 public:
  virtual ~VolumeStore() = default;
  virtual bool exists(const QString &name) = 0;
  // An open device, or null when the volume cannot be opened.
  virtual std::shared_ptr<QIODevice> openForReading(const QString &name) = 0;
  virtual std::shared_ptr<QIODevice> create(const QString &name) = 0;
  // Ends work on a volume (flushes and closes it); false when its data could not be written.
  virtual bool closeVolume(QIODevice &volume);
  // One text per volume however it is named, to see a volume that comes round again.
  virtual QString identity(const QString &name) { return name; }
};

// Volumes as files on disk.
class FileVolumes : public VolumeStore {
 public:
  bool exists(const QString &name) override;
  std::shared_ptr<QIODevice> openForReading(const QString &name) override;
  std::shared_ptr<QIODevice> create(const QString &name) override;
  QString identity(const QString &name) override;
};

// Where restored files go.
class TargetStore {
 public:
  virtual ~TargetStore() = default;
  virtual bool exists(const QString &name) = 0;
  // The DOS stamp of an existing target.
  virtual std::optional<quint32> stamp(const QString &name) = 0;
  // Creates the target's folder with its parents; true when it exists then.
  virtual bool makeFolderFor(const QString &name) = 0;
  // Creates (or, with `append`, reopens at its end) the target; null when that fails.
  virtual std::unique_ptr<QIODevice> open(const QString &name, bool append) = 0;
  // Gives the file its stored date-time and closes it.
  virtual void finish(QIODevice &file, quint32 stamp) = 0;
};

// Restored files on disk.
class FileTargets : public TargetStore {
 public:
  bool exists(const QString &name) override;
  std::optional<quint32> stamp(const QString &name) override;
  bool makeFolderFor(const QString &name) override;
  std::unique_ptr<QIODevice> open(const QString &name, bool append) override;
  void finish(QIODevice &file, quint32 stamp) override;
};

// How an operation ended: `ok` is its result, `error` the code it reports (0 for none).
struct Outcome {
  bool ok = false;
  int error = NoError;
  int files = 0;       // files stored or restored
  QString failedFile;  // the file the error names, where it names one
};

}  // namespace qz::backup

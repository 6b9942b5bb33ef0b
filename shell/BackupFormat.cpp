/*
 * Packs blocks of data into their stored form and back, and supplies the time stamps, volume
 * names, worker threads and disk access needed around that. The sign of a block's length tells
 * compressed from raw data. Encoding and decoding share nothing between threads, since zlib's
 * buffers are kept per thread, so blocks can be handled side by side as BlockWorkers jobs. The
 * disk classes report failure by null or false and leave the error code to their caller.
 */
#include "shell/BackupFormat.h"

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qz::backup {

QString errorText(int code) {
  switch (code) {
    case ErrReadFile:
      return QStringLiteral("不能读文件");
    case ErrOverwrite:
      return QStringLiteral("覆盖文件失败");
    case ErrReadBackup:
      return QStringLiteral("不能读备份的文件");
    case ErrWriteBackup:
      return QStringLiteral("不能写备份的文件");
    case ErrInvalidBackup:
      return QStringLiteral("无效的备份文件");
    case ErrCompression:
      return QStringLiteral("压缩错误");
    case ErrFileList:
      return QStringLiteral("不能建立临时文件去保存文件标示");
    case ErrFileName:
      return QStringLiteral("文件名称不能保存到备份文件中");
    default:
      return {};
  }
}

// For example, 2024-03-15 10:30:45 gives 44, 3 and 15 packed as 0x586F, and 10, 30 and 22 packed
// as 0x53D6; it reads back as 10:30:44. An invalid moment becomes the start of 1980.
quint32 toDosDateTime(const QDateTime &moment) {
  const QDateTime local = moment.toLocalTime();
  QDate date = local.date();
  QTime time = local.time();
  if (!date.isValid() || date.year() < 1980) {
    date = QDate(1980, 1, 1);
    time = QTime(0, 0);
  } else if (date.year() > 2107) {
    date = QDate(2107, 12, 31);
    time = QTime(23, 59, 58);
  }
  const quint32 high =
      quint32(date.year() - 1980) << 9 | quint32(date.month()) << 5 | quint32(date.day());
  const quint32 low =
      quint32(time.hour()) << 11 | quint32(time.minute()) << 5 | quint32(time.second() / 2);
  return high << 16 | low;
}

// A stamp of 0 has month 0 and day 0, so the result is invalid rather than some default date.
QDateTime fromDosDateTime(quint32 stamp) {
  const quint32 high = stamp >> 16, low = stamp & 0xFFFF;
  const QDate date(int(1980 + (high >> 9)), int((high >> 5) & 15), int(high & 31));
  const QTime time(int(low >> 11), int((low >> 5) & 63), int((low & 31) * 2));
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

// Wraps into 0..999 so that there are exactly three digits: 1002 gives "002", and -1 gives "999".
QByteArray volumeDigits(int number) {
  return QByteArray::number(((number % 1000) + 1000) % 1000).rightJustified(3, '0');
}

// A point counts only behind the last slash: "a.b/data" becomes "a.b/data.002", while
// "a.b/data.bak" also becomes "a.b/data.002".
QString volumeFileName(const QString &current, const QByteArray &digits) {
  const qsizetype nameStart = current.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype point = current.lastIndexOf(QLatin1Char('.'));
  const QString stem = point >= nameStart ? current.left(point) : current;
  return stem + QLatin1Char('.') + QString::fromLatin1(digits);
}

QString asciiLower(const QString &text) {
  QString out = text;
  for (QChar &c : out)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
  return out;
}

// The early returns rule out a division by zero and keep the quotient below 100 until everything
// is processed.
int percentOf(qint64 processed, qint64 total) {
  if (total <= 0) return 100;
  if (processed <= 0) return 0;
  if (processed >= total) return 100;
  return int(processed * 100 / total);
}

namespace {

// zlib asks for the same few buffers for every block. Each thread keeps the ones it was given
// back, so that blocks compressed side by side neither queue for the heap nor fault in fresh
// pages for every block.
class ZlibMemory {
 public:
  ~ZlibMemory() {
    for (void *chunk : free_) std::free(chunk);
  }
  // Reuses a kept chunk only if its size matches exactly. The size stands in the header before the
  // address zlib sees, and the last entry fills the gap, as order does not matter. Null on a
  // failed malloc makes zlib report an error.
  void *take(size_t bytes) {
    for (size_t i = 0; i < free_.size(); ++i) {
      if (sizeOf(free_[i]) == bytes) {
        void *chunk = free_[i];
        free_[i] = free_.back();
        free_.pop_back();
        return static_cast<char *>(chunk) + header;
      }
    }
    void *chunk = std::malloc(bytes + header);
    if (!chunk) return nullptr;
    *static_cast<size_t *>(chunk) = bytes;
    return static_cast<char *>(chunk) + header;
  }
  // Steps back over the header to the chunk malloc returned; beyond 16 kept chunks it is freed at
  // once, which bounds each thread's store.
  void give(void *address) {
    void *chunk = static_cast<char *>(address) - header;
    if (free_.size() < 16)
      free_.push_back(chunk);
    else
      std::free(chunk);
  }

 private:
  static constexpr size_t header = 16;  // keeps zlib's buffers aligned as malloc's are
  static size_t sizeOf(void *chunk) { return *static_cast<size_t *>(chunk); }
  std::vector<void *> free_;
};

// Each stream is opened and ended within one function call, so its buffers return to the thread
// they came from and no lock is needed.
thread_local ZlibMemory zlibMemory;

// Widened before multiplying, so that the product is not cut to 32 bits.
voidpf zlibAlloc(voidpf, uInt items, uInt size) { return zlibMemory.take(size_t(items) * size); }
void zlibFree(voidpf, voidpf address) { zlibMemory.give(address); }

}  // namespace

// sourceLength must not exceed BlockSize, because the raw fallback copies that many bytes into
// block.data. A full block at LevelNone cannot fit with zlib's framing added, so it is kept raw
// with length -16384.
bool encodeBlock(const char *source, int sourceLength, int level, EncodedBlock &block) {
  z_stream stream{};
  stream.zalloc = zlibAlloc;
  stream.zfree = zlibFree;
  if (deflateInit(&stream, level) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(source));
  stream.avail_in = uInt(sourceLength);
  stream.next_out = reinterpret_cast<Bytef *>(block.data);
  stream.avail_out = BlockSize;
  const int rc = deflate(&stream, Z_FINISH);
  bool ok = true;
  block.sourceLength = sourceLength;
  if (rc == Z_STREAM_END) {
    block.length = qint32(BlockSize - stream.avail_out);
  } else if (rc == Z_OK && stream.avail_out == 0) {
    // The stream does not fit in the output space: the block is kept as it is.
    std::memcpy(block.data, source, size_t(sourceLength));
    block.length = -sourceLength;
  } else {
    ok = false;
  }
  // Reached on failure too, so that zlib's buffers go back to the thread's store.
  deflateEnd(&stream);
  return ok;
}

// Takes compressed blocks only; raw ones, with negative length, must be copied by the caller. On
// damage `out` may be partly filled and `produced` counts those bytes, so the return value has to
// be checked first.
bool decodeBlock(const char *data, int length, char *out, int &produced) {
  produced = 0;
  z_stream stream{};
  stream.zalloc = zlibAlloc;
  stream.zfree = zlibFree;
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
  stream.avail_in = uInt(length);
  stream.next_out = reinterpret_cast<Bytef *>(out);
  stream.avail_out = BlockSize;
  const int rc = inflate(&stream, Z_FINISH);
  // A block must be exactly one stream that fits: anything more or less is damage.
  const bool ok = rc == Z_STREAM_END && stream.avail_in == 0;
  produced = int(BlockSize - stream.avail_out);
  inflateEnd(&stream);
  return ok;
}

struct BlockWorkers::Private {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::vector<std::thread> threads;
  bool stopping = false;

  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        // Stopping wakes a worker, but it leaves only when the queue is empty, so jobs already
        // queued still run.
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs without the lock, so that other workers can take jobs meanwhile. A job must not let
      // an exception out: on a worker thread that ends the program.
      job();
    }
  }
};

// hardware_concurrency may return 0, which counts as one core. For one thread none is started, and
// run() does the work itself.
BlockWorkers::BlockWorkers(int threads) : d(std::make_unique<Private>()) {
  if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  if (threads > 1)
    for (int i = 0; i < threads; ++i) d->threads.emplace_back([this] { d->work(); });
}

// Blocks until every queued job has finished, so whatever the jobs refer to must outlive the pool.
BlockWorkers::~BlockWorkers() {
  {
    std::lock_guard lock(d->mutex);
    d->stopping = true;
  }
  d->wake.notify_all();
  for (std::thread &t : d->threads) t.join();
}

int BlockWorkers::threadCount() const { return std::max<int>(1, int(d->threads.size())); }

void BlockWorkers::run(std::function<void()> job) {
  // Without workers the job is complete when run() returns; otherwise it may not even have
  // started.
  if (d->threads.empty()) {
    job();
    return;
  }
  {
    std::lock_guard lock(d->mutex);
    d->jobs.push_back(std::move(job));
  }
  d->wake.notify_one();
}

// An operation with these defaults runs on without questions but ends when it needs a further
// volume.
bool Hooks::progress(const QString &, int) { return true; }
bool Hooks::needDisk(quint16) { return false; }
void Hooks::restoreFile(QString &, qint32, bool &) {}
void Hooks::fileRestored(QString &, QIODevice &) {}

// Flushes a writable file before closing, because buffered data may fail to reach the disk only
// now and close() returns no result. Other devices are just closed and count as successful.
bool VolumeStore::closeVolume(QIODevice &volume) {
  bool ok = true;
  if (auto *file = qobject_cast<QFileDevice *>(&volume)) {
    if (file->openMode() & QIODevice::WriteOnly)
      ok = file->flush() && file->error() == QFileDevice::NoError;
  }
  volume.close();
  return ok;
}

bool FileVolumes::exists(const QString &name) { return QFileInfo(name).isFile(); }

std::shared_ptr<QIODevice> FileVolumes::openForReading(const QString &name) {
  auto file = std::make_shared<QFile>(name);
  if (!file->open(QIODevice::ReadOnly)) return nullptr;
  return file;
}

std::shared_ptr<QIODevice> FileVolumes::create(const QString &name) {
  auto file = std::make_shared<QFile>(name);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
  return file;
}

// The canonical path resolves links and "..", but is empty for a file that does not exist; then
// the absolute path serves.
QString FileVolumes::identity(const QString &name) {
  const QFileInfo info(name);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool FileTargets::exists(const QString &name) { return QFileInfo(name).isFile(); }

std::optional<quint32> FileTargets::stamp(const QString &name) {
  const QFileInfo info(name);
  if (!info.isFile()) return std::nullopt;
  return toDosDateTime(info.lastModified());
}

// The check afterwards decides, not mkpath: an existing folder passes, and a plain file of that
// name fails.
bool FileTargets::makeFolderFor(const QString &name) {
  const QString folder = QFileInfo(name).absolutePath();
  QDir().mkpath(folder);
  return QFileInfo(folder).isDir();
}

// Append keeps what is already written, for a file whose data continue; otherwise old content is
// discarded.
std::unique_ptr<QIODevice> FileTargets::open(const QString &name, bool append) {
  auto file = std::make_unique<QFile>(name);
  const auto mode = append ? QIODevice::WriteOnly | QIODevice::Append
                           : QIODevice::WriteOnly | QIODevice::Truncate;
  if (!file->open(mode)) return nullptr;
  return file;
}

void FileTargets::finish(QIODevice &device, quint32 stamp) {
  if (auto *file = qobject_cast<QFile *>(&device)) {
    // Written data first, so that closing does not move the time again.
    file->flush();
    // Set while the file is still open, as setFileTime requires; a stamp that names no real moment
    // leaves the time as it is.
    const QDateTime when = fromDosDateTime(stamp);
    if (when.isValid()) file->setFileTime(when, QFileDevice::FileModificationTime);
  }
  device.close();
}

}  // namespace qz::backup

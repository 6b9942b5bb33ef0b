#include "platform/db/FilePack.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/core/GbkTables.h"
#include "platform/db/Schema.h"
#include "platform/db/SqliteErrors.h"
#include "platform/db/WriteBehindVfs.h"

namespace qz::db {
namespace {

std::function<void(const char *)> &stepHook() {
  static std::function<void(const char *)> hook;
  return hook;
}

void step(const char *name) {
  if (stepHook()) stepHook()(name);
}

[[noreturn]] void raiseEngine(sqlite3 *db) {
  throw engineError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

[[noreturn]] void raiseFile(const QString &what, const QString &path) {
  throw EWriteError(what + path + ": " + QString::fromLocal8Bit(std::strerror(errno)));
}

int gbkOrder(void *, int a, const void *pa, int b, const void *pb) {
  return gbk::detail::compareUtf8(static_cast<const char *>(pa), a, static_cast<const char *>(pb),
                                  b);
}

void exec(sqlite3 *db, const char *sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) raiseEngine(db);
}

// A file descriptor closed when it goes.
struct Descriptor {
  int fd;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
};

// Flushes a folder's entries (a rename into it) to the disk.
void syncFolder(const QString &folder) {
  const Descriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY));
  if (dir.fd < 0 || ::fsync(dir.fd) != 0) raiseFile(QStringLiteral("不能写入目录: "), folder);
}

uint32_t bigEndian32(const unsigned char *b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

void putBigEndian32(unsigned char *b, uint32_t v) {
  b[0] = uint8_t(v >> 24);
  b[1] = uint8_t(v >> 16);
  b[2] = uint8_t(v >> 8);
  b[3] = uint8_t(v);
}

// The header's file change counter (offset 24) and the version its page count is valid for
// (offset 92).
constexpr off_t ChangeCounterAt = 24;
constexpr off_t ValidForAt = 92;
// The bytes whose read locks are the engine's shared locks; a writer locks them all to write.
constexpr off_t SharedLockFirst = 0x40000002;
constexpr off_t SharedLockSize = 510;

// Reads the file's change counter through the connection's own handle: closing a descriptor
// of this program's own on the file would drop every lock the program holds on it.
QByteArray changeCounter(sqlite3 *db, const QString &path) {
  char counter[4];
  sqlite3_file *file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      file->pMethods->xRead(file, counter, 4, ChangeCounterAt) != SQLITE_OK)
    raiseFile(QStringLiteral("不能读文件: "), path);
  return QByteArray(counter, 4);
}

}  // namespace

struct FilePack::Impl {
  QString path;
  bool onlyWhenPagesFree = true;
  QString folder, copy;

  std::thread worker;
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;
  std::atomic<bool> cancelled{false};
  // Set by the worker, read by the caller's thread after `done`.
  sqlite3 *db = nullptr;
  // A read lock on the shared bytes of its own, on an open file of its own: unlike the
  // engine's locks, it stays when the program closes another descriptor of the file (the
  // backup reads the file meanwhile), so that no other program can write to it either.
  int lockFd = -1;
  QByteArray counterAtCopy;
  bool started = false;
  bool needed = false;
  bool placed = false;
  std::exception_ptr error;

  // Runs `step` and keeps what it raises for finish(); false when it raised.
  template <class Step>
  bool kept(Step step) {
    try {
      step();
      return true;
    } catch (...) {
      error = std::current_exception();
      return false;
    }
  }

  void end() {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    doneChanged.notify_all();
  }

  // Opens the file and finds whether it has pages to give back.
  void open() {
    // Without a file there is nothing to give back; the database makes it on its next opening.
    if (!QFileInfo(path).isFile()) return;
    step("open");
    sqlite3 *handle = nullptr;
    // Read-only: the pack never writes to the file it packs. The copy's writes go to the system
    // on a thread of their own while the engine builds the next pages. One thread at a time
    // uses the connection.
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, writeBehindVfsName());
    {
      std::lock_guard<std::mutex> lock(mutex);
      db = handle;
    }
    if (rc != SQLITE_OK) raiseEngine(handle);
    sqlite3_extended_result_codes(db, 1);
    if (sqlite3_create_collation(db, GbkCollationName, SQLITE_UTF8, nullptr, gbkOrder) != SQLITE_OK)
      raiseEngine(db);
    // The first read takes the shared lock, and this mode keeps it until the connection
    // closes: nobody writes to the file from here until its copy has taken its place.
    exec(db, "PRAGMA locking_mode = EXCLUSIVE");
    // Pages read in place rather than copied: safe while nobody can write to the file.
    exec(
        db,
        QByteArray("PRAGMA mmap_size = " + QByteArray::number(QFileInfo(path).size())).constData());
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA freelist_count", -1, &st, nullptr) != SQLITE_OK)
      raiseEngine(db);
    const int stepped = sqlite3_step(st);
    const int freePages = stepped == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    if (stepped != SQLITE_ROW) raiseEngine(db);
    needed = !onlyWhenPagesFree || freePages > 0;
    if (!needed) return removeLeftCopy();
    lockFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct flock shared {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    shared.l_start = SharedLockFirst;
    shared.l_len = SharedLockSize;
    if (lockFd < 0 || ::fcntl(lockFd, F_OFD_SETLK, &shared) != 0)
      raiseFile(QStringLiteral("不能锁定文件: "), path);
  }

  // What an interrupted pack left is only ever a copy: it goes.
  void removeLeftCopy() {
    if (QFileInfo::exists(folder) && !QDir(folder).removeRecursively())
      raiseFile(QStringLiteral("不能删除目录: "), folder);
  }

  // Writes the packed copy and flushes it.
  void write() {
    removeLeftCopy();
    if (!QDir().mkpath(folder)) raiseFile(QStringLiteral("不能建立目录: "), folder);
    if (cancelled) throw EAbort(QStringLiteral("数据库整理已经停止"));
    step("copy");
    const QByteArray target = copy.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK) raiseEngine(db);
    sqlite3_bind_text(st, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    const int vacuumed = sqlite3_step(st);
    sqlite3_finalize(st);
    if (vacuumed != SQLITE_DONE) raiseEngine(db);

    step("flush");
    // The copy continues the file's change counter, as a pack in place does, so that whoever
    // saw the old file sees that it changed; the engine starts the copy's afresh.
    counterAtCopy = changeCounter(db, path);
    unsigned char counter[4];
    std::memcpy(counter, counterAtCopy.constData(), 4);
    putBigEndian32(counter, bigEndian32(counter) + 1);
    const Descriptor written(::open(QFile::encodeName(copy).constData(), O_RDWR));
    if (written.fd < 0 || ::pwrite(written.fd, counter, 4, ChangeCounterAt) != 4 ||
        ::pwrite(written.fd, counter, 4, ValidForAt) != 4 || ::fsync(written.fd) != 0)
      raiseFile(QStringLiteral("不能写文件: "), copy);
  }

  void closeConnection() {
    std::lock_guard<std::mutex> lock(mutex);
    sqlite3_close_v2(db);
    db = nullptr;
    if (lockFd >= 0) ::close(lockFd);
    lockFd = -1;
  }

  void removeCopy() {
    if (!placed && needed) QDir(folder).removeRecursively();
  }
};

FilePack::FilePack(const QString &path, bool onlyWhenPagesFree) : d_(std::make_unique<Impl>()) {
  d_->path = QFileInfo(path).absoluteFilePath();
  d_->onlyWhenPagesFree = onlyWhenPagesFree;
  d_->folder = copyFolder(d_->path);
  d_->copy = d_->folder + "/" + QFileInfo(d_->path).fileName();
}

FilePack::~FilePack() {
  cancel();
  if (d_->worker.joinable()) d_->worker.join();
  d_->closeConnection();
  d_->removeCopy();
}

QString FilePack::copyFolder(const QString &path) {
  return QFileInfo(path).absoluteFilePath() + QStringLiteral("-pack");
}

void FilePack::setStepHook(std::function<void(const char *)> hook) { stepHook() = std::move(hook); }

void FilePack::start() {
  if (d_->started) return;
  d_->started = true;
  if (!d_->kept([this] { d_->open(); }) || !d_->needed) return d_->end();
  d_->worker = std::thread([impl = d_.get()] {
    impl->kept([impl] { impl->write(); });
    impl->end();
  });
}

bool FilePack::copying() const { return d_->started && d_->needed && !d_->error; }

void FilePack::cancel() {
  d_->cancelled = true;
  std::lock_guard<std::mutex> lock(d_->mutex);
  // Safe from another thread; the connection closes only after the worker has ended.
  if (d_->db && !d_->done) sqlite3_interrupt(d_->db);
}

void FilePack::wait(const std::function<void()> &meanwhile) {
  start();
  for (;;) {
    std::unique_lock<std::mutex> lock(d_->mutex);
    if (d_->doneChanged.wait_for(lock, std::chrono::milliseconds(10), [this] { return d_->done; }))
      break;
    lock.unlock();
    if (meanwhile) meanwhile();
  }
  if (d_->worker.joinable()) d_->worker.join();
}

bool FilePack::finish() {
  wait();
  if (d_->error || d_->cancelled) {
    d_->closeConnection();
    d_->removeCopy();
    if (d_->error) std::rethrow_exception(d_->error);
    throw EAbort(QStringLiteral("数据库整理已经停止"));
  }
  if (!d_->needed) {
    d_->closeConnection();
    return false;
  }
  try {
    step("replace");
    // Nothing may have written to the file since the copy was made (a program that ignores
    // the locks): its work would be lost.
    if (changeCounter(d_->db, d_->path) != d_->counterAtCopy)
      throw EDatabaseError(QStringLiteral("数据库文件在整理过程中被改动: ") + d_->path);
    // One step from the old whole file to the new whole one; the copy was flushed before.
    if (::rename(QFile::encodeName(d_->copy).constData(),
                 QFile::encodeName(d_->path).constData()) != 0)
      raiseFile(QStringLiteral("不能替换文件: "), d_->path);
  } catch (...) {
    d_->closeConnection();
    d_->removeCopy();
    throw;
  }
  d_->placed = true;
  // The locks belonged to the old file, which is gone now. Closing its last descriptors hands
  // all its pages back to the system, which takes a while: that happens beside the caller.
  {
    std::lock_guard<std::mutex> lock(d_->mutex);
    sqlite3 *old = std::exchange(d_->db, nullptr);
    const int lockFd = std::exchange(d_->lockFd, -1);
    QThreadPool::globalInstance()->start([old, lockFd] {
      sqlite3_close_v2(old);
      ::close(lockFd);
    });
  }
  QDir().rmdir(d_->folder);
  step("sync folder");
  syncFolder(QFileInfo(d_->path).absolutePath());
  return true;
}

}  // namespace qz::db

/*
 * Registers an SQLite file system that queues the writes to a main database file and lets a thread
 * of that file carry them out, so the connection can go on meanwhile. Writes are copied into runs
 * under a mutex; the other calls on the file first wait until the queue is empty, so they see the
 * file as if each write had been done at once. A failed write is remembered and returned by later
 * calls. Files of other kinds go straight to the default file system.
 */
#include "platform/db/WriteBehindVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qz::db {
namespace {

constexpr const char *VfsName = "qz-write-behind";
// Writes queued at most: the connection waits beyond that.
constexpr size_t QueueLimit = 16u << 20;
// Writes that follow on from each other join into runs of up to this size, the largest page
// there is: the base file system writes no more at once.
constexpr size_t RunLimit = 1u << 16;

// Set by makeVfs before registration, so it is in place when the engine first calls vfsOpen.
sqlite3_vfs *baseVfs = nullptr;

struct Run {
  sqlite3_int64 offset;
  std::vector<char> bytes;
};

// The thread that writes one file's runs in the order they came. It takes every run queued at
// once, and either side wakes the other only when that one waits.
class Writer {
 public:
  explicit Writer(sqlite3_file *file) : file_(file), thread_([this] { loop(); }) {}
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex, so the thread cannot miss it between testing its condition and going
      // to sleep. Runs still queued are handled before the loop ends.
      stop_ = true;
    }
    work_.notify_one();
    thread_.join();
  }

  int push(const void *data, int amount, sqlite3_int64 offset) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The limit is tested before the new bytes are added, so the queue can pass it by one write.
    if (queued_ >= QueueLimit) waitDone(lock, [this] { return queued_ < QueueLimit; });
    if (error_ != SQLITE_OK) return error_;
    const char *bytes = static_cast<const char *>(data);
    // Only the last run may grow, which keeps overlapping writes in order. With 4096-byte pages
    // written in sequence, 16 pages fill a run (65536 bytes) and the 17th starts the next; a jump
    // in offset starts one too.
    if (!runs_.empty() &&
        runs_.back().offset + sqlite3_int64(runs_.back().bytes.size()) == offset &&
        runs_.back().bytes.size() + size_t(amount) <= RunLimit) {
      runs_.back().bytes.insert(runs_.back().bytes.end(), bytes, bytes + amount);
    } else {
      runs_.push_back(Run{offset, std::vector<char>(bytes, bytes + amount)});
    }
    queued_ += size_t(amount);
    // No wake-up is lost when the flag is false: the thread tests runs_ again under the mutex
    // before it sleeps.
    if (writerWaits_) work_.notify_one();
    return SQLITE_OK;
  }

  // Waits until every write so far is done; the first failure, if any.
  int drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (queued_ > 0) waitDone(lock, [this] { return queued_ == 0; });
    return error_;
  }

 private:
  template <class Ready>
  void waitDone(std::unique_lock<std::mutex> &lock, Ready ready) {
    ++waiting_;
    // An error ends the wait even with bytes still queued. The thread sets it only after leaving
    // its batch and skips the runs that follow, so it no longer touches the file by then.
    done_.wait(lock, [&] { return ready() || error_ != SQLITE_OK; });
    --waiting_;
  }

  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::deque<Run> taken;
    for (;;) {
      writerWaits_ = true;
      work_.wait(lock, [this] { return stop_ || !runs_.empty(); });
      writerWaits_ = false;
      // Waking with nothing queued means stop_ is set; a stop with runs left goes round again and
      // handles them first.
      if (runs_.empty()) return;
      taken.swap(runs_);
      const bool failed = error_ != SQLITE_OK;
      // The batch is written without the mutex, so the connection can queue more in the meantime.
      lock.unlock();
      int rc = SQLITE_OK;
      size_t written = 0;
      for (Run &run : taken) {
        // After a failure the remaining runs are dropped, but their bytes still count as written;
        // otherwise queued_ would never come back to 0.
        if (!failed && rc == SQLITE_OK)
          rc = file_->pMethods->xWrite(file_, run.bytes.data(), int(run.bytes.size()), run.offset);
        written += run.bytes.size();
      }
      taken.clear();
      lock.lock();
      queued_ -= written;
      // The first failure stays for the life of the writer: nothing resets it, and push and drain
      // return it from then on.
      if (rc != SQLITE_OK && error_ == SQLITE_OK) error_ = rc;
      if (waiting_ > 0) done_.notify_all();
    }
  }

  sqlite3_file *file_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Run> runs_;
  size_t queued_ = 0;  // bytes not yet written, taken ones included
  int waiting_ = 0;
  bool writerWaits_ = false;
  bool stop_ = false;
  int error_ = SQLITE_OK;
  // Declared last because members are built in this order: the thread starts at once and uses the
  // mutex, the queue and the flags above.
  std::thread thread_;
};

// The file as the engine holds it; the base file system's own file follows it in memory.
struct File {
  // Must stay the first member: the engine holds a pointer to it, and of() casts that pointer back
  // to File.
  sqlite3_file base;
  Writer *writer;
  sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

File *of(sqlite3_file *f) { return reinterpret_cast<File *>(f); }

// Runs one of the base file's methods once the writes before it are done.
template <class Call>
int afterWrites(sqlite3_file *f, Call call) {
  // If a queued write failed, its error is returned and the base method is not called.
  const int rc = of(f)->writer->drain();
  return rc != SQLITE_OK ? rc : call(of(f)->real());
}

int fileClose(sqlite3_file *f) {
  File *file = of(f);
  // Drained first to learn the result while the writer still exists. Deleting the writer joins its
  // thread, so no write can reach the base file after xClose; a write failure takes precedence
  // over the result of closing.
  const int written = file->writer->drain();
  delete file->writer;
  file->writer = nullptr;
  const int closed = file->real()->pMethods->xClose(file->real());
  return written != SQLITE_OK ? written : closed;
}

int fileRead(sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
  return afterWrites(f,
                     [&](sqlite3_file *r) { return r->pMethods->xRead(r, data, amount, offset); });
}

// SQLITE_OK means queued, not written; a failure shows up in a later call. The bytes are copied,
// so the engine may reuse its buffer.
int fileWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset) {
  return of(f)->writer->push(data, amount, offset);
}

int fileTruncate(sqlite3_file *f, sqlite3_int64 size) {
  return afterWrites(f, [&](sqlite3_file *r) { return r->pMethods->xTruncate(r, size); });
}

int fileSync(sqlite3_file *f, int flags) {
  return afterWrites(f, [&](sqlite3_file *r) { return r->pMethods->xSync(r, flags); });
}

int fileSize(sqlite3_file *f, sqlite3_int64 *size) {
  return afterWrites(f, [&](sqlite3_file *r) { return r->pMethods->xFileSize(r, size); });
}

int fileLock(sqlite3_file *f, int level) {
  return afterWrites(f, [&](sqlite3_file *r) { return r->pMethods->xLock(r, level); });
}

// The writes must land while the lock is still held, or another connection could read a
// half-written file.
int fileUnlock(sqlite3_file *f, int level) {
  return afterWrites(f, [&](sqlite3_file *r) { return r->pMethods->xUnlock(r, level); });
}

int fileCheckReservedLock(sqlite3_file *f, int *out) {
  return afterWrites(f, [&](sqlite3_file *r) { return r->pMethods->xCheckReservedLock(r, out); });
}

int fileControl(sqlite3_file *f, int op, void *arg) {
  return afterWrites(f, [&](sqlite3_file *r) { return r->pMethods->xFileControl(r, op, arg); });
}

int fileSectorSize(sqlite3_file *f) {
  // The result is dropped because this method returns a size, not a result code. The wait keeps
  // the base method from running beside a write.
  of(f)->writer->drain();
  return of(f)->real()->pMethods->xSectorSize(of(f)->real());
}

int fileDeviceCharacteristics(sqlite3_file *f) {
  of(f)->writer->drain();
  return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
}

// Version 1: no shared memory and no mapping, which a copy written in one go does not use.
const sqlite3_io_methods writeBehindMethods = {1,
                                               fileClose,
                                               fileRead,
                                               fileWrite,
                                               fileTruncate,
                                               fileSync,
                                               fileSize,
                                               fileLock,
                                               fileUnlock,
                                               fileCheckReservedLock,
                                               fileControl,
                                               fileSectorSize,
                                               fileDeviceCharacteristics,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags) {
  // Journals, temporary files and read-only databases are opened in `f` itself. They get the base
  // file system's methods, so of() is never applied to them.
  if (!(flags & SQLITE_OPEN_MAIN_DB) || !(flags & SQLITE_OPEN_READWRITE))
    return baseVfs->xOpen(baseVfs, name, f, flags, outFlags);
  File *file = of(f);
  // SQLite calls xClose after a failed open only when pMethods is set. It stays null until the
  // writer exists, so the failure path below closes the base file itself.
  file->base.pMethods = nullptr;
  file->writer = nullptr;
  const int rc = baseVfs->xOpen(baseVfs, name, file->real(), flags, outFlags);
  if (rc != SQLITE_OK) {
    if (file->real()->pMethods) file->real()->pMethods->xClose(file->real());
    return rc;
  }
  file->writer = new Writer(file->real());
  file->base.pMethods = &writeBehindMethods;
  return SQLITE_OK;
}

sqlite3_vfs makeVfs() {
  baseVfs = sqlite3_vfs_find(nullptr);
  sqlite3_vfs vfs{};
  vfs.iVersion = 2;
  // The engine allocates this many bytes for a file: File first, then the room that real() points
  // to.
  vfs.szOsFile = int(sizeof(File)) + baseVfs->szOsFile;
  vfs.mxPathname = baseVfs->mxPathname;
  vfs.zName = VfsName;
  vfs.xOpen = vfsOpen;
  // Everything else is the base file system's, called as itself.
  vfs.xDelete = [](sqlite3_vfs *, const char *name, int syncDir) {
    return baseVfs->xDelete(baseVfs, name, syncDir);
  };
  vfs.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) {
    return baseVfs->xAccess(baseVfs, name, flags, out);
  };
  vfs.xFullPathname = [](sqlite3_vfs *, const char *name, int size, char *out) {
    return baseVfs->xFullPathname(baseVfs, name, size, out);
  };
  vfs.xDlOpen = [](sqlite3_vfs *, const char *name) { return baseVfs->xDlOpen(baseVfs, name); };
  vfs.xDlError = [](sqlite3_vfs *, int size, char *out) { baseVfs->xDlError(baseVfs, size, out); };
  vfs.xDlSym = [](sqlite3_vfs *, void *handle, const char *symbol) {
    return baseVfs->xDlSym(baseVfs, handle, symbol);
  };
  vfs.xDlClose = [](sqlite3_vfs *, void *handle) { baseVfs->xDlClose(baseVfs, handle); };
  vfs.xRandomness = [](sqlite3_vfs *, int size, char *out) {
    return baseVfs->xRandomness(baseVfs, size, out);
  };
  vfs.xSleep = [](sqlite3_vfs *, int microseconds) {
    return baseVfs->xSleep(baseVfs, microseconds);
  };
  vfs.xCurrentTime = [](sqlite3_vfs *, double *now) { return baseVfs->xCurrentTime(baseVfs, now); };
  vfs.xGetLastError = [](sqlite3_vfs *, int size, char *out) {
    return baseVfs->xGetLastError(baseVfs, size, out);
  };
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs *, sqlite3_int64 *now) {
    return baseVfs->xCurrentTimeInt64(baseVfs, now);
  };
  return vfs;
}

}  // namespace

const char *writeBehindVfsName() {
  // Both statics are set up once, in this order. SQLite keeps the pointer to `vfs`, so it must
  // outlive the connections. The 0 leaves the default file system as it is: only connections that
  // name this one use it. A failed registration is not tried again and gives null on each call.
  static sqlite3_vfs vfs = makeVfs();
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  return registered ? VfsName : nullptr;
}

}  // namespace qz::db

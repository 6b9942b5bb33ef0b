#pragma once
// SQLite gives no isolation between the statements of one connection: a write while a SELECT is
// half read can make it return a row twice, skip one, or show a row inserted after it started.
// An open cursor therefore asks to be told just before any statement that writes starts on its
// connection, and fetches the rest of its result first.
struct sqlite3;

namespace qz::db {

class WriteWatcher {
 public:
  virtual ~WriteWatcher() = default;
  // A statement that changes the database is about to run on the watched connection.
  virtual void beforeWrite() noexcept = 0;
};

void watchWrites(sqlite3 *db, WriteWatcher *watcher);
void unwatchWrites(sqlite3 *db, WriteWatcher *watcher);

}  // namespace qz::db

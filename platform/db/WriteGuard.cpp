#include "platform/db/WriteGuard.h"

#include <sqlite3.h>

#include <QHash>
#include <QList>

namespace qz::db {
namespace {

QHash<sqlite3 *, QList<WriteWatcher *>> &watchers() {
  static QHash<sqlite3 *, QList<WriteWatcher *>> map;
  return map;
}

// Runs when a statement begins, before its first instruction: nothing of it has happened yet,
// so the watchers can still step their own cursors.
int onStatementStart(unsigned type, void *, void *statement, void *) {
  if (type != SQLITE_TRACE_STMT) return 0;
  auto *stmt = static_cast<sqlite3_stmt *>(statement);
  if (sqlite3_stmt_readonly(stmt)) return 0;
  sqlite3 *db = sqlite3_db_handle(stmt);
  const auto it = watchers().constFind(db);
  if (it == watchers().constEnd()) return 0;
  const QList<WriteWatcher *> list = *it;  // a watcher that finishes leaves the list
  for (WriteWatcher *w : list) {
    if (watchers().value(db).contains(w)) w->beforeWrite();
  }
  return 0;
}

}  // namespace

void watchWrites(sqlite3 *db, WriteWatcher *watcher) {
  if (!db || !watcher) return;
  QList<WriteWatcher *> &list = watchers()[db];
  if (list.contains(watcher)) return;
  if (list.isEmpty()) sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatementStart, nullptr);
  list.append(watcher);
}

void unwatchWrites(sqlite3 *db, WriteWatcher *watcher) {
  auto it = watchers().find(db);
  if (it == watchers().end()) return;
  it->removeAll(watcher);
  if (it->isEmpty()) {
    watchers().erase(it);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
  }
}

}  // namespace qz::db

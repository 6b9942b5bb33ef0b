#pragma once
// A transaction on a named database that is rolled back unless committed, also when a
// statement on the way fails. Without that database nothing is started.
#include <QString>

#include "platform/db/Database.h"

namespace qz {

class ScopedTransaction {
 public:
  explicit ScopedTransaction(const QString &databaseName)
      : db_(TDatabase::FindDatabase(databaseName)) {
    if (db_) db_->StartTransaction();
  }
  ~ScopedTransaction() { rollback(); }
  ScopedTransaction(const ScopedTransaction &) = delete;
  ScopedTransaction &operator=(const ScopedTransaction &) = delete;

  void commit() {
    if (db_ && !done_) {
      done_ = true;
      db_->Commit();
    }
  }
  void rollback() noexcept {
    if (!db_ || done_) return;
    done_ = true;
    try {
      db_->Rollback();
    } catch (...) {
      // Whatever brought us here is the failure to report.
    }
  }

 private:
  TDatabase *db_;
  bool done_ = false;
};

}  // namespace qz

#pragma once
// A transaction on a database that is rolled back unless committed, also when a statement on
// the way fails. Without that database nothing is started.
#include <QString>

#include "platform/core/Logging.h"
#include "platform/db/Database.h"

namespace qz {

class ScopedTransaction {
 public:
  explicit ScopedTransaction(TDatabase *db) : db_(db) {
    if (db_) db_->StartTransaction();
  }
  explicit ScopedTransaction(const QString &databaseName)
      : ScopedTransaction(TDatabase::FindDatabase(databaseName)) {}
  ~ScopedTransaction() { rollback(); }
  ScopedTransaction(const ScopedTransaction &) = delete;
  ScopedTransaction &operator=(const ScopedTransaction &) = delete;

  // Whether a transaction was started and is neither committed nor rolled back yet.
  bool active() const { return db_ && !done_; }

  // A commit that fails leaves the transaction open: it is rolled back with the scope.
  void commit() {
    if (!db_ || done_) return;
    db_->Commit();
    done_ = true;
  }
  void rollback() noexcept {
    if (!db_ || done_) return;
    done_ = true;
    try {
      db_->Rollback();
    } catch (...) {
      // Whatever brought us here is the failure to report.
      qCWarning(qzDb) << "rollback failed:" << currentExceptionText();
    }
  }

 private:
  TDatabase *db_;
  bool done_ = false;
};

}  // namespace qz

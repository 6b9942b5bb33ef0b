/*
 * Resets the process-wide state before and after each test, and opens a database in the test's own
 * folder on the first call of db().
 */
#include "tests/shell/support/ShellTest.h"

#include <QApplication>

#include "shell/ApplicationErrors.h"

namespace qz::test {

void ShellTest::SetUp() {
  QzTest::SetUp();
  ResetSessionGlobals();
  qz::dates::resetSettings();
  qz::app::setExceptionHandler({});
  qz::app::setMainForm(nullptr);
  qz::app::resetTerminated();
  ExceptionHandled = false;
}

void ShellTest::TearDown() {
  // Events still queued run while the database and session values exist.
  processEvents();
  qz::app::setExceptionHandler({});
  qz::app::setMainForm(nullptr);
  qz::app::resetTerminated();
  db_.reset();
  ResetSessionGlobals();
  QzTest::TearDown();
}

TDatabase &ShellTest::db() {
  if (!db_) {
    qz::db::setAliasPath(qz::db::MainAlias, dataDir());
    db_ = std::make_unique<TDatabase>();
    db_->AliasName = qz::db::MainAlias;
    db_->DatabaseName = qz::db::MainDatabaseName;
  }
  if (!db_->Connected()) db_->Open();
  return *db_;
}

void ShellTest::exec(const QString &sql) { db().Execute(sql); }

void ShellTest::processEvents() {
  // Repeated because a delivered event can post another, which the next pass then delivers.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace qz::test

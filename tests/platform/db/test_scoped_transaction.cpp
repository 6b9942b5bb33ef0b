// A transaction that is rolled back unless committed: left by a return or an exception, nested
// in another one, on a database that is not there, and when the commit itself fails.
#include <sqlite3.h>

#include <stdexcept>

#include "platform/db/ScopedTransaction.h"
#include "tests/platform/db/DbTest.h"

namespace {

using qz::ScopedTransaction;
using qz::test::DbTest;

class ScopedTransactionTest : public DbTest {
 protected:
  void put(const QString &name) {
    db().Execute("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (:N, 'x')", {{"N", name}});
  }
  QStringList names() { return column("SELECT NAME_ID FROM SYS_ID_TABLE ORDER BY NAME_ID"); }
};

TEST_F(ScopedTransactionTest, WhatIsNotCommittedIsRolledBackWhenTheScopeEnds) {
  db();
  {
    ScopedTransaction transaction(QString::fromLatin1(qz::db::MainDatabaseName));
    EXPECT_TRUE(transaction.active());
    put("left");
  }
  EXPECT_FALSE(db().InTransaction());
  try {
    ScopedTransaction transaction(&db());
    put("thrown");
    throw std::runtime_error("a statement on the way failed");
  } catch (const std::runtime_error &) {
  }
  EXPECT_FALSE(db().InTransaction());
  {
    ScopedTransaction transaction(&db());
    put("kept");
    transaction.commit();
    EXPECT_FALSE(transaction.active());
    // Nothing is left to undo after the commit.
    transaction.rollback();
  }
  EXPECT_EQ(names(), QStringList{"kept"});
}

TEST_F(ScopedTransactionTest, AnInnerScopeUndoesOnlyItsOwnPart) {
  ScopedTransaction outer(&db());
  put("outer");
  {
    ScopedTransaction inner(&db());
    put("inner");
  }
  EXPECT_TRUE(db().InTransaction());
  outer.commit();
  EXPECT_EQ(names(), QStringList{"outer"});
}

TEST_F(ScopedTransactionTest, WithoutTheDatabaseNothingIsStarted) {
  ScopedTransaction transaction(QStringLiteral("NoSuchDatabase"));
  EXPECT_FALSE(transaction.active());
  transaction.commit();
  transaction.rollback();
}

TEST_F(ScopedTransactionTest, AFailedCommitIsRolledBackWithTheScope) {
  // A deferred foreign key is checked at the commit, which then fails.
  sqlite3 *handle = db().handle();
  ASSERT_EQ(sqlite3_exec(handle,
                         "PRAGMA foreign_keys = ON; CREATE TABLE parent_t (id INTEGER PRIMARY KEY);"
                         "CREATE TABLE child_t (p INTEGER REFERENCES parent_t (id) DEFERRABLE "
                         "INITIALLY DEFERRED)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    ScopedTransaction transaction(&db());
    put("with the orphan");
    ASSERT_EQ(sqlite3_exec(handle, "INSERT INTO child_t VALUES (7)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(transaction.commit(), EDBEngineError);
    EXPECT_TRUE(transaction.active());
  }
  EXPECT_FALSE(db().InTransaction());
  EXPECT_TRUE(names().isEmpty());
}

}  // namespace

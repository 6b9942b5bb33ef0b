// The file system whose writes go on a thread of their own: a file written under it reads back
// as written, while it is written too (pages the engine let go of and reads again), and
// afterwards through the engine's own file system.
#include <sqlite3.h>

#include <QString>

#include "platform/db/WriteBehindVfs.h"
#include "tests/support/core/FolderTest.h"

namespace {

using qz::test::FolderTest;

class WriteBehindVfsTest : public FolderTest {
 protected:
  static sqlite3 *open(const QString &path, int flags, const char *vfs) {
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, flags, vfs), SQLITE_OK);
    return db;
  }
  static void exec(sqlite3 *db, const char *sql) {
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : sql);
    sqlite3_free(error);
  }
  static QString text(sqlite3 *db, const char *sql) {
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW)
      out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  }
};

TEST_F(WriteBehindVfsTest, AFileReadsAsWrittenWhileAndAfterItIsWritten) {
  const char *vfs = qz::db::writeBehindVfsName();
  ASSERT_NE(vfs, nullptr);
  const QString path = tempPath() + "/written.sqlite";
  sqlite3 *db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
  // A cache of a few pages: written pages are let go of at once and read again later.
  exec(db, "PRAGMA cache_size = 8");
  exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX t_v ON t (v)");
  exec(db, "BEGIN");
  sqlite3_stmt *insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t (id, v) VALUES (?, ?)", -1, &insert, nullptr),
            SQLITE_OK);
  for (int i = 0; i < 20000; ++i) {
    // Keys out of order, so that the index pages split all over the file.
    const QByteArray v = QByteArray::number(qint64(i) * 7919 % 20011).repeated(12);
    sqlite3_reset(insert);
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_text(insert, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    if (i % 5000 == 4999) {
      EXPECT_EQ(text(db, "SELECT count(*) FROM t INDEXED BY t_v WHERE v > ''").toInt(), i + 1);
      EXPECT_EQ(text(db, "SELECT v FROM t WHERE id = 17"),
                QByteArray::number(17 * 7919 % 20011).repeated(12));
    }
  }
  sqlite3_finalize(insert);
  exec(db, "COMMIT");
  EXPECT_EQ(text(db, "PRAGMA integrity_check"), QString("ok"));
  const QString sum = text(db, "SELECT sum(length(v)) || '/' || sum(id) FROM t");
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);

  // Through the engine's own file system, and read-only through this one.
  for (const char *reader : {static_cast<const char *>(nullptr), vfs}) {
    SCOPED_TRACE(reader ? "read-only through it" : "the engine's own");
    sqlite3 *plain = open(path, SQLITE_OPEN_READONLY, reader);
    EXPECT_EQ(text(plain, "PRAGMA integrity_check"), QString("ok"));
    EXPECT_EQ(text(plain, "SELECT sum(length(v)) || '/' || sum(id) FROM t"), sum);
    sqlite3_close(plain);
  }
}

}  // namespace

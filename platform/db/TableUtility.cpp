#include "platform/db/TableUtility.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/GbkTables.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/Schema.h"
#include "platform/db/SqliteErrors.h"

namespace qz::db {
namespace {

[[noreturn]] void raise(sqlite3 *db) {
  throw engineError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

QString quotedName(const QString &name) {
  QString n = name;
  return "\"" + n.replace("\"", "\"\"") + "\"";
}

// The first column of every row of `sql` as text; engine errors raise.
QStringList texts(sqlite3 *db, const QString &sql, const QString &bound = {}) {
  sqlite3_stmt *st = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
    raise(db);
  }
  const QByteArray value = bound.toUtf8();
  if (!bound.isNull() &&
      sqlite3_bind_text(st, 1, value.constData(), int(value.size()), nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    raise(db);
  }
  QStringList out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) raise(db);
  return out;
}

// A prepared statement finalized when it goes.
struct Statement {
  sqlite3_stmt *st = nullptr;
  Statement(sqlite3 *db, const QString &sql) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
      raise(db);
    }
  }
  ~Statement() { sqlite3_finalize(st); }
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;
};

void exec(sqlite3 *db, const QString &sql) {
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    raise(db);
  }
}

sqlite3 *openHandle(TDatabase &database) {
  database.Open();
  return database.handle();
}

// The stored name of a table (as the file spells it), or '' when the file has none.
QString storedName(sqlite3 *db, const QString &tableName) {
  const QStringList names =
      texts(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND upper(name) = upper(?)",
            tableName.trimmed());
  return names.isEmpty() ? QString() : names.first();
}

// The table's columns as the file stores them.
QStringList storedColumns(sqlite3 *db, const QString &table) {
  sqlite3_stmt *st = nullptr;
  const QByteArray sql = ("PRAGMA table_info(" + quotedName(table) + ")").toUtf8();
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) raise(db);
  QStringList out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
  }
  sqlite3_finalize(st);
  return out;
}

// Takes a damaged table out of the file without reading its pages: dropping it would read
// them, and a failed read spoils the whole transaction. Its pages stay unused until the next
// pack. Where the schema cannot be written, the table is only renamed out of the way.
void retireDamaged(sqlite3 *db, const QString &table) {
  const int version = texts(db, "PRAGMA main.schema_version").value(0).toInt();
  QString literal = table;
  literal.replace("'", "''");
  exec(db, "PRAGMA writable_schema = ON");
  const int rc = sqlite3_exec(
      db,
      ("DELETE FROM main.sqlite_master WHERE tbl_name = '" + literal + "'").toUtf8().constData(),
      nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    // Other connections see the change by the version; this one reads its schema again.
    exec(db, QString("PRAGMA main.schema_version = %1").arg(version + 1));
    exec(db, "PRAGMA writable_schema = RESET");
    return;
  }
  exec(db, "PRAGMA writable_schema = RESET");
  exec(db,
       "ALTER TABLE main." + quotedName(table) + " RENAME TO " + quotedName(table + "_DAMAGED"));
}

// Reads the rows of `table` that can still be read into the attached scratch table
// qz_salvage.rows, range by range of rowids, so that one damaged page loses only its own rows.
// The reads run outside any write transaction of the damaged file.
// True when every row could be read.
bool salvageRows(sqlite3 *db, const QString &table, const QString &list, int columnCount) {
  exec(db, "CREATE TABLE qz_salvage.rows AS SELECT " + list + " FROM " + quotedName(table) +
               " WHERE 0");
  QStringList marks;
  for (int i = 0; i < columnCount; ++i) marks << "?";
  Statement write(db, "INSERT INTO qz_salvage.rows VALUES (" + marks.join(", ") + ")");
  Statement range(db, "SELECT " + list + " FROM " + quotedName(table) +
                          " NOT INDEXED WHERE rowid BETWEEN ? AND ? ORDER BY rowid");
  std::vector<sqlite3_value *> buffer;
  auto freeBuffer = [&] {
    for (sqlite3_value *v : buffer) sqlite3_value_free(v);
    buffer.clear();
  };
  // One range: read it whole, then keep it; false (nothing kept) when a page cannot be read.
  auto copyRange = [&](sqlite3_int64 from, sqlite3_int64 to) {
    freeBuffer();
    sqlite3_reset(range.st);
    if (sqlite3_bind_int64(range.st, 1, from) != SQLITE_OK ||
        sqlite3_bind_int64(range.st, 2, to) != SQLITE_OK)
      raise(db);
    int rc;
    while ((rc = sqlite3_step(range.st)) == SQLITE_ROW) {
      for (int i = 0; i < columnCount; ++i) {
        buffer.push_back(sqlite3_value_dup(sqlite3_column_value(range.st, i)));
      }
    }
    sqlite3_reset(range.st);
    if (rc != SQLITE_DONE) {
      freeBuffer();
      return false;
    }
    exec(db, "BEGIN");
    for (size_t row = 0; row < buffer.size(); row += size_t(columnCount)) {
      sqlite3_reset(write.st);
      bool bound = true;
      for (int i = 0; i < columnCount && bound; ++i) {
        bound = sqlite3_bind_value(write.st, i + 1, buffer[row + size_t(i)]) == SQLITE_OK;
      }
      if (!bound || sqlite3_step(write.st) != SQLITE_DONE) {
        freeBuffer();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        raise(db);
      }
    }
    exec(db, "COMMIT");
    freeBuffer();
    return true;
  };

  Statement minMax(db, "SELECT min(rowid), max(rowid) FROM " + quotedName(table));
  if (sqlite3_step(minMax.st) != SQLITE_ROW) {
    // Not even the ends can be read: keep what can be read from the start.
    copyRange(std::numeric_limits<sqlite3_int64>::min(), std::numeric_limits<sqlite3_int64>::max());
    return false;
  }
  if (sqlite3_column_type(minMax.st, 0) == SQLITE_NULL) return true;  // no rows
  bool complete = true;
  const sqlite3_int64 first = sqlite3_column_int64(minMax.st, 0);
  const sqlite3_int64 last = sqlite3_column_int64(minMax.st, 1);
  const sqlite3_int64 chunk = 1000;
  for (sqlite3_int64 from = first; from <= last; from += chunk) {
    const sqlite3_int64 to = std::min(last, from + chunk - 1);
    if (!copyRange(from, to)) {
      complete = false;
      for (sqlite3_int64 id = from; id <= to; ++id) copyRange(id, id);
    }
    if (to == last) break;
  }
  return complete;
}

// Copies the rows that can still be read into a fresh table of the same definition; rows
// that clash on a key go to <table>_KEYVIOL beside it, so that none is lost. `complete` tells
// whether every row could be read. True when the damaged table's pages were left unused.
bool rebuildRows(sqlite3 *db, const QString &table, bool damaged, bool &complete) {
  const QStringList definition =
      texts(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", table);
  const QString create = definition.value(0);
  if (create.isEmpty()) return false;
  const QString fresh = table + "_REBUILD";
  const QString keyViolations = table + "_KEYVIOL";
  const QStringList columns = storedColumns(db, table);
  QStringList quotedColumns;
  for (const QString &c : columns) quotedColumns << quotedName(c);
  const QString list = quotedColumns.join(", ");

  exec(db, "ATTACH DATABASE '' AS qz_salvage");
  struct Detach {
    sqlite3 *db;
    ~Detach() { sqlite3_exec(db, "DETACH DATABASE qz_salvage", nullptr, nullptr, nullptr); }
  } detach{db};
  complete = salvageRows(db, table, list, int(columns.size()));
  if (!complete) damaged = true;

  exec(db, "BEGIN");
  try {
    exec(db, "DROP TABLE IF EXISTS main." + quotedName(fresh));
    // The same definition under the new name.
    exec(db, "CREATE TABLE main." + quotedName(fresh) + " " + create.mid(create.indexOf('(')));
    exec(db, "CREATE TABLE IF NOT EXISTS main." + quotedName(keyViolations) + " AS SELECT " + list +
                 " FROM qz_salvage.rows WHERE 0");
    {
      Statement read(db, "SELECT " + list + " FROM qz_salvage.rows ORDER BY rowid");
      QStringList marks;
      for (int i = 0; i < columns.size(); ++i) marks << "?";
      const QString values = " (" + list + ") VALUES (" + marks.join(", ") + ")";
      Statement write(db, "INSERT INTO main." + quotedName(fresh) + values);
      Statement aside(db, "INSERT INTO main." + quotedName(keyViolations) + values);
      int rc;
      while ((rc = sqlite3_step(read.st)) == SQLITE_ROW) {
        for (sqlite3_stmt *target : {write.st, aside.st}) {
          sqlite3_reset(target);
          for (int i = 0; i < columns.size(); ++i) {
            if (sqlite3_bind_value(target, i + 1, sqlite3_column_value(read.st, i)) != SQLITE_OK)
              raise(db);
          }
        }
        const int written = sqlite3_step(write.st);
        if ((written & 0xFF) == SQLITE_CONSTRAINT) {
          if (sqlite3_step(aside.st) != SQLITE_DONE) raise(db);
        } else if (written != SQLITE_DONE) {
          raise(db);
        }
      }
      if (rc != SQLITE_DONE) raise(db);
    }
    if (texts(db, "SELECT COUNT(*) FROM main." + quotedName(keyViolations)).value(0) == "0") {
      exec(db, "DROP TABLE main." + quotedName(keyViolations));
    }
    if (damaged) {
      retireDamaged(db, table);
    } else {
      exec(db, "DROP TABLE main." + quotedName(table));
    }
    exec(db, "ALTER TABLE main." + quotedName(fresh) + " RENAME TO " + quotedName(table));
    // The old table's indexes went with it.
    if (const TableDef *known = findTable(table))
      for (const QString &index : createIndexSql(*known)) exec(db, index);
    exec(db, "COMMIT");
    return damaged;
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace

QStringList databaseTables(TDatabase &database) {
  return texts(openHandle(database),
               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
               "ORDER BY name");
}

TableCheck verifyTable(TDatabase &database, const QString &tableName) {
  sqlite3 *db = openHandle(database);
  TableCheck check;
  const QString table = storedName(db, tableName);
  if (table.isEmpty()) {
    check.ok = false;
    check.problems << QStringLiteral("数据库中没有表 ") + tableName.trimmed();
    return check;
  }
  QStringList lines;
  try {
    lines = texts(db, "PRAGMA integrity_check(" + quotedName(table) + ")");
  } catch (const EDBEngineError &e) {
    lines = QStringList{e.Message};
  }
  if (lines == QStringList{"ok"}) return check;
  check.ok = false;
  check.problems = lines;
  return check;
}

bool tableStructureReadable(TDatabase &database, const QString &tableName) {
  try {
    sqlite3 *db = openHandle(database);
    const QString table = storedName(db, tableName);
    if (table.isEmpty()) return false;
    const QStringList definition =
        texts(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", table);
    return !definition.value(0).isEmpty() && !storedColumns(db, table).isEmpty();
  } catch (const EDBEngineError &) {
    return false;
  }
}

bool rebuildTable(TDatabase &database, const QString &tableName, bool *everyRowKept) {
  if (everyRowKept) *everyRowKept = true;
  sqlite3 *db = openHandle(database);
  const QString table = storedName(db, tableName);
  if (table.isEmpty()) {
    // A table the file lost is made again, empty, from the catalogue.
    const TableDef *known = findTable(tableName);
    if (!known) return false;
    exec(db, createTableSql(*known));
    for (const QString &index : createIndexSql(*known)) exec(db, index);
    return verifyTable(database, known->name).ok;
  }
  // Keys that a damaged index let through, or pages that cannot be read: copy the rows.
  const int reindexed = sqlite3_exec(db, ("REINDEX " + quotedName(table)).toUtf8().constData(),
                                     nullptr, nullptr, nullptr);
  const bool damaged = (reindexed & 0xFF) == SQLITE_CORRUPT;
  if (reindexed == SQLITE_OK && verifyTable(database, table).ok) return true;
  bool retired = false;
  bool complete = true;
  try {
    retired = rebuildRows(db, table, damaged, complete);
  } catch (const EDBEngineError &) {
    return false;
  }
  if (everyRowKept) *everyRowKept = complete;
  // The pages of a damaged table were left unused: a pack gives them back (it fails while
  // another table is still damaged; the next pack does it then).
  if (retired) sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
  return verifyTable(database, table).ok;
}

TableCheck checkDatabaseFile(const QString &path) {
  TableCheck check;
  sqlite3 *db = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  struct Close {
    sqlite3 *db;
    ~Close() { sqlite3_close(db); }
  } close{db};
  if (rc != SQLITE_OK) {
    check.ok = false;
    check.problems << QString::fromUtf8(sqlite3_errstr(rc)) + ": " + path;
    return check;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_create_collation(db, GbkCollationName, SQLITE_UTF8, nullptr,
                           [](void *, int a, const void *pa, int b, const void *pb) {
                             return qz::gbk::detail::compareUtf8(static_cast<const char *>(pa), a,
                                                                 static_cast<const char *>(pb), b);
                           });
  try {
    const QStringList lines = texts(db, "PRAGMA integrity_check");
    if (lines != QStringList{"ok"}) check.problems << lines;
    const DatabaseFileState state = inspectDatabaseFile(db);
    if (state.kind == DatabaseFileKind::New || state.kind == DatabaseFileKind::Foreign) {
      check.programFile = false;
      check.problems << QStringLiteral("文件不是本系统的数据库：") + path;
    } else {
      for (const QString &t : state.missingTables)
        check.problems << QStringLiteral("数据库中没有表 ") + t;
    }
  } catch (const EDBEngineError &e) {
    check.problems << e.Message;
  }
  check.ok = check.problems.isEmpty();
  return check;
}

QStringList recreateMissingTables(TDatabase &database) {
  return createMissingTables(openHandle(database));
}

void packDatabase(TDatabase &database) {
  if (database.InTransaction()) {
    throw EDatabaseError(QStringLiteral("维护数据库时不能有未完成的事务"));
  }
  sqlite3 *db = openHandle(database);
  exec(db, QStringLiteral("VACUUM"));
}

int freePageCount(TDatabase &database) {
  return texts(openHandle(database), QStringLiteral("PRAGMA freelist_count")).value(0).toInt();
}

}  // namespace qz::db

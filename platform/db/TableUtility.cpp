#include "platform/db/TableUtility.h"

#include <sqlite3.h>

#include "platform/db/Database.h"
#include "platform/db/Exceptions.h"
#include "platform/db/Schema.h"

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
  if (!bound.isNull()) sqlite3_bind_text(st, 1, value.constData(), int(value.size()), nullptr);
  QStringList out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) raise(db);
  return out;
}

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

// Copies the rows that can still be read into a fresh table of the same definition; rows
// that clash on a key go to <table>_KEYVIOL beside it, so that none is lost.
void rebuildRows(sqlite3 *db, const QString &table) {
  const QStringList definition =
      texts(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", table);
  const QString create = definition.value(0);
  if (create.isEmpty()) return;
  const QString fresh = table + "_REBUILD";
  const QString keyViolations = table + "_KEYVIOL";
  const QStringList columns = storedColumns(db, table);
  QStringList quotedColumns;
  for (const QString &c : columns) quotedColumns << quotedName(c);
  const QString list = quotedColumns.join(", ");

  exec(db, "BEGIN");
  try {
    exec(db, "DROP TABLE IF EXISTS " + quotedName(fresh));
    // The new table is made under the old definition's name pattern: replace the name only.
    const qsizetype open = create.indexOf('(');
    exec(db, "CREATE TABLE " + quotedName(fresh) + " " + create.mid(open));
    exec(db, "CREATE TABLE IF NOT EXISTS " + quotedName(keyViolations) + " AS SELECT " + list +
                 " FROM " + quotedName(table) + " WHERE 0");

    sqlite3_stmt *read = nullptr;
    const QByteArray readSql =
        ("SELECT " + list + " FROM " + quotedName(table) + " NOT INDEXED").toUtf8();
    if (sqlite3_prepare_v2(db, readSql.constData(), -1, &read, nullptr) != SQLITE_OK) raise(db);
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    sqlite3_stmt *write = nullptr;
    sqlite3_stmt *aside = nullptr;
    const QByteArray writeSql =
        ("INSERT INTO " + quotedName(fresh) + " (" + list + ") VALUES (" + marks.join(", ") + ")")
            .toUtf8();
    const QByteArray asideSql = ("INSERT INTO " + quotedName(keyViolations) + " (" + list +
                                 ") VALUES (" + marks.join(", ") + ")")
                                    .toUtf8();
    sqlite3_prepare_v2(db, writeSql.constData(), -1, &write, nullptr);
    sqlite3_prepare_v2(db, asideSql.constData(), -1, &aside, nullptr);
    // Rows after a damaged page cannot be read; the ones before it are kept.
    while (write && aside && sqlite3_step(read) == SQLITE_ROW) {
      for (sqlite3_stmt *target : {write, aside}) {
        sqlite3_reset(target);
        for (int i = 0; i < columns.size(); ++i) {
          sqlite3_bind_value(target, i + 1, sqlite3_column_value(read, i));
        }
      }
      const int rc = sqlite3_step(write);
      if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
        sqlite3_step(aside);
      } else if (rc != SQLITE_DONE) {
        break;
      }
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_finalize(aside);
    if (texts(db, "SELECT COUNT(*) FROM " + quotedName(keyViolations)).value(0) == "0") {
      exec(db, "DROP TABLE " + quotedName(keyViolations));
    }
    exec(db, "DROP TABLE " + quotedName(table));
    exec(db, "ALTER TABLE " + quotedName(fresh) + " RENAME TO " + quotedName(table));
    exec(db, "COMMIT");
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

bool rebuildTable(TDatabase &database, const QString &tableName) {
  sqlite3 *db = openHandle(database);
  const QString table = storedName(db, tableName);
  if (table.isEmpty()) {
    // A table the file lost is made again, empty, from the catalogue.
    const TableDef *known = findTable(tableName);
    if (!known) return false;
    exec(db, createTableSql(*known));
    return verifyTable(database, known->name).ok;
  }
  try {
    exec(db, "REINDEX " + quotedName(table));
  } catch (const EDBEngineError &) {
    // Keys the damaged index let through, or pages that cannot be read: copy the rows.
  }
  if (verifyTable(database, table).ok) return true;
  try {
    rebuildRows(db, table);
  } catch (const EDBEngineError &) {
    return false;
  }
  return verifyTable(database, table).ok;
}

void packDatabase(TDatabase &database) {
  if (database.InTransaction()) {
    throw EDatabaseError(QStringLiteral("维护数据库时不能有未完成的事务"));
  }
  sqlite3 *db = openHandle(database);
  exec(db, QStringLiteral("VACUUM"));
}

}  // namespace qz::db

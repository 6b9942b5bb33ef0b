#include "platform/db/DatabaseFile.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include "platform/db/Schema.h"
#include "platform/db/SqliteErrors.h"

namespace qz::db {
namespace {

[[noreturn]] void raise(sqlite3 *db) {
  throw engineError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

void exec(sqlite3 *db, const QByteArray &sql) {
  if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) raise(db);
}

// The first column of every row of `sql`.
QList<QVariant> values(sqlite3 *db, const char *sql) {
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) raise(db);
  QList<QVariant> out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) == SQLITE_INTEGER)
      out << QVariant(qlonglong(sqlite3_column_int64(st, 0)));
    else
      out << QVariant(
          QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) raise(db);
  return out;
}

void createTable(sqlite3 *db, const TableDef &t) {
  exec(db, createTableSql(t).toUtf8());
  for (const QString &index : createIndexSql(t)) exec(db, index.toUtf8());
  if (t.seedRows.isEmpty()) return;
  QStringList marks;
  for (int i = 0; i < t.columns.size(); ++i) marks << "?";
  const QByteArray insert =
      ("INSERT INTO " + t.name + " VALUES (" + marks.join(", ") + ")").toUtf8();
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db, insert.constData(), -1, &st, nullptr) != SQLITE_OK) raise(db);
  for (const QVariantList &row : t.seedRows) {
    sqlite3_reset(st);
    for (int i = 0; i < row.size(); ++i) {
      const QVariant &v = row[i];
      int bound;
      if (v.metaType().id() == QMetaType::Int) {
        bound = sqlite3_bind_int64(st, i + 1, v.toLongLong());
      } else {
        const QByteArray text = v.toString().toUtf8();
        bound = sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      }
      if (bound != SQLITE_OK) {
        sqlite3_finalize(st);
        raise(db);
      }
    }
    if (sqlite3_step(st) != SQLITE_DONE) {
      sqlite3_finalize(st);
      raise(db);
    }
  }
  sqlite3_finalize(st);
}

// Runs `work` in one transaction: all of it or nothing.
template <typename Work>
void inTransaction(sqlite3 *db, Work work) {
  exec(db, "BEGIN");
  try {
    work();
    exec(db, "COMMIT");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void writeMark(sqlite3 *db) {
  exec(db, QByteArray("PRAGMA application_id = ") + QByteArray::number(ProgramApplicationId));
  const int version = values(db, "PRAGMA user_version").value(0).toInt();
  if (version < ProgramSchemaVersion)
    exec(db, QByteArray("PRAGMA user_version = ") + QByteArray::number(ProgramSchemaVersion));
}

QString fileReasonText(EDatabaseFileError::Reason reason, const QString &path,
                       const QStringList &tables) {
  switch (reason) {
    case EDatabaseFileError::ForeignFile:
      return QStringLiteral("文件不是本系统的数据库：") + path;
    case EDatabaseFileError::MissingTables:
      return QStringLiteral("本系统的数据库文件缺少数据表：") + tables.join(QStringLiteral("、"));
    case EDatabaseFileError::NotADatabase:
      break;
  }
  return QStringLiteral("数据库文件已经损坏，或者不是数据库文件：") + path;
}

}  // namespace

DatabaseFileHeader readDatabaseFileHeader(const QString &path) {
  DatabaseFileHeader header;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return header;
  const QByteArray bytes = file.read(100);
  if (bytes.size() < 100 || !bytes.startsWith(QByteArray("SQLite format 3\0", 16))) return header;
  const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
  const quint32 rawPageSize = qFromBigEndian<quint16>(data + 16);
  const quint32 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return header;
  header.isDatabase = true;
  header.writeAheadLog = data[18] == 2 || data[19] == 2;
  header.applicationId = qint32(qFromBigEndian<quint32>(data + 68));
  // The page count in the header holds only while the change counter matches its check value.
  const quint32 pages = qFromBigEndian<quint32>(data + 28);
  const bool countValid =
      pages > 0 && qFromBigEndian<quint32>(data + 24) == qFromBigEndian<quint32>(data + 92);
  header.truncated = countValid && file.size() < qint64(pages) * pageSize;
  return header;
}

bool isProgramTableName(const QString &tableName) {
  const QString name = tableName.trimmed().toUpper();
  if (findTable(name)) return true;
  for (const char *suffix : {"_KEYVIOL", "_DAMAGED"}) {
    if (name.endsWith(QLatin1String(suffix)) && findTable(name.chopped(int(qstrlen(suffix)))))
      return true;
  }
  return false;
}

DatabaseFileState inspectDatabaseFile(sqlite3 *db) {
  DatabaseFileState state;
  state.applicationId = values(db, "PRAGMA application_id").value(0).toInt();
  state.schemaVersion = values(db, "PRAGMA user_version").value(0).toInt();
  const QList<QVariant> objects = values(db, "SELECT count(*) FROM sqlite_master");
  const QList<QVariant> names =
      values(db,
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
             "ESCAPE '\\'");
  if (objects.value(0).toInt() == 0) return state;  // New

  QSet<QString> present;
  for (const QVariant &name : names) {
    present.insert(name.toString().toUpper());
    if (!isProgramTableName(name.toString())) state.foreignTables << name.toString();
  }
  for (const TableDef &t : schemaTables()) {
    if (!present.contains(t.name.toUpper())) state.missingTables << t.name;
  }
  const bool marked = state.applicationId == ProgramApplicationId;
  const bool onlyOwnTables = !present.isEmpty() && state.foreignTables.isEmpty();
  if (marked) {
    state.kind =
        state.missingTables.isEmpty() ? DatabaseFileKind::Program : DatabaseFileKind::Incomplete;
  } else if (state.applicationId != 0 || !onlyOwnTables) {
    state.kind = DatabaseFileKind::Foreign;
  } else {
    state.kind =
        state.missingTables.isEmpty() ? DatabaseFileKind::Unmarked : DatabaseFileKind::Incomplete;
  }
  return state;
}

void setUpDatabaseFile(sqlite3 *db) {
  inTransaction(db, [db] {
    for (const TableDef &t : schemaTables()) createTable(db, t);
    writeMark(db);
  });
}

void markDatabaseFile(sqlite3 *db) {
  inTransaction(db, [db] { writeMark(db); });
}

QStringList createMissingTables(sqlite3 *db) {
  const DatabaseFileState state = inspectDatabaseFile(db);
  if (state.missingTables.isEmpty()) return {};
  inTransaction(db, [&] {
    for (const QString &name : state.missingTables) createTable(db, *findTable(name));
  });
  return state.missingTables;
}

void createLookupIndexes(sqlite3 *db) {
  QSet<QString> tables, indexes;
  for (const QVariant &name : values(db, "SELECT name FROM sqlite_master WHERE type = 'table'"))
    tables.insert(name.toString().toUpper());
  for (const QVariant &name : values(db, "SELECT name FROM sqlite_master WHERE type = 'index'"))
    indexes.insert(name.toString().toUpper());
  QStringList missing;
  for (const TableDef &t : schemaTables()) {
    if (!tables.contains(t.name.toUpper())) continue;
    for (const QString &column : t.lookupColumns) {
      if (!indexes.contains(lookupIndexName(t, column).toUpper())) {
        missing << createIndexSql(t);
        break;
      }
    }
  }
  if (missing.isEmpty()) return;  // nothing written to a file that has them all
  inTransaction(db, [&] {
    for (const QString &index : missing) exec(db, index.toUtf8());
  });
}

EDatabaseFileError::EDatabaseFileError(Reason reason, QString path, QStringList tables)
    : EDBEngineError(fileReasonText(reason, path, tables),
                     {TDBError{engine::CannotOpen.errorCode, engine::CannotOpen.category,
                               engine::CannotOpen.subCode, 0, fileReasonText(reason, path, tables)},
                      TDBError{0, 0, 0, reason == NotADatabase ? SQLITE_NOTADB : SQLITE_CANTOPEN,
                               fileReasonText(reason, path, tables)}}),
      FileReason(reason),
      FilePath(std::move(path)),
      Tables(std::move(tables)) {}

}  // namespace qz::db

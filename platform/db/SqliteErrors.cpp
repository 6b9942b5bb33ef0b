#include "platform/db/SqliteErrors.h"

#include <sqlite3.h>

namespace qz::db {
namespace {

struct Mapping {
  engine::Code code;
  const char *text;
};

// What the engine reports for an SQLite failure: the result code first, then its family.
bool mapResult(int result, Mapping &out) {
  switch (result) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
      out = {engine::KeyViolation, "Key violation"};
      return true;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      out = {engine::ForeignKey, "Master record has detail records"};
      return true;
    default:
      break;
  }
  switch (result & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
      out = {engine::CannotOpen, "Cannot open database"};
      return true;
    case SQLITE_TOOBIG:
      out = {engine::TooBig, "Value too big"};
      return true;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      out = {engine::Busy, "Database is in use"};
      return true;
    default:
      return false;
  }
}

}  // namespace

EDBEngineError engineError(int sqliteResult, const QString &sqliteMessage) {
  QString message =
      sqliteMessage.isEmpty() ? QString::fromUtf8(sqlite3_errstr(sqliteResult)) : sqliteMessage;
  QList<TDBError> stack;
  Mapping m;
  if (mapResult(sqliteResult, m)) {
    stack << TDBError{m.code.errorCode, m.code.category, m.code.subCode, 0,
                      QString::fromLatin1(m.text) + ": " + message};
  } else {
    stack << TDBError{sqliteResult & 0xFF, 0, 0, 0, message};
  }
  stack << TDBError{0, 0, 0, sqliteResult, message};
  return EDBEngineError(stack.first().Message, stack);
}

}  // namespace qz::db

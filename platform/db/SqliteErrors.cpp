/*
 * Turns an SQLite result code into the error the program throws. The wording and the mapped code
 * each come from two lookups: the exact extended code first, then its low byte, the primary code.
 * engineError joins the wording with SQLite's own text and puts the mapped code and the raw result
 * into a two-entry stack.
 */
#include "platform/db/SqliteErrors.h"

#include <sqlite3.h>

namespace qz::db {
namespace {

// What the program says of an SQLite failure, by its result code and then its family; the
// engine's own text follows only as a detail.
const char *programText(int result) {
  // Extended codes go first, since their low byte loses the cause: SQLITE_CONSTRAINT_UNIQUE is
  // 2067, and 2067 & 0xFF is 19, the plain SQLITE_CONSTRAINT with its general text.
  switch (result) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
      return "数据库主键重复";
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      return "其它的数据库表中存在对该纪录的引用";
    case SQLITE_CONSTRAINT_NOTNULL:
      return "必须输入的数据为空";
    case SQLITE_IOERR_NOMEM:
      return "内存不足";
    default:
      break;
  }
  switch (result & 0xFF) {
    case SQLITE_CANTOPEN:
      return "数据库文件不能打开";
    case SQLITE_NOTADB:
      return "数据库文件已经损坏，或者不是数据库文件";
    case SQLITE_CORRUPT:
      return "数据库文件已经损坏";
    case SQLITE_TOOBIG:
      return "数据太大";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "数据库正在被其它程序使用";
    case SQLITE_READONLY:
      return "数据库文件只能读，不能写入";
    case SQLITE_IOERR:
      return "数据库文件读写错误";
    case SQLITE_FULL:
      return "磁盘已满，数据不能保存";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "没有使用数据库文件的权限";
    case SQLITE_NOMEM:
      return "内存不足";
    case SQLITE_CONSTRAINT:
      return "数据不符合数据表的规定";
    case SQLITE_MISMATCH:
      return "数据类型不匹配";
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
      return "数据库操作被中断";
    case SQLITE_SCHEMA:
      return "数据库结构已经改变";
    default:
      return "数据库操作错误";
  }
}

// The engine code of an SQLite failure that has one.
bool mapResult(int result, engine::Code &out) {
  // `out` is set only when the result is true. SQLITE_CONSTRAINT_NOTNULL has wording of its own
  // but no code here, so it ends in false.
  switch (result) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
      out = engine::KeyViolation;
      return true;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      out = engine::ForeignKey;
      return true;
    default:
      break;
  }
  switch (result & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
      out = engine::CannotOpen;
      return true;
    case SQLITE_TOOBIG:
      out = engine::TooBig;
      return true;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      out = engine::Busy;
      return true;
    default:
      return false;
  }
}

}  // namespace

QString engineResultText(int sqliteResult) { return QString::fromUtf8(programText(sqliteResult)); }

EDBEngineError engineError(int sqliteResult, const QString &sqliteMessage) {
  // With no message given, SQLite's standard text for the code fills the brackets.
  const QString detail =
      sqliteMessage.isEmpty() ? QString::fromUtf8(sqlite3_errstr(sqliteResult)) : sqliteMessage;
  const QString message =
      engineResultText(sqliteResult) + QStringLiteral("（") + detail + QStringLiteral("）");
  QList<TDBError> stack;
  engine::Code code{};
  if (mapResult(sqliteResult, code)) {
    stack << TDBError{code.errorCode, code.category, code.subCode, 0, message};
  } else {
    // Only the primary code goes here: 1299, a NOT NULL failure, becomes 19. The full 1299 stays
    // in the entry below.
    stack << TDBError{sqliteResult & 0xFF, 0, 0, 0, message};
  }
  stack << TDBError{0, 0, 0, sqliteResult, detail};
  return EDBEngineError(message, stack);
}

}  // namespace qz::db

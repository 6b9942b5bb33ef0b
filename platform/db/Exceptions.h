#pragma once
// The exception classes that the program's handlers dispatch on. ClassName() is what the
// application's error box shows before the message.
#include <QList>
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(QString message = {});
  ~Exception() override = default;
  virtual QString ClassName() const { return QStringLiteral("Exception"); }
  const char *what() const noexcept override { return utf8_.c_str(); }

  QString Message;

 private:
  std::string utf8_;
};

// The silent abort: ends an operation after its message was shown; nothing reports it.
class EAbort : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EAbort"); }
};
[[noreturn]] void Abort();

// A value that is no valid date, time or number. The handler looks for the English markers
// "is not a valid date" and "Format '%d' invalid or incompatible with argument" in Message.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

class ERangeError : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("ERangeError"); }
};

// An operation that the object's state does not allow (a second framework or companion on
// one window).
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EInvalidOperation"); }
};

// A file that cannot be created or written (a file stream's failure); the message names it.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EStreamError"); }
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  QString ClassName() const override { return QStringLiteral("EFCreateError"); }
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  QString ClassName() const override { return QStringLiteral("EWriteError"); }
};

// A dataset error of the data layer itself (wrong state, unknown field, bad SQL text).
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
};

// One entry of an engine error stack.
struct TDBError {
  int ErrorCode = 0;
  int Category = 0;
  int SubCode = 0;
  int NativeError = 0;
  QString Message;
};

// A failure of the database engine, with the (code, category, subcode, native) stack that the
// start-up error table dispatches on.
class EDBEngineError : public EDatabaseError {
 public:
  EDBEngineError(QString message, QList<TDBError> errors);
  QString ClassName() const override { return QStringLiteral("EDBEngineError"); }
  int ErrorCount() const { return int(Errors.size()); }

  QList<TDBError> Errors;
};

// Engine error codes as (code, category, subcode).
namespace qz::db::engine {
struct Code {
  int errorCode, category, subCode;
};
inline constexpr Code KeyViolation{9729, 38, 1};      // PRIMARY KEY or UNIQUE
inline constexpr Code ForeignKey{9734, 38, 6};        // referenced by another table
inline constexpr Code CannotOpen{10770, 42, 18};      // cannot open, not a database
inline constexpr Code TooBig{10029, 39, 45};          // value too big
inline constexpr Code Busy{10243, 40, 3};             // busy or locked
inline constexpr Code ChangedByOther{10763, 42, 11};  // row changed by another user
}  // namespace qz::db::engine

namespace qz::db {

// The engine error for an SQLite result (primary or extended code) and SQLite's own message.
// The first stack entry carries the mapped (code, category, subcode) with native error 0, so
// that the start-up handler shows its prompt, and the program's words for the failure with
// SQLite's text after them as a detail; a second entry keeps SQLite's extended result code as
// the native error and its text alone. Codes without a counterpart map to (result, 0, 0).
EDBEngineError engineError(int sqliteResult, const QString &sqliteMessage);
// The program's words for an SQLite result, without any detail.
QString engineResultText(int sqliteResult);
EDBEngineError engineError(const engine::Code &code, const QString &message);

// Conversion failures, worded with the markers that the start-up handler looks for.
EConvertError invalidDateError(const QString &text);     // "'x' is not a valid date"
EConvertError invalidIntegerError(const QString &text);  // "'x' is not a valid integer value"
EConvertError invalidFloatError(const QString &text);  // "'x' is not a valid floating point value"
EConvertError formatMismatchError(const QString &format);  // "Format '%d' invalid or ..."

}  // namespace qz::db

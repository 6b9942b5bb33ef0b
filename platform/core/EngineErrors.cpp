/*
 * Builds the exceptions for engine failures and failed conversions, so that their wording is kept
 * in one place. The functions return the exception, and throwing it is left to the caller.
 */
#include "platform/core/Exceptions.h"

namespace qz::db {

EDBEngineError engineError(const engine::Code &code, const QString &message) {
  // The same message goes into the exception and its single error entry.
  return EDBEngineError(message,
                        {TDBError{code.errorCode, code.category, code.subCode, 0, message}});
}

EConvertError invalidDateError(const QString &text) {
  return EConvertError("'" + text + "' is not a valid date");
}

EConvertError invalidIntegerError(const QString &text) {
  return EConvertError("'" + text + "' is not a valid integer value");
}

EConvertError invalidFloatError(const QString &text) {
  return EConvertError("'" + text + "' is not a valid floating point value");
}

EConvertError formatMismatchError(const QString &format) {
  return EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

}  // namespace qz::db

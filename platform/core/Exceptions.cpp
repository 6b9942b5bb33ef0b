/*
 * Constructs the exception objects, keeping each message also as UTF-8.
 */
#include "platform/core/Exceptions.h"

Exception::Exception(QString message) : Message(std::move(message)) {
  // Reads the member, since the parameter has been moved from.
  utf8_ = Message.toStdString();
}

void Abort() { throw EAbort(QStringLiteral("Operation aborted")); }

EDBEngineError::EDBEngineError(QString message, QList<TDBError> errors)
    : EDatabaseError(std::move(message)), Errors(std::move(errors)) {}

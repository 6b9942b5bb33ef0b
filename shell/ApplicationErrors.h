#pragma once
// The application-wide exception handler: database-engine, dataset, conversion and range errors
// become fixed Chinese prompts or the error box "错误信息"; the silent abort shows nothing.
#include <QString>
#include <exception>

class QObject;
class EDBEngineError;
class EConvertError;
struct TDBError;

// Set by a reporter that has already shown a prompt, so that no error box follows for the same
// exception.
extern bool ExceptionHandled;

void HandleApplicationException(QObject *sender, const std::exception &error);

// Makes HandleApplicationException the application's handler for every event handler's
// exceptions (the main window does this at its creation).
void InstallApplicationExceptionHandler();

// The reporters the handler dispatches to.
void ReportEngineError(const EDBEngineError &error);
void ReportDatabaseError(const std::exception &error);
void ReportConvertError(const EConvertError &error);
void ReportRangeError(const std::exception &error);
void ReportOtherException(const std::exception &error);
void ShowEngineErrorMessage(const TDBError &entry);
void ShowErrorUnlessHandled(const QString &text);

// The class name the error box shows before the message.
QString ExceptionClassName(const std::exception &error);

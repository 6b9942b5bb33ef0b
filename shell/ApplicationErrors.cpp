/*
 * Sorts an exception by its type and shows the user a prompt, an error box or both.
 * HandleApplicationException picks one reporter, and the reporters share ExceptionHandled: a
 * prompt that says enough sets it, and ShowErrorUnlessHandled then skips its box and clears it.
 * The state is global, so one exception must be reported completely before the next.
 */
#include "shell/ApplicationErrors.h"

#include <cxxabi.h>

#include <QObject>
#include <cstdlib>
#include <typeinfo>

#include "library/QZFun.h"
#include "platform/core/DateFormats.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"

bool ExceptionHandled = false;

namespace {

struct EnginePrompt {
  qz::db::engine::Code code;
  const char *prompt;
};

// Tried in this order; a match needs native error 0 as well.
const EnginePrompt kEnginePrompts[] = {
    {qz::db::engine::ForeignKey, "其它的数据库表中存在对该纪录的引用,纪录不能删除"},
    {qz::db::engine::CannotOpen, "数据库打开过程发生错误"},
    {qz::db::engine::KeyViolation, "数据库主键重复"},
    {qz::db::engine::ChangedByOther,
     "数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"},
    {qz::db::engine::TooBig, "数据太大,不能保存数据"},
    {qz::db::engine::Busy, "有未关闭的数据表"},
};

// Exception carries its text as a QString; the what() of other exceptions is read as UTF-8.
QString messageOf(const std::exception &error) {
  if (auto *e = dynamic_cast<const Exception *>(&error)) return e->Message;
  return QString::fromUtf8(error.what());
}

QString classAndMessage(const std::exception &error) {
  return ExceptionClassName(error) + ":" + messageOf(error);
}

}  // namespace

QString ExceptionClassName(const std::exception &error) {
  if (auto *e = dynamic_cast<const Exception *>(&error)) return e->ClassName();
  int status = 0;
  // The demangled name is allocated with malloc, so it is copied into the result and then freed
  // here. On failure the raw type name is used, and freeing null does nothing.
  char *name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  const QString result = QString::fromLatin1(status == 0 && name ? name : typeid(error).name());
  std::free(name);
  return result;
}

void HandleApplicationException(QObject *, const std::exception &error) {
  // ReportConvertError leaves the flag set when it ends; without this reset the next exception's
  // error box would be swallowed.
  ExceptionHandled = false;
  // Engine errors are tested before EDatabaseError, so that an error which is both gets the report
  // with its codes.
  if (auto *engine = dynamic_cast<const EDBEngineError *>(&error)) {
    ReportEngineError(*engine);
  } else if (dynamic_cast<const EDatabaseError *>(&error)) {
    ReportDatabaseError(error);
  } else if (auto *convert = dynamic_cast<const EConvertError *>(&error)) {
    ReportConvertError(*convert);
  } else if (dynamic_cast<const ERangeError *>(&error)) {
    ReportRangeError(error);
  } else if (dynamic_cast<const EAbort *>(&error)) {
    // The silent abort: its message, if any, was shown before it was raised.
  } else {
    ReportOtherException(error);
  }
}

void InstallApplicationExceptionHandler() {
  qz::app::setExceptionHandler(HandleApplicationException);
}

// Only the first entry of the error list is reported. Without entries no prompt appears, and the
// box shows just the class name and "ErrorCode:" with nothing behind it.
void ReportEngineError(const EDBEngineError &error) {
  QString details = QStringLiteral("ErrorCode:");
  QString message;
  if (!error.Errors.isEmpty()) {
    const TDBError &entry = error.Errors.first();
    message = entry.Message + "\r";
    details += QStringLiteral(" (%1,%2,%3,%4)")
                   .arg(entry.ErrorCode)
                   .arg(entry.Category)
                   .arg(entry.SubCode)
                   .arg(entry.NativeError);
    // Must run before the box below, since it decides through ExceptionHandled whether that box
    // appears.
    ShowEngineErrorMessage(entry);
  }
  ShowErrorUnlessHandled(error.ClassName() + ":" + details + "\t" + message);
}

void ReportDatabaseError(const std::exception &error) {
  ShowErrorUnlessHandled(classAndMessage(error));
}

void ReportConvertError(const EConvertError &error) {
  const QString separator = qz::dates::settings().separator;
  if (error.Message.contains(QLatin1String("is not a valid date"))) {
    // Both %1 marks take the separator: with "-" the user reads YYYY-MM-DD.
    ShowPromptMessage(QStringLiteral("请按格式YYYY%1MM%1DD 输入日期").arg(separator));
  } else if (error.Message.contains(
                 QLatin1String("Format '%d' invalid or incompatible with argument"))) {
    ShowPromptMessage(QStringLiteral("指定的格式与参数类型不匹配!"));
  } else {
    ShowPromptMessage(error.Message);
  }
  ExceptionHandled = true;
}

void ReportRangeError(const std::exception &error) {
  ShowErrorUnlessHandled(classAndMessage(error));
}

void ReportOtherException(const std::exception &error) {
  ShowErrorUnlessHandled(classAndMessage(error));
}

// A known code shows its own prompt and returns with ExceptionHandled still true, which suppresses
// the caller's box. Any other error, or one with a nonzero native error, gets the general prompt
// and clears the flag, so the box with the details follows.
void ShowEngineErrorMessage(const TDBError &entry) {
  ExceptionHandled = true;
  if (entry.NativeError == 0) {
    for (const EnginePrompt &row : kEnginePrompts) {
      if (entry.ErrorCode == row.code.errorCode && entry.Category == row.code.category &&
          entry.SubCode == row.code.subCode) {
        ShowPromptMessage(QString::fromUtf8(row.prompt));
        return;
      }
    }
  }
  ShowPromptMessage(QStringLiteral("数据库操作错误"));
  ExceptionHandled = false;
}

// Uses the flag up: whether or not the box is shown, it is false afterwards.
void ShowErrorUnlessHandled(const QString &text) {
  if (!ExceptionHandled) ShowErrorMessage(text);
  ExceptionHandled = false;
}

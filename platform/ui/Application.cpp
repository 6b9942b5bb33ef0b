/*
 * Delivers events inside a guard and keeps the application-wide state that goes with it. notify
 * passes each event to guarded, which drops a silent abort and gives other exceptions to
 * handleException; that calls the installed handler or, without one, showException. The handler,
 * the main window and the terminated flag are globals of this unit, not members of the application
 * object.
 */
#include "platform/ui/Application.h"

#include <QCloseEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <stdexcept>

#include "platform/core/Exceptions.h"
#include "platform/ui/Messages.h"

namespace qz {
namespace {

ExceptionHandler g_handler;
// Becomes null by itself when the window is destroyed, so mainForm() returns no dangling pointer.
QPointer<QWidget> g_mainForm;
bool g_terminated = false;

QString messageOf(const std::exception &error) {
  if (auto *e = dynamic_cast<const Exception *>(&error)) return e->Message;
  return QString::fromUtf8(error.what());
}

}  // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

Application::~Application() = default;

Application *Application::instance() {
  return qobject_cast<Application *>(QCoreApplication::instance());
}

bool Application::notify(QObject *receiver, QEvent *event) {
  // Decided before delivery, because handling the close may destroy the window; receiver would
  // then dangle and g_mainForm be null.
  const bool closesMainForm =
      event->type() == QEvent::Close && receiver && receiver == g_mainForm.data();
  // Stays true when delivery throws, so Qt takes the event as handled.
  bool result = true;
  const bool ended =
      app::guarded(receiver, [&] { result = QApplication::notify(receiver, event); });
  // Closing the main window ends the program, as long as nobody refused the close.
  if (closesMainForm && ended && event->isAccepted()) app::terminate();
  return result;
}

namespace app {

void setExceptionHandler(ExceptionHandler handler) { g_handler = std::move(handler); }

ExceptionHandler exceptionHandler() { return g_handler; }

void handleException(QObject *sender, const std::exception &error) {
  if (dynamic_cast<const EAbort *>(&error)) return;
  // A handler that fails itself must not take the program down with it.
  try {
    if (g_handler) {
      g_handler(sender, error);
    } else {
      showException(error);
    }
  } catch (const std::exception &inner) {
    // The handler's own failure goes to the default box, not back to the handler, which might fail
    // again without end. If the box fails too, the error is dropped.
    if (!dynamic_cast<const EAbort *>(&inner)) {
      try {
        showException(inner);
      } catch (...) {
      }
    }
  } catch (...) {
  }
}

void showException(const std::exception &error) {
  if (dynamic_cast<const EAbort *>(&error)) return;
  MessageRequest request;
  request.title = QGuiApplication::applicationDisplayName();
  request.text = messageOf(error);
  request.icon = MessageIcon::Error;
  showMessageBox(request);
}

// False after a silent abort as well, so a close handler that aborts does not end the program in
// notify.
bool guarded(QObject *sender, const std::function<void()> &action) {
  try {
    action();
    return true;
  } catch (const EAbort &) {
  } catch (const std::exception &error) {
    handleException(sender, error);
  } catch (...) {
    // Handlers take a std::exception, so anything else thrown is wrapped in one.
    handleException(sender, std::runtime_error("Unknown exception"));
  }
  return false;
}

void setMainForm(QWidget *form) { g_mainForm = form; }

QWidget *mainForm() { return g_mainForm.data(); }

// The application object must exist first, as it becomes the translator's parent. After a success
// further calls return true at once; after a failure the next call tries again.
bool installChineseTranslations() {
  static QTranslator *translator = nullptr;
  if (translator) return true;
  auto *loaded = new QTranslator(QCoreApplication::instance());
  if (!loaded->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  translator = loaded;
  // Their sizes, dates and file types too (the program's own texts never go through the locale).
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  return true;
}

// quit() has no effect before the message loop runs, so the flag keeps the request for code that
// asks terminated().
void terminate() {
  g_terminated = true;
  QCoreApplication::quit();
}

bool terminated() { return g_terminated; }

void resetTerminated() { g_terminated = false; }

}  // namespace app
}  // namespace qz

#pragma once
// The application object: every event the platform delivers to program code runs inside one
// guard, because no exception may cross Qt's event loop. The silent abort ends there without a
// word; any other exception goes to the application's exception handler (OnException), or,
// while none is installed, to the default handling: an error box with the message.
#include <QApplication>
#include <QPointer>
#include <exception>
#include <functional>

namespace qz {

using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;

class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int &argc, char **argv);
  ~Application() override;

  bool notify(QObject *receiver, QEvent *event) override;

  // The running application object when it is one of these, else nullptr.
  static Application *instance();
};

namespace app {

// The application-wide exception handler; an empty handler restores the default handling.
void setExceptionHandler(ExceptionHandler handler);
ExceptionHandler exceptionHandler();

// Hands an exception to the installed handler, or to the default handling. The silent abort
// never reaches either.
void handleException(QObject *sender, const std::exception &error);
// The default handling: an error box titled with the application's name, showing the message.
void showException(const std::exception &error);

// Runs `action` inside the same guard as an event: what it throws is handled as above.
// True when it ended normally.
bool guarded(QObject *sender, const std::function<void()> &action);

// The application's main window: the first main window the program registers. Closing it ends
// the message loop.
void setMainForm(QWidget *form);
QWidget *mainForm();

// Loads Qt's own Chinese texts (its file, print, folder and colour dialogs) and makes Chinese
// the default locale of Qt's widgets, so that they speak the program's language; false when the
// translations are not installed.
bool installChineseTranslations();

// Tells the application to end: the message loop stops (or does not start).
void terminate();
bool terminated();
// Forgets an earlier terminate (tests, and a program start in the same process).
void resetTerminated();

}  // namespace app
}  // namespace qz

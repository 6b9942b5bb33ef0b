#include "shell/ProgramStart.h"

#include <QEventLoop>
#include <QFont>
#include <QTimer>
#include <memory>

#include "library/QZFun.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Application.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/Messages.h"
#include "shell/AboutFormUnit.h"
#include "shell/ApplicationErrors.h"
#include "shell/DMUnit.h"
#include "shell/EnrolFormUnit.h"
#include "shell/LogonFormUnit.h"
#include "shell/MainFormUnit.h"
#include "shell/ShowFormUnit.h"

namespace {

const QString kApplicationTitle = QStringLiteral("rerizaraz");

// The call sites of the start-up's windows, one per window: each makes its window once that
// window exists; until then it answers nothing, and the start-up says which window is
// missing. The login and the enrolment have no owner and answer their modal result.
QWidget *CreateMainForm() { return new TMainForm; }
QWidget *CreateAboutForm() { return new TAboutForm; }
int ShowLogonForm() {
  TLogonForm form;
  return qz::execDialog(form);
}
int ShowEnrolForm() {
  TEnrolForm form;
  return qz::execDialog(form);
}

// Says that a window is missing and ends the program.
int endForMissingWindow(const QString &caption) {
  ShowPromptMessage(MissingWindowMessage(caption));
  qz::app::terminate();
  return 1;
}

void waitForSplashTimer(TShowForm &splash) {
  if (!splash.tmMainTimer->isActive()) return;
  QEventLoop loop;
  QObject::connect(splash.tmMainTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

QString MissingWindowMessage(const QString &windowCaption) {
  return windowCaption + QStringLiteral("还没有安装,程序不能运行");
}

TStartUpWindows ProgramWindows() {
  return TStartUpWindows{CreateMainForm, CreateAboutForm, ShowLogonForm, ShowEnrolForm};
}

int RunProgram(const TStartUpOptions &options) {
  const TStartUpWindows &windows = options.Windows;
  std::unique_ptr<TDM> dataModule;
  std::unique_ptr<QWidget> mainForm, aboutForm;
  try {
    auto splash = std::make_unique<TShowForm>();
    splash->tmMainTimer->setInterval(options.SplashMilliseconds);
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    TerminateRequested = false;
    QGuiApplication::setApplicationDisplayName(kApplicationTitle);

    dataModule = std::make_unique<TDM>();
    if (TerminateRequested) {
      qz::app::terminate();
      return 0;
    }
    // The splash stays at least until its timer has fired once.
    waitForSplashTimer(*splash);
    splash.reset();

    mainForm.reset(windows.CreateMainForm ? windows.CreateMainForm() : nullptr);
    if (!mainForm) return endForMissingWindow(QStringLiteral("系统主窗口"));
    qz::app::setMainForm(mainForm.get());
    // The handler of every event handler's exceptions from the main window's creation on.
    InstallApplicationExceptionHandler();
    aboutForm.reset(windows.CreateAboutForm ? windows.CreateAboutForm() : nullptr);
    if (!aboutForm) return endForMissingWindow(QStringLiteral("关于窗口"));
    // A second instance was ended by the main window's framework.
    if (TerminateRequested || qz::app::terminated()) {
      qz::app::terminate();
      return 0;
    }

    const double administrators = GetSqlNumber(
        QString::fromLatin1(qz::db::MainDatabaseName),
        QStringLiteral("SELECT  Count(USE_ID) from SYS_USER_TABLE WHERE  SYS_USER ='是'"));
    int result = qz::mrCancel;
    if (administrators > 0) {
      result = windows.ShowLogonForm ? windows.ShowLogonForm() : -1;
      if (result < 0) return endForMissingWindow(QStringLiteral("用户登录窗口"));
    } else {
      result = windows.ShowEnrolForm ? windows.ShowEnrolForm() : -1;
      if (result < 0) return endForMissingWindow(QStringLiteral("系统初始设置窗口"));
    }
    if (result != qz::mrOk || qz::app::terminated()) {
      qz::app::terminate();
      return 0;
    }
    mainForm->show();
    if (!options.RunMessageLoop) return 0;
    const int code = QCoreApplication::exec();
    // The forms go before the data module, whose database closes last.
    aboutForm.reset();
    mainForm.reset();
    qz::app::setMainForm(nullptr);
    return code;
  } catch (const std::exception &error) {
    qz::app::handleException(nullptr, error);
    qz::app::terminate();
    return 1;
  }
}

int ProgramMain(int argc, char **argv) {
  qz::fonts::installFontAlias();
  qz::Application app(argc, argv);
  QCoreApplication::setApplicationName(kApplicationTitle);
  QApplication::setFont(qz::fonts::applicationFont());
  return RunProgram();
}

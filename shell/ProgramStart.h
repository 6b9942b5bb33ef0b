#pragma once
// The program's entry: the splash window, the session date, the data module (the program ends
// when the database alias is missing), the main and About windows, then the login or, on a
// database without any administrator, the first-run enrolment, and the message loop.
#include <QString>
#include <functional>

class QWidget;

// The windows of the start-up, each made at one call site; a call site whose window has not
// been built answers nothing (nullptr, or -1 for the modal ones).
struct TStartUpWindows {
  // TMainForm: becomes the application's main window; its creation connects the database and
  // starts TQZMain (which may end a second instance).
  std::function<QWidget *()> CreateMainForm;
  // TAboutForm.
  std::function<QWidget *()> CreateAboutForm;
  // TLogonForm (no owner), shown modally: its modal result.
  std::function<int()> ShowLogonForm;
  // TEnrolForm (no owner), shown modally: its modal result.
  std::function<int()> ShowEnrolForm;
  // TDataRebuildForm (no owner), shown modally: the repair that the start offers an
  // administrator when the program's database lacks some of its tables.
  std::function<int()> ShowRepairForm;
};

// The program's own windows.
TStartUpWindows ProgramWindows();

struct TStartUpOptions {
  TStartUpWindows Windows = ProgramWindows();
  int SplashMilliseconds = 3000;
  // Runs the message loop once the login or enrolment answered OK; the tests stop before it.
  bool RunMessageLoop = true;
};

// The start-up steps after the application object exists; the program's exit code.
int RunProgram(const TStartUpOptions &options = {});
// The whole program: the application object, then RunProgram.
int ProgramMain(int argc, char **argv);

// What the start-up says where a window it needs has not been installed.
QString MissingWindowMessage(const QString &windowCaption);
// What the start says when the database cannot be used as it is, in the program's words: the
// failure of opening it (`error`) for the file `databaseFile` in the data folder `dataDir`.
QString DatabaseStartMessage(const std::exception &error, const QString &dataDir,
                             const QString &databaseFile);
// What the start says when the database holds archives but no administrator: the enrolment
// would hand them to whoever is at the keyboard.
QString ArchivesWithoutAdministratorMessage();

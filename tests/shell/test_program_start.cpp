// The program's start-up: the splash, the alias check with its message, the windows in their
// order, login or enrolment by the administrator count, and the end when a step says so.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include "library/QZFun.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/db/Aliases.h"
#include "platform/ui/SingleInstance.h"
#include "shell/AboutFormUnit.h"
#include "shell/DMUnit.h"
#include "shell/ProgramStart.h"
#include "shell/QZ3DLABELUnit.h"
#include "shell/ShowFormUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

// Runs the start-up through RunProgram with its windows replaced by small functions that log their
// names, then checks the log, the return value and the terminate flag. The fixture supplies these
// functions; tests steer them through setUpSql, secondInstance and answer, which are read only
// when a step is called. One test launches this same executable again to act as a second start
// beside the running one. The last tests turn to the program's own main and about windows and to
// the splash.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The message names the alias store, so it is built at the time of the test.
QString aliasMessage() {
  return QStringLiteral("1.没有找到软件设置的数据库连接参数：别名存储文件") +
         qz::paths::aliasFile() +
         QStringLiteral(
             "中没有数据库别名VeltrumLink。\n\r2.本系统需要这个别名指向数据目录（在["
             "VeltrumLink]下写PATH=数据目录）。用程序的运行命令scripts/run启动时，它会建"
             "立默认的数据目录和这个别名；如果有录入的数据，不要删除以前的数据目录，把别名"
             "指向它，或者用最新的数据备份恢复数据。");
}

// A main window that remembers whether it was ever shown.
class RecordingForm : public QWidget {
 public:
  explicit RecordingForm(bool *shown) : shown_(shown) {}

 protected:
  void showEvent(QShowEvent *) override { *shown_ = true; }

 private:
  bool *shown_;
};

int visibleWindows() {
  int n = 0;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible()) ++n;
  return n;
}

class ProgramStartTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    options.SplashMilliseconds = 20;
    // Makes RunProgram return once the start-up is done, so the test can look at the result.
    options.RunMessageLoop = false;
    options.Windows.CreateMainForm = [this] {
      steps << "main";
      // The rows go in while the main window is made, which is before the administrators are
      // counted to choose between login and enrolment.
      for (const QString &sql : setUpSql) ExecSql("QZVeltrumDataBase", sql);
      // This only raises the flag: the form is still returned, and the start-up notices the end
      // later.
      if (secondInstance) qz::app::terminate();  // as the framework ends a second instance
      auto *form = new RecordingForm(&mainShown);
      mainForm = form;
      return form;
    };
    options.Windows.CreateAboutForm = [this] {
      steps << "about";
      return new QWidget;
    };
    options.Windows.ShowLogonForm = [this] {
      steps << "logon";
      return answer;
    };
    options.Windows.ShowEnrolForm = [this] {
      steps << "enrol";
      return answer;
    };
  }
  void TearDown() override {
    // The flag is global and would otherwise carry over into the next test.
    TerminateRequested = false;
    ProgramDbTest::TearDown();
  }

  TStartUpOptions options;
  QStringList steps;
  QStringList setUpSql;
  bool secondInstance = false;
  // Returned by the login and the enrolment alike; mrOk lets the start-up go on to the main
  // window.
  int answer = qz::mrOk;
  QPointer<QWidget> mainForm;
  bool mainShown = false;
};

TEST_F(ProgramStartTest, WithoutTheAliasTheProgramSaysHowToRepairAndEndsWithNoOtherWindow) {
  qz::db::setAliasPath(qz::db::MainAlias, QString());
  QFile::remove(qz::paths::aliasFile());
  ASSERT_FALSE(qz::db::aliasExists(qz::db::MainAlias));
  responder().answer(aliasMessage(), qz::mrOk);
  EXPECT_EQ(RunProgram(options), 0);
  // No step was logged, so the alias is checked before the first window is made.
  EXPECT_TRUE(steps.isEmpty());
  EXPECT_TRUE(TerminateRequested);
  EXPECT_TRUE(qz::app::terminated());
  EXPECT_EQ(visibleWindows(), 0);
  EXPECT_EQ(DM, nullptr);
}

TEST_F(ProgramStartTest, AnAdministratorLeadsToTheLoginAndItsOkToTheMainWindow) {
  setUpSql << "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '甲', '是')";
  EXPECT_EQ(RunProgram(options), 0);
  EXPECT_EQ(steps, (QStringList{"main", "about", "logon"}));
  EXPECT_FALSE(qz::app::terminated());
  EXPECT_TRUE(mainShown);
}

TEST_F(ProgramStartTest, UsersWithoutAnAdministratorLeadToTheEnrolment) {
  // A user exists but is marked 否, so the choice depends on administrators and not on users as
  // such.
  setUpSql << "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('B02', '乙', '否')";
  RunProgram(options);
  EXPECT_EQ(steps, (QStringList{"main", "about", "enrol"}));
  steps.clear();
  qz::app::resetTerminated();
  // Replaces the list instead of adding to it, or the INSERT of B02 would run a second time. The
  // table is now empty, which must lead to the enrolment too.
  setUpSql = {"DELETE FROM SYS_USER_TABLE"};
  RunProgram(options);
  EXPECT_EQ(steps, (QStringList{"main", "about", "enrol"}));
}

TEST_F(ProgramStartTest, CancellingTheLoginEndsWithoutShowingTheMainWindow) {
  setUpSql << "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '甲', '是')";
  answer = qz::mrCancel;
  EXPECT_EQ(RunProgram(options), 0);
  EXPECT_EQ(steps, (QStringList{"main", "about", "logon"}));
  EXPECT_FALSE(mainShown);
  EXPECT_TRUE(qz::app::terminated());
}

TEST_F(ProgramStartTest, ASecondInstanceEndsBeforeTheLogin) {
  secondInstance = true;
  EXPECT_EQ(RunProgram(options), 0);
  // The about window is still made after the terminate call; the flag is looked at before the
  // login.
  EXPECT_EQ(steps, (QStringList{"main", "about"}));
}

// A second start, as a program of its own, while this one runs: it says so, brings this one to
// the front and ends before it touches anything (no data module, no database).
TEST_F(ProgramStartTest, ASecondStartSaysSoBringsTheFirstToTheFrontAndTouchesNothing) {
  // This process has to hold the name before the child starts, or the child would take itself for
  // the first instance.
  ASSERT_TRUE(qz::SingleInstance::claimForProcess("QZrerizaraz"));
  {
    // The inner scope closes this connection before the file's bytes are read for the comparison.
    TDatabase setUp;
    setUp.AliasName = qz::db::MainAlias;
    setUp.Execute(
        "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '甲', '是')");
  }
  const QString file = dataDir() + "/" + qz::db::DatabaseFileName;
  const QByteArray before = readAll(file);
  QWidget first;
  qz::app::setMainForm(&first);
  // Starting minimized makes being brought to the front visible as a change of state.
  first.showMinimized();
  ASSERT_TRUE(first.isMinimized());

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Both values travel under names of their own; the child copies them into XDG_RUNTIME_DIR and
  // the alias before it starts the program.
  env.insert("QZ_FIRST_RUNTIME", qEnvironmentVariable("XDG_RUNTIME_DIR"));
  env.insert("QZ_FIRST_DATA", dataDir());
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::MergedChannels);
  // The DISABLED_ prefix keeps the child's test out of ordinary runs, so it needs the second flag
  // besides the filter.
  second.start(
      QCoreApplication::applicationFilePath(),
      {"--gtest_filter=SecondStart.DISABLED_EndsAtOnce", "--gtest_also_run_disabled_tests"});
  QElapsedTimer timer;
  timer.start();
  // Events must keep running here while the child lives, because this process has to handle the
  // request to come to the front. The loop ends when the window is restored and the child has
  // exited, or after 20 seconds.
  while ((first.isMinimized() || second.state() != QProcess::NotRunning) &&
         timer.elapsed() < 20000) {
    QCoreApplication::processEvents();
    second.waitForFinished(5);
  }
  const QByteArray output = second.readAll();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
  // An exit code of 0 could also mean that the filter matched no test, so the count is checked as
  // well.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
  EXPECT_FALSE(first.isMinimized());
  EXPECT_EQ(readAll(file), before);
  // The directory still holds the database file alone, so the child left no journal or other file
  // beside it.
  EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), QStringList{qz::db::DatabaseFileName});
  // The window is a local variable, so its registration must go before it does.
  qz::app::setMainForm(nullptr);
}

// The second start of the test above, in a process of its own.
TEST(SecondStart, DISABLED_EndsAtOnce) {
  qputenv("XDG_RUNTIME_DIR", qgetenv("QZ_FIRST_RUNTIME"));
  qz::db::setAliasPath(qz::db::MainAlias, qEnvironmentVariable("QZ_FIRST_DATA"));
  qz::test::ScriptedResponder responder;
  responder.answer("程序已经运行", qz::mrOk);
  TStartUpOptions options;
  options.SplashMilliseconds = 10;
  options.RunMessageLoop = false;
  QStringList steps;
  // Neither step should be reached; they are there to log it if one is.
  options.Windows.CreateMainForm = [&] {
    steps << "main";
    return nullptr;
  };
  options.Windows.ShowLogonForm = [&] {
    steps << "logon";
    return int(qz::mrCancel);
  };
  EXPECT_EQ(RunProgram(options), 0);
  EXPECT_TRUE(steps.isEmpty());
  EXPECT_EQ(DM, nullptr);
  EXPECT_EQ(TDatabase::FindDatabase(qz::db::MainDatabaseName), nullptr);
  EXPECT_TRUE(qz::app::terminated());
  responder.verifyAllUsed();
}

// Each row removes one window and lists the steps that must have run before the gap was found.
TEST_F(ProgramStartTest, AWindowNotYetInstalledEndsTheProgramWithAMessage) {
  struct Row {
    const char *missing;
    const char *message;
    QStringList steps;
  } rows[] = {
      {"main", "系统主窗口还没有安装,程序不能运行", {}},
      {"about", "关于窗口还没有安装,程序不能运行", {"main"}},
      {"logon", "用户登录窗口还没有安装,程序不能运行", {"main", "about"}},
  };
  for (const Row &row : rows) {
    // The copy keeps the row's change out of the next row, while its functions still log into the
    // fixture's steps.
    TStartUpOptions o = options;
    const QString missing = row.missing;
    // Each window reports its absence in its own way: no function at all, a null window, or a
    // result of -1 from the login.
    if (missing == "main") o.Windows.CreateMainForm = {};
    if (missing == "about") o.Windows.CreateAboutForm = [] { return nullptr; };
    if (missing == "logon") o.Windows.ShowLogonForm = [] { return -1; };
    // The database lasts from row to row, so A01 is deleted before it is inserted again.
    setUpSql = {
        "DELETE FROM SYS_USER_TABLE",
        "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '甲', '是')"};
    steps.clear();
    qz::app::resetTerminated();
    responder().answer(row.message, qz::mrOk);
    // A missing window returns 1, unlike a missing alias, a cancelled login or a second instance,
    // which return 0.
    EXPECT_EQ(RunProgram(o), 1);
    EXPECT_EQ(steps, row.steps) << row.missing;
    EXPECT_TRUE(qz::app::terminated());
  }
}

TEST_F(ProgramStartTest, TheProgramsOwnMainAndAboutWindowsAreMadeBeforeTheLogin) {
  {
    // A connection of its own, gone before the program opens the database.
    TDatabase setUp;
    setUp.AliasName = qz::db::MainAlias;
    setUp.DatabaseName = "SetUp";
    setUp.Execute(
        "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '甲', '是')");
  }
  // Fresh options instead of the fixture's, so that only the login is replaced and the program
  // makes its other windows itself.
  TStartUpOptions program;
  program.SplashMilliseconds = 20;
  program.RunMessageLoop = false;
  QString mainClass;
  bool aboutMade = false;
  // The login is the moment to look: both windows exist by then, and the cancel ends the program
  // right after.
  program.Windows.ShowLogonForm = [&] {
    mainClass = qz::app::mainForm() ? qz::app::mainForm()->metaObject()->className() : "";
    aboutMade = AboutForm != nullptr;
    return int(qz::mrCancel);
  };
  EXPECT_EQ(RunProgram(program), 0);
  EXPECT_EQ(mainClass, QString("TMainForm"));
  EXPECT_TRUE(aboutMade);
  // The about window is gone again when RunProgram returns, and its global pointer is null.
  EXPECT_EQ(AboutForm, nullptr);
}

TEST_F(ProgramStartTest, TheSplashStaysUntilItsTimerFiredAndKeepsTodayAsTheSessionDate) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  options.SplashMilliseconds = 300;
  bool splashGoneBeforeMain = false;
  // The capture copies the fixture's function before the assignment replaces it; the wrapper would
  // otherwise have nothing but itself to call.
  options.Windows.CreateMainForm = [&, create = options.Windows.CreateMainForm] {
    splashGoneBeforeMain = true;
    // Hidden windows are searched too, so the splash must have been destroyed, not merely hidden.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->inherits("TShowForm")) splashGoneBeforeMain = false;
    return create();
  };
  QElapsedTimer timer;
  timer.start();
  answer = qz::mrCancel;
  RunProgram(options);
  // For the 300 ms set above, 5% is 15 ms, which gives the limit of 285.
  EXPECT_GE(timer.elapsed(), 285);  // a coarse timer fires within 5% of its interval
  EXPECT_TRUE(splashGoneBeforeMain);
  EXPECT_EQ(TodayText, QString("2024-03-05"));
}

TEST_F(ProgramStartTest, TheSplashWindow) {
  TShowForm splash;
  EXPECT_EQ(splash.size(), QSize(371, 229));
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(splash.tmMainTimer->isActive());
  EXPECT_EQ(splash.tmMainTimer->interval(), 3000);
  EXPECT_EQ(splash.QZ3DLabel1->Caption(), QString("rerizaraz"));
  EXPECT_EQ(splash.QZ3DLabel1->DrawType(), dtLightRaised);
  EXPECT_EQ(splash.QZ3DLabel1->FontColor(), qz::colors::clYellow);
  EXPECT_TRUE(splash.QZ3DLabel1->Transparent());
  // The title and both lines lie inside the window.
  for (QWidget *w : {static_cast<QWidget *>(splash.QZ3DLabel1),
                     static_cast<QWidget *>(splash.Label1), static_cast<QWidget *>(splash.Label2)})
    EXPECT_TRUE(splash.rect().contains(w->geometry())) << w->objectName().toStdString();
  splash.show();
  EXPECT_TRUE(splash.tmMainTimer->isActive());
  // Calling the timer's handler directly spares the wait of 3000 ms.
  splash.tmMainTimerTimer();
  EXPECT_FALSE(splash.tmMainTimer->isActive());
  qz::test::grabToPng(&splash, "splash_window");
}

}  // namespace

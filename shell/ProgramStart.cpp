#include "shell/ProgramStart.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QTimer>
#include <memory>

#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteErrors.h"
#include "platform/db/DatabaseFile.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/Application.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SingleInstance.h"
#include "shell/AboutFormUnit.h"
#include "shell/ApplicationErrors.h"
#include "shell/DMUnit.h"
#include "shell/DataRebuildFormUnit.h"
#include "shell/EnrolFormUnit.h"
#include "shell/LogonFormUnit.h"
#include "shell/MainFormUnit.h"
#include "shell/RestoreFolders.h"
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
int ShowRepairForm() {
  TDataRebuildForm form;
  return qz::execDialog(form);
}

// Says that a window is missing and ends the program.
int endForMissingWindow(const QString &caption) {
  ShowPromptMessage(MissingWindowMessage(caption));
  qz::app::terminate();
  return 1;
}

const QString kDatabase = QString::fromLatin1(qz::db::MainDatabaseName);

// The program's database lacks tables: an administrator may log in and repair it now (the
// repair copies the data folder first and makes the lost tables again). Without its user
// table nobody can log in.
void offerRepair(TDatabase &database, const qz::db::EDatabaseFileError &error,
                 const TStartUpWindows &windows) {
  if (error.Tables.contains(QStringLiteral("SYS_USER_TABLE"))) return;
  if (!windows.ShowLogonForm || !windows.ShowRepairForm) return;
  if (!AskYesNo(QStringLiteral("是否由系统管理员登录后运行数据修复"))) return;
  database.AllowMissingTables = true;
  struct Reset {
    TDatabase &db;
    ~Reset() {
      db.Close();
      db.AllowMissingTables = false;
    }
  } reset{database};
  IsSystemAdmin = false;
  if (windows.ShowLogonForm() != qz::mrOk) return;
  if (!IsSystemAdmin) {
    ShowPromptMessage(QStringLiteral("只有系统管理员才能运行数据修复"));
    return;
  }
  windows.ShowRepairForm();
  ShowPromptMessage(QStringLiteral("数据修复已经结束，请重新启动程序"));
}

// Before any window uses the database: what a restore cut short left is put right, then the
// database is opened (a new one set up). False when it cannot be used; the start then ends.
bool prepareDatabase(TDatabase &database, const TStartUpWindows &windows, QWidget &splash) {
  const QString dataDir = database.DataDirectory();
  if (!dataDir.isEmpty() && QFileInfo(dataDir).isDir()) {
    const QString message = qz::restore::leftoversMessage(
        qz::restore::finishInterruptedRestores(QFileInfo(dataDir).canonicalFilePath()));
    if (!message.isEmpty()) ShowPromptMessage(message);
  }
  try {
    database.Open();
    // Checked and set up; without a kept connection it opens again at its first use, as always.
    if (!database.KeepConnection) database.Close();
    return true;
  } catch (const std::exception &error) {
    ShowPromptMessage(DatabaseStartMessage(error, dataDir, database.FilePath()));
    if (auto *file = dynamic_cast<const qz::db::EDatabaseFileError *>(&error)) {
      if (file->FileReason == qz::db::EDatabaseFileError::MissingTables) {
        DatabaseDir = DataFoldersOf(dataDir).DatabaseDir;
        DataRootDir = DataFoldersOf(dataDir).DataRootDir;
        splash.hide();
        offerRepair(database, *file, windows);
      }
    }
  }
  return false;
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

QString DatabaseStartMessage(const std::exception &error, const QString &dataDir,
                             const QString &databaseFile) {
  using qz::db::EDatabaseFileError;
  const QString ends = QStringLiteral("\r\n程序不能运行。");
  if (auto *file = dynamic_cast<const EDatabaseFileError *>(&error)) {
    switch (file->FileReason) {
      case EDatabaseFileError::ForeignFile:
        return QStringLiteral("数据目录中的数据库文件不是本系统的数据库：") + "\r\n" +
               file->FilePath + "\r\n" +
               QStringLiteral(
                   "本系统没有改动这个文件。请把数据库别名VeltrumLink指向本系统的数据"
                   "目录，或者把这个文件移到别的地方。") +
               ends;
      case EDatabaseFileError::MissingTables:
        return QStringLiteral("本系统的数据库文件已经损坏，缺少数据表：") +
               file->Tables.join(QStringLiteral("、")) + "\r\n" + file->FilePath + "\r\n" +
               (file->Tables.contains(QStringLiteral("SYS_USER_TABLE"))
                    ? QStringLiteral(
                          "本系统没有改动这个文件。没有用户数据表就不能登陆，也不能修复，"
                          "请用以前复制的数据目录恢复。")
                    : QStringLiteral(
                          "本系统没有改动这个文件。需要由系统管理员运行数据修复"
                          "（系统管理菜单下的“数据修复管理”），或者用以前复制的数据目录恢复。")) +
               ends;
      case EDatabaseFileError::NotADatabase:
        return QStringLiteral("数据库文件已经损坏，或者不是数据库文件：") + "\r\n" +
               file->FilePath + "\r\n" +
               QStringLiteral(
                   "本系统没有改动这个文件。请用以前复制的数据目录恢复，或者把这个文件"
                   "移到别的地方（再启动时本系统会建立一个新的空数据库）。") +
               ends;
    }
  }
  const QFileInfo folder(dataDir);
  if (dataDir.isEmpty() || !folder.isDir())
    return QStringLiteral("数据目录不存在：") + dataDir + "\r\n" +
           QStringLiteral("数据库别名VeltrumLink（在") + qz::paths::aliasFile() +
           QStringLiteral("中）必须指向一个存在的数据目录。") + ends;
  const QFileInfo file(databaseFile);
  if (!folder.isWritable() || (file.exists() && !file.isWritable()))
    return QStringLiteral("数据目录或数据库文件不能写入：") + "\r\n" + databaseFile + "\r\n" +
           QStringLiteral(
               "本系统要在数据目录里建立和修改数据库文件，请检查数据目录和数据库文件的"
               "权限。") +
           ends;
  int result = 0;
  if (auto *engine = dynamic_cast<const EDBEngineError *>(&error)) {
    for (const TDBError &entry : engine->Errors)
      if (entry.NativeError != 0) result = entry.NativeError;
  }
  if ((result & 0xFF) == 5 || (result & 0xFF) == 6)  // SQLITE_BUSY, SQLITE_LOCKED
    return QStringLiteral("数据库文件正在被其它程序使用：") + "\r\n" + databaseFile + "\r\n" +
           QStringLiteral("请关闭使用这个文件的程序后再启动本系统。") + ends;
  return QStringLiteral("数据库文件不能打开：") + "\r\n" + databaseFile + "\r\n" +
         (result != 0 ? qz::db::engineResultText(result)
                      : QStringLiteral("数据库打开过程发生错误")) +
         ends;
}

QString ArchivesWithoutAdministratorMessage() {
  return QStringLiteral("数据库中已经有档案资料，但是没有系统管理员，不能重新注册系统管理员。") +
         QStringLiteral("\r\n") +
         QStringLiteral(
             "用户数据可能已经损坏或丢失，请用以前复制的数据目录恢复数据后再启动本系统。") +
         QStringLiteral("\r\n程序不能运行。");
}

TStartUpWindows ProgramWindows() {
  return TStartUpWindows{CreateMainForm, CreateAboutForm, ShowLogonForm, ShowEnrolForm,
                         ShowRepairForm};
}

int RunProgram(const TStartUpOptions &options) {
  const TStartUpWindows &windows = options.Windows;
  std::unique_ptr<TDM> dataModule;
  std::unique_ptr<QWidget> mainForm, aboutForm;
  try {
    // A second start says so and ends before it shows anything or touches the data.
    const QString instanceName = QStringLiteral("QZ") + kApplicationTitle;
    if (!qz::SingleInstance::claimForProcess(instanceName)) {
      ShowPromptMessageFor(nullptr, QStringLiteral("程序已经运行"));
      qz::SingleInstance::activateRunning(instanceName);
      qz::app::terminate();
      return 0;
    }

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
    if (!prepareDatabase(*dataModule->MainDatabase, windows, *splash)) {
      qz::app::terminate();
      return 1;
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
        kDatabase,
        QStringLiteral("SELECT  Count(USE_ID) from SYS_USER_TABLE WHERE  SYS_USER ='是'"));
    // The enrolment makes whoever is at the keyboard the administrator: never over archives
    // that exist (their administrator was lost with a damaged user table).
    if (administrators <= 0 &&
        GetSqlNumber(kDatabase, QStringLiteral("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE")) >
            0) {
      ShowPromptMessage(ArchivesWithoutAdministratorMessage());
      qz::app::terminate();
      return 1;
    }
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
  // Before the first window: Qt's own dialogs speak Chinese too.
  qz::app::installChineseTranslations();
  return RunProgram();
}

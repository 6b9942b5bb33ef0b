// The main window's commands: the function windows with their rights, the maintenance
// commands, exit, help and About, and the shortcut pictures.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "library/QZFun.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Messages.h"
#include "shell/AboutFormUnit.h"
#include "shell/CompanyFormUnit.h"
#include "shell/DataRebuildFormUnit.h"
#include "shell/DatabaseBackup.h"
#include "shell/DeleteDataFormUnit.h"
#include "shell/MainFormUnit.h"
#include "shell/PasswordChangeFormUnit.h"
#include "shell/QZChildUnit.h"
#include "shell/QZMainUnit.h"
#include "shell/SetAutoIDFormUnit.h"
#include "shell/UserFormUnit.h"

namespace {

// How OpenFunctionWindow decides whether a user may open a window: Browse asks for the user's
// browse right in the archive group, Administrator looks at IsSystemAdmin, and Nothing lets
// everyone in.
enum class Check { Browse, Administrator, Nothing };

// One function window of the menu. The program name is the one its rights are kept under
// and the one its refusal names; the windows of the shell are made here, every other one by
// the factory installed under its form name (an installed factory comes first).
struct WindowCommand {
  // The key of the table: windows are looked up, recorded and registered under this name.
  QString FormName;
  Check Right;
  // A function and not a string, because the table is built once while some names, such as
  // DetailQueryTitle, are set at run time.
  QString (*ProgramName)();
  void (TMainForm::*Handler)(QObject *);
  // The archive browser locks the main menu and the tool bar while it is open.
  bool GetsMainBars;
  // Empty for a window that can be opened only after a factory has been installed for it.
  TFunctionWindowFactory Create;
};

const QString kArchiveGroup = QStringLiteral("档案管理");
const QString kSystemGroup = QStringLiteral("系统管理");
const QString kCloseOthers = QStringLiteral("请先关闭其它的窗口");

// A window of the shell, made with its creation handler run.
template <class Form>
TFunctionWindowFactory shellWindow() {
  // The preset is ignored, so the shell's own windows open the same way whatever the caller
  // passes.
  return
      [](QWidget *owner, const TWindowPreset &) -> QWidget * { return TForm::Create<Form>(owner); };
}

QString archiveTypes() { return QStringLiteral("档案类别资料录入编辑"); }
QString archives() { return QStringLiteral("档案资料录入编辑管理"); }
// Reads the title at each call, so the text N1Click has just composed is the one used for the
// right, the refusal and the caption.
QString detailQuery() { return DetailQueryTitle; }
QString documentQuery() { return QStringLiteral("档案电子文档查询管理"); }
QString detailDocumentQuery() { return FileQueryTitle; }
QString lendingQuery() { return QStringLiteral("档案借阅记录查询管理"); }
QString excelImport() { return QStringLiteral("EXCEL资料导入管理"); }
QString company() { return QStringLiteral("单位名称录入编辑"); }
QString users() { return QStringLiteral("人员管理"); }
QString passwordChange() { return QStringLiteral("用户口令修改"); }

// clang-format off
const QList<WindowCommand> &windowCommands() {
  // Built at the first call and not changed afterwards, which keeps the pointers given out by
  // findCommand valid. A new window needs a row here and a handler that opens it under the same
  // form name.
  static const QList<WindowCommand> commands = {
      {"ArchiveTypeForm", Check::Browse, archiveTypes, &TMainForm::MenuArchiveTypeClick, false,
       {}},
      {"ArchiveForm", Check::Browse, archives, &TMainForm::N13Click, true, {}},
      {"QueryArchiveDetailForm", Check::Browse, detailQuery, &TMainForm::N1Click, false, {}},
      {"ArchiveMasterFileQueryForm", Check::Browse, documentQuery, &TMainForm::N34Click, false, {}},
      {"ArchiveDetailFileQueryForm", Check::Browse, detailDocumentQuery, &TMainForm::N32Click, false,
       {}},
      {"QueryArchiveLendForm", Check::Browse, lendingQuery, &TMainForm::N24Click, false, {}},
      {"IntoArchiveForm", Check::Browse, excelImport, &TMainForm::EXCEL1Click, false, {}},
      {"CompanyForm", Check::Browse, company, &TMainForm::N16Click, false,
       shellWindow<TCompanyForm>()},
      {"UserForm", Check::Administrator, users, &TMainForm::USERMENUClick, false,
       shellWindow<TUserForm>()},
      {"PasswordChangeForm", Check::Nothing, passwordChange, &TMainForm::CHANGEPASSWORDMENUClick, false,
       shellWindow<TPasswordChangeForm>()},
  };
  return commands;
}
// clang-format on

const WindowCommand *findCommand(const QString &formName) {
  // Names are compared exactly, including case; an unknown name gives nullptr, which callers have
  // to test.
  for (const WindowCommand &command : windowCommands())
    if (command.FormName == formName) return &command;
  return nullptr;
}

QString captionOf(QObject *sender, const WindowCommand &command) {
  // A menu item gives its own text; with no sender, or one that is not an action, the program name
  // stands in.
  if (auto *item = qobject_cast<QAction *>(sender)) return item->text();
  return command.ProgramName();
}

}  // namespace

QStringList TMainForm::FunctionWindowNames() {
  QStringList names;
  for (const WindowCommand &command : windowCommands()) names << command.FormName;
  return names;
}

bool TMainForm::FunctionWindowAvailable(const QString &formName) {
  const WindowCommand *command = findCommand(formName);
  // True when either source of a factory exists; it says nothing about the user's rights, which
  // are checked when the window is opened.
  return command && (command->Create || InstalledFunctionWindow(formName));
}

// Opens the window or brings it forward, in four steps whose order matters: an open window is
// returned before any right is asked or factory run. The result is nullptr for an unknown name, a
// refused right, a missing factory or a window that could not be made or shown.
QWidget *TMainForm::OpenFunctionWindow(const QString &formName, QObject *sender,
                                       const TWindowPreset &preset, bool rightChecked) {
  const WindowCommand *command = findCommand(formName);
  if (!command) return nullptr;
  // 1. An open window comes to the front.
  if (QZMain->ActivateIfOpen(formName) == 1) {
    QWidget *window = FormVariable(formName);
    // The recorded window is preferred; the entry in QZMain's child list is the fallback when none
    // is recorded. The preset is not applied to a window that is already open.
    if (!window)
      if (const TChildForm *node = QZMain->ChildByName(formName)) window = node->Window;
    if (TQZChild *companion = TQZChild::ForForm(window)) companion->ShowChild(ChildFormTop);
    return window;
  }
  // 2. The right.
  if (!rightChecked) {
    // Reached only when the caller has not checked the right itself; rightChecked skips the whole
    // step, the administrator test included.
    bool allowed = true;
    switch (command->Right) {
      case Check::Browse:
        // The right is looked up under the program name, not the form name, so changing a name in
        // the functions above also changes which right is asked for.
        allowed = QZMain->HasBrowseRight(kArchiveGroup, command->ProgramName(), CurrentUserId);
        break;
      case Check::Administrator:
        allowed = IsSystemAdmin;
        break;
      case Check::Nothing:
        break;
    }
    if (!allowed) {
      ShowPromptMessageFor(nullptr, NoRightMessage(command->ProgramName()));
      return nullptr;
    }
  }
  // 3. The window, made by its factory.
  TFunctionWindowFactory create = InstalledFunctionWindow(formName);
  // The installed factory replaces the built-in one, so a shell window such as CompanyForm can be
  // exchanged without touching the table.
  if (!create) create = command->Create;
  if (!create) {
    ShowPromptMessageFor(nullptr, FunctionNotAvailableMessage(captionOf(sender, *command)));
    return nullptr;
  }
  QWidget *window = create(this, preset);
  if (!window) return nullptr;
  // Recorded before the window is shown, so code that runs during showing can already find it by
  // its form name.
  formVariables_.insert(formName, window);
  TQZChild *companion = TQZChild::ForForm(window);
  if (companion) companion->NotTopShow = true;
  if (command->GetsMainBars) GiveMainBars(window);
  // 4. Shown centred and registered; its entry under "打开的窗口" runs this command again.
  QWidget *handle = nullptr;
  // A window with a companion is shown through it and yields the companion's handle; one without
  // is shown directly and serves as its own handle.
  if (companion) {
    handle = companion->ShowChild(ChildFormTop);
  } else {
    window->show();
    handle = window;
  }
  // The handler is copied out of the table for the callback. Running it later calls, for example,
  // N13Click, which comes back to this method and ends at step 1 while the window is open.
  const auto handler = command->Handler;
  // A guarded pointer, because the callback may run long after this call: if the sender has been
  // destroyed, the handler receives nullptr, which captionOf accepts.
  QPointer<QObject> item(sender);
  QZMain->AddChild(
      formName, handle, [this, handler, item] { (this->*handler)(item.data()); },
      captionOf(sender, *command), companion);
  return handle ? window : nullptr;
}

void TMainForm::MenuArchiveTypeClick(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("ArchiveTypeForm"), sender);
}

void TMainForm::N13Click(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("ArchiveForm"), sender);
}

void TMainForm::N1Click(QObject *sender) {
  // The title has to be composed before the call, since opening uses it as the program name for
  // the right and the refusal.
  DetailQueryTitle = DetailKindName + QStringLiteral("查询管理");
  OpenFunctionWindow(QStringLiteral("QueryArchiveDetailForm"), sender);
}

void TMainForm::N34Click(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("ArchiveMasterFileQueryForm"), sender);
}

void TMainForm::N32Click(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("ArchiveDetailFileQueryForm"), sender);
}

void TMainForm::N24Click(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("QueryArchiveLendForm"), sender);
}

void TMainForm::EXCEL1Click(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("IntoArchiveForm"), sender);
}

void TMainForm::N16Click(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("CompanyForm"), sender);
}

void TMainForm::USERMENUClick(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("UserForm"), sender);
}

void TMainForm::CHANGEPASSWORDMENUClick(QObject *sender) {
  OpenFunctionWindow(QStringLiteral("PasswordChangeForm"), sender);
}

bool TMainForm::BackupDatabase() { return Backup->backupDatabase(); }

bool TMainForm::RestoreDatabase() { return Backup->restoreDatabase(); }

void TMainForm::N5Click(QObject *) {
  // Backup is a right that can be given to a user, kept in the system group; restoring, in
  // N22Click, is open to administrators only.
  if (QZMain->HasBrowseRight(kSystemGroup, QStringLiteral("数据备份管理"), CurrentUserId))
    BackupDatabase();
  else
    ShowPromptMessageFor(nullptr, NoRightMessage(QStringLiteral("数据备份管理")));
}

void TMainForm::N22Click(QObject *) {
  if (!IsSystemAdmin) {
    ShowPromptMessage(QStringLiteral("只有系统管理员才能有恢复数据库的权限"));
    return;
  }
  RestoreDatabase();
}

void TMainForm::N7Click(QObject *) {
  // Open windows are tested before the right, so a user without the right is first asked to close
  // them.
  if (anyChildWindowOpen()) {
    ShowPromptMessageFor(nullptr, kCloseOthers);
    return;
  }
  if (!QZMain->HasBrowseRight(kSystemGroup, QStringLiteral("过时数据删除"), CurrentUserId)) {
    ShowPromptMessageFor(nullptr, NoRightMessage(QStringLiteral("过时数据删除")));
    return;
  }
  // Owned by the application, shown modally and freed here.
  std::unique_ptr<TDeleteDataForm> form(TForm::Create<TDeleteDataForm>(nullptr));
  // Returns when the user has finished, after which the pointer above deletes the form.
  form->ShowModal();
}

void TMainForm::N26Click(QObject *) {
  if (anyChildWindowOpen()) {
    ShowPromptMessageFor(nullptr, kCloseOthers);
    return;
  }
  if (!IsSystemAdmin) {
    ShowPromptMessageFor(nullptr, NoRightMessage(QStringLiteral("数据修复")));
    return;
  }
  // The form lives on the stack although it has a parent: it is destroyed at the end of this
  // method, and its destructor takes it off the parent's list of children.
  TDataRebuildForm form(this);
  qz::execDialog(form);
}

void TMainForm::N28Click(QObject *) {
  if (!IsSystemAdmin) {
    ShowPromptMessage(QStringLiteral("只有系统管理员才能有设置修改编号方式的权限"));
    return;
  }
  if (anyChildWindowOpen()) {
    ShowPromptMessageFor(nullptr, kCloseOthers);
    return;
  }
  TSetAutoIDForm form(this);
  qz::execDialog(form);
}

// Goes through close(), so the window's close event is raised as it is for its close button.
void TMainForm::EXITMENUClick(QObject *) { close(); }

void TMainForm::F11Click(QObject *) {
  // A path that names a folder is refused like a missing file.
  if (HelpFileName.isEmpty() || !QFileInfo(HelpFileName).isFile()) {
    ShowPromptMessage(QStringLiteral("没有找到帮助文件"));
    return;
  }
  // Without a program that shows web pages the page cannot open: the user is told where it is.
  if (!qz::desktop::openTarget(HelpFileName))
    ShowPromptMessage(QStringLiteral("没有可以打开帮助文件的程序，帮助文件在：") + HelpFileName);
}

void TMainForm::N2Click(QObject *) {
  // An existing About window is reused; otherwise a temporary one is made for this call.
  if (AboutForm) {
    qz::execDialog(*AboutForm);
    return;
  }
  TAboutForm about;
  qz::execDialog(about);
}

void TMainForm::ClickItem(QAction *item) {
  // A missing or disabled item is passed over in silence, whereas ClickItemFromShortcut tells the
  // user why a disabled one does not respond.
  if (item && item->isEnabled()) item->trigger();
}

void TMainForm::ClickItemFromShortcut(QAction *item) {
  if (!item) return;
  // A picture stays clickable while its menu item is disabled, so the refusal has to be spoken
  // here.
  if (item->isEnabled())
    item->trigger();
  else
    ShowPromptMessage(QStringLiteral("请先关闭打开的其它窗口"));
}

// The pictures trigger the menu items instead of opening windows themselves, so disabling an item
// also blocks its picture.
void TMainForm::Image17DblClick(QObject *) { ClickItemFromShortcut(MenuArchiveType); }
void TMainForm::Image13DblClick(QObject *) { ClickItemFromShortcut(N13); }
void TMainForm::Image22DblClick(QObject *) { ClickItemFromShortcut(N1); }
void TMainForm::Image2DblClick(QObject *) { ClickItemFromShortcut(N34); }
void TMainForm::Image3DblClick(QObject *) { ClickItemFromShortcut(N32); }
void TMainForm::Image20DblClick(QObject *) { ClickItemFromShortcut(N24); }
void TMainForm::Image8DblClick(QObject *) { ClickItemFromShortcut(EXCEL1); }

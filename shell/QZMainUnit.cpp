/*
 * Tracks the windows opened from the main menu as heap nodes in children_, newest first, and
 * derives the main window's look from that list: panels and tool bars give way when a first child
 * becomes visible, and one menu item lists the open ones. AddChild creates a node; the posted
 * Show, Hide and Close messages then update it, found again by its window pointer, and are ignored
 * until Start has run. An event filter on the owner refuses its close while a registered window
 * still exists. The background picture's path and the rights look-up work apart from the list.
 */
#include "shell/QZMainUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>

#include "library/QZFun.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/OwnedComponents.h"
#include "platform/ui/SingleInstance.h"

namespace {

const QString kRegistryKey = QStringLiteral("SOFTWARE/ZADEZERIRI");

// Compares the exact class for QFrame, since labels and scroll areas derive from it as well and
// must not be shown or hidden as panels.
bool isPanel(const QObject *object) {
  return object->metaObject() == &QFrame::staticMetaObject || object->inherits("TPanel") ||
         object->inherits("TQZPanel");
}

bool isToolBar(const QObject *object) {
  return qobject_cast<const QToolBar *>(object) || object->inherits("TCoolBar");
}

// Opens the registry key, making the file that holds it when it is missing.
bool openRegistryKey() {
  if (!QDir().mkpath(QFileInfo(qz::paths::registryFile()).absolutePath())) return false;
  QSettings settings(qz::paths::registryFile(), QSettings::IniFormat);
  settings.sync();
  return settings.status() == QSettings::NoError && settings.isWritable();
}

void showRegistryError() {
  ShowPromptMessageFor(nullptr, QStringLiteral("ZADEZERIRI键打开或建立错误"));
}

}  // namespace

TQZMain::TQZMain(QWidget *owner) : QObject(nullptr), owner_(owner) {
  // The check runs before setParent: ForForm searches the owner's direct children, so an object
  // already parented would find itself and throw.
  if (owner && ForForm(owner)) throw EInvalidOperation(QStringLiteral("TQZMain"));
  setParent(owner);
  if (owner) owner->installEventFilter(this);
  IsHidePanel = true;
}

TQZMain::~TQZMain() {
  qDeleteAll(children_);
  children_.clear();
}

TQZMain *TQZMain::ForForm(QWidget *form) {
  if (!form) return nullptr;
  return form->findChild<TQZMain *>(QString(), Qt::FindDirectChildrenOnly);
}

TQZMain *TQZMain::MainFramework() { return ForForm(qz::app::mainForm()); }

void TQZMain::PostFormMessage(TQZFormMessage message, QWidget *handle) {
  TQZMain *framework = MainFramework();
  if (!framework) return;
  QPointer<TQZMain> target(framework);
  // The window may be freed before the queued call runs, so the handler uses the pointer only as a
  // key to compare, never to reach the window.
  QMetaObject::invokeMethod(
      framework,
      [target, message, handle] {
        if (target) target->HandleFormMessage(message, handle);
      },
      Qt::QueuedConnection);
}

void TQZMain::Start() {
  started_ = true;
  SingleInstanceCheck(QGuiApplication::applicationDisplayName());
}

bool TQZMain::SingleInstanceCheck(const QString &title) {
  const QString name = QStringLiteral("QZ") + title;
  // The program's start claimed the name before it touched anything; this instance holds it.
  if (qz::SingleInstance::processHolds(name)) return true;
  if (!instance_) {
    instance_ = new qz::SingleInstance(this);
    connect(instance_, &qz::SingleInstance::activationRequested, this,
            &TQZMain::BringMainFormToFront);
  }
  if (instance_->claim(name)) return true;
  ShowPromptMessageFor(nullptr, QStringLiteral("程序已经运行"));
  qz::SingleInstance::activateRunning(name);
  qz::app::terminate();
  return false;
}

void TQZMain::BringMainFormToFront() {
  if (!owner_) return;
  if (owner_->isMinimized()) {
    owner_->showNormal();
  } else {
    owner_->raise();
  }
  owner_->activateWindow();
}

void TQZMain::HandleFormMessage(TQZFormMessage message, QWidget *handle) {
  if (!started_) return;
  TChildForm *node = ChildByHandle(handle);
  if (!node) return;
  switch (message) {
    case TQZFormMessage::Hide:
      // Cleared before the test below, as the node itself is still in the list. With two visible
      // children, hiding the first leaves the tool bars alone and hiding the second brings them
      // back.
      node->Visible = false;
      if (!AnyChildVisible()) ShowToolBars();
      break;
    case TQZFormMessage::Show:
      // Tested before the node is marked visible: otherwise it would count itself, and the panels
      // and bars would not be hidden for the first child shown.
      if (!AnyChildVisible()) {
        HidePanels();
        HideToolBars();
      }
      node->Visible = true;
      break;
    case TQZFormMessage::Close:
      node->Visible = false;
      if (!AnyChildVisible()) ShowToolBars();
      // The node is freed here, so nothing after this may touch it. Its menu entry goes too, which
      // lets the next call find the menu empty.
      RemoveChild(node);
      HideEmptyOpenWindowsItem();
      break;
  }
}

int TQZMain::ActivateIfOpen(const QString &formName) {
  TChildForm *node = ChildByName(formName);
  if (!node) return 0;
  QWidget *window = node->Window.data();
  // The tracked pointer is null once the window was freed; a top-level window of the matching
  // class is then taken, "TArchiveForm" for the form name "ArchiveForm".
  if (!window) {
    const QByteArray className = ("T" + formName).toUtf8();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->metaObject()->className() == className) window = w;
  }
  if (window) {
    // The system command "restore": a minimised or maximised window returns to normal.
    if (window->isMinimized() || window->isMaximized()) window->showNormal();
    window->raise();
    window->activateWindow();
    return 1;
  }
  // The window vanished without its close message.
  RemoveChild(node);
  HideEmptyOpenWindowsItem();
  return 0;
}

void TQZMain::AddChild(const QString &formName, QWidget *handle,
                       const std::function<void()> &onClick, const QString &menuCaption) {
  // A window that failed to show has no handle and has already posted its close message.
  if (!handle) return;
  HidePanels();
  HideToolBars();
  auto *node = new TChildForm;
  node->WindowHandle = handle;
  node->Window = handle;
  node->FormName = formName;
  node->Visible = true;
  children_.prepend(node);
  if (MainMenu) {
    QMenu *menu = OpenWindowsMenu(true);
    // The node stays registered even when MainMenuIndex names no item; it just has no menu entry,
    // and RemoveChild accepts a null MenuItem.
    if (!menu) return;
    QAction *item = OpenWindowsItem();
    item->setText(QStringLiteral("打开的窗口"));
    item->setVisible(true);
    // The menu owns the entry and the node holds a guarded pointer to it, so either may go first
    // without a second delete.
    auto *entry = new QAction(menuCaption, menu);
    if (onClick) connect(entry, &QAction::triggered, this, [onClick] { onClick(); });
    menu->addAction(entry);
    node->MenuItem = entry;
  }
}

void TQZMain::AddChild(const QString &formName, QWidget *handle,
                       const std::function<void()> &onClick, const QString &menuCaption,
                       TQZChild *) {
  AddChild(formName, handle, onClick, menuCaption);
}

QAction *TQZMain::OpenWindowsItem() const {
  if (!MainMenu) return nullptr;
  const QList<QAction *> items = MainMenu->actions();
  // With the default index 3 the bar needs at least four actions. Hidden ones count too, so the
  // item is still found after HideEmptyOpenWindowsItem has hidden it.
  if (MainMenuIndex < 0 || MainMenuIndex >= items.size()) return nullptr;
  return items[MainMenuIndex];
}

QMenu *TQZMain::OpenWindowsMenu(bool create) const {
  QAction *item = OpenWindowsItem();
  if (!item) return nullptr;
  if (!item->menu() && create) item->setMenu(new QMenu(MainMenu));
  return item->menu();
}

void TQZMain::RemoveChild(TChildForm *node) {
  children_.removeOne(node);
  // Deleting the action also takes it out of its menu; for an entry already gone the pointer is
  // null and delete does nothing.
  delete node->MenuItem.data();
  delete node;
}

void TQZMain::HideEmptyOpenWindowsItem() {
  QAction *item = OpenWindowsItem();
  if (!item) return;
  QMenu *menu = OpenWindowsMenu(false);
  if (menu && !menu->actions().isEmpty()) return;
  item->setText(QString());
  item->setVisible(false);
}

bool TQZMain::eventFilter(QObject *watched, QEvent *event) {
  if (watched == owner_ && event->type() == QEvent::Close) {
    if (!MainFormClose()) {
      // The filter swallows the event, so the window's own close handler does not run; ignore() is
      // what tells Qt that the close was refused.
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool TQZMain::MainFormClose() {
  // Any registered window that still exists keeps the main window open, not only the newest.
  for (const TChildForm *node : children_) {
    // Tests the guarded pointer and not Visible: a minimised or hidden child still blocks the
    // close, a window freed without its Close message does not.
    if (node->Window) {
      ShowPromptMessageFor(nullptr, QStringLiteral("请先关闭打开的全部子程序后,才能退出系统"));
      HidePanels();
      return false;
    }
  }
  return true;
}

// Matches the raw key and not the guarded pointer, so a Close message handled after the window was
// freed still finds its node.
TChildForm *TQZMain::ChildByHandle(QWidget *handle) const {
  for (TChildForm *node : children_)
    if (node->WindowHandle == handle) return node;
  return nullptr;
}

TChildForm *TQZMain::ChildByName(const QString &formName) const {
  for (TChildForm *node : children_)
    if (node->FormName == formName) return node;
  return nullptr;
}

bool TQZMain::AnyChildVisible() const {
  for (const TChildForm *node : children_)
    if (node->Visible) return true;
  return false;
}

QList<const TChildForm *> TQZMain::Children() const {
  QList<const TChildForm *> out;
  for (const TChildForm *node : children_) out.append(node);
  return out;
}

void TQZMain::ShowPanels() {
  if (!IsHidePanel) return;
  for (QWidget *w : qz::ownedComponents<QWidget>(owner_))
    if (isPanel(w)) w->show();
}

void TQZMain::HidePanels() {
  if (!IsHidePanel) return;
  for (QWidget *w : qz::ownedComponents<QWidget>(owner_))
    if (isPanel(w)) w->hide();
}

void TQZMain::ShowToolBars() {
  if (!HideToolBar) return;
  for (QWidget *w : qz::ownedComponents<QWidget>(owner_))
    if (isToolBar(w)) w->show();
}

void TQZMain::HideToolBars() {
  if (!HideToolBar) return;
  for (QWidget *w : qz::ownedComponents<QWidget>(owner_))
    if (isToolBar(w) || w->objectName() == QLatin1String("MainPanel")) w->hide();
}

QString TQZMain::ChooseBackgroundImage() {
  if (ImageFile.isEmpty()) return {};
  // Checked before the dialog opens, so that the user is not asked to pick a file whose path could
  // not be stored.
  if (!openRegistryKey()) {
    showRegistryError();
    return {};
  }
  QFileDialog dialog(owner_);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QStringLiteral("BMP,JPG,JPEG (*.Bmp *.jpg *.Jpeg)"));
  if (qz::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString file = dialog.selectedFiles().first();
  if (!QFileInfo(file).isFile()) {
    ShowPromptMessageFor(nullptr, QStringLiteral("图像文件不存在"));
    return {};
  }
  QSettings settings(qz::paths::registryFile(), QSettings::IniFormat);
  settings.setValue(kRegistryKey + "/" + ImageFile, file);
  settings.sync();
  return file;
}

void TQZMain::ClearBackgroundImage() {
  if (ImageFile.isEmpty()) return;
  if (!openRegistryKey()) {
    showRegistryError();
    return;
  }
  QSettings settings(qz::paths::registryFile(), QSettings::IniFormat);
  settings.remove(kRegistryKey + "/" + ImageFile);
  settings.sync();
}

QString TQZMain::ReadBackgroundImage() {
  if (ImageFile.isEmpty()) return {};
  if (!openRegistryKey()) {
    showRegistryError();
    return {};
  }
  QSettings settings(qz::paths::registryFile(), QSettings::IniFormat);
  const QString file = settings.value(kRegistryKey + "/" + ImageFile).toString();
  // A stored path whose file has since disappeared reads as empty; the stored value itself stays.
  return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

namespace {

// An id read from the program's own tables, as the number it must be in an SQL text.
bool readId(const QString &text, qint64 &id) {
  // Blank text counts as not found and leaves id alone, while the text "0" is accepted as an id.
  if (text.trimmed().isEmpty()) return false;
  id = qint64(MoneyTextToFloat(text));
  return true;
}

}  // namespace

// Resolves the names step by step: the group name to COMPOSE_ID, the program name within that
// group to PROGRAM_ID, then both ids and the user to the rights row. The group id in the second
// query keeps equal program names of different groups apart.
bool qz::rights::lookUp(const QString &databaseName, const QString &groupName,
                        const QString &programName, const QString &userId, TRightData &rights,
                        const std::function<void(const QString &)> &prompt) {
  rights = TRightData{};
  qint64 groupId = 0;
  if (!readId(GetSqlValue(databaseName,
                          "SELECT COMPOSE_ID FROM  SYS_COMPOSE_TABLE WHERE COMPOSE_NAME =" +
                              QuotedStr(groupName)),
              groupId)) {
    prompt(groupName + QStringLiteral("程序组找不到"));
    return false;
  }
  qint64 programId = 0;
  if (!readId(
          GetSqlValue(databaseName,
                      "SELECT PROGRAM_ID FROM  SYS_PROGRAM_TABLE WHERE PROGRAM_NAME =" +
                          QuotedStr(programName) + " and COMPOSE_ID =" + QString::number(groupId)),
          programId)) {
    prompt(groupName + QStringLiteral("程序找不到"));
    return false;
  }
  std::unique_ptr<TQuery> query = OpenSqlQuery(
      databaseName, "SELECT * FROM  SYS_RIGHT_TABLE WHERE COMPOSE_ID =" + QString::number(groupId) +
                        " and PROGRAM_ID =" + QString::number(programId) +
                        " and USE_ID =" + QuotedStr(userId));
  // No row for the user is not a failure: every right stays false and the result is still true,
  // since false is kept for a missing group or program.
  if (!query->IsEmpty()) {
    auto has = [&](const char *column) {
      TField *field = query->FindField(QString::fromLatin1(column));
      // A right is granted only by the exact text "是"; a missing column or another text leaves it
      // false.
      return field && field->AsString() == QStringLiteral("是");
    };
    rights.Add = has("ADD_RIGHT");
    rights.Edit = has("EDIT_RIGHT");
    rights.Delete = has("DELETE_RIGHT");
    rights.Browse = has("BROWSE_RIGHT");
    rights.Print = has("PRINT_RIGHT");
    rights.Verify = has("VERIFY_RIGHT");
    rights.Currency = has("CURRENCY_RIGHT");
  }
  query->Close();
  return true;
}

bool TQZMain::HasBrowseRight(const QString &groupName, const QString &programName,
                             const QString &userId) {
  TRightData rights;
  qz::rights::lookUp(DataBaseName, groupName, programName, userId, rights,
                     [](const QString &text) { ShowPromptMessageFor(nullptr, text); });
  // The result of lookUp needs no check, as Browse is false whenever the group or program is
  // missing.
  return rights.Browse;
}

void TQZMain::GetUserRights(const QString &groupName, const QString &programName,
                            TRightData &rights, const QString &userId) {
  qz::rights::lookUp(DataBaseName, groupName, programName, userId, rights,
                     [](const QString &text) { ShowPromptMessage(text); });
}

#pragma once
// The main window's framework: the host of the function windows that the main menu opens.
// It keeps the list of open child windows and the "打开的窗口" menu, receives the show, hide
// and close messages the children post, refuses to close the main window while a child is
// open, keeps the program to one running instance, answers the rights questions of the menu
// and keeps the path of the main window's background picture.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

class TQZChild;

namespace qz {
class SingleInstance;
}

// The seven rights of a user on one window, in the order of the right columns.
struct TRightData {
  bool Add = false;
  bool Edit = false;
  bool Delete = false;
  bool Browse = false;
  bool Print = false;
  bool Verify = false;
  bool Currency = false;
};

// One open child window, newest first in the list.
struct TChildForm {
  QWidget *WindowHandle = nullptr;  // the key the window messages carry; compared, never used
  QPointer<QWidget> Window;         // the window itself; null once it was freed
  bool Visible = true;              // shown, not minimised
  QString FormName;                 // e.g. "ArchiveForm"; the window's class is "T" + this name
  QPointer<QAction> MenuItem;       // its entry under "打开的窗口"
};

// The three messages a child window posts to the main window.
enum class TQZFormMessage { Show, Hide, Close };

class TQZMain : public QObject {
  Q_OBJECT

 public:
  // A second framework on the same window fails with EInvalidOperation "TQZMain".
  explicit TQZMain(QWidget *owner);
  ~TQZMain() override;

  QString DataBaseName;
  QPointer<QMenuBar> MainMenu;
  int MainMenuIndex = 3;  // the top-level item used as "打开的窗口"
  bool IsHidePanel = true;
  bool HideToolBar = false;
  QString ImageFile;  // the registry value that holds the background picture's path

  QWidget *MainForm() const { return owner_; }

  // Called once by the main window's creation: from now on the window messages are handled,
  // and a second instance of the program shows "程序已经运行", brings the running one to the
  // front and ends.
  void Start();
  // True when this is the only running instance under `title`; otherwise tells the user,
  // asks the running instance to come to the front and terminates this one.
  bool SingleInstanceCheck(const QString &title);

  // 1 when a child window of that form name is open and was brought to the front, else 0.
  int ActivateIfOpen(const QString &formName);
  // Registers a shown child window under its form name, with an entry under "打开的窗口"
  // that runs `onClick` (the menu command that opened it).
  void AddChild(const QString &formName, QWidget *handle, const std::function<void()> &onClick,
                const QString &menuCaption);
  void AddChild(const QString &formName, QWidget *handle, const std::function<void()> &onClick,
                const QString &menuCaption, TQZChild *companion);

  // Rights look-ups through SYS_COMPOSE_TABLE, SYS_PROGRAM_TABLE and SYS_RIGHT_TABLE.
  bool HasBrowseRight(const QString &groupName, const QString &programName, const QString &userId);
  void GetUserRights(const QString &groupName, const QString &programName, TRightData &rights,
                     const QString &userId);

  // The background picture's path, kept under the registry value ImageFile.
  QString ChooseBackgroundImage();
  void ClearBackgroundImage();
  QString ReadBackgroundImage();

  void ShowPanels();
  void HidePanels();
  void ShowToolBars();
  void HideToolBars();

  TChildForm *ChildByHandle(QWidget *handle) const;
  TChildForm *ChildByName(const QString &formName) const;
  bool AnyChildVisible() const;
  // The open children, newest first.
  QList<const TChildForm *> Children() const;
  // The menu item used as "打开的窗口", or nullptr.
  QAction *OpenWindowsItem() const;

  // The window messages, as the main window handles them (in the order they were posted).
  void HandleFormMessage(TQZFormMessage message, QWidget *handle);

  // The framework of a window, or nullptr.
  static TQZMain *ForForm(QWidget *form);
  // The framework of the application's main window, or nullptr.
  static TQZMain *MainFramework();
  // Posts a window message to the main window's framework: it is handled after the current
  // event, in posting order. Nothing happens without a main window.
  static void PostFormMessage(TQZFormMessage message, QWidget *handle);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The main window's close: refused while a child window is open.
  bool MainFormClose();
  void BringMainFormToFront();
  void RemoveChild(TChildForm *node);
  void HideEmptyOpenWindowsItem();
  QMenu *OpenWindowsMenu(bool create) const;

  QPointer<QWidget> owner_;
  QList<TChildForm *> children_;
  bool started_ = false;
  qz::SingleInstance *instance_ = nullptr;
};

namespace qz::rights {

// The rights of `userId` on a program of a group. `prompt` shows the "not found" messages;
// false when the group or the program is missing (then every right is false).
bool lookUp(const QString &databaseName, const QString &groupName, const QString &programName,
            const QString &userId, TRightData &rights,
            const std::function<void(const QString &)> &prompt);

}  // namespace qz::rights

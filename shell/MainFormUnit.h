#pragma once
// The application's main window: the menu, the tool bar, the panel of picture shortcuts and the
// status bar over the whole screen. Its creation prepares the session (date formats, the
// database connection, the data and installation folders, the clean-up of stray table files,
// the child-window framework, captions, titles, reminder settings, picture and colour); its
// first show offers the automatic backup and the date and overdue-lending reminders. Every
// function of the program is opened from its menu, tool bar or shortcuts, each under the user's
// right.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class DatabaseBackup;
class TQZMain;

// What the start-up reminders hand to the window they open: the archive browser lists the
// archives matching `PresetCondition` and shows `PresetConditionCaption` as its condition;
// the lending query lists the loans matching `PresetCondition`.
struct TWindowPreset {
  bool UsePresetCondition = false;
  QString PresetCondition;
  QString PresetConditionCaption;
};

// Makes a function window owned by `owner` (the main window), with the reminder's preset
// applied when `preset.UsePresetCondition` is set. The window carries its companion TQZChild
// and frees itself when closed.
using TFunctionWindowFactory =
    std::function<QWidget *(QWidget *owner, const TWindowPreset &preset)>;

// The function windows of the folders after the shell (categories, archives, queries, import)
// are made by factories that the program installs under their form names at its start; the
// menu command of a form name without a factory says that the function is not available yet.
void InstallFunctionWindow(const QString &formName, TFunctionWindowFactory factory);
TFunctionWindowFactory InstalledFunctionWindow(const QString &formName);

// The data directory, the installation folder (its parent) and the DataFile folder in it,
// from the path of the database alias; a trailing separator changes nothing.
struct TDataFolders {
  QString DatabaseDir;
  QString DataRootDir;
  QString DataFileDir;
};
TDataFolders DataFoldersOf(const QString &aliasPath);

// What a command says when its window has not been installed yet.
QString FunctionNotAvailableMessage(const QString &caption);
// The refusal of a command whose right is missing.
QString NoRightMessage(const QString &programName);

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget *owner = nullptr);
  ~TMainForm() override;

  // The layout's components.
  QMenuBar *MainMenu;
  QMenu *ArchiveMenu;
  QMenu *SystemMenu;
  QMenu *HelpMenu;
  QAction *OpenWindowsItem;  // " ": the framework's "打开的窗口"
  QAction *MenuArchiveType;
  QAction *N13;
  QAction *N1;
  QAction *N34;
  QAction *N32;
  QAction *N24;
  QAction *EXCEL1;
  QAction *N16;
  QAction *USERMENU;
  QAction *CHANGEPASSWORDMENU;
  QAction *N5;
  QAction *N22;
  QAction *N7;
  QAction *N26;
  QAction *N10;
  QAction *N6;
  QAction *N11;
  QAction *N28;
  QAction *EXITMENU;
  QAction *F11;
  QAction *N2;

  QStatusBar *QZStatusBar;
  QLabel *StatusPanel0;
  QLabel *StatusPanel1;
  QFrame *Panel1;
  QLabel *Image1;
  QToolBar *ToolBar1;
  QAction *ToolButton2;
  QAction *ToolButton5;
  QAction *ToolButton1;
  QAction *ToolButton3;
  QAction *ToolButton4;
  QWidget *Panel2;
  QWidget *PanelMain;
  QWidget *PanelShow;
  QWidget *PanelArchives;
  QLabel *Image17;
  QLabel *Image13;
  QLabel *Image22;
  QLabel *Image2;
  QLabel *Image3;
  QLabel *Image20;
  QLabel *Image8;
  QLabel *Label43;               // under Image22
  QLabel *Label2;                // under Image3
  QLabel *TitleLabel = nullptr;  // the caption over the shortcuts

  TQZMain *QZMain;
  // The backup, restore and packing components of the layout.
  DatabaseBackup *Backup;

  // The event handlers.
  void FormCreate();
  void FormShow();
  void FormActivate();
  void ApplicationEventsException(QObject *sender, const std::exception &error);
  void LayoutShortcutPanel();

  // The start-up steps of FormShow, each on its own.
  void OfferStartupBackup();
  void ShowDateReminder();
  void ShowOverdueLendingReminder();

  // The commands of the menu, the tool bar and the shortcuts; the sender is the menu item.
  void MenuArchiveTypeClick(QObject *sender);
  void N13Click(QObject *sender);
  void N1Click(QObject *sender);
  void N34Click(QObject *sender);
  void N32Click(QObject *sender);
  void N24Click(QObject *sender);
  void EXCEL1Click(QObject *sender);
  void N16Click(QObject *sender);
  void USERMENUClick(QObject *sender);
  void CHANGEPASSWORDMENUClick(QObject *sender);
  void N5Click(QObject *sender);
  void N22Click(QObject *sender);
  void N7Click(QObject *sender);
  void N26Click(QObject *sender);
  void N28Click(QObject *sender);
  void N10Click(QObject *sender);
  void N6Click(QObject *sender);
  void N11Click(QObject *sender);
  void EXITMENUClick(QObject *sender);
  void F11Click(QObject *sender);
  void N2Click(QObject *sender);
  void Image17DblClick(QObject *sender);
  void Image13DblClick(QObject *sender);
  void Image22DblClick(QObject *sender);
  void Image2DblClick(QObject *sender);
  void Image3DblClick(QObject *sender);
  void Image20DblClick(QObject *sender);
  void Image8DblClick(QObject *sender);

  // "数据备份管理" and "数据恢复管理"; both refuse while a function window is open.
  bool BackupDatabase();
  bool RestoreDatabase();

  // Opens the function window of a form name as its menu command does: to the front when it
  // is open, else (the right checked unless `rightChecked`) made, shown centred and
  // registered under the caption of `sender`. The window, or nullptr when none was opened.
  QWidget *OpenFunctionWindow(const QString &formName, QObject *sender,
                              const TWindowPreset &preset = {}, bool rightChecked = false);
  // The window last opened under a form name, while it lives.
  QWidget *FormVariable(const QString &formName) const;
  // The form names of the menu's function windows, in the order of the menu.
  static QStringList FunctionWindowNames();
  // Whether the window of a form name can be made: a window of the shell, or one installed.
  static bool FunctionWindowAvailable(const QString &formName);

  // The presets the reminders open their windows with.
  static TWindowPreset DateReminderPreset(const QString &fieldName, const QString &fieldCaption,
                                          const QDate &today, int days);
  static TWindowPreset OverdueLendingPreset(const QString &todayText);

  // The fixed text of the status bar's first panel.
  static QString MakerLine();

 protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void BuildMenu();
  void BuildPanels();
  void BuildShortcuts();
  // Clicks a menu item as a tool button does: nothing while it is disabled.
  static void ClickItem(QAction *item);
  // Clicks a menu item as a shortcut picture does: the prompt while it is disabled.
  static void ClickItemFromShortcut(QAction *item);
  // The caption: the organisation's name followed by "档案管理系统".
  void SetCaption();
  void SetCommandsEnabled(bool enabled);
  // A window that locks the main menu while it is open gets the menu and the tool bar.
  void GiveMainBars(QWidget *window);
  void LoadBackgroundImage(const QString &file);
  void SetMainColor(int color);

  QHash<QString, QPointer<QWidget>> formVariables_;
  bool created_ = false;
};

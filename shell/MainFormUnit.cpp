// The main window's layout, its creation and first show with the start-up reminders, and the
// hidden commands for the input method, the colour and the background picture. The menu
// commands are in MainFormCommands.cpp.
#include "shell/MainFormUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "library/DataFileStore.h"
#include "library/ImesFormUnit.h"
#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "library/QZSettingFun.h"
#include "library/SelectReportFormUnit.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormats.h"
#include "platform/core/Rounding.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Tag.h"
#include "shell/ApplicationErrors.h"
#include "shell/DMUnit.h"
#include "shell/DatabaseBackup.h"
#include "shell/MainFormPictures.h"
#include "shell/QZBaseFormUnit.h"
#include "shell/QZMainUnit.h"

using qz::pictures::Picture;

// Q_INIT_RESOURCE declares a function of its own and does not work inside a namespace, so this
// wrapper stands at global scope, ahead of the unnamed namespace that calls it.
static void initHelpResource() { Q_INIT_RESOURCE(help); }

namespace {

const QString kDatabase = QString::fromLatin1(qz::db::MainDatabaseName);
const QString kTitleSuffix = QStringLiteral("档案管理系统");
const QString kChineseDate = QStringLiteral("YYYY'年'MM'月'DD'日");
// The main window's colour while none is stored.
constexpr TColor kDefaultMainColor = 0x00F0E4D8;

// The picture shortcuts: a picture above its caption, opened by a double-click.
class ShortcutPicture : public QLabel {
 public:
  // The fixed size leaves a margin of 8 at the sides and 4 above and below the 80-pixel picture.
  // BuildShortcuts reads width() and height() straight after construction, before a layout or a
  // show could have set them.
  ShortcutPicture(Picture picture, QWidget *parent) : QLabel(parent) {
    setPixmap(qz::pictures::paint(picture, 80));
    setFixedSize(96, 88);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
  }
  // May stay empty, in which case a double-click does nothing. A plain callback serves instead of
  // a signal, so the class needs no meta-object code.
  std::function<void()> OnDblClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick();
  }
};

QLabel *shortcutCaption(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  // The width is 10 less than the 180 of a cell in BuildShortcuts, so captions side by side do not
  // touch; longer text wraps.
  label->setFixedWidth(170);
  QFont font = label->font();
  font.setPointSize(11);
  label->setFont(font);
  QPalette palette = label->palette();
  // QLabel draws its text in the WindowText role. The palette is copied, changed and set again,
  // because palette() gives read access only.
  palette.setColor(QPalette::WindowText, QColor(32, 56, 100));
  label->setPalette(palette);
  return label;
}

// A heading over a row of shortcuts, with a rule to the right edge.
void sectionHeading(const QString &text, int top, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSize(12);
  font.setBold(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(47, 111, 196));
  label->setPalette(palette);
  // The label must take its final size here, after the font is set, as the rule's start and height
  // are worked out from it.
  label->adjustSize();
  label->move(40, top);
  auto *rule = new QFrame(parent);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  // The rule starts 12 after the text and ends 40 before the right edge. In a parent 800 wide, a
  // text 150 wide gives a rule from 202 to 760. The parent needs its final width before this is
  // called.
  const int left = 40 + label->width() + 12;
  rule->setGeometry(left, top + label->height() / 2, parent->width() - 40 - left, 2);
}

QAction *addItem(QMenu *menu, const char *name, const QString &caption) {
  // The separator goes before an item instead of after it, so a menu neither starts nor ends with
  // one.
  if (!menu->actions().isEmpty()) menu->addSeparator();
  QAction *item = menu->addAction(caption);
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

TDatabase *mainDatabase() {
  // The data module is preferred; the lookup by name covers the case where it or its database does
  // not exist yet. The caller has to check the result for null.
  if (DM && DM->MainDatabase) return DM->MainDatabase;
  return TDatabase::FindDatabase(kDatabase);
}

// The reminder's column as the catalogue names it: one of the master date columns, or ''.
// The setting is text anyone with the archive browser's settings can store, and it is written
// into SQL as a column name.
QString masterDateColumn(const QString &name) {
  // The result is built here and is not the text passed in, so nothing but DATE_FIELD1 to
  // DATE_FIELD4 can come out. " date_field2 " gives DATE_FIELD2, while DATE_FIELD5 gives ''.
  const QString wanted = name.trimmed().toUpper();
  for (int i = 1; i <= 4; ++i) {
    const QString column = QStringLiteral("DATE_FIELD%1").arg(i);
    if (wanted == column) return column;
  }
  return {};
}

// Counts arrive as floating-point numbers. Going through qint64 prints 1234567 in full, where the
// default format for a double would switch to an exponent.
QString countText(double count) { return QString::number(qint64(count)); }

// The program's help page, kept in the installation folder so that the desktop can open it.
QString installHelpFile() {
  // Unpacks the page from the program's resources and returns its path, or '' when a step fails.
  // FormCreate then leaves the help file name empty and carries on.
  initHelpResource();
  QFile source(QStringLiteral(":/rerizaraz/help/rerizaraz-help.html"));
  if (!source.open(QIODevice::ReadOnly)) return {};
  const QByteArray page = source.readAll();
  const QString folder = QDir(qz::paths::installDir()).filePath(QStringLiteral("help"));
  const QString file = QDir(folder).filePath(QStringLiteral("rerizaraz-help.html"));
  QFile current(file);
  // The contents are compared, not the dates: an identical page is left alone, so an installation
  // folder without write access is no obstacle once the page is there.
  if (current.open(QIODevice::ReadOnly) && current.readAll() == page) return file;
  current.close();
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves
  // the earlier page intact. The reader above is closed first, since some systems refuse to
  // replace an open file.
  QSaveFile target(file);
  // The order counts: the folder must exist before the file can be opened in it, and the first
  // step that fails stops the rest.
  if (!QDir().mkpath(folder) || !target.open(QIODevice::WriteOnly) ||
      target.write(page) != page.size() || !target.commit())
    return {};
  return file;
}

QHash<QString, TFunctionWindowFactory> &installedWindows() {
  // The table is created on first use, so windows can be registered from static initialisers in
  // other files, whatever order those run in. It is returned by reference so that changes last;
  // there is no lock around it.
  static QHash<QString, TFunctionWindowFactory> windows;
  return windows;
}

}  // namespace

void InstallFunctionWindow(const QString &formName, TFunctionWindowFactory factory) {
  // A second factory for the same name replaces the first, and an empty one takes the entry out.
  if (factory)
    installedWindows().insert(formName, std::move(factory));
  else
    installedWindows().remove(formName);
}

TFunctionWindowFactory InstalledFunctionWindow(const QString &formName) {
  // An unknown name gives an empty function, which the caller must test before calling it. The
  // lookup adds no entry to the table.
  return installedWindows().value(formName);
}

TDataFolders DataFoldersOf(const QString &aliasPath) {
  // Without this check an empty path would be resolved to the current directory, and its parent
  // would be taken for the installation folder. The empty result keeps the folder names empty
  // instead.
  if (aliasPath.trimmed().isEmpty()) return {};
  // cleanPath drops trailing and doubled separators (the root keeps its one), so the parent
  // of "…/data/" is the folder above the data directory, never the data directory itself.
  TDataFolders folders;
  // A relative path is made absolute against the process's current directory. "/srv/app/data/"
  // becomes "/srv/app/data", and the next line takes "/srv/app" from it.
  folders.DatabaseDir = QDir::cleanPath(QDir(aliasPath).absolutePath());
  folders.DataRootDir = QFileInfo(folders.DatabaseDir).path();
  folders.DataFileDir = qz::datafiles::storeFolder(folders.DataRootDir);
  return folders;
}

QString FunctionNotAvailableMessage(const QString &caption) {
  return QStringLiteral("程序\"") + caption + QStringLiteral("\"还没有安装,暂时不能使用");
}

QString NoRightMessage(const QString &programName) {
  return QStringLiteral("您没有在程序\"") + programName + QStringLiteral("\"中的权限");
}

QString TMainForm::MakerLine() {
  return QStringLiteral("rerizaraz 软件工作室 制作    档案管理系统 版本 1.0");
}

TMainForm::TMainForm(QWidget *owner) : QMainWindow(owner) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(kTitleSuffix);
  // The order matters: BuildShortcuts places its widgets on the panel made by BuildPanels, QZMain
  // is given the menu bar from BuildMenu, and FormCreate writes to the menus, labels and status
  // panels of all three and calls QZMain.
  BuildMenu();
  BuildPanels();
  BuildShortcuts();

  QZMain = new TQZMain(this);
  QZMain->setObjectName(QStringLiteral("QZMain"));
  QZMain->HideToolBar = false;
  QZMain->IsHidePanel = false;
  QZMain->MainMenu = MainMenu;
  QZMain->MainMenuIndex = 3;
  QZMain->ImageFile = QStringLiteral("VIDerozura");

  // Created before the window can be shown or closed, as FormShow and closeEvent both use it
  // without a null check.
  Backup = new DatabaseBackup(this);
  Backup->setObjectName(QStringLiteral("Backup"));
  // No second command and no close while a backup or restore lets events through.
  connect(Backup, &DatabaseBackup::busyChanged, this,
          [this](bool busy) { SetCommandsEnabled(!busy); });

  FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildMenu() {
  // Builds the menus first and connects them at the end through one table, so a new command needs
  // both an item here and a row in that table. Object names match the member names, which lets
  // items be found by name.
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  setMenuBar(MainMenu);

  ArchiveMenu = MainMenu->addMenu(QStringLiteral("档案管理"));
  SystemMenu = MainMenu->addMenu(QStringLiteral("系统管理"));
  HelpMenu = MainMenu->addMenu(QStringLiteral("帮助[F1]"));
  // An action directly on the menu bar, without a menu below it; the blank is its initial caption.
  OpenWindowsItem = MainMenu->addAction(QStringLiteral(" "));
  OpenWindowsItem->setObjectName(QStringLiteral("OpenWindowsItem"));

  MenuArchiveType = addItem(ArchiveMenu, "MenuArchiveType", QStringLiteral("档案类别资料录入编辑"));
  N13 = addItem(ArchiveMenu, "N13", QStringLiteral("档案资料录入编辑管理"));
  qz::setTag(N13, 100);
  N1 = addItem(ArchiveMenu, "N1", QStringLiteral("档案明细资料查询管理"));
  N34 = addItem(ArchiveMenu, "N34", QStringLiteral("档案电子文档查询管理"));
  N32 = addItem(ArchiveMenu, "N32", QStringLiteral("档案明细电子文档查询"));
  N24 = addItem(ArchiveMenu, "N24", QStringLiteral("档案借阅记录查询管理"));
  EXCEL1 = addItem(ArchiveMenu, "EXCEL1", QStringLiteral("EXCEL资料导入管理"));
  N16 = addItem(ArchiveMenu, "N16", QStringLiteral("单位名称录入编辑"));

  USERMENU = addItem(SystemMenu, "USERMENU", QStringLiteral("用户管理"));
  CHANGEPASSWORDMENU = addItem(SystemMenu, "CHANGEPASSWORDMENU", QStringLiteral("用户口令修改"));
  N5 = addItem(SystemMenu, "N5", QStringLiteral("数据备份管理"));
  N22 = addItem(SystemMenu, "N22", QStringLiteral("数据恢复管理"));
  N7 = addItem(SystemMenu, "N7", QStringLiteral("过时数据删除"));
  N26 = addItem(SystemMenu, "N26", QStringLiteral("数据修复管理"));
  N10 = addItem(SystemMenu, "N10", QStringLiteral("设置输入法"));
  N6 = addItem(SystemMenu, "N6", QStringLiteral("改变主窗口图像"));
  N11 = addItem(SystemMenu, "N11", QStringLiteral("改变主窗口颜色"));
  // The three commands are still built and connected below, they just do not appear. QMenu folds
  // neighbouring separators into one by default, so the hidden items leave no gap.
  for (QAction *hidden : {N10, N6, N11}) hidden->setVisible(false);
  N28 = addItem(SystemMenu, "N28", QStringLiteral("编号方式设置修改"));
  qz::setTag(N28, 300);
  EXITMENU = addItem(SystemMenu, "EXITMENU", QStringLiteral("退出[T]"));
  EXITMENU->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));

  F11 = HelpMenu->addAction(QStringLiteral("帮助"));
  F11->setObjectName(QStringLiteral("F11"));
  F11->setShortcut(QKeySequence(Qt::Key_F1));
  N2 = HelpMenu->addAction(QStringLiteral("关于"));
  N2->setObjectName(QStringLiteral("N2"));

  // Each item runs its handler with itself as the sender.
  const QList<std::pair<QAction *, void (TMainForm::*)(QObject *)>> handlers = {
      {MenuArchiveType, &TMainForm::MenuArchiveTypeClick},
      {N13, &TMainForm::N13Click},
      {N1, &TMainForm::N1Click},
      {N34, &TMainForm::N34Click},
      {N32, &TMainForm::N32Click},
      {N24, &TMainForm::N24Click},
      {EXCEL1, &TMainForm::EXCEL1Click},
      {N16, &TMainForm::N16Click},
      {USERMENU, &TMainForm::USERMENUClick},
      {CHANGEPASSWORDMENU, &TMainForm::CHANGEPASSWORDMENUClick},
      {N5, &TMainForm::N5Click},
      {N22, &TMainForm::N22Click},
      {N7, &TMainForm::N7Click},
      {N26, &TMainForm::N26Click},
      {N10, &TMainForm::N10Click},
      {N6, &TMainForm::N6Click},
      {N11, &TMainForm::N11Click},
      {N28, &TMainForm::N28Click},
      {EXITMENU, &TMainForm::EXITMENUClick},
      {F11, &TMainForm::F11Click},
      {N2, &TMainForm::N2Click},
  };
  // Item and handler are captured by value, because the table is gone when this function returns
  // while the connections live on.
  for (const auto &[item, handler] : handlers)
    connect(item, &QAction::triggered, this, [this, item, handler] { (this->*handler)(item); });
}

void TMainForm::BuildPanels() {
  QZStatusBar = new QStatusBar(this);
  QZStatusBar->setObjectName(QStringLiteral("QZStatusBar"));
  QZStatusBar->setSizeGripEnabled(false);
  StatusPanel0 = new QLabel(QZStatusBar);
  StatusPanel1 = new QLabel(QZStatusBar);
  for (QLabel *panel : {StatusPanel0, StatusPanel1}) {
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
  }
  StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  // The first panel has no stretch and gets a fixed width in FormCreate; the second, with stretch
  // 1, takes the remaining width.
  QZStatusBar->addWidget(StatusPanel0);
  QZStatusBar->addWidget(StatusPanel1, 1);
  setStatusBar(QZStatusBar);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);
  // Needed for SetMainColor: a child widget does not otherwise fill its background with its own
  // palette colour.
  Panel1->setAutoFillBackground(true);
  // Resizes of this panel go through eventFilter, which fits the background picture to it; the
  // picture is not part of the layout.
  Panel1->installEventFilter(this);
  setCentralWidget(Panel1);

  // The background picture lies under everything else on the panel.
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The picture is stretched to the label's size, so its proportions follow the panel and not the
  // file.
  Image1->setScaledContents(true);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->hide();

  auto *layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);

  ToolBar1 = new QToolBar(Panel1);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(28, 28));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar1->setStyleSheet(
      QStringLiteral("QToolBar { background: transparent; border: none; spacing: 2px; }"
                     "QToolButton { min-width: 62px; padding: 2px; }"));
  auto addButton = [this](const char *name, Picture picture, const QString &caption,
                          const QString &hint) {
    QAction *button = ToolBar1->addAction(QIcon(qz::pictures::paint(picture, 28)), caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    // The bar creates the button for an action itself, so it has to be asked for it. The button's
    // name gets a suffix, which keeps it apart from the action of the same name.
    if (QWidget *widget = ToolBar1->widgetForAction(button)) {
      widget->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
      widget->setCursor(Qt::PointingHandCursor);
    }
    return button;
  };
  ToolButton2 = addButton("ToolButton2", Picture::Archives, QStringLiteral("档案管理"),
                          QStringLiteral("档案管理"));
  ToolButton5 = addButton("ToolButton5", Picture::DetailQuery, QStringLiteral("明细查询"),
                          QStringLiteral("档案明细资料查询管理"));
  ToolButton1 = addButton("ToolButton1", Picture::Lending, QStringLiteral("借阅查询"),
                          QStringLiteral("档案借阅记录查询管理"));
  ToolButton3 = addButton("ToolButton3", Picture::Backup, QStringLiteral("数据备份"),
                          QStringLiteral("数据备份"));
  ToolBar1->addSeparator();
  ToolButton4 = addButton("ToolButton4", Picture::Exit, QStringLiteral("退出系统"),
                          QStringLiteral("退出系统"));
  // The buttons pass through the menu item of the same function, so menu and tool bar share one
  // handler. The exit button calls close() instead, and closeEvent can still refuse that.
  connect(ToolButton2, &QAction::triggered, this, [this] { ClickItem(N13); });
  connect(ToolButton5, &QAction::triggered, this, [this] { ClickItem(N1); });
  connect(ToolButton1, &QAction::triggered, this, [this] { ClickItem(N24); });
  connect(ToolButton3, &QAction::triggered, this, [this] { ClickItem(N5); });
  connect(ToolButton4, &QAction::triggered, this, [this] { close(); });
  layout->addWidget(ToolBar1);

  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto *panel2Layout = new QVBoxLayout(Panel2);
  panel2Layout->setContentsMargins(20, 0, 0, 0);
  PanelMain = new QWidget(Panel2);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  // A resize of this area makes eventFilter call LayoutShortcutPanel, which places PanelShow; that
  // panel belongs to no layout.
  PanelMain->installEventFilter(this);
  panel2Layout->addWidget(PanelMain);
  layout->addWidget(Panel2, 1);

  PanelShow = new QFrame(PanelMain);
  PanelShow->setObjectName(QStringLiteral("PanelShow"));
  static_cast<QFrame *>(PanelShow)->setFrameShape(QFrame::StyledPanel);
  PanelShow->setAutoFillBackground(true);
  QPalette white = PanelShow->palette();
  white.setColor(QPalette::Window, Qt::white);
  PanelShow->setPalette(white);

  PanelArchives = new QWidget(PanelShow);
  PanelArchives->setObjectName(QStringLiteral("PanelArchives"));
  // The shortcuts are placed at fixed coordinates, so the panel keeps this size and is centred as
  // a whole. A new row or column has to fit into 800 x 580.
  PanelArchives->setFixedSize(800, 580);
  PanelArchives->setAutoFillBackground(true);
  PanelArchives->setPalette(white);
}

void TMainForm::BuildShortcuts() {
  QWidget *panel = PanelArchives;
  // The window's caption heads the panel too.
  auto *title = new QLabel(kTitleSuffix, panel);
  // From here on changeEvent copies each new window title into this label, so later changes of the
  // caption need no extra step.
  TitleLabel = title;
  title->setObjectName(QStringLiteral("TitleLabel"));
  title->setAlignment(Qt::AlignCenter);
  QFont titleFont = title->font();
  titleFont.setPointSize(20);
  titleFont.setBold(true);
  title->setFont(titleFont);
  QPalette titlePalette = title->palette();
  titlePalette.setColor(QPalette::WindowText, QColor(32, 56, 100));
  title->setPalette(titlePalette);
  title->setGeometry(0, 22, panel->width(), 48);

  struct Shortcut {
    // The address of the member that is to receive the widget, so one table can describe both the
    // widget and where it is kept.
    QLabel **image;
    const char *name;
    Picture picture;
    QString caption;
    QLabel **label;
    const char *labelName;
    void (TMainForm::*handler)(QObject *);
  };
  // Takes the captions that no member refers to. Each row overwrites it, but the labels themselves
  // live on as children of the panel.
  QLabel *unnamed = nullptr;
  const QList<Shortcut> entry = {
      {&Image17, "Image17", Picture::ArchiveTypes, QStringLiteral("档案类别资料录入编辑"), &unnamed,
       "Label17", &TMainForm::Image17DblClick},
      {&Image13, "Image13", Picture::Archives, QStringLiteral("档案资料录入编辑管理"), &unnamed,
       "Label13", &TMainForm::Image13DblClick},
      {&Image8, "Image8", Picture::ExcelImport, QStringLiteral("EXCEL资料导入管理"), &unnamed,
       "Label8", &TMainForm::Image8DblClick},
  };
  const QList<Shortcut> queries = {
      {&Image22, "Image22", Picture::DetailQuery, QStringLiteral("档案明细资料查询管理"), &Label43,
       "Label43", &TMainForm::Image22DblClick},
      {&Image2, "Image2", Picture::DocumentQuery, QStringLiteral("档案电子文档查询管理"), &unnamed,
       "Label22", &TMainForm::Image2DblClick},
      {&Image3, "Image3", Picture::DetailDocumentQuery, QStringLiteral("档案明细电子文档查询管理"),
       &Label2, "Label2", &TMainForm::Image3DblClick},
      {&Image20, "Image20", Picture::Lending, QStringLiteral("档案借阅记录查询管理"), &unnamed,
       "Label20", &TMainForm::Image20DblClick},
  };
  constexpr int kCell = 180;
  auto placeRow = [this, panel](const QList<Shortcut> &row, int top) {
    // Centres the row: three cells take 540 of 800 and start at 130, four take 720 and start at
    // 40.
    const int left = (panel->width() - int(row.size()) * kCell) / 2;
    for (int i = 0; i < row.size(); ++i) {
      const Shortcut &s = row[i];
      auto *image = new ShortcutPicture(s.picture, panel);
      image->setObjectName(QString::fromLatin1(s.name));
      image->setToolTip(s.caption);
      const auto handler = s.handler;
      // The handler is copied out of the table first, since the callback outlives the table. The
      // picture passes itself as the sender.
      image->OnDblClick = [this, image, handler] { (this->*handler)(image); };
      const int cellLeft = left + i * kCell;
      // Picture and caption are centred in their cell separately: 42 from its left edge for the
      // picture (96 wide), 5 for the caption (170 wide).
      image->move(cellLeft + (kCell - image->width()) / 2, top);
      QLabel *caption = shortcutCaption(s.caption, panel);
      caption->setObjectName(QString::fromLatin1(s.labelName));
      caption->move(cellLeft + (kCell - caption->width()) / 2, top + image->height() + 6);
      // With a picture at 136 the caption starts at 230 and ends at 274, clear of the next heading
      // at 306. Both rows rely on this height.
      caption->setFixedHeight(44);
      *s.image = image;
      *s.label = caption;
    }
  };
  // Headings and rows stand at fixed heights: 40 from a heading to its pictures, and 210 from one
  // section to the next.
  sectionHeading(QStringLiteral("档案资料录入"), 96, panel);
  placeRow(entry, 136);
  sectionHeading(QStringLiteral("档案资料查询"), 306, panel);
  placeRow(queries, 346);

  auto *hint = new QLabel(QStringLiteral("双击图标打开相应的功能"), panel);
  hint->setObjectName(QStringLiteral("HintLabel"));
  QPalette hintPalette = hint->palette();
  hintPalette.setColor(QPalette::WindowText, QColor(128, 136, 150));
  hint->setPalette(hintPalette);
  hint->adjustSize();
  hint->move((panel->width() - hint->width()) / 2, panel->height() - hint->height() - 24);
}

void TMainForm::FormCreate() {
  // 1. Over the whole screen; the desktop keeps its panels, so the window takes the screen's
  //    free area and is shown maximised.
  QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // The fallback covers a session that reports no screen, so the sizes worked out below remain
  // usable.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int screenWidth = screen ? screen->geometry().width() : area.width();
  setGeometry(area);
  setWindowState(windowState() | Qt::WindowMaximized);
  // Provisional values; resizeEvent replaces them whenever the window's size changes.
  MainClientHeight = height();
  MainClientWidth = width();
  // 2.
  TempDir = GetTempDir();
  // 3. The process-wide date formats.
  qz::dates::DateSettings &formats = qz::dates::settings();
  formats.separator = QLatin1Char('-');
  formats.shortDateFormat = QStringLiteral("yyyy-mm-dd");
  formats.twoDigitYearWindow = 70;
  // 4.
  TDatabase *database = mainDatabase();
  // The exception leaves the constructor, so without a database there is no main window at all.
  // The queries and settings below need it open.
  if (!database) throw EDatabaseError(QStringLiteral("没有找到数据库: ") + kDatabase);
  database->Open();
  QZMain->DataBaseName = kDatabase;
  // 5.
  const int panel0 = int(qz::roundHalfEven(screenWidth / 5.0 * 3));
  StatusPanel0->setFixedWidth(panel0);
  StatusPanel1->setMinimumWidth(qMax(0, screenWidth - panel0) / 2);
  StatusPanel0->setText(MakerLine());
  StatusPanel1->setText(qz::dates::formatDate(qz::clock::today(), kChineseDate));
  // 6.
  const TDataFolders folders = DataFoldersOf(GetAliasPath(database->AliasName));
  DatabaseDir = folders.DatabaseDir;
  DataRootDir = folders.DataRootDir;
  // 7. Stray table files of the installation folder (never of the data directory).
  DeleteTableFiles(DataRootDir);
  // 8.
  RefreshToday();
  // 9. A second instance ends here.
  QZMain->Start();
  // Steps after this one are skipped and created_ is not set, so a show of this window would not
  // start the backup question or the reminders.
  if (qz::app::terminated()) return;
  // 10.
  CompanyName =
      GetSqlValue(kDatabase, QStringLiteral("SELECT COMPANY_NAME FROM  SYS_COMPANY_TABLE "));
  // Has to follow the query for the company name; the heading of the shortcut panel changes with
  // the title.
  SetCaption();
  // 11.-12. The renamable titles of the detail level.
  DetailKindName = ReadProgramName(1, 3, QStringLiteral("查询管理"));
  // The name is kept without a suffix, and each text below adds its own. With the default, the
  // menu reads 档案明细资料查询管理. Menu, shortcut captions, tool tip and window title are thus renamed
  // together.
  if (DetailKindName.isEmpty()) DetailKindName = QStringLiteral("档案明细资料");
  N1->setText(DetailKindName + QStringLiteral("查询管理"));
  Label43->setText(DetailKindName + QStringLiteral("查询管理"));
  N32->setText(DetailKindName + QStringLiteral("电子文档查询"));
  Label2->setText(DetailKindName + QStringLiteral("电子文档查询管理"));
  ToolButton5->setToolTip(DetailKindName + QStringLiteral("查询管理"));
  DetailQueryTitle = DetailKindName + QStringLiteral("查询管理");
  FileQueryTitle =
      ReadProgramName(1, 5, QStringLiteral("电子文档查询")) + QStringLiteral("电子文档查询");
  // 13.
  MasterFieldCaptions[MasterCaptionIndex(QStringLiteral("ARCHIVE_ID"))] =
      QStringLiteral("档案编号");
  MasterFieldCaptions[MasterCaptionIndex(QStringLiteral("ARCHIVE_NAME"))] =
      QStringLiteral("档案名称");
  // 14.
  ReminderFieldName = ReadSetting(QStringLiteral("提醒字段"));
  // The stored word for "no" is treated like a missing setting. An empty field name is what
  // switches the reminder off in ShowDateReminder.
  if (ReminderFieldName == QStringLiteral("否")) ReminderFieldName.clear();
  if (!ReminderFieldName.isEmpty()) {
    // Read as a number of days that fits the session value.
    const double days = MoneyTextToFloat(ReadSetting(QStringLiteral("提醒天数")));
    // The bounds are applied before the conversion, because a double outside the range of int has
    // no defined result. Halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    ReminderDays = int(qz::roundHalfEven(qBound(-1.0e7, days, 1.0e7)));
  }
  // 15.
  LoadArchiveNumberingMode();
  // 16.-17.
  SetMainColor(kDefaultMainColor);
  // The default colour is already set, so a stored picture or colour replaces it only where there
  // is one.
  const QString picture = QZMain->ReadBackgroundImage();
  if (!picture.isEmpty()) LoadBackgroundImage(picture);
  const QString color = ReadRegistryNumber(QStringLiteral("VIDerozuraColor"));
  // The colour is stored as a decimal number by N11Click. Text that is no number converts to 0,
  // which is black.
  if (!color.isEmpty()) SetMainColor(color.toInt());
  // The help command's page, unless one was given.
  if (HelpFileName.isEmpty()) HelpFileName = installHelpFile();
  // Set last, so that showEvent leaves a half-prepared window alone.
  created_ = true;
}

// Called again on each show, so a company name changed in the meantime reaches the title, and
// through changeEvent the heading.
void TMainForm::SetCaption() { setWindowTitle(CompanyName + kTitleSuffix); }

void TMainForm::FormShow() {
  // Runs on each show made by the program, so the questions can come more than once in a session.
  // The panel is laid out first, because the questions after it wait for an answer with the window
  // behind them.
  SetCaption();
  LayoutShortcutPanel();
  OfferStartupBackup();
  ShowDateReminder();
  ShowOverdueLendingReminder();
}

void TMainForm::OfferStartupBackup() {
  // Either condition alone suppresses the question: the setting that turns it off, or a start by
  // enrolment.
  if (IsSettingOn(QStringLiteral("不自动数据备份")) || StartedByEnrolment) return;
  if (AskYesNo(QStringLiteral("是否备份数据"))) Backup->backupAtStartup();
}

TWindowPreset TMainForm::DateReminderPreset(const QString &fieldName, const QString &fieldCaption,
                                            const QDate &today, int days) {
  // A limit past the four-digit years of the date literals stops at their end.
  const QDate first(1, 1, 1), last(9999, 12, 31);
  // FormCreate allows up to 10,000,000 days, more than 27,000 years, so the sum can leave the
  // range of valid literals in either direction.
  const QString limit = SqlDateLiteral(qBound(first, today.addDays(days), last));
  TWindowPreset preset;
  preset.UsePresetCondition = true;
  preset.PresetCondition = QStringLiteral("((NOT(") + fieldName +
                           QStringLiteral(" IS NULL)) AND (") + fieldName + QStringLiteral(" <= ") +
                           limit + QStringLiteral("))");
  preset.PresetConditionCaption = QStringLiteral("查找条件：(") + fieldCaption +
                                  QStringLiteral(" - ") +
                                  qz::dates::formatDate(today, kChineseDate) +
                                  QStringLiteral(") 小于等于 ") + QString::number(days);
  return preset;
}

TWindowPreset TMainForm::OverdueLendingPreset(const QString &todayText) {
  TWindowPreset preset;
  preset.UsePresetCondition = true;
  // The comparison is strict: a loan due today is not overdue yet. The prefix A means that the
  // condition fits only a query which gives the lending table that alias.
  preset.PresetCondition = QStringLiteral("(A.RETURN_DATE IS NULL) AND (A.RETURN_LIMIT_DATE < ") +
                           SqlDateLiteral(todayText) + QStringLiteral(")");
  return preset;
}

void TMainForm::ShowDateReminder() {
  // The checks run in order of cost: memory, window and right first, then the database, and the
  // user is asked last. If one fails, the reminder is dropped without a message.
  if (ReminderFieldName.isEmpty()) return;
  // A question whose answer could open nothing is not asked.
  if (!FunctionWindowAvailable(QStringLiteral("ArchiveForm"))) return;
  if (!QZMain->HasBrowseRight(QStringLiteral("档案管理"), QStringLiteral("档案资料录入编辑管理"),
                              CurrentUserId))
    return;
  // The stored text is reduced to a known column name before it gets near the SQL below.
  const QString field = masterDateColumn(ReminderFieldName);
  if (field.isEmpty()) return;
  const QString caption = GetSqlValue(
      kDatabase,
      QStringLiteral("SELECT FIELD_DISPLAY_NAME FROM SYS_ARCHIVE_FIELD_TABLE WHERE FIELD_NAME = ") +
          QuotedStr(field));
  // A column without a display name could not be named in the question, so there is no reminder
  // for it.
  if (caption.isEmpty()) return;
  // The same preset supplies the count and is handed to the window, so the number in the question
  // and the list opened afterwards rest on one condition.
  const TWindowPreset preset = DateReminderPreset(field, caption, qz::clock::today(), ReminderDays);
  const double count = GetSqlNumber(
      kDatabase,
      QStringLiteral("SELECT COUNT(ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_MASTER_TABLE WHERE ") +
          preset.PresetCondition);
  if (count <= 0) return;
  if (!AskYesNo(QStringLiteral("有 ") + countText(count) + QStringLiteral(" 个档案的") + caption +
                QStringLiteral("到了设定的提醒日") + QStringLiteral("\r\n") +
                QStringLiteral("是否去看看这些档案")))
    return;
  OpenFunctionWindow(QStringLiteral("ArchiveForm"), N13, preset, true);
}

void TMainForm::ShowOverdueLendingReminder() {
  if (!IsSettingOn(QStringLiteral("过期未还提醒"))) return;
  if (!FunctionWindowAvailable(QStringLiteral("QueryArchiveLendForm"))) return;
  // The window's own right is looked up for the current user, so nobody is told of overdue loans
  // they may not look at.
  TRightData rights;
  QZMain->GetUserRights(QStringLiteral("档案管理"), QStringLiteral("档案借阅记录查询管理"), rights,
                        CurrentUserId);
  if (!rights.Browse) return;
  // The day may have changed since FormCreate, as this also runs on later shows; the condition and
  // the question must use the same, current day.
  RefreshToday();
  const TWindowPreset preset = OverdueLendingPreset(TodayText);
  // The join leaves out loans whose archive record no longer exists in the master table.
  const double count = GetSqlNumber(
      kDatabase, QStringLiteral("SELECT COUNT(A.ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_LEND_TABLE "
                                "A,QZ_ARCHIVE_MASTER_TABLE B WHERE (A.ARCHIVE_RECORD_ID = "
                                "B.ARCHIVE_RECORD_ID) AND ") +
                     preset.PresetCondition);
  if (count <= 0) return;
  // In Qt's pattern capital MM means months and mm means minutes, unlike the program's own format
  // yyyy-mm-dd set in FormCreate. The text itself has to be in that form.
  const QDate today = QDate::fromString(TodayText, QStringLiteral("yyyy-MM-dd"));
  if (!AskYesNo(QStringLiteral("今天日期：") + qz::dates::formatDate(today, kChineseDate) +
                QStringLiteral("\r\n") + QStringLiteral("有 ") + countText(count) +
                QStringLiteral(" 个借阅档案过借阅期限未归还,是否显示这些借阅档案资料")))
    return;
  OpenFunctionWindow(QStringLiteral("QueryArchiveLendForm"), N24, preset, true);
}

void TMainForm::FormActivate() { ActiveWindowId = 2; }

void TMainForm::ApplicationEventsException(QObject *sender, const std::exception &error) {
  HandleApplicationException(sender, error);
}

void TMainForm::LayoutShortcutPanel() {
  // Leaves 20 free at the top, the bottom and the right; the gap on the left comes from the margin
  // of Panel2's layout.
  PanelShow->setGeometry(0, 20, PanelMain->width() - 20, PanelMain->height() - 40);
  // For a PanelMain of 1900 x 900, PanelShow is 1880 x 860 and the shortcuts start at (540, 140).
  // In a window that is too small the offsets turn negative, and both sides are cut off equally.
  PanelArchives->move(
      int(qz::roundHalfEven((PanelShow->width() - PanelArchives->width()) / 2.0)),
      int(qz::roundHalfEven((PanelShow->height() - PanelArchives->height()) / 2.0)));
}

void TMainForm::N10Click(QObject *) {
  TSelectImesForm chooser(this);
  // Cancelling leaves the input method in use and the stored one as they were.
  if (qz::execDialog(chooser) != qz::mrOk) return;
  CurrentImeName = chooser.chosenName();
  StoreRegistryString(QStringLiteral("VIDerozuraImes"), CurrentImeName);
}

void TMainForm::N11Click(QObject *) {
  QColorDialog dialog(this);
  dialog.setObjectName(QStringLiteral("ColorDialog1"));
  // The dialog starts from the colour now in use, so accepting it at once changes nothing visible.
  dialog.setCurrentColor(Panel1->palette().color(QPalette::Window));
  if (qz::execDialog(dialog) != QDialog::Accepted) return;
  ShowPromptMessageFor(nullptr,
                       QStringLiteral("如果有主窗口图像，只有在\"改变主窗口图像\"菜单里清除"
                                      "窗口背景图像，才能看到主窗口颜色"));
  // The colour takes effect at once and is then stored as a decimal number, the form that
  // FormCreate reads back at the next start.
  const TColor color = fromQColor(dialog.currentColor());
  SetMainColor(color);
  WriteRegistryString(QStringLiteral("VIDerozuraColor"), QString::number(color));
}

void TMainForm::N6Click(QObject *) {
  // The two-choice dialog of the report selection is used again here with its own title and texts.
  TSelectReportForm dialog(this);
  dialog.setWindowTitle(QStringLiteral("操作选择窗口"));
  dialog.RadioButton1->setText(QStringLiteral("设置新的窗口背景图像"));
  dialog.RadioButton2->setText(QStringLiteral("清除窗口背景图像"));
  if (qz::execDialog(dialog) != qz::mrOk) return;
  if (dialog.RadioButton2->isChecked()) {
    // The stored picture is cleared as well as the visible one; otherwise the next start would
    // load it again.
    QZMain->ClearBackgroundImage();
    Image1->hide();
  } else if (dialog.RadioButton1->isChecked()) {
    const QString file = QZMain->ChooseBackgroundImage();
    // No file chosen means that the picture shown so far stays.
    if (file.isEmpty()) return;
    LoadBackgroundImage(file);
    // Shown again, as a new picture is: the first show's steps run once more.
    hide();
    show();
  }
}

void TMainForm::LoadBackgroundImage(const QString &file) {
  const QPixmap picture(file);
  // A file that is no picture leaves the window as it is.
  if (picture.isNull()) return;
  Image1->setPixmap(picture);
  // The label is not in the layout, so it gets the panel's size here for the first time;
  // afterwards eventFilter keeps it fitting. Lowering it puts it behind the tool bar and the
  // shortcuts.
  Image1->setGeometry(Panel1->rect());
  Image1->lower();
  Image1->show();
}

void TMainForm::SetMainColor(int color) {
  // The rest of the palette is kept and only the window colour changes. A visible background
  // picture covers it.
  QPalette palette = Panel1->palette();
  palette.setColor(QPalette::Window, toQColor(color));
  Panel1->setPalette(palette);
}

void TMainForm::SetCommandsEnabled(bool enabled) {
  // Covers the menu, the tool bar and the shortcuts. Closing the window is not blocked here but in
  // closeEvent, which asks Backup itself.
  MainMenu->setEnabled(enabled);
  ToolBar1->setEnabled(enabled);
  PanelArchives->setEnabled(enabled);
}

void TMainForm::GiveMainBars(QWidget *window) {
  // The cast gives null for a null pointer and for a window of another kind, and both are passed
  // over. The window only borrows the bars; they still belong to the main window.
  if (auto *form = qobject_cast<TQZBaseForm *>(window)) {
    form->MainToolBar = ToolBar1;
    form->MainMenu = MainMenu;
  }
}

QWidget *TMainForm::FormVariable(const QString &formName) const {
  // An unknown name gives null, and looking it up adds no entry.
  return formVariables_.value(formName).data();
}

void TMainForm::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The show that the program makes, not a restore of the minimised window.
  if (!event->spontaneous() && created_) FormShow();
}

void TMainForm::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  // The event comes both when the window gains and when it loses activation; the second test lets
  // only the gain through.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  // The heading follows the caption, also when the company record renames the organisation.
  if (event->type() == QEvent::WindowTitleChange && TitleLabel) TitleLabel->setText(windowTitle());
}

void TMainForm::closeEvent(QCloseEvent *event) {
  if (Backup->busy()) {
    // Ignoring the event keeps the window open. The return is needed too, since the base handler
    // would accept the event again.
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  // The desktop decides the maximised size only after the creation.
  MainClientHeight = height();
  MainClientWidth = width();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Resize) {
    // Both panels can change size without the other, so each has its own reaction: the picture
    // fills Panel1, and the shortcuts are centred in PanelMain.
    if (watched == Panel1) Image1->setGeometry(Panel1->rect());
    if (watched == PanelMain) LayoutShortcutPanel();
  }
  // The event is passed on and not consumed, so the panels still handle their resize and the
  // layouts keep working.
  return QMainWindow::eventFilter(watched, event);
}

/*
 * Builds the template designer window and handles its zoom and page placement. The constructor
 * creates the grid control, then the actions, then the tool rows and the field panel that use
 * them, and finally the queries and the run time; the creation steps in FormCreate come last
 * because they touch nearly all of these. User commands pass from an action or button through
 * qz::app::guarded to a member function. Inputs set by the opener are read only when the window is
 * shown, in FormShow. Zoom is the shared scale in percent: the fit and zoom commands write it,
 * setScaleAndPlace applies it to the control, and PlacePage then positions the control on a grey
 * canvas inside the scroll box.
 */
#include "reports/ReportDesignFormUnit.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "library/QZQueryUnit.h"
#include "platform/db/DataSet.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Application.h"
#include "reports/DesignerIcons.h"
#include "reports/ReportControl.h"
#include "reports/ReportRunTime.h"
#include "reports/TemplateCatalogue.h"

namespace {

// Holds three cases in one value: unset means the command line decides, a path means that file,
// and an empty string means no template at all. It returns a reference so that
// SetStartTemplateFile and StartTemplateFile work on the same static object.
std::optional<QString> &startTemplateOverride() {
  static std::optional<QString> path;
  return path;
}

// Caption, tool tip, enabled state and click all come from the action, so disabling an action also
// greys its button. The picture or caption style is chosen once, here, so the action must already
// have its icon when this is called.
QToolButton *toolButton(QWidget *parent, QAction *action) {
  auto *button = new QToolButton(parent);
  button->setDefaultAction(action);
  // A command without a picture shows its caption.
  button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                     : Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(20, 20));
  button->setAutoRaise(true);
  // Pressing the button leaves the keyboard focus where it was, for instance on the page being
  // edited.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QFrame *separator(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation.

TReportDesignForm::TReportDesignForm(QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ReportDesignForm"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  // Created without a parent because its canvas does not exist yet; the setParent call below gives
  // it an owner.
  ReportControl1 = new TReportControl;
  ReportControl1->setObjectName(QStringLiteral("ReportControl1"));
  ReportControl1->SetDesignerEdit(true);
  // The menus come before the tool rows, since buildFileTools places the actions that buildMenus
  // creates, and before setMenuBar, which needs MainMenu.
  buildMenus();

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(MainMenu);
  layout->addWidget(buildFileTools());
  layout->addWidget(buildCellTools());

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // The canvas grows to fill the view, so the grey surround covers the whole box even when the
  // page is small. Scrolling starts only when the minimum size set by PlacePage exceeds the view.
  ScrollBox1->setWidgetResizable(true);
  auto *canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("PageCanvas"));
  canvas->setAutoFillBackground(true);
  QPalette grey = canvas->palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  canvas->setPalette(grey);
  ReportControl1->setParent(canvas);
  // The scroll area takes ownership of the canvas, and the canvas owns the report control. The
  // event filters are installed after this line because eventFilter leads to PlacePage, which uses
  // the scroll box's widget without testing it for null.
  ScrollBox1->setWidget(canvas);
  ScrollBox1->installEventFilter(this);
  ReportControl1->installEventFilter(this);

  auto *body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(buildFieldPanel());
  body->addWidget(ScrollBox1, 1);
  layout->addLayout(body, 1);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  layout->addWidget(StatusBar1);

  UpdateSQL1 = new TUpdateSQL(this);
  UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
  Query = new TQZQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  QyPrintFile = new TQuery(this);
  QyPrintFile->setObjectName(QStringLiteral("QyPrintFile"));
  QyPrintFile->RequestLive = true;
  QyPrintFile->ParamCheck = false;
  ReportRunTime1 = new TReportRunTime(this);
  ReportRunTime1->setObjectName(QStringLiteral("ReportRunTime1"));
  ReportRunTime1->EnableEdit = false;
  ReportRunTime1->EditEpt = false;
  ReportRunTime1->AddSpace = false;

  // Edits made inside the control clear Saved in the same way as the commands that change the
  // template.
  connect(ReportControl1, &TReportControl::ContentEdited, this, [this] { changed(); });
  resize(1024, 720);
  setWindowState(Qt::WindowMaximized);
  // Must stay last, since FormCreate fills the font and size boxes, sets up the queries and may
  // load a template into the control. Calling it from this constructor also lets the virtual call
  // reach this class's override, which a call from the base constructor would not.
  DoCreate();
}

// The queries are children of the form and are deleted by the base class destructor, which runs
// after this body, so both still exist when they are closed here.
TReportDesignForm::~TReportDesignForm() {
  qz::app::guarded(this, [this] {
    Query->CloseQuery();
    QyPrintFile->Close();
  });
}

// Makes one action owned by the form and binds it to a member function, which is called through
// the pointer each time the action is triggered. With an empty hint, as for zooming and the
// picture commands, Qt shows the action's text as the tool tip.
QAction *TReportDesignForm::command(const QString &menuCaption, const QString &hint,
                                    void (TReportDesignForm::*run)()) {
  auto *action = new QAction(menuCaption, this);
  action->setToolTip(hint);
  action->setStatusTip(hint);
  connect(action, &QAction::triggered, this,
          [this, run] { qz::app::guarded(this, [this, run] { (this->*run)(); }); });
  // Adding the action to the form itself lets its shortcut work while the window is active,
  // whether or not a menu or button carries the action.
  addAction(action);
  return action;
}

void TReportDesignForm::buildMenus() {
  using D = TReportDesignForm;
  ActionOpen = command(QStringLiteral("打开(&O)"), QStringLiteral("打开report文件"), &D::OpenClick);
  ActionOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // The icon text is the caption a tool button takes from the action. Setting it apart from the
  // menu caption keeps the mnemonic, here (&O), off the button.
  ActionOpen->setIconText(QStringLiteral("打开"));
  ActionClose =
      command(QStringLiteral("关闭(&C)"), QStringLiteral("关闭当前文件"), &D::CloseTemplateClick);
  ActionClose->setIconText(QStringLiteral("关闭"));
  ActionSave = command(QStringLiteral("保存"), QStringLiteral("保存"), &D::SaveClick);
  ActionSave->setShortcut(QKeySequence(Qt::Key_F2));
  ActionSaveAs = command(QStringLiteral("另存为(&S)"), QString(), &D::SaveAsClick);
  ActionSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  ActionSaveAs->setIconText(QStringLiteral("另存为"));
  ActionPageSetup =
      command(QStringLiteral("报表属性设置(&M)"), QStringLiteral("打印设置"), &D::PageSetupClick);
  ActionPageSetup->setIconText(QStringLiteral("打印设置"));
  ActionExit = command(QStringLiteral("退出(&X)"), QStringLiteral("退出"), &D::ExitClick);
  ActionExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  ActionExit->setIconText(QStringLiteral("退出"));
  ActionPreview = command(QStringLiteral("打印预览"), QStringLiteral("打印预览"), &D::PreviewClick);
  ActionPrint = command(QStringLiteral("打印"), QStringLiteral("打印"), &D::PrintClick);

  ActionNewTable =
      command(QStringLiteral("新建表格(&N)"), QStringLiteral("新建表格"), &D::NewTableClick);
  ActionNewTable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  ActionNewTable->setIconText(QStringLiteral("新建表格"));
  ActionInsertLine =
      command(QStringLiteral("插入行(&I)"), QStringLiteral("插入一行表格"), &D::InsertLineClick);
  ActionInsertLine->setIconText(QStringLiteral("插入行"));
  ActionAddLine =
      command(QStringLiteral("添加行(&A)"), QStringLiteral("添加一行表格"), &D::AddLineClick);
  ActionAddLine->setIconText(QStringLiteral("添加行"));
  ActionDeleteLine =
      command(QStringLiteral("删除行(&D)"), QStringLiteral("删除一行表格"), &D::DeleteLineClick);
  ActionDeleteLine->setIconText(QStringLiteral("删除行"));
  ActionInsertCell =
      command(QStringLiteral("插入单元格"), QStringLiteral("插入一个单元格"), &D::InsertCellClick);
  ActionAddCell =
      command(QStringLiteral("添加单元格"), QStringLiteral("添加单元格"), &D::AddCellClick);
  ActionDeleteCell =
      command(QStringLiteral("删除单元格"), QStringLiteral("删除单元格"), &D::DeleteCellClick);
  ActionCombineCell =
      command(QStringLiteral("合并单元格(&C)"), QStringLiteral("合并单元格"), &D::CombineCellClick);
  ActionCombineCell->setIconText(QStringLiteral("合"));
  ActionVSplitCell = command(QStringLiteral("纵向拆分单元格"), QStringLiteral("纵向拆分单元格"),
                             &D::VSplitCellClick);
  ActionVSplitCell->setIconText(QStringLiteral("拆"));
  ActionSplitCell =
      command(QStringLiteral("拆分单元格(&L)"), QStringLiteral("拆分单元格"), &D::SplitCellClick);
  ActionBorder =
      command(QStringLiteral("边框线"), QStringLiteral("单元格边框设置"), &D::BorderClick);
  ActionDiagonal =
      command(QStringLiteral("斜线"), QStringLiteral("单元格斜线设置"), &D::DiagonalClick);
  ActionFont = command(QStringLiteral("字体..."), QStringLiteral("字体设置"), &D::FontClick);
  ActionFont->setIconText(QStringLiteral("字体"));
  ActionColor =
      command(QStringLiteral("颜色..."), QStringLiteral("单元格颜色设置"), &D::ColorClick);
  ActionColor->setIconText(QStringLiteral("颜色"));

  ActionFit =
      command(QStringLiteral("宿放为窗口大小"), QStringLiteral("宿放为窗口大小"), &D::FitClick);
  ActionFit->setIconText(QStringLiteral("适合窗口"));
  ActionZoomIn = command(QStringLiteral("放大"), QString(), &D::ZoomInClick);
  ActionZoomOut = command(QStringLiteral("缩小"), QString(), &D::ZoomOutClick);
  ActionLoadPicture = command(QStringLiteral("填图片"), QString(), &D::LoadPictureClick);
  ActionClearPicture = command(QStringLiteral("清图片"), QString(), &D::ClearPictureClick);

  using P = qz::report::DesignerPicture;
  // Actions left out of this table keep a null icon, so toolButton shows their caption instead:
  // the merge and split commands appear as 合 and 拆, and the two picture commands as text.
  const struct {
    QAction *action;
    P picture;
  } pictures[] = {{ActionOpen, P::Open},
                  {ActionClose, P::CloseTemplate},
                  {ActionSave, P::Save},
                  {ActionPageSetup, P::PageSetup},
                  {ActionPreview, P::Preview},
                  {ActionPrint, P::Print},
                  {ActionNewTable, P::NewTable},
                  {ActionInsertLine, P::InsertLine},
                  {ActionAddLine, P::AddLine},
                  {ActionDeleteLine, P::DeleteLine},
                  {ActionInsertCell, P::InsertCell},
                  {ActionAddCell, P::AddCell},
                  {ActionDeleteCell, P::DeleteCell},
                  {ActionBorder, P::Border},
                  {ActionDiagonal, P::Diagonal},
                  {ActionFont, P::Font},
                  {ActionColor, P::Color},
                  {ActionFit, P::Fit},
                  {ActionZoomIn, P::ZoomIn},
                  {ActionZoomOut, P::ZoomOut},
                  {ActionExit, P::Exit}};
  // Has to happen before buildFileTools runs, because toolButton looks at the icon only once to
  // choose between picture and text.
  for (const auto &p : pictures) p.action->setIcon(qz::report::designerIcon(p.picture));

  // The menus do not repeat the whole tool row: fitting, zooming and the picture commands are
  // reached by button only, while 另存为 is in the menu and has no button.
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  QMenu *file = MainMenu->addMenu(QStringLiteral("文件(&F)"));
  file->addActions({ActionOpen, ActionClose, ActionSave, ActionSaveAs});
  file->addSeparator();
  file->addActions({ActionPageSetup, ActionPreview, ActionPrint});
  file->addSeparator();
  file->addAction(ActionExit);
  QMenu *table = MainMenu->addMenu(QStringLiteral("表格(&T)"));
  table->addAction(ActionNewTable);
  table->addSeparator();
  table->addActions({ActionInsertLine, ActionAddLine, ActionDeleteLine});
  table->addSeparator();
  table->addActions({ActionInsertCell, ActionAddCell, ActionDeleteCell});
  table->addSeparator();
  table->addActions({ActionCombineCell, ActionVSplitCell, ActionSplitCell});
  table->addSeparator();
  table->addActions({ActionBorder, ActionDiagonal, ActionFont, ActionColor});
}

// Lays the actions out in groups with a line before each group except the first, so a new group
// needs only another inner list. The actions must exist by now, as the lists copy their pointers.
QWidget *TReportDesignForm::buildFileTools() {
  auto *bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(1);
  const QList<QList<QAction *>> groups = {
      {ActionOpen, ActionClose, ActionSave},
      {ActionPageSetup, ActionPreview, ActionPrint},
      {ActionNewTable, ActionInsertLine, ActionAddLine, ActionDeleteLine, ActionInsertCell,
       ActionAddCell, ActionDeleteCell, ActionCombineCell, ActionVSplitCell, ActionSplitCell},
      {ActionBorder, ActionDiagonal, ActionFont, ActionColor},
      {ActionLoadPicture, ActionClearPicture},
      {ActionFit, ActionZoomIn, ActionZoomOut},
      {ActionExit}};
  for (int g = 0; g < groups.size(); ++g) {
    if (g > 0) row->addWidget(separator(bar));
    for (QAction *action : groups[g]) {
      QToolButton *button = toolButton(bar, action);
      // The dissolving of a merge is offered in the menu only.
      if (action == ActionSplitCell) button->hide();
      row->addWidget(button);
    }
  }
  row->addStretch(1);
  return bar;
}

// Builds the row that describes font, alignment, number format and variables. The handlers listen
// to clicked and activated, which Qt emits for user actions only, so code that sets a box or
// checks a button to show the current state does not trigger a change to the template.
QWidget *TReportDesignForm::buildCellTools() {
  auto *bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("ToolBar2"));
  bar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 3, 4, 3);
  row->setSpacing(3);

  FontBox = new QComboBox(bar);
  FontBox->setObjectName(QStringLiteral("FontBox"));
  FontBox->setMinimumWidth(170);
  FontBox->setMaxVisibleItems(20);
  SizeBox = new QComboBox(bar);
  SizeBox->setObjectName(QStringLiteral("SizeBox"));
  // The size may also be typed. Enter on a size that is not in the list adds it there and emits
  // activated, so a typed size reaches ToolFontChange like a picked one.
  SizeBox->setEditable(true);
  SizeBox->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28",
                     "36", "48", "72"});
  SizeBox->setFixedWidth(56);
  row->addWidget(FontBox);
  row->addWidget(SizeBox);

  auto styleButton = [this, bar](const char *name, const QString &text, auto setStyle) {
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 24);
    QFont f = button->font();
    setStyle(f);
    button->setFont(f);
    connect(button, &QToolButton::clicked, this,
            [this] { qz::app::guarded(this, [this] { ToolFontChange(); }); });
    return button;
  };
  BoldButton = styleButton("BoldButton", QStringLiteral("B"), [](QFont &f) { f.setBold(true); });
  ItalicButton =
      styleButton("ItalicButton", QStringLiteral("I"), [](QFont &f) { f.setItalic(true); });
  UnderlineButton =
      styleButton("UnderlineButton", QStringLiteral("U"), [](QFont &f) { f.setUnderline(true); });
  row->addWidget(separator(bar));
  row->addWidget(BoldButton);
  row->addWidget(ItalicButton);
  row->addWidget(UnderlineButton);

  using P = qz::report::DesignerPicture;
  auto alignButton = [this, bar](const char *name, P picture, const QString &hint) {
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(qz::report::designerIcon(picture));
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 24);
    // All six alignment buttons share one handler, which gets the pressed button and can tell from
    // it which group and which value are meant.
    connect(button, &QToolButton::clicked, this,
            [this, button] { qz::app::guarded(this, [this, button] { AlignClick(button); }); });
    return button;
  };
  AlignLeftButton = alignButton("AlignLeftButton", P::AlignLeft, QStringLiteral("左对齐"));
  AlignCenterButton = alignButton("AlignCenterButton", P::AlignCenter, QStringLiteral("居中"));
  AlignRightButton = alignButton("AlignRightButton", P::AlignRight, QStringLiteral("右对齐"));
  AlignTopButton = alignButton("AlignTopButton", P::AlignTop, QStringLiteral("顶端对齐"));
  AlignMiddleButton = alignButton("AlignMiddleButton", P::AlignMiddle, QStringLiteral("垂直居中"));
  AlignBottomButton = alignButton("AlignBottomButton", P::AlignBottom, QStringLiteral("底端对齐"));
  // One button down in each group.
  for (const QList<QToolButton *> &group :
       {QList<QToolButton *>{AlignLeftButton, AlignCenterButton, AlignRightButton},
        QList<QToolButton *>{AlignTopButton, AlignMiddleButton, AlignBottomButton}}) {
    row->addWidget(separator(bar));
    // Horizontal and vertical alignment need separate groups, as one of each can be down together.
    // An exclusive group may start with no button down, which matches the initial 3 in horzAlign_
    // and vertAlign_; after the first press, clicking the same button again does not release it.
    auto *exclusive = new QButtonGroup(bar);
    exclusive->setExclusive(true);
    for (QToolButton *b : group) {
      exclusive->addButton(b);
      row->addWidget(b);
    }
  }

  row->addWidget(separator(bar));
  auto *formatLabel = new QLabel(QStringLiteral("数值格式:"), bar);
  FormatBox = new QComboBox(bar);
  FormatBox->setObjectName(QStringLiteral("FormatBox"));
  FormatBox->setEditable(true);
  FormatBox->addItems({"0", "0.0", "0.00", "0,.00", "0,.000", "0,.0000", "大写金额"});
  // Adding items to an empty box selects the first one, so the selection is cleared to avoid
  // showing a format nobody chose.
  FormatBox->setCurrentIndex(-1);
  FormatBox->setFixedWidth(96);
  formatLabel->setBuddy(FormatBox);
  row->addWidget(formatLabel);
  row->addWidget(FormatBox);
  VariableBox = new QComboBox(bar);
  VariableBox->setObjectName(QStringLiteral("VariableBox"));
  VariableBox->addItems({"单位名称", "序号", "SumPage()", "Sum()", "PageNum", "PageNum/",
                         "PageNum-", "Date", "Time", "DateTime"});
  VariableBox->setPlaceholderText(QStringLiteral("变量与函数"));
  // The placeholder text shows only while no item is selected, so the index has to go back to -1
  // after the items are added.
  VariableBox->setCurrentIndex(-1);
  VariableBox->setFixedWidth(110);
  row->addSpacing(6);
  row->addWidget(VariableBox);
  row->addStretch(1);

  connect(FontBox, &QComboBox::activated, this,
          [this] { qz::app::guarded(this, [this] { ToolFontChange(); }); });
  connect(SizeBox, &QComboBox::activated, this,
          [this] { qz::app::guarded(this, [this] { ToolFontChange(); }); });
  connect(FormatBox, &QComboBox::activated, this,
          [this](int index) { qz::app::guarded(this, [this, index] { FormatSelect(index); }); });
  connect(VariableBox, &QComboBox::activated, this,
          [this](int index) { qz::app::guarded(this, [this, index] { VariableSelect(index); }); });
  return bar;
}

QWidget *TReportDesignForm::buildFieldPanel() {
  auto *panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("FieldPanel"));
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  panel->setFixedWidth(176);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);
  // Builds one label, list and insert button. The widget and insert parameters are references to
  // the form's pointer members, so the same code fills the master pair in the first call and the
  // detail pair in the second. The lists stay empty until FormShow fills them from PrintFields.
  auto list = [this, panel, column](const char *name, const QString &caption, const char *button,
                                    const QString &hint, QListWidget *&widget, QToolButton *&insert,
                                    void (TReportDesignForm::*run)()) {
    auto *label = new QLabel(caption, panel);
    widget = new QListWidget(panel);
    widget->setObjectName(QString::fromLatin1(name));
    insert = new QToolButton(panel);
    insert->setObjectName(QString::fromLatin1(button));
    insert->setText(QStringLiteral("插入字段"));
    insert->setToolTip(hint);
    insert->setToolButtonStyle(Qt::ToolButtonTextOnly);
    insert->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(insert, &QToolButton::clicked, this,
            [this, run] { qz::app::guarded(this, [this, run] { (this->*run)(); }); });
    column->addWidget(label);
    // Both lists get the same stretch, so they share the height left over by the labels and
    // buttons equally.
    column->addWidget(widget, 1);
    column->addWidget(insert);
  };
  list("MasterFieldList", QStringLiteral("主表数据 字段"), "MasterInsertButton",
       QStringLiteral("将数据字段增加到报表中"), MasterFieldList, MasterInsertButton,
       &TReportDesignForm::MasterInsertClick);
  column->addSpacing(6);
  list("DetailFieldList", QStringLiteral("从表数据 字段"), "DetailInsertButton",
       QStringLiteral("将从表数据字段增加到报表中"), DetailFieldList, DetailInsertButton,
       &TReportDesignForm::DetailInsertClick);
  return panel;
}

// An override wins even when it is empty, which is how a test suppresses the command line.
// Otherwise element 0 is the program itself and element 1 the template: a program started with the
// single argument a.rpt gives two elements and returns a.rpt, and one started without arguments
// gives an empty string.
QString TReportDesignForm::StartTemplateFile() {
  if (startTemplateOverride()) return *startTemplateOverride();
  const QStringList arguments = QCoreApplication::arguments();
  return arguments.size() > 1 ? arguments.at(1) : QString();
}

void TReportDesignForm::SetStartTemplateFile(const std::optional<QString> &path) {
  startTemplateOverride() = path;
}

// Runs during construction, before the opener has set any input. Nothing here may depend on
// DatabaseName, PrintId, PrintFields and the like; FormShow passes on those that the queries and
// the run time need.
void TReportDesignForm::FormCreate() {
  qz::report::prepareCatalogueQuery(
      *Query, *UpdateSQL1,
      QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_ID = :PRINT_ID"), CheckData,
      InsertData);
  Query->AfterInsert = [this](TDataSet *ds) { QueryAfterInsert(ds); };
  Query->BeforePost = [this](TDataSet *ds) { QueryBeforePost(ds); };
  Saved = true;
  setWindowTitle(QStringLiteral("[无报表]"));

  QStringList families = QFontDatabase::families();
  // The program's own font alias makes 宋体 one of the screen's fonts.
  if (!families.contains(QStringLiteral("宋体"))) families.prepend(QStringLiteral("宋体"));
  FontBox->addItems(families);
  FontBox->setCurrentIndex(qMin(1, FontBox->count() - 1));
  // The name was added above if the system did not list it, so this search finds it and the box
  // starts on 宋体, the face the form itself uses.
  const int song = FontBox->findText(QStringLiteral("宋体"));
  if (song >= 0) FontBox->setCurrentIndex(song);
  // Index 1 is the second entry of the size list, 9, which is also the size ToolFont falls back
  // to.
  SizeBox->setCurrentIndex(1);

  Zoom = 100;
  const QString start = StartTemplateFile();
  // Opened under its own guard and after the boxes, Saved and the title have their starting
  // values, so that those settings do not overwrite what opening the file sets.
  if (!start.isEmpty()) qz::app::guarded(this, [this, &start] { OpenTemplateFile(start); });
  ReportControl1->CalcPageSize();
}

// ---------------------------------------------------------------------------------------------
// Showing, placing and scaling the page.

void TReportDesignForm::showEvent(QShowEvent *event) {
  TForm::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Skipping them keeps FormShow from refilling the lists and resending the inputs each
  // time.
  if (!event->spontaneous()) qz::app::guarded(this, [this] { FormShow(); });
}

// Passes the opener's inputs on to the queries, the run time and the field lists, so they must be
// set before the window is shown. Later changes to them take effect only at the next show by the
// program.
void TReportDesignForm::FormShow() {
  Query->DatabaseName = DatabaseName;
  QyPrintFile->DatabaseName = DatabaseName;
  setScaleAndPlace();

  ReportRunTime1->PrintFields = PrintFields;
  QStringList lines;
  for (const QString &spec : {MasterDataSetSpec, DetailDataSetSpec})
    if (!spec.isEmpty()) lines << QStringLiteral("SetDataSet(") + spec + QStringLiteral(");");
  ReportRunTime1->SetData = lines;

  // Cleared first, so that showing the same window again does not list every field twice.
  MasterFieldList->clear();
  DetailFieldList->clear();
  for (const TPrintFields &field : PrintFields) {
    // A field without a caption would be a blank row in the list. A field with both flags set goes
    // into both lists.
    if (field.Caption.isEmpty()) continue;
    if (field.AsMasterField) MasterFieldList->addItem(field.Caption);
    if (field.AsDetailField) DetailFieldList->addItem(field.Caption);
  }
}

// Every resize fits the page again, so a zoom chosen with the buttons lasts only until the window
// changes size.
void TReportDesignForm::resizeEvent(QResizeEvent *event) {
  TForm::resizeEvent(event);
  qz::app::guarded(this, [this] { FitToWindow(); });
}

// Watches the control and the scroll box for size changes only and passes each event on to the
// base class. PlacePage moves the control without resizing it, so handling the control's resize
// here does not set off another one.
bool TReportDesignForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Resize) {
    // A press on a zoomed page brings the control back to its own size: the window takes the
    // control's scale as its zoom and places the page again.
    if (watched == ReportControl1 && ReportControl1->isVisible()) {
      // Without this, the next zoom step would start from a scale the page no longer has. The
      // visibility test leaves out resizes while setScaleAndPlace has the control hidden, as Zoom
      // is then the source of the scale and not its result.
      Zoom = ReportControl1->Scale();
      PlacePage();
    } else if (watched == ScrollBox1) {
      PlacePage();
    }
  }
  return TForm::eventFilter(watched, event);
}

// Centres the control where there is room and otherwise keeps it 5 pixels from the top left. With
// a window 1000 by 720, a scroll box 800 wide and a control 400 by 300, left is (800 - 400 - 20) /
// 2 = 190, top is (720 - 300 - 150) / 2 + 5 = 140, and the canvas needs at least 595 by 445.
void TReportDesignForm::PlacePage() {
  QWidget *canvas = ScrollBox1->widget();
  const int controlWidth = ReportControl1->width();
  const int controlHeight = ReportControl1->height();
  int left = 5;
  // The test uses the window's width, but the field panel takes 176 of it. A 600 wide control in a
  // 700 wide window passes the test while the scroll box has only about 524, giving (524 - 600 -
  // 20) / 2 = -48; qMax turns that into 5, so the left edge stays reachable.
  if (controlWidth + 20 < width()) left = qMax(5, (ScrollBox1->width() - controlWidth - 20) / 2);
  const int t = (height() - controlHeight - 150) / 2;
  const int top = t > 0 ? t + 5 : 5;
  ReportControl1->move(left, top);
  // The scroll box gives the canvas at least its own size, and scrolls what is larger.
  canvas->setMinimumSize(left + controlWidth + 5, top + controlHeight + 5);
}

void TReportDesignForm::setScaleAndPlace() {
  // Hidden while its scale changes, so that the page is painted once.
  ReportControl1->hide();
  // The scale comes before PlacePage, which reads the control's width and height.
  ReportControl1->SetScale(Zoom);
  PlacePage();
  ReportControl1->show();
}

// Works from the kept page size and not from the control's present size, so the current zoom has
// no influence on the result. The fixed 160 and 171 are the room left for everything around the
// page. In a window 1024 by 720, a page 800 by 1120 gives 560 / 1120 = 50 vertically and stays at
// 100 horizontally, since 853 is not less than 800; Zoom becomes 50.
void TReportDesignForm::FitToWindow() {
  const qint32 pageHeight = ReportControl1->KeptPageHeight();
  const qint32 pageWidth = ReportControl1->KeptPageWidth();
  int vertical = 100;
  int horizontal = 100;
  // A page of no size is shown as it is rather than divided by.
  if (pageHeight > 0 && height() - 160 < pageHeight)
    vertical = int(std::trunc(double(height() - 160) / pageHeight * 100));
  if (pageWidth > 0 && width() - 171 < pageWidth)
    horizontal = int(std::trunc(double(width() - 171) / pageWidth * 100));
  // The smaller value makes the page fit both ways, and since both start at 100, fitting never
  // enlarges it. In a window less than 160 high the quotient is zero or negative, and the lower
  // bound of 1 keeps the scale positive.
  Zoom = qMax(1, qMin(vertical, horizontal));
  setScaleAndPlace();
}

// Goes back to full scale without regard to the window size, where FitToWindow might choose less.
void TReportDesignForm::UpdateOldies(const QString &) {
  Zoom = 100;
  ReportControl1->SetScale(Zoom);
  PlacePage();
}

void TReportDesignForm::FitClick() {
  ReportControl1->FreeEdit();
  FitToWindow();
}

// Steps by ten percentage points from whatever scale is current, so a fitted 56 becomes 66 and
// then 76. There is no upper bound here.
void TReportDesignForm::ZoomInClick() {
  Zoom += 10;
  ReportControl1->FreeEdit();
  setScaleAndPlace();
}

// Repeated presses from 25 give 15, then 10, and stay there.
void TReportDesignForm::ZoomOutClick() {
  // Below a tenth the page is too small to point at.
  Zoom = qMax(10, Zoom - 10);
  ReportControl1->FreeEdit();
  setScaleAndPlace();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_ReportDesignFormUnit.cpp"

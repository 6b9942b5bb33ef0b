/*
 * Runs the archive browser: a category tree on the left narrows the archive list on the right, and
 * the tool bar and four list buttons act on the current archive. The constructor builds widgets,
 * queries and bindings; FormCreate then sets sizes, layout storage and tree handlers, and FormShow
 * fills the tree, asks for a search and opens the list. A tree selection ends in
 * ReloadArchiveList, which joins SelectText, PresetCondition, TypeCondition and OrderByText into
 * the SQL. LoadedTypeId and ListLoaded tell it whether the open list still fits. The editor and
 * the sub-list windows work on this same Query, so they see its current row.
 */
#include "records/ArchiveFormUnit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "library/ArchiveRecords.h"
#include "library/FindFormDialogUnit.h"
#include "library/MasterFields.h"
#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZSettingFun.h"
#include "library/QZThreadUnit.h"
#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "platform/core/Rounding.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Application.h"
#include "platform/ui/Tag.h"
#include "records/EditArchivesFormUnit.h"
#include "records/SelectArchivesDetailFormUnit.h"
#include "records/SelectArchivesLendFormUnit.h"
#include "records/SelectAttachmentsFormUnit.h"
#include "records/SubListCommands.h"
#include "shell/MainFormUnit.h"
#include "shell/QZ3DLABELUnit.h"

namespace {

namespace ar = qz::archiverecords;
namespace mf = qz::masterfields;

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
// Doubles as the fallback of CurrentTypeId: it holds before the first selection and whenever the
// tree reports no node.
const QString kRootId = QStringLiteral("G001");
const QString kRootName = QStringLiteral("档案类别");
const QString kConditionHead = QStringLiteral("查找条件：");
const QString kNoArchivesShown = QStringLiteral("查找条件：不显示资料");
const QString kListHead = QStringLiteral("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ");
const QString kChildOrder = QStringLiteral(" ORDER BY ORDER_ID");
const QString kEmptyTree =
    QStringLiteral("必须先关闭这个窗口，然后打开“档案类别录入编辑”窗口输入档案类别资料");
const QString kNoNode = QStringLiteral("必须选择一个档案类别节点");
const QString kNoArchiveRecords = QStringLiteral("没有档案记录");
const QString kBackupQuestion = QStringLiteral(
    "请在批处理前做个数据备份，以便批处理过程中发生错误时用数据备份恢复数据，是否已经备份过数据");
constexpr int kBarHeight = 22;
// Four of these make the fixed 548 pixels of Panel5, which CentreListButtons then centres as one
// block.
constexpr int kListButtonWidth = 137;

QFrame *panel(QWidget *parent, const char *name) {
  auto *frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  return frame;
}

}  // namespace

// Widgets come before the data components, because Query and the data source are given the grid
// and buttons by pointer. Query, DS, ToolBar1, Panel1 and the button_ members are used without
// being created here, so the base constructor must have made them.
TArchiveForm::TArchiveForm(QWidget *owner) : TQZDForm(owner) {
  setObjectName(QStringLiteral("ArchiveForm"));
  setWindowTitle(QStringLiteral("档案资料录入编辑窗口"));
  // Equal minimum and maximum make the size fixed. FormCreate replaces all three values once the
  // main window's client area is large enough.
  setMinimumSize(1011, 651);
  setMaximumSize(1011, 651);
  resize(1011, 651);

  // --- the tool bar: the batch and the move in place of save and cancel, the closing button
  // at the end, the navigation shown.
  button_save->setText(QStringLiteral("批处理F8"));
  button_cancel->setText(QStringLiteral("移动F9"));
  Button_Other->setText(QStringLiteral("设 置"));
  button_check->setText(QStringLiteral("审核"));
  // Captions and names part ways on this tool bar: button_save starts the batches, button_cancel
  // moves one archive, Button_Move closes the window, and the hidden button_close shares
  // button_cancel's handler. Go by the Bind calls below, not by the names.
  button_close->setText(QStringLiteral("移动"));
  Button_Move = new TToolButton(QStringLiteral("关闭F12"), ToolBar1);
  Button_Move->setObjectName(QStringLiteral("Button_Move"));
  Button_Move->ImageIndex = 13;
  ToolBar1->AddButton(Button_Move);
  for (TToolButton *shown :
       {button_First, button_Prior, button_next, button_Last, Button_Other, button_close})
    shown->show();
  button_check->hide();
  button_close->hide();

  // --- the tree on the left
  Panel2 = panel(Panel1, "Panel2");
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  QZTreeView = new TQZTreeView(Panel2);
  QZTreeView->setObjectName(QStringLiteral("QZTreeView"));
  QZTreeView->setIndentation(27);
  QZTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
  QZTreeView->setCursor(Qt::PointingHandCursor);
  QZTreeView->Images = {style()->standardIcon(QStyle::SP_DirClosedIcon),
                        style()->standardIcon(QStyle::SP_DirOpenIcon),
                        style()->standardIcon(QStyle::SP_FileIcon)};
  auto *treeLayout = new QVBoxLayout(Panel2);
  treeLayout->setContentsMargins(1, 1, 1, 1);
  treeLayout->addWidget(QZTreeView);

  // --- the list on the right: the condition bar, the grid over the processing panel, the
  // bottom bar with the four list buttons.
  auto *right = new QWidget(Panel1);
  right->setObjectName(QStringLiteral("PanelRight"));
  Panel3 = panel(right, "Panel3");
  Panel3->setFixedHeight(kBarHeight);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
  QZ3DLabel1 = new TQZ3DLabel(Panel3);
  QZ3DLabel1->setObjectName(QStringLiteral("QZ3DLabel1"));
  QZ3DLabel1->SetAutoSize(false);
  QZ3DLabel1->SetDrawType(dtLightInsert);
  QZ3DLabel1->SetAlignment(taCenter);
  QZ3DLabel1->SetCaption(kConditionHead);

  auto *gridHolder = new QWidget(right);
  gridHolder->setObjectName(QStringLiteral("PanelGrid"));
  // The grid and the busy panel share one place and only one shows at a time. ReloadArchiveList
  // finds this stack again through the layout of the grid's parent, so the grid must stay a direct
  // child of gridHolder.
  auto *stack = new QStackedLayout(gridHolder);
  stack->setContentsMargins(0, 0, 0, 0);
  PanelShow = panel(gridHolder, "PanelShow");
  auto *busy = new QLabel(QStringLiteral("正在处理数据......"), PanelShow);
  busy->setObjectName(QStringLiteral("LabelShow"));
  QFont busyFont = busy->font();
  busyFont.setPixelSize(35);
  busyFont.setBold(true);
  busy->setFont(busyFont);
  busy->setAlignment(Qt::AlignCenter);
  auto *busyLayout = new QVBoxLayout(PanelShow);
  busyLayout->addWidget(busy);
  DBGrid1 = new TQZNDBGrid(gridHolder);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                      dgRowSelect | dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->SetFooterRowCount(1);
  DBGrid1->FooterColor = qz::colors::clYellow;
  DBGrid1->SetDataSource(DS);
  stack->addWidget(PanelShow);
  stack->addWidget(DBGrid1);
  stack->setCurrentWidget(DBGrid1);

  Panel4 = panel(right, "Panel4");
  Panel4->setFixedHeight(kBarHeight);
  Panel5 = panel(Panel4, "Panel5");
  auto listButton = [this](const char *name, const QString &caption) {
    auto *b = new TToolButton(caption, Panel5);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFixedSize(kListButtonWidth, kBarHeight);
    return b;
  };
  // The buttons stand in the row as 1, 3, 4, 2. The numbers in their names do not give their
  // position.
  SpeedButton1 = listButton("SpeedButton1", DetailKindName);
  SpeedButton3 = listButton("SpeedButton3", QStringLiteral("档案电子文档"));
  SpeedButton4 = listButton("SpeedButton4", QStringLiteral("档案图片资料"));
  SpeedButton2 = listButton("SpeedButton2", QStringLiteral("档案借阅记录"));
  auto *buttons = new QHBoxLayout(Panel5);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  for (TToolButton *b : {SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton2})
    buttons->addWidget(b);
  Panel5->setFixedSize(4 * kListButtonWidth, kBarHeight);
  // Installed only now because eventFilter uses DBGrid1, Panel5 and QZ3DLabel1, which must exist
  // when the first resize arrives.
  Panel4->installEventFilter(this);
  Panel3->installEventFilter(this);

  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  rightLayout->addWidget(Panel3);
  rightLayout->addWidget(gridHolder, 1);
  rightLayout->addWidget(Panel4);

  Splitter1 = new QSplitter(Qt::Horizontal, Panel1);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(1);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(Panel2);
  Splitter1->addWidget(right);
  Splitter1->setStretchFactor(1, 1);
  // The tree starts at 220 pixels and the list at 791. The stretch factor above gives further
  // width to the list.
  Splitter1->setSizes({220, 1011 - 220});
  auto *body = new QHBoxLayout(Panel1);
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(Splitter1);

  // --- data components
  QyArchiveType = new TQuery(this);
  // Supplies the category names to the list's fields, so it must exist before
  // declareArchiveListFields receives it. ReloadArchiveList reopens it with every reload to pick
  // up renamed categories.
  QyArchiveType->setObjectName(QStringLiteral("QyArchiveType"));
  QyArchiveType->DatabaseName = kDb;
  QyArchiveType->SetSQLText(QStringLiteral(
      "SELECT ARCHIVE_TYPE_ID,ARCHIVE_TYPE_NAME,ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE"));

  Query->DatabaseName = kDb;
  Query->SetTableName(ar::MasterTable);
  Query->DBNGride = DBGrid1;
  mf::declareArchiveListFields(Query, QyArchiveType);
  ar::setRecordUpdateTexts(*UpdateSQL1, ar::MasterTable);
  // The cascade over what the archive owns hangs on this hook. It expects the transaction that
  // DeleteCurrentArchive opens around DeleteRecord, and it collects the stored files that are
  // removed after the commit.
  Query->BeforeDelete = [this](TDataSet *dataSet) { QueryBeforeDelete(dataSet); };

  UpdateSQL2 = new TUpdateSQL(this);
  UpdateSQL2->setObjectName(QStringLiteral("UpdateSQL2"));
  mf::setDefinitionUpdateTexts(*UpdateSQL2, mf::MasterDefinitionTable);
  QyFieldName = new TQZQuery(this);
  QyFieldName->setObjectName(QStringLiteral("QyFieldName"));
  QyFieldName->DatabaseName = kDb;
  QyFieldName->SqlType = urStandard;
  // This query is also handed to the settings window as its DefinitionsQuery, so it needs the
  // update object and not just the SELECT.
  QyFieldName->SetCachedUpdates(true);
  QyFieldName->SetUpdateObject(UpdateSQL2);
  QyFieldName->SetTableName(mf::MasterDefinitionTable);
  QyFieldName->SetSQLText(mf::definitionsSql(mf::MasterDefinitionTable));

  FindFormDialog = new TFindFormDialog(this);
  FindFormDialog->setObjectName(QStringLiteral("FindFormDialog"));
  FindFormDialog->SqlType = urStandard;
  FindFormDialog->PopupWindow = [this](QString &value, QString &id, const QString &fieldName) {
    FindFormDialogPopupWindow(value, id, fieldName);
  };
  QZThread = new TQZThread(this);
  QZThread->setObjectName(QStringLiteral("QZThread"));

  // The data source also governs the hidden move button and the four list buttons.
  DS->ButtonNew = button_close;
  DS->SpeedButton1 = SpeedButton1;
  // The numbers cross over on purpose of position: the data source's slots 1 to 4 follow the row
  // from left to right, so its slot 2 is SpeedButton3, slot 3 is SpeedButton4 and slot 4 is
  // SpeedButton2.
  DS->SpeedButton2 = SpeedButton3;
  DS->SpeedButton3 = SpeedButton4;
  DS->SpeedButton4 = SpeedButton2;
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };

  // --- handlers
  Bind(button_add, &TArchiveForm::button_addClick);
  Bind(button_edit, &TArchiveForm::button_editClick);
  Bind(button_delete, &TArchiveForm::button_deleteClick);
  Bind(button_save, &TArchiveForm::button_saveClick);
  Bind(button_cancel, &TArchiveForm::button_cancelClick);
  Bind(button_close, &TArchiveForm::button_cancelClick);
  Bind(button_find, &TArchiveForm::button_findClick);
  Bind(button_print, &TArchiveForm::button_printClick);
  Bind(Button_Other, &TArchiveForm::Button_OtherClick);
  Bind(Button_Move, &TArchiveForm::Button_MoveClick);
  Bind(SpeedButton1, &TArchiveForm::SpeedButton1Click);
  Bind(SpeedButton2, &TArchiveForm::SpeedButton2Click);
  Bind(SpeedButton3, &TArchiveForm::SpeedButton3Click);
  Bind(SpeedButton4, &TArchiveForm::SpeedButton4Click);
  // Only the collapse is taken straight from Qt's signal. Expansion and selection come through the
  // tree's own OnExpanding and OnChange, which FormCreate sets.
  connect(QZTreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) {
    qz::app::guarded(QZTreeView, [this, node] { QZTreeViewCollapsing(node); });
  });
  // Qt delivers the mouse events of an item view to its viewport, so a filter on the grid itself
  // would not see the clicks.
  DBGrid1->viewport()->installEventFilter(this);
}

TArchiveForm::~TArchiveForm() {
  // The tree's nodes go with the tree; the chooser goes with the window.
  CurrentNode = nullptr;
  // The chooser was created with this window as its owner and is also held by the unique_ptr.
  // Deleting it here happens before the base destructor deletes the window's children, so it is
  // not reached twice.
  typeChooser_.reset();
}

// Compares the id column with its own name as a text. The statement stays valid and the list opens
// with its columns but without rows, as long as no archive has that text as its id.
QString TArchiveForm::NoArchiveCondition() {
  return QStringLiteral("ARCHIVE_RECORD_ID = 'ARCHIVE_RECORD_ID'");
}

// Stands in for a category condition when no node is selected. It gives an empty list as long as
// no archive belongs to a category with the id 'A'.
QString TArchiveForm::NoCategoryCondition() { return QStringLiteral("ARCHIVE_TYPE_ID = 'A'"); }

// Creates the chooser on first use and returns the same one from then on. Search, editor, single
// move and batch move share it, so a caller must read its selection before another one shows it.
// The window keeps ownership.
TSelectArchivesTypeForm *TArchiveForm::TypeChooser() {
  if (!typeChooser_) typeChooser_ = std::make_unique<TSelectArchivesTypeForm>(this);
  return typeChooser_.get();
}

// --- creation and showing ----------------------------------------------------------------------

void TArchiveForm::FormCreate() {
  // 1. The size of the main window's client area.
  if (MainClientHeight > 35 && MainClientWidth > 10) {
    // A client area of 1280 by 800 gives a fixed window of 1270 by 765. The condition above keeps
    // both results greater than zero.
    setMinimumSize(MainClientWidth - 10, MainClientHeight - 35);
    setMaximumSize(MainClientWidth - 10, MainClientHeight - 35);
    resize(MainClientWidth - 10, MainClientHeight - 35);
  }
  CentreListButtons();
  // 2.
  TQZDForm::FormCreate();
  // 3.
  FieldsData.clear();
  // Clearing before resizing leaves 48 default entries and nothing from an earlier creation. All
  // three arrays have their length before FormShow passes them to BuildMasterFieldArrays.
  FieldsData.resize(48);
  MasterPrintFields.clear();
  MasterPrintFields.resize(48);
  DetailPrintFields.clear();
  DetailPrintFields.resize(110);
  // 4. Each user's widths and order of the list's columns.
  DBGrid1->FormName = QStringLiteral("ArchiveForm");
  DBGrid1->LayoutTable = QStringLiteral("SYS_ARCHIVE_DBGRID_TABLE");
  DBGrid1->DataBaseName = kDb;
  DBGrid1->UserId = CurrentUserId;
  DBGrid1->SaveOrder = true;
  // 5.
  SortCaptions.clear();
  SortFields.clear();
  ProgramGroupName = QStringLiteral("档案管理");
  ProgramName = QStringLiteral("档案资料录入编辑管理");
  SpeedButton1->setText(DetailKindName);
  PresetConditionCaption = kConditionHead;
  // 6.
  FindFormDialog->Caption = QStringLiteral("档案");
  FindFormDialog->SetColours(FocusColor, EditColor);
  FindFormDialog->AllDataSql = ar::MasterTable;
  // Read once per creation. FormShow builds InsertData from it and OpenEditor passes it on, so
  // both follow the same value while the window is open.
  AutoArchiveId = IsSettingOn(QStringLiteral("档案编号"));
  // 7. The tree; its first selection opens no list.
  QZTreeView->OnExpanding = [this](TQZTreeView *tree, QTreeWidgetItem *node, bool &allow) {
    QZTreeViewExpanding(tree, node, allow);
  };
  QZTreeView->OnChange = [this](TQZTreeView *tree, QTreeWidgetItem *node) {
    QZTreeViewChange(tree, node);
  };
  QZTreeView->HookEvents();
  // BuildTree and the selection of the root in FormShow can both reach QZTreeViewChange. Until
  // FormShow clears this flag, such a change records the node but opens no list, since the search
  // condition is not known yet.
  SuppressTreeReload = true;
  CurrentTypeId = kRootId;
  QZTreeView->RootName = kRootName;
  QZTreeView->RootId = kRootId;
  QZTreeView->DataBaseName = kDb;
  QZTreeView->SetLevelSql(1, QString(), QString(), QStringLiteral("A"), QString(), 0);
}

// The order of the steps matters. The check array exists before the column setup names its archive
// number check, the tree is built before the search because an empty tree skips the dialog, and
// the list opens last, when condition and columns are known.
void TArchiveForm::FormShow() {
  // 1. Rights, buttons, the query and the data source.
  TQZDForm::FormShow();
  // 2. and 3.
  InsertData = ar::masterInsertData(CurrentUserName, TodayText, AutoArchiveId);
  Query->SetInsertData(InsertData);
  EditData = ar::editStamps(CurrentUserName, TodayText);
  Query->SetEditData(EditData);
  // 4.
  BuildMasterCheckArray();
  Query->SetCheckData(CheckData);
  // 5.
  if (!IsSystemAdmin) Button_Other->hide();
  // 6. The root selected; the list waits for the search below.
  QZTreeView->BuildTree();
  if (QZTreeView->topLevelItemCount() > 0) {
    QTreeWidgetItem *root = QZTreeView->topLevelItem(0);
    QZTreeView->setCurrentItem(root);
    // Set directly as well, because Qt reports a current item only when it changes. CurrentTypeId
    // already holds the root's id from FormCreate. With an empty tree the node stays null and
    // ReloadArchiveList uses NoCategoryCondition.
    CurrentNode = root;
  }
  // 7.
  EnsureDefaultMasterFields();
  ApplyMasterColumnOrder();
  ApplyMasterColumnSetup();
  // 8. The search condition.
  if (!UsePresetCondition) {
    // Reached only when no caller brought a condition. A cancelled dialog or an empty tree still
    // opens the list, but with a condition meant to match nothing, so the window does not load the
    // whole table unasked.
    QString condition, caption;
    if (QZTreeView->topLevelItemCount() > 0 && RunSearchDialog(condition, caption)) {
      PresetCondition = condition;
      PresetConditionCaption = caption;
    } else {
      PresetCondition = NoArchiveCondition();
      PresetConditionCaption = kNoArchivesShown;
    }
  }
  // 9.
  {
    // A guard and not a plain assignment: if the reload throws, the flag is cleared all the same,
    // and later clicks in the tree still load their category.
    const auto reloadFollows = qScopeGuard([this] { SuppressTreeReload = false; });
    ReloadArchiveList();
  }
  // 10.
  SpeedButton2->setEnabled(Rights.Currency);
  SpeedButton4->setEnabled(Rights.Currency);
}

void TArchiveForm::FormActivate() { ActiveWindowId = 19; }

// Returns false on cancel and leaves both outputs untouched. A search for all data returns true
// with an empty condition, which listStatement reads as no restriction. Otherwise the fragments
// are joined in parentheses, because the category condition follows with AND: without them, "a or
// b AND category" would apply the category to b alone.
bool TArchiveForm::RunSearchDialog(QString &condition, QString &caption) {
  if (!FindFormDialog->Execute()) return false;
  if (FindFormDialog->IsAllData()) {
    condition.clear();
    caption = kConditionHead;
    return true;
  }
  // The dialog's fragments carry their own " and " and " or ".
  condition =
      QStringLiteral("(") + FindFormDialog->Conditions().join(QString()) + QStringLiteral(")");
  caption = kConditionHead + FindFormDialog->GetConditionText();
  return true;
}

// --- columns and checks ------------------------------------------------------------------------

void TArchiveForm::EnsureDefaultMasterFields() { mf::EnsureDefaultMasterFields(QyFieldName); }

void TArchiveForm::ApplyMasterColumnOrder() {
  QStringList defined;
  for (const mf::DefinitionRow &row : mf::readDefinitionRows(QyFieldName, QString()))
    defined << row.FieldName;
  mf::ApplyMasterColumnOrder(Query, defined);
  SelectText = kListHead;
}

// Fills FieldsData and the two print arrays in place and takes the sort captions and fields from
// the result. Those two lists go together into ChooseSortOrder, so they must be replaced together.
void TArchiveForm::BuildMasterFieldArrays() {
  const mf::MasterColumns columns =
      mf::BuildMasterFieldArrays(QyFieldName, FieldsData, MasterPrintFields, DetailPrintFields);
  SortCaptions = columns.SortCaptions;
  SortFields = columns.SortFields;
}

// List, grid and search dialog all receive the same FieldsData. After a change of the definitions
// the three must be set again together, or they would describe different columns.
void TArchiveForm::ApplyMasterColumnSetup() {
  SortCaptions.clear();
  SortFields.clear();
  BuildMasterFieldArrays();
  Query->SetFieldsData(FieldsData);
  DBGrid1->SetFieldsData(FieldsData);
  FindFormDialog->SetFieldsData(FieldsData);
  mf::NameArchiveNumberCheck(CheckData, ArchiveNumberingMode);
}

// Assigns into the existing CheckData member. OpenEditor hands out a pointer to that member, so
// the array is replaced but the object stays where it is.
void TArchiveForm::BuildMasterCheckArray() {
  CheckData = mf::BuildMasterCheckArray(ArchiveNumberingMode);
  mf::NameArchiveNumberCheck(CheckData, ArchiveNumberingMode);
}

// --- the tree ----------------------------------------------------------------------------------

void TArchiveForm::QZTreeViewExpanding(TQZTreeView *tree, QTreeWidgetItem *node, bool &) {
  // The children's statement is set at the moment of expanding, for this node alone. The unnamed
  // last parameter could refuse the expansion and is left as the tree passed it.
  SetCategoryChildrenSql(tree, node, kChildOrder);
}

// Without a node the list closes and the category falls back to the root. LoadedTypeId keeps its
// old value, but the closed Query fails the Active() test in ReloadArchiveList, so selecting the
// same category again still loads it.
void TArchiveForm::QZTreeViewChange(TQZTreeView *tree, QTreeWidgetItem *node) {
  if (!node) {
    Query->CloseQuery();
    CurrentTypeId = kRootId;
    CurrentTypeName.clear();
    CurrentNode = nullptr;
    return;
  }
  CurrentNode = node;
  CurrentTypeId = tree->GetNodeId(node);
  CurrentTypeName = tree->GetNodeName(node);
  if (!SuppressTreeReload) ReloadArchiveList();
}

void TArchiveForm::QZTreeViewCollapsing(QTreeWidgetItem *node) {
  QZTreeView->SetImageIndex(node, TQZTreeView::imgHasChildren);
}

// --- the list ----------------------------------------------------------------------------------

QString TArchiveForm::listStatement() const {
  // Either condition may be empty. With preset "(X = 1)" and type "T = 2" the tail is " WHERE (X =
  // 1) AND T = 2"; with one of them it is that one alone, and with neither the whole table is
  // listed.
  QString sql = SelectText;
  if (!PresetCondition.isEmpty() && !TypeCondition.isEmpty())
    sql += QStringLiteral(" WHERE ") + PresetCondition + QStringLiteral(" AND ") + TypeCondition;
  else if (!PresetCondition.isEmpty())
    sql += QStringLiteral(" WHERE ") + PresetCondition;
  else if (!TypeCondition.isEmpty())
    sql += QStringLiteral(" WHERE ") + TypeCondition;
  return sql;
}

// Does nothing but refresh the display when the list is open, loaded and of the current category.
// A caller that needs new rows for the same category must first break one of the three:
// button_findClick clears LoadedTypeId and ListLoaded, and ApplyChangedDefinitions closes Query.
void TArchiveForm::ReloadArchiveList() {
  if (!(Query->Active() && LoadedTypeId == CurrentTypeId && ListLoaded)) {
    // 2. The category's part of the condition.
    if (!CurrentNode)
      TypeCondition = NoCategoryCondition();
    else if (CurrentTypeId != LoadedTypeId)
      TypeCondition = ArchiveTypeCondition(CurrentTypeId, TQZTreeView::Level(CurrentNode));
    // 3.
    LoadedTypeId = CurrentTypeId;
    SelectText = kListHead;
    Query->DisableControls();
    // A successful OpenQuery gives the controls back itself, so the guard may do so only while
    // this is false. Enabling them twice would upset the balance with the DisableControls above.
    bool opened = false;
    const auto controlsBack = qScopeGuard([this, &opened] {
      // A failed open leaves the controls to the caller.
      if (!opened) Query->EnableControls();
      if (Query->Active()) {
        // The flag is reset so that the user's widths and order are applied again to the columns
        // of the reopened list. This also runs when the order chooser throws while the earlier
        // list is still open.
        DBGrid1->LayoutApplied = false;
        DBGrid1->ApplyLayout();
      }
    });
    // 4. and 5.
    const QString statement = listStatement();
    if (OrderByText.isEmpty() && !SortCaptions.isEmpty())
      OrderByText =
          ChooseSortOrder(SortCaptions, SortFields, QString(), QStringLiteral("排序方式选择"));
    // Used when there is nothing to sort by or nothing was chosen. The leading space is needed
    // because the text is appended directly to the statement. OrderByText then stays for later
    // categories, so the question comes back only after a new search clears it.
    if (OrderByText.isEmpty()) OrderByText = QStringLiteral(" ORDER BY ARCHIVE_ID");
    // 6. The category names as they stand now, then the list.
    Query->CloseQuery();
    Query->SetSQLText(statement + OrderByText);
    QyArchiveType->Close();
    QyArchiveType->Open();
    Query->OpenQuery();
    opened = true;
    ListLoaded = true;
  }
  // 7.
  if (auto *stack = qobject_cast<QStackedLayout *>(DBGrid1->parentWidget()->layout()))
    stack->setCurrentWidget(DBGrid1);
  showCondition();
}

void TArchiveForm::showCondition() {
  QZ3DLabel1->SetCaption(PresetConditionCaption);
  // The label has no layout and is placed by hand: a Panel3 of 790 pixels gives it 780 by 20 at
  // (5, 1). qMax keeps the width from going negative while the panel is still very narrow. The
  // filter calls this again on each resize of Panel3.
  QZ3DLabel1->setGeometry(5, 1, qMax(0, Panel3->width() - 10), kBarHeight - 2);
  QZ3DLabel1->SetAlignment(taCenter);
}

void TArchiveForm::CentreListButtons() {
  // Halves go to the even neighbour: a Panel4 of 791 gives (791 - 548) / 2 = 121.5 and so 122, and
  // one of 793 gives 122.5 and also 122.
  const int left = int(qz::roundHalfEven((Panel4->width() - Panel5->width()) / 2.0));
  Panel5->move(left, 0);
}

// Returning true swallows the event. Resizes are only observed and go on to the base; of the
// grid's viewport events, the presses and double clicks during a batch are stopped, as is whatever
// takeGridMouse reports as handled.
bool TArchiveForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Resize) {
    if (watched == Panel4) CentreListButtons();
    if (watched == Panel3) showCondition();
  }
  if (watched == DBGrid1->viewport()) {
    // A batch runs: the list opens no editor and changes no layout meanwhile.
    if (batchRunning_ &&
        (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress))
      return true;
    if (qz::sublists::takeGridMouse(
            event, DBGrid1, [this] { DBGrid1MouseRightDown(); }, [this] { DBGrid1DblClick(); }))
      return true;
  }
  return TQZDForm::eventFilter(watched, event);
}

// --- search ------------------------------------------------------------------------------------

void TArchiveForm::button_findClick(QObject *) {
  QString condition, caption;
  if (!RunSearchDialog(condition, caption)) return;
  PresetCondition = condition;
  PresetConditionCaption = caption;
  // Clearing this does more than force the reload: only a category that differs from LoadedTypeId
  // makes ReloadArchiveList build TypeCondition anew.
  LoadedTypeId.clear();
  // A new search asks for the order again.
  OrderByText.clear();
  showCondition();
  ListLoaded = false;
  ReloadArchiveList();
}

void TArchiveForm::FindFormDialogPopupWindow(QString &value, QString &id,
                                             const QString &fieldName) {
  // Passes a function instead of the chooser, so that the chooser is created only if the field
  // being searched really asks for it.
  PickArchiveSearchValue([this] { return TypeChooser(); }, value, id, fieldName);
}

void TArchiveForm::DBGrid1MouseRightDown() { DBGrid1->RestoreDefaultLayout(); }

// --- keys and buttons --------------------------------------------------------------------------

void TArchiveForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
  // The browser's own keys: F9 moves and F12 closes here.
  TQZBaseForm::FormKeyDown(key, shift);
  // Each key presses the button that carries its caption, so key and click share one handler. F8
  // goes to button_save for the batches, F9 to button_cancel for the move and F12 to Button_Move
  // for closing.
  QAbstractButton *button = nullptr;
  switch (key) {
    case Qt::Key_F5:
      button = button_add;
      break;
    case Qt::Key_F6:
      button = button_edit;
      break;
    case Qt::Key_F7:
      button = button_delete;
      break;
    case Qt::Key_F8:
      button = button_save;
      break;
    case Qt::Key_F9:
      button = button_cancel;
      break;
    case Qt::Key_F10:
      button = button_find;
      break;
    case Qt::Key_F11:
      button = button_print;
      break;
    case Qt::Key_F12:
      button = Button_Move;
      break;
    default:
      break;
  }
  if (button) PressButton(button);
}

// Loans and pictures follow the Currency right whenever the list is not being edited; during
// editing they stay as they are. The batch and move buttons copy button_add, so its enabled state
// must be settled before this runs.
void TArchiveForm::DSStateChange(QObject *) {
  if (!qz::db::isEditing(Query->State())) {
    SpeedButton2->setEnabled(Rights.Currency);
    SpeedButton4->setEnabled(Rights.Currency);
  }
  // The batch and the move need what adding needs: the add right and the browse state.
  button_save->setEnabled(button_add->isEnabled());
  button_cancel->setEnabled(button_add->isEnabled());
}

// Checks in the order tree, node, rows and shows the message of the first that fails. Adding and
// the double click pass false because they also work on an empty list; only editing needs a row.
bool TArchiveForm::mayOpenEditor(bool needsRows) {
  if (QZTreeView->topLevelItemCount() == 0) {
    ShowPromptMessage(kEmptyTree);
    return false;
  }
  if (!CurrentNode) {
    ShowPromptMessage(kNoNode);
    return false;
  }
  if (needsRows && (!Query->Active() || Query->IsEmpty())) {
    ShowPromptMessage(QStringLiteral("没有档案资料"));
    return false;
  }
  return true;
}

// The gate for commands that act on an existing archive: both batches, the single move and the
// four list buttons. A closed list counts as empty.
bool TArchiveForm::mayOpenList(const QString &emptyMessage) {
  if (Query->Active() && !Query->IsEmpty()) return true;
  ShowPromptMessage(emptyMessage);
  return false;
}

void TArchiveForm::notAvailable(QAbstractButton *button) {
  ShowPromptMessage(FunctionNotAvailableMessage(button->text()));
}

// The editor receives pointers to Query, CheckData and InsertData, not copies. That holds because
// ShowModal returns only when the editor is done and the unique_ptr deletes it before this method
// ends. With both flags false it opens for browsing.
void TArchiveForm::OpenEditor(bool adding, bool editing) {
  // The editor works on this list and writes its scopes into these very arrays.
  const std::unique_ptr<TEditArchivesForm> editor(TForm::Create<TEditArchivesForm>());
  editor->TypeChooser = TypeChooser();
  editor->EditDataSet = Query;
  editor->Rights = Rights;
  editor->CheckData = &CheckData;
  editor->InsertData = &InsertData;
  editor->CurrentTypeId = CurrentTypeId;
  editor->CurrentTypeName = CurrentTypeName;
  editor->FieldDefinitions = QyFieldName;
  editor->AutoArchiveId = AutoArchiveId;
  editor->StartAdding = adding;
  editor->StartEditing = editing;
  // Deleting from the editor takes the same path as the browser's own button, so the cascade, the
  // transaction and the removal of stored files after the commit apply there too.
  editor->DeleteArchive = [this] { DeleteCurrentArchive(); };
  ForceForegroundFocus(editor.get());
  editor->ShowModal();
}

void TArchiveForm::button_addClick(QObject *) {
  if (!mayOpenEditor(false)) return;
  OpenEditor(true, false);
}

void TArchiveForm::button_editClick(QObject *) {
  if (!mayOpenEditor(true)) return;
  OpenEditor(false, true);
}

void TArchiveForm::DBGrid1DblClick() {
  // Also on an empty list: the editor then opens browsing, without a record.
  if (!mayOpenEditor(false)) return;
  OpenEditor(false, false);
}

void TArchiveForm::button_deleteClick(QObject *) { DeleteCurrentArchive(); }

// Three gates stand before a batch: a list with rows, a yes to the backup question and a choice.
// Any answer other than 1 or 2 leaves everything as it was.
void TArchiveForm::button_saveClick(QObject *) {
  if (!mayOpenList(kNoArchiveRecords)) return;
  if (!AskYesNo(kBackupQuestion)) return;
  switch (ChooseOneOfTwo(QStringLiteral("批量移动"), QStringLiteral("批量删除"),
                         QStringLiteral("操作选择"))) {
    case 1:
      BatchMove();
      break;
    case 2:
      BatchDelete();
      break;
    default:
      break;
  }
}

void TArchiveForm::button_cancelClick(QObject *) {
  if (!mayOpenList(kNoArchiveRecords)) return;
  MoveCurrentArchive();
}

// The base decides first, and a running batch can then only turn the answer to no. The batch loop
// lets events through, so a close request can arrive between two rows while the loop still uses
// this window's members.
void TArchiveForm::FormCloseQuery(bool &canClose) {
  TQZDForm::FormCloseQuery(canClose);
  // The batch's loop still works on this window.
  if (batchRunning_) canClose = false;
}

void TArchiveForm::Button_MoveClick(QObject *) { Close(); }

void TArchiveForm::SpeedButton1Click(QObject *) {
  if (!mayOpenList(QStringLiteral("没有档案记录不能有档案的") + DetailKindName)) return;
  qz::sublists::withButtonOff(SpeedButton1, [this] {
    std::unique_ptr<TSelectArchivesDetailForm> items(
        TForm::Create<TSelectArchivesDetailForm>(nullptr));
    // Handing over the list itself ties the items window to the current archive. The window is
    // created without an owner, so the unique_ptr alone deletes it, and its pointer to
    // DetailPrintFields is needed only until ShowModal returns.
    items->MasterDataSet = Query;
    items->ArchivePrintFields = &DetailPrintFields;
    items->Rights = Rights;
    items->CallerButton = SpeedButton1;
    ForceForegroundFocus(items.get());
    items->ShowModal();
  });
}

void TArchiveForm::SpeedButton2Click(QObject *) {
  if (!mayOpenList(QStringLiteral("没有档案资料,不能有档案借阅记录"))) return;
  qz::sublists::withButtonOff(SpeedButton2, [this] {
    std::unique_ptr<TSelectArchivesLendForm> loans(TForm::Create<TSelectArchivesLendForm>(nullptr));
    loans->MasterDataSet = Query;
    loans->ArchivePrintFields = &DetailPrintFields;
    ForceForegroundFocus(loans.get());
    loans->ShowModal();
  });
}

void TArchiveForm::SpeedButton3Click(QObject *) {
  if (!mayOpenList(QStringLiteral("没有档案资料,不能有档案电子文档"))) return;
  qz::sublists::withButtonOff(SpeedButton3, [this] {
    // Documents and pictures share this pattern and differ in the window type; both receive the
    // add right alone, not the whole Rights as the items window does.
    TSelectAttachmentsForm::ShowOn<TSelectArchivesMasterFileForm>(Query, Rights.Add);
  });
}

void TArchiveForm::SpeedButton4Click(QObject *) {
  if (!mayOpenList(QStringLiteral("没有档案资料,不能有档案图片资料"))) return;
  qz::sublists::withButtonOff(SpeedButton4, [this] {
    TSelectAttachmentsForm::ShowOn<TSelectArchiveMasterPictureForm>(Query, Rights.Add);
  });
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_ArchiveFormUnit.cpp"

/*
 * Edits a tree of archive categories and prints it as an outline. Choosing a node sets
 * selectedNode_ and selectedTypeId_, and nearly everything else follows from that pair: the row
 * loaded into Query, the parent and number scope of a new category, the checks before a delete and
 * the branch that is printed. The command handlers do their checks first, hand over to TQZDForm,
 * and then touch the tree only if Query->LastPostOk reports success. Printing fills QyPrint with
 * cached rows by walking the table recursively, then runs one of two reports over them.
 */
#include "structure/ArchiveTypeFormUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZSettingFun.h"
#include "library/QZTreeViewUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/Field.h"
#include "platform/ui/Tag.h"
#include "reports/OwnPrintForm.h"

// First-level rows hold this code in PRIOR_ID, so it is stored data as well as the root node's id.
// With another value here, the existing first-level categories would no longer be found below the
// root.
const QString TArchiveTypeForm::RootId = QStringLiteral("G001");
const QString TArchiveTypeForm::RootName = QStringLiteral("档案类别");

namespace {

const QString kTable = QStringLiteral("QZ_ARCHIVE_TYPE_TABLE");
const QString kReportTitle = QStringLiteral("档案类别列表");
// The deepest level a category may have: codes of at most 15 characters.
constexpr int kMaxLevel = 5;

// Leaves Prefix and Condition unset. FormShow and button_addClick fill them for the two numbered
// fields, because they depend on the selected parent.
TInsertData automatic(const char *name, const QString &caption, const QString &kind, int width,
                      const QString &value = QString()) {
  TInsertData d;
  d.FieldName = QString::fromLatin1(name);
  d.Caption = caption;
  d.Kind = kind;
  d.Width = width;
  d.Value = value;
  return d;
}

// The scope of a new category's serials: its siblings.
QString siblingScope(const QString &parentCode) {
  // For parent "001" this gives PRIOR_ID = '001', so numbers are sought among the children of 001
  // and those of other parents do not count.
  return QStringLiteral("  PRIOR_ID = ") + QuotedStr(parentCode);
}

}  // namespace

TArchiveTypeForm::TArchiveTypeForm(QWidget *owner) : TQZDForm(owner) {
  setObjectName(QStringLiteral("ArchiveTypeForm"));
  setWindowTitle(QStringLiteral("档案类别录入编辑窗口"));

  Label8 = new QLabel(
      QStringLiteral("一级档案分类可以定义档案的字段名称和数量，不同类别的档案可以有不同的字段。"),
      Panel1);
  Label8->setObjectName(QStringLiteral("Label8"));
  Label8->setWordWrap(true);
  QPalette red = Label8->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label8->setPalette(red);

  Panel2 = new QFrame(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  QZTreeView = new TQZTreeView(Panel2);
  QZTreeView->setObjectName(QStringLiteral("QZTreeView"));
  // The position in this list matters, since nodes pick their icon by index, as
  // QZTreeViewCollapsing does with imgHasChildren.
  QZTreeView->Images = {style()->standardIcon(QStyle::SP_DirClosedIcon),
                        style()->standardIcon(QStyle::SP_DirOpenIcon),
                        style()->standardIcon(QStyle::SP_FileIcon)};
  auto *treeLayout = new QVBoxLayout(Panel2);
  treeLayout->setContentsMargins(1, 1, 1, 1);
  treeLayout->addWidget(QZTreeView);
  Panel2->setFixedWidth(290);

  auto makeLabel = [this](const char *name, const QString &caption) {
    auto *label = new QLabel(caption, Panel1);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
  };
  // Creates an edit bound to one column of the row behind DS, so loading another category refills
  // the box without further code. A zero tag is not set at all.
  auto makeEdit = [this](const char *name, const char *field, int width, int tag = 0) {
    auto *edit = new TQZDBEdit(Panel1);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(DS);
    edit->SetDataField(QString::fromLatin1(field));
    edit->setFixedWidth(width);
    if (tag) qz::setTag(edit, tag);
    return edit;
  };
  Label1 = makeLabel("Label1", QStringLiteral("档案类别"));
  QZDBEdit1 = makeEdit("QZDBEdit1", "ARCHIVE_TYPE_NAME", 250);
  Label2 = makeLabel("Label2", QStringLiteral("备注"));
  QZDBEdit2 = makeEdit("QZDBEdit2", "NOTE", 250);
  Label3 = makeLabel("Label3", QStringLiteral("序号"));
  QZDBEdit3 = makeEdit("QZDBEdit3", "ORDER_ID", 80);
  QZDBEdit3->EditType = etInteger;
  // The stamps are the program's: never typed.
  Label4 = makeLabel("Label4", QStringLiteral("修改人员"));
  QZDBEdit4 = makeEdit("QZDBEdit4", "EDIT_NAME", 120, 2);
  Label5 = makeLabel("Label5", QStringLiteral("修改日期"));
  QZDBEdit5 = makeEdit("QZDBEdit5", "EDIT_DATE", 120, 2);
  Label6 = makeLabel("Label6", QStringLiteral("建档人员"));
  QZDBEdit6 = makeEdit("QZDBEdit6", "CREATE_NAME", 120, 2);
  Label7 = makeLabel("Label7", QStringLiteral("建档日期"));
  QZDBEdit7 = makeEdit("QZDBEdit7", "CREATE_DATE", 120, 2);

  auto *fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(18);
  int row = 0;
  // The pairs fix the order of the grid rows from top to bottom. Only the first one spells out its
  // type: the element type of the list is deduced from it, and the bare braces after it convert to
  // that type.
  for (const auto &[label, edit] : {std::pair<QLabel *, TQZDBEdit *>{Label1, QZDBEdit1},
                                    {Label2, QZDBEdit2},
                                    {Label3, QZDBEdit3},
                                    {Label4, QZDBEdit4},
                                    {Label5, QZDBEdit5},
                                    {Label6, QZDBEdit6},
                                    {Label7, QZDBEdit7}}) {
    label->setBuddy(edit);
    fields->addWidget(label, row, 0);
    fields->addWidget(edit, row, 1, Qt::AlignLeft);
    ++row;
  }
  fields->setColumnStretch(2, 1);
  auto *right = new QVBoxLayout;
  right->setContentsMargins(16, 24, 8, 8);
  right->addLayout(fields);
  right->addStretch(1);
  auto *body = new QHBoxLayout;
  body->setSpacing(0);
  body->addWidget(Panel2);
  body->addLayout(right, 1);
  auto *panel = new QVBoxLayout(Panel1);
  panel->setContentsMargins(6, 6, 6, 6);
  panel->setSpacing(6);
  panel->addWidget(Label8);
  panel->addLayout(body, 1);

  button_find->hide();

  // Has to exist before the reports below, because buildOutlineReport stores this pointer as their
  // data set.
  QyPrint = new TQZQuery(this);
  QyPrint->setObjectName(QStringLiteral("QyPrint"));
  // The outline rows live in the update cache and are dropped by CancelUpdates at the start of the
  // next print.
  QyPrint->SetCachedUpdates(true);
  QyPrint->SqlType = urStandard;
  QyPrint->DatabaseName = qz::db::MainDatabaseName;
  QyPrint->SetSQLText(
      QStringLiteral("SELECT  *  FROM  QZ_ARCHIVE_NODE_NAME_TABLE WHERE ORDER_ID = :ORDER_ID"));

  RepArchiveType = new TQuickRep(this);
  RepArchiveType->setObjectName(QStringLiteral("RepArchiveType"));
  buildOutlineReport(RepArchiveType, true, typeLabels_);
  RepArchiveType->OnStartPage = [this](TQuickRep &report) { RepArchiveTypeStartPage(report); };
  RepArchiveType->OnPreview = [this](TQuickRep &report) { RepArchiveTypePreview(report); };
  RepArchiveTypeOrder = new TQuickRep(this);
  RepArchiveTypeOrder->setObjectName(QStringLiteral("RepArchiveTypeOrder"));
  buildOutlineReport(RepArchiveTypeOrder, false, orderLabels_);
  RepArchiveTypeOrder->OnStartPage = [this](TQuickRep &report) {
    RepArchiveTypeOrderStartPage(report);
  };
  RepArchiveTypeOrder->OnPreview = [this](TQuickRep &report) {
    RepArchiveTypeOrderPreview(report);
  };

  // The grid behind DS and the tree share one rule: a change of the row's state enables or
  // disables the tree panel through this handler.
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };
  Query->AfterInsert = [this](TDataSet *dataSet) { QueryAfterInsert(dataSet); };
  connect(QZTreeView, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem *node) { QZTreeViewCollapsing(node); });

  Bind(button_add, &TArchiveTypeForm::button_addClick);
  Bind(button_edit, &TArchiveTypeForm::button_editClick);
  Bind(button_delete, &TArchiveTypeForm::button_deleteClick);
  Bind(button_save, &TArchiveTypeForm::button_saveClick);
  Bind(button_print, &TArchiveTypeForm::button_printClick);
}

TArchiveTypeForm::~TArchiveTypeForm() {
  // The tree's nodes go before the selection that points at them.
  selectedNode_ = nullptr;
}

// Null before the first print, and null again once that preview window is destroyed, because the
// member is a QPointer.
TPrevForm *TArchiveTypeForm::LastPreview() const { return lastPreview_; }

// --- creation and showing ----------------------------------------------------------------------

void TArchiveTypeForm::FormCreate() {
  TQZDForm::FormCreate();
  FieldsData = {
      shownColumn(QStringLiteral("ORDER_ID"), QStringLiteral("序号"), "C", QString(), true),
      shownColumn(QStringLiteral("ARCHIVE_TYPE_ID"), QStringLiteral("记录编号"), "C"),
      shownColumn(QStringLiteral("ARCHIVE_TYPE_NAME"), QStringLiteral("档案类别"), "C", "T", true),
      shownColumn(QStringLiteral("NOTE"), QStringLiteral("备注"), "C"),
      shownColumn(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员"), "C"),
      shownColumn(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), "D"),
      shownColumn(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), "C"),
      shownColumn(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), "D"),
  };
  // The indexes follow the list above: 0 is ORDER_ID and 2 is ARCHIVE_TYPE_NAME. Reordering the
  // list without changing them would tie the wrong boxes to the columns.
  FieldsData[0].Control = QZDBEdit3;
  FieldsData[2].Control = QZDBEdit1;

  // The check links both PRIOR_ID and ORDER_ID, so a number clashes only with a sibling's: 2 below
  // "001" and 2 below "002" can stand side by side.
  TCheckData order;
  order.Links[0] = {QStringLiteral("PRIOR_ID"), QStringLiteral("PRIOR_ID"), {}, {}, "C"};
  order.Links[1] = {QStringLiteral("ORDER_ID"), QStringLiteral("ORDER_ID"), {}, {}, "C"};
  order.SqlText = QStringLiteral("SELECT ARCHIVE_TYPE_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE ");
  order.Message = QStringLiteral("序号重复");
  order.FieldName = QStringLiteral("ORDER_ID");
  order.Control = QZDBEdit3;
  order.IsDuplicateCheck = true;
  // A 序号 the user chose is refused, not silently replaced by the next free one.
  order.KeepNumber = true;
  CheckData = {order};
  Query->SetFieldsData(FieldsData);
  Query->SetCheckData(CheckData);
  Query->SetTableName(kTable);

  // The one list from which both the update and the insert statement are built. A new column added
  // here reaches both, and the insert's column names and parameters stay in step because they are
  // joined in the same order.
  const QStringList columns = {"ARCHIVE_TYPE_ID", "ORDER_ID",    "ARCHIVE_TYPE_NAME",
                               "PRIOR_ID",        "NOTE",        "EDIT_NAME",
                               "EDIT_DATE",       "CREATE_NAME", "CREATE_DATE"};
  QStringList assignments, params;
  for (int i = 0; i < columns.size(); ++i) {
    // A comma follows each assignment but the last, as in "  NOTE = :NOTE,", since SQL allows none
    // before the where clause.
    const QString comma = i + 1 < columns.size() ? QStringLiteral(",") : QString();
    assignments << QStringLiteral("  ") + columns[i] + QStringLiteral(" = :") + columns[i] + comma;
    params << QStringLiteral(":") + columns[i];
  }
  // Rows are addressed by the code they had before the edit, so the statement still finds its row
  // when ARCHIVE_TYPE_ID is among the assigned columns.
  const QString where = QStringLiteral("  ARCHIVE_TYPE_ID = :OLD_ARCHIVE_TYPE_ID");
  UpdateSQL1->ModifySQL =
      QStringList{QStringLiteral("update QZ_ARCHIVE_TYPE_TABLE"), QStringLiteral("set")} +
      assignments + QStringList{QStringLiteral("where"), where};
  UpdateSQL1->InsertSQL = {
      QStringLiteral("insert into QZ_ARCHIVE_TYPE_TABLE"),
      QStringLiteral("  (") + columns.join(QStringLiteral(", ")) + QStringLiteral(")"),
      QStringLiteral("values"),
      QStringLiteral("  (") + params.join(QStringLiteral(", ")) + QStringLiteral(")")};
  UpdateSQL1->DeleteSQL = {QStringLiteral("delete from QZ_ARCHIVE_TYPE_TABLE"),
                           QStringLiteral("where"), where};

  ProgramGroupName = QStringLiteral("档案管理");
  ProgramName = QStringLiteral("档案类别资料录入编辑");

  // The handlers are in place before HookEvents and BuildTree, so that events raised while the
  // tree is built and the root is selected find them.
  QZTreeView->OnExpanding = [this](TQZTreeView *tree, QTreeWidgetItem *node, bool &allow) {
    QZTreeViewExpanding(tree, node, allow);
  };
  QZTreeView->OnChange = [this](TQZTreeView *tree, QTreeWidgetItem *node) {
    QZTreeViewChange(tree, node);
  };
  QZTreeView->HookEvents();

  // Opened on a value no outline row has, so that it starts empty.
  QyPrint->ParamByName(QStringLiteral("ORDER_ID")).SetAsInteger(0);
  QyPrint->OpenQuery();

  // Set before the tree is built, because the children's query, the selected row's query and the
  // outline's query all append it to their text.
  OrderByText = QStringLiteral(" ORDER BY ORDER_ID");
  selectedTypeId_ = RootId;
  QZTreeView->RootId = RootId;
  QZTreeView->RootName = RootName;
  QZTreeView->DataBaseName = qz::db::MainDatabaseName;
  // The root always shows an expander; its children are read when it opens.
  QZTreeView->SetLevelSql(1, QString(), QString(), QStringLiteral("A"), QString(), 0);
  QZTreeView->BuildTree();
  QTreeWidgetItem *root = QZTreeView->topLevelItem(0);
  QZTreeView->setCurrentItem(root);
  // Covers the case where making the root current raised no change event. If QZTreeViewChange has
  // already run for the root, the selection is complete and nothing is loaded twice.
  if (selectedNode_ != root) {
    selectedNode_ = root;
    selectedTypeId_ = RootId;
    ShowSelectedType();
  }
}

void TArchiveTypeForm::FormShow() {
  TQZDForm::FormShow();
  // The code is numbered with width 3 and gets a prefix below, while ORDER_ID is a plain number
  // without one.
  TInsertData code = automatic("ARCHIVE_TYPE_ID", QStringLiteral("记录编号"), "C", 3);
  TInsertData order = automatic("ORDER_ID", QStringLiteral("序号"), "C", 0);
  // The selection normally exists by now, and the root stands in for an empty one. These scopes
  // are only the starting values: button_addClick sets them again for the node selected at that
  // moment.
  const QString parent = selectedTypeId_.isEmpty() ? RootId : selectedTypeId_;
  // The root's code is never part of a category's code. Below the root the prefix is empty, giving
  // codes such as "001"; below "001" it is "001", giving "001001".
  code.Prefix = parent == RootId ? QString() : parent;
  code.Condition = siblingScope(parent);
  order.Condition = siblingScope(parent);
  InsertData = {code, automatic("CREATE_NAME", QStringLiteral("建档人员"), "A", 0, CurrentUserName),
                automatic("CREATE_DATE", QStringLiteral("建档日期"), "A", 0, TodayText), order};
  EditData = {{QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), CurrentUserName},
              {QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), TodayText}};
  Query->SetInsertData(InsertData);
  Query->SetEditData(EditData);
  QZTreeView->setFocus();
}

void TArchiveTypeForm::FormActivate() { ActiveWindowId = 7; }

// --- the tree ----------------------------------------------------------------------------------

void TArchiveTypeForm::QZTreeViewExpanding(TQZTreeView *tree, QTreeWidgetItem *node, bool &) {
  SetCategoryChildrenSql(tree, node, OrderByText);
}

void TArchiveTypeForm::QZTreeViewChange(TQZTreeView *tree, QTreeWidgetItem *node) {
  // Without a current node no row may stay on show, so the query is closed. The code falls back to
  // the root's, but the null node is what the add, edit, delete and print commands test.
  if (!node) {
    Query->CloseQuery();
    selectedTypeId_ = RootId;
    selectedNode_ = nullptr;
    return;
  }
  selectedNode_ = node;
  selectedTypeId_ = tree->GetNodeId(node);
  ShowSelectedType();
}

// A collapsed node goes back to the icon for a node with children.
void TArchiveTypeForm::QZTreeViewCollapsing(QTreeWidgetItem *node) {
  QZTreeView->SetImageIndex(node, TQZTreeView::imgHasChildren);
}

// Reloads Query for the selected code. The root's code matches no row, so selecting the root
// leaves the query open but empty.
void TArchiveTypeForm::ShowSelectedType() {
  // Closing the query now would throw away the row being typed.
  if (qz::db::isEditing(Query->State())) return;
  // The row is already loaded, so reopening is skipped. This is the usual case after saving an
  // edit, whereas after an insert Query holds the new row and the selected parent has to be loaded
  // again.
  if (Query->Active() && !Query->IsEmpty() &&
      Query->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->AsString() == selectedTypeId_)
    return;
  Query->CloseQuery();
  Query->SetSQLText(
      QStringLiteral("SELECT  *  FROM  QZ_ARCHIVE_TYPE_TABLE WHERE  ARCHIVE_TYPE_ID = ") +
      QuotedStr(selectedTypeId_) + OrderByText);
  Query->OpenQuery();
}

// Locks the tree while a row is inserted or edited. This keeps selectedTypeId_ fixed until the
// save, which QueryAfterInsert and button_saveClick rely on when they treat the selected node as
// the new category's parent.
void TArchiveTypeForm::DSStateChange(QObject *) {
  Panel2->setEnabled(!qz::db::isEditing(Query->State()));
}

void TArchiveTypeForm::QueryAfterInsert(TDataSet *dataSet) {
  // The form has no box for the parent, so it is filled in here. For a first-level category this
  // stores the root's code "G001", the value the children's query looks for.
  dataSet->FieldByName(QStringLiteral("PRIOR_ID"))->SetAsString(selectedTypeId_);
}

// --- the commands ------------------------------------------------------------------------------

TInsertData *TArchiveTypeForm::insertEntry(const QString &fieldName) {
  for (TInsertData &entry : InsertData)
    if (entry.FieldName == fieldName) return &entry;
  return nullptr;
}

void TArchiveTypeForm::button_addClick(QObject *sender) {
  if (!selectedNode_) {
    ShowPromptMessage(QStringLiteral("必须选择一个节点"));
    return;
  }
  // A node on the fifth level takes no children: its code already has 5 x 3 = 15 characters, and
  // three more would exceed the limit.
  if (TQZTreeView::Level(selectedNode_) >= kMaxLevel) {
    ShowPromptMessage(QStringLiteral("挡案类别只能有5级"));
    return;
  }
  // Both scopes must be renewed before the base class starts the insert, because the selection may
  // have moved since FormShow set them. With stale values the new code would be numbered below
  // another parent.
  if (TInsertData *code = insertEntry(QStringLiteral("ARCHIVE_TYPE_ID"))) {
    code->Prefix = selectedTypeId_ == RootId ? QString() : selectedTypeId_;
    code->Condition = siblingScope(selectedTypeId_);
  }
  if (TInsertData *order = insertEntry(QStringLiteral("ORDER_ID")))
    order->Condition = siblingScope(selectedTypeId_);
  TQZDForm::button_addClick(sender);
}

void TArchiveTypeForm::button_editClick(QObject *sender) {
  if (!selectedNode_) {
    ShowPromptMessage(QStringLiteral("必须选择一个节点"));
    return;
  }
  // The root has no row in the table, so there is nothing to edit.
  if (selectedTypeId_ == RootId) return;
  // Remembers which category is being edited, so that button_saveClick can rename the right node.
  // It stays empty when no row is loaded, and the save then falls back on the code in the row.
  editingTypeId_ = Query->Active() && !Query->IsEmpty()
                       ? Query->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->AsString()
                       : QString();
  TQZDForm::button_editClick(sender);
}

void TArchiveTypeForm::button_deleteClick(QObject *sender) {
  // Held in a local because the base class's delete may change the selection, and the node to
  // remove is the one chosen at the start.
  QTreeWidgetItem *node = selectedNode_;
  if (!node) {
    ShowPromptMessage(QStringLiteral("必须选择一个节点"));
    return;
  }
  if (selectedTypeId_ == RootId) {
    ShowPromptMessage(QStringLiteral("根节点不能删除"));
    return;
  }
  // Loaded children or the placeholder of children not read yet.
  if (node->childCount() > 0) {
    ShowPromptMessage(QStringLiteral("请先删除该挡案类别的下级档案类别"));
    return;
  }
  // Archives are matched on exactly this code. Categories with children were turned away above, so
  // no archive of a lower category has to be counted.
  const double archives =
      GetSqlNumber(qz::db::MainDatabaseName,
                   QStringLiteral("SELECT COUNT(ARCHIVE_TYPE_ID) FROM QZ_ARCHIVE_MASTER_TABLE "
                                  "WHERE ARCHIVE_TYPE_ID =") +
                       QuotedStr(selectedTypeId_));
  if (archives > 0) {
    ShowPromptMessage(QStringLiteral("档案数据库中有对该档案类别的档案记录，该档案类别不能删除"));
    return;
  }
  // A delete that did not happen must not take the node away.
  Query->LastPostOk = false;
  TQZDForm::button_deleteClick(sender);
  if (Query->LastPostOk) QZTreeView->DeleteNode(node, false);
}

void TArchiveTypeForm::button_saveClick(QObject *sender) {
  // Both states are read before the base class saves, because a successful post ends them and the
  // two cases need different work on the tree.
  const bool inserting = Query->Active() && Query->State() == TDataSetState::dsInsert;
  const bool editing = Query->Active() && Query->State() == TDataSetState::dsEdit;
  // Cleared first so that the success of an earlier post cannot be mistaken for this one when the
  // save stops early.
  Query->LastPostOk = false;
  TQZDForm::button_saveClick(sender);
  // Name and code are taken before ShowSelectedType, which after an insert replaces the new row
  // with its parent's and so changes both the box and the field.
  const QString name = QZDBEdit1->text();
  const QString code = Query->Active() && !Query->IsEmpty()
                           ? Query->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->AsString()
                           : QString();
  ShowSelectedType();
  // A failed save leaves the tree as it was.
  if (!Query->LastPostOk || !selectedNode_) return;
  if (inserting) {
    // A parent whose children are not read yet shows the new one when it is opened.
    if (!TQZTreeView::HoldsPlaceholder(selectedNode_))
      QZTreeView->AddChild(selectedNode_, name, code);
  } else if (editing) {
    // The edited category is normally the selected one and its node is at hand. If they differ,
    // the node is looked up by its code, so that the selected node does not get a foreign name.
    const QString edited = editingTypeId_.isEmpty() ? code : editingTypeId_;
    if (edited != selectedTypeId_) {
      QZTreeView->SetNodeTextById(edited, name);
    } else {
      // Both the visible text and the name kept by the tree are changed. button_printClick reads
      // the latter through GetNodeName when the row is not loaded.
      selectedNode_->setText(0, name);
      QZTreeView->SetNodeName(selectedNode_, name);
    }
  }
}

// --- the outline print -------------------------------------------------------------------------

QString TArchiveTypeForm::NumberPadding(int width, int k) {
  switch (width) {
    case 2:
      return k < 10 ? QStringLiteral(" ") : QString();
    case 3:
      return k < 10 ? QStringLiteral("  ") : k < 100 ? QStringLiteral(" ") : QString();
    default:
      return QString();
  }
}

// Adds one line to the outline. An exception ends here, so the caller goes on with the next row;
// the children of a row that failed are still added, and its number stays used.
void TArchiveTypeForm::appendOutlineRow(const QString &name, const QString &note) {
  try {
    // Kept in the cache only and posted without the window's checks.
    QyPrint->BatchMode = true;
    QyPrint->CacheOnly = true;
    QyPrint->AppendRecord();
    QyPrint->FieldByName(QStringLiteral("ORDER_ID"))->SetAsInteger(1);
    QyPrint->FieldByName(QStringLiteral("NODE_NAME"))->SetAsString(name);
    QyPrint->FieldByName(QStringLiteral("NOTE"))->SetAsString(note);
    QyPrint->BatchMode = true;
    QyPrint->CacheOnly = true;
    QyPrint->PostRecord();
  } catch (...) {
    // A row that does not post is left out of the outline.
    if (qz::db::isEditing(QyPrint->State())) QyPrint->Cancel();
    QyPrint->BatchMode = false;
    QyPrint->CacheOnly = false;
  }
}

void TArchiveTypeForm::AppendOutline(const QString &indent, bool numbering, const QString &ownName,
                                     const QString &ownNote, const QString &code) {
  // Printing from the root passes an empty name, since the root is no category and gets no line of
  // its own.
  if (!ownName.isEmpty()) appendOutlineRow(ownName, ownNote);
  // The root is the top of every outline, never a child in it.
  QSet<QString> placed{code, RootId};
  appendOutlineChildren(indent, numbering, code, 1, placed);
}

void TArchiveTypeForm::appendOutlineChildren(const QString &indent, bool numbering,
                                             const QString &code, int level,
                                             QSet<QString> &placed) {
  // A damaged or restored table may hold parent chains that loop or run deeper than the codes
  // allow: no level past the fifth, and no category twice.
  if (level > kMaxLevel) return;
  struct Child {
    QString Id, Name, Note;
  };
  QList<Child> children;
  {
    std::unique_ptr<TQuery> q = OpenSqlQuery(
        qz::db::MainDatabaseName,
        QStringLiteral(
            "SELECT ARCHIVE_TYPE_ID,ARCHIVE_TYPE_NAME,NOTE,ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE "
            "WHERE PRIOR_ID = ") +
            QuotedStr(code) + OrderByText);
    for (q->First(); !q->Eof(); q->Next()) {
      const QString id = q->Fields(0)->AsString();
      // Codes are marked as placed for the whole group before any child is descended into. A
      // category that is a child here can then not turn up first, deeper down, below one of its
      // siblings.
      if (placed.contains(id)) continue;
      placed.insert(id);
      children << Child{id, q->Fields(1)->AsString(), q->Fields(2)->AsString()};
    }
  }
  // The digits of the group's size, counted after the skipped duplicates: 9 children give 1, 12
  // give 2.
  const int width = int(QString::number(children.size()).size());
  int k = 0;
  for (const Child &child : children) {
    ++k;
    // With indent "  ", 12 children and k = 3 the prefix is "  3. ", the last blank coming from
    // NumberPadding. Numbers restart at 1 in each group, and the children of this row get four
    // blanks of indent.
    const QString prefix =
        numbering ? indent + QString::number(k) + QLatin1Char('.') + NumberPadding(width, k)
                  : indent;
    appendOutlineRow(prefix + child.Name, child.Note);
    appendOutlineChildren(indent + QStringLiteral("  "), numbering, child.Id, level + 1, placed);
  }
}

// Builds the page header, column captions, detail row and page footer for either report. The
// labels whose text changes later are handed back in `labels`, so that the print and start-page
// code can reach them.
void TArchiveTypeForm::buildOutlineReport(TQuickRep *report, bool runningNumbers,
                                          OutlineLabels &labels) {
  report->ReportTitle = kReportTitle;
  report->DataSet = QyPrint;
  report->Font = QFont(QStringLiteral("宋体"), 10);
  const double width = 180;  // between the margins of A4

  TQRBand *header = report->AddBand(rbPageHeader, 22);
  TQRLabel *title = header->AddLabel(QRectF(0, 0, width, 10), kReportTitle, Qt::AlignCenter);
  title->Name = QStringLiteral("QRLabelTitle");
  title->Font = QFont(QStringLiteral("宋体"), 16, QFont::Bold);
  labels.Company = header->AddLabel(QRectF(0, 13, 110, 6), CompanyName);
  labels.Company->Name = QStringLiteral("QRLabelCompany");
  header
      ->AddSysData(QRectF(110, 13, 70, 6), qrsDate, QStringLiteral("打印日期:"),
                   Qt::AlignRight | Qt::AlignVCenter)
      ->Name = QStringLiteral("QRSysDataDate");

  struct Column {
    double Left, Width;
    QString Caption, Field;
    bool Number;
  };
  QList<Column> columns;
  // The columns fill the 180 width with gaps of 2: 0 to 14, 16 to 120 and 122 to 180. Without the
  // number column the name starts at 0 and still ends at 120, so the note stands in the same place
  // in both reports.
  if (runningNumbers) {
    columns = {{0, 14, QStringLiteral("序号"), QString(), true},
               {16, 104, QStringLiteral("档案类别"), QStringLiteral("NODE_NAME"), false},
               {122, 58, QStringLiteral("备注"), QStringLiteral("NOTE"), false}};
  } else {
    columns = {{0, 120, QStringLiteral("档案类别"), QStringLiteral("NODE_NAME"), false},
               {122, 58, QStringLiteral("备注"), QStringLiteral("NOTE"), false}};
  }
  TQRBand *captions = report->AddBand(rbColumnHeader, 8);
  captions->AddLine(0, 0.5, width, 0.4);
  TQRBand *detail = report->AddBand(rbDetail, 6.2);
  for (const Column &c : columns) {
    // Caption and value share one alignment and the same inset of 1 on either side, so they line
    // up: the wide name column prints from 17 to 119.
    const int align = (c.Number ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    captions->AddLabel(QRectF(c.Left + 1, 1, c.Width - 2, 6.5), c.Caption, align);
    // The running number comes from the report's own detail counter, which is why that column has
    // an empty field name.
    if (c.Number)
      detail->AddSysData(QRectF(c.Left + 1, 0, c.Width - 2, 6.2), qrsDetailNo, QString(), align);
    else
      detail->AddDBText(QRectF(c.Left + 1, 0, c.Width - 2, 6.2), c.Field, align);
  }
  captions->AddLine(0, 7.5, width, 0.4);

  TQRBand *footer = report->AddBand(rbPageFooter, 9);
  footer->AddLine(0, 1.5, width, 0.3);
  labels.PageCount =
      footer->AddLabel(QRectF(100, 2.5, 38, 6), QString(), Qt::AlignRight | Qt::AlignVCenter);
  labels.PageCount->Name = QStringLiteral("QRLabelPageCount");
  labels.PageNumber =
      footer->AddLabel(QRectF(140, 2.5, 40, 6), QString(), Qt::AlignRight | Qt::AlignVCenter);
  labels.PageNumber->Name = QStringLiteral("QRLabelPageNumber");
}

void TArchiveTypeForm::button_printClick(QObject *) {
  if (!selectedNode_) return;
  const int choice = ChooseOneOfTwo(QStringLiteral("不打印序号"), QStringLiteral("打印序号"),
                                    QStringLiteral("打印选择窗口"));
  if (choice == 0) return;
  // Drops the rows of the previous print. They exist only in the cache, and without this the new
  // outline would be appended to the old one.
  QyPrint->CancelUpdates();
  const bool numbering = choice == 1;
  if (selectedTypeId_ == RootId) {
    AppendOutline(QString(), numbering, QString(), QString(), RootId);
  } else {
    // The tree supplies the name in case Query does not hold this category's row. The note is
    // known only from the row and otherwise stays empty.
    QString name = QZTreeView->GetNodeName(selectedNode_);
    QString note;
    if (Query->Active() && !Query->IsEmpty() &&
        Query->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->AsString() == selectedTypeId_) {
      name = Query->FieldByName(QStringLiteral("ARCHIVE_TYPE_NAME"))->AsString();
      note = Query->FieldByName(QStringLiteral("NOTE"))->AsString();
    }
    // The category's own line stands at the margin, so its children start two blanks in. From the
    // root there is no such line, and the first level starts at the margin instead.
    AppendOutline(QStringLiteral("  "), numbering, name, note, selectedTypeId_);
  }
  // Reached with no rows when the whole tree is printed and holds no category.
  if (QyPrint->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有数据"));
    return;
  }
  // The report has to agree with `numbering`: rows with numbers in their names go to the report
  // without a number column, plain names to the one that counts its rows.
  TQuickRep *report = choice == 1 ? RepArchiveTypeOrder : RepArchiveType;
  OutlineLabels &labels = choice == 1 ? orderLabels_ : typeLabels_;
  // Set again at each print, since the label was created with the company name known when the form
  // was built.
  labels.Company->Caption = CompanyName;
  // Prepared once for the page count that every footer shows, then previewed.
  outlinePages_ = 0;
  report->Prepare();
  // Must be stored before Preview. Footers written during the preparation above still read a count
  // of 0.
  outlinePages_ = report->QRPrinter()->PageCount();
  report->Preview();
}

// Runs at the start of a page and writes its footer texts, for example 共3页 and 第1页. `labels` must
// belong to `report`, or the texts would go to the other report's footer.
void TArchiveTypeForm::outlineStartPage(TQuickRep &report, OutlineLabels &labels) {
  report.LinesPerPage = 35;
  labels.PageCount->Caption =
      QStringLiteral("共") + QString::number(outlinePages_) + QStringLiteral("页");
  labels.PageNumber->Caption =
      QStringLiteral("第") + QString::number(report.PageNumber()) + QStringLiteral("页");
}

void TArchiveTypeForm::RepArchiveTypeStartPage(TQuickRep &report) {
  outlineStartPage(report, typeLabels_);
}

void TArchiveTypeForm::RepArchiveTypeOrderStartPage(TQuickRep &report) {
  outlineStartPage(report, orderLabels_);
}

// Opens a preview window on the pages of `report`. The Excel export reads the rows in QyPrint
// rather than those pages, so it needs its own captions, and `rowNumbers` asks for a number column
// where the printed report has one.
void TArchiveTypeForm::outlinePreview(TQuickRep &report, bool rowNumbers) {
  TPrevForm *preview = TForm::Create<TPrevForm>(this);
  CurrentPrevForm = preview;
  CurrentPrevForm->Button_Excel->setVisible(true);
  CurrentPrevForm->QZExcel->DataSet = QyPrint;
  CurrentPrevForm->QZExcel->ReportName = kReportTitle;
  CurrentPrevForm->ExcelFields = {
      {QStringLiteral("NODE_NAME"), QString(), QStringLiteral("档案类别")},
      {QStringLiteral("NOTE"), QString(), QStringLiteral("备注")}};
  CurrentPrevForm->ExcelRowNumbers = rowNumbers;
  CurrentPrevForm->OwnQRPre->SetQRPrinter(report.QRPrinter());
  CurrentPrevForm->show();
  ForceForegroundFocus(CurrentPrevForm);
  lastPreview_ = preview;
}

void TArchiveTypeForm::RepArchiveTypePreview(TQuickRep &report) { outlinePreview(report, true); }

void TArchiveTypeForm::RepArchiveTypeOrderPreview(TQuickRep &report) {
  outlinePreview(report, false);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_ArchiveTypeFormUnit.cpp"

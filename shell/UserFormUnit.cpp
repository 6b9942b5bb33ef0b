/*
 * Maintains the user accounts and each user's rights to the single programs. Both pages work on
 * the same Query over SYS_USER_TABLE, so choosing a user on the rights page also moves the current
 * row of the list. There, clicks on user, group and program lead to CheckSelect, which remembers
 * the three ids and lets checked_enabled load the boxes; after that each tick is written at once
 * through QZChild, with no save step. The flags loaded_ and updating_ keep ticks set by the
 * program from being written. Closing the window clears out rows left by users who no longer
 * exist.
 */
#include "shell/UserFormUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/FindSimpleDialogUnit.h"
#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZNDBGridUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/print/QRPrinter.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Messages.h"
#include "shell/InitialPasswordFormUnit.h"
#include "shell/ListPreview.h"
#include "shell/Passwords.h"
#include "shell/QZPageControlUnit.h"

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
// Both words are values stored in the database, in SYS_USER and in the right columns, and they are
// compared exactly.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// Rows of administrators in the list.
constexpr TColor kAdministratorBackground = 14090184;
constexpr TColor kAdministratorHighlightedText = 15138790;

// The right index each box writes, as TQZChild numbers the right columns.
constexpr int kEditRight = 0, kBrowseRight = 3, kPrintRight = 4, kVerifyRight = 5,
              kCurrencyRight = 6;

// Describes a check that one field's value is not yet in use. The statement passed in stops after
// WHERE and holds no value; the single link names the field and the column to compare, here the
// same name for both.
TCheckData duplicateCheck(const char *field, const QString &sql, const QString &message) {
  TCheckData check;
  check.FieldName = QString::fromLatin1(field);
  check.Links[0].FieldName = check.FieldName;
  check.Links[0].ColumnName = check.FieldName;
  check.Links[0].Kind = QStringLiteral("C");
  check.SqlText = sql;
  check.Message = message;
  check.IsDuplicateCheck = true;
  return check;
}

// Builds an insert entry with a value fixed at the time of the call. That is why FormShow builds
// the list anew at each show and button_addClick replaces the password entry for each new user.
TInsertData constant(const char *field, const QString &caption, const QString &value) {
  TInsertData entry;
  entry.FieldName = QString::fromLatin1(field);
  entry.Caption = caption;
  entry.Kind = QStringLiteral("A");
  entry.Value = value;
  return entry;
}

}  // namespace

// The tables whose rows belong to a user through USE_ID; FormClose clears orphaned rows from each
// of them. The names go into the SQL text as they stand, so this must remain a fixed list. A new
// table with rows per user has to be entered here to be cleared too.
const QStringList &TUserForm::UserRowTables() {
  static const QStringList tables = {"SYS_RIGHT_TABLE",
                                     "SYS_SELECT_ARCHIVE_PICTURE_TABLE",
                                     "SYS_ARCHIVE_DBGRID_TABLE",
                                     "SYS_SELECT_ARCHIVE_FILE_TABLE",
                                     "SYS_ARCHIVE_DETAIL_TABLE",
                                     "SYS_ARCHIVE_LEND_TABLE",
                                     "SYS_QUERY_ARCHIVE_LEND_TABLE",
                                     "SYS_QUERY_ARCHIVE_DETAIL_TABLE",
                                     "SYS_SELECT_ARCHIVE_MASTER_FILE_TABLE",
                                     "SYS_SELECT_ARCHIVE_DETAIL_FILE_TABLE"};
  return tables;
}

// Creates the controls and queries and connects them, but opens no data. That is left to
// FormCreate, when the field descriptions and handlers are in place.
TUserForm::TUserForm(QWidget *owner) : TQZDForm(owner) {
  setObjectName(QStringLiteral("UserForm"));
  setWindowTitle(QStringLiteral("用户管理"));

  SYS_COMPOSE_TABLEQuery = new TQuery(this);
  SYS_COMPOSE_TABLEQuery->setObjectName(QStringLiteral("SYS_COMPOSE_TABLEQuery"));
  SYS_COMPOSE_TABLEQuery->SetSQLText(QStringLiteral("SELECT  *  FROM  SYS_COMPOSE_TABLE "));
  SYS_PROGRAM_TABLEQuery = new TQuery(this);
  SYS_PROGRAM_TABLEQuery->setObjectName(QStringLiteral("SYS_PROGRAM_TABLEQuery"));
  // COMPOSE_ID gets its value in QZDBComboBoxComposeClick, so the program list has no rows until a
  // group is chosen.
  SYS_PROGRAM_TABLEQuery->SetSQLText(
      QStringLiteral("SELECT  *  FROM  SYS_PROGRAM_TABLE   WHERE COMPOSE_ID = :COMPOSE_ID"));
  SYS_COMPOSE_TABLE_DS = new TDataSource(this);
  SYS_COMPOSE_TABLE_DS->setObjectName(QStringLiteral("SYS_COMPOSE_TABLE_DS"));
  SYS_COMPOSE_TABLE_DS->SetDataSet(SYS_COMPOSE_TABLEQuery);
  SYS_PROGRAM_TABLE_DS = new TDataSource(this);
  SYS_PROGRAM_TABLE_DS->setObjectName(QStringLiteral("SYS_PROGRAM_TABLE_DS"));
  SYS_PROGRAM_TABLE_DS->SetDataSet(SYS_PROGRAM_TABLEQuery);
  FindSimpleFormDialog = new TFindSimpleFormDialog(this);
  FindSimpleFormDialog->setObjectName(QStringLiteral("FindSimpleFormDialog"));
  FindSimpleFormDialog->Caption = QStringLiteral("用户");

  PageControl1 = new TQZPageControl(Panel1);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  SheetUser = new QWidget;
  SheetUser->setObjectName(QStringLiteral("SheetUser"));
  SheetUserRight = new QWidget;
  SheetUserRight->setObjectName(QStringLiteral("SheetUserRight"));
  PageControl1->addTab(SheetUser, QStringLiteral("用户列表"));
  PageControl1->addTab(SheetUserRight, QStringLiteral("用户权限"));
  auto *panel = new QVBoxLayout(Panel1);
  panel->setContentsMargins(2, 2, 2, 2);
  panel->addWidget(PageControl1);
  buildUserSheet();
  buildRightSheet();

  Bind(button_find, &TUserForm::button_findClick);
  Bind(button_print, &TUserForm::button_printClick);
  Bind(button_add, &TUserForm::button_addClick);
  Bind(button_edit, &TUserForm::button_editClick);
  Bind(button_delete, &TUserForm::button_deleteClick);
  Bind(button_save, &TUserForm::button_saveClick);
}

TUserForm::~TUserForm() = default;

// Builds the list page. The edits, the combo box and the grid all hang on DS, so they show and
// change the same current row of Query.
void TUserForm::buildUserSheet() {
  auto makeLabel = [this](const char *name, const QString &caption) {
    auto *label = new QLabel(caption, SheetUser);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
  };
  auto makeEdit = [this](const char *name, const char *field, int width) {
    auto *edit = new TQZDBEdit(SheetUser);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(DS);
    edit->SetDataField(QString::fromLatin1(field));
    edit->setFixedWidth(width);
    return edit;
  };
  Label1 = makeLabel("Label1", QStringLiteral("用户编号"));
  QZDBEdit1 = makeEdit("QZDBEdit1", "USE_ID", 120);
  // An id is taken in capitals, so "ab1" and "AB1" cannot become two users.
  QZDBEdit1->SetCharCase(ecUpperCase);
  Label2 = makeLabel("Label2", QStringLiteral("用户姓名"));
  QZDBEdit2 = makeEdit("QZDBEdit2", "USE_NAME", 200);
  Label3 = makeLabel("Label3", QStringLiteral("用户状态"));
  QZDBComboBox1 = new TQZDBComboBox(SheetUser);
  QZDBComboBox1->setObjectName(QStringLiteral("QZDBComboBox1"));
  // Only an entry of the list can be chosen, which keeps STOP_RIGHT to the two words FormCreate
  // puts in.
  QZDBComboBox1->SetStyle(csDropDownList);
  QZDBComboBox1->SetDataSource(DS);
  QZDBComboBox1->SetDataField(QStringLiteral("STOP_RIGHT"));
  QZDBComboBox1->setFixedWidth(120);
  Label4 = makeLabel("Label4", QStringLiteral("备注"));
  QZDBEdit3 = makeEdit("QZDBEdit3", "NOTE", 200);
  const QList<QPair<QLabel *, QWidget *>> pairs = {
      {Label1, QZDBEdit1}, {Label2, QZDBEdit2}, {Label3, QZDBComboBox1}, {Label4, QZDBEdit3}};
  auto *fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(8);
  for (int i = 0; i < pairs.size(); ++i) {
    pairs[i].first->setBuddy(pairs[i].second);
    // Two pairs to a row: i = 3 gives row 1 with the label in column 3 and the field in column 4.
    // Column 2 is the gap between the pairs, and the stretching column 5 pushes the password
    // button in column 6 to the right edge.
    fields->addWidget(pairs[i].first, i / 2, (i % 2) * 3);
    fields->addWidget(pairs[i].second, i / 2, (i % 2) * 3 + 1, Qt::AlignLeft);
  }
  fields->setColumnMinimumWidth(2, 40);
  fields->setColumnStretch(5, 1);
  ButtonInitialPassword = new QPushButton(QStringLiteral("初始口令"), SheetUser);
  ButtonInitialPassword->setObjectName(QStringLiteral("ButtonInitialPassword"));
  ButtonInitialPassword->setAutoDefault(false);
  // Without focus on click, pressing the button does not take the cursor out of the field being
  // filled in.
  ButtonInitialPassword->setFocusPolicy(Qt::NoFocus);
  ButtonInitialPassword->setToolTip(QStringLiteral("设置新增加的用户的初始口令"));
  connect(ButtonInitialPassword, &QPushButton::clicked, this,
          &TUserForm::ButtonInitialPasswordClick);
  fields->addWidget(ButtonInitialPassword, 0, 6, Qt::AlignRight);

  DBGrid1 = new TQZNDBGrid(SheetUser);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetDataSource(DS);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->OnApplyCellAttr = [this](QObject *sender, TField *field, TCanvas &canvas,
                                    TGridDrawState state) {
    DBGrid1ApplyCellAttr(sender, field, canvas, state);
  };
  auto *layout = new QVBoxLayout(SheetUser);
  layout->setContentsMargins(10, 10, 10, 6);
  layout->setSpacing(8);
  layout->addLayout(fields);
  layout->addWidget(DBGrid1, 1);
}

// Builds the rights page: users on the left, groups and their programs in the middle, the right
// boxes in Panel6. The signals are connected last, when all the controls they touch exist.
void TUserForm::buildRightSheet() {
  auto *sheet = SheetUserRight;
  Label5 = new QLabel(QStringLiteral("用户"), sheet);
  Label5->setObjectName(QStringLiteral("Label5"));
  QZDBListBoxUser = new TQZDBLookupListBox(sheet);
  QZDBListBoxUser->setObjectName(QStringLiteral("QZDBListBoxUser"));
  // The list is keyed by name and not by id. This works because CheckData has user names checked
  // for duplicates, so a name leads to one row.
  QZDBListBoxUser->SetKeyField(QStringLiteral("USE_NAME"));
  QZDBListBoxUser->SetListField(QStringLiteral("USE_NAME"));
  QZDBListBoxUser->SetListSource(DS);
  QZDBListBoxUser->setFixedWidth(170);
  Label6 = new QLabel(QStringLiteral("程序组"), sheet);
  Label6->setObjectName(QStringLiteral("Label6"));
  QZDBComboBoxCompose = new TQZDBLookupComboBox(sheet);
  QZDBComboBoxCompose->setObjectName(QStringLiteral("QZDBComboBoxCompose"));
  QZDBComboBoxCompose->SetKeyField(QStringLiteral("COMPOSE_NAME"));
  QZDBComboBoxCompose->SetListField(QStringLiteral("COMPOSE_NAME"));
  QZDBComboBoxCompose->SetListSource(SYS_COMPOSE_TABLE_DS);
  QZDBComboBoxCompose->setFixedWidth(230);
  Label7 = new QLabel(QStringLiteral("程序"), sheet);
  Label7->setObjectName(QStringLiteral("Label7"));
  QZDBListBoxProgram = new TQZDBLookupListBox(sheet);
  QZDBListBoxProgram->setObjectName(QStringLiteral("QZDBListBoxProgram"));
  QZDBListBoxProgram->SetKeyField(QStringLiteral("PROGRAM_NAME"));
  QZDBListBoxProgram->SetListField(QStringLiteral("PROGRAM_NAME"));
  QZDBListBoxProgram->SetListSource(SYS_PROGRAM_TABLE_DS);
  QZDBListBoxProgram->setFixedWidth(230);

  Panel6 = new QWidget(sheet);
  Panel6->setObjectName(QStringLiteral("Panel6"));
  SpeedButton3 = new QPushButton(QStringLiteral("全选"), Panel6);
  SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
  SpeedButton4 = new QPushButton(QStringLiteral("反选"), Panel6);
  SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
  for (QPushButton *b : {SpeedButton3, SpeedButton4}) {
    b->setFixedSize(70, 25);
    b->setAutoDefault(false);
  }
  GroupBox1 = new QGroupBox(QStringLiteral("权限"), Panel6);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto makeBox = [this](const char *name, const QString &caption) {
    auto *box = new QCheckBox(caption, GroupBox1);
    box->setObjectName(QString::fromLatin1(name));
    return box;
  };
  CB1 = makeBox("CB1", QStringLiteral(" 编辑"));
  CB2 = makeBox("CB2", QStringLiteral(" 浏览"));
  CB3 = makeBox("CB3", QStringLiteral(" 打印"));
  CB4 = makeBox("CB4", QStringLiteral(" 审核"));
  CB5 = makeBox("CB5", QStringLiteral(" 资料"));
  // CB4 is hidden but stays in the loops and tables below, so its right is loaded and written like
  // the others.
  CB4->setVisible(false);
  auto *boxes = new QVBoxLayout(GroupBox1);
  boxes->setContentsMargins(16, 8, 16, 8);
  boxes->setSpacing(8);
  for (QCheckBox *box : {CB1, CB2, CB3, CB4, CB5}) boxes->addWidget(box);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton3);
  buttons->addWidget(SpeedButton4);
  buttons->addStretch(1);
  auto *panel6 = new QVBoxLayout(Panel6);
  panel6->setContentsMargins(0, 0, 0, 0);
  panel6->addLayout(buttons);
  panel6->addWidget(GroupBox1);
  panel6->addStretch(1);
  // Stays off until checked_enabled has a user and a program to show the rights of.
  Panel6->setEnabled(false);

  NoteLabel = new QLabel(QStringLiteral("有资料权限的操作人员可以提取和浏览电子文档和图片资料，有编"
                                        "辑和资料权限的可以保存和删除电子文档和图片资料。"),
                         sheet);
  NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
  NoteLabel->setWordWrap(true);

  auto *userColumn = new QVBoxLayout;
  userColumn->addWidget(Label5);
  userColumn->addWidget(QZDBListBoxUser, 1);
  auto *programColumn = new QVBoxLayout;
  programColumn->addWidget(Label6);
  programColumn->addWidget(QZDBComboBoxCompose);
  programColumn->addWidget(Label7);
  programColumn->addWidget(QZDBListBoxProgram, 1);
  auto *columns = new QHBoxLayout;
  columns->setSpacing(16);
  columns->addLayout(userColumn);
  columns->addLayout(programColumn);
  columns->addWidget(Panel6, 1);
  auto *layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(10, 10, 10, 8);
  layout->setSpacing(8);
  layout->addLayout(columns, 1);
  layout->addWidget(NoteLabel);

  QZDBComboBoxCompose->OnClick = [this](QObject *) { QZDBComboBoxComposeClick(); };
  QZDBListBoxUser->OnClick = [this](QObject *) { QZDBListBoxUserClick(); };
  QZDBListBoxProgram->OnClick = [this](QObject *) { QZDBListBoxProgramClick(); };
  // The signal is toggled and not clicked, so it also fires when code changes a box. The
  // select-all and invert buttons rely on this to have their changes written, and the handlers
  // need loaded_ and updating_ to ignore the ticks made while loading.
  connect(CB1, &QCheckBox::toggled, this, [this] { CB1Click(); });
  connect(CB2, &QCheckBox::toggled, this, [this] { CB2Click(); });
  connect(CB3, &QCheckBox::toggled, this, [this] { CB3Click(); });
  connect(CB4, &QCheckBox::toggled, this, [this] { CB4Click(); });
  connect(CB5, &QCheckBox::toggled, this, [this] { CB5Click(); });
  connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
}

// Describes the columns for the query, the grid and the find dialog. The code below reaches
// entries by position, so a column inserted in the middle means adjusting the indexes 0, 1, 2, 3
// and 9.
void TUserForm::setUpDescriptions() {
  FieldsData = {
      shownColumn(QStringLiteral("USE_ID"), QStringLiteral("用户编号"), "C", "T", true),
      shownColumn(QStringLiteral("USE_NAME"), QStringLiteral("用户姓名"), "C", "T", true),
      shownColumn(QStringLiteral("SYS_USER"), QStringLiteral("是否系统用户")),
      shownColumn(QStringLiteral("STOP_RIGHT"), QStringLiteral("用户状态"), "C", "B", true),
      shownColumn(QStringLiteral("NOTE"), QStringLiteral("备注")),
      shownColumn(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员")),
      shownColumn(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), "D"),
      shownColumn(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员")),
      shownColumn(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), "D"),
      shownColumn(QStringLiteral("USE_PASSWORD"), QStringLiteral("用户口令")),
  };
  FieldsData[0].Control = QZDBEdit1;
  FieldsData[1].Control = QZDBEdit2;
  // The same two words as in the combo box items set in FormCreate and the tests in
  // button_saveClick; they have to be changed together.
  FieldsData[3].SecondText = QStringLiteral("有效;停用");
  FieldsData[3].Control = QZDBComboBox1;
  // Never shown in the grid, whatever a stored layout says.
  for (int hidden : {2, 9}) {
    // Entry 2 is SYS_USER and entry 9 is USE_PASSWORD.
    FieldsData[hidden].Visible = false;
    FieldsData[hidden].DisplayWidth = -1;
  }
  CheckData = {
      duplicateCheck("USE_ID", QStringLiteral("SELECT USE_ID FROM SYS_USER_TABLE WHERE "),
                     QStringLiteral("用户编号重复")),
      duplicateCheck("USE_NAME", QStringLiteral("SELECT USE_NAME FROM SYS_USER_TABLE WHERE "),
                     QStringLiteral("用户名称重复"))};
  // Handed over only now, when the controls, the second text and the hidden columns have been
  // entered.
  Query->SetFieldsData(FieldsData);
  Query->SetCheckData(CheckData);
  DBGrid1->SetFieldsData(FieldsData);
  FindSimpleFormDialog->SetFieldsData(FieldsData);
}

// Builds the update, insert and delete statements from one list of columns, so that names and
// parameters stay in the same order. NOTE, for example, gives "  NOTE = :NOTE" for the update, and
// "NOTE" and ":NOTE" for the insert.
void TUserForm::setUpUpdateTexts() {
  static const char *const columns[] = {"USE_ID",     "USE_NAME", "USE_PASSWORD", "SYS_USER",
                                        "STOP_RIGHT", "NOTE",     "CREATE_NAME",  "CREATE_DATE",
                                        "EDIT_NAME",  "EDIT_DATE"};
  QStringList sets, names, params;
  for (const char *c : columns) {
    const QString name = QString::fromLatin1(c);
    sets << QStringLiteral("  ") + name + QStringLiteral(" = :") + name;
    names << name;
    params << QStringLiteral(":") + name;
  }
  // The OLD_ parameter carries the id as it was before the edit, so the row is still found if
  // USE_ID itself has a new value.
  UpdateSQL1->ModifySQL =
      QStringList{QStringLiteral("update SYS_USER_TABLE"), QStringLiteral("set")} +
      QStringList{sets.join(QStringLiteral(",\n"))} +
      QStringList{QStringLiteral("where"), QStringLiteral("  USE_ID = :OLD_USE_ID")};
  UpdateSQL1->InsertSQL = {QStringLiteral("insert into SYS_USER_TABLE"),
                           QStringLiteral("  (") + names.join(QStringLiteral(", ")) + ")",
                           QStringLiteral("values"),
                           QStringLiteral("  (") + params.join(QStringLiteral(", ")) + ")"};
  UpdateSQL1->DeleteSQL = {QStringLiteral("delete from SYS_USER_TABLE"), QStringLiteral("where"),
                           QStringLiteral("  USE_ID = :OLD_USE_ID")};
}

// Completes the set-up in a fixed order: the base class first, then descriptions, statements and
// handlers, then the opening of the data. The page guard and the page signal come after that.
void TUserForm::FormCreate() {
  TQZDForm::FormCreate();
  setUpDescriptions();
  QZDBComboBox1->SetItems({QStringLiteral("有效"), QStringLiteral("停用")});
  Query->SetTableName(QStringLiteral("SYS_USER_TABLE"));
  Query->SetSQLText(QStringLiteral("SELECT  *  FROM  SYS_USER_TABLE "));
  setUpUpdateTexts();
  Query->DBNGride = DBGrid1;
  Query->BeforePost = [this](TDataSet *dataSet) { QueryBeforePost(dataSet); };
  // A user's rights go with the user, in the same transaction.
  Query->DetailTable = QStringLiteral("SYS_RIGHT_TABLE");
  // The key that ties the rows of SYS_RIGHT_TABLE to the user being deleted.
  Query->KeyValue = QStringLiteral("USE_ID");
  Query->DetailDError = QStringLiteral("用户权限");
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };
  // The short columns are as wide as their captions.
  Query->AfterOpen = [this](TDataSet *) {
    Query->FieldByName(QStringLiteral("USE_ID"))->SetDisplayWidth(10);
    Query->FieldByName(QStringLiteral("STOP_RIGHT"))->SetDisplayWidth(8);
  };
  // AfterOpen has to be assigned before this, or the first opening would leave the two display
  // widths unset.
  Query->OpenQuery();
  SYS_COMPOSE_TABLEQuery->DatabaseName = kDb;
  SYS_PROGRAM_TABLEQuery->DatabaseName = kDb;
  // Only the group list is opened here; the program query waits for its COMPOSE_ID.
  SYS_COMPOSE_TABLEQuery->Open();
  PageControl1->DataSource1 = DS;
  PageControl1->PrepareGuard();
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  // Three parts form a search statement: this text, the condition from the find dialog and the
  // order. The blanks at the joints are needed, as nothing else separates the parts.
  SelectText = QStringLiteral("SELECT * FROM SYS_USER_TABLE WHERE ");
  OrderByText = QStringLiteral(" ORDER BY USE_ID");
  FindSimpleFormDialog->AllDataSql =
      QStringLiteral("SELECT * FROM SYS_USER_TABLE   ") + OrderByText;
  // The first tab added is already current, and a QTabWidget gives no signal when the page stays
  // the same, so PageControl1Change does not run from here.
  PageControl1->setCurrentWidget(SheetUser);
}

void TUserForm::FormShow() {
  TQZDForm::FormShow();
  FindSimpleFormDialog->SetColours(FocusColor, EditColor);
  // Only administrators reach this window: every right on it.
  Rights.Add = Rights.Edit = Rights.Delete = Rights.Browse = Rights.Print = true;
  DS->RightAdd = DS->RightEdit = DS->RightDelete = DS->RightPrint = true;
  for (TToolButton *b : {button_add, button_edit, button_delete, button_print}) b->setEnabled(true);
  // USE_PASSWORD must remain the first entry, because button_addClick puts the password hash into
  // InsertData[0]. The list is built at each show, so the creator's name and the date are the
  // current ones.
  InsertData = {constant("USE_PASSWORD", QStringLiteral("用户口令"), QString()),
                constant("CREATE_NAME", QStringLiteral("建档人员"), CurrentUserName),
                constant("CREATE_DATE", QStringLiteral("建档日期"), TodayText),
                constant("STOP_RIGHT", QStringLiteral("用户状态"), QStringLiteral("有效")),
                constant("SYS_USER", QStringLiteral("是否系统用户"), kNo)};
  EditData = {{QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), CurrentUserName},
              {QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), TodayText}};
  Query->SetInsertData(InsertData);
  Query->SetEditData(EditData);
}

void TUserForm::FormActivate() { ActiveWindowId = 27; }

// Gives the USE_ID of Query's current row, or an empty string when the query is closed or has no
// rows, so callers need no check of their own before asking.
QString TUserForm::currentUserId() const {
  if (!Query->Active() || Query->IsEmpty()) return QString();
  return Query->FieldByName(QStringLiteral("USE_ID"))->AsString();
}

// False for a closed or empty query, so the field is not read without a row.
bool TUserForm::currentUserIsAdministrator() const {
  return Query->Active() && !Query->IsEmpty() &&
         Query->FieldByName(QStringLiteral("SYS_USER"))->AsString() == kYes;
}

void TUserForm::button_addClick(QObject *sender) {
  // Each new user's initial password gets a salt of its own.
  InsertData[0].Value = qz::passwords::hashPassword(qz::passwords::initialUserPassword());
  TQZDForm::button_addClick(sender);
  // Makes button_saveClick tell the operator about the initial password once the row has been
  // posted.
  newUser_ = true;
}

void TUserForm::button_editClick(QObject *sender) {
  TQZDForm::button_editClick(sender);
  // The base may return without having started an edit; the id is locked only when the row really
  // is being changed.
  if (Query->State() != TDataSetState::dsEdit) return;
  // A saved id stays as it is.
  QZDBEdit1->SetReadOnly(true);
  QZDBEdit1->SetColor(BrowseColor);
  QZDBEdit1->NormalColor = BrowseColor;
}

// Takes both texts from the edits without outer blanks just before the row is posted, so " A1 " is
// stored as "A1" and does not pass for a different user.
void TUserForm::QueryBeforePost(TDataSet *) {
  Query->FieldByName(QStringLiteral("USE_ID"))->SetAsString(QZDBEdit1->Text().trimmed());
  Query->FieldByName(QStringLiteral("USE_NAME"))->SetAsString(QZDBEdit2->Text().trimmed());
}

void TUserForm::button_saveClick(QObject *sender) {
  // FindField gives null for a missing column, where FieldByName would raise an error, so it is
  // asked first.
  if (Query->Active() && Query->FindField(QStringLiteral("SYS_USER")) &&
      Query->FieldByName(QStringLiteral("SYS_USER"))->AsString() == kYes &&
      QZDBComboBox1->Text() == QStringLiteral("停用")) {
    ShowPromptMessage(QStringLiteral("该用户是系统管理员,不能被停用"));
    // The save is not broken off: the status goes back to active and the other changes to the
    // administrator are still saved below.
    QZDBComboBox1->SetText(QStringLiteral("有效"));
    // A field can be assigned only while the row is being edited or inserted; in browse state just
    // the combo box text is put right.
    if (qz::db::isEditing(Query->State()))
      Query->FieldByName(QStringLiteral("STOP_RIGHT"))->SetAsString(QStringLiteral("有效"));
  }
  TQZDForm::button_saveClick(sender);
  // The notice depends on LastPostOk, so a save that was turned down does not announce a new user.
  if (newUser_ && Query->LastPostOk)
    ShowPromptMessage(
        QStringLiteral("新用户的口令已设为系统设置的初始口令，请通知该用户登陆后修改口令"
                       "（初始口令用本窗口的“初始口令”按钮设置）"));
  newUser_ = false;
}

void TUserForm::button_deleteClick(QObject *sender) {
  // Without a current row there is nothing to delete.
  if (!Query->Active() || Query->IsEmpty()) return;
  if (currentUserIsAdministrator()) {
    ShowPromptMessage(QStringLiteral("该用户是系统管理员，不能被删除"));
    return;
  }
  // The query asks "请确认是否删除" and deletes the user's rights with the user.
  TQZDForm::button_deleteClick(sender);
}

void TUserForm::button_findClick(QObject *) {
  if (!FindSimpleFormDialog->Execute()) return;
  // The statement for all users has no WHERE. A search joins its three parts, which gives "SELECT
  // * FROM SYS_USER_TABLE WHERE ", the condition, then " ORDER BY USE_ID".
  const QString sql = FindSimpleFormDialog->IsAllData()
                          ? FindSimpleFormDialog->AllDataSql
                          : SelectText + FindSimpleFormDialog->GetWhereText() + OrderByText;
  RunFindQuery(Query, sql);
}

void TUserForm::button_printClick(QObject *) {
  // Prepared once to count the pages, so that each footer carries the total.
  RepUser = TUserListReport();
  RepUser.Prepare(Query);
  RepUserPreview();
}

void TUserForm::RepUserPreview() {
  // The pages paint from a copy of the report, so that the preview, which outlives this window
  // when the user closes it first, never reads a report that is gone.
  auto report = std::make_shared<TUserListReport>(RepUser);
  // The printer is shared with the preview request, and its paint function holds the report by a
  // shared pointer. Both therefore live on after this method returns, for as long as the preview
  // keeps the printer.
  auto printer = std::make_shared<TQRPrinter>();
  printer->PageLayout = report->PageLayout;
  printer->Title = report->Title;
  printer->SetPagePainter(report->PageCount(),
                          [report](QPainter &painter, const QRectF &pageRect, int page) {
                            report->PaintPage(painter, pageRect, page);
                          });
  TListPreviewRequest request;
  // With no owner the preview is not destroyed together with this window.
  request.Owner = nullptr;  // the application
  request.Printer = printer;
  request.ExportDataSet = Query;
  request.ReportName = report->Title;
  request.ExportFields = TUserListReport::ExportColumns();
  request.ExportRowNumbers = true;
  OpenListPreview(request);
}

// Colours the rows of administrators. The test reads SYS_USER from the row and not from the cell's
// own field, so each cell of the row gets the same colours. A selected row keeps its selection
// background and changes only the text colour.
void TUserForm::DBGrid1ApplyCellAttr(QObject *, TField *, TCanvas &canvas, TGridDrawState state) {
  if (Query->FieldByName(QStringLiteral("SYS_USER"))->AsString() != kYes) return;
  if (state & gdSelected) {
    canvas.FontColor = toQColor(kAdministratorHighlightedText);
  } else {
    canvas.BrushColor = toQColor(kAdministratorBackground);
    canvas.FontColor = Qt::black;
  }
}

void TUserForm::ButtonInitialPasswordClick() {
  // The password window is refused while a user is being added or changed; the operator has to
  // save or cancel first.
  if (qz::db::isEditing(Query->State())) {
    ShowPromptMessage(QStringLiteral("请先保存或取消正在编辑的用户"));
    return;
  }
  // The form can be a local object because the dialog is modal: execDialog returns only when it is
  // closed.
  TInitialPasswordForm form(this);
  qz::execDialog(form);
}

// Switches the tool buttons with the page. All of them go off first, since they act on the user
// list and not on the rights; back on the list, all but save and cancel are set again here.
void TUserForm::PageControl1Change() {
  const bool list = PageControl1->currentWidget() == SheetUser;
  for (TToolButton *b : {button_add, button_edit, button_delete, button_save, button_cancel,
                         button_find, button_print})
    b->setEnabled(false);
  if (!list) return;
  button_add->setEnabled(Rights.Add);
  button_edit->setEnabled(Rights.Add);
  button_delete->setEnabled(Rights.Add);
  button_find->setEnabled(true);
  button_print->setEnabled(Rights.Print);
}

void TUserForm::DSStateChange(QObject *) {
  const bool editing = qz::db::isEditing(Query->State());
  // While a row is being edited moUpDn is left out and only moEnter stays; in browse state both
  // apply.
  QZChild->Options = editing ? TMoveOptions(moEnter) : TMoveOptions(moEnter | moUpDn);
}

void TUserForm::FormClose(TCloseAction &action) {
  TQZDForm::FormClose(action);
  // Deleting through Query takes only the rows of SYS_RIGHT_TABLE along, so the other tables are
  // cleared here, by comparing them with the users that exist. If SYS_USER_TABLE held no users at
  // all, this would empty every table in the list.
  for (const QString &table : UserRowTables())
    ExecSql(kDb, QStringLiteral("DELETE FROM ") + table +
                     QStringLiteral(" WHERE NOT (USE_ID IN(SELECT USE_ID FROM SYS_USER_TABLE))"));
}

// --- the rights page --------------------------------------------------------------------------

void TUserForm::QZDBComboBoxComposeClick() {
  // A new group replaces the program list, so the rights shown have to be worked out again.
  // Without a chosen group the boxes are cleared and locked.
  const QVariant group = QZDBComboBoxCompose->KeyValue();
  if (QZDBComboBoxCompose->currentIndex() < 0 || group.isNull()) {
    checked_cancel();
    return;
  }
  // The chosen group becomes the current row of its list, as a lookup list makes it.
  SYS_COMPOSE_TABLEQuery->Locate(QStringLiteral("COMPOSE_NAME"), {group});
  // A new parameter value takes effect only when the query is opened again. COMPOSE_ID is read
  // from the current group row, so the Locate above has to come first.
  SYS_PROGRAM_TABLEQuery->Close();
  SYS_PROGRAM_TABLEQuery->ParamByName(QStringLiteral("COMPOSE_ID"))
      .SetAsInteger(SYS_COMPOSE_TABLEQuery->FieldByName(QStringLiteral("COMPOSE_ID"))->AsInteger());
  SYS_PROGRAM_TABLEQuery->Open();
  if (!rightUserId_.isEmpty() && !rightGroupId_.isEmpty() && !rightProgramId_.isEmpty())
    checked_enabled();
  else
    checked_cancel();
  // Has the last word on the boxes: it clears them when the new list has no selected program,
  // loads them for a new combination, and does nothing until both a user and a program have been
  // clicked.
  CheckSelect();
}

void TUserForm::QZDBListBoxUserClick() {
  // CheckSelect waits for this flag and programClicked_, because the lists may have a current
  // entry before the operator has chosen anything.
  userClicked_ = true;
  const QVariant name = QZDBListBoxUser->KeyValue();
  // Moves the Query shared with the list page, so currentUserId then gives the user clicked here.
  if (!name.isNull()) Query->Locate(QStringLiteral("USE_NAME"), {name});
  CheckSelect();
}

void TUserForm::QZDBListBoxProgramClick() {
  // The program becomes the current row of its query, from which CheckSelect takes the id and
  // checked_enabled the flags of the rights offered.
  programClicked_ = true;
  const QVariant name = QZDBListBoxProgram->KeyValue();
  if (!name.isNull() && SYS_PROGRAM_TABLEQuery->Active())
    SYS_PROGRAM_TABLEQuery->Locate(QStringLiteral("PROGRAM_NAME"), {name});
  CheckSelect();
}

// Turns the present selection into the three remembered ids and has the rights loaded for them. A
// list without a selection, or a program query without rows, clears and locks the boxes instead.
void TUserForm::CheckSelect() {
  if (!userClicked_ || !programClicked_) return;
  if (QZDBListBoxUser->ItemIndex() < 0 || QZDBListBoxProgram->ItemIndex() < 0 ||
      !SYS_PROGRAM_TABLEQuery->Active() || SYS_PROGRAM_TABLEQuery->IsEmpty()) {
    checked_cancel();
    return;
  }
  // Valid because each click handler has moved its query to the chosen row before calling this.
  const QString user = currentUserId();
  const QString group =
      SYS_COMPOSE_TABLEQuery->FieldByName(QStringLiteral("COMPOSE_ID"))->AsString();
  const QString program =
      SYS_PROGRAM_TABLEQuery->FieldByName(QStringLiteral("PROGRAM_ID"))->AsString();
  // A second click on the same choice changes nothing and reads nothing: the boxes stay as they
  // are.
  if (user == rightUserId_ && group == rightGroupId_ && program == rightProgramId_) return;
  rightUserId_ = user;
  rightGroupId_ = group;
  rightProgramId_ = program;
  checked_enabled();
}

// Changes a box without its handler writing a right. The earlier value of updating_ is put back
// and not simply false, so a call made while the flag is already set does not end the quiet period
// too soon.
void TUserForm::setQuietly(QCheckBox *box, bool checked) {
  const bool was = updating_;
  updating_ = true;
  box->setChecked(checked);
  updating_ = was;
}

// Empties the boxes and locks the panel. Clearing loaded_ stops any writing until rights have been
// loaded again, and enabling the boxes undoes what the last program did not offer; Panel6 as their
// parent still keeps them out of reach.
void TUserForm::checked_cancel() {
  Panel6->setEnabled(false);
  loaded_ = false;
  for (QCheckBox *box : {CB1, CB2, CB3, CB4, CB5}) {
    box->setEnabled(true);
    setQuietly(box, false);
  }
}

// Loads the rights of the remembered user, group and program. It clears the boxes, enables those
// the program offers, then reads each of them. updating_ is set throughout, because every
// setChecked here would otherwise write the value back.
void TUserForm::checked_enabled() {
  const bool was = updating_;
  updating_ = true;
  loaded_ = false;
  for (QCheckBox *box : {CB1, CB2, CB3, CB4, CB5}) box->setChecked(false);
  // In Qt a child of a disabled widget reports itself as disabled, so the panel must be on before
  // isEnabled is asked below.
  Panel6->setEnabled(true);
  const bool havePrograms = SYS_PROGRAM_TABLEQuery->Active() && !SYS_PROGRAM_TABLEQuery->IsEmpty();
  // True when the current program row has the yes word in the given column; false for every right
  // when there are no programs.
  auto offered = [&](const char *flag) {
    return havePrograms &&
           SYS_PROGRAM_TABLEQuery->FieldByName(QString::fromLatin1(flag))->AsString() == kYes;
  };
  // Ties each box to the column that says whether the program offers the right and to the index
  // under which the right is stored. The indexes have gaps, so they cannot be taken from the order
  // of the boxes.
  const struct {
    QCheckBox *box;
    const char *flag;
    int right;
  } boxes[] = {{CB1, "ADD_RIGHT", kEditRight},
               {CB2, "BROWSE_RIGHT", kBrowseRight},
               {CB3, "PRINT_RIGHT", kPrintRight},
               {CB4, "VERIFY_RIGHT", kVerifyRight},
               {CB5, "CURRENCY_RIGHT", kCurrencyRight}};
  for (const auto &b : boxes) b.box->setEnabled(offered(b.flag));
  // Each of these messages leaves loaded_ false, so no right is written under a blank id.
  if (rightUserId_.trimmed().isEmpty()) {
    ShowPromptMessage(QStringLiteral("用户编号为空"));
  } else if (rightGroupId_.trimmed().isEmpty()) {
    ShowPromptMessage(QStringLiteral("程序组编号为空"));
  } else if (rightProgramId_.trimmed().isEmpty()) {
    ShowPromptMessage(QStringLiteral("程序编号为空"));
  } else {
    const QString user = currentUserId();
    for (const auto &b : boxes) {
      // A right the program does not offer is not read, and its box stays clear.
      if (!b.box->isEnabled()) continue;
      QString value;
      QZChild->ReadRight(user, rightGroupId_, value, b.right, rightProgramId_);
      b.box->setChecked(value == kYes);
    }
    // Set only when all the boxes hold stored values; from here on a tick made by the operator
    // counts as a change.
    loaded_ = true;
  }
  updating_ = was;
}

// Stores one right at once. Group and program are the remembered ids, while the user is taken from
// Query's current row, so it should run only while loaded_ says that the boxes belong to this
// selection.
void TUserForm::writeRight(int rightIndex, bool on) {
  QZChild->WriteRight(currentUserId(), rightGroupId_, on ? kYes : kNo, rightIndex, rightProgramId_);
}

void TUserForm::CB1Click() {
  if (!loaded_ || updating_) return;
  // If CB2 is offered and still clear, ticking CB1 writes two rights: index 0 here, then index 3
  // through CB2Click, which the setChecked below sets off. If CB2 is ticked already, no signal
  // comes and only index 0 is written.
  writeRight(kEditRight, CB1->isChecked());
  // Editing needs browsing; a right the program does not offer is never written.
  if (CB1->isChecked() && CB2->isEnabled()) CB2->setChecked(true);
}

void TUserForm::CB3Click() {
  if (!loaded_ || updating_) return;
  // Printing brings browsing with it in the same way as editing does in CB1Click; taking the tick
  // away leaves browsing as it is.
  writeRight(kPrintRight, CB3->isChecked());
  if (CB3->isChecked() && CB2->isEnabled()) CB2->setChecked(true);
}

void TUserForm::CB4Click() {
  if (!loaded_ || updating_) return;
  writeRight(kVerifyRight, CB4->isChecked());
  // The same rule again: CB2 is ticked along with this right when the program offers browsing.
  if (CB4->isChecked() && CB2->isEnabled()) CB2->setChecked(true);
}

void TUserForm::CB2Click() {
  if (!loaded_ || updating_) return;
  // Browsing cannot be taken away while one of the rights that need it is ticked. The tick is put
  // back and the right written as yes. setQuietly is needed here, since a plain setChecked would
  // call this handler again. When CB1 has just ticked CB2, the same branch does the writing.
  if (CB1->isChecked() || CB3->isChecked() || CB4->isChecked()) {
    setQuietly(CB2, true);
    writeRight(kBrowseRight, true);
    return;
  }
  writeRight(kBrowseRight, CB2->isChecked());
}

void TUserForm::CB5Click() {
  if (!loaded_ || updating_) return;
  // This right stands alone: it neither brings browsing with it nor holds it in place.
  writeRight(kCurrencyRight, CB5->isChecked());
}

void TUserForm::SpeedButton3Click() {
  // Ticks each box that is offered and clears the rest; every box that changes writes its right
  // through its own handler. CB2 may already have been ticked by CB1, and then its turn here
  // changes nothing.
  for (QCheckBox *box : {CB1, CB3, CB4, CB2, CB5}) box->setChecked(box->isEnabled());
}

void TUserForm::SpeedButton4Click() {
  // CB2 comes after the three rights that depend on it, so its handler sees their new state. Take
  // CB1 and CB2 ticked and CB3 clear, with CB4 not offered: CB1 goes off, CB3 goes on, and CB2 is
  // switched off but put back by CB2Click because CB3 now needs it.
  for (QCheckBox *box : {CB1, CB3, CB4, CB2, CB5})
    if (box->isEnabled()) box->setChecked(!box->isChecked());
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_UserFormUnit.cpp"

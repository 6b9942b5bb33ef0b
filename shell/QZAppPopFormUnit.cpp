/*
 * Builds a dialog that shows a query in a grid, lets the user maintain its rows and closes with a
 * chosen row or with cancel. The constructor creates the query, its data source and the buttons
 * and links them to one another. FormCreate then passes the session and the form's own event
 * handlers to the companion QZChild, and FormShow reads the rights and applies them to the query,
 * the data source and the buttons. Function keys lead to the same buttons as the mouse, and their
 * handlers act on Query. Closing first asks QZChild whether the query's changes are saved.
 */
#include "shell/QZAppPopFormUnit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "shell/QZBaseFormUnit.h"

namespace {

// The frame belongs to its parent, which deletes it. The object name lets it be found by name, for
// instance by findChild or a style sheet.
QFrame *panel(QWidget *parent, const char *name) {
  auto *frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  return frame;
}

}  // namespace

// CustomizeWindowHint turns off the default title bar hints, so the window has just those listed:
// title, system menu and close button, with no minimise or maximise.
TQZAppPopForm::TQZAppPopForm(QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(598, 360);
  // setFixedSize has set minimum and maximum alike; lowering the minimum width afterwards leaves
  // the height fixed at 360 and the width free between 553 and 598. In the other order the 553
  // would be overwritten.
  setMinimumWidth(553);

  Panel1 = panel(this, "Panel1");
  Panel3 = panel(Panel1, "Panel3");
  Panel3->setFixedHeight(95);
  Panel1000 = panel(Panel1, "Panel1000");
  DBGrid = new TQZNDBGrid(Panel1000);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  auto *gridLayout = new QVBoxLayout(Panel1000);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->addWidget(DBGrid);
  auto *panel1Layout = new QVBoxLayout(Panel1);
  panel1Layout->setContentsMargins(0, 0, 0, 0);
  panel1Layout->setSpacing(0);
  panel1Layout->addWidget(Panel3);
  // The stretch gives the grid's panel all the height that Panel3, fixed at 95, leaves over.
  panel1Layout->addWidget(Panel1000, 1);

  Panel2 = panel(this, "Panel2");
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  button_add = qz::panelButton(Panel2, "button_add", "新增[F5]");
  button_edit = qz::panelButton(Panel2, "button_edit", "编辑[F6]");
  button_delete = qz::panelButton(Panel2, "button_delete", "删除[F7]");
  button_find = qz::panelButton(Panel2, "button_find", "查找[F10]");
  button_save = qz::panelButton(Panel2, "button_save", "保存[F8]");
  button_cancel = qz::panelButton(Panel2, "button_cancel", "取消[F9]");
  Button_Print = qz::panelButton(Panel2, "Button_Print", "打印[F11]");
  button_Ok = qz::panelButton(Panel2, "button_Ok", "确定[F3]");
  button_close = qz::panelButton(Panel2, "button_close", "关闭[F12]");
  // Nothing is being edited yet, so there is nothing to save or cancel.
  button_save->setEnabled(false);
  button_cancel->setEnabled(false);
  auto *firstRow = new QHBoxLayout;
  firstRow->setSpacing(4);
  for (TBitBtn *b : {button_add, button_edit, button_delete, button_find, button_save,
                     button_cancel, Button_Print})
    firstRow->addWidget(b);
  auto *secondRow = new QHBoxLayout;
  secondRow->addStretch(1);
  secondRow->addWidget(button_Ok);
  secondRow->addSpacing(12);
  secondRow->addWidget(button_close);
  auto *buttons = new QVBoxLayout(Panel2);
  buttons->setContentsMargins(6, 5, 6, 5);
  buttons->setSpacing(5);
  buttons->addLayout(firstRow);
  buttons->addLayout(secondRow);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1, 1);
  layout->addWidget(Panel2);

  UpdateSQL1 = new TUpdateSQL(this);
  UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
  Query = new TQZQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  Query->SetCachedUpdates(true);
  Query->AutoRefresh = true;
  // The update object must exist by now. Its SQL statements are not set in this constructor.
  Query->SetUpdateObject(UpdateSQL1);
  Query->SqlType = urStandard;
  DS = new TQZDataSource(this);
  DS->setObjectName(QStringLiteral("DS"));
  DS->SetDataSet(Query);
  DS->SetActiveColor(true);
  // The data source gets eight of the nine buttons; button_Ok is not handed over.
  DS->Button_Add = button_add;
  DS->Button_Edit = button_edit;
  DS->Button_Delete = button_delete;
  DS->Button_Find = button_find;
  DS->Button_Print = Button_Print;
  DS->Button_Save = button_save;
  DS->Button_Cancel = button_cancel;
  DS->Button_Close = button_close;
  // Query, grid and data source refer to one another, so these links come after all three have
  // been created.
  Query->DBNGride = DBGrid;
  Query->QZDS = DS;
  DBGrid->SetDataSource(DS);
  QZChild = new TQZChild(this);
  QZChild->setObjectName(QStringLiteral("QZChild"));

  // button_find and Button_Print are given no click handler here.
  qz::bindClick(button_add, this, &TQZAppPopForm::button_addClick);
  qz::bindClick(button_edit, this, &TQZAppPopForm::button_editClick);
  qz::bindClick(button_delete, this, &TQZAppPopForm::button_deleteClick);
  qz::bindClick(button_save, this, &TQZAppPopForm::button_saveClick);
  qz::bindClick(button_cancel, this, &TQZAppPopForm::button_cancelClick);
  qz::bindClick(button_Ok, this, &TQZAppPopForm::button_OkClick);
  qz::bindClick(button_close, this, &TQZAppPopForm::button_closeClick);
  connect(DBGrid, &QAbstractItemView::doubleClicked, this,
          [this] { qz::app::guarded(DBGrid, [this] { DBGridDblClick(DBGrid); }); });
}

// QZChild is a child object that Qt deletes only after this body, in the base class destructor, so
// it can still be called here while the form's own members exist.
TQZAppPopForm::~TQZAppPopForm() {
  if (QZChild) QZChild->DoDestroy();
}

void TQZAppPopForm::FormCreate() {
  // The add right is granted from the start. FormShow replaces the rights only when both program
  // names are set, so a window without them allows adding, editing and deleting.
  Rights.Add = true;
  qz::giveSessionToCompanion(*QZChild);
  // The hooks capture this form and are set before Attach, so that they are in place once the
  // companion is attached.
  QZChild->OwnOnShow = [this] { FormShow(); };
  QZChild->OwnOnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) {
    FormKeyDown(key, shift);
  };
  QZChild->OwnOnCloseQuery = [this](bool &canClose) { FormCloseQuery(canClose); };
  QZChild->Attach();
  ApplyFormImeName(this, CurrentImeName);
  // On SQL Server the date is not taken from the clock here, and TodayText keeps the value it had.
  if (CurrentSqlType != urSql_Server)
    TodayText = qz::clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

// The order matters: the rights are read first because ApplyRights passes them on to the data
// source, and the query is prepared before the data source brings the buttons in line with its
// state.
void TQZAppPopForm::FormShow() {
  if (!ProgramGroupName.isEmpty() && !ProgramName.isEmpty())
    QZChild->GetRights(ProgramGroupName, ProgramName, Rights, CurrentUserId);
  button_add->setEnabled(Rights.Add);
  button_edit->setEnabled(Rights.Add);
  button_delete->setEnabled(Rights.Add);
  Button_Print->setEnabled(Rights.Print);

  PrepareQuery(Query);
  ApplyRights();
  DS->ApplyStateToControls();
  if (button_Ok->isEnabled() && !button_Ok->isHidden()) button_Ok->setFocus();
  DBGrid->setFocus();
}

// A null query is ignored. The session's SQL type replaces the urStandard that the constructor
// gave to Query.
void TQZAppPopForm::PrepareQuery(TQZQuery *query) {
  if (!query) return;
  qz::setSessionValues(*query, CurrentUserName, TodayText, FocusColor);
  query->SqlType = CurrentSqlType;
}

void TQZAppPopForm::ApplyRights() {
  qz::prepareDataSource(*DS, qz::dataSourceRights(Rights), EditColor, BrowseColor, FocusColor);
  // Add, edit and delete follow the add right, whatever the state the data source found.
  button_add->setEnabled(Rights.Add);
  button_edit->setEnabled(Rights.Add);
  button_delete->setEnabled(Rights.Add);
}

// Looks up the button for the key and presses it, so a key and a click end in the same handler.
// The captions name the keys, such as F3 for button_Ok, and have to be kept in step with the
// mapping.
void TQZAppPopForm::FormKeyDown(int &key, Qt::KeyboardModifiers) {
  PressButton(qz::functionKeyButton(key, {.Add = button_add,
                                          .Edit = button_edit,
                                          .Delete = button_delete,
                                          .Save = button_save,
                                          .Cancel = button_cancel,
                                          .Find = button_find,
                                          .Print = Button_Print,
                                          .Close = button_close,
                                          .Ok = button_Ok}));
}

void TQZAppPopForm::button_addClick(QObject *) {
  // Abort leaves the handler by an exception, so no record is appended to a closed query. An open
  // but empty query is accepted, unlike in edit and delete, which need a row.
  if (!Query->Active()) Abort();
  Query->AppendRecord();
}

void TQZAppPopForm::button_editClick(QObject *) {
  if (Query->IsEmpty()) Abort();
  Query->EditRecord();
}

void TQZAppPopForm::button_deleteClick(QObject *) {
  if (Query->IsEmpty()) Abort();
  Query->DeleteRecord();
}

void TQZAppPopForm::button_saveClick(QObject *) {
  // The focused editor is left, and writes its text, before anything is posted.
  Panel2->setFocus();
  // Outside an editing state there is nothing to post, and the button then only moves the focus.
  if (qz::db::isEditing(Query->State())) Query->PostRecord();
}

void TQZAppPopForm::button_cancelClick(QObject *) { Query->CancelRecord(); }

void TQZAppPopForm::button_OkClick(QObject *) { qz::closeWithChosenRow(*this, Query); }

// Answers mrCancel, by which the caller can tell closing from a choice made with button_Ok.
void TQZAppPopForm::button_closeClick(QObject *) { SetModalResult(qz::mrCancel); }

// Does nothing here, so a double click on a row does not choose it.
void TQZAppPopForm::DBGridDblClick(QObject *) {}

// Only ever withdraws the permission and never grants it, so a refusal already in canClose stands.
void TQZAppPopForm::FormCloseQuery(bool &canClose) {
  if (!QZChild->CheckSaved(Query)) canClose = false;
}

// The form is hidden and not freed, so the code that showed it can still read its members
// afterwards.
void TQZAppPopForm::FormClose(TCloseAction &action) { action = caHide; }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZAppPopFormUnit.cpp"

/*
 * Lets the user edit the records of the query in EditDataSet from a dialog with two rows of
 * buttons. The constructor builds the panels and hands the buttons to the data source DS; the show
 * then reads the rights, joins DS to the query and has DS set the buttons by its state. Add, edit,
 * delete, save and cancel fetch the query through activeDataSet, which aborts when none is open,
 * while OK and the navigation buttons cope with a missing query themselves. Closing is refused
 * while a change is pending, and otherwise only hides the window.
 */
#include "shell/QZBasePopEditShowFormUnit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Messages.h"

TQZBasePopEditShowForm::TQZBasePopEditShowForm(QWidget *owner) : TQZBaseForm(owner) {
  // The system menu only: an editor is neither minimised nor maximised.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Button_add = qz::panelButton(Panel2, "Button_add", "增加[F5]");
  button_edit = qz::panelButton(Panel2, "button_edit", "编辑[F6]");
  button_delete = qz::panelButton(Panel2, "button_delete", "删除[F7]");
  button_save = qz::panelButton(Panel2, "button_save", "保存[F8]");
  button_cancel = qz::panelButton(Panel2, "button_cancel", "取消[F9]");
  Button_Print = qz::panelButton(Panel2, "Button_Print", "打印[F11]");
  button1_first = qz::panelButton(Panel2, "button1_first", "首条");
  button1_prior = qz::panelButton(Panel2, "button1_prior", "前条");
  button1_next = qz::panelButton(Panel2, "button1_next", "下条");
  button1_last = qz::panelButton(Panel2, "button1_last", "末条");
  button_Ok = qz::panelButton(Panel2, "button_Ok", "确定[F3]");
  button_close = qz::panelButton(Panel2, "button_close", "关闭[F12]");
  // Nothing is being edited yet, so there is nothing to save or cancel; DS takes over both buttons
  // at the show.
  button_save->setEnabled(false);
  button_cancel->setEnabled(false);

  auto *firstRow = new QHBoxLayout;
  firstRow->setSpacing(4);
  for (TBitBtn *b :
       {Button_add, button_edit, button_delete, button_save, button_cancel, Button_Print})
    firstRow->addWidget(b);
  auto *secondRow = new QHBoxLayout;
  secondRow->setSpacing(4);
  for (TBitBtn *b : {button1_first, button1_prior, button1_next, button1_last})
    secondRow->addWidget(b);
  secondRow->addStretch(1);
  secondRow->addWidget(button_Ok);
  secondRow->addWidget(button_close);
  // The two rows have no parent until addLayout hands them to this layout, which then owns them.
  auto *buttons = new QVBoxLayout(Panel2);
  buttons->setContentsMargins(6, 5, 6, 5);
  buttons->setSpacing(5);
  buttons->addLayout(firstRow);
  buttons->addLayout(secondRow);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The stretch of 1 gives extra height to Panel1, while the button panel keeps the height it
  // needs.
  layout->addWidget(Panel1, 1);
  layout->addWidget(Panel2);

  DS = new TQZDataSource(this);
  DS->setObjectName(QStringLiteral("DS"));
  DS->SetActiveColor(true);
  // DS uses these pointers to set the buttons' state; what a click does is bound separately below.
  // The OK button is not handed over, so DS does not govern it.
  DS->Button_Add = Button_add;
  DS->Button_Edit = button_edit;
  DS->Button_Delete = button_delete;
  // The add button is the find button as well: both are usable only while browsing.
  DS->Button_Find = Button_add;
  DS->Button_Print = Button_Print;
  DS->Button_Save = button_save;
  DS->Button_Cancel = button_cancel;
  DS->Button_Close = button_close;
  DS->Button_Prior = button1_prior;
  DS->Button_Next = button1_next;
  DS->Button_First = button1_first;
  DS->Button_Last = button1_last;

  Bind(Button_add, &TQZBasePopEditShowForm::Button_addClick);
  Bind(button_edit, &TQZBasePopEditShowForm::button_editClick);
  Bind(button_delete, &TQZBasePopEditShowForm::button_deleteClick);
  Bind(button_save, &TQZBasePopEditShowForm::button_saveClick);
  Bind(button_cancel, &TQZBasePopEditShowForm::button_cancelClick);
  Bind(button_Ok, &TQZBasePopEditShowForm::button_OkClick);
  Bind(button_close, &TQZBasePopEditShowForm::button_closeClick);
  Bind(button1_first, &TQZBasePopEditShowForm::button1_firstClick);
  Bind(button1_prior, &TQZBasePopEditShowForm::button1_priorClick);
  Bind(button1_next, &TQZBasePopEditShowForm::button1_nextClick);
  Bind(button1_last, &TQZBasePopEditShowForm::button1_lastClick);
}

// The order matters: the rights are read first, because PrepareDataSource passes them on to DS,
// and the query is joined before DS is activated.
void TQZBasePopEditShowForm::FormShow() {
  TQZBaseForm::FormShow();
  // If either name is empty, Rights keeps what it held before the show: all false from creation
  // unless it was set in the meantime.
  if (!RightsGroupName.isEmpty() && !RightsProgramName.isEmpty())
    QZChild->GetRights(RightsGroupName, RightsProgramName, Rights, CurrentUserId);
  Button_add->setEnabled(Rights.Add);
  button_edit->setEnabled(Rights.Add);
  button_delete->setEnabled(Rights.Add);
  Button_Print->setEnabled(Rights.Print);
  DS->SetDataSet(EditDataSet);
  PrepareDataSource(DS);
  // Comes last because the setEnabled calls above look at the rights alone; this step brings in
  // the state of the query, such as whether a record is being edited.
  DS->ApplyStateToControls();
}

// A key works only while its button is enabled and not hidden, so F8 does nothing while save is
// disabled, and F3 does nothing after placeButtonsInTwoRows has hidden OK.
void TQZBasePopEditShowForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
  TQZBaseForm::FormKeyDown(key, shift);
  // F10 is not the editor's: it has no find.
  PressFunctionKey(key, {.Add = Button_add,
                         .Edit = button_edit,
                         .Delete = button_delete,
                         .Save = button_save,
                         .Cancel = button_cancel,
                         .Print = Button_Print,
                         .Close = button_close,
                         .Ok = button_Ok});
}

// Abort leaves by an exception, so the calling handler ends there and its callers can use the
// result without a null test. An existing but closed query is treated like a missing one.
TQZQuery *TQZBasePopEditShowForm::activeDataSet() const {
  if (!EditDataSet || !EditDataSet->Active()) Abort();
  return EditDataSet;
}

void TQZBasePopEditShowForm::Button_addClick(QObject *) {
  TQZQuery *query = activeDataSet();
  RefreshToday();
  query->AppendRecord();
  // Set only after the append has returned, so an append that throws leaves the flag as it was.
  IsAdding = true;
}

void TQZBasePopEditShowForm::button_editClick(QObject *) {
  TQZQuery *query = activeDataSet();
  // With no record to edit the click ends silently, before the date is refreshed.
  if (query->IsEmpty()) return;
  RefreshToday();
  query->EditRecord();
}

void TQZBasePopEditShowForm::button_deleteClick(QObject *) {
  TQZQuery *query = activeDataSet();
  if (!query->IsEmpty()) query->DeleteRecord();
}

void TQZBasePopEditShowForm::button_saveClick(QObject *) {
  // The focused editor is left, and writes its text, before anything is posted.
  Panel2->setFocus();
  // The state is read after the focus has moved, so text written by the editor just left is
  // included. Outside an editing state the click posts nothing.
  TQZQuery *query = activeDataSet();
  if (qz::db::isEditing(query->State())) query->PostRecord();
}

void TQZBasePopEditShowForm::button_cancelClick(QObject *) { activeDataSet()->CancelRecord(); }

// Does not go through activeDataSet: a missing query brings up the prompt to choose a record, as
// an empty one does, instead of a silent abort.
void TQZBasePopEditShowForm::button_OkClick(QObject *) {
  qz::closeWithChosenRow(*this, EditDataSet);
}

void TQZBasePopEditShowForm::button_closeClick(QObject *) { Close(); }

void TQZBasePopEditShowForm::button1_firstClick(QObject *) {
  if (EditDataSet && !EditDataSet->IsEmpty()) EditDataSet->First();
}

void TQZBasePopEditShowForm::button1_lastClick(QObject *) {
  if (EditDataSet && !EditDataSet->IsEmpty()) EditDataSet->Last();
}

// Bof is read after the step, because only then does it tell whether this step ran against the
// beginning. The next button does the same with Eof at the other end.
void TQZBasePopEditShowForm::button1_priorClick(QObject *) {
  if (!EditDataSet || EditDataSet->IsEmpty()) return;
  EditDataSet->Prior();
  if (EditDataSet->Bof()) ShowPromptMessage(QStringLiteral("已到第一个纪录"));
}

void TQZBasePopEditShowForm::button1_nextClick(QObject *) {
  if (!EditDataSet || EditDataSet->IsEmpty()) return;
  EditDataSet->Next();
  if (EditDataSet->Eof()) ShowPromptMessage(QStringLiteral("已到最后一个纪录"));
}

// Only ever turns canClose to false, so a refusal by the inherited handler stands.
void TQZBasePopEditShowForm::FormCloseQuery(bool &canClose) {
  TQZBaseForm::FormCloseQuery(canClose);
  if (EditDataSet && qz::db::isEditing(EditDataSet->State())) {
    ShowPromptMessage(QStringLiteral("必须先按“保存”或“取消”按钮后才能关闭窗口"));
    canClose = false;
  }
}

// A pending change with save disabled could not be posted, and FormCloseQuery would then refuse to
// close the window as well. Cancelling it here on activation frees both.
void TQZBasePopEditShowForm::FormActivate() {
  TQZBaseForm::FormActivate();
  // A change the editor cannot save is not left pending.
  if (EditDataSet && qz::db::isEditing(EditDataSet->State()) && !button_save->isEnabled())
    EditDataSet->CancelRecord();
}

// The inherited handler is deliberately not called: it would set IsClosing, and the next show
// would then enable the menu group instead of locking it. The lock is kept while the window is
// hidden and is released in FormDestroy.
void TQZBasePopEditShowForm::FormClose(TCloseAction &action) {
  // Hidden for the opener to free; the message hook stays on.
  action = caHide;
}

// Places the given buttons by hand, at positions relative to Panel2 and all in one size. A place
// must fit the fixed height of 70: a top of 38 with a height of 27 ends at 65. Buttons not listed
// keep their last position.
void TQZBasePopEditShowForm::placeButtonsInTwoRows(std::initializer_list<ButtonPlace> places,
                                                   int width, int height) {
  // The layout has to go first, or it would move the buttons back at its next pass. The buttons
  // belong to Panel2 and survive it, and on a second call there is no layout left, so the delete
  // does nothing.
  delete Panel2->layout();
  Panel2->setFixedHeight(70);
  for (const ButtonPlace &p : places) p.button->setGeometry(p.left, p.top, width, height);
  Button_Print->hide();
  button_Ok->hide();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZBasePopEditShowFormUnit.cpp"

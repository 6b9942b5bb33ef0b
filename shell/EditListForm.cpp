/*
 * Builds and runs the common body of modal lists where a row is edited in place and one row is
 * taken. A derived window calls the constructor for the caption, label and value edit, then
 * buildList, which makes the grid, buttons, query and data source and ties them together. From
 * then on the dataset's state drives the window: it decides whether the edit is writable, whether
 * OK answers to a key and whether closing is allowed. Keys arrive through an application-wide
 * event filter and end in the same click handlers as the mouse.
 */
#include "shell/EditListForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "shell/QZBaseFormUnit.h"

TEditListForm::TEditListForm(QWidget *owner, const QString &name, const QString &caption,
                             const QString &label)
    : TForm(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint) {
  setObjectName(name);
  setWindowTitle(caption);
  setFont(QFont(QStringLiteral("宋体"), 9));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Label1 = new QLabel(label, Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  QZDBEdit1 = new TQZDBEdit(Panel1);
  QZDBEdit1->setObjectName(QStringLiteral("QZDBEdit1"));
}

// Call it once, from the derived window's constructor: until then the grid, the buttons and Query
// are null, and the handlers use them unchecked.
void TEditListForm::buildList(QWidget *input, const QList<ListButton> &buttons) {
  auto *top = new QHBoxLayout(Panel1);
  top->setContentsMargins(10, 6, 10, 6);
  top->setSpacing(8);
  top->addWidget(Label1);
  top->addWidget(input, 1);

  DBGrid = new TQZNDBGrid(this);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  DBGrid->SetOptions(DBGrid->Options() | dgRowSelect);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // Each entry's member pointer says which field receives the new button. This must come before
  // the layout and the DS assignments below, which read those fields.
  for (const ListButton &button : buttons)
    this->*button.member = qz::panelButton(Panel2, button.name, button.caption);
  auto *row = new QHBoxLayout(Panel2);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(4);
  for (TBitBtn *b :
       {button_add, button_edit, button_delete, button_save, button_cancel, button_All})
    row->addWidget(b);
  row->addStretch(1);
  row->addWidget(button_Ok);
  row->addWidget(button_close);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(DBGrid, 1);
  layout->addWidget(Panel2);

  UpdateSQL1 = new TUpdateSQL(this);
  UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
  Query = new TQZQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  DS = new TQZDataSource(this);
  DS->setObjectName(QStringLiteral("DS"));
  // A row is meant to enter editing through the buttons, not by typing; DSStateChange unlocks the
  // edit once it has.
  DS->AutoEdit = false;
  DS->SetDataSet(Query);
  DS->SetActiveColor(true);
  // The lambda calls the virtual method, so a derived window's override is what runs.
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };
  DS->Button_Edit = button_edit;
  DS->Button_Delete = button_delete;
  DS->Button_Save = button_save;
  DS->Button_Cancel = button_cancel;
  DS->Button_Close = button_close;
  // The dataset reaches its grid (captions, enabled state) and its data source (colours).
  Query->DBNGride = DBGrid;
  Query->QZDS = DS;
  DBGrid->SetDataSource(DS);
  QZDBEdit1->SetDataSource(DS);

  // Only these four get handlers here. Add, edit, delete and all rows need theirs bound elsewhere;
  // without one, FormKeyDown leaves their keys unused.
  qz::bindClick(button_save, this, &TEditListForm::button_saveClick);
  qz::bindClick(button_cancel, this, &TEditListForm::button_cancelClick);
  qz::bindClick(button_Ok, this, &TEditListForm::button_OkClick);
  qz::bindClick(button_close, this, &TEditListForm::button_closeClick);
  connect(DBGrid, &QAbstractItemView::doubleClicked, this,
          [this] { qz::app::guarded(DBGrid, [this] { DBGridDblClick(DBGrid); }); });
  // Key preview: the window sees every key meant for its controls first.
  qApp->installEventFilter(this);
}

TEditListForm::~TEditListForm() {
  // Removed first, so that no key press is previewed by a window that is being taken apart.
  qApp->removeEventFilter(this);
  // Closing must not stop the freeing of the window.
  if (Query) qz::app::guarded(this, [this] { Query->CloseQuery(); });
}

bool TEditListForm::editingOrInserting() const { return qz::db::isEditing(Query->State()); }

void TEditListForm::showEvent(QShowEvent *event) {
  if (!shownOnce_) {
    // Set before FormShow runs, so a second show event raised from within it cannot start it
    // again.
    shownOnce_ = true;
    qz::centreOnScreen(this);
    TForm::showEvent(event);
    qz::app::guarded(this, [this] { FormShow(); });
    return;
  }
  TForm::showEvent(event);
}

bool TEditListForm::eventFilter(QObject *watched, QEvent *event) {
  if (qz::isPreviewedKeyPress(this, watched, event)) {
    int key = static_cast<QKeyEvent *>(event)->key();
    const Qt::KeyboardModifiers shift = static_cast<QKeyEvent *>(event)->modifiers();
    // A handler may free this window; the guarded pointer then turns null, and the press is
    // reported as handled without touching a member.
    QPointer<TEditListForm> self(this);
    qz::app::guarded(this, [&] { FormKeyDown(key, shift); });
    return !self || key == 0;
  }
  return TForm::eventFilter(watched, event);
}

void TEditListForm::FormKeyDown(int &key, Qt::KeyboardModifiers) {
  // A row is taken only while it is browsed.
  const bool browsing = !editingOrInserting();
  // While a row is being written, .Ok is null, so a function key cannot take a half-written row.
  QAbstractButton *button = qz::functionKeyButton(key, {.Add = button_add,
                                                        .Edit = button_edit,
                                                        .Delete = button_delete,
                                                        .Save = button_save,
                                                        .Cancel = button_cancel,
                                                        .Close = button_close,
                                                        .Ok = browsing ? button_Ok : nullptr});
  if (EnterTakesRow && browsing && (key == Qt::Key_Return || key == Qt::Key_Enter))
    button = button_Ok;
  // The key presses its button only while the button is enabled. A key that pressed one is
  // used up, also when the button's handler ends with an abort.
  TNotifyEvent *handler = button && button->isEnabled() ? qz::clickHandler(button) : nullptr;
  // With no enabled button or no handler the key keeps its value, eventFilter returns false and
  // the focused control receives the press.
  if (!handler || !*handler) return;
  key = 0;
  qz::pressButton(button, this, false);
}

void TEditListForm::button_saveClick(QObject *) {
  if (editingOrInserting()) {
    // Copied by hand, so the post does not depend on the edit having passed its text on; a save
    // key can arrive while the edit still has the focus.
    Query->FieldByName(QZDBEdit1->DataField())->SetAsString(QZDBEdit1->Text());
    Query->PostRecord();
  }
  DBGrid->setFocus();
}

void TEditListForm::button_cancelClick(QObject *) {
  Query->CancelRecord();
  DBGrid->setFocus();
}

void TEditListForm::button_OkClick(QObject *) { qz::closeWithChosenRow(*this, Query); }

void TEditListForm::DBGridDblClick(QObject *sender) {
  // A double click on an empty grid has no row to take and does nothing.
  if (!Query->IsEmpty()) button_OkClick(sender);
}

void TEditListForm::button_closeClick(QObject *) { SetModalResult(qz::mrCancel); }

void TEditListForm::DSStateChange(QObject *) {
  const bool editing = editingOrInserting();
  QZDBEdit1->SetReadOnly(!editing);
  if (editing) QZDBEdit1->setFocus();
}

// Only vetoes: canClose arrives true from closeEvent and is set to false while a row is being
// inserted or changed.
void TEditListForm::FormCloseQuery(bool &canClose) {
  if (editingOrInserting()) {
    ShowPromptMessage(QStringLiteral("必须保存或取消新增、修改的数据"));
    canClose = false;
  }
}

void TEditListForm::closeEvent(QCloseEvent *event) {
  bool canClose = true;
  qz::app::guarded(this, [&] { FormCloseQuery(canClose); });
  if (!canClose) {
    event->ignore();
    return;
  }
  TForm::closeEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_EditListForm.cpp"

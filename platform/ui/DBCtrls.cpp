/*
 * Connects edit, memo, combo and list controls to dataset fields through data links. A change in
 * the dataset arrives at OnDataChange and is shown in the control; a keystroke, paste or pick asks
 * the link to edit, and OnEditingChange then makes the text writable; leaving the control calls
 * UpdateRecord, which has OnUpdateData write the text back. The lookup controls read their keys
 * and texts through a second link inside LookupList and write the chosen key straight into the
 * field. When the write on leaving throws, the control takes the focus back and the exception is
 * rethrown later.
 */
#include "platform/ui/DBCtrls.h"

#include <QTimer>

#include "platform/ui/Application.h"

namespace {

// A character that types into the field: Backspace, Ctrl+V, Ctrl+X and every printable one.
bool startsEditing(ushort c) { return c == 8 || c == 22 || c == 24 || c >= 32; }

// Puts the focus back into a control that refused to be left, once the focus change is over.
void refocusLater(QWidget *control) {
  QPointer<QWidget> guard(control);
  QTimer::singleShot(0, control, [guard] {
    if (guard && guard->isVisible() && guard->isEnabled()) guard->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace

void rethrowLater(QObject *context, std::exception_ptr failure) {
  if (!failure) return;
  // The queued call runs from the event loop; the exception is thrown inside guarded(), so it
  // surfaces there and not in the focus change. Destroying `context` first cancels the call.
  QMetaObject::invokeMethod(
      context,
      [context, failure] {
        qz::app::guarded(context, [failure] { std::rethrow_exception(failure); });
      },
      Qt::QueuedConnection);
}

void TControlFieldLink::SetReadOnly(bool readOnly) {
  if (ReadOnly == readOnly) return;
  ReadOnly = readOnly;
  EditingChanged();
}

// ---------------------------------------------------------------------------------------------
// EditFieldBinding

EditFieldBinding::EditFieldBinding(TCustomMaskEdit *edit) : edit_(edit) {
  // The handlers capture `this`, so the binding has to stay at one address; TDBEdit holds it as a
  // member.
  Link.OnDataChange = [this] { DataChange(); };
  Link.OnEditingChange = [this] {
    if (OnEditing) OnEditing(Link.Editing());
  };
  Link.OnUpdateData = [this] { UpdateData(); };
}

void EditFieldBinding::SetDataSource(TDataSource *source) { Link.SetDataSource(source); }

void EditFieldBinding::SetDataField(const QString &name) {
  // Has to come before the name changes, since it looks up the old field by Link.FieldName().
  ResetMaxLength();
  Link.SetFieldName(name);
}

void EditFieldBinding::ResetMaxLength() {
  // A length taken from the field bound so far is given up, so that the next field's size
  // applies; a length designed to differ stays.
  if (edit_->MaxLength() <= 0 || !Link.DataSet()) return;
  // With a string field of size 20, a maximum of 20 is reset to 0, and DataChange can then take
  // the size of the next string field; a maximum of 10 stays.
  TField *field = Link.DataSet()->FindField(Link.FieldName());
  if (field && field->DataType() == TFieldType::ftString && field->Size() == edit_->MaxLength())
    edit_->SetMaxLength(0);
}

void EditFieldBinding::DataChange() {
  TField *field = Link.Field();
  if (!field) {
    edit_->SetAlignment(taLeftJustify);
    edit_->SetEditMask(QString());
    edit_->SetText(QString());
    return;
  }
  const TAlignment alignment = (field->Alignment() & Qt::AlignRight)     ? taRightJustify
                               : (field->Alignment() & Qt::AlignHCenter) ? taCenter
                                                                         : taLeftJustify;
  if (alignment != edit_->Alignment()) {
    edit_->SetText(QString());
    edit_->SetAlignment(alignment);
  }
  edit_->SetEditMask(field->EditMask);
  if (field->DataType() == TFieldType::ftString && edit_->MaxLength() == 0)
    edit_->SetMaxLength(field->Size());
  // The focused edit shows the text form meant for typing if the field can be modified; otherwise
  // the formatted display text appears.
  if (focused_ && Link.CanModify())
    edit_->SetText(field->Text());
  else
    edit_->SetText(field->DisplayText());
}

void EditFieldBinding::UpdateData() {
  edit_->ValidateEdit();
  if (TField *field = Link.Field()) field->SetText(edit_->Text());
}

// Link.Reset() puts the field's value back, which makes DataChange choose between the two text
// forms again. It also drops pending text, so writeOnExit calls this after UpdateRecord, and a
// repeated value returns early.
void EditFieldBinding::SetFocused(bool value) {
  if (focused_ == value) return;
  focused_ = value;
  if (edit_->Alignment() != taLeftJustify && !edit_->IsMasked()) edit_->update();
  Link.Reset();
}

void EditFieldBinding::keyPress(QChar &key) {
  const ushort c = key.unicode();
  // Control characters skip this check, so Backspace, Ctrl+V and Ctrl+X reach Link.Edit() even
  // where the field accepts digits alone.
  if (c >= 32 && Link.Field() && !Link.Field()->IsValidChar(key)) {
    qz::beep();
    key = QChar(0);
    return;
  }
  if (startsEditing(c)) {
    Link.Edit();
  } else if (c == 27) {
    reset();
    key = QChar(0);
  }
}

void EditFieldBinding::keyDown(int key, Qt::KeyboardModifiers shift) {
  // Delete and Shift+Insert type no character, so keyPress would miss them and the edit has to be
  // requested here.
  if (key == qz::vk::Delete || (key == qz::vk::Insert && (shift & Qt::ShiftModifier))) Link.Edit();
}

void EditFieldBinding::reset() {
  Link.Reset();
  if (SelectsOnReset()) edit_->SelectAll();
}

std::exception_ptr EditFieldBinding::writeOnExit() {
  // The exception is returned rather than thrown, so the caller can finish the focus change first.
  // After a failure focused_ stays true and SetFocused does not run, so the refused text remains
  // for correction.
  try {
    Link.UpdateRecord();
  } catch (...) {
    if (SelectsOnReset()) edit_->SelectAll();
    refocusLater(edit_);
    return std::current_exception();
  }
  SetFocused(false);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TDBEdit

TDBEdit::TDBEdit(QWidget *parent) : TCustomMaskEdit(parent), binding_(this) {
  setReadOnly(true);
  binding_.OnEditing = [this](bool editing) { setReadOnly(!editing); };
}

// Detached while the edit still exists, because the link's handlers work on it.
TDBEdit::~TDBEdit() { binding_.Link.SetDataSource(nullptr); }

void TDBEdit::Reset() { binding_.reset(); }

void TDBEdit::CMEnter() {
  binding_.SetFocused(true);
  TCustomMaskEdit::CMEnter();
}

void TDBEdit::CMExit() {
  if (auto failure = binding_.writeOnExit()) {
    rethrowLater(this, failure);
    return;
  }
  TCustomMaskEdit::CMExit();
}

void TDBEdit::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  TCustomMaskEdit::KeyDown(key, shift);
  binding_.keyDown(key, shift);
}

void TDBEdit::KeyPress(QChar &key) {
  // The base class goes first, so the binding judges the character as the mask edit left it; a
  // dropped one is 0 and matches none of its branches.
  TCustomMaskEdit::KeyPress(key);
  binding_.keyPress(key);
}

void TDBEdit::Change() {
  binding_.Link.Modified();
  TCustomMaskEdit::Change();
}

bool TDBEdit::beforePasteOrCut() {
  binding_.Link.Edit();
  return !isReadOnly();
}

// ---------------------------------------------------------------------------------------------
// TDBMemo

TDBMemo::TDBMemo(QWidget *parent) : TCustomMemo(parent) {
  setReadOnly(true);
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { setReadOnly(!link_.Editing()); };
  link_.OnUpdateData = [this] {
    if (TField *field = link_.Field()) field->SetAsString(toPlainText());
  };
}

TDBMemo::~TDBMemo() { link_.SetDataSource(nullptr); }

void TDBMemo::SetDataSource(TDataSource *source) { link_.SetDataSource(source); }

void TDBMemo::DataChange() { SetText(link_.Field() ? link_.Field()->AsString() : QString()); }

void TDBMemo::CMExit() {
  try {
    link_.UpdateRecord();
  } catch (...) {
    refocusLater(this);
    rethrowLater(this, std::current_exception());
    return;
  }
  TCustomMemo::CMExit();
}

void TDBMemo::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  TCustomMemo::KeyDown(key, shift);
  if (key == qz::vk::Delete || (key == qz::vk::Insert && (shift & Qt::ShiftModifier))) link_.Edit();
}

void TDBMemo::KeyPress(QChar &key) {
  TCustomMemo::KeyPress(key);
  const ushort c = key.unicode();
  if (c >= 32 && link_.Field() && !link_.Field()->IsValidChar(key)) {
    qz::beep();
    key = QChar(0);
    return;
  }
  // Enter counts as typing in a memo, where it adds a line. Escape puts the value back but, unlike
  // in the edit and the combo box, stays in `key` for further handling.
  if (startsEditing(c) || c == 13) {
    link_.Edit();
  } else if (c == 27) {
    link_.Reset();
  }
}

void TDBMemo::Change() {
  link_.Modified();
  TCustomMemo::Change();
}

void TDBMemo::insertFromMimeData(const QMimeData *source) {
  // Editing is requested first because a successful Edit() is what makes the memo writable; if it
  // stays read-only, the data is ignored.
  link_.Edit();
  if (!isReadOnly()) TCustomMemo::insertFromMimeData(source);
}

// ---------------------------------------------------------------------------------------------
// TDBComboBox

TDBComboBox::TDBComboBox(QWidget *parent) : TCustomComboBox(parent) {
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { EditingChange(); };
  link_.OnUpdateData = [this] {
    if (TField *field = link_.Field()) field->SetText(Text());
  };
  EditingChange();
}

TDBComboBox::~TDBComboBox() { link_.SetDataSource(nullptr); }

void TDBComboBox::SetDataSource(TDataSource *source) { link_.SetDataSource(source); }

void TDBComboBox::DataChange() {
  // The quiet setter pairs with settingText() in Change(): a value loaded from the field must not
  // be reported to the link as a user's change.
  setTextQuietly(link_.Field() ? link_.Field()->Text() : QString());
}

void TDBComboBox::EditingChange() {
  // A drop-down list has no line edit; KeyDown, KeyPress and Select stop its changes instead.
  if (lineEdit()) lineEdit()->setReadOnly(!link_.Editing());
}

void TDBComboBox::CMExit() {
  try {
    link_.UpdateRecord();
  } catch (...) {
    if (lineEdit()) lineEdit()->selectAll();
    refocusLater(this);
    rethrowLater(this, std::current_exception());
    return;
  }
  TCustomComboBox::CMExit();
}

void TDBComboBox::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  TCustomComboBox::KeyDown(key, shift);
  if (key == qz::vk::Delete || (key == qz::vk::Insert && (shift & Qt::ShiftModifier))) link_.Edit();
  // Stepping through a drop-down list picks an item: only while the field can be edited.
  if ((key == qz::vk::Up || key == qz::vk::Down) && Style() == csDropDownList && !link_.Edit())
    key = 0;
}

void TDBComboBox::KeyPress(QChar &key) {
  TCustomComboBox::KeyPress(key);
  const ushort c = key.unicode();
  if (c >= 32 && link_.Field() && !link_.Field()->IsValidChar(key)) {
    qz::beep();
    key = QChar(0);
    return;
  }
  if (startsEditing(c)) {
    // A letter typed into a drop-down list would pick an item, so it is dropped when the link
    // refuses to edit.
    if (!link_.Edit() && Style() == csDropDownList) key = QChar(0);
  } else if (c == 27) {
    link_.Reset();
    if (lineEdit()) lineEdit()->selectAll();
    key = QChar(0);
  }
}

void TDBComboBox::Change() {
  if (!settingText()) link_.Modified();
  TCustomComboBox::Change();
}

void TDBComboBox::Select() {
  // A pick while the record cannot be edited is undone.
  if (!link_.Edit()) {
    link_.Reset();
    return;
  }
  TCustomComboBox::Select();
}

// ---------------------------------------------------------------------------------------------
// LookupList

class LookupList::ListLink : public TDataLink {
 public:
  explicit ListLink(LookupList *owner) : owner_(owner) {}

 protected:
  void ActiveChanged() override { owner_->reload(); }
  void DataSetChanged() override { owner_->reload(); }
  // The list holds the rows of the whole dataset, so moving its current row changes nothing here.
  void DataSetScrolled() override {}
  void RecordChanged(TField *) override { owner_->reload(); }

 private:
  LookupList *owner_;
};

LookupList::LookupList(std::function<void()> listChanged, std::function<void()> valueChanged)
    : listLink_(std::make_unique<ListLink>(this)),
      listChanged_(std::move(listChanged)),
      valueChanged_(std::move(valueChanged)) {
  Link.OnDataChange = [this] {
    if (valueChanged_) valueChanged_();
  };
}

LookupList::~LookupList() {
  listLink_->SetDataSource(nullptr);
  Link.SetDataSource(nullptr);
}

TDataSource *LookupList::ListSource() const { return listLink_->DataSource(); }

void LookupList::SetListSource(TDataSource *source) {
  listLink_->SetDataSource(source);
  reload();
}

void LookupList::reload() {
  keys_.clear();
  texts_.clear();
  TDataSet *ds = listLink_->DataSet();
  if (ds && ds->Active()) {
    TField *key = ds->FindField(KeyField);
    // "Name; City" gives "Name"; a name that is not found falls back to the key field's own text.
    TField *shown = ds->FindField(ListField.section(QLatin1Char(';'), 0, 0).trimmed());
    if (!shown) shown = key;
    if (key) {
      // Lookup lists are small tables: the whole list is read at once.
      while (!ds->AllRowsFetched()) ds->FetchMore(256);
      const int rows = ds->FetchedRowCount();
      for (int row = 0; row < rows; ++row) {
        // Both lists grow together, so one index addresses the key and the text of the same row;
        // choose() and indexOfKey() rely on that.
        keys_ << ds->RowValue(row, key->Index());
        texts_ << shown->displayTextOf(ds->RowValue(row, shown->Index()));
      }
    }
  }
  // The items are replaced before the value is shown, since the value is located by its index in
  // them.
  if (listChanged_) listChanged_();
  if (valueChanged_) valueChanged_();
}

// A key stored as the number 5 also matches the text "5", while a null key gives -1 and an empty
// one is not matched by its text. With duplicate keys the first row wins.
int LookupList::indexOfKey(const QVariant &key) const {
  if (key.isNull()) return -1;
  for (int i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key || (keys_[i].toString() == key.toString() && !key.toString().isEmpty()))
      return i;
  return -1;
}

// The field name decides, not the field: with a name set but no field found the result is null,
// and keyValue_ is not used.
QVariant LookupList::KeyValue() const {
  if (!Link.FieldName().isEmpty()) {
    TField *field = Link.Field();
    return field ? field->Value() : QVariant();
  }
  return keyValue_;
}

void LookupList::SetKeyValue(const QVariant &key) {
  keyValue_ = key;
  if (valueChanged_) valueChanged_();
}

bool LookupList::choose(int index) {
  if (index < 0 || index >= keys_.size()) return false;
  if (Link.FieldName().isEmpty()) {
    keyValue_ = keys_[index];
    return true;
  }
  if (!Link.Edit()) return false;
  if (TField *field = Link.Field()) field->SetValue(keys_[index]);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : TCustomComboBox(parent), lookup_([this] { showList(); }, [this] { showValue(); }) {
  SetStyle(csDropDownList);
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

void TDBLookupComboBox::SetDataSource(TDataSource *source) { lookup_.Link.SetDataSource(source); }

void TDBLookupComboBox::SetKeyField(const QString &name) {
  lookup_.KeyField = name;
  lookup_.reload();
}

void TDBLookupComboBox::SetListField(const QString &name) {
  lookup_.ListField = name;
  lookup_.reload();
}

void TDBLookupComboBox::showList() {
  // The key is remembered before the items are replaced and looked up again afterwards, because it
  // may now sit at another index or be gone, which gives -1.
  const QVariant keep = lookup_.KeyValue();
  SetItems(lookup_.texts());
  SetItemIndex(lookup_.indexOfKey(keep));
}

void TDBLookupComboBox::showValue() { SetItemIndex(lookup_.indexOfKey(lookup_.KeyValue())); }

void TDBLookupComboBox::Select() {
  if (!lookup_.choose(currentIndex())) {
    showValue();
    return;
  }
  TCustomComboBox::Select();
}

void TDBLookupComboBox::CMExit() {
  try {
    lookup_.Link.UpdateRecord();
  } catch (...) {
    refocusLater(this);
    rethrowLater(this, std::current_exception());
    return;
  }
  TCustomComboBox::CMExit();
}

// ---------------------------------------------------------------------------------------------
// TDBLookupListBox

TDBLookupListBox::TDBLookupListBox(QWidget *parent)
    : TCustomListBox(parent), lookup_([this] { showList(); }, [this] { showValue(); }) {
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    // currentRowChanged also fires when the program moves the row; without this check, showing
    // another record would write its key back as if picked.
    if (showing_) return;
    if (!lookup_.choose(row)) showValue();
  });
}

TDBLookupListBox::~TDBLookupListBox() = default;

void TDBLookupListBox::SetDataSource(TDataSource *source) { lookup_.Link.SetDataSource(source); }

void TDBLookupListBox::SetKeyField(const QString &name) {
  lookup_.KeyField = name;
  lookup_.reload();
}

void TDBLookupListBox::SetListField(const QString &name) {
  lookup_.ListField = name;
  lookup_.reload();
}

void TDBLookupListBox::showList() {
  showing_ = true;
  SetItems(lookup_.texts());
  showing_ = false;
  showValue();
}

void TDBLookupListBox::showValue() {
  showing_ = true;
  SetItemIndex(lookup_.indexOfKey(lookup_.KeyValue()));
  showing_ = false;
}

void TDBLookupListBox::CMExit() {
  try {
    lookup_.Link.UpdateRecord();
  } catch (...) {
    refocusLater(this);
    rethrowLater(this, std::current_exception());
    // The base class's exit step is skipped after a refused write, as the focus is to return to
    // the list.
    return;
  }
  TCustomListBox::CMExit();
}

#include "moc_DBCtrls.cpp"

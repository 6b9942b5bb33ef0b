/*
 * Builds a combo edit whose button area holds a text label, and a variant of it tied to a data
 * source. The first class manages the label's caption, colour and width and filters typed keys by
 * EditType. The second passes focus, key and change events on to both the inherited handling and
 * its binding, which in turn switches the control between read-only and editable.
 */
#include "library/QZLEditUnit.h"

TQZLCustomComboEdit::TQZLCustomComboEdit(QWidget *parent)
    : ComboEditBase(parent), buttonColor_(Color()) {
  ClickKey = 0;
  label_ = new QLabel(holder_);
  label_->setObjectName(QStringLiteral("label"));
  QFont f = label_->font();
  f.setPointSizeF(font().pointSizeF());
  label_->setFont(f);
  // A QLabel does not fill its own background by default, so without this the button colour would
  // not show.
  label_->setAutoFillBackground(true);
  qz::setBackgroundColor(label_, buttonColor_);
  label_->setGeometry(0, 0, 21, 17);
  label_->move(0, 2);
  UpdateButtonBounds();
}

int TQZLCustomComboEdit::elementWidth() const { return label_ ? label_->width() : 0; }

// The label keeps its top offset and takes the rest: at y 2, a height of 21 leaves 19. The qMax
// keeps heights below the offset from going negative.
void TQZLCustomComboEdit::placeElement(int height) {
  if (label_) label_->resize(label_->width(), qMax(0, height - label_->y()));
}

QString TQZLCustomComboEdit::ButtonCaption() const { return label_->text(); }

void TQZLCustomComboEdit::SetButtonCaption(const QString &caption) {
  label_->setText(caption);
  label_->move(label_->x(), 2);
}

QFont TQZLCustomComboEdit::ButtonFont() const { return label_->font(); }
void TQZLCustomComboEdit::SetButtonFont(const QFont &font) { label_->setFont(font); }

void TQZLCustomComboEdit::SetButtonColor(TColor color) {
  buttonColor_ = color;
  qz::setBackgroundColor(label_, color);
}

QString TQZLCustomComboEdit::ButtonHint() const { return label_->toolTip(); }
void TQZLCustomComboEdit::SetButtonHint(const QString &hint) { label_->setToolTip(hint); }
int TQZLCustomComboEdit::ButtonWidth() const { return label_->width(); }

// On a visible edit 120 wide, 119 is accepted and 120 ignored; while the edit is hidden its own
// width sets no limit. A width of 1 or less hides the holder, yet the label still takes it, so
// ButtonWidth reports it.
void TQZLCustomComboEdit::SetButtonWidth(int width) {
  if (width == label_->width()) return;
  if (isVisible() && width >= this->width()) return;
  holder_->setVisible(width > 1);
  label_->resize(width, label_->height());
  UpdateButtonBounds();
}

void TQZLCustomComboEdit::DoEnter() {
  SetMaxLength(qz::maxLengthOnEntry(EditType, MaxLength()));
  if (FocusColorChange) {
    // The colour must be saved before SetColor, or NormalColor would hold the focus colour.
    NormalColor = Color();
    SetColor(ColorOnFocus);
  }
  ComboEditBase::DoEnter();
}

// A key set to 0 counts as used up and does not reach the inherited handler. The length limit is
// worked on in a local copy and set again only when the filter changed it.
void TQZLCustomComboEdit::KeyPress(QChar &key) {
  if (offerEnterAndEscape(key)) return;
  int maxLength = MaxLength();
  qz::filterEditKey(EditType, key, Text(), SelStart(), SelLength(), maxLength);
  if (maxLength != MaxLength()) SetMaxLength(maxLength);
  if (EditType == etTime) qz::filterTimeKey(key);
  if (key.unicode() != 0) ComboEditBase::KeyPress(key);
}

// ---------------------------------------------------------------------------------------------

TQZLDBComboEdit::TQZLDBComboEdit(QWidget *parent) : TQZLCustomComboEdit(parent), binding_(this) {
  // The control starts read-only and becomes editable only when the binding reports editing
  // through the callback below.
  setOwnReadOnly(true);
  binding_.OnEditing = [this](bool editing) { setOwnReadOnly(!editing); };
  binding_.SelectsOnReset = [this] { return DirectInput(); };
}

// The link is detached in the destructor's body, while the members its callbacks use still exist.
TQZLDBComboEdit::~TQZLDBComboEdit() { binding_.Link.SetDataSource(nullptr); }

void TQZLDBComboEdit::CMEnter() {
  binding_.SetFocused(true);
  TQZLCustomComboEdit::CMEnter();
}

void TQZLDBComboEdit::CMExit() {
  if (binding_.writeOnExit()) return;
  TQZLCustomComboEdit::CMExit();
}

void TQZLDBComboEdit::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  TQZLCustomComboEdit::KeyDown(key, shift);
  binding_.keyDown(key, shift);
}

// The inherited filter runs first and shares the key by reference, so the binding sees the key as
// the filter left it, 0 included.
void TQZLDBComboEdit::KeyPress(QChar &key) {
  TQZLCustomComboEdit::KeyPress(key);
  binding_.keyPress(key);
}

void TQZLDBComboEdit::Change() {
  binding_.Link.Modified();
  TQZLCustomComboEdit::Change();
}

bool TQZLDBComboEdit::beforePasteOrCut() {
  // Edit comes first because it can lift the read-only state through OnEditing; isReadOnly, read
  // earlier, would still refuse the first paste.
  binding_.Link.Edit();
  return canPasteOrCut() && !isReadOnly();
}

#include "moc_QZLEditUnit.cpp"

/*
 * Gives Qt's line edit, combo box, list and plain text edit one event model of enter, exit, key,
 * change and click handlers, along with colour and input method settings. Keys go through
 * qz::dispatchKey, which is handed KeyDown, KeyPress and the Qt default handling as callbacks. For
 * the single-line edits, typed, pasted and composed text is also held to a limit counted in GBK
 * bytes. Two flags carry state between events: entered_ pairs each enter with one exit, and
 * settingText_ silences change handlers while the program writes a value.
 */
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScopedValueRollback>

#include "platform/core/Gbk.h"

namespace qz {

namespace {

// What may still be added to the edit's text, in GBK bytes (the selection is replaced).
int roomLeft(const QLineEdit *edit, int maxBytes) {
  // With "abcd" in the edit, "bc" selected and a limit of 5, two bytes are kept and 3 are left.
  // The result is negative when the text already exceeds the limit, so callers that cut to it
  // clamp it to 0 first.
  QString kept = edit->text();
  if (edit->hasSelectedText()) kept.remove(edit->selectionStart(), edit->selectionLength());
  return maxBytes - gbk::byteLength(kept);
}

TEditCharCase charCaseOf(const QLineEdit *edit) {
  // An edit that is no TCustomEdit, such as the one inside a combo box, has no case setting and
  // counts as ecNormal.
  const auto *custom = qobject_cast<const TCustomEdit *>(edit);
  return custom ? custom->CharCase() : ecNormal;
}

}  // namespace

QString applyCharCase(TEditCharCase charCase, const QString &text) {
  switch (charCase) {
    case ecUpperCase:
      return text.toUpper();
    case ecLowerCase:
      return text.toLower();
    case ecNormal:
      break;
  }
  return text;
}

// Returns true when the key has been dealt with and must not reach the default handling; false
// leaves it to the caller.
bool limitTypedText(QLineEdit *edit, int maxBytes, QKeyEvent *event) {
  // Paste is taken over even without a limit, because pasteWithin also applies the case and strips
  // line breaks. In a read-only edit the key is swallowed without effect.
  if (event->matches(QKeySequence::Paste)) {
    if (!edit->isReadOnly()) pasteWithin(edit, maxBytes);
    event->accept();
    return true;
  }
  // A limit of 0 or less means no limit.
  if (maxBytes <= 0 || edit->isReadOnly()) return false;
  const QString typed = event->text();
  // Backspace, arrows and shortcuts add no text, so they must get through even when the edit is
  // full.
  if (typed.isEmpty() || !typed.at(0).isPrint() ||
      (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
    return false;
  // A Chinese character takes two GBK bytes: with a limit of 5 and 4 bytes kept, "a" still fits
  // but such a character is refused with a beep.
  if (gbk::byteLength(typed) <= roomLeft(edit, maxBytes)) return false;
  beep();
  event->accept();
  return true;
}

void pasteWithin(QLineEdit *edit, int maxBytes) {
  if (edit->isReadOnly()) return;
  // The case comes before the cut, so that the limit measures what is really inserted;
  // upper-casing can lengthen a text, as "ß" becomes "SS".
  QString text = applyCharCase(charCaseOf(edit), QApplication::clipboard()->text());
  // A single-line edit holds no line breaks: "a\r\nb" goes in as "a b".
  text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r')).remove(QChar(0));
  if (maxBytes > 0) text = gbk::cutToBytes(text, qMax(0, roomLeft(edit, maxBytes)));
  // An empty text still goes on to insert() when something is selected, since the paste then
  // deletes the selection. Without a selection there is nothing to do.
  if (text.isEmpty() && !edit->hasSelectedText()) return;
  edit->insert(text);
}

// Rewrites the event in place before the edit handles it. Unlike a typed key, a composed text that
// is too long is shortened, not refused, because one commit may carry several characters.
void limitCommitText(QLineEdit *edit, int maxBytes, QInputMethodEvent *event) {
  if (event->commitString().isEmpty()) return;
  const QString cased =
      applyCharCase(charCaseOf(edit), QString(event->commitString()).remove(QChar(0)));
  // The replacement range is passed along again, as setCommitString would otherwise reset it to
  // zero.
  if (cased != event->commitString())
    event->setCommitString(cased, event->replacementStart(), event->replacementLength());
  if (maxBytes <= 0) return;
  const QString fits = gbk::cutToBytes(event->commitString(), qMax(0, roomLeft(edit, maxBytes)));
  if (fits != event->commitString())
    event->setCommitString(fits, event->replacementStart(), event->replacementLength());
}

}  // namespace qz

namespace {

// The style of an edit that hides its text behind a chosen character.
class PasswordCharStyle : public QProxyStyle {
 public:
  // With no base style given, the proxy builds on the application's style, so the edit looks as
  // before except for the hiding character.
  explicit PasswordCharStyle(QChar ch) : ch_(ch) {}
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return ch_.unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  QChar ch_;
};

}  // namespace

// Switching to another program or opening a menu moves the keyboard focus but not the user's place
// in the form, so neither counts as entering or leaving a control.
bool TControlFocus::movesFocus(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

namespace {

Qt::Alignment toQtAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify:
      return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case taLeftJustify:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

TAlignment fromQtAlignment(Qt::Alignment alignment) {
  // The vertical part is ignored, and whatever is neither right nor centred, justified text
  // included, reads as left.
  if (alignment & Qt::AlignRight) return taRightJustify;
  if (alignment & Qt::AlignHCenter) return taCenter;
  return taLeftJustify;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(QWidget *parent) : QLineEdit(parent) {
  // The colour is applied at once, so that the widget shows color_ before anyone calls SetColor.
  qz::setBackgroundColor(this, color_);
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (!settingText_) Change();
  });
  // What reached the text another way (a dropped or middle-click pasted text) takes the case
  // too.
  connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
    // No zero character stays in a value: the engine would end the statement at it.
    const QString cased = qz::applyCharCase(charCase_, QString(text).remove(QChar(0)));
    // Writing only on a difference leaves caret, selection and undo history alone in the usual
    // case. setText does not emit textEdited, so this handler does not call itself.
    if (cased == text) return;
    // setText moves the caret to the end; without putting it back, typing in the middle of a text
    // would jump there.
    const int cursor = cursorPosition();
    setText(cased);
    setCursorPosition(cursor);
  });
}

void TCustomEdit::SetColor(TColor color) {
  color_ = color;
  qz::setBackgroundColor(this, color);
}

// Kept apart from QLineEdit's own maxLength, which counts characters where this counts GBK bytes.
// A negative length becomes 0, no limit.
void TCustomEdit::SetMaxLength(int length) { maxLength_ = qMax(0, length); }

void TCustomEdit::SetText(const QString &text) {
  // An unchanged text is not written again, so that the selection and the caret stay.
  if (text != this->text()) setText(text);
}

void TCustomEdit::setTextQuietly(const QString &text) {
  // The guard restores the former value instead of writing false, so a quiet write nested in
  // another one does not end the outer silence.
  QScopedValueRollback guard(settingText_, true);
  setText(text);
}

int TCustomEdit::SelStart() const {
  // Without a selection Qt reports a start of -1, so the caret stands in for it.
  return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TCustomEdit::SelLength() const { return hasSelectedText() ? selectionLength() : 0; }

void TCustomEdit::SetSelStart(int start) { setCursorPosition(start); }

// The length counts from the current SelStart, so the start is set first: SetSelStart(2), then
// SetSelLength(3), selects the characters at 2, 3 and 4. Setting the start afterwards drops the
// selection.
void TCustomEdit::SetSelLength(int length) { setSelection(SelStart(), length); }

TAlignment TCustomEdit::Alignment() const { return fromQtAlignment(alignment()); }

void TCustomEdit::SetAlignment(TAlignment alignment) { setAlignment(toQtAlignment(alignment)); }

void TCustomEdit::SetImeName(const QString &name) {
  imeName_ = name;
  // The name is remembered even while the input method is disabled, but an empty one is applied.
  // ImeMode is read at the moment of this call.
  qz::ime::applyImeName(this, ImeMode == imDisable ? QString() : name);
}

void TCustomEdit::SetPasswordChar(QChar ch) {
  if (ch == passwordChar_) return;
  passwordChar_ = ch;
  // Looked up before the new style is made a child of the edit, or the search could find that one
  // instead.
  QProxyStyle *previous = findChild<QProxyStyle *>(QString(), Qt::FindDirectChildrenOnly);
  if (ch.isNull()) {
    setEchoMode(QLineEdit::Normal);
    setStyle(nullptr);
  } else {
    auto *style = new PasswordCharStyle(ch);
    // setStyle does not take ownership, so the edit is made the parent and the style goes with it.
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
  }
  // Deleted last, once the edit has let go of it; deleting it earlier would leave the edit using a
  // destroyed style. It is null on the first call, which delete allows.
  delete previous;
}

bool TCustomEdit::CanFocus() const {
  // isVisible and isEnabled also take the ancestors into account, so an edit on a hidden page or a
  // disabled panel gives false.
  return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TCustomEdit::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TCustomEdit::DoExit() {
  if (OnExit) OnExit(this);
}

void TCustomEdit::CMEnter() {
  // Set before the handler runs: if OnEnter moves the focus elsewhere, the focusOutEvent nested in
  // it finds the flag set and CMExit still follows.
  entered_ = true;
  DoEnter();
}

void TCustomEdit::CMExit() {
  // Cleared first for the same reason, so an OnExit handler that puts the focus back gets a new
  // CMEnter.
  entered_ = false;
  DoExit();
}

void TCustomEdit::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  // The key goes by reference, so what the handler leaves in it goes back to the dispatcher.
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TCustomEdit::KeyPress(QChar &key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::focusInEvent(QFocusEvent *event) {
  // Qt's handling comes first because it may select the whole text on Tab; a selection made by an
  // OnEnter handler would be overwritten if it came later.
  QLineEdit::focusInEvent(event);
  // After a switch to another program entered_ is still true, so a mouse click that brings the
  // focus back here does not enter a second time.
  if (!entered_ && movesFocus(event->reason())) CMEnter();
}

void TCustomEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  if (entered_ && movesFocus(event->reason())) CMExit();
}

void TCustomEdit::keyPressEvent(QKeyEvent *event) {
  // beforePasteOrCut can veto the key, and then neither OnKeyDown nor OnKeyPress sees it.
  if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
      !beforePasteOrCut()) {
    event->accept();
    return;
  }
  qz::dispatchKey(
      event, [this](int &key, Qt::KeyboardModifiers shift) { KeyDown(key, shift); },
      [this](QChar &key) {
        KeyPress(key);
        // The edit's case applies to what the handlers leave of the key.
        if (charCase_ != ecNormal && key.unicode() >= 32)
          key = qz::applyCharCase(charCase_, QString(key)).at(0);
      },
      [this](QKeyEvent *e) {
        // The limit is checked after the handlers, on the event the dispatcher passes on, and the
        // default handling runs only when limitTypedText has not consumed it.
        if (!qz::limitTypedText(this, maxLength_, e)) defaultKeyHandling(e);
      });
}

void TCustomEdit::inputMethodEvent(QInputMethodEvent *event) {
  // Must come before the base call, which inserts the commit string. Composed text does not pass
  // through KeyPress here.
  qz::limitCommitText(this, maxLength_, event);
  QLineEdit::inputMethodEvent(event);
}

void TCustomEdit::contextMenuEvent(QContextMenuEvent *event) {
  QMenu *menu = createStandardContextMenu();
  for (QAction *action : menu->actions()) {
    const QString name = action->objectName();
    // Qt's standard menu marks its actions with these object names, which unlike their captions do
    // not change with the language.
    const bool paste = name == QLatin1String("edit-paste");
    const bool cut = name == QLatin1String("edit-cut");
    if (!paste && !cut) continue;
    // The edit's own paste and cut go through the same steps as the keys.
    action->disconnect();
    // The state is worked out once, as the menu opens; beforePasteOrCut is asked again when the
    // action is chosen.
    const bool available = paste ? !QApplication::clipboard()->text().isEmpty() : hasSelectedText();
    action->setEnabled(available && canPasteOrCut());
    connect(action, &QAction::triggered, this, [this, paste] {
      if (!beforePasteOrCut()) return;
      if (paste)
        qz::pasteWithin(this, maxLength_);
      else if (!isReadOnly())
        this->cut();
    });
  }
  // popup() returns at once, so the menu has to outlive this method and delete itself when closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void TCustomEdit::mouseReleaseEvent(QMouseEvent *event) {
  QLineEdit::mouseReleaseEvent(event);
  // A press that is dragged off the edit before the release is no click. A double click runs
  // OnClick for both of its releases, with OnDblClick between them.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    OnClick(this);
}

void TCustomEdit::mouseDoubleClickEvent(QMouseEvent *event) {
  QLineEdit::mouseDoubleClickEvent(event);
  if (OnDblClick) OnDblClick(this);
}

// ---------------------------------------------------------------------------------------------
// TCustomMaskEdit

TCustomMaskEdit::TCustomMaskEdit(QWidget *parent) : TCustomEdit(parent) {}

void TCustomMaskEdit::SetEditMask(const QString &mask) {
  if (mask == editMask_) return;
  editMask_ = mask;
  // Read before the mask is set, because setting it changes what the edit holds. The text goes
  // back in quietly, as a new mask is no change of the value by the user.
  const QString keep = text();
  setInputMask(toQtInputMask(mask));
  if (!mask.isEmpty()) setTextQuietly(keep);
}

void TCustomMaskEdit::ValidateEdit() {
  // Qt clears the modified flag on setText, so only input by the user can throw, not an incomplete
  // value the program wrote. Callers have to expect EDBEditError.
  if (IsMasked() && isModified() && !hasAcceptableInput())
    throw EDBEditError(QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
}

void TCustomMaskEdit::Reset() {
  if (isModified()) {
    undo();
    // With the flag cleared, ValidateEdit no longer throws for the input just given up.
    setModified(false);
  }
}

// Translates the mask code by code: "0000/00/00;1;_" becomes "9999-99-99;_". Of the parts between
// semicolons the first is the mask and the third the blank character, "_" when missing; the second
// is not used.
QString TCustomMaskEdit::toQtInputMask(const QString &vclMask) {
  if (vclMask.isEmpty()) return {};
  const QStringList parts = vclMask.split(QLatin1Char(';'));
  const QString mask = parts.value(0);
  const QString blank = parts.size() >= 3 && !parts[2].isEmpty() ? parts[2].left(1) : "_";
  static const QString qtSpecial = QStringLiteral("AaNnXx90DdHhBb#><!\\;{}[]");
  QString out;
  for (int i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    auto literal = [&](QChar l) {
      // A fixed character that Qt would read as a mask code needs a backslash: "\A" in the source
      // stays "\A", a plain letter A, while a colon goes through as it is.
      if (qtSpecial.contains(l)) out += QLatin1Char('\\');
      out += l;
    };
    switch (c.unicode()) {
      case '\\':
        // The escaped character is consumed here, so the loop does not translate it as a code. A
        // backslash at the very end is dropped.
        if (i + 1 < mask.size()) literal(mask[++i]);
        break;
      case '!':
        break;  // leading blanks: Qt keeps its own placement
      case '>':
        if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('<')) {
          out += QLatin1Char('!');
          ++i;
        } else {
          out += QLatin1Char('>');
        }
        break;
      case '<':
        out += QLatin1Char('<');
        break;
      // In both notations the upper-case letter demands a character and the lower-case one merely
      // permits it, so only the letter changes: L to A, A to N, C to X.
      case 'L':
        out += QLatin1Char('A');
        break;
      case 'l':
        out += QLatin1Char('a');
        break;
      case 'A':
        out += QLatin1Char('N');
        break;
      case 'a':
        out += QLatin1Char('n');
        break;
      case 'C':
        out += QLatin1Char('X');
        break;
      case 'c':
        out += QLatin1Char('x');
        break;
      // The digits swap meaning: 0 is the required digit in the source and 9 in Qt, and the
      // optional digit is the other way round.
      case '0':
        out += QLatin1Char('9');
        break;
      case '9':
        out += QLatin1Char('0');
        break;
      case '#':
        out += QLatin1Char('#');
        break;
      case '/':
        literal(QLatin1Char('-'));
        break;  // the program's date separator
      case '_':
        literal(QLatin1Char(' '));
        break;
      default:
        literal(c);
        break;
    }
  }
  return out + QLatin1Char(';') + blank;
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

namespace {

// The edit part of a combo box: the combo's byte limit, and paste through the same steps.
class ComboLineEdit : public QLineEdit {
 public:
  explicit ComboLineEdit(TCustomComboBox *combo) : QLineEdit(combo), combo_(combo) {}

 protected:
  void keyPressEvent(QKeyEvent *event) override {
    // The combo is the focus proxy of its edit, so a key passes the combo's handlers first and
    // QComboBox then hands it on to here. The limit is read for each event, so a later
    // SetMaxLength takes effect at once.
    if (!qz::limitTypedText(this, combo_->MaxLength(), event)) QLineEdit::keyPressEvent(event);
  }
  void inputMethodEvent(QInputMethodEvent *event) override {
    qz::limitCommitText(this, combo_->MaxLength(), event);
    QLineEdit::inputMethodEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent *event) override {
    QMenu *menu = createStandardContextMenu();
    for (QAction *action : menu->actions()) {
      if (action->objectName() != QLatin1String("edit-paste")) continue;
      action->disconnect();
      connect(action, &QAction::triggered, this,
              [this] { qz::pasteWithin(this, combo_->MaxLength()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
  }

 private:
  TCustomComboBox *combo_;
};

}  // namespace

TCustomComboBox::TCustomComboBox(QWidget *parent) : QComboBox(parent) {
  // Has to precede hookEdit, which does nothing while there is no edit part.
  setEditable(true);
  // Enter would otherwise add the typed text to the list.
  setInsertPolicy(QComboBox::NoInsert);
  hookEdit();
  qz::setBackgroundColor(this, color_);
  // activated is emitted for a choice by the user, not for setCurrentIndex, so SetItemIndex and
  // SetText do not reach Select.
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Select(); });
}

void TCustomComboBox::hookEdit() {
  if (!isEditable()) return;
  // setEditable creates a plain QLineEdit, replaced here by the one that keeps the limit.
  // ComboLineEdit has no Q_OBJECT, hence dynamic_cast and not qobject_cast.
  if (!dynamic_cast<ComboLineEdit *>(lineEdit())) setLineEdit(new ComboLineEdit(this));
  if (QLineEdit *edit = lineEdit()) {
    connect(edit, &QLineEdit::textEdited, this, [this] {
      if (!settingText_) Change();
    });
  }
}

void TCustomComboBox::SetColor(TColor color) {
  color_ = color;
  qz::setBackgroundColor(this, color);
  if (lineEdit()) qz::setBackgroundColor(lineEdit(), color);
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
  if (style == Style()) return;
  setEditable(style == csDropDown);
  // Leaving the editable style destroys the edit part, so on return a new one needs its
  // connections and colour again.
  if (style == csDropDown) {
    setInsertPolicy(QComboBox::NoInsert);
    hookEdit();
    SetColor(color_);
  }
  // Applies to both styles, but only once a name has been set; until then the combo's input method
  // is left alone.
  if (imeNameSet_) SetImeName(imeName_);
}

QStringList TCustomComboBox::Items() const {
  QStringList items;
  for (int i = 0; i < count(); ++i) items << itemText(i);
  return items;
}

void TCustomComboBox::SetItems(const QStringList &items) {
  QScopedValueRollback guard(settingText_, true);
  // clear() empties the edit part too, so the typed text is saved first and written back even if
  // no new item matches it.
  const QString keep = currentText();
  clear();
  addItems(items);
  if (isEditable()) {
    setCurrentIndex(-1);
    setEditText(keep);
  } else {
    // addItems makes the first item current in an empty combo; this leaves nothing chosen.
    setCurrentIndex(-1);
  }
}

void TCustomComboBox::SetItemIndex(int index) {
  QScopedValueRollback guard(settingText_, true);
  setCurrentIndex(index);
  if (index < 0 && isEditable()) setEditText(QString());
}

void TCustomComboBox::SetText(const QString &text) {
  QScopedValueRollback guard(settingText_, true);
  if (isEditable()) {
    // The match covers the whole string and its case: "abc" does not find "ABC". When nothing is
    // found, an editable combo still shows the text and its current index stays, whereas a fixed
    // list ends with no item chosen.
    const int found = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found >= 0) setCurrentIndex(found);
    setEditText(text);
  } else {
    setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
  }
}

void TCustomComboBox::setTextQuietly(const QString &text) { SetText(text); }

void TCustomComboBox::SetMaxLength(int length) { maxLength_ = qMax(0, length); }

int TCustomComboBox::SelStart() const {
  if (!lineEdit()) return 0;
  return lineEdit()->hasSelectedText() ? lineEdit()->selectionStart()
                                       : lineEdit()->cursorPosition();
}

int TCustomComboBox::SelLength() const {
  return lineEdit() && lineEdit()->hasSelectedText() ? lineEdit()->selectionLength() : 0;
}

void TCustomComboBox::SetImeName(const QString &name) {
  imeName_ = name;
  imeNameSet_ = true;
  qz::ime::applyImeName(this, ImeMode == imDisable ? QString() : name);
}

bool TCustomComboBox::CanFocus() const {
  return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TCustomComboBox::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TCustomComboBox::DoExit() {
  if (OnExit) OnExit(this);
}
void TCustomComboBox::CMEnter() {
  entered_ = true;
  DoEnter();
}
void TCustomComboBox::CMExit() {
  entered_ = false;
  DoExit();
}
void TCustomComboBox::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TCustomComboBox::KeyPress(QChar &key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}
void TCustomComboBox::Select() {
  // Choosing an item runs OnClick before OnChange.
  if (settingText_) return;
  if (OnClick) OnClick(this);
  Change();
}

void TCustomComboBox::focusInEvent(QFocusEvent *event) {
  QComboBox::focusInEvent(event);
  if (!entered_ && movesFocus(event->reason())) CMEnter();
}

void TCustomComboBox::focusOutEvent(QFocusEvent *event) {
  QComboBox::focusOutEvent(event);
  // The drop-down list takes the focus while it is open: that does not leave the control.
  if (view() && view()->isVisible()) return;
  if (entered_ && movesFocus(event->reason())) CMExit();
}

void TCustomComboBox::keyPressEvent(QKeyEvent *event) {
  qz::dispatchKey(
      event, [this](int &key, Qt::KeyboardModifiers shift) { KeyDown(key, shift); },
      [this](QChar &key) { KeyPress(key); }, [this](QKeyEvent *e) { QComboBox::keyPressEvent(e); });
}

void TCustomComboBox::showPopup() {
  // Runs before the list opens, so a handler can still fill in the items about to be shown.
  if (OnDropDown) OnDropDown(this);
  QComboBox::showPopup();
}

// ---------------------------------------------------------------------------------------------
// TCustomListBox

TCustomListBox::TCustomListBox(QWidget *parent) : QListWidget(parent) {
  qz::setBackgroundColor(this, color_);
  // Tied to an item, so a click on the empty area below the last one does not run OnClick.
  connect(this, &QListWidget::itemClicked, this, [this] {
    if (OnClick) OnClick(this);
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] {
    if (OnDblClick) OnDblClick(this);
  });
}

void TCustomListBox::SetColor(TColor color) {
  color_ = color;
  qz::setBackgroundColor(this, color);
}

QStringList TCustomListBox::Items() const {
  QStringList items;
  for (int i = 0; i < count(); ++i) items << item(i)->text();
  return items;
}

void TCustomListBox::SetItems(const QStringList &items) {
  clear();
  addItems(items);
  // Alignment belongs to each item, and the new ones start without it.
  SetAlignment(alignment_);
}

void TCustomListBox::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  for (int i = 0; i < count(); ++i) item(i)->setTextAlignment(toQtAlignment(alignment));
}

void TCustomListBox::SetImeName(const QString &name) {
  imeName_ = name;
  qz::ime::applyImeName(this, ImeMode == imDisable ? QString() : name);
}

bool TCustomListBox::CanFocus() const {
  return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TCustomListBox::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TCustomListBox::DoExit() {
  if (OnExit) OnExit(this);
}
void TCustomListBox::CMEnter() {
  entered_ = true;
  DoEnter();
}
void TCustomListBox::CMExit() {
  entered_ = false;
  DoExit();
}
void TCustomListBox::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TCustomListBox::KeyPress(QChar &key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TCustomListBox::focusInEvent(QFocusEvent *event) {
  QListWidget::focusInEvent(event);
  if (!entered_ && movesFocus(event->reason())) CMEnter();
}

void TCustomListBox::focusOutEvent(QFocusEvent *event) {
  QListWidget::focusOutEvent(event);
  if (entered_ && movesFocus(event->reason())) CMExit();
}

void TCustomListBox::keyPressEvent(QKeyEvent *event) {
  qz::dispatchKey(
      event, [this](int &key, Qt::KeyboardModifiers shift) { KeyDown(key, shift); },
      [this](QChar &key) { KeyPress(key); },
      [this](QKeyEvent *e) { QListWidget::keyPressEvent(e); });
}

// ---------------------------------------------------------------------------------------------
// TCustomMemo

TCustomMemo::TCustomMemo(QWidget *parent) : QPlainTextEdit(parent) {
  // Tab moves on to the next control instead of inserting a tab character.
  setTabChangesFocus(true);
  qz::setBackgroundColor(this, color_);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingText_) Change();
  });
}

void TCustomMemo::SetColor(TColor color) {
  color_ = color;
  qz::setBackgroundColor(this, color);
}

void TCustomMemo::SetText(const QString &text) {
  // setPlainText drops the undo history and moves the caret, so an equal text is not written. The
  // comparison sees "\n" line ends, so a text with "\r\n" counts as different and is written
  // again.
  if (text != toPlainText()) setPlainText(text);
}

void TCustomMemo::setTextQuietly(const QString &text) {
  QScopedValueRollback guard(settingText_, true);
  setPlainText(text);
}

QStringList TCustomMemo::Lines() const {
  const QString text = toPlainText();
  // An empty memo has no lines, where split would give one empty entry. A trailing line break does
  // count: "a\n" gives "a" and an empty line.
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TCustomMemo::SetImeName(const QString &name) {
  imeName_ = name;
  qz::ime::applyImeName(this, ImeMode == imDisable ? QString() : name);
}

bool TCustomMemo::CanFocus() const {
  return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TCustomMemo::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TCustomMemo::DoExit() {
  if (OnExit) OnExit(this);
}
void TCustomMemo::CMEnter() {
  entered_ = true;
  DoEnter();
}
void TCustomMemo::CMExit() {
  entered_ = false;
  DoExit();
}
void TCustomMemo::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TCustomMemo::KeyPress(QChar &key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TCustomMemo::Change() {
  if (OnChange) OnChange(this);
}

void TCustomMemo::focusInEvent(QFocusEvent *event) {
  QPlainTextEdit::focusInEvent(event);
  if (!entered_ && movesFocus(event->reason())) CMEnter();
}

void TCustomMemo::focusOutEvent(QFocusEvent *event) {
  QPlainTextEdit::focusOutEvent(event);
  if (entered_ && movesFocus(event->reason())) CMExit();
}

void TCustomMemo::keyPressEvent(QKeyEvent *event) {
  // No byte limit or case conversion applies here; what the handlers let through goes to
  // QPlainTextEdit.
  qz::dispatchKey(
      event, [this](int &key, Qt::KeyboardModifiers shift) { KeyDown(key, shift); },
      [this](QChar &key) { KeyPress(key); },
      [this](QKeyEvent *e) { QPlainTextEdit::keyPressEvent(e); });
}

#include "moc_StdCtrls.cpp"

/*
 * Implements edits, lists and combo controls that filter typed keys by kind, change colour while
 * focused and take over the active input method. The rules sit in free functions, which the
 * controls call from DoEnter(), DoExit() and KeyPress() before handing over to their base class.
 * ComboEditBase reserves a slot at the right of an edit, TQZCustomComboEdit fills it with a button
 * and its glyph, and TQZDBComboEdit ties the result to a data field. Keys travel by reference
 * through these layers, and a key set to 0 counts as used up and is not passed on.
 */
#include "library/QZEditUnit.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "platform/ui/InputMethods.h"

namespace qz {

namespace {

// Every filtered kind accepts these: Backspace, Enter, "#", "$", "%" and the apostrophe.
bool commonAccepted(ushort c) {
  return c == 8 || c == 13 || c == '#' || c == '$' || c == '%' || c == 39;
}
bool isDigit(ushort c) { return c >= '0' && c <= '9'; }

}  // namespace

// Judges one typed character and changes `key` in place: an accepted key stays, a refused one
// becomes RejectedKey, and a decimal mark may be exchanged. `maxLength` goes in as the control's
// present limit and may come back changed, so the caller has to write it back.
void filterEditKey(TEditTypes type, QChar &key, const QString &text, int selStart, int selLength,
                   int &maxLength) {
  const ushort c = key.unicode();
  const QChar reject(RejectedKey);
  switch (type) {
    case etInteger: {
      // A selection from the first character is being replaced: any key passes.
      if (selLength > 0 && selStart == 0) return;
      // An integer edit without a limit gets one of 11 characters as soon as a minus sign is typed
      // or present, which is the sign plus ten digits, as in -2147483648. A limit other than 0 is
      // kept.
      if ((text.contains(QLatin1Char('-')) || c == '-') && maxLength == 0) maxLength = 11;
      if (!(commonAccepted(c) || c == '-' || isDigit(c))) {
        key = reject;
      } else if (c == '-' && text.contains(QLatin1Char('-'))) {
        key = reject;
      }
      return;
    }
    case etFloat: {
      if (selLength > 0 && selStart == 0) return;
      if (!(commonAccepted(c) || c == '-' || c == ',' || c == '.' || isDigit(c))) {
        key = reject;
        return;
      }
      if (c == '-' && text.contains(QLatin1Char('-'))) {
        key = reject;
        return;
      }
      if (c == ',' || c == '.') {
        // Point and comma both count as the decimal mark. With "1.5" in the edit a typed comma is
        // refused; with "15" either mark is entered as decimalSeparator().
        if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('.')))
          key = reject;
        else
          key = decimalSeparator();
      }
      return;
    }
    case etDate:
      if (!(commonAccepted(c) || c == '-' || c == '/' || isDigit(c))) key = reject;
      return;
    // These kinds let every key through here. The rule for times is in filterTimeKey(), which a
    // control has to call itself.
    case etString:
    case etTime:
    case etPhone:
      return;
  }
}

void filterTimeKey(QChar &key) {
  const ushort c = key.unicode();
  if (!(commonAccepted(c) || isDigit(c) || c == ':')) key = QChar(RejectedKey);
}

// A float edit gets 16 only if it has no limit yet, while a date edit gets 10 whatever was set
// before. Other kinds keep their limit.
int maxLengthOnEntry(TEditTypes type, int maxLength) {
  if (type == etFloat && maxLength == 0) return 16;
  if (type == etDate) return 10;
  return maxLength;
}

// Looks for the installed input method whose layout is the active one. `imeName` is changed only
// when true is returned, so callers store the name only in that case.
bool adoptActiveInputMethod(QString &imeName) {
  const QString active = ime::activeLayout();
  for (const auto &method : ime::installedInputMethods()) {
    if (method.layout == active) {
      imeName = method.name;
      ime::activateLayout(method.layout);
      return true;
    }
  }
  return false;
}

}  // namespace qz

namespace {

// The entry steps of the edits with a kind: maximum length, focus colour, input method.
template <class Control>
void enterWithKind(Control *c, bool imeStep) {
  c->SetMaxLength(qz::maxLengthOnEntry(c->EditType, c->MaxLength()));
  if (c->FocusColorChange) {
    // The colour is read at every entry, so a colour given to the control since the last visit is
    // the one that comes back on exit. Switching FocusColorChange while the control has the focus
    // breaks this pairing and can leave the wrong colour behind.
    c->NormalColor = c->Color();
    c->SetColor(c->ColorOnFocus);
  }
  if (!imeStep) return;
  // Kinds that need no input method lose its name on entry. The others take the active method, or
  // keep their old name if it is not among the installed ones.
  if (qz::typesWithoutIme(c->EditType)) {
    c->SetImeName(QString());
  } else {
    QString name = c->ImeName();
    if (qz::adoptActiveInputMethod(name)) c->SetImeName(name);
  }
}

template <class Control>
void exitWithColor(Control *c) {
  if (c->FocusColorChange) c->SetColor(c->NormalColor);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TQZEdit::TQZEdit(QWidget *parent) : TEdit(parent), NormalColor(Color()) { SetImeName(QString()); }

void TQZEdit::DoEnter() {
  // Limit, colour and input method are set before the base class runs, so whatever it triggers
  // already finds them in place.
  enterWithKind(this, true);
  TEdit::DoEnter();
}

void TQZEdit::DoExit() {
  exitWithColor(this);
  TEdit::DoExit();
}

void TQZEdit::KeyPress(QChar &key) {
  // The filter works on a copy of the limit, and the control is touched only if the copy changed,
  // for example from 0 to 11 when a minus sign is typed into an integer edit.
  int maxLength = MaxLength();
  qz::filterEditKey(EditType, key, Text(), SelStart(), SelLength(), maxLength);
  if (maxLength != MaxLength()) SetMaxLength(maxLength);
  if (key.unicode() != 0) TEdit::KeyPress(key);
}

// ---------------------------------------------------------------------------------------------

TQZMEdit::TQZMEdit(QWidget *parent) : TMaskEdit(parent), NormalColor(Color()) {
  SetImeName(QString());
}

void TQZMEdit::DoEnter() {
  // The masked edit has no kind and does not ask FocusColorChange, so it changes colour and looks
  // for the input method at every entry.
  NormalColor = Color();
  SetColor(ColorOnFocus);
  QString name = ImeName();
  if (qz::adoptActiveInputMethod(name)) SetImeName(name);
  TMaskEdit::DoEnter();
}

void TQZMEdit::DoExit() {
  SetColor(NormalColor);
  TMaskEdit::DoExit();
}

// ---------------------------------------------------------------------------------------------

TQZComboBox::TQZComboBox(QWidget *parent) : TComboBox(parent), NormalColor(Color()) {
  SetImeName(QString());
}

void TQZComboBox::DoEnter() {
  enterWithKind(this, true);
  TComboBox::DoEnter();
}

void TQZComboBox::DoExit() {
  exitWithColor(this);
  TComboBox::DoExit();
}

void TQZComboBox::KeyPress(QChar &key) {
  int maxLength = MaxLength();
  qz::filterEditKey(EditType, key, Text(), SelStart(), SelLength(), maxLength);
  if (maxLength != MaxLength()) SetMaxLength(maxLength);
  if (key.unicode() != 0) TComboBox::KeyPress(key);
}

// ---------------------------------------------------------------------------------------------

TQZListBox::TQZListBox(QWidget *parent) : TListBox(parent), NormalColor(Color()) {
  SetImeName(QString());
}

void TQZListBox::DoEnter() {
  // A list takes no typed text, so only the colour step applies on entry.
  if (FocusColorChange) {
    NormalColor = Color();
    SetColor(ColorOnFocus);
  }
  TListBox::DoEnter();
}

void TQZListBox::DoExit() {
  exitWithColor(this);
  TListBox::DoExit();
}

// ---------------------------------------------------------------------------------------------

TQZDBEdit::TQZDBEdit(QWidget *parent) : TDBEdit(parent), NormalColor(Color()) {
  SetImeName(QString());
}

void TQZDBEdit::DoEnter() {
  enterWithKind(this, true);
  TDBEdit::DoEnter();
}

void TQZDBEdit::DoExit() {
  exitWithColor(this);
  TDBEdit::DoExit();
}

void TQZDBEdit::KeyPress(QChar &key) {
  int maxLength = MaxLength();
  // The filter runs before the data-aware base class, which therefore sees only the filtered key.
  qz::filterEditKey(EditType, key, Text(), SelStart(), SelLength(), maxLength);
  if (maxLength != MaxLength()) SetMaxLength(maxLength);
  if (key.unicode() != 0) TDBEdit::KeyPress(key);
}

TQZDBComboBox::TQZDBComboBox(QWidget *parent) : TDBComboBox(parent), NormalColor(Color()) {
  SetImeName(QString());
}

void TQZDBComboBox::DoEnter() {
  enterWithKind(this, true);
  TDBComboBox::DoEnter();
}

void TQZDBComboBox::DoExit() {
  exitWithColor(this);
  TDBComboBox::DoExit();
}

void TQZDBComboBox::KeyPress(QChar &key) {
  int maxLength = MaxLength();
  qz::filterEditKey(EditType, key, Text(), SelStart(), SelLength(), maxLength);
  if (maxLength != MaxLength()) SetMaxLength(maxLength);
  if (key.unicode() != 0) TDBComboBox::KeyPress(key);
}

TQZDBLookupListBox::TQZDBLookupListBox(QWidget *parent)
    : TDBLookupListBox(parent), NormalColor(Color()) {
  SetImeName(QString());
}

void TQZDBLookupListBox::DoEnter() {
  if (FocusColorChange) {
    NormalColor = Color();
    SetColor(ColorOnFocus);
  }
  TDBLookupListBox::DoEnter();
}

void TQZDBLookupListBox::DoExit() {
  exitWithColor(this);
  TDBLookupListBox::DoExit();
}

TQZDBLookupComboBox::TQZDBLookupComboBox(QWidget *parent)
    : TDBLookupComboBox(parent), NormalColor(Color()) {
  SetImeName(QString());
}

void TQZDBLookupComboBox::DoEnter() {
  if (FocusColorChange) {
    NormalColor = Color();
    SetColor(ColorOnFocus);
  }
  // There is no kind to check here, so the active input method is taken over without asking
  // typesWithoutIme().
  QString name = ImeName();
  if (qz::adoptActiveInputMethod(name)) SetImeName(name);
  TDBLookupComboBox::DoEnter();
}

void TQZDBLookupComboBox::DoExit() {
  exitWithColor(this);
  TDBLookupComboBox::DoExit();
}

// ---------------------------------------------------------------------------------------------
// ComboEditBase

ComboEditBase::ComboEditBase(QWidget *parent) : TCustomMaskEdit(parent), NormalColor(Color()) {
  // The holder is the slot at the right edge in which a derived class places its element. Its own
  // cursor keeps the text cursor of the edit from showing there.
  holder_ = new QWidget(this);
  holder_->setObjectName(QStringLiteral("holder"));
  holder_->setGeometry(0, 0, 21, 17);
  holder_->setCursor(Qt::ArrowCursor);
  resize(width(), 21);
  setMinimumHeight(minimumEditHeight());
}

void ComboEditBase::setOwnReadOnly(bool readOnly) {
  if (readOnly == ownReadOnly_) return;
  ownReadOnly_ = readOnly;
  applyReadOnly();
}

void ComboEditBase::SetDirectInput(bool direct) {
  directInput_ = direct;
  applyReadOnly();
}

// Either cause is enough to make the edit read-only, so allowing direct input does not unlock an
// edit that is read-only for its own reason.
void ComboEditBase::applyReadOnly() { setReadOnly(ownReadOnly_ || !directInput_); }

void ComboEditBase::SetCtl3D(bool ctl3D) {
  ctl3D_ = ctl3D;
  UpdateButtonBounds();
}

void ComboEditBase::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  setFrame(style == bsSingle);
  UpdateButtonBounds();
}

void ComboEditBase::SetColor(TColor color) {
  TCustomMaskEdit::SetColor(color);
  updateDisabledText();
}

void ComboEditBase::updateDisabledText() {
  // A disabled control shows grey text, unless its background is that grey itself.
  QPalette pal = palette();
  const TColor gray = qz::grayTextColor();
  const QColor text =
      Color() == gray ? pal.color(QPalette::Active, QPalette::Text) : toQColor(gray);
  // Setting an equal palette again would only cause needless change events.
  if (pal.color(QPalette::Disabled, QPalette::Text) == text) return;
  pal.setColor(QPalette::Disabled, QPalette::Text, text);
  setPalette(pal);
}

// An equal text is ignored, so it does not count as a change. setText() clears the modified flag,
// which is why the flag is set afterwards.
void ComboEditBase::AcceptValue(const QVariant &value) {
  const QString text = value.toString();
  if (Text() == text) return;
  setText(text);
  setModified(true);
}

void ComboEditBase::UpdateButtonBounds() {
  const int bw = elementWidth();
  const int w = width();
  const int h = height();
  QRect r;
  // For a control of 100 by 21 with an element 21 wide, the holder becomes (77, 2, 21, 17) with
  // the sunken border, (78, 3, 21, 17) with the flat one and (79, 0, 21, 21) without a border.
  if (borderStyle_ == bsSingle && ctl3D_) {
    // Inside the 2-pixel sunken border: client (W - bw - 4, 0, bw, H - 4).
    r = QRect(w - bw - 2, 2, bw, h - 4);
  } else if (borderStyle_ == bsSingle) {
    r = QRect(w - bw - 1, 3, bw, h - 4);
  } else {
    r = QRect(w - bw, 0, bw, h);
  }
  // The holder is placed first, because SetEditRect() reads its width for the text margin.
  holder_->setGeometry(r);
  placeElement(r.height());
  SetEditRect();
}

// Keeps the text from running under the element: a holder 21 wide gives a right margin of 23
// pixels.
void ComboEditBase::SetEditRect() { setTextMargins(0, 0, holder_->width() + 2, 0); }

int ComboEditBase::minimumEditHeight() const {
  const int systemHeight = QFontMetrics(QApplication::font()).height();
  // The smaller of the two font heights counts, so a large font in the control does not raise the
  // minimum. A height of 14 gives 19.
  const int textHeight = qMin(systemHeight, fontMetrics().height());
  return textHeight + 4 * 1 + 1;
}

// Both keys are offered to the form. Enter is then passed to the base class and set to 0, and true
// tells the caller to stop; Escape returns false and continues on the caller's normal path.
bool ComboEditBase::offerEnterAndEscape(QChar &key) {
  const ushort c = key.unicode();
  if (c != 13 && c != 27) return false;
  qz::offerDialogKey(this, c);
  if (c == 13) {
    TCustomMaskEdit::KeyPress(key);
    key = QChar(0);
    return true;
  }
  return false;
}

void ComboEditBase::CMEnter() {
  // Selects the text only if no mouse button is down, so entering by a click leaves the caret
  // where the user put it.
  if (AutoSelect && QApplication::mouseButtons() == Qt::NoButton && directInput_) selectAll();
  TCustomMaskEdit::CMEnter();
}

void ComboEditBase::Change() { TCustomMaskEdit::Change(); }

void ComboEditBase::DoExit() {
  if (FocusColorChange) SetColor(NormalColor);
  TCustomMaskEdit::DoExit();
}

void ComboEditBase::focusInEvent(QFocusEvent *event) {
  TCustomMaskEdit::focusInEvent(event);
  // Without direct input the text is only shown: focusing selects nothing.
  if (!directInput_ && hasSelectedText()) deselect();
}

void ComboEditBase::keyPressEvent(QKeyEvent *event) {
  TCustomMaskEdit::keyPressEvent(event);
  // Enter and Escape were offered to the form already.
  const int key = event->key();
  // An accepted event does not travel on to the parent, where a dialog would act on Enter or
  // Escape a second time.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) event->accept();
}

void ComboEditBase::defaultKeyHandling(QKeyEvent *event) {
  TCustomMaskEdit::defaultKeyHandling(event);
}

void ComboEditBase::resizeEvent(QResizeEvent *event) {
  TCustomMaskEdit::resizeEvent(event);
  UpdateButtonBounds();
}

void ComboEditBase::changeEvent(QEvent *event) {
  TCustomMaskEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The minimum height was worked out from the old font.
    setMinimumHeight(minimumEditHeight());
    SetEditRect();
  } else if (event->type() == QEvent::EnabledChange) {
    // The element inside follows the control's enabled state.
    holder_->setEnabled(isEnabled());
  }
}

// ---------------------------------------------------------------------------------------------
// TEditButton

TEditButton::TEditButton(QWidget *parent) : QToolButton(parent) {
  // Without a focus policy of its own, the button leaves the focus in the edit when it is clicked,
  // so the click causes no exit.
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(false);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TEditButton::paintEvent(QPaintEvent *event) {
  QToolButton::paintEvent(event);
  // The left edge joins the edit: a face-coloured line, then a highlight line.
  QPainter p(this);
  p.setPen(toQColor(qz::btnFaceColor()));
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(toQColor(qz::btnHighlightColor()));
  p.drawLine(1, 1, 1, height() - 2);
}

// ---------------------------------------------------------------------------------------------
// TQZCustomComboEdit

TQZCustomComboEdit::TQZCustomComboEdit(QWidget *parent) : ComboEditBase(parent) {
  ClickKey = qz::scAlt | qz::vk::Down;
  button_ = new TEditButton(holder_);
  button_->setObjectName(QStringLiteral("button"));
  button_->setGeometry(0, 0, 21, 17);
  button_->setCursor(Qt::PointingHandCursor);
  connect(button_, &QToolButton::clicked, this, [this] { ButtonClick(); });
  rememberedWidth_ = 21;
  SetImeName(QString());
  // Only now does the button exist, so the holder can be laid out with its real width.
  UpdateButtonBounds();
}

TQZCustomComboEdit::~TQZCustomComboEdit() {
  // The button is deleted as a child only after this destructor's body, so it is disconnected here
  // to keep a late click from reaching a partly destroyed control.
  if (button_) button_->disconnect(this);
}

// A missing button counts as width 0, so the layout can also run while there is none.
int TQZCustomComboEdit::elementWidth() const { return button_ ? button_->width() : 0; }

void TQZCustomComboEdit::placeElement(int height) {
  if (button_) button_->setGeometry(0, 0, button_->width(), height);
}

void TQZCustomComboEdit::ButtonClick() {
  if (OnButtonClick) OnButtonClick(this);
}

bool TQZCustomComboEdit::ButtonEnabled() const { return button_->isEnabled(); }

// Disabling a visible button also hides it and shrinks it to width 0, which gives its space to the
// text; enabling brings rememberedWidth_ back. KeyDown() checks the width, so ClickKey does
// nothing while the button is collapsed. With buttonVisible_ off, only the enabled state and the
// width are set, without a new layout.
void TQZCustomComboEdit::SetButtonEnabled(bool enabled) {
  button_->setEnabled(enabled);
  if (buttonVisible_) {
    button_->setVisible(enabled);
    if (enabled) {
      button_->resize(rememberedWidth_, button_->height());
    } else {
      button_->resize(0, button_->height());
      button_->setEnabled(false);
    }
    UpdateButtonBounds();
  } else {
    button_->resize(rememberedWidth_, button_->height());
  }
}

QString TQZCustomComboEdit::ButtonCaption() const { return button_->text(); }
void TQZCustomComboEdit::SetButtonCaption(const QString &caption) { button_->setText(caption); }
QString TQZCustomComboEdit::ButtonHint() const { return button_->toolTip(); }
void TQZCustomComboEdit::SetButtonHint(const QString &hint) { button_->setToolTip(hint); }
int TQZCustomComboEdit::ButtonWidth() const { return button_->width(); }

void TQZCustomComboEdit::SetButtonWidth(int width) {
  if (width == button_->width()) return;
  // Once the window is on the screen a button as wide as the control is refused.
  if (isVisible() && width >= this->width()) return;
  holder_->setVisible(width > 1);
  button_->resize(width, button_->height());
  // The designed width is what the button gets back when the data source shows it again.
  if (width > 0) rememberedWidth_ = width;
  fixedWidth_ = false;
  // The ellipsis is drawn to fit the button, so a new width needs a new glyph.
  RecreateGlyph();
  UpdateButtonBounds();
}

void TQZCustomComboEdit::SetGlyphKind(TGlyphKind kind) {
  if (kind == glyphKind_) return;
  glyphKind_ = kind;
  RecreateGlyph();
  if (kind == gkDefault && !glyph_.isNull()) {
    // The button grows to one slice plus 6 pixels but does not shrink: a glyph 32 wide with 2
    // slices needs 22, so a button of 21 becomes 22 and one of 30 stays.
    SetButtonWidth(qMax(glyph_.width() / qMax(1, numGlyphs_) + 6, button_->width()));
  } else if (kind == gkDropDown) {
    SetButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    // Set after SetButtonWidth(), which clears the flag.
    fixedWidth_ = true;
  }
}

void TQZCustomComboEdit::SetGlyph(const QImage &glyph) {
  glyph_ = glyph;
  // Marking the glyph as custom keeps RecreateGlyph() from replacing it at the next change of
  // width.
  glyphKind_ = gkCustom;
  showGlyph();
}

void TQZCustomComboEdit::SetNumGlyphs(int count) {
  switch (glyphKind_) {
    case gkDropDown:
    case gkEllipsis:
      numGlyphs_ = 1;
      break;
    case gkDefault:
      numGlyphs_ = defaultGlyphCount_;
      break;
    case gkCustom:
      // Only a custom glyph follows the caller's count, held between 1 and 4; the built-in kinds
      // keep their own.
      numGlyphs_ = qBound(1, count, 4);
      break;
  }
  showGlyph();
}

QImage TQZCustomComboEdit::ellipsisGlyph(int buttonWidth) {
  const int w = qMax(1, buttonWidth - 6);
  QImage image(w, 4, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(0);
  // A button 21 wide gives an image of 15, a gap of 3 and a start at 1, so the three dots of two
  // pixels begin at 1, 6 and 11. In a very narrow image dots can fall outside, which the bounds
  // test below catches.
  const int gap = qBound(1, (w - 6) / 2, 3);
  const int x = (w - 6 - 2 * gap) / 2;
  for (int dot : {x, x + gap + 2, x + 2 * gap + 4})
    for (int dx = 0; dx < 2; ++dx)
      for (int dy = 1; dy <= 2; ++dy)
        if (dot + dx >= 0 && dot + dx < w) image.setPixel(dot + dx, dy, 1);
  return image;
}

void TQZCustomComboEdit::RecreateGlyph() {
  switch (glyphKind_) {
    case gkDefault:
      glyph_ = DefaultGlyph();
      numGlyphs_ = defaultGlyphCount_;
      break;
    case gkDropDown: {
      // The combo box's own arrow, as the style draws it.
      const int size = qMax(7, button_->height() - 8);
      QImage arrow(size, size, QImage::Format_ARGB32_Premultiplied);
      arrow.fill(Qt::transparent);
      QPainter p(&arrow);
      QStyleOption option;
      option.initFrom(button_);
      option.rect = arrow.rect();
      style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &p, button_);
      // The painter has to finish before the image is copied into glyph_.
      p.end();
      glyph_ = arrow;
      numGlyphs_ = 1;
      break;
    }
    case gkEllipsis:
      glyph_ = ellipsisGlyph(button_->width());
      numGlyphs_ = 1;
      break;
    case gkCustom:
      break;
  }
  showGlyph();
}

void TQZCustomComboEdit::showGlyph() {
  if (glyph_.isNull()) {
    button_->setIcon(QIcon());
    return;
  }
  QImage shown = glyph_.convertToFormat(QImage::Format_ARGB32);
  if (glyph_.format() == QImage::Format_Mono) {
    // White is the background of a 1-bit glyph.
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) == qRgb(255, 255, 255)) shown.setPixel(x, y, qRgba(0, 0, 0, 0));
  }
  // The slices lie side by side: the first is the normal picture and the second, if there is one,
  // the disabled picture. An image 32 wide with 2 slices is cut at 16; a third or fourth slice is
  // not used. The minimum of 1 prevents a division by zero.
  const int count = qMax(1, numGlyphs_);
  const int sliceWidth = shown.width() / count;
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(shown.copy(0, 0, sliceWidth, shown.height())), QIcon::Normal);
  if (count >= 2)
    icon.addPixmap(QPixmap::fromImage(shown.copy(sliceWidth, 0, sliceWidth, shown.height())),
                   QIcon::Disabled);
  button_->setIcon(icon);
  button_->setIconSize(QSize(sliceWidth, shown.height()));
}

void TQZCustomComboEdit::DoEnter() {
  UpdateButtonBounds();
  enterWithKind(this, true);
  ComboEditBase::DoEnter();
}

void TQZCustomComboEdit::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  ComboEditBase::KeyDown(key, shift);
  // The base class sees the key first, and a key it has set to 0 opens nothing. Setting it to 0
  // here in turn tells callers that the click used it.
  if (key != 0 && qz::shortCut(key, shift) == ClickKey && button_->width() > 0) {
    ButtonClick();
    key = 0;
  }
}

void TQZCustomComboEdit::KeyPress(QChar &key) {
  UpdateButtonBounds();
  if (offerEnterAndEscape(key)) return;
  int maxLength = MaxLength();
  qz::filterEditKey(EditType, key, Text(), SelStart(), SelLength(), maxLength);
  if (maxLength != MaxLength()) SetMaxLength(maxLength);
  if (key.unicode() != 0) ComboEditBase::KeyPress(key);
}

// ---------------------------------------------------------------------------------------------
// TQZDBComboEdit

TQZDBComboEdit::TQZDBComboEdit(QWidget *parent) : TQZCustomComboEdit(parent), binding_(this) {
  // The text cannot be typed until the dataset is being edited.
  setOwnReadOnly(true);
  // The binding drives the read-only state from here on: the text unlocks when editing begins and
  // locks again when it ends.
  binding_.OnEditing = [this](bool editing) { setOwnReadOnly(!editing); };
  binding_.SelectsOnReset = [this] { return DirectInput(); };
  SetImeName(QString());
}

// The link is detached while the control is still whole, because the binding's callbacks use it.
TQZDBComboEdit::~TQZDBComboEdit() { binding_.Link.SetDataSource(nullptr); }

void TQZDBComboEdit::CMEnter() {
  binding_.SetFocused(true);
  TQZCustomComboEdit::CMEnter();
}

void TQZDBComboEdit::CMExit() {
  // A value the field refuses is dropped silently; the focus comes back to the control.
  if (binding_.writeOnExit()) return;
  TQZCustomComboEdit::CMExit();
}

void TQZDBComboEdit::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  // The button's key is handled first, so after a click by keyboard the binding receives 0 in its
  // place.
  TQZCustomComboEdit::KeyDown(key, shift);
  binding_.keyDown(key, shift);
}

void TQZDBComboEdit::KeyPress(QChar &key) {
  // The binding gets the key as the filter left it, and 0 in place of Enter, which has been dealt
  // with by then.
  TQZCustomComboEdit::KeyPress(key);
  binding_.keyPress(key);
}

void TQZDBComboEdit::Change() {
  // The link is told first, so the field already counts as modified when the base class handles
  // the change.
  binding_.Link.Modified();
  TQZCustomComboEdit::Change();
}

bool TQZDBComboEdit::beforePasteOrCut() {
  // Edit() has to come before the read-only test: starting to edit unlocks the text through
  // OnEditing, and in the other order a paste made while browsing would be refused.
  binding_.Link.Edit();
  return canPasteOrCut() && !isReadOnly();
}

#include "moc_QZEditUnit.cpp"

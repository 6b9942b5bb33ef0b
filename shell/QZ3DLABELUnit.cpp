/*
 * Draws a caption in relief by painting the same text several times at small offsets, and keeps
 * the widget as large as that text needs. The setters store a value and then call update() for a
 * change of look, AdjustBounds() for a change of size, or both. AdjustBounds and paintEvent share
 * DoDrawText, the first to measure and the second to paint, so a change to the drawing has to suit
 * both. A mnemonic in the caption is registered as a Qt shortcut and moves the focus to another
 * control, while mouse events are passed on to the optional callbacks.
 */
#include "shell/QZ3DLABELUnit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

TCustomExtLabel::TCustomExtLabel(QWidget *parent) : QWidget(parent) { resize(66, 18); }

// The shortcut is registered again because the new caption may carry another mnemonic letter, or
// none.
void TCustomExtLabel::SetCaption(const QString &caption) {
  if (caption == caption_) return;
  caption_ = caption;
  updateShortcut();
  update();
  AdjustBounds();
}

void TCustomExtLabel::SetDrawType(TDrawType type) {
  drawType_ = type;
  AdjustBounds();
  update();
}

void TCustomExtLabel::SetLightColor(TColor color) {
  lightColor_ = color;
  update();
}

void TCustomExtLabel::SetDarkColor(TColor color) {
  darkColor_ = color;
  update();
}

void TCustomExtLabel::SetShadowIndent(int indent) {
  if (indent < -50 || indent > 50) return;
  shadowIndent_ = indent;
  // Only dtShadow uses the indent, for its drawing and for its size, so the other types need no
  // refresh.
  if (drawType_ == dtShadow) {
    AdjustBounds();
    update();
  }
}

void TCustomExtLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  update();
}

// Switching it off leaves the label at its present size, as AdjustBounds then returns at once.
void TCustomExtLabel::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  AdjustBounds();
}

// The setting only changes how the label is measured; paintEvent wraps at the widget's width in
// either case.
void TCustomExtLabel::SetWordWrap(bool wordWrap) {
  if (wordWrap == wordWrap_) return;
  wordWrap_ = wordWrap;
  AdjustBounds();
}

void TCustomExtLabel::SetShowAccelChar(bool show) {
  if (show == showAccelChar_) return;
  showAccelChar_ = show;
  updateShortcut();
  update();
}

void TCustomExtLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  update();
}

// The control is held by a QPointer, which turns null when the control is destroyed, so the label
// does not own it.
void TCustomExtLabel::SetFocusControl(QWidget *control) { focusControl_ = control; }

TColor TCustomExtLabel::Color() const {
  // A label without a parent falls back to its own colour even while parentColor_ is set.
  if (parentColor_ && parentWidget())
    return fromQColor(parentWidget()->palette().color(parentWidget()->backgroundRole()));
  return color_;
}

void TCustomExtLabel::SetColor(TColor color) {
  color_ = color;
  // Giving the label a colour of its own ends its following of the parent.
  parentColor_ = false;
  update();
}

void TCustomExtLabel::SetParentColor(bool parentColor) {
  parentColor_ = parentColor;
  update();
}

void TCustomExtLabel::SetFontColor(TColor color) {
  qz::setFontColor(this, color);
  update();
}

int TCustomExtLabel::alignmentFlags() const {
  switch (alignment_) {
    case taRightJustify:
      return Qt::AlignRight;
    case taCenter:
      return Qt::AlignHCenter;
    case taLeftJustify:
      break;
  }
  return Qt::AlignLeft;
}

void TCustomExtLabel::DoDrawText(QRect &rect, int flags, bool measure, QPainter *painter) {
  // Only the first 255 characters are measured and drawn.
  QString text = caption_.left(255);
  // An empty caption, or a lone "&" that would show nothing, is measured as a space, so that an
  // auto-sized label keeps the height of one line.
  if (measure && (text.isEmpty() || (showAccelChar_ && text == QLatin1String("&"))))
    text = QStringLiteral(" ");
  flags |= Qt::AlignTop;
  if (showAccelChar_) flags |= Qt::TextShowMnemonic;
  const QFontMetrics fm(font());

  // One pass of the text at `r`: measuring gives back `r` with the text's right and bottom.
  auto pass = [&](QRect r, TColor color) {
    if (measure) {
      // Without wrapping, width 0 lets boundingRect return the text's natural size; with wrapping,
      // the present width is the limit and is kept at 1 or more.
      const int width = (flags & Qt::TextWordWrap) ? qMax(1, r.width()) : 0;
      const QRect bounds =
          fm.boundingRect(QRect(0, 0, width, 0), flags & ~Qt::AlignRight & ~Qt::AlignHCenter, text);
      r.setWidth(bounds.width());
      r.setHeight(bounds.height());
    } else if (painter) {
      painter->setPen(toQColor(color));
      painter->drawText(r, flags, text);
    }
    return r;
  };
  // A copy is drawn with the whole rectangle moved, so that aligned text moves with it.
  auto copy = [&](int dx, int dy, TColor color) {
    // Copies are skipped while measuring, since they have the size of the text itself;
    // AdjustBounds adds the room for their offset.
    if (!measure) pass(rect.translated(dx, dy), color);
  };

  // A disabled label gets a single grey pass, without copies in any draw type.
  if (!isEnabled()) {
    rect = pass(rect, qz::grayTextColor());
    return;
  }
  const TColor textColor = FontColor();
  const QRect start = rect;
  switch (drawType_) {
    case dtNone:
      rect = pass(rect, textColor);
      break;
    case dtShadow:
      if (shadowIndent_ > 0) {
        copy(shadowIndent_, shadowIndent_, darkColor_);
        rect = pass(rect, textColor);
      } else {
        // With a zero or negative indent the dark copy stays at the start and the text moves
        // instead: -3 draws the text 3 pixels to the right and down.
        copy(0, 0, darkColor_);
        rect = pass(rect.translated(-shadowIndent_, -shadowIndent_), textColor);
        // Left and top go back to where they started; right and bottom stay the text's.
        rect.setLeft(start.left());
        rect.setTop(start.top());
      }
      break;
    case dtLightRaised:
      copy(-1, -1, lightColor_);
      rect = pass(rect, textColor);
      break;
    case dtHeavyRaised:
      copy(-1, -1, lightColor_);
      copy(1, 1, darkColor_);
      rect = pass(rect, textColor);
      break;
    case dtLightInsert:
      copy(1, 1, lightColor_);
      rect = pass(rect, textColor);
      break;
    case dtHeavyInsert:
      copy(1, 1, lightColor_);
      copy(-1, -1, darkColor_);
      rect = pass(rect, textColor);
      break;
  }
  // Moving left and top out by one keeps right and bottom in place: a text 40 wide measured at x 0
  // becomes x -1, width 41, so x + width in AdjustBounds is still 40 and the label becomes 42
  // wide.
  if (drawType_ != dtNone && drawType_ != dtShadow) {
    rect.setLeft(rect.left() - 1);
    rect.setTop(rect.top() - 1);
  }
}

void TCustomExtLabel::AdjustBounds() {
  if (!autoSize_) return;
  QRect r(0, 0, width(), height());
  // Measured as left-aligned whatever the alignment is, because only the extent of the text
  // matters here.
  DoDrawText(r, Qt::AlignLeft | Qt::TextExpandTabs | (wordWrap_ ? Qt::TextWordWrap : 0), true);
  const int extra = drawType_ == dtShadow ? qAbs(shadowIndent_) : 2;
  const int newWidth = r.x() + r.width() + extra;
  const int newHeight = r.y() + r.height() + extra;
  // A right-aligned label grows to the left, its right edge staying where it was.
  const int newLeft = alignment_ == taRightJustify ? x() + width() - newWidth : x();
  // For example, x 100 and width 66 put the right edge at 166; a new width of 80 then gives a left
  // of 86.
  setGeometry(newLeft, y(), newWidth, newHeight);
}

void TCustomExtLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), toQColor(Color()));
  p.setFont(font());
  QRect r = rect();
  DoDrawText(r, alignmentFlags() | Qt::TextExpandTabs | Qt::TextWordWrap, false, &p);
}

void TCustomExtLabel::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) AdjustBounds();
}

// Releases the old shortcut before grabbing the new one, so that at most one is held; id 0 means
// none. A caption such as "&File" yields Alt+F.
void TCustomExtLabel::updateShortcut() {
  if (shortcutId_) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  if (!showAccelChar_) return;
  const QKeySequence key = QKeySequence::mnemonic(caption_);
  if (!key.isEmpty()) shortcutId_ = grabShortcut(key);
}

bool TCustomExtLabel::event(QEvent *event) {
  if (event->type() == QEvent::Shortcut &&
      static_cast<QShortcutEvent *>(event)->shortcutId() == shortcutId_) {
    QWidget *target = focusControl_;
    if (target && isEnabled() && showAccelChar_ && target->isVisible() && target->isEnabled() &&
        target->focusPolicy() != Qt::NoFocus)
      target->setFocus(Qt::ShortcutFocusReason);
    // The shortcut counts as handled even when the target is missing or cannot take the focus.
    return true;
  }
  return QWidget::event(event);
}

void TCustomExtLabel::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TCustomExtLabel::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TCustomExtLabel::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  MouseEnter();
}

void TCustomExtLabel::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  MouseLeave();
}

void TCustomExtLabel::mouseReleaseEvent(QMouseEvent *event) {
  QWidget::mouseReleaseEvent(event);
  // A left button pressed on the label but released outside it is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    OnClick(this);
}

// Qt sends a release after each of the two presses, so a left double click runs OnClick, then
// OnDblClick, then OnClick again.
void TCustomExtLabel::mouseDoubleClickEvent(QMouseEvent *event) {
  QWidget::mouseDoubleClickEvent(event);
  if (OnDblClick) OnDblClick(this);
}

#include "moc_QZ3DLABELUnit.cpp"

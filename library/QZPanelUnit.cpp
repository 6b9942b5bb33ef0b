/*
 * Draws a panel in layers from back to front: surroundings, shadow, face, border line, caption.
 * The shadow width determines the rectangles for shadow, face and children, so changing it lays
 * the children out again as well as repainting. The other setters only store a value and request a
 * repaint. Rectangles are kept as QRect, whose right and bottom pixels are included, and are
 * converted where the drawing helpers expect them excluded.
 */
#include "library/QZPanelUnit.h"

#include <QPainter>

TQZPanel::TQZPanel(QWidget *parent) : QWidget(parent) {
  // Qt does not clear the background for this widget, so paintEvent must cover every pixel itself;
  // its first fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(185, 41);
}

namespace {

template <class T>
void store(QWidget *w, T &field, T value) {
  // An equal value causes no repaint. Otherwise update() only schedules one, so several settings
  // changed in a row can share a single paint.
  if (field == value) return;
  field = value;
  w->update();
}

// A VCL line from `from` to `to`: the end point itself is not drawn.
void lineTo(QPainter &p, QPoint from, QPoint to) {
  // The step is -1, 0 or 1 on each axis. From (0,0) to (5,0) it is (1,0), and the line ends at
  // (4,0), because QPainter would draw the end point too.
  const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                    (to.y() > from.y()) - (to.y() < from.y()));
  if (from == to) return;
  p.drawLine(from, to - step);
}

// Fills the VCL rectangle (left, top, right, bottom), right and bottom excluded.
void fill(QPainter &p, int left, int top, int right, int bottom, TColor color) {
  if (right > left && bottom > top)
    p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), toQColor(color));
}

}  // namespace

void TQZPanel::SetBorderLine(TBorderLine value) { store(this, borderLine_, value); }
void TQZPanel::SetColor_High(TColor value) { store(this, colorHigh_, value); }
void TQZPanel::SetColor_Low(TColor value) { store(this, colorLow_, value); }
void TQZPanel::SetFaceColor(TColor value) { store(this, faceColor_, value); }
void TQZPanel::SetShadowColor(TColor value) { store(this, shadowColor_, value); }
void TQZPanel::SetTextStyle(TTextStyle value) { store(this, textStyle_, value); }
void TQZPanel::SetAlignment(TAlignment value) { store(this, alignment_, value); }
void TQZPanel::SetCaption(const QString &caption) { store(this, caption_, caption); }
void TQZPanel::SetColor(TColor value) { store(this, color_, value); }

void TQZPanel::SetFontColor(TColor color) {
  // The colour is not a field of the panel, so store() cannot be used and the repaint is requested
  // directly.
  qz::setFontColor(this, color);
  update();
}

void TQZPanel::SetShadowWidth(int value) {
  if (value == shadowWidth_) return;
  // The children's rectangle depends on this width, so they are aligned again before the repaint.
  shadowWidth_ = qBound(0, value, 10);
  AlignControls();
  update();
}

// In VCL terms (right and bottom excluded): the shadow is the client rectangle shrunk by
// h = ShadowWidth / 2 and moved right and down by h; the face is that moved back by ShadowWidth.
QRect TQZPanel::shadowRect() const {
  // With the default width 2 and size 185 x 41, the shadow covers (2,2) to (184,40) and the face
  // (0,0) to (182,38), which leaves a strip of 2 pixels at the right and bottom.
  const int h = shadowWidth_ / 2;
  return QRect(QPoint(2 * h, 2 * h), QPoint(width() - 1, height() - 1));
}

QRect TQZPanel::faceRect() const {
  // Halving drops the remainder: width 3 gives h = 1, so the face starts at -1 and its first row
  // and column are clipped by the widget.
  const int h = shadowWidth_ / 2, sw = shadowWidth_;
  return QRect(QPoint(2 * h - sw, 2 * h - sw), QPoint(width() - sw - 1, height() - sw - 1));
}

QRect TQZPanel::alignRect() const {
  const int h = shadowWidth_ / 2;
  return QRect(QPoint(-2 * h, -2 * h), QPoint(width() - 1, height() - 1));
}

void TQZPanel::AlignControls() { qz::alignChildren(this, alignRect()); }

void TQZPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  AlignControls();
}

void TQZPanel::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Places children that were added or given an alignment since the last resize.
  AlignControls();
}

void TQZPanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const int w = width(), hgt = height(), sw = shadowWidth_;
  fill(p, 0, 0, w, hgt, color_);
  const QRect shadow = shadowRect();
  // The added 1 turns the included right and bottom pixels into the excluded ones fill() expects.
  fill(p, shadow.left(), shadow.top(), shadow.right() + 1, shadow.bottom() + 1, shadowColor_);
  const QRect face = faceRect();
  fill(p, face.left(), face.top(), face.right() + 1, face.bottom() + 1, faceColor_);

  if (borderLine_ != blNone) {
    const int right = w - sw - 1, bottom = hgt - sw - 1;
    p.setPen(toQColor(borderLine_ == blRaised ? colorHigh_ : colorLow_));
    // The four lines run round the face, each leaving its end point to the next, so every corner
    // is drawn once. A lowered border swaps the two colours.
    lineTo(p, {0, bottom}, {0, 0});
    lineTo(p, {0, 0}, {right, 0});
    p.setPen(toQColor(borderLine_ == blRaised ? colorLow_ : colorHigh_));
    lineTo(p, {right, 0}, {right, bottom});
    lineTo(p, {right, bottom}, {0, bottom});
  }

  // The caption, centred on the height of a "W" in the face.
  p.setFont(font());
  const int th = QFontMetrics(font()).height();
  const int faceTop = face.top(), faceBottom = face.bottom() + 1;
  // With a face from 0 to 39 and a text height of 15 the band starts at 12.
  const int top = (faceTop + faceBottom - th) / 2;
  QRect band(QPoint(face.left(), top), QPoint(face.right(), top + th - 1));
  const int flags = (alignment_ == taLeftJustify    ? Qt::AlignLeft
                     : alignment_ == taRightJustify ? Qt::AlignRight
                                                    : Qt::AlignHCenter) |
                    Qt::AlignTop | Qt::TextExpandTabs | Qt::TextSingleLine;
  // The highlight goes first, one pixel up and left for raised or down and right for lowered, so
  // that the caption drawn afterwards covers all but its edge.
  if (textStyle_ != txNone) {
    p.setPen(toQColor(colorHigh_));
    const int d = textStyle_ == txRaised ? -1 : 1;
    p.drawText(band.translated(d, d), flags, caption_);
  }
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(band, flags, caption_);
}

#include "moc_QZPanelUnit.cpp"

#pragma once
// A drawing surface as the program's painting code uses it: a font with its colour, a brush
// colour for fills, a pen colour for lines, text written at its top-left corner, and lines
// drawn with MoveTo/LineTo. It draws through a QPainter that the caller owns.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

class TCanvas {
 public:
  explicit TCanvas(QPainter *painter) : painter_(painter) {
    if (painter) Font = painter->font();
  }

  QPainter *Painter() const { return painter_; }

  QFont Font;
  QColor FontColor = Qt::black;
  QColor BrushColor = Qt::white;
  QColor PenColor = Qt::black;

  // Fills the rectangle with the brush colour.
  void FillRect(const QRect &rect) {
    if (painter_) painter_->fillRect(rect, BrushColor);
  }
  // Writes the text with its top-left corner at (x, y), in the font and its colour.
  void TextOut(int x, int y, const QString &text) {
    if (!painter_) return;
    painter_->setFont(Font);
    painter_->setPen(FontColor);
    painter_->drawText(QPoint(x, y + QFontMetrics(Font).ascent()), text);
  }
  // The same, clipped to `clip`.
  void TextRect(const QRect &clip, int x, int y, const QString &text) {
    if (!painter_) return;
    painter_->save();
    painter_->setClipRect(clip, Qt::IntersectClip);
    TextOut(x, y, text);
    painter_->restore();
  }
  int TextWidth(const QString &text) const { return QFontMetrics(Font).horizontalAdvance(text); }
  int TextHeight(const QString &) const { return QFontMetrics(Font).height(); }
  void MoveTo(int x, int y) { pos_ = QPoint(x, y); }
  // A one-pixel line in the pen colour from the pen position up to (not including) (x, y).
  void LineTo(int x, int y) {
    if (painter_) {
      painter_->setPen(QPen(PenColor, 0));
      const QPoint end(x, y);
      const QPoint step((end.x() > pos_.x()) - (end.x() < pos_.x()),
                        (end.y() > pos_.y()) - (end.y() < pos_.y()));
      painter_->drawLine(pos_, end - step);
    }
    pos_ = QPoint(x, y);
  }

 private:
  QPainter *painter_;
  QPoint pos_;
};

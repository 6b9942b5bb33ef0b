/*
 * Draws a looping picture by hand with QPainter instead of playing a film. A 60 ms timer advances
 * a frame counter and asks for a repaint; paintEvent turns the counter into a fraction of the
 * round and places the moving sheet or lens from it. The drawing helpers keep no state, so a
 * picture depends only on the chosen animation, the frame, StopFrame and the widget's size.
 */
#include "platform/ui/Animate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace {

void drawFolder(QPainter &p, const QRectF &r, bool open) {
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.setBrush(QColor(240, 200, 90));
  QPainterPath back;
  back.moveTo(r.left(), r.top() + 4);
  back.lineTo(r.left() + r.width() * 0.35, r.top() + 4);
  back.lineTo(r.left() + r.width() * 0.45, r.top() + 8);
  back.lineTo(r.right(), r.top() + 8);
  back.lineTo(r.right(), r.bottom());
  back.lineTo(r.left(), r.bottom());
  back.closeSubpath();
  p.drawPath(back);
  p.setBrush(QColor(250, 220, 120));
  // The front is drawn over the back. When open, its top edge is shifted 4 px to the right, so
  // that it leans and leaves more of the back showing.
  if (open)
    p.drawPolygon(
        QPolygonF({QPointF(r.left() + 4, r.top() + 14), QPointF(r.right() + 4, r.top() + 14),
                   QPointF(r.right(), r.bottom()), QPointF(r.left(), r.bottom())}));
  else
    p.drawRect(QRectF(r.left(), r.top() + 12, r.width(), r.height() - 12));
}

void drawSheet(QPainter &p, const QPointF &c) {
  const QRectF r(c.x() - 7, c.y() - 9, 14, 18);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setPen(QPen(QColor(90, 120, 200), 1));
  for (int i = 0; i < 3; ++i)
    p.drawLine(QPointF(r.left() + 3, r.top() + 5 + 4 * i),
               QPointF(r.right() - 3, r.top() + 5 + 4 * i));
}

void drawBin(QPainter &p, const QRectF &r) {
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(200, 210, 220));
  p.drawRect(QRectF(r.left() - 2, r.top(), r.width() + 4, 4));
  p.drawPolygon(QPolygonF({QPointF(r.left(), r.top() + 5), QPointF(r.right(), r.top() + 5),
                           QPointF(r.right() - 3, r.bottom()), QPointF(r.left() + 3, r.bottom())}));
  // Three slats at the quarters of the width: for a bin 24 wide they stand 6, 12 and 18 from its
  // left side.
  for (int i = 1; i < 4; ++i) {
    const qreal x = r.left() + r.width() * i / 4;
    p.drawLine(QPointF(x, r.top() + 9), QPointF(x, r.bottom() - 4));
  }
}

void drawLens(QPainter &p, const QPointF &c) {
  p.setPen(QPen(QColor(40, 40, 40), 3));
  // The handle starts about 8.5 px from the centre, under a rim that reaches out to 9, so drawing
  // the circle second covers the joint.
  p.drawLine(c + QPointF(6, 6), c + QPointF(13, 13));
  p.setPen(QPen(QColor(40, 40, 40), 2));
  p.setBrush(QColor(200, 230, 255, 180));
  p.drawEllipse(c, 8, 8);
}

}  // namespace

TAnimate::TAnimate(QWidget *parent) : QWidget(parent), timer_(new QTimer(this)) {
  timer_->setInterval(60);
  connect(timer_, &QTimer::timeout, this, [this] {
    // With StopFrame 20 a round has 21 frames, about 1.26 seconds. Comparing with >= also restarts
    // the round when StopFrame is lowered below the current frame.
    frame_ = frame_ >= StopFrame ? 0 : frame_ + 1;
    update();
  });
}

void TAnimate::SetCommonAVI(TCommonAVI avi) {
  avi_ = avi;
  frame_ = 0;
  update();
}

bool TAnimate::Active() const { return timer_->isActive(); }

void TAnimate::SetActive(bool active) {
  // The animation has to be chosen first: while it is aviNone, asking for true stops the timer.
  if (active && avi_ != aviNone)
    timer_->start();
  else
    timer_->stop();
}

void TAnimate::paintEvent(QPaintEvent *) {
  if (avi_ == aviNone) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal h = height();
  // A StopFrame of 0 would divide by zero, so the picture then stays at its starting position.
  const qreal t = StopFrame > 0 ? qreal(frame_) / StopFrame : 0;
  const QRectF left(20, h / 2 - 14, 40, 28);
  const QRectF right(width() - 60, h / 2 - 14, 40, 28);
  switch (avi_) {
    case aviCopyFile: {
      drawFolder(p, left, true);
      drawFolder(p, right, false);
      const qreal x = left.center().x() + (right.center().x() - left.center().x()) * t;
      // The factor 4t(1 - t) is 0 at both ends and 1 halfway, which makes the path an arc. At
      // height 60 the sheet's centre goes from 30 up to 12 and back to 30.
      const qreal y = h / 2 - 4 * (h / 2 - 12) * t * (1 - t);
      drawSheet(p, QPointF(x, y));
      break;
    }
    case aviDeleteFile: {
      drawFolder(p, left, true);
      drawBin(p, QRectF(right.left() + 8, right.top() - 2, 24, 32));
      const qreal x = left.center().x() + (right.center().x() - left.center().x()) * t;
      const qreal y = h / 2 - 4 * (h / 2 - 12) * t * (1 - t);
      // The sheet vanishes into the bin just before the end: with StopFrame 20 it is missing on
      // frames 19 and 20.
      if (t < 0.95) drawSheet(p, QPointF(x, y));
      break;
    }
    case aviFindFolder: {
      drawFolder(p, QRectF(width() / 2 - 30, h / 2 - 16, 60, 34), false);
      // One full turn in radians, along a flat ellipse of 22 by 6 px. The last frame falls where
      // frame 0 does, so the loop closes without a jump.
      const qreal angle = t * 6.2831853;
      drawLens(p, QPointF(width() / 2 + 22 * std::cos(angle), h / 2 + 6 * std::sin(angle)));
      break;
    }
    case aviNone:
      break;
  }
}

// Compiled here rather than with the folder's other meta-object code.
#include "moc_Animate.cpp"

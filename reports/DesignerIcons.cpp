/*
 * Paints the tool-button pictures with QPainter on a square of 20 by 20 logical units.
 * designerIcon makes one pixmap per scale and has draw paint the same picture on each; draw picks
 * the strokes and leaves repeated shapes to the small helpers. All of them share one painter, so
 * its pen and brush carry over from call to call: plus, cross and arrow put them back, while
 * sheet, table and magnifier leave the paper brush set.
 */
#include "reports/DesignerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qz::report {

namespace {

const QColor kInk(50, 50, 50);
const QColor kPaper(255, 255, 255);
const QColor kBlue(40, 90, 180);
const QColor kRed(200, 40, 40);
const QColor kGreen(30, 140, 60);
const QColor kYellow(230, 190, 60);

// A sheet of paper with a folded corner.
void sheet(QPainter &p, const QRectF &r) {
  // The top right corner is cut off 4 units in, and the two lines after the outline draw the fold.
  // The outline takes the caller's pen.
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 4, r.top());
  path.lineTo(r.right(), r.top() + 4);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setBrush(kPaper);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
  p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

// A table of `rows` by `columns` cells; `mark` fills row `markRow` (-1 none) in `markColor`.
void table(QPainter &p, const QRectF &r, int rows, int columns, int markRow = -1,
           const QColor &markColor = kBlue) {
  p.setBrush(kPaper);
  p.drawRect(r);
  const double h = r.height() / rows, w = r.width() / columns;
  // The fill is inset by half a unit on each side so that it does not cover the grid lines. For
  // DeleteLine, 12 units over 3 rows give h = 4, and row 1 is filled from y = 6.5 to 9.5, between
  // the lines at 6 and 10.
  if (markRow >= 0)
    p.fillRect(QRectF(r.left() + 0.5, r.top() + markRow * h + 0.5, r.width() - 1, h - 1),
               markColor);
  // Both loops start at 1 because the outer edges are already drawn by the rectangle.
  for (int i = 1; i < rows; ++i)
    p.drawLine(QPointF(r.left(), r.top() + i * h), QPointF(r.right(), r.top() + i * h));
  for (int i = 1; i < columns; ++i)
    p.drawLine(QPointF(r.left() + i * w, r.top()), QPointF(r.left() + i * w, r.bottom()));
}

void plus(QPainter &p, const QPointF &c, const QColor &color) {
  // The coloured pen, 2 wide, must not leak into what draw paints next, hence the save and
  // restore.
  p.save();
  p.setPen(QPen(color, 2));
  p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
  p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
  p.restore();
}

void cross(QPainter &p, const QPointF &c, const QColor &color) {
  p.save();
  p.setPen(QPen(color, 2));
  p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
  p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
  p.restore();
}

void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color) {
  p.save();
  p.setPen(QPen(color, 2));
  p.drawLine(from, to);
  const QPointF d = to - from;
  // The lower bound of 1 keeps the division below defined when both points are the same.
  const double length = std::max(1.0, std::hypot(d.x(), d.y()));
  // u points along the arrow and n across it. The head's tip lies 1.5 beyond `to` and its base 3.5
  // behind it, 3 to each side: from (10, 10) to (18, 10) the tip is (19.5, 10) and the base runs
  // from (14.5, 7) to (14.5, 13).
  const QPointF u = d / length, n(-u.y(), u.x());
  p.setBrush(color);
  p.drawPolygon(QPolygonF{to + u * 1.5, to - u * 3.5 + n * 3, to - u * 3.5 - n * 3});
  p.restore();
}

void magnifier(QPainter &p, int sign) {
  p.setBrush(kPaper);
  p.drawEllipse(QRectF(3, 3, 10, 10));
  p.save();
  p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
  // The lens has its centre at (8, 8) and radius 5, so its edge on the diagonal is near 11.5 and
  // the handle starts just outside it.
  p.drawLine(QPointF(12, 12), QPointF(17, 17));
  p.restore();
  p.save();
  p.setPen(QPen(kBlue, 1.6));
  p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
  // The horizontal stroke alone is the minus; a positive sign adds the vertical one to make a
  // plus.
  if (sign > 0) p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
  p.restore();
}

void textLines(QPainter &p, int align) {
  const int widths[] = {14, 9, 12, 7};
  for (int i = 0; i < 4; ++i) {
    const int w = widths[i];
    const int x = align == 0 ? 3 : align == 1 ? (20 - w) / 2 : 17 - w;
    p.drawLine(x, 4 + i * 4, x + w - 1, 4 + i * 4);
  }
}

void draw(QPainter &p, DesignerPicture picture) {
  // Each picture starts with a thin ink pen; a case that needs another sets it after the shapes
  // that use this one.
  p.setPen(QPen(kInk, 1));
  switch (picture) {
    case DesignerPicture::Open: {
      QPainterPath back;
      back.moveTo(2, 5);
      back.lineTo(7, 5);
      back.lineTo(9, 7);
      back.lineTo(16, 7);
      back.lineTo(16, 16);
      back.lineTo(2, 16);
      back.closeSubpath();
      // The back of the folder is darker and painted first, so that the front flap overlaps it.
      p.setBrush(kYellow.darker(115));
      p.drawPath(back);
      p.setBrush(kYellow);
      p.drawPolygon(QPolygonF{{4, 10}, {19, 10}, {16, 16}, {2, 16}});
      break;
    }
    case DesignerPicture::CloseTemplate:
      sheet(p, QRectF(3, 2, 12, 15));
      cross(p, QPointF(14, 14), kRed);
      break;
    case DesignerPicture::Save:
      p.setBrush(kBlue);
      p.drawRect(QRectF(3, 3, 14, 14));
      p.setBrush(kPaper);
      p.drawRect(QRectF(6, 3, 8, 5));
      p.drawRect(QRectF(5, 11, 10, 6));
      break;
    case DesignerPicture::PageSetup:
      sheet(p, QRectF(4, 2, 12, 16));
      p.setPen(QPen(kBlue, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(6.5, 5.5, 7, 10));
      break;
    case DesignerPicture::Preview:
      sheet(p, QRectF(2, 2, 11, 14));
      p.drawLine(4, 6, 10, 6);
      p.drawLine(4, 9, 9, 9);
      p.setBrush(QColor(220, 235, 255));
      p.drawEllipse(QRectF(9, 9, 7, 7));
      p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(15, 15), QPointF(18, 18));
      break;
    case DesignerPicture::Print:
      p.setBrush(kPaper);
      p.drawRect(QRectF(6, 2, 8, 6));
      p.setBrush(QColor(180, 180, 180));
      p.drawRect(QRectF(2, 8, 16, 7));
      // The order makes the depth: the body goes over the feed paper, and the printed sheet is
      // then drawn over the body.
      p.setBrush(kPaper);
      p.drawRect(QRectF(6, 12, 8, 6));
      p.fillRect(QRectF(14.5, 9.5, 2, 1.5), kGreen);
      break;
    case DesignerPicture::NewTable:
      table(p, QRectF(2, 4, 15, 12), 3, 3, 0);
      plus(p, QPointF(16, 4), kGreen);
      break;
    case DesignerPicture::InsertLine:
      table(p, QRectF(2, 6, 16, 11), 3, 2, 0, QColor(150, 200, 255));
      arrow(p, QPointF(10, 0.5), QPointF(10, 6.5), kGreen);
      break;
    case DesignerPicture::AddLine:
      table(p, QRectF(2, 2, 16, 11), 3, 2, 2, QColor(150, 200, 255));
      plus(p, QPointF(10, 16.5), kGreen);
      break;
    case DesignerPicture::DeleteLine:
      table(p, QRectF(2, 2, 16, 12), 3, 2, 1, QColor(255, 190, 190));
      cross(p, QPointF(15, 16), kRed);
      break;
    case DesignerPicture::InsertCell:
      table(p, QRectF(7, 5, 11, 8), 1, 2);
      p.fillRect(QRectF(2, 5, 5, 8), QColor(150, 200, 255));
      // table left the paper brush set, which would paint over the blue cell just filled.
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(2, 5, 5, 8));
      arrow(p, QPointF(4.5, 17.5), QPointF(4.5, 13.5), kGreen);
      break;
    case DesignerPicture::AddCell:
      table(p, QRectF(2, 5, 11, 8), 1, 2);
      plus(p, QPointF(16, 9), kGreen);
      break;
    case DesignerPicture::DeleteCell:
      table(p, QRectF(2, 5, 16, 8), 1, 3);
      // Three columns over 16 units put the middle cell between about 7.3 and 12.7; the fill stays
      // inside those lines.
      p.fillRect(QRectF(7.8, 5.5, 4.5, 7), QColor(255, 190, 190));
      cross(p, QPointF(10, 16), kRed);
      break;
    case DesignerPicture::Border:
      p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
      p.drawLine(10, 3, 10, 17);
      p.drawLine(3, 10, 17, 10);
      p.setPen(QPen(kInk, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(3, 3, 14, 14));
      break;
    case DesignerPicture::Diagonal:
      p.setBrush(kPaper);
      p.drawRect(QRectF(3, 3, 14, 14));
      p.setPen(QPen(kBlue, 1.4));
      p.drawLine(3, 3, 17, 17);
      p.drawLine(3, 3, 17, 10);
      break;
    case DesignerPicture::Font: {
      QFont f(QStringLiteral("Serif"));
      // A size in pixels keeps the letter in step with the 20-unit square, where points would vary
      // with the screen's resolution.
      f.setPixelSize(16);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(0, 0, 20, 18), Qt::AlignCenter, QStringLiteral("A"));
      p.fillRect(QRectF(3, 17, 14, 2), kRed);
      break;
    }
    case DesignerPicture::Color:
      p.fillRect(QRectF(3, 3, 7, 7), kRed);
      p.fillRect(QRectF(10, 3, 7, 7), kYellow);
      p.fillRect(QRectF(3, 10, 7, 7), kBlue);
      p.fillRect(QRectF(10, 10, 7, 7), kGreen);
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(3, 3, 14, 14));
      break;
    case DesignerPicture::Fit:
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(2, 2, 16, 16));
      arrow(p, QPointF(8, 8), QPointF(4, 4), kBlue);
      arrow(p, QPointF(12, 12), QPointF(16, 16), kBlue);
      break;
    case DesignerPicture::ZoomIn:
      magnifier(p, 1);
      break;
    case DesignerPicture::ZoomOut:
      magnifier(p, -1);
      break;
    case DesignerPicture::Exit:
      p.setBrush(QColor(160, 110, 60));
      p.drawRect(QRectF(3, 2, 9, 16));
      p.fillRect(QRectF(9, 9, 1.5, 1.5), kYellow);
      arrow(p, QPointF(10, 10), QPointF(18, 10), kRed);
      break;
    case DesignerPicture::AlignLeft:
      textLines(p, 0);
      break;
    case DesignerPicture::AlignCenter:
      textLines(p, 1);
      break;
    case DesignerPicture::AlignRight:
      textLines(p, 2);
      break;
    case DesignerPicture::AlignTop:
    case DesignerPicture::AlignMiddle:
    case DesignerPicture::AlignBottom: {
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(3, 3, 14, 14));
      // The bar is 2 high in a box from 3 to 17: 5 and 13 leave a gap of 2 at the top or bottom
      // edge, and 9 centres it on 10.
      const int y = picture == DesignerPicture::AlignTop      ? 5
                    : picture == DesignerPicture::AlignMiddle ? 9
                                                              : 13;
      p.fillRect(QRectF(6, y, 8, 2), kInk);
      break;
    }
  }
}

}  // namespace

QIcon designerIcon(DesignerPicture picture) {
  QIcon icon;
  // The second pixmap has 40 by 40 pixels for high-density screens. Its device pixel ratio of 2
  // keeps the painter's coordinates at 20 by 20, so draw needs no scaling of its own.
  for (int scale : {1, 2}) {
    QPixmap pixmap(20 * scale, 20 * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's content is undefined, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p, picture);
    // Painting has to end before the icon takes the pixmap, which the painter holds until then.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace qz::report

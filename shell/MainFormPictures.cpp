/*
 * Paints flat symbols as vector drawings and hands each one back as a transparent pixmap. paint()
 * sets up and scales one painter, then passes it to the scene function chosen by the Picture
 * value. The scenes are put together from shared helpers such as sheet, folder, magnifier and
 * arrow, which work in grid coordinates and know nothing of pixels. Painting goes from back to
 * front, so the order of calls decides what covers what. Apart from pen(), the drawing helpers
 * leave their pen and brush set on the painter, so a scene sets its own before it draws further
 * shapes.
 */
#include "shell/MainFormPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qz::pictures {
namespace {

// Every picture is drawn on a 64 x 64 grid and scaled to the size asked for.
constexpr qreal kGrid = 64.0;

// The scenes share these colours, so a change here recolours several pictures at once. Shades
// needed in a single place are written out where they are used.
const QColor kInk(52, 64, 84);
const QColor kPaper(255, 255, 255);
const QColor kPaperShade(226, 232, 240);
const QColor kLine(150, 164, 186);
const QColor kBlue(47, 111, 196);
const QColor kLightBlue(120, 170, 230);
const QColor kFolder(242, 184, 75);
const QColor kFolderDark(214, 150, 42);
const QColor kBox(196, 137, 74);
const QColor kBoxDark(160, 104, 50);
const QColor kBoxLight(222, 172, 110);
const QColor kGreen(46, 150, 86);
const QColor kDarkGreen(28, 110, 60);
const QColor kRed(214, 64, 52);

// The width is in grid units and is scaled with the picture: 1.6 becomes 2 pixels at size 80, but
// only 0.7 at size 28. Round joins keep sharp corners from growing spikes.
QPen outline(const QColor &color = kInk, qreal width = 1.6) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// A sheet of paper with its upper right corner folded.
void sheet(QPainter &p, const QRectF &r, const QColor &fill = kPaper) {
  // The fold is measured from the width and used on both axes, which keeps the crease at 45
  // degrees whatever the shape of the sheet.
  const qreal fold = r.width() * 0.28;
  QPainterPath path;
  path.moveTo(r.topLeft());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.bottomRight());
  path.lineTo(r.bottomLeft());
  path.closeSubpath();
  p.setPen(outline());
  p.setBrush(fill);
  p.drawPath(path);
  // The flap fills the triangle that the first path left out. It is drawn second, with the same
  // pen, so that its edges close the cut corner.
  QPainterPath corner;
  corner.moveTo(r.right() - fold, r.top());
  corner.lineTo(r.right() - fold, r.top() + fold);
  corner.lineTo(r.right(), r.top() + fold);
  corner.closeSubpath();
  p.setBrush(kPaperShade);
  p.drawPath(corner);
}

// Ruled lines of text inside a rectangle.
void textLines(QPainter &p, const QRectF &r, int count, const QColor &color = kLine) {
  p.setPen(outline(color, 2.2));
  // The first line lies on the top edge and the last on the bottom edge: 3 lines in a height of 10
  // stand 5 apart. qMax keeps a single line from dividing by zero.
  const qreal step = r.height() / qMax(1, count - 1);
  for (int i = 0; i < count; ++i) {
    const qreal y = r.top() + i * step;
    // The last line stops at 60 % of the width, like the end of a paragraph. A single line counts
    // as the last one and is short too.
    const qreal right = i == count - 1 ? r.left() + r.width() * 0.6 : r.right();
    p.drawLine(QPointF(r.left(), y), QPointF(right, y));
  }
}

// A magnifying glass with its lens centred on `centre`.
void magnifier(QPainter &p, const QPointF &centre, qreal radius) {
  // 0.72 of the radius on both axes is about 1.02 radii from the centre, so the handle starts
  // right at the rim. The lens is painted afterwards and covers the round end of the handle.
  const QPointF handleStart = centre + QPointF(radius * 0.72, radius * 0.72);
  const QPointF handleEnd = centre + QPointF(radius * 1.75, radius * 1.75);
  p.setPen(outline(kInk, radius * 0.55));
  p.drawLine(handleStart, handleEnd);
  // The bright spot sits up and to the left of the centre. Both colours are slightly transparent,
  // so the page below shows through the glass.
  QRadialGradient glass(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.2);
  glass.setColorAt(0, QColor(235, 245, 255, 235));
  glass.setColorAt(1, QColor(150, 195, 240, 220));
  p.setBrush(glass);
  p.setPen(outline(kBlue, radius * 0.32));
  p.drawEllipse(centre, radius, radius);
}

// A folder with its tab on the left.
void folder(QPainter &p, const QRectF &r) {
  QPainterPath back;
  back.moveTo(r.left(), r.top() + r.height() * 0.18);
  back.lineTo(r.left(), r.top());
  back.lineTo(r.left() + r.width() * 0.4, r.top());
  back.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.18);
  back.lineTo(r.right(), r.top() + r.height() * 0.18);
  back.lineTo(r.bottomRight());
  back.lineTo(r.bottomLeft());
  back.closeSubpath();
  p.setPen(outline(kFolderDark.darker(130), 1.4));
  p.setBrush(kFolderDark);
  p.drawPath(back);
  // The front begins at 32 % of the height while the back's upper edge is at 18 %, which leaves a
  // dark strip of the back in view behind it.
  QLinearGradient front(r.topLeft(), r.bottomLeft());
  front.setColorAt(0, kFolder.lighter(112));
  front.setColorAt(1, kFolder);
  p.setBrush(front);
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.32, r.width(), r.height() * 0.68),
                    1.5, 1.5);
}

// An archive box seen from the front, with a label on it.
void archiveBox(QPainter &p, const QRectF &r) {
  // One depth serves for both axes, so the receding edges run at 45 degrees. A box of 40 x 30 has
  // a depth of 6.6 and a front of 33.4 x 23.4; top and side fill the rest of the rectangle.
  const qreal depth = r.height() * 0.22;
  QPainterPath top;
  top.moveTo(r.left(), r.top() + depth);
  top.lineTo(r.left() + depth, r.top());
  top.lineTo(r.right(), r.top());
  top.lineTo(r.right() - depth, r.top() + depth);
  top.closeSubpath();
  QPainterPath side;
  side.moveTo(r.right() - depth, r.top() + depth);
  side.lineTo(r.right(), r.top());
  side.lineTo(r.right(), r.bottom() - depth);
  side.lineTo(r.right() - depth, r.bottom());
  side.closeSubpath();
  p.setPen(outline(kBoxDark.darker(140), 1.4));
  p.setBrush(kBoxLight);
  p.drawPath(top);
  p.setBrush(kBoxDark);
  p.drawPath(side);
  const QRectF front(r.left(), r.top() + depth, r.width() - depth, r.height() - depth);
  p.setBrush(kBox);
  p.drawRect(front);
  const QRectF label(front.left() + front.width() * 0.22, front.top() + front.height() * 0.2,
                     front.width() * 0.56, front.height() * 0.34);
  p.setBrush(kPaper);
  p.setPen(outline(kBoxDark.darker(140), 1.0));
  p.drawRect(label);
  // The insets leave 70 % of the label's width and 40 % of its height for the two lines, so the
  // strokes stay clear of the frame.
  textLines(p,
            label.adjusted(label.width() * 0.15, label.height() * 0.3, -label.width() * 0.15,
                           -label.height() * 0.3),
            2, kInk.lighter(160));
}

// The pen is laid out along the x axis with its point at the origin, then turned to lean up to the
// right. With length 30 and width 7 the point reaches to 6.3, the shaft to 25.1 and the rubber to
// 30. save and restore keep the shift and the turn away from whatever is drawn next.
void pen(QPainter &p, const QPointF &tip, qreal length, qreal width) {
  p.save();
  p.translate(tip);
  p.rotate(-45);
  p.setPen(outline(kInk, 1.2));
  p.setBrush(QColor(250, 205, 70));
  p.drawRect(QRectF(width * 0.9, -width / 2, length - width * 1.6, width));
  p.setBrush(QColor(236, 120, 130));
  p.drawRect(QRectF(length - width * 0.7, -width / 2, width * 0.7, width));
  QPainterPath point;
  point.moveTo(0, 0);
  point.lineTo(width * 0.9, -width / 2);
  point.lineTo(width * 0.9, width / 2);
  point.closeSubpath();
  p.setBrush(QColor(244, 222, 186));
  p.drawPath(point);
  p.restore();
}

// The longer hand points straight up and the shorter one to the right and slightly down, which
// reads as shortly before four.
void clock(QPainter &p, const QPointF &centre, qreal radius) {
  p.setPen(outline(kInk, 1.6));
  p.setBrush(kPaper);
  p.drawEllipse(centre, radius, radius);
  p.setPen(outline(kRed, 2.0));
  p.drawLine(centre, centre + QPointF(0, -radius * 0.62));
  p.drawLine(centre, centre + QPointF(radius * 0.48, radius * 0.2));
}

void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color, qreal width) {
  const QPointF d = to - from;
  const qreal length = std::hypot(d.x(), d.y());
  // Without a length there is no direction, and the division below would be by zero; nothing is
  // drawn then.
  if (length <= 0) return;
  const QPointF u = d / length;
  // n is the direction turned by a right angle; it spreads the two rear corners of the head to
  // either side of the shaft.
  const QPointF n(-u.y(), u.x());
  const qreal head = width * 2.2;
  p.setPen(outline(color, width));
  // The shaft ends inside the head, 0.8 of a head size before the target, so its round end cannot
  // stick out beyond the tip. At width 4 the head size is 8.8, the shaft stops about 7 before the
  // target and the head starts about 12.3 before it.
  p.drawLine(from, to - u * head * 0.8);
  QPainterPath tip;
  tip.moveTo(to);
  tip.lineTo(to - u * head * 1.4 + n * head);
  tip.lineTo(to - u * head * 1.4 - n * head);
  tip.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(tip);
}

void paintArchiveTypes(QPainter &p) {
  // The branches come first, so the folders hide the ends that run underneath them.
  p.setPen(outline(kInk, 2.0));
  p.drawLine(QPointF(14, 22), QPointF(14, 50));
  p.drawLine(QPointF(14, 32), QPointF(26, 32));
  p.drawLine(QPointF(14, 50), QPointF(26, 50));
  folder(p, QRectF(4, 4, 26, 20));
  folder(p, QRectF(26, 23, 30, 18));
  folder(p, QRectF(26, 42, 30, 18));
}

void paintArchives(QPainter &p) {
  archiveBox(p, QRectF(18, 4, 40, 30));
  archiveBox(p, QRectF(4, 26, 44, 34));
  pen(p, QPointF(36, 58), 30, 7);
}

void paintDetailQuery(QPainter &p) {
  // The magnifier is painted last in this scene and in the other query scenes, as it has to lie
  // over the page it enlarges.
  const QRectF page(6, 4, 38, 50);
  sheet(p, page);
  // a small table of items
  p.setPen(outline(kLightBlue, 1.4));
  p.setBrush(QColor(220, 234, 250));
  p.drawRect(QRectF(11, 16, 24, 5));
  textLines(p, QRectF(11, 27, 26, 18), 4);
  magnifier(p, QPointF(40, 40), 11);
}

void paintDocumentQuery(QPainter &p) {
  sheet(p, QRectF(4, 4, 34, 44));
  textLines(p, QRectF(9, 14, 22, 10), 3);
  // a photo among the documents
  const QRectF photo(12, 28, 30, 24);
  p.setPen(outline(kInk, 1.4));
  p.setBrush(kPaper);
  p.drawRect(photo);
  // The white margin of 3 makes the frame of the photo. Hills and sun are placed relative to this
  // inner area, so they move along with the photo.
  const QRectF inner = photo.adjusted(3, 3, -3, -3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(170, 212, 246));
  p.drawRect(inner);
  QPainterPath hills;
  hills.moveTo(inner.bottomLeft());
  hills.lineTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.45);
  hills.lineTo(inner.left() + inner.width() * 0.6, inner.bottom() - inner.height() * 0.25);
  hills.lineTo(inner.left() + inner.width() * 0.75, inner.top() + inner.height() * 0.6);
  hills.lineTo(inner.bottomRight());
  hills.closeSubpath();
  p.setBrush(kGreen);
  p.drawPath(hills);
  p.setBrush(QColor(250, 205, 70));
  p.drawEllipse(QPointF(inner.right() - 5, inner.top() + 4), 2.5, 2.5);
  magnifier(p, QPointF(44, 38), 10);
}

void paintDetailDocumentQuery(QPainter &p) {
  // From the back sheet to the front one, each lies 6 further left and 6 lower and is lighter,
  // which makes the stack readable.
  sheet(p, QRectF(16, 2, 30, 40), kPaperShade);
  sheet(p, QRectF(10, 8, 30, 40), QColor(242, 246, 252));
  sheet(p, QRectF(4, 14, 30, 42));
  textLines(p, QRectF(9, 26, 18, 20), 4);
  magnifier(p, QPointF(42, 40), 11);
}

void paintLending(QPainter &p) {
  // an open book
  QPainterPath left, right;
  left.moveTo(32, 16);
  left.cubicTo(24, 10, 12, 10, 4, 14);
  left.lineTo(4, 50);
  left.cubicTo(12, 46, 24, 46, 32, 52);
  left.closeSubpath();
  right.moveTo(32, 16);
  right.cubicTo(40, 10, 52, 10, 60, 14);
  right.lineTo(60, 50);
  right.cubicTo(52, 46, 40, 46, 32, 52);
  right.closeSubpath();
  p.setPen(outline(kInk, 1.6));
  p.setBrush(kBlue);
  // The cover goes below the pages and reaches past them at the sides and the bottom, so a blue
  // edge stays visible.
  p.drawRoundedRect(QRectF(2, 16, 60, 40), 3, 3);
  p.setBrush(kPaper);
  p.drawPath(left);
  p.drawPath(right);
  p.setPen(outline(kLine, 1.8));
  for (int i = 0; i < 3; ++i) {
    p.drawLine(QPointF(9, 22 + i * 8), QPointF(27, 22 + i * 8 - 1));
    p.drawLine(QPointF(37, 22 + i * 8 - 1), QPointF(55, 22 + i * 8));
  }
  clock(p, QPointF(48, 46), 12);
}

void paintExcelImport(QPainter &p) {
  const QRectF grid(4, 6, 38, 38);
  p.setPen(outline(kDarkGreen, 1.6));
  p.setBrush(kPaper);
  p.drawRect(grid);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawRect(QRectF(grid.left(), grid.top(), grid.width(), 8));
  p.setPen(outline(QColor(120, 180, 140), 1.2));
  for (int i = 1; i < 4; ++i) {
    // The header takes 8 of the 38 units; the other 30 make four rows of 7.5, with lines at 21.5,
    // 29 and 36.5. The column lines start below the header too.
    const qreal y = grid.top() + 8 + i * (grid.height() - 8) / 4;
    p.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
  }
  for (int i = 1; i < 3; ++i) {
    const qreal x = grid.left() + i * grid.width() / 3;
    p.drawLine(QPointF(x, grid.top() + 8), QPointF(x, grid.bottom()));
  }
  archiveBox(p, QRectF(34, 36, 26, 24));
  arrow(p, QPointF(26, 30), QPointF(44, 42), kRed, 3.4);
}

void paintBackup(QPainter &p) {
  // a database of three stacked discs
  const QRectF body(6, 8, 34, 44);
  QLinearGradient side(body.topLeft(), body.topRight());
  side.setColorAt(0, kBlue.lighter(130));
  side.setColorAt(0.5, kBlue);
  side.setColorAt(1, kBlue.darker(130));
  p.setPen(outline(kInk, 1.4));
  p.setBrush(side);
  // The straight body leaves out 5 units at both ends, half the height of a disc, so that the top
  // and bottom ellipses round it off.
  p.drawRect(QRectF(body.left(), body.top() + 5, body.width(), body.height() - 10));
  for (int i = 2; i >= 1; --i)
    p.drawEllipse(QRectF(body.left(), body.top() + i * 13 + 2, body.width(), 10));
  // This ellipse covers the straight lower edge of the body. The gradient is fixed to the body's
  // coordinates, so the discs take on the same shading without a seam.
  p.drawEllipse(QRectF(body.left(), body.bottom() - 10, body.width(), 10));
  p.setBrush(kLightBlue);
  p.drawEllipse(QRectF(body.left(), body.top(), body.width(), 10));
  // a disk it is copied to
  const QRectF disk(34, 34, 26, 26);
  p.setBrush(QColor(70, 78, 96));
  p.drawRoundedRect(disk, 2.5, 2.5);
  p.setBrush(QColor(210, 216, 226));
  p.drawRect(QRectF(disk.left() + 6, disk.top(), 14, 9));
  p.setBrush(kPaper);
  p.drawRect(QRectF(disk.left() + 4, disk.top() + 13, 18, 11));
  arrow(p, QPointF(30, 22), QPointF(46, 32), kGreen, 3.2);
}

void paintExit(QPainter &p) {
  p.setPen(outline(kInk, 1.6));
  p.setBrush(QColor(230, 232, 236));
  p.drawRect(QRectF(6, 4, 34, 56));
  QPainterPath door;
  // The free edge at x = 30 is set lower than the hinged edge at x = 6, which makes the door seem
  // to swing out towards the viewer.
  door.moveTo(6, 4);
  door.lineTo(30, 10);
  door.lineTo(30, 62);
  door.lineTo(6, 60);
  door.closeSubpath();
  p.setBrush(kBox);
  p.drawPath(door);
  p.setBrush(QColor(250, 205, 70));
  p.drawEllipse(QPointF(25, 35), 2.2, 2.2);
  arrow(p, QPointF(34, 32), QPointF(62, 32), kRed, 4.0);
}

}  // namespace

QPixmap paint(Picture picture, int size) {
  QPixmap pixmap(size, size);
  // A new pixmap has undefined contents, so it is cleared before anything is painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // kGrid is a floating-point value, so small sizes do not round to zero: 28 gives a factor of
  // 0.4375, 80 gives 1.25.
  p.scale(size / kGrid, size / kGrid);
  // There is no default branch: a Picture value added without a case here would come back as an
  // empty, transparent pixmap.
  switch (picture) {
    case Picture::ArchiveTypes:
      paintArchiveTypes(p);
      break;
    case Picture::Archives:
      paintArchives(p);
      break;
    case Picture::DetailQuery:
      paintDetailQuery(p);
      break;
    case Picture::DocumentQuery:
      paintDocumentQuery(p);
      break;
    case Picture::DetailDocumentQuery:
      paintDetailDocumentQuery(p);
      break;
    case Picture::Lending:
      paintLending(p);
      break;
    case Picture::ExcelImport:
      paintExcelImport(p);
      break;
    case Picture::Backup:
      paintBackup(p);
      break;
    case Picture::Exit:
      paintExit(p);
      break;
  }
  return pixmap;
}

}  // namespace qz::pictures

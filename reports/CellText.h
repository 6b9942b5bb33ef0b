#pragma once
// How a cell's text is measured and drawn. Templates keep their geometry in pixels of a page at
// 96 dots per inch, so text is laid out on a device fixed at that resolution whatever the
// screen: a template measures the same on every machine. The rules are those of the Windows
// text routine the templates were made with: lines break at CR LF, CR or LF, and between words
// or, inside a word too long for the line, between characters; a trailing line break adds no
// line; a partly visible last line is not drawn.
#include <QColor>
#include <QFont>
#include <QString>

#include "reports/LogFont.h"

class QPainter;
struct ReportRect;

namespace qz::report {

// Answers the height of a cell's text; tests put one answering fixed heights in its place.
class CellTextMeasurer {
 public:
  virtual ~CellTextMeasurer() = default;
  // The height of `text` laid out `width` pixels wide (more than 0) in `font`, aligned by
  // `horzAlign` (0 left, 1 centre, 2 right).
  virtual int TextHeight(const QString &text, const LogFont &font, int width,
                         int horzAlign) const = 0;
};

// The measurer in use: the one set last, else the 96-dots-per-inch layout.
const CellTextMeasurer &cellTextMeasurer();
// Null puts the 96-dots-per-inch layout back. Not owned.
void setCellTextMeasurer(const CellTextMeasurer *measurer);

// The layout the program measures with.
class DeviceTextMeasurer : public CellTextMeasurer {
 public:
  int TextHeight(const QString &text, const LogFont &font, int width, int horzAlign) const override;
};

// The font a LogFont stands for at 96 dots per inch. "宋体" reaches a CJK face through the
// program's font alias.
QFont toQFont(const LogFont &font);
// The height of one text line in that font, in pixels.
int fontLineHeight(const LogFont &font);

// Draws `text` into the rectangle (page pixels, right and bottom edges outside), broken into
// lines as it is measured, each aligned by `horzAlign`, clipped to the rectangle.
void drawCellText(QPainter &painter, const ReportRect &rect, const QString &text,
                  const LogFont &font, int horzAlign, const QColor &color);

// A stored colour (COLORREF 0x00BBGGRR). A system colour (high byte 0x80, the colour's index
// in the low byte) is painted as the matching colour of the application's palette.
QColor cellColor(quint32 colorRef);

}  // namespace qz::report

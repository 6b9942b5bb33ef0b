#pragma once
// One report page as lines of cells: the model of every template and of every generated page.
// Geometry is in pixels of the page at 100 % scale (96 dots per inch). Cells merged vertically
// are tied to a master cell, which owns the merged area; its slaves lie one per following line.
// Widget-free: the grid control, the run time and the designer build on it.
#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "reports/LogFont.h"

class QPainter;
class TReportCell;
class TReportLine;

// A rectangle as the templates keep it: left, top, right, bottom (right and bottom are edges).
struct ReportRect {
  qint32 Left = 0;
  qint32 Top = 0;
  qint32 Right = 0;
  qint32 Bottom = 0;
  bool operator==(const ReportRect &) const = default;
};

// What a line asks of the grid control that holds it.
class ReportLineOwner {
 public:
  virtual ~ReportLineOwner() = default;
  // The page's left margin: the first cell of every line starts there.
  virtual int LeftMarginPixels() const = 0;
};

namespace qz::report {
// No coordinate, size or height of a page lies beyond this many pixels (about four
// kilometres): templates holding more are refused, and sums the layout takes stop there.
inline constexpr qint32 MaxPagePixels = 1 << 24;
inline qint32 clampToPage(qint64 value) {
  return qint32(value < -MaxPagePixels ? -MaxPagePixels
                                       : (value > MaxPagePixels ? MaxPagePixels : value));
}
// The longest text or display format a cell keeps in a template, in GBK bytes.
inline constexpr int MaxCellTextBytes = 3000;
// Diagonal bits (drawn inside the cell, from the corner named first).
inline constexpr quint32 DiagonalLeftToBottomRight = 0x001;
inline constexpr quint32 DiagonalLeftToMiddleRight = 0x002;
inline constexpr quint32 DiagonalLeftToMiddleBottom = 0x004;
inline constexpr quint32 DiagonalRightToBottomLeft = 0x100;
inline constexpr quint32 DiagonalRightToMiddleLeft = 0x200;
inline constexpr quint32 DiagonalRightToMiddleBottom = 0x400;
inline constexpr quint32 White = 0xFFFFFF;
}  // namespace qz::report

class TReportCell {
 public:
  TReportCell();
  // Leaves every merge it takes part in, so that no cell keeps a reference to it.
  ~TReportCell();
  TReportCell(const TReportCell &) = delete;
  TReportCell &operator=(const TReportCell &) = delete;

  // Fields that no operation guards; the layout passes and the readers set them.
  qint32 CellLeftMargin = 5;  // inset of the text from the left and the right edge
  qint32 CellIndex = -1;      // position in the line, renumbered by every layout pass
  ReportRect CellRect;        // of a master: spans every merged line
  ReportRect TextRect;
  qint32 MinCellHeight = 0;  // carried through templates; nothing sets it
  qint32 RequiredCellHeight = 0;
  qint32 MergedTextHeight = 0;  // of a master: what its text needs over the merged area
  quint32 Diagonal = 0;         // qz::report::Diagonal* bits
  qint32 HorzAlign = 0;         // 0 left, 1 centre, 2 right
  qint32 VertAlign = 1;         // 0 top, 1 centre, 2 bottom
  QImage CellBitmap;            // the picture; drawn by the control and the run time
  bool HasBitmap = false;       // CellBitmap holds a picture to keep and store
  // The picture's bytes as a template held them, while CellBitmap is still that picture;
  // else empty. A picture read is written back as it came.
  QByteArray ReadBitmapBytes() const;

  TReportLine *OwnerLine() const { return ownerLine_; }
  void SetOwnerLine(TReportLine *line);  // a null line is ignored
  TReportCell *OwnerCell() const { return ownerCell_; }
  void SetOwnerCell(TReportCell *cell);  // sets the reference only
  const QList<TReportCell *> &SlaveCells() const { return slaveCells_; }
  int SlaveCount() const { return int(slaveCells_.size()); }

  qint32 CellLeft() const { return cellLeft_; }
  void SetCellLeft(qint32 left);
  qint32 CellWidth() const { return cellWidth_; }
  void SetCellWidth(qint32 width);  // never below 10

  bool LeftLine() const { return leftLine_; }
  bool TopLine() const { return topLine_; }
  bool RightLine() const { return rightLine_; }
  bool BottomLine() const { return bottomLine_; }
  qint32 LeftLineWidth() const { return leftLineWidth_; }
  qint32 TopLineWidth() const { return topLineWidth_; }
  qint32 RightLineWidth() const { return rightLineWidth_; }
  qint32 BottomLineWidth() const { return bottomLineWidth_; }
  void SetLeftLine(bool on);
  void SetTopLine(bool on);
  void SetRightLine(bool on);
  void SetBottomLine(bool on);
  void SetLeftLineWidth(qint32 width);
  void SetTopLineWidth(qint32 width);
  void SetRightLineWidth(qint32 width);
  void SetBottomLineWidth(qint32 width);

  const QString &CellText() const { return cellText_; }
  void SetCellText(const QString &text);  // measures
  // Stores the text without measuring (the run time's rewriting of field references).
  void AssignCellText(const QString &text) { cellText_ = text; }
  const QString &CellDispFormt() const { return cellDispFormt_; }
  void SetCellDispFormt(const QString &format) { cellDispFormt_ = format; }
  const LogFont &GetLogFont() const { return logFont_; }
  void SetLogFont(const LogFont &font);  // measures
  quint32 TextColor() const { return textColor_; }
  void SetTextColor(quint32 color) { textColor_ = color; }
  quint32 BkColor() const { return bkColor_; }
  void SetBkColor(quint32 color) { bkColor_ = color; }

  qint32 GetCellTop() const;     // top of the owner line; 0 without one
  qint32 GetCellHeight() const;  // height of the owner line; 0 without one
  qint32 NeededHeight() const;   // max(RequiredCellHeight, MinCellHeight); 0 without a line

  // Merges `cell` under this master: its text is appended to this one's and cleared, its own
  // slaves come along. A cell merged under another master leaves that one.
  void AddSlaveCell(TReportCell *cell);
  void RemoveSlaveCell(TReportCell *cell);
  // Every slave becomes a plain cell again (measured); the list is emptied.
  void RemoveAllSlaveCells();
  // Takes over the layout and looks of `source` (not its text, format, picture or line); a
  // copy of a slave joins its master: before the source with `join` (a line inserted above),
  // else at the end of the block (a line or a cell added after).
  void CopyCell(const TReportCell *source, bool join);
  // Takes over what a generated cell keeps of its template cell: margin, index, left, width,
  // needed height, borders, diagonals, colours, alignment, display format and font, without
  // measuring and without joining any merge; the rectangles are cleared.
  void CopyLooksOf(const TReportCell &source);

  // Measuring and placing.
  void CalcMinCellHeight();
  void CalcCellRect();

  // Paints the cell on `painter` (page pixels). `preview`: as printed, only the borders that
  // are on; else the borders that are off show as grey guides. A slave paints nothing; the
  // picture is not painted here.
  void PaintCell(QPainter &painter, bool preview) const;

 private:
  friend class ReportTemplateReader;
  void measureAsSlave();
  void setLineFlag(bool &field, bool on);
  void setLineWidth(qint32 &field, qint32 width);

  TReportLine *ownerLine_ = nullptr;
  TReportCell *ownerCell_ = nullptr;
  QList<TReportCell *> slaveCells_;
  qint32 cellLeft_ = 0;
  qint32 cellWidth_ = 0;
  bool leftLine_ = true;
  qint32 leftLineWidth_ = 1;
  bool topLine_ = true;
  qint32 topLineWidth_ = 1;
  bool rightLine_ = true;
  qint32 rightLineWidth_ = 1;
  bool bottomLine_ = true;
  qint32 bottomLineWidth_ = 1;
  quint32 textColor_ = 0;
  quint32 bkColor_ = qz::report::White;
  QString cellText_;
  QString cellDispFormt_;
  LogFont logFont_ = LogFont::defaultCellFont();
  QByteArray readBitmap_;
  qint64 readBitmapKey_ = 0;
};

class TReportLine {
 public:
  TReportLine() = default;
  ~TReportLine();  // frees the cells
  TReportLine(const TReportLine &) = delete;
  TReportLine &operator=(const TReportLine &) = delete;

  // The grid control that holds the line; null for lines the run time builds. Not owned.
  ReportLineOwner *OwnerControl = nullptr;
  // The cells, left to right; owned.
  std::vector<std::unique_ptr<TReportCell>> Cells;
  qint32 LineIndex = 0;
  qint32 NeededLineHeight = 0;
  qint32 DragHeight = 0;  // chosen by dragging the bottom edge; 0 when never dragged
  ReportRect LineRect;    // kept by GetLineRect

  int CellCount() const { return int(Cells.size()); }
  TReportCell *Cell(int index) const;
  // Appends a cell that belongs to this line from now on.
  TReportCell *AppendCell(std::unique_ptr<TReportCell> cell);
  // Position of `cell` in the line; -1 when it is not there.
  int IndexOfCell(const TReportCell *cell) const;

  // Appends `count` new cells of Trunc(totalWidth / count + 0.5) pixels from `left`.
  void CreateLine(qint32 left, int count, qint32 totalWidth);
  // One new cell per cell of `source`, copied with `join` (TReportCell::CopyCell).
  void CopyLine(const TReportLine *source, bool join);
  // Needed height, cell numbers and lefts.
  void CalcLineHeight();
  qint32 GetLineHeight() const { return qMax(DragHeight, NeededLineHeight); }
  void SetDragHeight(qint32 height) { DragHeight = height; }
  qint32 LineTop() const { return lineTop_; }
  void SetLineTop(qint32 top);  // places every cell
  // Numbers and places every cell; LineRect = (first cell's left, top, last cell's right,
  // top + line height).
  ReportRect GetLineRect();

 private:
  friend class ReportTemplateReader;
  qint32 lineTop_ = 0;
};

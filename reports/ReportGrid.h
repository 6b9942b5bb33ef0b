#pragma once
// The page the grid control edits, with its selection and the operations that build and format
// a table: new table, lines and cells added, inserted and deleted, merged, dissolved and split,
// and the looks of the selected cells. Also the geometry the control's mouse works with (hit
// test, edge drags, sweeping a selection) and the preview's column-width write-back. Free of
// widgets, so that all of it runs without a window; the control paints what it reports.
//
// A merge never gets two slaves in one line: where copying a slave would put a second one
// beside the first (a cell added after a slave), the new cell is a plain cell.
#include <QList>
#include <QPoint>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "reports/ReportTemplate.h"

class QIODevice;

// What the grid asks of the window that shows it.
class ReportGridView {
 public:
  virtual ~ReportGridView() = default;
  // An area of the page (page pixels at 100 %) to paint again.
  virtual void InvalidatePageRect(const ReportRect &rect) = 0;
  // The height of the page area the window shows, in page pixels: a line that starts below it
  // is not painted again when only its bottom moved.
  virtual qint32 ClientPageHeight() const = 0;
  // A cell is about to be freed.
  virtual void CellFreed(const TReportCell *cell) = 0;
};

struct ReportMargins {
  qint32 Left = 0;
  qint32 Top = 0;
  qint32 Right = 0;
  qint32 Bottom = 0;
  bool operator==(const ReportMargins &) const = default;
};

namespace qz::report {

// Templates keep their geometry at 96 dots per inch.
inline constexpr int ScreenLogPixels = 96;
// A new page without a printer: A4 at 96 dots per inch.
inline constexpr qint32 PageWidthWithoutPrinter = 758;
inline constexpr qint32 PageHeightWithoutPrinter = 1037;
// The margins of a new control, in millimetres.
inline constexpr ReportMargins DefaultMarginsMm{20, 20, 10, 15};
// An edge this close to the pointer (pixels) is grabbed instead of the cell.
inline constexpr int EdgeGrip = 3;
// The preview's column-width table: this many lines of this many cells.
inline constexpr int ColumnWidthTableSize = 40;

// A margin at creation: Trunc(mm × 96 / 25 + 0.5) (the divisor 25, not 25.4, and the
// horizontal resolution for all four margins).
qint32 marginPixelsAtCreation(qint32 millimetres);
// Margins set later: Round(mm × 3.6095238) across, Round(mm × 3.49158249158) down, halves to
// even (758 / 210 and 1037 / 297).
qint32 horizontalMarginPixels(qint32 millimetres);
qint32 verticalMarginPixels(qint32 millimetres);
// Trunc(value × scale / 100 + 0.5) and back, Trunc(value × 100 / scale + 0.5).
qint32 scaledToWidget(qint32 pagePixels, int scale);
qint32 scaledToPage(qint32 widgetPixels, int scale);

}  // namespace qz::report

// The result of pressing the mouse on an edge.
enum class ReportEdge { None, Row, Column };

// A row drag in progress: the guide's limits (page pixels).
struct ReportRowDrag {
  TReportCell *Cell = nullptr;  // the cell whose bottom edge is dragged (a master, not a slave)
  qint32 MinY = 0;
  qint32 MaxY = 0;
};

// A column drag in progress.
struct ReportColumnDrag {
  TReportCell *Cell = nullptr;  // the cell whose right edge is dragged
  qint32 EdgeX = 0;
  QList<TReportCell *> MovedCells;  // cells whose right edge moves, in line order
  qint32 MinX = 0;
  qint32 MaxX = 0;
};

class ReportGrid {
 public:
  ReportGrid();
  ~ReportGrid();
  ReportGrid(const ReportGrid &) = delete;
  ReportGrid &operator=(const ReportGrid &) = delete;

  // The page: header and tail values in Settings (page size, margins in pixels and
  // millimetres, reserved values, paper values, FooterStartLine) and the lines. Lines added to
  // it from outside must name the page as their OwnerControl.
  ReportPage &Page() { return page_; }
  const ReportPage &Page() const { return page_; }
  ReportPageSettings &Settings() { return page_.Settings; }
  const ReportPageSettings &Settings() const { return page_.Settings; }
  const std::vector<std::unique_ptr<TReportLine>> &Lines() const { return page_.Lines; }
  int LineCount() const { return page_.LineCount(); }
  // Whether the cell is one of the page's.
  bool Contains(const TReportCell *cell) const;

  // Not owned; null for none.
  void SetView(ReportGridView *view) { view_ = view; }

  // ---- Selection: plain cells and masters, in the order they were added.
  const QList<TReportCell *> &SelectedCells() const { return selected_; }
  // The cell last added to the selection, until it is freed or cleared.
  TReportCell *LastSelectedCell() const { return lastSelected_; }
  void ClearLastSelectedCell() { lastSelected_ = nullptr; }
  // The font of the cell last added.
  const LogFont &LastSelectedFont() const { return lastSelectedFont_; }
  bool IsCellSelected(const TReportCell *cell) const;
  // False for null or a selected cell.
  bool AddSelectedCell(TReportCell *cell);
  // False when the cell is not selected.
  bool RemoveSelectedCell(TReportCell *cell);
  void ClearSelect();

  // ---- Geometry.
  ReportMargins GetMargin() const;  // millimetres
  // Nothing (false) when the four equal the current millimetres; else the pixels follow and
  // the layout pass runs.
  bool SetMargin(qint32 left, qint32 top, qint32 right, qint32 bottom);
  // The layout pass: masters measured, line heights, numbers, tops and rectangles. A line whose
  // left, top or right moved, or whose bottom moved while it starts within the window's page
  // area, is painted again in its old and new place, with the masters of its slaves.
  void UpdateLines();
  // The cell at a point of the page (right and bottom edges outside; a later line's match wins;
  // a slave answers its master), or null.
  TReportCell *CellFromPoint(const QPoint &point) const;

  // ---- The mouse (page pixels).
  // What a press at `point` grabs: the bottom edge of the cell under it (within EdgeGrip
  // pixels), else its right edge, else nothing; `cell` receives that cell.
  ReportEdge EdgeAt(const QPoint &point, TReportCell **cell = nullptr) const;
  // The cursor's zones: the right edge first, then the bottom edge. Null `cell` for no cell.
  ReportEdge CursorEdgeAt(const QPoint &point, TReportCell **cell = nullptr) const;
  // A press that sweeps a selection: unless `addKeys` (exactly the left button and Shift), the
  // selection is emptied first; the cell under the point is added.
  void StartMouseSelect(const QPoint &anchor, bool addKeys);
  // The sweep reaching `point`: unless `addKeys`, selected cells outside the swept rectangle
  // leave the selection; every cell the rectangle meets is selected (a slave's master).
  void MouseSelectTo(const QPoint &anchor, const QPoint &point, bool addKeys);
  // A row drag of the cell's bottom edge; the guide stays within the line's top + 5 and
  // `clientHeight` - 10.
  ReportRowDrag StartRowDrag(TReportCell *cell, qint32 clientHeight) const;
  // The line of the cell (of a master, of its lowest slave) gets the dragged height; layout.
  void FinishRowDrag(const ReportRowDrag &drag, qint32 guideY);
  // A column drag of the cell's right edge, with the cells that move and the guide's limits
  // (`clientWidth` - 10 when the cell is the last of its line).
  ReportColumnDrag StartColumnDrag(TReportCell *cell, qint32 clientWidth) const;
  // Moves the edge to `guideX`: false (nothing changes) when the first moved cell's neighbour
  // is a slave or a neighbour reaches below the lowest moved cell. The changed cells are
  // painted again and the layout pass runs.
  bool FinishColumnDrag(const ReportColumnDrag &drag, qint32 guideX);

  // ---- Content.
  // Empties the selection and frees every line.
  void ResetContent();
  // The page in the newest version of the format at `position`. Raises EWriteError.
  void SaveToStream(QIODevice &device, qint64 position) const;
  // Raises EFCreateError or EWriteError; the old file stays whole when writing fails.
  void SaveToFile(const QString &fileName) const;
  // Reads a template; only a complete and consistent one replaces the page (the selection is
  // then emptied); otherwise page and selection stay as they were.
  qz::report::TemplateRead LoadFromStream(QIODevice &device, qint64 position);
  // From position 0 of the file; raises EFOpenError when it cannot be opened.
  qz::report::TemplateRead LoadFromFile(const QString &fileName);

  // ---- Building the table. An operation whose condition fails does nothing (false).
  enum class NewTableResult { Built, HasLines, NoColumns };
  // On an empty page: `rows` lines (at least one) of `columns` cells Trunc(total / columns +
  // 0.5) wide from the left margin, the total being the page width less both margins.
  NewTableResult NewTable(int columns, int rows);
  bool CanAdd() const { return selected_.size() <= 1; }
  bool CanInsert() const { return !selected_.isEmpty(); }
  bool CanSplit() const;
  bool AddLine();     // a copy of the last line below it (a block reaching it grows)
  bool InsertLine();  // a copy of the first selected cell's line above it (a block grows)
  bool DeleteLine();  // every line holding a selected cell; their merges are released
  bool AddCell();     // after the last cell of the selected cell's line
  bool InsertCell();  // a copy of the selected cell before it
  bool DeleteCell();  // the selected cells with their slaves; lines left empty go
  // Merges the selected block: refused, with the selection as it was, when the lines' extents
  // differ or the lines are not neighbours.
  bool CombineCell();
  bool SplitCell();        // dissolves the selected master's merge
  bool VSplitCell(int n);  // the selected cell into n columns (at most one per 12 pixels)

  // ---- Formatting every selected cell.
  void SetCellLines(bool left, bool top, bool right, bool bottom, qint32 leftWidth, qint32 topWidth,
                    qint32 rightWidth, qint32 bottomWidth);
  void SetCellDiagonal(quint32 diagonal);  // no layout pass
  void SetCellTextColor(quint32 color);
  void SetCellColor(quint32 textColor, quint32 backColor);
  void SetCellAlign(qint32 horz, qint32 vert);
  void SetCellFont(const LogFont &font);
  void SetCellText(const QString &text);  // no layout pass, no repaint
  void SetCellDispFormt(const QString &format);

  // ---- The preview's column-width write-back.
  // The widths of lines 0 to `dataLine`, then of lines FooterStartLine to the last; at most
  // ColumnWidthTableSize lines of ColumnWidthTableSize cells.
  void CollectColumnWidths(int dataLine);
  int CollectedRows() const { return collectedRows_; }
  // A collected width; 0 outside what was collected.
  qint32 CollectedWidth(int row, int cell) const;
  // Row i of the table to line i of this page: every line when the page has as many lines as
  // rows were collected, else its first `widthRows`; only collected cells; then layout.
  void ApplyColumnWidths(int widthRows);
  // Reads the page there into this grid, applies the widths and writes it back in place.
  qz::report::TemplateRead SaveColumnWidthsToStream(QIODevice &device, int widthRows);
  qz::report::TemplateRead SaveColumnWidthsToFile(const QString &fileName, int widthRows);

 private:
  int lineIndexOf(const TReportLine *line) const;
  void invalidate(const ReportRect &rect) const;
  // Leaves the selection and is freed with its place in the line.
  void freeCell(TReportCell *cell);
  void forgetCells(const TReportLine &line);
  void removeEmptyLines();
  TReportLine *appendCopyOfLastLine();
  void replaceContent(ReportPage &&page);

  ReportPage page_;
  QList<TReportCell *> selected_;
  TReportCell *lastSelected_ = nullptr;
  LogFont lastSelectedFont_{};
  ReportGridView *view_ = nullptr;

  using WidthRow = std::array<qint32, qz::report::ColumnWidthTableSize>;
  std::array<WidthRow, qz::report::ColumnWidthTableSize> columnWidths_{};
  std::array<int, qz::report::ColumnWidthTableSize> collectedCells_{};
  // Kept beside the table, never in it: a page of 40 lines keeps its fortieth line's widths.
  int collectedRows_ = 0;
};

/*
 * Holds a report page as lines of cells and turns mouse gestures and editing commands into changes
 * of it. Structural commands check the selection, edit the cells and finish with UpdateLines,
 * which lays the page out and tells an attached view what to repaint. A merged block is a master
 * cell with slave cells in other lines, and a hit on a slave leads to its master. Selection and
 * view refer to cells by plain pointers, so these are dropped before a cell is freed. Templates
 * are read into a fresh page that replaces the old one whole, while collected column widths
 * survive that exchange.
 */
#include "reports/ReportGrid.h"

#include <QFile>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "platform/core/Rounding.h"

namespace qz::report {

// Adding 0.5 and cutting off rounds a positive value to the nearest pixel. Only the constructor's
// default margins come this way in this file; SetMargin uses the two functions below.
qint32 marginPixelsAtCreation(qint32 millimetres) {
  return clampToPage(qint64(std::trunc(double(millimetres) * ScreenLogPixels / 25.0 + 0.5)));
}

// Horizontal and vertical margins have different factors, so equal millimetres give different
// pixels: 20 mm is 72.19, hence 72, across the page, but 69.83, hence 70, down it.
qint32 horizontalMarginPixels(qint32 millimetres) {
  return clampToPage(qz::roundHalfEven(double(millimetres) * 3.6095238));
}

qint32 verticalMarginPixels(qint32 millimetres) {
  return clampToPage(qz::roundHalfEven(double(millimetres) * 3.49158249158));
}

// Scale is a percentage. 101 page pixels at 150 give 151.5, which rounds up to 152; scaledToPage
// turns 152 back into 101.33 and so into 101.
qint32 scaledToWidget(qint32 pagePixels, int scale) {
  return clampToPage(qint64(std::trunc(double(pagePixels) * scale / 100.0 + 0.5)));
}

qint32 scaledToPage(qint32 widgetPixels, int scale) {
  // A scale of zero or less cannot be divided by, so the value is handed back unconverted.
  if (scale <= 0) return widgetPixels;
  return clampToPage(qint64(std::trunc(double(widgetPixels) * 100.0 / scale + 0.5)));
}

}  // namespace qz::report

namespace {

using qz::report::clampToPage;

// Moves each side outwards by its own amount. The sums are made in 64 bits and clamped afterwards,
// so a coordinate near the 32-bit limit cannot overflow.
ReportRect grown(const ReportRect &r, int left, int top, int right, int bottom) {
  return {clampToPage(qint64(r.Left) - left), clampToPage(qint64(r.Top) - top),
          clampToPage(qint64(r.Right) + right), clampToPage(qint64(r.Bottom) + bottom)};
}

// Whether two rectangles (right and bottom edges outside) share a pixel.
bool meets(const ReportRect &a, const ReportRect &b) {
  // Both comparisons are strict, so rectangles that merely touch do not meet, and an empty
  // rectangle meets nothing. MouseSelectTo widens a flat sweep for this reason.
  return qMax(a.Left, b.Left) < qMin(a.Right, b.Right) &&
         qMax(a.Top, b.Top) < qMin(a.Bottom, b.Bottom);
}

qint32 rightEdge(const TReportCell *cell) {
  return clampToPage(qint64(cell->CellLeft()) + cell->CellWidth());
}

// The cell right of `cell` in its line, or null.
TReportCell *rightNeighbour(const TReportCell *cell) {
  const TReportLine *line = cell->OwnerLine();
  if (!line) return nullptr;
  const int at = line->IndexOfCell(cell);
  return at < 0 ? nullptr : line->Cell(at + 1);
}

// Expects low to be no greater than high; the drag starters ensure this by raising their maximum
// to the minimum.
qint32 bounded(qint32 value, qint32 low, qint32 high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

ReportGrid::ReportGrid() {
  using namespace qz::report;
  ReportPageSettings &s = page_.Settings;
  s.PageWidth = PageWidthWithoutPrinter;
  s.PageHeight = PageHeightWithoutPrinter;
  s.LeftMarginMm = DefaultMarginsMm.Left;
  s.TopMarginMm = DefaultMarginsMm.Top;
  s.RightMarginMm = DefaultMarginsMm.Right;
  s.BottomMarginMm = DefaultMarginsMm.Bottom;
  // SetMargin converts with other factors but returns early when the millimetres are unchanged. A
  // new page therefore keeps these pixel values until a different margin is set.
  s.LeftMargin = marginPixelsAtCreation(s.LeftMarginMm);
  s.TopMargin = marginPixelsAtCreation(s.TopMarginMm);
  s.RightMargin = marginPixelsAtCreation(s.RightMarginMm);
  s.BottomMargin = marginPixelsAtCreation(s.BottomMarginMm);
}

ReportGrid::~ReportGrid() {
  // The window that showed the page may be gone already.
  view_ = nullptr;
}

// A drag keeps plain cell pointers between its start and its finish, and a cell may be deleted in
// between. The finishing methods ask here whether a cell is still on the page.
bool ReportGrid::Contains(const TReportCell *cell) const {
  if (!cell) return false;
  for (const auto &line : page_.Lines)
    if (line->IndexOfCell(cell) >= 0) return true;
  return false;
}

// The position is found by comparing addresses, not taken from the line's LineIndex. Null or a
// line of another page gives -1, which callers must test before indexing.
int ReportGrid::lineIndexOf(const TReportLine *line) const {
  for (int i = 0; i < LineCount(); ++i)
    if (page_.Lines[size_t(i)].get() == line) return i;
  return -1;
}

void ReportGrid::invalidate(const ReportRect &rect) const {
  if (view_) view_->InvalidatePageRect(rect);
}

// ---------------------------------------------------------------------------------------------
// Selection.

bool ReportGrid::IsCellSelected(const TReportCell *cell) const {
  return cell && selected_.contains(const_cast<TReportCell *>(cell));
}

bool ReportGrid::AddSelectedCell(TReportCell *cell) {
  // Null and already selected cells are refused, so the list holds each cell once and a caller may
  // pass the result of a missed hit test directly.
  if (!cell || selected_.contains(cell)) return false;
  selected_.append(cell);
  // The last cell and its font are remembered apart from the list. Deselecting does not reset
  // them; the pointer is cleared when that cell is freed or the page replaced.
  lastSelected_ = cell;
  lastSelectedFont_ = cell->GetLogFont();
  invalidate(cell->CellRect);
  return true;
}

bool ReportGrid::RemoveSelectedCell(TReportCell *cell) {
  if (!cell || !selected_.removeOne(cell)) return false;
  invalidate(cell->CellRect);
  return true;
}

void ReportGrid::ClearSelect() {
  for (const TReportCell *cell : std::as_const(selected_)) invalidate(cell->CellRect);
  selected_.clear();
}

// ---------------------------------------------------------------------------------------------
// Geometry.

ReportMargins ReportGrid::GetMargin() const {
  const ReportPageSettings &s = page_.Settings;
  return {s.LeftMarginMm, s.TopMarginMm, s.RightMarginMm, s.BottomMarginMm};
}

bool ReportGrid::SetMargin(qint32 left, qint32 top, qint32 right, qint32 bottom) {
  using namespace qz::report;
  // Unchanged margins cause no layout, and false tells the caller that nothing was done.
  if (GetMargin() == ReportMargins{left, top, right, bottom}) return false;
  ReportPageSettings &s = page_.Settings;
  s.LeftMarginMm = left;
  s.TopMarginMm = top;
  s.RightMarginMm = right;
  s.BottomMarginMm = bottom;
  s.LeftMargin = horizontalMarginPixels(left);
  s.RightMargin = horizontalMarginPixels(right);
  s.TopMargin = verticalMarginPixels(top);
  s.BottomMargin = verticalMarginPixels(bottom);
  UpdateLines();
  return true;
}

void ReportGrid::UpdateLines() {
  std::vector<ReportRect> before;
  before.reserve(page_.Lines.size());
  // The old rectangles are kept because the layout overwrites them, and repainting needs both
  // places: where a line was and where it is now. Lines must be added or removed before this
  // method is called, as both loops pair them by position.
  for (const auto &line : page_.Lines) before.push_back(line->LineRect);
  page_.UpdateLines();
  // Without a view the layout above has still been done; only the repainting is skipped.
  if (!view_) return;
  const qint32 client = view_->ClientPageHeight();
  for (size_t i = 0; i < page_.Lines.size(); ++i) {
    const TReportLine &line = *page_.Lines[i];
    const ReportRect &was = before[i];
    const ReportRect &now = line.LineRect;
    const bool moved = was.Left != now.Left || was.Top != now.Top || was.Right != now.Right;
    // A change of the bottom edge alone matters only for a line that starts above the end of the
    // visible page. With a client height of 500, a line starting at 520 that merely grows is not
    // repainted.
    const bool bottomMoved = was.Bottom != now.Bottom && now.Top < client;
    if (!moved && !bottomMoved) continue;
    invalidate(grown(was, 0, 0, 1, 1));
    invalidate(grown(now, 0, 0, 1, 1));
    // A slave's block is represented by its master, whose rectangle can belong to a line that did
    // not move itself, so it is repainted as well.
    for (const auto &cell : line.Cells)
      if (const TReportCell *master = cell->OwnerCell()) invalidate(master->CellRect);
  }
}

TReportCell *ReportGrid::CellFromPoint(const QPoint &point) const {
  TReportCell *found = nullptr;
  for (const auto &line : page_.Lines) {
    const qint64 top = line->LineTop();
    // A quick test by line band, with the lower edge included, so a point on a shared edge is
    // tried against both lines. The cell rectangles, which exclude their right and bottom edges,
    // decide; if cells of two lines contain the point, the later line wins.
    if (point.y() < top || point.y() > top + line->GetLineHeight()) continue;
    for (const auto &cell : line->Cells) {
      const ReportRect &r = cell->CellRect;
      if (point.x() >= r.Left && point.x() < r.Right && point.y() >= r.Top &&
          point.y() < r.Bottom) {
        found = cell.get();
        break;
      }
    }
  }
  if (found && found->OwnerCell()) return found->OwnerCell();
  return found;
}

// ---------------------------------------------------------------------------------------------
// The mouse.

ReportEdge ReportGrid::EdgeAt(const QPoint &point, TReportCell **cell) const {
  // The bottom edge is tested first, so near a corner, where both edges are within EdgeGrip, the
  // answer is Row; CursorEdgeAt tests in the opposite order and answers Column there. The cell is
  // reported even when no edge is near, and is null on a miss.
  TReportCell *hit = CellFromPoint(point);
  if (cell) *cell = hit;
  if (!hit) return ReportEdge::None;
  const ReportRect &r = hit->CellRect;
  if (qAbs(qint64(r.Bottom) - point.y()) <= qz::report::EdgeGrip) return ReportEdge::Row;
  if (qAbs(qint64(r.Right) - point.x()) <= qz::report::EdgeGrip) return ReportEdge::Column;
  return ReportEdge::None;
}

ReportEdge ReportGrid::CursorEdgeAt(const QPoint &point, TReportCell **cell) const {
  TReportCell *hit = CellFromPoint(point);
  if (cell) *cell = hit;
  if (!hit) return ReportEdge::None;
  const ReportRect &r = hit->CellRect;
  if (qAbs(qint64(r.Right) - point.x()) <= qz::report::EdgeGrip) return ReportEdge::Column;
  if (qAbs(qint64(r.Bottom) - point.y()) <= qz::report::EdgeGrip) return ReportEdge::Row;
  return ReportEdge::None;
}

void ReportGrid::StartMouseSelect(const QPoint &anchor, bool addKeys) {
  if (!addKeys) ClearSelect();
  AddSelectedCell(CellFromPoint(anchor));
}

void ReportGrid::MouseSelectTo(const QPoint &anchor, const QPoint &point, bool addKeys) {
  ReportRect swept{qMin(anchor.x(), point.x()), qMin(anchor.y(), point.y()),
                   qMax(anchor.x(), point.x()), qMax(anchor.y(), point.y())};
  // A click without movement sweeps no area and would meet no cell. One pixel is added in the flat
  // direction: from 40 to 40 becomes 40 to 41.
  if (swept.Right == swept.Left) ++swept.Right;
  if (swept.Bottom == swept.Top) ++swept.Bottom;
  if (!addKeys) {
    // Works on a copy, because RemoveSelectedCell shortens the list during the loop. Dropping
    // cells outside the sweep lets the selection shrink again when the mouse moves back; with
    // addKeys earlier cells stay.
    const QList<TReportCell *> selected = selected_;
    for (TReportCell *cell : selected)
      if (!meets(cell->CellRect, swept)) RemoveSelectedCell(cell);
  }
  for (const auto &line : page_.Lines) {
    if (!meets(line->LineRect, swept)) continue;
    for (const auto &cell : line->Cells)
      if (meets(cell->CellRect, swept))
        AddSelectedCell(cell->OwnerCell() ? cell->OwnerCell() : cell.get());
  }
}

ReportRowDrag ReportGrid::StartRowDrag(TReportCell *cell, qint32 clientHeight) const {
  ReportRowDrag drag;
  // A merged block is dragged as a whole, so a slave is exchanged for its master. Without a cell
  // the drag stays empty and FinishRowDrag ignores it.
  drag.Cell = cell && cell->OwnerCell() ? cell->OwnerCell() : cell;
  if (!drag.Cell) return drag;
  drag.MinY = clampToPage(qint64(drag.Cell->GetCellTop()) + 5);
  // The guide stays 5 below the cell's top and 10 above the window's end. If these cross, the
  // minimum wins: top 100 and client height 90 give 105 for both limits, not 105 and 80.
  drag.MaxY = qMax(drag.MinY, clampToPage(qint64(clientHeight) - 10));
  return drag;
}

void ReportGrid::FinishRowDrag(const ReportRowDrag &drag, qint32 guideY) {
  if (!drag.Cell || !Contains(drag.Cell)) return;
  const qint32 y = bounded(guideY, drag.MinY, drag.MaxY);
  // A merged block takes the height in its lowest line.
  TReportCell *target = drag.Cell;
  // Looks for the slave with the greatest top. The first slave replaces the master without a
  // comparison, so the master remains the target only when it has no slaves.
  for (TReportCell *slave : drag.Cell->SlaveCells())
    if (target == drag.Cell || slave->GetCellTop() > target->GetCellTop()) target = slave;
  target->CalcMinCellHeight();
  TReportLine *line = target->OwnerLine();
  if (!line) return;
  // The drag gives a position, the line wants a height: a guide at 130 over a line that starts at
  // 100 makes 30.
  line->SetDragHeight(clampToPage(qint64(y) - line->LineTop()));
  UpdateLines();
}

ReportColumnDrag ReportGrid::StartColumnDrag(TReportCell *cell, qint32 clientWidth) const {
  ReportColumnDrag drag;
  drag.Cell = cell;
  if (!cell || !cell->OwnerLine()) return drag;
  drag.EdgeX = rightEdge(cell);
  const TReportCell *neighbour = rightNeighbour(cell);
  // A selection limits the drag only when the dragged edge touches it, on either side; a right
  // neighbour that is a slave counts through its master. Otherwise each cell on the page that ends
  // at this edge moves with it.
  const bool nearSelection =
      IsCellSelected(cell) ||
      (neighbour && (IsCellSelected(neighbour) || IsCellSelected(neighbour->OwnerCell())));
  for (const auto &line : page_.Lines) {
    for (const auto &candidate : line->Cells) {
      if (rightEdge(candidate.get()) != drag.EdgeX) continue;
      if (selected_.isEmpty() || !nearSelection) {
        drag.MovedCells << candidate.get();
        continue;
      }
      // Only the first cell of the line that ends there, and only beside the selection.
      if (IsCellSelected(candidate.get()) || IsCellSelected(rightNeighbour(candidate.get())))
        drag.MovedCells << candidate.get();
      break;
    }
  }
  qint64 low = qint64(cell->CellLeft()) + 10;
  qint64 high = qint64(clientWidth) - 10;
  // With cells to move, the limit comes from them alone, so the start value taken from the dragged
  // cell is given up.
  if (!drag.MovedCells.isEmpty()) low = std::numeric_limits<qint32>::min();
  for (const TReportCell *moved : std::as_const(drag.MovedCells)) {
    // The tightest limits of all moved cells apply, leaving at least 10 on both sides of the edge.
    // Cells starting at 50 and 80, with neighbours ending at 300 and 260 in a window 900 wide,
    // allow 90 to 250.
    low = qMax(low, qint64(moved->CellLeft()) + 10);
    const TReportCell *next = rightNeighbour(moved);
    high = qMin(high, next ? qint64(rightEdge(next)) - 10 : qint64(clientWidth) - 10);
  }
  drag.MinX = clampToPage(low);
  drag.MaxX = qMax(drag.MinX, clampToPage(high));
  return drag;
}

bool ReportGrid::FinishColumnDrag(const ReportColumnDrag &drag, qint32 guideX) {
  QList<TReportCell *> moved;
  for (TReportCell *cell : drag.MovedCells)
    if (Contains(cell) && !moved.contains(cell)) moved << cell;
  // Slaves must follow their master's width. The list grows while it is walked, so the loop goes
  // by index and appended slaves are visited too.
  for (qsizetype i = 0; i < moved.size(); ++i)
    for (TReportCell *slave : moved[i]->SlaveCells())
      if (!moved.contains(slave)) moved << slave;
  if (moved.isEmpty()) return false;
  // All refusals come before the first change, so a refused drag leaves the table as it was. A
  // right neighbour that is a slave is not resized from here.
  if (const TReportCell *next = rightNeighbour(moved.first()); next && next->OwnerCell())
    return false;
  // A neighbour reaching below the lowest moved cell also borders on cells that are not moving;
  // narrowing it would break the edge there, so the drag is refused.
  qint32 lowest = std::numeric_limits<qint32>::min();
  for (const TReportCell *cell : std::as_const(moved)) lowest = qMax(lowest, cell->CellRect.Bottom);
  for (const TReportCell *cell : std::as_const(moved))
    if (const TReportCell *next = rightNeighbour(cell); next && next->CellRect.Bottom > lowest)
      return false;
  const qint32 x = bounded(guideX, drag.MinX, drag.MaxX);
  for (TReportCell *cell : std::as_const(moved)) {
    TReportCell *next = rightNeighbour(cell);
    invalidate(grown(cell->CellRect, 1, 1, 1, 1));
    if (next) invalidate(grown(next->CellRect, 1, 1, 1, 1));
    const qint32 before = cell->CellWidth();
    cell->SetCellWidth(clampToPage(qint64(x) - cell->CellLeft()));
    // The width is read back because the cell may not have taken exactly what was asked. The
    // neighbour gives up the real difference, which keeps its right edge in place: 50 to 70 moves
    // its left from 150 to 170 and cuts its width from 80 to 60.
    const qint64 difference = qint64(cell->CellWidth()) - before;
    if (next && difference != 0) {
      next->SetCellLeft(clampToPage(next->CellLeft() + difference));
      next->SetCellWidth(clampToPage(next->CellWidth() - difference));
    }
    invalidate(grown(cell->CellRect, 1, 1, 1, 1));
    if (next) invalidate(grown(next->CellRect, 1, 1, 1, 1));
  }
  UpdateLines();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Content.

void ReportGrid::forgetCells(const TReportLine &line) {
  // Must run while the cells still exist: it takes them out of the view, the selection and the
  // last selected cell, and leaves the freeing to the caller.
  for (const auto &cell : line.Cells) {
    if (view_) view_->CellFreed(cell.get());
    selected_.removeAll(cell.get());
    if (lastSelected_ == cell.get()) lastSelected_ = nullptr;
  }
}

void ReportGrid::freeCell(TReportCell *cell) {
  if (view_) view_->CellFreed(cell);
  selected_.removeAll(cell);
  if (lastSelected_ == cell) lastSelected_ = nullptr;
  TReportLine *line = cell->OwnerLine();
  int at = line ? line->IndexOfCell(cell) : -1;
  // If the owner line is missing or does not list the cell, all lines are searched, since only the
  // line that holds the cell can free it.
  if (at < 0) {
    line = nullptr;
    for (const auto &candidate : page_.Lines)
      if ((at = candidate->IndexOfCell(cell)) >= 0) {
        line = candidate.get();
        break;
      }
  }
  // The line owns its cells, so this erase destroys the cell and the pointer is dead afterwards.
  if (line) line->Cells.erase(line->Cells.begin() + at);
}

void ReportGrid::removeEmptyLines() {
  // Goes backwards, so an erase does not shift the lines still to be looked at.
  for (int i = LineCount() - 1; i >= 0; --i)
    if (page_.Lines[size_t(i)]->Cells.empty()) page_.Lines.erase(page_.Lines.begin() + i);
}

void ReportGrid::replaceContent(ReportPage &&page) {
  selected_.clear();
  // Has to come before the move below, which destroys the old lines and their cells.
  for (const auto &line : page_.Lines) forgetCells(*line);
  lastSelected_ = nullptr;
  page_ = std::move(page);
}

void ReportGrid::ResetContent() {
  selected_.clear();
  for (const auto &line : page_.Lines) forgetCells(*line);
  page_.Clear();
}

void ReportGrid::SaveToStream(QIODevice &device, qint64 position) const {
  qz::report::writeTemplate(device, position, page_);
}

void ReportGrid::SaveToFile(const QString &fileName) const {
  qz::report::saveTemplateFile(fileName, page_);
}

qz::report::TemplateRead ReportGrid::LoadFromStream(QIODevice &device, qint64 position) {
  // Reading into a separate page protects the current one: a refused template, or an exception
  // while reading, leaves lines and selection untouched.
  ReportPage fresh;
  // The lines are read as the fresh page's; they become this grid's when it takes the page.
  qz::report::TemplateRead result = qz::report::readTemplate(device, position, fresh, &fresh);
  if (result.ok()) replaceContent(std::move(fresh));
  return result;
}

qz::report::TemplateRead ReportGrid::LoadFromFile(const QString &fileName) {
  QFile file(fileName);
  // A file that cannot be opened throws, whereas content that is refused comes back in the result;
  // callers have to handle both.
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("不能打开报表模板文件：") + fileName);
  return LoadFromStream(file, 0);
}

// ---------------------------------------------------------------------------------------------
// Building the table.

ReportGrid::NewTableResult ReportGrid::NewTable(int columns, int rows) {
  if (LineCount() > 0) return NewTableResult::HasLines;
  // No column gives no width to share.
  if (columns < 1) return NewTableResult::NoColumns;
  const ReportPageSettings &s = page_.Settings;
  auto first = std::make_unique<TReportLine>();
  first->OwnerControl = &page_;
  first->SetLineTop(s.TopMargin);
  // The columns share what the margins leave of the page: 800 wide with 72 on each side gives 656.
  // The first line is built even when rows is below 1.
  first->CreateLine(s.LeftMargin, columns,
                    clampToPage(qint64(s.PageWidth) - s.LeftMargin - s.RightMargin));
  first->LineIndex = 0;
  invalidate(page_.AppendLine(std::move(first))->GetLineRect());
  // Each added line is placed once, by the one layout pass at the end.
  for (int row = 1; row < rows; ++row) invalidate(appendCopyOfLastLine()->GetLineRect());
  UpdateLines();
  return NewTableResult::Built;
}

bool ReportGrid::CanSplit() const {
  return selected_.size() == 1 && selected_.first()->SlaveCount() > 0;
}

TReportLine *ReportGrid::appendCopyOfLastLine() {
  // Requires at least one line, as back() of an empty list is undefined; NewTable has just added
  // one and AddLine checks. No layout is run here, so callers end with UpdateLines.
  const TReportLine *last = page_.Lines.back().get();
  auto line = std::make_unique<TReportLine>();
  line->OwnerControl = &page_;
  line->SetLineTop(clampToPage(qint64(last->LineTop()) + last->GetLineHeight()));
  // A copy of a slave joins its master at the end: a block reaching the last line grows.
  line->CopyLine(last, false);
  // Set again after the copy, so the line belongs to this page whatever CopyLine left there.
  line->OwnerControl = &page_;
  line->LineIndex = LineCount();
  return page_.AppendLine(std::move(line));
}

bool ReportGrid::AddLine() {
  if (!CanAdd() || page_.Lines.empty()) return false;
  appendCopyOfLastLine();
  UpdateLines();
  return true;
}

bool ReportGrid::InsertLine() {
  if (!CanInsert()) return false;
  const TReportLine *source = selected_.first()->OwnerLine();
  const int at = lineIndexOf(source);
  if (at < 0) return false;
  auto line = std::make_unique<TReportLine>();
  line->OwnerControl = &page_;
  line->SetLineTop(source->LineTop());
  // A copy of a slave goes into its master's list just before the source: the block grows.
  line->CopyLine(source, true);
  line->OwnerControl = &page_;
  line->LineIndex = at;
  // Taking the source's position puts the copy above it; the source and the lines after it move
  // down by one.
  page_.Lines.insert(page_.Lines.begin() + at, std::move(line));
  UpdateLines();
  return true;
}

bool ReportGrid::DeleteLine() {
  if (selected_.isEmpty()) return false;
  // The lines are marked first because the selection is cleared before the deletion, and several
  // selected cells in one line must delete it only once.
  std::vector<bool> marked(page_.Lines.size(), false);
  for (const TReportCell *cell : std::as_const(selected_))
    if (const int at = lineIndexOf(cell->OwnerLine()); at >= 0) marked[size_t(at)] = true;
  ClearSelect();
  for (int i = LineCount() - 1; i >= 0; --i) {
    if (!marked[size_t(i)]) continue;
    TReportLine *line = page_.Lines[size_t(i)].get();
    invalidate(grown(line->LineRect, 0, 0, 1, 1));
    for (const auto &cell : line->Cells) {
      // Links are undone in both directions while the cells still exist. A block that loses a
      // slave's line shrinks, and one that loses its master falls apart into plain cells, with no
      // pointer left to a freed cell.
      if (TReportCell *master = cell->OwnerCell()) master->RemoveSlaveCell(cell.get());
      if (cell->SlaveCount() > 0) cell->RemoveAllSlaveCells();
    }
    forgetCells(*line);
    page_.Lines.erase(page_.Lines.begin() + i);
  }
  UpdateLines();
  return true;
}

bool ReportGrid::AddCell() {
  if (selected_.size() != 1) return false;
  TReportLine *line = selected_.first()->OwnerLine();
  if (!line || line->Cells.empty()) return false;
  const TReportCell *last = line->Cells.back().get();
  auto cell = std::make_unique<TReportCell>();
  cell->SetOwnerLine(line);
  cell->CopyCell(last, false);
  // The copy of a slave would be its master's second slave in this line: a plain cell.
  if (TReportCell *master = cell->OwnerCell()) master->RemoveSlaveCell(cell.get());
  cell->SetCellLeft(rightEdge(last));
  line->AppendCell(std::move(cell));
  UpdateLines();
  return true;
}

bool ReportGrid::InsertCell() {
  if (selected_.size() != 1) return false;
  TReportCell *selected = selected_.first();
  TReportLine *line = selected->OwnerLine();
  const int at = line ? line->IndexOfCell(selected) : -1;
  if (at < 0) return false;
  auto cell = std::make_unique<TReportCell>();
  cell->SetOwnerLine(line);
  cell->CopyCell(selected, false);
  if (TReportCell *master = cell->OwnerCell()) master->RemoveSlaveCell(cell.get());
  // The copy takes the selected cell's position and pushes that cell to the right; the selection
  // stays on the original.
  line->Cells.insert(line->Cells.begin() + at, std::move(cell));
  UpdateLines();
  return true;
}

bool ReportGrid::DeleteCell() {
  if (selected_.isEmpty()) return false;
  // Last selected first, each after its slaves (last first); a cell is freed once.
  QList<TReportCell *> order;
  QSet<const TReportCell *> listed;
  // A copy is walked because freeCell removes cells from selected_. With A, which has slaves s1
  // and s2, and then B selected, the order is B, s2, s1, A.
  const QList<TReportCell *> selected = selected_;
  for (qsizetype i = selected.size() - 1; i >= 0; --i) {
    const QList<TReportCell *> &slaves = selected[i]->SlaveCells();
    for (qsizetype j = slaves.size() - 1; j >= 0; --j)
      if (!listed.contains(slaves[j])) {
        listed.insert(slaves[j]);
        order << slaves[j];
      }
    if (!listed.contains(selected[i])) {
      listed.insert(selected[i]);
      order << selected[i];
    }
  }
  for (TReportCell *cell : std::as_const(order)) freeCell(cell);
  selected_.clear();
  // Comes after all cells are freed and before the layout, so that no line without cells is laid
  // out.
  removeEmptyLines();
  UpdateLines();
  return true;
}

bool ReportGrid::CombineCell() {
  if (selected_.size() < 2) return false;
  // The block: the selected cells and the slaves of the selected masters. The selection
  // itself stays as it is until the merge is certain.
  QList<TReportCell *> block = selected_;
  for (const TReportCell *cell : selected_)
    for (TReportCell *slave : cell->SlaveCells())
      if (!block.contains(slave)) block << slave;
  struct Extent {
    qint32 left = 0xFFFF;
    qint32 right = 0;
  };
  // The map sorts by line position, so its first entry is the top line and neighbouring lines
  // follow each other. The starting values of Extent lose against the first cell, left by minimum
  // and right by maximum.
  std::map<int, Extent> extents;  // by line position
  for (const TReportCell *cell : std::as_const(block)) {
    const int at = lineIndexOf(cell->OwnerLine());
    if (at < 0) return false;
    Extent &e = extents[at];
    e.left = qMin(e.left, cell->CellLeft());
    e.right = qMax(e.right, cell->CellRect.Right);
  }
  const Extent &firstExtent = extents.begin()->second;
  int expectedLine = extents.begin()->first;
  for (const auto &[at, e] : extents) {
    if (e.left != firstExtent.left || e.right != firstExtent.right) return false;
    // Lines that are not neighbours (a Shift selection) make no block.
    if (at != expectedLine++) return false;
  }

  // From here the merge is certain. It goes across first, the leftmost cell of each line absorbing
  // the widths of the others, and then down, where the remaining cells become slaves of the top
  // one.
  QList<TReportCell *> staying;
  for (const auto &entry : extents) {
    TReportLine *line = page_.Lines[size_t(entry.first)].get();
    QList<TReportCell *> inLine;
    for (const auto &cell : line->Cells)
      if (block.contains(cell.get())) inLine << cell.get();
    TReportCell *first = inLine.first();
    for (qsizetype i = 1; i < inLine.size(); ++i) {
      first->SetCellWidth(clampToPage(qint64(first->CellWidth()) + inLine[i]->CellWidth()));
      // Taken out of the block before it is freed, so later lines are not compared with a dead
      // pointer.
      block.removeAll(inLine[i]);
      freeCell(inLine[i]);
    }
    staying << first;
  }
  TReportCell *master = staying.first();
  for (qsizetype i = 1; i < staying.size(); ++i) master->AddSlaveCell(staying[i]);
  // Leaves the master as the only selected cell, so that SplitCell can undo the downward merge at
  // once.
  ClearSelect();
  AddSelectedCell(master);
  UpdateLines();
  return true;
}

bool ReportGrid::SplitCell() {
  if (!CanSplit()) return false;
  TReportCell *master = selected_.first();
  // Done before the links are cut, because afterwards the master no longer lists these cells. The
  // slaves stay in their lines as cells of their own; widths merged within a line are not divided
  // again.
  for (const TReportCell *slave : master->SlaveCells()) invalidate(slave->CellRect);
  master->RemoveAllSlaveCells();
  UpdateLines();
  return true;
}

bool ReportGrid::VSplitCell(int n) {
  if (selected_.size() != 1) return false;
  TReportCell *cell = selected_.first();
  TReportLine *line = cell->OwnerLine();
  if (!line || line->IndexOfCell(cell) < 0) return false;
  const qint64 width = qint64(cell->CellRect.Right) - cell->CellRect.Left;
  // Limits the columns to about one for each 12 pixels. A width of 100 gives 8.83 and so at most
  // 8, even if 20 were asked for.
  const qint64 most = qint64(std::trunc(double(width) / 12.0 + 0.5));
  qint64 count = qMin(qint64(n), most);
  // One column is the cell as it is; fewer would divide by nothing.
  if (count <= 1) return false;
  // Whole pixels are shared out and one new column takes the remainder: 100 in 3 columns is 33
  // with 1 left over, hence two of 33 and one of 34.
  const qint32 base = qint32(width / count);
  const qint32 rest = qint32(width % count);
  cell->SetCellWidth(base);
  const QList<TReportCell *> slaves = cell->SlaveCells();
  for (TReportCell *slave : slaves) slave->SetCellWidth(base);
  for (qint64 i = 1; i < count; ++i) {
    auto fresh = std::make_unique<TReportCell>();
    fresh->SetOwnerLine(line);
    fresh->CopyCell(cell, false);
    fresh->SetCellWidth(i == count - 1 ? base + rest : base);
    TReportCell *column = fresh.get();
    // Each new column goes directly after the original and pushes earlier ones to the right. The
    // one made last, with the remainder, thus stands second: 33, 34, 33 from left to right.
    line->Cells.insert(line->Cells.begin() + line->IndexOfCell(cell) + 1, std::move(fresh));
    // The new column is merged over the same lines as the cell.
    for (TReportCell *slave : slaves) {
      TReportLine *slaveLine = slave->OwnerLine();
      const int at = slaveLine ? slaveLine->IndexOfCell(slave) : -1;
      if (at < 0) continue;
      auto copy = std::make_unique<TReportCell>();
      copy->SetOwnerLine(slaveLine);
      copy->CopyCell(column, false);
      // The slave is linked while its pointer is still at hand; the next line hands its ownership
      // to the slave's line.
      column->AddSlaveCell(copy.get());
      slaveLine->Cells.insert(slaveLine->Cells.begin() + at + 1, std::move(copy));
    }
  }
  UpdateLines();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Formatting.

void ReportGrid::SetCellLines(bool left, bool top, bool right, bool bottom, qint32 leftWidth,
                              qint32 topWidth, qint32 rightWidth, qint32 bottomWidth) {
  for (TReportCell *cell : std::as_const(selected_)) {
    cell->SetLeftLine(left);
    cell->SetTopLine(top);
    cell->SetRightLine(right);
    cell->SetBottomLine(bottom);
    cell->SetLeftLineWidth(leftWidth);
    cell->SetTopLineWidth(topWidth);
    cell->SetRightLineWidth(rightWidth);
    cell->SetBottomLineWidth(bottomWidth);
    // Grown by one pixel on each side so that border lines on the cell's edge are repainted too.
    invalidate(grown(cell->CellRect, 1, 1, 1, 1));
  }
  UpdateLines();
}

void ReportGrid::SetCellDiagonal(quint32 diagonal) {
  for (TReportCell *cell : std::as_const(selected_)) {
    // A diagonal takes no room, so a repaint is enough and no layout is run; the colour setters
    // work the same way.
    cell->Diagonal = diagonal;
    invalidate(cell->CellRect);
  }
}

void ReportGrid::SetCellTextColor(quint32 color) {
  for (TReportCell *cell : std::as_const(selected_)) {
    cell->SetTextColor(color);
    invalidate(cell->CellRect);
  }
}

void ReportGrid::SetCellColor(quint32 textColor, quint32 backColor) {
  // Only sets the background; the call below repaints the same cells once for both colours.
  for (TReportCell *cell : std::as_const(selected_)) cell->SetBkColor(backColor);
  SetCellTextColor(textColor);
}

void ReportGrid::SetCellAlign(qint32 horz, qint32 vert) {
  for (TReportCell *cell : std::as_const(selected_)) {
    cell->HorzAlign = horz;
    cell->VertAlign = vert;
    invalidate(cell->CellRect);
  }
  UpdateLines();
}

void ReportGrid::SetCellFont(const LogFont &font) {
  for (TReportCell *cell : std::as_const(selected_)) {
    cell->SetLogFont(font);
    invalidate(grown(cell->CellRect, 1, 1, 1, 1));
  }
  // Another font can change the height the text needs, so the lines are laid out again.
  UpdateLines();
}

void ReportGrid::SetCellText(const QString &text) {
  // Unlike the font and alignment setters, this does not itself invalidate the cells or run
  // UpdateLines.
  for (TReportCell *cell : std::as_const(selected_)) cell->SetCellText(text);
}

void ReportGrid::SetCellDispFormt(const QString &format) {
  for (TReportCell *cell : std::as_const(selected_)) cell->SetCellDispFormt(format);
}

// ---------------------------------------------------------------------------------------------
// The preview's column-width write-back.

void ReportGrid::CollectColumnWidths(int dataLine) {
  using qz::report::ColumnWidthTableSize;
  // The tables are emptied first, so nothing from an earlier, larger page remains. Rows and cells
  // beyond ColumnWidthTableSize are left out.
  for (WidthRow &row : columnWidths_) row.fill(0);
  collectedCells_.fill(0);
  collectedRows_ = 0;
  auto collect = [this](const TReportLine &line) {
    if (collectedRows_ >= ColumnWidthTableSize) return;
    const int cells = qMin(line.CellCount(), ColumnWidthTableSize);
    for (int j = 0; j < cells; ++j)
      columnWidths_[size_t(collectedRows_)][size_t(j)] = line.Cell(j)->CellWidth();
    collectedCells_[size_t(collectedRows_)] = cells;
    ++collectedRows_;
  };
  for (int i = 0; i <= dataLine && i < LineCount(); ++i) collect(*page_.Lines[size_t(i)]);
  for (int i = qMax(0, page_.Settings.FooterStartLine); i < LineCount(); ++i)
    collect(*page_.Lines[size_t(i)]);
}

qint32 ReportGrid::CollectedWidth(int row, int cell) const {
  // Tests against the cells collected for that row, not the table's size, so an unfilled place and
  // a bad index both give 0.
  if (row < 0 || row >= collectedRows_ || cell < 0 || cell >= collectedCells_[size_t(row)])
    return 0;
  return columnWidths_[size_t(row)][size_t(cell)];
}

void ReportGrid::ApplyColumnWidths(int widthRows) {
  // If the page has as many lines as were collected, all rows apply; otherwise only the first
  // widthRows do. With 4 rows collected, 6 lines and widthRows 3, three lines change; a negative
  // widthRows changes none.
  const int lines =
      LineCount() == collectedRows_ ? collectedRows_ : qMin(qMax(widthRows, 0), collectedRows_);
  for (int i = 0; i < lines && i < LineCount(); ++i) {
    const TReportLine &line = *page_.Lines[size_t(i)];
    const int cells = qMin(line.CellCount(), collectedCells_[size_t(i)]);
    for (int j = 0; j < cells; ++j) line.Cell(j)->SetCellWidth(columnWidths_[size_t(i)][size_t(j)]);
  }
  UpdateLines();
}

qz::report::TemplateRead ReportGrid::SaveColumnWidthsToStream(QIODevice &device, int widthRows) {
  // CollectColumnWidths must have run before, since loading replaces the page the widths came
  // from. The grid holds the template afterwards. A refused template returns before anything is
  // written to the device, which must allow reading and writing.
  qz::report::TemplateRead read = LoadFromStream(device, 0);
  if (!read.ok()) return read;
  ApplyColumnWidths(widthRows);
  SaveToStream(device, 0);
  return read;
}

qz::report::TemplateRead ReportGrid::SaveColumnWidthsToFile(const QString &fileName,
                                                            int widthRows) {
  // The file is closed again when LoadFromFile returns, so SaveToFile can write to the same name.
  // A file that cannot be opened leaves this method by exception.
  qz::report::TemplateRead read = LoadFromFile(fileName);
  if (!read.ok()) return read;
  ApplyColumnWidths(widthRows);
  SaveToFile(fileName);
  return read;
}

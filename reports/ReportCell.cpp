/*
 * Measures, lays out and paints the cells of a report table, including merged blocks in which one
 * master holds the text and its slaves lend it the height of their lines. Setting text, font,
 * width or borders remeasures the cell's required height; a line takes its height from its cells
 * and sets their left edges; PaintCell draws from the rectangles derived from these. The order is
 * therefore measuring, CalcLineHeight, SetLineTop, GetLineRect, then painting. Master and slaves
 * point at each other without owning, while a line owns its cells.
 */
#include "reports/ReportCell.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "reports/CellText.h"

namespace {

// Sums of stored values are taken in 64 bits and kept within a page, so that no template,
// however odd its numbers, makes the arithmetic overflow or gives a page no reader takes.
qint32 clampInt(qint64 value) { return qz::report::clampToPage(value); }

// Trunc(value / 2 + 0.5), the rounding of the layout rules.
qint64 halfRounded(qint64 value) { return qint64(std::trunc(double(value) / 2.0 + 0.5)); }

qint64 baseHeight(const TReportCell &cell) {
  return qint64(cell.TopLineWidth()) + 18 + cell.BottomLineWidth();
}

}  // namespace

TReportCell::TReportCell() = default;

// Both directions of the link are cut, since neither side owns the other and a pointer left behind
// would dangle. A slave that points to another master by now keeps that link.
TReportCell::~TReportCell() {
  if (ownerCell_) ownerCell_->slaveCells_.removeAll(this);
  for (TReportCell *slave : std::as_const(slaveCells_))
    if (slave->ownerCell_ == this) slave->ownerCell_ = nullptr;
}

// The kept bytes count only while CellBitmap is the picture they belong to: Qt gives a changed
// image a new cache key, and the result is then empty.
QByteArray TReportCell::ReadBitmapBytes() const {
  if (readBitmap_.isEmpty() || CellBitmap.isNull() || CellBitmap.cacheKey() != readBitmapKey_)
    return {};
  return readBitmap_;
}

void TReportCell::SetOwnerLine(TReportLine *line) {
  if (line) ownerLine_ = line;
}

void TReportCell::SetOwnerCell(TReportCell *cell) { ownerCell_ = cell; }

void TReportCell::SetCellLeft(qint32 left) {
  if (left == cellLeft_) return;
  cellLeft_ = left;
  CalcCellRect();
}

void TReportCell::SetCellWidth(qint32 width) {
  if (width == cellWidth_) return;
  // Widths below 10 are raised to 10. The height is measured before the rectangles, as the width
  // decides where the text wraps and TextRect is built from the height.
  cellWidth_ = qMax(width, 10);
  CalcMinCellHeight();
  CalcCellRect();
}

void TReportCell::setLineFlag(bool &field, bool on) {
  if (field == on) return;
  field = on;
  CalcMinCellHeight();
  CalcCellRect();
}

void TReportCell::setLineWidth(qint32 &field, qint32 width) {
  if (field == width) return;
  field = width;
  CalcMinCellHeight();
  CalcCellRect();
}

void TReportCell::SetLeftLine(bool on) { setLineFlag(leftLine_, on); }
void TReportCell::SetTopLine(bool on) { setLineFlag(topLine_, on); }
void TReportCell::SetRightLine(bool on) { setLineFlag(rightLine_, on); }
void TReportCell::SetBottomLine(bool on) { setLineFlag(bottomLine_, on); }
void TReportCell::SetLeftLineWidth(qint32 width) { setLineWidth(leftLineWidth_, width); }
void TReportCell::SetTopLineWidth(qint32 width) { setLineWidth(topLineWidth_, width); }
void TReportCell::SetRightLineWidth(qint32 width) { setLineWidth(rightLineWidth_, width); }
void TReportCell::SetBottomLineWidth(qint32 width) { setLineWidth(bottomLineWidth_, width); }

void TReportCell::SetCellText(const QString &text) {
  if (text == cellText_) return;
  cellText_ = text;
  CalcMinCellHeight();
}

void TReportCell::SetLogFont(const LogFont &font) {
  logFont_ = font;
  CalcMinCellHeight();
}

qint32 TReportCell::GetCellTop() const { return ownerLine_ ? ownerLine_->LineTop() : 0; }

qint32 TReportCell::GetCellHeight() const { return ownerLine_ ? ownerLine_->GetLineHeight() : 0; }

qint32 TReportCell::NeededHeight() const {
  return ownerLine_ ? qMax(RequiredCellHeight, MinCellHeight) : 0;
}

// Takes a cell into this block and moves its text to the end of the master's: "AB" here and "C"
// there leave "ABC" here and nothing in the slave. Null, the cell itself, its own master and a
// cell already listed are ignored.
void TReportCell::AddSlaveCell(TReportCell *cell) {
  if (!cell || cell == this || cell == ownerCell_ || slaveCells_.contains(cell)) return;
  // A cell stands in one master's list only.
  if (cell->ownerCell_) cell->ownerCell_->slaveCells_.removeAll(cell);
  cell->ownerCell_ = this;
  SetCellText(cellText_ + cell->cellText_);
  cell->SetCellText(QString());
  slaveCells_.append(cell);
  // The newcomer's own slaves come along and are tied to this master directly, not through the
  // newcomer. The list is copied first because RemoveAllSlaveCells empties it.
  const QList<TReportCell *> inherited = cell->slaveCells_;
  cell->RemoveAllSlaveCells();
  for (TReportCell *slave : inherited) {
    if (slave == this || slaveCells_.contains(slave)) continue;
    slave->ownerCell_ = this;
    slaveCells_.append(slave);
  }
}

void TReportCell::RemoveSlaveCell(TReportCell *cell) {
  if (!cell) return;
  if (slaveCells_.removeAll(cell) > 0 || cell->ownerCell_ == this) cell->ownerCell_ = nullptr;
}

void TReportCell::RemoveAllSlaveCells() {
  const QList<TReportCell *> slaves = slaveCells_;
  for (TReportCell *slave : slaves) {
    // Cleared before measuring, so that CalcMinCellHeight treats the cell as standing alone and
    // not as a slave.
    slave->ownerCell_ = nullptr;
    slave->CalcMinCellHeight();
  }
  slaveCells_.clear();
}

// Takes over geometry, borders, colours, alignment and font, but not the text. A source that is a
// slave also brings its master: without join through AddSlaveCell, which appends this cell and
// moves its text; with join by entering the master's list directly, in front of the source.
void TReportCell::CopyCell(const TReportCell *source, bool join) {
  if (!source || source == this) return;
  CellLeftMargin = source->CellLeftMargin;
  CellIndex = source->CellIndex;
  cellLeft_ = source->cellLeft_;
  cellWidth_ = source->cellWidth_;
  MinCellHeight = source->MinCellHeight;
  RequiredCellHeight = source->RequiredCellHeight;
  leftLine_ = source->leftLine_;
  leftLineWidth_ = source->leftLineWidth_;
  topLine_ = source->topLine_;
  topLineWidth_ = source->topLineWidth_;
  rightLine_ = source->rightLine_;
  rightLineWidth_ = source->rightLineWidth_;
  bottomLine_ = source->bottomLine_;
  bottomLineWidth_ = source->bottomLineWidth_;
  Diagonal = source->Diagonal;
  textColor_ = source->textColor_;
  bkColor_ = source->bkColor_;
  HorzAlign = source->HorzAlign;
  VertAlign = source->VertAlign;
  logFont_ = source->logFont_;
  CellRect = ReportRect();
  TextRect = ReportRect();

  TReportCell *master = source->ownerCell_;
  if (!master || master == this) return;
  if (!join) {
    master->AddSlaveCell(this);
    return;
  }
  if (ownerCell_ && ownerCell_ != master) ownerCell_->slaveCells_.removeAll(this);
  if (master->slaveCells_.contains(this)) return;
  // With slaves A and S, a copy of S gives A, copy, S; a source missing from the list puts the
  // copy at the end.
  const qsizetype at = master->slaveCells_.indexOf(const_cast<TReportCell *>(source));
  master->slaveCells_.insert(at < 0 ? master->slaveCells_.size() : at, this);
  ownerCell_ = master;
}

// Unlike CopyCell it takes cellDispFormt_, leaves MinCellHeight as it is and joins no block.
void TReportCell::CopyLooksOf(const TReportCell &source) {
  CellLeftMargin = source.CellLeftMargin;
  CellIndex = source.CellIndex;
  cellLeft_ = source.cellLeft_;
  cellWidth_ = source.cellWidth_;
  RequiredCellHeight = source.RequiredCellHeight;
  leftLine_ = source.leftLine_;
  leftLineWidth_ = source.leftLineWidth_;
  topLine_ = source.topLine_;
  topLineWidth_ = source.topLineWidth_;
  rightLine_ = source.rightLine_;
  rightLineWidth_ = source.rightLineWidth_;
  bottomLine_ = source.bottomLine_;
  bottomLineWidth_ = source.bottomLineWidth_;
  Diagonal = source.Diagonal;
  textColor_ = source.textColor_;
  bkColor_ = source.bkColor_;
  HorzAlign = source.HorzAlign;
  VertAlign = source.VertAlign;
  cellDispFormt_ = source.cellDispFormt_;
  logFont_ = source.logFont_;
  CellRect = ReportRect();
  TextRect = ReportRect();
}

// Finds RequiredCellHeight in one of these ways: the base height when the margins leave no width,
// measureAsSlave for a slave, else the height of the text wrapped between the margins.
void TReportCell::CalcMinCellHeight() {
  const qint64 base = baseHeight(*this);
  if (qint64(cellWidth_) <= 2 * qint64(CellLeftMargin)) {
    RequiredCellHeight = clampInt(base);
    return;
  }
  if (ownerCell_) {
    measureAsSlave();
    return;
  }
  // An empty cell is measured with one character, so that it keeps the height of one line in its
  // font.
  const QString text = cellText_.isEmpty() ? QStringLiteral("汉") : cellText_;
  const int width = clampInt(qint64(cellWidth_) - 2 * qint64(CellLeftMargin));
  const auto &measurer = qz::report::cellTextMeasurer();
  qint64 height = measurer.TextHeight(text, logFont_, width, HorzAlign);
  // The text routine lays out no line after a final line break.
  if (text.endsWith(QLatin1String("\r\n")))
    height += measurer.TextHeight(QStringLiteral("A"), logFont_, width, HorzAlign);
  if (height <= 0) height = 16;
  // A text 16 high with border widths of 1 needs 16 + 2 + 1 + 1 = 20.
  const qint64 needed = height + 2 + topLineWidth_ + bottomLineWidth_;
  if (slaveCells_.isEmpty()) {
    RequiredCellHeight = clampInt(needed);
    return;
  }
  // A master asks only the base height of its own line and keeps the height of the full text
  // apart; the slaves' lines supply the rest. Its line is recalculated before the slaves are
  // measured, because measureAsSlave reads the master's current height.
  MergedTextHeight = clampInt(needed);
  RequiredCellHeight = clampInt(base);
  if (ownerLine_) ownerLine_->CalcLineHeight();
  // Measuring a slave first resets every slave of the block, so of the slaves measured in
  // turn only the last full measuring leaves its mark: only that one runs.
  qsizetype last = -1;
  for (qsizetype i = 0; i < slaveCells_.size(); ++i) {
    const TReportCell *slave = slaveCells_[i];
    if (qint64(slave->cellWidth_) > 2 * qint64(slave->CellLeftMargin)) last = i;
  }
  const QList<TReportCell *> slaves = slaveCells_;
  for (qsizetype i = 0; i < slaves.size(); ++i) {
    if (i == last)
      slaves[i]->measureAsSlave();
    else
      slaves[i]->RequiredCellHeight = clampInt(baseHeight(*slaves[i]));
  }
}

// Lets the lowest slave of the block make up what the merged text still lacks. With a master line
// of 20, two slave lines of 20 and a text of 75, 60 are covered, so the lowest slave asks for 20 +
// 15 = 35.
void TReportCell::measureAsSlave() {
  RequiredCellHeight = clampInt(baseHeight(*this));
  TReportCell *master = ownerCell_;
  if (!master) return;
  qint64 sum = 0;
  const TReportCell *lowest = nullptr;
  qint64 lowestTop = 0;
  for (TReportCell *slave : std::as_const(master->slaveCells_)) {
    // Heights from an earlier run are reset before adding up; otherwise a block stretched once
    // would keep its stretch after the text got shorter.
    slave->RequiredCellHeight = clampInt(baseHeight(*slave));
    TReportLine *line = slave->ownerLine_;
    if (!line) continue;
    line->CalcLineHeight();
    sum += line->GetLineHeight();
    if (!lowest || line->LineTop() > lowestTop) {
      lowest = slave;
      lowestTop = line->LineTop();
    }
  }
  if (lowest != this) return;
  const qint64 covered = qint64(master->GetCellHeight()) + sum;
  if (covered < master->MergedTextHeight)
    RequiredCellHeight = clampInt(qint64(GetCellHeight()) + master->MergedTextHeight - covered);
}

// Derives both rectangles from the present line top, heights and margin, so measuring and line
// layout have to come first. A master's area is the height of its own line plus that of each
// slave's line.
void TReportCell::CalcCellRect() {
  const qint64 top = GetCellTop();
  const qint64 margin = CellLeftMargin;
  const qint64 left = cellLeft_;
  const qint64 right = left + cellWidth_;
  qint64 height = GetCellHeight();
  qint64 textHeight = RequiredCellHeight;
  qint64 textRight = right - margin - 1;
  if (!slaveCells_.isEmpty()) {
    for (const TReportCell *slave : std::as_const(slaveCells_)) height += slave->GetCellHeight();
    textHeight = MergedTextHeight;
    textRight = right - margin;  // a master's text reaches one pixel further
  }
  CellRect = {clampInt(left), clampInt(top), clampInt(right), clampInt(top + height)};
  qint64 shift = 0;
  // 1 centres the text and 2 puts it at the bottom: in an area 40 high with a text of 25 the shift
  // is trunc(7.5 + 0.5) = 8 or 15. A text higher than the area gives a negative shift and starts
  // above it.
  if (VertAlign == 1) shift = halfRounded(height - textHeight);
  if (VertAlign == 2) shift = height - textHeight;
  TextRect = {clampInt(left + margin + 1), clampInt(top + topLineWidth_ + 1 + shift),
              clampInt(textRight), clampInt(top + textHeight - 1 - bottomLineWidth_ + shift)};
}

namespace {

// A stroke of the cell painter: solid, `width` page pixels wide (at least one), from one end
// point to the other, both included.
void stroke(QPainter &painter, const QColor &color, qint32 width, QPoint from, QPoint to) {
  QPen pen(color, qBound(1, width, 100), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  painter.setPen(pen);
  painter.drawLine(from, to);
}

int middle(qint32 a, qint32 b) { return clampInt(halfRounded(qint64(a) + b)); }

}  // namespace

// Draws background, borders, diagonals and text in that order, so that the fill covers none of the
// others. When preview is false, borders that are off can show as grey guides.
void TReportCell::PaintCell(QPainter &painter, bool preview) const {
  if (ownerCell_) return;  // its master paints the merged area
  painter.save();
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const ReportRect &r = CellRect;
  if (bkColor_ != qz::report::White) {
    const qint64 width = qint64(r.Right) + 1 - r.Left;
    const qint64 height = qint64(r.Bottom) - (qint64(r.Top) + 1);
    if (width > 0 && height > 0)
      painter.fillRect(QRect(r.Left, r.Top + 1, clampInt(width), clampInt(height)),
                       qz::report::cellColor(bkColor_));
  }

  const QColor black(0, 0, 0);
  const QColor guide(192, 192, 192);
  // An inner cell draws no left guide and a lower line no top guide, since the neighbour's right
  // or bottom edge already lies there.
  const bool firstInLine =
      !ownerLine_ || ownerLine_->Cells.empty() || ownerLine_->Cells.front().get() == this;
  const bool firstLine = !ownerLine_ || ownerLine_->LineIndex == 0;
  auto edge = [&](bool on, qint32 width, bool guideAllowed, QPoint from, QPoint to) {
    if (on)
      stroke(painter, black, width, from, to);
    else if (!preview && guideAllowed)
      stroke(painter, guide, 1, from, to);
  };
  const QPoint topLeft(r.Left, r.Top), topRight(r.Right, r.Top);
  const QPoint bottomLeft(r.Left, r.Bottom), bottomRight(r.Right, r.Bottom);
  edge(leftLine_, leftLineWidth_, firstInLine, topLeft, bottomLeft);
  edge(topLine_, topLineWidth_, firstLine, topLeft, topRight);
  edge(rightLine_, rightLineWidth_, true, topRight, bottomRight);
  edge(bottomLine_, bottomLineWidth_, true, bottomLeft, bottomRight);

  using namespace qz::report;
  struct DiagonalLine {
    quint32 bit;
    QPoint from, to;
  };
  const int l = r.Left + 1, t = r.Top + 1, rr = r.Right - 1, b = r.Bottom - 1;
  const DiagonalLine diagonals[] = {
      {DiagonalLeftToBottomRight, {l, t}, {rr, b}},
      {DiagonalLeftToMiddleRight, {l, t}, {rr, middle(r.Top, r.Bottom)}},
      {DiagonalLeftToMiddleBottom, {l, t}, {middle(r.Left, r.Right), b}},
      {DiagonalRightToBottomLeft, {rr, t}, {l, b}},
      {DiagonalRightToMiddleLeft, {rr, t}, {l, middle(r.Top, r.Bottom)}},
      {DiagonalRightToMiddleBottom, {rr, t}, {middle(r.Left, r.Right), b}},
  };
  for (const DiagonalLine &d : diagonals)
    if (Diagonal & d.bit) stroke(painter, black, 1, d.from, d.to);

  if (!cellText_.isEmpty()) {
    // The text is broken into lines at the width it was measured at (the cell less twice its
    // margin), not at the text rectangle's, which is narrower: a text that just fits would
    // wrap, and the line it lost would lie below the height measured.
    ReportRect box = TextRect;
    box.Right = clampInt(qint64(box.Left) + qint64(cellWidth_) - 2 * qint64(CellLeftMargin));
    drawCellText(painter, box, cellText_, logFont_, HorzAlign, cellColor(textColor_));
  }
  painter.restore();
}

TReportLine::~TReportLine() = default;

TReportCell *TReportLine::Cell(int index) const {
  return index >= 0 && index < CellCount() ? Cells[size_t(index)].get() : nullptr;
}

// The line takes ownership. The pointer returned stays valid when Cells grows, as only the
// unique_ptrs move. The cell passed must not be null.
TReportCell *TReportLine::AppendCell(std::unique_ptr<TReportCell> cell) {
  cell->SetOwnerLine(this);
  Cells.push_back(std::move(cell));
  return Cells.back().get();
}

int TReportLine::IndexOfCell(const TReportCell *cell) const {
  for (int i = 0; i < CellCount(); ++i)
    if (Cells[size_t(i)].get() == cell) return i;
  return -1;
}

void TReportLine::CreateLine(qint32 left, int count, qint32 totalWidth) {
  if (count <= 0) return;
  // Rounded to the nearest pixel, so the cells together may miss the total: 200 over 3 gives 67
  // each, 201 in all.
  const qint64 width = qint64(std::trunc(double(totalWidth) / count + 0.5));
  for (int d = 0; d < count; ++d) {
    TReportCell *cell = AppendCell(std::make_unique<TReportCell>());
    cell->CellIndex = d;
    cell->SetCellLeft(clampInt(left + width * d));
    cell->SetCellWidth(clampInt(width));
  }
}

// The heights are reset even without a source. Copies are appended to the cells already here, and
// join decides how copies of slaves enter their master's block.
void TReportLine::CopyLine(const TReportLine *source, bool join) {
  DragHeight = 0;
  NeededLineHeight = 20;
  if (!source || source == this) return;
  OwnerControl = source->OwnerControl;
  for (const auto &from : source->Cells) {
    TReportCell *cell = AppendCell(std::make_unique<TReportCell>());
    cell->CopyCell(from.get(), join);
  }
}

// Besides finding the height this renumbers the cells and sets them edge to edge: a left margin of
// 40 and widths of 100 and 50 put the third cell at 190. Cells are not remeasured, so their
// required heights must be current.
void TReportLine::CalcLineHeight() {
  qint32 needed = 0;
  for (int i = 0; i < CellCount(); ++i) {
    TReportCell *cell = Cells[size_t(i)].get();
    needed = qMax(needed, cell->NeededHeight());
    cell->CellIndex = i;
  }
  NeededLineHeight = needed;
  if (Cells.empty()) return;
  if (OwnerControl) Cells.front()->SetCellLeft(OwnerControl->LeftMarginPixels());
  for (size_t i = 1; i < Cells.size(); ++i) {
    const TReportCell *previous = Cells[i - 1].get();
    Cells[i]->SetCellLeft(clampInt(qint64(previous->CellLeft()) + previous->CellWidth()));
  }
}

void TReportLine::SetLineTop(qint32 top) {
  if (top == lineTop_) return;
  lineTop_ = top;
  // Only this line's cells are renewed: the area of a master further up depends on the heights of
  // its slaves' lines, not on their tops.
  for (const auto &cell : Cells) cell->CalcCellRect();
}

// Renews the rectangles of each cell, then spans the line from the first left edge to the last
// right one; an empty line has width 0. Call it after CalcLineHeight, which supplies the height
// and the left edges.
ReportRect TReportLine::GetLineRect() {
  for (int i = 0; i < CellCount(); ++i) {
    Cells[size_t(i)]->CellIndex = i;
    Cells[size_t(i)]->CalcCellRect();
  }
  const qint64 bottom = qint64(lineTop_) + GetLineHeight();
  if (Cells.empty()) {
    LineRect = {0, lineTop_, 0, clampInt(bottom)};
  } else {
    const TReportCell *last = Cells.back().get();
    LineRect = {Cells.front()->CellLeft(), lineTop_,
                clampInt(qint64(last->CellLeft()) + last->CellWidth()), clampInt(bottom)};
  }
  return LineRect;
}

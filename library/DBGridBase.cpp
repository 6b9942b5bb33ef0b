/*
 * Shows a dataset as a table with an indicator column, optional empty rows and footer rows. Two
 * listeners share one data source: the model supplies the cells, while the link drives the
 * columns, the footers and the current-row mark. Columns are matched to fields by pointer and
 * header sections stay in field order, so dragging a header becomes a change of field index.
 * Footer sums come from a single pass over the rows, queued so that a burst of changes costs one
 * scan. Two flags, settingHeader_ and following_, stop the grid's own changes to header and
 * current cell from coming back as user actions.
 */
#include "library/DBGridBase.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMetaObject>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "library/GridFooterSum.h"
#include "platform/core/Logging.h"
#include "platform/core/Rounding.h"
#include "platform/db/FieldText.h"

namespace {

// Gives a horizontal flag alone; WriteCellText masks out the horizontal part and centres
// vertically by itself. Anything other than right or centre counts as left.
Qt::Alignment toQt(TAlignment a) {
  switch (a) {
    case taRightJustify:
      return Qt::AlignRight;
    case taCenter:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

// The grey of disabled text, as the digit boxes rule their lines.
const QColor kGrayText(128, 128, 128);
const QColor kBoxGreen(0, 128, 0);
// Serves twice in drawDigitBoxes: for the line at the decimal point and for the digits of a
// negative value.
const QColor kBoxRed(255, 0, 0);

}  // namespace

// The footer rows under the columns.
class DBGridBase::Footer : public QWidget {
 public:
  explicit Footer(DBGridBase *grid) : QWidget(grid), grid_(grid) {}

 protected:
  // The widget keeps no content of its own, so after a change of widths, scrolling or sums an
  // update() is enough to bring it up to date.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    grid_->paintFooter(&painter);
  }

 private:
  DBGridBase *grid_;
};

// --- the link to the data source ---------------------------------------------------------------

class DBGridBase::Link : public TDataLink {
 public:
  explicit Link(DBGridBase *grid) : grid_(grid) {}

 protected:
  // The columns are dropped and made anew here, since opening or closing may change the set of
  // fields. A closed dataset passes -1, which clears the indicator mark and leaves the view's
  // current cell alone.
  void ActiveChanged() override {
    grid_->rebuildColumns();
    grid_->queueFooterRecalc();
    if (TDataSet *ds = DataSet()) grid_->followDataSet(ds->Active() ? ds->CurrentRow() : -1);
  }
  void DataSetChanged() override {
    grid_->syncColumns();
    // Rows came or went (a delete, a reload): the sums follow. A post is heard as the end of
    // editing below.
    TDataSet *ds = DataSet();
    // Compares with the row count noted by the last recalcFooters, so a change that leaves the
    // count alone starts no scan. While editing it waits, because EditingChanged queues the
    // recalculation when the edit ends.
    if (ds && !Editing() && ds->FetchedRowCount() != grid_->rowsAtRecalc_)
      grid_->queueFooterRecalc();
    grid_->viewport()->update();
  }
  // A footer of type fvtFieldValue shows the current record's field, so a move needs a repaint,
  // but no new sums.
  void DataSetScrolled() override { grid_->footer_->update(); }
  void LayoutChanged() override { grid_->syncColumns(); }
  void RecordChanged(TField *) override {}
  void EditingChanged() override {
    // Acts on leaving the edit state only; the values typed so far are not summed while the edit
    // is still open.
    if (!Editing()) grid_->queueFooterRecalc();
  }

 private:
  DBGridBase *grid_;
};

// --- cell painting -----------------------------------------------------------------------------

class DBGridBase::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(DBGridBase *grid) : QStyledItemDelegate(grid), grid_(grid) {}
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    grid_->paintCell(painter, option, index);
  }

 private:
  DBGridBase *grid_;
};

// The indicator column: the current row marked with a small triangle.
namespace {
// currentRow is written by followDataSet; its starting value -1 matches no section, so no triangle
// is drawn until a row is known.
class IndicatorHeader : public QHeaderView {
 public:
  explicit IndicatorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}
  int currentRow = -1;
  QColor color;

 protected:
  void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
    painter->fillRect(rect, color);
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    if (logicalIndex == currentRow) {
      const int cy = rect.center().y();
      const int x = rect.left() + 3;
      const QPoint tri[3] = {QPoint(x, cy - 4), QPoint(x, cy + 4), QPoint(x + 4, cy)};
      painter->setBrush(Qt::black);
      painter->setPen(Qt::NoPen);
      painter->drawPolygon(tri, 3);
    }
  }
  QSize sectionSizeFromContents(int) const override { return QSize(12, 18); }
};
}  // namespace

// --- columns -----------------------------------------------------------------------------------

void TGridColumn::SetWidth(int width) {
  // A negative width becomes 0, which showColumn treats as hidden. ColWidthsChanged has to be
  // called here, because sectionResized ignores the resize that showColumn makes.
  width = std::max(0, width);
  if (width_ == width) return;
  width_ = width;
  grid_->showColumn(this);
  grid_->ColWidthsChanged();
  grid_->footer_->update();
}

// width_ is left as it is, so showing the column again brings back its former width. syncColumns
// respects this choice until the field's own Visible changes.
void TGridColumn::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  grid_->showColumn(this);
  grid_->footer_->update();
}

// Switching off recalculates too: recalcFooters clears the old texts before it finds the list
// inactive and skips the scan.
void TSumList::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  RecalcAll();
}

void TSumList::RecalcAll() { grid_->recalcFooters(); }

// --- the grid ----------------------------------------------------------------------------------

DBGridBase::DBGridBase(QWidget *parent)
    : QTableView(parent),
      model_(new TDataSetModel(this)),
      link_(std::make_unique<Link>(this)),
      footer_(new Footer(this)) {
  setModel(model_);
  setItemDelegate(new Delegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  auto *indicator = new IndicatorHeader(this);
  setVerticalHeader(indicator);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setFixedWidth(12);
  horizontalHeader()->setSectionsMovable(true);
  // Lets a column be dragged down to a single pixel; width 0 is handled by hiding the section
  // instead.
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  // Row height follows the font. The same value, read back through rowHeight(), sizes the footer
  // rows and the painted empty rows.
  const int h = fontMetrics().height() + 4;
  verticalHeader()->setDefaultSectionSize(h);
  verticalHeader()->setMinimumSectionSize(h);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DBGridBase::sectionResized);
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &DBGridBase::sectionMoved);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    syncColumns();
    fillScreen();
    // The reset is announced while the model still syncs and asks for no rows; the view asks
    // only when the last row's first column shows, which a hidden first column never does.
    QMetaObject::invokeMethod(this, &DBGridBase::fillScreen, Qt::QueuedConnection);
    if (TDataSet *ds = DataSet()) followDataSet(ds->CurrentRow());
  });
  connect(model_, &TDataSetModel::currentRowChanged, this, &DBGridBase::followDataSet);
  // The footer lies outside the viewport, so Qt does not scroll it along with the cells; it has to
  // be redrawn at the new offset.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, [this] { footer_->update(); });
  applyColor();
  // Comes after the headers are installed, as it sets their visibility and resize mode. Without
  // dgRowSelect in this set, it also replaces the SelectRows behaviour chosen above with
  // SelectItems.
  SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
             dgConfirmDelete | dgCancelOnExit);
}

// The given set replaces the former one as a whole; an option left out is switched off.
void DBGridBase::SetOptions(TGridOptions options) {
  options_ = options;
  horizontalHeader()->setVisible(options & dgTitles);
  verticalHeader()->setVisible(options & dgIndicator);
  horizontalHeader()->setSectionResizeMode(options & dgColumnResize ? QHeaderView::Interactive
                                                                    : QHeaderView::Fixed);
  // The view has one switch for its grid, so either of the two line options turns on both
  // directions.
  setShowGrid(options & (dgColLines | dgRowLines));
  setTabKeyNavigation(options & dgTabs);
  // The current row is always marked; selected as a whole row with dgRowSelect.
  setSelectionBehavior(options & dgRowSelect ? QAbstractItemView::SelectRows
                                             : QAbstractItemView::SelectItems);
  updateGeometries();
  viewport()->update();
}

// Both listeners let go of the source while the grid's members still exist, since the link's
// callbacks reach into the columns, the model and the footer.
DBGridBase::~DBGridBase() {
  link_->SetDataSource(nullptr);
  model_->setDataSource(nullptr);
}

TDataSource *DBGridBase::DataSource() const { return link_->DataSource(); }

void DBGridBase::SetDataSource(TDataSource *source) {
  if (source == DataSource()) return;
  // The model hears of a change first, then the grid's columns follow it.
  link_->SetDataSource(nullptr);
  // The link is detached before this and attached again after it, so its callbacks do not run
  // while the model still serves the old source.
  model_->setDataSource(source);
  link_->SetDataSource(source);
  // Needed for a null source as well: syncColumns then finds no dataset and leaves the column list
  // empty.
  rebuildColumns();
  queueFooterRecalc();
}

TDataSet *DBGridBase::DataSet() const { return link_->DataSet(); }

TGridColumn *DBGridBase::Columns(int index) const {
  return index >= 0 && index < int(columns_.size()) ? columns_[size_t(index)].get() : nullptr;
}

TGridColumn *DBGridBase::ColumnOfField(const TField *field) const {
  for (const auto &c : columns_)
    if (c->field_ == field) return c.get();
  return nullptr;
}

// A section number is a model column. Normally the column at the field's index is the right one;
// the pointer check catches the moment when fields have been reordered but columns_ has not been
// synced, and then the list is searched.
TGridColumn *DBGridBase::columnAtSection(int section) const {
  TField *f = model_->fieldAt(section);
  if (!f) return nullptr;
  TGridColumn *c = Columns(f->Index());
  return c && c->field_ == f ? c : ColumnOfField(f);
}

// The result points into the list held through fieldsData_, so it is usable only while that list
// stays unchanged. The first entry with the name wins, and an empty name finds nothing.
const TFieldsData *DBGridBase::fieldsDataOf(const QString &fieldName) const {
  if (!fieldsData_ || fieldName.isEmpty()) return nullptr;
  for (const TFieldsData &e : *fieldsData_)
    if (e.FieldName == fieldName) return &e;
  return nullptr;
}

void DBGridBase::SetColor(TColor color) {
  color_ = color;
  applyColor();
}

void DBGridBase::applyColor() {
  QPalette p = palette();
  p.setColor(QPalette::Base, toQColor(color_));
  setPalette(p);
  // The cast gives access to the header's own color member, which its paintSection uses for the
  // filled rows; the palette below covers the area without rows.
  if (auto *indicator = dynamic_cast<IndicatorHeader *>(verticalHeader())) {
    indicator->color = toQColor(FixedColor);
    // Below the last row too: the indicator column runs down the empty rows.
    QPalette hp = indicator->palette();
    hp.setColor(QPalette::Window, toQColor(FixedColor));
    hp.setColor(QPalette::Base, toQColor(FixedColor));
    hp.setColor(QPalette::Button, toQColor(FixedColor));
    indicator->setPalette(hp);
    indicator->viewport()->setAutoFillBackground(true);
  }
  viewport()->update();
  footer_->update();
}

void DBGridBase::SetFooterRowCount(int rows) {
  rows = std::max(0, rows);
  if (rows == footerRowCount_) return;
  const bool wasZero = footerRowCount_ == 0;
  footerRowCount_ = rows;
  updateGeometries();
  // With no footer rows recalcFooters skips the scan, so the first row to appear needs one. Going
  // from one row to two only changes the geometry, as the sums are already there.
  if (wasZero) queueFooterRecalc();
}

void DBGridBase::SetShowEmptyRows(bool show) {
  showEmptyRows_ = show;
  viewport()->update();
}

// Asks the style for the colour the table view uses itself, so the lines of empty rows and footers
// match those between the data rows.
QColor DBGridBase::gridLineColor() const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  return QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
}

int DBGridBase::rowHeight() const { return verticalHeader()->defaultSectionSize(); }

// Columns from the fields: one per field in field order, its width from the field's display
// width and shown when the field is visible.
void DBGridBase::rebuildColumns() {
  // Clearing first discards widths and visibility set on the columns; syncColumns alone would
  // carry them over. Pointers to the former TGridColumn objects are invalid from here on.
  columns_.clear();
  syncColumns();
  ColumnsRebuilt();
}

// Builds the list in the fields' present order, reusing the column of each field that is still
// there, so its width, visibility and footer settings survive a reordering. Columns whose field
// has gone are destroyed with the old list.
void DBGridBase::syncColumns() {
  TDataSet *ds = DataSet();
  std::vector<std::unique_ptr<TGridColumn>> next;
  const int n = ds && ds->Active() ? model_->columnCount() : 0;
  for (int i = 0; i < n; ++i) {
    TField *f = model_->fieldAt(i);
    std::unique_ptr<TGridColumn> column;
    // Columns already taken over leave null pointers behind in columns_, hence the test of c
    // before it is used.
    for (auto &c : columns_)
      if (c && c->field_ == f) column = std::move(c);
    if (!column) {
      column.reset(new TGridColumn(this, f));
      // Values chosen to differ from the field's, so that both comparisons below take effect for a
      // new column.
      column->appliedDisplayWidth_ = -1;
      column->appliedFieldVisible_ = !f->Visible();
    }
    // The field's own settings win when they changed since the column took them.
    if (column->appliedDisplayWidth_ != f->DisplayWidth()) {
      // Remembers the field's setting, not the column's. If a column of display width 10 is
      // dragged to 200 pixels, later syncs leave the 200 alone; once the field's display width
      // becomes 12, the pixel width is computed afresh.
      column->appliedDisplayWidth_ = f->DisplayWidth();
      column->width_ = TDataSetModel::pixelsForCharacters(f->DisplayWidth());
    }
    if (column->appliedFieldVisible_ != f->Visible()) {
      column->appliedFieldVisible_ = f->Visible();
      column->visible_ = f->Visible();
    }
    next.push_back(std::move(column));
  }
  columns_ = std::move(next);
  for (auto &c : columns_) showColumn(c.get());
  footer_->update();
}

void DBGridBase::showColumn(TGridColumn *column) {
  if (!column || !column->field_) return;
  const int section = column->field_->Index();
  if (section < 0 || section >= model_->columnCount()) return;
  QHeaderView *header = horizontalHeader();
  // The move and resize below emit the same signals as a user's drag; with the flag set,
  // sectionMoved and sectionResized return at once.
  settingHeader_ = true;
  // Sections stay in field order: the fields' order is the columns' order.
  if (header->visualIndex(section) != section)
    header->moveSection(header->visualIndex(section), section);
  // The width is kept in the column even while the section is hidden, so width 0 and invisible
  // look alike on screen but remain separate settings.
  const bool shown = column->visible_ && column->width_ > 0;
  header->setSectionHidden(section, !shown);
  if (shown && header->sectionSize(section) != column->width_)
    header->resizeSection(section, column->width_);
  settingHeader_ = false;
}

void DBGridBase::sectionResized(int section, int, int newSize) {
  if (settingHeader_) return;
  TGridColumn *column = columnAtSection(section);
  if (!column || horizontalHeader()->isSectionHidden(section)) return;
  // Stored directly, since the header already has this size; SetWidth would push it back to the
  // header.
  column->width_ = newSize;
  ColWidthsChanged();
  footer_->update();
  viewport()->update();
}

void DBGridBase::sectionMoved(int section, int oldVisual, int newVisual) {
  if (settingHeader_) return;
  // The header keeps its sections in field order: the move becomes the field's move.
  settingHeader_ = true;
  // Undoes the drag in the header. If field 0 is dropped at place 2, the section returns to place
  // 0, then the field gets index 2 and syncColumns reorders the columns to match.
  horizontalHeader()->moveSection(newVisual, oldVisual);
  settingHeader_ = false;
  // The section number is logical and so is not affected by moving the section back.
  TField *f = model_->fieldAt(section);
  if (!f) return;
  f->SetIndex(newVisual);
  syncColumns();
  ColumnMoved(oldVisual, newVisual);
}

// The rows of a screen are there before it is painted (the view would ask for them only after
// a first paint).
void DBGridBase::fillScreen() {
  // The scroll value is taken as a number of rows. At value 0, with a viewport 300 pixels high and
  // rows of 20, this asks for 0 + 15 + 1 = 16 rows, the extra one for a row showing in part.
  const int wanted =
      verticalScrollBar()->value() + viewport()->height() / std::max(1, rowHeight()) + 1;
  while (model_->rowCount() < wanted && model_->canFetchMore({})) {
    const int before = model_->rowCount();
    model_->fetchMore({});
    // A fetch that adds nothing ends the loop, which would otherwise go on for as long as
    // canFetchMore answers true.
    if (model_->rowCount() == before) break;
  }
}

// --- current row -------------------------------------------------------------------------------

void DBGridBase::followDataSet(int row) {
  // The mark is set before the range check, so -1 clears it, and a row the model has not loaded
  // yet is marked as soon as it appears.
  if (auto *indicator = dynamic_cast<IndicatorHeader *>(verticalHeader())) {
    indicator->currentRow = row;
    indicator->viewport()->update();
  }
  if (row < 0 || row >= model_->rowCount()) return;
  // setCurrentIndex calls currentChanged before it returns; the flag keeps that call from sending
  // the row back to the dataset.
  following_ = true;
  // Stays in the column the user was in; only the row follows the dataset.
  const int column = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(model_->index(row, column));
  following_ = false;
  footer_->update();
}

void DBGridBase::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
  QTableView::currentChanged(current, previous);
  TDataSet *ds = DataSet();
  if (following_ || !ds || !ds->Active() || !current.isValid()) return;
  if (current.row() == ds->CurrentRow()) return;
  // An exception must not escape into Qt's event handling, so a refused move ends here and the
  // check below puts the view right.
  try {
    ds->SetCurrentRow(current.row());
  } catch (...) {
    // Refused (a handler stopped the move): the grid stays on the dataset's row.
  }
  // Looks at where the dataset really stands, which covers a refusal as well as a move that ended
  // on another row.
  if (ds->CurrentRow() != current.row()) followDataSet(ds->CurrentRow());
}

// --- focus -------------------------------------------------------------------------------------

void DBGridBase::focusInEvent(QFocusEvent *event) {
  if (FocusColorChange) {
    // Kept for focusOutEvent, which puts this colour back and so replaces any colour set while the
    // grid had the focus.
    savedColor_ = color_;
    SetColor(ColorOnFocus);
  }
  QTableView::focusInEvent(event);
}

void DBGridBase::focusOutEvent(QFocusEvent *event) {
  if (FocusColorChange) SetColor(savedColor_);
  QTableView::focusOutEvent(event);
}

// --- drawing -----------------------------------------------------------------------------------

void DBGridBase::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) {
  TGridColumn *column = columnAtSection(index.column());
  TDataSet *ds = DataSet();
  if (!column || !ds) return;
  TCanvas canvas(painter);
  canvas.Font = font();
  TGridDrawState state = 0;
  const bool selected = option.state & QStyle::State_Selected;
  if (selected) state |= gdSelected;
  if (index == currentIndex() && hasFocus()) state |= gdFocused;
  // Without focus the selected row takes the inactive highlight colours, so the user can see which
  // control has the keyboard.
  const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
  canvas.BrushColor = selected ? palette().color(group, QPalette::Highlight) : toQColor(color_);
  canvas.FontColor = selected ? palette().color(group, QPalette::HighlightedText)
                              : palette().color(QPalette::Text);
  // The field's text is read for the paint row, so cells of any row can be drawn without moving
  // the dataset's current row. The earlier value is put back afterwards, even when drawing throws.
  const int saved = ds->PaintRow();
  ds->SetPaintRow(index.row());
  try {
    DrawDataCell(canvas, option.rect, column->field_, index.row(), state);
  } catch (...) {
    // Painting goes on; a handler's failure must not leave the paint row set.
    qCWarning(qzUi) << objectName() << "painting a cell failed:" << qz::currentExceptionText();
  }
  ds->SetPaintRow(saved);
}

// Row and state are not used here: paintCell has already put the selection colours into the
// canvas.
void DBGridBase::DrawDataCell(TCanvas &canvas, const QRect &rect, TField *field, int,
                              TGridDrawState) {
  canvas.FillRect(rect);
  if (field) WriteCellText(canvas, rect, field->DisplayText(), field->Alignment());
}

void DBGridBase::WriteCellText(TCanvas &canvas, const QRect &rect, const QString &text,
                               Qt::Alignment alignment) {
  QPainter *p = canvas.Painter();
  if (!p || text.isEmpty()) return;
  const QFontMetrics metrics(canvas.Font);
  const int width = metrics.horizontalAdvance(text);
  // Two pixels are left free on each side. In a cell from 0 to 99 a text 30 wide starts at 2 when
  // left-aligned, at 99 - 1 - 30 = 68 when right-aligned and at 35 when centred.
  const int room = rect.width() - 4;
  int x = rect.left() + 2;
  const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
  if (h & Qt::AlignRight)
    x = rect.right() - 1 - width;
  else if (h & Qt::AlignHCenter)
    x = rect.left() + (rect.width() - width) / 2;
  // Drawing at a point places the baseline, not the top, hence the added ascent. With row height
  // 20, text height 14 and ascent 11 the baseline lies at 3 + 11 = 14.
  const int y = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
  p->setFont(canvas.Font);
  p->setPen(canvas.FontColor);
  // Clipped only when the text does not fit.
  const bool clip = width > room;
  if (clip) {
    p->save();
    // Intersecting keeps the clip already in force, such as the footer's, which protects the strip
    // under the indicator column.
    p->setClipRect(rect, Qt::IntersectClip);
  }
  // A text that is too wide starts at the left edge whatever its alignment, so its beginning stays
  // readable.
  p->drawText(QPoint(clip ? rect.left() + 2 : x, y), text);
  if (clip) p->restore();
}

// Answers in the grid's coordinates, hence the added viewport offset, and spans the viewport's
// full height. A hidden column gives an empty rectangle.
QRect DBGridBase::columnRect(const TGridColumn *column) const {
  if (!column || !column->field_) return {};
  const int section = column->field_->Index();
  if (horizontalHeader()->isSectionHidden(section)) return {};
  const int x = horizontalHeader()->sectionViewportPosition(section) + viewport()->x();
  return QRect(x, viewport()->y(), horizontalHeader()->sectionSize(section), viewport()->height());
}

int DBGridBase::footerHeight() const { return footerRowCount_ * rowHeight(); }

// Also in the grid's coordinates: with the footer at y = 300 and rows of 20, footer row 1 starts
// at 320. A row outside the footer gives an empty rectangle.
QRect DBGridBase::footerCellRect(const TGridColumn *column, int footerRow) const {
  const QRect c = columnRect(column);
  if (c.isNull() || footerRow < 0 || footerRow >= footerRowCount_) return {};
  return QRect(c.x(), footer_->y() + footerRow * rowHeight(), c.width(), rowHeight());
}

// Sums, averages and counts come from the text recalcFooters stored, so repainting never scans
// rows.
QString DBGridBase::footerText(const TGridColumn *column) const {
  if (!column) return {};
  switch (column->Footer.ValueType) {
    case fvtStaticText:
      return column->Footer.Value;
    case fvtSum:
    case fvtAvg:
    case fvtCount:
      return column->FooterValue;
    // Read live from the dataset's current record. An empty FieldName means the column's own
    // field, and an unknown one gives an empty text.
    case fvtFieldValue: {
      TDataSet *ds = DataSet();
      TField *f = ds ? ds->FindField(column->Footer.FieldName.isEmpty() ? column->FieldName()
                                                                        : column->Footer.FieldName)
                     : nullptr;
      return f ? f->DisplayText() : QString();
    }
    default:
      return {};
  }
}

void DBGridBase::paintFooter(QPainter *painter) {
  const QRect all = footer_->rect();
  painter->fillRect(all, toQColor(color_));
  const int left = viewport()->x();
  const QColor line = gridLineColor();
  if (left > 0) painter->fillRect(QRect(0, 0, left, all.height()), toQColor(FixedColor));
  // Keeps a column that is partly scrolled out to the left from painting over the indicator strip.
  painter->setClipRect(QRect(left, 0, viewport()->width(), all.height()));
  for (int r = 0; r < footerRowCount_; ++r) {
    const int y = r * rowHeight();
    for (auto &c : columns_) {
      const int section = c->field_->Index();
      if (horizontalHeader()->isSectionHidden(section)) continue;
      // One pixel less in width and height leaves room for the lines drawn to the right of and
      // below the cell.
      const QRect rect(horizontalHeader()->sectionViewportPosition(section) + left, y,
                       horizontalHeader()->sectionSize(section) - 1, rowHeight() - 1);
      if (rect.right() < left || rect.left() > left + viewport()->width()) continue;
      TCanvas canvas(painter);
      canvas.Font = font();
      canvas.BrushColor = toQColor(FooterColor);
      canvas.FontColor = palette().color(QPalette::Text);
      // Caught per cell, so one failing footer is logged and the others are still drawn.
      try {
        DrawFooterCell(canvas, rect, c.get(), r, footerText(c.get()));
      } catch (...) {
        qCWarning(qzUi) << objectName()
                        << "painting a footer failed:" << qz::currentExceptionText();
      }
      painter->setPen(line);
      painter->drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
      painter->drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
    }
  }
  // The clip is lifted so that the top line also crosses the strip under the indicator column.
  painter->setClipping(false);
  painter->setPen(line);
  painter->drawLine(0, 0, all.width(), 0);
}

// The footer row number is ignored here and footerText takes none, so with two footer rows a
// column shows the same text in both.
void DBGridBase::DrawFooterCell(TCanvas &canvas, const QRect &rect, TGridColumn *column, int,
                                const QString &text) {
  canvas.FillRect(rect);
  WriteCellText(canvas, rect, text, toQt(column->Footer.Alignment));
}

void DBGridBase::DrawEmptyCell(TCanvas &canvas, const QRect &rect, TGridColumn *) {
  canvas.FillRect(rect);
}

void DBGridBase::paintEvent(QPaintEvent *event) {
  QTableView::paintEvent(event);
  if (!showEmptyRows_) return;
  // Opened only after the base class has finished, since the viewport can have just one active
  // painter at a time.
  QPainter painter(viewport());
  paintEmptyRows(&painter);
}

void DBGridBase::paintEmptyRows(QPainter *painter) {
  const int rows = model_->rowCount();
  // EmptyRowsKept counts the data rows as well: if it were 10, three data rows would be followed
  // by seven empty ones, and ten or more by none.
  if (rows >= EmptyRowsKept || columns_.empty()) return;
  const int h = rowHeight();
  int y = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight() : 0;
  // With the scroll bar at its start a negative position cannot come from scrolling: the header
  // has no place for the last row, so there is no point to start from.
  if (rows > 0 && rowViewportPosition(rows - 1) < 0 && verticalScrollBar()->value() == 0) return;
  const QColor line = gridLineColor();
  for (int k = rows; k < EmptyRowsKept && y < viewport()->height(); ++k, y += h) {
    for (auto &c : columns_) {
      const int section = c->field_->Index();
      if (horizontalHeader()->isSectionHidden(section)) continue;
      const int x = horizontalHeader()->sectionViewportPosition(section);
      const int w = horizontalHeader()->sectionSize(section);
      if (x + w < 0 || x > viewport()->width()) continue;
      const QRect rect(x, y, w - 1, h - 1);
      TCanvas canvas(painter);
      canvas.Font = font();
      canvas.BrushColor = toQColor(color_);
      canvas.FontColor = palette().color(QPalette::Text);
      try {
        DrawEmptyCell(canvas, rect, c.get());
      } catch (...) {
        qCWarning(qzUi) << objectName()
                        << "painting an empty row failed:" << qz::currentExceptionText();
      }
      if (showGrid()) {
        painter->setPen(line);
        painter->drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
        painter->drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
      }
    }
  }
}

// --- geometry ----------------------------------------------------------------------------------

void DBGridBase::updateGeometries() {
  QTableView::updateGeometries();
  const QMargins m = viewportMargins();
  // Runs after the base class has laid out the headers and changes the bottom margin only. The
  // comparison avoids setting margins again, and with it another round of layout, when nothing has
  // changed.
  if (m.bottom() != footerHeight())
    setViewportMargins(m.left(), m.top(), m.right(), footerHeight());
  placeFooter();
}

void DBGridBase::resizeEvent(QResizeEvent *event) {
  QTableView::resizeEvent(event);
  placeFooter();
  // A taller viewport may show more rows than have been fetched.
  fillScreen();
}

void DBGridBase::placeFooter() {
  const QRect vp = viewport()->geometry();
  footer_->setVisible(footerRowCount_ > 0);
  // Covers the width from the frame to the viewport's right edge, indicator strip included. With a
  // frame of 1 and a viewport from x = 13 to 212, the footer starts at 1 and is 212 wide.
  footer_->setGeometry(frameWidth(), vp.bottom() + 1, vp.right() + 1 - frameWidth(),
                       footerHeight());
  footer_->update();
}

void DBGridBase::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // Vertical scrolling leaves the footer as it is; only a sideways move shifts its cells.
  if (dx) footer_->update();
}

// --- the sum list ------------------------------------------------------------------------------

void DBGridBase::queueFooterRecalc() {
  // The two flags differ: recalcQueued_ says a call is waiting, footersDirty_ that it is still
  // needed. If RecalcAll runs in between, the waiting call finds nothing left to do.
  footersDirty_ = true;
  if (recalcQueued_) return;
  recalcQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the scan, so a change reported during it can queue another one.
        recalcQueued_ = false;
        if (footersDirty_) recalcFooters();
      },
      Qt::QueuedConnection);
}

// Works in three steps: collect the footers that need a scan, read all their fields in one pass,
// then format the results into FooterValue.
void DBGridBase::recalcFooters() {
  footersDirty_ = false;
  TDataSet *ds = DataSet();
  struct Job {
    TGridColumn *column;
    // Index into fields and sums, or -1 when the footer names a field the dataset does not have.
    int slot;
    qz::FooterSum sum;
  };
  std::vector<Job> jobs;
  QList<int> fields;
  for (auto &c : columns_) {
    const TFooterValueType type = c->Footer.ValueType;
    if (type != fvtSum && type != fvtAvg && type != fvtCount) continue;
    // Cleared before the conditions are tested, so no old sum stays visible once the list is
    // inactive, the dataset closed or the footer gone.
    c->FooterValue.clear();
    if (!SumList.Active() || !ds || !ds->Active() || footerRowCount_ == 0) continue;
    TField *f = c->Footer.FieldName.isEmpty() ? c->field_ : ds->FindField(c->Footer.FieldName);
    int slot = -1;
    if (f) {
      // Footers on the same field share a slot. A sum and an average on field 4 and a count on
      // field 7 give fields {4, 7} and slots 0, 0 and 1.
      slot = int(fields.indexOf(f->Index()));
      if (slot < 0) {
        slot = int(fields.size());
        fields << f->Index();
      }
    }
    jobs.push_back(Job{c.get(), slot, {}});
  }
  // The reference for DataSetChanged; -1 stands for no open dataset.
  rowsAtRecalc_ = ds && ds->Active() ? ds->FetchedRowCount() : -1;
  if (!jobs.empty()) {
    qint64 rows = 0;
    // One sum per field, shared by its footers; a field only counted is read for nullness.
    std::vector<qz::FooterSum> sums(size_t(fields.size()));
    QList<bool> countOnly(fields.size(), true);
    // A single sum or average on a field is enough to have its values read in full; its count
    // footers then use the same totals.
    for (const Job &job : jobs)
      if (job.slot >= 0 && job.column->Footer.ValueType != fvtCount) countOnly[job.slot] = false;
    const std::vector<bool> counted(countOnly.begin(), countOnly.end());
    const size_t n = sums.size();
    // The values arrive in the order of fields, so values[k] belongs to sums[k].
    ds->ScanRows(
        fields,
        [&](const QVariant *values) {
          ++rows;
          for (size_t k = 0; k < n; ++k) {
            if (counted[k])
              sums[k].count(values[k]);
            else
              sums[k].add(values[k]);
          }
        },
        countOnly);
    for (Job &job : jobs) {
      TGridColumn *c = job.column;
      const qz::FooterSum *sum = job.slot >= 0 ? &sums[size_t(job.slot)] : nullptr;
      TField *f = c->Footer.FieldName.isEmpty() ? c->field_ : ds->FindField(c->Footer.FieldName);
      const QString format = !c->Footer.DisplayFormat.isEmpty()
                                 ? c->Footer.DisplayFormat
                                 : (f ? f->DisplayFormat : QString());
      switch (c->Footer.ValueType) {
        case fvtCount: {
          // Without a slot every scanned row counts. Only the footer's own format is applied to a
          // count; the field's display format is meant for its values and is passed over.
          const qint64 rowCount = sum ? sum->count() : rows;
          c->FooterValue = c->Footer.DisplayFormat.isEmpty()
                               ? QString::number(rowCount)
                               : qz::db::formatFloat(c->Footer.DisplayFormat, double(rowCount));
          break;
        }
        case fvtSum:
          if (!sum) break;
          // The plain decimals format shows the exact sum as it is.
          c->FooterValue = format.isEmpty() || format == QLatin1String("0.########")
                               ? sum->text()
                               : qz::db::formatFloat(format, sum->toDouble());
          break;
        case fvtAvg: {
          if (!sum) break;
          // Divides by the number of values counted, not by the rows scanned; when there are none
          // the average is 0, which avoids a division by zero.
          const double avg = sum->count() > 0 ? sum->toDouble() / double(sum->count()) : 0.0;
          c->FooterValue =
              format.isEmpty() ? qz::db::floatToText(avg) : qz::db::formatFloat(format, avg);
          break;
        }
        default:
          break;
      }
    }
  }
  footer_->update();
}

// --- digit boxes -------------------------------------------------------------------------------

QString DBGridBase::digitString(double value, bool &negative) {
  // Always two decimals, so the last two digits are the fraction: -1234.5 becomes "-1234.50", then
  // "-123450", and ends as "123450" with negative set. 0.05 gives "005".
  QString digits = qz::formatFixed(value, 2);
  const int point = int(digits.indexOf(QLatin1Char('.')));
  if (point >= 0) digits.remove(point, 1);
  negative = digits.startsWith(QLatin1Char('-'));
  if (negative) digits = digits.mid(1).trimmed();
  return digits;
}

void DBGridBase::drawDigitBoxes(TCanvas &canvas, const QRect &rect, const QString &digits,
                                int boxes, bool negative, bool blank) {
  // Each box is as wide as a zero plus four pixels, so the number of boxes that fit depends on the
  // canvas font.
  const int w = canvas.TextWidth(QStringLiteral("0")) + 4;
  const int y = rect.top() + (rect.height() - canvas.TextHeight(QStringLiteral("0"))) / 2;
  const int right = rect.right();
  const QColor text = canvas.FontColor;
  // Boxes are counted from the right, and digits beyond the last box are not drawn. Each line
  // stands at the right edge of its box: for "123450" the red one at i = 3 falls between 4 and 5,
  // the decimal point of 1234.50, and the green one at i = 6 between 1 and 2, the thousands.
  // Further green lines follow every three boxes up to 18.
  for (int i = 1; i <= boxes; ++i) {
    if (i == 3)
      canvas.PenColor = kBoxRed;
    else if (i == 1 || (i % 3 == 0 && i >= 6 && i <= 18))
      canvas.PenColor = kBoxGreen;
    else
      canvas.PenColor = kGrayText;
    const int at = int(digits.size()) - i;
    // Boxes left of the first digit stay empty but still get their line.
    const QString ch = blank ? QStringLiteral(" ") : (at >= 0 ? QString(digits[at]) : QString());
    canvas.FontColor = negative ? kBoxRed : text;
    if (!ch.isEmpty()) canvas.TextRect(rect, right - i * w + 2, y, ch);
    // Restored in each round, so the caller's canvas keeps its text colour after negative digits
    // drawn in red.
    canvas.FontColor = text;
    canvas.MoveTo(right - (i - 1) * w, rect.top());
    canvas.LineTo(right - (i - 1) * w, rect.bottom() + 1);
  }
}

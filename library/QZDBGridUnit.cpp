/*
 * Draws and handles the cells of a data grid that shows memo and picture fields in place and opens
 * them in the shared memo window. Column descriptions are applied late: ColumnsRebuilt() clears a
 * flag, and the next cell drawn applies them. A mouse press stores its cell, the release compares
 * against it, and a match goes to cellClicked(), which binds the memo window to this grid's
 * source. A private link follows the same source, so that activeChanged() can unbind and close the
 * window once the dataset is no longer active.
 */
#include "library/QZDBGridUnit.h"

#include <QMouseEvent>
#include <QPixmap>

#include "library/QZDBGridMemo.h"

TQZDBGrid::TQZDBGrid(QWidget *parent) : DBGridBase(parent) {
  fieldLink_.OnActiveChange = [this] { activeChanged(); };
}

TQZDBGrid::~TQZDBGrid() {
  // Cleared before the link is detached, so that a change reported while detaching cannot call
  // activeChanged() on a grid that is being destroyed.
  fieldLink_.OnActiveChange = nullptr;
  fieldLink_.SetDataSource(nullptr);
}

void TQZDBGrid::SetDataSource(TDataSource *source) {
  // The base class gets the source first, because activeChanged() reads DataSet() and must find
  // the new dataset there when the link reports a change.
  DBGridBase::SetDataSource(source);
  fieldLink_.SetDataSource(source);
}

void TQZDBGrid::ColumnsRebuilt() { FieldsDataApplied = false; }

void TQZDBGrid::ApplyFieldsData() {
  TFieldsDataArray *fields = FieldsData();
  // Without descriptions the flag is left alone here; DrawDataCell() sets it itself, so the
  // attempt is not repeated for every cell.
  if (!fields || FieldsDataApplied) return;
  for (const TFieldsData &e : *fields) {
    if (ColumnCount() <= 1) break;
    TGridColumn *c = nullptr;
    for (int i = 0; i < ColumnCount() && !c; ++i)
      if (Columns(i)->Field() && Columns(i)->FieldName() == e.FieldName) c = Columns(i);
    if (!c) continue;
    c->Field()->SetDisplayLabel(e.Caption);
    if (e.Visible) {
      // A positive width is used as it is, and -1 becomes 200 only in a grid whose Tag is 100.
      // Other values, such as 0, keep the column's present width.
      if (e.DisplayWidth > 0)
        c->SetWidth(e.DisplayWidth);
      else if (e.DisplayWidth == -1 && Tag() == 100)
        c->SetWidth(200);
    }
    c->SetVisible(e.Visible);
  }
  FieldsDataApplied = true;
}

void TQZDBGrid::ApplyCellAttr(TField *field, TCanvas &canvas, TGridDrawState state) {
  if (OnApplyCellAttr) OnApplyCellAttr(this, field, canvas, state);
}

QString TQZDBGrid::memoCellText(const QString &text, const QFontMetrics &metrics, int width) {
  // With a width of 100 and a "..." 9 pixels wide, the room is 89 pixels, and characters are cut
  // from the end until the rest is narrower than that. The lower limit of 2 keeps the room
  // positive in very narrow cells, where only "..." may remain.
  const int room = std::max(2, width - metrics.horizontalAdvance(QStringLiteral("...")) - 2);
  QString shown = text;
  if (!shown.isEmpty()) shown.chop(1);
  while (!shown.isEmpty() && metrics.horizontalAdvance(shown) >= room) shown.chop(1);
  return shown + QStringLiteral("...");
}

void TQZDBGrid::DrawDataCell(TCanvas &canvas, const QRect &rect, TField *field, int row,
                             TGridDrawState state) {
  // The descriptions apply at the first cell drawn after they were set or cleared.
  if (!FieldsDataApplied) {
    ApplyFieldsData();
    FieldsDataApplied = true;
  }
  // Runs before any drawing so that canvas settings made by the handler take effect below. It also
  // runs for a cell without a field, so a handler must cope with a null field.
  ApplyCellAttr(field, canvas, state);
  if (!field) return;
  const TFieldType type = field->DataType();
  if (type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo) {
    canvas.FillRect(rect);
    canvas.TextRect(rect, rect.left() + 2,
                    rect.top() + (rect.height() - canvas.TextHeight(QStringLiteral("0"))) / 2,
                    memoCellText(field->AsString(), QFontMetrics(canvas.Font), rect.width()));
  } else if (type == TFieldType::ftGraphic) {
    canvas.FillRect(rect);
    QPixmap picture;
    // A null or undecodable picture leaves the cell just filled. A decoded one is stretched to the
    // cell without keeping its proportions.
    if (!field->IsNull() && picture.loadFromData(field->AsBytes()) && canvas.Painter())
      canvas.Painter()->drawPixmap(rect, picture);
  } else {
    DBGridBase::DrawDataCell(canvas, rect, field, row, state);
  }
  // Accounting columns: the amount in ledger boxes, as many as the description says.
  if (TFieldsDataArray *fields = FieldsData()) {
    for (const TFieldsData &e : *fields) {
      if (e.FieldName != field->FieldName() || !e.Accounting) continue;
      bool negative = false;
      const QString digits = digitString(field->AsCurrency(), negative);
      // The fill covers the text drawn for the same cell above, so the boxes replace it.
      canvas.FillRect(rect);
      canvas.FontColor = Qt::black;
      drawDigitBoxes(canvas, rect, digits, e.DigitCount, negative, field->AsString().isEmpty());
    }
  }
}

// A click is a press and a release on the same cell, even when the rows were reloaded in
// between (moving to the pressed row may reload them).
void TQZDBGrid::mousePressEvent(QMouseEvent *event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // A press outside the cells is stored as -1, which no valid index has, so it cannot turn into a
  // click.
  pressedRow_ = index.isValid() ? index.row() : -1;
  pressedColumn_ = index.isValid() ? index.column() : -1;
  DBGridBase::mousePressEvent(event);
}

void TQZDBGrid::mouseReleaseEvent(QMouseEvent *event) {
  DBGridBase::mouseReleaseEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && index.row() == pressedRow_ &&
      index.column() == pressedColumn_)
    cellClicked(index);
  pressedRow_ = pressedColumn_ = -1;
}

void TQZDBGrid::cellClicked(const QModelIndex &index) {
  TDataSource *source = DataSource();
  TDataSet *ds = DataSet();
  TGridColumn *column = columnAtSection(index.column());
  if (!source || !ds || !ds->Active() || !column || !column->Field()) return;
  TField *field = column->Field();
  const TFieldType type = field->DataType();
  // Blob fields open in the image control too, although DrawDataCell() draws only ftGraphic as a
  // picture.
  if (type == TFieldType::ftBlob || type == TFieldType::ftGraphic) {
    TFormMemo *window = memoWindow();
    MemoWindowUsed = true;
    window->setWindowTitle(column->Title());
    window->DBMemo1->hide();
    window->DBImage1->SetDataSource(source);
    window->DBImage1->SetDataField(field->FieldName());
    window->DBImage1->show();
    window->show();
    window->raise();
  } else if (type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo) {
    TFormMemo *window = memoWindow();
    MemoWindowUsed = true;
    window->setWindowTitle(column->Title());
    TDBMemo *memo = window->DBMemo1;
    // Text typed into the window for another field goes into the record first.
    if (memo->DataSource() && !memo->DataField().isEmpty() &&
        (memo->DataSource() != source || memo->DataField() != field->FieldName()) &&
        memo->DataSource()->DataSet() && memo->DataSource()->DataSet()->Active() &&
        memo->DataSource()->DataSet()->CanModify()) {
      // This has to happen before the memo is bound to the new field below, while its text still
      // belongs to the old one.
      TDataSet *bound = memo->DataSource()->DataSet();
      bound->Edit();
      bound->UpdateRecord();
    }
    window->DBImage1->hide();
    memo->SetDataSource(source);
    memo->SetDataField(field->FieldName());
    memo->setFont(font());
    memo->setEnabled(MemoEditable);
    memo->show();
    window->show();
    window->raise();
  } else if (OnCellClick) {
    OnCellClick(this, column);
  }
}

void TQZDBGrid::activeChanged() {
  TDataSet *ds = DataSet();
  // Testing FormMemo directly, not through memoWindow(), avoids creating a window only to close
  // it.
  if ((ds && ds->Active()) || !MemoWindowUsed || !FormMemo) return;
  FormMemo->DBMemo1->SetDataSource(nullptr);
  FormMemo->DBImage1->SetDataSource(nullptr);
  FormMemo->close();
}

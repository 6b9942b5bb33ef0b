/*
 * Presents a dataset to Qt views as a flat table, keeping only the row and column counts the views
 * were last told. Dataset notifications either go through sync, which compares those counts with
 * the dataset's and announces a reset or an append, or announce changed cells and headers
 * directly. Cell and header values are read from the dataset and its fields on request. As a view
 * scrolls, canFetchMore and fetchMore step the dataset's cursor, and sync then announces the rows
 * gained.
 */
#include "platform/db/DataSetModel.h"

#include <cmath>

namespace {

// Rows read at once when the view asks for more.
constexpr int kFetchBatch = 64;
constexpr double kCharactersPerPixel = 0.13917;

}  // namespace

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

TDataSetModel::~TDataSetModel() = default;

// Rounds to nearest so that a width survives the round trip: 10 characters give 71.85, so 72
// pixels, and 72 * 0.13917 = 10.02 gives 10 again. Cutting off would give 71 and then 9.
int TDataSetModel::pixelsForCharacters(int characters) {
  return int(std::lround(characters / kCharactersPerPixel));
}

int TDataSetModel::charactersForPixels(int pixels) {
  return int(std::lround(pixels * kCharactersPerPixel));
}

TField *TDataSetModel::fieldAt(int column) const {
  TDataSet *ds = DataSet();
  if (!Active() || !ds || column < 0 || column >= columns_) return nullptr;
  return ds->Fields(column);
}

int TDataSetModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
  TDataSet *ds = DataSet();
  if (!index.isValid() || !ds || !Active() || index.row() >= rows_ || index.column() >= columns_)
    return {};
  TField *f = ds->Fields(index.column());
  // RowValue fetches up to the row it is asked for, so a row the dataset does not hold is answered
  // empty here instead of stepping the cursor while a view paints.
  if (!f || index.row() >= ds->FetchedRowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return f->displayTextOf(ds->RowValue(index.row(), index.column()));
    case Qt::EditRole:
      return f->textOf(ds->RowValue(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return int(f->Alignment());
    case StoredValueRole:
      return ds->RowValue(index.row(), index.column());
    default:
      return {};
  }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role == Qt::DisplayRole && section >= 0 && section < rows_) return section + 1;
    return {};
  }
  TField *f = fieldAt(section);
  if (!f) return {};
  switch (role) {
    case Qt::DisplayRole:
      return f->DisplayLabel();
    case DisplayWidthRole:
      return pixelsForCharacters(f->DisplayWidth());
    case FieldVisibleRole:
      return f->Visible();
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    default:
      return {};
  }
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const {
  TDataSet *ds = DataSet();
  if (parent.isValid() || !ds || !Active()) return false;
  // True also for rows the dataset has fetched already but the views have not been told of.
  return rows_ < ds->FetchedRowCount() || !ds->AllRowsFetched();
}

void TDataSetModel::fetchMore(const QModelIndex &parent) {
  TDataSet *ds = DataSet();
  // Asked from inside our own change notification: the view asks again afterwards.
  if (parent.isValid() || !ds || !Active() || syncing_) return;
  // The cursor is stepped only when no fetched row is waiting to be announced; otherwise sync
  // alone supplies the new rows.
  if (rows_ >= ds->FetchedRowCount()) ds->FetchMore(kFetchBatch);
  sync(false);
}

void TDataSetModel::sync(bool reset) {
  TDataSet *ds = DataSet();
  const bool active = ds && Active();
  const int columns = active ? ds->FieldCount() : 0;
  const int rows = active ? ds->FetchedRowCount() : 0;
  syncing_ = true;
  // Clears the flag on every way out, an exception included; left set, it would block fetchMore
  // for good.
  struct Done {
    bool &flag;
    ~Done() { flag = false; }
  } done{syncing_};
  if (reset || columns != columns_ || rows < rows_) {
    beginResetModel();
    columns_ = columns;
    rows_ = rows;
    endResetModel();
  } else if (rows > rows_) {
    // The last index is inclusive: growing from 64 to 128 rows announces 64 to 127. rows_ has to
    // change between the begin and end calls.
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  }
}

void TDataSetModel::ActiveChanged() { sync(true); }

void TDataSetModel::DataSetChanged() {
  sync(true);
  // Emitted after sync, so that the model already has the row it names; -1 means no current row.
  if (TDataSet *ds = DataSet()) emit currentRowChanged(ds->CurrentRow());
}

void TDataSetModel::DataSetScrolled() {
  sync(false);
  if (TDataSet *ds = DataSet()) emit currentRowChanged(ds->CurrentRow());
}

void TDataSetModel::LayoutChanged() {
  TDataSet *ds = DataSet();
  const int columns = ds && Active() ? ds->FieldCount() : 0;
  // A dataset reopened while its controls were disabled reports only this change: other rows
  // too are then read anew.
  const int rows = ds && Active() ? ds->FetchedRowCount() : 0;
  if (columns != columns_ || rows != rows_) {
    sync(true);
    return;
  }
  // Labels, widths, visibility or order: the same columns show other fields or other headers.
  if (columns_ > 0) {
    emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
  }
}

void TDataSetModel::RecordChanged(TField *field) {
  TDataSet *ds = DataSet();
  if (!ds || !Active()) return;
  const int row = ds->CurrentRow();
  // A current row the views have not been told of yet has no valid index here.
  if (row < 0 || row >= rows_ || columns_ == 0) return;
  if (field && field->Index() >= 0 && field->Index() < columns_) {
    const QModelIndex cell = index(row, field->Index());
    emit dataChanged(cell, cell);
  } else {
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
  }
}

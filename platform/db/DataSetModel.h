#pragma once
// A table model over a dataset for the grids: one column per field in field order, a row
// read only when it is shown, more rows fetched as the view scrolls.
#include <QAbstractTableModel>

#include "platform/db/DataSource.h"

class TDataSetModel : public QAbstractTableModel, private TDataLink {
  Q_OBJECT

 public:
  explicit TDataSetModel(QObject *parent = nullptr);
  ~TDataSetModel() override;

  void setDataSource(TDataSource *source) { SetDataSource(source); }
  TDataSource *dataSource() const { return DataSource(); }
  // The field of a column: one column per field of the dataset, in field order (hidden fields
  // included: the view hides the columns of fields that are not Visible).
  TField *fieldAt(int column) const;

  // The stored value of a cell.
  static constexpr int StoredValueRole = Qt::UserRole;
  // headerData of a column: the field's DisplayWidth in pixels; and whether it is Visible.
  static constexpr int DisplayWidthRole = Qt::UserRole + 1;
  static constexpr int FieldVisibleRole = Qt::UserRole + 2;

  // Display widths are characters; a column of w characters is w / 0.13917 pixels, the
  // inverse of the factor by which stored pixel widths become characters.
  static int pixelsForCharacters(int characters);
  static int charactersForPixels(int pixels);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex &parent) const override;
  void fetchMore(const QModelIndex &parent) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

 signals:
  // The dataset's current row moved (for the view's selection).
  void currentRowChanged(int row);

 private:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled() override;
  void LayoutChanged() override;
  void RecordChanged(TField *field) override;
  // Takes the dataset's rows and columns: a reset when anything but new rows at the end changed.
  void sync(bool reset);

  int rows_ = 0;
  int columns_ = 0;
  bool syncing_ = false;
};

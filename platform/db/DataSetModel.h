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
  TField *fieldAt(int column) const;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex &parent) const override;
  void fetchMore(const QModelIndex &parent) override;

 signals:
  // The dataset's current row moved (for the view's selection).
  void currentRowChanged(int row);

 private:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled() override;
  void LayoutChanged() override;
  void RecordChanged(TField *field) override;

  int rows_ = 0;
  int columns_ = 0;
};

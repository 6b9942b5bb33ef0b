#pragma once
// A data-aware picture: shows the picture stored in one field of the current row (any format
// Qt reads), stretched over the control when Stretch is set.
#include <QLabel>
#include <QPixmap>

#include "platform/db/DataSource.h"

class TDBImage : public QLabel {
  Q_OBJECT

 public:
  explicit TDBImage(QWidget *parent = nullptr);
  ~TDBImage() override;

  TDataSource *DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource *source);
  QString DataField() const { return link_.FieldName(); }
  void SetDataField(const QString &name);
  TField *Field() const { return link_.Field(); }
  bool Stretch = true;
  // The picture shown; null when the field is empty or holds no picture.
  const QPixmap &Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void load();
  TFieldDataLink link_;
  QPixmap picture_;
};

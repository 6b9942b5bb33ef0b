/*
 * Decodes the field's bytes into a cached pixmap whenever the data link reports a change, so
 * painting needs no access to the data.
 */
#include "platform/ui/DBImage.h"

#include <QPainter>

TDBImage::TDBImage(QWidget *parent) : QLabel(parent) {
  link_.OnDataChange = [this] { load(); };
  link_.OnActiveChange = [this] { load(); };
}

TDBImage::~TDBImage() { link_.SetDataSource(nullptr); }

void TDBImage::SetDataSource(TDataSource *source) {
  link_.SetDataSource(source);
  load();
}

void TDBImage::SetDataField(const QString &name) {
  link_.SetFieldName(name);
  load();
}

void TDBImage::load() {
  // Cleared first, so that a null field or undecodable bytes do not leave the previous row's
  // picture.
  picture_ = QPixmap();
  if (TField *f = link_.Field(); f && !f->IsNull()) picture_.loadFromData(f->AsBytes());
  update();
}

void TDBImage::paintEvent(QPaintEvent *event) {
  if (picture_.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter p(this);
  if (Stretch)
    p.drawPixmap(rect(), picture_);
  else
    p.drawPixmap(0, 0, picture_);
}

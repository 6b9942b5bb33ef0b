#pragma once
// The single-condition search window: one field, one relation, one value; OK builds the one
// WHERE fragment.
#include "library/FindFormBase.h"

class TQZFindSimpleForm : public FindFormBase {
  Q_OBJECT

 public:
  explicit TQZFindSimpleForm(QWidget *parent = nullptr);

  // The fragment of the last OK; kept through later cancelled or all-data closings.
  QString whereText() const { return whereText_; }

 protected:
  void confirm() override;

 private:
  QString whereText_;
};

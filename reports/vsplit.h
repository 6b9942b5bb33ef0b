#pragma once
// "横向拆分单元格": into how many columns the selected cell is split, 2 to 50.
#include "reports/DesignerDialog.h"

class QGroupBox;
class QSpinBox;

class TVSplitForm : public TDesignerDialog {
  Q_OBJECT

 public:
  explicit TVSplitForm(QWidget *owner = nullptr);

  QGroupBox *GroupBox1;  // "拆分个数"
  QSpinBox *SplitCount;
};

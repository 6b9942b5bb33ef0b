#pragma once
// "斜线设置": the diagonal lines of the selected cells, three from each top corner. Every box
// starts unchecked, so that confirming sets exactly the lines checked.
#include <QtGlobal>

#include "reports/DesignerDialog.h"

class QCheckBox;
class QGroupBox;

class TDiagonalForm : public TDesignerDialog {
  Q_OBJECT

 public:
  explicit TDiagonalForm(QWidget *owner = nullptr);

  QGroupBox *GroupBox1;  // "斜线"
  QCheckBox *Left1;
  QCheckBox *Left2;
  QCheckBox *Left3;
  QCheckBox *Right1;
  QCheckBox *Right2;
  QCheckBox *Right3;

  // The flag word of the checked lines: 0x001, 0x002, 0x004 from the left, 0x100, 0x200,
  // 0x400 from the right.
  quint32 Diagonal() const;
};

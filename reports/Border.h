#pragma once
// "边框线": the four borders of the selected cells, each on or off with a width of 1 to 6.
#include <QString>

#include "reports/DesignerDialog.h"

class QCheckBox;
class QGroupBox;
class QSpinBox;

class TBorderForm : public TDesignerDialog {
  Q_OBJECT

 public:
  explicit TBorderForm(QWidget *owner = nullptr);

  QGroupBox *GroupBox1;  // "边框线"
  QCheckBox *LeftLine;
  QCheckBox *TopLine;
  QCheckBox *RightLine;
  QCheckBox *BottomLine;
  QSpinBox *LeftWidth;
  QSpinBox *TopWidth;
  QSpinBox *RightWidth;
  QSpinBox *BottomWidth;
  TBitBtn *AddAllButton;     // "添加全部"
  TBitBtn *RemoveAllButton;  // "取消全部"

  // Shows a cell's borders; a width outside 1 to 6 shows as the nearer limit.
  void ShowLines(bool left, bool top, bool right, bool bottom, int leftWidth, int topWidth,
                 int rightWidth, int bottomWidth);

  void AddAllButtonClick();
  void RemoveAllButtonClick();
};

#pragma once
// "请输入表格的行列的数目": the rows and columns of a new table, as texts of digits. A column
// count that reads as 0 is refused here: a table needs at least one column.
#include "reports/DesignerDialog.h"

class QLabel;
class TEdit;

class TfrmNewTable : public TDesignerDialog {
  Q_OBJECT

 public:
  explicit TfrmNewTable(QWidget *owner = nullptr);

  QLabel *RowsLabel;
  TEdit *RowsEdit;  // "行："
  QLabel *ColumnsLabel;
  TEdit *ColumnsEdit;  // "列："

 protected:
  bool CanConfirm() override;
};

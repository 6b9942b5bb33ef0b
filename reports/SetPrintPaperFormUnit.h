#pragma once
// "自定义纸张大小设置窗口": the width and height of a paper of its own, in whole millimetres.
// Confirming needs both, and both above nothing: a page of no size could not be shown.
#include "reports/DesignerDialog.h"

class QLabel;
class TQZEdit;

class TSetPrintPaperForm : public TDesignerDialog {
  Q_OBJECT

 public:
  explicit TSetPrintPaperForm(QWidget *owner = nullptr);

  QLabel *WidthLabel;  // "纸张宽度"
  TQZEdit *WidthEdit;
  QLabel *HeightLabel;  // "纸张高度"
  TQZEdit *HeightEdit;
  QLabel *UnitLabel;  // "单位:毫米"

 protected:
  bool CanConfirm() override;
  void showEvent(QShowEvent *event) override;
};

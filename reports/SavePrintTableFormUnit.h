#pragma once
// "报表模板标题录入编辑选择窗口": the title under which a template goes into the catalogue. A
// title of blanks is refused; the title is handed on as typed. F3 and F12 work wherever the
// focus is; Esc confirms as F3 does.
#include "reports/DesignerDialog.h"

class QLabel;
class TQZEdit;

class TSavePrintTableForm : public TDesignerDialog {
  Q_OBJECT

 public:
  explicit TSavePrintTableForm(QWidget *owner = nullptr);

  QLabel *TitleLabel;
  TQZEdit *TitleEdit;

 protected:
  bool CanConfirm() override;
  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;
};

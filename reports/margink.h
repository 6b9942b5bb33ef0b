#pragma once
// "报表属性设置", the designer's page setup: the template's four margins in millimetres, and
// its paper through "Setup" (a paper of its own, or a standard paper of the printer). The
// paper changes at once while the dialog is open, so "取消" puts back the paper and page the
// template had; the margins change on "确定" only.
#include <QtGlobal>

#include "reports/PellorForm.h"

class QGroupBox;
class QLabel;
class QSpinBox;
class TBitBtn;
class TReportControl;
class TReportDesignForm;

class TMarginkForm : public TPellorForm {
  Q_OBJECT

 public:
  TMarginkForm(Owned tag, QWidget *owner);

  TReportControl *ReportControl = nullptr;
  TReportDesignForm *DesignerForm = nullptr;
  // The control's paper and page as they were when the dialog opened.
  qint32 KeptPaperSize = 0;
  qint32 KeptOrientation = 0;
  qint32 KeptPaperLength = 0;
  qint32 KeptPaperWidth = 0;
  qint32 KeptPageWidth = 0;
  qint32 KeptPageHeight = 0;

  QGroupBox *GroupBox1;
  QSpinBox *TopMargin;     // "上边距:"
  QSpinBox *BottomMargin;  // "下边距:"
  QSpinBox *LeftMargin;    // "左边距:"
  QSpinBox *RightMargin;   // "右边距:"
  QLabel *UnitLabel;       // "单位:毫米"
  QLabel *PaperLabel;      // "打印纸:"
  TBitBtn *SetupButton;    // "Setup"
  TBitBtn *OkButton;       // "确定"
  TBitBtn *CancelButton;   // "取消"

  // Takes the control's margins, paper and page, and gives the printer the template's paper.
  void Prepare();

  void SetupButtonClick();
  void OkButtonClick();
  void CancelButtonClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void customPaper();
  void standardPaper();
  void fitDesigner();
};

// The page setup of the designer's control: 1 after "确定" (the margins are set), 2 otherwise.
// Raises "Could Not Initialize TdeviceMode Structure" when the printer gives no device mode.
int ShowPageSetup(TReportDesignForm *designer, TReportControl *control);

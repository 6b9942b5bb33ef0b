#pragma once
// The run time's margin dialog "报表属性设置": the four margins of a template file and its printer
// paper. "确定" writes the file back with the new margins, the page size of the printer's
// current page and that paper; "取消" leaves the file as it was. The run time then reads the
// file again and builds its pages again.
#include <QString>

#include "reports/PellorForm.h"

class QGroupBox;
class QLabel;
class QSpinBox;
class TBitBtn;
class TReportControl;

class TMarginForm : public TPellorForm {
  Q_OBJECT

 public:
  TMarginForm(Owned tag, QWidget *owner);

  QGroupBox *GroupBox1;                       // 输入参数
  QLabel *Label1, *Label2, *Label3, *Label4;  // 上边距: 下边距: 左边距: 右边距:
  QSpinBox *TopMargin;
  QSpinBox *BottomMargin;
  QSpinBox *LeftMargin;
  QSpinBox *RightMargin;
  QLabel *Label5;                  // 单位:毫米
  QLabel *Label6;                  // 打印纸:
  TBitBtn *SpeedButton2;           // Setup
  TBitBtn *BitBtn1;                // 确定
  TBitBtn *BitBtn2;                // 取消
  TReportControl *ReportControl1;  // holds the template while the dialog is open; never shown

  QString FileName;
  int Result = 0;  // 1 when the file was rewritten, or when "Setup" was confirmed last

  // Reads the template and puts its paper on the printer. A file that cannot be opened raises
  // EFOpenError; one that is no template ("格式不正确" was shown) raises EAbort, so that no
  // dialog can write an empty template over it.
  void Prepare(const QString &fileName);

  void SpeedButton2Click();
  void BitBtn1Click();
  void BitBtn2Click();

 protected:
  void showEvent(QShowEvent *event) override;
};

// The margin dialog owned by `owner` for the template file, prepared; the caller shows it
// modally, reads Result and frees it. When preparing fails the dialog is freed and the error
// passes on.
TMarginForm *ShowMarginSetup(QWidget *owner, const QString &fileName);

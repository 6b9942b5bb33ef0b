#pragma once
// The printer setup "打印设置": the printer of the program's list, its paper and orientation.
// It starts from the current printer's device mode; "确定" makes the chosen printer current and
// writes the paper and orientation into its device mode. Shown through the program's modal
// seam, so that a test answers it.
#include "platform/ui/Forms.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TBitBtn;

class TPrinterSetupDialog : public TForm {
  Q_OBJECT

 public:
  explicit TPrinterSetupDialog(QWidget *owner = nullptr);

  QGroupBox *PrinterGroup;
  QLabel *PrinterLabel;
  QComboBox *PrinterBox;  // the program's printers, the current one chosen
  QGroupBox *PaperGroup;
  QLabel *PaperLabel;
  QComboBox *PaperBox;  // the standard papers, and the current paper when it is none of them
  QGroupBox *OrientationGroup;
  QRadioButton *PortraitButton;   // 纵向
  QRadioButton *LandscapeButton;  // 横向
  TBitBtn *OkButton;              // 确定
  TBitBtn *CancelButton;          // 取消

  // Makes the chosen printer current with the chosen paper and orientation. Raises as
  // TQRPrinter::InitPrinterDevMode does.
  void Apply();
  // Goes back to the printer that was current when the dialog opened.
  void Restore();

 private:
  void showPrinter(int index);
  int startIndex_ = -1;
};

namespace qz::report {

// Runs the printer setup modally; true when it was confirmed (the printer's settings are then
// the chosen ones), false when it was cancelled (nothing changed). Raises "Could Not Initialize
// TdeviceMode Structure" when the current printer gives no device mode.
bool executePrinterSetup(QWidget *owner);

}  // namespace qz::report

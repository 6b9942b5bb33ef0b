#pragma once
// The printer choice, in place of the system's printer setup dialog: the program's printers (the
// print service's, then the PDF printer) with the current one selected. "确定" makes the chosen
// printer the program's current printer, on which the print dialog then starts and printing
// without a dialog prints; "取消" changes nothing.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TPrinterSetupDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TPrinterSetupDialog(QWidget *owner = nullptr);

  QListWidget *PrinterList;
  QLabel *PrinterState;  // what the selected printer is
  QPushButton *Button_Ok;
  QPushButton *Button_Cancel;

  // Shows the choice modally (through the modal seam) over the printers as they are now; true
  // when a printer was chosen, which is then the current printer.
  bool Execute();

 private:
  void fillPrinters();
  void showPrinterState();
};

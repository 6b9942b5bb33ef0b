/*
 * Shows the printers in a modal list and makes the accepted row the program's current printer.
 * Execute() fills the list afresh, runs the dialog and then looks the choice up in a newly fetched
 * list before it sets the index. Each row carries its kind as a number, which both the state label
 * and that lookup read.
 */
#include "platform/print/PrinterSetupDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/print/QRPrinter.h"
#include "platform/ui/Messages.h"

TPrinterSetupDialog::TPrinterSetupDialog(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("PrinterSetupDialog"));
  setWindowTitle(QStringLiteral("打印机设定"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  auto *group = new QGroupBox(QStringLiteral("打印机"), this);
  PrinterList = new QListWidget(group);
  PrinterList->setObjectName(QStringLiteral("PrinterList"));
  PrinterList->setSelectionMode(QAbstractItemView::SingleSelection);
  PrinterState = new QLabel(group);
  PrinterState->setObjectName(QStringLiteral("PrinterState"));
  auto *groupLayout = new QVBoxLayout(group);
  auto *caption = new QLabel(QStringLiteral("名称(&N):"), group);
  caption->setBuddy(PrinterList);
  groupLayout->addWidget(caption);
  groupLayout->addWidget(PrinterList, 1);
  groupLayout->addWidget(PrinterState);

  auto *buttons = new QDialogButtonBox(this);
  Button_Ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
  Button_Ok->setDefault(true);
  Button_Cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(PrinterList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  // Also fires while the list is cleared and filled, so showPrinterState() has to cope with having
  // no current item.
  connect(PrinterList, &QListWidget::currentRowChanged, this, [this] { showPrinterState(); });

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addWidget(buttons);
  resize(380, 260);
}

void TPrinterSetupDialog::fillPrinters() {
  PrinterList->clear();
  for (const TPrinterEntry &printer : TQRPrinter::Printers()) {
    auto *item = new QListWidgetItem(printer.Name, PrinterList);
    // 2 for PDF, 1 for the default printer, 0 for others. PDF is tested first, so a PDF entry that
    // is also the default is stored as 2.
    item->setData(Qt::UserRole, printer.IsPdf ? 2 : printer.IsDefault ? 1 : 0);
  }
  PrinterList->setCurrentRow(TQRPrinter::PrinterIndex());
  // Called directly because an empty list stays at row -1 and sends no signal, yet OK must be
  // disabled and the message shown.
  showPrinterState();
}

void TPrinterSetupDialog::showPrinterState() {
  const QListWidgetItem *item = PrinterList->currentItem();
  Button_Ok->setEnabled(item != nullptr);
  if (!item) {
    PrinterState->setText(PrinterList->count() == 0 ? QStringLiteral("没有安装打印机") : QString());
    return;
  }
  switch (item->data(Qt::UserRole).toInt()) {
    case 2:
      PrinterState->setText(QStringLiteral("类型：PDF 文件（打印时选择文件名）"));
      break;
    case 1:
      PrinterState->setText(QStringLiteral("类型：默认打印机"));
      break;
    default:
      PrinterState->setText(QStringLiteral("类型：打印机"));
  }
}

bool TPrinterSetupDialog::Execute() {
  fillPrinters();
  if (qz::execDialog(*this) != QDialog::Accepted) return false;
  const int row = PrinterList->currentRow();
  if (row < 0) return false;
  // The list may have changed while the dialog was open: the printer is found by its name.
  const QListWidgetItem *item = PrinterList->item(row);
  const QString name = item->text();
  // Name and kind are compared together, so a printer that merely shares the PDF printer's name is
  // not taken for it.
  const bool pdf = item->data(Qt::UserRole).toInt() == 2;
  const QList<TPrinterEntry> printers = TQRPrinter::Printers();
  for (int i = 0; i < printers.size(); ++i) {
    if (printers[i].Name != name || printers[i].IsPdf != pdf) continue;
    TQRPrinter::SetPrinterIndex(i);
    return true;
  }
  // The chosen printer has gone in the meantime; the current one stays set.
  return false;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_PrinterSetupDialog.cpp"

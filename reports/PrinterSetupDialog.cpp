/*
 * Shows the printers with their paper and orientation and, on confirmation, writes the choice into
 * the device mode of the chosen printer. The constructor notes the current printer and fills the
 * widgets through showPrinter, which runs again whenever the user picks a printer. Browsing
 * already switches the current printer in TQRPrinter, so executePrinterSetup has to end with
 * either Apply or Restore. The paper entries carry their values as item data, which is how
 * showPrinter passes them to Apply.
 */
#include "reports/PrinterSetupDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/print/QRPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"

namespace {

struct Paper {
  qint32 code;
  const char *name;
};
constexpr Paper standardPapers[] = {
    {TDeviceMode::DMPAPER_A4, "A4 (210 x 297 毫米)"},
    {TDeviceMode::DMPAPER_A3, "A3 (297 x 420 毫米)"},
    {TDeviceMode::DMPAPER_A5, "A5 (148 x 210 毫米)"},
    {TDeviceMode::DMPAPER_B5, "B5 (182 x 257 毫米)"},
    {TDeviceMode::DMPAPER_LETTER, "Letter (216 x 279 毫米)"},
    {TDeviceMode::DMPAPER_LEGAL, "Legal (216 x 356 毫米)"},
};

// What an entry of the paper list stands for.
struct PaperChoice {
  qint32 code = 0;
  // In tenths of a millimetre. Both sizes stay 0 for a standard paper, whose code is enough; Apply
  // tests for that.
  qint32 length = 0;  // a paper of its own only
  qint32 width = 0;
};

}  // namespace

// Lets QVariant carry the choice as item data; it has to stand at global scope, before the first
// fromValue or value.
Q_DECLARE_METATYPE(PaperChoice)

TPrinterSetupDialog::TPrinterSetupDialog(QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("PrinterSetupDialog"));
  setWindowTitle(QStringLiteral("打印设置"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  PrinterGroup = new QGroupBox(QStringLiteral("打印机"), this);
  PrinterLabel = new QLabel(QStringLiteral("名称:"), PrinterGroup);
  PrinterBox = new QComboBox(PrinterGroup);
  PrinterBox->setObjectName(QStringLiteral("PrinterBox"));
  PrinterBox->setMinimumWidth(260);
  PrinterLabel->setBuddy(PrinterBox);
  auto *printerRow = new QHBoxLayout(PrinterGroup);
  printerRow->addWidget(PrinterLabel);
  printerRow->addWidget(PrinterBox, 1);

  PaperGroup = new QGroupBox(QStringLiteral("纸张"), this);
  PaperLabel = new QLabel(QStringLiteral("大小:"), PaperGroup);
  PaperBox = new QComboBox(PaperGroup);
  PaperBox->setObjectName(QStringLiteral("PaperBox"));
  PaperLabel->setBuddy(PaperBox);
  auto *paperRow = new QHBoxLayout(PaperGroup);
  paperRow->addWidget(PaperLabel);
  paperRow->addWidget(PaperBox, 1);

  OrientationGroup = new QGroupBox(QStringLiteral("方向"), this);
  PortraitButton = new QRadioButton(QStringLiteral("纵向"), OrientationGroup);
  PortraitButton->setObjectName(QStringLiteral("PortraitButton"));
  LandscapeButton = new QRadioButton(QStringLiteral("横向"), OrientationGroup);
  LandscapeButton->setObjectName(QStringLiteral("LandscapeButton"));
  auto *orientation = new QVBoxLayout(OrientationGroup);
  orientation->addWidget(PortraitButton);
  orientation->addWidget(LandscapeButton);

  OkButton = new TBitBtn(QStringLiteral("确定"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setDefault(true);
  CancelButton = new TBitBtn(QStringLiteral("取消"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  for (TBitBtn *button : {OkButton, CancelButton}) button->setFixedSize(75, 25);
  OkButton->OnClick = [this](QObject *) { SetModalResult(qz::mrOk); };
  CancelButton->OnClick = [this](QObject *) { SetModalResult(qz::mrCancel); };

  auto *lower = new QHBoxLayout;
  lower->addWidget(PaperGroup, 1);
  lower->addWidget(OrientationGroup);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);
  layout->addWidget(PrinterGroup);
  layout->addLayout(lower);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  const QList<TPrinterEntry> printers = TQRPrinter::Printers();
  // The entries keep the order of Printers(), since the box's index is used as the printer index.
  for (const TPrinterEntry &printer : printers) PrinterBox->addItem(printer.Name);
  // Read before the user can switch printers, because Restore goes back to this index.
  startIndex_ = TQRPrinter::PrinterIndex();
  PrinterBox->setCurrentIndex(startIndex_);
  showPrinter(startIndex_);
  // The signal comes only from the user's choice, not from setCurrentIndex, hence the direct call
  // above. Picking the same printer again also sends it, which reloads paper and orientation and
  // drops choices not yet applied.
  connect(PrinterBox, &QComboBox::activated, this,
          [this](int index) { qz::app::guarded(this, [this, index] { showPrinter(index); }); });
}

void TPrinterSetupDialog::showPrinter(int index) {
  // With no printer selected the index is -1, and the widgets stay as they are.
  if (index < 0) return;
  // The settings of a printer are its device mode: reading them makes it current for the
  // length of the dialog ("取消" goes back to the printer there was).
  TQRPrinter::SetPrinterIndex(index);
  TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
  mode->dmFields = 0;  // read only
  const TDeviceMode values = *mode;
  mode.Unlock();
  PaperBox->clear();
  int chosen = -1;
  for (const Paper &paper : standardPapers) {
    // count() before addItem is the index the entry is about to get: A3, the second paper, gets 1.
    if (paper.code == values.dmPaperSize) chosen = PaperBox->count();
    PaperBox->addItem(QString::fromUtf8(paper.name), QVariant::fromValue(PaperChoice{paper.code}));
  }
  if (chosen < 0) {
    // A paper of its own stays on offer as it is.
    chosen = PaperBox->count();
    // A width of 1000 and a length of 1500 read "100.0 x 150.0", width first as in the standard
    // names.
    PaperBox->addItem(QStringLiteral("自定义 (%1 x %2 毫米)")
                          .arg(values.dmPaperWidth / 10.0, 0, 'f', 1)
                          .arg(values.dmPaperLength / 10.0, 0, 'f', 1),
                      QVariant::fromValue(PaperChoice{values.dmPaperSize, values.dmPaperLength,
                                                      values.dmPaperWidth}));
  }
  PaperBox->setCurrentIndex(chosen);
  const bool landscape = values.dmOrientation == TDeviceMode::DMORIENT_LANDSCAPE;
  // Qt ignores unchecking the checked button of an exclusive group, so going from landscape to
  // portrait takes effect only through the second call, which checks the other button.
  LandscapeButton->setChecked(landscape);
  PortraitButton->setChecked(!landscape);
}

void TPrinterSetupDialog::Apply() {
  TQRPrinter::SetPrinterIndex(PrinterBox->currentIndex());
  TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
  const PaperChoice paper = PaperBox->currentData().value<PaperChoice>();
  mode->dmFields = TDeviceMode::DM_ORIENTATION | TDeviceMode::DM_PAPERSIZE;
  mode->dmPaperSize = paper.code;
  // A4 flags only orientation and paper size; a paper of 1000 by 1500 also writes both measures
  // and adds their two flags.
  if (paper.length > 0 && paper.width > 0) {
    mode->dmPaperLength = paper.length;
    mode->dmPaperWidth = paper.width;
    mode->dmFields |= TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;
  }
  mode->dmOrientation = LandscapeButton->isChecked() ? TDeviceMode::DMORIENT_LANDSCAPE
                                                     : TDeviceMode::DMORIENT_PORTRAIT;
  mode.Unlock();
}

// The index alone is enough, since showPrinter changes no paper or orientation while browsing.
void TPrinterSetupDialog::Restore() { TQRPrinter::SetPrinterIndex(startIndex_); }

namespace qz::report {

// The dialog object outlives its modal run, so Apply can still read the choices from the closed
// window's widgets.
bool executePrinterSetup(QWidget *owner) {
  TPrinterSetupDialog dialog(owner);
  const int result = dialog.ShowModal();
  if (result != qz::mrOk) {
    // Closed without "确定": the printer there was.
    dialog.Restore();
    return false;
  }
  dialog.Apply();
  return true;
}

}  // namespace qz::report

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_PrinterSetupDialog.cpp"

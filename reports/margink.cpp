/*
 * Edits the margins and the paper of a report control. ShowPageSetup drives it: it hands over the
 * control and the designer, calls Prepare, shows the window and writes the margins back only on
 * OK. Paper is different: "Setup" changes the control's settings, its page size and the printer's
 * device mode at once, while the window is still open. Prepare therefore keeps the earlier values
 * in the Kept members, from which CancelButtonClick can restore them.
 */
#include "reports/margink.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>
#include <memory>

#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "platform/core/Rounding.h"
#include "platform/print/QRPrinter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"
#include "reports/PrinterSetupDialog.h"
#include "reports/ReportControl.h"
#include "reports/ReportDesignFormUnit.h"
#include "reports/SetPrintPaperFormUnit.h"

namespace {

// Pixels of the page per millimetre: 758 / 210 across, 1037 / 297 down.
constexpr double kAcross = 3.6095238;
// userPaperOf divides by the same two factors. They must stay equal, or a paper derived from a
// page would differ from the millimetres entered here.
constexpr double kDown = 3.49158249158;

// The template's paper values written into the printer's device mode.
void givePrinterPaper(qint32 size, qint32 orientation, qint32 length, qint32 width) {
  TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
  mode->dmPaperSize = size;
  mode->dmOrientation = orientation;
  mode->dmPaperLength = length;
  mode->dmPaperWidth = width;
  // In a device mode dmFields names the members that count, so a value written without its flag
  // could be passed over.
  mode->dmFields = TDeviceMode::DM_PAPERSIZE | TDeviceMode::DM_ORIENTATION |
                   TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;
  mode.Unlock();
}

}  // namespace

TMarginkForm::TMarginkForm(Owned tag, QWidget *owner) : TPellorForm(tag, owner) {
  setObjectName(QStringLiteral("MarginkForm"));
  setWindowTitle(QStringLiteral("报表属性设置"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  GroupBox1 = new QGroupBox(QStringLiteral("输入参数"), this);
  auto *grid = new QGridLayout(GroupBox1);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  auto box = [this, grid](const char *name, const char *caption, int row, int column) {
    auto *label = new QLabel(QString::fromUtf8(caption), GroupBox1);
    auto *spin = new QSpinBox(GroupBox1);
    spin->setObjectName(QString::fromLatin1(name));
    // Whole millimetres, as many as the user types.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setFixedWidth(80);
    label->setBuddy(spin);
    // Each label and its box take two grid columns: column 1 becomes grid columns 2 and 3, which
    // puts the unit label below the right-hand boxes.
    grid->addWidget(label, row, column * 2);
    grid->addWidget(spin, row, column * 2 + 1);
    return spin;
  };
  TopMargin = box("TopMargin", "上边距:", 0, 0);
  BottomMargin = box("BottomMargin", "下边距:", 0, 1);
  LeftMargin = box("LeftMargin", "左边距:", 1, 0);
  RightMargin = box("RightMargin", "右边距:", 1, 1);
  UnitLabel = new QLabel(QStringLiteral("单位:毫米"), GroupBox1);
  grid->addWidget(UnitLabel, 2, 3, Qt::AlignRight);

  PaperLabel = new QLabel(QStringLiteral("打印纸:"), this);
  SetupButton = new TBitBtn(QStringLiteral("Setup"), this);
  SetupButton->setObjectName(QStringLiteral("SetupButton"));
  OkButton = new TBitBtn(QStringLiteral("确定"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  CancelButton = new TBitBtn(QStringLiteral("取消"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  for (TBitBtn *b : {SetupButton, OkButton, CancelButton}) {
    b->setAutoDefault(false);
    b->setMinimumSize(75, 25);
  }
  SetupButton->OnClick = [this](QObject *) { SetupButtonClick(); };
  OkButton->OnClick = [this](QObject *) { OkButtonClick(); };
  CancelButton->OnClick = [this](QObject *) { CancelButtonClick(); };

  auto *paper = new QHBoxLayout;
  paper->addWidget(PaperLabel);
  paper->addWidget(SetupButton);
  paper->addStretch(1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addSpacing(16);
  buttons->addWidget(CancelButton);
  buttons->addStretch(1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 10);
  layout->setSpacing(10);
  layout->addWidget(GroupBox1);
  layout->addLayout(paper);
  layout->addStretch(1);
  layout->addLayout(buttons);
  // 369 by 255 is the least size; the window gets larger when the fonts in use make the layout
  // need more.
  setFixedSize(QSize(369, 255).expandedTo(sizeHint()));
}

// Needs ReportControl to be set, and must run before the window is shown: afterwards "Setup" may
// already have changed the values to be kept.
void TMarginkForm::Prepare() {
  const ReportMargins margins = ReportControl->GetMargin();
  LeftMargin->setValue(margins.Left);
  TopMargin->setValue(margins.Top);
  RightMargin->setValue(margins.Right);
  BottomMargin->setValue(margins.Bottom);
  const ReportPageSettings &s = ReportControl->Settings();
  KeptPaperSize = s.PaperSize;
  KeptOrientation = s.Orientation;
  KeptPaperLength = s.PaperLength;
  KeptPaperWidth = s.PaperWidth;
  KeptPageWidth = ReportControl->KeptPageWidth();
  KeptPageHeight = ReportControl->KeptPageHeight();
  // The printer setup starts from the template's paper.
  givePrinterPaper(s.PaperSize, s.Orientation, s.PaperLength, s.PaperWidth);
}

void TMarginkForm::showEvent(QShowEvent *event) {
  TPellorForm::showEvent(event);
  // A spontaneous show event comes from the window system, as when a minimised window is restored.
  // Skipping it keeps a page size set since then from being taken over as the custom one.
  if (!event->spontaneous() && ReportControl)
    ReportControl->SetCustomPageSize(ReportControl->PageWidth(), ReportControl->PageHeight());
}

void TMarginkForm::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // Pressing the button, rather than closing the window, makes Esc run CancelButtonClick and so
    // the restoring of the paper.
    qz::pressButton(CancelButton, CancelButton, true);
    return;
  }
  TPellorForm::keyPressEvent(event);
}

void TMarginkForm::fitDesigner() {
  // The designer is optional here; without one there is no view to refit.
  if (DesignerForm) DesignerForm->FitToWindow();
}

// Sets only the result. The margins are read from the boxes by ShowPageSetup once the window has
// ended.
void TMarginkForm::OkButtonClick() { SetModalResult(qz::mrOk); }

void TMarginkForm::CancelButtonClick() {
  // A template that had a paper of its own gets it back; one that had none keeps what "Setup"
  // chose.
  if (KeptPaperLength != 0) {
    ReportPageSettings &s = ReportControl->Settings();
    s.PaperSize = KeptPaperSize;
    s.Orientation = KeptOrientation;
    s.PaperLength = KeptPaperLength;
    s.PaperWidth = KeptPaperWidth;
    // The settings alone are not enough: "Setup" also wrote into the printer's device mode, which
    // must agree with them again.
    givePrinterPaper(s.PaperSize, s.Orientation, s.PaperLength, s.PaperWidth);
    ReportControl->SetPageSize(KeptPageWidth, KeptPageHeight);
    fitDesigner();
  }
  SetModalResult(qz::mrCancel);
}

void TMarginkForm::SetupButtonClick() {
  const int choice =
      ChooseOneOfTwo(QStringLiteral("设置自定义纸张大小"), QStringLiteral("设置标准纸张大小"),
                     QStringLiteral("设置选择窗口"));
  // Any answer other than 1 or 2 leaves the paper as it is.
  if (choice == 1)
    customPaper();
  else if (choice == 2)
    standardPaper();
}

void TMarginkForm::customPaper() {
  TSetPrintPaperForm entry(this);
  // The page is offered in millimetres: 758 pixels across give 210, and entering 210 gives 758
  // again.
  entry.WidthEdit->SetText(
      QString::number(qz::roundHalfEven(ReportControl->KeptPageWidth() / kAcross)));
  entry.HeightEdit->SetText(
      QString::number(qz::roundHalfEven(ReportControl->KeptPageHeight() / kDown)));
  // Nothing has been changed up to here, so leaving the entry window without confirming has no
  // effect on the page.
  if (entry.ShowModal() != qz::mrOk) return;
  const double width = MoneyTextToFloat(entry.WidthEdit->Text());
  const double height = MoneyTextToFloat(entry.HeightEdit->Text());
  // CanConfirm has already refused empty and non-positive sizes. The rounded pixels are limited to
  // the page's range before they are stored in 32 bits.
  const qint32 pageWidth = qz::report::clampToPage(qz::roundHalfEven(width * kAcross));
  const qint32 pageHeight = qz::report::clampToPage(qz::roundHalfEven(height * kDown));
  ReportControl->SetCustomPageSize(pageWidth, pageHeight);
  ReportControl->SetPageSize(pageWidth, pageHeight);
  fitDesigner();
  // A paper of its own, upright; the printer's paper derives from the page when printing.
  TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
  ReportPageSettings &s = ReportControl->Settings();
  s.PaperSize = TDeviceMode::DMPAPER_USER;
  s.Orientation = TDeviceMode::DMORIENT_PORTRAIT;
  // Length and width are copied from the device mode as it stands, not from the entry: the size
  // entered lives in the page size set above.
  s.PaperLength = mode->dmPaperLength;
  s.PaperWidth = mode->dmPaperWidth;
  mode->dmOrientation = TDeviceMode::DMORIENT_PORTRAIT;
  // DM_PAPERSIZE is left out, because dmPaperSize is not written here.
  mode->dmFields =
      TDeviceMode::DM_ORIENTATION | TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;
  mode.Unlock();
}

void TMarginkForm::standardPaper() {
  // The dialog leaves its choice in the printer's device mode, which is read back next. Its result
  // is not asked for: without a new choice the values already there are copied.
  qz::report::executePrinterSetup(this);
  {
    // The block ends the use of the device mode once the values are copied, before the page is
    // worked out.
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    ReportPageSettings &s = ReportControl->Settings();
    s.PaperSize = mode->dmPaperSize;
    s.Orientation = mode->dmOrientation;
    s.PaperLength = mode->dmPaperLength;
    s.PaperWidth = mode->dmPaperWidth;
    mode->dmFields = TDeviceMode::DM_PAPERSIZE | TDeviceMode::DM_ORIENTATION |
                     TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;
    mode.Unlock();
  }
  // The kept width is set to 0 and the kept height handed back unchanged. This stands before
  // CalcPageSize, which works on the settings just copied.
  ReportControl->SetKeptPageSize(0, ReportControl->KeptPageHeight());
  ReportControl->CalcPageSize();
  fitDesigner();
}

// Returns 1 after OK and 2 otherwise. With 2 the margins are untouched, but a paper chosen through
// "Setup" may remain, as CancelButtonClick restores only a template that had a paper length.
int ShowPageSetup(TReportDesignForm *designer, TReportControl *control) {
  std::unique_ptr<TMarginkForm> form(TPellorForm::CreateOwned<TMarginkForm>(designer));
  form->ReportControl = control;
  form->DesignerForm = designer;
  form->Prepare();
  if (form->ShowModal() != qz::mrOk) return 2;
  // SetMargin takes left, top, right, bottom, which is not the order of the boxes on the window.
  control->SetMargin(form->LeftMargin->value(), form->TopMargin->value(),
                     form->RightMargin->value(), form->BottomMargin->value());
  return 1;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_margink.cpp"

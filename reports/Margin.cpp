/*
 * Lets the user edit the four margins of a report template file and writes them back on
 * confirmation. ShowMarginSetup builds the form and runs Prepare, which loads the template into
 * the hidden report control and copies its margins into the spin boxes. BitBtn1Click puts the
 * edited margins and the printer's paper into that control and saves it under FileName, so Prepare
 * must have succeeded before either closing button is used. Result carries the outcome to the
 * caller, apart from the modal result.
 */
#include "reports/Margin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/print/QRPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"
#include "reports/PrinterSetupDialog.h"
#include "reports/ReportControl.h"

namespace {

// Whole millimetres; the boxes set no limit a paper could reach.
constexpr int MarginLimit = 99999;

}  // namespace

// The tag can be made only inside TPellorForm, so this constructor is reached through CreateOwned.
// The widgets made here get the form or one of its children as parent and are freed by Qt with it.
TMarginForm::TMarginForm(Owned tag, QWidget *owner) : TPellorForm(tag, owner) {
  setObjectName(QStringLiteral("MarginForm"));
  setWindowTitle(QStringLiteral("报表属性设置"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(369, 255);

  GroupBox1 = new QGroupBox(QStringLiteral("输入参数"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto makeBox = [this](const char *name) {
    auto *box = new QSpinBox(GroupBox1);
    box->setObjectName(QString::fromLatin1(name));
    // QSpinBox clamps a value to its range, so the range reaches below zero as well: a negative
    // margin in a template is shown as it stands and not turned into 0 and saved that way.
    box->setRange(-MarginLimit, MarginLimit);
    box->setFixedWidth(70);
    return box;
  };
  auto makeLabel = [](QWidget *parent, const char *name, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
  };
  TopMargin = makeBox("TopMargin");
  BottomMargin = makeBox("BottomMargin");
  LeftMargin = makeBox("LeftMargin");
  RightMargin = makeBox("RightMargin");
  Label1 = makeLabel(GroupBox1, "Label1", QStringLiteral("上边距:"));
  Label2 = makeLabel(GroupBox1, "Label2", QStringLiteral("下边距:"));
  Label3 = makeLabel(GroupBox1, "Label3", QStringLiteral("左边距:"));
  Label4 = makeLabel(GroupBox1, "Label4", QStringLiteral("右边距:"));
  Label5 = makeLabel(GroupBox1, "Label5", QStringLiteral("单位:毫米"));
  auto *fields = new QGridLayout(GroupBox1);
  fields->setContentsMargins(16, 14, 16, 10);
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(12);
  // The label goes to the given column and its box to the next one. {Label4, RightMargin, 1, 2}
  // puts the label at row 1, column 2 and the box at row 1, column 3.
  const struct {
    QLabel *label;
    QSpinBox *box;
    int row, column;
  } places[] = {{Label1, TopMargin, 0, 0},
                {Label2, BottomMargin, 0, 2},
                {Label3, LeftMargin, 1, 0},
                {Label4, RightMargin, 1, 2}};
  for (const auto &p : places) {
    p.label->setBuddy(p.box);
    fields->addWidget(p.label, p.row, p.column, Qt::AlignRight);
    fields->addWidget(p.box, p.row, p.column + 1);
  }
  fields->setColumnMinimumWidth(2, 70);
  fields->addWidget(Label5, 2, 0, 1, 4, Qt::AlignRight);

  Label6 = makeLabel(this, "Label6", QStringLiteral("打印纸:"));
  SpeedButton2 = new TBitBtn(QStringLiteral("Setup"), this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setFixedSize(75, 25);
  BitBtn1 = new TBitBtn(QStringLiteral("确定"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new TBitBtn(QStringLiteral("取消"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  for (TBitBtn *button : {BitBtn1, BitBtn2}) button->setFixedSize(75, 25);

  ReportControl1 = new TReportControl(this);
  ReportControl1->setObjectName(QStringLiteral("ReportControl1"));
  // An explicit hide keeps Qt from showing this child along with its parent. It is in none of the
  // layouts below either, so it takes no room in the fixed-size dialog.
  ReportControl1->hide();

  auto *paper = new QHBoxLayout;
  paper->addWidget(Label6);
  paper->addWidget(SpeedButton2);
  paper->addStretch(1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addSpacing(12);
  buttons->addWidget(BitBtn2);
  buttons->addStretch(1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 14);
  layout->setSpacing(12);
  layout->addWidget(GroupBox1);
  layout->addLayout(paper);
  layout->addStretch(1);
  layout->addLayout(buttons);

  SpeedButton2->OnClick = [this](QObject *) { SpeedButton2Click(); };
  BitBtn1->OnClick = [this](QObject *) { BitBtn1Click(); };
  BitBtn2->OnClick = [this](QObject *) { BitBtn2Click(); };
  setTabOrder(TopMargin, BottomMargin);
  setTabOrder(BottomMargin, LeftMargin);
  setTabOrder(LeftMargin, RightMargin);
  setTabOrder(RightMargin, SpeedButton2);
  setTabOrder(SpeedButton2, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
}

void TMarginForm::Prepare(const QString &fileName) {
  FileName = fileName;
  Result = 0;
  // Abort raises, so the lines below never read margins from a control without a template.
  if (!ReportControl1->LoadFromFile(fileName)) Abort();
  const ReportMargins m = ReportControl1->GetMargin();
  LeftMargin->setValue(m.Left);
  TopMargin->setValue(m.Top);
  RightMargin->setValue(m.Right);
  BottomMargin->setValue(m.Bottom);
  // The printer setup starts from the template's paper; length and width go without their
  // bits, so only the code and the orientation reach the printer.
  const ReportPageSettings &s = ReportControl1->Settings();
  TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
  mode->dmFields = TDeviceMode::DM_PAPERSIZE | TDeviceMode::DM_ORIENTATION;
  mode->dmPaperSize = s.PaperSize;
  mode->dmOrientation = s.Orientation;
  mode->dmPaperLength = s.PaperLength;
  mode->dmPaperWidth = s.PaperWidth;
  mode.Unlock();
}

// A cancelled setup puts Result back to 0 even after an earlier confirmed one. The value lasts
// only until one of the two closing buttons sets its own, so it reaches the caller when the dialog
// is closed in another way, such as from the title bar.
void TMarginForm::SpeedButton2Click() { Result = qz::report::executePrinterSetup(this) ? 1 : 0; }

void TMarginForm::BitBtn1Click() {
  // The page from the printer's current page; the tail takes the printer's paper with it, so
  // that the file's page and paper agree at the next print.
  ReportControl1->SetKeptPageSize(0, 0);
  ReportControl1->CalcPageSize();
  ReportControl1->SetMargin(LeftMargin->value(), TopMargin->value(), RightMargin->value(),
                            BottomMargin->value());
  {
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    mode->dmFields = 0;  // read only
    // The assignments go through a reference into the control, so they must come before SaveToFile
    // to be part of the written file.
    ReportPageSettings &s = ReportControl1->Settings();
    s.PaperSize = mode->dmPaperSize;
    s.Orientation = mode->dmOrientation;
    s.PaperLength = mode->dmPaperLength;
    s.PaperWidth = mode->dmPaperWidth;
  }
  ReportControl1->SaveToFile(FileName);
  ReportControl1->ResetContent();
  // Set only after the file was written: if saving raises, the dialog is not closed here and
  // Result does not report a rewritten file.
  Result = 1;
  SetModalResult(qz::mrOk);
}

// Clears a 1 left by a confirmed printer setup, so that the caller sees no change. The printer
// setup itself is not undone here.
void TMarginForm::BitBtn2Click() {
  Result = 0;
  SetModalResult(qz::mrCancel);
}

// Centres the dialog in the screen's available area whenever it is shown. The middle of a 369 by
// 255 window is (184, 127), so its top left corner goes that far left of and above the area's
// centre. Without a screen the window is not moved.
void TMarginForm::showEvent(QShowEvent *event) {
  TPellorForm::showEvent(event);
  if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TMarginForm *ShowMarginSetup(QWidget *owner, const QString &fileName) {
  // The unique_ptr owns the form only while Prepare can still raise; after release the caller must
  // delete it.
  std::unique_ptr<TMarginForm> form(TPellorForm::CreateOwned<TMarginForm>(owner));
  form->Prepare(fileName);
  return form.release();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_Margin.cpp"

// The base form of the page setup dialogs and the printer setup: the plain construction refused
// without leaving a window, a form made by CreateOwned owned by its owner with its creation
// handler run; the printer setup starting from the current printer's device mode, "确定" making
// the chosen printer current with the chosen paper and orientation, "取消" leaving the printer
// there was, a paper of its own kept on offer, a printer without a device mode refused.
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include "platform/core/Exceptions.h"
#include "platform/print/QRPrinter.h"
#include "platform/ui/Buttons.h"
#include "reports/PellorForm.h"
#include "reports/PrinterSetupDialog.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/support/QzTest.h"

namespace {

using qz::test::FakePrinters;
using qz::test::PrinterServiceScope;
using qz::test::QzTest;

// A form for the CreateOwned test: its constructor takes the Owned tag that TPellorForm asks for
// and hands it on, so CreateOwned can build it with a caption as an extra argument. `created` gets
// its false after the base constructor has finished, and a virtual call made in that constructor
// would not reach this override. A true value therefore shows that FormCreate ran once the whole
// object existed.
class ProbeForm : public TPellorForm {
 public:
  ProbeForm(Owned tag, QWidget *owner, QString caption) : TPellorForm(tag, owner) {
    setWindowTitle(caption);
  }
  bool created = false;

 protected:
  void FormCreate() override { created = true; }
};

// Counts the TForm windows among the application's top-level widgets and leaves out those marked
// WA_DontShowOnScreen. A plain QWidget, such as the owner in the tests, is not a TForm and does
// not count.
int topLevelWindows() {
  int count = 0;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (!w->testAttribute(Qt::WA_DontShowOnScreen) && qobject_cast<TForm *>(w)) ++count;
  return count;
}

using PellorForm = QzTest;

TEST_F(PellorForm, ThePlainConstructionIsRefusedAndLeavesNoWindow) {
  QWidget owner;
  // Both counts are compared as before and after, so forms left open elsewhere do not disturb the
  // result.
  const int before = topLevelWindows();
  const int children = int(owner.children().size());
  try {
    TPellorForm form(&owner);
    ADD_FAILURE() << "constructed";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, "不允许调用该方法");
  }
  // When a constructor throws, the base parts already built are destroyed. The QWidget part must
  // then be gone from the application's list as well as from the owner's children.
  EXPECT_EQ(topLevelWindows(), before);
  EXPECT_EQ(int(owner.children().size()), children);
}

TEST_F(PellorForm, CreateOwnedBuildsTheFormForItsOwner) {
  QWidget owner;
  // The pointer is declared after `owner`, so the form is deleted first and leaves the owner's
  // children. In the other order the owner would delete it and the pointer would delete it again.
  std::unique_ptr<ProbeForm> form(TPellorForm::CreateOwned<ProbeForm>(&owner, "报表属性设置"));
  EXPECT_EQ(form->parentWidget(), &owner);
  EXPECT_TRUE(form->created) << "the creation handler ran";
  // A widget with a parent is a window only if its flags say so, hence the check beside
  // parentWidget().
  EXPECT_TRUE(form->isWindow());
  EXPECT_EQ(form->windowTitle(), "报表属性设置");
  EXPECT_EQ(form->font().family(), "宋体");
  std::unique_ptr<TPellorForm> plain(TPellorForm::CreateOwned<TPellorForm>(nullptr));
  EXPECT_TRUE(plain->Created());
}

class PrinterSetup : public QzTest {
 protected:
  // Two printers, of which the first is the default and the second has A3 as its own paper, so a
  // switch of printer shows in the paper box.
  void SetUp() override {
    QzTest::SetUp();
    service.outputFolder = tempPath();
    service.printers = {{"办公室"}, {"库房"}};
    service.printers[1].settings->PageSize = QPageSize(QPageSize::A3);
    service.defaultName = "办公室";
    scope = std::make_unique<PrinterServiceScope>(service);
  }
  void TearDown() override {
    scope.reset();
    QzTest::TearDown();
  }
  // Returns a copy, so the values can be compared after `mode` is gone. Its dmFields is cleared
  // and tells a caller nothing.
  static TDeviceMode currentMode() {
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    mode->dmFields = 0;
    return *mode;
  }
  // Finds a paper by the start of its text, because an item may carry its size after the name. The
  // first match wins; -1 means no match, and a combo box given -1 shows no selection.
  static int paperIndex(TPrinterSetupDialog &d, const QString &start) {
    for (int i = 0; i < d.PaperBox->count(); ++i)
      if (d.PaperBox->itemText(i).startsWith(start)) return i;
    return -1;
  }

  // Declared before `scope` and so destroyed after it: the scope was made from this object.
  FakePrinters service;
  std::unique_ptr<PrinterServiceScope> scope;
};

TEST_F(PrinterSetup, StartsFromTheCurrentPrinterAndConfirmsTheChoice) {
  responder().onDialog([](QDialog &dialog) {
    auto *d = qobject_cast<TPrinterSetupDialog *>(&dialog);
    EXPECT_NE(d, nullptr);
    // The cast gives both returns the type int, which a lambda without a declared return type
    // needs.
    if (!d) return int(qz::mrCancel);
    EXPECT_EQ(d->windowTitle(), "打印设置");
    EXPECT_EQ(d->PrinterBox->count(), 3) << "both printers and the PDF printer";
    EXPECT_EQ(d->PrinterBox->currentText(), "办公室");
    EXPECT_TRUE(d->PaperBox->currentText().startsWith("A4"));
    EXPECT_TRUE(d->PortraitButton->isChecked());
    // The other printer shows its own paper.
    d->PrinterBox->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // test emits it.
    emit d->PrinterBox->activated(1);
    EXPECT_TRUE(d->PaperBox->currentText().startsWith("A3"));
    d->PaperBox->setCurrentIndex(paperIndex(*d, "B5"));
    d->LandscapeButton->setChecked(true);
    qz::test::grabToPng(d, "printer_setup_dialog");
    QTest::mouseClick(d->OkButton, Qt::LeftButton);
    return d->ModalResult();
  });
  EXPECT_TRUE(qz::report::executePrinterSetup(nullptr));
  EXPECT_EQ(TQRPrinter::CurrentPrinter()->Name, "库房");
  const TDeviceMode mode = currentMode();
  EXPECT_EQ(mode.dmPaperSize, TDeviceMode::DMPAPER_B5);
  EXPECT_EQ(mode.dmOrientation, TDeviceMode::DMORIENT_LANDSCAPE);
  // Sizes are in tenths of a millimetre: 1820 by 2570 is 182 x 257 mm. Landscape does not swap
  // them; the width stays the shorter side.
  EXPECT_EQ(mode.dmPaperWidth, 1820);
  EXPECT_EQ(mode.dmPaperLength, 2570);
}

TEST_F(PrinterSetup, CancelLeavesThePrinterThereWas) {
  responder().onDialog([](QDialog &dialog) {
    auto *d = qobject_cast<TPrinterSetupDialog *>(&dialog);
    d->PrinterBox->setCurrentIndex(1);
    emit d->PrinterBox->activated(1);
    d->LandscapeButton->setChecked(true);
    QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    return d->ModalResult();
  });
  EXPECT_FALSE(qz::report::executePrinterSetup(nullptr));
  EXPECT_EQ(TQRPrinter::CurrentPrinter()->Name, "办公室");
  EXPECT_EQ(currentMode().dmOrientation, TDeviceMode::DMORIENT_PORTRAIT);
  // Closed by its title bar (or answered otherwise): the same.
  responder().onDialog([](QDialog &dialog) {
    auto *d = qobject_cast<TPrinterSetupDialog *>(&dialog);
    d->PrinterBox->setCurrentIndex(1);
    emit d->PrinterBox->activated(1);
    return int(qz::mrCancel);
  });
  EXPECT_FALSE(qz::report::executePrinterSetup(nullptr));
  EXPECT_EQ(TQRPrinter::CurrentPrinter()->Name, "办公室");
}

TEST_F(PrinterSetup, APaperOfItsOwnStaysOnOffer) {
  {
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    mode->dmPaperSize = TDeviceMode::DMPAPER_USER;
    mode->dmPaperLength = 1500;
    // The block ends here so that `mode` is released before the dialog reads the printer. The
    // dialog names the width first: 1000 and 1500 become 100.0 x 150.0.
    mode->dmPaperWidth = 1000;
  }
  responder().onDialog([](QDialog &dialog) {
    auto *d = qobject_cast<TPrinterSetupDialog *>(&dialog);
    EXPECT_EQ(d->PaperBox->currentText(), "自定义 (100.0 x 150.0 毫米)");
    return int(qz::mrOk);
  });
  EXPECT_TRUE(qz::report::executePrinterSetup(nullptr));
  const TDeviceMode mode = currentMode();
  EXPECT_EQ(mode.dmPaperSize, TDeviceMode::DMPAPER_USER);
  EXPECT_EQ(mode.dmPaperLength, 1500);
  EXPECT_EQ(mode.dmPaperWidth, 1000);
}

TEST_F(PrinterSetup, APrinterWithoutADeviceModeIsRefused) {
  service.printers[0].settings.reset();
  service.pdfPrinter = false;
  // With the PDF printer off and the second printer removed, the one without settings is all that
  // is left to start from.
  service.printers.removeLast();
  try {
    qz::report::executePrinterSetup(nullptr);
    ADD_FAILURE() << "no refusal";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, "Could Not Initialize TdeviceMode Structure");
  }
}

}  // namespace

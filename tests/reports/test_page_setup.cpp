// The designer's page setup "报表属性设置": the margins reaching the control only on "确定",
// a paper of its own in millimetres (210 × 297 is the page 758 × 1037, shown again as 210 and
// 297), a standard paper of the printer, "取消" putting the paper back only for a template
// that had one, a refused size leaving the page as it was, and a printer without settings.
// Also the factory through which the run time and the preview open the designer.
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include "reports/PellorForm.h"
#include "reports/PrinterSetupDialog.h"
#include "reports/ReportDesignerFactory.h"
#include "reports/SetPrintPaperFormUnit.h"
#include "reports/margink.h"
#include "tests/reports/DesignerFixtures.h"

namespace {

using namespace qz::report::test;

// Each test works on a designer with a fresh 2 by 2 table. run() opens the page setup and hands it
// to the test's function; customPaper() plays the nested dialogs behind "Setup". The paper and
// page helpers then compare the control with the printer.
class PageSetup : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    form = designer();
    show(form);
    newTable(form, 2, 2);
    // Set after the table is made, so a later false can be put down to the page setup.
    form->Saved = true;
  }
  // The page setup of the designer's "报表属性设置", driven by `drive` while it is shown.
  int run(const std::function<void(TMarginkForm &)> &drive) {
    responder().onDialog([drive](QDialog &d) {
      auto *setup = qobject_cast<TMarginkForm *>(&d);
      EXPECT_NE(setup, nullptr);
      if (!setup) return 0;
      d.show();
      drive(*setup);
      return d.isVisible() ? int(qz::mrNone) : d.result();
    });
    return ShowPageSetup(form, form->ReportControl1);
  }
  // "Setup" choosing a paper of its own of `width` × `height`; `shown` receives what the entry
  // showed first.
  void customPaper(TMarginkForm &setup, const QString &width, const QString &height,
                   QStringList *shown = nullptr) {
    // Two answers are queued in the order the dialogs open: first the choice window, where item 1
    // leads to a typed size, then the size entry. Both must be in place before the click, which
    // returns after they have closed.
    responder().onDialog(chooseItem(1, &choiceCaption));
    responder().onDialog(
        onDesignerDialog<TSetPrintPaperForm>([width, height, shown](TSetPrintPaperForm &entry) {
          // Read before the new values go in, since SetText below replaces what the entry opened
          // with.
          if (shown) *shown = QStringList{entry.WidthEdit->Text(), entry.HeightEdit->Text()};
          entry.WidthEdit->SetText(width);
          entry.HeightEdit->SetText(height);
        }));
    setup.SetupButton->click();
  }
  QSize page() const {
    return {form->ReportControl1->PageWidth(), form->ReportControl1->PageHeight()};
  }
  // The order is size code, orientation, length, width, the same as in printerPaper(), so one
  // expected list serves for both the control and the printer.
  static QList<qint32> paper(const TReportControl *control) {
    const ReportPageSettings &s = control->Settings();
    return {s.PaperSize, s.Orientation, s.PaperLength, s.PaperWidth};
  }
  static QList<qint32> printerPaper() {
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    mode->dmFields = 0;
    return {mode->dmPaperSize, mode->dmOrientation, mode->dmPaperLength, mode->dmPaperWidth};
  }

  TReportDesignForm *form = nullptr;
  QString choiceCaption;
};

TEST_F(PageSetup, TheMarginsReachTheControlOnlyAfterOk) {
  const ReportMargins before = form->ReportControl1->GetMargin();
  // In the order left, top, right, bottom: right is 10 and bottom 15. The values entered below
  // exchange these two, so a mix-up between the boxes cannot pass.
  EXPECT_EQ(before, (ReportMargins{20, 20, 10, 15}));
  const int result = run([&](TMarginkForm &setup) {
    EXPECT_EQ(setup.windowTitle(), QString("报表属性设置"));
    EXPECT_EQ(setup.TopMargin->value(), 20);
    EXPECT_EQ(setup.BottomMargin->value(), 15);
    EXPECT_EQ(setup.LeftMargin->value(), 20);
    EXPECT_EQ(setup.RightMargin->value(), 10);
    setup.TopMargin->setValue(20);
    setup.BottomMargin->setValue(10);
    setup.LeftMargin->setValue(20);
    setup.RightMargin->setValue(15);
    // Checked while the dialog is still open: the boxes have changed but the control has not.
    EXPECT_EQ(form->ReportControl1->GetMargin(), before);
    qz::test::grabToPng(&setup, "designer_page_setup");
    setup.OkButton->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(form->ReportControl1->GetMargin(), (ReportMargins{20, 20, 15, 10}));

  // "取消" and Esc keep the margins and answer 2.
  for (bool escape : {false, true}) {
    const int cancelled = run([&](TMarginkForm &setup) {
      // 33 differs from every margin in use, so a value that leaked through would be seen.
      setup.TopMargin->setValue(33);
      if (escape)
        QTest::keyClick(&setup, Qt::Key_Escape);
      else
        setup.CancelButton->click();
    });
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(form->ReportControl1->GetMargin(), (ReportMargins{20, 20, 15, 10}));
  }

  // Through the designer's command: changed only when confirmed.
  responder().onDialog([](QDialog &d) {
    d.show();
    static_cast<TMarginkForm &>(d).CancelButton->click();
    return d.result();
  });
  form->ActionPageSetup->trigger();
  // Cancelling must not mark the template as changed. Confirming below does so even though no
  // margin was edited.
  EXPECT_TRUE(form->Saved);
  responder().onDialog([](QDialog &d) {
    d.show();
    static_cast<TMarginkForm &>(d).OkButton->click();
    return d.result();
  });
  form->ActionPageSetup->trigger();
  EXPECT_FALSE(form->Saved);
}

TEST_F(PageSetup, APaperOfItsOwnInMillimetres) {
  // A typed size becomes page units at 758/210 across and 1037/297 down. So 100 mm gives 360.95,
  // rounded to 361, across and 349.16, rounded to 349, down: a square paper does not give a square
  // page.
  struct Case {
    QString width, height;
    QSize page;
  } cases[] = {{"210", "297", {758, 1037}}, {"100", "100", {361, 349}}};
  const int result = run([&](TMarginkForm &setup) {
    QStringList shown;
    for (const Case &c : cases) {
      customPaper(setup, c.width, c.height);
      // The page changes as soon as the size entry is confirmed, while the page setup is still
      // open; margins, in contrast, wait for "确定".
      EXPECT_EQ(page(), c.page);
      EXPECT_EQ(form->ReportControl1->CustomPageWidth(), c.page.width());
      EXPECT_EQ(form->ReportControl1->CustomPageHeight(), c.page.height());
      EXPECT_EQ(form->ReportControl1->KeptPageWidth(), c.page.width());
      // The designer fits the new page.
      EXPECT_EQ(form->ReportControl1->Scale(), form->Zoom);
      // Reopened, the entry shows the millimetres again.
      responder().onDialog(chooseItem(1));
      responder().onDialog(onDesignerDialog<TSetPrintPaperForm>(
          [&shown](TSetPrintPaperForm &entry) {
            shown = QStringList{entry.WidthEdit->Text(), entry.HeightEdit->Text()};
          },
          false));
      setup.SetupButton->click();
      // The millimetres must come back whole although the page holds rounded units: 349 units down
      // are 99.95 mm, and the entry has to show 100.
      EXPECT_EQ(shown, (QStringList{c.width, c.height}));
    }
    setup.OkButton->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(choiceCaption, QString("设置选择窗口"));
  // A paper of its own, upright, with the printer's length and width.
  EXPECT_EQ(paper(form->ReportControl1), (QList<qint32>{256, 1, 2970, 2100}));
  EXPECT_EQ(page(), QSize(361, 349));
}

TEST_F(PageSetup, CancelPutsBackThePaperOfATemplateThatHadOne) {
  TReportControl *control = form->ReportControl1;
  // A reference into the control, so these assignments make it a template with a paper before the
  // page setup opens and notes what to put back.
  ReportPageSettings &s = control->Settings();
  s.PaperSize = 9;
  s.Orientation = 1;
  s.PaperLength = 2970;
  s.PaperWidth = 2100;
  control->SetPageSize(758, 1037);
  const int result = run([&](TMarginkForm &setup) {
    EXPECT_EQ(setup.KeptPaperLength, 2970);
    customPaper(setup, "100", "100");
    // Proves that the new paper really reached the control, without which the checks after "取消"
    // would pass with nothing undone.
    EXPECT_EQ(page(), QSize(361, 349));
    EXPECT_EQ(paper(control).first(), 256);
    setup.CancelButton->click();
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(page(), QSize(758, 1037));
  EXPECT_EQ(paper(control), (QList<qint32>{9, 1, 2970, 2100}));
  // Cancelling has to restore the printer as well as the control, or the two would disagree about
  // the paper.
  EXPECT_EQ(printerPaper(), (QList<qint32>{9, 1, 2970, 2100}));
  EXPECT_EQ(control->Scale(), form->Zoom);
}

TEST_F(PageSetup, ATemplateWithoutPaperKeepsTheStandardPaperChosenThenCancelled) {
  TReportControl *control = form->ReportControl1;
  // A paper length of 0 marks a template that has no paper of its own. There is then nothing to
  // put back, and the choice made under "Setup" survives "取消".
  ASSERT_EQ(control->Settings().PaperLength, 0);
  const QSize a4 = page();
  const int result = run([&](TMarginkForm &setup) {
    // Item 2 leads to the printer's own setup dialog, where item 1 leads to the typed size.
    responder().onDialog(chooseItem(2));
    responder().onDialog([](QDialog &d) {
      auto &printer = static_cast<TPrinterSetupDialog &>(d);
      d.show();
      printer.PaperBox->setCurrentIndex(printer.PaperBox->findText("A3", Qt::MatchStartsWith));
      printer.LandscapeButton->setChecked(true);
      printer.OkButton->click();
      return d.result();
    });
    setup.SetupButton->click();
    setup.CancelButton->click();
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(paper(control), (QList<qint32>{8, 2, 4200, 2970}));
  // The page of the printer's A3 held across, at 96 dots per inch.
  EXPECT_EQ(page(), QSize(1588, 1123));
  EXPECT_NE(page(), a4);
  EXPECT_EQ(control->KeptPageWidth(), 1588);
}

TEST_F(PageSetup, ARefusedSizeLeavesThePageAsItWas) {
  const QSize before = page();
  run([&](TMarginkForm &setup) {
    // Zero and negative widths share one message, while an empty width has its own. Only one value
    // is wrong in each case, so the message expected is unambiguous.
    struct Case {
      const char *width, *height, *message;
    } cases[] = {{"0", "297", "纸张宽度必须大于零"},
                 {"-5", "297", "纸张宽度必须大于零"},
                 {"210", "0", "纸张高度必须大于零"},
                 {"", "297", "必须输入纸张宽度"}};
    for (const Case &c : cases) {
      SCOPED_TRACE(c.message);
      responder().onDialog(chooseItem(1));
      responder().onDialog([&](QDialog &d) {
        auto &entry = static_cast<TSetPrintPaperForm &>(d);
        d.show();
        entry.WidthEdit->SetText(c.width);
        entry.HeightEdit->SetText(c.height);
        // Queued just before the click, because the message opens on top of the entry from inside
        // that click.
        responder().answer(QString::fromUtf8(c.message), qz::mrOk);
        entry.OkButton->click();
        // A refused size keeps the entry open for correction, so the test has to cancel it before
        // the page setup can go on.
        EXPECT_TRUE(d.isVisible());
        entry.CancelButton->click();
        return d.result();
      });
      setup.SetupButton->click();
      EXPECT_EQ(page(), before);
    }
    // Confirming the page setup after nothing but refused sizes must leave the page alone too.
    setup.OkButton->click();
  });
  EXPECT_EQ(page(), before);
  EXPECT_GT(form->Zoom, 0);
}

TEST_F(PageSetup, APrinterWithoutSettingsStopsThePageSetup) {
  // Without the PDF printer, the one printer left has no settings, so there is nothing usable to
  // fall back on.
  printers.pdfPrinter = false;
  printers.printers = {{"坏打印机", std::nullopt}};
  responder().answer("Could Not Initialize TdeviceMode Structure", qz::mrOk);
  // No page setup dialog is queued: the command must end after the message and leave the template
  // marked as saved.
  form->ActionPageSetup->trigger();
  EXPECT_TRUE(form->Saved);
}

TEST_F(PageSetup, ThePlainConstructionOfThePageSetupIsRefused) {
  EXPECT_THROW(TPellorForm refused(form), Exception);
  // CreateOwned is the way to get this form. The unique_ptr deletes it while its parent, the
  // designer, is still alive.
  std::unique_ptr<TMarginkForm> setup(TPellorForm::CreateOwned<TMarginkForm>(form));
  EXPECT_EQ(setup->parentWidget(), form);
}

// ---------------------------------------------------------------------------------------------
// The factory of the run time's edit request and the preview's "修改模板".

TEST_F(PageSetup, TheInstalledFactoryOpensTheDesignerOnAStreamOrAFile) {
  InstallReportDesigner();
  ASSERT_NE(qz::report::designerFactory(), nullptr);
  const QString file = tempPath() + "/edit.rep";
  writeTemplate(file, {"页"});
  QByteArray bytes = fileBytes(file);
  // The buffer works directly on `bytes`, so what the designer saves to the stream can be read
  // from `bytes` afterwards; `bytes` must outlive the buffer.
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadWrite);

  QWidget preview;
  std::unique_ptr<TReportDesignerWindow> window =
      qz::report::designerFactory()->CreateDesigner(&preview);
  window->OpenTemplateStream(stream);
  // Called before ShowModal, so the preview action is already disabled when the designer appears.
  // The second designer below omits the call and keeps the action enabled.
  window->DisablePrintPreview();
  responder().onDialog([&](QDialog &d) {
    auto *designerForm = qobject_cast<TReportDesignForm *>(&d);
    EXPECT_NE(designerForm, nullptr);
    if (!designerForm) return 0;
    d.show();
    EXPECT_EQ(designerForm->parentWidget(), &preview);
    EXPECT_FALSE(designerForm->ActionPreview->isEnabled());
    EXPECT_TRUE(designerForm->StreamMode);
    EXPECT_EQ(texts(designerForm), QStringList{"页|"});
    // Fills the empty second cell, turning the line "页|" into "页|改", the text looked for in
    // `bytes` once the designer has closed.
    cellAt(designerForm, 0, 1)->SetCellText("改");
    designerForm->ActionSave->trigger();
    designerForm->Saved = true;
    designerForm->close();
    return d.result();
  });
  window->ShowModal();
  EXPECT_EQ(texts(bytes), QStringList{"页|改"});

  std::unique_ptr<TReportDesignerWindow> onFile =
      qz::report::designerFactory()->CreateDesigner(nullptr);
  onFile->OpenTemplateFile(file);
  responder().onDialog([&](QDialog &d) {
    auto &designerForm = static_cast<TReportDesignForm &>(d);
    EXPECT_EQ(designerForm.FileName, file);
    EXPECT_TRUE(designerForm.ActionPreview->isEnabled());
    return int(qz::mrCancel);
  });
  onFile->ShowModal();
  // The factory is global to the process, so it is removed again to keep it from reaching later
  // tests.
  qz::report::setDesignerFactory(nullptr);
}

}  // namespace

#pragma once
// Answers for the designer's choice windows, file dialogs and small dialogs, and a run time's
// preview that keeps what it was shown. Header-only; no database.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "library/QZEditUnit.h"
#include "library/SelectItemFormUnit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/DesignerDialog.h"
#include "reports/NewDialog.h"
#include "reports/ReportRunTime.h"
#include "reports/ReportTemplate.h"
#include "reports/SavePrintTableFormUnit.h"
#include "tests/support/ScriptedResponder.h"

namespace qz::report::test {

using DialogAction = qz::test::ScriptedResponder::DialogAction;

// A choice window answered with its n-th item (1-based); 0 closes it by its title bar.
inline DialogAction chooseItem(int n, QString *caption = nullptr) {
  return [n, caption](QDialog &d) {
    auto &form = static_cast<TRadioChoiceForm &>(d);
    d.show();
    if (caption) *caption = d.windowTitle();
    if (n <= 0) {
      d.close();
    } else {
      form.RadioGroup->Button(n - 1)->click();
      form.Button_ok->click();
    }
    return d.result();
  };
}

// A file dialog that takes `path` (or is cancelled when it is empty).
inline DialogAction takeFile(const QString &path, QFileDialog::AcceptMode *mode = nullptr,
                             QString *suffix = nullptr) {
  return [path, mode, suffix](QDialog &d) {
    auto &dialog = static_cast<QFileDialog &>(d);
    if (mode) *mode = dialog.acceptMode();
    if (suffix) *suffix = dialog.defaultSuffix();
    if (path.isEmpty()) return int(QDialog::Rejected);
    dialog.selectFile(path);
    return int(QDialog::Accepted);
  };
}

// A dialog of the designer shown, given to `fill`, then confirmed (or cancelled).
template <class Dialog>
DialogAction onDesignerDialog(std::function<void(Dialog &)> fill, bool confirm = true) {
  return [fill, confirm](QDialog &d) {
    auto *dialog = qobject_cast<Dialog *>(&d);
    EXPECT_NE(dialog, nullptr) << d.metaObject()->className();
    if (!dialog) return 0;
    d.show();
    if (fill) fill(*dialog);
    if (confirm)
      dialog->OkButton->click();
    else
      dialog->CancelButton->click();
    return d.result();
  };
}

// The title entry answered with `title` typed.
inline DialogAction enterTitle(const QString &title) {
  return onDesignerDialog<TSavePrintTableForm>(
      [title](TSavePrintTableForm &form) { form.TitleEdit->SetText(title); });
}

// A run time's preview that keeps the texts of the pages it was shown.
class RecordingPreview : public TReportRunTimeWindows {
 public:
  QList<QStringList> shownPages;
  int previews = 0;

  void ShowProgress(TReportRunTime &) override {}
  void CloseProgress(TReportRunTime &) override {}
  void ShowPreview(TReportRunTime &runTime, bool) override {
    ++previews;
    for (const QByteArray &stream : runTime.PageStreams()) {
      ReportPage page;
      QStringList texts;
      if (readTemplate(stream, 0, page).ok())
        for (const auto &line : page.Lines)
          for (const auto &cell : line->Cells) texts << cell->CellText();
      shownPages << texts;
    }
  }
  void PagesRebuilt(TReportRunTime &) override {}
  int ShowMarginDialog(TReportRunTime &, const QString &) override { return 0; }
};

}  // namespace qz::report::test

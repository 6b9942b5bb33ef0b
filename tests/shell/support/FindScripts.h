#pragma once
// What a test answers the search window and the sort chooser with when a window shows them
// modally: "全部数据", cancel, one condition line, or an item of the sort choice.
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "library/QZFindFormUnit.h"
#include "library/SelectItemFormUnit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StdCtrls.h"
#include "tests/library/ModalScripts.h"

namespace qz::test {

inline void scriptSearchAllData(ScriptedResponder &responder) {
  responder.onDialog(shownWindow([](QDialog &d) {
    QTest::mouseClick(static_cast<TQZFindForm &>(d).AllDataButton, Qt::LeftButton);
  }));
}

inline void scriptSearchCancelled(ScriptedResponder &responder) {
  responder.onDialog(shownWindow([](QDialog &d) {
    QTest::mouseClick(static_cast<TQZFindForm &>(d).CloseButton, Qt::LeftButton);
  }));
}

// One line "<caption> <relation> <text>" per entry, joined by "并且" (and), then OK.
inline void scriptSearchFor(ScriptedResponder &responder, const QList<QStringList> &lines) {
  responder.onDialog(shownWindow([=](QDialog &d) {
    auto &form = static_cast<TQZFindForm &>(d);
    // The lines of an earlier search go first.
    for (int guard = 0; form.ListBox1->count() > 0 && guard < 20; ++guard) {
      form.ListBox1->item(0)->setSelected(true);
      form.ClearButtonClick();
    }
    for (const QStringList &line : lines) {
      if (form.ListBox1->count() > 0) form.AndButton->setChecked(true);
      chooseEntry(form.ComboBox1, line.value(0));
      chooseEntry(form.ComboBox2, line.value(1));
      form.TextEdit->setFocus();
      form.TextEdit->setText(line.value(2));
      QTest::mouseClick(form.DownButton, Qt::LeftButton);
    }
    QTest::mouseClick(form.SureButton, Qt::LeftButton);
  }));
}

inline void scriptSearchFor(ScriptedResponder &responder, const QString &caption,
                            const QString &relation, const QString &text) {
  scriptSearchFor(responder, QList<QStringList>{{caption, relation, text}});
}

// The sort chooser: the 1-based item, or 0 to close it.
inline void scriptSortChoice(ScriptedResponder &responder, int item) {
  responder.onDialog(shownWindow([item](QDialog &d) {
    auto &form = static_cast<TRadioChoiceForm &>(d);
    if (item == 0) {
      d.close();
      return;
    }
    form.RadioGroup->SetItemIndex(item - 1);
    form.Button_ok->click();
  }));
}

}  // namespace qz::test

#pragma once
// Working a modal window a test expects: shown and driven while the responder holds it, and
// picking list entries as the user does.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QTest>

#include "platform/ui/Messages.h"
#include "tests/support/ScriptedResponder.h"

namespace qz::test {

// Shows the modal window handed to the responder, lets `drive` work it, and answers with the
// window's result (Cancel when it is still open).
template <typename Drive>
ScriptedResponder::DialogAction shownWindow(Drive drive) {
  return [drive](QDialog &dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    drive(dialog);
    if (dialog.isVisible()) {
      dialog.hide();
      return int(qz::mrCancel);
    }
    return dialog.result();
  };
}

// Picks an entry of a list as the user does: the list's change event follows.
inline void chooseEntry(QComboBox *box, const QString &text) {
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box->setFocus();
  box->setCurrentIndex(index);
  emit box->activated(index);
}

inline QStringList entries(const QComboBox *box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

}  // namespace qz::test

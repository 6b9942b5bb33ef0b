#pragma once
// Helpers of the search tests: field descriptions, texts printed as text, and a modal window
// handed to the scripted responder that the test drives while it is shown.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <ostream>

#include "library/QZFun.h"
#include "platform/ui/Messages.h"
#include "tests/support/ScriptedResponder.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) {
  *os << '{' << l.join("|").toStdString() << '}';
}

namespace qz::test {

inline TFieldsData findField(const QString &name, const QString &caption, const QString &kind,
                             const QString &code, const QString &second = {},
                             const QString &alias = {}) {
  TFieldsData f;
  f.FieldName = name;
  f.Caption = caption;
  f.Kind = kind;
  f.FindCode = code;
  f.SecondText = second;
  f.TableAlias = alias;
  return f;
}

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

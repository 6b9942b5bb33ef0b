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
#include "tests/library/ModalScripts.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/core/QtPrinters.h"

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

}  // namespace qz::test

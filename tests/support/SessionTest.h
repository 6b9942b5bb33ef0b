#pragma once
// Fixture for tests of the library and above: the base fixture plus fresh session values (the
// program's globals, the date format, and the application's handler, main window and
// terminate flag).
#include "library/QZGlobals.h"
#include "platform/core/DateFormats.h"
#include "platform/ui/Application.h"
#include "tests/support/QzTest.h"
#include "tests/support/core/QtPrinters.h"

namespace qz::test {

class SessionTest : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    resetSession();
  }
  void TearDown() override {
    resetSession();
    QzTest::TearDown();
  }

 private:
  static void resetSession() {
    ResetSessionGlobals();
    qz::dates::resetSettings();
    qz::app::setExceptionHandler({});
    qz::app::setMainForm(nullptr);
    qz::app::resetTerminated();
  }
};

}  // namespace qz::test

#pragma once
// A session whose exports open nothing on the desktop: the open handler answers that it opened
// the file, as the desktop would.
#include "platform/ui/DesktopOpen.h"
#include "tests/support/SessionTest.h"

namespace qz::test {

class ExportSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    qz::desktop::setOpenHandler([](const QString &) { return true; });
  }
  void TearDown() override {
    qz::desktop::setOpenHandler(nullptr);
    SessionTest::TearDown();
  }
};

}  // namespace qz::test

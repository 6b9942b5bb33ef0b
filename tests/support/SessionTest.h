#pragma once
// Fixture for tests of the library and above: the base fixture plus fresh session values.
#include "library/QZGlobals.h"
#include "tests/support/QzTest.h"

namespace qz::test {

class SessionTest : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    ResetSessionGlobals();
  }
  void TearDown() override {
    ResetSessionGlobals();
    QzTest::TearDown();
  }
};

}  // namespace qz::test

#pragma once
// The base fixture of the tests with windows: each test's own folders and clock, and a
// scripted responder for every prompt.
#include <QString>
#include <memory>

#include "tests/support/ScriptedResponder.h"
#include "tests/support/core/FolderTest.h"

class QWidget;

namespace qz::test {

class QzTest : public FolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScriptedResponder &responder() { return *responder_; }

 private:
  std::unique_ptr<ScriptedResponder> responder_;
};

// Grabs a widget to <test output folder>/<name>.png and returns the file's path.
QString grabToPng(QWidget *widget, const QString &name);

}  // namespace qz::test

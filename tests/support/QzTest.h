#pragma once
// The base fixture: each test gets its own configuration and data folders, a scripted
// responder for every prompt, and a clock that is real unless the test fixes it.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/ScriptedResponder.h"

class QWidget;

namespace qz::test {

class QzTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A folder of this test's own: removed when the test ends.
  QString tempPath() const { return tmp_->path(); }
  // The configuration folder (alias store, registry values) of this test.
  QString configDir() const;
  // The default data folder of this test (created).
  QString dataDir() const;

  ScriptedResponder &responder() { return *responder_; }

 private:
  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<ScriptedResponder> responder_;
  QByteArray savedConfigHome_;
  QByteArray savedDataHome_;
};

// Grabs a widget to <test output folder>/<name>.png and returns the file's path.
QString grabToPng(QWidget *widget, const QString &name);

}  // namespace qz::test

#pragma once
// The fixture below every other: each test gets its own configuration and data folders, and a
// clock that is real unless the test fixes it. Qt Core only, so that the data layer's tests
// link no widget.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qz::test {

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A folder of this test's own: removed when the test ends.
  QString tempPath() const { return tmp_->path(); }
  // The configuration folder (alias store, registry values) of this test.
  QString configDir() const;
  // The default data folder of this test (created).
  QString dataDir() const;

 private:
  std::unique_ptr<QTemporaryDir> tmp_;
  QByteArray savedConfigHome_;
  QByteArray savedDataHome_;
};

}  // namespace qz::test

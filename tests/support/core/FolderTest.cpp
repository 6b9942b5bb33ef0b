/*
 * Gives each test its own folder by pointing the XDG variables at a temporary one, and puts back
 * the saved values and resets the clock afterwards.
 */
#include "tests/support/core/FolderTest.h"

#include <QDir>

#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"

namespace qz::test {

void FolderTest::SetUp() {
  tmp_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(tmp_->isValid());
  savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
  savedDataHome_ = qgetenv("XDG_DATA_HOME");
  // Both variables are set before the folders are asked for and created below, so that those calls
  // already see the temporary paths.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp_->path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(tmp_->path() + "/share"));
  QDir().mkpath(qz::paths::configDir());
  QDir().mkpath(qz::paths::defaultDataDir());
  qz::clock::reset();
}

void FolderTest::TearDown() {
  qz::clock::reset();
  qputenv("XDG_CONFIG_HOME", savedConfigHome_);
  qputenv("XDG_DATA_HOME", savedDataHome_);
  tmp_.reset();
}

QString FolderTest::configDir() const { return qz::paths::configDir(); }
QString FolderTest::dataDir() const { return qz::paths::defaultDataDir(); }

}  // namespace qz::test

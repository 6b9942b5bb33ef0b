#include "tests/support/QzTest.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/AppPaths.h"
#include "platform/ui/Clock.h"

namespace qz::test {

void QzTest::SetUp() {
  tmp_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(tmp_->isValid());
  savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
  savedDataHome_ = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp_->path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(tmp_->path() + "/share"));
  QDir().mkpath(qz::paths::configDir());
  QDir().mkpath(qz::paths::defaultDataDir());
  qz::clock::reset();
  responder_ = std::make_unique<ScriptedResponder>();
}

void QzTest::TearDown() {
  if (responder_) responder_->verifyAllUsed();
  responder_.reset();
  qz::clock::reset();
  qputenv("XDG_CONFIG_HOME", savedConfigHome_);
  qputenv("XDG_DATA_HOME", savedDataHome_);
  tmp_.reset();
}

QString QzTest::configDir() const { return qz::paths::configDir(); }
QString QzTest::dataDir() const { return qz::paths::defaultDataDir(); }

QString grabToPng(QWidget *widget, const QString &name) {
  QString dir = qEnvironmentVariable("QZ_TEST_OUTPUT_DIR");
#ifdef QZ_TEST_OUTPUT_DIR
  if (dir.isEmpty()) dir = QZ_TEST_OUTPUT_DIR;
#endif
  if (dir.isEmpty()) dir = QDir::tempPath() + "/rerizaraz-test-output";
  QDir().mkpath(dir);
  const QString path = dir + "/" + name + ".png";
  widget->grab().save(path);
  return path;
}

}  // namespace qz::test

/*
 * Keeps a scripted responder in place for the length of each test, and saves pictures of widgets
 * as PNG files.
 */
#include "tests/support/QzTest.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qz::test {

void QzTest::SetUp() {
  FolderTest::SetUp();
  responder_ = std::make_unique<ScriptedResponder>();
}

void QzTest::TearDown() {
  // Leftover answers are reported while the responder still exists, and it goes before the folders
  // do.
  if (responder_) responder_->verifyAllUsed();
  responder_.reset();
  FolderTest::TearDown();
}

QString grabToPng(QWidget *widget, const QString &name) {
  // The environment variable wins over the compiled-in folder, which wins over the temporary one.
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

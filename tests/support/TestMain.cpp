// Test main: every test runs offscreen with the program's fonts, and nothing touches the
// configuration of the user who runs the tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>

#include "platform/ui/Application.h"
#include "platform/ui/FontSetup.h"

int main(int argc, char **argv) {
  // Test discovery runs this binary too, so the platform must be chosen before anything else.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runDir;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(runDir.path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(runDir.path() + "/share"));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runDir.path()));
  qz::fonts::installFontAlias();

  // The program's application object, so that exceptions thrown in event handlers are handled
  // as the program handles them.
  qz::Application app(argc, argv);
  QApplication::setApplicationName("rerizaraz");
  QApplication::setFont(qz::fonts::applicationFont());
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}

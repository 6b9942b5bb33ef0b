// Test main of the tests below the widgets: a core application only, and nothing touches the
// configuration of the user who runs the tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char **argv) {
  QTemporaryDir runDir;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(runDir.path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(runDir.path() + "/share"));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runDir.path()));
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("rerizaraz");
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}

// Main of the sanitized bad-input program: the reader needs no windows, only a core
// application for the outside programs that the fixtures start.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

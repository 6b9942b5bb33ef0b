#pragma once
// The fixture of the shell's tests: fresh session values, the program's database in this test's
// own data folder, and the application's handler, main window and terminate flag put back.
#include <QCoreApplication>
#include <QWidget>
#include <memory>

#include "library/QZGlobals.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "tests/support/QzTest.h"

namespace qz::test {

class ShellTest : public QzTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The main database "QZVeltrumDataBase" through the alias, opened (created on first use).
  TDatabase &db();
  // Runs one statement on it.
  void exec(const QString &sql);
  // Delivers the events posted so far (the window messages among them).
  static void processEvents();

 private:
  std::unique_ptr<TDatabase> db_;
};

}  // namespace qz::test

// Readable texts in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

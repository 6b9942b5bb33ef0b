#pragma once
// The fixture of the category editor's tests: fresh session values, the program's database in
// this test's own data folder, a logged-in user with the editor's rights, categories written
// straight into the table, and the window made, shown and driven as the user drives it.
#include <QPointer>
#include <QTest>
#include <QTreeWidgetItem>
#include <memory>

#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/db/Database.h"
#include "structure/ArchiveTypeFormUnit.h"
#include "tests/support/QzTest.h"

namespace qz::test {

class CategoryTest : public QzTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The main database through the alias, opened (created on first use).
  TDatabase &db();
  void exec(const QString &sql);
  QString value(const QString &sql);
  double number(const QString &sql);
  // A category row: its code, parent, 序号 and name.
  void addCategory(const QString &code, const QString &prior, int order, const QString &name,
                   const QString &note = QString());
  void addArchive(const QString &recordId, const QString &typeCode);
  // The rows of the table as "code|parent|order|name|create name|create date|edit name|edit
  // date", by code.
  QStringList categories();
  // The current user's rights on the editor (add and browse by default).
  void grant(bool add = true, bool print = true);

  // Makes and shows the editor.
  void open();
  // The node of a code, expanding the nodes on the way; nullptr when it is not there.
  QTreeWidgetItem *node(const QString &code);
  void select(const QString &code);
  void click(QAbstractButton *button);
  // Replaces an edit's text as typed: Latin characters as keys, others as the input method
  // commits them.
  void type(QLineEdit *edit, const QString &text);
  // The captions of a node's loaded children.
  QStringList childTexts(QTreeWidgetItem *parent);

  QPointer<TArchiveTypeForm> form;

 private:
  std::unique_ptr<TDatabase> db_;
};

}  // namespace qz::test

inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

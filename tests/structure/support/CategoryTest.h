#pragma once
// The fixture of the category editor's tests: the program's database with a logged-in user with
// the editor's rights, archives of a category, and the window made, shown and driven as the
// user drives it.
#include <QPointer>
#include <QTest>
#include <QTreeWidgetItem>

#include "structure/ArchiveTypeFormUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace qz::test {

class CategoryTest : public ProgramDbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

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
};

}  // namespace qz::test

#pragma once
// Library tests on the program's database: fresh session values, the database open in this
// test's own data folder, and a few ways to fill the category table.
#include <QStringList>

#include "library/QZGlobals.h"
#include "tests/support/QzDbTest.h"

namespace qz::test {

class LibraryDbTest : public QzDbTest {
 protected:
  void SetUp() override {
    QzDbTest::SetUp();
    ResetSessionGlobals();
    db();
  }
  void TearDown() override {
    QzDbTest::TearDown();
    ResetSessionGlobals();
  }

  void addCategory(const QString &id, const QString &name, const QString &prior, int order) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, "
        "ORDER_ID) VALUES (:ID, :NAME, :PRIOR, :ORD)",
        {{"ID", id}, {"NAME", name}, {"PRIOR", prior}, {"ORD", order}});
  }

  // A full tree: fanouts[0] first-level categories, each with fanouts[1] children, and so on.
  // Codes are the parent's code and a three-digit number; names are "类" + the code.
  int addTree(const QList<int> &fanouts) {
    int added = 0;
    db().StartTransaction();
    QStringList level{"G001"};
    for (int depth = 0; depth < fanouts.size(); ++depth) {
      QStringList next;
      for (const QString &parent : level) {
        const QString prefix = parent == "G001" ? QString() : parent;
        for (int i = 1; i <= fanouts[depth]; ++i) {
          const QString id = prefix + QString("%1").arg(i, 3, 10, QChar('0'));
          addCategory(id, "类" + id, parent, i);
          next << id;
          ++added;
        }
      }
      level = next;
    }
    db().Commit();
    return added;
  }
};

}  // namespace qz::test

#pragma once
// The fixture of the tests on the program's database: fresh session values (SessionTest), the
// main alias on this test's own data folder and the database through it (opened on first use),
// with a few ways to read and fill it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "library/QZFun.h"
#include "tests/platform/db/DbTest.h"
#include "tests/support/SessionTest.h"

namespace qz::test {

class ProgramDbTest : public DbTestOn<SessionTest> {
 protected:
  void TearDown() override {
    // The window messages posted so far may still reach the database.
    processEvents();
    DbTestOn<SessionTest>::TearDown();
  }

  // Runs one statement on the database.
  void exec(const QString &sql, const qz::db::ParamValues &params = {}) {
    db().Execute(sql, params);
  }
  // The first value of a query as the program's helpers read it.
  QString value(const QString &sql) {
    db();
    return GetSqlValue(QString::fromLatin1(qz::db::MainDatabaseName), sql);
  }
  double number(const QString &sql) {
    db();
    return GetSqlNumber(QString::fromLatin1(qz::db::MainDatabaseName), sql);
  }
  // The session's folders on this test's own, as the main window sets them from the alias.
  void useDataFolders() {
    DatabaseDir = dataDir();
    DataRootDir = QFileInfo(dataDir()).absolutePath();
  }
  // A category row: its code, name, parent ("G001" for the first level) and 序号.
  void addCategory(const QString &id, const QString &name, const QString &prior, int order,
                   const QVariant &note = QVariant()) {
    exec(
        "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, "
        "ORDER_ID, NOTE) VALUES (:ID, :NAME, :PRIOR, :ORD, :NOTE)",
        {{"ID", id}, {"NAME", name}, {"PRIOR", prior}, {"ORD", order}, {"NOTE", note}});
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
  // Delivers the events posted so far (the window messages among them).
  static void processEvents() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

}  // namespace qz::test

#pragma once
// A fixture for the query dataset: the program's database in the test's own folder, a window
// that owns the dataset, its update object and data source, and the user window's and the
// loan window's update texts.
#include <QWidget>
#include <memory>
#include <ostream>

#include "library/QZDataSourceUnit.h"
#include "library/QZFun.h"
#include "library/QZQueryUnit.h"
#include "platform/db/UpdateSQL.h"
#include "tests/support/ProgramDbTest.h"

namespace qz::test {

// The user window's texts: head and table alone on the first line, keyed by :OLD_USE_ID.
inline void userTexts(TUpdateSQL &u) {
  u.InsertSQL = {"insert into SYS_USER_TABLE",
                 "  (USE_ID, USE_NAME, SYS_USER, STOP_RIGHT, NOTE, CREATE_NAME, CREATE_DATE)",
                 "values",
                 "  (:USE_ID, :USE_NAME, :SYS_USER, :STOP_RIGHT, :NOTE, :CREATE_NAME, "
                 ":CREATE_DATE)"};
  u.ModifySQL = {"update SYS_USER_TABLE",    "set",
                 "  USE_ID = :USE_ID,",      "  USE_NAME = :USE_NAME,",
                 "  SYS_USER = :SYS_USER,",  "  STOP_RIGHT = :STOP_RIGHT,",
                 "  NOTE = :NOTE,",          "  EDIT_NAME = :EDIT_NAME,",
                 "  EDIT_DATE = :EDIT_DATE", "where",
                 "  USE_ID = :OLD_USE_ID"};
  u.DeleteSQL = {"delete from SYS_USER_TABLE", "where", "  USE_ID = :OLD_USE_ID"};
}

// The archive window's texts for the columns the tests use.
inline void archiveTexts(TUpdateSQL &u) {
  u.InsertSQL = {"insert into QZ_ARCHIVE_MASTER_TABLE",
                 "  (ARCHIVE_RECORD_ID, ARCHIVE_ID, ARCHIVE_NAME, NUMBER_FIELD1, DATE_FIELD1)",
                 "values",
                 "  (:ARCHIVE_RECORD_ID, :ARCHIVE_ID, :ARCHIVE_NAME, :NUMBER_FIELD1, "
                 ":DATE_FIELD1)"};
  u.ModifySQL = {"update QZ_ARCHIVE_MASTER_TABLE",
                 "set",
                 "  ARCHIVE_RECORD_ID = :ARCHIVE_RECORD_ID,",
                 "  ARCHIVE_ID = :ARCHIVE_ID,",
                 "  ARCHIVE_NAME = :ARCHIVE_NAME,",
                 "  NUMBER_FIELD1 = :NUMBER_FIELD1,",
                 "  DATE_FIELD1 = :DATE_FIELD1",
                 "where",
                 "  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID"};
  u.DeleteSQL = {"delete from QZ_ARCHIVE_MASTER_TABLE", "where",
                 "  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID"};
}

class QueryTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    db();
    window = std::make_unique<QWidget>();
  }
  void TearDown() override {
    window.reset();
    ProgramDbTest::TearDown();
  }

  // A dataset of the window on `table`, as the form bases prepare it: cached updates, the
  // session values, an update object and a data source with its colours on.
  TQZQuery *makeQuery(const QString &table, const QString &name = QStringLiteral("Query")) {
    auto *q = new TQZQuery(window.get());
    q->setObjectName(name);
    q->DatabaseName = qz::db::MainDatabaseName;
    q->SetCachedUpdates(true);
    q->SetTableName(table);
    q->Period = "202403";
    q->DateStamp = "20240305";
    q->TodayText = "2024-03-05";
    q->UserName = "管理员";
    auto *update = new TUpdateSQL(window.get());
    q->SetUpdateObject(update);
    auto *source = new TQZDataSource(window.get());
    source->SetDataSet(q);
    source->SetActiveColor(true);
    q->QZDS = source;
    return q;
  }

  void addUser(const QString &id, const QString &name, const QString &note = QString()) {
    db().Execute(
        "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER, STOP_RIGHT, NOTE) VALUES (:I, :N, "
        "'否', '有效', :NOTE)",
        {{"I", id}, {"N", name}, {"NOTE", note}});
  }
  void addLoan(const QString &id) {
    db().Execute("INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID) VALUES (:I, 'A')",
                 {{"I", id}});
  }
  void addArchive(const QString &id, const QString &name, double number) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_ID, ARCHIVE_NAME, "
        "NUMBER_FIELD1) VALUES (:I, :I, :N, :V)",
        {{"I", id}, {"N", name}, {"V", number}});
  }
  void addItem(const QString &archive, const QString &item) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_RECORD_ID, "
        "DETAIL_ARCHIVE_NAME) VALUES (:A, :D, :D)",
        {{"A", archive}, {"D", item}});
  }
  int count(const QString &table, const QString &where = QString()) {
    return scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? "" : " WHERE " + where))
        .toInt();
  }
  QStringList users() {
    QStringList out;
    for (const auto &r : rows("SELECT USE_ID, USE_NAME FROM SYS_USER_TABLE ORDER BY USE_ID"))
      out << r.value(0).toString() + "/" + r.value(1).toString();
    return out;
  }

  std::unique_ptr<QWidget> window;
};

}  // namespace qz::test

#pragma once
// Fixture of the deletion of outdated data: the program's database with the session's folders
// pointing at this test's own ones, archives of three categories with items, documents,
// pictures and loans, a stored file in DataFile for every document and picture, and the current
// user's rights on "过时数据删除".
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "library/FindFormDialogUnit.h"
#include "library/QZFindFormUnit.h"
#include "library/SelectItemFormUnit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StdCtrls.h"
#include "shell/QZ3DLABELUnit.h"
#include "tests/library/FindTestSupport.h"
#include "tests/shell/support/FindScripts.h"
#include "tests/shell/support/MaintenanceTest.h"

namespace qz::test {

class DeletionTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    store = DataRootDir + "/DataFile";
    ASSERT_TRUE(QDir().mkpath(store));
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MaintenanceTest::TearDown();
  }

  // The current user's rights row on "过时数据删除" (group 2, program 2).
  void grant(bool add, bool browse = true) {
    db().Execute("DELETE FROM SYS_RIGHT_TABLE");
    db().Execute(QString("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, "
                         "BROWSE_RIGHT) VALUES ('0001', 2, 2, '%1', '%2')")
                     .arg(add ? "是" : "否", browse ? "是" : "否"));
  }

  void storeFile(const QString &id, const QByteArray &bytes = "scan") {
    writeAll(store + "/" + id, bytes + id.toUtf8());
  }

  // Three categories; archives A1 and A2 in 文书 (001, 001002), A3 and A4 in 会计 (002). A1 has
  // the items D1 and D2, A3 the item D3. Each attachment has its stored file, also the document
  // FA1B whose title is empty. Rows of the items' detail tables and a file that is no attachment
  // stay out of every deletion.
  void addArchives() {
    db().StartTransaction();
    for (const auto &t : QList<QStringList>{{"001", "文书", "G001", "1"},
                                            {"001002", "合同", "001", "1"},
                                            {"002", "会计", "G001", "2"}})
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, "
          "PRIOR_ID, ORDER_ID) VALUES (:T, :N, :P, :O)",
          {{"T", t[0]}, {"N", t[1]}, {"P", t[2]}, {"O", t[3]}});
    for (const auto &a : QList<QStringList>{{"A1", "001", "2024-001", "收文登记", "3"},
                                            {"A2", "001002", "2024-002", "购销合同", "4.5"},
                                            {"A3", "002", "2023-001", "总账", "10"},
                                            {"A4", "002", "2023-002", "凭证", ""}})
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
          "ARCHIVE_ID, ARCHIVE_NAME, NUMBER_FIELD1, DATE_FIELD1, TEXT_FIELD1, "
          "CREATE_NAME, CREATE_DATE) VALUES (:R, :T, :I, :N, :NUM, '2024-03-05', '秘密', "
          "'张三', '2024-03-05')",
          {{"R", a[0]}, {"T", a[1]}, {"I", a[2]}, {"N", a[3]}, {"NUM", a[4]}});
    for (const auto &d : QList<QStringList>{{"A1", "D1"}, {"A1", "D2"}, {"A3", "D3"}})
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_RECORD_ID, "
          "DETAIL_ARCHIVE_ID) VALUES (:A, :D, :D)",
          {{"A", d[0]}, {"D", d[1]}});
    auto file = [&](const char *table, const char *owner, const QString &id, const QString &of,
                    const QString &title) {
      const bool picture = QString(table).contains("PICTURE");
      db().Execute(QString("INSERT INTO %1 (%2, %3, %4) VALUES (:ID, :OF, :TITLE)")
                       .arg(table, picture ? "PICTURE_RECORD_ID" : "FILE_RECORD_ID", owner,
                            picture ? "PICTURE_TITLE_NAME" : "FILE_TITLE_NAME"),
                   {{"ID", id}, {"OF", of}, {"TITLE", title}});
      storeFile(id);
    };
    file("QZ_MARCHIVE_MASTER_FILE_TABLE", "ARCHIVE_RECORD_ID", "FA1", "A1", "收文扫描件");
    file("QZ_MARCHIVE_MASTER_FILE_TABLE", "ARCHIVE_RECORD_ID", "FA1B", "A1", "");
    file("QZ_MARCHIVE_MASTER_FILE_TABLE", "ARCHIVE_RECORD_ID", "FA3", "A3", "总账扫描件");
    file("QZ_MARCHIVE_MASTER_PICTURE_TABLE", "ARCHIVE_RECORD_ID", "PA1", "A1", "封面");
    file("QZ_MARCHIVE_MASTER_PICTURE_TABLE", "ARCHIVE_RECORD_ID", "PA2", "A2", "签章");
    file("QZ_MARCHIVE_MASTER_PICTURE_TABLE", "ARCHIVE_RECORD_ID", "PA4", "A4", "凭证照片");
    file("QZ_DARCHIVE_MASTER_FILE_TABLE", "DETAIL_RECORD_ID", "FD1", "D1", "附件一");
    file("QZ_DARCHIVE_MASTER_FILE_TABLE", "DETAIL_RECORD_ID", "FD3", "D3", "附件三");
    file("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "DETAIL_RECORD_ID", "PD2", "D2", "照片二");
    file("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "DETAIL_RECORD_ID", "PD3", "D3", "照片三");
    db().Execute(
        "INSERT INTO QZ_DARCHIVE_DETAIL_FILE_TABLE (FILE_RECORD_ID, DETAIL_RECORD_ID) "
        "VALUES ('FD1', 'D1')");
    db().Execute(
        "INSERT INTO QZ_DARCHIVE_DETAIL_PICTURE_TABLE (PICTURE_RECORD_ID, "
        "DETAIL_RECORD_ID) VALUES ('PD2', 'D2')");
    for (const auto &l : QList<QStringList>{{"L1", "A1", "2024-01-02", "2024-02-01"},
                                            {"L2", "A1", "2024-03-01", ""},
                                            {"L3", "A3", "2023-05-06", "2023-06-01"},
                                            {"L4", "A4", "2024-02-02", ""}})
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, "
          "LEND_DATE, RETURN_DATE) VALUES (:L, :A, '李四', :LD, :RD)",
          {{"L", l[0]}, {"A", l[1]}, {"LD", l[2]}, {"RD", l[3]}});
    db().Commit();
    writeAll(store + "/说明.txt", "not an attachment");
  }

  QStringList stored() const { return filesIn(store); }
  QStringList ids(const QString &table, const QString &key) {
    return column("SELECT " + key + " FROM " + table + " ORDER BY " + key);
  }

  // The modal window handed to the responder next is shown and worked by `drive`.
  template <typename Drive>
  void onWindow(Drive drive) {
    responder().onDialog(shownWindow(drive));
  }
  // The search window answered with "全部数据", cancelled, or with one line "<caption>
  // <relation> <text>" and OK.
  void searchAllData() { scriptSearchAllData(responder()); }
  void searchCancelled() { scriptSearchCancelled(responder()); }
  void searchFor(const QString &caption, const QString &relation, const QString &text) {
    scriptSearchFor(responder(), caption, relation, text);
  }
  // The sort chooser: the 1-based item, or 0 to close it.
  void chooseSort(int item) { scriptSortChoice(responder(), item); }

  QString store;
};

}  // namespace qz::test

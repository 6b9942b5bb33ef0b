#pragma once
// Fixture of the archive browser's deletions and moves: the browser's fixture, archives that own
// everything an archive can own (a titled and an untitled document, a picture, two items with a
// document and a picture each, a loan) with a stored file for every attachment row, the
// untitled one included, so that a file nobody may look for is seen to stay; the application's
// error handler in place; and the ways to make one statement of the cascade fail.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLabel>

#include "library/QZThreadUnit.h"
#include "library/SelectItemFormUnit.h"
#include "library/TQZThreadFormUnit.h"
#include "platform/ui/Application.h"
#include "platform/ui/RadioGroup.h"
#include "shell/ApplicationErrors.h"
#include "tests/library/ModalScripts.h"
#include "tests/records/EditorTest.h"

namespace qz::test {

inline const QString kConfirmDelete = QStringLiteral("请确认是否删除 ?");
inline const QString kBackupQuestion = QStringLiteral(
    "请在批处理前做个数据备份，以便批处理过程中发生错误时用数据备份恢复数据，是否已经备份过数据 "
    "?");
inline const QString kBatchDeleteQuestion =
    QStringLiteral("档案删除时，档案的电子文件和借阅记录也同时被删除，是否开始删除 ?");

class CascadeTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    store = DataRootDir + "/DataFile";
    ASSERT_TRUE(QDir().mkpath(store));
    qz::app::setExceptionHandler(
        [](QObject *sender, const std::exception &e) { HandleApplicationException(sender, e); });
  }
  void TearDown() override {
    allowReads();
    qz::app::setExceptionHandler({});
    EditorTest::TearDown();
  }

  // --- what an archive owns ------------------------------------------------------------------
  void storeFile(const QString &id) {
    QFile f(store + "/" + id);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("scan of " + id.toUtf8());
  }
  QStringList storedFiles() const {
    return QDir(store).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  void attach(const QString &table, const QString &owner, const QString &id, const QString &of,
              const QString &title) {
    const bool picture = table.contains("PICTURE");
    db().Execute(QString("INSERT INTO %1 (%2, %3, %4, %5) VALUES (:ID, :OF, :TITLE, 1)")
                     .arg(table, picture ? "PICTURE_RECORD_ID" : "FILE_RECORD_ID", owner,
                          picture ? "PICTURE_TITLE_NAME" : "FILE_TITLE_NAME",
                          picture ? "PICTURE_ORDER" : "FILE_ORDER"),
                 {{"ID", id}, {"OF", of}, {"TITLE", title}});
    storeFile(id);
  }
  // The archive's rows and files are named after its record id: <id>F and <id>U (documents,
  // the second untitled), <id>P (picture), <id>I1 and <id>I2 (items, each with <item>F and
  // <item>P), <id>L (loan).
  void addOwner(const QString &record, const QString &type, const QString &number,
                const QString &name) {
    addArchive(record, type, number, name);
    own(record);
  }
  void own(const QString &record) {
    attach("QZ_MARCHIVE_MASTER_FILE_TABLE", "ARCHIVE_RECORD_ID", record + "F", record,
           "扫描件.pdf");
    attach("QZ_MARCHIVE_MASTER_FILE_TABLE", "ARCHIVE_RECORD_ID", record + "U", record, "");
    attach("QZ_MARCHIVE_MASTER_PICTURE_TABLE", "ARCHIVE_RECORD_ID", record + "P", record,
           "封面.jpg");
    for (const QString &item : {record + "I1", record + "I2"}) {
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_RECORD_ID, "
          "DETAIL_ARCHIVE_ID, DETAIL_ARCHIVE_NAME) VALUES (:A, :D, :D, '卷内文件')",
          {{"A", record}, {"D", item}});
      attach("QZ_DARCHIVE_MASTER_FILE_TABLE", "DETAIL_RECORD_ID", item + "F", item, "附件.doc");
      attach("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "DETAIL_RECORD_ID", item + "P", item, "照片.png");
    }
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, LEND_DATE) "
        "VALUES (:L, :A, '王五', '2024-02-01')",
        {{"L", record + "L"}, {"A", record}});
  }
  // A document and a picture of an item that is gone (one of another archive, deleted before).
  void addOrphans() {
    attach("QZ_DARCHIVE_MASTER_FILE_TABLE", "DETAIL_RECORD_ID", "GONEF", "GONE", "附件.doc");
    attach("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "DETAIL_RECORD_ID", "GONEP", "GONE", "照片.png");
  }

  // Every row an archive owns, table by table, and its stored files.
  struct Owned {
    QMap<QString, QList<QVariantList>> rows;
    QStringList files;
    bool operator==(const Owned &o) const { return rows == o.rows && files == o.files; }
    int rowCount() const {
      int n = 0;
      for (const auto &r : rows) n += int(r.size());
      return n;
    }
  };
  Owned owned(const QString &record) {
    Owned o;
    const qz::db::ParamValues byArchive = {{"R", record}};
    const qz::db::ParamValues byItem = {{"R", record + "I%"}};
    for (const char *table :
         {"QZ_ARCHIVE_MASTER_TABLE", "QZ_MARCHIVE_MASTER_FILE_TABLE",
          "QZ_MARCHIVE_MASTER_PICTURE_TABLE", "QZ_ARCHIVE_DETAIL_TABLE", "QZ_ARCHIVE_LEND_TABLE"})
      o.rows[table] =
          rows(QString("SELECT * FROM %1 WHERE ARCHIVE_RECORD_ID = :R ORDER BY 1, 2").arg(table),
               byArchive);
    for (const char *table : {"QZ_DARCHIVE_MASTER_FILE_TABLE", "QZ_DARCHIVE_MASTER_PICTURE_TABLE"})
      o.rows[table] =
          rows(QString("SELECT * FROM %1 WHERE DETAIL_RECORD_ID LIKE :R ORDER BY 1, 2").arg(table),
               byItem);
    for (const QString &f : storedFiles())
      if (f.startsWith(record)) o.files << f;
    return o;
  }
  // Nothing of the archive is left but the file of its untitled document, which nobody looks
  // for.
  void expectGone(const QString &record) {
    const Owned o = owned(record);
    EXPECT_EQ(o.rowCount(), 0) << record.toStdString();
    EXPECT_EQ(o.files, QStringList({record + "U"})) << record.toStdString();
  }
  // Whole: 1 archive, 2 documents, 1 picture, 2 items with 2 documents and 2 pictures, 1 loan,
  // and the 7 files.
  void expectWhole(const QString &record) {
    const Owned o = owned(record);
    EXPECT_EQ(o.rowCount(), 11) << record.toStdString();
    EXPECT_EQ(o.files.size(), 7) << record.toStdString();
  }

  // --- failures ------------------------------------------------------------------------------
  // The engine refuses the DELETE (or UPDATE) of a table's rows, of those that `when` names.
  void refuse(const QString &what, const QString &table, const QString &when = QString()) {
    db().Execute(QString("CREATE TRIGGER refuse_%1_%2 BEFORE %3 ON %2%4 BEGIN SELECT RAISE(ABORT, "
                         "'refused'); END")
                     .arg(what.toLower(), table, what,
                          when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when));
  }
  void refuseDelete(const QString &table, const QString &when = QString()) {
    refuse("DELETE", table, when);
  }
  void refuseUpdate(const QString &table, const QString &when = QString()) {
    refuse("UPDATE", table, when);
  }
  // The engine refuses every statement that reads the column of the table.
  void refuseRead(const QString &table, const QString &column) {
    deniedTable_ = table.toUtf8();
    deniedColumn_ = column.toUtf8();
    sqlite3_set_authorizer(db().handle(), &CascadeTest::authorize, this);
  }
  void allowReads() {
    if (!deniedTable_.isEmpty()) sqlite3_set_authorizer(db().handle(), nullptr, nullptr);
    deniedTable_.clear();
  }

  // --- the batch's questions -----------------------------------------------------------------
  // The backup question answered Yes and the choice "批量移动" (1), "批量删除" (2) or closed (0).
  void scriptBatchChoice(int item) {
    responder().answer(kBackupQuestion, qz::mrYes);
    responder().onDialog(shownWindow([item](QDialog &d) {
      auto &chooser = static_cast<TRadioChoiceForm &>(d);
      EXPECT_EQ(d.windowTitle(), QString("操作选择"));
      EXPECT_EQ(chooser.RadioGroup->Items(), QStringList({"批量移动", "批量删除"}));
      if (item == 0) {
        d.close();
        return;
      }
      chooser.RadioGroup->SetItemIndex(item - 1);
      chooser.Button_ok->click();
    }));
  }
  // The progress window of the running batch.
  TThreadForm *progress() const { return form->QZThread->Form(); }

  QString store;

 private:
  static int authorize(void *self, int action, const char *table, const char *column, const char *,
                       const char *) {
    const auto *t = static_cast<CascadeTest *>(self);
    if (action == SQLITE_READ && table && column && t->deniedTable_ == table &&
        t->deniedColumn_ == column)
      return SQLITE_DENY;
    return SQLITE_OK;
  }
  QByteArray deniedTable_, deniedColumn_;
};

}  // namespace qz::test

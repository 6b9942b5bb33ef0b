// Deleting items: one item with its documents and pictures in one transaction, the stored files
// of titled attachments removed only once it is committed, and the batch delete of all items of
// an archive with its reopening of the list and its end on the first failure.
#include "tests/records/DetailTest.h"

namespace {

using qz::test::DetailTest;

class DetailDelete : public DetailTest {
 protected:
  // Items C1 (documents F1 titled and F2 untitled, picture P1 titled) and C2 (picture P2) of
  // 发文登记 (A2); C9 of 收文登记 (A1) with document F9.
  void addItemsWithAttachments() {
    addItem("A2", "C1", "0001", "请示");
    addItem("A2", "C2", "0002", "批复");
    addItem("A1", "C9", "0001", "登记表");
    addAttachment("F", "C1", "F1", "请示.doc");
    addAttachment("F", "C1", "F2", QString());
    addAttachment("P", "C1", "P1", "封面.jpg");
    addAttachment("P", "C2", "P2", "印章.jpg");
    addAttachment("F", "C9", "F9", "登记表.xls");
  }
  // The attachment rows of an item.
  int attachments(const QString &item) {
    return count("QZ_DARCHIVE_MASTER_FILE_TABLE", "DETAIL_RECORD_ID = '" + item + "'") +
           count("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "DETAIL_RECORD_ID = '" + item + "'");
  }
  void refuseDeleteOn(const QString &table, const QString &when = "1") {
    db().Execute("CREATE TRIGGER refuse_" + table + " BEFORE DELETE ON " + table + " WHEN " + when +
                 " BEGIN SELECT RAISE(ABORT, 'locked'); END");
  }
};

TEST_F(DetailDelete, AnItemGoesWithItsAttachmentsAndTheFilesOfTheTitledOnes) {
  addItemsWithAttachments();
  openListOn("A2");
  ASSERT_EQ(items(), QStringList({"C1", "C2"}));
  // No keeps everything.
  responder().answer("请确认是否删除 ?", qz::mrNo);
  press(list, Qt::Key_F7);
  responder().verifyAllUsed();
  EXPECT_EQ(attachments("C1"), 3);

  responder().answer("请确认是否删除 ?", qz::mrYes);
  press(list, Qt::Key_F7);
  responder().verifyAllUsed();
  EXPECT_EQ(items(), QStringList({"C2"}));
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE", "DETAIL_RECORD_ID = 'C1'"), 0);
  EXPECT_EQ(attachments("C1"), 0);
  EXPECT_FALSE(storedFile("F1"));
  EXPECT_FALSE(storedFile("P1"));
  // An untitled row names no file of its own: whatever lies under its id stays.
  EXPECT_TRUE(storedFile("F2"));
  // The other items keep theirs.
  EXPECT_EQ(attachments("C2"), 1);
  EXPECT_TRUE(storedFile("P2"));
  EXPECT_TRUE(storedFile("F9"));
  EXPECT_FALSE(db().InTransaction());
}

TEST_F(DetailDelete, AFailureAtAnyStatementLeavesTheItemItsRowsAndItsFiles) {
  const struct {
    const char *table;
    const char *message;
  } cases[] = {
      {"QZ_DARCHIVE_MASTER_FILE_TABLE", "该档案明细资料的电子文档记录删除过程发生错误"},
      {"QZ_DARCHIVE_MASTER_PICTURE_TABLE", "该档案明细资料的图片资料删除过程发生错误"},
      {"QZ_ARCHIVE_DETAIL_TABLE", "数据删除过程发生错误"},
  };
  addItemsWithAttachments();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.table);
    refuseDeleteOn(c.table);
    openListOn("A2");
    responder().answer("请确认是否删除 ?", qz::mrYes);
    responder().answer(c.message, qz::mrOk);
    list->button_delete->click();
    responder().verifyAllUsed();
    EXPECT_EQ(items(), QStringList({"C1", "C2"}));
    EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE", "DETAIL_RECORD_ID = 'C1'"), 1);
    EXPECT_EQ(attachments("C1"), 3);
    for (const char *file : {"F1", "F2", "P1"}) EXPECT_TRUE(storedFile(file)) << file;
    EXPECT_FALSE(db().InTransaction());
    closeList();
    db().Execute(QString("DROP TRIGGER refuse_") + c.table);
  }
}

TEST_F(DetailDelete, TheEditorsDeleteIsTheListsDelete) {
  addItemsWithAttachments();
  openListOn("A2");
  onEditor([this](TEditArchivesDetailForm &e) {
    EXPECT_EQ(e.EditDataSet, list->Query);
    responder().answer("请确认是否删除 ?", qz::mrYes);
    press(&e, Qt::Key_F7);
  });
  QTest::mouseDClick(list->DBGrid->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_EQ(items(), QStringList({"C2"}));
  EXPECT_EQ(attachments("C1"), 0);
  EXPECT_FALSE(storedFile("F1"));
}

TEST_F(DetailDelete, TheBatchDeleteReopensTheListAfterEvery51AndEndsWhenNoneIsLeft) {
  for (int i = 1; i <= 120; ++i) {
    const QString id = QString("C%1").arg(i, 3, 10, QChar('0'));
    addItem("A5", id, QString("%1").arg(i, 4, 10, QChar('0')));
    // Every tenth item has a titled document, every fifteenth an untitled picture.
    if (i % 10 == 0) addAttachment("F", id, "F" + id, "文档.doc");
    if (i % 15 == 0) addAttachment("P", id, "P" + id, QString());
  }
  addItem("A6", "C999", "0001");
  openListOn("A5");
  ASSERT_EQ(list->Query->RecordCount(), 120);
  int reopened = 0;
  list->Query->AfterClose = [&](TDataSet *) { ++reopened; };
  // No deletes nothing.
  responder().answer(
      "该档案的明细删除时，档案明细的电子文件也同时被删除，是否开始删除该档案的全部档案明细 ?",
      qz::mrNo);
  list->Button_AllDelete->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE"), 121);

  responder().answer(
      "该档案的明细删除时，档案明细的电子文件也同时被删除，是否开始删除该档案的全部档案明细 ?",
      qz::mrYes);
  responder().answer("数据删除完成", qz::mrOk);
  list->Button_AllDelete->click();
  responder().verifyAllUsed();
  EXPECT_EQ(reopened, 2);
  EXPECT_TRUE(items().isEmpty());
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE"), 1);
  EXPECT_EQ(count("QZ_DARCHIVE_MASTER_FILE_TABLE") + count("QZ_DARCHIVE_MASTER_PICTURE_TABLE"), 0);
  EXPECT_FALSE(storedFile("FC010"));
  EXPECT_FALSE(storedFile("FC120"));
  EXPECT_TRUE(storedFile("PC015"));
  EXPECT_TRUE(storedFile("PC090"));

  // On an archive without items it is done at once.
  list->button1_next->click();
  ASSERT_EQ(items(), QStringList({"C999"}));
  list->button1_prior->click();
  ASSERT_TRUE(items().isEmpty());
  responder().answer(
      "该档案的明细删除时，档案明细的电子文件也同时被删除，是否开始删除该档案的全部档案明细 ?",
      qz::mrYes);
  responder().answer("数据删除完成", qz::mrOk);
  list->Button_AllDelete->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE"), 1);
}

TEST_F(DetailDelete, AFailureEndsTheBatchWithTheItemsBeforeItDeletedAndItWhole) {
  for (int i = 1; i <= 40; ++i) {
    const QString id = QString("C%1").arg(i, 3, 10, QChar('0'));
    addItem("A5", id, QString("%1").arg(i, 4, 10, QChar('0')));
    addAttachment("F", id, "F" + id, "文档.doc");
  }
  addAttachment("P", "C030", "PC030", "照片.jpg");
  refuseDeleteOn("QZ_ARCHIVE_DETAIL_TABLE", "OLD.DETAIL_RECORD_ID = 'C030'");
  openListOn("A5");
  responder().answer(
      "该档案的明细删除时，档案明细的电子文件也同时被删除，是否开始删除该档案的全部档案明细 ?",
      qz::mrYes);
  // The item's own delete says so, and the batch ends saying so.
  responder().answer("数据删除过程发生错误", qz::mrOk);
  responder().answer("数据删除过程发生错误", qz::mrOk);
  list->Button_AllDelete->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE"), 11);
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE", "DETAIL_RECORD_ID <= 'C029'"), 0);
  EXPECT_EQ(attachments("C030"), 2);
  EXPECT_TRUE(storedFile("FC030"));
  EXPECT_TRUE(storedFile("PC030"));
  EXPECT_FALSE(storedFile("FC029"));
  EXPECT_TRUE(storedFile("FC031"));
  EXPECT_EQ(items().first(), QString("C030"));
  EXPECT_FALSE(list->Query->NoDeleteConfirm);
  EXPECT_FALSE(db().InTransaction());
}

}  // namespace

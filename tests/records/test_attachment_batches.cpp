// The batch operations of the attachment lists: adding many files at once (ids within one
// second, orders after the owner's largest, a missing store, a stop), deleting the shown rows
// with their files, and the window's own commands while a batch runs.
#include "tests/records/AttachmentTest.h"

namespace {

using qz::test::AttachmentTest;
using Design = TSelectAttachmentsForm::Design;

class AttachmentBatches : public AttachmentTest {
 protected:
  const QStringList documentBatch = {"批量增加电子文件", "批量导出电子文件", "删除显示的电子文件"};
  const QStringList pictureBatch = {"批量增加电子图片", "批量导出电子图片", "删除显示的电子图片"};

  // `n` files to choose, each with its own content.
  QStringList files(int n, const QString &ext = ".txt") {
    QStringList out;
    for (int i = 1; i <= n; ++i)
      out << source(QString("f%1").arg(i, 3, 10, QChar('0')) + ext,
                    QString("content %1").arg(i).toUtf8());
    return out;
  }
  // The batch add of a document window with `chosen` files.
  void batchAdd(const QStringList &chosen, const QStringList &offered) {
    onChoice(offered, 1);
    onFiles(chosen);
    list->button_save->click();
  }
  int tableRows(const Design &d) { return storedRows(d, "COUNT(*)").value(0).toInt(); }
};

TEST_F(AttachmentBatches, ABatchWithinOneSecondKeepsEveryIdAndEveryStoredFileApart) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  // The owner's largest order so far is 7; a row of another owner does not count.
  addAttachment(d, "A2", "A000000000001", "old.doc", 7, QByteArray("old"));
  addAttachment(d, "A5", "A000000000002", "other.doc", 40, QByteArray("other"));
  openOnOwner(d);
  const QStringList chosen = files(150);
  batchAdd(chosen, documentBatch);
  responder().verifyAllUsed();
  // The rows appended stay at the end of the list, in the order chosen.
  const QStringList added = ids().mid(1);
  ASSERT_EQ(added.size(), 150);
  const QString stamp = "A240615093000";
  for (int i = 0; i < 100; ++i) EXPECT_EQ(added[i], stamp + QString::number(i));
  QSet<QString> distinct(added.begin(), added.end());
  EXPECT_EQ(distinct.size(), 150);
  for (int i = 100; i < 150; ++i) {
    EXPECT_TRUE(added[i].startsWith(stamp)) << added[i].toStdString();
    EXPECT_LE(added[i].size(), 16);
  }
  // Every row has its own file, with its own content, and its title and order.
  QStringList orders = shown("FILE_ORDER").mid(1);
  for (int i = 0; i < 150; ++i) {
    EXPECT_EQ(stored(added[i]), QString("content %1").arg(i + 1).toUtf8()) << i;
    EXPECT_EQ(orders[i], QString::number(8 + i));
  }
  EXPECT_EQ(titles().mid(1, 2), QStringList({"f001.txt", "f002.txt"}));
  EXPECT_EQ(tableRows(d), 152);
  EXPECT_EQ(storeEntries().size(), 152);
  EXPECT_EQ(stored("A000000000001"), QByteArray("old"));
  EXPECT_EQ(storedRows(d, "CREATE_NAME || '/' || CREATE_DATE").value(5),
            QString("张三/2024-06-15"));
}

TEST_F(AttachmentBatches, WithTheClockMovingOnTheSuffixesStartAgain) {
  const Design &d = TSelectAttachmentsForm::DetailPictures();
  openOnOwner(d);
  const QDateTime start = now;
  duringBatch([&] {
    if (tableRows(d) == 100 && qz::clock::now() == start) setClock(start.addSecs(1));
  });
  batchAdd(files(150, ".jpg"), pictureBatch);
  responder().verifyAllUsed();
  const QStringList added = ids();
  ASSERT_EQ(added.size(), 150);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(added[i], "D240615093000" + QString::number(i));
  for (int i = 100; i < 150; ++i) EXPECT_EQ(added[i], "D240615093001" + QString::number(i - 100));
  EXPECT_EQ(shown("DETAIL_RECORD_ID").count("C2"), 150);
  EXPECT_EQ(shown("PICTURE_ORDER").last(), QString("150"));
}

TEST_F(AttachmentBatches, AMissingStoreFailsAtTheFirstFileAndAddsNothing) {
  const Design &d = TSelectAttachmentsForm::MasterPictures();
  openOnOwner(d);
  ASSERT_TRUE(QDir(store).removeRecursively());
  onChoice(pictureBatch, 1);
  QString filter;
  onFiles(files(3, ".jpg"), &filter);
  responder().answer("电子图片保存过程发生错误", qz::mrOk);
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_EQ(filter, QString("BMP JPG JPEG (*.BMP *.JPG *.JPEG)"));
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_EQ(tableRows(d), 0);
  EXPECT_FALSE(QFileInfo::exists(store));
  EXPECT_FALSE(KeepStoredFileOnDelete);
  EXPECT_EQ(list->Query->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(list->button_save->isEnabled());
}

TEST_F(AttachmentBatches, ARowWhoseIdIsTakenInTheStoreGetsAFreeOne) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  // A file that no row owns, and a row of another archive, under the ids the batch would use.
  write(storePath("A2406150930000"), "left behind");
  addAttachment(d, "A5", "A2406150930001", "other.doc", 1, QByteArray("other"));
  openOnOwner(d);
  batchAdd(files(3), documentBatch);
  responder().verifyAllUsed();
  const QStringList added = ids();
  ASSERT_EQ(added.size(), 3);
  EXPECT_EQ(added[2], QString("A2406150930002"));
  EXPECT_FALSE(added.contains("A2406150930000"));
  EXPECT_FALSE(added.contains("A2406150930001"));
  EXPECT_EQ(stored("A2406150930000"), QByteArray("left behind"));
  EXPECT_EQ(stored("A2406150930001"), QByteArray("other"));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(stored(added[i]), QString("content %1").arg(i + 1).toUtf8());
}

TEST_F(AttachmentBatches, AStopKeepsTheWholeRowsAddedSoFar) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  openOnOwner(d);
  bool tall = false;
  QString caption;
  duringBatch([&] {
    TThreadForm *progress = list->QZThread->Form();
    if (!progress) return;
    tall = progress->button_close->isVisible();
    caption = progress->windowTitle();
    if (tableRows(d) >= 5) progress->button_closeClick();
  });
  batchAdd(files(20), documentBatch);
  responder().verifyAllUsed();
  EXPECT_TRUE(tall) << "the stop button shows";
  EXPECT_EQ(caption, QString("正在保存文件....."));
  const QStringList added = ids();
  ASSERT_GE(added.size(), 5);
  EXPECT_LE(added.size(), 6);
  EXPECT_EQ(tableRows(d), added.size());
  EXPECT_EQ(storeEntries(), QStringList(added));
  for (int i = 0; i < added.size(); ++i)
    EXPECT_EQ(stored(added[i]), QString("content %1").arg(i + 1).toUtf8());
  EXPECT_EQ(list->Query->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(list->QZThread->Form(), nullptr);
}

TEST_F(AttachmentBatches, WhileABatchRunsTheWindowsOwnCommandsDoNothing) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  addAttachment(d, "A2", "A1", "old.doc", 1, QByteArray("old"));
  openOnOwner(d);
  int tried = 0;
  duringBatch([&] {
    if (!list->BatchRunning() || tried++ > 0) return;
    // No question, no message, no close: the responder fails the test on any prompt.
    for (int key : {Qt::Key_F7, Qt::Key_F12, Qt::Key_F5, Qt::Key_F10})
      QTest::keyClick(list->DBGrid, Qt::Key(key));
    list->button_save->click();
    list->button_delete->click();
    EXPECT_FALSE(list->close());
  });
  batchAdd(files(4), documentBatch);
  responder().verifyAllUsed();
  EXPECT_EQ(tried > 0, true);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(ids().size(), 5);
  EXPECT_EQ(stored("A1"), QByteArray("old"));
  EXPECT_FALSE(list->BatchRunning());
  EXPECT_TRUE(list->button_save->isEnabled());
  EXPECT_TRUE(list->button_delete->isEnabled());
}

TEST_F(AttachmentBatches, DeletingTheShownRowsTakesTheirFilesAndAStopKeepsTheRest) {
  const Design &d = TSelectAttachmentsForm::DetailFiles();
  for (int i = 1; i <= 6; ++i)
    addAttachment(d, "C2", QString("C%1").arg(i), i == 3 ? "" : QString("f%1.doc").arg(i), i,
                  QString::number(i).toUtf8());
  addAttachment(d, "C1", "C9", "other.doc", 1, QByteArray("other"));
  openOnOwner(d);
  // No: nothing goes.
  onChoice(documentBatch, 3);
  responder().answer("是否删除显示的全部电子文档 ?", qz::mrNo);
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_EQ(ids().size(), 6);
  // A stop after two rows.
  QString caption;
  duringBatch([&] {
    TThreadForm *progress = list->QZThread->Form();
    if (!progress) return;
    caption = progress->windowTitle();
    if (tableRows(d) <= 5) progress->button_closeClick();
  });
  onChoice(documentBatch, 3);
  responder().answer("是否删除显示的全部电子文档 ?", qz::mrYes);
  list->button_save->click();
  responder().verifyAllUsed();
  during.reset();
  EXPECT_EQ(caption, QString("正在删除文件....."));
  const int left = ids().size();
  EXPECT_GE(left, 3);
  EXPECT_LT(left, 6);
  EXPECT_EQ(tableRows(d), left + 1);
  // Then all of them, each with its file; the untitled row had none, the other item's stays.
  onChoice(documentBatch, 3);
  responder().answer("是否删除显示的全部电子文档 ?", qz::mrYes);
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_EQ(storedRows(d, "FILE_RECORD_ID"), QStringList({"C9"}));
  EXPECT_EQ(storeEntries(), QStringList({"C3", "C9"}));
  // On an empty list the question still comes and nothing is deleted.
  onChoice(documentBatch, 3);
  responder().answer("是否删除显示的全部电子文档 ?", qz::mrYes);
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_EQ(storeEntries(), QStringList({"C3", "C9"}));
}

TEST_F(AttachmentBatches, ACancelledChoiceOrFileDialogDoesNothing) {
  openOnOwner(TSelectAttachmentsForm::MasterFiles());
  onChoice(documentBatch, 0);
  list->button_save->click();
  onChoice(documentBatch, 1);
  onFiles({});
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_TRUE(storeEntries().isEmpty());
}

}  // namespace

// The four attachment lists: each one's owner, caption, header, columns, statement and stored
// layout; the moves over the owner; keys and the enabling of the batch button; deleting a row
// with or without its stored file; opening and exporting one attachment and all of them; the
// read-only opening; and the windows as they stand.
#include <QHeaderView>

#include "shell/QZ3DLABELUnit.h"
#include "tests/records/AttachmentTest.h"

namespace {

using qz::test::AttachmentTest;
using Design = TSelectAttachmentsForm::Design;

// Opens the attachment list under its four designs and works it through its buttons, keys and
// query. Tests put rows and stored files in place, open the list on one owner, and queue the
// expected choices and answers before the click or key that raises them, so that each is waiting
// when its dialog appears. Results are read from the list, the table and the folders separately,
// because a row and its file can each outlive the other. A verifyAllUsed with nothing queued is
// used to show that an action raised no dialog.
class AttachmentLists : public AttachmentTest {
 protected:
  // The titles of the grid's visible columns, left to right.
  QStringList columnTitles() {
    QStringList out;
    for (int i = 0; i < list->DBGrid->ColumnCount(); ++i) {
      TGridColumn *c = list->DBGrid->Columns(i);
      // Hidden columns are skipped, so positions in the result are those seen on screen and not
      // the grid's own column numbers.
      if (c->Visible()) out << c->Title();
    }
    return out;
  }
};

TEST_F(AttachmentLists, EachWindowListsItsOwnersAttachmentsUnderItsDesign) {
  // One line for each design. Both picture lists share a layout form and a layout table, while the
  // document lists share the form but have separate tables. The order is kept in the two master
  // lists and not in the two detail lists.
  const struct {
    const Design *design;
    const char *name, *caption, *header, *firstTitles, *browse;
    const char *layoutForm, *layoutTable;
    bool keepsOrder;
  } windows[] = {
      {&TSelectAttachmentsForm::MasterFiles(), "SelectArchivesMasterFileForm",
       "档案电子文档保存浏览窗口", "档案编号: 2024-001  档案名称: 发文登记",
       "文件名称|序号|备注|修改人员", "浏览电子文档", "SelectArchivesFileForm",
       "SYS_SELECT_ARCHIVE_MASTER_FILE_TABLE", true},
      {&TSelectAttachmentsForm::MasterPictures(), "SelectArchiveMasterPictureForm",
       "档案图片保存浏览窗口", "档案编号: 2024-001  档案名称: 发文登记",
       "图片名称|序号|备注|修改人员", "浏览图片", "SelectArchivePictureForm",
       "SYS_SELECT_ARCHIVE_PICTURE_TABLE", true},
      {&TSelectAttachmentsForm::DetailFiles(), "SelectArchivesDetailFileForm",
       "档案明细资料电子文档保存浏览窗口", "资料编号: 0002  资料名称: 批复",
       "文件名称|FILE_ORDER|备注|修改人员", "浏览电子文档", "SelectArchivesFileForm",
       "SYS_SELECT_ARCHIVE_DETAIL_FILE_TABLE", false},
      {&TSelectAttachmentsForm::DetailPictures(), "SelectArchiveDetailPictureForm",
       "档案明细资料图片保存浏览窗口", "资料编号: 0002  资料名称: 批复",
       "图片名称|序号|备注|修改人员", "浏览图片", "SelectArchivePictureForm",
       "SYS_SELECT_ARCHIVE_PICTURE_TABLE", false},
  };
  for (const auto &w : windows) {
    SCOPED_TRACE(w.name);
    const Design &d = *w.design;
    const QString owner = ownerOf(d);
    const QString p = prefixOf(d);
    // Two of the owner's, out of order, and one of another owner.
    addAttachment(d, owner, p + "2", "乙.doc", 2, QByteArray("2"));
    addAttachment(d, owner, p + "1", "甲.doc", 1, QByteArray("1"));
    // This row has order 1 as well and would show up near the top if the list did not filter by
    // owner.
    addAttachment(d, "X9", p + "9", "丙.doc", 1, QByteArray("9"));
    openOnOwner(d);
    // Both rows show, although the first column, the id, is hidden.
    EXPECT_EQ(list->DBGrid->model()->rowCount(), 2);
    EXPECT_EQ(list->objectName(), QString(w.name));
    EXPECT_EQ(list->windowTitle(), QString(w.caption));
    EXPECT_EQ(list->Label240->Caption(), QString(w.header));
    EXPECT_EQ(list->Label240->width(), list->Panel3->width());
    EXPECT_EQ(list->size(), QSize(830, 500));
    EXPECT_EQ(ids(), QStringList({p + "1", p + "2"}));
    const auto &t = list->Table();
    // The whole statement is compared, so a change to its spacing, its quoting or its sort column
    // fails here.
    EXPECT_EQ(list->Query->SQLText(), "SELECT * FROM " + t.Table + " WHERE " + t.OwnerColumn +
                                          " = '" + owner + "' ORDER BY " + t.OrderColumn);
    // Four titles are compared and the rest left open, so columns further to the right can change
    // without touching this table.
    EXPECT_EQ(columnTitles().mid(0, 4).join("|"), QString(w.firstTitles));
    // The owner key and the id are hidden; the order shows under its column name in the item
    // document window, which declares no caption for it.
    EXPECT_FALSE(columnTitles().contains(t.OwnerColumn));
    EXPECT_FALSE(columnTitles().contains(t.IdColumn));
    // Designs are told apart by address, which works because each accessor returns a reference to
    // one lasting object.
    EXPECT_EQ(columnTitles().contains("FILE_ORDER"), &d == &TSelectAttachmentsForm::DetailFiles());
    EXPECT_EQ(list->button_find->text(), QString(w.browse));
    EXPECT_EQ(list->button_save->text(), QString("批处理"));
    EXPECT_TRUE(list->button_Ok->isHidden());
    EXPECT_TRUE(list->Button_Print->isHidden());
    EXPECT_EQ(list->DBGrid->FormName, QString(w.layoutForm));
    EXPECT_EQ(list->DBGrid->LayoutTable, QString(w.layoutTable));
    EXPECT_EQ(list->DBGrid->SaveOrder, w.keepsOrder);
    EXPECT_EQ(list->DBGrid->UserId, QString("0001"));
    if (&d == &TSelectAttachmentsForm::MasterFiles())
      qz::test::grabToPng(list.get(), "attachment_list_documents");
    if (&d == &TSelectAttachmentsForm::DetailPictures())
      qz::test::grabToPng(list.get(), "attachment_list_item_pictures");
    list.reset();
  }
}

// The name has a value, but without a caption its whole part disappears: the header ends after
// 0002, with no separator or bare value behind it.
TEST_F(AttachmentLists, TheHeaderLeavesOutAnEmptyNameCaption) {
  addAttachment(TSelectAttachmentsForm::DetailFiles(), "C2", "C1", "甲.doc", 1);
  DetailFieldCaptions[DetailCaptionIndex("DETAIL_ARCHIVE_NAME")].clear();
  openOnOwner(TSelectAttachmentsForm::DetailFiles());
  EXPECT_EQ(list->Label240->Caption(), QString("资料编号: 0002"));
}

// Starts on C2, which lies between C1 and C3 and has no pictures. The moves must stop on such an
// owner too and show an empty list, not skip to the next one with attachments.
TEST_F(AttachmentLists, TheMovesStepThroughTheOwnersAndStopAtTheEnds) {
  const Design &d = TSelectAttachmentsForm::DetailPictures();
  addAttachment(d, "C1", "D1", "一.jpg", 1);
  addAttachment(d, "C3", "D3", "三.jpg", 1);
  openOnOwner(d);
  EXPECT_TRUE(ids().isEmpty());
  // This move succeeds and raises nothing. The answer is queued for the second click, which is
  // already at C1.
  list->button1_prior->click();
  responder().answer("已到第一个纪录", qz::mrOk);
  list->button1_prior->click();
  responder().verifyAllUsed();
  EXPECT_EQ(items->FieldByName("DETAIL_RECORD_ID")->AsString(), QString("C1"));
  EXPECT_EQ(ids(), QStringList({"D1"}));
  EXPECT_EQ(list->Label240->Caption(), QString("资料编号: 0001  资料名称: 请示"));
  list->button1_last->click();
  EXPECT_EQ(ids(), QStringList({"D3"}));
  responder().answer("已到最后一个纪录", qz::mrOk);
  list->button1_next->click();
  responder().verifyAllUsed();
  // A move refused at the end leaves the list on the owner it had, here C3 with D3.
  EXPECT_EQ(ids(), QStringList({"D3"}));
  list->button1_first->click();
  EXPECT_EQ(ids(), QStringList({"D1"}));
  list->button1_next->click();
  EXPECT_TRUE(ids().isEmpty());
  // An appended row takes its owner from the row reached.
  list->Query->AppendRecord();
  EXPECT_EQ(list->Query->FieldByName("DETAIL_RECORD_ID")->AsString(), QString("C2"));
  // The appended row was needed just to read its owner, so it is dropped before the next list is
  // opened.
  list->Query->CancelRecord();

  // Through the browser the browser's own list follows.
  const Design &m = TSelectAttachmentsForm::MasterFiles();
  addAttachment(m, "A5", "A50", "总账.xls", 1);
  // Here the list is opened over the browser's archives, so moving it must also move the browser's
  // own query.
  openList(m, archiveOn("A1"));
  list->button1_first->click();
  EXPECT_EQ(form->Query->FieldByName("ARCHIVE_RECORD_ID")->AsString(), QString("A5"));
  EXPECT_EQ(ids(), QStringList({"A50"}));
  // With no owner rows the moves do nothing.
  form->Query->CloseQuery();
  list->button1_last->click();
  EXPECT_EQ(ids(), QStringList({"A50"}));
}

// Pairs each key or button with the message it raises, or with none, first on an empty list and
// then on a filled one.
TEST_F(AttachmentLists, KeysAndTheButtonsOfAnEmptyAndAFilledList) {
  const Design &d = TSelectAttachmentsForm::MasterPictures();
  openOnOwner(d);
  // F8 and F11 do nothing, F7 and the browse button on an empty list neither: no message.
  press(list.get(), Qt::Key_F8);
  press(list.get(), Qt::Key_F11);
  press(list.get(), Qt::Key_F7);
  responder().verifyAllUsed();
  // The wording depends on the kind of list: this picture list speaks of pictures, while the
  // document list further down has its own words for the same edit button.
  responder().answer("没有图片资料", qz::mrOk);
  press(list.get(), Qt::Key_F6);
  responder().answer("没有保存的图片", qz::mrOk);
  press(list.get(), Qt::Key_F10);
  responder().answer("必须选择一个记录", qz::mrOk);
  press(list.get(), Qt::Key_F3);
  responder().verifyAllUsed();
  // F3 without a row is refused and leaves the window open. With a row, as below, it ends the
  // window with mrOk.
  EXPECT_TRUE(list->isVisible());
  // A right-button press on the grid offers the default layout back.
  responder().answer("是否恢复默认显示设置 ?", qz::mrNo);
  QTest::mouseClick(list->DBGrid->viewport(), Qt::RightButton);
  responder().verifyAllUsed();
  // A double click starts nothing.
  QTest::mouseDClick(list->DBGrid->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  list.reset();

  // The document window's edit on an empty list, and F3 with a row: the window closes.
  addAttachment(TSelectAttachmentsForm::MasterFiles(), "A2", "A1", "甲.doc", 1);
  openOnOwner(TSelectAttachmentsForm::MasterFiles());
  press(list.get(), Qt::Key_F3);
  EXPECT_EQ(list->result(), int(qz::mrOk));
  list.reset();
  openOnOwner(TSelectAttachmentsForm::DetailFiles());
  responder().answer("没有档案资料", qz::mrOk);
  list->button_edit->click();
  responder().verifyAllUsed();
  // F12 closes.
  press(list.get(), Qt::Key_F12);
  EXPECT_FALSE(list->isVisible());
}

// Walks through browsing, editing and appending, with a cancel after each change. The batch button
// must follow the first button at each step.
TEST_F(AttachmentLists, TheBatchButtonIsEnabledExactlyWhenFirstIs) {
  addAttachment(TSelectAttachmentsForm::MasterFiles(), "A2", "A1", "甲.doc", 1);
  openOnOwner(TSelectAttachmentsForm::MasterFiles());
  // Two buttons that are wrong in the same way would satisfy this, so the checks beside it also
  // pin the actual state.
  auto same = [&] { return list->button_save->isEnabled() == list->button1_first->isEnabled(); };
  EXPECT_TRUE(list->button_save->isEnabled());
  list->Query->EditRecord();
  EXPECT_FALSE(list->button1_first->isEnabled());
  EXPECT_TRUE(same());
  // Closing is refused while the row is being edited.
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  // QWidget::close returns false when the window refuses to close, so the edit is still open for
  // the cancel below.
  EXPECT_FALSE(list->close());
  responder().verifyAllUsed();
  list->Query->CancelRecord();
  EXPECT_TRUE(list->button_save->isEnabled());
  list->Query->AppendRecord();
  EXPECT_TRUE(same());
  EXPECT_FALSE(list->button_save->isEnabled());
  list->Query->CancelRecord();
  EXPECT_TRUE(same());
  EXPECT_TRUE(list->button_save->isEnabled());
}

// The file may go only after the row has gone. A refused or failed delete must therefore leave
// both, and a row without a title has no file to remove.
TEST_F(AttachmentLists, ADeletedRowTakesItsStoredFileOnlyOnceItIsGone) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  addAttachment(d, "A2", "A1", "甲.doc", 1, QByteArray("1"));
  addAttachment(d, "A2", "A2", "", 2);
  addAttachment(d, "A2", "A3", "丙.doc", 3, QByteArray("3"));
  addAttachment(d, "A2", "A4", "丁.doc", 4, QByteArray("4"));
  addAttachment(d, "A2", "A5", "戊.doc", 5, QByteArray("5"));
  // A file beside the store that an untitled row with the same name must not touch.
  write(store + "/A2", "no row's");
  openOnOwner(d);
  const struct {
    const char *what, *id;
    // Sets KeepStoredFileOnDelete before the delete.
    bool keepFlag;
    int answer;  // to "请确认是否删除"
    // Makes the database refuse the delete after the user has said yes.
    bool refuseInTable;
    // The two are separate because a row can go while its file stays, as in the cases of A2 and
    // A3.
    bool rowGone, fileGone;
  } cases[] = {
      {"a titled row", "A1", false, qz::mrYes, false, true, true},
      {"an untitled row touches no file", "A2", false, qz::mrYes, false, true, false},
      {"the flag keeps the file of one delete", "A3", true, qz::mrYes, false, true, false},
      {"the next delete takes its file again", "A4", false, qz::mrYes, false, true, true},
      {"a refused delete", "A5", false, qz::mrNo, false, false, false},
      {"a delete that fails", "A5", false, qz::mrYes, true, false, false},
  };
  // The order of the cases matters: A5 must survive the refused delete to be used again, and the
  // trigger is never dropped, so the failing delete has to come last.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(list->Query->Locate("FILE_RECORD_ID", {QString(c.id)}));
    KeepStoredFileOnDelete = c.keepFlag;
    if (c.refuseInTable)
      db().Execute(
          "CREATE TRIGGER refuse BEFORE DELETE ON QZ_MARCHIVE_MASTER_FILE_TABLE BEGIN SELECT "
          "RAISE(ABORT, 'refused'); END");
    responder().answer("请确认是否删除 ?", c.answer);
    if (c.refuseInTable) responder().answer(qz::mrOk);  // the query's own failure message
    press(list.get(), Qt::Key_F7);
    responder().verifyAllUsed();
    EXPECT_EQ(!ids().contains(c.id), c.rowGone);
    // The table is asked as well as the list, because a row missing from the grid could still be
    // stored.
    EXPECT_EQ(count("QZ_MARCHIVE_MASTER_FILE_TABLE", "FILE_RECORD_ID = '" + QString(c.id) + "'"),
              c.rowGone ? 0 : 1);
    EXPECT_EQ(!inStore(c.id), c.fileGone);
    // A3 sets the flag to true, so this shows that one delete uses it up. Otherwise it would go on
    // to spare the files of later rows.
    EXPECT_FALSE(KeepStoredFileOnDelete);
  }
  EXPECT_EQ(stored("A5"), QByteArray("5"));
  EXPECT_EQ(stored("A2"), QByteArray("no row's"));
}

// A stored file is found by the row's id, so an id containing a path could point at something
// else. Such rows can be deleted, but the delete must not touch a file.
TEST_F(AttachmentLists, IdsThatAreNoPlainNamesNameNoStoredFile) {
  const Design &d = TSelectAttachmentsForm::DetailFiles();
  // From the store folder, "../x" would lead to this file.
  write(DataRootDir + "/x", "outside");
  // This one would be hit if "a/b" were cut down to its last part, and the file in the subfolder
  // if the path were followed as it stands.
  write(store + "/b", "inside");
  ASSERT_TRUE(QDir().mkpath(store + "/a"));
  write(store + "/a/b", "deeper");
  addAttachment(d, "C2", "../x", "x.doc", 1);
  addAttachment(d, "C2", "a/b", "b.doc", 2);
  openOnOwner(d);
  for (const char *id : {"../x", "a/b"}) {
    ASSERT_TRUE(list->Query->Locate("FILE_RECORD_ID", {QString(id)}));
    responder().answer("请确认是否删除 ?", qz::mrYes);
    list->button_delete->click();
    responder().verifyAllUsed();
  }
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_EQ(read(DataRootDir + "/x"), QByteArray("outside"));
  EXPECT_EQ(stored("b"), QByteArray("inside"));
  EXPECT_EQ(stored("a/b"), QByteArray("deeper"));
}

// Takes one list through opening, exporting, cancelling, a missing file and an untitled row, and
// repeats that for each design. Row 1 is ordinary, row 2 has a title with a path in it, row 3 has
// no stored file and row 4 has no title.
TEST_F(AttachmentLists, OpeningAndExportingOneAttachmentOfEachKind) {
  for (const Design *d : designs()) {
    SCOPED_TRACE(d->FormName);
    const QString p = prefixOf(*d);
    const QString o = ownerOf(*d);
    const bool pictures = d->Pictures;
    const QString ext = pictures ? ".jpg" : ".doc";
    const QByteArray content = pictures ? jpeg() : QByteArray("文档内容");
    const QString open = pictures ? "浏览图片" : "浏览电子文档";
    const QString exportItem = pictures ? "导出图片" : "导出电子文档";
    const QStringList offered =
        pictures ? QStringList({open, exportItem}) : QStringList({exportItem, open});
    // Pictures offer browsing first and documents offer export first, so the same action has a
    // different number: opening is 1 for a picture and 2 for a document.
    const int openItem = pictures ? 1 : 2, exportChoice = pictures ? 2 : 1;
    addAttachment(*d, o, p + "1", "报告" + ext, 1, content);
    addAttachment(*d, o, p + "2", "../../x" + ext, 2, content);
    addAttachment(*d, o, p + "3", "gone" + ext, 3);
    addAttachment(*d, o, p + "4", "", 4);
    openOnOwner(*d);
    // Emptied for each design, so the last entry checked below cannot come from an earlier round.
    opened.clear();

    // Open: a copy under its title in the user's own folder of the temporary folder, also for
    // a title that would climb out of it; a link planted under the name in the shared folder
    // itself is never written through.
    write(tempPath() + "/victim", "victim");
    // The link leads from the title's name in the shared folder to the victim file. Writing the
    // copy there would change the victim, which is compared afterwards.
    ASSERT_TRUE(QFile::link(tempPath() + "/victim", sharedTemp + "/报告" + ext));
    const QString own = qz::datafiles::openingFolder();
    // With an empty folder the expected path would begin at the root, so the test stops here
    // instead.
    ASSERT_FALSE(own.isEmpty());
    for (const char *id : {"1", "2"}) {
      ASSERT_TRUE(list->Query->Locate(list->Table().IdColumn, {p + id}));
      onChoice(offered, openItem);
      QString caption;
      if (pictures) onViewer(&caption);
      press(list.get(), Qt::Key_F10);
      responder().verifyAllUsed();
      const QString title = list->Query->FieldByName(list->Table().TitleColumn)->AsString();
      // Only the last part of the title counts: "../../x.doc" is expected as x.doc inside the
      // user's own folder.
      const QString copy = own + "/" + QFileInfo(title).fileName();
      EXPECT_EQ(read(copy), content);
      if (pictures) {
        EXPECT_EQ(caption, QString("图片显示窗口"));
      } else {
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last(), copy);
      }
    }
    EXPECT_EQ(read(tempPath() + "/victim"), QByteArray("victim"));
    EXPECT_FALSE(QFileInfo::exists(tempPath() + "/x" + ext));
    EXPECT_FALSE(QFileInfo::exists(DataRootDir + "/x" + ext));

    // Export: the title is proposed, the chosen path is written, an older file replaced.
    const QString out = tempPath() + "/out" + ext;
    // The older content makes sure that the export replaces an existing file and does not leave it
    // alone or add to it.
    write(out, "older");
    ASSERT_TRUE(list->Query->Locate(list->Table().IdColumn, {p + "1"}));
    onChoice(offered, exportChoice);
    QString proposed;
    onSave(out, &proposed);
    const QString exported = pictures ? "图片文件成功导出到：" : "电子文档成功导出到：";
    responder().answer(exported + out, qz::mrOk);
    list->button_find->click();
    responder().verifyAllUsed();
    EXPECT_EQ(proposed, "报告" + ext);
    EXPECT_EQ(read(out), content);
    // Cancelled choices and dialogs do nothing.
    onChoice(offered, 0);
    list->button_find->click();
    onChoice(offered, exportChoice);
    onSave(QString());
    list->button_find->click();
    responder().verifyAllUsed();

    // A stored file removed by hand, for opening and for exporting.
    const QString missing =
        QString("\"gone") + ext + "\"" + (pictures ? "图片文件不存在" : "电子文档不存在");
    ASSERT_TRUE(list->Query->Locate(list->Table().IdColumn, {p + "3"}));
    onChoice(offered, openItem);
    responder().answer(missing, qz::mrOk);
    list->button_find->click();
    onChoice(offered, exportChoice);
    // The path is asked for before the missing file is reported, so the save dialog is queued
    // ahead of the message. No empty file may be left at that path.
    onSave(tempPath() + "/never" + ext);
    responder().answer(missing, qz::mrOk);
    list->button_find->click();
    responder().verifyAllUsed();
    EXPECT_FALSE(QFileInfo::exists(tempPath() + "/never" + ext));

    // An untitled row: a picture says so, a document does nothing.
    ASSERT_TRUE(list->Query->Locate(list->Table().IdColumn, {p + "4"}));
    if (pictures) responder().answer("没有保存的图片", qz::mrOk);
    list->button_find->click();
    responder().verifyAllUsed();

    list.reset();
    // Two designs share each extension, and QFile::link does not replace an existing name, so a
    // link left here would fail the later round that uses the same one.
    QFile::remove(sharedTemp + "/报告" + ext);
  }
}

// Four rows give three files: "../../x.jpg" is written as x.jpg, "a/b.jpg" as b.jpg, and the two
// rows with the same title share one name, where the later row wins.
TEST_F(AttachmentLists, TheBatchExportWritesEveryTitleInsideTheFolderAndStopsAtAFailure) {
  const Design &d = TSelectAttachmentsForm::MasterPictures();
  addAttachment(d, "A2", "B1", "../../x.jpg", 1, QByteArray("climbing"));
  addAttachment(d, "A2", "B2", "a/b.jpg", 2, QByteArray("nested"));
  addAttachment(d, "A2", "B3", "报告.jpg", 3, QByteArray("first 报告"));
  addAttachment(d, "A2", "B4", "报告.jpg", 4, QByteArray("later 报告"));
  openOnOwner(d);
  const QStringList batch = {"批量增加电子图片", "批量导出电子图片", "删除显示的电子图片"};
  const QString folder = tempPath() + "/export";
  ASSERT_TRUE(QDir().mkpath(folder));
  write(folder + "/报告.jpg", "older");
  QString caption;
  // The progress window exists while the export runs, so its caption is picked up from inside the
  // batch and compared afterwards.
  duringBatch([&] {
    if (TThreadForm *progress = list->QZThread->Form()) caption = progress->windowTitle();
  });
  onChoice(batch, 2);
  onFolder(folder);
  responder().answer("电子图片已经成功导出到" + folder, qz::mrOk);
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({"b.jpg", "x.jpg", "报告.jpg"}));
  // The file held "older" before the export, then the content of B3 and finally that of B4, so
  // rows are written in list order.
  EXPECT_EQ(read(folder + "/报告.jpg"), QByteArray("later 报告"));
  EXPECT_EQ(caption, QString("正在导出文件....."));
  during.reset();
  EXPECT_EQ(read(folder + "/x.jpg"), QByteArray("climbing"));
  EXPECT_FALSE(QFileInfo::exists(tempPath() + "/x.jpg"));
  // A cancelled chooser does nothing.
  onChoice(batch, 2);
  onFolder(QString());
  list->button_save->click();
  responder().verifyAllUsed();

  // An untitled row, and a stored file removed by hand: the export stops at each, with what
  // came before it copied.
  addAttachment(d, "A2", "B5", "", 5);
  addAttachment(d, "A2", "B6", "after.jpg", 6, QByteArray("after"));
  // The two rows were added behind the open list, which has to load again before the batch can see
  // them.
  list->LoadAttachments();
  const QString second = tempPath() + "/second";
  ASSERT_TRUE(QDir().mkpath(second));
  onChoice(batch, 2);
  onFolder(second);
  // B5 has no title, so the export ends there: B1 to B4 are already copied, and after.jpg from B6
  // must not appear.
  responder().answer("电子图片导出过程发生错误", qz::mrOk);
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_EQ(QDir(second).entryList(QDir::Files, QDir::Name),
            QStringList({"b.jpg", "x.jpg", "报告.jpg"}));
  // Removing the second row's file moves the stop forward. Only x.jpg from B1 is written, although
  // the files of B3 and B4 are still in the store.
  ASSERT_TRUE(QFile::remove(storePath("B2")));
  const QString third = tempPath() + "/third";
  ASSERT_TRUE(QDir().mkpath(third));
  onChoice(batch, 2);
  onFolder(third);
  responder().answer("电子图片导出过程发生错误", qz::mrOk);
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_EQ(QDir(third).entryList(QDir::Files, QDir::Name), QStringList({"x.jpg"}));
  list.reset();

  // An empty list: the success message, nothing copied.
  openOnOwner(TSelectAttachmentsForm::MasterFiles());
  const QString empty = tempPath() + "/empty";
  ASSERT_TRUE(QDir().mkpath(empty));
  onChoice({"批量增加电子文件", "批量导出电子文件", "删除显示的电子文件"}, 2);
  onFolder(empty);
  responder().answer("电子文件已经成功导出到" + empty, qz::mrOk);
  list->button_save->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(QDir(empty).isEmpty());
}

// The batch button stays enabled without the right to edit, because exporting is allowed. Adding
// and deleting are therefore refused one by one after the choice in its menu.
TEST_F(AttachmentLists, AReadOnlyWindowBrowsesAndExportsButChangesNothing) {
  for (const Design *d : designs()) {
    SCOPED_TRACE(d->FormName);
    const QString p = prefixOf(*d);
    addAttachment(*d, ownerOf(*d), p + "1", "甲.jpg", 1, QByteArray("1"));
    openOnOwner(*d, true);
    // A read-only list writes nothing back, and its query is expected to run without cached
    // updates.
    EXPECT_FALSE(list->Query->CachedUpdates());
    EXPECT_EQ(ids(), QStringList({p + "1"}));
    // The casts give the list one element type, which the loop needs when the buttons are of
    // different classes.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(list->button_add),
                               static_cast<QAbstractButton *>(list->button_edit),
                               static_cast<QAbstractButton *>(list->button_delete)})
      EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(list->button_find),
                               static_cast<QAbstractButton *>(list->button_save),
                               static_cast<QAbstractButton *>(list->button1_next),
                               static_cast<QAbstractButton *>(list->button_close)})
      EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // The keys for adding and deleting must be as dead as their disabled buttons, and silent:
    // nothing is queued for them.
    press(list.get(), Qt::Key_F5);
    press(list.get(), Qt::Key_F7);
    responder().verifyAllUsed();
    const QString what = d->Pictures ? "图片" : "文件";
    const QStringList batch = {"批量增加电子" + what, "批量导出电子" + what,
                               "删除显示的电子" + what};
    onChoice(batch, 1);
    // The refusal comes straight after the choice, with no file dialog or confirmation queued in
    // between.
    responder().answer("您没有档案的编辑权限,不可以增加新电子" + what + "档案", qz::mrOk);
    list->button_save->click();
    onChoice(batch, 3);
    responder().answer("您没有档案的编辑权限,不可以删除电子" + what + "档案", qz::mrOk);
    list->button_save->click();
    // The form name gives each design its own folder, so the file compared below comes from this
    // round's export.
    const QString folder = tempPath() + "/" + d->FormName;
    ASSERT_TRUE(QDir().mkpath(folder));
    onChoice(batch, 2);
    onFolder(folder);
    responder().answer("电子" + what + "已经成功导出到" + folder, qz::mrOk);
    list->button_save->click();
    responder().verifyAllUsed();
    EXPECT_EQ(read(folder + "/甲.jpg"), QByteArray("1"));
    // Counts the rows in the table after both refusals: the one added at the start is still there
    // and no other has joined it.
    EXPECT_EQ(storedRows(*d, "COUNT(*)"), QStringList({"1"}));
    list.reset();
  }
}

}  // namespace

// The document and picture editors on their list's query: adding a row with its file, the row
// written before its file is copied, replacing a row's file (asked, and kept when the copy
// fails), the picture formats, the store folder made on the first attachment, saving without a
// title, the close guard, and the editors as they stand.
#include "tests/records/AttachmentTest.h"

namespace {

using qz::test::AttachmentTest;
using Design = TSelectAttachmentsForm::Design;

// Drives the document and picture editors with queued answers, clicks and keys, then compares the
// editor, the list, the table and the store folder. Each test hands onEditor a lambda before it
// clicks the list's add or edit button, and the lambda runs while that click is being handled.
// Inside it, dialog answers and file choices are queued ahead of the action that asks for them.
// The static helpers read the editor's own dataset, while storedTitle and rowsOf ask the database,
// so a value still held in the editor can be told from one already written.
class AttachmentEditors : public AttachmentTest {
 protected:
  static TDataSetState state(TEditAttachmentForm &e) { return e.EditDataSet->State(); }
  static QString title(TEditAttachmentForm &e) {
    return e.EditDataSet->FieldByName(e.TitleColumn())->AsString();
  }
  static QString id(TEditAttachmentForm &e) {
    return e.EditDataSet->FieldByName(e.IdColumn())->AsString();
  }
  static void chooseFile(TEditAttachmentForm &e) {
    // A failed ASSERT returns from this helper alone, which is why it must return void. The
    // calling lambda goes on, and its later checks then fail as well.
    ASSERT_TRUE(e.QZDBComboEdit1->Button()->isEnabled());
    e.QZDBComboEdit1->Button()->click();
    QApplication::processEvents();
  }
  QString storedTitle(const Design &d, const QString &recordId) {
    // The lookup result is dereferenced at once, so the design's table must be one that
    // attachmentTable knows.
    const auto &t = *qz::archiverecords::attachmentTable(d.Table);
    return scalar("SELECT " + t.TitleColumn + " FROM " + t.Table + " WHERE " + t.IdColumn + " = " +
                  QuotedStr(recordId))
        .toString();
  }
  int rowsOf(const Design &d, const QString &recordId) {
    const auto &t = *qz::archiverecords::attachmentTable(d.Table);
    return count(t.Table, t.IdColumn + " = " + QuotedStr(recordId));
  }
};

// Follows one row from dsInsert through dsEdit to dsBrowse. The insert happens before the file
// dialog, the title arrives with the stored file, and from then on saving is the one way out.
TEST_F(AttachmentEditors, AddingADocumentWritesTheRowFirstStoresTheFileAndMustThenBeSaved) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  addAttachment(d, "A2", "A1", "old.doc", 4, QByteArray("old"));
  openOnOwner(d);
  const QString chosen = source("报告.doc", "报告内容");
  const QString newId = "A240615093000";
  onEditor<TEditArchivesFileForm>([&](TEditArchivesFileForm &e) {
    EXPECT_EQ(e.windowTitle(), QString("档案电子文档保存窗口"));
    EXPECT_EQ(e.size(), QSize(807, 153));
    EXPECT_EQ(e.QZChild->RestoreTop, 160);
    ASSERT_EQ(state(e), TDataSetState::dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), e.QZDBComboEdit1);
    EXPECT_TRUE(e.QZDBComboEdit1->GetReadOnly());
    // The new row's order follows the highest one present: the existing row has 4, so this one
    // shows 5.
    EXPECT_EQ(e.QZDBEdit1->text(), QString("5"));
    EXPECT_EQ(e.EditDataSet->FieldByName("ARCHIVE_RECORD_ID")->AsString(), QString("A2"));
    EXPECT_EQ(id(e), newId);
    EXPECT_TRUE(e.Button_Print->isHidden());
    EXPECT_TRUE(e.button_Ok->isHidden());
    qz::test::grabToPng(&e, "attachment_editor_document");
    e.QZDBEdit2->setFocus();
    // Typed before the file is chosen, so the final check on the table shows that the early write
    // of the row does not lose the note.
    QTest::keyClicks(e.QZDBEdit2, "minutes");
    // The row is in the table, without a title, while the file is being chosen.
    QString filter = "unset";
    // The start values cannot pass the checks below: if the callback never ran, -1 would differ
    // from 1 and "unset" would not be empty.
    int written = -1;
    QString titleMeanwhile = "unset";
    onFiles({chosen}, &filter, [&] {
      written = rowsOf(d, newId);
      titleMeanwhile = storedTitle(d, newId);
    });
    chooseFile(e);
    responder().verifyAllUsed();
    // The count shows that the row exists. The empty title says something about the row only
    // together with it.
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(titleMeanwhile.isEmpty());
    EXPECT_TRUE(filter.isEmpty() || filter == "All Files (*)") << filter.toStdString();
    // The early write has turned the insert into an edit of an existing row, so the later save
    // updates that row and adds no second one.
    EXPECT_EQ(state(e), TDataSetState::dsEdit);
    EXPECT_EQ(title(e), QString("报告.doc"));
    EXPECT_EQ(stored(newId), QByteArray("报告内容"));
    // The file is stored: no cancel, no close until the row is saved.
    EXPECT_FALSE(e.button_cancel->isEnabled());
    // F9 is the cancel key, and like the disabled button it must leave the edit as it is.
    press(&e, Qt::Key_F9);
    EXPECT_EQ(state(e), TDataSetState::dsEdit);
    responder().answer("必须先按“保存”或“取消”按钮后才能关闭窗口", qz::mrOk);
    EXPECT_FALSE(e.close());
    responder().verifyAllUsed();
    // Minimising and restoring has to bring the window back to the RestoreTop of 160 checked at
    // the start.
    e.showMinimized();
    QApplication::processEvents();
    e.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(e.y(), 160);
    press(&e, Qt::Key_F8);
    EXPECT_EQ(state(e), TDataSetState::dsBrowse);
    press(&e, Qt::Key_F12);
    EXPECT_FALSE(e.isVisible());
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(ids(), QStringList({"A1", newId}));
  EXPECT_EQ(titles(), QStringList({"old.doc", "报告.doc"}));
  EXPECT_EQ(storedTitle(d, newId), QString("报告.doc"));
  // Joining with || gives NULL as soon as one part is NULL, so this single comparison also fails
  // when the note, the order or either name was left unset.
  EXPECT_EQ(scalar("SELECT NOTE || '/' || FILE_ORDER || '/' || CREATE_NAME || '/' || EDIT_NAME "
                   "FROM QZ_MARCHIVE_MASTER_FILE_TABLE WHERE FILE_RECORD_ID = '" +
                   newId + "'")
                .toString(),
            QString("minutes/5/张三/张三"));
}

// Runs the same steps in a document and a picture editor. Because the row is written before the
// dialog, giving up the dialog and cancelling the edit still leaves that row behind.
TEST_F(AttachmentEditors, AnAddWhoseFileChoiceIsAbandonedLeavesAnUntitledRow) {
  for (const Design *d :
       {&TSelectAttachmentsForm::MasterFiles(), &TSelectAttachmentsForm::DetailPictures()}) {
    SCOPED_TRACE(d->FormName);
    openOnOwner(*d);
    // Taking the common base class lets one lambda serve both editor types.
    auto drive = [&](TEditAttachmentForm &e) {
      // An empty list of files stands for a dialog closed without a choice.
      onFiles({});
      chooseFile(e);
      responder().verifyAllUsed();
      EXPECT_EQ(state(e), TDataSetState::dsEdit);
      // Cancel stays available here, unlike after a stored file, because no file depends on the
      // row yet.
      EXPECT_TRUE(e.button_cancel->isEnabled());
      // Saving without a title is refused, in both editors with the same words.
      responder().answer("必须选择要保存的电子文档", qz::mrOk);
      press(&e, Qt::Key_F8);
      responder().verifyAllUsed();
      EXPECT_EQ(QApplication::focusWidget(), e.QZDBComboEdit1);
      // The cancel drops the pending edit but not the row already inserted, which is why the list
      // is expected to hold one untitled row afterwards.
      press(&e, Qt::Key_F9);
      press(&e, Qt::Key_F12);
    };
    if (d->Pictures)
      onEditor<TEditArchivePictureForm>(drive);
    else
      onEditor<TEditArchivesFileForm>(drive);
    list->button_add->click();
    responder().verifyAllUsed();
    ASSERT_EQ(ids().size(), 1);
    EXPECT_TRUE(titles().first().isEmpty());
    EXPECT_TRUE(storeEntries().isEmpty());
    // The browse button ignores the row, or says the picture is not stored.
    if (d->Pictures) responder().answer("没有保存的图片", qz::mrOk);
    list->button_find->click();
    responder().verifyAllUsed();
    list.reset();
  }
}

// Goes through the three outcomes of replacing a file in order: refused, failed and done. Each
// step relies on the one before it having left old.doc in place, since the same question is
// expected three times.
TEST_F(AttachmentEditors, ReplacingAFileIsAskedAndAFailedCopyKeepsTheRowItsTitleAndItsFile) {
  const Design &d = TSelectAttachmentsForm::DetailFiles();
  addAttachment(d, "C2", "C1", "old.doc", 1, QByteArray("old"));
  openOnOwner(d);
  const QString question = "以前保存的电子文档\"old.doc\"将被新选的电子文档替换，是否继续 ?";
  onEditor<TEditArchivesFileForm>([&](TEditArchivesFileForm &e) {
    ASSERT_EQ(state(e), TDataSetState::dsEdit);
    EXPECT_EQ(QApplication::focusWidget(), e.QZDBComboEdit1);
    // No: nothing changes, no file dialog.
    responder().answer(question, qz::mrNo);
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(title(e), QString("old.doc"));
    // Yes, but the chosen file cannot be read.
    responder().answer(question, qz::mrYes);
    // No file of this name was created in the folder, so the choice is accepted and the copy then
    // fails.
    onFiles({chosenFolder + "/vanished.doc"});
    responder().answer("电子文档保存过程发生错误", qz::mrOk);
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(state(e), TDataSetState::dsEdit);
    EXPECT_EQ(title(e), QString("old.doc"));
    // The earlier file must still have its old bytes, so a replacement may not destroy it before
    // the new content has been copied.
    EXPECT_EQ(stored("C1"), QByteArray("old"));
    EXPECT_TRUE(e.button_cancel->isEnabled());
    // Yes, and the new file takes the earlier one's place.
    responder().answer(question, qz::mrYes);
    onFiles({source("new.doc", "new")});
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(title(e), QString("new.doc"));
    EXPECT_EQ(stored("C1"), QByteArray("new"));
    press(&e, Qt::Key_F8);
    press(&e, Qt::Key_F12);
  });
  list->button_edit->click();
  responder().verifyAllUsed();
  EXPECT_EQ(titles(), QStringList({"new.doc"}));
  EXPECT_EQ(storedTitle(d, "C1"), QString("new.doc"));
  // Stored files are named by the row's id and not by its title, so going from old.doc to new.doc
  // leaves the single entry C1.
  EXPECT_EQ(storeEntries(), QStringList({"C1"}));
}

// The extension is checked again after the dialog, whatever its filter offers: .GIF is refused and
// .Jpeg accepted, so upper and lower case make no difference.
TEST_F(AttachmentEditors, ThePictureEditorTakesOnlyBitmapsAndJpegsInAnyCase) {
  const Design &d = TSelectAttachmentsForm::MasterPictures();
  openOnOwner(d);
  onEditor<TEditArchivePictureForm>([&](TEditArchivePictureForm &e) {
    EXPECT_EQ(e.windowTitle(), QString("档案图片保存窗口"));
    EXPECT_EQ(e.size(), QSize(807, 185));
    EXPECT_EQ(e.Label1->text(), QString("图片名称"));
    EXPECT_EQ(e.QZDBEdit1->text(), QString("1"));
    QString filter;
    onFiles({source("动画.GIF", "gif")}, &filter);
    responder().answer("图片格式必须是: BMP 、JPG 或 JPEG 格式", qz::mrOk);
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(filter, QString("BMP JPG JPEG (*.BMP *.JPG *.JPEG)"));
    EXPECT_TRUE(title(e).isEmpty());
    EXPECT_TRUE(storeEntries().isEmpty());
    // No replacement question is queued for this second try, because the refused picture left the
    // title empty.
    onFiles({source("照片.Jpeg", jpeg())});
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(title(e), QString("照片.Jpeg"));
    EXPECT_EQ(stored(id(e)), jpeg());
    qz::test::grabToPng(&e, "attachment_editor_picture");
    press(&e, Qt::Key_F8);
    press(&e, Qt::Key_F12);
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(titles(), QStringList({"照片.Jpeg"}));
  // The list shows it in the viewer.
  QString caption;
  // Choices count from 1, so this picks browsing, and the viewer is expected right after it.
  onChoice({"浏览图片", "导出图片"}, 1);
  onViewer(&caption);
  list->button_find->click();
  responder().verifyAllUsed();
  EXPECT_EQ(caption, QString("图片显示窗口"));
}

// Covers a missing store folder twice: under an existing installation folder it is created, and
// under a missing one the attempt ends in a message.
TEST_F(AttachmentEditors, TheFirstAttachmentMakesTheStoreFolder) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  ASSERT_TRUE(QDir(store).removeRecursively());
  openOnOwner(d);
  onEditor<TEditArchivesFileForm>([&](TEditArchivesFileForm &e) {
    onFiles({source("a.doc", "a")});
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(stored(id(e)), QByteArray("a"));
    press(&e, Qt::Key_F8);
    press(&e, Qt::Key_F12);
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(QFileInfo(store).isDir());
  list.reset();

  // Without the installation folder the folder cannot be made; the row stays untitled.
  const QString gone = tempPath() + "/no-install";
  // Nothing creates this path, so the DataFile folder has no parent to be made in. The last check
  // makes sure that the parent was not created along the way.
  DataRootDir = gone;
  openOnOwner(d);
  onEditor<TEditArchivesFileForm>([&](TEditArchivesFileForm &e) {
    onFiles({source("b.doc", "b")});
    responder().answer("文件夹 " + gone + "/DataFile 建立过程发生错误", qz::mrOk);
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_TRUE(title(e).isEmpty());
    press(&e, Qt::Key_F9);
    press(&e, Qt::Key_F12);
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_FALSE(QFileInfo::exists(gone));
}

// A first copy that fails takes the early written row out again, since no earlier file or title is
// worth keeping. Compare the failed replacement, where the row stays in dsEdit with its old title.
TEST_F(AttachmentEditors, ANewRowWhoseFirstCopyFailsGoesAgainWithoutAQuestion) {
  const Design &d = TSelectAttachmentsForm::DetailPictures();
  openOnOwner(d);
  onEditor<TEditArchivePictureForm>([&](TEditArchivePictureForm &e) {
    // Taken now because the dataset no longer stands on this row once it has been removed.
    const QString newId = id(e);
    onFiles({chosenFolder + "/vanished.jpg"});
    // This is the one answer queued, so a confirmation before the removal would go unanswered.
    responder().answer("图片文件保存过程发生错误", qz::mrOk);
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(state(e), TDataSetState::dsBrowse);
    EXPECT_EQ(rowsOf(d, newId), 0);
    press(&e, Qt::Key_F12);
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_TRUE(storeEntries().isEmpty());
}

// The id shown at first is provisional and is settled when the row is written. The stamp itself
// belongs to another row and stamp + "100" to a stored file, so the new row must end up with stamp
// + "101".
TEST_F(AttachmentEditors, ANewRowNeverTakesTheIdOfAnotherRowOrOfAStoredFile) {
  const Design &d = TSelectAttachmentsForm::MasterPictures();
  const QString stamp = "B240615093000";
  // Another archive's picture under the stamp, and a file left in the store under the next.
  addAttachment(d, "A5", stamp, "other.jpg", 1, QByteArray("other"));
  // This file has no row, so a search of the table alone would call its id free and the copy would
  // overwrite it.
  write(storePath(stamp + "100"), "left behind");
  openOnOwner(d);
  onEditor<TEditArchivePictureForm>([&](TEditArchivePictureForm &e) {
    EXPECT_EQ(id(e), stamp);
    onFiles({source("mine.jpg", "mine")});
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(id(e), stamp + "101");
    press(&e, Qt::Key_F8);
    press(&e, Qt::Key_F12);
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(ids(), QStringList({stamp + "101"}));
  EXPECT_EQ(stored(stamp), QByteArray("other"));
  EXPECT_EQ(stored(stamp + "100"), QByteArray("left behind"));
  EXPECT_EQ(stored(stamp + "101"), QByteArray("mine"));
}

// The insert must succeed before a file is asked for, so a refused insert leaves neither a row nor
// a stored file.
TEST_F(AttachmentEditors, ARowThatCouldNotBeWrittenGetsNoFile) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  // RAISE(ABORT) makes SQLite fail each insert into this table, while reading it still works.
  db().Execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON QZ_MARCHIVE_MASTER_FILE_TABLE BEGIN SELECT "
      "RAISE(ABORT, 'refused'); END");
  openOnOwner(d);
  onEditor<TEditArchivesFileForm>([&](TEditArchivesFileForm &e) {
    // The query's own message, and no file dialog.
    responder().answer(qz::mrOk);
    chooseFile(e);
    responder().verifyAllUsed();
    EXPECT_EQ(state(e), TDataSetState::dsInsert);
    // The failed write must not leave the query in batch mode, since the editor goes on using the
    // same query.
    EXPECT_FALSE(e.EditDataSet->BatchMode);
    press(&e, Qt::Key_F9);
    press(&e, Qt::Key_F12);
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_TRUE(storeEntries().isEmpty());
}

// Deleting from the editor has to remove the stored file too, just as deleting from the list does.
TEST_F(AttachmentEditors, TheEditorsDeleteTakesTheRowsFileThroughTheList) {
  const Design &d = TSelectAttachmentsForm::MasterFiles();
  addAttachment(d, "A2", "A1", "a.doc", 1, QByteArray("a"));
  addAttachment(d, "A2", "A2", "b.doc", 2, QByteArray("b"));
  openOnOwner(d);
  onEditor<TEditArchivesFileForm>([&](TEditArchivesFileForm &e) {
    // Editing starts in dsEdit, so the edit is cancelled before the moves.
    press(&e, Qt::Key_F9);
    // The moves go through the owner's attachments.
    responder().answer("已到最后一个纪录", qz::mrOk);
    // The first click goes from A1 to A2, and the second finds no further row and uses up the
    // queued message.
    e.button1_next->click();
    e.button1_next->click();
    responder().verifyAllUsed();
    EXPECT_EQ(id(e), QString("A2"));
    responder().answer("请确认是否删除 ?", qz::mrYes);
    press(&e, Qt::Key_F7);
    responder().verifyAllUsed();
    press(&e, Qt::Key_F12);
  });
  list->button_edit->click();
  responder().verifyAllUsed();
  EXPECT_EQ(ids(), QStringList({"A1"}));
  EXPECT_EQ(storeEntries(), QStringList({"A1"}));
}

}  // namespace

// The delete of one archive from the browser ("删除F7") and from the record editor: the archive
// goes with its documents, pictures, items with theirs, loans and stored files, the documents
// and pictures of other archives' vanished items with it; an untitled document's file is never
// looked for. The cascade and the archive row commit together: whichever statement fails, the
// archive, its rows and its files are exactly as before.
#include "library/ArchiveCascade.h"
#include "tests/records/CascadeTest.h"

namespace {

using qz::test::CascadeTest;
using qz::test::kConfirmDelete;

class ArchiveCascade : public CascadeTest {
 protected:
  // The fixture's archives; A5 (会计) and A6 own everything, and two attachments of a gone item
  // wait for a cascade.
  void SetUp() override {
    CascadeTest::SetUp();
    DetailKindName = QStringLiteral("卷内文件");
    addFixture();
    own("A5");
    own("A6");
    addOrphans();
  }
  void goTo(const QString &record) {
    ASSERT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {record})) << record.toStdString();
  }
  QList<QVariantList> orphans() {
    return rows(
        "SELECT FILE_RECORD_ID FROM QZ_DARCHIVE_MASTER_FILE_TABLE WHERE DETAIL_RECORD_ID = "
        "'GONE' UNION ALL SELECT PICTURE_RECORD_ID FROM QZ_DARCHIVE_MASTER_PICTURE_TABLE WHERE "
        "DETAIL_RECORD_ID = 'GONE'");
  }
  void dropTriggers() {
    for (const QString &name :
         column("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name"))
      db().Execute("DROP TRIGGER " + name);
  }
};

TEST_F(ArchiveCascade, F7DeletesTheArchiveWithAllItOwnsAndTheAttachmentsOfVanishedItems) {
  openAll();
  goTo("A5");
  const Owned other = owned("A6");
  const Owned before = owned("A5");

  // No to the question deletes nothing.
  responder().answer(kConfirmDelete, qz::mrNo);
  key(Qt::Key_F7);
  responder().verifyAllUsed();
  EXPECT_EQ(owned("A5"), before);
  EXPECT_EQ(orphans().size(), 2);

  responder().answer(kConfirmDelete, qz::mrYes);
  key(Qt::Key_F7);
  responder().verifyAllUsed();
  expectGone("A5");
  EXPECT_TRUE(orphans().isEmpty());
  EXPECT_FALSE(storedFiles().contains("GONEF"));
  EXPECT_FALSE(storedFiles().contains("GONEP"));
  // The archive not involved keeps everything, files included.
  EXPECT_EQ(owned("A6"), other);
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 5);
  EXPECT_FALSE(listed().contains("A5"));
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(db().InTransaction());
}

TEST_F(ArchiveCascade, AFailureAtAnyStepLeavesTheArchiveItsRowsAndItsFilesAsTheyWere) {
  openAll();
  // Each statement of the delete made to fail in turn. A refused DELETE shows the message of
  // its step (the item level named by its current title); a refused read is no step's failure
  // and goes to the application's handler: the engine's prompt, then the error box.
  struct Row {
    const char *step;
    std::function<void()> inject;
    QString message;  // empty: a read, handed to the application's handler
  };
  const QList<Row> table = {
      {"documents read",
       [&] { refuseRead("QZ_MARCHIVE_MASTER_FILE_TABLE", "FILE_TITLE_NAME"); },
       {}},
      {"documents deleted", [&] { refuseDelete("QZ_MARCHIVE_MASTER_FILE_TABLE"); },
       "该档案的电子文档记录删除过程发生错误"},
      {"pictures read",
       [&] { refuseRead("QZ_MARCHIVE_MASTER_PICTURE_TABLE", "PICTURE_TITLE_NAME"); },
       {}},
      {"pictures deleted", [&] { refuseDelete("QZ_MARCHIVE_MASTER_PICTURE_TABLE"); },
       "该档案的图片资料删除过程发生错误"},
      {"items deleted", [&] { refuseDelete("QZ_ARCHIVE_DETAIL_TABLE"); },
       "该档案的卷内文件删除过程发生错误"},
      {"item documents read",
       [&] { refuseRead("QZ_DARCHIVE_MASTER_FILE_TABLE", "FILE_TITLE_NAME"); },
       {}},
      {"item documents deleted", [&] { refuseDelete("QZ_DARCHIVE_MASTER_FILE_TABLE"); },
       "该档案的卷内文件的电子文档记录删除过程发生错误"},
      {"item pictures read",
       [&] { refuseRead("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "PICTURE_TITLE_NAME"); },
       {}},
      {"item pictures deleted", [&] { refuseDelete("QZ_DARCHIVE_MASTER_PICTURE_TABLE"); },
       "该档案的卷内文件的图片资料删除过程发生错误"},
      {"loans deleted", [&] { refuseDelete("QZ_ARCHIVE_LEND_TABLE"); },
       "该档案借阅记录删除过程发生错误"},
      // After the whole cascade, the archive's own row.
      {"archive deleted", [&] { refuseDelete("QZ_ARCHIVE_MASTER_TABLE"); }, "数据删除过程发生错误"},
  };
  for (const Row &r : table) {
    SCOPED_TRACE(r.step);
    goTo("A5");
    const Owned before = owned("A5");
    const QList<QVariantList> orphansBefore = orphans();
    const QStringList filesBefore = storedFiles();
    r.inject();
    responder().answer(kConfirmDelete, qz::mrYes);
    if (r.message.isEmpty()) {
      responder().answer("数据库操作错误", qz::mrOk);
      responder().answer(qz::mrOk);
    } else {
      responder().answer(r.message, qz::mrOk);
    }
    key(Qt::Key_F7);
    responder().verifyAllUsed();
    if (r.message.isEmpty()) {
      EXPECT_EQ(responder().messages().last().icon, qz::MessageIcon::Error);
    }
    allowReads();
    dropTriggers();
    EXPECT_EQ(owned("A5"), before);
    EXPECT_EQ(orphans(), orphansBefore);
    EXPECT_EQ(storedFiles(), filesBefore);
    EXPECT_TRUE(listed().contains("A5"));
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(db().InTransaction());
  }
  // With nothing refused the same delete goes through.
  goTo("A5");
  responder().answer(kConfirmDelete, qz::mrYes);
  key(Qt::Key_F7);
  responder().verifyAllUsed();
  expectGone("A5");
}

TEST_F(ArchiveCascade, TheEditorsDeleteRunsTheSameCascade) {
  openAll();
  // A step that fails keeps the archive whole, and the editor on it.
  goTo("A6");
  refuseDelete("QZ_ARCHIVE_LEND_TABLE");
  onEditor([&](TEditArchivesForm &e) {
    ASSERT_TRUE(e.button_delete->isEnabled());
    responder().answer(kConfirmDelete, qz::mrYes);
    responder().answer("该档案借阅记录删除过程发生错误", qz::mrOk);
    press(e, Qt::Key_F7);
    responder().verifyAllUsed();
    EXPECT_EQ(field("ARCHIVE_RECORD_ID"), QString("A6"));
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  expectWhole("A6");
  dropTriggers();

  // Its button and F7 both delete.
  goTo("A5");
  onEditor([&](TEditArchivesForm &e) {
    responder().answer(kConfirmDelete, qz::mrYes);
    press(e, Qt::Key_F7);
    responder().verifyAllUsed();
    EXPECT_NE(field("ARCHIVE_RECORD_ID"), QString("A5"));
    goTo("A6");
    responder().answer(kConfirmDelete, qz::mrYes);
    e.button_delete->click();
    responder().verifyAllUsed();
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  expectGone("A5");
  expectGone("A6");
  EXPECT_TRUE(orphans().isEmpty());
  EXPECT_EQ(storedFiles(), QStringList({"A5U", "A6U"}));
  EXPECT_EQ(listed(), QStringList({"A4", "A2", "A3", "A1"}));
}

// The batch delete runs its statements once per archive: each finds the archive's rows
// through an index, never by reading a whole table.
TEST_F(ArchiveCascade, EachBatchDeletionStepFindsTheArchivesRowsThroughAnIndex) {
  for (const qz::archivecascade::DeletionStep &step :
       qz::archivecascade::batchDeletionSteps(DetailKindName)) {
    for (const QString &sql : {step.LookUpSql, step.DeleteSql}) {
      if (sql.isEmpty()) continue;
      SCOPED_TRACE(sql.toStdString());
      const QList<QVariantList> plan =
          rows("EXPLAIN QUERY PLAN " + sql, {{"ARCHIVE_RECORD_ID", "A5"}});
      ASSERT_FALSE(plan.isEmpty());
      for (const QVariantList &line : plan)
        EXPECT_FALSE(line.value(3).toString().startsWith("SCAN"))
            << line.value(3).toString().toStdString();
    }
  }
}

}  // namespace

// "批处理F8" and "移动F9" of the archive browser: the batch delete one archive at a time (a
// failure leaves the archive under way whole, those before it gone, those after it untouched),
// the batch move in one transaction (a stop keeps what was moved, a failure moves nothing), both
// under the progress window with its stop button while the window's own commands wait, the list
// reopened after either; the move of one archive without the checks; and every refusal.
#include <QProgressBar>
#include <QPushButton>

#include "tests/records/CascadeTest.h"

namespace {

using qz::test::CascadeTest;
using qz::test::kBatchDeleteQuestion;

const QString kNoRecords = QStringLiteral("没有档案记录");

class ArchiveBatch : public CascadeTest {
 protected:
  void SetUp() override {
    CascadeTest::SetUp();
    addFixture();
    addCategory("003", "基建", "G001", 3);
  }
  // Archives <prefix>01 to <prefix>NN of category 003, numbered in their order.
  QStringList addArchives(const QString &prefix, int n, bool owning) {
    QStringList ids;
    for (int i = 1; i <= n; ++i) {
      const QString id = prefix + QString("%1").arg(i, 2, 10, QChar('0'));
      addArchive(id, "003", QString("2022-%1").arg(i, 3, 10, QChar('0')), "基建档案");
      if (owning) own(id);
      ids << id;
    }
    return ids;
  }
  QString stamp(const QString &record) {
    return stored(record, "ARCHIVE_TYPE_ID") + "|" + stored(record, "EDIT_NAME") + "|" +
           stored(record, "EDIT_DATE");
  }
  // The window is as it was before the batch: the list open with its statement, its commands
  // back, no progress window, no transaction left open.
  void expectBatchEnded(const QString &statementBefore) {
    EXPECT_FALSE(form->BatchRunning());
    EXPECT_EQ(progress(), nullptr);
    EXPECT_FALSE(form->QZThread->ShowStopButton);
    EXPECT_TRUE(form->Query->Active());
    EXPECT_EQ(statement(), statementBefore);
    EXPECT_TRUE(form->ToolBar1->isEnabled());
    EXPECT_TRUE(form->QZTreeView->isEnabled());
    EXPECT_TRUE(form->button_save->isEnabled());
    EXPECT_FALSE(db().InTransaction());
    // The grid shows the reopened list, row for row.
    QApplication::processEvents();
    EXPECT_EQ(form->DBGrid1->model()->rowCount(), form->Query->RecordCount());
  }
};

TEST_F(ArchiveBatch, TheBatchDeleteFailingAtTheLoansOfTheThirdKeepsItWholeAndLeavesTheRest) {
  const QStringList five = addArchives("B", 5, true);
  own("A5");
  addOrphans();
  openAll();
  select("003");
  ASSERT_EQ(listed(), five);
  const QString listStatement = statement();
  const Owned other = owned("A5");
  refuseDelete("QZ_ARCHIVE_LEND_TABLE", "OLD.ARCHIVE_RECORD_ID = 'B03'");

  QStringList seen;
  form->BatchStepHook = [&](int row, int step) {
    if (step != -1) return;
    ASSERT_NE(progress(), nullptr);
    seen << QString("%1:%2").arg(row).arg(progress()->ProgressBar1->value());
    if (row == 1) {
      EXPECT_EQ(progress()->windowTitle(), QString("正在删除....."));
      EXPECT_EQ(form->QZThread->Kind, crDelete);
      EXPECT_EQ(progress()->ProgressBar1->maximum(), 5);
      EXPECT_TRUE(progress()->button_close->isVisible());
      EXPECT_TRUE(form->BatchRunning());
    }
  };
  scriptBatchChoice(2);
  responder().answer(kBatchDeleteQuestion, qz::mrYes);
  responder().answer("该档案借阅记录删除过程发生错误", qz::mrOk);
  key(Qt::Key_F8);
  responder().verifyAllUsed();
  // Each row's position is set after the stop button was looked at.
  EXPECT_EQ(seen, QStringList({"1:0", "2:1", "3:2"}));

  expectGone("B01");
  expectGone("B02");
  expectWhole("B03");
  expectWhole("B04");
  expectWhole("B05");
  // The batch finds the items' attachments through the items: a gone item's stay.
  EXPECT_TRUE(storedFiles().contains("GONEF"));
  EXPECT_TRUE(storedFiles().contains("GONEP"));
  EXPECT_EQ(count("QZ_DARCHIVE_MASTER_FILE_TABLE", "DETAIL_RECORD_ID = 'GONE'"), 1);
  EXPECT_EQ(owned("A5"), other);
  EXPECT_EQ(listed(), QStringList({"B03", "B04", "B05"}));
  expectBatchEnded(listStatement);
}

TEST_F(ArchiveBatch, TheBatchDeleteOfEveryListedArchiveGoesThroughWithoutAskingPerRow) {
  const QStringList five = addArchives("B", 5, true);
  openAll();
  select("003");
  const QString listStatement = statement();
  scriptBatchChoice(2);
  responder().answer(kBatchDeleteQuestion, qz::mrYes);
  key(Qt::Key_F8);
  responder().verifyAllUsed();
  for (const QString &id : five) expectGone(id);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 6);
  expectBatchEnded(listStatement);
}

TEST_F(ArchiveBatch, AStoppedBatchMoveKeepsTheFirstThreeMovedAndTheWindowsCommandsWaitMeanwhile) {
  const QStringList ten = addArchives("M", 10, false);
  openAll();
  select("003");
  ASSERT_EQ(listed(), ten);
  const QString listStatement = statement();

  form->BatchStepHook = [&](int row, int step) {
    ASSERT_EQ(step, -1);
    ASSERT_NE(progress(), nullptr);
    if (row == 1) {
      EXPECT_EQ(progress()->windowTitle(), QString("正在移动....."));
      EXPECT_EQ(form->QZThread->Kind, crCopy);
      EXPECT_EQ(progress()->ProgressBar1->maximum(), 10);
      EXPECT_TRUE(progress()->button_close->isVisible());
    }
    if (row == 2) {
      // No second batch, no delete, no close, no other category while the loop runs: nothing
      // asks, nothing changes.
      for (int k : {Qt::Key_F8, Qt::Key_F7, Qt::Key_F9, Qt::Key_F12}) {
        QTest::keyClick(form, Qt::Key(k));
        QApplication::processEvents();
        // Also as the window's own key handling sees it, past the progress window's hold.
        form->FormKeyDown(k, Qt::NoModifier);
      }
      QTreeWidgetItem *other = node("002");
      ASSERT_NE(other, nullptr);
      const QRect at = form->QZTreeView->visualItemRect(other);
      QTest::mouseClick(form->QZTreeView->viewport(), Qt::LeftButton, {}, at.center());
      QApplication::processEvents();
      EXPECT_EQ(form->CurrentTypeId, QString("003"));
      // Nor the editor from the list, nor a list of items or loans.
      QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
      form->button_edit->click();
      form->SpeedButton2->click();
      QApplication::processEvents();
      EXPECT_FALSE(form->close());
      EXPECT_TRUE(form->isVisible());
      EXPECT_EQ(stamp("M01"), QString("002|张三|2024-03-05"));
    }
    if (row == 4) {
      qz::test::grabToPng(progress(), "batch_move_progress");
      qz::test::grabToPng(form, "batch_move_browser");
      progress()->button_close->click();
    }
  };
  scriptBatchChoice(1);
  onTypeChooser("002");
  key(Qt::Key_F8);
  responder().verifyAllUsed();

  for (const QString &id : ten.mid(0, 3)) EXPECT_EQ(stamp(id), QString("002|张三|2024-03-05"));
  for (const QString &id : ten.mid(3)) EXPECT_EQ(stamp(id), QString("003||"));
  // Reopened: the moved archives left the category.
  EXPECT_EQ(listed(), ten.mid(3));
  expectBatchEnded(listStatement);
}

TEST_F(ArchiveBatch, ABatchMoveWhoseUpdateFailsAtTheFifthRowMovesNothingAndSaysSo) {
  const QStringList ten = addArchives("M", 10, false);
  openAll();
  select("003");
  const QString listStatement = statement();
  refuseUpdate("QZ_ARCHIVE_MASTER_TABLE", "OLD.ARCHIVE_RECORD_ID = 'M05'");
  scriptBatchChoice(1);
  onTypeChooser("002");
  responder().answer("数据保存过程发生错误", qz::mrOk);
  key(Qt::Key_F8);
  responder().verifyAllUsed();
  for (const QString &id : ten) EXPECT_EQ(stamp(id), QString("003||"));
  EXPECT_EQ(listed(), ten);
  expectBatchEnded(listStatement);

  // Without the failure the whole list moves, and leaves the category.
  db().Execute("DROP TRIGGER refuse_update_QZ_ARCHIVE_MASTER_TABLE");
  scriptBatchChoice(1);
  onTypeChooser("001002");
  key(Qt::Key_F8);
  responder().verifyAllUsed();
  for (const QString &id : ten) EXPECT_EQ(stamp(id), QString("001002|张三|2024-03-05"));
  EXPECT_TRUE(listed().isEmpty());
  expectBatchEnded(listStatement);
}

TEST_F(ArchiveBatch, TheRefusalsOfTheBatchAndTheMoveChangeNothing) {
  addArchives("B", 2, true);
  // An empty list.
  scriptSearchCancelled(responder());
  scriptSortChoice(responder(), 1);
  open();
  responder().verifyAllUsed();
  ASSERT_TRUE(listed().isEmpty());
  for (int k : {Qt::Key_F8, Qt::Key_F9}) {
    responder().answer(kNoRecords, qz::mrOk);
    key(k);
    responder().verifyAllUsed();
  }
  key(Qt::Key_F7);
  responder().verifyAllUsed();

  scriptSearchAllData(responder());
  scriptSortChoice(responder(), 1);
  form->button_find->click();
  responder().verifyAllUsed();
  select("003");
  const auto before = rows("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY 1");
  const QStringList filesBefore = storedFiles();
  struct Refusal {
    const char *what;
    std::function<void()> script;
  };
  const QList<Refusal> refusals = {
      {"No to the backup question",
       [&] { responder().answer(qz::test::kBackupQuestion, qz::mrNo); }},
      {"the choice closed", [&] { scriptBatchChoice(0); }},
      {"No to the delete question",
       [&] {
         scriptBatchChoice(2);
         responder().answer(kBatchDeleteQuestion, qz::mrNo);
       }},
      {"the chooser closed",
       [&] {
         scriptBatchChoice(1);
         onTypeChooser(QString());
       }},
  };
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.what);
    r.script();
    key(Qt::Key_F8);
    responder().verifyAllUsed();
    EXPECT_EQ(rows("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY 1"), before);
    EXPECT_EQ(storedFiles(), filesBefore);
    EXPECT_FALSE(form->BatchRunning());
  }
  onTypeChooser(QString());
  key(Qt::Key_F9);
  responder().verifyAllUsed();
  EXPECT_EQ(rows("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY 1"), before);

  // Without the add right F7, F8 and F9 do nothing at all.
  delete form;
  form = nullptr;
  grant(false, true, true);
  openAll();
  select("003");
  for (int k : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F9}) {
    key(k);
    responder().verifyAllUsed();
  }
  EXPECT_EQ(rows("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY 1"), before);
  expectWhole("B01");
}

TEST_F(ArchiveBatch, F9MovesTheArchiveWithoutTheChecksStampsItAndShowsTheNewCategory) {
  // Numbers unique within the category: 会计 already holds A1's number.
  numbering(2, false);
  db().Execute(
      "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_ID = '2024-003' WHERE "
      "ARCHIVE_RECORD_ID = 'A6'");
  openAll();
  select("001");
  ASSERT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {"A1"}));
  const QString listStatement = statement();

  // The chooser takes no root: nothing is moved to "G001".
  responder().onDialog([this](QDialog &d) {
    auto *chooser = qobject_cast<TSelectArchivesTypeForm *>(&d);
    EXPECT_NE(chooser, nullptr);
    if (!chooser) return int(qz::mrCancel);
    chooser->show();
    chooser->QZTreeView->setCurrentItem(chooser->QZTreeView->topLevelItem(0));
    responder().answer("必须选择一个档案类别节点", qz::mrOk);
    chooser->Button_ok->click();
    EXPECT_TRUE(chooser->isVisible());
    chooser->Button_Close->click();
    return chooser->result();
  });
  key(Qt::Key_F9);
  responder().verifyAllUsed();
  EXPECT_EQ(stamp("A1"), QString("001||"));

  onTypeChooser("002");
  key(Qt::Key_F9);
  responder().verifyAllUsed();
  EXPECT_EQ(stamp("A1"), QString("002|张三|2024-03-05"));
  // Not reloaded: the archive stays listed, with its new category's name.
  EXPECT_EQ(statement(), listStatement);
  EXPECT_TRUE(listed().contains("A1"));
  EXPECT_EQ(field("ARCHIVE_RECORD_ID"), QString("A1"));
  EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("002"));
  EXPECT_EQ(field("ARCHIVE_TYPE_NAME"), QString("会计"));
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(form->Query->BatchMode);

  // A failed write is put back: the row as it stands in the table, the flag gone.
  refuseUpdate("QZ_ARCHIVE_MASTER_TABLE");
  onTypeChooser("001002");
  responder().answer(qz::mrOk);
  key(Qt::Key_F9);
  responder().verifyAllUsed();
  EXPECT_TRUE(responder().texts().last().startsWith("数据保存过程发生错误"))
      << responder().texts().last().toStdString();
  EXPECT_EQ(stamp("A1"), QString("002|张三|2024-03-05"));
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("002"));
  EXPECT_FALSE(form->Query->BatchMode);
}

}  // namespace

// The deletion of outdated data: the returned loans of one year (and only those), the archives
// of a condition with every row and stored file that hangs on them (and nothing else), or the
// whole archive content with the DataFile folder. Each deletion is done whole or not at all: a
// statement that fails or "停止" between two steps leaves every table and file as it was.
// Stored files are named only by plain record ids inside DataFile.
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidgetItem>

#include "library/QZEditUnit.h"
#include "library/QZThreadUnit.h"
#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "library/TQZThreadFormUnit.h"
#include "shell/DeleteArchivesFormUnit.h"
#include "shell/DeleteDataFormUnit.h"
#include "shell/SelectYearFormUnit.h"
#include "tests/shell/support/DeletionTest.h"

namespace {

using qz::test::DeletionTest;

// Checks three ways of deleting archive data, by year, by condition and as a whole, through the
// window or by calling its Delete methods directly. A test fills the tables and the store, takes a
// snapshot and checksums, queues the answers to the expected messages, runs the deletion and
// compares what is left. Answers and window handlers must be in place before OK is pressed,
// because the windows run inside that click. A deletion works in numbered steps within a
// transaction and then packs the database, so a failure or stop during the steps restores
// everything, while a failed pack leaves the deletion standing.
const QString kDone = QStringLiteral("数据成功删除");
const QString kFailed = QStringLiteral("数据删除过程发生错误");
const QString kStopped = QStringLiteral("数据删除已经停止,没有删除任何数据");
const QString kOpenLoans = QStringLiteral("如果借出的档案未归还，该档案借阅纪录就不能删除");
const QString kAskEverything =
    QStringLiteral("删除全部档案资料(包括档案电子文档资料、档案借阅资料) ?");
const QString kAskThese = QStringLiteral(
    "是否要删除这些档案资料(包括档案电子文档资料、档案借阅资料,建议删除前先做个数据备份,"
    "在删除了不该删除的资料有用刚做的数据备份恢复) ?");

// The archives of category 001 (文书 and its child 合同).
const QString kFirstCategory =
    QStringLiteral("(SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001')");

// Grants the right before a test can open the window, which needs it for the options to be
// enabled. The fixture owns the window: TearDown deletes it before the base class cleans up, so a
// test that deletes it early must set form back to null.
class DeleteDataTest : public DeletionTest {
 protected:
  void SetUp() override {
    DeletionTest::SetUp();
    grant(true);
  }
  void TearDown() override {
    delete form;
    DeletionTest::TearDown();
  }

  TDeleteDataForm *open() {
    form = TForm::Create<TDeleteDataForm>(nullptr);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return form;
  }
  // Clicks the button as a user would; a disabled button ignores this, so the test without the
  // right sets the index directly.
  void choose(int option) { form->RadioGroup1->Button(option)->click(); }
  void pressOk() { QTest::mouseClick(form->Button_ok, Qt::LeftButton); }

  void addLoan(const QString &id, const QString &archive, const QString &lent,
               const QString &returned, const QString &note = {}) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, "
        "LEND_DATE, RETURN_DATE, NOTE) VALUES (:L, :A, '王五', :LD, :RD, :N)",
        {{"L", id}, {"A", archive}, {"LD", lent}, {"RD", returned}, {"N", note}});
  }
  // Every table but those a deletion or the review window writes.
  QMap<QString, QList<QVariantList>> untouchedTables() {
    auto all = snapshot();
    for (const QString &t : archiveTables()) all.remove(t);
    all.remove("SYS_ARCHIVE_FIELD_TABLE");
    all.remove("SYS_ARCHIVE_DBGRID_TABLE");
    return all;
  }
  // SQLite keeps pages emptied by a delete on a free list until the file is packed, so 0 after a
  // large deletion shows that the pack really ran.
  int freePages() { return scalar("PRAGMA freelist_count").toInt(); }
  // The trigger runs for each row about to be deleted, so it refuses nothing unless the deletion
  // reaches a row in that table. ABORT undoes only the failing statement and leaves the
  // transaction open; earlier steps come back only if the deletion rolls back itself.
  void failOnDelete(const QString &table) {
    db().Execute("CREATE TRIGGER refuse_delete BEFORE DELETE ON " + table +
                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }

  TDeleteDataForm *form = nullptr;
};

TEST_F(DeleteDataTest, TheWindowClosesTheDatasetsKeepsTheConnectionAndFollowsTheAddRight) {
  // An open dataset from before the window. Opening the window has to close it, since a statement
  // still being read would block the pack at the end.
  auto reading = OpenSqlQuery(qz::db::MainDatabaseName, "SELECT * FROM SYS_COMPOSE_TABLE");
  ASSERT_TRUE(reading->Active());
  // Set to false so that both changes can be seen: true while the window lives, and the old value
  // back once it is deleted.
  db().KeepConnection = false;
  open();
  EXPECT_FALSE(reading->Active());
  EXPECT_TRUE(db().KeepConnection);
  EXPECT_TRUE(db().Connected());
  EXPECT_EQ(form->windowTitle(), QString("数据删除选择窗口"));
  EXPECT_EQ(form->RadioGroup1->Items(),
            QStringList({"删除指定年份的档案借阅纪录和档案归还纪录", "删除指定条件的档案纪录",
                         "删除全部档案资料"}));
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), -1);
  EXPECT_TRUE(form->RadioGroup1->isEnabled());
  EXPECT_EQ(form->QZThread->Kind, crDelete);
  form->activateWindow();
  // Whether a window becomes active depends on the desktop the test runs on, so the id is checked
  // only if it did.
  if (QTest::qWaitForWindowActive(form)) {
    EXPECT_EQ(ActiveWindowId, 13);
  }
  qz::test::grabToPng(form, "delete_data_window");

  // Nothing chosen: nothing happens but the prompt.
  responder().answer("必须选择删除选项", qz::mrOk);
  pressOk();
  responder().verifyAllUsed();
  delete form;
  form = nullptr;
  EXPECT_FALSE(db().KeepConnection);

  // Without the add right the options cannot be chosen, and OK deletes nothing.
  grant(false);
  addArchives();
  const auto before = snapshot();
  open();
  EXPECT_FALSE(form->RadioGroup1->isEnabled());
  // Gets past the disabled group by setting the index in code. OK must still answer as if nothing
  // were chosen, so the missing right protects the data even with an option set.
  form->RadioGroup1->SetItemIndex(2);
  responder().answer("必须选择删除选项", qz::mrOk);
  pressOk();
  responder().verifyAllUsed();
  EXPECT_EQ(snapshot(), before);
}

TEST_F(DeleteDataTest, TheYearDeletesExactlyTheReturnedLoansLentInThatYearAndPacks) {
  addArchives();
  struct Loan {
    const char *id, *lent, *returned;
    bool deleted;
  };
  // The year of lending decides, not the year of return: Y02, lent on the last day of 2004 and
  // returned in 2005, goes, while Y04, lent on the last day of 2003 and returned in 2004, stays.
  // Y03 stays because it was never returned.
  const Loan loans[] = {
      {"Y01", "2004-01-01", "2004-01-10", true},  {"Y02", "2004-12-31", "2005-01-05", true},
      {"Y03", "2004-06-01", "", false},           {"Y04", "2003-12-31", "2004-01-02", false},
      {"Y05", "2005-01-01", "2005-01-02", false}, {"Y06", "2004-07-07", "2004-07-08", true},
  };
  // One transaction for all 406 inserts. It must be committed before the window starts its own, as
  // SQLite does not nest transactions and cannot pack inside one.
  db().StartTransaction();
  for (const Loan &l : loans) addLoan(l.id, "A3", l.lent, l.returned);
  // Enough returned loans of the year that their pages are worth giving back.
  for (int i = 0; i < 400; ++i)
    addLoan(QString("B%1").arg(i, 4, 10, QChar('0')), "A4", "2004-03-03", "2004-04-04",
            QString(150, QChar(u'借')));
  db().Commit();
  // Taken before the deletion from the ids that begin with L or Y. The 400 bulk loans begin with B
  // and so are expected to vanish completely.
  QStringList kept = ids("QZ_ARCHIVE_LEND_TABLE", "LEND_ID").filter(QRegularExpression("^[LY]"));
  for (const Loan &l : loans)
    if (l.deleted) kept.removeAll(l.id);
  const auto others = untouchedTables();

  open();
  choose(0);
  // The handler is registered ahead of pressOk, which does not return until the year window has
  // closed. The cast is unchecked, so the window that opens here has to be the year window.
  onWindow([](QDialog &d) {
    auto &years = static_cast<TYearForm &>(d);
    EXPECT_EQ(years.windowTitle(), QString("删除年份输入窗口"));
    QTest::keyClicks(years.YearEdit, "2004");
    QTest::keyClick(years.YearEdit, Qt::Key_Return);
    EXPECT_EQ(years.focusWidget(), years.Button_ok);
    qz::test::grabToPng(&years, "delete_year_window");
    QTest::mouseClick(years.Button_ok, Qt::LeftButton);
  });
  responder().answer(kOpenLoans, qz::mrOk);
  responder().answer(kDone, qz::mrOk);
  pressOk();
  responder().verifyAllUsed();

  EXPECT_EQ(ids("QZ_ARCHIVE_LEND_TABLE", "LEND_ID"), kept);
  EXPECT_EQ(freePages(), 0);
  EXPECT_EQ(untouchedTables(), others);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 4);
  EXPECT_EQ(form->YearForm()->Year(), 2004);
}

TEST_F(DeleteDataTest, TheYearWindowTakesOnlyFourDigits) {
  addArchives();
  const auto before = snapshot();
  open();
  choose(0);
  const QString wrong = QStringLiteral("错误的年份,正确的年份如2000年是:\"2000\"");
  onWindow([](QDialog &d) {
    auto &years = static_cast<TYearForm &>(d);
    // setText goes round the edit's own filter for typed keys, so these texts reach the check
    // behind OK. Besides the empty text there are a short one, a sign that makes up four
    // characters, full-width digits and a letter o.
    for (const char *text : {"", "200", "-200", "２００４", "2o04"}) {
      years.YearEdit->setText(QString::fromUtf8(text));
      years.Button_okClick();
      EXPECT_TRUE(years.isVisible()) << text;
      EXPECT_EQ(years.focusWidget(), years.YearEdit) << text;
    }
    // Typed keys that are no digits are refused by the edit itself; five digits do not fit.
    years.YearEdit->clear();
    // The letters are dropped, leaving 2, 0, 0, 4 and 9; the 9 no longer fits.
    QTest::keyClicks(years.YearEdit, "2a0b04x9");
    EXPECT_EQ(years.YearEdit->text(), QString("2004"));
    QTest::mouseClick(years.Button_Close, Qt::LeftButton);
  });
  responder().answer("必须输入删除数据的年份", qz::mrOk);
  // Four of the five texts give this message; the empty one has a message of its own, queued just
  // before.
  for (int i = 0; i < 4; ++i) responder().answer(wrong, qz::mrOk);
  pressOk();
  responder().verifyAllUsed();
  EXPECT_EQ(snapshot(), before);
  // The window is kept for the next time.
  TYearForm *years = form->YearForm();
  onWindow([years](QDialog &d) {
    EXPECT_EQ(&d, years);
    QTest::mouseClick(years->Button_Close, Qt::LeftButton);
  });
  pressOk();
  responder().verifyAllUsed();
}

TEST_F(DeleteDataTest, TheConditionDeletesItsArchivesWithEverythingOnThemAndNothingElse) {
  addArchives();
  const auto others = untouchedTables();
  open();
  choose(1);
  // The review window: the category picker's condition, the sort order, "删除" confirmed.
  onWindow([](QDialog &d) {
    auto &review = static_cast<TDeleteArchivesForm &>(d);
    // Two of the four archives lie under category 001, and the deletion below must take exactly
    // these.
    EXPECT_EQ(review.Query->RecordCount(), 2);
    QTest::mouseClick(review.button_Ok, Qt::LeftButton);
  });
  onWindow([](QDialog &d) {
    auto &find = static_cast<TQZFindForm &>(d);
    qz::test::chooseEntry(find.ComboBox1, "档案类别");
    // The button opens the category picker, whose handler chooses the category and closes it; only
    // then do the clicks below take the condition over and confirm it.
    QTest::mouseClick(find.DateEdit->Button(), Qt::LeftButton);
    QTest::mouseClick(find.DownButton, Qt::LeftButton);
    QTest::mouseClick(find.SureButton, Qt::LeftButton);
  });
  onWindow([](QDialog &d) {
    auto &types = static_cast<TSelectArchivesTypeForm &>(d);
    // Picking the parent is enough to include its child, because the condition compares only the
    // first three characters of the category id.
    types.QZTreeView->setCurrentItem(types.QZTreeView->topLevelItem(0)->child(0));  // 001
    types.Button_ok->click();
  });
  chooseSort(1);
  responder().answer(kAskThese, qz::mrYes);
  responder().answer(kDone, qz::mrOk);
  pressOk();
  responder().verifyAllUsed();

  EXPECT_EQ(ids("QZ_ARCHIVE_MASTER_TABLE", "ARCHIVE_RECORD_ID"), QStringList({"A3", "A4"}));
  EXPECT_EQ(ids("QZ_ARCHIVE_DETAIL_TABLE", "DETAIL_RECORD_ID"), QStringList({"D3"}));
  EXPECT_EQ(ids("QZ_MARCHIVE_MASTER_FILE_TABLE", "FILE_RECORD_ID"), QStringList({"FA3"}));
  EXPECT_EQ(ids("QZ_MARCHIVE_MASTER_PICTURE_TABLE", "PICTURE_RECORD_ID"), QStringList({"PA4"}));
  EXPECT_EQ(ids("QZ_DARCHIVE_MASTER_FILE_TABLE", "FILE_RECORD_ID"), QStringList({"FD3"}));
  EXPECT_EQ(ids("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "PICTURE_RECORD_ID"), QStringList({"PD3"}));
  EXPECT_EQ(ids("QZ_ARCHIVE_LEND_TABLE", "LEND_ID"), QStringList({"L3", "L4"}));
  // The detail tables of the item documents are not the deletion's.
  EXPECT_EQ(ids("QZ_DARCHIVE_DETAIL_FILE_TABLE", "FILE_RECORD_ID"), QStringList({"FD1"}));
  EXPECT_EQ(ids("QZ_DARCHIVE_DETAIL_PICTURE_TABLE", "PICTURE_RECORD_ID"), QStringList({"PD2"}));
  EXPECT_EQ(untouchedTables(), others);
  // The stored files of the deleted documents and pictures are gone, the items' too; a
  // document without a title had no stored file of its own.
  EXPECT_EQ(stored(), QStringList({"FA1B", "FA3", "FD3", "PA4", "PD3", "说明.txt"}));
}

// The empty condition means no restriction. It is passed straight to DeleteArchives, so there are
// no windows or questions and only the final message needs an answer.
TEST_F(DeleteDataTest, AnEmptyConditionDeletesEveryArchiveThroughTheSameSteps) {
  addArchives();
  const auto others = untouchedTables();
  open();
  responder().answer(kDone, qz::mrOk);
  EXPECT_TRUE(form->DeleteArchives(QString()));
  responder().verifyAllUsed();
  for (const char *t :
       {"QZ_ARCHIVE_MASTER_TABLE", "QZ_ARCHIVE_DETAIL_TABLE", "QZ_MARCHIVE_MASTER_FILE_TABLE",
        "QZ_MARCHIVE_MASTER_PICTURE_TABLE", "QZ_DARCHIVE_MASTER_FILE_TABLE",
        "QZ_DARCHIVE_MASTER_PICTURE_TABLE", "QZ_ARCHIVE_LEND_TABLE"})
    EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + t).toInt(), 0) << t;
  EXPECT_EQ(untouchedTables(), others);
  // Two files remain although every archive row is gone: this way removes stored files one by one
  // by name and does not clear the folder, as DeleteAllArchives does.
  EXPECT_EQ(stored(), QStringList({"FA1B", "说明.txt"}));
}

TEST_F(DeleteDataTest, EverythingGoesWithTheDataFileFolderAfterTheQuestion) {
  addArchives();
  fillArchiveTables(300);
  writeAll(DataRootDir + "/readme.txt", "beside the store");
  const auto before = snapshot();
  open();
  choose(2);
  // No comes first, on full tables, to show that neither rows nor the folder are touched before
  // the question is answered.
  responder().answer(kAskEverything, qz::mrNo);
  pressOk();
  responder().verifyAllUsed();
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(QFileInfo(store).isDir());

  const auto others = untouchedTables();
  const int detailFiles = scalar("SELECT COUNT(*) FROM QZ_DARCHIVE_DETAIL_FILE_TABLE").toInt();
  responder().answer(kAskEverything, qz::mrYes);
  responder().answer(kDone, qz::mrOk);
  pressOk();
  responder().verifyAllUsed();
  for (const char *t :
       {"QZ_ARCHIVE_MASTER_TABLE", "QZ_ARCHIVE_DETAIL_TABLE", "QZ_MARCHIVE_MASTER_FILE_TABLE",
        "QZ_MARCHIVE_MASTER_PICTURE_TABLE", "QZ_DARCHIVE_MASTER_FILE_TABLE",
        "QZ_DARCHIVE_MASTER_PICTURE_TABLE", "QZ_ARCHIVE_LEND_TABLE"})
    EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + t).toInt(), 0) << t;
  // The detail files of item documents stay even when everything else goes, so the count must
  // match the one taken before.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_DARCHIVE_DETAIL_FILE_TABLE").toInt(), detailFiles);
  EXPECT_EQ(untouchedTables(), others);
  // The whole folder goes, but only that folder: the readme beside it and the database file stay.
  EXPECT_FALSE(QFileInfo::exists(store));
  EXPECT_TRUE(QFileInfo::exists(DataRootDir + "/readme.txt"));
  EXPECT_TRUE(QFileInfo::exists(dbFile()));
  EXPECT_EQ(freePages(), 0);
}

// The table named here is the one whose rows refuse to be deleted, so the chosen option has to
// reach at least one row in it.
struct Failure {
  int option;  // 0 year, 1 condition, 2 everything
  const char *table;
};

const char *const kOptions[] = {"year", "condition", "everything"};

// GoogleTest finds this by argument type, so it must stay in the namespace of Failure. A failed
// case then shows, for example, "condition QZ_ARCHIVE_LEND_TABLE" and not raw bytes.
void PrintTo(const Failure &f, std::ostream *os) { *os << kOptions[f.option] << " " << f.table; }

class FailingDeletion : public DeleteDataTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailingDeletion, AStatementThatFailsLeavesEveryTableAndFileAsItWas) {
  addArchives();
  // A returned loan lent in 2024, so the year deletion has a row that sets off the trigger.
  addLoan("Y01", "A3", "2024-01-01", "2024-01-02");
  failOnDelete(GetParam().table);
  // The trigger is already in place, so the snapshot describes the state that the failed deletion
  // must lead back to.
  const auto before = snapshot();
  const auto files = checksums(store);
  open();
  responder().answer(kFailed, qz::mrOk);
  switch (GetParam().option) {
    case 0:
      EXPECT_FALSE(form->DeleteReturnedLoans(2024));
      break;
    case 1:
      EXPECT_FALSE(form->DeleteArchives(kFirstCategory));
      break;
    default:
      EXPECT_FALSE(form->DeleteAllArchives());
      break;
  }
  responder().verifyAllUsed();
  EXPECT_FALSE(db().InTransaction());
  EXPECT_EQ(snapshot(), before);
  // A rollback brings back rows but not files, so stored files must not be removed while a
  // statement can still fail.
  EXPECT_EQ(checksums(store), files);
  EXPECT_FALSE(form->QZThread->Active());
  EXPECT_TRUE(form->Button_ok->isEnabled());
  EXPECT_TRUE(form->Button_Close->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingDeletion,
                         ::testing::Values(Failure{0, "QZ_ARCHIVE_LEND_TABLE"},
                                           Failure{1, "QZ_ARCHIVE_MASTER_TABLE"},
                                           Failure{1, "QZ_ARCHIVE_DETAIL_TABLE"},
                                           Failure{1, "QZ_MARCHIVE_MASTER_PICTURE_TABLE"},
                                           Failure{1, "QZ_ARCHIVE_LEND_TABLE"},
                                           Failure{2, "QZ_ARCHIVE_DETAIL_TABLE"},
                                           Failure{2, "QZ_DARCHIVE_MASTER_PICTURE_TABLE"},
                                           Failure{2, "QZ_ARCHIVE_LEND_TABLE"}));

TEST_F(DeleteDataTest, AConditionThatCannotRunDeletesNothing) {
  addArchives();
  const auto before = snapshot();
  const auto files = checksums(store);
  open();
  responder().answer(kFailed, qz::mrOk);
  // The unknown column makes the SQL itself fail, with no trigger involved. The result must be the
  // same message and an unchanged store.
  EXPECT_FALSE(form->DeleteArchives("(NO_SUCH_COLUMN = 1)"));
  responder().verifyAllUsed();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(checksums(store), files);
}

TEST_F(DeleteDataTest, APackThatFailsIsReportedApartFromADeletionThatFailed) {
  addArchives();
  addLoan("Y01", "A3", "2024-01-01", "2024-01-02");
  open();
  // A list still being read holds the file: the pack cannot run.
  auto reading = db().Prepare("SELECT * FROM SYS_COMPOSE_TABLE");
  // One step without finishing keeps the statement active, and SQLite refuses to pack while a
  // statement is running. The deletes themselves can still be committed.
  ASSERT_TRUE(reading->step());
  responder().answer(kDone + "\n\r但是数据库整理过程发生错误", qz::mrOk);
  // False here does not mean that nothing was deleted. The message and its icon tell the two
  // apart: a warning when only the pack failed, an error when the deletion was undone.
  EXPECT_FALSE(form->DeleteReturnedLoans(2024));
  responder().verifyAllUsed();
  EXPECT_EQ(responder().messages().last().icon, qz::MessageIcon::Warning);
  // The returned loans of 2024 are gone all the same.
  EXPECT_EQ(ids("QZ_ARCHIVE_LEND_TABLE", "LEND_ID"), QStringList({"L2", "L3", "L4"}));
  EXPECT_FALSE(db().InTransaction());

  // Everything deleted, the store with it, and again only the pack failed.
  responder().answer(kDone + "\n\r但是数据库整理过程发生错误", qz::mrOk);
  EXPECT_FALSE(form->DeleteAllArchives());
  responder().verifyAllUsed();
  reading.reset();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 0);
  // The folder is gone even though the pack failed, so its removal does not depend on the pack.
  EXPECT_FALSE(QFileInfo::exists(store));

  // A deletion that fails part-way undoes itself and says so in its own words, as an error.
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID) VALUES ('A9', "
      "'002')");
  // The tables were emptied above, so the row A9 just added is what gives the trigger something to
  // refuse.
  failOnDelete("QZ_ARCHIVE_MASTER_TABLE");
  responder().answer(kFailed, qz::mrOk);
  EXPECT_FALSE(form->DeleteAllArchives());
  responder().verifyAllUsed();
  EXPECT_EQ(responder().messages().last().icon, qz::MessageIcon::Error);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 0);
}

// The step is the number passed to BeforeStep just before that step runs; numbering starts at 0.
struct Stop {
  int option;
  int step;
};

void PrintTo(const Stop &s, std::ostream *os) {
  *os << kOptions[s.option] << " before step " << s.step;
}

class StoppedDeletion : public DeleteDataTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(StoppedDeletion, StopBetweenTwoStepsUndoesTheStepsDone) {
  addArchives();
  addLoan("Y01", "A3", "2024-01-01", "2024-01-02");
  const auto before = snapshot();
  const auto files = checksums(store);
  open();
  QList<int> steps;
  // Called from inside the running deletion, so it can look at the progress window and press its
  // stop button at an exact step, with no timing involved. ASSERT_NE only leaves this function;
  // the deletion goes on.
  form->BeforeStep = [&](int step) {
    steps << step;
    TThreadForm *progress = form->QZThread->Form();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->button_close->isVisible());
    // Nothing else starts from the window meanwhile.
    EXPECT_FALSE(form->Button_ok->isEnabled());
    EXPECT_FALSE(form->Button_Close->isEnabled());
    EXPECT_FALSE(form->RadioGroup1->isEnabled());
    if (step == GetParam().step) {
      if (GetParam().option == 1) qz::test::grabToPng(progress, "delete_progress_window");
      QTest::mouseClick(progress->button_close, Qt::LeftButton);
    }
  };
  responder().answer(kStopped, qz::mrOk);
  switch (GetParam().option) {
    case 0:
      EXPECT_FALSE(form->DeleteReturnedLoans(2024));
      break;
    case 1:
      EXPECT_FALSE(form->DeleteArchives(kFirstCategory));
      break;
    default:
      EXPECT_FALSE(form->DeleteAllArchives());
      break;
  }
  responder().verifyAllUsed();
  // The stop takes effect before the step it was pressed at, and no later step is announced. With
  // Stop{1, 5}, the steps before 5 have run and must be undone.
  EXPECT_EQ(steps.last(), GetParam().step);
  EXPECT_FALSE(db().InTransaction());
  EXPECT_EQ(snapshot(), before);
  // Stopping even at the highest step numbers tried here finds the files unchanged, so none of
  // them is removed before those points.
  EXPECT_EQ(checksums(store), files);
  EXPECT_TRUE(form->Button_ok->isEnabled());
  EXPECT_TRUE(form->RadioGroup1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Steps, StoppedDeletion,
                         ::testing::Values(Stop{0, 0}, Stop{1, 1}, Stop{1, 5}, Stop{1, 10},
                                           Stop{2, 3}, Stop{2, 6}));

// From DataFile, the id ../victim leads to DataRootDir/victim. The row belongs to A1 and has a
// title, so its id really comes up for removal and only the check of the id keeps the file.
TEST_F(DeleteDataTest, StoredFilesOutsideTheStoreAreNeverRemoved) {
  // A document row whose id climbs out of the store: the row goes, the file outside stays.
  addArchives();
  db().Execute(
      "INSERT INTO QZ_MARCHIVE_MASTER_FILE_TABLE (FILE_RECORD_ID, ARCHIVE_RECORD_ID, "
      "FILE_TITLE_NAME) VALUES ('../victim', 'A1', '外来文件')");
  writeAll(DataRootDir + "/victim", "outside the store");
  open();
  responder().answer(kDone, qz::mrOk);
  EXPECT_TRUE(form->DeleteArchives(kFirstCategory));
  responder().verifyAllUsed();
  EXPECT_EQ(ids("QZ_MARCHIVE_MASTER_FILE_TABLE", "FILE_RECORD_ID"), QStringList({"FA3"}));
  EXPECT_TRUE(QFileInfo::exists(DataRootDir + "/victim"));

  // Without an installation folder no file and no folder is named at all.
  const QString root = DataRootDir;
  DataRootDir.clear();
  const QString cwd = QDir::currentPath();
  // With an empty root, a path built without care would become the relative name DataFile. The
  // working folder is moved to where such a folder exists, so a mistake would delete the keep file
  // and be noticed.
  ASSERT_TRUE(QDir::setCurrent(tempPath()));
  ASSERT_TRUE(QDir().mkpath("DataFile"));
  writeAll(tempPath() + "/DataFile/keep", "kept");
  responder().answer(kDone, qz::mrOk);
  EXPECT_TRUE(form->DeleteAllArchives());
  responder().verifyAllUsed();
  // The working folder belongs to the whole process, so it is put back for the tests that follow.
  QDir::setCurrent(cwd);
  EXPECT_TRUE(QFileInfo::exists(tempPath() + "/DataFile/keep"));
  // The real store also stays, because with the root cleared the deletion no longer knows where it
  // is; only the rows are removed.
  EXPECT_TRUE(QFileInfo(root + "/DataFile").isDir());
}

}  // namespace

// Deleting rows on the program's database: the question, the detail rows that go with the row,
// one transaction for both (a failure part-way leaves both tables as they were), the window's
// BeforeDelete before anything is deleted, and the paths without a key condition.
#include <gtest/gtest.h>

#include "tests/library/support/QueryTest.h"

namespace {

using qz::test::QueryTest;

const QString kAsk = QStringLiteral("请确认是否删除 ?");

class Deleting : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    addArchive("A1", "档案一", 1);
    addArchive("A2", "档案二", 2);
    addItem("A1", "D1");
    addItem("A1", "D2");
    addItem("A2", "D3");
    q = makeQuery("QZ_ARCHIVE_MASTER_TABLE", "ArchiveQuery");
    q->SetSQLText("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID");
    qz::test::archiveTexts(*q->UpdateObject());
    q->DetailTable = "QZ_ARCHIVE_DETAIL_TABLE";
    q->KeyValue = "ARCHIVE_RECORD_ID";
    q->DetailDError = "档案明细";
    q->OpenQuery();
  }
  QStringList archives() {
    return column("SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY 1");
  }
  QStringList items() {
    return column(
        "SELECT ARCHIVE_RECORD_ID || '/' || DETAIL_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE ORDER "
        "BY 1");
  }
  // The row delete of the table fails from now on.
  void refuseRowDeletes() {
    db().Execute(
        "CREATE TRIGGER NO_DELETE BEFORE DELETE ON QZ_ARCHIVE_MASTER_TABLE BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END");
  }
  void expectUnchanged() {
    EXPECT_EQ(archives(), QStringList({"A1", "A2"}));
    EXPECT_EQ(items(), QStringList({"A1/D1", "A1/D2", "A2/D3"}));
    EXPECT_FALSE(q->LastPostOk);
  }

  TQZQuery *q = nullptr;
};

TEST_F(Deleting, TheRowGoesWithItsDetails) {
  responder().answer(kAsk, qz::mrYes);
  q->DeleteRecord();
  responder().verifyAllUsed();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(q->KeyValueText, "A1");
  EXPECT_EQ(archives(), QStringList({"A2"}));
  EXPECT_EQ(items(), QStringList({"A2/D3"}));
  EXPECT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("ARCHIVE_RECORD_ID")->AsString(), "A2");
  EXPECT_FALSE(db().InTransaction());
}

TEST_F(Deleting, TheQuestion) {
  responder().answer(kAsk, qz::mrNo);
  EXPECT_THROW(q->DeleteRecord(), EAbort);
  expectUnchanged();
  EXPECT_EQ(q->RecordCount(), 2);

  // Without a question once; the next delete asks again.
  q->NoDeleteConfirm = true;
  q->DeleteRecord();
  EXPECT_FALSE(q->NoDeleteConfirm);
  EXPECT_TRUE(q->LastPostOk);
  responder().answer(kAsk, qz::mrYes);
  q->DeleteRecord();
  responder().verifyAllUsed();
  EXPECT_TRUE(archives().isEmpty());
  EXPECT_TRUE(items().isEmpty());

  // Nothing to delete: nothing asked.
  EXPECT_THROW(q->DeleteRecord(), EAbort);
  EXPECT_FALSE(q->LastPostOk);
  EXPECT_EQ(responder().messages().size(), 2);
}

TEST_F(Deleting, AFailurePartWayLeavesBothTablesAsTheyWere) {
  refuseRowDeletes();
  responder().answer(kAsk, qz::mrYes);
  responder().answer("数据删除过程发生错误", qz::mrOk);
  EXPECT_THROW(q->DeleteRecord(), EAbort);
  responder().verifyAllUsed();
  expectUnchanged();  // the details deleted first came back
  EXPECT_EQ(q->RecordCount(), 2);
  EXPECT_EQ(q->FieldByName("ARCHIVE_RECORD_ID")->AsString(), "A1");
  EXPECT_FALSE(db().InTransaction());

  // The same through the window's own delete text (a modify text without a WHERE part).
  q->UpdateObject()->ModifySQL = {"update QZ_ARCHIVE_MASTER_TABLE", "set",
                                  "  ARCHIVE_NAME = :ARCHIVE_NAME"};
  q->NoDeleteConfirm = true;
  EXPECT_THROW(q->DeleteRecord(), EDBEngineError);
  expectUnchanged();
  EXPECT_EQ(q->RecordCount(), 2);  // the row is back in the list, as it is in the table
  EXPECT_EQ(q->FieldByName("ARCHIVE_RECORD_ID")->AsString(), "A1");
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(q->UpdatesPending());
  EXPECT_FALSE(db().InTransaction());

  db().Execute("DROP TRIGGER NO_DELETE");
  q->NoDeleteConfirm = true;
  q->DeleteRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(archives(), QStringList({"A2"}));
  EXPECT_EQ(items(), QStringList({"A2/D3"}));
}

TEST_F(Deleting, DetailsThatCannotBeDeletedKeepTheRow) {
  q->DetailTable = "NO_SUCH_TABLE";
  q->NoDeleteConfirm = true;
  responder().answer("档案明细删除过程发生错误", qz::mrOk);
  EXPECT_THROW(q->DeleteRecord(), EAbort);
  expectUnchanged();
  EXPECT_EQ(q->RecordCount(), 2);

  // Without a key field the details cannot be found: nothing is deleted at all.
  q->DetailTable = "QZ_ARCHIVE_DETAIL_TABLE";
  q->KeyValue.clear();
  q->NoDeleteConfirm = true;
  responder().answer("没有KeyValue 属性", qz::mrOk);
  EXPECT_THROW(q->DeleteRecord(), EAbort);
  responder().verifyAllUsed();
  expectUnchanged();
  EXPECT_EQ(q->RecordCount(), 2);
}

TEST_F(Deleting, TheWindowsBeforeDeleteRunsFirst) {
  int detailsSeen = -1;
  bool refuse = true;
  q->BeforeDelete = [&](TDataSet *) {
    detailsSeen = count("QZ_ARCHIVE_DETAIL_TABLE", "ARCHIVE_RECORD_ID = 'A1'");
    if (refuse) Abort();
  };
  q->NoDeleteConfirm = true;
  EXPECT_THROW(q->DeleteRecord(), EAbort);
  EXPECT_EQ(detailsSeen, 2);
  expectUnchanged();
  refuse = false;
  detailsSeen = -1;
  q->NoDeleteConfirm = true;
  q->DeleteRecord();
  EXPECT_EQ(detailsSeen, 2);  // once, before the details went
  EXPECT_EQ(archives(), QStringList({"A2"}));
}

TEST_F(Deleting, KeysWithQuotes) {
  addArchive("B'1", "引号", 3);
  addItem("B'1", "D4");
  q->CloseQuery();
  q->OpenQuery();
  ASSERT_TRUE(q->Locate("ARCHIVE_RECORD_ID", {"B'1"}));
  q->NoDeleteConfirm = true;
  q->DeleteRecord();
  EXPECT_EQ(q->KeyValueText, "B'1");
  EXPECT_EQ(archives(), QStringList({"A1", "A2"}));
  EXPECT_EQ(items(), QStringList({"A1/D1", "A1/D2", "A2/D3"}));
}

TEST_F(Deleting, CacheOnlyTouchesOnlyTheList) {
  q->DetailTable.clear();
  q->CacheOnly = true;
  q->NoDeleteConfirm = true;
  q->DeleteRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_FALSE(q->CacheOnly);
  EXPECT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(archives(), QStringList({"A1", "A2"}));
}

TEST_F(Deleting, TheDetailDatasetIsClosedFirst) {
  TQZQuery *d = makeQuery("QZ_ARCHIVE_DETAIL_TABLE", "DetailQuery");
  d->OpenQuery();
  q->QyDetail = d;
  q->NoDeleteConfirm = true;
  q->DeleteRecord();
  EXPECT_FALSE(d->Active());
  EXPECT_EQ(items(), QStringList({"A2/D3"}));
}

}  // namespace

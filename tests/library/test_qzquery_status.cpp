// The status rules of a STATUS column: editing a row, inserting and editing under a master,
// deleting; the allowed and forbidden lists, and each message word for word.
#include <gtest/gtest.h>

#include "tests/library/support/QueryTest.h"

namespace {

using qz::test::QueryTest;

// Values handed one by one to the setters in master(). An empty list means its setter is never
// called, so that rule stays unset rather than set to nothing.
struct Lists {
  QStringList allowed;
  QStringList forbidden;
};

class StatusRules : public QueryTest {
 protected:
  // One archive with one item: a row count of 1 or 0 later tells whether a delete went through.
  void SetUp() override {
    QueryTest::SetUp();
    addArchive("A1", "档案一", 1);
    addItem("A1", "D1");
  }
  // There is no WHERE, so the status goes to every row of the table. Only the status is bound; the
  // table and column names are joined into the SQL as they stand.
  void setStatus(const QString &table, const QString &column, const QString &status) {
    db().Execute("UPDATE " + table + " SET " + column + " = :S", {{"S", status}});
  }
  // The status is stored before the query opens, so the opened row already carries it under the
  // alias STATUS. Each setter call adds to its list, so the tables of cases build a new query per
  // case; a reused one would keep the values of earlier cases.
  TQZQuery *master(const Lists &lists, const QString &status) {
    setStatus("QZ_ARCHIVE_MASTER_TABLE", "TEXT_FIELD1", status);
    TQZQuery *q = makeQuery("QZ_ARCHIVE_MASTER_TABLE", "MasterQuery");
    q->SetSQLText("SELECT A.*, A.TEXT_FIELD1 AS STATUS FROM QZ_ARCHIVE_MASTER_TABLE A");
    qz::test::archiveTexts(*q->UpdateObject());
    q->ActiveStatus = true;
    for (const QString &v : lists.allowed) q->SetStatusEditValue(v);
    for (const QString &v : lists.forbidden) q->SetStatusEditEndValue(v);
    q->OpenQuery();
    return q;
  }
  // The detail query gets no lists of its own: the refusals tested through it come from the status
  // of the master's row. An empty statusMsg selects the general wording instead of one that starts
  // with the given name.
  TQZQuery *detail(TQZQuery *masterQuery, const QString &statusMsg) {
    TQZQuery *q = makeQuery("QZ_ARCHIVE_DETAIL_TABLE", "DetailQuery");
    q->SetSQLText("SELECT D.*, D.DETAIL_TEXT_FIELD1 AS STATUS FROM QZ_ARCHIVE_DETAIL_TABLE D");
    q->QyMaster = masterQuery;
    q->StatusMsg = statusMsg;
    q->OpenQuery();
    return q;
  }
  // Runs `op`; with an expected message it must be refused with exactly that text and leave the
  // dataset browsing, without one it must succeed.
  template <class Op>
  void expectRule(TQZQuery *q, Op op, const QString &message, const std::string &label) {
    if (message.isEmpty()) {
      // Counting messages catches a dialog that appears although the operation does not throw.
      const qsizetype seen = responder().messages().size();
      EXPECT_NO_THROW(op()) << label;
      EXPECT_EQ(responder().messages().size(), seen) << label;
    } else {
      // The answer is queued first because the message comes up while op() is still running.
      responder().answer(message, qz::mrOk);
      EXPECT_THROW(op(), EAbort) << label;
      EXPECT_EQ(q->State(), TDataSetState::dsBrowse) << label;
      responder().verifyAllUsed();
    }
    // A permitted edit or append leaves the dataset out of browsing; cancelling lets the next
    // operation on the same query start clean and stores nothing.
    if (q->State() != TDataSetState::dsBrowse) q->CancelRecord();
  }
};

const Lists kForbidden{{}, {"已审核", "作废"}};
const Lists kAllowed{{"未审核", "待审"}, {}};
const Lists kBoth{{"已审核"}, {"已审核"}};  // the forbidden list wins when both exist

TEST_F(StatusRules, EditingTheRowItself) {
  struct Case {
    Lists lists;
    const char *status;
    const char *message;
  };
  // 已审核 is refused by kForbidden because it is listed and by kAllowed because it is not, while
  // with no lists at all it passes.
  const Case cases[] = {
      {kForbidden, "已审核", "状态为： “ 已审核 ”  的记录不能编辑"},
      {kForbidden, "作废", "状态为： “ 作废 ”  的记录不能编辑"},
      {kForbidden, "未审核", ""},
      {kAllowed, "已审核", "状态为： “ 已审核 ”  的记录不能编辑"},
      {kAllowed, "待审", ""},
      // compared untrimmed: a blank before the value is another value
      {kAllowed, " 待审", "状态为： “  待审 ”  的记录不能编辑"},
      {kBoth, "已审核", "状态为： “ 已审核 ”  的记录不能编辑"},
      {kAllowed, "  ", ""},  // a blank status has no rule
      {Lists{}, "已审核", ""},
  };
  for (const Case &c : cases) {
    TQZQuery *q = master(c.lists, c.status);
    expectRule(
        q, [&] { q->EditRecord(); }, c.message, c.status);
    // Without ActiveStatus nothing is checked.
    q->ActiveStatus = false;
    expectRule(
        q, [&] { q->EditRecord(); }, "", c.status);
    delete q;
  }
}

TEST_F(StatusRules, InsertingAndEditingUnderAMaster) {
  struct Case {
    Lists lists;
    const char *status;
    const char *statusMsg;
    const char *insertMessage;
    const char *editMessage;
  };
  // The blanks inside the quotes are part of the expected text: under 档案 the forbidden list gives
  // “已审核 ” and the allowed list “ 已审核 ”.
  const Case cases[] = {
      {kForbidden, "已审核", "档案", "档案的状态是 “已审核 ” , 不能增加新的记录",
       "档案的状态是 “已审核 ” , 不能修改记录"},
      {kAllowed, "已审核", "档案", "档案的状态是 “ 已审核 ” , 不能增加新的记录",
       "档案的状态是 “ 已审核 ” , 不能修改记录"},
      {kForbidden, "已审核", "", "主档纪录状态为：  “已审核 ”  的从档不能增加新记录",
       "主档纪录状态为：  “已审核 ”  的记录不能编辑"},
      {kAllowed, "已审核", "", "主档纪录状态为： “ 已审核 ”的从档不能增加新记录",
       "主档纪录状态为： “ 已审核 ”的记录不能编辑"},
      {kAllowed, "未审核", "档案", "", ""},
      {kForbidden, "", "档案", "", ""},
  };
  for (const Case &c : cases) {
    TQZQuery *m = master(c.lists, c.status);
    TQZQuery *d = detail(m, c.statusMsg);
    const std::string label = std::string(c.status) + "/" + c.statusMsg;
    expectRule(
        d, [&] { d->AppendRecord(); }, c.insertMessage, label + " insert");
    expectRule(
        d, [&] { d->EditRecord(); }, c.editMessage, label + " edit");
    // The detail goes before the master, since its QyMaster points there.
    delete d;
    delete m;
  }
}

TEST_F(StatusRules, NoRowsUnderAnEmptyMaster) {
  // 未审核 is an allowed status, so the refusals below can only come from the missing master row.
  TQZQuery *m = master(kAllowed, "未审核");
  m->SetSQLText("SELECT A.*, A.TEXT_FIELD1 AS STATUS FROM QZ_ARCHIVE_MASTER_TABLE A WHERE 1 = 0");
  m->OpenQuery();
  TQZQuery *d = detail(m, "档案");
  expectRule(
      d, [&] { d->AppendRecord(); }, "主数据库页面没有数据纪录，从数据页面不能有新的纪录",
      "empty master");
  // A closed master is refused with the same text as an open one without rows.
  m->CloseQuery();
  expectRule(
      d, [&] { d->AppendRecord(); }, "主数据库页面没有数据纪录，从数据页面不能有新的纪录",
      "closed master");
}

TEST_F(StatusRules, Deleting) {
  struct Case {
    Lists lists;
    const char *status;
    const char *message;
  };
  const Case own[] = {
      {kForbidden, "已审核", "状态为：  “ 已审核 ”   的记录不能删除"},
      {kAllowed, "已审核", "状态为： “ 已审核 ”   的记录不能删除"},
  };
  for (const Case &c : own) {
    TQZQuery *q = master(c.lists, c.status);
    q->NoDeleteConfirm = true;
    expectRule(
        q, [&] { q->DeleteRecord(); }, c.message, c.status);
    EXPECT_TRUE(q->NoDeleteConfirm);  // the refusal came before the confirmation
    EXPECT_FALSE(q->LastPostOk);
    EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 1);
    // Batch operations skip the own rule.
    q->BatchMode = true;
    // NoDeleteConfirm is still set from the refused attempt, so this delete asks nothing.
    q->DeleteRecord();
    EXPECT_TRUE(q->LastPostOk);
    // The delete clears BatchMode, so it has to be set again for each batch delete.
    EXPECT_FALSE(q->BatchMode);
    EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 0);
    delete q;
    // The batch delete removed the only archive; without a new one the next master() would have no
    // row to give a status.
    addArchive("A1", "档案一", 1);
  }

  const Case underMaster[] = {
      {kForbidden, "已审核", "档案的状态是 “ 已审核 ” , 该记录不能删除"},
      {kAllowed, "已审核", "主档纪录状态为： “ 已审核 ”   的记录不能删除"},
  };
  const char *statusMsgs[] = {"档案", ""};
  // The index pairs each case with its wording: kForbidden runs with 档案, kAllowed with the empty
  // name.
  for (int i = 0; i < 2; ++i) {
    const Case &c = underMaster[i];
    TQZQuery *m = master(c.lists, c.status);
    TQZQuery *d = detail(m, statusMsgs[i]);
    d->NoDeleteConfirm = true;
    d->BatchMode = true;  // the master's rule holds in batches too
    expectRule(
        d, [&] { d->DeleteRecord(); }, c.message, c.status);
    EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE"), 1);
    delete d;
    delete m;
  }
}

TEST_F(StatusRules, EachAssignmentAddsOneValue) {
  TQZQuery *q = master(Lists{}, "");
  // A list that was never assigned is absent, not empty, and filling the allowed list does not
  // create the forbidden one.
  EXPECT_FALSE(q->StatusEditValues().has_value());
  q->SetStatusEditValue("未审核");
  q->SetStatusEditValue("待审");
  EXPECT_EQ(*q->StatusEditValues(), QStringList({"未审核", "待审"}));
  EXPECT_FALSE(q->StatusEditEndValues().has_value());
  q->SetStatusEditEndValue("作废");
  EXPECT_EQ(*q->StatusEditEndValues(), QStringList({"作废"}));
}

}  // namespace

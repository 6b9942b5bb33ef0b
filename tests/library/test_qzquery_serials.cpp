// Automatic values of appended rows on the program's database: serial numbers of kinds C, Y,
// M and D with their widths, prefixes and conditions, the full serial after 9999, widths with
// no room for a serial, time stamps, constants and the MAX queries of each dialect.
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "tests/library/support/QueryTest.h"

namespace {

using qz::test::QueryTest;

class Serials : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    q = makeQuery("QZ_ARCHIVE_LEND_TABLE", "LendQuery");
    q->SetSQLText("SELECT * FROM QZ_ARCHIVE_LEND_TABLE ORDER BY LEND_ID");
    q->SetInsertData(insert);
    q->OpenQuery();
  }
  void TearDown() override {
    qz::clock::reset();
    QueryTest::TearDown();
  }
  TInsertData serial(const QString &kind, int width, const QString &prefix = QString()) {
    TInsertData e;
    e.FieldName = "LEND_ID";
    e.Caption = "借阅编号";
    e.Kind = kind;
    e.Width = width;
    e.Prefix = prefix;
    return e;
  }
  // Appends with the entries and answers the new key; the row is cancelled again.
  QString next(const QList<TInsertData> &entries) {
    insert = entries;
    q->AppendRecord();
    const QString id = q->FieldByName("LEND_ID")->AsString();
    q->CancelRecord();
    return id;
  }

  TInsertDataArray insert;
  TQZQuery *q = nullptr;
};

TEST_F(Serials, SerialTables) {
  struct Case {
    const char *kind;
    int width;
    const char *prefix;
    QStringList stored;
    const char *expected;
  };
  const Case cases[] = {
      // C: a plain number of the width, after the largest one stored.
      {"C", 4, "", {}, "0001"},
      {"C", 4, "", {"0001", "0009"}, "0010"},
      {"C", 4, "", {"0999", "0100"}, "1000"},
      {"c", 4, "", {"0041"}, "0042"},  // the kind letter in either case
      {"C", 4, "A", {"A0007", "B0100", "0200"}, "A0008"},
      {"C", 4, "A", {"B0100"}, "A0001"},
      {"C", 0, "", {"41"}, "42"},
      // widths above nine digits: nine zeros at most before the number
      {"C", 12, "", {}, "0000000001"},
      // Y: the year, then a serial numbered within it; other years do not count.
      {"Y", 10, "", {}, "2024000001"},
      {"Y", 10, "", {"2023000005", "2024000002", "2025000009"}, "2024000003"},
      {"y", 10, "", {"2024000099"}, "2024000100"},
      {"Y", 10, "JY", {"JY2024000009", "2024000500", "XY2024000700"}, "JY2024000010"},
      // M: year and month; D: the day stamp.
      {"M", 10, "", {"2024020007", "2024030002"}, "2024030003"},
      {"M", 10, "P", {"P2024030009"}, "P2024030010"},
      {"D", 12, "", {"202403040009", "202403050009"}, "202403050010"},
      {"D", 12, "R", {}, "R202403050001"},
  };
  for (const Case &c : cases) {
    db().Execute("DELETE FROM QZ_ARCHIVE_LEND_TABLE");
    for (const QString &id : c.stored) addLoan(id);
    EXPECT_EQ(next({serial(c.kind, c.width, c.prefix)}), QString(c.expected))
        << c.kind << c.width << c.prefix;
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  }
  EXPECT_TRUE(responder().messages().isEmpty());
}

TEST_F(Serials, ConditionIsJoinedWithWhereOrAnd) {
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID) VALUES ('0005', 'X'), "
      "('0009', 'Y'), ('2024000004', 'X'), ('2024000008', 'Y')");
  TInsertData c = serial("C", 4);
  c.Condition = "ARCHIVE_RECORD_ID = 'X' AND LEND_ID < '1'";
  EXPECT_EQ(next({c}), "0006");
  TInsertData y = serial("Y", 10);
  y.Condition = "ARCHIVE_RECORD_ID = 'X'";
  EXPECT_EQ(next({y}), "2024000005");
  EXPECT_EQ(TQZQuery::serialMaxSql(urStandard, "C", "LEND_ID", "QZ_ARCHIVE_LEND_TABLE", "", 4, ""),
            "SELECT MAX(SubString(LEND_ID FROM 1 FOR 4)) From QZ_ARCHIVE_LEND_TABLE");
}

TEST_F(Serials, AFullSerialIsRefusedInsteadOfWrappingToZero) {
  addLoan("9999");
  responder().answer(TQZQuery::serialFullMessage("借阅编号"), qz::mrOk);
  responder().answer("数据插入错误", qz::mrOk);
  insert = {serial("C", 4)};
  EXPECT_THROW(q->AppendRecord(), EAbort);
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(q->IsEmpty());
  responder().verifyAllUsed();
  EXPECT_EQ(TQZQuery::serialFullMessage("借阅编号"),
            "借阅编号字段的编号已经用完，不能再增加新的记录");

  // The same for a yearly serial whose year is full; another year still has room.
  db().Execute("DELETE FROM QZ_ARCHIVE_LEND_TABLE");
  addLoan("202499");
  responder().answer(TQZQuery::serialFullMessage("借阅编号"), qz::mrOk);
  responder().answer("数据插入错误", qz::mrOk);
  insert = {serial("Y", 6)};
  EXPECT_THROW(q->AppendRecord(), EAbort);
  responder().verifyAllUsed();
  q->Period = "202501";
  EXPECT_EQ(next({serial("Y", 6)}), "202501");
}

TEST_F(Serials, AWidthWithNoRoomForASerialCancelsTheRow) {
  struct Case {
    const char *kind;
    int width;
  };
  for (const Case &c : {Case{"Y", 4}, Case{"M", 6}, Case{"D", 8}, Case{"C", -1}}) {
    responder().answer("借阅编号字段需插入的值是空的", qz::mrOk);
    responder().answer("数据插入错误", qz::mrOk);
    insert = {serial(c.kind, c.width)};
    EXPECT_THROW(q->AppendRecord(), EAbort) << c.kind;
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse) << c.kind;
    EXPECT_TRUE(q->IsEmpty());
    responder().verifyAllUsed();
  }
}

TEST_F(Serials, OtherKindsAndTheirFailures) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
  TInsertData stamp = serial("T", 0, "A");
  TInsertData name{"LEND_NAME", "借阅人", "", 0, "张三", nullptr, "A", ""};
  TInsertData note{"NOTE", "备注", "", 0, "是", nullptr, "L", ""};
  insert = {stamp, name, note};
  q->AppendRecord();
  EXPECT_EQ(q->FieldByName("LEND_ID")->AsString(), "A240305103015");
  EXPECT_EQ(q->FieldByName("LEND_NAME")->AsString(), "张三");
  EXPECT_EQ(q->FieldByName("NOTE")->AsString(), "True");  // a Boolean into a text column
  q->CancelRecord();

  // "B" copies a field of another dataset.
  TQZQuery *other = makeQuery("SYS_USER_TABLE", "UserQuery");
  addUser("007", "李四");
  other->OpenQuery();
  insert = {{"LEND_NAME", "借阅人", "", 0, "USE_NAME", other, "B", ""}};
  q->AppendRecord();
  EXPECT_EQ(q->FieldByName("LEND_NAME")->AsString(), "李四");
  q->CancelRecord();

  struct Failure {
    TInsertData entry;
    QStringList messages;
  };
  const Failure failures[] = {
      {{"LEND_NAME", "借阅人", "", 0, "", nullptr, "A", ""},
       {"借阅人字段需插入的值是空的", "数据插入错误"}},
      {{"NOTE", "备注", "", 0, "", nullptr, "L", ""}, {"备注字段需插入的值是空的", "数据插入错误"}},
      {{"LEND_ID", "借阅编号", "", 12, "", nullptr, "Q", ""}, {"数据插入错误"}},
  };
  for (const Failure &f : failures) {
    for (const QString &m : f.messages) responder().answer(m, qz::mrOk);
    // The earlier entry is applied before the failing one; the row goes all the same.
    insert = {stamp, f.entry};
    EXPECT_THROW(q->AppendRecord(), EAbort);
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(q->IsEmpty());
    responder().verifyAllUsed();
  }

  // A day serial without a day stamp, a serial without a table name.
  q->DateStamp.clear();
  responder().answer("没有Day值", qz::mrOk);
  responder().answer("数据插入错误", qz::mrOk);
  insert = {serial("D", 12)};
  EXPECT_THROW(q->AppendRecord(), EAbort);
  responder().verifyAllUsed();
  q->LoadTableName("");
  responder().answer("LendQuery必须有一个表名", qz::mrOk);
  responder().answer("数据插入错误", qz::mrOk);
  insert = {serial("C", 4)};
  EXPECT_THROW(q->AppendRecord(), EAbort);
  responder().verifyAllUsed();
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  // A serial for a field the dataset does not have does nothing.
  TInsertData missing = serial("C", 4);
  missing.FieldName = "NO_SUCH_FIELD";
  insert = {missing};
  q->AppendRecord();
  EXPECT_EQ(q->State(), TDataSetState::dsInsert);
  q->CancelRecord();
}

TEST_F(Serials, RegeneratingOneFieldUsesOnlyTheGeneratedKinds) {
  insert = {{"LEND_ID", "借阅编号", "", 0, "X1", nullptr, "A", ""}, serial("C", 4)};
  q->AppendRecord();
  EXPECT_EQ(q->FieldByName("LEND_ID")->AsString(), "0001");
  addLoan("0001");
  EXPECT_TRUE(q->ApplyInsertValuesFor("LEND_ID"));
  EXPECT_EQ(q->FieldByName("LEND_ID")->AsString(), "0002");
  EXPECT_FALSE(q->ApplyInsertValuesFor("LEND_NAME"));
  q->CancelRecord();
  insert = {{"LEND_ID", "借阅编号", "", 0, "X1", nullptr, "A", ""}};
  q->AppendRecord();
  EXPECT_FALSE(q->ApplyInsertValuesFor("LEND_ID"));  // a constant is no automatic key
  EXPECT_EQ(q->FieldByName("LEND_ID")->AsString(), "X1");
  q->CancelRecord();
}

TEST(SerialQueries, MaxQueriesOfEachDialect) {
  struct Case {
    TSqlType dialect;
    const char *kind;
    const char *prefix;
    int width;
    const char *period;
    const char *sql;
  };
  const Case cases[] = {
      {urStandard, "C", "", 0, "", "SELECT MAX(F) From T"},
      {urStandard, "C", "", 4, "", "SELECT MAX(SubString(F FROM 1 FOR 4)) From T"},
      {urStandard, "C", "AB", 4, "",
       "SELECT MAX(SubString(F FROM 3 FOR 4)) From T WHERE SubString(F FROM 1 FOR 2) = 'AB'"},
      {urStandard, "Y", "", 10, "2024",
       "SELECT MAX(SubString(F FROM 5 FOR 10)) From T WHERE SubString(F FROM 1 FOR 4)= '2024'"},
      {urStandard, "Y", "AB", 10, "2024",
       "SELECT MAX(SubString(F FROM 7 FOR 10)) From T WHERE SubString(F FROM 3 FOR 4)= '2024' "
       "AND  SubString(F FROM 1 FOR 2) = 'AB'"},
      {urStandard, "M", "", 10, "202403",
       "SELECT MAX(SubString(F FROM 7 FOR 10)) From T WHERE SubString(F FROM 1 FOR 6 )= "
       "'202403'"},
      {urStandard, "M", "A", 10, "202403",
       "SELECT MAX(SubString(F FROM 8 FOR 10)) From T WHERE SubString(F FROM 2 FOR 6)= '202403' "
       "AND  SubString(F FROM 1 FOR 1) = 'A'"},
      {urStandard, "D", "", 12, "20240305",
       "SELECT MAX(SubString(F FROM 9 FOR 12)) From T WHERE SubString(F FROM 1 FOR 8)= "
       "'20240305'"},
      {urSql_Server, "C", "AB", 4, "",
       "SELECT MAX(SubString(F,3,4)) From T WHERE SubString(F,1,2) = 'AB'"},
      {urSql_Server, "Y", "AB", 10, "2024",
       "SELECT MAX(SubString(F,7,10)) From T WHERE SubString(F,3,4)= '2024' AND  "
       "SubString(F,1,2) = 'AB'"},
      {urSql_Server, "M", "", 10, "202403",
       "SELECT MAX(SubString(F,7,10)) From T WHERE SubString(F,1,6 )= '202403'"},
      {urAccess, "C", "", 4, "", "SELECT MAX(MID(F,1,4)) From T"},
      {urAccess, "D", "AB", 12, "20240305",
       "SELECT MAX(MID(F,11,12)) From T WHERE MID(F,3,8)= '20240305' AND  MID(F,1,2) = 'AB'"},
      // a prefix is written as a literal, its quotes doubled
      {urStandard, "C", "O'", 4, "",
       "SELECT MAX(SubString(F FROM 3 FOR 4)) From T WHERE SubString(F FROM 1 FOR 2) = 'O'''"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TQZQuery::serialMaxSql(c.dialect, c.kind, "F", "T", c.prefix, c.width, c.period),
              QString(c.sql))
        << c.kind << " " << c.prefix;
}

}  // namespace

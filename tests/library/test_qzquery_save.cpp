// Saving rows on the program's database: validation by the column descriptions and checks, the
// key condition from the modify text, the write through the live query and its read-back, the
// refusals that keep the row in editing, LastPostOk on every path, BatchMode and CacheOnly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "library/QZEditUnit.h"
#include "platform/core/Clock.h"
#include "tests/library/support/QueryTest.h"

namespace {

using qz::test::QueryTest;

class Saving : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    addUser("001", "张三");
    addUser("002", "李四");
    q = makeQuery("SYS_USER_TABLE", "UserQuery");
    q->SetSQLText("SELECT * FROM SYS_USER_TABLE ORDER BY USE_ID");
    qz::test::userTexts(*q->UpdateObject());
    fields = {column("USE_ID", "用户编号", true), column("USE_NAME", "用户名称", true),
              column("CREATE_DATE", "创建日期", false, "D")};
    checks = {duplicate("USE_ID", "用户编号重复"), duplicate("USE_NAME", "用户名称重复")};
    inserts = {constant("CREATE_NAME", "管理员"), constant("CREATE_DATE", "2024-03-05"),
               constant("STOP_RIGHT", "有效"), constant("SYS_USER", "否")};
    edits = {{"EDIT_NAME", "", "管理员"}, {"EDIT_DATE", "", "2024-03-05"}};
    q->SetFieldsData(fields);
    q->SetCheckData(checks);
    q->SetInsertData(inserts);
    q->SetEditData(edits);
  }
  static TFieldsData column(const QString &name, const QString &caption, bool required,
                            const QString &kind = "C") {
    TFieldsData f;
    f.FieldName = name;
    f.Caption = caption;
    f.Required = required;
    f.Kind = kind;
    f.Visible = true;
    return f;
  }
  static TCheckData duplicate(const QString &field, const QString &message) {
    TCheckData c;
    c.Links[0] = {field, field, "", "", "C"};
    c.FieldName = field;
    c.Message = message;
    c.SqlText = "SELECT USE_ID FROM SYS_USER_TABLE WHERE ";
    c.IsDuplicateCheck = true;
    return c;
  }
  static TInsertData constant(const QString &field, const QString &value) {
    return {field, field, "", 0, value, nullptr, "A", ""};
  }
  void append(const QString &id, const QString &name) {
    q->AppendRecord();
    q->FieldByName("USE_ID")->SetAsString(id);
    q->FieldByName("USE_NAME")->SetAsString(name);
  }
  QString stored(const QString &id, const QString &column) {
    return scalar("SELECT " + column + " FROM SYS_USER_TABLE WHERE USE_ID = " + QuotedStr(id))
        .toString();
  }
  // Expects PostRecord to be refused with `message`: silently (EAbort) or, for a refused live
  // write, returning normally; the row stays in editing either way.
  void expectRefused(const QString &message, bool returnsNormally = false) {
    const TDataSetState before = q->State();
    responder().answer(message, qz::mrOk);
    if (returnsNormally)
      EXPECT_NO_THROW(q->PostRecord());
    else
      EXPECT_THROW(q->PostRecord(), EAbort);
    responder().verifyAllUsed();
    EXPECT_FALSE(q->LastPostOk) << message.toStdString();
    EXPECT_EQ(q->State(), before) << message.toStdString();
  }

  TQZQuery *q = nullptr;
  TFieldsDataArray fields;
  TCheckDataArray checks;
  TInsertDataArray inserts;
  TEditDataArray edits;
};

TEST_F(Saving, InsertsAndEditsReachTheTableThenTheList) {
  q->OpenQuery();
  append("003", "王五");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(users(), QStringList({"001/张三", "002/李四", "003/王五"}));
  EXPECT_EQ(stored("003", "CREATE_NAME"), "管理员");
  EXPECT_EQ(stored("003", "CREATE_DATE"), "2024-03-05");
  EXPECT_EQ(stored("003", "STOP_RIGHT"), "有效");
  EXPECT_EQ(q->RecordCount(), 3);
  EXPECT_EQ(q->FieldByName("USE_ID")->AsString(), "003");

  // Editing stamps the row; the key may change, the old key finds the row.
  q->EditRecord();
  EXPECT_EQ(q->FieldByName("EDIT_NAME")->AsString(), "管理员");
  q->FieldByName("USE_ID")->SetAsString("004");
  q->FieldByName("USE_NAME")->SetAsString("王五五");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(users(), QStringList({"001/张三", "002/李四", "004/王五五"}));
  EXPECT_EQ(stored("004", "EDIT_DATE"), "2024-03-05");
  EXPECT_EQ(stored("004", "EDIT_NAME"), "管理员");
  EXPECT_EQ(q->FieldByName("USE_ID")->AsString(), "004");

  // NotEdit skips the stamps once.
  db().Execute("UPDATE SYS_USER_TABLE SET EDIT_NAME = NULL");
  q->NotEdit = true;
  q->EditRecord();
  EXPECT_FALSE(q->NotEdit);
  EXPECT_EQ(q->FieldByName("EDIT_NAME")->AsString(), "管理员");  // the cache keeps its value
  q->FieldByName("EDIT_NAME")->Clear();
  q->PostRecord();
  EXPECT_TRUE(stored("004", "EDIT_NAME").isEmpty());
  EXPECT_TRUE(responder().messages().isEmpty());
}

TEST_F(Saving, ColumnRules) {
  q->OpenQuery();
  append("", "王五");
  expectRefused("用户编号必须有一个值");
  EXPECT_EQ(q->State(), TDataSetState::dsInsert);

  // The control's own text counts as the value (the window's BeforePost copies it).
  auto *typed = new QLineEdit(window.get());
  typed->setText("005");
  fields[0].Control = typed;
  int copies = 0;
  q->CancelRecord();
  q->CloseQuery();
  delete q;
  q = makeQuery("SYS_USER_TABLE", "UserQuery");
  qz::test::userTexts(*q->UpdateObject());
  q->SetFieldsData(fields);
  q->SetCheckData(checks);
  q->SetInsertData(inserts);
  q->BeforePost = [&](TDataSet *ds) {
    ++copies;
    if (ds->FieldByName("USE_ID")->AsString().isEmpty())
      ds->FieldByName("USE_ID")->SetAsString(typed->text());
  };
  q->OpenQuery();
  append("", "王五");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(stored("005", "USE_NAME"), "王五");

  // A freed control counts as none.
  delete typed;
  EXPECT_TRUE(fields[0].Control.isNull());
  append("", "赵六");
  expectRefused("用户编号必须有一个值");
  q->CancelRecord();

  // Numbers and dates of text columns.
  fields << column("NOTE", "备注", false, "N");
  for (const char *bad : {"12x", "1,5", "--1", "1e"}) {
    append("006", "赵六");
    q->FieldByName("NOTE")->SetAsString(bad);
    expectRefused("备注是错误的数据");
    q->CancelRecord();
  }
  fields.last().Kind = "D";
  append("006", "赵六");
  q->FieldByName("NOTE")->SetAsString("2024-13-01");
  expectRefused("备注是错误的数据");
  q->FieldByName("NOTE")->SetAsString("2024-3-5");  // a date without leading zeros
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(stored("006", "NOTE"), "2024-03-05");
}

TEST_F(Saving, DuplicateAndExistenceChecks) {
  q->OpenQuery();
  append("001", "王五");
  expectRefused("用户编号重复");
  q->FieldByName("USE_ID")->SetAsString("003");
  q->FieldByName("USE_NAME")->SetAsString("李四");
  expectRefused("用户名称重复");
  q->CancelRecord();

  // An edit that leaves the linked value alone runs no duplicate check.
  ASSERT_TRUE(q->Locate("USE_ID", {"002"}));
  q->EditRecord();
  q->FieldByName("NOTE")->SetAsString("改");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(stored("002", "NOTE"), "改");

  // Collected messages: shown never, kept once each, lines joined by LF then CR.
  q->CollectCheckMessages = true;
  append("001", "李四");
  EXPECT_THROW(q->PostRecord(), EAbort);
  q->FieldByName("USE_ID")->SetAsString("009");
  EXPECT_THROW(q->PostRecord(), EAbort);
  q->FieldByName("USE_ID")->SetAsString("001");
  EXPECT_THROW(q->PostRecord(), EAbort);
  EXPECT_EQ(q->CheckMessages, "用户编号重复\n\r用户名称重复");
  EXPECT_EQ(responder().messages().size(), 2);  // the two refusals before collecting
  q->CancelRecord();
  q->CollectCheckMessages = false;

  // The check's query text: values quoted with their quotes doubled.
  append("O'K", "x' OR '1'='1");
  bool changed = false;
  EXPECT_EQ(q->BuildCheckSql(checks[1], changed),
            "SELECT USE_ID FROM SYS_USER_TABLE WHERE USE_NAME='x'' OR ''1''=''1'");
  EXPECT_TRUE(changed);
  q->PostRecord();
  EXPECT_EQ(stored("O'K", "USE_NAME"), "x' OR '1'='1");
  EXPECT_EQ(count("SYS_USER_TABLE"), 3);
}

TEST_F(Saving, CheckLinksOfEveryKind) {
  q->OpenQuery();
  append("003", "王五");
  TCheckData c;
  c.FieldName = "USE_ID";
  c.SqlText = "SELECT * FROM SYS_USER_TABLE WHERE ";
  c.Links[0] = {"USE_ID", "USE_ID", "", "", "C"};
  c.Links[1] = {"NOTE", "NOTE", "", "", "N"};
  c.Links[2] = {"CREATE_DATE", "CREATE_DATE", "", "", "D"};
  c.Links[3] = {"USE_NAME", "STOP_RIGHT", "", "有效", "C"};  // a fixed value
  c.Links[4] = {"USE_NAME", "", "", "", "C"};                // no column: no link
  c.Condition = " AND SYS_USER = '否'";
  q->FieldByName("NOTE")->SetAsString(" 12.5 ");
  q->FieldByName("CREATE_DATE")->SetAsString("2024-03-05");
  bool changed = false;
  QString bad;
  EXPECT_EQ(q->BuildCheckSql(c, changed, &bad),
            "SELECT * FROM SYS_USER_TABLE WHERE USE_ID='003' and NOTE=12.5 and "
            "CREATE_DATE='03/05/2024' and STOP_RIGHT='有效' AND SYS_USER = '否'");
  EXPECT_TRUE(bad.isEmpty());

  // A number link carries only a number into the SQL text.
  q->FieldByName("NOTE")->SetAsString("1; DELETE FROM SYS_USER_TABLE");
  EXPECT_EQ(q->BuildCheckSql(c, changed, &bad), "");
  EXPECT_EQ(bad, "NOTE");
  checks = {c};
  expectRefused("NOTE是错误的数据");
  EXPECT_EQ(count("SYS_USER_TABLE"), 2);

  // An empty value skips the check when asked to; a fixed value is compared all the same.
  c.SkipWhenEmpty = true;
  q->FieldByName("NOTE")->Clear();
  EXPECT_EQ(q->BuildCheckSql(c, changed), "");
  c.Links[1].FixedValue = "7";
  EXPECT_TRUE(q->BuildCheckSql(c, changed).contains("NOTE=7"));
  // A check on a field the dataset lacks does not run.
  c.FieldName = "NO_SUCH_FIELD";
  EXPECT_EQ(q->BuildCheckSql(c, changed), "");
  q->CancelRecord();
}

TEST_F(Saving, ExistenceChecksAskingAndFilling) {
  q->OpenQuery();
  // An existence check fills the row from what it found.
  TCheckData exists;
  exists.Links[0] = {"USE_NAME", "USE_NAME", "", "", "C"};
  exists.FieldName = "USE_NAME";
  exists.SqlText = "SELECT NOTE, STOP_RIGHT FROM SYS_USER_TABLE WHERE ";
  exists.Message = "没有这个用户";
  exists.FillFields = "NOTE, STOP_RIGHT";
  db().Execute(
      "UPDATE SYS_USER_TABLE SET NOTE = '张三的备注', STOP_RIGHT = '停用' WHERE USE_ID = '001'");
  checks = {exists};
  append("003", "无名");
  expectRefused("没有这个用户");
  q->FieldByName("USE_NAME")->SetAsString("张三");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(stored("003", "NOTE"), "张三的备注");
  EXPECT_EQ(stored("003", "STOP_RIGHT"), "停用");

  // Asking: No keeps the row, Yes saves and is not asked again for the same query.
  TCheckData ask = duplicate("USE_NAME", "用户名称重复，是否保存");
  ask.AskToSave = true;
  checks = {ask};
  append("004", "张三");
  responder().answer("用户名称重复，是否保存 ?", qz::mrNo);
  EXPECT_THROW(q->PostRecord(), EAbort);
  EXPECT_EQ(q->State(), TDataSetState::dsInsert);
  responder().answer("用户名称重复，是否保存 ?", qz::mrYes);
  q->PostRecord();
  responder().verifyAllUsed();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_TRUE(q->ConfirmedCheckText().isEmpty());  // forgotten after the write
  EXPECT_EQ(stored("004", "USE_NAME"), "张三");
}

TEST_F(Saving, AutomaticKeysTakeTheNextNumber) {
  inserts << TInsertData{"USE_ID", "用户编号", "", 3, "", nullptr, "C", ""};
  q->OpenQuery();
  // Another window takes the number meanwhile: the duplicate check renumbers once.
  q->AppendRecord();
  EXPECT_EQ(q->FieldByName("USE_ID")->AsString(), "003");
  q->FieldByName("USE_NAME")->SetAsString("王五");
  addUser("003", "别的窗口");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(users(), QStringList({"001/张三", "002/李四", "003/别的窗口", "004/王五"}));

  // KeepNumber: the clash is refused instead.
  checks[0].KeepNumber = true;
  q->AppendRecord();
  q->FieldByName("USE_NAME")->SetAsString("赵六");
  addUser("005", "又一个窗口");
  expectRefused("用户编号重复");
  q->CancelRecord();

  // Without any check the write itself never replaces the stored row: the automatic key
  // takes the next free number.
  checks.clear();
  q->AppendRecord();
  EXPECT_EQ(q->FieldByName("USE_ID")->AsString(), "006");
  q->FieldByName("USE_NAME")->SetAsString("孙七");
  addUser("006", "第三个窗口");
  addUser("007", "第四个窗口");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(stored("006", "USE_NAME"), "第三个窗口");
  EXPECT_EQ(stored("007", "USE_NAME"), "第四个窗口");
  EXPECT_EQ(stored("008", "USE_NAME"), "孙七");
  EXPECT_EQ(q->FieldByName("USE_ID")->AsString(), "008");
}

// Time-stamp keys made within one second: the second row takes the next second.
TEST_F(Saving, TimeStampKeysTakenInTheSameSecond) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
  TQZQuery *lend = makeQuery("QZ_ARCHIVE_LEND_TABLE", "LendQuery");
  lend->UpdateObject()->InsertSQL = {"insert into QZ_ARCHIVE_LEND_TABLE",
                                     "  (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME)", "values",
                                     "  (:LEND_ID, :ARCHIVE_RECORD_ID, :LEND_NAME)"};
  lend->UpdateObject()->ModifySQL = {"update QZ_ARCHIVE_LEND_TABLE", "set",
                                     "  LEND_NAME = :LEND_NAME", "where",
                                     "  LEND_ID = :OLD_LEND_ID"};
  TInsertDataArray stamps{{"LEND_ID", "借阅编号", "", 0, "", nullptr, "T", "L"},
                          {"ARCHIVE_RECORD_ID", "档案", "", 0, "A1", nullptr, "A", ""}};
  lend->SetInsertData(stamps);
  lend->OpenQuery();
  for (const char *name : {"张三", "李四", "王五"}) {
    lend->AppendRecord();
    lend->FieldByName("LEND_NAME")->SetAsString(name);
    lend->PostRecord();
    EXPECT_TRUE(lend->LastPostOk) << name;
  }
  EXPECT_EQ(
      QueryTest::column("SELECT LEND_ID || ' ' || LEND_NAME FROM QZ_ARCHIVE_LEND_TABLE ORDER BY 1"),
      QStringList({"L240305103015 张三", "L240305103016 李四", "L240305103017 王五"}));
  qz::clock::reset();
}

TEST_F(Saving, AnInsertNeverReplacesAStoredRow) {
  checks.clear();
  q->OpenQuery();
  append("001", "冒名");
  expectRefused("数据库主键重复", true);
  EXPECT_EQ(q->State(), TDataSetState::dsInsert);
  EXPECT_EQ(stored("001", "USE_NAME"), "张三");
  // In a batch too.
  q->BatchMode = true;
  expectRefused("数据库主键重复", true);
  EXPECT_FALSE(q->BatchMode);
  EXPECT_EQ(stored("001", "USE_NAME"), "张三");
  q->FieldByName("USE_ID")->SetAsString("003");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(users(), QStringList({"001/张三", "002/李四", "003/冒名"}));
}

TEST_F(Saving, AnEditedRowChangedElsewhereIsNotWritten) {
  q->OpenQuery();
  ASSERT_TRUE(q->Locate("USE_ID", {"002"}));
  q->EditRecord();
  q->FieldByName("USE_NAME")->SetAsString("李四四");
  db().Execute("UPDATE SYS_USER_TABLE SET USE_ID = '009' WHERE USE_ID = '002'");
  expectRefused("该记录已被其它用户删除或在其它窗口被删除", true);
  EXPECT_EQ(q->State(), TDataSetState::dsEdit);
  EXPECT_EQ(users(), QStringList({"001/张三", "009/李四"}));
  db().Execute("DELETE FROM SYS_USER_TABLE WHERE USE_ID = '009'");
  expectRefused("该记录已被其它用户删除或在其它窗口被删除", true);
  EXPECT_EQ(users(), QStringList({"001/张三"}));  // nothing recreated
  q->CancelRecord();
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
}

TEST_F(Saving, TheKeyConditionFollowsTheWindowsBeforePost) {
  int calls = 0;
  q->BeforePost = [&](TDataSet *ds) {
    ++calls;
    TField *id = ds->FieldByName("USE_ID");
    id->SetAsString(id->AsString().trimmed());
  };
  checks.clear();
  q->OpenQuery();
  append(" 005 ", "王五");
  q->PostRecord();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(stored("005", "USE_NAME"), "王五");
  EXPECT_EQ(count("SYS_USER_TABLE"), 3);
}

TEST_F(Saving, KeyConditionsFromTheModifyText) {
  TQZQuery *a = makeQuery("QZ_ARCHIVE_MASTER_TABLE", "ArchiveQuery");
  a->UpdateObject()->ModifySQL = {"update QZ_ARCHIVE_MASTER_TABLE",
                                  "set",
                                  "  ARCHIVE_NAME = :ARCHIVE_NAME",
                                  "where",
                                  "  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID and",
                                  "  NUMBER_FIELD1 = :OLD_NUMBER_FIELD1 or",
                                  "  DATE_FIELD1 = :OLD_DATE_FIELD1"};
  a->UpdateObject()->InsertSQL = {"insert into OLD_NAME", "(ARCHIVE_RECORD_ID)"};
  a->UpdateObject()->DeleteSQL = {"delete from OLD_NAME"};
  a->OpenQuery();
  a->AppendRecord();
  a->FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A'1");
  a->FieldByName("NUMBER_FIELD1")->SetAsFloat(12.5);
  a->FieldByName("DATE_FIELD1")->SetAsString("2024-3-5");
  EXPECT_EQ(a->BuildKeyCondition(),
            "  ARCHIVE_RECORD_ID ='A''1' AND   NUMBER_FIELD1 =12.5 AND   DATE_FIELD1 "
            "='03/05/2024'");
  // The copies of the texts, with the table name put into their first lines.
  a->UpDateTable = true;
  a->BuildKeyCondition();
  EXPECT_EQ(a->InnerUpdateObject()->InsertSQL.first(), "insert into QZ_ARCHIVE_MASTER_TABLE ");
  EXPECT_EQ(a->InnerUpdateObject()->DeleteSQL.first(), "delete from QZ_ARCHIVE_MASTER_TABLE ");
  EXPECT_EQ(a->InnerUpdateObject()->ModifySQL.first(), "update QZ_ARCHIVE_MASTER_TABLE ");
  // The row being edited is found by the values it had when editing began.
  a->FieldByName("NUMBER_FIELD1")->Clear();
  a->FieldByName("DATE_FIELD1")->Clear();
  EXPECT_EQ(a->BuildKeyCondition(),
            "  ARCHIVE_RECORD_ID ='A''1' AND   NUMBER_FIELD1 ='' AND   DATE_FIELD1 =''");
  a->CancelRecord();

  // A clause naming no field of the dataset is a failed save, not a crash.
  q->UpdateObject()->ModifySQL << "  and NO_SUCH = :OLD_NO_SUCH";
  q->OpenQuery();
  ASSERT_TRUE(q->Locate("USE_ID", {"001"}));
  q->EditRecord();
  EXPECT_THROW(q->BuildKeyCondition(), EDatabaseError);
  expectRefused("数据保存过程发生错误");
  EXPECT_EQ(q->State(), TDataSetState::dsEdit);
}

TEST_F(Saving, FailedWritesLeaveLastPostOkFalse) {
  q->OpenQuery();
  // A row the table refuses (its key may not be empty): the live write fails.
  q->BatchMode = true;
  q->AppendRecord();
  q->FieldByName("USE_NAME")->SetAsString("无编号");
  expectRefused("数据保存过程发生错误");
  EXPECT_EQ(q->State(), TDataSetState::dsInsert);
  EXPECT_FALSE(q->LiveQuery()->Active());
  EXPECT_FALSE(q->BatchMode);
  q->CancelRecord();
  // An edit that clashes with another row's key.
  ASSERT_TRUE(q->Locate("USE_ID", {"002"}));
  q->EditRecord();
  q->FieldByName("USE_ID")->SetAsString("001");
  checks.clear();
  expectRefused("数据保存过程发生错误");
  EXPECT_EQ(q->State(), TDataSetState::dsEdit);
  q->CancelRecord();

  // Another dialect's path applies the cached updates after the post: a failed apply is no
  // completed write, and the row goes back into editing.
  q->SqlType = urAccess;
  q->AppendRecord();
  q->FieldByName("USE_ID")->SetAsString("001");
  q->FieldByName("USE_NAME")->SetAsString("冒名");
  EXPECT_THROW(q->PostRecord(), EDBEngineError);
  EXPECT_FALSE(q->LastPostOk);
  EXPECT_EQ(q->State(), TDataSetState::dsEdit);
  EXPECT_EQ(stored("001", "USE_NAME"), "张三");
  q->FieldByName("USE_ID")->SetAsString("003");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(stored("003", "USE_NAME"), "冒名");

  // Another dialect without a table name asks for one when it writes live.
  q->LiveWrite = true;
  q->LoadTableName("");
  append("004", "赵六");
  expectRefused("没有TableName或LSQLEND");
  q->CancelRecord();
  EXPECT_EQ(count("SYS_USER_TABLE"), 3);
}

TEST_F(Saving, WithoutAWherePartTheWindowsTextsWrite) {
  q->UpdateObject()->ModifySQL = {"update SYS_USER_TABLE", "set", "  NOTE = :NOTE"};
  q->OpenQuery();
  EXPECT_EQ(q->BuildKeyCondition(), "");
  append("003", "王五");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_EQ(stored("003", "USE_NAME"), "王五");
  EXPECT_FALSE(q->UpdatesPending());
}

TEST_F(Saving, BatchModeAndCacheOnlyLastOneSave) {
  q->OpenQuery();
  // BatchMode: no validation, no colour changes until the end.
  q->BatchMode = true;
  q->AppendRecord();
  q->FieldByName("USE_ID")->SetAsString("003");  // no name: required, but not checked
  EXPECT_FALSE(q->QZDS->ActiveColor());
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_FALSE(q->BatchMode);
  EXPECT_TRUE(q->QZDS->ActiveColor());
  EXPECT_EQ(stored("003", "USE_ID"), "003");

  // CacheOnly: the row stays in the list only.
  q->CacheOnly = true;
  q->BatchMode = true;
  q->AppendRecord();
  q->FieldByName("USE_ID")->SetAsString("004");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_FALSE(q->CacheOnly);
  EXPECT_EQ(count("SYS_USER_TABLE"), 3);
  EXPECT_EQ(q->RecordCount(), 4);
  // The next save writes again.
  append("005", "王五");
  q->PostRecord();
  EXPECT_EQ(count("SYS_USER_TABLE"), 4);

  // Nothing to save when nothing is being edited.
  EXPECT_THROW(q->PostRecord(), EAbort);
  EXPECT_FALSE(q->LastPostOk);
}

TEST_F(Saving, TheFocusGoesToTheControlOfTheRefusedValue) {
  auto *source = q->QZDS.data();
  auto *idEdit = new TQZDBEdit(window.get());
  idEdit->setObjectName("UseIdEdit");
  idEdit->SetDataSource(source);
  idEdit->SetDataField("USE_ID");
  auto *nameEdit = new TQZDBEdit(window.get());
  nameEdit->SetDataSource(source);
  nameEdit->SetDataField("USE_NAME");
  auto *other = new QLineEdit(window.get());
  idEdit->move(0, 0);
  nameEdit->move(0, 30);
  other->move(0, 60);
  window->resize(200, 100);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  q->ActiveControl = "UseIdEdit";
  q->OpenQuery();
  append("", "王五");
  EXPECT_EQ(QApplication::focusWidget(), idEdit);  // the active control, when inserting began
  other->setFocus();
  expectRefused("用户编号必须有一个值");
  EXPECT_EQ(QApplication::focusWidget(), idEdit);

  // A check names its control; once freed, the field's control takes the focus instead.
  auto *named = new QLineEdit(window.get());
  named->move(0, 90);
  named->show();
  checks[1].Control = named;
  q->FieldByName("USE_ID")->SetAsString("003");
  q->FieldByName("USE_NAME")->SetAsString("李四");
  other->setFocus();
  expectRefused("用户名称重复");
  EXPECT_EQ(QApplication::focusWidget(), named);
  delete named;
  other->setFocus();
  expectRefused("用户名称重复");
  EXPECT_EQ(QApplication::focusWidget(), nameEdit);
}

}  // namespace

// The fragments and readable lines of the search dialogs, built without windows: every find
// code, relation and dialect, the refusals, and the list of conditions joined by and/or.
#include <gtest/gtest.h>

#include "library/FindConditions.h"
#include "tests/library/FindTestSupport.h"

namespace {

using namespace qz::find;

using qz::test::findField;

// The fields of a typical archive list, plus one field of every further find code.
TFieldsDataArray archiveFields() {
  // The tests find fields by caption, except for one that reads fields[7], the EDIT_DATE entry.
  // New fields therefore belong after that entry, and their captions must differ from those
  // already here.
  TFieldsDataArray fields;
  // The arguments are column, caption, kind, find code, second text and table alias. Kind C puts
  // the value in quotes, N leaves it bare and D makes it a date. The second text changes its role
  // with the code: a caption for Y, the choices for B, the compared column for ES. A column that
  // starts with "(" opens a bracket which the built fragment has to close.
  fields << findField("ARCHIVE_NAME", "档案名称", "C", "T")
         << findField("ARCHIVE_ID", "档案编号", "C", "t", {}, "B")
         << findField("NUMBER_FIELD1", "页数", "N", "T")
         << findField("DATE_FIELD1", "档案日期", "D", "D")
         << findField("CREATE_DATE", "建档日期", "D", "D", {}, "A")
         << findField("TEXT_FIELD1", "保密等级", "C", "DT")
         << findField("NUMBER_FIELD2", "份数", "N", "DT")
         << findField("EDIT_DATE", "修改日期", "D", "Y", "修改年月")
         << findField("TEXT_FIELD3", "立卷年月", "C", "Y", "立卷年月份", "B")
         << findField("STOP_RIGHT", "状态", "C", "B", "有效;;停用")
         << findField("(ARCHIVE_NAME", "名称段", "C", "LS")
         << findField("TEXT_FIELD4", "备注段", "C", "LT")
         << findField("TEXT_FIELD5", "来源", "C", "S")
         << findField("(TEXT_FIELD6", "来源段", "C", "BLS", "甲;乙")
         << findField("TEXT_FIELD7", "存放位置", "C", "DSF")
         << findField("(TEXT_FIELD8", "位置段", "C", "LDT")
         << findField("ARCHIVE_TYPE_NAME", "档案类别", "C", "BS")
         << findField("(ARCHIVE_TYPE_ID", "类别段", "C", "LBS")
         << findField("RETURN_STATE", "借阅状态", "C", "BF")
         << findField("TEXT_FIELD9", "关键字", "C", "BT")
         << findField("TYPE_NAME", "类别名称", "C", "ES", "ARCHIVE_TYPE_ID")
         << findField("TYPE_NAME2", "类别名称二", "N", "ESB", "ORDER_ID", "B")
         << findField("(TYPE_NAME3", "类别段二", "C", "ELS", "ARCHIVE_TYPE_ID");
  // A DS field searches a second table: the condition becomes an IN subquery on SubTable that
  // selects SubColumn and compares SubKeyColumn. The second text is the column on the outer side,
  // here written with its alias as B.ARCHIVE_RECORD_ID.
  TFieldsData ds = findField("DETAIL_NAME", "明细名称", "C", "DS", "ARCHIVE_RECORD_ID", "B");
  ds.SubTable = "QZ_ARCHIVE_DETAIL_TABLE";
  ds.SubColumn = "ARCHIVE_RECORD_ID";
  ds.SubKeyColumn = "DETAIL_ARCHIVE_NAME";
  fields << ds;
  // The copy keeps the table and the link column, so the two fields differ in caption, kind and
  // compared column. Kind N makes its value stand without quotes.
  TFieldsData dsn = ds;
  dsn.Caption = "明细页数";
  dsn.Kind = "N";
  dsn.SubKeyColumn = "DETAIL_NUMBER_FIELD1";
  fields << dsn;
  // For DLS the column is the whole beginning of a subquery up to WHERE, and the second text names
  // the date column. The builder appends the comparison and the closing bracket.
  fields << findField("ARCHIVE_ID IN (SELECT ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE",
                      "日期段", "D", "DLS", "DATE_FIELD2");
  return fields;
}

// Fills the plain text editor and nothing else. The other helpers start from it with an empty
// value, so a test fails if a find code reads the wrong editor.
FindInput text(const QString &fieldText, const QString &relation, const QString &value) {
  FindInput in;
  in.fieldText = fieldText;
  in.relationText = relation;
  in.text = value;
  return in;
}
FindInput list(const QString &fieldText, const QString &relation, const QString &value) {
  FindInput in = text(fieldText, relation, {});
  in.listValue = value;
  return in;
}
// Fills the date editor, which also serves the DT, DS and picker codes, so the value need not be a
// date. The picked arguments stand for what a picker window would have left behind.
FindInput date(const QString &fieldText, const QString &relation, const QString &value,
               const QString &pickedId = {}, const QString &pickedValue = {}) {
  FindInput in = text(fieldText, relation, {});
  in.date = value;
  // Some codes read the picked text as an id and others as a ready condition. Setting both lets
  // one helper serve either kind.
  in.pickedId = in.pickedCondition = pickedId;
  // Without a picked value the editor counts as unchanged since the pick. Passing a different one,
  // such as "文书" beside the typed "文书改", plays a user who edited the picked text.
  in.pickedValue = pickedValue.isNull() ? value : pickedValue;
  return in;
}
// Year and month stay texts, because the builder checks their length: "8" is refused as a month
// while "08" is the form it asks for.
FindInput yearMonth(const QString &fieldText, const QString &relation, const QString &year,
                    const QString &month) {
  FindInput in = text(fieldText, relation, {});
  in.year = year;
  in.month = month;
  return in;
}

// Shared by the tests of both dialogs. The single dialog has no list of conditions, so its rows
// leave the line empty and its test does not compare it.
struct Row {
  FindInput input;
  QString fragment;
  QString line;  // the first line of the multi-condition list
};

TEST(FindConditions, MultiDialogFragmentsAndLinesInTheStandardDialect) {
  // Dates become one number: 2000-08-08 gives 10000 * 2000 + 100 * 8 + 8 = 20000808. Quotes are
  // doubled in the fragment but not in the readable line, so "ab'c" shows up as 'ab''c' only in
  // SQL. A number loses its leading blank in the fragment and keeps it in the line. Like puts % on
  // both sides of a value, but only after a picked id, so '0''01%' matches ids that begin with it.
  // The code BT writes LIKE even though the relation is "等于".
  const QList<Row> rows = {
      {text("档案名称", "相似", "abc"), "ARCHIVE_NAME Like  '%abc%'", " 档案名称 相似 abc"},
      {text("档案名称", "等于", "ab'c"), "ARCHIVE_NAME =  'ab''c'", " 档案名称 等于 ab'c"},
      {text("档案名称", "不等于", " x "), "ARCHIVE_NAME <>  ' x '", " 档案名称 不等于  x "},
      {text("档案编号", "小于等于", "2024"), "B.ARCHIVE_ID <=  '2024'", " 档案编号 小于等于 2024"},
      {text("页数", "大于等于", " 12.5"), "NUMBER_FIELD1 >=  12.5", " 页数 大于等于  12.5"},
      {text("页数", "等于", "-3"), "NUMBER_FIELD1 =  -3", " 页数 等于 -3"},
      {date("档案日期", "大于等于", "2000-08-08"),
       "(10000 * EXTRACT(YEAR FROM DATE_FIELD1) +100 * EXTRACT(Month FROM DATE_FIELD1)) + "
       "EXTRACT(DAY FROM DATE_FIELD1) >=  20000808",
       " 档案日期 大于等于 2000-08-08"},
      {date("建档日期", "等于", "2024-02-29"),
       "(10000 * EXTRACT(YEAR FROM A.CREATE_DATE) +100 * EXTRACT(Month FROM A.CREATE_DATE)) + "
       "EXTRACT(DAY FROM A.CREATE_DATE) =  20240229",
       " 建档日期 等于 2024-02-29"},
      {date("保密等级", "相似", "秘"), "TEXT_FIELD1 Like  '%秘%'", " 保密等级 相似 秘"},
      {date("保密等级", "等于", "绝密"), "TEXT_FIELD1 =  '绝密'", " 保密等级 等于 绝密"},
      {date("份数", "小于等于", "7"), "NUMBER_FIELD2 <=  7", " 份数 小于等于 7"},
      {yearMonth("修改年月", "大于等于", "2000", "11"),
       "100 *  Extract(YEAR FROM EDIT_DATE) +  EXTRACT(MONTH FROM EDIT_DATE) >=  200011",
       " 修改年月 大于等于 2000年11月"},
      // A character year-month column is written without its alias in this dialect.
      {yearMonth("立卷年月份", "等于", "2001", "01"), "TEXT_FIELD3 =  '2001年01月'",
       " 立卷年月份 等于 2001年01月"},
      {list("状态", "等于", "停用"), "STOP_RIGHT =  '停用'", " 状态 等于 停用"},
      {text("名称段", "相似", "a_b%"), "(ARCHIVE_NAME Like  '%a_b%%') ", " 名称段 相似 a_b%"},
      {text("备注段", "等于", "x"), "TEXT_FIELD4 =  'x'", " 备注段 等于 x"},
      {list("来源", "相似", "档案馆"), "TEXT_FIELD5 Like  '%档案馆%'", " 来源 相似 档案馆"},
      {list("来源段", "等于", "甲"), "(TEXT_FIELD6 =  '甲') ", " 来源段 等于 甲"},
      {date("存放位置", "不等于", "A区"), "TEXT_FIELD7 <>  'A区'", " 存放位置 不等于 A区"},
      {date("位置段", "等于", "B区"), "(TEXT_FIELD8 =  'B区')", " 位置段 等于 B区"},
      {date("明细名称", "相似", "合同"),
       "B.ARCHIVE_RECORD_ID IN (SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE WHERE "
       "DETAIL_ARCHIVE_NAME Like  '%合同%') ",
       " 明细名称 相似 合同"},
      {date("明细名称", "等于", "o'k"),
       "B.ARCHIVE_RECORD_ID IN (SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE WHERE "
       "DETAIL_ARCHIVE_NAME =  'o''k') ",
       " 明细名称 等于 o'k"},
      {date("明细页数", "大于等于", "3"),
       "B.ARCHIVE_RECORD_ID IN (SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE WHERE "
       "DETAIL_NUMBER_FIELD1 >=  3) ",
       " 明细页数 大于等于 3"},
      {date("档案类别", "等于", "文书", " SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'"),
       " SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'", " 档案类别 等于 文书"},
      {date("类别段", "等于", "文书", " FROM 1 FOR 3) = '001'"),
       "(ARCHIVE_TYPE_ID FROM 1 FOR 3) = '001')", " 类别段 等于 文书"},
      {date("关键字", "等于", " 年度 "), "TEXT_FIELD9 LIKE '%年度%'", " 关键字 等于  年度 "},
      {date("类别名称", "等于", "文书", "001"), "ARCHIVE_TYPE_ID =  '001'", " 类别名称 等于 文书"},
      {date("类别名称", "相似", "文书", "0'01"), "ARCHIVE_TYPE_ID Like  '0''01%'",
       " 类别名称 相似 文书"},
      {date("类别名称二", "大于等于", "第三", "3"), "B.ORDER_ID >=  3",
       " 类别名称二 大于等于 第三"},
      {date("类别段二", "等于", "文书", "001"), "ARCHIVE_TYPE_ID =  '001')", " 类别段二 等于 文书"},
      {date("日期段", "等于", "2000-08-08"),
       "ARCHIVE_ID IN (SELECT ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE (10000 * EXTRACT(YEAR "
       "FROM DATE_FIELD2) +100 * EXTRACT(Month FROM DATE_FIELD2)) + EXTRACT(DAY FROM DATE_FIELD2) "
       "=  20000808)",
       " 日期段 等于 2000-08-08"},
  };
  const TFieldsDataArray fields = archiveFields();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input.fieldText.toStdString() + " " + row.input.relationText.toStdString());
    const FindOutcome out = buildCondition(fields, defaultFindRelations(), row.input, urStandard,
                                           FindDialogKind::Multi);
    // A refusal would leave nothing to compare, so the test stops here and prints the message the
    // user would see.
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.fragment, row.fragment);
    // A new list for every row makes each condition the first one, which may be added without a
    // connector.
    FindConditionList conditions;
    ASSERT_TRUE(conditions.add(out, Connector::None, row.input));
    EXPECT_EQ(conditions.conditionText(), row.line);
  }
}

TEST(FindConditions, PickedConditionsOfTheLendingStateAndStarForms) {
  const TFieldsDataArray fields = archiveFields();
  // An id with "@" is cut there, and the relation is fixed to "等于" for the line.
  FindInput in = date("借阅状态", "相似", "未归还", " (RETURN_DATE IS NULL)@");
  FindOutcome out =
      buildCondition(fields, defaultFindRelations(), in, urStandard, FindDialogKind::Multi);
  ASSERT_TRUE(out.ok);
  // The picked condition is the whole fragment. The typed value "未归还" appears only in the readable
  // line.
  EXPECT_EQ(out.fragment, " (RETURN_DATE IS NULL)");
  EXPECT_EQ(out.pickedCondition, " (RETURN_DATE IS NULL)");
  EXPECT_EQ(out.relationChange, RelationChange::FixEquals);
  FindConditionList conditions;
  // Plays the dialog after FixEquals, with the relation box disabled. The input still holds "相似",
  // yet the line has to read "等于".
  in.relationEnabled = false;
  conditions.add(out, Connector::None, in);
  EXPECT_EQ(conditions.conditionText(), " 借阅状态 等于 未归还");

  // An id with "*" wraps the comparison of the value: text before it trimmed, at most 255 after.
  const QString tail(300, QLatin1Char(')'));
  in = date("借阅状态", "等于", "x'y", "  NOT( * " + tail);
  out = buildCondition(fields, defaultFindRelations(), in, urStandard, FindDialogKind::Multi);
  ASSERT_TRUE(out.ok);
  // The star form compares with the chosen relation, so the relation box must be open again after
  // an "@" pick had fixed it.
  EXPECT_EQ(out.relationChange, RelationChange::Enable);
  // "  NOT( " is trimmed to "NOT(". The text after the star is one blank and 300 brackets, 301
  // characters, of which the blank and 254 brackets remain.
  EXPECT_EQ(out.fragment, "NOT(RETURN_STATE =  'x''y'" + (" " + tail).left(255));

  in = date("借阅状态", "相似", "x", "*");
  // A star alone has nothing on either side, so only the comparison remains, and it follows the
  // relation "相似".
  out = buildCondition(fields, defaultFindRelations(), in, urStandard, FindDialogKind::Multi);
  EXPECT_EQ(out.fragment, "RETURN_STATE Like  '%x%'");
}

TEST(FindConditions, OtherDialectsAreWrittenAsTheirTexts) {
  // The dialog is part of the row because the same input and dialect give different text: SQL
  // Server writes "ISNULL(NUMBER_FIELD1,0) >=  5" for Multi and "NUMBER_FIELD1 >= 5" for Simple.
  struct DialectRow {
    TSqlType dialect;
    FindDialogKind dialog;
    FindInput input;
    QString fragment;
  };
  // SQL Server compares a date column with the quoted text '2000-08-08', while Access computes the
  // number 20000808 with YEAR, MONTH and DAY. Year-months are numbers in both, 100 * 2000 + 11 =
  // 200011, unless the column holds characters. Then the text '2001年01月' is compared.
  const QList<DialectRow> rows = {
      {urSql_Server, FindDialogKind::Multi, text("页数", "大于等于", "5"),
       "ISNULL(NUMBER_FIELD1,0) >=  5"},
      {urAccess, FindDialogKind::Multi, text("页数", "大于等于", "5"), "NUMBER_FIELD1 >=  5"},
      {urSql_Server, FindDialogKind::Multi, date("档案日期", "大于等于", "2000-08-08"),
       "DATE_FIELD1 >=  '2000-08-08'"},
      {urAccess, FindDialogKind::Multi, date("档案日期", "大于等于", "2000-08-08"),
       "(10000 * YEAR(DATE_FIELD1) +100 * MONTH(DATE_FIELD1)) + DAY(DATE_FIELD1) >=  20000808"},
      {urSql_Server, FindDialogKind::Multi, yearMonth("修改年月", "等于", "2000", "11"),
       "100 * Datepart(yy,EDIT_DATE) +  Datepart(mm,EDIT_DATE) =  200011"},
      {urAccess, FindDialogKind::Multi, yearMonth("修改年月", "等于", "2000", "11"),
       "100 * YEAR(EDIT_DATE) +  MONTH(EDIT_DATE) =  200011"},
      {urSql_Server, FindDialogKind::Multi, yearMonth("立卷年月份", "等于", "2001", "01"),
       "B.TEXT_FIELD3 =  '2001年01月'"},
      {urSql_Server, FindDialogKind::Multi, date("日期段", "等于", "2000-08-08"),
       "ARCHIVE_ID IN (SELECT ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE =  '2000-08-08')"},
      {urAccess, FindDialogKind::Multi, date("日期段", "等于", "2000-08-08"),
       "ARCHIVE_ID IN (SELECT ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE (10000 * "
       "YEAR(DATE_FIELD2) +100 * MONTH(DATE_FIELD2)) + DAY(DATE_FIELD2) =  20000808)"},
      // The single dialog: no blank after the operator, no ISNULL, the alias on year-months.
      {urSql_Server, FindDialogKind::Simple, text("页数", "大于等于", "5"), "NUMBER_FIELD1 >= 5"},
      {urStandard, FindDialogKind::Simple, yearMonth("立卷年月份", "等于", "2001", "01"),
       "B.TEXT_FIELD3 = '2001年01月'"},
      {urSql_Server, FindDialogKind::Simple, date("档案日期", "等于", "2000-08-08"),
       "DATE_FIELD1 = '2000-08-08'"},
  };
  const TFieldsDataArray fields = archiveFields();
  for (const DialectRow &row : rows) {
    SCOPED_TRACE(row.fragment.toStdString());
    const FindOutcome out =
        buildCondition(fields, defaultFindRelations(), row.input, row.dialect, row.dialog);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.fragment, row.fragment);
  }
}

TEST(FindConditions, SingleDialogFragments) {
  // The operator is followed by one blank here and by two in the Multi rows. The fragments are
  // compared character by character, so blanks count, including the one that ends the subquery.
  const QList<Row> rows = {
      {text("档案名称", "相似", "abc"), "ARCHIVE_NAME Like '%abc%'", {}},
      {text("页数", "等于", "5"), "NUMBER_FIELD1 = 5", {}},
      {text("名称段", "等于", "a"), "(ARCHIVE_NAME = 'a')", {}},
      {list("来源段", "等于", "甲"), "(TEXT_FIELD6 = '甲')", {}},
      {list("状态", "等于", "有效"), "STOP_RIGHT = '有效'", {}},
      {date("明细名称", "相似", "合同"),
       "B.ARCHIVE_RECORD_ID IN (SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE WHERE "
       "DETAIL_ARCHIVE_NAME Like '%合同%') ",
       {}},
      {date("档案日期", "小于等于", "2000-08-08"),
       "(10000 * EXTRACT(YEAR FROM DATE_FIELD1) +100 * EXTRACT(Month FROM DATE_FIELD1)) + "
       "EXTRACT(DAY FROM DATE_FIELD1) <= 20000808",
       {}},
      {date("类别段二", "等于", "文书", "001"), "ARCHIVE_TYPE_ID = '001')", {}},
  };
  const TFieldsDataArray fields = archiveFields();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.fragment.toStdString());
    const FindOutcome out = buildCondition(fields, defaultFindRelations(), row.input, urStandard,
                                           FindDialogKind::Simple);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.fragment, row.fragment);
  }
  // The codes that only the multi-condition dialog knows are not searchable here.
  for (const QString caption : {"备注段", "位置段", "类别段", "关键字", "类别名称二"}) {
    // A value stands in the date editor, in the text editor and as the picked id. The refusal can
    // then come only from the find code and not from an empty editor.
    FindInput in = date(caption, "等于", "x", "1");
    in.text = "x";
    EXPECT_FALSE(
        buildCondition(fields, defaultFindRelations(), in, urStandard, FindDialogKind::Simple).ok)
        << caption.toStdString();
    // fieldSetup needs the field itself, so it is looked up by caption. Without a match f would
    // stay as constructed, and the Multi check below is there to notice that.
    TFieldsData f;
    for (const TFieldsData &candidate : fields)
      if (candidate.Caption == caption) f = candidate;
    // The editor setup and the builder must agree on which codes a dialog knows. Otherwise a field
    // could be offered that can never be searched.
    EXPECT_FALSE(fieldSetup(f, FindDialogKind::Simple).handled);
    EXPECT_TRUE(fieldSetup(f, FindDialogKind::Multi).handled);
  }
}

TEST(FindConditions, RefusalsNameTheValueAndTheEditor) {
  // The focus is the editor the user has to correct, so it depends on the find code: a missing
  // number is reported at TextEdit for "页数" but at DateEdit for "份数", whose code DT reads the date
  // editor.
  struct Refused {
    FindInput input;
    QString message;
    FindControl focus;
  };
  const QString badDate = "错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”";
  const QString badYear = "错误的年份,正确的年份如2000年是:“2000”";
  const QString badMonth = "错误的月份,正确的月份如8月是:“08”";
  // Numbers must be plain ASCII, so the full-width "１２" is refused like "1;". Dates need two-digit
  // parts and a real day: 2001-02-29 fails because 2001 is no leap year, while 2024-02-29 passes
  // above. The year is checked before the month. For picker codes an empty editor, a missing id
  // and a text changed after the pick each lead to a refusal, and an id of "@" is empty once it is
  // cut.
  const QList<Refused> rows = {
      {text("", "等于", "x"), "必须有一个查找字段", FindControl::FieldList},
      {text("档案名称", " ", "x"), "必须有一个查找关系", FindControl::RelationList},
      {text("档案名称", "等于", "  "), "必须有一个查找的值", FindControl::TextEdit},
      // A value that stands without quotes must be a number.
      {text("页数", "等于", "1 OR 1=1"), "必须有一个查找的值", FindControl::TextEdit},
      {text("页数", "等于", "1;"), "必须有一个查找的值", FindControl::TextEdit},
      {text("页数", "等于", "--1"), "必须有一个查找的值", FindControl::TextEdit},
      {text("页数", "等于", "１２"), "必须有一个查找的值", FindControl::TextEdit},
      {date("份数", "等于", "3) OR (1=1"), "必须有一个查找的值", FindControl::DateEdit},
      {date("明细页数", "等于", "0) OR (1=1"), "必须有一个查找的值", FindControl::DateEdit},
      {list("状态", "等于", ""), "必须有一个查找的值", FindControl::ValueList},
      {date("档案日期", "等于", " "), "必须有一个查找的日期", FindControl::DateEdit},
      {date("档案日期", "等于", "2000-08-8"), badDate, FindControl::DateEdit},
      {date("档案日期", "等于", "2000-13-08"), badDate, FindControl::DateEdit},
      {date("档案日期", "等于", "2001-02-29"), badDate, FindControl::DateEdit},
      {date("档案日期", "等于", "2000-08-08'"), badDate, FindControl::DateEdit},
      {date("日期段", "等于", "08/08/2000"), badDate, FindControl::DateEdit},
      {yearMonth("修改年月", "等于", "", "01"), "必须有一个查找的年份", FindControl::YearEdit},
      {yearMonth("修改年月", "等于", "200", "01"), badYear, FindControl::YearEdit},
      {yearMonth("修改年月", "等于", "20'0", "01"), badYear, FindControl::YearEdit},
      {yearMonth("修改年月", "等于", "2000", ""), "必须有一个查找的月份", FindControl::MonthEdit},
      {yearMonth("修改年月", "等于", "2000", "8"), badMonth, FindControl::MonthEdit},
      {yearMonth("修改年月", "等于", "2000", "-1"), badMonth, FindControl::MonthEdit},
      {date("类别名称", "等于", ""), "必须有一个查找的值", FindControl::DateEdit},
      {date("类别名称", "等于", "文书", ""), "必须从弹出的窗口里选择一个值", FindControl::DateEdit},
      {date("类别名称", "等于", "文书改", "001", "文书"), "选择出来的值不能改变",
       FindControl::DateEdit},
      {date("类别名称二", "等于", "第三", "3 OR 1=1"), "必须从弹出的窗口里选择一个值",
       FindControl::DateEdit},
      // A picker that was cancelled leaves no id: no empty fragment may be added.
      {date("档案类别", "等于", "文书", ""), "必须从弹出的窗口里选择一个值", FindControl::DateEdit},
      {date("借阅状态", "等于", "未归还", "@"), "必须从弹出的窗口里选择一个值",
       FindControl::DateEdit},
  };
  const TFieldsDataArray fields = archiveFields();
  for (const Refused &row : rows) {
    // A row fills either the text or the date editor, so joining both names the tested value
    // whichever one it is.
    SCOPED_TRACE(row.input.fieldText.toStdString() + " " + row.input.text.toStdString() +
                 row.input.date.toStdString());
    const FindOutcome out = buildCondition(fields, defaultFindRelations(), row.input, urStandard,
                                           FindDialogKind::Multi);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, row.message);
    EXPECT_EQ(out.focus, row.focus);
    // A refused input must not leave half a condition behind that a caller could add.
    EXPECT_TRUE(out.fragment.isEmpty());
  }
}

TEST(FindConditions, YearMonthKeysFollowTheCalendar) {
  const TFieldsDataArray fields = archiveFields();
  // Builds the whole condition and takes the part after its last blank, which is the key on the
  // right of the operator. A refused input has an empty fragment and gives 0, so it cannot pass
  // for a real key.
  auto key = [&](const QString &year, const QString &month) {
    const FindOutcome out =
        buildCondition(fields, defaultFindRelations(), yearMonth("修改年月", "等于", year, month),
                       urStandard, FindDialogKind::Multi);
    return out.fragment.section(' ', -1).toInt();
  };
  EXPECT_EQ(key("2000", "11"), 200011);
  EXPECT_EQ(key("2001", "01"), 200101);
  // The factor 100 leaves room for two month digits. With 10 both keys would be 20011, since 10 *
  // 2000 + 11 equals 10 * 2001 + 1, and the order would be lost.
  EXPECT_LT(key("2000", "11"), key("2001", "01"));
}

TEST(FindConditions, FieldChangeSetsUpTheValueEditors) {
  const TFieldsDataArray fields = archiveFields();
  // Looks at the second text as well, because a year-month field is offered under it: "修改年月"
  // belongs to the field with the caption "修改日期". An unknown caption gives a default FieldSetup.
  auto setup = [&](const QString &caption) {
    for (const TFieldsData &f : fields)
      if (f.Caption == caption || f.SecondText == caption)
        return fieldSetup(f, FindDialogKind::Multi);
    return FieldSetup();
  };
  EXPECT_EQ(setup("档案名称").editor, FindControl::TextEdit);
  EXPECT_FALSE(setup("档案名称").removeLike);
  EXPECT_TRUE(setup("页数").numericText);
  // Like is offered for character columns such as "档案名称" and taken away for numbers and dates.
  EXPECT_TRUE(setup("页数").removeLike);
  // The value kind need not be the find code: LT is reported as T, while LS stays LS.
  EXPECT_EQ(setup("备注段").valueKind, "T");
  EXPECT_EQ(setup("名称段").valueKind, "LS");
  EXPECT_EQ(setup("档案日期").editor, FindControl::DateEdit);
  EXPECT_TRUE(setup("档案日期").removeLike);
  EXPECT_EQ(setup("修改年月").editor, FindControl::YearEdit);
  // The choices come from "有效;;停用", so the empty part between the two semicolons must not become
  // an entry.
  EXPECT_EQ(setup("状态").choices, QStringList({"有效", "停用"}));
  EXPECT_TRUE(setup("来源").fillBySelectSql);
  // A BS value is a complete condition made by the picker, so the relation is fixed and the editor
  // can't be typed into.
  EXPECT_EQ(setup("档案类别").relation, RelationRule::FixedEquals);
  EXPECT_TRUE(setup("档案类别").dateReadOnly);
  EXPECT_EQ(setup("档案类别").tint, ValueTint::Blue);
  EXPECT_EQ(setup("借阅状态").relation, RelationRule::PresetEquals);
  EXPECT_EQ(setup("关键字").relation, RelationRule::FixedEquals);
  // BT fixes the relation too, but its keyword may be typed by hand, so the editor stays open.
  EXPECT_FALSE(setup("关键字").dateReadOnly);
  EXPECT_EQ(setup("类别名称").tint, ValueTint::Red);
  EXPECT_TRUE(setup("类别名称").removeLike);

  EXPECT_EQ(valueButtonAction("D", FindDialogKind::Multi), ValueButtonAction::DateDialog);
  EXPECT_EQ(valueButtonAction("DLS", FindDialogKind::Simple), ValueButtonAction::DateDialog);
  EXPECT_EQ(valueButtonAction("BT", FindDialogKind::Multi), ValueButtonAction::Popup);
  // The single dialog does not know the code BT, so its button has nothing to open there.
  EXPECT_EQ(valueButtonAction("BT", FindDialogKind::Simple), ValueButtonAction::None);
  EXPECT_EQ(valueButtonAction("ELS", FindDialogKind::Simple), ValueButtonAction::Popup);
  EXPECT_EQ(valueButtonAction("T", FindDialogKind::Multi), ValueButtonAction::None);

  // The second text goes before the caption. The two cases below give an empty text, one for an
  // empty caption and one for a find code of blanks only.
  EXPECT_EQ(offeredCaption(fields[7]), "修改年月");
  EXPECT_EQ(offeredCaption(findField("X", "", "C", "T")), "");
  EXPECT_EQ(offeredCaption(findField("X", "甲", "C", "  ")), "");
}

TEST(FindConditions, ConditionListJoinsWithAndOrAndLosesConnectorsAtTheFront) {
  const TFieldsDataArray fields = archiveFields();
  auto built = [&](const FindInput &in) {
    return buildCondition(fields, defaultFindRelations(), in, urStandard, FindDialogKind::Multi);
  };
  FindConditionList list;
  const FindInput a = text("档案名称", "相似", "abc");
  const FindInput b = text("页数", "大于等于", "10");
  const FindInput c =
      date("档案类别", "等于", "文书", " SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'");
  ASSERT_TRUE(list.add(built(a), Connector::None, a));
  QString message;
  // From the second condition on, a connector is required. The refused call must leave the list as
  // it was, which the count of 1 confirms.
  EXPECT_FALSE(list.add(built(b), Connector::None, b, &message));
  EXPECT_EQ(message, "必须有一个查找逻辑");
  EXPECT_EQ(list.count(), 1);
  ASSERT_TRUE(list.add(built(b), Connector::Or, b));
  FindInput fixed = c;
  // Plays the fixed relation of a BS field. Its line has two blanks between connector and caption,
  // where the line of b has one.
  fixed.relationEnabled = false;
  ASSERT_TRUE(list.add(built(fixed), Connector::And, fixed));
  // Each connector is stored at the front of its own fragment. The picked condition begins with a
  // blank itself, hence the two blanks after "and".
  EXPECT_EQ(list.fragments(),
            QStringList({"ARCHIVE_NAME Like  '%abc%'", " or NUMBER_FIELD1 >=  10",
                         " and  SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'"}));
  EXPECT_EQ(list.conditionText(),
            " 档案名称 相似 abc 或着 页数 大于等于 10 并且  档案类别 等于 文书");
  // The fragments are simply put one after another inside one pair of brackets. No inner brackets
  // are added, so SQL binds "and" before "or": the first condition, or the second together with
  // the third.
  EXPECT_EQ(joinConditions(list.fragments()),
            "(ARCHIVE_NAME Like  '%abc%' or NUMBER_FIELD1 >=  10 and  SUBSTRING(ARCHIVE_TYPE_ID  "
            "FROM 1  FOR  3) = '001')");

  // Removing the first line: the new first line reads like a first line; OK then drops the
  // connector of the new first fragment.
  list.removeAt(0);
  EXPECT_EQ(list.lines(), QStringList({" 页数 大于等于 10", " 并且  档案类别 等于 文书"}));
  // Removing a line corrects the readable text at once, but the stored fragment keeps its " or "
  // until finish is called. Reading the fragments before that would give a condition that starts
  // with a connector.
  EXPECT_EQ(list.fragments().first(), " or NUMBER_FIELD1 >=  10");
  ASSERT_TRUE(list.finish());
  EXPECT_EQ(list.fragments().first(), "NUMBER_FIELD1 >=  10");
  list.removeAt(0);
  // The connector word goes and the blanks behind it stay, so this line starts with two blanks
  // where the one of b started with one.
  EXPECT_EQ(list.lines(), QStringList({"  档案类别 等于 文书"}));
  ASSERT_TRUE(list.finish());
  // The leading blanks are expected. Both results fit a cut of four characters: " or " takes its
  // last blank along, while " and" leaves the two blanks that follow it.
  EXPECT_EQ(list.fragments().first(), "  SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'");
  list.removeAt(0);
  EXPECT_TRUE(list.isEmpty());
  // With no condition left there is nothing to search for, so finish reports false and the dialog
  // can't be confirmed with an empty list.
  EXPECT_FALSE(list.finish());
}

}  // namespace

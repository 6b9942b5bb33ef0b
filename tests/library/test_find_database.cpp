// The search fragments run through the database layer: the rows each selects (dates, year and
// month, LIKE, blanks, sub-selects, picked conditions), several conditions joined by and/or,
// and values made to break out of their literal, which select what a literal comparison does.
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidgetItem>

#include "library/FindConditions.h"
#include "library/FindFormDialogUnit.h"
#include "library/FindSimpleDialogUnit.h"
#include "library/FindStatusFormUnit.h"
#include "library/QZFindFormUnit.h"
#include "library/QZFindSimpleFormUnit.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "tests/library/FindTestSupport.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using namespace qz::find;

// One row of the archive master table as the tests hold it in memory. SetUp inserts these rows,
// and archivesWhere filters the very same rows in C++, so the expected ids of the literal test are
// worked out from the data the database received. kArchives fills the struct by position, so the
// member order here is tied to the column order of that table.
struct Archive {
  QString id, type, name, date1, text1;
  // A QVariant and not a number, so that a row can have no value at all: R04 passes an invalid one
  // and is therefore in no result of a "页数" comparison, while R05 holds a real 0.
  QVariant number1;
  QString editDate;
};

// Blank texts and dates are stored as NULL, as the list windows store them.
const QList<Archive> kArchives = {
    {"R01", "001", "abc档案", "2000-08-08", "秘密", 5, "2000-11-15"},
    {"R02", "001002", "ABC", "2000-08-09", "绝密", 10, "2001-01-02"},
    {"R03", "002", "it's", "1999-12-31", "", 12.5, "2000-11-30"},
    {"R04", "002", "x%y", "", "a_b", QVariant(), ""},
    {"R05", "003", "' OR '1'='1", "2001-01-01", "--", 0, "2000-12-01"},
    {"R06", "001", "'; DROP TABLE QZ_ARCHIVE_MASTER_TABLE; --", "2000-11-30", "秘密--", 3,
     "2000-10-31"},
    {"R07", "003", "a_c", "2000-08-07", "axb", 7, "2000-11-01"},
    {"R08", "004", "--", "2000-01-01", "' OR '1'='1", -2, "2000-11-01"},
};

using qz::test::findField;

// The fields a search may name, one for each way of entering a value that the tests use. The
// meaning of the optional fifth argument depends on the kind before it: for "Y" it is the caption
// the user sees, so EDIT_DATE is searched as "修改年月". RETURN_STATE and LEND_DATE go with the
// lending table and need kLendHead; the others are run against the archive table.
TFieldsDataArray searchFields() {
  TFieldsDataArray fields = {
      findField("ARCHIVE_NAME", "档案名称", "C", "T"),
      findField("NUMBER_FIELD1", "页数", "N", "T"),
      findField("DATE_FIELD1", "档案日期", "D", "D"),
      findField("EDIT_DATE", "修改日期", "D", "Y", "修改年月"),
      findField("TEXT_FIELD1", "保密等级", "C", "DT"),
      findField("ARCHIVE_TYPE_NAME", "档案类别", "C", "BS"),
      findField("ARCHIVE_TYPE_ID", "类别编号", "C", "ES", "ARCHIVE_TYPE_ID"),
      findField("RETURN_STATE", "借阅状态", "C", "BF"),
      findField("LEND_DATE", "借阅日期", "D", "D"),
  };
  // The item names are not in the archive table, so this field is searched through a sub-select:
  // DETAIL_ARCHIVE_NAME is compared inside the detail table, and the ARCHIVE_RECORD_ID found there
  // picks the archive. "合同" thus finds R01 and R02 by way of their items C01 and C02.
  TFieldsData ds = findField("DETAIL_NAME", "明细名称", "C", "DS", "ARCHIVE_RECORD_ID");
  ds.SubTable = "QZ_ARCHIVE_DETAIL_TABLE";
  ds.SubColumn = "ARCHIVE_RECORD_ID";
  ds.SubKeyColumn = "DETAIL_ARCHIVE_NAME";
  fields << ds;
  return fields;
}

// The statement is put together by plain concatenation, so the head must end with a blank and the
// order text must begin with one.
const QString kArchiveHead = "SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE ";
// A fixed order lets the results be compared as lists; without it the same rows in another order
// would fail.
const QString kArchiveOrder = " ORDER BY ARCHIVE_RECORD_ID";
const QString kLendHead = "SELECT LEND_ID FROM QZ_ARCHIVE_LEND_TABLE WHERE ";
const QString kLendOrder = " ORDER BY LEND_ID";

// Puts the same value into each place a value can come from (text edit, value list, date edit,
// picker), so a test row needs to name only the caption and not which edit its field reads.
FindInput input(const QString &caption, const QString &relation, const QString &value,
                const QString &pickedId = {}) {
  FindInput in;
  in.fieldText = caption;
  in.relationText = relation;
  in.text = in.listValue = in.date = in.pickedValue = value;
  // The picked id serves two kinds of field: "档案类别" is given a ready condition, "类别编号" a bare id
  // such as "001" that the builder still has to compare.
  in.pickedId = in.pickedCondition = pickedId;
  return in;
}

// Leaves the ordinary value blank, so year and month are all the fragment can be built from.
// "2000" and "11" with "等于" selects R01, R03, R07 and R08, whose edit dates lie between 2000-11-01
// and 2000-11-30.
FindInput yearMonth(const QString &caption, const QString &relation, const QString &year,
                    const QString &month) {
  FindInput in = input(caption, relation, {});
  in.year = year;
  in.month = month;
  return in;
}

// What SQL's case-sensitive LIKE does with a pattern.
bool likeMatches(const QString &value, const QString &pattern) {
  // The pattern is translated one character at a time: "%a_c%" becomes ".*a.c.*", which fits both
  // "a_c" and "abc档案". Other characters are escaped, so a bracket, a dot or a backslash in a test
  // value stands for itself.
  QString regex;
  for (QChar c : pattern) {
    if (c == '%')
      regex += ".*";
    else if (c == '_')
      regex += '.';
    else
      regex += QRegularExpression::escape(QString(c));
  }
  // LIKE has to cover the whole value, hence the anchored pattern; an unanchored one would also
  // accept a match in the middle. The option lets "%" and "_" stand for a line break too.
  return QRegularExpression(QRegularExpression::anchoredPattern(regex),
                            QRegularExpression::DotMatchesEverythingOption)
      .match(value)
      .hasMatch();
}

// Fills the tables once for each test and offers the steps the tests chain: build turns an input
// into a fragment, joinConditions makes a condition of it, and select runs that between a head and
// an order text.
class FindDatabaseTest : public qz::test::ProgramDbTest {
 protected:
  void SetUp() override {
    // Has to come first, since the inserts below already use db().
    qz::test::ProgramDbTest::SetUp();
    for (const Archive &a : kArchives) {
      // The values are bound and not written into the statement, so names such as "' OR '1'='1" in
      // R05 are stored exactly as they stand in kArchives.
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_NAME, "
          "DATE_FIELD1, TEXT_FIELD1, NUMBER_FIELD1, EDIT_DATE) VALUES (:ID, :TYPE, :NAME, :D1, "
          ":T1, :N1, :ED)",
          {{"ID", a.id},
           {"TYPE", a.type},
           {"NAME", a.name},
           {"D1", a.date1},
           {"T1", a.text1},
           {"N1", a.number1},
           {"ED", a.editDate}});
    }
    // Only R01 to R03 have items, one each, and two of the names contain "合同". The literal test
    // counts these three rows at its end, so its number changes with this list.
    const QList<QStringList> details = {
        {"R01", "C01", "购房合同"}, {"R02", "C02", "合同书"}, {"R03", "C03", "发票"}};
    for (const QStringList &d : details)
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_RECORD_ID, "
          "DETAIL_ARCHIVE_NAME) VALUES (:A, :D, :N)",
          {{"A", d[0]}, {"D", d[1]}, {"N", d[2]}});
    // The last value is the return date: L1 and L3 have none and count as open loans, L2 came back
    // on 2000-09-10.
    const QList<QStringList> lends = {{"L1", "R01", "2000-08-01", ""},
                                      {"L2", "R02", "2000-09-01", "2000-09-10"},
                                      {"L3", "R03", "2000-11-11", ""}};
    for (const QStringList &l : lends)
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_DATE, RETURN_DATE) "
          "VALUES (:L, :A, :D, :R)",
          {{"L", l[0]}, {"A", l[1]}, {"D", l[2]}, {"R", l[3]}});
  }
  // Uses the full field list and the default relations. The outcome has to be checked for ok
  // before its fragment is used, because a refused value gives nothing to run.
  FindOutcome build(const FindInput &in, FindDialogKind dialog = FindDialogKind::Multi) {
    return buildCondition(searchFields(), defaultFindRelations(), in, urStandard, dialog);
  }
  // Joins the three parts as they are, adding no blanks and no parentheses, so the condition must
  // already be complete SQL.
  QStringList select(const QString &head, const QString &condition, const QString &order) {
    return column(head + condition + order);
  }
  // Gives the ids in the order of kArchives. That list is sorted by id, which makes the result
  // comparable with a query ending in kArchiveOrder; a new row has to keep this order.
  QStringList archivesWhere(const std::function<bool(const Archive &)> &test) {
    QStringList ids;
    for (const Archive &a : kArchives)
      if (test(a)) ids << a.id;
    return ids;
  }
};

// Checks fragments by the rows they select and not by their wording, so the SQL may be written
// differently as long as it finds the same ids.
TEST_F(FindDatabaseTest, EachFragmentSelectsItsRows) {
  // Head and order default to the archive table; the rows about loans replace both, as their ids
  // are LEND_ID values.
  struct Row {
    FindInput input;
    QStringList ids;
    QString head = kArchiveHead;
    QString order = kArchiveOrder;
  };
  // R04 has no number and no date and R03 no text, so they are missing even from the "不等于" rows: a
  // comparison with NULL is not true. The condition for type "001" also takes in the types below
  // it, which brings R02 with "001002", whereas "类别编号" with "等于" finds just R01 and R06. The "@"
  // closing the two lending conditions is a mark and no SQL; it must be gone before the statement
  // runs.
  const QList<Row> rows = {
      // LIKE is case-sensitive; "%" and "_" typed by the user keep their LIKE meaning.
      {input("档案名称", "相似", "abc"), {"R01"}},
      {input("档案名称", "相似", "a_c"), {"R01", "R07"}},
      {input("档案名称", "相似", "x%y"), {"R04"}},
      {input("档案名称", "相似", "%"), {"R01", "R02", "R03", "R04", "R05", "R06", "R07", "R08"}},
      {input("档案名称", "等于", "it's"), {"R03"}},
      {input("档案名称", "等于", "a_c"), {"R07"}},
      {input("档案名称", "不等于", "ABC"), {"R01", "R03", "R04", "R05", "R06", "R07", "R08"}},
      // Numbers; a blank number is in no comparison.
      {input("页数", "大于等于", "5"), {"R01", "R02", "R03", "R07"}},
      {input("页数", "等于", "12.5"), {"R03"}},
      {input("页数", "小于等于", "0"), {"R05", "R08"}},
      {input("页数", "不等于", "5"), {"R02", "R03", "R05", "R06", "R07", "R08"}},
      // Dates by their day key; a blank date is in no range.
      {input("档案日期", "大于等于", "2000-08-08"), {"R01", "R02", "R05", "R06"}},
      {input("档案日期", "小于等于", "2000-08-08"), {"R01", "R03", "R07", "R08"}},
      {input("档案日期", "等于", "2000-11-30"), {"R06"}},
      {input("档案日期", "不等于", "2000-08-08"), {"R02", "R03", "R05", "R06", "R07", "R08"}},
      {yearMonth("修改年月", "等于", "2000", "11"), {"R01", "R03", "R07", "R08"}},
      {yearMonth("修改年月", "大于等于", "2000", "12"), {"R02", "R05"}},
      {yearMonth("修改年月", "小于等于", "2000", "10"), {"R06"}},
      // Texts chosen from a pick list; a blank text is not "other than 秘密".
      {input("保密等级", "等于", "秘密"), {"R01"}},
      {input("保密等级", "不等于", "秘密"), {"R02", "R04", "R05", "R06", "R07", "R08"}},
      {input("保密等级", "相似", "a_b"), {"R04", "R07"}},
      {input("保密等级", "小于等于", "--"), {"R05", "R08"}},
      // Conditions built by the pickers, and a sub-select of the items.
      {input("档案类别", "等于", "文书", ArchiveTypeConditionOf("001")), {"R01", "R02", "R06"}},
      {input("档案类别", "等于", "文书", ArchiveTypeConditionOf("001002")), {"R02"}},
      {input("类别编号", "相似", "文书", "001"), {"R01", "R02", "R06"}},
      {input("类别编号", "等于", "文书", "001"), {"R01", "R06"}},
      {input("明细名称", "相似", "合同"), {"R01", "R02"}},
      {input("明细名称", "等于", "发票"), {"R03"}},
      {input("借阅状态", "等于", "未归还", " (RETURN_DATE IS NULL)@"),
       {"L1", "L3"},
       kLendHead,
       kLendOrder},
      {input("借阅状态", "等于", "已归还", " (NOT(RETURN_DATE IS NULL))@"),
       {"L2"},
       kLendHead,
       kLendOrder},
      {input("借阅日期", "大于等于", "2000-09-01"), {"L2", "L3"}, kLendHead, kLendOrder},
  };
  for (const Row &row : rows) {
    // Both kinds of window must build a fragment that selects the same rows from the same input.
    for (FindDialogKind dialog : {FindDialogKind::Multi, FindDialogKind::Simple}) {
      const FindOutcome out = build(row.input, dialog);
      // Names the fragment in a failure message, since the table rows have no names of their own.
      SCOPED_TRACE(out.fragment.toStdString());
      ASSERT_TRUE(out.ok) << out.message.toStdString();
      EXPECT_EQ(select(row.head, joinConditions({out.fragment}), row.order), row.ids);
    }
  }
}

// The three conditions overlap so that each way of grouping them gives a different result; the ids
// beside them are what each selects alone.
TEST_F(FindDatabaseTest, ConditionsJoinedByAndOrSelectAsTheStatementReads) {
  const FindInput a = input("档案名称", "相似", "a");               // R01 R07
  const FindInput b = input("页数", "大于等于", "10");              // R02 R03
  const FindInput c = input("档案日期", "大于等于", "2000-08-08");  // R01 R02 R05 R06
  // Builds the list the way the window does: add each fragment with its connector, then finish.
  // The first part takes Connector::None, as nothing stands before it.
  auto conditions = [&](const QList<QPair<FindInput, Connector>> &parts) {
    FindConditionList list;
    for (const auto &part : parts)
      EXPECT_TRUE(list.add(build(part.first), part.second, part.first));
    EXPECT_TRUE(list.finish());
    return list;
  };
  // Joined in order between "(" and ")": "and" binds before "or", as SQL reads it.
  FindConditionList list =
      conditions({{a, Connector::None}, {b, Connector::Or}, {c, Connector::And}});
  // a or (b and c) is R01 and R07 plus R02. Read strictly from left to right, (a or b) and c would
  // lose R07 and give R01 and R02.
  EXPECT_EQ(select(kArchiveHead, joinConditions(list.fragments()), kArchiveOrder),
            QStringList({"R01", "R02", "R07"}));
  list = conditions({{a, Connector::None}, {c, Connector::And}, {b, Connector::Or}});
  // (a and c) or b is R01 plus R02 and R03; grouped as a and (c or b) it would be R01 alone.
  EXPECT_EQ(select(kArchiveHead, joinConditions(list.fragments()), kArchiveOrder),
            QStringList({"R01", "R02", "R03"}));
  list = conditions({{b, Connector::None}, {c, Connector::And}});
  // A list window adds the condition to its own with " AND ".
  EXPECT_EQ(select(kArchiveHead + "ARCHIVE_TYPE_ID = '001002' AND ",
                   joinConditions(list.fragments()), kArchiveOrder),
            QStringList({"R02"}));

  // After the first line is removed, OK makes the new first fragment a first one again.
  list = conditions({{a, Connector::None}, {b, Connector::Or}, {c, Connector::And}});
  // What remains still begins with the "or" of b. finish must drop it, since a condition cannot
  // open with a connector; b and c then leaves R02.
  list.removeAt(0);
  ASSERT_TRUE(list.finish());
  EXPECT_EQ(select(kArchiveHead, joinConditions(list.fragments()), kArchiveOrder),
            QStringList({"R02"}));
}

// Runs each value through the quoted places of a statement and compares the result with a plain
// C++ comparison over kArchives. Then come the fields where no quotes are written and the value
// has to be refused.
TEST_F(FindDatabaseTest, ValuesThatTryToLeaveTheirLiteralSelectWhatALiteralSelects) {
  // Some of these are stored values too: "it's" is the name of R03, and "--" the name of R08 and
  // the text of R05. So a correct search must find rows here, and returning nothing for odd input
  // would fail.
  const QStringList values = {"'",
                              "''",
                              "it's",
                              "' OR '1'='1",
                              "--",
                              "'; DROP TABLE QZ_ARCHIVE_MASTER_TABLE; --",
                              "x' --",
                              "%' OR 1=1 --",
                              "abc'); DELETE FROM QZ_ARCHIVE_MASTER_TABLE; --",
                              "\\",
                              "秘密' OR TEXT_FIELD1 LIKE '%"};
  for (const QString &value : values) {
    SCOPED_TRACE(value.toStdString());
    for (const QString caption : {"档案名称", "保密等级"}) {
      // Takes the column from the caption, so the query and the expected rows cannot drift apart.
      auto columnOf = [&](const Archive &a) {
        return caption == QString("档案名称") ? a.name : a.text1;
      };
      FindOutcome out = build(input(caption, "等于", value));
      ASSERT_TRUE(out.ok);
      // With "--" this is R08 for the name and R05 for the text. A blank text is NULL in the table
      // and "" in kArchives, but no value in the list is empty, so both sides agree.
      EXPECT_EQ(select(kArchiveHead, joinConditions({out.fragment}), kArchiveOrder),
                archivesWhere([&](const Archive &a) { return columnOf(a) == value; }));
      out = build(input(caption, "相似", value));
      ASSERT_TRUE(out.ok);
      EXPECT_EQ(select(kArchiveHead, joinConditions({out.fragment}), kArchiveOrder),
                archivesWhere([&](const Archive &a) {
                  // A NULL matches no pattern, while an empty string would match one made of "%"
                  // alone; the first test keeps the two sides equal. For the name and "--" the
                  // result is R06 and R08.
                  return !columnOf(a).isEmpty() && likeMatches(columnOf(a), "%" + value + "%");
                }));
    }
    // In a sub-select and as a picked id the value stays one literal too.
    FindOutcome out = build(input("明细名称", "等于", value));
    ASSERT_TRUE(out.ok);
    // No item name equals any of the values, so a single row here would mean that part of the
    // value was read as SQL.
    EXPECT_TRUE(select(kArchiveHead, joinConditions({out.fragment}), kArchiveOrder).isEmpty());
    out = build(input("类别编号", "等于", "文书", value));
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(select(kArchiveHead, joinConditions({out.fragment}), kArchiveOrder).isEmpty());
    // Where no quotes are written the value must be a number: nothing is built.
    EXPECT_FALSE(build(input("页数", "等于", value)).ok);
    // Dates are compared as a day number, 2000-08-08 as 20000808, so text that is no date cannot
    // be turned into one.
    EXPECT_FALSE(build(input("档案日期", "等于", value)).ok);
  }
  // Counted after all values have run: the rows are still there, so no DROP or DELETE inside a
  // value was executed.
  EXPECT_EQ(scalar("SELECT COUNT(ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(),
            kArchives.size());
  EXPECT_EQ(scalar("SELECT COUNT(DETAIL_RECORD_ID) FROM QZ_ARCHIVE_DETAIL_TABLE").toInt(), 3);
}

TEST_F(FindDatabaseTest, SearchWindowWithTheCategoryPickerSelectsThatCategorysArchives) {
  // The two types form a branch: 001002 names 001 as its PRIOR_ID, and 001 hangs under G001. That
  // is why the picker's tree shows 001 one level below its top item.
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, ORDER_ID) "
      "VALUES ('001', '文书', 'G001', 1)");
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, ORDER_ID) "
      "VALUES ('001002', '合同', '001', 1)");
  // Declared before the dialog so that it outlives it; the PopupWindow callback keeps a reference
  // to it.
  TSelectArchivesTypeForm picker;
  TFindFormDialog dialog;
  dialog.Caption = "档案";
  dialog.SetFieldsData(searchFields());
  dialog.PopupWindow = [&](QString &value, QString &id, const QString &fieldName) {
    if (fieldName == "ARCHIVE_TYPE_NAME") PickArchiveType(&picker, value, id);
  };
  TQZFindForm *form = dialog.Form();
  // Execute does not return until the window closes, so everything the user does has to be queued
  // beforehand. The same holds for the picker inside, which is queued before the Return key that
  // opens it.
  responder().onDialog(qz::test::shownWindow([&](QDialog &) {
    qz::test::chooseEntry(form->ComboBox1, "档案类别");
    responder().onDialog(qz::test::shownWindow([&](QDialog &) {
      QTreeWidgetItem *first = picker.QZTreeView->topLevelItem(0)->child(0);  // 001
      picker.QZTreeView->setCurrentItem(first);
      picker.Button_ok->click();
    }));
    form->DateEdit->setFocus();
    // Return in the value edit of a picker field opens the picker, and its choice comes back as
    // the text "文书" plus the condition for type 001.
    QTest::keyClick(form->DateEdit, Qt::Key_Return);
    EXPECT_EQ(form->DateEdit->text(), QString("文书"));
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    qz::test::chooseEntry(form->ComboBox1, "页数");
    qz::test::chooseEntry(form->ComboBox2, "大于等于");
    QTest::keyClicks(form->TextEdit, "5");
    // The second line needs a connector before it can be added; the first one did not.
    form->AndButton->setChecked(true);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    QTest::keyClick(form->ComboBox1, Qt::Key_F3);
  }));
  ASSERT_TRUE(dialog.Execute());
  // Fails if one of the queued windows never opened, which the results alone might not show.
  responder().verifyAllUsed();
  EXPECT_EQ(dialog.GetConditionText(), QString(" 档案类别 等于 文书 并且 页数 大于等于 5"));
  // Type 001 and those below it are R01, R02 and R06; R06 has only 3 pages and drops out at "大于等于
  // 5".
  EXPECT_EQ(select(kArchiveHead, joinConditions(dialog.Conditions()), kArchiveOrder),
            QStringList({"R01", "R02"}));
}

// The same picker serves both windows: first joined with a date in the window that holds a list,
// then alone in the single one.
TEST_F(FindDatabaseTest, LendingStatePickerGivesTheConditionOfReturnedOrOpenLoans) {
  TFieldsDataArray fields = {qz::test::findField("RETURN_STATE", "借阅状态", "C", "BF"),
                             qz::test::findField("LEND_DATE", "借阅日期", "D", "D")};
  auto pickState = [&](const QString &state) {
    // Queues the answer for the next window to open, so it must be called right before the step
    // that opens the picker. The state is captured by copy because the handler runs after
    // pickState has returned. The cast relies on that window being the TFindStatusForm.
    responder().onDialog(qz::test::shownWindow([state](QDialog &window) {
      auto &states = static_cast<TFindStatusForm &>(window);
      qz::test::chooseEntry(states.QZComboBox1, state);
      states.Button_ok->click();
    }));
  };
  TFindFormDialog dialog;
  dialog.SetFieldsData(fields);
  dialog.PopupWindow = [](QString &value, QString &id, const QString &fieldName) {
    if (fieldName == "RETURN_STATE") PickLendStatus(value, id);
  };
  TQZFindForm *form = dialog.Form();
  responder().onDialog(qz::test::shownWindow([&](QDialog &) {
    qz::test::chooseEntry(form->ComboBox1, "借阅状态");
    pickState("未归还");
    QTest::mouseClick(form->DateEdit->Button(), Qt::LeftButton);
    EXPECT_EQ(form->DateEdit->text(), QString("未归还"));
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    // The picked condition fixes the relation of its line.
    EXPECT_FALSE(form->ComboBox2->isEnabled());
    qz::test::chooseEntry(form->ComboBox1, "借阅日期");
    qz::test::chooseEntry(form->ComboBox2, "大于等于");
    // Set directly, without the date dialog, so no further window has to be queued.
    form->DateEdit->setText("2000-09-01");
    form->AndButton->setChecked(true);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    QTest::mouseClick(form->SureButton, Qt::LeftButton);
  }));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetConditionText(),
            QString(" 借阅状态 等于 未归还 并且 借阅日期 大于等于 2000-09-01"));
  // The open loans are L1 and L3; L1 dates from 2000-08-01, before the limit, and falls out.
  EXPECT_EQ(select(kLendHead, joinConditions(dialog.Conditions()), kLendOrder),
            QStringList({"L3"}));

  // The single dialog with the same picker: returned loans.
  TFindSimpleFormDialog simple;
  simple.SetFieldsData(fields);
  simple.PopupWindow = dialog.PopupWindow;
  responder().onDialog(qz::test::shownWindow([&](QDialog &) {
    TQZFindSimpleForm *one = simple.Form();
    qz::test::chooseEntry(one->ComboBox1, "借阅状态");
    pickState("已归还");
    one->DateEdit->setFocus();
    QTest::keyClick(one->DateEdit, Qt::Key_Return);
    QTest::keyClick(one->DateEdit, Qt::Key_F3);
  }));
  ASSERT_TRUE(simple.Execute());
  responder().verifyAllUsed();
  // The "@" of the picked condition is gone, and the text can go straight behind WHERE without
  // joinConditions.
  EXPECT_EQ(simple.GetWhereText(), QString(" (NOT(RETURN_DATE IS NULL))"));
  EXPECT_EQ(select(kLendHead, simple.GetWhereText(), kLendOrder), QStringList({"L2"}));
}

}  // namespace

// The two search windows driven as a user drives them: choosing fields and relations, typing
// values, the pickers and the date dialog, adding, removing, OK, all data and close.
#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "library/FindFormDialogUnit.h"
#include "library/FindSimpleDialogUnit.h"
#include "library/QZChoiceFun.h"
#include "library/QZFindFormUnit.h"
#include "library/QZFindSimpleFormUnit.h"
#include "library/SelectDateUnit.h"
#include "tests/library/FindTestSupport.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

using qz::test::chooseEntry;
using qz::test::entries;
using qz::test::findField;
using qz::test::shownWindow;

// Ten fields, of which the window offers eight: HIDDEN has no caption and NOT_SEARCHED has a blank
// kind, and neither may appear in the field list.
TFieldsDataArray archiveFields() {
  return {
      findField("ARCHIVE_TYPE_NAME", "档案类别", "C", "BS"),
      findField("ARCHIVE_NAME", "档案名称", "C", "T"),
      findField("NUMBER_FIELD1", "页数", "N", "T"),
      findField("DATE_FIELD1", "档案日期", "D", "D"),
      findField("EDIT_DATE", "修改日期", "D", "Y", "修改年月"),
      findField("TEXT_FIELD1", "保密等级", "C", "DT"),
      findField("RETURN_STATE", "借阅状态", "C", "BF"),
      findField("TEXT_FIELD5", "来源", "C", "S"),
      findField("HIDDEN", "", "C", "T"),
      findField("NOT_SEARCHED", "不查找", "C", " "),
  };
}

// Adds nothing to SessionTest and only gives these tests a suite name of their own.
class FindDialogTest : public SessionTest {};

// Follows one dialog object through several showings, so each part depends on the list the part
// before it left behind.
TEST_F(FindDialogTest, MultiWindowAddsConditionsJoinedByAndOr) {
  TFindFormDialog dialog;
  dialog.Caption = "档案";
  // Having a text here is what makes the "全部数据" button appear; the next test leaves it out and
  // finds the button hidden.
  dialog.AllDataSql = "QZ_ARCHIVE_MASTER_TABLE";
  dialog.ColorOnFocus = FocusColor;
  dialog.ColorNotOnFocus = dialog.Color = EditColor;
  dialog.SetFieldsData(archiveFields());
  // The form stays the same from one showing to the next, so the pointer can be taken once and
  // used in all handlers.
  TQZFindForm *form = dialog.Form();

  responder().onDialog(shownWindow([&](QDialog &window) {
    EXPECT_EQ(window.windowTitle(), QString("档案查找窗口"));
    EXPECT_TRUE(form->AllDataButton->isVisible());
    EXPECT_EQ(entries(form->ComboBox1), QStringList({"档案类别", "档案名称", "页数", "档案日期",
                                                     "修改年月", "保密等级", "借阅状态", "来源"}));
    EXPECT_EQ(entries(form->ComboBox2),
              QStringList({"相似", "等于", "不等于", "小于等于", "大于等于"}));
    // OK stays disabled until the list holds at least one condition.
    EXPECT_FALSE(form->SureButton->isEnabled());

    chooseEntry(form->ComboBox1, "档案名称");
    EXPECT_TRUE(form->TextEdit->isVisible());
    chooseEntry(form->ComboBox2, "相似");
    QTest::keyClicks(form->TextEdit, "abc");
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    EXPECT_TRUE(form->SureButton->isEnabled());

    // A number column offers no "相似"; the value must read as a number.
    chooseEntry(form->ComboBox1, "页数");
    EXPECT_EQ(entries(form->ComboBox2).first(), QString("等于"));
    chooseEntry(form->ComboBox2, "大于等于");
    QTest::keyClicks(form->TextEdit, "10");
    // Queued before the click, because the message opens during the click and has to be answered
    // for the click to return.
    responder().answer("必须有一个查找逻辑", qz::mrOk);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    // The refused line was not added, and the focus goes to the first of the two connectors, where
    // the user has to decide.
    EXPECT_EQ(form->ListBox1->count(), 1);
    EXPECT_TRUE(form->AndButton->hasFocus());
    // The field, the relation and the 10 are still in place after the refusal, so choosing the
    // connector and clicking again is enough.
    form->OrButton->setChecked(true);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    EXPECT_EQ(form->ListBox1->count(), 2);

    // Choosing another field puts "相似" back first.
    chooseEntry(form->ComboBox1, "档案名称");
    EXPECT_EQ(entries(form->ComboBox2).first(), QString("相似"));
    qz::test::grabToPng(&window, "find_multi_two_conditions");
    // F3 works as OK. The field chosen just before has no line in the list, so it takes no part in
    // the search.
    QTest::keyClick(form->ComboBox1, Qt::Key_F3);
  }));
  ASSERT_TRUE(dialog.Execute());
  responder().verifyAllUsed();
  EXPECT_FALSE(dialog.IsAllData());
  // Each later fragment carries its own connector at the front. The text value is quoted and
  // wrapped in "%", while the number is written without quotes.
  EXPECT_EQ(dialog.Conditions(),
            QStringList({"ARCHIVE_NAME Like  '%abc%'", " or NUMBER_FIELD1 >=  10"}));
  EXPECT_EQ(dialog.GetConditionText(), " 档案名称 相似 abc 或着 页数 大于等于 10");
  // The fragments are strung together in order inside one pair of parentheses, so a list window
  // can put its own condition and " AND " in front without an "or" inside reaching past it.
  EXPECT_EQ(qz::find::joinConditions(dialog.Conditions()),
            "(ARCHIVE_NAME Like  '%abc%' or NUMBER_FIELD1 >=  10)");

  // The lists survive the next showing; removing the first line leaves one that reads like a
  // first line, and OK drops its connector.
  responder().onDialog(shownWindow([&](QDialog &) {
    EXPECT_EQ(form->ListBox1->count(), 2);
    QListWidgetItem *first = form->ListBox1->item(0);
    // Mouse events of a list go to its viewport, so the click is aimed there at the middle of the
    // first line. Selecting a line is what enables the remove button.
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {},
                      form->ListBox1->visualItemRect(first).center());
    EXPECT_TRUE(form->ClearButton->isEnabled());
    QTest::mouseClick(form->ClearButton, Qt::LeftButton);
    // After the removal no line is selected, so a second click cannot take away another one by
    // accident.
    EXPECT_FALSE(form->ClearButton->isEnabled());
    EXPECT_EQ(form->ListBox1->item(0)->text(), QString(" 页数 大于等于 10"));
    QTest::mouseClick(form->SureButton, Qt::LeftButton);
  }));
  ASSERT_TRUE(dialog.Execute());
  // The fragment was " or NUMBER_FIELD1 >=  10" while it stood second; as the first one it must
  // lose the " or".
  EXPECT_EQ(dialog.Conditions(), QStringList({"NUMBER_FIELD1 >=  10"}));

  // Close keeps everything; "全部数据" empties the list and answers all data.
  responder().onDialog(
      shownWindow([&](QDialog &) { QTest::keyClick(form->ComboBox1, Qt::Key_F12); }));
  EXPECT_FALSE(dialog.Execute());
  // The condition from the showing before is still there, so a caller may go on using it after
  // Execute has answered false.
  EXPECT_EQ(dialog.Conditions().size(), 1);
  responder().onDialog(
      shownWindow([&](QDialog &) { QTest::mouseClick(form->AllDataButton, Qt::LeftButton); }));
  ASSERT_TRUE(dialog.Execute());
  // IsAllData tells this answer apart from a normal OK; Execute returns true for both, and here
  // the condition list is empty.
  EXPECT_TRUE(dialog.IsAllData());
  EXPECT_TRUE(dialog.Conditions().isEmpty());
  EXPECT_EQ(dialog.GetConditionText(), QString());

  // OK with nothing to search for is refused.
  responder().onDialog(shownWindow([&](QDialog &) {
    // The list was emptied by the step before, so F3 brings the message and leaves the window
    // open. F12 is then needed to let Execute return.
    responder().answer("没有查找表达式", qz::mrOk);
    QTest::keyClick(form->ComboBox1, Qt::Key_F3);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form->ComboBox1, Qt::Key_F12);
  }));
  EXPECT_FALSE(dialog.Execute());
  responder().verifyAllUsed();
}

// Goes through the checks in the order they are made: field, relation, then value. Each refusal is
// answered first and then seen in the focus, which moves to the edit that needs correcting.
TEST_F(FindDialogTest, MultiWindowRefusesBadValuesBeforeBuildingAnything) {
  TFindFormDialog dialog;
  dialog.SetFieldsData(archiveFields());
  TQZFindForm *form = dialog.Form();
  responder().onDialog(shownWindow([&](QDialog &window) {
    EXPECT_FALSE(form->AllDataButton->isVisible());
    responder().answer("必须有一个查找字段", qz::mrOk);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    EXPECT_TRUE(form->ComboBox1->hasFocus());

    chooseEntry(form->ComboBox1, "页数");
    // Choosing a field does not choose a relation for it, so this is the next thing missing.
    responder().answer("必须有一个查找关系", qz::mrOk);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    chooseEntry(form->ComboBox2, "等于");
    form->TextEdit->setText("1 OR 1=1");  // pasted: the key filter never saw it
    // The text begins with a valid number, so the whole of it has to be checked and not just its
    // start. A number is written without quotes, which makes this check the one that keeps other
    // text out of the statement.
    responder().answer("必须有一个查找的值", qz::mrOk);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    EXPECT_TRUE(form->TextEdit->hasFocus());

    chooseEntry(form->ComboBox1, "档案日期");
    EXPECT_TRUE(form->DateEdit->isVisible());
    EXPECT_FALSE(form->TextEdit->isVisible());
    chooseEntry(form->ComboBox2, "大于等于");
    // It has the right shape, but there is no month 13; the check has to look at the calendar and
    // not only at the pattern.
    form->DateEdit->setText("2000-13-08");
    responder().answer("错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”", qz::mrOk);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    EXPECT_TRUE(form->DateEdit->hasFocus());

    chooseEntry(form->ComboBox1, "修改年月");
    // The year and month edits come with labels of their own, so the common value label goes away
    // with the edit it belongs to.
    EXPECT_TRUE(form->YearEdit->isVisible());
    EXPECT_TRUE(form->MonthEdit->isVisible());
    EXPECT_TRUE(form->YearLabel->isVisible());
    EXPECT_FALSE(form->ValueLabel->isVisible());
    chooseEntry(form->ComboBox2, "等于");
    QTest::keyClicks(form->YearEdit, "2000");
    // A month needs two digits: "8" is refused and "08" would be taken.
    QTest::keyClicks(form->MonthEdit, "8");
    responder().answer("错误的月份,正确的月份如8月是:“08”", qz::mrOk);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    EXPECT_TRUE(form->MonthEdit->hasFocus());
    qz::test::grabToPng(&window, "find_multi_year_month");
    // Five refusals, and not one of them left a line behind.
    EXPECT_EQ(form->ListBox1->count(), 0);
  }));
  EXPECT_FALSE(dialog.Execute());
  responder().verifyAllUsed();
  EXPECT_TRUE(dialog.Conditions().isEmpty());
}

// Shows where a value can come from when it is not typed: the caller's PopupWindow for category
// and lending state, and the built-in date dialog for a date.
TEST_F(FindDialogTest, ValueButtonOpensTheDateDialogOrTheCallersPicker) {
  TFindFormDialog dialog;
  dialog.SetFieldsData(archiveFields());
  QStringList asked;
  dialog.PopupWindow = [&](QString &value, QString &id, const QString &fieldName) {
    // Noted before the arguments are overwritten, so it records what the window handed to the
    // picker.
    asked << fieldName + ":" + value + ":" + id;
    if (fieldName == "ARCHIVE_TYPE_NAME") {
      value = "文书";
      // For this field the id is a complete condition, which the dialog takes over as it stands
      // and does not build itself.
      id = " SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'";
    } else if (fieldName == "RETURN_STATE") {
      value = "未归还";
      id = " (RETURN_DATE IS NULL)@";
    }
  };
  TQZFindForm *form = dialog.Form();
  responder().onDialog(shownWindow([&](QDialog &window) {
    // A category: the relation is fixed to "等于", the value comes from the picker only.
    chooseEntry(form->ComboBox1, "档案类别");
    EXPECT_EQ(form->ComboBox2->currentText(), QString("等于"));
    EXPECT_FALSE(form->ComboBox2->isEnabled());
    EXPECT_TRUE(form->DateEdit->isReadOnly());
    responder().answer("必须从弹出的窗口里选择一个值", qz::mrOk);
    // Read-only stops the keys but not setText. The text alone is not enough, though: without an
    // id from the picker the line is refused, even if the text equals a valid name.
    form->DateEdit->setText("文书");
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    // Emptied so that the text read after Return can only have come from the picker, and so that a
    // blank value is recorded in asked.
    form->DateEdit->clear();
    form->DateEdit->setFocus();
    QTest::keyClick(form->DateEdit, Qt::Key_Return);
    EXPECT_EQ(form->DateEdit->text(), QString("文书"));
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    ASSERT_EQ(form->ListBox1->count(), 1);
    EXPECT_EQ(form->ListBox1->item(0)->text(), QString(" 档案类别 等于 文书"));
    EXPECT_EQ(form->DateEdit->FontColor(), qz::colors::clBlue);
    qz::test::grabToPng(&window, "find_multi_category_fixed_relation");

    // The lending state: its "@" fixes the relation for the line.
    chooseEntry(form->ComboBox1, "借阅状态");
    // The fixed relation belonged to the category field; with another field the user may choose
    // again until a picked value fixes it.
    EXPECT_TRUE(form->ComboBox2->isEnabled());
    form->DateEdit->setFocus();
    QTest::keyClick(form->DateEdit, Qt::Key_Return);
    form->AndButton->setChecked(true);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    EXPECT_FALSE(form->ComboBox2->isEnabled());
    ASSERT_EQ(form->ListBox1->count(), 2);
    EXPECT_EQ(form->ListBox1->item(1)->text(), QString(" 并且  借阅状态 等于 未归还"));

    // A date: the date dialog, whose date the value takes.
    chooseEntry(form->ComboBox1, "档案日期");
    chooseEntry(form->ComboBox2, "大于等于");
    // This handler works on the dialog directly and returns its result itself. The cast holds
    // because a date field opens a TDateForm.
    responder().onDialog([](QDialog &dateDialog) {
      auto &dates = static_cast<TDateForm &>(dateDialog);
      EXPECT_EQ(dates.windowTitle(), QString("日期选择窗口"));
      EXPECT_EQ(dates.button_ok->text(), QString("确认[F3]"));
      EXPECT_EQ(dates.button_close->text(), QString("关闭[F12]"));
      dates.Calendar->setSelectedDate(QDate(2000, 8, 8));
      return int(qz::mrOk);
    });
    form->DateEdit->setFocus();
    QTest::keyClick(form->DateEdit, Qt::Key_Return);
    EXPECT_EQ(form->DateEdit->text(), QString("2000-08-08"));
    form->OrButton->setChecked(true);
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    qz::test::grabToPng(&window, "find_multi_picked_values");
    QTest::mouseClick(form->SureButton, Qt::LeftButton);
  }));
  ASSERT_TRUE(dialog.Execute());
  responder().verifyAllUsed();
  // Two entries only: the date field went to the date dialog and never asked the caller.
  EXPECT_EQ(asked, QStringList({"ARCHIVE_TYPE_NAME::", "RETURN_STATE::"}));
  // The "@" is gone from the lending condition. The date is compared as a number, year * 10000 +
  // month * 100 + day, so 2000-08-08 gives 20000000 + 800 + 8 = 20000808.
  EXPECT_EQ(dialog.Conditions(),
            QStringList({" SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'",
                         " and  (RETURN_DATE IS NULL)",
                         " or (10000 * EXTRACT(YEAR FROM DATE_FIELD1) +100 * EXTRACT(Month FROM "
                         "DATE_FIELD1)) + EXTRACT(DAY FROM DATE_FIELD1) >=  20000808"}));
}

TEST_F(FindDialogTest, SelectSqlFillsTheValueListOfItsField) {
  TFindFormDialog dialog;
  dialog.SetFieldsData(archiveFields());
  QString askedFor;
  // Called when the field is chosen. It receives the column name, not the caption, and fills the
  // box itself, so the values can come from wherever the caller likes.
  dialog.SelectSQL = [&](const QString &value, TQZComboBox *box) {
    askedFor = value;
    box->addItems({"档案馆", "图书馆"});
  };
  TQZFindForm *form = dialog.Form();
  responder().onDialog(shownWindow([&](QDialog &) {
    chooseEntry(form->ComboBox1, "来源");
    EXPECT_TRUE(form->ComboBox3->isVisible());
    EXPECT_EQ(entries(form->ComboBox3), QStringList({"档案馆", "图书馆"}));
    // Index 1 is the second value the callback added, "图书馆".
    form->ComboBox3->setCurrentIndex(1);
    chooseEntry(form->ComboBox2, "等于");
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    QTest::keyClick(form->ComboBox1, Qt::Key_F3);
  }));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(askedFor, QString("TEXT_FIELD5"));
  EXPECT_EQ(dialog.Conditions(), QStringList({"TEXT_FIELD5 =  '图书馆'"}));

  // A new fields array empties the window.
  dialog.SetFieldsData(archiveFields());
  // The old conditions may name columns the new array does not have, so they are not carried over,
  // even though the same fields were passed again here.
  EXPECT_TRUE(dialog.Conditions().isEmpty());
  EXPECT_EQ(form->ListBox1->count(), 0);
}

// The single window has no list: OK turns the current edits into the one fragment, and only a
// successful OK replaces the previous one.
TEST_F(FindDialogTest, SingleWindowReturnsOneFragmentAndKeepsItThroughCancel) {
  TFindSimpleFormDialog dialog;
  dialog.Caption = "用户";
  dialog.AllDataSql = "SELECT  *  FROM  SYS_USER_TABLE ";
  // For kind "B" the last text holds the values to choose from, split at the semicolon: "有效;停用"
  // gives two entries.
  TFieldsDataArray fields = {findField("USE_ID", "用户编号", "C", "T"),
                             findField("STOP_RIGHT", "用户状态", "C", "B", "有效;停用"),
                             findField("EDIT_DATE", "修改日期", "D", "Y", "修改年月")};
  dialog.SetFieldsData(fields);
  TQZFindSimpleForm *form = dialog.Form();
  responder().onDialog(shownWindow([&](QDialog &window) {
    EXPECT_EQ(window.windowTitle(), QString("用户查找窗口"));
    EXPECT_EQ(form->font().family(), QString("宋体"));
    EXPECT_TRUE(form->font().bold());
    chooseEntry(form->ComboBox1, "用户状态");
    EXPECT_EQ(entries(form->ComboBox3), QStringList({"有效", "停用"}));
    chooseEntry(form->ComboBox2, "等于");
    form->ComboBox3->setCurrentIndex(1);
    qz::test::grabToPng(&window, "find_simple_value_list");
    QTest::keyClick(form->ComboBox3, Qt::Key_F3);
  }));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_FALSE(dialog.IsAllData());
  EXPECT_EQ(dialog.GetWhereText(), QString("STOP_RIGHT = '停用'"));

  // A cancelled second search keeps the first fragment; so does "全部数据".
  responder().onDialog(shownWindow([&](QDialog &) {
    chooseEntry(form->ComboBox1, "用户编号");
    chooseEntry(form->ComboBox2, "相似");
    QTest::keyClicks(form->TextEdit, "a'b");
    // F12 leaves before anything is built, so the new field, relation and text have no effect on
    // the stored fragment.
    QTest::keyClick(form->TextEdit, Qt::Key_F12);
  }));
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.GetWhereText(), QString("STOP_RIGHT = '停用'"));
  responder().onDialog(
      shownWindow([&](QDialog &) { QTest::mouseClick(form->AllDataButton, Qt::LeftButton); }));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_TRUE(dialog.IsAllData());
  // Unlike the window with the list, this one keeps its old fragment on all data. A caller
  // therefore has to ask IsAllData before using GetWhereText, or it would search for the previous
  // condition.
  EXPECT_EQ(dialog.GetWhereText(), QString("STOP_RIGHT = '停用'"));

  // A refusal keeps the window open; Enter moves on through the field row.
  dialog.Language = BIG5;
  responder().onDialog(shownWindow([&](QDialog &window) {
    EXPECT_EQ(form->font().family(), QString("新細明體"));
    EXPECT_EQ(form->font().pointSize(), 11);
    chooseEntry(form->ComboBox1, "修改年月");
    QTest::keyClick(form->ComboBox1, Qt::Key_Return);
    EXPECT_TRUE(form->ComboBox2->hasFocus());
    form->ComboBox2->setCurrentIndex(form->ComboBox2->findText("等于"));
    QTest::keyClick(form->ComboBox2, Qt::Key_Return);
    EXPECT_TRUE(form->YearEdit->hasFocus());
    QTest::keyClicks(form->YearEdit, "2024");
    // Right moves on to the month once the cursor stands behind the last digit of the year.
    QTest::keyClick(form->YearEdit, Qt::Key_Right);
    EXPECT_TRUE(form->MonthEdit->hasFocus());
    QTest::keyClicks(form->MonthEdit, "3");
    responder().answer("错误的月份,正确的月份如8月是:“08”", qz::mrOk);
    QTest::keyClick(form->MonthEdit, Qt::Key_F3);
    // The refusal does not end Execute, so the same showing goes on with the corrected month.
    EXPECT_TRUE(window.isVisible());
    QTest::keyClicks(form->MonthEdit, "0");
    // Replaces whatever the keys left in the edit, so the month is exactly the two digits the
    // check wants.
    form->MonthEdit->setText("03");
    qz::test::grabToPng(&window, "find_simple_year_month_big5");
    QTest::keyClick(form->MonthEdit, Qt::Key_F3);
  }));
  ASSERT_TRUE(dialog.Execute());
  responder().verifyAllUsed();
  // Year * 100 + month: 2024 * 100 + 3 = 202403.
  EXPECT_EQ(
      dialog.GetWhereText(),
      QString("100 *  Extract(YEAR FROM EDIT_DATE) +  EXTRACT(MONTH FROM EDIT_DATE) = 202403"));
}

// The name travels in two steps: ApplyFormImeName sets it on the dialogs found under the window,
// and each dialog hands it to its edits when it is shown.
TEST_F(FindDialogTest, AFormsInputMethodPassReachesItsSearchDialogs) {
  QWidget window;
  // Both dialogs are children of the window, which is how the pass finds them and also what
  // deletes them at the end.
  auto *multi = new TFindFormDialog(&window);
  auto *single = new TFindSimpleFormDialog(&window);
  ApplyFormImeName(&window, "拼音");
  EXPECT_EQ(multi->ImeName, QString("拼音"));
  EXPECT_EQ(single->ImeName, QString("拼音"));

  // Each showing gives the name to the window's edits.
  responder().onDialog([&](QDialog &) {
    EXPECT_EQ(multi->Form()->TextEdit->ImeName(), QString("拼音"));
    EXPECT_EQ(multi->Form()->ComboBox1->ImeName(), QString("拼音"));
    EXPECT_EQ(multi->Form()->DateEdit->ImeName(), QString("拼音"));
    return int(qz::mrCancel);
  });
  EXPECT_FALSE(multi->Execute());
  // The edits get the name the dialog has at the moment of showing, so clearing it here leaves
  // them blank although the pass had set it.
  single->ImeName.clear();
  responder().onDialog([&](QDialog &) {
    EXPECT_EQ(single->Form()->ComboBox3->ImeName(), QString());
    return int(qz::mrCancel);
  });
  EXPECT_FALSE(single->Execute());
  responder().verifyAllUsed();
}

}  // namespace

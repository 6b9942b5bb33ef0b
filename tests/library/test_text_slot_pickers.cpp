// The search dialogs' pick lists of the text slots: every member reads its own table and
// column, lists what contains the typed text in order, returns the chosen value with the id
// "0", prompts when nothing matches, and refuses any table that is no pick list.
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include "library/FindFormDialogUnit.h"
#include "library/PickListTables.h"
#include "library/QZFindFormUnit.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZSettingFun.h"
#include "library/SelectFormUnit.h"
#include "platform/db/DataSet.h"
#include "platform/db/Schema.h"
#include "tests/library/FindTestSupport.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

// Runs the pick lists end to end, tying each picker function to the column and table it must read.
// A test first queues a handler or an answer with responder(), then calls the picker. The handler
// runs while the list window is open, inspects its query and grid, and its return value decides
// whether the chosen row is written to the caller's value and id texts. Because handlers are
// consumed by later calls, verifyAllUsed() at the end catches a window or prompt that never came.
// The closing test compares the pick list catalogue with the database schema.
struct Member {
  TTextSlotPicker pick;
  const char *column;
  const char *table;
};

// In the program's order.
const Member kMembers[] = {
    {PickDetailTextField1Value, "DETAIL_TEXT_FIELD1", "QZ_DETAIL_TEXT_FIELD1_TABLE"},
    {PickDetailTextField2Value, "DETAIL_TEXT_FIELD2", "QZ_DETAIL_TEXT_FIELD2_TABLE"},
    {PickDetailTextField3Value, "DETAIL_TEXT_FIELD3", "QZ_DETAIL_TEXT_FIELD3_TABLE"},
    {PickDetailTextField4Value, "DETAIL_TEXT_FIELD4", "QZ_DETAIL_TEXT_FIELD4_TABLE"},
    {PickDetailTextField5Value, "DETAIL_TEXT_FIELD5", "QZ_DETAIL_TEXT_FIELD5_TABLE"},
    {PickDetailTextField6Value, "DETAIL_TEXT_FIELD6", "QZ_DETAIL_TEXT_FIELD6_TABLE"},
    {PickDetailTextField7Value, "DETAIL_TEXT_FIELD7", "QZ_DETAIL_TEXT_FIELD7_TABLE"},
    {PickDetailTextField8Value, "DETAIL_TEXT_FIELD8", "QZ_DETAIL_TEXT_FIELD8_TABLE"},
    {PickDetailTextField12Value, "DETAIL_TEXT_FIELD12", "QZ_DETAIL_TEXT_FIELD12_TABLE"},
    {PickDetailTextField11Value, "DETAIL_TEXT_FIELD11", "QZ_DETAIL_TEXT_FIELD11_TABLE"},
    {PickDetailTextField10Value, "DETAIL_TEXT_FIELD10", "QZ_DETAIL_TEXT_FIELD10_TABLE"},
    {PickDetailTextField9Value, "DETAIL_TEXT_FIELD9", "QZ_DETAIL_TEXT_FIELD9_TABLE"},
    {PickTextField1Value, "TEXT_FIELD1", "QZ_TEXT_FIELD1_TABLE"},
    {PickTextField2Value, "TEXT_FIELD2", "QZ_TEXT_FIELD2_TABLE"},
    {PickTextField3Value, "TEXT_FIELD3", "QZ_TEXT_FIELD3_TABLE"},
    {PickTextField4Value, "TEXT_FIELD4", "QZ_TEXT_FIELD4_TABLE"},
    {PickTextField5Value, "TEXT_FIELD5", "QZ_TEXT_FIELD5_TABLE"},
    {PickTextField6Value, "TEXT_FIELD6", "QZ_TEXT_FIELD6_TABLE"},
    {PickTextField7Value, "TEXT_FIELD7", "QZ_TEXT_FIELD7_TABLE"},
    {PickTextField8Value, "TEXT_FIELD8", "QZ_TEXT_FIELD8_TABLE"},
    {PickTextField9Value, "TEXT_FIELD9", "QZ_TEXT_FIELD9_TABLE"},
    {PickTextField10Value, "TEXT_FIELD10", "QZ_TEXT_FIELD10_TABLE"},
    {PickTextField11Value, "TEXT_FIELD11", "QZ_TEXT_FIELD11_TABLE"},
    {PickTextField12Value, "TEXT_FIELD12", "QZ_TEXT_FIELD12_TABLE"},
};

class PickerTest : public ProgramDbTest {
 protected:
  // Table and column names cannot be bound as parameters, so they are joined into the text; the
  // value is bound as :V and may contain quotes.
  void add(const QString &table, const QString &column, const QString &value) {
    db().Execute("INSERT INTO " + table + " (" + column + ") VALUES (:V)", {{"V", value}});
  }
  void addSlot1(const QStringList &values) {
    for (const QString &v : values) add("QZ_TEXT_FIELD1_TABLE", "TEXT_FIELD1", v);
  }
  // Every value the shown list holds, in its order.
  static QStringList listed(TSelectForm &form) {
    QStringList out;
    TQuery *q = form.Query_Select;
    // The query's current row is what a pick returns, so the walk below must put the query back
    // where it was; otherwise listing the rows would change the choice.
    const int at = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) out << q->Fields(0)->AsString();
    q->SetRecNo(at);
    return out;
  }
  // The window still open after a pick: none is left.
  static int openSelectWindows() {
    int n = 0;
    // topLevelWidgets() also holds hidden windows, so a list that was closed but never freed is
    // counted too.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TSelectForm *>(w)) ++n;
    return n;
  }
};

TEST_F(PickerTest, EveryMemberListsItsOwnTableAndReturnsTheChosenValue) {
  // All tables are filled before the first pick. A picker reading a neighbour's table would then
  // show that slot's value and not merely an empty list.
  for (const Member &m : kMembers) add(m.table, m.column, QString("值") + m.column);
  for (const Member &m : kMembers) {
    SCOPED_TRACE(m.column);
    responder().onDialog([&](QDialog &d) {
      auto &form = static_cast<TSelectForm &>(d);
      // Nothing was typed, so the pattern between the two percent signs is empty and LIKE '%%'
      // matches every stored text.
      EXPECT_EQ(
          form.Query_Select->SQLText(),
          QString("SELECT %1 FROM %2 WHERE  %1  LIKE '%%' ORDER BY %1").arg(m.column, m.table));
      EXPECT_EQ(listed(form), QStringList{QString("值") + m.column});
      // The click sets the dialog's result, which the handler passes on, so the real button takes
      // part in the test.
      form.Button_OK->click();
      return d.result();
    });
    QString value, id;
    m.pick(value, id, "标题");
    EXPECT_EQ(value, QString("值") + m.column);
    EXPECT_EQ(id, QString("0"));
    // The lookup by column name must lead to the very same function, since the search dialogs find
    // their picker that way.
    EXPECT_EQ(TextSlotPickerOf(m.column), m.pick);
  }
  responder().verifyAllUsed();
}

TEST_F(PickerTest, AnEmptyTextListsEveryValueInOrderUnderTheCaption) {
  // Chinese values in the GBK order of the stored tables (李 < 王 < 张), ASCII first.
  addSlot1({"张三", "abc", "王五", "李四"});
  // A shared colour setting that the list's grid takes over; the handler compares against it.
  EditColor = 0x00C0FFFF;
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TSelectForm &>(d);
    d.show();
    // The keys sent below need a window that is really on screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QString("数据选择窗口"));
    EXPECT_EQ(listed(form), (QStringList{"abc", "李四", "王五", "张三"}));
    EXPECT_EQ(form.DBGrid->Color(), TColor(0x00C0FFFF));
    EXPECT_EQ(form.DBGrid->model()->headerData(0, Qt::Horizontal).toString(), QString("保管单位"));
    EXPECT_EQ(form.Query_Select->DatabaseName, QString("QZVeltrumDataBase"));
    // From abc at the top, two steps down pass 李四 and reach 王五, the value expected after Return.
    QTest::keyClick(form.DBGrid, Qt::Key_Down);
    QTest::keyClick(form.DBGrid, Qt::Key_Down);
    qz::test::grabToPng(&d, "text_slot_picker");
    QTest::keyClick(form.DBGrid, Qt::Key_Return);
    return d.result();
  });
  QString value, id;
  PickTextField1Value(value, id, "保管单位");
  EXPECT_EQ(value, QString("王五"));
  EXPECT_EQ(id, QString("0"));
  EXPECT_EQ(openSelectWindows(), 0);
}

TEST_F(PickerTest, NothingFoundPromptsWithTheCaptionAndCancelChangesNothing) {
  addSlot1({"张三", "李四"});
  // No match: the prompt, no window, both texts as they were.
  responder().answer("不能找到符合查找条件的保管单位", qz::mrOk);
  QString value = "赵", id;
  PickTextField1Value(value, id, "保管单位");
  EXPECT_EQ(value, QString("赵"));
  EXPECT_TRUE(id.isEmpty());

  // Cancelled by the button, by F12 or by the title bar: the id stays empty, so the dialog
  // keeps what was typed.
  for (const Qt::Key key : {Qt::Key_F12, Qt::Key_Escape}) {
    responder().onDialog([&](QDialog &d) {
      auto &form = static_cast<TSelectForm &>(d);
      d.show();
      // The search is for contained text: of the two stored names only 张三 has 张 in it.
      EXPECT_EQ(listed(form), QStringList{"张三"});
      QTest::keyClick(form.DBGrid, key);
      return d.result();
    });
    // Set again in each round, so that the check after the call compares with a known typed text.
    value = "张";
    PickTextField1Value(value, id, "保管单位");
    // An empty id is the sign of a cancelled pick; a completed one gives "0", as the tests above
    // show.
    EXPECT_EQ(value, QString("张"));
    EXPECT_TRUE(id.isEmpty());
  }
  EXPECT_EQ(openSelectWindows(), 0);
  responder().verifyAllUsed();
}

TEST_F(PickerTest, TypedQuotesAreFoundLiterallyAndWildcardsActAsInTheList) {
  addSlot1({"O'Brien", "O''Brien", "x' OR '1'='1", "50%", "500", "A_B", "AxB"});
  struct Case {
    const char *typed;
    QStringList found;
  };
  // Quotes stay inside the literal; % and _ typed by the user match as LIKE wildcards, so
  // they find more than the literal text, never less.
  const Case cases[] = {
      {"O'B", {"O'Brien"}},
      {"O''B", {"O''Brien"}},
      {"' OR '1'='1", {"x' OR '1'='1"}},
      {"'; DROP TABLE QZ_TEXT_FIELD1_TABLE; --", {}},
      {"50%", {"50%", "500"}},
      {"A_B", {"A_B", "AxB"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    // An empty result brings the prompt and no window, so the two outcomes need different
    // preparation; a handler left waiting would fail verifyAllUsed().
    if (c.found.isEmpty()) {
      responder().answer(QString("不能找到符合查找条件的单位"), qz::mrOk);
    } else {
      responder().onDialog([&](QDialog &d) {
        auto &form = static_cast<TSelectForm &>(d);
        QStringList got = listed(form);
        // Both lists are sorted because only the set of matches matters here, not the collation of
        // punctuation.
        got.sort();
        QStringList want = c.found;
        want.sort();
        EXPECT_EQ(got, want);
        // Cancelling keeps the typed text in value, which the check after the call relies on.
        return int(qz::mrCancel);
      });
    }
    QString value = c.typed, id;
    PickTextField1Value(value, id, "单位");
    EXPECT_EQ(value, QString(c.typed));
  }
  // All seven rows are still there, so the DROP TABLE text was only searched for.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_TEXT_FIELD1_TABLE").toInt(), 7);
  responder().verifyAllUsed();
}

TEST_F(PickerTest, ATableThatIsNoPickListIsRefusedBeforeAnySql) {
  addSlot1({"张三"});
  struct Case {
    const char *column;
    const char *table;
  };
  // The table must be in the catalogue under its exact name, and the column must be that table's
  // own. SQL appended to either name therefore matches no entry.
  const Case refused[] = {
      {"ARCHIVE_NAME", "QZ_ARCHIVE_MASTER_TABLE"},
      {"USE_PASSWORD", "SYS_USER_TABLE"},
      {"TEXT_FIELD2", "QZ_TEXT_FIELD1_TABLE"},  // another slot's column
      {"TEXT_FIELD1", "QZ_TEXT_FIELD1_TABLE WHERE 1=1 --"},
      {"TEXT_FIELD1", "QZ_TEXT_FIELD1_TABLE; DELETE FROM QZ_TEXT_FIELD1_TABLE"},
      {"TEXT_FIELD1 FROM SYS_USER_TABLE --", "QZ_TEXT_FIELD1_TABLE"},
      {"TEXT_FIELD1", ""},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.table);
    QString value = "张", id;
    try {
      PickTextSlotValue(c.column, c.table, value, id, "单位");
      // Reached only if the call returns. It records the failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "not refused";
    } catch (const EDatabaseError &e) {
      EXPECT_TRUE(e.Message.startsWith("不是选择列表数据表")) << e.Message.toStdString();
    }
    EXPECT_EQ(value, QString("张"));
    EXPECT_TRUE(id.isEmpty());
  }
  EXPECT_EQ(openSelectWindows(), 0);
  // The single row survived, including the case with a DELETE appended to the table name.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_TEXT_FIELD1_TABLE").toInt(), 1);

  // The names as the callers pass them, with their surrounding blanks, are taken.
  responder().onDialog([&](QDialog &d) {
    EXPECT_EQ(listed(static_cast<TSelectForm &>(d)), QStringList{"张三"});
    return int(qz::mrOk);
  });
  QString value, id;
  // Blanks around the names are ignored when the catalogue is searched; anything else that differs
  // is refused, as above.
  PickTextSlotValue(" TEXT_FIELD1", "QZ_TEXT_FIELD1_TABLE ", value, id, "单位");
  EXPECT_EQ(value, QString("张三"));
  responder().verifyAllUsed();
}

TEST_F(PickerTest, AFailureToOpenTheListPassesToTheCallerWithTheWindowFreed) {
  // The table is still in the catalogue, so the name check passes and the failure comes only when
  // the list's query is opened.
  db().Execute("DROP TABLE QZ_TEXT_FIELD3_TABLE");
  QString value = "张", id;
  EXPECT_THROW(PickTextField3Value(value, id, "单位"), EDatabaseError);
  EXPECT_EQ(value, QString("张"));
  EXPECT_TRUE(id.isEmpty());
  // The exception leaves the picker by a different path than a normal return, and the window must
  // be freed on that path too.
  EXPECT_EQ(openSelectWindows(), 0);
}

TEST_F(PickerTest, TheSearchDialogTakesThePickedValueAndKeepsTheTypedOneWhenCancelled) {
  // 公开 lacks the typed 密, so it must be absent from the list that opens.
  addSlot1({"秘密", "绝密", "公开"});
  MasterFieldCaptions[MasterCaptionIndex("TEXT_FIELD1")] = "保密等级";
  TFindFormDialog dialog;
  dialog.SetFieldsData({qz::test::findField("TEXT_FIELD1", "保密等级", "C", "DT")});
  // As the list windows serve the dialog: the slot's picker, titled by the slot's caption.
  dialog.PopupWindow = [](QString &value, QString &id, const QString &fieldName) {
    // The lookup gives null for a name that is no text slot; then nothing opens and both texts
    // stay as they are.
    if (TTextSlotPicker pick = TextSlotPickerOf(fieldName))
      pick(value, id, MasterFieldCaptions[MasterCaptionIndex(fieldName)]);
  };
  TQZFindForm *form = dialog.Form();
  // The outer handler runs inside dialog.Execute(), and the inner ones are queued from within it,
  // each just before the click that needs it.
  responder().onDialog(qz::test::shownWindow([&](QDialog &) {
    qz::test::chooseEntry(form->ComboBox1, "保密等级");
    qz::test::chooseEntry(form->ComboBox2, "等于");
    // Cancelled: what was typed stays.
    form->DateEdit->setText("密");
    // Queued before the click, because the click opens the list as a nested dialog that needs its
    // handler already waiting.
    responder().onDialog([&](QDialog &d) {
      auto &list = static_cast<TSelectForm &>(d);
      EXPECT_EQ(listed(list), (QStringList{"绝密", "秘密"}));
      EXPECT_EQ(list.DBGrid->model()->headerData(0, Qt::Horizontal).toString(),
                QString("保密等级"));
      return int(qz::mrCancel);
    });
    QTest::mouseClick(form->DateEdit->Button(), Qt::LeftButton);
    EXPECT_EQ(form->DateEdit->text(), QString("密"));
    // Picked: the value edit takes the chosen value.
    responder().onDialog([&](QDialog &d) {
      auto &list = static_cast<TSelectForm &>(d);
      // Moving the query is enough to choose: on mrOk the picker takes the current row, here 秘密,
      // the last in order.
      list.Query_Select->Last();
      return int(qz::mrOk);
    });
    QTest::mouseClick(form->DateEdit->Button(), Qt::LeftButton);
    EXPECT_EQ(form->DateEdit->text(), QString("秘密"));
    // These two clicks turn the picked value into a condition and finish the dialog; the checks
    // after Execute read the result.
    QTest::mouseClick(form->DownButton, Qt::LeftButton);
    QTest::mouseClick(form->SureButton, Qt::LeftButton);
  }));
  ASSERT_TRUE(dialog.Execute());
  responder().verifyAllUsed();
  EXPECT_EQ(dialog.GetConditionText(), QString(" 保密等级 等于 秘密"));
  ASSERT_EQ(dialog.Conditions().size(), 1);
  EXPECT_TRUE(dialog.Conditions()[0].contains("TEXT_FIELD1"))
      << dialog.Conditions()[0].toStdString();
  // The condition carries the picked value as a quoted literal, not the 密 that was typed.
  EXPECT_TRUE(dialog.Conditions()[0].contains("'秘密'")) << dialog.Conditions()[0].toStdString();
}

TEST(PickListTables, TheCatalogueIsTheSchemasPickListTables) {
  const auto &tables = qz::picklist::pickListTables();
  // The 24 text slots and the lend name table.
  ASSERT_EQ(tables.size(), 25);
  // Taken by reference because the lookup below is compared by address: it must return the
  // catalogue's own entry, not a copy.
  for (const auto &t : tables) {
    SCOPED_TRACE(t.table.toStdString());
    const qz::db::TableDef *def = qz::db::findTable(t.table);
    ASSERT_NE(def, nullptr);
    // The value column is itself the primary key, so a pick list cannot hold the same value twice.
    EXPECT_EQ(def->primaryKey, QStringList{t.column});
    ASSERT_NE(def->column(t.column), nullptr);
    EXPECT_EQ(def->column(t.column)->width, t.width);
    EXPECT_EQ(def->columns.size(), 5);
    EXPECT_EQ(qz::picklist::findPickListTable(" " + t.table + " "), &t);
  }
  EXPECT_EQ(qz::picklist::findPickListTable("QZ_LEND_NAME_TABLE ")->column, QString("LEND_NAME"));
  EXPECT_EQ(qz::picklist::findPickListTable("QZ_ARCHIVE_MASTER_TABLE"), nullptr);
  EXPECT_EQ(qz::picklist::findPickListTable("QZ_TEXT_FIELD13_TABLE"), nullptr);
  // Slots run from 1 to 12 and are written without a leading zero. LEND_NAME has a pick list but
  // is no text slot, so this lookup does not know it.
  for (const char *column :
       {"TEXT_FIELD0", "TEXT_FIELD13", "TEXT_FIELD01", "ARCHIVE_NAME", "LEND_NAME", ""})
    EXPECT_EQ(TextSlotPickerOf(column), nullptr) << column;
}

}  // namespace

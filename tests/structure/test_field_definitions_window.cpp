// The field definitions window of both levels: the mock-up loaded from the definitions, the
// position buttons with their row editor, the administrators-only opening; and the item
// window's title button.
#include <gtest/gtest.h>

#include <QLabel>

#include "structure/SetTitleNameFormUnit.h"
#include "tests/structure/FieldDefinitionsTest.h"

namespace {

using qz::test::grabToPng;
using qz::test::Level;
namespace fs = qz::fieldslots;

// What looking at the window tells.
class WindowChecks {
 protected:
  // The boxes that stand in the grid area.
  static QStringList boxesInView(TFieldDefinitionsForm &form) {
    QStringList names;
    for (const fs::SlotBox &box : fs::allBoxes())
      if (form.Box(box)->geometry().top() < fs::LayoutHeight) names << fs::boxName(box);
    return names;
  }
  // The box drawn on top at the middle of a position's cell.
  static QWidget *topBoxAt(TFieldDefinitionsForm &form, int position) {
    QWidget *w = form.Panel3->childAt(fs::boxGeometry(position).center() - QPoint(40, 0));
    while (w && w->parentWidget() != form.Panel3) w = w->parentWidget();
    return w;
  }
  static QStringList captions(TFieldDefinitionsForm &form) {
    QStringList out;
    for (int p = 1; p <= 21; ++p) out << form.SpeedButton(p)->text();
    return out;
  }
  static QStringList undefinedCaptions() {
    QStringList out;
    for (int p = 1; p <= 21; ++p) out << "未定义";
    return out;
  }
};

class DefinitionsWindow : public qz::test::LevelTest, public WindowChecks {};
QZ_BOTH_LEVELS(DefinitionsWindow);

TEST_P(DefinitionsWindow, AnEmptyTableShowsTheFixedCaptionsAndOnlyTheFixedBoxes) {
  TFieldDefinitionsForm &form = openWindow();
  EXPECT_EQ(form.windowTitle(), QString("字段设置窗口"));
  EXPECT_EQ(form.objectName(),
            QString(archives() ? "SetArchiveFieldForm" : "SetArchiveDetailFieldForm"));
  EXPECT_EQ(form.size(), QSize(809, 210));
  EXPECT_FALSE(form.DefinitionsExist);
  QStringList expected = undefinedCaptions();
  expected[0] = "档案编号";
  expected[1] = "档案名称";
  expected[4] = "档案日期";
  expected[5] = "存放位置";
  expected[6] = "保密等级";
  expected[20] = "备注";
  EXPECT_EQ(captions(form), expected);
  EXPECT_EQ(boxesInView(form),
            QStringList({"QZDBEdit_ARCHIVE_ID", "QZDBEdit_ARCHIVE_NAME", "QZDBEdit_TEXT_NOTE"}));
  EXPECT_EQ(form.QZDBEdit_ARCHIVE_ID->geometry(), QRect(63, 10, 134, 20));
  EXPECT_EQ(form.QZDBEdit_TEXT_NOTE->geometry(), QRect(63, 109, 740, 20));
  EXPECT_EQ(form.Label10->text(), QString("备注字段、字符字段11 和字符字段12 "
                                          "可以输入160英文字符,其他字符字段可以输入50个英文字符"));
  EXPECT_EQ(form.Label10->pos(), QPoint(147, 8));
  EXPECT_EQ(form.Label10->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_LE(form.Label10->geometry().right(), form.width());
  // The archive window has "关闭" alone; the item window the title button beside it.
  auto *title = form.findChild<QWidget *>("BitBtn1");
  if (archives()) {
    EXPECT_EQ(title, nullptr);
    EXPECT_EQ(form.Button_Close->geometry(), QRect(367, 31, 75, 25));
  } else {
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->geometry(), QRect(329, 29, 75, 25));
    EXPECT_EQ(form.Button_Close->geometry(), QRect(404, 29, 75, 25));
  }
  EXPECT_EQ(form.Button_Close->text(), QString("关闭"));
  grabToPng(&form, archives() ? "archive_fields_empty" : "detail_fields_empty");

  // Nothing loaded: the editor opens on the presets without reading the table, and a
  // cancelled editor still tells the caller to rebuild.
  run("ALTER TABLE " + table() + " RENAME TO SPARE_TABLE");
  clickPosition(form, 21, [&](Editor &e) {
    EXPECT_EQ(e.FieldName, col("TEXT_NOTE"));
    EXPECT_EQ(e.QZEdit1->Text(), QString("档案备注"));
    e.Button_Close->click();
  });
  EXPECT_TRUE(form.DefinitionsChanged);
  clickPosition(form, 7, [](Editor &e) {
    EXPECT_TRUE(e.FieldName.isEmpty());
    EXPECT_TRUE(e.QZEdit1->Text().isEmpty());
    e.Button_Close->click();
  });
  run("ALTER TABLE SPARE_TABLE RENAME TO " + table());
  EXPECT_EQ(captions(form), expected);
}

TEST_P(DefinitionsWindow, DefinitionsPlaceTheirBoxesInTheirCells) {
  addSeedRows();
  add("TEXT_FIELD3", "存放位置", "String", "DT", 6);
  add("TEXT_FIELD4", "保密等级", "String", "T", 7);
  add("DATE_FIELD1", "形成日期", "Date", "D", 5);
  add("NUMBER_FIELD2", "页数", "Float", "T", 20);
  add("NUMBER_FIELD3", "份数", "Float", "T", 3);
  add("TEXT_FIELD6", "卷号", "String", "T", 17);
  // A date read as typed is placed nowhere; a text slot at position 0 moves nothing.
  add("DATE_FIELD2", "错配", "Date", "T", 8);
  add("TEXT_FIELD5", "无处", "String", "T", 0);
  // The note's row names position 9: the note box still goes to the note row.
  run("UPDATE " + table() + " SET FIELD_ORDER = 9 WHERE FIELD_NAME = '" + col("TEXT_NOTE") + "'");
  TFieldDefinitionsForm &form = openWindow();
  EXPECT_TRUE(form.DefinitionsExist);

  const QStringList shown = captions(form);
  EXPECT_EQ(shown.mid(0, 8), QStringList({"资料编号", "资料名称", "份数", "未定义", "形成日期",
                                          "存放位置", "保密等级", "未定义"}));
  EXPECT_EQ(shown[16], QString("卷号"));
  EXPECT_EQ(shown[19], QString("页数"));
  EXPECT_EQ(shown[20], QString("备注"));
  EXPECT_EQ(shown[8], QString("未定义"));

  EXPECT_EQ(form.QZDBComboEdit_TEXT_FIELD[2]->geometry(), QRect(264, 30, 135, 20));
  EXPECT_GE(form.QZDBEdit_TEXT_FIELD[2]->y(), fs::LayoutHeight);
  EXPECT_EQ(form.QZDBEdit_TEXT_FIELD[3]->geometry(), QRect(466, 30, 135, 20));
  EXPECT_GE(form.QZDBComboEdit_TEXT_FIELD[3]->y(), fs::LayoutHeight);
  EXPECT_EQ(form.QZDBComboEdit_DATE_FIELD[0]->geometry(), QRect(63, 30, 135, 20));
  // Positions 3, 17 and 20.
  EXPECT_EQ(form.QZDBEdit_NUMBER_FIELD[2]->geometry(), QRect(466, 10, 135, 20));
  EXPECT_EQ(form.QZDBEdit_TEXT_FIELD[5]->geometry(), QRect(63, 90, 135, 20));
  EXPECT_EQ(form.QZDBEdit_NUMBER_FIELD[1]->geometry(), QRect(668, 90, 135, 20));
  EXPECT_EQ(form.QZDBEdit_TEXT_NOTE->geometry(), QRect(63, 109, 740, 20));
  EXPECT_EQ(form.QZDBEdit_ARCHIVE_NAME->geometry(), QRect(264, 10, 135, 20));
  EXPECT_EQ(boxesInView(form).size(), 3 + 6);

  // Tab order follows the positions, the note last, then the bottom strip.
  QWidget *firstBottom =
      archives() ? static_cast<QWidget *>(form.Button_Close) : form.findChild<QWidget *>("BitBtn1");
  QWidget *w = form.QZDBEdit_ARCHIVE_ID;
  QStringList chain;
  do {
    if (w->focusPolicy() != Qt::NoFocus && w->parentWidget() == form.Panel3)
      chain << w->objectName();
    w = w->nextInFocusChain();
  } while (w != form.QZDBEdit_ARCHIVE_ID && w != firstBottom);
  EXPECT_EQ(w, firstBottom);
  EXPECT_EQ(
      chain,
      QStringList({"QZDBEdit_ARCHIVE_ID", "QZDBEdit_ARCHIVE_NAME", "QZDBEdit_NUMBER_FIELD3",
                   "QZDBComboEdit_DATE_FIELD1", "QZDBComboEdit_TEXT_FIELD3", "QZDBEdit_TEXT_FIELD4",
                   "QZDBEdit_TEXT_FIELD6", "QZDBEdit_NUMBER_FIELD2", "QZDBEdit_TEXT_NOTE"}));
  EXPECT_EQ(form.QZDBEdit_TEXT_NOTE->property("TabOrder").toInt(), 22);
  // The boxes show nothing and take no input.
  EXPECT_TRUE(form.QZDBEdit_TEXT_FIELD[3]->ReadOnly());
  EXPECT_TRUE(form.QZDBEdit_TEXT_FIELD[3]->text().isEmpty());
  EXPECT_FALSE(form.QZDBComboEdit_TEXT_FIELD[2]->ButtonEnabled());
  // The window reads the caller's query and only moves its cursor.
  EXPECT_TRUE(form.DefinitionsQuery->Active());
  grabToPng(&form, archives() ? "archive_fields_loaded" : "detail_fields_loaded");
}

// One row at a time on a fresh window: what it places and which captions it sets.
TEST_P(DefinitionsWindow, EachRowPlacesAsItsColumnInputKindAndPositionSay) {
  struct Row {
    const char *stem, *type, *find;
    int order;
    // The box in front at the row's cell (none when the cell stays empty), the buttons that
    // carry the caption.
    const char *boxAtCell;
    QList<int> captioned;
  };
  const Row rows[] = {
      {"TEXT_FIELD5", "String", "DT", 9, "QZDBComboEdit_TEXT_FIELD5", {9}},
      {"TEXT_FIELD5", "String", "T", 9, "QZDBEdit_TEXT_FIELD5", {9}},
      // The name at 7: its caption on buttons 2 and 7, its edit at 7, none beside button 2.
      {"ARCHIVE_NAME", "String", "T", 7, "QZDBEdit_ARCHIVE_NAME", {2, 7}},
      // The id at 6: only button 1 takes its caption, its edit stays at 1.
      {"ARCHIVE_ID", "String", "T", 6, nullptr, {1}},
      // The note at 0 or 5: on the note row; with another input kind the caption alone.
      {"TEXT_NOTE", "String", "T", 0, nullptr, {21}},
      {"TEXT_NOTE", "String", "T", 5, nullptr, {21}},
      {"TEXT_NOTE", "String", "DT", 5, nullptr, {21}},
      // A date at 2 or 21 places nothing and captions nothing.
      {"DATE_FIELD3", "Date", "D", 2, nullptr, {}},
      {"DATE_FIELD3", "Date", "D", 21, nullptr, {}},
      {"DATE_FIELD3", "Date", "D", 14, "QZDBComboEdit_DATE_FIELD3", {14}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(r.stem, r.find).arg(r.order).toStdString());
    run("DELETE FROM " + table());
    // A row besides, so that the table is not empty.
    add("TEXT_FIELD12", "其他", "String", "T", 0);
    add(r.stem, "标题", r.type, r.find, r.order);
    TFieldDefinitionsForm &form = openWindow();
    QStringList expected = undefinedCaptions();
    for (int p : r.captioned) expected[p - 1] = "标题";
    EXPECT_EQ(captions(form), expected);
    if (r.order >= 3 && r.order <= 20) {
      QWidget *top = topBoxAt(form, r.order);
      EXPECT_EQ(top ? top->objectName() : QString(), QString(r.boxAtCell ? r.boxAtCell : ""));
    }
    EXPECT_EQ(form.QZDBEdit_ARCHIVE_ID->geometry(), QRect(63, 10, 134, 20));
    EXPECT_EQ(form.QZDBEdit_TEXT_NOTE->geometry(), QRect(63, 109, 740, 20));
    if (QString(r.stem) == "ARCHIVE_NAME") {
      EXPECT_EQ(topBoxAt(form, 2), nullptr);
    } else {
      EXPECT_EQ(form.QZDBEdit_ARCHIVE_NAME->geometry(), QRect(264, 10, 135, 20));
    }
    if (QString(r.stem) == "TEXT_NOTE" && QString(r.find) == "T") {
      EXPECT_EQ(form.QZDBEdit_TEXT_NOTE->property("TabOrder").toInt(), 22);
    }
    if (QString(r.stem) == "DATE_FIELD3" && r.order != 14) {
      EXPECT_GE(form.QZDBComboEdit_DATE_FIELD[2]->y(), fs::LayoutHeight);
    }
  }
}

TEST_P(DefinitionsWindow, TwoRowsAtOnePositionLeaveTheLaterInFront) {
  addSeedRows();
  add("TEXT_FIELD3", "先读", "String", "T", 10);
  add("NUMBER_FIELD1", "后读", "Float", "T", 10);
  // The query reads the rows of one position in the order this statement gives.
  form_ = makeWindow();
  form_->DoCreate();
  query_ = std::make_unique<TQuery>();
  query_->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  query_->SetSQLText("SELECT * FROM " + table() + " ORDER BY FIELD_ORDER, FIELD_NAME DESC");
  query_->Open();
  form_->DefinitionsQuery = query_.get();
  form_->show();
  EXPECT_EQ(form_->SpeedButton(10)->text(), QString("后读"));
  EXPECT_EQ(topBoxAt(*form_, 10), form_->QZDBEdit_NUMBER_FIELD[0]);
  EXPECT_EQ(form_->QZDBEdit_TEXT_FIELD[2]->geometry(), fs::boxGeometry(10));
}

TEST_P(DefinitionsWindow, APositionTakesTheSlotItsEditorSaved) {
  addSeedRows();
  add("TEXT_FIELD2", "存放位置", "String", "DT", 7, "是", 1);
  TFieldDefinitionsForm &form = openWindow();

  // The editor opens on the row of the position, with its sort flag and repeat check.
  const int answer = clickPosition(form, 7, [&](Editor &e) {
    EXPECT_EQ(e.FieldOrder, QString("7"));
    EXPECT_EQ(e.QZEdit1->Text(), QString("存放位置"));
    EXPECT_EQ(e.QZComboBox1->Text(), QString("2字符字段"));
    EXPECT_EQ(e.QZComboBox2->Text(), QString("选择输入"));
    EXPECT_TRUE(e.CheckBox1->isChecked());
    EXPECT_TRUE(e.CheckBox2->isVisible());
    EXPECT_TRUE(e.CheckBox2->isChecked());
    grabToPng(&e, archives() ? "archive_field_editor" : "detail_field_editor");
    typeCaption(e, "卷宗号");
    choose(e.QZComboBox1, "5字符字段");
    choose(e.QZComboBox2, "直接输入");
    e.Button_ok->click();
  });
  EXPECT_EQ(answer, int(qz::mrOk));
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("卷宗号"));
  EXPECT_EQ(form.QZDBEdit_TEXT_FIELD[4]->geometry(), QRect(466, 30, 135, 20));
  EXPECT_EQ(topBoxAt(form, 7), form.QZDBEdit_TEXT_FIELD[4]);
  // The box of the replaced slot stays underneath until the window is opened again.
  EXPECT_EQ(form.QZDBComboEdit_TEXT_FIELD[1]->geometry(), QRect(466, 30, 135, 20));
  EXPECT_EQ(namesAt(7), QStringList({"TEXT_FIELD5"}));

  // The same slot switched to list input: the drop-down box covers the plain one, which leaves.
  clickPosition(form, 7, [&](Editor &e) {
    EXPECT_EQ(e.QZComboBox1->Text(), QString("5字符字段"));
    choose(e.QZComboBox2, "选择输入");
    e.Button_ok->click();
  });
  EXPECT_EQ(topBoxAt(form, 7), form.QZDBComboEdit_TEXT_FIELD[4]);
  EXPECT_GE(form.QZDBEdit_TEXT_FIELD[4]->y(), fs::LayoutHeight);

  // Positions 1, 2 and 21 take the caption only.
  clickPosition(form, 2, [&](Editor &e) {
    EXPECT_FALSE(e.QZComboBox1->isEnabled());
    typeCaption(e, "题名");
    e.Button_ok->click();
  });
  EXPECT_EQ(form.SpeedButton(2)->text(), QString("题名"));
  EXPECT_EQ(form.QZDBEdit_ARCHIVE_NAME->geometry(), QRect(264, 10, 135, 20));

  // Cleared: the button reads "未定义" and the box stays where it stood.
  clickPosition(form, 7, [&](Editor &e) {
    e.QZEdit1->clear();
    e.Button_ok->click();
  });
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("未定义"));
  EXPECT_EQ(topBoxAt(form, 7), form.QZDBComboEdit_TEXT_FIELD[4]);
  EXPECT_TRUE(namesAt(7).isEmpty());
  EXPECT_TRUE(form.DefinitionsChanged);
}

// The handler of position 12 re-places a slot that stood at 7.
TEST_P(DefinitionsWindow, ReplacingASlotFromSevenToTwelveLeavesSevensCaptionAndNoBox) {
  addSeedRows();
  add("TEXT_FIELD2", "存放位置", "String", "T", 7);
  TFieldDefinitionsForm &form = openWindow();
  ASSERT_EQ(topBoxAt(form, 7), form.QZDBEdit_TEXT_FIELD[1]);
  EXPECT_EQ(form.PlaceSlot(col("TEXT_FIELD2"), "T", 12, "存放位置"), form.QZDBEdit_TEXT_FIELD[1]);
  EXPECT_EQ(form.QZDBEdit_TEXT_FIELD[1]->geometry(), QRect(668, 50, 135, 20));
  EXPECT_EQ(form.SpeedButton(12)->text(), QString("存放位置"));
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("存放位置"));
  EXPECT_EQ(topBoxAt(form, 7), nullptr);
  // The id is placed by none; a placer outside 3-20 still answers its box.
  EXPECT_EQ(form.PlaceSlot(col("ARCHIVE_ID"), "T", 5, "编号"), nullptr);
  EXPECT_EQ(form.PlaceSlot(col("DATE_FIELD1"), "D", 21, "日期"), form.QZDBComboEdit_DATE_FIELD[0]);
  EXPECT_EQ(form.PlaceSlot("NO_SUCH_COLUMN", "T", 5, "无"), nullptr);
  EXPECT_EQ(form.SpeedButton(5)->text(), QString("未定义"));
  EXPECT_EQ(form.SpeedButton(21)->text(), QString("备注"));
}

TEST_P(DefinitionsWindow, ClearingAPositionLeavesItsBoxUntilTheWindowOpensAgain) {
  addSeedRows();
  add("TEXT_FIELD4", "件号", "String", "T", 9);
  TFieldDefinitionsForm &form = openWindow();
  clickPosition(form, 9, [&](Editor &e) {
    e.QZEdit1->clear();
    e.Button_ok->click();
  });
  EXPECT_EQ(form.SpeedButton(9)->text(), QString("未定义"));
  EXPECT_EQ(topBoxAt(form, 9), form.QZDBEdit_TEXT_FIELD[3]);
  EXPECT_TRUE(namesAt(9).isEmpty());
  TFieldDefinitionsForm &again = openWindow();
  EXPECT_EQ(topBoxAt(again, 9), nullptr);
}

TEST_P(DefinitionsWindow, TheNameAtAGridPositionMovesTheNameBoxThere) {
  add("ARCHIVE_ID", "资料编号", "String", "T", 1);
  add("TEXT_NOTE", "备注", "String", "T", 21);
  TFieldDefinitionsForm &form = openWindow();
  clickPosition(form, 10, [&](Editor &e) {
    typeCaption(e, "题名");
    choose(e.QZComboBox1, "名称字段");
    EXPECT_FALSE(e.QZComboBox2->isEnabled());
    e.Button_ok->click();
  });
  EXPECT_EQ(form.QZDBEdit_ARCHIVE_NAME->geometry(), QRect(264, 50, 135, 20));
  EXPECT_EQ(form.SpeedButton(10)->text(), QString("题名"));
}

// With nothing loaded, a second edit of one position replaces the row the first one wrote.
TEST_P(DefinitionsWindow, EditingAPositionTwiceInAnEmptyShowingLeavesOneRowThere) {
  TFieldDefinitionsForm &form = openWindow();
  ASSERT_FALSE(form.DefinitionsExist);
  clickPosition(form, 7, [&](Editor &e) {
    typeCaption(e, "卷号");
    choose(e.QZComboBox1, "3字符字段");
    e.Button_ok->click();
  });
  EXPECT_TRUE(form.DefinitionsExist);
  clickPosition(form, 7, [&](Editor &e) {
    EXPECT_EQ(e.FieldName, col("TEXT_FIELD3"));
    EXPECT_EQ(e.QZEdit1->Text(), QString("卷号"));
    typeCaption(e, "件号");
    choose(e.QZComboBox1, "4字符字段");
    e.Button_ok->click();
  });
  EXPECT_EQ(namesAt(7), QStringList({"TEXT_FIELD4"}));
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("件号"));
  EXPECT_EQ(definitions().size(), 1);
}

TEST_P(DefinitionsWindow, TheHandlersOpenThePresetsOrTheStoredRow) {
  add("TEXT_FIELD2", "存放位置", "String", "DT", 7, "是");
  TFieldDefinitionsForm &form = openWindow();
  ASSERT_TRUE(form.DefinitionsExist);
  // Positions 1, 2 and 21 without a row: the presets, the column chosen and locked.
  struct Row {
    int position;
    const char *stem, *caption, *kind, *archiveWidths;
  };
  const Row rows[] = {{1, "ARCHIVE_ID", "档案编号", "编号字段", "30|20"},
                      {2, "ARCHIVE_NAME", "档案名称", "名称字段", "180|80"},
                      {21, "TEXT_NOTE", "档案备注", "备注字段", "160|80"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.position);
    clickPosition(form, r.position, [&](Editor &e) {
      EXPECT_EQ(e.FieldName, col(r.stem));
      EXPECT_EQ(e.DisplayName, QString::fromUtf8(r.caption));
      EXPECT_EQ(e.FieldType, QString("String"));
      EXPECT_EQ(e.FindType, QString("T"));
      EXPECT_EQ(e.FieldWidth + "|" + e.DisplayWidth,
                archives() ? QString(r.archiveWidths) : QString("|"));
      EXPECT_EQ(e.Iteration, 0);
      EXPECT_FALSE(e.CheckBox1->isChecked());
      EXPECT_EQ(e.QZComboBox1->Text(), QString::fromUtf8(r.kind));
      EXPECT_FALSE(e.QZComboBox1->isEnabled());
      EXPECT_EQ(e.QZComboBox2->Text(), QString("直接输入"));
      EXPECT_FALSE(e.QZComboBox2->isEnabled());
      e.Button_Close->click();
    });
  }
  // A defined position opens its stored values; "关闭" changes nothing but the flag.
  const QStringList before = definitions();
  form.DefinitionsChanged = false;
  clickPosition(form, 7, [&](Editor &e) {
    EXPECT_EQ(e.QZEdit1->Text(), QString("存放位置"));
    EXPECT_EQ(e.QZComboBox1->Text(), QString("2字符字段"));
    EXPECT_EQ(e.QZComboBox2->Text(), QString("选择输入"));
    EXPECT_TRUE(e.CheckBox1->isChecked());
    EXPECT_EQ(e.FieldWidth, QString("50"));
    typeCaption(e, "改了又关");
    e.Button_Close->click();
  });
  EXPECT_TRUE(form.DefinitionsChanged);
  EXPECT_EQ(definitions(), before);
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("存放位置"));
  // An empty position: empty caption, no column, typed input.
  clickPosition(form, 8, [&](Editor &e) {
    EXPECT_TRUE(e.QZEdit1->Text().isEmpty());
    EXPECT_TRUE(e.QZComboBox1->Text().isEmpty());
    EXPECT_EQ(e.QZComboBox2->Text(), QString("直接输入"));
    e.Button_Close->click();
  });
  // "3日期字段" saved at 14 places the date box there.
  clickPosition(form, 14, [&](Editor &e) {
    typeCaption(e, "归档日期");
    choose(e.QZComboBox1, "3日期字段");
    e.Button_ok->click();
  });
  EXPECT_EQ(form.SpeedButton(14)->text(), QString("归档日期"));
  EXPECT_EQ(form.QZDBComboEdit_DATE_FIELD[2]->geometry(), QRect(264, 70, 135, 20));
  EXPECT_EQ(topBoxAt(form, 14), form.QZDBComboEdit_DATE_FIELD[2]);
  EXPECT_TRUE(definitions().contains("DATE_FIELD3|归档日期|Date|0|10|D|否|14|0"));
}

// Kept: a position whose row cannot be looked up still tells the caller to rebuild.
TEST_P(DefinitionsWindow, AFailedLookUpStillSetsTheChangedFlag) {
  addSeedRows();
  TFieldDefinitionsForm &form = openWindow();
  ASSERT_TRUE(form.DefinitionsExist);
  run("ALTER TABLE " + table() + " RENAME TO SPARE_TABLE");
  EXPECT_ANY_THROW(form.EditSlotDefinition(5));
  EXPECT_TRUE(form.DefinitionsChanged);
  run("ALTER TABLE SPARE_TABLE RENAME TO " + table());
}

TEST_P(DefinitionsWindow, OnlyAdministratorsArrangeTheFields) {
  addSeedRows();
  TQuery *query = definitionsQuery();
  // A window reached by a user who is none refuses and closes without loading.
  IsSystemAdmin = false;
  auto form = makeWindow();
  form->DoCreate();
  form->DefinitionsQuery = query;
  responder().answer("只有系统管理员才能设置", qz::mrOk);
  form->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
  responder().verifyAllUsed();
  EXPECT_EQ(form->SpeedButton(1)->text(), QString("未定义"));
}

class DetailFieldWindow : public qz::test::FieldDefinitionsTest, public WindowChecks {};

TEST_F(DetailFieldWindow, TheItemLevelKeepsItsNames) {
  addSeedRows();
  auto *form = static_cast<TSetArchiveDetailFieldForm *>(&openWindow());
  EXPECT_TRUE(form->DefinitionsLoaded);
  form->DefinitionsLoaded = false;
  EXPECT_FALSE(form->DefinitionsExist);
}

TEST_F(DetailFieldWindow, TheTitleButtonOpensTheTitleDialogAndClosesTheWindow) {
  addSeedRows();
  for (bool save : {false, true}) {
    SCOPED_TRACE(save);
    auto form = std::make_unique<TSetArchiveDetailFieldForm>();
    form->DoCreate();
    form->DefinitionsQuery = definitionsQuery();
    int windowResult = -1;
    responder().onDialog([&](QDialog &d) {
      d.show();
      bool titleShown = false;
      responder().onDialog([&](QDialog &title) {
        auto *dialog = dynamic_cast<TSetTitleNameForm *>(&title);
        EXPECT_TRUE(dialog);
        if (!dialog) return int(qz::mrCancel);
        titleShown = true;
        dialog->show();
        EXPECT_FALSE(form->BitBtn1->isEnabled());
        if (save) {
          dialog->QZEdit1->SetText("卷内文件");
          dialog->Button_ok->click();
        } else {
          dialog->Button_Close->click();
        }
        return dialog->result();
      });
      form->BitBtn1->click();
      EXPECT_TRUE(titleShown);
      EXPECT_TRUE(form->BitBtn1->isEnabled());
      EXPECT_FALSE(d.isVisible());
      windowResult = d.result();
      return windowResult;
    });
    EXPECT_EQ(form->ShowModal(), int(qz::mrCancel));
    EXPECT_EQ(windowResult, int(qz::mrCancel));
    EXPECT_EQ(DetailKindName, save ? QString("卷内文件") : QString());
  }
}

TEST_F(DetailFieldWindow, OnlyAdministratorsOpenTheItemDefinitions) {
  addSeedRows();
  TQuery *query = definitionsQuery();
  bool changed = true;

  IsSystemAdmin = false;
  responder().answer("只有系统管理员才能设置", qz::mrOk);
  EXPECT_FALSE(OpenDetailFieldDefinitions(nullptr, query, changed));
  EXPECT_FALSE(changed);
  responder().verifyAllUsed();

  IsSystemAdmin = true;
  responder().onDialog([&](QDialog &d) {
    auto &form = dynamic_cast<TSetArchiveDetailFieldForm &>(d);
    d.show();
    EXPECT_EQ(form.DefinitionsQuery, query);
    EXPECT_EQ(form.SpeedButton(1)->text(), QString("资料编号"));
    form.Button_Close->click();
    return d.result();
  });
  EXPECT_TRUE(OpenDetailFieldDefinitions(nullptr, query, changed));
  EXPECT_FALSE(changed);

  responder().onDialog([&](QDialog &d) {
    auto &form = dynamic_cast<TSetArchiveDetailFieldForm &>(d);
    d.show();
    clickPosition(form, 5, [](Editor &e) { e.Button_Close->click(); });
    form.Button_Close->click();
    return d.result();
  });
  EXPECT_TRUE(OpenDetailFieldDefinitions(nullptr, query, changed));
  EXPECT_TRUE(changed);
}

}  // namespace

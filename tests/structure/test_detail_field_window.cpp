// The detail field definitions window: the layout loaded from the definitions, the position
// buttons with their editor, the title button, and the administrators-only opening.
#include <gtest/gtest.h>

#include <QLabel>

#include "structure/SetTitleNameFormUnit.h"
#include "tests/structure/DetailFieldWindowTest.h"

namespace {

using qz::test::grabToPng;
namespace fs = qz::fieldslots;

// The helpers read the window back the way a user meets it: which boxes are in view, which box
// lies on top in a cell, and what the buttons say. Rows added to the table count for a window only
// if they are there before it loads, so tests add them before openWindow().
class DetailFieldWindow : public qz::test::DetailFieldWindowTest {
 protected:
  // The boxes that stand in the grid area.
  QStringList boxesInView(TSetArchiveDetailFieldForm &form) {
    // Boxes are never tested for being hidden: an unused one is parked at or below LayoutHeight,
    // so the top edge alone decides. The names come out in the order of allBoxes(), not by
    // position.
    QStringList names;
    for (const fs::SlotBox &box : fs::allBoxes())
      if (form.Box(box)->geometry().top() < fs::LayoutHeight) names << fs::boxName(box);
    return names;
  }
  // The box drawn on top at the middle of a position's cell.
  QWidget *topBoxAt(TSetArchiveDetailFieldForm &form, int position) {
    // childAt() wants panel coordinates and returns the deepest widget, which may be a part inside
    // a drop-down box, so the loop climbs to the direct child of Panel3. For position 7 the probe
    // is at (493, 39). The result is null when nothing lies there.
    QWidget *w = form.Panel3->childAt(fs::boxGeometry(position).center() - QPoint(40, 0));
    while (w && w->parentWidget() != form.Panel3) w = w->parentWidget();
    return w;
  }
  QStringList captions(TSetArchiveDetailFieldForm &form) {
    QStringList out;
    // Positions count from 1 and the list from 0, so the caption of position p is at index p - 1.
    for (int p = 1; p <= 21; ++p) out << form.SpeedButton(p)->text();
    return out;
  }
};

TEST_F(DetailFieldWindow, AnEmptyTableShowsTheDefaultCaptionsAndOnlyTheFixedBoxes) {
  TSetArchiveDetailFieldForm &form = openWindow();
  EXPECT_EQ(form.windowTitle(), QString("字段设置窗口"));
  EXPECT_EQ(form.size(), QSize(809, 210));
  EXPECT_FALSE(form.DefinitionsLoaded);
  QStringList expected;
  for (int p = 1; p <= 21; ++p) expected << "未定义";
  // Indexes 4 to 6 are positions 5 to 7. Their captions are defaults without a definition behind
  // them, which is why the box list below still holds just the three fixed boxes.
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
  EXPECT_EQ(form.BitBtn1->geometry(), QRect(329, 29, 75, 25));
  EXPECT_EQ(form.Button_Close->geometry(), QRect(404, 29, 75, 25));
  EXPECT_LE(form.Label10->geometry().right(), form.width());
  grabToPng(&form, "detail_fields_empty");

  // Nothing loaded: the editor opens on the fixed values without reading the table, and a
  // cancelled editor still tells the caller to reload.
  db().Execute("ALTER TABLE SYS_ARCHIVE_DETAIL_FIELD_TABLE RENAME TO SPARE_TABLE");
  // With the table renamed, a query on it would fail, so an editor that opens with these values
  // cannot have got them from there.
  clickPosition(form, 21, [](Editor &e) {
    EXPECT_EQ(e.FieldName, QString("DETAIL_TEXT_NOTE"));
    EXPECT_EQ(e.QZEdit1->Text(), QString("档案备注"));
    e.Button_Close->click();
  });
  EXPECT_TRUE(form.DefinitionsChanged);
  // The button of position 7 shows a default caption, but the editor opens empty: the default is
  // not a definition and must not be offered as one.
  clickPosition(form, 7, [](Editor &e) {
    EXPECT_TRUE(e.FieldName.isEmpty());
    EXPECT_TRUE(e.QZEdit1->Text().isEmpty());
    e.Button_Close->click();
  });
  db().Execute("ALTER TABLE SPARE_TABLE RENAME TO SYS_ARCHIVE_DETAIL_FIELD_TABLE");
  // Two cancelled editors set DefinitionsChanged but altered no caption.
  EXPECT_EQ(captions(form), expected);
}

TEST_F(DetailFieldWindow, DefinitionsPlaceTheirBoxesInTheirCells) {
  addSeedRows();
  // DT selects the drop-down box of a text slot and T its plain box, so these two rows cover both
  // halves of the pair.
  addDefinition("DETAIL_TEXT_FIELD3", "存放位置", "String", "DT", 6);
  addDefinition("DETAIL_TEXT_FIELD4", "保密等级", "String", "T", 7);
  addDefinition("DETAIL_DATE_FIELD1", "形成日期", "Date", "D", 5);
  addDefinition("DETAIL_NUMBER_FIELD2", "页数", "Float", "T", 20);
  // A date read as typed is placed nowhere; a text slot at position 0 moves nothing.
  addDefinition("DETAIL_DATE_FIELD2", "错配", "Date", "T", 8);
  addDefinition("DETAIL_TEXT_FIELD5", "无处", "String", "T", 0);
  // The note's row names position 9: the note box still goes to the note row.
  db().Execute(
      "UPDATE SYS_ARCHIVE_DETAIL_FIELD_TABLE SET FIELD_ORDER = 9 WHERE FIELD_NAME = "
      "'DETAIL_TEXT_NOTE'");
  TSetArchiveDetailFieldForm &form = openWindow();
  EXPECT_TRUE(form.DefinitionsLoaded);

  const QStringList shown = captions(form);
  // The eighth caption is position 8: the mismatched date row gives its button no caption, just as
  // it moves no box.
  EXPECT_EQ(shown.mid(0, 8), QStringList({"资料编号", "资料名称", "未定义", "未定义", "形成日期",
                                          "存放位置", "保密等级", "未定义"}));
  EXPECT_EQ(shown[19], QString("页数"));
  EXPECT_EQ(shown[20], QString("备注"));
  // The note's row names position 9, yet its caption went to button 21 and button 9 stays
  // undefined.
  EXPECT_EQ(shown[8], QString("未定义"));

  // The box arrays start at 0, so [2] is DETAIL_TEXT_FIELD3. Position 6 is the second cell of the
  // second row, hence x 264 and y 30; the plain twin has to be out of view.
  EXPECT_EQ(form.QZDBComboEdit_TEXT_FIELD[2]->geometry(), QRect(264, 30, 135, 20));
  EXPECT_GE(form.QZDBEdit_TEXT_FIELD[2]->y(), fs::LayoutHeight);
  EXPECT_EQ(form.QZDBEdit_TEXT_FIELD[3]->geometry(), QRect(466, 30, 135, 20));
  EXPECT_GE(form.QZDBComboEdit_TEXT_FIELD[3]->y(), fs::LayoutHeight);
  EXPECT_EQ(form.QZDBComboEdit_DATE_FIELD[0]->geometry(), QRect(63, 30, 135, 20));
  EXPECT_EQ(form.QZDBEdit_NUMBER_FIELD[1]->geometry(), QRect(668, 90, 135, 20));
  EXPECT_EQ(form.QZDBEdit_TEXT_NOTE->geometry(), QRect(63, 109, 740, 20));
  EXPECT_EQ(form.QZDBEdit_ARCHIVE_NAME->geometry(), QRect(264, 10, 135, 20));
  // Three fixed boxes plus the slots at 5, 6, 7 and 20. The mismatched date and the text slot at
  // position 0 add none.
  EXPECT_EQ(boxesInView(form).size(), 3 + 4);

  // Tab order follows the positions, the note last.
  QWidget *w = form.QZDBEdit_ARCHIVE_ID;
  // The walk follows Qt's focus chain, which is a ring, so it stops at BitBtn1 or on coming back
  // to its start. The parent test leaves out the inner widgets of the drop-down boxes, which are
  // in the chain too.
  QStringList chain;
  do {
    if (w->focusPolicy() != Qt::NoFocus && w->parentWidget() == form.Panel3)
      chain << w->objectName();
    w = w->nextInFocusChain();
  } while (w != form.QZDBEdit_ARCHIVE_ID && w != form.BitBtn1);
  // Ending on the button shows that the walk did not simply run round the ring.
  EXPECT_EQ(w, form.BitBtn1);
  EXPECT_EQ(chain,
            QStringList({"QZDBEdit_ARCHIVE_ID", "QZDBEdit_ARCHIVE_NAME",
                         "QZDBComboEdit_DATE_FIELD1", "QZDBComboEdit_TEXT_FIELD3",
                         "QZDBEdit_TEXT_FIELD4", "QZDBEdit_NUMBER_FIELD2", "QZDBEdit_TEXT_NOTE"}));
  // The boxes show nothing and take no input.
  EXPECT_TRUE(form.QZDBEdit_TEXT_FIELD[3]->ReadOnly());
  EXPECT_TRUE(form.QZDBEdit_TEXT_FIELD[3]->text().isEmpty());
  EXPECT_FALSE(form.QZDBComboEdit_TEXT_FIELD[2]->ButtonEnabled());
  // The window reads the caller's query and only moves its cursor.
  EXPECT_TRUE(form.DefinitionsQuery->Active());
  grabToPng(&form, "detail_fields_loaded");
}

TEST_F(DetailFieldWindow, APositionTakesTheSlotItsEditorSaved) {
  addSeedRows();
  addDefinition("DETAIL_TEXT_FIELD2", "存放位置", "String", "DT", 7, "是", 1);
  TSetArchiveDetailFieldForm &form = openWindow();

  // The editor opens on the row of the position, with its sort flag and repeat report.
  const int answer = clickPosition(form, 7, [&](Editor &e) {
    // The row added above returns field by field: slot 2 with DT gives the list input, "是" the
    // sort box and 1 the repeat box.
    EXPECT_EQ(e.FieldOrder, QString("7"));
    EXPECT_EQ(e.QZEdit1->Text(), QString("存放位置"));
    EXPECT_EQ(e.QZComboBox1->Text(), QString("2字符字段"));
    EXPECT_EQ(e.QZComboBox2->Text(), QString("选择输入"));
    EXPECT_TRUE(e.CheckBox1->isChecked());
    EXPECT_TRUE(e.CheckBox2->isVisible());
    EXPECT_TRUE(e.CheckBox2->isChecked());
    grabToPng(&e, "detail_field_editor");
    typeCaption(e, "卷宗号");
    choose(e.QZComboBox1, "5字符字段");
    choose(e.QZComboBox2, "直接输入");
    e.Button_ok->click();
  });
  EXPECT_EQ(answer, int(qz::mrOk));
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("卷宗号"));
  EXPECT_EQ(form.QZDBEdit_TEXT_FIELD[4]->geometry(), QRect(466, 30, 135, 20));
  // Two boxes now share this rectangle, so geometry cannot tell which one the user sees; the probe
  // can.
  EXPECT_EQ(topBoxAt(form, 7), form.QZDBEdit_TEXT_FIELD[4]);
  // The box of the replaced slot stays underneath until the window is opened again.
  EXPECT_EQ(form.QZDBComboEdit_TEXT_FIELD[1]->geometry(), QRect(466, 30, 135, 20));
  // Slot 2 was replaced by slot 5, so its row must be gone, or two slots would claim position 7.
  EXPECT_EQ(column("SELECT FIELD_NAME FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE FIELD_ORDER = 7"),
            QStringList({"DETAIL_TEXT_FIELD5"}));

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
  // The name box moves only for positions 3 to 20; at 2 it keeps its starting cell.
  EXPECT_EQ(form.QZDBEdit_ARCHIVE_NAME->geometry(), QRect(264, 10, 135, 20));

  // Cleared: the button reads "未定义" and the box stays where it stood.
  clickPosition(form, 7, [&](Editor &e) {
    e.QZEdit1->clear();
    e.Button_ok->click();
  });
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("未定义"));
  EXPECT_EQ(topBoxAt(form, 7), form.QZDBComboEdit_TEXT_FIELD[4]);
  EXPECT_TRUE(column("SELECT FIELD_NAME FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE FIELD_ORDER = 7")
                  .isEmpty());
  EXPECT_TRUE(form.DefinitionsChanged);
}

TEST_F(DetailFieldWindow, TheNameAtAGridPositionMovesTheNameBoxThere) {
  // The name is left without a row on purpose. A slot may be defined once, so with a name row at
  // position 2 the save at 10 would be refused.
  addDefinition("DETAIL_ARCHIVE_ID", "资料编号", "String", "T", 1);
  addDefinition("DETAIL_TEXT_NOTE", "备注", "String", "T", 21);
  TSetArchiveDetailFieldForm &form = openWindow();
  clickPosition(form, 10, [&](Editor &e) {
    typeCaption(e, "题名");
    choose(e.QZComboBox1, "名称字段");
    EXPECT_FALSE(e.QZComboBox2->isEnabled());
    e.Button_ok->click();
  });
  // Position 10 is the second cell of the third row: x 264, y 50.
  EXPECT_EQ(form.QZDBEdit_ARCHIVE_NAME->geometry(), QRect(264, 50, 135, 20));
  EXPECT_EQ(form.SpeedButton(10)->text(), QString("题名"));
}

// With nothing loaded, a second edit of one position replaces the row the first one wrote.
TEST_F(DetailFieldWindow, EditingAPositionTwiceInAnEmptyShowingLeavesOneRowThere) {
  TSetArchiveDetailFieldForm &form = openWindow();
  // The case depends on the window having loaded nothing; with rows present it would test the
  // ordinary path instead.
  ASSERT_FALSE(form.DefinitionsLoaded);
  clickPosition(form, 7, [&](Editor &e) {
    typeCaption(e, "卷号");
    choose(e.QZComboBox1, "3字符字段");
    e.Button_ok->click();
  });
  clickPosition(form, 7, [&](Editor &e) {
    // The editor must find the row just saved, although the window opened on an empty table. Fixed
    // values would leave FieldName empty here, and the save would not be told which slot it
    // replaces.
    EXPECT_EQ(e.FieldName, QString("DETAIL_TEXT_FIELD3"));
    EXPECT_EQ(e.QZEdit1->Text(), QString("卷号"));
    typeCaption(e, "件号");
    choose(e.QZComboBox1, "4字符字段");
    e.Button_ok->click();
  });
  EXPECT_EQ(column("SELECT FIELD_NAME FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE FIELD_ORDER = 7"),
            QStringList({"DETAIL_TEXT_FIELD4"}));
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("件号"));
}

TEST_F(DetailFieldWindow, TheTitleButtonOpensTheTitleDialogAndClosesTheWindow) {
  addSeedRows();
  // Cancel runs first, while DetailKindName is still empty; after the saving pass the global holds
  // the new title.
  for (bool save : {false, true}) {
    SCOPED_TRACE(save);
    auto form = std::make_unique<TSetArchiveDetailFieldForm>();
    form->DoCreate();
    form->DefinitionsQuery = definitionsQuery();
    int windowResult = -1;
    responder().onDialog([&](QDialog &d) {
      d.show();
      bool titleShown = false;
      // The inner handler has to be registered before BitBtn1 is clicked, because the click opens
      // the title dialog and returns only after it has closed.
      responder().onDialog([&](QDialog &title) {
        auto *dialog = dynamic_cast<TSetTitleNameForm *>(&title);
        EXPECT_TRUE(dialog);
        // A dialog of another type is cancelled, so the test reports a failure and does not go on
        // with a null pointer.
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
      // Without this flag the checks inside the handler could be skipped unnoticed if no title
      // dialog opened.
      EXPECT_TRUE(titleShown);
      EXPECT_TRUE(form->BitBtn1->isEnabled());
      EXPECT_FALSE(d.isVisible());
      windowResult = d.result();
      return windowResult;
    });
    // The window answers mrCancel in both passes; whether the title was saved shows only in
    // DetailKindName.
    EXPECT_EQ(form->ShowModal(), int(qz::mrCancel));
    EXPECT_EQ(windowResult, int(qz::mrCancel));
    EXPECT_EQ(DetailKindName, save ? QString("卷内文件") : QString());
  }
}

TEST_F(DetailFieldWindow, OnlyAdministratorsArrangeTheFields) {
  addSeedRows();
  TQuery *query = definitionsQuery();
  // Starting from true shows that a refused opening sets the flag to false itself.
  bool changed = true;

  IsSystemAdmin = false;
  responder().answer("只有系统管理员才能设置", qz::mrOk);
  EXPECT_FALSE(OpenDetailFieldDefinitions(nullptr, query, changed));
  EXPECT_FALSE(changed);
  responder().verifyAllUsed();

  // A window reached another way refuses as well and closes without loading.
  {
    TSetArchiveDetailFieldForm form;
    form.DoCreate();
    form.DefinitionsQuery = query;
    responder().answer("只有系统管理员才能设置", qz::mrOk);
    form.show();
    // The window may close after show() has returned, so the test runs the event loop for up to
    // two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 2000));
    // Even an empty table gives button 1 the caption "档案编号", so "未定义" means the load never ran.
    EXPECT_EQ(form.SpeedButton(1)->text(), QString("未定义"));
  }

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
  // Opening and closing the window without using an editor reports no change.
  EXPECT_FALSE(changed);

  responder().onDialog([&](QDialog &d) {
    auto &form = dynamic_cast<TSetArchiveDetailFieldForm &>(d);
    d.show();
    // An editor that is opened and cancelled is enough for the caller to be told to reload.
    clickPosition(form, 5, [](Editor &e) { e.Button_Close->click(); });
    form.Button_Close->click();
    return d.result();
  });
  EXPECT_TRUE(OpenDetailFieldDefinitions(nullptr, query, changed));
  EXPECT_TRUE(changed);
}

}  // namespace

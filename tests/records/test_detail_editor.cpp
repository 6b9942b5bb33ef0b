// The item editor on the item list's query: numbering within the archive as a table on a real
// database, the number check of adds, edits and copies, the save that needs only the number,
// the copy with the stamps of its own append, a freed focus control of an earlier editor, the
// date and pick-list controls on the DETAIL_ columns, and the window as it stands.
#include <QCalendarWidget>
#include <QLabel>

#include "library/QZEditUnit.h"
#include "library/SelectDateUnit.h"
#include "shell/SelectEditFormUnit.h"
#include "tests/records/DetailTest.h"

namespace {

using qz::test::DetailTest;

// Drives the item editor through the list that owns its query, so every state() and field() check
// reads the one dataset both windows share. A test first registers with onEditor what to do inside
// the editor, then presses a key, clicks a button or double-clicks in the list to open it, and the
// registered steps run while that editor is up. Answers to messages and dialogs must likewise be
// registered before the step that raises them. verifyAllUsed afterwards shows that the expected
// windows and messages really came.
class DetailEditor : public DetailTest {
 protected:
  // The items of 发文登记 (A2): 0001 and 0002; 收文登记 (A1): 0001.
  void addNumberedItems() {
    addItem("A2", "C1", "0001", "请示");
    addItem("A2", "C2", "0002", "批复");
    addItem("A1", "C9", "0001", "登记表");
  }
  QString field(const QString &name) { return list->Query->FieldByName(name)->AsString(); }
  // Record ids are time stamps: each add a second later than the one before.
  void tick() {
    // Counts up from 09:30:00, so the first add comes at 09:30:01. Two adds within the same second
    // would have no distinct time to build their record ids from.
    now_ = now_.addSecs(1);
    qz::clock::setFixed(now_);
  }
  TDataSetState state() { return list->Query->State(); }
  // Adds an item in the editor with `number` typed (or the automatic one when empty) and saves.
  void addAndSave(TEditArchivesDetailForm &e, const QString &number, const QString &name) {
    // An empty number leaves the control untouched, so whatever the editor drew on opening is what
    // gets saved.
    if (!number.isEmpty()) type(e.QZDBEdit41, number);
    type(e.Slots.Name, name);
    press(&e, Qt::Key_F8);
  }
  // An invalid day stands for cancelling the dialog. The driver returns the dialog's result, which
  // rules out ASSERT_NE, since that needs a function returning void. A wrong dialog is therefore
  // reported with EXPECT_NE and left with a cancel before the null pointer is used.
  void onDateDialog(const QDate &day) {
    responder().onDialog([day](QDialog &d) {
      auto *dialog = qobject_cast<TDateForm *>(&d);
      EXPECT_NE(dialog, nullptr) << "not the date dialog";
      if (!dialog) return int(qz::mrCancel);
      dialog->show();
      if (!day.isValid()) return int(qz::mrCancel);
      dialog->Calendar->setSelectedDate(day);
      dialog->button_ok->click();
      return dialog->result();
    });
  }
  // The inner driver returns void, so ASSERT_NE may end it early here, unlike in onDateDialog;
  // shownWindow turns it into the kind of handler onDialog takes.
  void onPickList(std::function<void(TSelectEditForm &)> drive) {
    responder().onDialog(qz::test::shownWindow([drive](QDialog &d) {
      auto *picker = qobject_cast<TSelectEditForm *>(&d);
      ASSERT_NE(picker, nullptr) << "not the pick list";
      drive(*picker);
    }));
  }

 private:
  // The day matches the 2024-03-05 that the tests expect in CREATE_DATE and EDIT_DATE; the ticks
  // add only seconds and stay within it.
  QDateTime now_{QDate(2024, 3, 5), QTime(9, 30)};
};

// The order of the steps matters: A4 starts at 0001 although A3 already has two items, and going
// back to A3 gives 0003, so the count follows the archive and not the number drawn last.
TEST_F(DetailEditor, AutomaticNumbersCountWithinEachArchive) {
  setAutoItemNumber(true);
  openListOn("A3");
  ASSERT_TRUE(list->AutoDetailArchiveId);
  // Stops the test before InsertData[3] is read if the list has fewer entries.
  ASSERT_EQ(list->InsertData.size(), 4);
  EXPECT_EQ(list->InsertData[3].Condition, QString("ARCHIVE_RECORD_ID = 'A3'"));
  const struct {
    const char *archive;
    const char *number;
  } steps[] = {{"A3", "0001"}, {"A3", "0002"}, {"A4", "0001"}, {"A3", "0003"}};
  for (const auto &r : steps) {
    SCOPED_TRACE(r.archive);
    tick();
    goToArchive(r.archive);
    list->ReloadDetailsOfMaster();
    // The condition has to follow the selected archive on each reload. Left at A3, it would make
    // the third step count A3's items and offer A4 0003 instead of 0001.
    EXPECT_EQ(list->InsertData[3].Condition, "ARCHIVE_RECORD_ID = '" + QString(r.archive) + "'");
    onEditor([&](TEditArchivesDetailForm &e) {
      EXPECT_EQ(e.MasterRecordId, QString(r.archive));
      EXPECT_EQ(e.QZDBEdit41->text(), QString(r.number));
      EXPECT_EQ(e.focusWidget(), e.QZDBEdit41);
      addAndSave(e, QString(), "文件");
      EXPECT_EQ(state(), TDataSetState::dsBrowse);
    });
    press(list, Qt::Key_F5);
    responder().verifyAllUsed();
  }
  // Only the first letter of the record id is compared, because the rest depends on the second in
  // which the item was added.
  EXPECT_EQ(rows("SELECT ARCHIVE_RECORD_ID, DETAIL_ARCHIVE_ID, SUBSTR(DETAIL_RECORD_ID, 1, 1), "
                 "CREATE_NAME, CREATE_DATE FROM QZ_ARCHIVE_DETAIL_TABLE ORDER BY "
                 "ARCHIVE_RECORD_ID, DETAIL_ARCHIVE_ID"),
            (QList<QVariantList>{{"A3", "0001", "C", "张三", "2024-03-05"},
                                 {"A3", "0002", "C", "张三", "2024-03-05"},
                                 {"A3", "0003", "C", "张三", "2024-03-05"},
                                 {"A4", "0001", "C", "张三", "2024-03-05"}}));
}

// The number is drawn when the editor opens but can be taken before the save. With 0001 and 0002
// stored the editor shows 0003; once that is taken, the save moves on to 0004 without asking the
// user.
TEST_F(DetailEditor, AClashingAutomaticNumberIsDrawnAnew) {
  setAutoItemNumber(true);
  addNumberedItems();
  openListOn("A2");
  onEditor([this](TEditArchivesDetailForm &e) {
    ASSERT_EQ(e.QZDBEdit41->text(), QString("0003"));
    // With KeepNumber false the check may replace a clashing number. An edit sets it to true, and
    // there the clash is refused instead.
    EXPECT_FALSE(e.CheckData->at(0).KeepNumber);
    // Someone else took 0003 meanwhile.
    addItem("A2", "C3", "0003", "通知");
    addAndSave(e, QString(), "函");
    EXPECT_EQ(state(), TDataSetState::dsBrowse);
  });
  press(list, Qt::Key_F5);
  responder().verifyAllUsed();
  // Number and name are matched together, so the row counted is the editor's own and not the one
  // inserted behind its back.
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE",
                  "ARCHIVE_RECORD_ID = 'A2' AND DETAIL_ARCHIVE_ID = "
                  "'0004' AND DETAIL_ARCHIVE_NAME = '函'"),
            1);
}

// A2 holds 0001 and 0002, A1 only 0001. So 0002 is free in A1 though A2 has it, while 0001 is
// refused in both.
TEST_F(DetailEditor, TypedNumbersAreUniqueWithinTheirArchiveOnly) {
  addNumberedItems();
  openListOn("A2");
  ASSERT_FALSE(list->AutoDetailArchiveId);
  const struct {
    const char *archive;
    const char *number;
    bool refused;
  } cases[] = {
      {"A2", "0001", true}, {"A2", "0003", false}, {"A1", "0002", false}, {"A1", "0001", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.archive) + " " + c.number);
    tick();
    goToArchive(c.archive);
    list->ReloadDetailsOfMaster();
    onEditor([&](TEditArchivesDetailForm &e) {
      EXPECT_TRUE(e.QZDBEdit41->text().isEmpty());
      if (c.refused) responder().answer("资料编号重复", qz::mrOk);
      addAndSave(e, c.number, "新件");
      // Checked inside the editor to tie the message to this save; the check after the click
      // covers the opening of the editor itself.
      responder().verifyAllUsed();
      EXPECT_EQ(state(), c.refused ? TDataSetState::dsInsert : TDataSetState::dsBrowse);
      if (c.refused) {
        EXPECT_EQ(e.focusWidget(), e.QZDBEdit41);
      }
    });
    list->button_add->click();
    responder().verifyAllUsed();
  }
  // Three items from the setup and the two accepted adds; the two refused ones stored nothing.
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE"), 5);
}

TEST_F(DetailEditor, AnEditToANumberTheArchiveHoldsIsRefusedWhateverTheSetting) {
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic);
    // The first pass leaves C2 numbered 0009, so the rows are put back before the list is opened
    // again under the other setting.
    db().Execute("DELETE FROM QZ_ARCHIVE_DETAIL_TABLE");
    addNumberedItems();
    setAutoItemNumber(automatic);
    openListOn("A2");
    // The second item, 0002, is to become 0001.
    list->Query->SetRecNo(2);
    onEditor([this](TEditArchivesDetailForm &e) {
      EXPECT_EQ(state(), TDataSetState::dsEdit);
      // Holds under automatic numbering too: an existing item must not be renumbered just because
      // the number typed for it clashes.
      EXPECT_TRUE(e.CheckData->at(0).KeepNumber);
      type(e.QZDBEdit41, "0001");
      responder().answer("资料编号重复", qz::mrOk);
      press(&e, Qt::Key_F8);
      responder().verifyAllUsed();
      EXPECT_EQ(state(), TDataSetState::dsEdit);
      // Another archive's number is no clash.
      type(e.QZDBEdit41, "0009");
      press(&e, Qt::Key_F8);
      EXPECT_EQ(state(), TDataSetState::dsBrowse);
    });
    // F6 opens the editor already in dsEdit, where F5 opens it in dsInsert and a double click in
    // dsBrowse.
    press(list, Qt::Key_F6);
    responder().verifyAllUsed();
    EXPECT_EQ(stored("C2", "DETAIL_ARCHIVE_ID"), QString("0009"));
    // Saving an edit stamps the user and the day, whereas a newly added item keeps both columns
    // null, as the copy test checks.
    EXPECT_EQ(stored("C2", "EDIT_NAME"), QString("张三"));
    EXPECT_EQ(stored("C2", "EDIT_DATE"), QString("2024-03-05"));
    closeList();
  }
}

TEST_F(DetailEditor, ACopyKeepsItsOwnStampsAndTakesTheNumberOnlyWithoutAutomaticNumbers) {
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic);
    db().Execute("DELETE FROM QZ_ARCHIVE_DETAIL_TABLE");
    addNumberedItems();
    // The source gets edit stamps of another user and day, so a copy that carried them over would
    // show.
    db().Execute(
        "UPDATE QZ_ARCHIVE_DETAIL_TABLE SET DETAIL_TEXT_NOTE = '急件', DETAIL_NUMBER_FIELD1 = 3, "
        "EDIT_NAME = '王五', EDIT_DATE = '2024-02-01' WHERE DETAIL_RECORD_ID = 'C1'");
    setAutoItemNumber(automatic);
    openListOn("A2");
    onEditor([&](TEditArchivesDetailForm &e) {
      EXPECT_TRUE(e.Button_Copy->isEnabled());
      e.Button_Copy->click();
      EXPECT_EQ(state(), TDataSetState::dsInsert);
      // The copy is itself an unsaved insert, so a further copy is barred until it is saved or
      // cancelled.
      EXPECT_FALSE(e.Button_Copy->isEnabled());
      EXPECT_EQ(field("ARCHIVE_RECORD_ID"), QString("A2"));
      // The letter C, then the clock as year, month, day, hour and minute: 24 03 05 09 30. The id
      // is the copy's own and not the source's C1.
      EXPECT_TRUE(field("DETAIL_RECORD_ID").startsWith("C2403050930"));
      EXPECT_EQ(field("DETAIL_ARCHIVE_NAME"), QString("请示"));
      EXPECT_EQ(field("DETAIL_TEXT_NOTE"), QString("急件"));
      EXPECT_EQ(field("CREATE_NAME"), QString("张三"));
      EXPECT_EQ(field("CREATE_DATE"), QString("2024-03-05"));
      EXPECT_TRUE(field("EDIT_NAME").isEmpty());
      EXPECT_TRUE(field("EDIT_DATE").isEmpty());
      if (automatic) {
        // A fresh number replaces the source's 0001, as A2 already holds 0001 and 0002.
        EXPECT_EQ(field("DETAIL_ARCHIVE_ID"), QString("0003"));
      } else {
        // The source's number: refused until it is changed.
        EXPECT_EQ(field("DETAIL_ARCHIVE_ID"), QString("0001"));
        responder().answer("资料编号重复", qz::mrOk);
        press(&e, Qt::Key_F8);
        responder().verifyAllUsed();
        EXPECT_EQ(state(), TDataSetState::dsInsert);
        type(e.QZDBEdit41, "0005");
      }
      press(&e, Qt::Key_F8);
      EXPECT_EQ(state(), TDataSetState::dsBrowse);
      // While browsing an empty list, or while adding, copy does nothing.
    });
    // The double click opens browsing, on the first item.
    QTest::mouseDClick(list->DBGrid->viewport(), Qt::LeftButton);
    responder().verifyAllUsed();
    const QString number = automatic ? "0003" : "0005";
    // Read back from the table to show that the note and the number field were copied and that the
    // edit stamps are null, not empty text.
    EXPECT_EQ(
        rows("SELECT DETAIL_ARCHIVE_NAME, DETAIL_TEXT_NOTE, DETAIL_NUMBER_FIELD1, "
             "CREATE_NAME, CREATE_DATE, EDIT_NAME, EDIT_DATE FROM QZ_ARCHIVE_DETAIL_TABLE "
             "WHERE ARCHIVE_RECORD_ID = 'A2' AND DETAIL_ARCHIVE_ID = '" +
             number + "'"),
        (QList<QVariantList>{{"请示", "急件", 3, "张三", "2024-03-05", QVariant(), QVariant()}}));
    closeList();
  }
}

TEST_F(DetailEditor, OnlyTheNumberIsRequired) {
  openListOn("A6");
  onEditor([this](TEditArchivesDetailForm &e) {
    responder().answer("必须输入资料编号", qz::mrOk);
    type(e.Slots.Name, "无号");
    // Moves the focus away from the number first, so that finding it there after the refusal shows
    // the editor put it there.
    e.Slots.Name->setFocus();
    press(&e, Qt::Key_F8);
    responder().verifyAllUsed();
    EXPECT_EQ(state(), TDataSetState::dsInsert);
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit41);
    // Blanks are no number.
    type(e.QZDBEdit41, "  ");
    responder().answer("必须输入资料编号", qz::mrOk);
    press(&e, Qt::Key_F8);
    responder().verifyAllUsed();
    // A number without a name is saved.
    type(e.QZDBEdit41, "0001");
    type(e.Slots.Name, "");
    e.Slots.Name->clear();
    press(&e, Qt::Key_F8);
    EXPECT_EQ(state(), TDataSetState::dsBrowse);
  });
  press(list, Qt::Key_F5);
  responder().verifyAllUsed();
  // A cleared name is stored as null, not as an empty string.
  EXPECT_EQ(rows("SELECT DETAIL_ARCHIVE_ID, DETAIL_ARCHIVE_NAME FROM QZ_ARCHIVE_DETAIL_TABLE"),
            (QList<QVariantList>{{"0001", QVariant()}}));

  // The message takes the number's caption from the definitions.
  closeList();
  // Changed while the list is closed, because the captions are expected to be taken up when it
  // opens again.
  db().Execute(
      "UPDATE SYS_ARCHIVE_DETAIL_FIELD_TABLE SET FIELD_DISPLAY_NAME = '件号' WHERE "
      "FIELD_NAME = 'DETAIL_ARCHIVE_ID'");
  openList();
  onEditor([this](TEditArchivesDetailForm &e) {
    EXPECT_EQ(e.Slots.Label(1)->text(), QString("件号"));
    responder().answer("必须输入件号", qz::mrOk);
    press(&e, Qt::Key_F8);
    responder().verifyAllUsed();
  });
  press(list, Qt::Key_F5);
  responder().verifyAllUsed();
  // The duplicate message is built from the same caption, so renaming the field changes both
  // messages.
  EXPECT_EQ(list->CheckData[0].Message, QString("件号重复"));
}

// The list's CheckData outlives each editor while pointing at a control inside it. The pointer has
// to clear itself when the editor goes, or the next refused number would set the focus on a
// deleted widget.
TEST_F(DetailEditor, AFocusControlOfAFreedEditorIsNeverTouched) {
  addNumberedItems();
  openListOn("A2");
  QPointer<QWidget> firstEdit;
  onEditor([&](TEditArchivesDetailForm &e) {
    firstEdit = e.QZDBEdit41;
    EXPECT_EQ(e.CheckData->at(0).Control, firstEdit);
  });
  press(list, Qt::Key_F5);
  responder().verifyAllUsed();
  // Without a freed first editor the rest would prove nothing, so the test stops here.
  ASSERT_TRUE(firstEdit.isNull());
  EXPECT_TRUE(list->CheckData[0].Control.isNull());
  // The second editor edits: it leaves the check's control as the first one left it. The
  // number given is the archive's other item's.
  const QString current = list->Query->FieldByName("DETAIL_RECORD_ID")->AsString();
  // Works from whichever item is current after the first editor: on C1 it types 0002, on C2 0001,
  // so the number clashes either way.
  const QString taken = current == "C1" ? "0002" : "0001";
  onEditor([&](TEditArchivesDetailForm &e) {
    EXPECT_TRUE(e.CheckData->at(0).Control.isNull());
    type(e.QZDBEdit41, taken);
    responder().answer("资料编号重复", qz::mrOk);
    press(&e, Qt::Key_F8);
    responder().verifyAllUsed();
    EXPECT_EQ(state(), TDataSetState::dsEdit);
  });
  press(list, Qt::Key_F6);
  responder().verifyAllUsed();
  // The clash was still found and refused without a control to focus, and neither row changed.
  EXPECT_EQ(stored("C1", "DETAIL_ARCHIVE_ID"), QString("0001"));
  EXPECT_EQ(stored("C2", "DETAIL_ARCHIVE_ID"), QString("0002"));
}

TEST_F(DetailEditor, TheDateAndPickListControlsWriteTheirItemColumns) {
  addItem("A2", "C1", "0001", "请示");
  db().Execute(
      "INSERT INTO SYS_ARCHIVE_DETAIL_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
      "FIELD_FIND_TYPE, FIELD_ORDER) VALUES ('DETAIL_ARCHIVE_ID', '资料编号', 'String', 'T', 1), "
      "('DETAIL_DATE_FIELD2', '成文日期', 'Date', 'D', 5), ('DETAIL_TEXT_FIELD3', '密级', "
      "'String', 'DT', 6)");
  for (const char *value : {"普通", "秘密"})
    db().Execute("INSERT INTO QZ_DETAIL_TEXT_FIELD3_TABLE (DETAIL_TEXT_FIELD3) VALUES (:V)",
                 {{"V", QString::fromUtf8(value)}});
  openListOn("A2");
  onEditor([this](TEditArchivesDetailForm &e) {
    // The slots count from zero: Dates[1] serves DETAIL_DATE_FIELD2 and Lookups[2] serves
    // DETAIL_TEXT_FIELD3.
    TQZDBComboEdit *date = e.Slots.Dates[1];
    TQZDBComboEdit *lookup = e.Slots.Lookups[2];
    EXPECT_EQ(date->pos(), QPoint(63, 30));
    EXPECT_EQ(lookup->pos(), QPoint(264, 30));
    // Browsing: nothing opens.
    date->ButtonClick();
    lookup->ButtonClick();
    responder().verifyAllUsed();
    // Switches the open editor from browsing to editing; the same two buttons now open their
    // dialogs.
    press(&e, Qt::Key_F6);
    onDateDialog(QDate(2024, 2, 29));
    date->ButtonClick();
    responder().verifyAllUsed();
    EXPECT_EQ(field("DETAIL_DATE_FIELD2"), QString("2024-02-29"));
    onPickList([](TSelectEditForm &picker) {
      EXPECT_EQ(picker.windowTitle(), QString("密级数据选择编辑窗口"));
      EXPECT_EQ(picker.LookupTable, QString("QZ_DETAIL_TEXT_FIELD3_TABLE"));
      // OK takes the row the picker's query stands on, so the value has to be located first.
      ASSERT_TRUE(picker.Query->Locate("DETAIL_TEXT_FIELD3", {QString("秘密")}));
      picker.button_Ok->click();
    });
    // Return acts on the focused control, so the lookup needs the focus for the key to open its
    // pick list.
    lookup->setFocus();
    press(&e, Qt::Key_Return);
    responder().verifyAllUsed();
    EXPECT_EQ(field("DETAIL_TEXT_FIELD3"), QString("秘密"));
    press(&e, Qt::Key_F8);
    EXPECT_EQ(state(), TDataSetState::dsBrowse);
  });
  QTest::mouseDClick(list->DBGrid->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_EQ(stored("C1", "DETAIL_DATE_FIELD2"), QString("2024-02-29"));
  EXPECT_EQ(stored("C1", "DETAIL_TEXT_FIELD3"), QString("秘密"));
}

TEST_F(DetailEditor, TheWindowAsItStands) {
  addNumberedItems();
  openListOn("A2");
  onEditor([this](TEditArchivesDetailForm &e) {
    EXPECT_EQ(e.objectName(), QString("EditArchivesDetailForm"));
    EXPECT_EQ(e.windowTitle(), QString("档案明细资料录入编辑窗口"));
    // The two panels fill the height exactly: 138 + 72 = 210.
    EXPECT_EQ(e.size(), QSize(807, 210));
    EXPECT_EQ(e.Panel1->size(), QSize(807, 138));
    EXPECT_EQ(e.Panel2->height(), 72);
    EXPECT_EQ(e.y(), 50);
    EXPECT_EQ(e.QZChild->RestoreTop, 160);
    EXPECT_EQ(e.Button_Copy->text(), QString("档案明细资料复制"));
    EXPECT_EQ(e.Button_Copy->geometry(), QRect(338, 9, 131, 25));
    const char *captions[] = {"增加[F5]", "编辑[F6]", "删除[F7]", "保存[F8]", "取消[F9]",
                              "首条",     "前条",     "下条",     "末条",     "关闭[F12]"};
    // Paired with the captions by position, so both lists need the same order and length. The
    // buttons touch: the first starts at 23, the tenth at 23 + 76 * 9 = 707 and ends at 783,
    // inside the width of 807.
    const QList<TBitBtn *> row = {e.Button_add,    e.button_edit,   e.button_delete, e.button_save,
                                  e.button_cancel, e.button1_first, e.button1_prior, e.button1_next,
                                  e.button1_last,  e.button_close};
    for (int i = 0; i < row.size(); ++i) {
      EXPECT_EQ(row[i]->text(), QString(captions[i]));
      EXPECT_EQ(row[i]->geometry(), QRect(23 + 76 * i, 36, 76, 25)) << captions[i];
    }
    EXPECT_FALSE(e.Button_Print->isVisible());
    EXPECT_FALSE(e.button_Ok->isVisible());
    // These two must not exist at all, whereas the print and OK buttons exist and are merely
    // hidden.
    EXPECT_FALSE(e.findChild<QWidget *>("Button_Type"));
    EXPECT_FALSE(e.findChild<QWidget *>("Panel4"));
    // The default definitions: number, name beside it, the note under row 1.
    EXPECT_EQ(e.Slots.Label(1)->text(), QString("资料编号"));
    EXPECT_EQ(e.Slots.Label(2)->text(), QString("资料名称"));
    EXPECT_EQ(e.Slots.Name->pos(), QPoint(264, 10));
    EXPECT_EQ(e.Slots.Note->pos(), QPoint(63, 30));
    EXPECT_EQ(e.Slots.Note->DataField(), QString("DETAIL_TEXT_NOTE"));
    EXPECT_EQ(state(), TDataSetState::dsBrowse);
    qz::test::grabToPng(&e, "detail_editor");
    // The moves stop at the ends and say so.
    responder().answer("已到最后一个纪录", qz::mrOk);
    // One answer covers both clicks: going to the last item is silent, and only the step beyond it
    // raises the message, leaving C2 current.
    e.button1_last->click();
    e.button1_next->click();
    responder().verifyAllUsed();
    EXPECT_EQ(field("DETAIL_RECORD_ID"), QString("C2"));
    responder().answer("已到第一个纪录", qz::mrOk);
    e.button1_first->click();
    e.button1_prior->click();
    responder().verifyAllUsed();
    EXPECT_EQ(field("DETAIL_RECORD_ID"), QString("C1"));
    press(&e, Qt::Key_F6);
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit41);
    type(e.QZDBEdit41, "0007");
    qz::test::grabToPng(&e, "detail_editor_editing");
    // Closing waits for the save or the cancel.
    responder().answer("必须先按“保存”或“取消”按钮后才能关闭窗口", qz::mrOk);
    e.close();
    responder().verifyAllUsed();
    EXPECT_TRUE(e.isVisible());
  });
  QTest::mouseDClick(list->DBGrid->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  // The typed 0007 never reached the table, since the editor was neither saved nor allowed to
  // close by itself.
  EXPECT_EQ(stored("C1", "DETAIL_ARCHIVE_ID"), QString("0001"));
}

}  // namespace

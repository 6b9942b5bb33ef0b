// The master record editor as the archive browser opens it: the window and its layout from the
// default definitions, adding with the category and the archive number's scopes, editing,
// saving with the two checks, copying, the category button, moving, the date and lookup pickers,
// the freed focus control, the delete still to come, the close guard and the restored top.
#include <QLabel>

#include "library/MasterFields.h"
#include "library/QZPanelUnit.h"
#include "shell/MainFormUnit.h"
#include "tests/records/EditorTest.h"

namespace {

using qz::test::EditorTest;
using qz::test::scriptSearchAllData;
using qz::test::scriptSortChoice;

// The scope of numbering mode 1: all categories whose id starts with the same three characters, so
// 001002 shares its numbers with 001. The leading blank is part of the expected text and yields
// two blanks after " AND ".
const QString kSubstring001 = " SUBSTRING(ARCHIVE_TYPE_ID FROM 1 FOR 3) = '001'";

// Fixture for the master record editor. The editor is opened through the browser, because it works
// on the browser's query and arrays and has no state worth testing apart from them.
class EditArchives : public EditorTest {
 protected:
  // The six default definitions, the two pick-list slots asking for the repeat question.
  void defaultsWithRepeats() {
    // Writes the default rows itself so they can be altered before the first opening.
    for (const auto &d : qz::masterfields::defaultDefinitions())
      db().Execute(
          "INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
          "FIELD_FIND_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE) "
          "VALUES (:N, :C, :T, :K, :W, :D, :O, :S)",
          {{"N", QString(d.FieldName)},
           {"C", QString::fromUtf8(d.DisplayName)},
           {"T", QString(d.Type)},
           {"K", QString(d.FindType)},
           {"W", d.Width},
           {"D", d.DisplayWidth},
           {"O", d.Order},
           {"S", QString::fromUtf8(d.OrderType)}});
    // The two repeat flags each add a check. With the number check and the record id that makes
    // four, or three in mode 3, where the number is not checked.
    db().Execute(
        "UPDATE SYS_ARCHIVE_FIELD_TABLE SET FIELD_ITERATION = 1 WHERE FIELD_NAME IN "
        "('TEXT_FIELD1', 'TEXT_FIELD2')");
  }
  // Archives numbered the automatic way: 001 up to 2024000005, 001002 up to 2024000002, 002 up
  // to 2024000009; one archive without a category.
  void addNumbered() {
    addCategory("001", "文书", "G001", 1);
    addCategory("001002", "合同", "001", 1);
    addCategory("002", "会计", "G001", 2);
    // The highest numbers differ by scope on purpose. The next number is 2024000010 over
    // everything, 2024000006 within 001 and its subcategories, and 2024000003 within 001002 alone.
    addArchive("A1", "001", "2024000005", "收文登记", "2024-03-01");
    addArchive("A3", "001002", "2024000002", "购销合同", "2024-03-10");
    addArchive("A5", "002", "2024000009", "总账");
    addArchive("A7", "", "2024000001", "无类别");
  }
  // The list's current row becomes the archive.
  void goTo(const QString &record) {
    // An ASSERT in a helper leaves only the helper. The test goes on with the wrong row current,
    // so look here first when later expectations fail.
    ASSERT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {record})) << record.toStdString();
  }
  // Counts the rows in the table, so a record still being added in the editor is not included.
  int archives() { return count("QZ_ARCHIVE_MASTER_TABLE"); }
};

// A double click opens the editor for viewing, without starting an add or an edit. The test
// compares geometry, button states and the objects shared with the browser.
TEST_F(EditArchives, TheWindowWithTheDefaultDefinitions) {
  addFixture();
  openAll();
  select("001002");
  onEditor([&](TEditArchivesForm &e) {
    EXPECT_EQ(e.windowTitle(), QString("档案资料录入编辑窗口"));
    EXPECT_EQ(e.size(), QSize(807, 248));
    EXPECT_EQ(e.y(), 50);
    EXPECT_EQ(e.Panel4->height(), 32);
    EXPECT_EQ(e.Panel1->size(), QSize(807, 144));
    EXPECT_EQ(e.Panel2->height(), 72);
    EXPECT_EQ(e.Label24->text(), QString("文书 合同"));
    EXPECT_EQ(e.Label24->width(), 777);
    EXPECT_EQ(e.Label24->alignment(), Qt::AlignCenter);
    EXPECT_EQ(e.Label24->font().pixelSize(), 14);
    EXPECT_TRUE(e.Label24->font().bold());
    EXPECT_EQ(e.QZPanel1->FaceColor(), TColor(16761414));
    EXPECT_EQ(e.Button_Type->geometry(), QRect(297, 9, 107, 25));
    EXPECT_EQ(e.Button_Copy->geometry(), QRect(404, 9, 107, 25));
    EXPECT_EQ(e.Button_add->geometry(), QRect(24, 36, 76, 25));
    EXPECT_EQ(e.button_close->geometry(), QRect(708, 36, 76, 25));
    EXPECT_FALSE(e.Button_Print->isVisible());
    EXPECT_FALSE(e.button_Ok->isVisible());
    EXPECT_EQ(e.button_Ok->text(), QString("审核[F3]"));
    // The browser's arrays and query, shared.
    EXPECT_EQ(e.EditDataSet, form->Query);
    // Addresses are compared, not contents. The editor writes its scopes into the browser's own
    // arrays, and the next save reads them there.
    EXPECT_EQ(e.CheckData, &form->CheckData);
    EXPECT_EQ(e.InsertData, &form->InsertData);
    EXPECT_EQ(e.TypeChooser, form->TypeChooser());
    EXPECT_EQ(e.CurrentTypeId, QString("001002"));
    // Browsing: the category button off, copy with add.
    EXPECT_FALSE(e.Button_Type->isEnabled());
    EXPECT_TRUE(e.Button_Copy->isEnabled());
    EXPECT_FALSE(e.button_save->isEnabled());
    // The six default definitions.
    EXPECT_EQ(e.Slots.Label(1)->text(), QString("档案编号"));
    EXPECT_EQ(e.Slots.Label(6)->text(), QString("保密等级"));
    // Columns are 201 apart and a single control is 135 wide. A control over three columns is 135
    // + 2 * 201 = 537 wide, one over two columns 135 + 201 = 336.
    EXPECT_EQ(e.Slots.Name->width(), 537);
    EXPECT_EQ(e.Slots.Lookups[1]->width(), 336);
    EXPECT_EQ(e.Slots.Note->y(), 50);
    EXPECT_EQ(e.Slots.Name->text(), field("ARCHIVE_NAME"));
    // Guards the comparison above, which would also hold if both texts were empty.
    EXPECT_FALSE(field("ARCHIVE_NAME").isEmpty());
    // Each caption ends just left of its control and does not reach into the one before.
    for (int p : {1, 2, 5, 6, 7, 21}) {
      QLabel *label = e.Slots.Label(p);
      EXPECT_TRUE(label->isVisible()) << p;
      // The lower bound is the right edge of the control one column before: 198 for positions 2
      // and 6, and 63 + 201 + 135 = 399 for position 7. Positions 1, 5 and 21 start a row, so the
      // bound is 0.
      EXPECT_GE(label->x(), p == 21 || (p - 1) % 4 == 0 ? 0 : 63 + 201 * ((p - 1) % 4 - 1) + 135)
          << p;
      // A label narrower than its text would be clipped, which a check of the position alone would
      // miss.
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << p;
    }
    qz::test::grabToPng(&e, "edit_archives_default");
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
}

// Runs an add and an edit for each numbering mode and compares the scopes the editor writes into
// the shared arrays. A wrong scope would let repeated numbers through or refuse valid ones.
TEST_F(EditArchives, EachNumberingModeScopesTheChecksOfAnAddAndOfAnEdit) {
  addFixture();
  defaultsWithRepeats();
  struct Row {
    int mode;
    bool automatic;
    QString check;   // entry 0 after an add in 001002 (the mark when untouched)
    QString insert;  // insert entry 3
  };
  // Mode 0 clears the scope, mode 1 takes the first three characters, mode 2 the exact category,
  // and mode 3 leaves the mark untouched. "none" is not compared, because without automatic
  // numbering the fourth insert entry does not exist.
  const QList<Row> table = {
      {0, true, "", ""},
      {1, true, " AND " + kSubstring001, kSubstring001},
      {1, false, " AND " + kSubstring001, "none"},
      {2, true, " AND ARCHIVE_TYPE_ID = '001002'", " ARCHIVE_TYPE_ID = '001002'"},
      {3, true, " AND 1 = 1", "1 = 1"},
  };
  const QString marker = " AND 1 = 1";
  for (const Row &r : table) {
    SCOPED_TRACE(QString("mode %1 automatic %2").arg(r.mode).arg(r.automatic).toStdString());
    // The numbering is set before the browser is opened, since the size of the browser's arrays
    // depends on it.
    numbering(r.mode, r.automatic);
    openAll();
    select("001002");
    // Marks in every scope show what the editor writes and what it leaves.
    ASSERT_EQ(form->CheckData.size(), r.mode == 3 ? 3 : 4);
    for (TCheckData &c : form->CheckData) {
      // The mark is true for any row, so it changes no query result. A scope that still holds it
      // was left alone, while an empty one was actively cleared.
      c.Condition = marker;
      // Starts as true so that the change to false in the automatic modes can be seen.
      c.KeepNumber = true;
    }
    ASSERT_EQ(form->InsertData.size(), r.automatic ? 4 : 3);
    if (r.automatic) form->InsertData[3].Condition = "1 = 1";
    onEditor([&](TEditArchivesForm &e) {
      // The add has already begun when the script runs, so the scopes are checked as the editor
      // set them on opening.
      ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
      const TCheckDataArray &checks = *e.CheckData;
      EXPECT_EQ(checks[0].Condition, r.check);
      // Every repeat question takes entry 0's scope; the record id keeps its own.
      for (int i = 1; i < checks.size() - 1; ++i) EXPECT_EQ(checks[i].Condition, r.check) << i;
      // The last check is the record id. It must stay unique over all archives, so the category
      // scope must not be written into it.
      EXPECT_EQ(checks.last().Condition, marker);
      if (r.automatic)
        EXPECT_EQ(form->InsertData[3].Condition, r.insert);
      else
        EXPECT_EQ(form->InsertData.size(), 3);
      // The number's check focuses the number; an automatic number is drawn anew on a clash.
      EXPECT_EQ(checks[0].Control.data(), e.QZDBEdit41);
      // With an automatic number a clash may be solved by drawing the next one. A number typed by
      // hand belongs to the user and must be kept and refused.
      EXPECT_EQ(checks[0].KeepNumber, !r.automatic);
      EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("001002"));
      EXPECT_EQ(e.focusWidget(), e.QZDBEdit41);
    });
    form->button_add->click();
    responder().verifyAllUsed();
    // The script ends without saving. The browser has to be back in browsing, or the edit that
    // follows would start on a pending row.
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);

    // An edit keeps the number: a clash is refused.
    for (TCheckData &c : form->CheckData) c.KeepNumber = false;
    onEditor([&](TEditArchivesForm &e) {
      ASSERT_EQ(form->Query->State(), TDataSetState::dsEdit);
      EXPECT_EQ(e.CheckData->at(0).Condition, r.check);
      // The flag was set to false just before, so true can only come from the editor. Without it
      // an edit could silently give an existing archive another number.
      EXPECT_TRUE(e.CheckData->at(0).KeepNumber);
    });
    form->button_edit->click();
    responder().verifyAllUsed();
    // The next round needs a browser built under the new numbering. The pointer is cleared so that
    // nothing uses the deleted one.
    delete form;
    form = nullptr;
  }
}

// In mode 2 the scope comes from the record's own category, not from the one selected in the tree.
// Without a category there is no scope to build, so the editor reports it.
TEST_F(EditArchives, ModeTwoScopesAnEditToTheRowsOwnCategoryAndRefusesNone) {
  addFixture();
  addArchive("A7", "", "2024-099", "无类别");
  numbering(2, false);
  openAll();
  select("001");
  // A3 belongs to 001002 but is listed under 001 as well, so the selected category and the
  // record's category differ here.
  goTo("A3");
  onEditor([&](TEditArchivesForm &e) {
    EXPECT_EQ(e.CurrentTypeId, QString("001"));
    EXPECT_EQ(e.CheckData->at(0).Condition, QString(" AND ARCHIVE_TYPE_ID = '001002'"));
  });
  form->button_edit->click();
  responder().verifyAllUsed();

  // An archive without a category: the edit stays, unscoped, its flag and the focus untouched.
  select("G001");
  goTo("A7");
  // The dash is no condition at all. Finding it unchanged afterwards proves that the refused
  // scoping wrote nothing.
  form->CheckData[0].Condition = "-";
  form->CheckData[0].KeepNumber = false;
  onEditor([&](TEditArchivesForm &e) {
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    EXPECT_EQ(e.CheckData->at(0).Condition, QString("-"));
    EXPECT_FALSE(e.CheckData->at(0).KeepNumber);
    EXPECT_EQ(e.Label24->text(), QString());
    press(e, Qt::Key_F9);
    // Pressed in the window: the focus stays where it was.
    e.Slots.Name->setFocus();
    // Pressing F6 inside the window goes the same way as opening with edit: the message comes, and
    // the edit starts all the same.
    responder().answer("错误的档案类别", qz::mrOk);
    press(e, Qt::Key_F6);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    EXPECT_EQ(e.focusWidget(), e.Slots.Name) << e.focusWidget()->objectName().toStdString();
    EXPECT_FALSE(e.CheckData->at(0).KeepNumber);
    press(e, Qt::Key_F9);
    // An add without a category adds nothing.
    e.CurrentTypeId.clear();
    responder().answer("错误的档案类别", qz::mrOk);
    press(e, Qt::Key_F5);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  });
  responder().answer("错误的档案类别", qz::mrOk);
  // This answer is for the message that comes while the editor opens, before the script above gets
  // its turn.
  form->button_edit->click();
  responder().verifyAllUsed();
  // Six archives from the fixture and A7. Neither the refused add nor the cancelled edits changed
  // the number.
  EXPECT_EQ(archives(), 7);

  // An empty list: edit starts nothing and, in mode 2, says why.
  scriptSearchFor(responder(), "档案名称", "等于", "没有这个");
  // The search reopens the list and asks for the sort order again, so that question needs an
  // answer even though nothing will be found.
  scriptSortChoice(responder(), 1);
  form->button_find->click();
  ASSERT_TRUE(form->Query->IsEmpty());
  onEditor([&](TEditArchivesForm &e) {
    responder().answer("错误的档案类别", qz::mrOk);
    // There is no row to take a category from. The message appears, but unlike with A7 no edit
    // starts.
    press(e, Qt::Key_F6);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    // Copy on an empty list does nothing.
    e.Button_Copy->click();
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
}

// The same clash ends in two ways. While adding, the program chose the number and may choose
// again; while editing, the number is the user's and is refused.
TEST_F(EditArchives, AnAutomaticNumberThatClashesIsDrawnAnewOnAddAndRefusedOnEdit) {
  addNumbered();
  numbering(0, true);
  openAll();
  select("001");
  onEditor([&](TEditArchivesForm &e) {
    // Mode 0 numbers over all categories, and the highest is 2024000009 in 002, so the add in 001
    // gets 2024000010.
    ASSERT_EQ(field("ARCHIVE_ID"), QString("2024000010"));
    // Meanwhile someone else takes that number.
    addArchive("B1", "002", "2024000010", "别人的");
    type(e.Slots.Name, "新档案");
    // The save finds 2024000010 taken and stores the record under 2024000011. No message is
    // scripted, because none may come.
    press(e, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  });
  form->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE",
                  "ARCHIVE_NAME = '新档案' AND ARCHIVE_ID = '2024000011' "
                  "AND ARCHIVE_TYPE_ID = '001'"),
            1);

  goTo("A1");
  onEditor([&](TEditArchivesForm &e) {
    // This number belongs to A5 in another category. In mode 0 it still clashes, since the check
    // has no scope.
    type(e.QZDBEdit41, "2024000009");
    responder().answer("档案编号重复", qz::mrOk);
    press(e, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(e.isVisible());
  });
  form->button_edit->click();
  responder().verifyAllUsed();
  // The refused number must not have reached the table, not even after the editor was left.
  EXPECT_EQ(stored("A1", "ARCHIVE_ID"), QString("2024000005"));
}

// The root is no category for an archive, so an add has to ask for one. The question comes twice:
// cancelled on opening, then answered with 002 inside the window.
TEST_F(EditArchives, AnAddWithTheRootSelectedAsksForTheCategory) {
  addFixture();
  openAll();
  ASSERT_EQ(form->CurrentTypeId, QString("G001"));
  onEditor([&](TEditArchivesForm &e) {
    // Cancelled at show: the window stays, browsing, without a new row.
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(archives(), 6);
    // The chooser is modal, so its answer has to be set before the key that opens it.
    onTypeChooser("002");
    press(e, Qt::Key_F5);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
    // The chosen category goes to three places: the editor's current category, the banner and the
    // new record. A missing one would store or show something else than was chosen.
    EXPECT_EQ(e.CurrentTypeId, QString("002"));
    EXPECT_EQ(e.CurrentTypeName, QString("会计"));
    EXPECT_EQ(e.Label24->text(), QString("会计"));
    EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("002"));
    type(e.QZDBEdit41, "2024-100");
    type(e.Slots.Name, "预算");
    press(e, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  });
  // The empty choice stands for cancelling the chooser. The message follows it, both while the
  // editor opens.
  onTypeChooser("");
  responder().answer("必须选择一个档案类别", qz::mrOk);
  form->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE", "ARCHIVE_ID = '2024-100' AND ARCHIVE_TYPE_ID = '002'"),
            1);
  // The browser's own category stays the root.
  EXPECT_EQ(form->CurrentTypeId, QString("G001"));
}

// The number is checked before the name, and the focus goes to the control that is missing its
// value.
TEST_F(EditArchives, AnEmptyNumberOrNameIsRefusedWithItsCaption) {
  addFixture();
  openAll();
  select("002");
  onEditor([&](TEditArchivesForm &e) {
    // The focus starts on the other control, so finding it on the number afterwards shows that the
    // refusal moved it.
    e.Slots.Name->setFocus();
    responder().answer("必须输入档案编号", qz::mrOk);
    press(e, Qt::Key_F8);
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit41);
    // Blanks alone count as empty; otherwise an archive could be stored with an invisible number.
    type(e.QZDBEdit41, "  ");
    responder().answer("必须输入档案编号", qz::mrOk);
    press(e, Qt::Key_F8);
    type(e.QZDBEdit41, "2024-200");
    e.QZDBEdit41->setFocus();
    responder().answer("必须输入档案名称", qz::mrOk);
    press(e, Qt::Key_F8);
    EXPECT_EQ(e.focusWidget(), e.Slots.Name);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert);
    EXPECT_EQ(archives(), 6);
    // What is being typed when F8 is pressed is saved.
    e.Slots.Name->setFocus();
    // The key takes no focus from the control, so the save cannot rely on leaving it to hand over
    // the text. It has to fetch what is pending.
    typeOn(e.Slots.Name, "工资");
    press(e, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  });
  form->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE", "ARCHIVE_ID = '2024-200' AND ARCHIVE_NAME = '工资'"),
            1);
}

// Copies A3 under the numbering modes. The editor first stands on an edit in another category, so
// a scope left from there would show as a wrong number or a missed clash.
TEST_F(EditArchives, ACopyIsNumberedAndCheckedInItsOwnCategoryWithStampsOfItsOwn) {
  struct Row {
    int mode;
    bool automatic;
    QString number;  // the copy's number
    bool refused;    // the copied number clashes in its own category
  };
  // A3 (001002, 2024000002) is copied right after an edit of A5 (002), which left the scope of
  // 002 behind. 001 holds up to 2024000005, 001002 up to 2024000002.
  const QList<Row> table = {
      {0, true, "2024000010", false},  {1, true, "2024000006", false},
      {2, true, "2024000003", false},  {0, false, "2024000002", true},
      {1, false, "2024000002", true},  {2, false, "2024000002", true},
      {3, false, "2024000002", false},
  };
  for (const Row &r : table) {
    SCOPED_TRACE(QString("mode %1 automatic %2").arg(r.mode).arg(r.automatic).toStdString());
    // The rounds share one database. The copy saved in the previous round would shift the numbers
    // expected in this one.
    db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE");
    db().Execute("DELETE FROM QZ_ARCHIVE_TYPE_TABLE");
    addNumbered();
    // The source gets stamps of other users and two ordinary values. The copy must bring along the
    // values and must not bring along the stamps.
    db().Execute(
        "UPDATE QZ_ARCHIVE_MASTER_TABLE SET CREATE_NAME = '李四', CREATE_DATE = '2023-01-01', "
        "EDIT_NAME = '王五', EDIT_DATE = '2023-06-01', NUMBER_FIELD2 = 7.5, TEXT_NOTE = '原件' "
        "WHERE ARCHIVE_RECORD_ID = 'A3'");
    numbering(r.mode, r.automatic);
    openAll();
    select("002");
    const int before = archives();
    onEditor([&](TEditArchivesForm &e) {
      press(e, Qt::Key_F9);
      // Now the source, in a category of its own.
      form->QZTreeViewChange(form->QZTreeView, node("G001"));
      goTo("A3");
      e.Button_Copy->click();
      ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
      EXPECT_EQ(e.Label24->text(), QString("文书 合同"));
      // The record id is the key, so the copy needs a new one. With the old id the record would
      // collide with its source.
      EXPECT_NE(field("ARCHIVE_RECORD_ID"), QString("A3"));
      EXPECT_TRUE(field("ARCHIVE_RECORD_ID").startsWith("A"));
      EXPECT_EQ(field("ARCHIVE_ID"), r.number);
      EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("001002"));
      EXPECT_EQ(field("ARCHIVE_NAME"), QString("购销合同"));
      EXPECT_EQ(field("TEXT_FIELD1"), QString("秘密"));
      EXPECT_EQ(field("DATE_FIELD1"), QString("2024-03-10"));
      EXPECT_EQ(field("NUMBER_FIELD2"), QString("7.5"));
      // The creation stamp names the present user and day, and the edit stamp is empty: a copy is
      // a new record that nobody has edited yet.
      EXPECT_EQ(field("CREATE_NAME"), QString("张三"));
      EXPECT_EQ(field("CREATE_DATE"), QString("2024-03-05"));
      EXPECT_EQ(field("EDIT_NAME"), QString());
      EXPECT_EQ(field("EDIT_DATE"), QString());
      if (r.refused) {
        // The first save is refused and leaves the record in the add state, so another number can
        // be typed and the same copy saved.
        responder().answer("档案编号重复", qz::mrOk);
        press(e, Qt::Key_F8);
        ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
        EXPECT_EQ(archives(), before);
        type(e.QZDBEdit41, "2024-777");
      }
      press(e, Qt::Key_F8);
      EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    });
    // The edit of an archive of 002 first.
    form->button_edit->click();
    responder().verifyAllUsed();
    EXPECT_EQ(archives(), before + 1);
    const QString copied = r.refused ? "2024-777" : r.number;
    // Looks at the stored row, since the fields above only showed what was pending in the editor.
    // The source's note must have been copied as well.
    EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE",
                    "ARCHIVE_ID = '" + copied +
                        "' AND ARCHIVE_TYPE_ID = '001002' AND ARCHIVE_NAME = '购销合同' AND "
                        "CREATE_NAME = '张三' AND CREATE_DATE = '2024-03-05' AND EDIT_NAME IS NULL "
                        "AND EDIT_DATE IS NULL AND TEXT_NOTE = '原件'"),
              1);
    delete form;
    form = nullptr;
  }
}

TEST_F(EditArchives, ACopyOfAnArchiveWithoutACategoryIsRefusedInModeTwo) {
  addNumbered();
  numbering(2, true);
  openAll();
  // A7 has no category. Mode 2 cannot scope its number, so the copy is refused before a new row
  // begins.
  goTo("A7");
  onEditor([&](TEditArchivesForm &e) {
    responder().answer("错误的档案类别", qz::mrOk);
    e.Button_Copy->click();
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    // Copy does nothing while adding.
    goTo("A1");
    // The browser still stands on the root, so this add asks for its category.
    onTypeChooser("001");
    press(e, Qt::Key_F5);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
    const QString number = field("ARCHIVE_ID");
    // The copy button is off while adding, and click on a disabled button does nothing. The
    // unchanged number shows that the pending record was not replaced.
    e.Button_Copy->click();
    EXPECT_EQ(field("ARCHIVE_ID"), number);
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_EQ(archives(), 4);
}

// Changing the category during an add has to move the record, the banner and the scope of the
// number check together. The editor then keeps it for its next add.
TEST_F(EditArchives, TheCategoryButtonGivesTheRowAndTheNextAddItsCategory) {
  addFixture();
  numbering(2, false);
  openAll();
  select("001");
  onEditor([&](TEditArchivesForm &e) {
    ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
    EXPECT_TRUE(e.Button_Type->isEnabled());
    EXPECT_FALSE(e.Button_Copy->isEnabled());
    // The banner still shows where the list stood, the first archive of 001 (A4 of 001002):
    // an add changes it only when the chooser asked for the category.
    EXPECT_EQ(e.Label24->text(), QString("文书 合同"));
    // Cancelled: nothing changes.
    onTypeChooser("");
    e.Button_Type->click();
    EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("001"));
    onTypeChooser("002");
    // The second choice goes through. The record moves from 001 to 002 without leaving the add.
    e.Button_Type->click();
    EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("002"));
    EXPECT_EQ(e.CurrentTypeId, QString("002"));
    EXPECT_EQ(e.Label24->text(), QString("会计"));
    // In mode 2 the number only has to be unique within its category, so the scope must follow the
    // new one. The old scope would look for repeats among the archives of 001.
    EXPECT_EQ(e.CheckData->at(0).Condition, QString(" AND ARCHIVE_TYPE_ID = '002'"));
    press(e, Qt::Key_F9);
    // Browsing, the button does nothing.
    EXPECT_FALSE(e.Button_Type->isEnabled());
    // Calls the handler past the disabled button. It has to check the state itself, and no chooser
    // is scripted here.
    e.Button_TypeClick(&e);
    EXPECT_EQ(e.CurrentTypeId, QString("002"));
    // The next add takes the chosen category.
    press(e, Qt::Key_F5);
    // The add was cancelled, yet the category chosen in it stays with the editor. The browser's
    // selection was 001.
    EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("002"));
  });
  form->button_add->click();
  responder().verifyAllUsed();
}

// The banner belongs to the current record and has to be rebuilt on each move. A8 carries a
// category that does not exist, which must give an empty banner and not the previous one.
TEST_F(EditArchives, MovingShowsEachArchivesCategoryInTheBanner) {
  addFixture();
  addArchive("A8", "999", "2025-001", "无此类别");
  openAll();
  // By archive number: A5, A6, A4, A2, A3, A1, A8.
  goTo("A5");
  onEditor([&](TEditArchivesForm &e) {
    EXPECT_EQ(e.Label24->text(), QString("会计"));
    EXPECT_TRUE(e.button1_next->isEnabled());
    e.button1_last->click();
    EXPECT_EQ(field("ARCHIVE_RECORD_ID"), QString("A8"));
    EXPECT_EQ(e.Label24->text(), QString());
    // The refused move leaves the editor on A8, so the step back after it goes to A1.
    responder().answer("已到最后一个纪录", qz::mrOk);
    e.button1_next->click();
    e.button1_prior->click();
    EXPECT_EQ(e.Label24->text(), QString("文书"));
    // One more step back reaches A3, whose category lies two levels deep. The banner shows both
    // names.
    e.button1_prior->click();
    EXPECT_EQ(e.Label24->text(), QString("文书 合同"));
    e.button1_first->click();
    EXPECT_EQ(e.Label24->text(), QString("会计"));
    responder().answer("已到第一个纪录", qz::mrOk);
    e.button1_prior->click();
    // The move buttons only while browsing.
    press(e, Qt::Key_F6);
    // A move would leave the row that is being edited, so the move buttons are off until it is
    // saved or cancelled.
    EXPECT_FALSE(e.button1_next->isEnabled());
    EXPECT_FALSE(e.button1_first->isEnabled());
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  // The root: no path.
  select("G001");
  onEditor([&](TEditArchivesForm &e) {
    form->Query->First();
    // The editor takes over the root as its category, although that is not one an archive can be
    // added to.
    EXPECT_EQ(e.CurrentTypeId, QString("G001"));
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
}

// Enter in a date control does two jobs: empty, it opens the date dialog; filled, it moves to the
// next control. The button opens the dialog in either case, but only while the record is being
// changed.
TEST_F(EditArchives, TheDateControlsOpenTheirDialogOnTheButtonAndOnEnterWhenEmpty) {
  addFixture();
  openAll();
  select("002");
  onEditor([&](TEditArchivesForm &e) {
    TQZDBComboEdit *date = e.Slots.Dates[0];
    ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
    // Enter in the empty control: the dialog, on today; the day lands and the focus moves on.
    QString seeded;
    // The first argument is the day the script picks; the second receives the day the dialog was
    // opened on.
    onDateDialog(QDate(2024, 3, 8), &seeded);
    date->setFocus();
    press(e, Qt::Key_Return);
    responder().verifyAllUsed();
    EXPECT_EQ(seeded, QString("2024-03-05"));
    EXPECT_EQ(field("DATE_FIELD1"), QString("2024-03-08"));
    // After a choice the focus goes on by itself, so the user can keep entering without another
    // key.
    EXPECT_EQ(e.focusWidget(), e.Slots.Lookups[0]);
    // Filled: Enter just moves on.
    date->setFocus();
    press(e, Qt::Key_Return);
    // No dialog is scripted for this Enter: a filled control must not ask again.
    EXPECT_EQ(e.focusWidget(), e.Slots.Lookups[0]);
    // The button opens it on the control's date.
    onDateDialog(QDate(2024, 4, 1), &seeded);
    date->ButtonClick();
    responder().verifyAllUsed();
    EXPECT_EQ(seeded, QString("2024-03-08"));
    EXPECT_EQ(field("DATE_FIELD1"), QString("2024-04-01"));
    // Cancelled: nothing written; on Enter the focus stays.
    onDateDialog(QDate());
    date->ButtonClick();
    EXPECT_EQ(field("DATE_FIELD1"), QString("2024-04-01"));
    // The date is emptied through the field, since Enter opens the dialog only for an empty
    // control.
    form->Query->FieldByName("DATE_FIELD1")->SetAsString(QString());
    date->setFocus();
    onDateDialog(QDate());
    press(e, Qt::Key_Return);
    responder().verifyAllUsed();
    // After a cancelled dialog the focus must not move on, or the user would pass the empty date
    // without noticing.
    EXPECT_EQ(e.focusWidget(), date);
    EXPECT_EQ(field("DATE_FIELD1"), QString());
    // Browsing: neither the button nor Enter opens it.
    press(e, Qt::Key_F9);
    date->ButtonClick();
    date->setFocus();
    press(e, Qt::Key_Return);
    // While browsing, Enter only moves the focus, even though the date is empty.
    EXPECT_NE(e.focusWidget(), date);
  });
  form->button_add->click();
  responder().verifyAllUsed();
}

// Unlike a date control, a pick-list control opens its list on Enter even when it is filled. The
// focus moves on only after a choice.
TEST_F(EditArchives, TheLookupControlsOpenTheirPickListOnTheButtonAndOnEveryEnter) {
  addFixture();
  // Fills the table behind the first pick list. The values are plain UTF-8 literals and need
  // fromUtf8 to reach the database as the right characters.
  for (const char *value : {"机密", "绝密"})
    db().Execute("INSERT INTO QZ_TEXT_FIELD1_TABLE (TEXT_FIELD1) VALUES (:V)",
                 {{"V", QString::fromUtf8(value)}});
  openAll();
  select("002");
  goTo("A5");
  onEditor([&](TEditArchivesForm &e) {
    TQZDBComboEdit *lookup = e.Slots.Lookups[0];
    ASSERT_EQ(form->Query->State(), TDataSetState::dsEdit);
    ASSERT_EQ(field("TEXT_FIELD1"), QString("秘密"));
    // Enter in a filled control still opens the list, titled by the slot's caption.
    onPickList([](TSelectEditForm &list) {
      EXPECT_EQ(list.windowTitle(), QString("保密等级数据选择编辑窗口"));
      EXPECT_EQ(list.LookupTable, QString("QZ_TEXT_FIELD1_TABLE"));
      // The row has to be made current first, because the confirm button takes the current one.
      ASSERT_TRUE(list.Query->Locate("TEXT_FIELD1", {QString("绝密")}));
      list.button_Ok->click();
    });
    lookup->setFocus();
    press(e, Qt::Key_Return);
    responder().verifyAllUsed();
    EXPECT_EQ(field("TEXT_FIELD1"), QString("绝密"));
    EXPECT_EQ(e.focusWidget(), e.Slots.Lookups[1]);
    // Closed without a choice: nothing written, the focus stays.
    lookup->setFocus();
    onPickList([](TSelectEditForm &list) { list.button_close->click(); });
    press(e, Qt::Key_Return);
    // Verified inside the script, so a list that did not open is reported here and its leftover
    // script cannot be used by the next step.
    responder().verifyAllUsed();
    EXPECT_EQ(field("TEXT_FIELD1"), QString("绝密"));
    EXPECT_EQ(e.focusWidget(), lookup);
    // The button: the list once more.
    onPickList([](TSelectEditForm &list) {
      ASSERT_TRUE(list.Query->Locate("TEXT_FIELD1", {QString("机密")}));
      list.button_Ok->click();
    });
    lookup->ButtonClick();
    responder().verifyAllUsed();
    EXPECT_EQ(field("TEXT_FIELD1"), QString("机密"));
    press(e, Qt::Key_F8);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    // Browsing: nothing opens.
    lookup->ButtonClick();
    e.Slots.Dates[0]->ButtonClick();
    lookup->setFocus();
    press(e, Qt::Key_Return);
  });
  form->button_edit->click();
  responder().verifyAllUsed();
  EXPECT_EQ(stored("A5", "TEXT_FIELD1"), QString("机密"));
  // Saving an edit writes the user into the edit stamp, without anything being entered for it.
  EXPECT_EQ(stored("A5", "EDIT_NAME"), QString("张三"));
}

// The checks belong to the browser and outlive the editor that put its control into them. The
// pointer to the control must turn null with the control, and a clash must still be refused when
// there is nothing to focus.
TEST_F(EditArchives, ACheckWhoseFocusControlWasFreedFocusesNothingAndStillRefuses) {
  addFixture();
  openAll();
  select("001");
  // The first editor leaves its number edit in the browser's check and goes.
  QPointer<QWidget> firstEdit;
  // An add stores its number edit in check 0. The QPointer shows later that this control is really
  // gone.
  onEditor([&](TEditArchivesForm &e) { firstEdit = e.QZDBEdit41; });
  form->button_add->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(firstEdit.isNull());
  EXPECT_TRUE(form->CheckData[0].Control.isNull());
  goTo("A1");
  onEditor([&](TEditArchivesForm &e) {
    ASSERT_EQ(form->Query->State(), TDataSetState::dsEdit);
    // An edit does not enter its own control into the check, so the place left by the first editor
    // stays empty.
    EXPECT_TRUE(e.CheckData->at(0).Control.isNull());
    type(e.QZDBEdit41, "2024-001");
    e.Slots.Name->setFocus();
    // The save has to test the control before focusing it. The message and the refusal must come
    // either way.
    responder().answer("档案编号重复", qz::mrOk);
    press(e, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(e.isVisible());
  });
  form->button_edit->click();
  responder().verifyAllUsed();
  EXPECT_EQ(stored("A1", "ARCHIVE_ID"), QString("2024-003"));
}

TEST_F(EditArchives, DeletingAsksAndTakesTheArchiveWithWhatItOwns) {
  addFixture();
  // One item and one loan hang on A5, so the test can tell whether a deletion takes dependent rows
  // along and whether a no leaves them.
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_RECORD_ID, "
      "DETAIL_ARCHIVE_ID) VALUES ('A5', 'C1', '0001')");
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME) VALUES ('L1', "
      "'A5', '王五')");
  openAll();
  goTo("A5");
  onEditor([&](TEditArchivesForm &e) {
    EXPECT_TRUE(e.button_delete->isEnabled());
    responder().answer("请确认是否删除 ?", qz::mrNo);
    // The key and the button are two ways into the same question, and a no must stop both.
    press(e, Qt::Key_F7);
    responder().answer("请确认是否删除 ?", qz::mrNo);
    e.button_delete->click();
    responder().verifyAllUsed();
    EXPECT_EQ(archives(), 6);
    EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE"), 1);
    EXPECT_EQ(count("QZ_ARCHIVE_LEND_TABLE"), 1);
    // The yes removes the archive and stays in the editor, which then has to cope with the row
    // being gone until it is closed.
    responder().answer("请确认是否删除 ?", qz::mrYes);
    e.button_delete->click();
    responder().verifyAllUsed();
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_EQ(archives(), 5);
  // Items and loans refer to the archive by its record id. Left behind, they would belong to
  // nothing.
  EXPECT_EQ(count("QZ_ARCHIVE_DETAIL_TABLE"), 0);
  EXPECT_EQ(count("QZ_ARCHIVE_LEND_TABLE"), 0);
}

TEST_F(EditArchives, ClosingIsRefusedWhileAddingAndARestoredEditorStandsAt160) {
  addFixture();
  openAll();
  select("002");
  onEditor([&](TEditArchivesForm &e) {
    EXPECT_EQ(e.QZChild->RestoreTop, 160);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
    EXPECT_FALSE(e.button_close->isEnabled());
    // The close button is off while adding, so F12 does nothing and brings no message. Closing the
    // window itself goes another way and is answered with the refusal.
    press(e, Qt::Key_F12);
    EXPECT_TRUE(e.isVisible());
    responder().answer("必须先按“保存”或“取消”按钮后才能关闭窗口", qz::mrOk);
    // close returns false when the window refuses, and the pending add must still be there
    // afterwards.
    EXPECT_FALSE(e.close());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert);
    e.showMinimized();
    // Minimizing and restoring are reported through events, so they have to be handled before the
    // position is checked.
    QApplication::processEvents();
    e.showNormal();
    QApplication::processEvents();
    // The editor opens at a top of 50 and is put at RestoreTop, 160, after it was minimized.
    EXPECT_EQ(e.y(), 160);
    press(e, Qt::Key_F9);
    press(e, Qt::Key_F12);
    EXPECT_FALSE(e.isVisible());
  });
  form->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(archives(), 6);
}

TEST_F(EditArchives, F3PressesTheHiddenCheckButtonWithTheVerifyRight) {
  addFixture();
  // The right is set before the browser is opened, so that the browser and its editor start out
  // with it.
  db().Execute("UPDATE SYS_RIGHT_TABLE SET VERIFY_RIGHT = '是'");
  openAll();
  int result = 0;
  onEditor([&](TEditArchivesForm &e) {
    // Not while editing.
    press(e, Qt::Key_F6);
    // With an edit pending the key must not close the window, since that would bypass the question
    // of saving.
    press(e, Qt::Key_F3);
    EXPECT_TRUE(e.isVisible());
    press(e, Qt::Key_F9);
    press(e, Qt::Key_F3);
    EXPECT_FALSE(e.isVisible());
    // The result is read inside the script, while the editor still exists. It is compared after
    // the double click returns.
    result = e.ModalResult();
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_EQ(result, int(qz::mrOk));
  // Without the right F3 does nothing.
  db().Execute("UPDATE SYS_RIGHT_TABLE SET VERIFY_RIGHT = '否'");
  delete form;
  openAll();
  onEditor([&](TEditArchivesForm &e) {
    // The button stays hidden in both cases, so its enabled state is what decides whether F3
    // presses it.
    EXPECT_FALSE(e.button_Ok->isEnabled());
    press(e, Qt::Key_F3);
    EXPECT_TRUE(e.isVisible());
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
}

TEST_F(EditArchives, WithoutTheAddRightTheEditorOnlyShowsAndMoves) {
  addFixture();
  // The rights are withdrawn before the browser is opened, and the editor takes them over from
  // there.
  grant(false, false, false);
  openAll();
  onEditor([&](TEditArchivesForm &e) {
    for (TBitBtn *b : {e.Button_add, e.button_edit, e.button_delete, e.Button_Copy, e.Button_Type,
                       e.button_save})
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(e.button1_next->isEnabled());
    EXPECT_TRUE(e.button_close->isEnabled());
    // The keys must respect the rights as the buttons do. The state stays at browsing, so none of
    // them started an add or an edit.
    for (int k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7}) press(e, k);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    // The data controls are read only.
    EXPECT_TRUE(e.QZDBEdit41->ReadOnly());
    EXPECT_TRUE(e.Slots.Name->ReadOnly());
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_EQ(archives(), 6);
}

}  // namespace

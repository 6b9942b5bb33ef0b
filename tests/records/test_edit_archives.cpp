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

const QString kNotYet = FunctionNotAvailableMessage("删除[F7]");
const QString kSubstring001 = " SUBSTRING(ARCHIVE_TYPE_ID FROM 1 FOR 3) = '001'";

class EditArchives : public EditorTest {
 protected:
  // The six default definitions, the two pick-list slots asking for the repeat question.
  void defaultsWithRepeats() {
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
    addArchive("A1", "001", "2024000005", "收文登记", "2024-03-01");
    addArchive("A3", "001002", "2024000002", "购销合同", "2024-03-10");
    addArchive("A5", "002", "2024000009", "总账");
    addArchive("A7", "", "2024000001", "无类别");
  }
  // The list's current row becomes the archive.
  void goTo(const QString &record) {
    ASSERT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {record})) << record.toStdString();
  }
  int archives() { return count("QZ_ARCHIVE_MASTER_TABLE"); }
};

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
    EXPECT_EQ(e.Slots.Name->width(), 537);
    EXPECT_EQ(e.Slots.Lookups[1]->width(), 336);
    EXPECT_EQ(e.Slots.Note->y(), 50);
    EXPECT_EQ(e.Slots.Name->text(), field("ARCHIVE_NAME"));
    EXPECT_FALSE(field("ARCHIVE_NAME").isEmpty());
    // Each caption ends just left of its control and does not reach into the one before.
    for (int p : {1, 2, 5, 6, 7, 21}) {
      QLabel *label = e.Slots.Label(p);
      EXPECT_TRUE(label->isVisible()) << p;
      EXPECT_GE(label->x(), p == 21 || (p - 1) % 4 == 0 ? 0 : 63 + 201 * ((p - 1) % 4 - 1) + 135)
          << p;
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << p;
    }
    qz::test::grabToPng(&e, "edit_archives_default");
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
}

TEST_F(EditArchives, EachNumberingModeScopesTheChecksOfAnAddAndOfAnEdit) {
  addFixture();
  defaultsWithRepeats();
  struct Row {
    int mode;
    bool automatic;
    QString check;   // entry 0 after an add in 001002 (the mark when untouched)
    QString insert;  // insert entry 3
  };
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
    numbering(r.mode, r.automatic);
    openAll();
    select("001002");
    // Marks in every scope show what the editor writes and what it leaves.
    ASSERT_EQ(form->CheckData.size(), r.mode == 3 ? 3 : 4);
    for (TCheckData &c : form->CheckData) {
      c.Condition = marker;
      c.KeepNumber = true;
    }
    ASSERT_EQ(form->InsertData.size(), r.automatic ? 4 : 3);
    if (r.automatic) form->InsertData[3].Condition = "1 = 1";
    onEditor([&](TEditArchivesForm &e) {
      ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
      const TCheckDataArray &checks = *e.CheckData;
      EXPECT_EQ(checks[0].Condition, r.check);
      // Every repeat question takes entry 0's scope; the record id keeps its own.
      for (int i = 1; i < checks.size() - 1; ++i) EXPECT_EQ(checks[i].Condition, r.check) << i;
      EXPECT_EQ(checks.last().Condition, marker);
      if (r.automatic)
        EXPECT_EQ(form->InsertData[3].Condition, r.insert);
      else
        EXPECT_EQ(form->InsertData.size(), 3);
      // The number's check focuses the number; an automatic number is drawn anew on a clash.
      EXPECT_EQ(checks[0].Control.data(), e.QZDBEdit41);
      EXPECT_EQ(checks[0].KeepNumber, !r.automatic);
      EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("001002"));
      EXPECT_EQ(e.focusWidget(), e.QZDBEdit41);
    });
    form->button_add->click();
    responder().verifyAllUsed();
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);

    // An edit keeps the number: a clash is refused.
    for (TCheckData &c : form->CheckData) c.KeepNumber = false;
    onEditor([&](TEditArchivesForm &e) {
      ASSERT_EQ(form->Query->State(), TDataSetState::dsEdit);
      EXPECT_EQ(e.CheckData->at(0).Condition, r.check);
      EXPECT_TRUE(e.CheckData->at(0).KeepNumber);
    });
    form->button_edit->click();
    responder().verifyAllUsed();
    delete form;
    form = nullptr;
  }
}

TEST_F(EditArchives, ModeTwoScopesAnEditToTheRowsOwnCategoryAndRefusesNone) {
  addFixture();
  addArchive("A7", "", "2024-099", "无类别");
  numbering(2, false);
  openAll();
  select("001");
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
  form->button_edit->click();
  responder().verifyAllUsed();
  EXPECT_EQ(archives(), 7);

  // An empty list: edit starts nothing and, in mode 2, says why.
  scriptSearchFor(responder(), "档案名称", "等于", "没有这个");
  scriptSortChoice(responder(), 1);
  form->button_find->click();
  ASSERT_TRUE(form->Query->IsEmpty());
  onEditor([&](TEditArchivesForm &e) {
    responder().answer("错误的档案类别", qz::mrOk);
    press(e, Qt::Key_F6);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    // Copy on an empty list does nothing.
    e.Button_Copy->click();
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
}

TEST_F(EditArchives, AnAutomaticNumberThatClashesIsDrawnAnewOnAddAndRefusedOnEdit) {
  addNumbered();
  numbering(0, true);
  openAll();
  select("001");
  onEditor([&](TEditArchivesForm &e) {
    ASSERT_EQ(field("ARCHIVE_ID"), QString("2024000010"));
    // Meanwhile someone else takes that number.
    addArchive("B1", "002", "2024000010", "别人的");
    type(e.Slots.Name, "新档案");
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
    type(e.QZDBEdit41, "2024000009");
    responder().answer("档案编号重复", qz::mrOk);
    press(e, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(e.isVisible());
  });
  form->button_edit->click();
  responder().verifyAllUsed();
  EXPECT_EQ(stored("A1", "ARCHIVE_ID"), QString("2024000005"));
}

TEST_F(EditArchives, AnAddWithTheRootSelectedAsksForTheCategory) {
  addFixture();
  openAll();
  ASSERT_EQ(form->CurrentTypeId, QString("G001"));
  onEditor([&](TEditArchivesForm &e) {
    // Cancelled at show: the window stays, browsing, without a new row.
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(archives(), 6);
    onTypeChooser("002");
    press(e, Qt::Key_F5);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
    EXPECT_EQ(e.CurrentTypeId, QString("002"));
    EXPECT_EQ(e.CurrentTypeName, QString("会计"));
    EXPECT_EQ(e.Label24->text(), QString("会计"));
    EXPECT_EQ(field("ARCHIVE_TYPE_ID"), QString("002"));
    type(e.QZDBEdit41, "2024-100");
    type(e.Slots.Name, "预算");
    press(e, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  });
  onTypeChooser("");
  responder().answer("必须选择一个档案类别", qz::mrOk);
  form->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE", "ARCHIVE_ID = '2024-100' AND ARCHIVE_TYPE_ID = '002'"),
            1);
  // The browser's own category stays the root.
  EXPECT_EQ(form->CurrentTypeId, QString("G001"));
}

TEST_F(EditArchives, AnEmptyNumberOrNameIsRefusedWithItsCaption) {
  addFixture();
  openAll();
  select("002");
  onEditor([&](TEditArchivesForm &e) {
    e.Slots.Name->setFocus();
    responder().answer("必须输入档案编号", qz::mrOk);
    press(e, Qt::Key_F8);
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit41);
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
    typeOn(e.Slots.Name, "工资");
    press(e, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  });
  form->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE", "ARCHIVE_ID = '2024-200' AND ARCHIVE_NAME = '工资'"),
            1);
}

}  // namespace

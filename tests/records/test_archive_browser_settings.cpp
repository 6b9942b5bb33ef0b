// The archive browser's settings button and its print button: the field definitions with the
// rebuild after a change (columns, captions, sort keys, checks, every user's layout gone, the
// search and order kept), the reminder field, and what the print door receives.
#include <QCheckBox>
#include <QHeaderView>

#include "library/QZEditUnit.h"
#include "library/QZSettingFun.h"
#include "reports/PrintDoor.h"
#include "shell/MainFormUnit.h"
#include "structure/FieldDefinitionEditorForm.h"
#include "structure/SetArchiveFieldFormUnit.h"
#include "structure/SetArchivesDatePromptFormUnit.h"
#include "tests/library/ModalScripts.h"
#include "tests/records/BrowserTest.h"
#include "tests/structure/support/DefinitionScripts.h"

namespace {

using qz::test::BrowserTest;
using qz::test::chooseEntry;
using qz::test::editDefinitionPosition;
using qz::test::scriptDefinitionsWindow;
using qz::test::scriptSearchFor;
using qz::test::scriptSortChoice;
using qz::test::shownWindow;

class BrowserSettings : public BrowserTest {
 protected:
  void TearDown() override {
    qz::printdoor::installPrintDoor({});
    BrowserTest::TearDown();
  }
  // The choice of "设 置": its items, caption and preset are checked, then `item` is chosen
  // (0 closes it).
  void scriptSettingsChoice(int item) {
    responder().onDialog(shownWindow([item](QDialog &d) {
      auto &chooser = static_cast<TRadioChoiceForm &>(d);
      EXPECT_EQ(d.windowTitle(), QString("操作选择"));
      EXPECT_EQ(chooser.RadioGroup->Items(), QStringList({"设置档案字段", "设置档案提醒字段"}));
      EXPECT_EQ(chooser.RadioGroup->ItemIndex(), 0);
      if (item == 0) {
        d.close();
        return;
      }
      chooser.RadioGroup->SetItemIndex(item - 1);
      chooser.Button_ok->click();
    }));
  }
  // The definitions window, handed to `drive` while it is shown.
  void scriptDefinitions(const std::function<void(TSetArchiveFieldForm &)> &drive) {
    scriptDefinitionsWindow<TSetArchiveFieldForm>(responder(), drive);
  }
  // A position of the shown definitions window clicked and its row editor driven.
  void editPosition(TSetArchiveFieldForm &window, int position,
                    const std::function<void(TFieldDefinitionEditorForm &)> &drive) {
    editDefinitionPosition(responder(), window, position, drive);
  }
  // The reminder dialog, handed to `drive`; its list's items are recorded.
  void scriptReminder(const std::function<void(TSetArchivesDatePromptForm &)> &drive,
                      QStringList *items = nullptr) {
    responder().onDialog([drive, items](QDialog &d) {
      auto *dialog = dynamic_cast<TSetArchivesDatePromptForm *>(&d);
      EXPECT_TRUE(dialog) << "not the reminder dialog";
      if (!dialog) return int(qz::mrCancel);
      d.show();
      if (items) *items = dialog->QZDBComboBox1->Items();
      drive(*dialog);
      return d.isVisible() ? int(qz::mrCancel) : d.result();
    });
  }
  void storeLayout(const QString &user, const QString &field, int width) {
    db().Execute(
        "INSERT INTO SYS_ARCHIVE_DBGRID_TABLE (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME, "
        "FIELD_WIDTH, FIELD_ORDER) VALUES (:U, 'ArchiveForm', 'DBGrid1', :F, :W, 3)",
        {{"U", user}, {"F", field}, {"W", width}});
  }
  int storedLayouts() { return count("SYS_ARCHIVE_DBGRID_TABLE", "FORM_NAME = 'ArchiveForm'"); }
  QStringList checkMessages() {
    QStringList out;
    for (const TCheckData &c : form->CheckData) out << c.Message;
    return out;
  }
  void addDefinition(const QString &column, const QString &caption, const QString &type,
                     const QString &find, int order, const QString &orderType = "是") {
    db().Execute(
        "INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
        "FIELD_FIND_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE) VALUES "
        "(:N, :C, :T, :F, 0, 10, :O, :OT)",
        {{"N", column}, {"C", caption}, {"T", type}, {"F", find}, {"O", order}, {"OT", orderType}});
  }
};

TEST_F(BrowserSettings, TheFieldDefinitionsAreForAdministratorsWithANode) {
  addFixture();
  IsSystemAdmin = true;
  openAll();
  // Closed: nothing.
  scriptSettingsChoice(0);
  form->Button_Other->click();
  responder().verifyAllUsed();

  IsSystemAdmin = false;
  scriptSettingsChoice(1);
  responder().answer("只有系统管理员才能设置", qz::mrOk);
  form->Button_OtherClick(nullptr);
  responder().verifyAllUsed();

  IsSystemAdmin = true;
  form->QZTreeViewChange(form->QZTreeView, nullptr);
  scriptSettingsChoice(1);
  responder().answer("必须选择一个档案类别节点", qz::mrOk);
  form->Button_Other->click();
  responder().verifyAllUsed();
}

TEST_F(BrowserSettings, AVisitWithoutAChangeRebuildsNothing) {
  addFixture();
  IsSystemAdmin = true;
  openAll();
  storeLayout("0002", "ARCHIVE_NAME", 200);
  const QString statementBefore = statement();
  scriptSettingsChoice(1);
  scriptDefinitions([](TSetArchiveFieldForm &window) {
    EXPECT_TRUE(window.DefinitionsExist);
    EXPECT_EQ(window.SpeedButton(1)->text(), QString("档案编号"));
    EXPECT_EQ(window.SpeedButton(6)->text(), QString("保密等级"));
    EXPECT_EQ(window.SpeedButton(7)->text(), QString("存放位置"));
    EXPECT_FALSE(window.findChild<QWidget *>("BitBtn1"));
  });
  form->Button_Other->click();
  responder().verifyAllUsed();
  EXPECT_EQ(storedLayouts(), 1);
  EXPECT_EQ(statement(), statementBefore);
}

TEST_F(BrowserSettings, AChangeRebuildsTheListAndDropsEveryUsersLayout) {
  addFixture();
  IsSystemAdmin = true;
  scriptSearchFor(responder(), "档案名称", "相似", "登记");
  scriptSortChoice(responder(), 2);  // by the archive name
  open();
  responder().verifyAllUsed();
  ASSERT_EQ(listed(), QStringList({"A2", "A1"}));
  const QString condition = form->PresetCondition;
  const QString order = form->OrderByText;
  storeLayout("0001", "ARCHIVE_NAME", 180);
  storeLayout("0002", "ARCHIVE_NAME", 200);
  ASSERT_FALSE(form->SortCaptions.contains("案卷号"));

  scriptSettingsChoice(1);
  scriptDefinitions([this](TSetArchiveFieldForm &window) {
    EXPECT_EQ(window.DefinitionsQuery, form->QyFieldName);
    editPosition(window, 8, [](TFieldDefinitionEditorForm &e) {
      e.QZEdit1->SetText("案卷号");
      chooseEntry(e.QZComboBox1, "7字符字段");
      chooseEntry(e.QZComboBox2, "选择输入");
      e.CheckBox1->setChecked(true);
      e.CheckBox2->setChecked(true);
      e.Button_ok->click();
    });
    EXPECT_EQ(window.SpeedButton(8)->text(), QString("案卷号"));
    EXPECT_EQ(window.QZDBComboEdit_TEXT_FIELD[6]->geometry(), QRect(668, 30, 135, 20));
    qz::test::grabToPng(&window, "archive_fields_from_browser");
  });
  form->Button_Other->click();
  responder().verifyAllUsed();

  EXPECT_EQ(scalar("SELECT FIELD_FIND_TYPE || '|' || FIELD_ORDER || '|' || FIELD_ITERATION FROM "
                   "SYS_ARCHIVE_FIELD_TABLE WHERE FIELD_NAME = 'TEXT_FIELD7'")
                .toString(),
            QString("DT|8|1"));
  // Columns and captions follow at once.
  EXPECT_EQ(titles(),
            QStringList({"档案类别", "档案编号", "档案名称", "档案日期", "保密等级", "存放位置",
                         "案卷号", "档案备注", "建档人员", "建档日期", "修改人员", "修改日期"}));
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("TEXT_FIELD7")], QString("案卷号"));
  EXPECT_EQ(form->SortCaptions.indexOf("案卷号"), 5);
  EXPECT_EQ(form->SortFields.value(5), QString("TEXT_FIELD7"));
  // The repeat check of the new column stands between the archive number and the record id.
  EXPECT_EQ(checkMessages(), QStringList({"档案编号重复", "案卷号重复,是否保存", "纪录编号重复"}));
  EXPECT_EQ(form->Query->CheckData(), &form->CheckData);
  EXPECT_EQ(form->MasterPrintFields[6].FieldName, QString("TEXT_FIELD7"));
  // Every user's stored layout of the grid is gone; the search and the order stay.
  EXPECT_EQ(storedLayouts(), 0);
  EXPECT_TRUE(form->Query->Active());
  EXPECT_EQ(form->PresetCondition, condition);
  EXPECT_EQ(form->OrderByText, order);
  EXPECT_TRUE(statement().endsWith(order));
  EXPECT_EQ(listed(), QStringList({"A2", "A1"}));
  EXPECT_FALSE(form->Query->ControlsDisabled());

  // The next browser of this user starts from the definition widths, with the new column.
  delete form;
  form = nullptr;
  openAll();
  EXPECT_TRUE(titles().contains("案卷号"));
}

TEST_F(BrowserSettings, ACaptionRenamedReachesTheArchiveNumberCheck) {
  addFixture();
  IsSystemAdmin = true;
  openAll();
  scriptSettingsChoice(1);
  scriptDefinitions([this](TSetArchiveFieldForm &window) {
    editPosition(window, 1, [](TFieldDefinitionEditorForm &e) {
      EXPECT_FALSE(e.QZComboBox1->isEnabled());
      e.QZEdit1->SetText("档号");
      e.Button_ok->click();
    });
  });
  form->Button_Other->click();
  responder().verifyAllUsed();
  EXPECT_EQ(checkMessages(), QStringList({"档号重复", "纪录编号重复"}));
  EXPECT_EQ(titles().value(1), QString("档号"));
}

// The reminder as the browser stores it, one row per visit of "设置档案提醒字段".
TEST_F(BrowserSettings, TheReminderFieldIsChosenAmongTheDateSlots) {
  addFixture();
  addDefinition("ARCHIVE_ID", "档案编号", "String", "T", 1);
  addDefinition("ARCHIVE_NAME", "档案名称", "String", "T", 2);
  addDefinition("DATE_FIELD1", "档案日期", "Date", "D", 5);
  // Typed "DATE" but naming a text column: not offered (mended).
  addDefinition("TEXT_FIELD1", "保密等级", "DATE", "DT", 6);
  addDefinition("DATE_FIELD3", "到期日期", "DATE", "D", 9);
  IsSystemAdmin = true;
  openAll();
  const QStringList offered = {"档案日期", "到期日期", "", ""};

  struct Row {
    const char *caption, *days;
    bool clearDays;  // the days cleared first: refused, then typed
    const char *field, *name, *daysSaved;
    const char *session;
    int sessionDays;
  };
  const Row rows[] = {
      {"档案日期", "30", false, "DATE_FIELD1", "档案日期", "30", "DATE_FIELD1", 30},
      {"到期日期", "7", true, "DATE_FIELD3", "到期日期", "7", "DATE_FIELD3", 7},
      // An empty item switches the reminder off and keeps the caption and the days.
      {"", "", true, "否", "到期日期", "7", "", 7},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.caption);
    const QString savedName = ReadSetting("提醒名称");
    const int days = ReminderDays;
    QStringList items;
    scriptSettingsChoice(2);
    scriptReminder(
        [&](TSetArchivesDatePromptForm &d) {
          // The caption stored last is chosen, the session's days shown.
          if (!savedName.isEmpty()) {
            EXPECT_EQ(d.QZDBComboBox1->Text(), savedName);
          }
          EXPECT_EQ(d.QZEdit1->Text(), QString::number(days));
          d.QZDBComboBox1->SetItemIndex(d.QZDBComboBox1->findText(QString::fromUtf8(r.caption)));
          if (r.clearDays) {
            d.QZEdit1->clear();
            if (*r.caption) {
              responder().answer("必须输入提醒天数", qz::mrOk);
              d.Button_ok->click();
              EXPECT_TRUE(d.isVisible());
            }
          }
          d.QZEdit1->SetText(QString::fromUtf8(r.days));
          d.Button_ok->click();
        },
        &items);
    form->Button_Other->click();
    responder().verifyAllUsed();
    EXPECT_EQ(items, offered);
    EXPECT_EQ(ReadSetting("提醒字段"), QString::fromUtf8(r.field));
    EXPECT_EQ(ReadSetting("提醒名称"), QString::fromUtf8(r.name));
    EXPECT_EQ(ReadSetting("提醒天数"), QString::fromUtf8(r.daysSaved));
    EXPECT_EQ(ReminderFieldName, QString::fromUtf8(r.session));
    EXPECT_EQ(ReminderDays, r.sessionDays);
  }
}

TEST_F(BrowserSettings, WithoutADateSlotTheReminderIsSwitchedOff) {
  addFixture();
  addDefinition("ARCHIVE_ID", "档案编号", "String", "T", 1);
  addDefinition("ARCHIVE_NAME", "档案名称", "String", "T", 2);
  // Only a "DATE" row that names a text column.
  addDefinition("TEXT_FIELD1", "保密等级", "DATE", "DT", 6);
  SaveSetting("提醒字段", "DATE_FIELD1");
  SaveSetting("提醒名称", "档案日期");
  SaveSetting("提醒天数", "30");
  ReminderFieldName = "DATE_FIELD1";
  ReminderDays = 30;
  // Not an administrator: the path has no test of its own (the button shows only to them).
  IsSystemAdmin = false;
  openAll();
  scriptSettingsChoice(2);
  responder().answer("档案字段没有日期字段,不能设置提醒字段", qz::mrOk);
  form->Button_OtherClick(nullptr);
  responder().verifyAllUsed();
  EXPECT_EQ(ReadSetting("提醒字段"), QString("否"));
  EXPECT_EQ(ReadSetting("提醒名称"), QString("档案日期"));
  EXPECT_EQ(ReadSetting("提醒天数"), QString("30"));
  EXPECT_TRUE(ReminderFieldName.isEmpty());
  EXPECT_EQ(ReminderDays, 30);
}

TEST_F(BrowserSettings, ThePrintDoorReceivesTheListAndItsExport) {
  addFixture();
  openAll();
  // Without the door the command names itself as not available yet, the root selected.
  ASSERT_EQ(form->CurrentNode, form->QZTreeView->topLevelItem(0));
  responder().answer(FunctionNotAvailableMessage("打印F11"), qz::mrOk);
  form->button_print->click();
  responder().verifyAllUsed();
  EXPECT_FALSE(form->Query->ControlsDisabled());

  qz::printdoor::PrintDoorFields seen;
  bool disabledMeanwhile = false;
  qz::printdoor::installPrintDoor([&](const qz::printdoor::PrintDoorFields &fields) {
    seen = fields;
    disabledMeanwhile = form->Query->ControlsDisabled();
  });
  form->button_print->click();
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_FALSE(form->Query->ControlsDisabled());
  EXPECT_EQ(seen.PrintIndex, QString("ArchiveForm"));
  EXPECT_EQ(seen.TemplateMode, 1);
  EXPECT_EQ(seen.ChooserCaptionSingle, QString("设置档案资料报表(单表报表模版)"));
  EXPECT_TRUE(seen.ChooserCaptionMasterDetail.isEmpty());
  EXPECT_EQ(seen.MasterDataSetSpec, QString("M,ArchiveForm.Query"));
  EXPECT_TRUE(seen.DetailDataSetSpec.isEmpty());
  EXPECT_TRUE(seen.DetailPrintFields.isEmpty());
  EXPECT_EQ(seen.TemplateFolder, DatabaseDir);
  EXPECT_TRUE(seen.TemplateDataTable.isEmpty());
  EXPECT_TRUE(seen.ExcelRowNumbers);
  EXPECT_TRUE(seen.ExcelEnabled);
  EXPECT_EQ(seen.ExcelDataSet.data(), static_cast<TDataSet *>(form->Query));
  EXPECT_EQ(seen.ExcelReportName, QString("档案资料"));
  ASSERT_EQ(seen.MasterPrintFields.size(), 48);
  ASSERT_EQ(seen.ExcelFields.size(), 48);
  for (int i = 0; i < 48; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen.MasterPrintFields[i].FieldName, form->MasterPrintFields[i].FieldName);
    EXPECT_EQ(seen.ExcelFields[i].Name, form->MasterPrintFields[i].FieldName);
    EXPECT_TRUE(seen.ExcelFields[i].Spare.isEmpty());
    EXPECT_EQ(seen.ExcelFields[i].Caption, form->MasterPrintFields[i].Caption);
  }
  EXPECT_EQ(seen.ExcelFields[0].Name, QString("ARCHIVE_TYPE_NAME"));
  EXPECT_EQ(seen.ExcelFields[0].Caption, QString("档案类别"));
  EXPECT_EQ(seen.MasterPrintFields[1].DataSetKey, QString("M"));
  EXPECT_TRUE(seen.MasterPrintFields[1].AsMasterField);
  EXPECT_TRUE(seen.MasterPrintFields[1].AsDetailField);
  // The window and its list are found under the names the data set spec gives.
  EXPECT_EQ(form->objectName(), QString("ArchiveForm"));
  EXPECT_EQ(form->Query->objectName(), QString("Query"));

  // A door that fails leaves the list's controls enabled again.
  qz::printdoor::installPrintDoor(
      [](const qz::printdoor::PrintDoorFields &) { throw std::runtime_error("door failed"); });
  EXPECT_ANY_THROW(form->button_printClick(nullptr));
  EXPECT_FALSE(form->Query->ControlsDisabled());

  // Without any selection printing is refused.
  form->QZTreeViewChange(form->QZTreeView, nullptr);
  responder().answer("必须选择一个档案类别节点", qz::mrOk);
  form->button_print->click();
  responder().verifyAllUsed();
}

}  // namespace

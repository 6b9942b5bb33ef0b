// The archive browser's settings button "设 置" and its print button "打印F11": the field
// definitions with the rebuild that follows them, the reminder field, and what the print door
// receives.
#include <QScopeGuard>
#include <QStackedLayout>
#include <memory>

#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZQueryUnit.h"
#include "records/ArchiveFormUnit.h"
#include "structure/ReminderField.h"
#include "structure/SetArchiveFieldFormUnit.h"
#include "structure/SetArchivesDatePromptFormUnit.h"

namespace {

namespace rf = qz::reminderfield;

const QString kNoNode = QStringLiteral("必须选择一个档案类别节点");

}  // namespace

void TArchiveForm::Button_OtherClick(QObject *) {
  switch (ChooseOneOfTwoDefault(0, QStringLiteral("设置档案字段"),
                                QStringLiteral("设置档案提醒字段"), QStringLiteral("操作选择"))) {
    case 1:
      EditFieldDefinitions();
      break;
    case 2:
      ChooseReminderField();
      break;
    default:
      break;
  }
}

void TArchiveForm::EditFieldDefinitions() {
  if (!IsSystemAdmin) {
    ShowPromptMessage(QStringLiteral("只有系统管理员才能设置"));
    return;
  }
  if (!CurrentNode) {
    ShowPromptMessage(kNoNode);
    return;
  }
  bool changed = false;
  {
    auto window = std::make_unique<TSetArchiveFieldForm>(this);
    window->DoCreate();
    window->DefinitionsQuery = QyFieldName;
    ForceForegroundFocus(window.get());
    window->ShowModal();
    changed = window->DefinitionsChanged;
  }
  if (changed) ApplyChangedDefinitions();
}

void TArchiveForm::ApplyChangedDefinitions() {
  BuildMasterCheckArray();
  Query->SetCheckData(CheckData);
  QyFieldName->CloseQuery();
  QyFieldName->OpenQuery();
  Query->CloseQuery();
  // The stored widths and orders were made for the columns that were: every user starts again
  // from the definitions.
  DBGrid1->ResetLayoutAllUsers();
  DBGrid1->LayoutApplied = false;
  ApplyMasterColumnOrder();
  ApplyMasterColumnSetup();
  DBGrid1->ApplyLayout();
  // The search condition and the order stay in force.
  ReloadArchiveList();
  DBGrid1->raise();
}

void TArchiveForm::ChooseReminderField() {
  auto dialog = std::make_unique<TSetArchivesDatePromptForm>(this);
  dialog->DoCreate();
  const QList<rf::ReminderSlot> choices = rf::reminderSlots(QyFieldName);
  if (choices.isEmpty()) {
    ShowPromptMessage(QStringLiteral("档案字段没有日期字段,不能设置提醒字段"));
    rf::switchReminderOff();
    return;
  }
  QStringList items;
  for (const rf::ReminderSlot &slot : choices) items << slot.DisplayName;
  items << QString() << QString();
  dialog->QZDBComboBox1->SetItems(items);
  ForceForegroundFocus(dialog.get());
  dialog->ShowModal();
  rf::storeReminderChoice(choices, dialog->QZDBComboBox1->Text(), dialog->QZEdit1->Text());
}

qz::printdoor::PrintDoorFields TArchiveForm::ArchivePrintDoorFields() const {
  qz::printdoor::PrintDoorFields door;
  door.ChooserCaptionSingle = QStringLiteral("设置档案资料报表(单表报表模版)");
  door.MasterPrintFields = MasterPrintFields;
  door.MasterDataSetSpec = QStringLiteral("M,ArchiveForm.Query");
  door.TemplateDataTable = QString();
  door.TemplateFolder = DatabaseDir;
  door.PrintIndex = QStringLiteral("ArchiveForm");
  door.TemplateMode = qz::printdoor::SingleTableTemplates;
  door.ExcelRowNumbers = true;
  door.ExcelEnabled = true;
  door.ExcelDataSet = Query;
  door.ExcelReportName = QStringLiteral("档案资料");
  door.ExcelFields = qz::printdoor::excelFieldsOf(MasterPrintFields);
  return door;
}

void TArchiveForm::button_printClick(QObject *) {
  if (!CurrentNode) {
    ShowPromptMessage(kNoNode);
    return;
  }
  const qz::printdoor::PrintDoorFields door = ArchivePrintDoorFields();
  // The door prints the list as it stands; nothing may move it meanwhile.
  Query->DisableControls();
  const auto controlsBack = qScopeGuard([this] { Query->EnableControls(); });
  if (!qz::printdoor::showPrintDoor(door)) notAvailable(button_print);
}

#include "app/FunctionWindows.h"

#include "records/ArchiveFormUnit.h"
#include "shell/MainFormUnit.h"

// The one place where a window of structure/, records/, queries/ or import/ joins the main
// menu, by the form name its command opens:
//   "ArchiveTypeForm"            TArchiveTypeForm             档案类别资料录入编辑
//   "ArchiveForm"                TArchiveForm                 档案资料录入编辑管理 (and the date
//                                                             reminder: the preset condition)
//   "QueryArchiveDetailForm"     TQueryArchiveDetailForm      DetailQueryTitle
//   "ArchiveMasterFileQueryForm" TArchiveMasterFileQueryForm  档案电子文档查询管理
//   "ArchiveDetailFileQueryForm" TArchiveDetailFileQueryForm  FileQueryTitle
//   "QueryArchiveLendForm"       TQueryArchiveLendForm        档案借阅记录查询管理 (and the
//                                                             overdue reminder: PresetCondition)
//   "IntoArchiveForm"            TIntoArchiveForm             EXCEL资料导入管理
// for example
//   InstallFunctionWindow("ArchiveForm", [](QWidget *owner, const TWindowPreset &preset) {
//     auto *form = new TArchiveForm(owner);
//     form->UsePresetCondition = preset.UsePresetCondition;
//     form->PresetCondition = preset.PresetCondition;
//     form->PresetConditionCaption = preset.PresetConditionCaption;
//     return form;
//   });
// The menu checks the right before it calls the factory and shows and registers the window
// after it.
void InstallFunctionWindows() {
  InstallFunctionWindow(QStringLiteral("ArchiveForm"),
                        [](QWidget *owner, const TWindowPreset &preset) -> QWidget * {
                          auto *form = TForm::Create<TArchiveForm>(owner);
                          form->UsePresetCondition = preset.UsePresetCondition;
                          form->PresetCondition = preset.PresetCondition;
                          form->PresetConditionCaption = preset.PresetConditionCaption;
                          return form;
                        });
}

#include "app/FunctionWindows.h"

#include "shell/MainFormUnit.h"
#include "structure/ArchiveTypeFormUnit.h"

// The one place where a window of structure/, records/, queries/ or import/ joins the main
// menu, by the form name its command opens. Still to come:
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
//     auto *form = TForm::Create<TArchiveForm>(owner);
//     form->UsePresetCondition = preset.UsePresetCondition;
//     form->PresetCondition = preset.PresetCondition;
//     form->PresetConditionCaption = preset.PresetConditionCaption;
//     return form;
//   });
// The menu checks the right before it calls the factory and shows and registers the window
// after it.
void InstallFunctionWindows() {
  // 档案类别资料录入编辑: the category tree editor.
  InstallFunctionWindow(QStringLiteral("ArchiveTypeForm"),
                        [](QWidget *owner, const TWindowPreset &) -> QWidget * {
                          return TForm::Create<TArchiveTypeForm>(owner);
                        });
}

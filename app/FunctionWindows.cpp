#include "app/FunctionWindows.h"

#include "records/ArchiveFormUnit.h"
#include "shell/MainFormUnit.h"
#include "structure/ArchiveTypeFormUnit.h"

// The one place where a window of structure/, records/, queries/ or import/ joins the main
// menu, by the form name its command opens (the installations below show the form). Still to
// come:
//   "QueryArchiveDetailForm"     TQueryArchiveDetailForm      DetailQueryTitle
//   "ArchiveMasterFileQueryForm" TArchiveMasterFileQueryForm  档案电子文档查询管理
//   "ArchiveDetailFileQueryForm" TArchiveDetailFileQueryForm  FileQueryTitle
//   "QueryArchiveLendForm"       TQueryArchiveLendForm        档案借阅记录查询管理 (and the
//                                                             overdue reminder: PresetCondition)
//   "IntoArchiveForm"            TIntoArchiveForm             EXCEL资料导入管理
// The menu checks the right before it calls the factory and shows and registers the window
// after it.
void InstallFunctionWindows() {
  // 档案类别资料录入编辑: the category tree editor.
  InstallFunctionWindow(QStringLiteral("ArchiveTypeForm"),
                        [](QWidget *owner, const TWindowPreset &) -> QWidget * {
                          return TForm::Create<TArchiveTypeForm>(owner);
                        });
  // 档案资料录入编辑管理: the archive browser, also opened by the date reminder with its preset.
  InstallFunctionWindow(QStringLiteral("ArchiveForm"),
                        [](QWidget *owner, const TWindowPreset &preset) -> QWidget * {
                          auto *form = TForm::Create<TArchiveForm>(owner);
                          form->UsePresetCondition = preset.UsePresetCondition;
                          form->PresetCondition = preset.PresetCondition;
                          form->PresetConditionCaption = preset.PresetConditionCaption;
                          return form;
                        });
}

#pragma once
// The detail field definitions window "字段设置窗口": the definitions window over
// SYS_ARCHIVE_DETAIL_FIELD_TABLE and the DETAIL_ columns, with "修改标题" beside "关闭":
// it renames the detail level and closes the window.
#include "structure/FieldDefinitionsForm.h"

class TSetArchiveDetailFieldForm : public TFieldDefinitionsForm {
  Q_OBJECT

 public:
  explicit TSetArchiveDetailFieldForm(QWidget *owner = nullptr);

  // The item level's name of DefinitionsExist.
  bool &DefinitionsLoaded = DefinitionsExist;

  TBitBtn *BitBtn1;  // "修改标题"

  // "修改标题": the title dialog; the window closes when it is over.
  void BitBtn1Click(QObject *sender);

 protected:
  std::unique_ptr<TFieldDefinitionEditorForm> CreateRowEditor() override;
};

// Opens the definitions window over `definitionsQuery` as the detail list does: refused with
// "只有系统管理员才能设置" unless the user is an administrator (false, nothing opened);
// otherwise shown modally, and `definitionsChanged` tells whether the caller must reload.
bool OpenDetailFieldDefinitions(QWidget *owner, TDataSet *definitionsQuery,
                                bool &definitionsChanged);

#pragma once
// The archive field definitions window "字段设置窗口": the definitions window over
// SYS_ARCHIVE_FIELD_TABLE, with "关闭" alone below the red hint line. The archive browser opens
// it from its settings button.
#include "structure/FieldDefinitionsForm.h"

class TSetArchiveFieldForm : public TFieldDefinitionsForm {
  Q_OBJECT

 public:
  explicit TSetArchiveFieldForm(QWidget *owner = nullptr);

 protected:
  std::unique_ptr<TFieldDefinitionEditorForm> CreateRowEditor() override;
};

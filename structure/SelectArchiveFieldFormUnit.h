#pragma once
// The archive field definition row editor "字段选择窗口": the row editor over
// SYS_ARCHIVE_FIELD_TABLE. Its repeat box shows for text and number rows; a date kind chosen
// hides it (a tick made before is still stored), any other kind shows it.
#include "structure/FieldDefinitionEditorForm.h"

class TSelectArchiveFieldForm : public TFieldDefinitionEditorForm {
  Q_OBJECT

 public:
  explicit TSelectArchiveFieldForm(QWidget *owner = nullptr);

  // The catalogue operations of the archive level: the column of a slot kind text ("7字符字段"
  // gives TEXT_FIELD7, any other text ''), and the type, width, display width ("30", "10") and
  // input kind of a column, false with the out values untouched for a name that is no slot.
  static QString SlotKindToFieldName(const QString &slotKindText);
  static bool DefaultFieldSpec(const QString &column, QString &fieldType, QString &fieldWidth,
                               QString &fieldDisplayWidth, QString &fieldFindType);
};

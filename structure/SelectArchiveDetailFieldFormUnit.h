#pragma once
// The detail field definition editor "字段选择窗口": the row editor over
// SYS_ARCHIVE_DETAIL_FIELD_TABLE and the DETAIL_ columns. Its repeat box shows only for a text
// row and is left alone by the field kind choice, so that a position whose row is no text
// stores no repeat check.
#include "structure/FieldDefinitionEditorForm.h"

class TSelectArchiveDetailFieldForm : public TFieldDefinitionEditorForm {
  Q_OBJECT

 public:
  explicit TSelectArchiveDetailFieldForm(QWidget *owner = nullptr);

  // The item level's names of the shared fields.
  QString &FieldDisplayName = DisplayName;
  QString &FieldFindType = FindType;
  QString &FieldDisplayWidth = DisplayWidth;
  int &FieldIteration = Iteration;

  // The fixed type, widths ("30", "10") and find type of a detail slot column; false (the out
  // values untouched) for any other name.
  static bool GetSlotSpec(const QString &column, QString &fieldType, QString &fieldWidth,
                          QString &fieldDisplayWidth, QString &fieldFindType);
  // The detail column of an entry of the field-kind list; '' for any other text.
  static QString ColumnOfSlotChoice(const QString &choiceText);
};

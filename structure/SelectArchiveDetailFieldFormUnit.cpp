/*
 * Ties the shared row editor to the item level by passing itemLevel() to its base and DetailPrefix
 * to the slot helpers, so that texts and columns are translated within the detail columns.
 */
#include "structure/SelectArchiveDetailFieldFormUnit.h"

#include "library/FieldSlots.h"

namespace fs = qz::fieldslots;

TSelectArchiveDetailFieldForm::TSelectArchiveDetailFieldForm(QWidget *owner)
    : TFieldDefinitionEditorForm(qz::fielddefinitions::itemLevel(), owner) {
  setObjectName(QStringLiteral("SelectArchiveDetailFieldForm"));
}

// Static, so a column's defaults can be asked for without an editor window; the result passes
// through unchanged.
bool TSelectArchiveDetailFieldForm::GetSlotSpec(const QString &column, QString &fieldType,
                                                QString &fieldWidth, QString &fieldDisplayWidth,
                                                QString &fieldFindType) {
  return fs::DefaultFieldSpec(column, fs::DetailPrefix, fieldType, fieldWidth, fieldDisplayWidth,
                              fieldFindType);
}

QString TSelectArchiveDetailFieldForm::ColumnOfSlotChoice(const QString &choiceText) {
  return fs::SlotKindToFieldName(choiceText, fs::DetailPrefix);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectArchiveDetailFieldFormUnit.cpp"

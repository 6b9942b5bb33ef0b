/*
 * Ties the shared row editor to the archive level by passing archiveLevel() to its base and an
 * empty prefix to the slot helpers, which the detail editor calls with DetailPrefix instead.
 */
#include "structure/SelectArchiveFieldFormUnit.h"

#include "library/FieldSlots.h"

namespace fs = qz::fieldslots;

TSelectArchiveFieldForm::TSelectArchiveFieldForm(QWidget *owner)
    : TFieldDefinitionEditorForm(qz::fielddefinitions::archiveLevel(), owner) {
  setObjectName(QStringLiteral("SelectArchiveFieldForm"));
}

QString TSelectArchiveFieldForm::SlotKindToFieldName(const QString &slotKindText) {
  return fs::SlotKindToFieldName(slotKindText, QString());
}

// A false result means the four references were not written, so a caller has to check it before
// using them.
bool TSelectArchiveFieldForm::DefaultFieldSpec(const QString &column, QString &fieldType,
                                               QString &fieldWidth, QString &fieldDisplayWidth,
                                               QString &fieldFindType) {
  return fs::DefaultFieldSpec(column, QString(), fieldType, fieldWidth, fieldDisplayWidth,
                              fieldFindType);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectArchiveFieldFormUnit.cpp"

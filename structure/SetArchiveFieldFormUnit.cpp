#include "structure/SetArchiveFieldFormUnit.h"

#include "structure/SelectArchiveFieldFormUnit.h"

TSetArchiveFieldForm::TSetArchiveFieldForm(QWidget *owner)
    : TFieldDefinitionsForm(qz::fielddefinitions::archiveLevel(), owner) {
  setObjectName(QStringLiteral("SetArchiveFieldForm"));
}

std::unique_ptr<TFieldDefinitionEditorForm> TSetArchiveFieldForm::CreateRowEditor() {
  return std::make_unique<TSelectArchiveFieldForm>(this);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SetArchiveFieldFormUnit.cpp"

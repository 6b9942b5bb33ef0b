/*
 * Keeps one multi-condition search window for the component's whole life and forwards to it, so
 * the conditions, their readable text and the all-data flag are read from the window itself after
 * it has closed.
 */
#include "library/FindFormDialogUnit.h"

#include "library/FindConditions.h"
#include "library/QZFindFormUnit.h"

TFindFormDialog::TFindFormDialog(QObject *owner)
    : FindDialogComponent(owner), form_(std::make_unique<TQZFindForm>()) {
  form_->setRelations(qz::find::defaultFindRelations());
}

TFindFormDialog::~TFindFormDialog() = default;

void TFindFormDialog::SetFieldsData(const TFieldsDataArray &fields) {
  // Emptied before the new fields go in, so nothing chosen from the old ones stays.
  form_->clearAll();
  form_->setFieldsArray(fields);
}

bool TFindFormDialog::Execute() {
  prepare(*form_);
  form_->preselect(FieldIndex, ConnectionIndex);
  return run(*form_);
}

const QStringList &TFindFormDialog::Conditions() const { return form_->Conditions(); }

void TFindFormDialog::GetConditionText(QString &text) const { text = form_->conditionText(); }

QString TFindFormDialog::GetConditionText() const { return form_->conditionText(); }

bool TFindFormDialog::IsAllData() const { return form_->isAllData(); }

#include "library/FindFormDialogUnit.h"

#include <QPushButton>

#include "library/FindConditions.h"
#include "library/ImesFormUnit.h"
#include "library/QZFindFormUnit.h"
#include "platform/ui/Messages.h"

TFindFormDialog::TFindFormDialog(QObject *owner)
    : QObject(owner), form_(std::make_unique<TQZFindForm>()) {
  form_->setRelations(qz::find::defaultFindRelations());
}

TFindFormDialog::~TFindFormDialog() = default;

void TFindFormDialog::SetFieldsData(const TFieldsDataArray &fields) {
  form_->clearAll();
  form_->setFieldsArray(fields);
}

bool TFindFormDialog::Execute() {
  form_->PopupWindow = PopupWindow;
  form_->SelectSQL = SelectSQL;
  form_->SqlType = SqlType;
  form_->applyColors(ColorNotOnFocus, ColorOnFocus, Color);
  ApplyImeNameToEdits(form_.get(), ImeName);
  form_->preselect(FieldIndex, ConnectionIndex);
  form_->setWindowTitle(Caption + QStringLiteral("查找窗口"));
  form_->AllDataButton->setVisible(!AllDataSql.isEmpty());
  form_->raise();
  form_->activateWindow();
  return qz::execDialog(*form_) == qz::mrOk;
}

const QStringList &TFindFormDialog::Conditions() const { return form_->Conditions(); }

void TFindFormDialog::GetConditionText(QString &text) const { text = form_->conditionText(); }

QString TFindFormDialog::GetConditionText() const { return form_->conditionText(); }

bool TFindFormDialog::IsAllData() const { return form_->isAllData(); }

/*
 * Keeps one single-condition search window between showings, sets its fonts by language before
 * each one, and reads the finished fragment back from it.
 */
#include "library/FindSimpleDialogUnit.h"

#include "library/FindConditions.h"
#include "library/QZEditUnit.h"
#include "library/QZFindSimpleFormUnit.h"

TFindSimpleFormDialog::TFindSimpleFormDialog(QObject *owner)
    : FindDialogComponent(owner), form_(std::make_unique<TQZFindSimpleForm>()) {
  form_->setRelations(qz::find::defaultFindRelations());
}

TFindSimpleFormDialog::~TFindSimpleFormDialog() = default;

void TFindSimpleFormDialog::SetFieldsData(const TFieldsDataArray &fields) {
  form_->setFieldsArray(fields);
}

bool TFindSimpleFormDialog::Execute() {
  prepare(*form_);
  // The default field and relation go in only while no field is shown; a field still selected here
  // keeps its place.
  if (form_->ComboBox1->currentText().isEmpty()) form_->preselect(FieldIndex, ConnectionIndex);
  QFont windowFont =
      Language == BIG5 ? QFont(QStringLiteral("新細明體"), 11) : QFont(QStringLiteral("宋体"), 9);
  windowFont.setBold(true);
  form_->setFont(windowFont);
  // A copy, so that dropping the bold for the date dialog leaves the window's own font bold.
  QFont dateFont = windowFont;
  dateFont.setBold(false);
  form_->DateDialogFont = dateFont;
  return run(*form_);
}

void TFindSimpleFormDialog::GetWhereText(QString &text) const { text = form_->whereText(); }

QString TFindSimpleFormDialog::GetWhereText() const { return form_->whereText(); }

bool TFindSimpleFormDialog::IsAllData() const { return form_->isAllData(); }

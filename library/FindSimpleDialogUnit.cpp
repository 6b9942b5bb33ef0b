#include "library/FindSimpleDialogUnit.h"

#include <QPushButton>

#include "library/FindConditions.h"
#include "library/ImesFormUnit.h"
#include "library/QZEditUnit.h"
#include "library/QZFindSimpleFormUnit.h"
#include "platform/ui/Messages.h"

TFindSimpleFormDialog::TFindSimpleFormDialog(QObject *owner)
    : QObject(owner), form_(std::make_unique<TQZFindSimpleForm>()) {
  form_->setRelations(qz::find::defaultFindRelations());
}

TFindSimpleFormDialog::~TFindSimpleFormDialog() = default;

void TFindSimpleFormDialog::SetFieldsData(const TFieldsDataArray &fields) {
  form_->setFieldsArray(fields);
}

bool TFindSimpleFormDialog::Execute() {
  form_->PopupWindow = PopupWindow;
  form_->SelectSQL = SelectSQL;
  form_->SqlType = SqlType;
  form_->applyColors(ColorNotOnFocus, ColorOnFocus, Color);
  ApplyImeNameToEdits(form_.get(), ImeName);
  if (form_->ComboBox1->currentText().isEmpty()) form_->preselect(FieldIndex, ConnectionIndex);
  QFont windowFont =
      Language == BIG5 ? QFont(QStringLiteral("新細明體"), 11) : QFont(QStringLiteral("宋体"), 9);
  windowFont.setBold(true);
  form_->setFont(windowFont);
  QFont dateFont = windowFont;
  dateFont.setBold(false);
  form_->DateDialogFont = dateFont;
  form_->setWindowTitle(Caption + QStringLiteral("查找窗口"));
  form_->AllDataButton->setVisible(!AllDataSql.isEmpty());
  form_->raise();
  form_->activateWindow();
  return qz::execDialog(*form_) == qz::mrOk;
}

void TFindSimpleFormDialog::GetWhereText(QString &text) const { text = form_->whereText(); }

QString TFindSimpleFormDialog::GetWhereText() const { return form_->whereText(); }

bool TFindSimpleFormDialog::IsAllData() const { return form_->isAllData(); }

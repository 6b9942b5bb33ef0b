#include "reports/NewDialog.h"

#include <QGridLayout>
#include <QLabel>

#include "library/QZFun.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Digits, Backspace and Enter; every other key is dropped.
void digitsOnly(QObject *, QChar &key) {
  const ushort c = key.unicode();
  if ((c >= '0' && c <= '9') || c == 8 || c == 13) return;
  key = QChar(0);
}

}  // namespace

TfrmNewTable::TfrmNewTable(QWidget *owner)
    : TDesignerDialog(owner, QStringLiteral("frmNewTable"),
                      QStringLiteral("请输入表格的行列的数目")) {
  EnterConfirms = true;
  RowsLabel = new QLabel(QStringLiteral("行："), this);
  RowsEdit = new TEdit(this);
  RowsEdit->setObjectName(QStringLiteral("RowsEdit"));
  RowsEdit->SetText(QStringLiteral("10"));
  ColumnsLabel = new QLabel(QStringLiteral("列："), this);
  ColumnsEdit = new TEdit(this);
  ColumnsEdit->setObjectName(QStringLiteral("ColumnsEdit"));
  ColumnsEdit->SetText(QStringLiteral("6"));
  for (TEdit *edit : {RowsEdit, ColumnsEdit}) {
    edit->OnKeyPress = digitsOnly;
    edit->setFixedWidth(120);
  }
  RowsLabel->setBuddy(RowsEdit);
  ColumnsLabel->setBuddy(ColumnsEdit);

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(3, 1);
  grid->addWidget(RowsLabel, 0, 1);
  grid->addWidget(RowsEdit, 0, 2);
  grid->addWidget(ColumnsLabel, 1, 1);
  grid->addWidget(ColumnsEdit, 1, 2);
  ContentLayout()->addStretch(1);
  ContentLayout()->addLayout(grid);
  ContentLayout()->addStretch(1);
  FinishLayout(260, 150);
}

bool TfrmNewTable::CanConfirm() {
  // A table of no columns has no cell to divide its width among.
  const QString columns = ColumnsEdit->Text().trimmed();
  bool isNumber = false;
  if (columns.toLongLong(&isNumber) == 0 && isNumber) {
    ShowPromptMessage(QStringLiteral("表格的列数不能为零"));
    ColumnsEdit->setFocus();
    return false;
  }
  return true;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_NewDialog.cpp"

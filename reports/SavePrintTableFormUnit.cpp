/*
 * Asks for the title of a template in a single edit and confirms only when it holds more than
 * blanks. The base dialog supplies the buttons and the layout, and consults CanConfirm before
 * accepting; the caller reads the title from TitleEdit afterwards.
 */
#include "reports/SavePrintTableFormUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"

TSavePrintTableForm::TSavePrintTableForm(QWidget *owner)
    : TDesignerDialog(owner, QStringLiteral("SavePrintTableForm"),
                      QStringLiteral("报表模板标题录入编辑选择窗口"), QStringLiteral("确定[F3]"),
                      QStringLiteral("关闭[F12]")) {
  Escape = EscapeKey::Confirms;
  TitleLabel = new QLabel(QStringLiteral("报表模板标题"), this);
  TitleEdit = new TQZEdit(this);
  TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
  TitleEdit->SetMaxLength(50);
  TitleLabel->setBuddy(TitleEdit);
  auto *row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(TitleLabel);
  row->addWidget(TitleEdit, 1);
  ContentLayout()->addStretch(1);
  ContentLayout()->addLayout(row);
  ContentLayout()->addStretch(1);
  FinishLayout(400, 120);
}

void TSavePrintTableForm::showEvent(QShowEvent *event) {
  TDesignerDialog::showEvent(event);
  TitleEdit->setFocus();
}

bool TSavePrintTableForm::CanConfirm() {
  // Trimming serves the test alone: the edit keeps its text, outer blanks included. The focus
  // returns to the edit so that the user can type at once.
  if (TitleEdit->Text().trimmed().isEmpty()) {
    ShowPromptMessage(QStringLiteral("必须输入报表模板标题"));
    TitleEdit->setFocus();
    return false;
  }
  return true;
}

void TSavePrintTableForm::keyPressEvent(QKeyEvent *event) {
  // Caught before the base class sees them, and only without modifiers, so that Shift+F3, for one,
  // goes on to the base class.
  if (event->modifiers() == Qt::NoModifier &&
      (event->key() == Qt::Key_F3 || event->key() == Qt::Key_F12)) {
    event->accept();
    TBitBtn *button = event->key() == Qt::Key_F3 ? OkButton : CancelButton;
    qz::pressButton(button, this, true);
    return;
  }
  TDesignerDialog::keyPressEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SavePrintTableFormUnit.cpp"

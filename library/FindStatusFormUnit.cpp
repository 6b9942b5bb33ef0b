/*
 * Asks for one of two loan states and reports the outcome as the dialog's result code. The choice
 * itself stays in the combo box, where the caller reads it after OK. OK is refused while the box
 * is empty, and each way of cancelling ends in the same code.
 */
#include "library/FindStatusFormUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"

TFindStatusForm::TFindStatusForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName("FindStatusForm");
  setWindowTitle(QStringLiteral("状态选择窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  Label1 = new QLabel(QStringLiteral("状态"), this);
  Label1->setObjectName("Label1");
  QZComboBox1 = new TQZComboBox(this);
  QZComboBox1->setObjectName("QZComboBox1");
  QZComboBox1->SetStyle(csDropDownList);
  QZComboBox1->SetItems({QStringLiteral("已归还"), QStringLiteral("未归还")});
  // Nothing is preselected, so the user has to pick a state; Button_okClick relies on this to
  // notice a missing choice.
  QZComboBox1->SetItemIndex(-1);
  QZComboBox1->setMinimumWidth(160);
  QZComboBox1->ColorOnFocus = FocusColor;
  Button_ok = new QPushButton(QStringLiteral("确定"), this);
  Button_ok->setObjectName("Button_ok");
  Button_Close = new QPushButton(QStringLiteral("关闭"), this);
  Button_Close->setObjectName("Button_Close");
  for (QPushButton *b : {Button_ok, Button_Close}) {
    b->setFixedSize(75, 25);
    // Keeps the dialog from treating either button as its default when Enter is pressed.
    b->setAutoDefault(false);
  }

  auto *row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(Label1);
  row->addSpacing(8);
  row->addWidget(QZComboBox1);
  row->addStretch();
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button_ok);
  buttons->addSpacing(30);
  buttons->addWidget(Button_Close);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 24, 12, 20);
  layout->addLayout(row);
  layout->addStretch();
  layout->addLayout(buttons);
  resize(301, 147);

  connect(Button_ok, &QPushButton::clicked, this, &TFindStatusForm::Button_okClick);
  connect(Button_Close, &QPushButton::clicked, this, &TFindStatusForm::Button_CloseClick);
}

void TFindStatusForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  ForceForegroundFocus(QZComboBox1);
}

void TFindStatusForm::keyPressEvent(QKeyEvent *event) {
  // Handled before the base class, which would turn Escape into reject(). Since Escape presses OK,
  // with no state chosen it brings up the prompt and the window stays open.
  if (qz::escapePresses(event, Button_ok)) return;
  QDialog::keyPressEvent(event);
}

// The title bar's close button arrives here through QDialog; the base version would end with 0
// instead of the code that "关闭" gives.
void TFindStatusForm::reject() { done(qz::mrCancel); }

void TFindStatusForm::Button_okClick() {
  if (!QZComboBox1->Text().trimmed().isEmpty()) {
    done(qz::mrOk);
    return;
  }
  // done() is not called on this path, so the window stays open and the focus returns to the list.
  ShowPromptMessage(QStringLiteral("必须选择状态"));
  QZComboBox1->setFocus();
}

void TFindStatusForm::Button_CloseClick() { done(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_FindStatusFormUnit.cpp"

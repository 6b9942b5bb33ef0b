/*
 * Offers a few options as radio buttons and returns the number of the chosen one. TRadioChoiceForm
 * creates the group and the OK button and holds the rules for showing and confirming, but sets no
 * layout; TSelectItemForm arranges both. The caller must fill RadioGroup before the window is
 * shown, since showEvent works from the item count.
 */
#include "library/SelectItemFormUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RadioGroup.h"

TRadioChoiceForm::TRadioChoiceForm(Qt::WindowFlags flags) : QDialog(nullptr, flags) {
  setWindowTitle(QStringLiteral("打印选择窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));
  RadioGroup = new TRadioGroup(this);
  RadioGroup->setObjectName("RadioGroup");
  Button_ok = new QPushButton(QStringLiteral("确定"), this);
  Button_ok->setObjectName("Button_ok");
  Button_ok->setAutoDefault(false);
  Button_ok->setFixedSize(75, 25);
  connect(Button_ok, &QPushButton::clicked, this, &TRadioChoiceForm::Button_okClick);
}

void TRadioChoiceForm::showEvent(QShowEvent *event) {
  static const int heights[] = {89, 113, 129};
  // Two items give 89, three 113 and four 129; for other counts without a GroupHeight no minimum
  // is set.
  const int n = RadioGroup->Count();
  int height = GroupHeight;
  if (height == 0 && n >= 2 && n <= 4) height = heights[n - 2];
  // Never below what its items need: the window grows instead of clipping them.
  if (height > 0)
    RadioGroup->setMinimumHeight(qMax(height, RadioGroup->minimumSizeHint().height()));
  // A choice the caller made beforehand stays; only a group without one gets its first item.
  if (RadioGroup->ItemIndex() < 0 && n > 0) RadioGroup->SetItemIndex(0);
  QDialog::showEvent(event);
  if (QWidget *b = RadioGroup->Button(RadioGroup->ItemIndex())) b->setFocus();
}

void TRadioChoiceForm::Button_okClick() {
  if (RadioGroup->ItemIndex() < 0) {
    ShowPromptMessage(QStringLiteral("必须选择一个选项"));
    return;
  }
  // The third item, index 2, gives 3. Until an OK succeeds the field keeps its value, 0 at first.
  ChosenItem = RadioGroup->ItemIndex() + 1;
  done(qz::mrOk);
}

TSelectItemForm::TSelectItemForm(QWidget *parent)
    : TRadioChoiceForm(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint) {
  setObjectName("SelectItemForm");
  // The base class is built without a parent. Passing the flags again matters: setParent with the
  // parent alone would turn the dialog into a plain child widget.
  if (parent) setParent(parent, windowFlags());
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button_ok);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(8);
  layout->addWidget(RadioGroup, 1);
  layout->addLayout(buttons);
  resize(396, 188);
}

void TSelectItemForm::keyPressEvent(QKeyEvent *event) {
  // When the helper has used the key, QDialog must not see it, as its own Esc handling would
  // reject the dialog.
  if (qz::escapePresses(event, Button_ok)) return;
  TRadioChoiceForm::keyPressEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectItemFormUnit.cpp"

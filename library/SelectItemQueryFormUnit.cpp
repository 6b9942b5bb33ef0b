/*
 * Arranges the inherited radio group with OK and a close button; the choice itself follows the
 * rules of TRadioChoiceForm.
 */
#include "library/SelectItemQueryFormUnit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/Messages.h"
#include "platform/ui/RadioGroup.h"

TSelectItemQueryForm::TSelectItemQueryForm(QWidget *parent)
    : TRadioChoiceForm(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowStaysOnTopHint) {
  setObjectName("SelectItemQueryForm");
  // The flags are passed again because setParent with the parent alone would drop them.
  if (parent) setParent(parent, windowFlags());
  Button_Close = new QPushButton(QStringLiteral("关闭"), this);
  Button_Close->setObjectName("Button_Close");
  Button_Close->setAutoDefault(false);
  Button_Close->setFixedSize(75, 25);
  connect(Button_Close, &QPushButton::clicked, this, &TSelectItemQueryForm::Button_CloseClick);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button_ok);
  buttons->addSpacing(16);
  buttons->addWidget(Button_Close);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(8);
  layout->addWidget(RadioGroup, 1);
  layout->addLayout(buttons);
  resize(300, 170);
}

// Esc does not come through here but takes QDialog's own reject with result 0, so callers should
// test for mrOk.
void TSelectItemQueryForm::Button_CloseClick() { done(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectItemQueryFormUnit.cpp"

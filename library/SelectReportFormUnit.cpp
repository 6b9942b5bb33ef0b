/*
 * Asks the user for one of two or three print options. The constructor links the radio buttons by
 * hand so that checking one clears the others, and starts with the first one checked.
 * Button_okClick closes the window only when an option is checked; a caller then reads the buttons
 * themselves, as no separate result is stored.
 */
#include "library/SelectReportFormUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"

TSelectReportForm::TSelectReportForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("SelectReportForm"));
  setWindowTitle(QStringLiteral("打印选择窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  auto makeOption = [this](const char *name) {
    auto *option = new QRadioButton(this);
    option->setObjectName(QString::fromLatin1(name));
    // The options exclude each other here, so that a caller may also clear them all.
    option->setAutoExclusive(false);
    return option;
  };
  RadioButton1 = makeOption("RadioButton1");
  RadioButton2 = makeOption("RadioButton2");
  RadioButton3 = makeOption("RadioButton3");
  RadioButton1->setChecked(true);
  // A hidden widget takes no room in the layout, so two options leave no gap below them.
  RadioButton3->hide();
  for (QRadioButton *option : {RadioButton1, RadioButton2, RadioButton3}) {
    connect(option, &QRadioButton::toggled, this, [this, option](bool checked) {
      // Clearing the others makes them emit toggled(false), which ends here; without this test,
      // clearing one option would clear the rest too.
      if (!checked) return;
      for (QRadioButton *other : {RadioButton1, RadioButton2, RadioButton3})
        if (other != option) other->setChecked(false);
    });
  }

  Button_ok = new QPushButton(QStringLiteral("确定"), this);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_ok->setAutoDefault(false);
  Button_ok->setFixedSize(75, 25);
  connect(Button_ok, &QPushButton::clicked, this, &TSelectReportForm::Button_okClick);

  auto *options = new QVBoxLayout;
  options->setSpacing(10);
  options->addWidget(RadioButton1);
  options->addWidget(RadioButton2);
  options->addWidget(RadioButton3);
  auto *indent = new QHBoxLayout;
  indent->addSpacing(40);
  indent->addLayout(options, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button_ok);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 18, 16, 12);
  layout->setSpacing(14);
  layout->addLayout(indent);
  // Extra height goes between the options and the button.
  layout->addStretch(1);
  layout->addLayout(buttons);
  resize(300, 150);
}

void TSelectReportForm::Button_okClick() {
  // isHidden tells whether the button itself was hidden, whatever the state of the window around
  // it.
  const bool chosen =
      !RadioButton1->isHidden()
          ? RadioButton1->isChecked() || RadioButton2->isChecked() || RadioButton3->isChecked()
          : RadioButton1->isChecked() || RadioButton2->isChecked();
  // No option may be checked, since the buttons are not auto-exclusive. The window then stays open
  // after the message.
  if (!chosen) {
    ShowPromptMessage(QStringLiteral("必须选择一个选项"));
    return;
  }
  done(qz::mrOk);
}

void TSelectReportForm::keyPressEvent(QKeyEvent *event) {
  // Esc is the OK button's key: the window has no other way out.
  if (qz::escapePresses(event, Button_ok)) return;
  QDialog::keyPressEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectReportFormUnit.cpp"

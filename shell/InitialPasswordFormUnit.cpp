/*
 * Takes a password typed twice and stores it as a setting. The constructor builds two masked
 * fields and two buttons; keyPressEvent turns F3, F4 and Enter into clicks or a move between the
 * fields. Button_okClick checks the texts in turn, and refuse handles each failure, leaving the
 * window open for another try. Only a password that was stored and read back unchanged closes the
 * window with mrOk.
 */
#include "shell/InitialPasswordFormUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "platform/ui/Messages.h"
#include "shell/Passwords.h"

TInitialPasswordForm::TInitialPasswordForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("InitialPasswordForm"));
  setWindowTitle(QStringLiteral("新用户的初始口令"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  // Both fields come from this one function, so their length limit, masking and input settings
  // cannot drift apart.
  auto makeEdit = [this](const char *name) {
    auto *edit = new TQZEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetMaxLength(qz::passwords::MaxPasswordLength);
    edit->SetPasswordChar(QLatin1Char('*'));
    edit->EditType = etString;
    edit->ImeMode = imClose;
    edit->SetImeName(QString());
    qz::giveColours(edit, EditColor, FocusColor);
    edit->setFixedWidth(130);
    return edit;
  };
  Label1 = new QLabel(QStringLiteral("初始口令"), this);
  Label2 = new QLabel(QStringLiteral("确认初始口令"), this);
  QZEdit1 = makeEdit("QZEdit1");
  QZEdit2 = makeEdit("QZEdit2");
  Label1->setBuddy(QZEdit1);
  Label2->setBuddy(QZEdit2);
  LabelNote = new QLabel(QStringLiteral("以后增加的用户用这个口令登陆，登陆后请修改口令。\n"
                                        "设置以后不再显示。"),
                         this);
  LabelNote->setObjectName(QStringLiteral("LabelNote"));

  auto *fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(10);
  fields->addWidget(Label1, 0, 0, Qt::AlignRight);
  fields->addWidget(QZEdit1, 0, 1);
  fields->addWidget(Label2, 1, 0, Qt::AlignRight);
  fields->addWidget(QZEdit2, 1, 1);

  Button_ok = new QPushButton(QStringLiteral("确定[F3]"), this);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_Close = new QPushButton(QStringLiteral("取消[F4]"), this);
  Button_Close->setObjectName(QStringLiteral("Button_Close"));
  for (QPushButton *b : {Button_ok, Button_Close}) {
    // Without autoDefault no button answers Enter on its own; keyPressEvent decides what Enter
    // does in each field.
    b->setAutoDefault(false);
    b->setFixedSize(80, 25);
  }
  connect(Button_ok, &QPushButton::clicked, this, &TInitialPasswordForm::Button_okClick);
  connect(Button_Close, &QPushButton::clicked, this, [this] { done(qz::mrCancel); });
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button_ok);
  buttons->addSpacing(16);
  buttons->addWidget(Button_Close);
  buttons->addStretch(1);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 12);
  layout->setSpacing(12);
  layout->addLayout(fields);
  layout->addWidget(LabelNote);
  layout->addLayout(buttons);
  // The window takes the size its layout asks for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(QZEdit1, QZEdit2);
  setTabOrder(QZEdit2, Button_ok);
  setTabOrder(Button_ok, Button_Close);
}

// Enter in the first field only moves to the second, and Enter there confirms. The buttons are
// clicked rather than their handlers called, so keys and mouse take the same path. Other keys go
// to QDialog, which closes the window on Esc.
void TInitialPasswordForm::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F3) {
    Button_ok->click();
  } else if (event->key() == Qt::Key_F4) {
    Button_Close->click();
  } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
             focusWidget() == QZEdit1) {
    QZEdit2->setFocus(Qt::TabFocusReason);
  } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
             focusWidget() == QZEdit2) {
    Button_ok->click();
  } else {
    QDialog::keyPressEvent(event);
  }
}

// Shows the message first and sets the focus afterwards, so that the cursor stands in the field to
// correct once the message is closed.
void TInitialPasswordForm::refuse(const QString &message, TQZEdit *focus) {
  ShowPromptMessage(message);
  focus->setFocus(Qt::OtherFocusReason);
}

void TInitialPasswordForm::Button_okClick() {
  // Spaces around the text are dropped here and in the confirmation, so " abc" and "abc " agree
  // and "abc" is stored; a text of spaces alone counts as empty.
  const QString password = QZEdit1->Text().trimmed();
  if (password.isEmpty()) return refuse(QStringLiteral("必须输入初始口令"), QZEdit1);
  if (QZEdit2->Text().trimmed().isEmpty())
    return refuse(QStringLiteral("必须确认初始口令"), QZEdit2);
  if (password != QZEdit2->Text().trimmed())
    return refuse(QStringLiteral("初始口令确认错误"), QZEdit1);
  SaveSetting(qz::passwords::InitialPasswordSetting, password);
  // The setting is read back to learn whether the store worked; a different value keeps the window
  // open with the texts still in the fields.
  if (qz::passwords::initialUserPassword() != password)
    return refuse(QStringLiteral("初始口令保存过程发生错误"), QZEdit1);
  // The typed texts are removed before the message appears, so they do not stay in the fields
  // while it waits.
  QZEdit1->clear();
  QZEdit2->clear();
  ShowPromptMessage(QStringLiteral("新用户的初始口令已经设置"));
  done(qz::mrOk);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_InitialPasswordFormUnit.cpp"

/*
 * Takes a year from the keyboard and hands it to the caller as an int. The constructor builds and
 * wires the controls, showEvent prepares the edit at each show, and Button_okClick checks the text
 * before it stores year_ and ends the dialog with mrOk. A refused entry gets a message and leaves
 * the window open. The caller reads Year() only after mrOk, since closing by the other button
 * leaves year_ as it was.
 */
#include "shell/SelectYearFormUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SelectNext.h"

TYearForm::TYearForm(QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("YearForm"));
  setWindowTitle(QStringLiteral("删除年份输入窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  Label1 = new QLabel(QStringLiteral("删除年份"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  YearEdit = new TQZEdit(this);
  YearEdit->setObjectName(QStringLiteral("YearEdit"));
  YearEdit->EditType = etInteger;
  YearEdit->SetMaxLength(4);
  YearEdit->setFixedWidth(90);
  Label1->setBuddy(YearEdit);
  // Enter moves on to the next control, as Tab does.
  YearEdit->OnKeyPress = [this](QObject *, QChar &key) {
    if (key == QChar(u'\r') || key == QChar(u'\n')) {
      // The key comes by reference, so zeroing it withdraws the Enter from further handling before
      // the focus moves.
      key = QChar(0);
      qz::selectNext(this, YearEdit, true);
    }
  };

  Button_ok = new QPushButton(QStringLiteral("确定"), this);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_Close = new QPushButton(QStringLiteral("关闭"), this);
  Button_Close->setObjectName(QStringLiteral("Button_Close"));
  for (QPushButton *b : {Button_ok, Button_Close}) {
    // An auto-default button would be pressed by Enter in a Qt dialog, which would compete with
    // Enter moving on from the edit.
    b->setAutoDefault(false);
    b->setFixedSize(75, 25);
  }
  connect(Button_ok, &QPushButton::clicked, this, &TYearForm::Button_okClick);
  connect(Button_Close, &QPushButton::clicked, this, &TYearForm::Button_CloseClick);

  auto *edit = new QHBoxLayout;
  edit->addStretch();
  edit->addWidget(Label1);
  edit->addSpacing(8);
  edit->addWidget(YearEdit);
  edit->addStretch();
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button_ok);
  buttons->addSpacing(30);
  buttons->addWidget(Button_Close);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addStretch(2);
  layout->addLayout(edit);
  layout->addStretch(3);
  layout->addLayout(buttons);
  layout->addStretch(1);
  setFixedSize(265, 149);
}

void TYearForm::FormCreate() { qz::giveColours(YearEdit, EditColor, FocusColor); }

void TYearForm::showEvent(QShowEvent *event) {
  TForm::showEvent(event);
  // Centred on the screen, the edit ready for the year.
  YearEdit->setFocus();
  // With the old text selected, the first digit typed replaces a year left from an earlier show.
  YearEdit->selectAll();
}

void TYearForm::Button_okClick() {
  // Blanks count towards the four characters the edit takes, so "200 " is trimmed to three and
  // refused below.
  const QString text = YearEdit->Text().trimmed();
  if (text.isEmpty()) {
    ShowPromptMessage(QStringLiteral("必须输入删除数据的年份"));
    YearEdit->setFocus();
    return;
  }
  // Four digits and nothing else: a sign or a pasted letter is no year.
  bool number = text.size() == 4;
  // Compared with the plain digits 0 to 9, since QChar::isDigit would also accept digits of other
  // scripts. "-200" has the right length but fails at its first character.
  for (const QChar c : text) number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
  if (!number) {
    ShowPromptMessage(QStringLiteral("错误的年份,正确的年份如2000年是:\"2000\""));
    YearEdit->setFocus();
    return;
  }
  year_ = text.toInt();
  SetModalResult(qz::mrOk);
}

void TYearForm::Button_CloseClick() { SetModalResult(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectYearFormUnit.cpp"

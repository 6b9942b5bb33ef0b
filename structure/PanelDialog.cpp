/*
 * Builds the shell of a small fixed-size dialog in steps that a derived constructor calls in
 * order. The base constructor makes Panel1, addButton collects buttons in buttons_, and
 * placeButtons lays out what has been collected so far, so it comes last and once. Showing the
 * dialog then centres it and hands over to FormShow.
 */
#include "structure/PanelDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

TPanelDialog::TPanelDialog(QWidget *owner, Qt::WindowFlags flags, const QString &caption,
                           QFrame::Shadow shadow)
    : TForm(owner, flags) {
  setWindowTitle(caption);
  setFont(QFont(QStringLiteral("宋体"), 9));
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | shadow);
}

TBitBtn *TPanelDialog::addButton(const char *name, const QString &caption) {
  auto *button = new TBitBtn(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(75, 25);
  buttons_ << button;
  return button;
}

void TPanelDialog::placeButtons(const Look &look) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  for (int i = 0; i < buttons_.size(); ++i) {
    if (i > 0) row->addSpacing(look.buttonGap);
    row->addWidget(buttons_[i]);
  }
  row->addStretch(1);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(look.margins);
  layout->setSpacing(look.spacing);
  layout->addWidget(Panel1, 1);
  layout->addLayout(row);
  setFixedSize(look.size);
}

void TPanelDialog::showEvent(QShowEvent *event) {
  TForm::showEvent(event);
  // A spontaneous show comes from the window system, such as a restore after minimising; running
  // FormShow then could overwrite what the user has typed.
  if (event->spontaneous()) return;
  qz::centreOnScreen(this);
  FormShow();
}

void TPanelDialog::keyPressEvent(QKeyEvent *event) {
  if (qz::escapePresses(event, Button_ok)) return;
  TForm::keyPressEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_PanelDialog.cpp"

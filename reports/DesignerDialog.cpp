/*
 * Builds the frame the designer's small dialogs share and turns clicks and keys into a modal
 * result. The constructor puts the two buttons under an empty content area, which a derived dialog
 * fills before calling FinishLayout. Esc and Enter press a button rather than set the result
 * themselves.
 */
#include "reports/DesignerDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"

TDesignerDialog::TDesignerDialog(QWidget *owner, const QString &name, const QString &caption,
                                 const QString &okCaption, const QString &cancelCaption)
    : TForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(name);
  setWindowTitle(caption);
  setFont(QFont(QStringLiteral("宋体"), 9));

  OkButton = new TBitBtn(okCaption, this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  CancelButton = new TBitBtn(cancelCaption, this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  for (TBitBtn *b : {OkButton, CancelButton}) {
    // An auto-default button could take Enter in a dialog by itself; Enter is left to
    // keyPressEvent, which obeys EnterConfirms.
    b->setAutoDefault(false);
    b->setMinimumSize(75, 25);
  }
  OkButton->OnClick = [this](QObject *) { OkButtonClick(); };
  CancelButton->OnClick = [this](QObject *) { CancelButtonClick(); };

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 10);
  layout->setSpacing(10);
  content_ = new QVBoxLayout;
  content_->setSpacing(8);
  layout->addLayout(content_, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addSpacing(16);
  buttons->addWidget(CancelButton);
  buttons->addStretch(1);
  layout->addLayout(buttons);
}

void TDesignerDialog::FinishLayout(int width, int height) {
  // The given size is a minimum: 300 by 200 with a size hint of 320 by 180 becomes 320 by 200. The
  // hint comes from the layout, so content added later is not counted.
  setFixedSize(QSize(width, height).expandedTo(sizeHint()));
}

void TDesignerDialog::OkButtonClick() {
  if (CanConfirm()) SetModalResult(qz::mrOk);
}

void TDesignerDialog::CancelButtonClick() { SetModalResult(qz::mrCancel); }

void TDesignerDialog::keyPressEvent(QKeyEvent *event) {
  const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
  // The keypad's Enter carries KeypadModifier, so that one is masked out; Enter with Shift, Ctrl
  // or Alt goes on to TForm.
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (escape || (enter && EnterConfirms)) {
    event->accept();
    // Enter gets here only with EnterConfirms set, so it takes OkButton whatever Escape says.
    TBitBtn *button = enter || Escape == EscapeKey::Confirms ? OkButton : CancelButton;
    qz::pressButton(button, button, true);
    return;
  }
  TForm::keyPressEvent(event);
}

void TDesignerDialog::showEvent(QShowEvent *event) {
  // Only the first showing is centred; a dialog shown again keeps the place the user moved it to.
  if (!placed_) {
    placed_ = true;
    const QWidget *over = parentWidget() ? parentWidget()->window() : nullptr;
    QRect frame = frameGeometry();
    if (over && over->isVisible()) {
      frame.moveCenter(over->frameGeometry().center());
    } else if (const QScreen *screen = this->screen()) {
      frame.moveCenter(screen->availableGeometry().center());
    }
    move(frame.topLeft());
  }
  TForm::showEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_DesignerDialog.cpp"

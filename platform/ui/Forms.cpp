#include "platform/ui/Forms.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"

void qz::centreOnScreen(QWidget *window) {
  if (!window) return;
  QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

TForm::TForm(QWidget *owner, Qt::WindowFlags flags) : QDialog(owner, flags) {}

TForm::~TForm() = default;

void TForm::DoCreate() {
  if (created_) return;
  created_ = true;
  FormCreate();
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (result == 0 || !isVisible()) return;
  QPointer<TForm> self(this);
  close();
  // Refused by the close query: the form stays open and its result undecided.
  if (self && isVisible()) modalResult_ = 0;
}

int TForm::ShowModal() {
  modalResult_ = 0;
  setResult(0);
  return qz::execDialog(*this);
}

void TForm::Close() { close(); }

void TForm::setVisible(bool visible) {
  // A form shown without DoCreate still runs its creation handler first.
  if (visible && !created_) DoCreate();
  QDialog::setVisible(visible);
}

void TForm::done(int result) {
  // Every way out of the form goes through its close query and close handler.
  SetModalResult(result == 0 ? int(qz::mrCancel) : result);
}

void TForm::reject() { SetModalResult(qz::mrCancel); }

bool TForm::event(QEvent *event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      FormActivate();
      break;
    default:
      break;
  }
  return QDialog::event(event);
}

void TForm::closeEvent(QCloseEvent *event) {
  TCloseAction action = caHide;
  // A failing close handler keeps the form open; what it raised is reported as any other.
  if (!qz::app::guarded(this, [&] { FormClose(action); })) action = caNone;
  switch (action) {
    case caNone:
      event->ignore();
      modalResult_ = 0;
      return;
    case caMinimize:
      event->ignore();
      modalResult_ = 0;
      showMinimized();
      return;
    case caFree:
      setAttribute(Qt::WA_DeleteOnClose, true);
      break;
    case caHide:
      break;
  }
  // Closed by its title bar: a modal form answers Cancel.
  if (modalResult_ == 0) modalResult_ = qz::mrCancel;
  setResult(modalResult_);
  event->accept();
}

void TForm::keyPressEvent(QKeyEvent *event) {
  // The dialog's own Enter and Esc handling is not the form's: keys go to the handlers only.
  QWidget::keyPressEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_Forms.cpp"

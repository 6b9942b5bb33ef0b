#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace qz {
namespace {
ModalResponder *g_responder = nullptr;

QMessageBox::Icon toQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// As when a modal window closes on Windows, the window that was active before it is active again
// at once: a focus moved right after the dialog (the Enter that opened a picker moving on) is
// then a move between that window's controls, which leave and enter as they should.
void reactivate(const QPointer<QWidget> &previous) {
  if (previous && previous->isVisible() && QApplication::activeWindow() != previous)
    QApplication::setActiveWindow(previous);
}
}  // namespace

void setModalResponder(ModalResponder *responder) { g_responder = responder; }
ModalResponder *modalResponder() { return g_responder; }

int showMessageBox(const MessageRequest &request) {
  if (g_responder) return g_responder->message(request);
  const QPointer<QWidget> previous = QApplication::activeWindow();
  const auto back = qScopeGuard([&previous] { reactivate(previous); });

  QWidget *owner = request.owner ? request.owner : QApplication::activeWindow();
  QMessageBox box(toQtIcon(request.icon), request.title, request.text, QMessageBox::NoButton, owner);
  if (request.stayOnTop) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  struct Choice {
    QString caption;
    QMessageBox::ButtonRole role;
    int result;
  };
  QList<Choice> choices;
  switch (request.buttons) {
    case MessageButtons::Ok: choices = {{"确定", QMessageBox::AcceptRole, mrOk}}; break;
    case MessageButtons::OkCancel:
      choices = {{"确定", QMessageBox::AcceptRole, mrOk}, {"取消", QMessageBox::RejectRole, mrCancel}};
      break;
    case MessageButtons::YesNo:
      choices = {{"是(&Y)", QMessageBox::YesRole, mrYes}, {"否(&N)", QMessageBox::NoRole, mrNo}};
      break;
    case MessageButtons::YesNoCancel:
      choices = {{"是(&Y)", QMessageBox::YesRole, mrYes},
                 {"否(&N)", QMessageBox::NoRole, mrNo},
                 {"取消", QMessageBox::RejectRole, mrCancel}};
      break;
  }
  QList<QPushButton *> buttons;
  for (const Choice &c : choices) buttons << box.addButton(c.caption, c.role);
  box.setDefaultButton(buttons.first());
  box.exec();
  for (int i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return choices[i].result;
  // Closed with Esc or the title bar: the last choice stands for "no".
  return choices.size() == 1 ? mrOk : choices.last().result;
}

int execDialog(QDialog &dialog) {
  const QPointer<QWidget> previous = QApplication::activeWindow();
  const int result = g_responder ? g_responder->dialog(dialog) : dialog.exec();
  reactivate(previous);
  return result;
}

}  // namespace qz

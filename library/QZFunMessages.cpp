#include <QApplication>

#include "library/QZFun.h"
#include "platform/ui/Messages.h"

namespace {

// Without an owner the box belongs to the active window, which first takes the foreground so
// that the box comes to the front even when another program holds it.
int showBox(QWidget *owner, bool ownerGiven, const QString &title, const QString &text,
            qz::MessageIcon icon, qz::MessageButtons buttons = qz::MessageButtons::Ok) {
  if (!ownerGiven) {
    owner = QApplication::activeWindow();
    if (owner) ForceForegroundFocus(owner);
  }
  qz::MessageRequest request;
  request.title = title;
  request.text = text;
  request.icon = icon;
  request.buttons = buttons;
  request.owner = owner;
  request.stayOnTop = true;
  return qz::showMessageBox(request);
}

}  // namespace

void ShowPromptMessage(const QString &text) {
  showBox(nullptr, false, QStringLiteral("提示信息"), text, qz::MessageIcon::Warning);
}

void ShowErrorMessage(const QString &text) {
  showBox(nullptr, false, QStringLiteral("错误信息"), text, qz::MessageIcon::Error);
}

void ShowPromptMessageFor(QWidget *owner, const QString &text) {
  showBox(owner, true, QStringLiteral("提示信息"), text, qz::MessageIcon::Warning);
}

void ShowErrorMessageFor(QWidget *owner, const QString &text) {
  showBox(owner, true, QStringLiteral("错误信息"), text, qz::MessageIcon::Error);
}

bool AskYesNo(const QString &text) {
  return showBox(nullptr, false, QStringLiteral("提示信息"), text + QStringLiteral(" ?"),
                 qz::MessageIcon::Question, qz::MessageButtons::YesNo) == qz::mrYes;
}

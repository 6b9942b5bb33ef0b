#include <QApplication>

#include "library/QZFun.h"
#include "platform/ui/Messages.h"

namespace {
void showBox(QWidget *owner, const QString &title, const QString &text, qz::MessageIcon icon) {
  qz::MessageRequest request;
  request.title = title;
  request.text = text;
  request.icon = icon;
  request.owner = owner;
  qz::showMessageBox(request);
}
}  // namespace

void ShowPromptMessage(const QString &text) {
  showBox(nullptr, QStringLiteral("提示信息"), text, qz::MessageIcon::Warning);
}

void ShowErrorMessage(const QString &text) {
  showBox(nullptr, QStringLiteral("错误信息"), text, qz::MessageIcon::Error);
}

void ShowPromptMessageFor(QWidget *owner, const QString &text) {
  showBox(owner, QStringLiteral("提示信息"), text, qz::MessageIcon::Warning);
}

void ShowErrorMessageFor(QWidget *owner, const QString &text) {
  showBox(owner, QStringLiteral("错误信息"), text, qz::MessageIcon::Error);
}

bool AskYesNo(const QString &text) {
  qz::MessageRequest request;
  request.title = QStringLiteral("提示信息");
  request.text = text + QStringLiteral(" ?");
  request.icon = qz::MessageIcon::Question;
  request.buttons = qz::MessageButtons::YesNo;
  return qz::showMessageBox(request) == qz::mrYes;
}

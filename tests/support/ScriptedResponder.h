#pragma once
// Answers message boxes and modal dialogs in tests, in the order they are expected, and fails
// the test on any prompt nobody expected.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ui/Messages.h"

namespace qz::test {

class ScriptedResponder : public qz::ModalResponder {
 public:
  struct Seen {
    QString title;
    QString text;
    qz::MessageIcon icon;
    qz::MessageButtons buttons;
  };
  using DialogAction = std::function<int(QDialog &)>;

  ScriptedResponder();
  ~ScriptedResponder() override;

  // The next message box is answered with `result`, whatever it says.
  void answer(int result);
  // The next message box must say exactly `text`; it is answered with `result`.
  void answer(const QString &text, int result);
  // The next modal dialog is handed to `action`, whose return value is the dialog's result.
  void onDialog(DialogAction action);

  const QList<Seen> &messages() const { return seen_; }
  QStringList texts() const;
  int pending() const { return int(script_.size()); }
  // Fails the test if expected prompts never came; clears the script.
  void verifyAllUsed();

  int message(const qz::MessageRequest &request) override;
  int dialog(QDialog &dialog) override;

 private:
  struct Step {
    bool isDialog = false;
    bool checkText = false;
    QString text;
    int result = 0;
    DialogAction action;
  };
  QList<Step> script_;
  QList<Seen> seen_;
  qz::ModalResponder *previous_ = nullptr;
};

}  // namespace qz::test

/*
 * Keeps one queue of expected prompts for message boxes and dialogs alike: answer() and onDialog()
 * append steps, and message() and dialog() take them from the front. A prompt that finds the queue
 * empty, or a step of the other kind first, fails the test and leaves the queue as it was.
 */
#include "tests/support/ScriptedResponder.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace qz::test {

ScriptedResponder::ScriptedResponder() {
  previous_ = qz::modalResponder();
  qz::setModalResponder(this);
}

// Puts back the responder found at construction, so nested responders must be destroyed in reverse
// order.
ScriptedResponder::~ScriptedResponder() { qz::setModalResponder(previous_); }

void ScriptedResponder::answer(int result) { script_.append(Step{false, false, {}, result, {}}); }

void ScriptedResponder::answer(const QString &text, int result) {
  script_.append(Step{false, true, text, result, {}});
}

void ScriptedResponder::onDialog(DialogAction action) {
  script_.append(Step{true, false, {}, 0, std::move(action)});
}

QStringList ScriptedResponder::texts() const {
  QStringList out;
  for (const Seen &s : seen_) out << s.text;
  return out;
}

void ScriptedResponder::verifyAllUsed() {
  for (const Step &s : script_)
    ADD_FAILURE() << "expected " << (s.isDialog ? "a dialog" : "a message box")
                  << (s.checkText ? " saying: " + s.text.toStdString() : std::string())
                  << " that never came";
  script_.clear();
}

int ScriptedResponder::message(const qz::MessageRequest &request) {
  seen_.append(Seen{request.title, request.text, request.icon, request.buttons});
  if (script_.isEmpty() || script_.first().isDialog) {
    ADD_FAILURE() << "unexpected message box [" << request.title.toStdString()
                  << "]: " << request.text.toStdString();
    // The test has failed, but the caller still needs an answer: Ok where the box offers nothing
    // else, otherwise Cancel.
    return request.buttons == qz::MessageButtons::Ok ? qz::mrOk : qz::mrCancel;
  }
  const Step step = script_.takeFirst();
  if (step.checkText) {
    EXPECT_EQ(request.text.toStdString(), step.text.toStdString()) << "message box text";
  }
  return step.result;
}

int ScriptedResponder::dialog(QDialog &dialog) {
  if (script_.isEmpty() || !script_.first().isDialog) {
    ADD_FAILURE() << "unexpected modal dialog " << dialog.metaObject()->className() << " \""
                  << dialog.windowTitle().toStdString() << "\"";
    return qz::mrCancel;
  }
  // Taken off before the action runs, so a prompt that the action raises meets the step after it.
  const Step step = script_.takeFirst();
  return step.action ? step.action(dialog) : qz::mrCancel;
}

}  // namespace qz::test

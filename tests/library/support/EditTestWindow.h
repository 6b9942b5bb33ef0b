#pragma once
// A window to put controls in for the edit tests: shown and active, so that focus, key and
// colour changes behave as on the desktop.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace qz::test {

class EditTestWindow : public QDialog {
 public:
  EditTestWindow() {
    layout_ = new QVBoxLayout(this);
    // Somewhere to move the focus to.
    other_ = new QLineEdit(this);
    other_->setObjectName(QStringLiteral("other"));
    layout_->addWidget(other_);
    resize(320, 240);
  }

  template <class Control>
  Control *add(Control *control) {
    layout_->addWidget(control);
    return control;
  }
  // Shows the window and waits until it is the active one.
  bool showActive() {
    show();
    activateWindow();
    return QTest::qWaitForWindowActive(this);
  }
  QLineEdit *other() const { return other_; }
  // Gives the focus to `w` the way Tab would.
  static void focus(QWidget *w) {
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  void leave() { focus(other_); }
  // Like a form without a cancel button, Escape does not close the window unless asked to.
  bool closesOnEscape = false;
  void reject() override {
    if (closesOnEscape) QDialog::reject();
  }

  // Types each character of `text` as a key with that text (also characters no key has).
  static void typeText(QWidget *w, const QString &text) {
    for (QChar c : text) {
      const int key = c.unicode() < 0x7F ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &release);
    }
  }

 private:
  QVBoxLayout *layout_;
  QLineEdit *other_;
};

}  // namespace qz::test

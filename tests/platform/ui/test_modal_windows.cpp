// Modal windows and the window they were opened from: once a dialog or a message box is over,
// that window is active again at once, so that a focus moved right afterwards leaves one control
// and enters the next.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QzTest.h"

namespace {

using qz::test::QzTest;

class ModalWindows : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    auto *layout = new QVBoxLayout(&window);
    for (TEdit **edit : {&first, &second}) {
      *edit = new TEdit(&window);
      layout->addWidget(*edit);
      (*edit)->OnEnter = [this](QObject *sender) { seen << "enter " + name(sender); };
      (*edit)->OnExit = [this](QObject *sender) { seen << "exit " + name(sender); };
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    // The activation put the focus on the first control without entering it: a move enters.
    second->setFocus();
    first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(seen.value(seen.size() - 1), QString("enter first"));
    seen.clear();
  }
  QString name(QObject *sender) const { return sender == first ? "first" : "second"; }
  // The dialog takes the activation while it is shown, as a real one does.
  static int shownAndClosed(QDialog &d) {
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    d.hide();
    QApplication::processEvents();
    return int(qz::mrOk);
  }

  QWidget window;
  TEdit *first = nullptr;
  TEdit *second = nullptr;
  QStringList seen;
};

TEST_F(ModalWindows, AfterADialogTheFocusMovedOnLeavesAndEnters) {
  QDialog dialog;
  responder().onDialog(shownAndClosed);
  EXPECT_EQ(qz::execDialog(dialog), qz::mrOk);
  EXPECT_EQ(QApplication::activeWindow(), &window);
  // The control that had the focus has it again, still entered.
  EXPECT_EQ(QApplication::focusWidget(), first);
  EXPECT_TRUE(seen.isEmpty());
  second->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(seen, QStringList({"exit first", "enter second"}));
  EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST_F(ModalWindows, ADialogOverNoWindowActivatesNothing) {
  QApplication::setActiveWindow(nullptr);
  QDialog dialog;
  responder().onDialog([](QDialog &d) {
    d.show();
    d.hide();
    return int(qz::mrCancel);
  });
  EXPECT_EQ(qz::execDialog(dialog), qz::mrCancel);
  EXPECT_NE(QApplication::activeWindow(), &window);
}

}  // namespace

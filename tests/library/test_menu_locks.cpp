// Counted locks of menu groups while function windows are open, and the forced focus.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/ui/Tag.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

// Checks which menu items and tool buttons the lock calls disable, how the counters move, and
// which widget ends up with the focus. The fixture fills a menu bar and a tool bar with actions
// under the same six tags, and state() turns their enabled flags into one string, so a single
// comparison covers the whole effect of a call. The counters live outside the fixture, and the
// lock tests rely on them being zero at the start.
class MenuLockTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    QMenu *file = menuBar.addMenu("系统");
    QMenu *data = menuBar.addMenu("档案");
    for (int tag : {0, 100, 200, 300, 10, 20}) {
      // Tags 0 and 200 leave no remainder and go to the second menu; 100, 300, 10 and 20 go to the
      // first, so one call may have to reach into both menus.
      QAction *item = (tag % 200 ? file : data)->addAction(QString("item %1").arg(tag));
      qz::setTag(item, tag);
      items[tag] = item;
      QAction *button = toolBar.addAction(QString("button %1").arg(tag));
      qz::setTag(button, tag);
      buttons[tag] = button;
    }
    // the top-level entries are not locked, whatever their tag
    qz::setTag(file->menuAction(), 100);
  }

  // Enabled state of the items and buttons with tags 0, 100, 200, 300, 10, 20.
  std::string state() {
    std::string s;
    // A capital means enabled, and the position follows the tag list: "IiIiII" has items 100 and
    // 300 disabled.
    for (int tag : {0, 100, 200, 300, 10, 20}) s += items[tag]->isEnabled() ? 'I' : 'i';
    s += ' ';
    for (int tag : {0, 100, 200, 300, 10, 20}) s += buttons[tag]->isEnabled() ? 'B' : 'b';
    return s;
  }

  QMenuBar menuBar;
  QToolBar toolBar;
  std::map<int, QAction *> items;
  std::map<int, QAction *> buttons;
};

TEST_F(MenuLockTest, TheFirstGroupStaysLockedUntilTheLastWindowReleasesIt) {
  // The third argument takes a lock when false and releases one when true; the last picks the
  // group, here tags 100 and 300.
  EnableMainMenuByTag(&toolBar, &menuBar, false, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_EQ(state(), "IiIiII BbBbBB");
  EXPECT_EQ(MainMenuLockCount, 1);
  // This menu's own action carries tag 100 too, yet it must stay enabled or its unlocked items
  // could not be reached.
  EXPECT_TRUE(menuBar.actions()[0]->isEnabled());

  EnableMainMenuByTag(&toolBar, &menuBar, false, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_EQ(MainMenuLockCount, 2);
  EnableMainMenuByTag(&toolBar, &menuBar, true, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_EQ(MainMenuLockCount, 1);
  EXPECT_EQ(state(), "IiIiII BbBbBB");  // one window still holds it

  EnableMainMenuByTag(&toolBar, &menuBar, true, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_EQ(MainMenuLockCount, 0);
  EXPECT_EQ(state(), "IIIIII BBBBBB");
  EXPECT_EQ(MainMenuLockCount2, 0);
}

TEST_F(MenuLockTest, TheSecondGroupLocksItems200And300ButOnlyButtons200) {
  EnableMainMenuByTag(&toolBar, &menuBar, false, MainMenuLockCount, MainMenuLockCount2, true);
  EXPECT_EQ(state(), "IIiiII BBbBBB");
  EXPECT_EQ(MainMenuLockCount2, 1);
  EXPECT_EQ(MainMenuLockCount, 0);
  // the first group counts on its own
  EnableMainMenuByTag(&toolBar, &menuBar, false, MainMenuLockCount, MainMenuLockCount2, false);
  EnableMainMenuByTag(&toolBar, &menuBar, true, MainMenuLockCount, MainMenuLockCount2, true);
  // items tagged 300 follow the last call; button 300 belongs to the first group only
  EXPECT_EQ(state(), "IiIIII BbBbBB");
  EXPECT_EQ(MainMenuLockCount, 1);
  EXPECT_EQ(MainMenuLockCount2, 0);
}

TEST_F(MenuLockTest, WithoutAMenuNothingHappensAndNothingCounts) {
  // A null menu bar ends the call before the counter or the buttons are touched, even though a
  // tool bar is given.
  EnableMainMenuByTag(&toolBar, nullptr, false, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_EQ(MainMenuLockCount, 0);
  EXPECT_EQ(state(), "IIIIII BBBBBB");
  // a tool bar may be absent
  EnableMainMenuByTag(nullptr, &menuBar, false, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_EQ(state(), "IiIiII BBBBBB");
}

TEST_F(MenuLockTest, AReleaseWithoutALockDoesNotUndoTheNextLock) {
  // a window destroyed before it was ever shown releases what it never locked
  EnableMainMenuByTag(&toolBar, &menuBar, true, MainMenuLockCount, MainMenuLockCount2, false);
  // The counter stops at 0; from -1 the next lock would only bring it back to 0, the count that
  // means unlocked.
  EXPECT_EQ(MainMenuLockCount, 0);
  EnableMainMenuByTag(&toolBar, &menuBar, false, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_EQ(state(), "IiIiII BbBbBB");
}

TEST_F(MenuLockTest, TheSecondMenuUsesTags10And20) {
  EnableMenuByTag(&toolBar, &menuBar, false, MenuLockCount, MenuLockCount2, false);
  // The first group here covers tag 300 as well as 10; the second adds 20, which stays locked when
  // the first is released.
  EXPECT_EQ(state(), "IIIiiI BBBbbB");
  EnableMenuByTag(&toolBar, &menuBar, false, MenuLockCount, MenuLockCount2, true);
  EXPECT_EQ(state(), "IIIiii BBBbbb");
  EnableMenuByTag(&toolBar, &menuBar, true, MenuLockCount, MenuLockCount2, false);
  EXPECT_EQ(state(), "IIIIIi BBBBBb");
  EXPECT_EQ(MenuLockCount, 0);
  EXPECT_EQ(MenuLockCount2, 1);
  EnableMenuByTag(&toolBar, nullptr, false, MenuLockCount, MenuLockCount2, false);
  EXPECT_EQ(MenuLockCount, 0);
}

TEST_F(MenuLockTest, ToolButtonsMayCarryTheTagOnTheButton) {
  QToolBar bar;
  QAction *plain = bar.addAction("plain");
  auto *widget = qobject_cast<QToolButton *>(bar.widgetForAction(plain));
  ASSERT_TRUE(widget);
  // The action itself stays untagged, so the call has to find it through its button.
  qz::setTag(widget, 100);
  EnableMainMenuByTag(&bar, &menuBar, false, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_FALSE(plain->isEnabled());
  EnableMainMenuByTag(&bar, &menuBar, true, MainMenuLockCount, MainMenuLockCount2, false);
  EXPECT_TRUE(plain->isEnabled());
}

TEST_F(SessionTest, ForceForegroundFocusGivesTheWindowTheFocusAndNamesThePrevious) {
  QWidget first;
  auto *firstEdit = new QLineEdit(&first);
  new QVBoxLayout(&first);
  first.layout()->addWidget(firstEdit);
  first.show();
  ForceForegroundFocus(firstEdit);
  // Window activation arrives through the event loop, so the focus is checked only after pending
  // events have run.
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), firstEdit);

  QWidget second;
  auto *secondEdit = new QLineEdit(&second);
  new QVBoxLayout(&second);
  second.layout()->addWidget(secondEdit);
  second.show();
  QWidget *previous = ForceForegroundFocus(secondEdit);
  QApplication::processEvents();
  EXPECT_EQ(previous, firstEdit);
  EXPECT_EQ(QApplication::activeWindow(), &second);
  EXPECT_EQ(QApplication::focusWidget(), secondEdit);
  // A null target moves no focus and just returns the current holder, which the next call still
  // finds in place.
  EXPECT_EQ(ForceForegroundFocus(nullptr), secondEdit);

  // A window brought back gives the focus to its control that had it, not to itself.
  auto *otherEdit = new QLineEdit(&first);
  first.layout()->addWidget(otherEdit);
  otherEdit->show();
  // The first window is inactive here, so this only records its inner focus; the application focus
  // stays on secondEdit, as the next call's result shows.
  otherEdit->setFocus();
  EXPECT_EQ(ForceForegroundFocus(&first), secondEdit);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &first);
  EXPECT_EQ(QApplication::focusWidget(), otherEdit);
  // A window without such a control takes the focus itself.
  QWidget third;
  third.show();
  ForceForegroundFocus(&third);
  QApplication::processEvents();
  EXPECT_EQ(third.focusWidget(), &third);
}

}  // namespace

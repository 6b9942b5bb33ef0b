// The progress window: a batch loop that asks Stopped() between steps ends when "停止" is
// pressed; while the batch runs no other window takes input; bars and sizes follow the settings.
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "library/QZThreadUnit.h"
#include "library/TQZThreadFormUnit.h"
#include "platform/ui/Animate.h"
#include "platform/ui/ScreenCursor.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

// A click as the window system delivers it, so that modality applies.
void userClick(QWidget *widget) {
  QWidget *top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                    widget->mapTo(top, widget->rect().center()));
}

TEST_F(SessionTest, StopButtonEndsTheBatchBetweenStepsAndOtherWindowsWait) {
  QWidget caller;
  auto *addButton = new QPushButton("增加F5", &caller);
  new QVBoxLayout(&caller);
  caller.layout()->addWidget(addButton);
  int addClicks = 0;
  QObject::connect(addButton, &QPushButton::clicked, [&] { ++addClicks; });
  caller.resize(200, 100);
  caller.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&caller));

  TQZThread thread(&caller);
  thread.Caption = "正在删除数据，请稍候.....";
  thread.Kind = crDelete;
  thread.SetProgressBar1(true);
  thread.SetMax(1000);
  thread.ShowStopButton = true;
  thread.Start();
  ASSERT_TRUE(thread.Active());
  TThreadForm *form = thread.Form();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->windowTitle(), QString("正在删除数据，请稍候....."));
  EXPECT_EQ(form->Animate1->CommonAVI(), TAnimate::aviDeleteFile);
  EXPECT_EQ(qz::screenCursor(), qz::ScreenCursor::SQLWait);

  int steps = 0;
  for (int i = 1; i <= 1000; ++i) {
    thread.SetPosition(i);
    ++steps;
    if (i == 3) {
      // The user tries the caller's own command, then presses "停止", while step 3 runs.
      QTimer::singleShot(0, [&] {
        userClick(addButton);
        userClick(form->button_close);
      });
    }
    if (thread.Stopped()) break;
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(form->ProgressBar1->value(), 3);
  EXPECT_EQ(form->ProgressBar1->maximum(), 1000);
  EXPECT_EQ(addClicks, 0) << "the caller's command ran inside the batch";

  thread.Finish();
  EXPECT_FALSE(thread.Active());
  EXPECT_EQ(thread.Form(), nullptr);
  EXPECT_EQ(qz::screenCursor(), qz::ScreenCursor::Default);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(thread.Stopped()) << "no window, no stop";

  // After the batch the caller takes input again.
  userClick(addButton);
  EXPECT_EQ(addClicks, 1);
}

TEST_F(SessionTest, ProgressWindowFollowsItsSettings) {
  TQZThread thread;
  // Without a window: reads are false, positions are lost, the maximum waits for Start.
  thread.SetProgressBar2(true);
  EXPECT_FALSE(thread.ProgressBar2());
  thread.SetMax(40);
  thread.SetPosition(7);
  thread.Caption = "正在读取数据，请稍候.....";
  thread.Kind = crFind;
  thread.Start();
  TThreadForm *form = thread.Form();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->Animate1->CommonAVI(), TAnimate::aviFindFolder);
  EXPECT_EQ(form->ProgressBar1->maximum(), 40);
  EXPECT_EQ(form->ProgressBar1->value(), 0);
  EXPECT_FALSE(thread.ProgressBar1());
  EXPECT_TRUE(thread.ProgressBar2());
  EXPECT_FALSE(thread.ProgressBar3());
  EXPECT_TRUE(form->isModal());

  // Without the stop button the window is short and nothing can stop the batch.
  EXPECT_EQ(form->height(), 133);
  EXPECT_TRUE(form->button_close->isHidden());
  EXPECT_FALSE(thread.Stopped());

  // A second Start while shown keeps the one window.
  thread.Start();
  EXPECT_EQ(thread.Form(), form);
  int shown = 0;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (qobject_cast<TThreadForm *>(w) && w->isVisible()) ++shown;
  EXPECT_EQ(shown, 1);

  // Bar writes act at once on a shown window; SetMax resets the position.
  thread.SetProgressBar2(false);
  thread.SetProgressBar1(true);
  EXPECT_FALSE(thread.ProgressBar2());
  EXPECT_TRUE(thread.ProgressBar1());
  thread.SetPosition(30);
  thread.SetMax(50);
  EXPECT_EQ(form->ProgressBar1->value(), 0);
  EXPECT_EQ(form->ProgressBar1->maximum(), 50);
  thread.SetPosition(20);
  // Esc and the title bar do not close it behind the caller's back.
  QTest::keyClick(form, Qt::Key_Escape);
  form->close();
  EXPECT_TRUE(form->isVisible());
  qz::test::grabToPng(form, "progress_window_find_short");
  thread.Finish();
  // Finish while idle only resets.
  thread.Finish();
  EXPECT_FALSE(thread.Active());

  // The tall window with all three bars and the stop button, as a person sees it.
  TQZThread tall;
  tall.Caption = "正在备份数据，请稍候.....";
  tall.SetProgressBar1(true);
  tall.SetProgressBar2(true);
  tall.SetProgressBar3(true);
  tall.ShowStopButton = true;
  tall.SetMax(10);
  tall.Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tall.Form()));
  EXPECT_EQ(tall.Form()->height(), 169);
  EXPECT_FALSE(tall.Form()->button_close->isHidden());
  tall.SetPosition(6);
  QTest::qWait(100);
  qz::test::grabToPng(tall.Form(), "progress_window_copy_tall");
  // Destroying the component while shown releases the window.
}

// A batch of steps far quicker than a millisecond: the bar never runs ahead of the batch and
// shows its end, the timers (and with them the window system's input) still run, a queued stop
// still ends the batch before the next step.
TEST_F(SessionTest, ALongBatchOfQuickStepsKeepsTheWindowAliveAndShowsItsEnd) {
  constexpr int kSteps = 100000;
  TQZThread thread;
  thread.SetProgressBar1(true);
  thread.SetMax(kSteps);
  thread.ShowStopButton = true;
  thread.Start();
  TThreadForm *form = thread.Form();
  ASSERT_NE(form, nullptr);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(2);

  QElapsedTimer clock;
  clock.start();
  int ahead = 0;
  for (int pass = 0; pass < 2 || clock.elapsed() < 40; ++pass) {
    thread.SetMax(kSteps);
    for (int i = 1; i <= kSteps; ++i) {
      thread.SetPosition(i);
      if (form->ProgressBar1->value() > i) ++ahead;
      ASSERT_FALSE(thread.Stopped());
    }
  }
  EXPECT_EQ(ahead, 0);
  EXPECT_EQ(form->ProgressBar1->value(), kSteps);
  EXPECT_GE(ticks, 1) << "no timer ran in " << clock.elapsed() << " ms of steps";

  thread.SetMax(kSteps);
  int steps = 0;
  for (int i = 1; i <= kSteps; ++i) {
    thread.SetPosition(i);
    ++steps;
    if (i == 7) QTimer::singleShot(0, form->button_close, &QPushButton::click);
    if (thread.Stopped()) break;
  }
  EXPECT_EQ(steps, 7);
}

}  // namespace

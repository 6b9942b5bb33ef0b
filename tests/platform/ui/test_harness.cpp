// The test harness itself: offscreen widgets with CJK text, scripted prompts, the fixed clock.
#include <QDialog>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/ui/Messages.h"
#include "tests/support/QzTest.h"

namespace {

using qz::test::QzTest;

// Exercises the services a widget test leans on: real widgets painted to an image, message boxes
// and dialogs answered by a script, a clock that can be pinned, and folders under the test's
// temporary path. Answers are queued before the call that consumes them, since that call returns
// the scripted result with no user present.
TEST_F(QzTest, TypedChineseTextRendersWithACjkFace) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *label = new QLabel("档案名称");
  auto *edit = new QLineEdit;
  layout->addWidget(label);
  layout->addWidget(edit);
  window.resize(240, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  edit->setFocus();
  QTest::keyClicks(edit, "A1-");
  // The text goes in at the cursor, which the typed keys left after the dash, so it is appended to
  // "A1-".
  edit->insert("档案");  // what an input method commits
  EXPECT_EQ(edit->text(), QString("A1-档案"));

  const QFontInfo info(label->font());
  EXPECT_TRUE(info.family().contains("Serif CJK")) << info.family().toStdString();

  const QString png = qz::test::grabToPng(&window, "harness_cjk_line_edit");
  QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The label's glyphs leave dark pixels on the light window background.
  int dark = 0;
  // The label is first in the vertical layout, so only the upper half is scanned: the text typed
  // into the edit below must not count.
  for (int y = 0; y < image.height() / 2; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 20);
}

TEST_F(QzTest, MessageBoxesAreAnsweredByTheScript) {
  responder().answer("是否备份数据 ?", qz::mrYes);
  responder().answer(qz::mrOk);
  const int first = qz::showMessageBox({"提示信息", "是否备份数据 ?", qz::MessageIcon::Question,
                                        qz::MessageButtons::YesNo});
  const int second = qz::showMessageBox({"错误信息", "数据库主键重复", qz::MessageIcon::Error});
  EXPECT_EQ(first, qz::mrYes);
  EXPECT_EQ(second, qz::mrOk);
  // Asserted rather than expected, because the next check indexes the second message.
  ASSERT_EQ(responder().messages().size(), 2);
  EXPECT_EQ(responder().messages()[1].title, QString("错误信息"));
  EXPECT_EQ(responder().pending(), 0);
}

TEST_F(QzTest, ModalDialogsAreRunByTheScript) {
  QDialog dialog;
  auto *edit = new QLineEdit(&dialog);
  responder().onDialog([](QDialog &d) {
    d.findChild<QLineEdit *>()->setText("001");
    return int(qz::mrOk);
  });
  EXPECT_EQ(qz::execDialog(dialog), qz::mrOk);
  EXPECT_EQ(edit->text(), QString("001"));
}

TEST_F(QzTest, ClockCanBeFixedAndReleased) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
  EXPECT_EQ(qz::clock::today(), QDate(2024, 3, 5));
  qz::clock::reset();
  // The pinned date lies in 2024, so a year of 2025 or later shows that the reset let the real
  // date through.
  EXPECT_GE(qz::clock::today().year(), 2025);
}

TEST_F(QzTest, EachTestHasItsOwnFolders) {
  EXPECT_TRUE(qz::paths::configDir().startsWith(tempPath()));
  EXPECT_TRUE(dataDir().startsWith(tempPath()));
  EXPECT_TRUE(QDir(dataDir()).exists());
}

}  // namespace

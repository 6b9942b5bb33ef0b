// The program's three message boxes: titles, icons, buttons and the question mark.
#include "library/QZFun.h"
#include "platform/core/Clock.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

// Shows the message boxes against answers queued beforehand and checks what was recorded, then
// checks the session's starting values and the date text taken from a fixed clock.
TEST_F(SessionTest, PromptErrorAndQuestionBoxesAreTitledAndWorded) {
  responder().answer("该记录已被其它用户删除或在其它窗口被删除", qz::mrOk);
  responder().answer("数据库主键重复", qz::mrOk);
  // AskYesNo appends " ?" to its text, so the answers are queued under the longer wording; the two
  // are used up in order, yes then no.
  responder().answer("请确认是否删除 ?", qz::mrYes);
  responder().answer("请确认是否删除 ?", qz::mrNo);

  ShowPromptMessage("该记录已被其它用户删除或在其它窗口被删除");
  ShowErrorMessage("数据库主键重复");
  EXPECT_TRUE(AskYesNo("请确认是否删除"));
  EXPECT_FALSE(AskYesNo("请确认是否删除"));

  const auto &seen = responder().messages();
  ASSERT_EQ(seen.size(), 4);
  EXPECT_EQ(seen[0].title, QString("提示信息"));
  EXPECT_EQ(seen[0].icon, qz::MessageIcon::Warning);
  EXPECT_EQ(seen[1].title, QString("错误信息"));
  EXPECT_EQ(seen[1].icon, qz::MessageIcon::Error);
  EXPECT_EQ(seen[2].title, QString("提示信息"));
  EXPECT_EQ(seen[2].buttons, qz::MessageButtons::YesNo);
}

TEST_F(SessionTest, SessionValuesStartAsTheProgramExpects) {
  EXPECT_EQ(CurrentUserId, QString("k"));
  EXPECT_EQ(CurrentSqlType, urStandard);
  // Red sits in the lowest byte: 254 + 250 * 256 + 241 * 65536 = 15858430.
  EXPECT_EQ(BrowseColor, 15858430);
  EXPECT_EQ(toQColor(BrowseColor), QColor(254, 250, 241));
  EXPECT_EQ(toQColor(FocusColor), QColor(199, 247, 248));
  EXPECT_EQ(ChildFormTop, 90);
  EXPECT_EQ(DetailQueryTitle, QString("档案明细资料查询管理"));
  // The clock must be fixed before RefreshToday, which builds the text from it.
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(23, 59)));
  RefreshToday();
  EXPECT_EQ(TodayText, QString("2024-03-05"));
}

}  // namespace

// The application's exception handler: the engine-error table row by row, the conversion
// prompts, the error box for the other kinds, the silent abort, and exceptions thrown inside
// event handlers reaching the handler instead of ending the program.
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "platform/core/Exceptions.h"
#include "shell/ApplicationErrors.h"
#include "tests/support/ProgramDbTest.h"

namespace {

// The handler's flag starts cleared, as at the program's start.
class ApplicationErrors : public qz::test::ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    ExceptionHandled = false;
  }
};

EDBEngineError engineError(int code, int category, int subCode, int native,
                           const QString &message = "engine text") {
  // Only the first entry carries the caller's codes. Were the second one read instead, its native
  // 19 would give the known rows the generic prompt and the test would fail.
  return EDBEngineError(message, {TDBError{code, category, subCode, native, message},
                                  TDBError{0, 0, 0, 19, "second entry is never read"}});
}

struct EngineRow {
  int code, category, subCode, native;
  const char *prompt;    // the prompt shown first
  bool errorBoxFollows;  // then the error box with the technical text
};

TEST_F(ApplicationErrors, EngineErrorsGetThePromptOfTheirRowOrTheGenericOneAndTheErrorBox) {
  // In the six known rows the code is category times 256 plus subcode, for example 38 * 256 + 6 =
  // 9734 and 42 * 256 + 18 = 10770. The handler must match the whole triple and a native error of
  // 0, or fall back to the generic prompt with the error box.
  const EngineRow rows[] = {
      {9734, 38, 6, 0, "其它的数据库表中存在对该纪录的引用,纪录不能删除", false},
      {10770, 42, 18, 0, "数据库打开过程发生错误", false},
      {9729, 38, 1, 0, "数据库主键重复", false},
      {10763, 42, 11, 0, "数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据",
       false},
      {10029, 39, 45, 0, "数据太大,不能保存数据", false},
      {10243, 40, 3, 0, "有未关闭的数据表", false},
      // The right triple with a native error is no known case.
      {9729, 38, 1, 19, "数据库操作错误", true},
      // Code and category of one row with the subcode of another.
      {9734, 38, 1, 0, "数据库操作错误", true},
      {1, 0, 0, 0, "数据库操作错误", true},
  };
  for (const EngineRow &row : rows) {
    SCOPED_TRACE(row.prompt);
    // Answers are queued before the call, because the boxes open and are closed while the handler
    // runs.
    responder().answer(row.prompt, qz::mrOk);
    if (row.errorBoxFollows) {
      responder().answer(QString("EDBEngineError:ErrorCode: (%1,%2,%3,%4)\tengine text\r")
                             .arg(row.code)
                             .arg(row.category)
                             .arg(row.subCode)
                             .arg(row.native),
                         qz::mrOk);
    }
    HandleApplicationException(nullptr,
                               engineError(row.code, row.category, row.subCode, row.native));
    // Checked per row, so an answer left over from one case cannot be used up by the next.
    responder().verifyAllUsed();
    EXPECT_FALSE(ExceptionHandled);
  }
  // The message list grows over all rows: the first is the prompt of row one, the last the error
  // box of the final row.
  const auto &seen = responder().messages();
  EXPECT_EQ(seen.first().title, QString("提示信息"));
  EXPECT_EQ(seen.last().title, QString("错误信息"));
  EXPECT_EQ(seen.last().icon, qz::MessageIcon::Error);
}

TEST_F(ApplicationErrors, EngineErrorWithAnEmptyStackShowsOnlyTheErrorBox) {
  // With no stack entry there are no numbers to print and no row to look up, so no prompt is
  // queued and the tab follows the colon directly.
  responder().answer("EDBEngineError:ErrorCode:\t", qz::mrOk);
  HandleApplicationException(nullptr, EDBEngineError("no stack", {}));
  EXPECT_EQ(responder().messages().size(), 1);
}

TEST_F(ApplicationErrors, ConversionErrorsGetTheirPromptsAndLeaveTheFlagUntilTheNextException) {
  struct Row {
    QChar separator;
    const char *message;
    const char *prompt;
  } rows[] = {
      {'-', "'2024-13-45' is not a valid date", "请按格式YYYY-MM-DD 输入日期"},
      {'/', "'x' is not a valid date", "请按格式YYYY/MM/DD 输入日期"},
      {'-', "Format '%d' invalid or incompatible with argument", "指定的格式与参数类型不匹配!"},
      {'-', "'abc' is not a valid floating point value",
       "'abc' is not a valid floating point value"},
  };
  for (const Row &row : rows) {
    // The separator decides between the two date prompts, so each row sets it; it is a shared
    // setting and would otherwise carry over from the row before.
    qz::dates::settings().separator = row.separator;
    responder().answer(row.prompt, qz::mrOk);
    HandleApplicationException(nullptr, EConvertError(row.message));
    EXPECT_TRUE(ExceptionHandled) << row.message;
  }
  EXPECT_EQ(responder().messages().first().title, QString("提示信息"));
  // The next exception starts afresh: its error box is shown.
  responder().answer("ERangeError:Range check error", qz::mrOk);
  // The flag is still true from the last row when this call begins; the handler has to clear it
  // and show the box all the same.
  HandleApplicationException(nullptr, ERangeError("Range check error"));
  EXPECT_FALSE(ExceptionHandled);
}

TEST_F(ApplicationErrors, OtherKindsShowClassNameAndMessageAndTheSilentAbortShowsNothing) {
  responder().answer("EDatabaseError:Field 'X' not found", qz::mrOk);
  responder().answer("EInvalidOperation:TQZMain", qz::mrOk);
  responder().answer("std::runtime_error:disk full", qz::mrOk);
  HandleApplicationException(nullptr, EDatabaseError("Field 'X' not found"));
  HandleApplicationException(nullptr, EInvalidOperation("TQZMain"));
  HandleApplicationException(nullptr, std::runtime_error("disk full"));
  // No answer is queued for this one, so the count stays at the three boxes before it.
  HandleApplicationException(nullptr, EAbort("Operation aborted"));
  EXPECT_EQ(responder().messages().size(), 3);
}

// A button whose handler fails the way a window's handler does.
TEST_F(ApplicationErrors, ExceptionsOfEventHandlersReachTheHandlerAndTheProgramGoesOn) {
  InstallApplicationExceptionHandler();
  QPushButton button("保存F8");
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    // Each click takes another path: a key violation, an abort, a conversion error, and the fourth
    // does nothing but count.
    ++clicks;
    if (clicks == 1) throw qz::db::engineError(qz::db::engine::KeyViolation, "Key violation");
    if (clicks == 2) Abort();
    if (clicks == 3) throw EConvertError("'2024-02-30' is not a valid date");
  });
  button.show();

  responder().answer("数据库主键重复", qz::mrOk);
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);  // silent
  responder().answer("请按格式YYYY-MM-DD 输入日期", qz::mrOk);
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);  // the handler still runs: the program went on
  EXPECT_EQ(clicks, 4);
  // Clicks 1 and 3 show a prompt; the abort of click 2 and the plain click 4 add none.
  EXPECT_EQ(responder().messages().size(), 2);
}

TEST_F(ApplicationErrors, BeforeTheHandlerIsInstalledAnEventHandlersExceptionGetsTheDefaultBox) {
  QPushButton button("确定");
  QObject::connect(&button, &QPushButton::clicked, [] { throw EDatabaseError("Table is busy"); });
  button.show();
  // The default box is expected with the bare message, where HandleApplicationException puts the
  // class name and a colon in front.
  responder().answer("Table is busy", qz::mrOk);
  QTest::mouseClick(&button, Qt::LeftButton);
  // An ASSERT, because first() on an empty list is invalid.
  ASSERT_EQ(responder().messages().size(), 1);
  EXPECT_EQ(responder().messages().first().icon, qz::MessageIcon::Error);
}

TEST_F(ApplicationErrors, AnEngineErrorOfTheDatabaseInsideAHandlerGetsItsPrompt) {
  InstallApplicationExceptionHandler();
  exec("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '甲', '是')");
  QPushButton button("保存F8");
  QObject::connect(&button, &QPushButton::clicked, [this] {
    // The second insert repeats USE_ID A01, so the duplicate is reported by the database itself
    // and not by a hand-made exception.
    exec("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '乙', '否')");
  });
  button.show();
  responder().answer("数据库主键重复", qz::mrOk);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(responder().messages().size(), 1);
}

}  // namespace

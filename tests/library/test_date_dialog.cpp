// The date dialog and SelectDate: presetting, month and year steps, keys, modal results.
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "library/QZFun.h"
#include "library/SelectDateUnit.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormats.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

// Fixture that pins the program's clock to 2024-06-15 09:30 and starts from default date settings,
// so a test that opens the dialog without a usable date can expect one exact day.
class DateDialogTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    qz::dates::resetSettings();
    qz::clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(9, 30)));
  }
  void TearDown() override {
    // The date settings are shared by the whole program and one test switches the separator to a
    // slash. Without this reset that choice would outlive the test.
    qz::dates::resetSettings();
    SessionTest::TearDown();
  }

  // The next date dialog is shown, checked and driven by `drive`, which returns its result.
  void onDateDialog(std::function<void(TDateForm &)> drive) {
    responder().onDialog([drive](QDialog &dialog) {
      auto *form = qobject_cast<TDateForm *>(&dialog);
      // The lambda returns an int, so a fatal ASSERT cannot be used here. The failure is recorded
      // and the next line leaves by hand with a cancel result.
      EXPECT_TRUE(form) << "not the date dialog";
      if (!form) return int(qz::mrCancel);
      form->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
      drive(*form);
      // The keys and clicks made in `drive` have set the result by now. It is handed back as the
      // answer of the modal call, which lets SelectDate go on to return a date or nothing.
      return form->result();
    });
  }

  static QString title(TDateForm &form) { return form.TitleLabel->text(); }
};

TEST_F(DateDialogTest, OpensOnTheGivenDateAndStepsByMonthsAndYears) {
  onDateDialog([](TDateForm &form) {
    EXPECT_EQ(form.windowTitle(), QString("日期选择窗口"));
    EXPECT_EQ(title(form), QString("2024-03-05"));
    EXPECT_EQ(form.Calendar->firstDayOfWeek(), Qt::Sunday);
    qz::test::grabToPng(&form, "date_dialog");
    QTest::mouseClick(form.NextMonthBtn, Qt::LeftButton);
    EXPECT_EQ(title(form), QString("2024-04-05"));
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(title(form), QString("2025-04-05"));
    QTest::mouseClick(form.PrevMonthBtn, Qt::LeftButton);
    QTest::mouseClick(form.PrevMonthBtn, Qt::LeftButton);
    EXPECT_EQ(title(form), QString("2025-02-05"));
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(title(form), QString("2024-02-05"));
    QTest::keyClick(&form, Qt::Key_F3);
  });
  // a date followed by a time keeps its date part
  EXPECT_EQ(SelectDate("2024-03-05 12:30:00", "2020-01-01"), QString("2024-02-05"));
}

TEST_F(DateDialogTest, TheLastDayOfAMonthBecomesTheLastDayOfTheShorterOne) {
  onDateDialog([](TDateForm &form) {
    EXPECT_EQ(title(form), QString("2024-02-29"));
    // 2025 has no 29 February, so a year forward lands on the 28th. The step back then starts from
    // the 28th and gives 2024-02-28: the original day is not remembered.
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(title(form), QString("2025-02-28"));
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(title(form), QString("2024-02-28"));
    // Selecting a day in the calendar itself must also update the title. The month step from 31
    // January then gives 29 February, because 2024 is a leap year.
    form.Calendar->setSelectedDate(QDate(2024, 1, 31));
    EXPECT_EQ(title(form), QString("2024-01-31"));
    QTest::mouseClick(form.NextMonthBtn, Qt::LeftButton);
    EXPECT_EQ(title(form), QString("2024-02-29"));
    QTest::mouseClick(form.button_ok, Qt::LeftButton);
  });
  EXPECT_EQ(SelectDate("2024-02-29", ""), QString("2024-02-29"));
}

TEST_F(DateDialogTest, AnEmptyTextOpensOnTheDefaultDateAndANonDateOnTheDialogsOwnDay) {
  onDateDialog([](TDateForm &form) {
    EXPECT_EQ(title(form), QString("2023-12-01"));
    QTest::keyClick(&form, Qt::Key_F3);
  });
  EXPECT_EQ(SelectDate("", "2023-12-01"), QString("2023-12-01"));

  onDateDialog([](TDateForm &form) {
    EXPECT_EQ(title(form), QString("2024-06-15"));  // the program's today
    QTest::keyClick(&form, Qt::Key_F3);
  });
  // The second argument stands in only for an empty text. A text that is present but is no date
  // skips 2023-12-01 and opens on the fixed clock's day.
  EXPECT_EQ(SelectDate("not a date", "2023-12-01"), QString("2024-06-15"));

  onDateDialog([](TDateForm &form) {
    EXPECT_EQ(title(form), QString("2024-06-15"));
    QTest::keyClick(&form, Qt::Key_F3);
  });
  EXPECT_EQ(SelectDate("", "also not a date"), QString("2024-06-15"));
}

// A fresh handler is registered before each SelectDate call, one for every way out without a
// choice. All three must give an empty string and not the preset date.
TEST_F(DateDialogTest, CloseF4AndEscapeGiveNoDate) {
  onDateDialog([](TDateForm &form) { QTest::keyClick(&form, Qt::Key_F4); });
  EXPECT_EQ(SelectDate("2024-03-05", ""), QString());
  onDateDialog([](TDateForm &form) { QTest::mouseClick(form.button_close, Qt::LeftButton); });
  EXPECT_EQ(SelectDate("2024-03-05", ""), QString());
  onDateDialog([](TDateForm &form) { QTest::keyClick(&form, Qt::Key_Escape); });
  EXPECT_EQ(SelectDate("2024-03-05", ""), QString());
}

TEST_F(DateDialogTest, ModalResultsAreOneForOkAndTwoForClose) {
  TDateForm form;
  // One form goes through both rounds, F3 first and F4 second. The result is set back to mrNone
  // each time, so the second round cannot pass on what the first one left.
  for (int round = 0; round < 2; ++round) {
    form.setResult(qz::mrNone);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, round == 0 ? Qt::Key_F3 : Qt::Key_F4);
    if (round == 0) {
      EXPECT_EQ(form.result(), qz::mrOk);
    }
  }
  EXPECT_EQ(form.result(), qz::mrCancel);
  EXPECT_TRUE(form.button_ok->isDefault());
  EXPECT_EQ(form.button_ok->text(), QString("确定[F3]"));
  EXPECT_EQ(form.button_close->text(), QString("关闭[F4]"));
}

TEST_F(DateDialogTest, ADoubleClickOnADayChoosesIt) {
  onDateDialog([](TDateForm &form) {
    auto *view = form.Calendar->findChild<QTableView *>();
    // A failed ASSERT leaves only this lambda. The surrounding handler still returns the form's
    // result, and SelectDate ends normally.
    ASSERT_TRUE(view);
    // The 20th appears once on every page.
    QModelIndex day;
    for (int row = 0; row < view->model()->rowCount() && !day.isValid(); ++row)
      for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QModelIndex index = view->model()->index(row, column);
        // Row 0 is left out because the calendar's table can hold its day names there. The outer
        // loop stops as soon as a valid index is found.
        if (row > 0 && index.data().toInt() == 20) day = index;
      }
    ASSERT_TRUE(day.isValid());
    const QPoint centre = view->visualRect(day).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(title(form), QString("2024-03-20"));
    // The single click before only moves the selection to the 20th, and the dialog stays open. The
    // double click is what accepts, so no F3 follows.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
  });
  EXPECT_EQ(SelectDate("2024-03-05", ""), QString("2024-03-20"));
}

TEST_F(DateDialogTest, TheAnswerUsesTheCurrentDateSeparator) {
  // Both the separator and the format are changed, so the slash text passed in can be read as a
  // date. 2024/03/05 goes in, the title shows 2024-03-05, and the answer has slashes again.
  qz::dates::settings().separator = '/';
  qz::dates::settings().shortDateFormat = "yyyy/mm/dd";
  onDateDialog([](TDateForm &form) {
    EXPECT_EQ(title(form), QString("2024-03-05"));  // the title keeps its own form
    QTest::keyClick(&form, Qt::Key_F3);
  });
  EXPECT_EQ(SelectDate("2024/03/05", ""), QString("2024/03/05"));
}

}  // namespace

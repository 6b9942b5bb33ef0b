#pragma once
// Fixture of the lending windows: the archive browser's fixture with its list shown (all
// archives, in archive-number order), the rights on "档案借阅管理", loans of its archives, a
// clock fixed at 2024-06-15, and the loan list opened over the browser as its button opens it,
// but shown without a modal loop so that the test drives it directly. The editor and the
// dialogs it opens come through the responder.
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include "library/SelectDateUnit.h"
#include "platform/core/Clock.h"
#include "records/EditArchivesLendFormUnit.h"
#include "records/SelectArchivesLendFormUnit.h"
#include "shell/SelectEditFormUnit.h"
#include "tests/library/ModalScripts.h"
#include "tests/records/BrowserTest.h"

namespace qz::test {

class LendingTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    setToday(QDate(2024, 6, 15));
    grantLend(true, true);
    addFixture();
  }
  void TearDown() override {
    delete list;
    list = nullptr;
    qz::clock::reset();
    BrowserTest::TearDown();
  }

  void setToday(const QDate &day) {
    qz::clock::setFixed(QDateTime(day, QTime(9, 30)));
    RefreshToday();
  }
  void setAutoLendId(bool on) {
    db().Execute("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = '档案借阅编号'");
    db().Execute("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES ('档案借阅编号', :V)",
                 {{"V", on ? "是" : "否"}});
  }
  // The current user's rights on ("档案管理", "档案借阅管理").
  void grantLend(bool add, bool print, const QString &user = "0001") {
    db().Execute("DELETE FROM SYS_RIGHT_TABLE WHERE USE_ID = :U AND PROGRAM_ID = 9", {{"U", user}});
    db().Execute(
        "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT, "
        "PRINT_RIGHT) VALUES (:U, 1, 9, :A, '是', :P)",
        {{"U", user}, {"A", add ? "是" : "否"}, {"P", print ? "是" : "否"}});
  }
  void addLoan(const QString &id, const QString &archive, const QString &name, const QVariant &lent,
               const QVariant &due = QVariant(), const QVariant &returned = QVariant()) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, LEND_DATE, "
        "RETURN_LIMIT_DATE, RETURN_DATE, CREATE_NAME, CREATE_DATE) VALUES (:I, :A, :N, :L, :D, "
        ":R, '张三', '2024-01-02')",
        {{"I", id}, {"A", archive}, {"N", name}, {"L", lent}, {"D", due}, {"R", returned}});
  }
  void addBorrower(const QString &name) {
    db().Execute("INSERT INTO QZ_LEND_NAME_TABLE (LEND_NAME) VALUES (:N)", {{"N", name}});
  }
  // A column of a stored loan, '' when there is no such loan.
  QString stored(const QString &lendId, const QString &column) {
    return scalar("SELECT " + column +
                  " FROM QZ_ARCHIVE_LEND_TABLE WHERE LEND_ID = " + QuotedStr(lendId))
        .toString();
  }

  // The browser on archive `record`.
  void goToArchive(const QString &record) {
    ASSERT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {record})) << record.toStdString();
  }
  // The list opened by the browser on its current archive.
  TSelectArchivesLendForm *openList() {
    if (!form) openAll();
    list = TForm::Create<TSelectArchivesLendForm>(nullptr);
    list->MasterDataSet = form->Query;
    list->ArchivePrintFields = &form->DetailPrintFields;
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
    QApplication::processEvents();
    return list;
  }
  TSelectArchivesLendForm *openListOn(const QString &record) {
    if (!form) openAll();
    goToArchive(record);
    return openList();
  }
  void closeList() {
    delete list;
    list = nullptr;
  }
  // The loans the list shows, in its order.
  QStringList loans(const QString &field = "LEND_ID") { return columnTexts(list->Query, field); }

  // The next editor is shown and worked by `drive` while it is open.
  void onEditor(std::function<void(TEditArchivesLendForm &)> drive) {
    responder().onDialog(shownWindow([drive](QDialog &d) {
      auto *editor = qobject_cast<TEditArchivesLendForm *>(&d);
      ASSERT_NE(editor, nullptr) << "not the loan editor";
      QApplication::processEvents();
      drive(*editor);
    }));
  }
  // The next date dialog answers `day`, or is cancelled for an invalid day.
  void onDateDialog(const QDate &day, QString *shownAt = nullptr) {
    responder().onDialog([day, shownAt](QDialog &d) {
      auto *dates = qobject_cast<TDateForm *>(&d);
      EXPECT_NE(dates, nullptr) << "not the date dialog";
      if (!dates) return int(qz::mrCancel);
      if (shownAt) *shownAt = dates->TitleLabel->text();
      if (!day.isValid()) return int(qz::mrCancel);
      dates->Calendar->setSelectedDate(day);
      return int(qz::mrOk);
    });
  }
  // The next borrower list is worked by `drive`, which ends it (or leaves it for cancel).
  void onBorrowers(std::function<void(TSelectEditForm &)> drive) {
    responder().onDialog(shownWindow([drive](QDialog &d) {
      auto *picker = qobject_cast<TSelectEditForm *>(&d);
      ASSERT_NE(picker, nullptr) << "not the borrower list";
      drive(*picker);
    }));
  }
  // A key where the window's focus is.
  static void press(QWidget *window, int k) {
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key(k));
    QApplication::processEvents();
  }
  static TDataSetState state(TSelectArchivesLendForm *l) { return l->Query->State(); }

  TSelectArchivesLendForm *list = nullptr;
};

}  // namespace qz::test

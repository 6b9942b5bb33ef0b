#pragma once
// Fixture of the item windows: the archive browser's fixture with its list shown (all archives,
// in archive-number order), a clock fixed at 2024-03-05, items of its archives with documents
// and pictures whose stored files lie in the test's DataFile folder, and the item list opened
// over the browser as its item button opens it, but shown without a modal loop so that the test
// drives it directly. The editor and the dialogs it opens come through the responder.
#include <QDir>
#include <QFile>
#include <QTest>

#include "library/DataFileStore.h"
#include "platform/core/Clock.h"
#include "records/EditArchivesDetailFormUnit.h"
#include "records/SelectArchivesDetailFormUnit.h"
#include "tests/library/ModalScripts.h"
#include "tests/records/BrowserTest.h"

namespace qz::test {

class DetailTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    RefreshToday();
    addFixture();
  }
  void TearDown() override {
    delete list;
    list = nullptr;
    qz::clock::reset();
    BrowserTest::TearDown();
  }

  void setting(const QString &name, const QString &value) {
    db().Execute("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = :N", {{"N", name}});
    db().Execute("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (:N, :V)",
                 {{"N", name}, {"V", value}});
  }
  void setAutoItemNumber(bool on) { setting("档案明细编号", on ? "是" : "否"); }
  void addItem(const QString &archive, const QString &record, const QString &number,
               const QString &name = QString()) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_RECORD_ID, "
        "DETAIL_ARCHIVE_ID, DETAIL_ARCHIVE_NAME, CREATE_NAME, CREATE_DATE) VALUES (:A, :R, :N, "
        ":M, '李四', '2024-01-02')",
        {{"A", archive}, {"R", record}, {"N", number}, {"M", name.isEmpty() ? QVariant() : name}});
  }
  // A document ("F") or picture ("P") of an item, with a stored file unless told otherwise.
  void addAttachment(const char *kind, const QString &item, const QString &id, const QString &title,
                     bool withFile = true) {
    if (QString(kind) == "F")
      db().Execute(
          "INSERT INTO QZ_DARCHIVE_MASTER_FILE_TABLE (FILE_RECORD_ID, DETAIL_RECORD_ID, "
          "FILE_TITLE_NAME, FILE_ORDER) VALUES (:I, :O, :T, 1)",
          {{"I", id}, {"O", item}, {"T", title.isEmpty() ? QVariant() : title}});
    else
      db().Execute(
          "INSERT INTO QZ_DARCHIVE_MASTER_PICTURE_TABLE (DETAIL_RECORD_ID, PICTURE_RECORD_ID, "
          "PICTURE_TITLE_NAME, PICTURE_ORDER) VALUES (:O, :I, :T, 1)",
          {{"I", id}, {"O", item}, {"T", title.isEmpty() ? QVariant() : title}});
    if (!withFile) return;
    QDir().mkpath(qz::datafiles::storeFolder());
    QFile file(qz::datafiles::storedFilePath(id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stored");
  }
  bool storedFile(const QString &id) { return QFile::exists(qz::datafiles::storedFilePath(id)); }
  // The current user's own stored layout of the item grid.
  int storedLayouts(const QString &user = QString()) {
    return count("SYS_ARCHIVE_DETAIL_TABLE",
                 "FORM_NAME = 'SelectArchivesDetailForm'" +
                     (user.isEmpty() ? QString() : " AND USE_ID = '" + user + "'"));
  }

  void goToArchive(const QString &record) {
    ASSERT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {record})) << record.toStdString();
  }
  // The list as the browser's item button sets it up, shown without a modal loop.
  TSelectArchivesDetailForm *openList() {
    if (!form) openAll();
    list = TForm::Create<TSelectArchivesDetailForm>(nullptr);
    list->MasterDataSet = form->Query;
    list->ArchivePrintFields = &form->DetailPrintFields;
    list->Rights = form->Rights;
    list->CallerButton = form->SpeedButton1;
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
    QApplication::processEvents();
    return list;
  }
  TSelectArchivesDetailForm *openListOn(const QString &record) {
    if (!form) openAll();
    goToArchive(record);
    return openList();
  }
  void closeList() {
    delete list;
    list = nullptr;
  }
  // The items the list shows, in its order.
  QStringList items(const QString &field = "DETAIL_RECORD_ID") {
    return columnTexts(list->Query, field);
  }
  // The titles of the list's visible columns, left to right.
  QStringList listTitles() {
    QStringList out;
    for (int i = 0; i < list->DBGrid->ColumnCount(); ++i) {
      TGridColumn *c = list->DBGrid->Columns(i);
      if (c->Visible()) out << c->Title();
    }
    return out;
  }
  QString footerOf(const QString &field) {
    TGridColumn *c = list->DBGrid->ColumnOfField(list->Query->FieldByName(field));
    return c ? list->DBGrid->footerText(c) : QString("(no column)");
  }
  QString stored(const QString &record, const QString &column) {
    return scalar("SELECT " + column +
                  " FROM QZ_ARCHIVE_DETAIL_TABLE WHERE DETAIL_RECORD_ID = " + QuotedStr(record))
        .toString();
  }

  // The next editor is shown and worked by `drive` while it is open; a row left being added or
  // edited is cancelled and the editor closed afterwards.
  void onEditor(std::function<void(TEditArchivesDetailForm &)> drive) {
    onRecordEditor<TEditArchivesDetailForm>(drive, "the item editor");
  }
  // A key where the window's focus is.
  static void press(QWidget *window, int k) {
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key(k));
    QApplication::processEvents();
  }
  // Types into the control over what it holds.
  static void type(QWidget *control, const QString &text) {
    control->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(control)) edit->selectAll();
    for (QChar c : text) {
      const int key = c.unicode() < 0x7F ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
      QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(control, &down);
      QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(control, &up);
    }
  }

  TSelectArchivesDetailForm *list = nullptr;
};

}  // namespace qz::test

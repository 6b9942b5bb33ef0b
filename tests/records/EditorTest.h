#pragma once
// Fixture of the master record editor: the browser's fixture, with the editor opened as the
// browser opens it (F5, F6, the double click) and worked while it is shown modally.
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPushButton>

#include "library/SelectArchivesTypeFormUnit.h"
#include "library/SelectDateUnit.h"
#include "platform/core/Clock.h"
#include "records/EditArchivesFormUnit.h"
#include "shell/SelectEditFormUnit.h"
#include "tests/records/BrowserTest.h"

namespace qz::test {

class EditorTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    RefreshToday();
  }
  void TearDown() override {
    BrowserTest::TearDown();
    qz::clock::reset();
  }

  void setting(const QString &name, const QString &value) {
    db().Execute("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = :N", {{"N", name}});
    db().Execute("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (:N, :V)",
                 {{"N", name}, {"V", value}});
  }
  // The numbering mode and the automatic numbers, as the settings window leaves them.
  void numbering(int mode, bool automatic) {
    setting("分类编号", QString::number(mode));
    setting("档案编号", automatic ? "是" : "否");
    ArchiveNumberingMode = mode;
  }
  // A definition row asking for the repeat question.
  void repeatChecked(const QString &column, const QString &caption, const QString &kind,
                     int order) {
    db().Execute(
        "INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
        "FIELD_FIND_TYPE, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ITERATION) VALUES (:N, :C, "
        "'String', :K, 20, :O, 1)",
        {{"N", column}, {"C", caption}, {"K", kind}, {"O", order}});
  }

  // The next modal window is the editor: `body` works it while it is shown; a row left being
  // added or edited is cancelled and the editor closed afterwards.
  void onEditor(std::function<void(TEditArchivesForm &)> body) {
    onRecordEditor<TEditArchivesForm>(body, "the editor");
  }
  // The next date dialog: the day chosen, or cancelled when `day` is invalid.
  void onDateDialog(const QDate &day, QString *seededWith = nullptr) {
    responder().onDialog([day, seededWith](QDialog &d) {
      auto *dialog = qobject_cast<TDateForm *>(&d);
      EXPECT_NE(dialog, nullptr) << "not the date dialog";
      if (!dialog) return int(qz::mrCancel);
      dialog->show();
      if (seededWith) *seededWith = dialog->TitleLabel->text();
      if (!day.isValid()) return int(qz::mrCancel);
      dialog->Calendar->setSelectedDate(day);
      dialog->button_ok->click();
      return dialog->result();
    });
  }
  // The next pick list: its window and entries checked by `drive`, which may also choose.
  void onPickList(std::function<void(TSelectEditForm &)> drive) {
    responder().onDialog([drive](QDialog &d) {
      auto *list = qobject_cast<TSelectEditForm *>(&d);
      EXPECT_NE(list, nullptr) << "not the pick list";
      if (!list) return int(qz::mrCancel);
      list->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
      drive(*list);
      if (list->isVisible()) {
        list->hide();
        return int(qz::mrCancel);
      }
      return list->ModalResult();
    });
  }
  // The next category chooser: the category chosen, or closed when `id` is empty.
  void onTypeChooser(const QString &id) {
    responder().onDialog([this, id](QDialog &d) {
      auto *chooser = qobject_cast<TSelectArchivesTypeForm *>(&d);
      EXPECT_NE(chooser, nullptr) << "not the category chooser";
      if (!chooser) return int(qz::mrCancel);
      chooser->show();
      if (id.isEmpty()) return int(qz::mrCancel);
      for (int guard = 0; guard < 100; ++guard) {
        QTreeWidgetItem *found = nullptr, *unloaded = nullptr;
        for (QTreeWidgetItemIterator it(chooser->QZTreeView); *it; ++it) {
          if (chooser->QZTreeView->GetNodeId(*it) == id) found = *it;
          if (!unloaded && TQZTreeView::HoldsPlaceholder(*it)) unloaded = *it;
        }
        if (found) {
          chooser->QZTreeView->setCurrentItem(found);
          break;
        }
        if (!unloaded) break;
        unloaded->setExpanded(true);
      }
      chooser->Button_ok->click();
      return chooser->result();
    });
  }

  // A key pressed where the editor's focus is.
  static void press(TEditArchivesForm &editor, int k) {
    QWidget *target = editor.focusWidget() ? editor.focusWidget() : &editor;
    QTest::keyClick(target, Qt::Key(k));
    QApplication::processEvents();
  }
  // Types into the control over what it holds, as a user (or an input method) does.
  static void type(QWidget *control, const QString &text) {
    control->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(control)) edit->selectAll();
    typeOn(control, text);
  }
  static void typeOn(QWidget *control, const QString &text) {
    for (QChar c : text) {
      const int key = c.unicode() < 0x7F ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(control, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(control, &release);
    }
  }
  QString field(const QString &name) { return form->Query->FieldByName(name)->AsString(); }
  QString stored(const QString &record, const QString &column) {
    return scalar("SELECT " + column + " FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID = '" +
                  record + "'")
        .toString();
  }
};

}  // namespace qz::test

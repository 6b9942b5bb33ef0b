#pragma once
// Fixture of the archive browser: the program's database in this test's folder, the session of
// user 0001 with rights on "档案资料录入编辑管理", categories 文书 (001) with 合同 (001002) and
// 会计 (002) and their archives, and the browser made, shown and driven as a user does.
#include <QApplication>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <functional>

#include "library/FindFormDialogUnit.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZTreeViewUnit.h"
#include "records/ArchiveFormUnit.h"
#include "shell/QZ3DLABELUnit.h"
#include "tests/shell/support/FindScripts.h"
#include "tests/support/ProgramDbTest.h"

namespace qz::test {

class BrowserTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    useDataFolders();
    CurrentUserId = QStringLiteral("0001");
    CurrentUserName = QStringLiteral("张三");
    DetailKindName = QStringLiteral("档案明细资料");
    db();
    grant(true, true, true);
  }
  void TearDown() override {
    delete form;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProgramDbTest::TearDown();
  }

  // The next modal window is a record editor of the class `Editor` (`what` names it): shown and
  // worked by `drive` while it is open; a row left being added or edited is cancelled and the
  // editor closed afterwards.
  template <class Editor>
  void onRecordEditor(const std::function<void(Editor &)> &drive, const char *what) {
    responder().onDialog([drive, what](QDialog &d) {
      auto *editor = qobject_cast<Editor *>(&d);
      EXPECT_NE(editor, nullptr) << "not " << what << ": " << d.windowTitle().toStdString();
      if (!editor) return int(qz::mrCancel);
      editor->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
      QApplication::processEvents();
      drive(*editor);
      if (editor->isVisible()) {
        const TDataSetState state = editor->EditDataSet->State();
        if (state == TDataSetState::dsInsert || state == TDataSetState::dsEdit)
          editor->button_cancel->click();
        editor->button_close->click();
      }
      editor->hide();
      return editor->ModalResult();
    });
  }

  // The current user's rights on ("档案管理", "档案资料录入编辑管理").
  void grant(bool add, bool print, bool currency, const QString &user = "0001") {
    db().Execute("DELETE FROM SYS_RIGHT_TABLE WHERE USE_ID = :U", {{"U", user}});
    db().Execute(
        "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT, "
        "PRINT_RIGHT, CURRENCY_RIGHT) VALUES (:U, 1, 2, :A, '是', :P, :C)",
        {{"U", user},
         {"A", add ? "是" : "否"},
         {"P", print ? "是" : "否"},
         {"C", currency ? "是" : "否"}});
  }
  void addArchive(const QString &record, const QString &type, const QString &number,
                  const QString &name, const QVariant &date = QVariant(),
                  const QVariant &pages = QVariant()) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID, "
        "ARCHIVE_NAME, DATE_FIELD1, NUMBER_FIELD1, TEXT_FIELD1, CREATE_NAME, CREATE_DATE) VALUES "
        "(:R, :T, :I, :N, :D, :P, '秘密', '张三', '2024-03-05')",
        {{"R", record}, {"T", type}, {"I", number}, {"N", name}, {"D", date}, {"P", pages}});
  }
  // 文书 001 with 合同 001002 below it, 会计 002; two archives in each.
  void addFixture() {
    addCategory("001", "文书", "G001", 1);
    addCategory("001002", "合同", "001", 1);
    addCategory("002", "会计", "G001", 2);
    addArchive("A1", "001", "2024-003", "收文登记", "2024-03-01");
    addArchive("A2", "001", "2024-001", "发文登记", "2024-04-20");
    addArchive("A3", "001002", "2024-002", "购销合同", "2024-03-10");
    addArchive("A4", "001002", "2023-009", "租赁合同");
    addArchive("A5", "002", "2023-001", "总账", "2024-03-06", 10);
    addArchive("A6", "002", "2023-002", "凭证", QVariant(), 2.5);
  }

  // Made and shown; the search and sort questions of its show must be scripted first.
  TArchiveForm *open() {
    form = TForm::Create<TArchiveForm>(nullptr);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    QApplication::processEvents();
    return form;
  }
  // Shown after "全部数据" and the first sort item (the archive number).
  TArchiveForm *openAll(int sortItem = 1) {
    scriptSearchAllData(responder());
    scriptSortChoice(responder(), sortItem);
    open();
    responder().verifyAllUsed();
    return form;
  }

  QTreeWidgetItem *node(const QString &id) {
    for (int guard = 0; guard < 100; ++guard) {
      QTreeWidgetItem *unloaded = nullptr;
      for (QTreeWidgetItemIterator it(form->QZTreeView); *it; ++it) {
        if (form->QZTreeView->GetNodeId(*it) == id) return *it;
        if (!unloaded && TQZTreeView::HoldsPlaceholder(*it)) unloaded = *it;
      }
      // Not loaded yet: open the first node that still waits for its children, and look again.
      if (!unloaded) return nullptr;
      unloaded->setExpanded(true);
    }
    return nullptr;
  }
  // Selects the category as a click in the tree does.
  void select(const QString &id) {
    QTreeWidgetItem *item = node(id);
    ASSERT_NE(item, nullptr) << id.toStdString();
    form->QZTreeView->setCurrentItem(item);
    QApplication::processEvents();
  }

  int count(const QString &table, const QString &where = QString()) {
    return scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? "" : " WHERE " + where))
        .toInt();
  }
  QString statement() const { return form->Query->SQLText(); }
  // A column of the rows a list shows, in its order; nothing when it is closed.
  static QStringList columnTexts(TDataSet *q, const QString &field) {
    QStringList out;
    if (!q->Active()) return out;
    TField *f = q->FieldByName(field);
    for (int row = 0; row < q->RecordCount(); ++row) out << f->textOf(q->RowValue(row, f->Index()));
    return out;
  }
  QStringList listed(const QString &field = "ARCHIVE_RECORD_ID") {
    return columnTexts(form->Query, field);
  }
  // The titles of the grid's visible columns, left to right.
  QStringList titles() {
    QStringList out;
    for (int i = 0; i < form->DBGrid1->ColumnCount(); ++i) {
      TGridColumn *c = form->DBGrid1->Columns(i);
      if (c->Visible()) out << c->Title();
    }
    return out;
  }
  QString condition() const { return form->QZ3DLabel1->Caption(); }
  // A key pressed where the window's focus is.
  void key(int k) {
    QWidget *target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, Qt::Key(k));
    QApplication::processEvents();
  }

  TArchiveForm *form = nullptr;
};

}  // namespace qz::test

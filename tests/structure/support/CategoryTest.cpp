/*
 * Prepares the state the category editor's tests share, then drives the window with real clicks
 * and keys. SetUp fixes the clock and the logged-in user, so the names and dates stamped on saved
 * rows can be compared as plain text. The tree helpers and the typing work on the shown form, so
 * open() has to run first, while categories() reads the table itself and shows what was really
 * saved.
 */
#include "tests/structure/support/CategoryTest.h"

#include <QApplication>
#include <QLineEdit>

#include "library/QZTreeViewUnit.h"
#include "platform/core/Clock.h"
#include "platform/db/DataSet.h"

namespace qz::test {

void CategoryTest::SetUp() {
  ProgramDbTest::SetUp();
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
  RefreshToday();
  db();
  CurrentUserId = QStringLiteral("A01");
  CurrentUserName = QStringLiteral("张三");
  CompanyName = QStringLiteral("市档案馆");
}

void CategoryTest::TearDown() {
  // The QPointer turns null when its form is deleted, so a test may delete the form itself and
  // this line then does nothing.
  delete form.data();
  ProgramDbTest::TearDown();
}

void CategoryTest::addArchive(const QString &recordId, const QString &typeCode) {
  exec(QStringLiteral("INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
                      "ARCHIVE_ID, ARCHIVE_NAME) VALUES (%1, %2, 'A1', '档案')")
           .arg(QuotedStr(recordId), QuotedStr(typeCode)));
}

QStringList CategoryTest::categories() {
  db();
  std::unique_ptr<TQuery> q = OpenSqlQuery(
      qz::db::MainDatabaseName,
      QStringLiteral("SELECT ARCHIVE_TYPE_ID, PRIOR_ID, ORDER_ID, ARCHIVE_TYPE_NAME, CREATE_NAME, "
                     "CREATE_DATE, EDIT_NAME, EDIT_DATE FROM QZ_ARCHIVE_TYPE_TABLE ORDER BY "
                     "ARCHIVE_TYPE_ID"));
  // A NULL reads as empty text, so a row never edited ends in "||".
  QStringList rows;
  for (q->First(); !q->Eof(); q->Next()) {
    QStringList f;
    for (int i = 0; i < q->FieldCount(); ++i) f << q->Fields(i)->AsString();
    rows << f.join(QLatin1Char('|'));
  }
  return rows;
}

// Replaces every right in the table, so a later call overrides an earlier one; browsing stays
// granted whatever is passed.
void CategoryTest::grant(bool add, bool print) {
  // 档案管理 is group 1; the editor is its first program.
  exec(QStringLiteral("DELETE FROM SYS_RIGHT_TABLE"));
  exec(QStringLiteral("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, "
                      "BROWSE_RIGHT, PRINT_RIGHT) VALUES ('A01', 1, 1, %1, '是', %2)")
           .arg(QuotedStr(add ? QStringLiteral("是") : QStringLiteral("否")),
                QuotedStr(print ? QStringLiteral("是") : QStringLiteral("否"))));
}

void CategoryTest::open() {
  form = TForm::Create<TArchiveTypeForm>(nullptr);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
}

QTreeWidgetItem *CategoryTest::node(const QString &code) {
  QTreeWidgetItem *at = form->QZTreeView->topLevelItem(0);
  if (code == TArchiveTypeForm::RootId) return at;
  // Each level adds three characters: "004010" is reached through "004". Expanding comes first
  // because children may not be loaded until then.
  for (int length = 3; at && length <= code.size(); length += 3) {
    at->setExpanded(true);
    QTreeWidgetItem *next = nullptr;
    for (int i = 0; i < at->childCount(); ++i)
      if (form->QZTreeView->GetNodeId(at->child(i)) == code.left(length)) next = at->child(i);
    at = next;
  }
  return at;
}

void CategoryTest::select(const QString &code) {
  QTreeWidgetItem *item = node(code);
  ASSERT_NE(item, nullptr) << code.toStdString();
  form->QZTreeView->setCurrentItem(item);
}

void CategoryTest::click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

void CategoryTest::type(QLineEdit *edit, const QString &text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  for (const QChar ch : text) {
    // QTest's key clicks take only Latin characters, so others are inserted at the cursor.
    if (ch.unicode() < 128)
      QTest::keyClicks(edit, QString(ch));
    else
      edit->insert(QString(ch));
  }
}

QStringList CategoryTest::childTexts(QTreeWidgetItem *parent) {
  QStringList texts;
  // A null parent gives an empty list.
  for (int i = 0; parent && i < parent->childCount(); ++i) texts << parent->child(i)->text(0);
  return texts;
}

}  // namespace qz::test

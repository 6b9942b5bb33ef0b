// The archive browser as the program installs it: opened from its menu item, its tool button
// and its picture under the browse right, locking the main menu's first group while it is open
// and brought to the front when asked again; and opened by the start-up date reminder with its
// preset condition, without the search; the record editor opened from it by F5, F6 and a
// double click; and the deletes of the list and of the editor.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "app/FunctionWindows.h"
#include "library/QZEditUnit.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZSettingFun.h"
#include "library/QZTreeViewUnit.h"
#include "platform/core/Clock.h"
#include "records/ArchiveFormUnit.h"
#include "records/EditArchivesFormUnit.h"
#include "records/SelectArchivesDetailFormUnit.h"
#include "records/SelectArchivesLendFormUnit.h"
#include "records/SelectAttachmentsFormUnit.h"
#include "shell/QZ3DLABELUnit.h"
#include "structure/FieldDefinitionEditorForm.h"
#include "structure/SetArchiveFieldFormUnit.h"
#include "structure/SetArchivesDatePromptFormUnit.h"
#include "tests/library/ModalScripts.h"
#include "tests/shell/support/FindScripts.h"
#include "tests/shell/support/MainFormTest.h"

namespace {

using qz::test::MainFormTest;

// The archive browser as the menu, its tool button, its picture and the date reminder open it.
class ArchiveBrowserMenuTest : public MainFormTest {
 protected:
  // The base set-up comes first, as the statements below work on what it prepares. The clock is
  // fixed so that due dates, and the captions built from them, stay the same on whatever day the
  // tests run.
  void SetUp() override {
    MainFormTest::SetUp();
    InstallFunctionWindows();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    // Both types hang under G001, the category the tests meet at the tree's root, and their
    // ORDER_ID puts 001 first, so child(0) of the root is 001.
    run("INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, "
        "ORDER_ID) VALUES ('001', '文书', 'G001', 1), ('002', '会计', 'G001', 2)");
    // The archive numbers run against the record ids, so the order by number (A5, A6, A2, A3, A1)
    // can't be mistaken for the order of insertion. A5 and A6 belong to type 002, the other three
    // to 001, and A6 has no date.
    run("INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID, "
        "ARCHIVE_NAME, DATE_FIELD1) VALUES ('A1', '001', '2024-003', '收文登记', '2024-03-01'), "
        "('A2', '001', '2024-001', '发文登记', '2024-04-20'), ('A3', '001', '2024-002', "
        "'购销合同', '2024-03-15'), ('A5', '002', '2023-001', '总账', '2024-03-06'), ('A6', "
        "'002', '2023-002', '凭证', NULL)");
  }
  void TearDown() override {
    qz::clock::reset();
    MainFormTest::TearDown();
    // Puts an empty entry in place of each function window's opener, so that those installed in
    // SetUp don't stay behind for tests that expect none.
    for (const QString &name : TMainForm::FunctionWindowNames()) InstallFunctionWindow(name, {});
  }
  // Asks the main window afresh on each call, so after a close the answer is null and not a
  // pointer to a freed form.
  TArchiveForm *browser() {
    return qobject_cast<TArchiveForm *>(main_->FormVariable("ArchiveForm"));
  }
  // Opens the browser from its menu item with a search of all data in archive-number order.
  TArchiveForm *openFromMenu() {
    // The two dialogs open while trigger() is still running, so their answers are queued
    // beforehand, in the order the questions come; verifyAllUsed then shows that both were asked.
    qz::test::scriptSearchAllData(responder());
    qz::test::scriptSortChoice(responder(), 1);
    main_->N13->trigger();
    processEvents();
    responder().verifyAllUsed();
    return browser();
  }
  // Closes the browser with F12 and lets it be freed.
  void closeWithF12(TArchiveForm *form) {
    // The key goes to the widget with the focus, as a typed one would, and to the form itself when
    // none has it.
    QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_F12);
    processEvents();
    // A deleteLater() request can stay pending through plain event processing outside an event
    // loop, so the deferred deletes are sent explicitly; without this the form could outlive the
    // close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processEvents();
  }
  // Reads the ids by row number and not by stepping the query, so that checking the list leaves
  // its current record where it was.
  QStringList listed() {
    QStringList out;
    TDataSet *q = browser()->Query;
    TField *f = q->FieldByName("ARCHIVE_RECORD_ID");
    for (int row = 0; row < q->RecordCount(); ++row) out << f->textOf(q->RowValue(row, f->Index()));
    return out;
  }
};

// Follows the browser through one session: refused, opened, asked for again while minimised,
// closed, and opened anew from the tool button.
TEST_F(ArchiveBrowserMenuTest, OpensFromItsMenuItemToolButtonAndPictureAndLocksTheMenuMeanwhile) {
  createAndShow();
  // Without the browse right it is refused.
  responder().answer("您没有在程序\"档案资料录入编辑管理\"中的权限", qz::mrOk);
  main_->N13->trigger();
  responder().verifyAllUsed();
  EXPECT_EQ(browser(), nullptr);

  grantBrowse(1, 2);
  TArchiveForm *form = openFromMenu();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(listed(), QStringList({"A5", "A6", "A2", "A3", "A1"}));
  EXPECT_EQ(form->MainToolBar, main_->ToolBar1);
  EXPECT_EQ(form->MainMenu, main_->MainMenu);
  EXPECT_FALSE(form->UseSecondMenuGroup);
  EXPECT_EQ(openWindowEntries(), QStringList({"档案资料录入编辑管理"}));
  // Sized to the main window's client area, placed over it as every child window.
  EXPECT_EQ(form->size(), QSize(MainClientWidth - 10, MainClientHeight - 35));
  EXPECT_LE(form->y(), ChildFormTop);
  // While it is open its item is disabled and its picture says why.
  EXPECT_FALSE(main_->N13->isEnabled());
  // No answer is queued for the tool button, which has to stay silent while the browser is open;
  // the message queued after it belongs to the picture.
  main_->ToolButton2->trigger();
  responder().answer("请先关闭打开的其它窗口", qz::mrOk);
  QTest::mouseDClick(main_->Image13, Qt::LeftButton);
  responder().verifyAllUsed();
  // A second choice brings the open browser to the front.
  form->showMinimized();
  processEvents();
  // The same pointer must come back: a second window would also add an entry to the open window
  // list checked below.
  EXPECT_EQ(main_->OpenFunctionWindow("ArchiveForm", main_->N13), form);
  processEvents();
  EXPECT_FALSE(form->isMinimized());
  EXPECT_EQ(openWindowEntries(), QStringList({"档案资料录入编辑管理"}));
  // Closed with F12: the item is back, and the tool button opens it again.
  QPointer<TArchiveForm> closing(form);
  // The QPointer set above turns null when its object is destroyed, so the check after this call
  // tells a freed form from a merely hidden one.
  closeWithF12(form);
  EXPECT_TRUE(closing.isNull());
  EXPECT_TRUE(main_->N13->isEnabled());
  EXPECT_TRUE(openWindowEntries().isEmpty());
  // Cancelling the search doesn't cancel the opening: the sort question still follows and the
  // browser comes up with an empty list.
  qz::test::scriptSearchCancelled(responder());
  qz::test::scriptSortChoice(responder(), 1);
  main_->ToolButton2->trigger();
  processEvents();
  responder().verifyAllUsed();
  ASSERT_NE(browser(), nullptr);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(browser()->QZ3DLabel1->Caption(), QString("查找条件：不显示资料"));
}

// One list is opened into the editor three ways, and the data set state found there tells them
// apart: insert for F5, edit for F6, browse for a double click.
TEST_F(ArchiveBrowserMenuTest, F5F6AndADoubleClickOpenTheEditorInTheirModes) {
  grantBrowse(1, 2);
  createAndShow();
  TArchiveForm *form = openFromMenu();
  ASSERT_NE(form, nullptr);
  // The root's first child is type 001, which leaves A5 and A6 of type 002 out of the list.
  form->QZTreeView->setCurrentItem(form->QZTreeView->topLevelItem(0)->child(0));
  processEvents();
  ASSERT_EQ(listed(), QStringList({"A2", "A3", "A1"}));
  // The state the editor finds its list in, as each way in opens it.
  auto editorSees = [this](TDataSetState &state, QString &category) {
    // Queues a handler that runs later, while the editor is being opened. It writes through
    // references, so the caller's state and category must still exist then.
    responder().onDialog([&state, &category](QDialog &d) {
      auto *editor = qobject_cast<TEditArchivesForm *>(&d);
      EXPECT_NE(editor, nullptr);
      if (!editor) return int(qz::mrCancel);
      // The handler takes the place of the modal loop, so it shows the editor itself and returns
      // the result the buttons set.
      editor->show();
      state = editor->EditDataSet->State();
      category = editor->CurrentTypeId;
      // A pending insert or edit is cancelled before closing, so the three rounds leave the
      // archives as they were, which the list check after the loop confirms.
      if (state != TDataSetState::dsBrowse) editor->button_cancel->click();
      editor->button_close->click();
      return editor->ModalResult();
    });
  };
  auto keyIn = [form](int key) {
    QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key(key));
  };
  struct Way {
    const char *name;
    std::function<void()> open;
    TDataSetState state;
  };
  const QList<Way> ways = {
      {"F5", [&] { keyIn(Qt::Key_F5); }, TDataSetState::dsInsert},
      {"F6", [&] { keyIn(Qt::Key_F6); }, TDataSetState::dsEdit},
      {"double click", [&] { QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton); },
       TDataSetState::dsBrowse},
  };
  for (const Way &w : ways) {
    SCOPED_TRACE(w.name);
    // Starts at a state none of the ways expects, so a handler that never ran can't pass for a
    // match.
    TDataSetState state = TDataSetState::dsInactive;
    QString category;
    editorSees(state, category);
    w.open();
    processEvents();
    responder().verifyAllUsed();
    EXPECT_EQ(state, w.state);
    EXPECT_EQ(category, QString("001"));
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  }
  EXPECT_EQ(listed(), QStringList({"A2", "A3", "A1"}));

  // An empty list: F6 says so, the double click still opens the editor, browsing.
  form->QZTreeView->setCurrentItem(form->QZTreeView->topLevelItem(0));
  processEvents();
  // The rows go behind the browser's back, so the search is run again to make the list notice.
  run("DELETE FROM QZ_ARCHIVE_MASTER_TABLE");
  qz::test::scriptSearchAllData(responder());
  qz::test::scriptSortChoice(responder(), 1);
  form->button_find->click();
  processEvents();
  ASSERT_TRUE(listed().isEmpty());
  responder().answer("没有档案资料", qz::mrOk);
  keyIn(Qt::Key_F6);
  responder().verifyAllUsed();
  TDataSetState state = TDataSetState::dsInactive;
  QString category;
  editorSees(state, category);
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  processEvents();
  responder().verifyAllUsed();
  EXPECT_EQ(state, TDataSetState::dsBrowse);
  // The root is selected now, so the category is G001 where the rounds above saw 001.
  EXPECT_EQ(category, QString("G001"));
}

// The deletes of the browser the menu opened: F7 in the list and F7 in the record editor each
// take the archive with its item, its document and that document's stored file, and its loan.
TEST_F(ArchiveBrowserMenuTest, F7OfTheListAndOfTheEditorDeleteTheArchiveWithWhatItOwns) {
  grantBrowse(1, 2);
  for (const char *a : {"A1", "A5"}) {
    const QString r = QString::fromLatin1(a);
    // Both archives get one row per owned table, with ids made from their own: A1 owns item CA1,
    // document FA1 and loan LA1.
    run("INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_RECORD_ID, "
        "DETAIL_ARCHIVE_ID) VALUES ('" +
        r + "', 'C" + r + "', '0001')");
    run("INSERT INTO QZ_MARCHIVE_MASTER_FILE_TABLE (FILE_RECORD_ID, ARCHIVE_RECORD_ID, "
        "FILE_TITLE_NAME, FILE_ORDER) VALUES ('F" +
        r + "', '" + r + "', '扫描件.pdf', 1)");
    run("INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME) VALUES ('L" + r +
        "', '" + r + "', '王五')");
  }
  createAndShow();
  const QString store = DataRootDir + "/DataFile";
  ASSERT_TRUE(QDir().mkpath(store));
  // The stored files bear the document record ids, without the title's extension.
  for (const char *f : {"FA1", "FA5"}) {
    QFile file(store + "/" + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("scan");
  }
  TArchiveForm *form = openFromMenu();
  ASSERT_NE(form, nullptr);
  // Sums the rows that name the archive across four tables: 4 at the start (archive, item,
  // document, loan) and 0 only when none is left in any of them.
  auto owned = [this](const QString &r) {
    TDatabase *db = dm_->MainDatabase;
    int n = 0;
    for (const char *table : {"QZ_ARCHIVE_MASTER_TABLE", "QZ_ARCHIVE_DETAIL_TABLE",
                              "QZ_MARCHIVE_MASTER_FILE_TABLE", "QZ_ARCHIVE_LEND_TABLE"}) {
      auto st = db->Prepare(
          QString("SELECT COUNT(*) FROM %1 WHERE ARCHIVE_RECORD_ID = '%2'").arg(table, r));
      st->step();
      n += st->value(0).toInt();
    }
    return n;
  };
  auto keyIn = [](QWidget *w, int key) {
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key(key));
    processEvents();
  };
  ASSERT_EQ(owned("A5"), 4);

  ASSERT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {"A5"}));
  responder().answer("请确认是否删除 ?", qz::mrYes);
  keyIn(form, Qt::Key_F7);
  responder().verifyAllUsed();
  EXPECT_EQ(owned("A5"), 0);
  EXPECT_FALSE(QFileInfo::exists(store + "/FA5"));
  EXPECT_FALSE(listed().contains("A5"));

  ASSERT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {"A1"}));
  // The confirmation is queued inside the handler, since it is asked by the F7 pressed in the
  // editor and not by the double click that opens it.
  responder().onDialog([&](QDialog &d) {
    auto *editor = qobject_cast<TEditArchivesForm *>(&d);
    EXPECT_NE(editor, nullptr);
    if (!editor) return int(qz::mrCancel);
    editor->show();
    processEvents();
    responder().answer("请确认是否删除 ?", qz::mrYes);
    keyIn(editor, Qt::Key_F7);
    editor->button_close->click();
    return editor->ModalResult();
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  processEvents();
  responder().verifyAllUsed();
  EXPECT_EQ(owned("A1"), 0);
  EXPECT_FALSE(QFileInfo::exists(store + "/FA1"));
  // The list shows the second delete too once the editor has closed, and the three other archives
  // keep their order.
  EXPECT_EQ(listed(), QStringList({"A6", "A2", "A3"}));
}

TEST_F(ArchiveBrowserMenuTest, TheDateReminderOpensItWithItsPresetAndWithoutTheSearch) {
  grantBrowse(1, 2);
  // The reminder speaks during the start, so the settings, the column's definition and the answers
  // are in place before create().
  setSetting("提醒字段", "DATE_FIELD1");
  setSetting("提醒天数", "10");
  // The display name given here returns in the reminder's question and in the search caption.
  run("INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
      "FIELD_FIND_TYPE, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE) VALUES ('ARCHIVE_ID', "
      "'档号', 'String', 'T', 20, 1, '是'), ('DATE_FIELD1', '到期日期', 'Date', 'D', 10, 5, '是')");
  // Due within ten days: A1, A3 and A5; A2 later, A6 without a date.
  responder().answer("有 3 个档案的到期日期到了设定的提醒日\r\n是否去看看这些档案 ?", qz::mrYes);
  qz::test::scriptSortChoice(responder(), 1);
  create();
  main_->resize(1280, 860);
  main_->show();
  processEvents();
  responder().verifyAllUsed();
  TArchiveForm *form = browser();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->UsePresetCondition);
  EXPECT_EQ(form->QZ3DLabel1->Caption(),
            QString("查找条件：(到期日期 - 2024年03月05日) 小于等于 10"));
  // 5 March plus 10 days is 15 March, bound included, so A3 dated that day is found. A1, already
  // past on 1 March, is listed as well.
  EXPECT_TRUE(form->Query->SQLText().contains("DATE_FIELD1 <= '03/15/2024'"))
      << form->Query->SQLText().toStdString();
  EXPECT_EQ(listed(), QStringList({"A5", "A3", "A1"}));
  EXPECT_EQ(openWindowEntries(), QStringList({"档案资料录入编辑管理"}));
  // Within the selected category.
  QTreeWidgetItem *root = form->QZTreeView->topLevelItem(0);
  ASSERT_GE(root->childCount(), 1);
  form->QZTreeView->setCurrentItem(root->child(0));
  processEvents();
  // A5 matches the preset but is of type 002, so choosing 001 drops it: the category narrows the
  // preset and doesn't replace it.
  EXPECT_EQ(listed(), QStringList({"A3", "A1"}));
  responder().verifyAllUsed();
}

// "设 置" of the browser the menu opened: a column defined, then the reminder field chosen.
TEST_F(ArchiveBrowserMenuTest, BothPathsOfTheSettingsRunInTheBrowserTheMenuOpened) {
  grantBrowse(1, 2);
  IsSystemAdmin = true;
  createAndShow();
  TArchiveForm *form = openFromMenu();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Button_Other->isVisible());
  // Collects the titles of visible columns alone, so a column that exists but is hidden doesn't
  // count as shown.
  auto titles = [form] {
    QStringList out;
    for (int i = 0; i < form->DBGrid1->ColumnCount(); ++i)
      if (form->DBGrid1->Columns(i)->Visible()) out << form->DBGrid1->Columns(i)->Title();
    return out;
  };
  ASSERT_FALSE(titles().contains("案卷号"));
  // Takes the option counted from 1 while the radio group counts from 0: chooseSetting(2) selects
  // index 1. The item is captured by value because the handler runs after this lambda has
  // returned.
  auto chooseSetting = [this](int item) {
    responder().onDialog(qz::test::shownWindow([item](QDialog &d) {
      auto &chooser = static_cast<TRadioChoiceForm &>(d);
      chooser.RadioGroup->SetItemIndex(item - 1);
      chooser.Button_ok->click();
    }));
  };

  chooseSetting(1);
  responder().onDialog([this](QDialog &d) {
    auto &window = dynamic_cast<TSetArchiveFieldForm &>(d);
    d.show();
    // The row editor opens from inside this window, so its handler is queued here, before the
    // click on position 8 that opens it.
    responder().onDialog([](QDialog &e) {
      auto &editor = dynamic_cast<TFieldDefinitionEditorForm &>(e);
      e.show();
      editor.QZEdit1->SetText("案卷号");
      qz::test::chooseEntry(editor.QZComboBox1, "7字符字段");
      qz::test::chooseEntry(editor.QZComboBox2, "选择输入");
      editor.Button_ok->click();
      return e.result();
    });
    window.SpeedButton(8)->click();
    EXPECT_EQ(window.SpeedButton(8)->text(), QString("案卷号"));
    window.Button_Close->click();
    return d.result();
  });
  form->Button_Other->click();
  processEvents();
  responder().verifyAllUsed();
  EXPECT_TRUE(titles().contains("案卷号"));
  EXPECT_EQ(listed(), QStringList({"A5", "A6", "A2", "A3", "A1"}));
  // The master editor lays the new definition out: the lookup control at position 8.
  responder().onDialog([](QDialog &d) {
    auto *editor = qobject_cast<TEditArchivesForm *>(&d);
    EXPECT_NE(editor, nullptr);
    if (!editor) return int(qz::mrCancel);
    editor->show();
    // The kind chosen above names slot 7, so its control is at index 6, while the definition sits
    // at position 8: slot and position are counted separately.
    QWidget *lookup = editor->Slots.Lookups[6];
    EXPECT_EQ(editor->Layout().SlotControl(8), lookup);
    EXPECT_TRUE(lookup->isVisible());
    EXPECT_EQ(lookup->pos(), QPoint(qz::slotlayout::controlLeft(8), qz::slotlayout::controlTop(8)));
    EXPECT_EQ(editor->Slots.Label(8)->text(), QString("案卷号"));
    editor->button_close->click();
    return editor->ModalResult();
  });
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  processEvents();
  responder().verifyAllUsed();

  chooseSetting(2);
  responder().onDialog([](QDialog &d) {
    auto &dialog = dynamic_cast<TSetArchivesDatePromptForm &>(d);
    // Shown before the inputs are set, because FormShow selects the saved caption and writes
    // ReminderDays into the edit, which would overwrite them.
    d.show();
    EXPECT_EQ(dialog.QZDBComboBox1->Items(), QStringList({"档案日期", "", ""}));
    dialog.QZDBComboBox1->SetItemIndex(0);
    dialog.QZEdit1->SetText("10");
    dialog.Button_ok->click();
    // The result is mrCancel even after the button; the settings are stored all the same, as the
    // checks below show.
    return d.result();
  });
  form->Button_Other->click();
  processEvents();
  responder().verifyAllUsed();
  EXPECT_EQ(ReadSetting("提醒字段"), QString("DATE_FIELD1"));
  EXPECT_EQ(ReadSetting("提醒天数"), QString("10"));
  EXPECT_EQ(ReminderDays, 10);
}

TEST_F(ArchiveBrowserMenuTest, TheLoanButtonOpensTheLoansOfTheCurrentArchiveUnderTheCurrencyRight) {
  // The browser with the currency right, and the loans' own rights.
  run("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT, "
      "CURRENCY_RIGHT) VALUES (" +
      QuotedStr(CurrentUserId) + ", 1, 2, '是', '是', '是')");
  grantBrowse(1, 9);
  // The loans belong to two archives, so a list of one row, J1, shows that it is limited to the
  // current archive, A5.
  run("INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, LEND_DATE) "
      "VALUES ('J1', 'A5', '李四', '2024-03-01'), ('J2', 'A2', '王五', '2024-03-02')");
  createAndShow();
  TArchiveForm *form = openFromMenu();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->Query->FieldByName("ARCHIVE_RECORD_ID")->AsString(), QString("A5"));
  ASSERT_TRUE(form->SpeedButton2->isEnabled());
  responder().onDialog(qz::test::shownWindow([form](QDialog &d) {
    auto *loans = qobject_cast<TSelectArchivesLendForm *>(&d);
    ASSERT_NE(loans, nullptr);
    EXPECT_FALSE(form->SpeedButton2->isEnabled());
    EXPECT_EQ(loans->Label1->Caption(), QString("档案编号: 2023-001  档案名称: 总账"));
    ASSERT_EQ(loans->Query->RecordCount(), 1);
    EXPECT_EQ(loans->Query->FieldByName("LEND_ID")->AsString(), QString("J1"));
    EXPECT_EQ(loans->MasterDataSet, form->Query);
    EXPECT_EQ(loans->ArchivePrintFields, &form->DetailPrintFields);
    EXPECT_TRUE(loans->button_add->isEnabled());
    loans->button_close->click();
  }));
  form->SpeedButton2->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(form->SpeedButton2->isEnabled());

  // Without the currency right the button stays disabled.
  closeWithF12(form);
  ASSERT_EQ(browser(), nullptr);
  // Changed with the browser closed, so the next opening meets the new right.
  run("UPDATE SYS_RIGHT_TABLE SET CURRENCY_RIGHT = '否' WHERE PROGRAM_ID = 2");
  openFromMenu();
  ASSERT_NE(browser(), nullptr);
  EXPECT_FALSE(browser()->SpeedButton2->isEnabled());
  // A click on a disabled button does nothing in Qt, and with no dialog queued none may open.
  browser()->SpeedButton2->click();
  responder().verifyAllUsed();
}

TEST_F(ArchiveBrowserMenuTest, TheFourWaysToDocumentsAndPicturesOpenTheirListsOnTheRightOwner) {
  run("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT, "
      "CURRENCY_RIGHT) VALUES (" +
      QuotedStr(CurrentUserId) + ", 1, 2, '是', '是', '是')");
  run("INSERT INTO QZ_MARCHIVE_MASTER_FILE_TABLE (FILE_RECORD_ID, ARCHIVE_RECORD_ID, "
      "FILE_TITLE_NAME, FILE_ORDER) VALUES ('A9', 'A5', '总账.xls', 1), ('A8', 'A2', '发文.doc', "
      "1)");
  run("INSERT INTO QZ_MARCHIVE_MASTER_PICTURE_TABLE (ARCHIVE_RECORD_ID, PICTURE_RECORD_ID, "
      "PICTURE_TITLE_NAME, PICTURE_ORDER) VALUES ('A5', 'B9', '封面.jpg', 1)");
  createAndShow();
  TArchiveForm *form = openFromMenu();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->Query->FieldByName("ARCHIVE_RECORD_ID")->AsString(), QString("A5"));
  const struct {
    QAbstractButton *button;
    const char *window, *id;
  } buttons[] = {{form->SpeedButton3, "SelectArchivesMasterFileForm", "A9"},
                 {form->SpeedButton4, "SelectArchiveMasterPictureForm", "B9"}};
  for (const auto &b : buttons) {
    SCOPED_TRACE(b.window);
    ASSERT_TRUE(b.button->isEnabled());
    responder().onDialog(qz::test::shownWindow([&](QDialog &d) {
      auto *list = qobject_cast<TSelectAttachmentsForm *>(&d);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->objectName(), QString(b.window));
      EXPECT_FALSE(b.button->isEnabled());
      EXPECT_EQ(list->OwnerDataSet, form->Query);
      EXPECT_EQ(list->Label240->Caption(), QString("档案编号: 2023-001  档案名称: 总账"));
      ASSERT_EQ(list->Query->RecordCount(), 1);
      EXPECT_EQ(list->Query->FieldByName(list->Table().IdColumn)->AsString(), QString(b.id));
      EXPECT_TRUE(list->button_add->isEnabled());
      // Its moves move the browser.
      list->button1_last->click();
      // A1 has the highest archive number, so it is last in the list; going back to the first
      // record makes A5 current again for the next button.
      EXPECT_EQ(form->Query->FieldByName("ARCHIVE_RECORD_ID")->AsString(), QString("A1"));
      list->button1_first->click();
      list->button_close->click();
    }));
    b.button->click();
    responder().verifyAllUsed();
    EXPECT_TRUE(b.button->isEnabled());
  }

  // Through the item list: its two buttons open the lists of its current item.
  run("INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_ARCHIVE_ID, "
      "DETAIL_RECORD_ID, DETAIL_ARCHIVE_NAME) VALUES ('A5', '0001', 'C5', '明细一'), ('A5', "
      "'0002', 'C6', '明细二')");
  // C5 gets a document and C6 a picture, so each button finds its row only if its list follows the
  // item selected at the click.
  run("INSERT INTO QZ_DARCHIVE_MASTER_FILE_TABLE (FILE_RECORD_ID, DETAIL_RECORD_ID, "
      "FILE_TITLE_NAME, FILE_ORDER) VALUES ('C9', 'C5', '明细.doc', 1)");
  run("INSERT INTO QZ_DARCHIVE_MASTER_PICTURE_TABLE (DETAIL_RECORD_ID, PICTURE_RECORD_ID, "
      "PICTURE_TITLE_NAME, PICTURE_ORDER) VALUES ('C6', 'D9', '明细.jpg', 1)");
  QStringList reached;
  responder().onDialog(qz::test::shownWindow([&](QDialog &d) {
    auto *items = qobject_cast<TSelectArchivesDetailForm *>(&d);
    ASSERT_NE(items, nullptr);
    const struct {
      QAbstractButton *button;
      const char *item;
    } ways[] = {{items->button_File, "C5"}, {items->button_Picture, "C6"}};
    for (const auto &w : ways) {
      ASSERT_TRUE(items->Query->Locate("DETAIL_RECORD_ID", {QString(w.item)}));
      responder().onDialog(qz::test::shownWindow([&](QDialog &inner) {
        auto *list = qobject_cast<TSelectAttachmentsForm *>(&inner);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->OwnerDataSet, items->Query);
        // Gathers every row and not just the first, so a row of another item would lengthen the
        // result.
        for (int row = 0; row < list->Query->RecordCount(); ++row) {
          list->Query->SetRecNo(row + 1);
          reached << list->objectName() + ":" +
                         list->Query->FieldByName(list->Table().IdColumn)->AsString();
        }
        list->button_close->click();
      }));
      w.button->click();
    }
    items->button_close->click();
  }));
  form->SpeedButton1->click();
  responder().verifyAllUsed();
  EXPECT_EQ(reached,
            QStringList({"SelectArchivesDetailFileForm:C9", "SelectArchiveDetailPictureForm:D9"}));

  // Without the add right the lists open read-only.
  closeWithF12(form);
  ASSERT_EQ(browser(), nullptr);
  // Only the add right goes; the browse and currency rights stay, so the list still opens.
  run("UPDATE SYS_RIGHT_TABLE SET ADD_RIGHT = '否' WHERE PROGRAM_ID = 2");
  openFromMenu();
  ASSERT_NE(browser(), nullptr);
  responder().onDialog(qz::test::shownWindow([](QDialog &d) {
    auto *list = qobject_cast<TSelectAttachmentsForm *>(&d);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->button_add->isEnabled());
    EXPECT_FALSE(list->button_delete->isEnabled());
    list->button_close->click();
  }));
  browser()->SpeedButton3->click();
  responder().verifyAllUsed();
}

}  // namespace

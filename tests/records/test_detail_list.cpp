// The item list of an archive: the default definitions of its first opening, its columns and
// footers, the navigation over the browser's archives, the sort question, the refusals, the
// rights of its two openers, the definitions window and the title, the print hand-over, the
// user's column layout and the window as it stands.
#include <QHeaderView>
#include <QLabel>

#include "library/QZEditUnit.h"
#include "library/QZSettingFun.h"
#include "records/SelectAttachmentsFormUnit.h"
#include "shell/MainFormUnit.h"
#include "shell/QZ3DLABELUnit.h"
#include "structure/FieldDefinitionEditorForm.h"
#include "structure/SetArchiveDetailFieldFormUnit.h"
#include "structure/SetTitleNameFormUnit.h"
#include "tests/library/ModalScripts.h"
#include "tests/records/DetailTest.h"
#include "tests/structure/support/DefinitionScripts.h"

namespace {

using qz::test::chooseEntry;
using qz::test::DetailTest;
using qz::test::editDefinitionPosition;
using qz::test::scriptDefinitionsWindow;

using qz::test::scriptSortChoice;

// Fixture for the item list. It fills the definition, layout and item tables by SQL, so a test
// decides what the window finds when it opens. The base class brings the browser, the responder
// and the helpers that open and close the list.
class DetailList : public DetailTest {
 protected:
  void TearDown() override {
    // An installed door is a closure over locals of the test. Taking it out here keeps a test that
    // stopped early at an ASSERT from leaving a door that refers to a dead stack frame.
    qz::printdoor::installPrintDoor({});
    DetailTest::TearDown();
  }
  // Writes one column definition. The order is the slot the column takes. An empty orderType is
  // stored as NULL, while "是" makes the column a choice in the sort question.
  void addDefinition(const QString &column, const QString &caption, const QString &type,
                     const QString &find, int order, const QString &orderType = QString()) {
    db().Execute(
        "INSERT INTO SYS_ARCHIVE_DETAIL_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
        "FIELD_FIND_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE) VALUES "
        "(:N, :C, :T, :F, 0, 12, :O, :OT)",
        {{"N", column},
         {"C", caption},
         {"T", type},
         {"F", find},
         {"O", order},
         {"OT", orderType.isEmpty() ? QVariant() : orderType}});
  }
  // The number, the name and a date as sort keys, and the note.
  void addSortedDefinitions() {
    // The two "是" rows become sort choices 1 and 2, the number and the date. Any opening after
    // this call raises the sort question, so the test has to script an answer before it opens the
    // list.
    addDefinition("DETAIL_ARCHIVE_ID", "件号", "String", "T", 1, "是");
    addDefinition("DETAIL_ARCHIVE_NAME", "题名", "String", "T", 2);
    addDefinition("DETAIL_DATE_FIELD1", "成文日期", "Date", "D", 5, "是");
    addDefinition("DETAIL_TEXT_NOTE", "附注", "String", "T", 21);
  }
  // The definitions window, handed to `drive` while it is shown.
  void scriptDefinitions(const std::function<void(TSetArchiveDetailFieldForm &)> &drive) {
    // Only registers the script; it runs once the window is shown. Call it before the key or click
    // that opens the window.
    scriptDefinitionsWindow<TSetArchiveDetailFieldForm>(responder(), drive);
  }
  void editPosition(TSetArchiveDetailFieldForm &window, int position,
                    const std::function<void(TFieldDefinitionEditorForm &)> &drive) {
    // Has to be called while the definitions window is being driven, because the position is a
    // slot of that live window. Slot 8, for example, is the button that SpeedButton(8) returns.
    editDefinitionPosition(responder(), window, position, drive);
  }
  void storeLayout(const QString &user, const QString &field, int width) {
    // The form and grid names must match what the list's grid uses as its layout key, otherwise
    // the stored row would belong to another grid.
    db().Execute(
        "INSERT INTO SYS_ARCHIVE_DETAIL_TABLE (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME, "
        "FIELD_WIDTH, FIELD_ORDER) VALUES (:U, 'SelectArchivesDetailForm', 'DBGrid', :F, :W, 2)",
        {{"U", user}, {"F", field}, {"W", width}});
  }
  int columnWidth(const QString &field) {
    // Header sections are addressed by index, so the field's column is first looked up and then
    // matched by pointer to find its index. The result is -1 when no column matches, which no
    // expected width equals.
    TGridColumn *c = list->DBGrid->ColumnOfField(list->Query->FieldByName(field));
    for (int i = 0; i < list->DBGrid->ColumnCount(); ++i)
      if (list->DBGrid->Columns(i) == c) return list->DBGrid->horizontalHeader()->sectionSize(i);
    return -1;
  }
  // The list as the lending query opens it: its own loans' archives, read-only.
  TSelectArchivesDetailForm *openReadOnly(bool currency) {
    if (!form) openAll();
    // The browser's current archive decides whose items the list shows, so it is set before the
    // list is created.
    goToArchive("A1");
    list = TForm::Create<TSelectArchivesDetailForm>(nullptr);
    // The master query and the rights go in between Create and show, so the window already has
    // them when it first appears.
    list->MasterDataSet = form->Query;
    // The tests run this as administrator, so the settings button has to be hidden by the opener.
    // F3 must respect that as well.
    list->button_Ok->hide();
    list->Rights.Add = false;
    list->Rights.Print = false;
    list->Rights.Currency = currency;
    list->show();
    // The grid gets real mouse events afterwards, so the window has to be exposed and its pending
    // events handled first.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
    QApplication::processEvents();
    return list;
  }
};

// The items of A2 are stored against their number order, C1 as 0002 and C2 as 0001, so the
// expected C2, C1 shows that sorting took place. C3 belongs to A1 and must stay out.
TEST_F(DetailList, AnEmptyDefinitionTableGetsTheThreeDefaultRowsAtTheFirstOpening) {
  addItem("A2", "C1", "0002", "请示");
  addItem("A2", "C2", "0001", "批复");
  addItem("A1", "C3", "0001", "登记表");
  // The defaults are written only into an empty table. Rows left here would make the rest of the
  // test check something else.
  ASSERT_EQ(count("SYS_ARCHIVE_DETAIL_FIELD_TABLE"), 0);
  openListOn("A2");
  EXPECT_EQ(
      rows("SELECT FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_FIND_TYPE, FIELD_WIDTH, "
           "FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE, FIELD_ITERATION FROM "
           "SYS_ARCHIVE_DETAIL_FIELD_TABLE ORDER BY FIELD_ORDER"),
      (QList<QVariantList>{
          {"DETAIL_ARCHIVE_ID", "资料编号", "String", "T", 30, 20, 1, QVariant(), QVariant()},
          {"DETAIL_ARCHIVE_NAME", "资料名称", "String", "T", 180, 80, 2, QVariant(), QVariant()},
          {"DETAIL_TEXT_NOTE", "备注", "String", "T", 255, 120, 21, QVariant(), QVariant()}}));
  EXPECT_EQ(list->windowTitle(), QString("档案明细资料显示窗口"));
  EXPECT_EQ(list->Label240->Caption(), QString("档案编号: 2024-001  档案名称: 发文登记"));
  // The text is compared to the letter, including the two blanks before ORDER BY: the order text
  // starts with a blank of its own.
  EXPECT_EQ(
      list->Query->SQLText(),
      QString("SELECT * FROM QZ_ARCHIVE_DETAIL_TABLE WHERE ARCHIVE_RECORD_ID = 'A2'  ORDER BY "
              "DETAIL_ARCHIVE_ID"));
  EXPECT_EQ(items(), QStringList({"C2", "C1"}));
  // The three defined columns come first in slot order, followed by the four audit columns, which
  // have no definition row.
  EXPECT_EQ(listTitles(), QStringList({"资料编号", "资料名称", "备注", "建档人员", "建档日期",
                                       "修改人员", "修改日期"}));
  // The first column's footer carries the word for total and the second the number of items, here
  // 2.
  EXPECT_EQ(footerOf("DETAIL_ARCHIVE_ID"), QString("合计"));
  EXPECT_EQ(footerOf("DETAIL_ARCHIVE_NAME"), QString("2"));
  qz::test::grabToPng(list, "detail_list");

  // The next opening finds them and writes nothing.
  closeList();
  openListOn("A1");
  // Still three rows. A second round of defaults would make it six and show up as doubled columns.
  EXPECT_EQ(count("SYS_ARCHIVE_DETAIL_FIELD_TABLE"), 3);
  EXPECT_EQ(items(), QStringList({"C3"}));
}

// The trigger makes any insert into the definition table fail, so the first opening cannot store
// its defaults. The list must then close by itself, the browser must free it and enable its button
// again.
TEST_F(DetailList, AFailedWriteOfTheDefaultsReachesTheBrowserWhichFreesTheList) {
  openAll();
  db().Execute(
      "CREATE TRIGGER refuse_definitions BEFORE INSERT ON SYS_ARCHIVE_DETAIL_FIELD_TABLE BEGIN "
      "SELECT RAISE(ABORT, 'disk full'); END");
  // A QPointer turns null when its dialog is destroyed, so the test can ask afterwards whether the
  // browser freed the list without touching freed memory.
  QPointer<QDialog> shown;
  bool closedItself = false;
  // This handler takes the place of the modal loop. It shows the list and pumps events for at most
  // 20 rounds, so a list that fails to close ends in a failed expectation and not in a hang.
  responder().onDialog([&](QDialog &d) {
    shown = &d;
    d.show();
    // The list ends its modal show once the failure is known.
    for (int i = 0; i < 20 && d.isVisible(); ++i) QApplication::processEvents();
    // Noted while the dialog still exists; after the click there is no window left to ask.
    closedItself = !d.isVisible();
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    return d.result();
  });
  responder().answer("数据保存过程发生错误", qz::mrOk);
  form->SpeedButton1->click();
  EXPECT_TRUE(closedItself);
  EXPECT_TRUE(shown.isNull());
  // The button was off while the list was open. It has to come back on the failure path too, or
  // the list could not be opened again.
  EXPECT_TRUE(form->SpeedButton1->isEnabled());
  EXPECT_EQ(count("SYS_ARCHIVE_DETAIL_FIELD_TABLE"), 0);
  responder().verifyAllUsed();
}

// Walks the browser's archives from the list's own buttons. Only A1, A5 and A6 get items, so the
// items on show tell where the walk stands, and the archive without items brings up the refusals.
TEST_F(DetailList, NavigationFollowsTheBrowsersArchivesAndStopsAtTheEnds) {
  addItem("A1", "C1", "0001");
  addItem("A5", "C5", "0001");
  addItem("A6", "C6", "0001");
  // The last archive in number order is 收文登记 (A1).
  openListOn("A1");
  EXPECT_EQ(items(), QStringList({"C1"}));
  // The message is modal, so its answer has to be waiting before the click. verifyAllUsed
  // afterwards proves that the message really came.
  responder().answer("已到最后一个纪录", qz::mrOk);
  list->button1_next->click();
  responder().verifyAllUsed();
  // The refused move must leave both sides in place, the browser's current archive and the items
  // on show.
  EXPECT_EQ(form->Query->FieldByName("ARCHIVE_RECORD_ID")->AsString(), QString("A1"));
  EXPECT_EQ(items(), QStringList({"C1"}));

  list->button1_first->click();
  EXPECT_EQ(list->Label240->Caption(), QString("档案编号: 2023-001  档案名称: 总账"));
  EXPECT_EQ(items(), QStringList({"C5"}));
  // The check for a repeated item number is scoped to one archive. It has to follow each move,
  // otherwise a new item of A5 would be compared with the numbers of A1.
  EXPECT_EQ(list->CheckData[0].Condition, QString(" AND ARCHIVE_RECORD_ID = 'A5'"));
  responder().answer("已到第一个纪录", qz::mrOk);
  list->button1_prior->click();
  responder().verifyAllUsed();
  EXPECT_EQ(items(), QStringList({"C5"}));
  list->button1_next->click();
  EXPECT_EQ(items(), QStringList({"C6"}));
  // 2023-009 租赁合同 has none: edit and the attachments refuse, the batch delete is done at once.
  list->button1_next->click();
  // The third archive in number order has no items, so the query is empty here although the
  // browser still has a current row.
  EXPECT_TRUE(items().isEmpty());
  // The grid shows none of the rows it showed before.
  EXPECT_EQ(list->DBGrid->model()->rowCount(), 0);
  const QList<std::pair<QAbstractButton *, QString>> refusals = {
      {list->button_edit, "没有档案明细资料"},
      {list->button_File, "没有档案明细资料,不能有档案明细资料电子文档"},
      {list->button_Picture, "没有档案明细资料,不能有档案明细资料图片资料"}};
  // One message is scripted and verified per click. Queued together, a message from the wrong
  // button could go unnoticed.
  for (const auto &[button, message] : refusals) {
    responder().answer(message, qz::mrOk);
    button->click();
    responder().verifyAllUsed();
  }
  list->button1_last->click();
  EXPECT_EQ(items(), QStringList({"C1"}));
  // An empty browser list leaves the buttons without effect.
  form->Query->CloseQuery();
  // With the browser's query closed there is no archive to move to. The list keeps the items it
  // already loaded, since its own query is not reloaded.
  list->button1_first->click();
  list->button1_next->click();
  EXPECT_EQ(items(), QStringList({"C1"}));
}

// The data gives the two sort keys opposite results. By number the order is C2 (0001), C1 (0002);
// by date it is C1 (February), C2 (May).
TEST_F(DetailList, TheSortQuestionComesOncePerWindow) {
  addSortedDefinitions();
  addItem("A5", "C1", "0002", "乙");
  addItem("A5", "C2", "0001", "甲");
  db().Execute(
      "UPDATE QZ_ARCHIVE_DETAIL_TABLE SET DETAIL_DATE_FIELD1 = '2024-02-01' WHERE "
      "DETAIL_RECORD_ID = 'C1'");
  db().Execute(
      "UPDATE QZ_ARCHIVE_DETAIL_TABLE SET DETAIL_DATE_FIELD1 = '2024-05-01' WHERE "
      "DETAIL_RECORD_ID = 'C2'");
  openAll();
  // The second sort key: the date.
  scriptSortChoice(responder(), 2);
  openListOn("A5");
  responder().verifyAllUsed();
  // Only the definitions marked "是" are offered. Choice 2 is the second caption, the date, which
  // gives ORDER BY DETAIL_DATE_FIELD1.
  EXPECT_EQ(list->SortCaptions, QStringList({"件号", "成文日期"}));
  EXPECT_EQ(list->OrderByText, QString(" ORDER BY DETAIL_DATE_FIELD1"));
  EXPECT_EQ(items(), QStringList({"C1", "C2"}));
  // Slots 1, 2, 5 and 21 set the order of the columns. The chosen sort key changes the order of
  // the rows and leaves the columns alone.
  EXPECT_EQ(listTitles(), QStringList({"件号", "题名", "成文日期", "附注", "建档人员", "建档日期",
                                       "修改人员", "修改日期"}));
  // Moving on asks nothing.
  list->button1_next->click();
  // Going to the next archive and back reloads the items twice. Both loads must reuse the order
  // chosen at the opening.
  list->button1_first->click();
  responder().verifyAllUsed();
  EXPECT_EQ(items(), QStringList({"C1", "C2"}));

  // The next window asks again; cancelled, the items come by number.
  closeList();
  // A choice of 0 cancels the question. The window still opens and falls back to the item number.
  scriptSortChoice(responder(), 0);
  openList();
  responder().verifyAllUsed();
  EXPECT_EQ(list->OrderByText, QString(" ORDER BY DETAIL_ARCHIVE_ID"));
  EXPECT_EQ(items(), QStringList({"C2", "C1"}));
}

TEST_F(DetailList, OpenedReadOnlyOnlyTheAttachmentsFollowTheCurrencyRight) {
  addItem("A1", "C1", "0001", "登记表");
  // Administrator on purpose: the buttons must stay off because of the rights the opener passed,
  // and being administrator must not switch them on again.
  IsSystemAdmin = true;
  for (const bool currency : {true, false}) {
    SCOPED_TRACE(currency);
    openReadOnly(currency);
    // The expectation is the same in both rounds, so the currency right must not leak into adding,
    // changing, finding, batch deleting or printing.
    for (TBitBtn *b : {list->button_add, list->button_edit, list->button_delete, list->button_find,
                       list->Button_AllDelete, list->Button_Print})
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(list->button_Ok->isVisible());
    EXPECT_EQ(list->button_File->isEnabled(), currency);
    EXPECT_EQ(list->button_Picture->isEnabled(), currency);
    EXPECT_TRUE(list->button1_next->isEnabled());
    // F3 presses no hidden button; F5 and F7 nothing disabled.
    press(list, Qt::Key_F3);
    press(list, Qt::Key_F5);
    press(list, Qt::Key_F7);
    responder().verifyAllUsed();
    // The double click still shows the item, without the rights to change it.
    onEditor([](TEditArchivesDetailForm &e) {
      EXPECT_EQ(e.EditDataSet->FieldByName("DETAIL_RECORD_ID")->AsString(), QString("C1"));
      for (TBitBtn *b : {e.Button_add, e.button_edit, e.button_delete, e.Button_Copy})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
      EXPECT_TRUE(e.button1_next->isEnabled());
    });
    // Without a position QTest clicks the centre of the viewport, so this is not aimed at a row.
    // The editor opens on the current record, C1.
    QTest::mouseDClick(list->DBGrid->viewport(), Qt::LeftButton);
    responder().verifyAllUsed();
    // The next round builds a new list with the other currency value, so this one has to be gone
    // first.
    closeList();
  }
}

// Both items own a document but only C2 owns a picture. Standing on C2, the document window must
// show C9 and not C8, and the picture window D9.
TEST_F(DetailList, TheDocumentAndPictureButtonsOpenTheItemsListsAndTheImportNamesItsWindow) {
  addItem("A1", "C1", "0001", "登记表");
  addItem("A1", "C2", "0002", "目录");
  db().Execute(
      "INSERT INTO QZ_DARCHIVE_MASTER_FILE_TABLE (FILE_RECORD_ID, DETAIL_RECORD_ID, "
      "FILE_TITLE_NAME, FILE_ORDER) VALUES ('C9', 'C2', '目录.doc', 1), ('C8', 'C1', 'x.doc', 1)");
  db().Execute(
      "INSERT INTO QZ_DARCHIVE_MASTER_PICTURE_TABLE (DETAIL_RECORD_ID, PICTURE_RECORD_ID, "
      "PICTURE_TITLE_NAME, PICTURE_ORDER) VALUES ('C2', 'D9', '目录.jpg', 1)");
  openListOn("A1");
  // The attachment windows take the current item of this query, so C2 has to be current before the
  // first click.
  ASSERT_TRUE(list->Query->Locate("DETAIL_RECORD_ID", {QString("C2")}));
  const struct {
    QAbstractButton *button;
    const char *window, *caption, *id;
  } buttons[] = {
      {list->button_File, "SelectArchivesDetailFileForm", "档案明细资料电子文档保存浏览窗口", "C9"},
      {list->button_Picture, "SelectArchiveDetailPictureForm", "档案明细资料图片保存浏览窗口",
       "D9"}};
  for (const auto &b : buttons) {
    SCOPED_TRACE(b.window);
    responder().onDialog(qz::test::shownWindow([&](QDialog &d) {
      auto *files = qobject_cast<TSelectAttachmentsForm *>(&d);
      // An ASSERT inside the script leaves only the script, not the test. The checks after the
      // click still run.
      ASSERT_NE(files, nullptr);
      EXPECT_EQ(files->objectName(), QString(b.window));
      EXPECT_EQ(files->windowTitle(), QString(b.caption));
      EXPECT_EQ(files->OwnerDataSet, list->Query);
      EXPECT_EQ(files->height(), 460);
      // The button is off while its window is up and on again after the window closes, which is
      // checked below the click.
      EXPECT_FALSE(b.button->isEnabled());
      // Exactly one row shows that the window is filtered by item.
      ASSERT_EQ(files->Query->RecordCount(), 1);
      EXPECT_EQ(files->Query->FieldByName(files->Table().IdColumn)->AsString(), QString(b.id));
      EXPECT_EQ(files->button_add->isEnabled(), list->Rights.Add);
      // Its moves move the item list.
      files->button1_first->click();
      EXPECT_EQ(list->Query->FieldByName("DETAIL_RECORD_ID")->AsString(), QString("C1"));
      // Going back to the last item also prepares the next round: the picture window has to open
      // on C2 again to find D9.
      files->button1_last->click();
      files->button_close->click();
    }));
    b.button->click();
    responder().verifyAllUsed();
    EXPECT_TRUE(b.button->isEnabled());
  }
  // The import gets its target ready first: open, empty, and no control of a freed editor.
  list->CheckData[0].Control = list->button_add;
  // F10 ends in the message that the function is not available, but by then the import target must
  // already be prepared. The checks below look at what was left ready.
  responder().answer(FunctionNotAvailableMessage("导入Excel"), qz::mrOk);
  press(list, Qt::Key_F10);
  responder().verifyAllUsed();
  EXPECT_TRUE(list->QyInto->Active());
  EXPECT_TRUE(list->QyInto->IsEmpty());
  EXPECT_TRUE(list->CheckData[0].Control.isNull());
  const TSelectArchivesDetailForm::ImportFields request = list->ImportRequest();
  EXPECT_EQ(request.MasterRecordId, QString("A1"));
  EXPECT_EQ(request.DetailQuery, list->QyInto);
  // The import query holds pointers to the list's own arrays, not copies. A later change of a
  // scope therefore reaches the import as well, and the arrays must outlive the query's use of
  // them.
  EXPECT_EQ(list->QyInto->CheckData(), &list->CheckData);
  EXPECT_EQ(list->QyInto->InsertData(), &list->ImportInsertData);
  // Imported items are numbered over all items, whatever the setting.
  ASSERT_EQ(list->ImportInsertData.size(), 4);
  // Entry 3 is the automatic item number. The ordinary insert values have just three entries when
  // automatic numbering is off, while the import has the fourth entry regardless.
  EXPECT_EQ(list->ImportInsertData[3].FieldName, QString("DETAIL_ARCHIVE_ID"));
  EXPECT_TRUE(list->ImportInsertData[3].Condition.isEmpty());
  EXPECT_EQ(list->QyInto->UserName, QString("张三"));
}

// Defines one more column through the real windows and then checks the places that derive from the
// definitions: grid, captions, print fields, checks and the editor's layout.
TEST_F(DetailList, AnAdministratorsChangedDefinitionsRebuildTheListForEveryUser) {
  addItem("A1", "C1", "0001", "登记表");
  // The value sits in a column that no definition shows yet. It can appear in the grid only if the
  // rebuild really picks up the new column.
  db().Execute("UPDATE QZ_ARCHIVE_DETAIL_TABLE SET DETAIL_TEXT_FIELD7 = '卷一'");
  IsSystemAdmin = true;
  openListOn("A1");
  // Layouts of two users, because a changed definition makes the stored layouts of all users out
  // of date. Clearing only the current user's would leave one row behind.
  storeLayout("0001", "DETAIL_ARCHIVE_NAME", 200);
  storeLayout("0002", "DETAIL_ARCHIVE_NAME", 210);
  scriptDefinitions([this](TSetArchiveDetailFieldForm &window) {
    // The window works on the list's own definition query, so its edits are what the list rebuilds
    // from.
    EXPECT_EQ(window.DefinitionsQuery, list->QyFieldName);
    editPosition(window, 8, [](TFieldDefinitionEditorForm &e) {
      e.QZEdit1->SetText("案卷号");
      // The first choice binds slot 8 to DETAIL_TEXT_FIELD7, the second makes it a pick-list
      // input. That is why the editor later shows it in Lookups[6].
      chooseEntry(e.QZComboBox1, "7字符字段");
      chooseEntry(e.QZComboBox2, "选择输入");
      e.Button_ok->click();
    });
    EXPECT_EQ(window.SpeedButton(8)->text(), QString("案卷号"));
  });
  press(list, Qt::Key_F3);
  responder().verifyAllUsed();
  EXPECT_EQ(storedLayouts(), 0);
  // Slot 8 lies between the name in slot 2 and the note in slot 21, so the new column lands third.
  EXPECT_EQ(listTitles(), QStringList({"资料编号", "资料名称", "案卷号", "备注", "建档人员",
                                       "建档日期", "修改人员", "修改日期"}));
  EXPECT_EQ(items("DETAIL_TEXT_FIELD7"), QStringList({"卷一"}));
  // The captions are kept in an array outside the window, which the rebuild has to refresh along
  // with the grid.
  EXPECT_EQ(DetailFieldCaptions[DetailCaptionIndex("DETAIL_TEXT_FIELD7")], QString("案卷号"));
  EXPECT_EQ(list->ItemPrintFields[2].FieldName, QString("DETAIL_TEXT_FIELD7"));
  EXPECT_EQ(list->CheckData[0].Message, QString("资料编号重复"));
  // Rebuilding the checks must put the current archive's scope back. Without it an item number
  // used in another archive would count as a repeat.
  EXPECT_EQ(list->CheckData[0].Condition, QString(" AND ARCHIVE_RECORD_ID = 'A1'"));
  // The query keeps a pointer to the list's check array, which has to stay valid through the
  // rebuild.
  EXPECT_EQ(list->Query->CheckData(), &list->CheckData);
  // The rebuild has to end with the grid in view again and PanelShow gone.
  EXPECT_TRUE(list->DBGrid->isVisible());
  EXPECT_FALSE(list->PanelShow->isVisible());
  // The editor lays the new column out.
  onEditor([](TEditArchivesDetailForm &e) {
    // Slot 8 is the fourth column of the second row. With columns 201 apart starting at 63, its
    // left edge is 63 + 3 * 201 = 666.
    EXPECT_EQ(e.Slots.Lookups[6]->pos(), QPoint(666, 30));
    EXPECT_EQ(e.Slots.Lookups[6]->width(), 135);
    EXPECT_EQ(e.Slots.Label(8)->text(), QString("案卷号"));
  });
  QTest::mouseDClick(list->DBGrid->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
}

// Changes the title from inside the definitions window and follows it to the places that build
// their text from it.
TEST_F(DetailList, ANewTitleReachesTheListTheBrowserButtonAndTheNextEditor) {
  IsSystemAdmin = true;
  openListOn("A6");
  scriptDefinitions([this](TSetArchiveDetailFieldForm &window) {
    responder().onDialog([](QDialog &d) {
      auto *dialog = dynamic_cast<TSetTitleNameForm *>(&d);
      // The handler returns a value, so ASSERT cannot be used here. The explicit return below
      // keeps a wrong dialog from being used through a null pointer.
      EXPECT_TRUE(dialog) << "not the title dialog";
      if (!dialog) return int(qz::mrCancel);
      d.show();
      dialog->QZEdit1->SetText("卷内文件");
      dialog->Button_ok->click();
      return d.result();
    });
    window.BitBtn1->click();
  });
  list->button_Ok->click();
  responder().verifyAllUsed();
  // The title is shared state, and the window captions are put together from it: the title
  // followed by the fixed ending for the list or the editor.
  EXPECT_EQ(DetailKindName, QString("卷内文件"));
  EXPECT_EQ(list->windowTitle(), QString("卷内文件显示窗口"));
  EXPECT_EQ(form->SpeedButton1->text(), QString("卷内文件"));
  // The refusals speak of the new title.
  responder().answer("没有卷内文件", qz::mrOk);
  // A6 has no items, so edit and documents are both refused, and the two messages show the new
  // title inside their text.
  list->button_edit->click();
  responder().answer("没有卷内文件,不能有卷内文件电子文档", qz::mrOk);
  list->button_File->click();
  responder().verifyAllUsed();
  onEditor([](TEditArchivesDetailForm &e) {
    EXPECT_EQ(e.windowTitle(), QString("卷内文件录入编辑窗口"));
    EXPECT_EQ(e.Button_Copy->text(), QString("卷内文件复制"));
  });
  // F5 opens the next editor after the change. It has to read the title anew and not reuse the old
  // text.
  press(list, Qt::Key_F5);
  responder().verifyAllUsed();
}

TEST_F(DetailList, OnlyAnAdministratorSetsTheDefinitions) {
  IsSystemAdmin = false;
  openListOn("A1");
  EXPECT_FALSE(list->button_Ok->isVisible());
  // F3 presses only a button in view.
  press(list, Qt::Key_F3);
  responder().verifyAllUsed();
  responder().answer("只有系统管理员才能设置", qz::mrOk);
  // The handler is called directly because the hidden button cannot be reached with the mouse. The
  // check for an administrator has to sit in the handler itself, not only in the button's
  // visibility.
  list->button_OkClick(nullptr);
  responder().verifyAllUsed();
  EXPECT_EQ(list->windowTitle(), QString("档案明细资料显示窗口"));
}

// The browser and the list share one array of 110 print fields: entries 0 to 47 belong to the
// archive, and the item fields start at 48. The test spoils the second part and expects the print
// to rewrite it and leave the first part alone.
TEST_F(DetailList, ThePrintOffersTheItemFieldsAlsoAfterALoanPrint) {
  addItem("A2", "C1", "0001", "请示");
  addSortedDefinitions();
  openAll();
  scriptSortChoice(responder(), 1);
  openListOn("A2");
  responder().verifyAllUsed();
  // A reference, so what the list writes during the print is visible here.
  TPrintFieldsArray &shared = form->DetailPrintFields;
  ASSERT_EQ(shared.size(), 110);
  // mid copies the entries. Comparing with the shared array itself would prove nothing.
  const TPrintFieldsArray masterPart = shared.mid(0, 48);
  // What an earlier print of another list left from entry 48 on.
  for (int i = 48; i < 110; ++i) {
    shared[i].FieldName = QString("LEND_%1").arg(i);
    shared[i].Caption = QString("借阅%1").arg(i);
  }
  bool shown = false;
  qz::printdoor::installPrintDoor([&](const qz::printdoor::PrintDoorFields &door) {
    shown = true;
    // The data controls are switched off while the print runs, so its walk through the records
    // does not move the grid. They must be on again afterwards, which is checked after F11.
    EXPECT_TRUE(list->Query->ControlsDisabled());
    EXPECT_EQ(door.PrintIndex, QString("SelectArchivesDetailForm"));
  });
  press(list, Qt::Key_F11);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(list->Query->ControlsDisabled());

  // Entry i takes item field i - 48, so entries 48 to 96 receive fields 0 to 48. Entry 51, for
  // example, takes field 3, the note.
  for (int i = 48; i <= 96; ++i) {
    EXPECT_EQ(shared[i].FieldName, list->ItemPrintFields[i - 48].FieldName) << i;
    EXPECT_EQ(shared[i].Caption, list->ItemPrintFields[i - 48].Caption) << i;
  }
  EXPECT_EQ(shared[48].FieldName, QString("DETAIL_ARCHIVE_ID"));
  EXPECT_EQ(shared[48].Caption, QString("件号"));
  EXPECT_EQ(shared[48].DataSetKey, QString("D"));
  EXPECT_FALSE(shared[48].AsMasterField);
  EXPECT_TRUE(shared[48].AsDetailField);
  // The definition rows only: the note last, no audit column.
  EXPECT_EQ(shared[51].FieldName, QString("DETAIL_TEXT_NOTE"));
  // Four definitions fill entries 48 to 51. From 52 on the names must be empty, or columns of
  // another list would be offered.
  EXPECT_TRUE(shared[52].FieldName.isEmpty());
  // These entries lie behind the item block and still held names such as LEND_97. They have to be
  // cleared, not just left unwritten.
  for (int i = 97; i < 110; ++i) EXPECT_TRUE(shared[i].FieldName.isEmpty()) << i;
  for (int i = 0; i < 48; ++i) EXPECT_EQ(shared[i].FieldName, masterPart[i].FieldName) << i;

  // Building the request directly allows its fields to be checked one by one without printing.
  const qz::printdoor::PrintDoorFields door = list->PrintRequest();
  EXPECT_EQ(door.TemplateMode, 2);
  EXPECT_EQ(door.ChooserCaptionSingle, QString("设置档案明细资料报表(主从报表模版)"));
  EXPECT_TRUE(door.ChooserCaptionMasterDetail.isEmpty());
  // The letter before the comma is the key by which a print field names its data set. The item
  // entries above carry the matching key D.
  EXPECT_EQ(door.MasterDataSetSpec, QString("M,ArchiveForm.Query"));
  EXPECT_EQ(door.DetailDataSetSpec, QString("D,SelectArchivesDetailForm.Query"));
  EXPECT_EQ(door.DetailPrintFields.size(), 110);
  EXPECT_EQ(door.DetailPrintFields[49].FieldName, QString("DETAIL_ARCHIVE_NAME"));
  EXPECT_EQ(door.TemplateFolder, DatabaseDir);
  EXPECT_TRUE(door.TemplateDataTable.isEmpty());
  EXPECT_TRUE(door.ExcelRowNumbers);
  EXPECT_TRUE(door.ExcelEnabled);
  EXPECT_EQ(door.ExcelDataSet, list->Query);
  EXPECT_EQ(door.ExcelReportName, QString("档案明细资料"));
  ASSERT_EQ(door.ExcelHeaderItems.size(), 2);
  EXPECT_EQ(door.ExcelHeaderItems[0].Name, QString("2024-001"));
  EXPECT_EQ(door.ExcelHeaderItems[0].Caption, QString("档案编号"));
  EXPECT_EQ(door.ExcelHeaderItems[1].Name, QString("发文登记"));
  EXPECT_EQ(door.ExcelHeaderItems[1].Caption, QString("档案名称"));
  // The Excel list has 58 places, filled from the front. Unused places keep an empty name, as the
  // last one shows.
  ASSERT_EQ(door.ExcelFields.size(), 58);
  EXPECT_EQ(door.ExcelFields[2].Name, QString("DETAIL_DATE_FIELD1"));
  EXPECT_EQ(door.ExcelFields[2].Caption, QString("成文日期"));
  EXPECT_TRUE(door.ExcelFields[57].Name.isEmpty());
  // The data set specs above address the form and its query by object name, so renaming either of
  // them would break the print.
  EXPECT_EQ(list->objectName(), QString("SelectArchivesDetailForm"));
  EXPECT_EQ(list->Query->objectName(), QString("Query"));

  // Without a print door the command says so.
  qz::printdoor::installPrintDoor({});
  responder().answer(FunctionNotAvailableMessage("打印[F11]"), qz::mrOk);
  list->Button_Print->click();
  responder().verifyAllUsed();
  // Without the print right the key does nothing.
  closeList();
  grant(true, false, true);
  // The list takes its rights from the browser when it is opened, so the right is withdrawn before
  // openList.
  form->Rights.Print = false;
  scriptSortChoice(responder(), 1);
  openList();
  EXPECT_FALSE(list->Button_Print->isEnabled());
  press(list, Qt::Key_F11);
  responder().verifyAllUsed();
}

TEST_F(DetailList, TheRightButtonOffersTheDefaultLayoutBack) {
  addItem("A2", "C1", "0001", "请示");
  openListOn("A2");
  // The default width is measured, not written down, so the last check does not depend on font or
  // platform.
  const int defaultWidth = columnWidth("DETAIL_ARCHIVE_NAME");
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  // The focus event is sent to the grid directly, so the test does not depend on the platform
  // handing out focus.
  QApplication::sendEvent(list->DBGrid, &in);
  TGridColumn *c = list->DBGrid->ColumnOfField(list->Query->FieldByName("DETAIL_ARCHIVE_NAME"));
  for (int i = 0; i < list->DBGrid->ColumnCount(); ++i)
    if (list->DBGrid->Columns(i) == c) list->DBGrid->horizontalHeader()->resizeSection(i, 170);
  // The layout is stored when the list closes, which the count of stored rows right after this
  // confirms.
  closeList();
  EXPECT_GT(storedLayouts("0001"), 0);

  openList();
  EXPECT_NEAR(columnWidth("DETAIL_ARCHIVE_NAME"), 170, 2);
  // No keeps the user's layout.
  responder().answer("是否恢复默认显示设置 ?", qz::mrNo);
  // The press alone raises the question; no release is sent.
  QTest::mousePress(list->DBGrid->viewport(), Qt::RightButton);
  responder().verifyAllUsed();
  closeList();
  openList();
  EXPECT_NEAR(columnWidth("DETAIL_ARCHIVE_NAME"), 170, 2);
  // Yes: the next opening shows the default.
  responder().answer("是否恢复默认显示设置 ?", qz::mrYes);
  responder().answer("请关闭窗口后再重新打开", qz::mrOk);
  QTest::mousePress(list->DBGrid->viewport(), Qt::RightButton);
  responder().verifyAllUsed();
  // Closing normally stores the layout. After a yes it must not, or the old widths would come
  // straight back, so the count is taken after the close.
  closeList();
  EXPECT_EQ(storedLayouts("0001"), 0);
  openList();
  EXPECT_EQ(columnWidth("DETAIL_ARCHIVE_NAME"), defaultWidth);
}

TEST_F(DetailList, TheWindowAsItStands) {
  addItem("A2", "C1", "0001", "请示");
  IsSystemAdmin = true;
  openListOn("A2");
  EXPECT_EQ(list->size(), QSize(957, 550));
  // Equal minimum and maximum make the window a fixed size, which the button positions below rely
  // on.
  EXPECT_EQ(list->minimumSize(), list->maximumSize());
  EXPECT_EQ(list->Panel3->height(), 30);
  EXPECT_EQ(list->Label240->width(), list->Panel3->width());
  EXPECT_EQ(list->Panel2->height(), 62);
  // Two rows of buttons, 76 wide and side by side: the first row starts at 132 and goes on with
  // 208 and 284, the second starts at 285 and goes on with 361 and 437.
  const struct {
    QWidget *button;
    const char *caption;
    int left, top;
  } buttons[] = {
      {list->button_add, "新增[F5]", 132, 4},    {list->button_edit, "编辑[F6]", 208, 4},
      {list->button_delete, "删除[F7]", 284, 4}, {list->Button_Print, "打印[F11]", 360, 4},
      {list->button_find, "导入Excel", 436, 4},  {list->Button_AllDelete, "批量删除", 512, 4},
      {list->button_File, "电子文档", 588, 4},   {list->button_Picture, "图片资料", 664, 4},
      {list->button_close, "关闭[F12]", 740, 4}, {list->button_Ok, "设置", 285, 31},
      {list->button1_first, "首条", 361, 31},    {list->button1_prior, "前条", 437, 31},
      {list->button1_next, "下条", 513, 31},     {list->button1_last, "末条", 589, 31}};
  for (const auto &b : buttons) {
    // The table holds plain QWidget pointers. The cast to a button holds only as long as each
    // entry is one.
    EXPECT_EQ(static_cast<QAbstractButton *>(b.button)->text(), QString(b.caption));
    EXPECT_EQ(b.button->geometry(), QRect(b.left, b.top, 76, 27)) << b.caption;
    EXPECT_TRUE(b.button->isVisible()) << b.caption;
    EXPECT_TRUE(b.button->isEnabled()) << b.caption;
  }
  EXPECT_FALSE(list->button_save->isVisible());
  EXPECT_FALSE(list->button_cancel->isVisible());
  // The column descriptions, checks, automatic values and stamps.
  EXPECT_EQ(list->FieldsData.size(), 58);
  EXPECT_EQ(list->ItemPrintFields.size(), 58);
  // The order is the three definitions at 0 to 2, the four audit columns at 3 to 6, then the
  // hidden key columns. That puts EDIT_NAME at 3 + 2 = 5 and the item's record id at 8.
  EXPECT_EQ(list->FieldsData[5].FieldName, QString("EDIT_NAME"));
  EXPECT_FALSE(list->FieldsData[7].Visible);
  EXPECT_EQ(list->FieldsData[8].FieldName, QString("DETAIL_RECORD_ID"));
  EXPECT_EQ(list->DBGrid->FormName, QString("SelectArchivesDetailForm"));
  EXPECT_EQ(list->DBGrid->LayoutTable, QString("SYS_ARCHIVE_DETAIL_TABLE"));
  EXPECT_EQ(list->DBGrid->UserId, QString("0001"));
  EXPECT_TRUE(list->DBGrid->SaveOrder);
  EXPECT_EQ(list->DBGrid->FooterColor, 9699327);
  EXPECT_EQ(list->DBGrid->FooterRowCount(), 1);
  ASSERT_EQ(list->CheckData.size(), 2);
  EXPECT_EQ(list->CheckData[0].SqlText,
            QString("SELECT DETAIL_ARCHIVE_ID FROM QZ_ARCHIVE_DETAIL_TABLE WHERE "));
  EXPECT_EQ(list->CheckData[0].Message, QString("资料编号重复"));
  // An item number may repeat in another archive but not within its own. The record id in the
  // second check has no scope and must be unique over the whole table.
  EXPECT_EQ(list->CheckData[0].Condition, QString(" AND ARCHIVE_RECORD_ID = 'A2'"));
  EXPECT_EQ(list->CheckData[1].Message, QString("纪录编号重复"));
  EXPECT_TRUE(list->CheckData[1].Condition.isEmpty());
  EXPECT_FALSE(list->AutoDetailArchiveId);
  // Three automatic values, because automatic item numbering is off. Switched on, the number would
  // need an entry of its own.
  ASSERT_EQ(list->InsertData.size(), 3);
  EXPECT_EQ(list->InsertData[0].FieldName, QString("DETAIL_RECORD_ID"));
  EXPECT_EQ(list->InsertData[2].Value, QString("2024-03-05"));
  EXPECT_EQ(list->EditData[0].Value, QString("张三"));
  // The update finds its row by the old key values, so it still hits the right row after a key
  // field was changed.
  EXPECT_EQ(list->UpdateSQL1->ModifySQL.last(),
            QString("  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID and DETAIL_RECORD_ID = "
                    ":OLD_DETAIL_RECORD_ID"));
  EXPECT_EQ(list->FindFormDialog->Caption, QString("档案明细"));
  EXPECT_EQ(list->FindFormDialog->AllDataSql, QString("ARCHIVE_RECORD_TABLE"));
  qz::test::grabToPng(list, "detail_list_admin");

  // While a row is being changed the settings and attachment buttons wait with the others.
  list->Query->EditRecord();
  // The buttons have different types, and the initializer list needs one common type, hence the
  // casts.
  for (QWidget *b :
       {static_cast<QWidget *>(list->button_Ok), static_cast<QWidget *>(list->button_File),
        static_cast<QWidget *>(list->button_Picture), static_cast<QWidget *>(list->button_find),
        static_cast<QWidget *>(list->Button_AllDelete)})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  // Closing through the window is refused while the row is being changed, so that a pending change
  // is neither lost nor stored by accident.
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  list->close();
  responder().verifyAllUsed();
  EXPECT_TRUE(list->isVisible());
  list->Query->CancelRecord();
  EXPECT_TRUE(list->button_File->isEnabled());
  // After the cancel the close key works again, which shows that the refusal depended on the
  // editing state alone.
  press(list, Qt::Key_F12);
  EXPECT_FALSE(list->isVisible());
}

}  // namespace

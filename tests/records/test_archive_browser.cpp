// The archive browser: its first show and its search, the statement built for each category and
// search, the order asked once per search, the rights and keys, the refusals before the editor
// opens, a search the
// database rejects, the user's column layout, and the window as it stands.
#include <QHeaderView>
#include <QSplitter>

#include "library/QZThreadUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "records/EditArchivesFormUnit.h"
#include "shell/MainFormUnit.h"
#include "tests/records/BrowserTest.h"

namespace {

using qz::test::BrowserTest;
using qz::test::scriptSearchAllData;
using qz::test::scriptSearchCancelled;
using qz::test::scriptSearchFor;
using qz::test::scriptSortChoice;

// The trailing space stays in the expected text: clauses appended below start with a space of
// their own, so " WHERE" and " ORDER BY" follow two spaces. Statements are compared character for
// character, so neither space may be dropped.
const QString kHead = "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ";
const QString kEmptyTree = "必须先关闭这个窗口，然后打开“档案类别录入编辑”窗口输入档案类别资料";

// The helpers only register an answer. They must be called before the click or show that opens the
// dialog, because a modal dialog holds that call until it is answered; verifyAllUsed() afterwards
// proves that the dialog really came.
class ArchiveBrowser : public BrowserTest {
 protected:
  // The sort chooser's items are recorded, then the given item is chosen (0 closes it).
  void sortChoiceSeen(int item, QStringList &items) {
    // The handler runs after this function has returned, so `item` is copied while `items` refers
    // to the caller's list, which must still exist when the chooser opens.
    responder().onDialog(qz::test::shownWindow([item, &items](QDialog &d) {
      auto &chooser = static_cast<TRadioChoiceForm &>(d);
      items = chooser.RadioGroup->Items();
      if (item == 0) {
        d.close();
        return;
      }
      // `item` counts from 1 and the radio group from 0: item 1 picks index 0, the first caption.
      chooser.RadioGroup->SetItemIndex(item - 1);
      chooser.Button_ok->click();
    }));
  }
  QString notAvailable(const QString &caption) { return FunctionNotAvailableMessage(caption); }
  // The next modal window is the record editor; it is closed unseen.
  void expectEditor() {
    responder().onDialog([](QDialog &d) {
      // EXPECT rather than ASSERT, because the handler returns a value and a failing ASSERT
      // returns from a void function only.
      EXPECT_NE(qobject_cast<TEditArchivesForm *>(&d), nullptr) << d.windowTitle().toStdString();
      return int(qz::mrCancel);
    });
  }
};

TEST_F(ArchiveBrowser, TheFirstShowListsNothingAfterACancelledSearchAndEverythingAfterAllData) {
  addFixture();
  // A cancelled search on the first show does not skip the sort chooser, so both dialogs are
  // scripted, in the order they appear.
  scriptSearchCancelled(responder());
  QStringList items;
  sortChoiceSeen(1, items);
  open();
  responder().verifyAllUsed();
  // A fresh installation: the six default definitions, all of them sort keys.
  EXPECT_EQ(items, QStringList({"按档案编号排序", "按档案名称排序", "按档案日期排序",
                                "按保密等级排序", "按存放位置排序", "按档案备注排序"}));
  EXPECT_EQ(count("SYS_ARCHIVE_FIELD_TABLE"), 6);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(condition(), QString("查找条件：不显示资料"));
  // The id column is compared with a literal spelling its own name. No fixture archive has that
  // id, so the statement is valid but finds no row.
  EXPECT_EQ(statement(),
            kHead + " WHERE ARCHIVE_RECORD_ID = 'ARCHIVE_RECORD_ID' ORDER BY ARCHIVE_ID");
  EXPECT_FALSE(form->SuppressTreeReload);
  EXPECT_EQ(form->CurrentNode, form->QZTreeView->topLevelItem(0));
  EXPECT_EQ(form->CurrentTypeId, QString("G001"));

  // A later search with the all-data choice lists every archive of the root, in the order
  // asked again.
  scriptSearchAllData(responder());
  scriptSortChoice(responder(), 2);
  form->button_find->click();
  responder().verifyAllUsed();
  EXPECT_EQ(condition(), QString("查找条件："));
  // Neither part contributes a condition here: all-data adds none and the root category adds none,
  // so the WHERE goes away altogether.
  EXPECT_EQ(statement(), kHead + " ORDER BY ARCHIVE_NAME");
  // Names in GBK order: 发文登记, 购销合同, 凭证, 收文登记, 总账, 租赁合同.
  EXPECT_EQ(listed(), QStringList({"A2", "A3", "A6", "A1", "A5", "A4"}));
  EXPECT_EQ(listed("ARCHIVE_TYPE_NAME"),
            QStringList({"文书", "合同", "会计", "文书", "会计", "合同"}));
}

TEST_F(ArchiveBrowser, AnEmptyCategoryTableStillGivesTheRootAndTheSearch) {
  // Category 001 has no row in the category table. The archive is still listed because the root's
  // statement does not restrict the category.
  addArchive("A1", "001", "1", "无类别的档案");
  openAll();
  // ASSERT, because the next lines dereference the first top-level item.
  ASSERT_EQ(form->QZTreeView->topLevelItemCount(), 1);
  QTreeWidgetItem *root = form->QZTreeView->topLevelItem(0);
  EXPECT_EQ(root->text(0), QString("档案类别"));
  EXPECT_EQ(root->childCount(), 0);
  EXPECT_EQ(listed(), QStringList({"A1"}));
  // The root is a node: the editor's refusals do not apply, it opens.
  expectEditor();
  form->button_add->click();
  responder().verifyAllUsed();
}

TEST_F(ArchiveBrowser, ATreeWithoutAnyNodeShowsNoArchivesAndRefusesTheEditor) {
  addFixture();
  // The form is created here instead of through open(), because RootName has to be emptied after
  // the construction and before show() builds the tree.
  form = TForm::Create<TArchiveForm>(nullptr);
  // A tree that cannot build its root: no search dialog, only the order.
  form->QZTreeView->RootName.clear();
  responder().answer("没有节点ID或没有节点名称，不能建立节点", qz::mrOk);
  // Closing the chooser without a choice falls back to the archive number, which is why the
  // statement below ends in ORDER BY ARCHIVE_ID.
  scriptSortChoice(responder(), 0);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  responder().verifyAllUsed();
  EXPECT_EQ(form->QZTreeView->topLevelItemCount(), 0);
  EXPECT_EQ(condition(), QString("查找条件：不显示资料"));
  // Two conditions that match nothing are joined: the one for "show nothing" and the category 'A',
  // which stands in when there is no current node.
  EXPECT_EQ(statement(), kHead +
                             " WHERE ARCHIVE_RECORD_ID = 'ARCHIVE_RECORD_ID' AND ARCHIVE_TYPE_ID "
                             "= 'A' ORDER BY ARCHIVE_ID");
  EXPECT_TRUE(listed().isEmpty());
  // The casts give the braced list a single element type, without which the loop could not deduce
  // it.
  for (QAbstractButton *b : {static_cast<QAbstractButton *>(form->button_add),
                             static_cast<QAbstractButton *>(form->button_edit)}) {
    responder().answer(kEmptyTree, qz::mrOk);
    b->click();
    responder().verifyAllUsed();
  }
  responder().answer(kEmptyTree, qz::mrOk);
  // The event goes to the viewport, since a scroll area's contents receive the mouse there and not
  // on the outer widget.
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
}

TEST_F(ArchiveBrowser, EachCategoryAndSearchGivesItsStatementAndItsArchives) {
  addFixture();
  openAll();
  // A category matches by prefix, and the length compared is that of its own id: 3 characters for
  // 001, 6 for 001002. That is why 001 also lists A4 and A3, which belong to its child 001002. The
  // doubled spaces are part of the expected text.
  const QString first = " SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'";
  const QString second = " SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  6) = '001002'";
  const QString order = " ORDER BY ARCHIVE_ID";
  struct Row {
    const char *category;
    QString statement;
    QStringList archives;
  };
  // The order of the rows matters. Each differs from the category selected before it, since
  // choosing the current one again reads nothing, and the root comes last so that the search below
  // starts without a category condition.
  const QList<Row> withoutSearch = {
      {"001", kHead + " WHERE " + first + order, {"A4", "A2", "A3", "A1"}},
      {"001002", kHead + " WHERE " + second + order, {"A4", "A3"}},
      {"002",
       kHead + " WHERE  SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '002'" + order,
       {"A5", "A6"}},
      {"G001", kHead + order, {"A5", "A6", "A4", "A2", "A3", "A1"}},
  };
  for (const Row &r : withoutSearch) {
    SCOPED_TRACE(r.category);
    select(r.category);
    EXPECT_EQ(statement(), r.statement);
    EXPECT_EQ(listed(), r.archives);
  }

  // A search: its condition, " AND ", the category's; the order asked again.
  scriptSearchFor(responder(), "档案名称", "相似", "合同");
  scriptSortChoice(responder(), 1);
  form->button_find->click();
  responder().verifyAllUsed();
  const QString search = "(ARCHIVE_NAME Like  '%合同%')";
  EXPECT_EQ(condition(), "查找条件：" + form->FindFormDialog->GetConditionText());
  // The root is still selected, so the search condition stands alone, with no " AND ".
  EXPECT_EQ(statement(), kHead + " WHERE " + search + order);
  EXPECT_EQ(listed(), QStringList({"A4", "A3"}));
  // The rows start from the root again, so 001 is a real change of category. The last one is empty
  // because the names of A5 and A6, 总账 and 凭证, do not contain 合同.
  const QList<Row> withSearch = {
      {"001", kHead + " WHERE " + search + " AND " + first + order, {"A4", "A3"}},
      {"001002", kHead + " WHERE " + search + " AND " + second + order, {"A4", "A3"}},
      {"002",
       kHead + " WHERE " + search + " AND  SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '002'" +
           order,
       {}},
  };
  for (const Row &r : withSearch) {
    SCOPED_TRACE(r.category);
    select(r.category);
    EXPECT_EQ(statement(), r.statement);
    EXPECT_EQ(listed(), r.archives);
  }

  // Two conditions stand inside one pair of parentheses, joined by the dialog's own " and ".
  select("001");
  scriptSearchFor(responder(), {{"档案名称", "相似", "登记"}, {"档案编号", "等于", "2024-003"}});
  scriptSortChoice(responder(), 1);
  form->button_find->click();
  responder().verifyAllUsed();
  // The fragments are read back from the dialog instead of being spelled out. The second brings
  // its own connector, so joining them with nothing between gives the text inside the parentheses.
  const QStringList fragments = form->FindFormDialog->Conditions();
  ASSERT_EQ(fragments.size(), 2);
  EXPECT_TRUE(fragments[1].startsWith(" and ")) << fragments[1].toStdString();
  EXPECT_EQ(statement(), kHead + " WHERE (" + fragments.join("") + ") AND " + first + order);
  // A2 (发文登记) meets the first condition too; only A1 meets both, so an "or" between them would
  // show here.
  EXPECT_EQ(listed(), QStringList({"A1"}));

  // The same category again reads nothing: a row added meanwhile is not listed, no order asked.
  addArchive("A7", "001", "2024-004", "收文登记二");
  form->QZTreeViewChange(form->QZTreeView, node("001"));
  EXPECT_EQ(listed(), QStringList({"A1"}));
  responder().verifyAllUsed();
}

TEST_F(ArchiveBrowser, TheOrderIsAskedOncePerSearchAndDefaultsToTheArchiveNumber) {
  addFixture();
  scriptSearchAllData(responder());
  scriptSortChoice(responder(), 2);
  open();
  responder().verifyAllUsed();
  EXPECT_EQ(form->OrderByText, QString(" ORDER BY ARCHIVE_NAME"));
  // A change of category keeps the order and asks nothing.
  select("002");
  select("001002");
  // 22 is the length of the expected clause: 10 characters for " ORDER BY " and 12 for
  // ARCHIVE_NAME.
  EXPECT_EQ(statement().right(22), QString(" ORDER BY ARCHIVE_NAME"));
  // By name A3 (购销合同) precedes A4 (租赁合同); by archive number it is the other way round, as the next
  // search shows. The pair therefore tells the two orders apart.
  EXPECT_EQ(listed(), QStringList({"A3", "A4"}));
  // A new search asks again; closing the chooser orders by the archive number.
  scriptSearchAllData(responder());
  scriptSortChoice(responder(), 0);
  form->button_find->click();
  responder().verifyAllUsed();
  EXPECT_EQ(form->OrderByText, QString(" ORDER BY ARCHIVE_ID"));
  EXPECT_EQ(listed(), QStringList({"A4", "A3"}));
  select("001");
  responder().verifyAllUsed();
  // A cancelled search changes nothing.
  scriptSearchCancelled(responder());
  // Unlike the first show, a cancelled search on an open list does not ask for the order either,
  // so no sort choice is scripted.
  form->button_find->click();
  responder().verifyAllUsed();
  EXPECT_EQ(listed(), QStringList({"A4", "A2", "A3", "A1"}));
}

TEST_F(ArchiveBrowser, DefinitionsWithoutSortKeysAskNoOrder) {
  addFixture();
  // The definitions have to be in place before the window opens. None is a sort key:
  // FIELD_ORDER_TYPE is '否' in two rows and NULL in the third, and NULL counts as no.
  db().Execute(
      "INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
      "FIELD_FIND_TYPE, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE) VALUES ('ARCHIVE_ID', "
      "'档号', 'String', 'T', 20, 1, '否'), ('ARCHIVE_NAME', '题名', 'String', 'T', 40, 2, NULL), "
      "('NUMBER_FIELD1', '页数', 'Float', 'T', 8, 3, '否')");
  scriptSearchAllData(responder());
  open();
  responder().verifyAllUsed();
  // Without a sort key the chooser is skipped and the archive number remains the order.
  EXPECT_EQ(statement(), kHead + " ORDER BY ARCHIVE_ID");
  EXPECT_TRUE(form->SortCaptions.isEmpty());
  // The defined columns after the category's name; a number column sums, the number counts.
  EXPECT_EQ(titles(), QStringList({"档案类别", "档号", "题名", "页数", "建档人员", "建档日期",
                                   "修改人员", "修改日期"}));
  QApplication::processEvents();
  auto footer = [&](const char *field) {
    return form->DBGrid1->footerText(form->DBGrid1->ColumnOfField(form->Query->FieldByName(field)));
  };
  EXPECT_EQ(footer("ARCHIVE_TYPE_NAME"), QString("合计"));
  EXPECT_EQ(footer("ARCHIVE_ID"), QString("6"));
  EXPECT_EQ(footer("NUMBER_FIELD1"), QString("12.5"));
  // The display name reaches further than the column title: the shared caption table takes it, and
  // the duplicate check's message is built from it, 档号 followed by 重复.
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("ARCHIVE_ID")], QString("档号"));
  EXPECT_EQ(form->CheckData.first().Message, QString("档号重复"));
}

TEST_F(ArchiveBrowser, RightsGovernTheButtonsAndTheKeysActOnlyOnEnabledButtons) {
  addFixture();
  struct Row {
    bool add, print, currency, admin;
  };
  // Print and currency are each granted once without the other while add stays on, so a button
  // that followed the wrong right would fail in one of the rows.
  const Row table[] = {
      {false, false, false, false}, {true, true, false, false}, {true, false, true, true}};
  for (const Row &r : table) {
    SCOPED_TRACE(QString("add %1 print %2 currency %3 admin %4")
                     .arg(r.add)
                     .arg(r.print)
                     .arg(r.currency)
                     .arg(r.admin)
                     .toStdString());
    // Rights and the administrator flag are set before openAll(), and each row gets a window of
    // its own, so nothing carries over from the row before.
    grant(r.add, r.print, r.currency);
    IsSystemAdmin = r.admin;
    openAll();
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(form->button_add),
                               static_cast<QAbstractButton *>(form->button_edit),
                               static_cast<QAbstractButton *>(form->button_delete),
                               static_cast<QAbstractButton *>(form->button_save),
                               static_cast<QAbstractButton *>(form->button_cancel)})
      EXPECT_EQ(b->isEnabled(), r.add) << b->objectName().toStdString();
    EXPECT_EQ(form->button_print->isEnabled(), r.print);
    EXPECT_TRUE(form->button_find->isEnabled());
    EXPECT_EQ(form->SpeedButton2->isEnabled(), r.currency);
    EXPECT_EQ(form->SpeedButton4->isEnabled(), r.currency);
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
    EXPECT_TRUE(form->SpeedButton3->isEnabled());
    // "设 置" only for an administrator; the check and the hidden move never.
    EXPECT_EQ(form->Button_Other->isVisible(), r.admin);
    EXPECT_FALSE(form->button_check->isVisible());
    EXPECT_FALSE(form->button_close->isVisible());
    EXPECT_TRUE(form->button_First->isVisible());

    // F5 and F6 open the editor, F7 asks before it deletes, F8 asks about the backup and F9
    // shows the category chooser; nothing without the add right.
    for (int k : {Qt::Key_F5, Qt::Key_F6}) {
      SCOPED_TRACE(k);
      // Without the add right nothing is scripted: the key must then open no dialog at all.
      if (r.add) expectEditor();
      key(k);
      responder().verifyAllUsed();
    }
    // Answered with No, as the later questions are refused or cancelled, so that all 6 archives
    // are still there when they are counted below.
    if (r.add) responder().answer("请确认是否删除 ?", qz::mrNo);
    key(Qt::Key_F7);
    responder().verifyAllUsed();
    // No text is given here, so only the answer is fixed and the wording of the question is not
    // checked.
    if (r.add) responder().answer(qz::mrNo);
    key(Qt::Key_F8);
    responder().verifyAllUsed();
    if (r.add) {
      responder().onDialog([](QDialog &d) {
        EXPECT_NE(qobject_cast<TSelectArchivesTypeForm *>(&d), nullptr);
        return int(qz::mrCancel);
      });
    }
    key(Qt::Key_F9);
    responder().verifyAllUsed();
    if (r.print) responder().answer(notAvailable("打印F11"), qz::mrOk);
    key(Qt::Key_F11);
    responder().verifyAllUsed();
    EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 6);
    // F12 always closes.
    QPointer<TArchiveForm> closing(form);
    key(Qt::Key_F12);
    // A deferred deletion waits in the event queue. It is delivered here explicitly, so that the
    // check below sees its result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull() || !closing->isVisible());
    if (closing) delete closing.data();
    // Cleared in either case, because the window is gone by now and the next row opens another.
    form = nullptr;
  }
}

TEST_F(ArchiveBrowser, TheEditorAndTheListsRefuseAnEmptyListOrAMissingNode) {
  addFixture();
  scriptSearchCancelled(responder());
  scriptSortChoice(responder(), 1);
  open();
  responder().verifyAllUsed();
  ASSERT_TRUE(listed().isEmpty());
  struct Row {
    QAbstractButton *button;
    QString message;
  };
  // The rows hold pointers to buttons of the open window, so the table can only be built after
  // open().
  const QList<Row> empty = {
      {form->button_edit, "没有档案资料"},
      {form->SpeedButton1, "没有档案记录不能有档案的档案明细资料"},
      {form->SpeedButton2, "没有档案资料,不能有档案借阅记录"},
      {form->SpeedButton3, "没有档案资料,不能有档案电子文档"},
      {form->SpeedButton4, "没有档案资料,不能有档案图片资料"},
      {form->button_save, "没有档案记录"},
      {form->button_cancel, "没有档案记录"},
  };
  for (const Row &r : empty) {
    responder().answer(r.message, qz::mrOk);
    r.button->click();
    responder().verifyAllUsed();
  }
  // The double click opens the editor on an empty list too; delete asks nothing.
  expectEditor();
  // The double click is more lenient than button_edit, which has just refused the same empty list
  // with "没有档案资料".
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  form->button_delete->click();
  responder().verifyAllUsed();

  // With archives.
  scriptSearchAllData(responder());
  scriptSortChoice(responder(), 1);
  form->button_find->click();
  responder().verifyAllUsed();
  expectEditor();
  form->button_edit->click();
  responder().verifyAllUsed();
  // Delete asks before it deletes.
  responder().answer("请确认是否删除 ?", qz::mrNo);
  form->button_delete->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(form->button_delete->isEnabled());
  // The item list opens over the current archive, its button off meanwhile.
  bool listShown = false;
  responder().onDialog([&](QDialog &d) {
    // Only noted here and checked after the click: verifyAllUsed() tells that some dialog came,
    // not which one. The button has to be looked at inside the handler, as it is enabled again
    // once the list closes.
    listShown = d.objectName() == "SelectArchivesDetailForm";
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    return int(qz::mrCancel);
  });
  form->SpeedButton1->click();
  responder().verifyAllUsed();
  EXPECT_TRUE(listShown);
  EXPECT_TRUE(form->SpeedButton1->isEnabled());
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 6);

  // Without a selected node.
  form->QZTreeViewChange(form->QZTreeView, nullptr);
  EXPECT_FALSE(form->Query->Active());
  EXPECT_EQ(form->CurrentTypeId, QString("G001"));
  for (QAbstractButton *b : {static_cast<QAbstractButton *>(form->button_add),
                             static_cast<QAbstractButton *>(form->button_edit),
                             static_cast<QAbstractButton *>(form->button_print)}) {
    responder().answer("必须选择一个档案类别节点", qz::mrOk);
    b->click();
    responder().verifyAllUsed();
  }
  responder().answer("必须选择一个档案类别节点", qz::mrOk);
  QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton);
  responder().verifyAllUsed();
  // The list of no node: the category part matches nothing.
  form->ReloadArchiveList();
  // The id kept in CurrentTypeId is not used for the statement when no node is selected; the 'A'
  // condition takes its place.
  EXPECT_TRUE(statement().contains("ARCHIVE_TYPE_ID = 'A'"));
}

TEST_F(ArchiveBrowser, ASearchTheDatabaseRejectsLeavesTheListClosedAndTheNextOneWorks) {
  addFixture();
  openAll();
  form->PresetCondition = "NO_SUCH_COLUMN = 1";
  form->PresetConditionCaption = "查找条件：坏的条件";
  form->ListLoaded = false;
  responder().answer("数据库操作过程发生错误", qz::mrOk);
  // The failure is first reported in the scripted message and then leaves as EAbort, so a caller
  // of ReloadArchiveList() must expect the exception.
  EXPECT_THROW(form->ReloadArchiveList(), EAbort);
  responder().verifyAllUsed();
  EXPECT_FALSE(form->Query->Active());
  // The controls have to be enabled again on the way out through the exception; otherwise the grid
  // would stay cut off from the query in later searches.
  EXPECT_FALSE(form->Query->ControlsDisabled());
  EXPECT_TRUE(form->button_find->isEnabled());

  scriptSearchFor(responder(), "档案名称", "相似", "账");
  scriptSortChoice(responder(), 1);
  form->button_find->click();
  responder().verifyAllUsed();
  // The new search replaces the bad condition entirely. 总账 is the only fixture name containing 账.
  EXPECT_EQ(listed(), QStringList({"A5"}));
  EXPECT_FALSE(form->Query->ControlsDisabled());
}

TEST_F(ArchiveBrowser, AUsersColumnLayoutComesBackForThatUserOnly) {
  addFixture();
  openAll();
  // Answers the logical column index, or -1 when no column shows the field. It captures `this`, so
  // after a reopening it looks at the new window's grid.
  auto section = [this](const char *field) {
    for (int i = 0; i < form->DBGrid1->ColumnCount(); ++i)
      if (form->DBGrid1->Columns(i)->FieldName() == field) return i;
    return -1;
  };
  QHeaderView *header = form->DBGrid1->horizontalHeader();
  const int defaultWidth = header->sectionSize(section("ARCHIVE_NAME"));
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(form->DBGrid1, &in);
  header->resizeSection(section("ARCHIVE_NAME"), 150);
  // moveSection() takes visual positions while section() gives logical ones, so both ends are
  // translated first.
  header->moveSection(header->visualIndex(section("TEXT_FIELD1")),
                      header->visualIndex(section("ARCHIVE_ID")));
  // The layout must be stored by the time the window is destroyed; the rows are counted straight
  // after.
  delete form;
  form = nullptr;
  EXPECT_GT(count("SYS_ARCHIVE_DBGRID_TABLE", "USE_ID = '0001' AND FORM_NAME = 'ArchiveForm'"), 0);

  // Walks the header by visual position, because the logical order stays the same when a column is
  // dragged, and leaves out the hidden columns.
  auto visibleOrder = [this] {
    QStringList out;
    QHeaderView *h = form->DBGrid1->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
      const int logical = h->logicalIndex(v);
      if (!h->isSectionHidden(logical)) out << form->DBGrid1->Columns(logical)->FieldName();
    }
    return out;
  };
  openAll();
  header = form->DBGrid1->horizontalHeader();
  // Stored in pixels, applied through characters.
  EXPECT_NEAR(header->sectionSize(section("ARCHIVE_NAME")), 150, 2);
  const QStringList mine = visibleOrder();
  EXPECT_LT(mine.indexOf("TEXT_FIELD1"), mine.indexOf("ARCHIVE_ID"));
  delete form;
  form = nullptr;

  // Another user keeps the default.
  CurrentUserId = "0002";
  grant(true, true, true, "0002");
  openAll();
  // Compared exactly, unlike the stored width above, because no saved layout is converted for this
  // user.
  EXPECT_EQ(form->DBGrid1->horizontalHeader()->sectionSize(section("ARCHIVE_NAME")), defaultWidth);
  const QStringList theirs = visibleOrder();
  EXPECT_GT(theirs.indexOf("TEXT_FIELD1"), theirs.indexOf("ARCHIVE_ID"));

  // The right mouse button offers the default layout back.
  responder().answer("是否恢复默认显示设置 ?", qz::mrNo);
  QTest::mousePress(form->DBGrid1->viewport(), Qt::RightButton);
  responder().verifyAllUsed();
}

TEST_F(ArchiveBrowser, TheWindowAsItStands) {
  addFixture();
  // The window takes its size from these globals, so they are set before it opens. The size
  // expected below is 10 less than this width and 35 less than this height.
  MainClientWidth = 1200;
  MainClientHeight = 760;
  ChildFormTop = 90;
  openAll();
  EXPECT_EQ(form->objectName(), QString("ArchiveForm"));
  EXPECT_EQ(form->Query->objectName(), QString("Query"));
  EXPECT_EQ(form->windowTitle(), QString("档案资料录入编辑窗口"));
  EXPECT_EQ(form->size(), QSize(1190, 725));
  // Equal limits fix the size, so the user cannot resize the window.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_EQ(form->Panel2->width(), 220);
  EXPECT_EQ(form->Panel3->height(), 22);
  EXPECT_EQ(form->Panel4->height(), 22);
  EXPECT_EQ(form->QZ3DLabel1->width(), form->Panel3->width() - 10);
  const int left = form->Panel5->x();
  // Panel5 is centred in Panel4. Doubling the left margin avoids a division, and an odd difference
  // may leave one pixel: widths 1000 and 701 give a margin of 149, and 298 + 701 - 1000 is -1.
  EXPECT_LE(std::abs(2 * left + form->Panel5->width() - form->Panel4->width()), 1);
  EXPECT_EQ(form->SpeedButton1->text(), QString("档案明细资料"));
  EXPECT_EQ(form->SpeedButton1->width(), 137);
  // From left to right the buttons stand in the order 1, 3, 4, 2, not in that of their numbers.
  EXPECT_LT(form->SpeedButton1->x(), form->SpeedButton3->x());
  EXPECT_LT(form->SpeedButton3->x(), form->SpeedButton4->x());
  EXPECT_LT(form->SpeedButton4->x(), form->SpeedButton2->x());
  // The captions run against the member names: Button_Move is the one that reads "close", and
  // button_close, which stays hidden, reads "move".
  EXPECT_EQ(form->Button_Move->text(), QString("关闭F12"));
  EXPECT_EQ(form->button_close->text(), QString("移动"));
  EXPECT_EQ(form->Button_Other->text(), QString("设 置"));
  EXPECT_EQ(form->DBGrid1->FooterRowCount(), 1);
  EXPECT_EQ(form->DBGrid1->FooterColor, qz::colors::clYellow);
  EXPECT_EQ(form->FieldsData.size(), 48);
  EXPECT_EQ(form->MasterPrintFields.size(), 48);
  EXPECT_EQ(form->DetailPrintFields.size(), 110);
  EXPECT_EQ(form->DetailPrintFields[4].FieldName, QString("TEXT_FIELD1"));
  EXPECT_EQ(form->FindFormDialog->AllDataSql, QString("QZ_ARCHIVE_MASTER_TABLE"));
  EXPECT_EQ(form->FindFormDialog->Caption, QString("档案"));
  // The category's name, the defined columns, the audit columns; the ids hidden.
  EXPECT_EQ(titles(),
            QStringList({"档案类别", "档案编号", "档案名称", "档案日期", "保密等级", "存放位置",
                         "档案备注", "建档人员", "建档日期", "修改人员", "修改日期"}));
  // The update texts never write the looked-up name.
  EXPECT_FALSE(form->UpdateSQL1->ModifySQL.join(" ").contains("ARCHIVE_TYPE_NAME"));
  // The row is found by the id it had before the edit, which is what the OLD_ prefix of the
  // parameter asks for.
  EXPECT_EQ(form->UpdateSQL1->ModifySQL.last(),
            QString("  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID"));
  // The insert data of a new archive, the edit stamps and the checks.
  EXPECT_EQ(form->InsertData.size(), 3);
  EXPECT_EQ(form->InsertData[0].Prefix, QString("A"));
  EXPECT_EQ(form->EditData[0].Value, QString("张三"));
  EXPECT_EQ(form->CheckData.size(), 2);
  EXPECT_EQ(form->CheckData[0].Message, QString("档案编号重复"));
  // The addresses are compared: the query works on the form's own lists, so these must outlive its
  // use of them, and a change to them reaches the query directly.
  EXPECT_EQ(form->Query->CheckData(), &form->CheckData);
  EXPECT_EQ(form->Query->InsertData(), &form->InsertData);

  select("001002");
  form->activateWindow();
  QApplication::processEvents();
  // Reset after pending events have run, so that the 19 below can only come from the activation
  // sent here.
  ActiveWindowId = 0;
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(form, &activate);
  EXPECT_EQ(ActiveWindowId, 19);
  QTest::qWait(50);
  qz::test::grabToPng(form, "archive_browser");

  // The kept category chooser goes with the window.
  QPointer<TSelectArchivesTypeForm> chooser = form->TypeChooser();
  // A second call hands back the same chooser instead of building another.
  EXPECT_EQ(form->TypeChooser(), chooser.data());
  delete form;
  form = nullptr;
  EXPECT_TRUE(chooser.isNull());
}

TEST_F(ArchiveBrowser, ThePickListsOfTheSearchAreTheSlotsPickers) {
  addFixture();
  openAll();
  db().Execute("INSERT INTO QZ_TEXT_FIELD2_TABLE (TEXT_FIELD2) VALUES ('一号库房')");
  // A value no list entry holds: the prompt names the slot by its display name.
  QString value = "无此值", id;
  responder().answer("不能找到符合查找条件的存放位置", qz::mrOk);
  // No entry matches, so the prompt appears and the text typed by the user is left as it was.
  form->FindFormDialogPopupWindow(value, id, "TEXT_FIELD2");
  responder().verifyAllUsed();
  EXPECT_EQ(value, QString("无此值"));
  // Other columns have none.
  form->FindFormDialogPopupWindow(value, id, "ARCHIVE_NAME");
  EXPECT_TRUE(id.isEmpty());
  // The slot pickers do not involve the category chooser, so none has been created by the calls
  // above.
  EXPECT_FALSE(form->HasTypeChooser());
}

}  // namespace

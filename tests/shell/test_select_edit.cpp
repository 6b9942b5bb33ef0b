// The lookup-list editor: set up for one pick-list table (statements, update texts, the
// uniqueness check), refusing any other table; adding, changing and deleting entries with
// their stamps; searching by a part of the text; OK, F3 and the double click returning the
// chosen entry; the swap of the input edits and the close guard.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "platform/core/Exceptions.h"
#include "shell/SelectEditFormUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using namespace qz::test;

// Drives the lookup-list editor against a database table and checks both sides of it: what the
// window shows and what is stored. Rows are put in with add() and read back with stored() and
// row() through plain SQL, so a result never rests on the form's own query. A test takes a form
// from prepared(), hands run() a function that acts through keys and buttons while the window is
// up, and looks at the table afterwards.
class SelectEditTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    db();
    // The current user and day become the stamps of entries written through the form; row() is
    // compared with these two values later on.
    CurrentUserName = "管理员";
    TodayText = "2024-03-05";
  }

  // Writes past the form, so none of its checks or stamps apply. The default creator differs from
  // the current user, which lets a test tell a kept creation stamp from a new one. An empty date
  // is stored as NULL, not as an empty text.
  void add(const QString &value, const QString &creator = "旧人", const QString &date = {}) {
    exec("INSERT INTO QZ_TEXT_FIELD1_TABLE (TEXT_FIELD1, CREATE_NAME, CREATE_DATE) VALUES (" +
         QuotedStr(value) + ", " + QuotedStr(creator) + ", " +
         (date.isEmpty() ? QString("NULL") : QuotedStr(date)) + ")");
  }
  // The text in `where` goes in as it is, so it has to bring its own WHERE. The order is not that
  // of the code points: 李四 is expected before 张三 although 张 (U+5F20) is lower than 李 (U+674E).
  QStringList stored(const QString &where = {}) {
    QStringList out;
    auto q =
        OpenSqlQuery(qz::db::MainDatabaseName, "SELECT TEXT_FIELD1 FROM QZ_TEXT_FIELD1_TABLE " +
                                                   where + " ORDER BY TEXT_FIELD1");
    for (; !q->Eof(); q->Next()) out << q->Fields(0)->AsString();
    return out;
  }
  // Gives the four stamps in the order of the SELECT, a NULL coming out as an empty text. If no
  // row has the value the list is empty, so a comparison with four texts fails cleanly.
  QStringList row(const QString &value) {
    auto q = OpenSqlQuery(qz::db::MainDatabaseName,
                          "SELECT CREATE_NAME, CREATE_DATE, EDIT_NAME, EDIT_DATE FROM "
                          "QZ_TEXT_FIELD1_TABLE WHERE TEXT_FIELD1 = " +
                              QuotedStr(value));
    QStringList out;
    if (q->Eof()) return out;
    for (int i = 0; i < 4; ++i) out << q->Fields(i)->AsString();
    return out;
  }

  // The window as a record editor prepares it.
  std::unique_ptr<TSelectEditForm> prepared(const QString &table = "QZ_TEXT_FIELD1_TABLE ",
                                            const QString &column = "TEXT_FIELD1",
                                            const QString &caption = "保管单位") {
    auto form = std::make_unique<TSelectEditForm>();
    // Has to come before the query is opened, because it writes the statement that OpenQuery()
    // runs.
    form->SetLookupTable(column, caption, table);
    form->Query->OpenQuery();
    return form;
  }
  // Shows the window modally; `drive` runs while it is shown.
  int run(TSelectEditForm &form, const std::function<void()> &drive) {
    // The handler is set before ShowModal(), which calls it and blocks until it returns. If
    // `drive` leaves the window open, the run counts as cancelled; otherwise the result is the one
    // the window closed with, such as mrOk after F3.
    responder().onDialog([&](QDialog &d) {
      d.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
      drive();
      return d.isVisible() ? int(qz::mrCancel) : d.result();
    });
    return form.ShowModal();
  }
  // Walks the form's own query and then puts the cursor back, so looking at the list does not
  // change the chosen entry. A closed query gives an empty list too; where that matters, Active()
  // has to be checked as well.
  static QStringList listed(TSelectEditForm &form) {
    QStringList out;
    TQZQuery *q = form.Query;
    if (!q->Active()) return out;
    const int at = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) out << q->FieldByName("TEXT_FIELD1")->AsString();
    if (at > 0) q->SetRecNo(at);
    return out;
  }
  // Sends the key to the child that has the focus, as a real key press would go, so the function
  // keys are tested from wherever the last step left the focus.
  static void press(TSelectEditForm &form, Qt::Key key) {
    QWidget *target = form.focusWidget() ? form.focusWidget() : &form;
    QTest::keyClick(target, key);
  }
  static void search(TSelectEditForm &form, const QString &text) {
    form.QZEdit1->setFocus();
    form.QZEdit1->SetText(text);
    QTest::keyClick(form.QZEdit1, Qt::Key_Return);
  }
  // Types each character as a key with that text (also characters no key has).
  static void type(TSelectEditForm &form, const QString &text) {
    // With the old text selected, the first character replaces it and the others are appended.
    form.QZDBEdit1->selectAll();
    for (QChar c : text) {
      // For letters the Qt key code equals the upper-case ASCII code: 'a' (0x61) becomes 0x41,
      // Qt::Key_A. A character such as 张 has no key and travels in the event's text alone.
      const int key = c.unicode() < 0x7F ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(form.QZDBEdit1, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(form.QZDBEdit1, &release);
    }
  }
};

TEST_F(SelectEditTest, SetLookupTableWritesTheStatementsTheUpdateTextsAndTheCheck) {
  auto form = std::make_unique<TSelectEditForm>();
  EXPECT_EQ(form->windowTitle(), QString("数据选择编辑窗口"));
  EXPECT_EQ(form->Label1->text(), QString("数据输入"));
  form->SetLookupTable("TEXT_FIELD1", "保管单位", "QZ_TEXT_FIELD1_TABLE ");
  // The table name is used with its trailing blank, which is why two blanks stand before ORDER BY.
  EXPECT_EQ(form->ListSql, QString("SELECT *  FROM QZ_TEXT_FIELD1_TABLE  ORDER BY TEXT_FIELD1"));
  EXPECT_EQ(form->Query->SQLText(), form->ListSql);
  EXPECT_EQ(form->Query->TableName(), QString("QZ_TEXT_FIELD1_TABLE "));
  EXPECT_EQ(form->QZDBEdit1->DataField(), QString("TEXT_FIELD1"));
  EXPECT_EQ(form->Label1->text(), QString("保管单位"));
  EXPECT_EQ(form->windowTitle(), QString("保管单位数据选择编辑窗口"));
  // The value is itself the key of the row. The WHERE therefore needs the value from before the
  // edit: after 李四 is changed to 李四光, a search for the new value would find no row to update.
  EXPECT_EQ(form->UpdateSQL1->ModifySQL,
            (QStringList{"UPDATE QZ_TEXT_FIELD1_TABLE ", "SET", "  TEXT_FIELD1 = :TEXT_FIELD1,",
                         "  EDIT_NAME = :EDIT_NAME,", "  EDIT_DATE = :EDIT_DATE,",
                         "  CREATE_NAME = :CREATE_NAME,", "  CREATE_DATE = :CREATE_DATE", "WHERE",
                         "  TEXT_FIELD1 = :OLD_TEXT_FIELD1"}));
  EXPECT_EQ(
      form->UpdateSQL1->InsertSQL,
      (QStringList{"INSERT INTO QZ_TEXT_FIELD1_TABLE ",
                   "  (TEXT_FIELD1, EDIT_NAME, EDIT_DATE, CREATE_NAME, CREATE_DATE)", "VALUES",
                   "  (:TEXT_FIELD1, :EDIT_NAME, :EDIT_DATE, :CREATE_NAME, :CREATE_DATE)"}));
  EXPECT_EQ(form->UpdateSQL1->DeleteSQL, (QStringList{"DELETE FROM QZ_TEXT_FIELD1_TABLE ", "WHERE",
                                                      "  TEXT_FIELD1 = :OLD_TEXT_FIELD1"}));
  // ASSERT, because the next line reads the first element.
  ASSERT_EQ(form->CheckData.size(), 1);
  const TCheckData &check = form->CheckData[0];
  EXPECT_EQ(check.Message, QString("保管单位重复"));
  // The statement stops after WHERE; the column for the condition is named in Links.
  EXPECT_EQ(check.SqlText, QString("SELECT TEXT_FIELD1 FROM QZ_TEXT_FIELD1_TABLE  WHERE "));
  EXPECT_TRUE(check.IsDuplicateCheck);
  EXPECT_EQ(check.Links[0].FieldName, QString("TEXT_FIELD1"));
  EXPECT_EQ(check.Links[0].Kind, QString("C"));
  // The query holds the address of the form's list, not a copy, so the list has to stay in place
  // while the query uses it.
  EXPECT_EQ(form->Query->CheckData(), &form->CheckData);
  // The columns: the value column first, the stamps, an empty last entry.
  QStringList names, captions;
  for (const TFieldsData &e : form->FieldsData) names << e.FieldName, captions << e.Caption;
  EXPECT_EQ(names, (QStringList{"TEXT_FIELD1", "CREATE_NAME", "CREATE_NAME", "CREATE_DATE",
                                "EDIT_NAME", "EDIT_DATE", ""}));
  EXPECT_EQ(captions, (QStringList{"保管单位", "建档人员", "建档人员", "建档日期", "修改人员",
                                   "修改日期", ""}));
  EXPECT_EQ(form->DBGrid->FieldsData(), &form->FieldsData);
  // CREATE_NAME is listed twice with the same caption; the two entries differ in Required.
  EXPECT_TRUE(form->FieldsData[0].Required);
  EXPECT_TRUE(form->FieldsData[1].Required);
  EXPECT_FALSE(form->FieldsData[2].Required);

  // The search statements: the typed text trimmed and quoted; the filter pair before it.
  EXPECT_EQ(form->SearchSql("  O'B "),
            QString("SELECT * FROM QZ_TEXT_FIELD1_TABLE  WHERE TEXT_FIELD1 LIKE '%O''B%' "
                    "ORDER BY TEXT_FIELD1"));
  form->FilterFieldName = "CREATE_NAME";
  // The filter value is quoted like the typed text. An empty search text becomes '%%', which
  // matches any text, so the filter alone decides.
  form->FilterValue = "张'三";
  EXPECT_EQ(form->SearchSql(""),
            QString("SELECT * FROM QZ_TEXT_FIELD1_TABLE  WHERE CREATE_NAME = '张''三' AND "
                    "TEXT_FIELD1 LIKE '%%' ORDER BY TEXT_FIELD1"));
  // A column name cannot be quoted as a value is, so anything that is not a column of the table
  // must be refused. A single blank counts as a bad name, not as no filter.
  for (const char *bad : {"NO_SUCH_COLUMN", "CREATE_NAME = CREATE_NAME OR 1", "1=1 --", " "}) {
    form->FilterFieldName = bad;
    EXPECT_THROW(form->SearchSql("x"), EDatabaseError) << bad;
  }
}

TEST_F(SelectEditTest, ATableThatIsNoPickListIsRefusedAndTheWindowStaysAsItWas) {
  // Tables that are no pick lists, a pick list with the column of another one, and SQL appended to
  // a valid table or column name.
  const struct {
    const char *column;
    const char *table;
  } refused[] = {
      {"USE_PASSWORD", "SYS_USER_TABLE"},
      {"ARCHIVE_NAME", "QZ_ARCHIVE_MASTER_TABLE "},
      {"TEXT_FIELD2", "QZ_TEXT_FIELD1_TABLE "},
      {"LEND_NAME", "QZ_LEND_NAME_TABLE; DELETE FROM QZ_LEND_NAME_TABLE"},
      {"TEXT_FIELD1", "QZ_TEXT_FIELD1_TABLE WHERE 1=1 --"},
      {"TEXT_FIELD1 FROM SYS_USER_TABLE --", "QZ_TEXT_FIELD1_TABLE"},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.table);
    auto form = std::make_unique<TSelectEditForm>();
    // Taken before the call, so the check below shows that the refusal came before any part of the
    // form was changed.
    const QString sql = form->Query->SQLText();
    try {
      form->SetLookupTable(c.column, "单位", c.table);
      ADD_FAILURE() << "not refused";
    } catch (const EDatabaseError &e) {
      EXPECT_TRUE(e.Message.startsWith("不是选择列表数据表")) << e.Message.toStdString();
    }
    EXPECT_EQ(form->windowTitle(), QString("数据选择编辑窗口"));
    EXPECT_EQ(form->Query->SQLText(), sql);
    EXPECT_TRUE(form->UpdateSQL1->ModifySQL.isEmpty());
    EXPECT_TRUE(form->CheckData.isEmpty());
  }
  // Every pick list of the program is taken, the borrowers among them.
  auto form = prepared("QZ_LEND_NAME_TABLE ", "LEND_NAME", "借阅人员");
  EXPECT_EQ(form->windowTitle(), QString("借阅人员数据选择编辑窗口"));
  EXPECT_TRUE(form->Query->Active());
}

TEST_F(SelectEditTest, AddingAnEntryStampsItsCreationAndSwapsTheEdits) {
  add("李四");
  auto form = prepared();
  const int result = run(*form, [&] {
    // Browsing: the search edit in front, OK enabled with add.
    EXPECT_EQ(form->Label1->text(), QString("按回车键进行查找"));
    EXPECT_TRUE(form->QZEdit1->isVisible());
    EXPECT_FALSE(form->QZDBEdit1->isVisible());
    EXPECT_TRUE(form->QZDBEdit1->ReadOnly());
    EXPECT_TRUE(form->button_Ok->isEnabled());
    EXPECT_FALSE(form->button_save->isEnabled());
    EXPECT_EQ(form->QZEdit1->Text(), QString("李四"));
    EXPECT_EQ(form->QZEdit1->Color(), TColor(3145727));
    EXPECT_EQ(form->QZEdit1->ColorOnFocus, TColor(3145727));
    EXPECT_EQ(form->Query->Fields(0)->DisplayWidth(), 60);
    EXPECT_EQ(form->DBGrid->model()->headerData(0, Qt::Horizontal).toString(), QString("保管单位"));
    grabToPng(form.get(), "select_edit_browsing");

    press(*form, Qt::Key_F5);
    // An ASSERT in here leaves just this function, not the test: run() then returns mrCancel and
    // the checks after it still run.
    ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->Label1->text(), QString("保管单位"));
    EXPECT_TRUE(form->QZDBEdit1->isVisible());
    EXPECT_FALSE(form->QZEdit1->isVisible());
    EXPECT_FALSE(form->QZDBEdit1->ReadOnly());
    EXPECT_FALSE(form->button_Ok->isEnabled());
    EXPECT_FALSE(form->button_add->isEnabled());
    EXPECT_TRUE(form->button_save->isEnabled());
    type(*form, "张三");
    grabToPng(form.get(), "select_edit_adding");

    // F3 while adding does nothing; closing is refused.
    press(*form, Qt::Key_F3);
    EXPECT_TRUE(form->isVisible());
    // The answer is queued before close(), because the message comes up and is answered inside
    // that call.
    responder().answer("必须保存或取消新增、修改的数据", qz::mrOk);
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert);

    press(*form, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(form->Query->LastPostOk);
    EXPECT_EQ(form->Label1->text(), QString("按回车键进行查找"));
    EXPECT_TRUE(form->QZEdit1->isVisible());
    EXPECT_EQ(form->QZEdit1->Text(), QString("张三"));
    EXPECT_EQ(form->focusWidget(), form->DBGrid);
    EXPECT_TRUE(form->button_Ok->isEnabled());
    // F3 now confirms the new entry.
    press(*form, Qt::Key_F3);
  });
  EXPECT_EQ(result, qz::mrOk);
  EXPECT_EQ(form->Query->FieldByName("TEXT_FIELD1")->AsString(), QString("张三"));
  EXPECT_EQ(stored(), (QStringList{"李四", "张三"}));
  // A new entry gets the creation stamps; the edit stamps stay empty.
  EXPECT_EQ(row("张三"), (QStringList{"管理员", "2024-03-05", "", ""}));
  responder().verifyAllUsed();
}

TEST_F(SelectEditTest, AValueThatExistsOrAnEmptyOneIsRefusedAndTheRowStaysInEditing) {
  add("张三");
  add("李四");
  auto form = prepared();
  run(*form, [&] {
    press(*form, Qt::Key_F5);
    type(*form, "张三");
    responder().answer("保管单位重复", qz::mrOk);
    form->button_save->click();
    EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert);
    EXPECT_FALSE(form->Query->LastPostOk);
    // An empty value is no entry: refused by the caption before anything is written.
    form->QZDBEdit1->clear();
    // The refused row is still being inserted, so the same row can be emptied and saved again
    // without another F5.
    responder().answer("保管单位必须有一个值", qz::mrOk);
    press(*form, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert);
    // Changing an entry into another that exists is refused as well.
    press(*form, Qt::Key_F9);
    // F9 drops the pending row, so the change below starts from a stored entry.
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    // The first entry is 李四. Were it 张三, typing 张三 would leave the value as it is and test no
    // clash.
    form->Query->First();
    press(*form, Qt::Key_F6);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsEdit);
    type(*form, "张三");
    responder().answer("保管单位重复", qz::mrOk);
    press(*form, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    form->button_cancel->click();
    EXPECT_EQ(form->focusWidget(), form->DBGrid);
  });
  EXPECT_EQ(stored(), (QStringList{"李四", "张三"}));
  responder().verifyAllUsed();
}

TEST_F(SelectEditTest, ChangingAnEntryStampsTheEditAndDeletingAsksFirst) {
  // Creator and date are both given, so that the change below can be seen to leave them alone.
  add("李四", "旧人", "2020-01-02");
  add("王五");
  auto form = prepared();
  run(*form, [&] {
    form->Query->First();
    press(*form, Qt::Key_F6);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsEdit);
    type(*form, "李四光");
    press(*form, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);

    form->Query->Last();
    ASSERT_EQ(form->Query->FieldByName("TEXT_FIELD1")->AsString(), QString("王五"));
    // Queued without a text, so the wording of the question is not checked here. No must keep the
    // entry.
    responder().answer(qz::mrNo);
    press(*form, Qt::Key_F7);
    EXPECT_EQ(listed(*form), (QStringList{"李四光", "王五"}));
    responder().answer(qz::mrYes);
    // listed() has put the cursor back on 王五, so this second F7 meets the same entry.
    press(*form, Qt::Key_F7);
    EXPECT_EQ(listed(*form), QStringList{"李四光"});
    form->button_close->click();
  });
  // The key changed through its old value; the creation stamps stay.
  EXPECT_EQ(stored(), QStringList{"李四光"});
  EXPECT_EQ(row("李四光"), (QStringList{"旧人", "2020-01-02", "管理员", "2024-03-05"}));
  responder().verifyAllUsed();
}

TEST_F(SelectEditTest, SearchingByAPartOfTheTextAndAllDataBringsEverythingBack) {
  // The values come in pairs for the wildcards: 50% also finds 500, since the pattern is '%50%%',
  // and A_B also finds AxB, since _ stands for one character.
  for (const char *v : {"张三", "张三丰", "李四", "O'Brien", "50%", "500", "A_B", "AxB"}) add(v);
  auto form = prepared();
  run(*form, [&] {
    search(*form, "张三");
    EXPECT_EQ(listed(*form), (QStringList{"张三", "张三丰"}));
    EXPECT_EQ(form->focusWidget(), form->QZEdit1);
    // The search edit then shows the current entry.
    EXPECT_EQ(form->QZEdit1->Text(), QString("张三"));

    search(*form, "赵");
    EXPECT_TRUE(listed(*form).isEmpty());
    // Tells a search without a match from a query that was closed; listed() is empty for both.
    EXPECT_TRUE(form->Query->Active());
    // OK and the double click on the empty list.
    responder().answer("必须选择一个记录", qz::mrOk);
    // The one queued answer belongs to this key. None is queued for the double click, which just
    // has to leave the window open.
    press(*form, Qt::Key_F3);
    EXPECT_TRUE(form->isVisible());
    form->DBGridDblClick(form->DBGrid);
    EXPECT_TRUE(form->isVisible());

    // Quotes are found literally; nothing typed reaches the statement otherwise.
    search(*form, "O'B");
    EXPECT_EQ(listed(*form), QStringList{"O'Brien"});
    // The leading quote is doubled, so the whole text stays inside the LIKE pattern. The eight
    // entries listed further down show that nothing was deleted.
    search(*form, "'; DELETE FROM QZ_TEXT_FIELD1_TABLE; --");
    EXPECT_TRUE(listed(*form).isEmpty());
    // % and _ act as LIKE wildcards: they find more than the literal text, never less.
    search(*form, "50%");
    EXPECT_EQ(listed(*form), (QStringList{"50%", "500"}));
    search(*form, "A_B");
    EXPECT_EQ(listed(*form), (QStringList{"A_B", "AxB"}));

    form->button_All->click();
    EXPECT_EQ(listed(*form),
              (QStringList{"50%", "500", "A_B", "AxB", "O'Brien", "李四", "张三", "张三丰"}));
    // Blanks are trimmed away, which leaves the pattern '%%' and brings back the eight entries.
    search(*form, "   ");
    EXPECT_EQ(listed(*form).size(), 8);

    // A double click on a row confirms it.
    search(*form, "李");
    const QModelIndex first = form->DBGrid->model()->index(0, 0);
    // Raises the grid's signal directly instead of clicking with the mouse, so the position of the
    // row on the screen does not matter.
    emit form->DBGrid->doubleClicked(first);
  });
  EXPECT_EQ(form->Query->FieldByName("TEXT_FIELD1")->AsString(), QString("李四"));
  EXPECT_EQ(stored().size(), 8);
  responder().verifyAllUsed();
}

TEST_F(SelectEditTest, TheFilterPairRestrictsTheSearchAndFillsNewEntries) {
  add("张三");
  add("张四");
  // add() leaves EDIT_NAME empty, so the column to filter by is filled here for one of the two
  // entries.
  exec("UPDATE QZ_TEXT_FIELD1_TABLE SET EDIT_NAME = '乙' WHERE TEXT_FIELD1 = '张四'");
  auto form = prepared();
  // Set after prepared() has opened the plain list. The search for 张 would match both entries; the
  // filter leaves 张四.
  form->FilterFieldName = "EDIT_NAME";
  form->FilterValue = "乙";
  run(*form, [&] {
    search(*form, "张");
    EXPECT_EQ(listed(*form), QStringList{"张四"});
    press(*form, Qt::Key_F5);
    // The filter value is in the new row as soon as F5 has started it, before anything is typed or
    // saved.
    EXPECT_EQ(form->Query->FieldByName("EDIT_NAME")->AsString(), QString("乙"));
    // The row has to be dropped first, as the close guard refuses to close during an insert.
    press(*form, Qt::Key_F9);
    form->button_close->click();
  });
}

TEST_F(SelectEditTest, CloseAndF12EndWithCancelAndTheQueryClosesWithTheWindow) {
  add("张三");
  auto form = prepared();
  EXPECT_EQ(run(*form, [&] { press(*form, Qt::Key_F12); }), qz::mrCancel);
  // The same form is shown a second time: closing ends the modal run but does not destroy the
  // form.
  EXPECT_EQ(run(*form, [&] { form->close(); }), qz::mrCancel);
  // F6 on an empty list does nothing.
  auto empty = prepared("QZ_TEXT_FIELD2_TABLE", "TEXT_FIELD2", "二");
  run(*empty, [&] {
    press(*empty, Qt::Key_F6);
    EXPECT_EQ(empty->Query->State(), TDataSetState::dsBrowse);
    // No answer is queued, as an empty list has nothing to ask about before deleting.
    press(*empty, Qt::Key_F7);
    empty->button_close->click();
  });
  // A QPointer turns null when its object is destroyed. The query is still open after two closings
  // and goes only when the form itself is deleted.
  QPointer<TQZQuery> query = form->Query;
  EXPECT_TRUE(query->Active());
  form.reset();
  EXPECT_TRUE(query.isNull());
  responder().verifyAllUsed();
}

}  // namespace

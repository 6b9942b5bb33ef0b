// The loan editor on the list's query: automatic loan numbers by year on the real database,
// typed numbers, the save checks in their order and the duplicate number, the borrower from the
// borrower list, the date boxes with their buttons and Enter, the return that ends the
// colouring, the browsing opening of a double click, the close guard, and the window as it
// stands.
#include "platform/ui/Controls.h"
#include "platform/ui/Tag.h"
#include "tests/records/LendingTest.h"

namespace {

using qz::test::LendingTest;

class LendingEditor : public LendingTest {
 protected:
  static void setField(TEditArchivesLendForm &e, const char *field, const QString &value) {
    e.EditDataSet->FieldByName(field)->SetAsString(value);
  }
  static QString field(TEditArchivesLendForm &e, const char *name) {
    return e.EditDataSet->FieldByName(name)->AsString();
  }
  static bool inserting(TEditArchivesLendForm &e) {
    return e.EditDataSet->State() == TDataSetState::dsInsert;
  }
  static bool editing(TEditArchivesLendForm &e) {
    return e.EditDataSet->State() == TDataSetState::dsEdit;
  }
  // The mark the list gives its current loan.
  TSelectArchivesLendForm::LoanMark currentMark() {
    return TSelectArchivesLendForm::MarkOf(
        list->Query->FieldByName("RETURN_DATE")->AsString(),
        list->Query->FieldByName("RETURN_LIMIT_DATE")->AsString(), QDate(2024, 6, 15));
  }
};

TEST_F(LendingEditor, AutomaticLoanNumbersCountWithinTheYearOnTheDatabase) {
  setAutoLendId(true);
  // A typed number of another kind and a number of last year count for nothing this year.
  addLoan("L0", "A1", "吴六", "2024-06-01");
  addLoan("202300000007", "A1", "吴六", "2023-06-01", QVariant(), "2023-07-01");
  openListOn("A2");
  ASSERT_TRUE(list->AutoLendId);
  ASSERT_EQ(list->InsertData.size(), 4);
  onEditor([&](TEditArchivesLendForm &e) {
    EXPECT_TRUE(inserting(e));
    EXPECT_EQ(e.QZDBEdit1->text(), QString("202400000001"));
    EXPECT_EQ(field(e, "ARCHIVE_RECORD_ID"), QString("A2"));
    EXPECT_EQ(e.QZDBComboEdit2->text(), QString("2024-06-15"));
    // Blue, read-only and skipped; the borrower is the box to fill.
    EXPECT_EQ(qz::fontColor(e.QZDBEdit1), 16711680);
    EXPECT_EQ(qz::fontColor(e.Label1), 16711680);
    EXPECT_EQ(qz::tag(e.QZDBEdit1), 2);
    EXPECT_TRUE(e.QZDBEdit1->ReadOnly());
    EXPECT_FALSE(e.QZChild->MoveOrder.contains(e.QZDBEdit1));
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit1);
    e.QZDBComboEdit2->setFocus();
    press(&e, Qt::Key_Up);
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit3);
    setField(e, "LEND_NAME", "李四");
    e.button_save->click();
    EXPECT_FALSE(inserting(e));
    // The next one counts on; edit puts the focus in the borrower box.
    press(&e, Qt::Key_F5);
    EXPECT_EQ(e.QZDBEdit1->text(), QString("202400000002"));
    setField(e, "LEND_NAME", "王五");
    press(&e, Qt::Key_F8);
    EXPECT_FALSE(inserting(e));
    e.QZDBEdit2->setFocus();
    press(&e, Qt::Key_F6);
    EXPECT_TRUE(editing(e));
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit1);
    EXPECT_TRUE(e.QZDBEdit1->ReadOnly());
    press(&e, Qt::Key_F9);
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(loans(), QStringList({"202400000001", "202400000002"}));
  EXPECT_EQ(stored("202400000001", "ARCHIVE_RECORD_ID"), QString("A2"));
  EXPECT_EQ(stored("202400000001", "LEND_NAME"), QString("李四"));
  EXPECT_EQ(stored("202400000001", "LEND_DATE"), QString("2024-06-15"));
  EXPECT_EQ(stored("202400000001", "CREATE_NAME"), QString("张三"));
  EXPECT_EQ(stored("202400000001", "CREATE_DATE"), QString("2024-06-15"));
  EXPECT_TRUE(stored("202400000001", "EDIT_NAME").isEmpty());

  // An automatic number that another window took meanwhile is drawn anew.
  onEditor([&](TEditArchivesLendForm &e) {
    EXPECT_EQ(e.QZDBEdit1->text(), QString("202400000003"));
    addLoan("202400000003", "A5", "郑七", "2024-06-15");
    setField(e, "LEND_NAME", "李四");
    e.button_save->click();
    EXPECT_FALSE(inserting(e));
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(stored("202400000004", "ARCHIVE_RECORD_ID"), QString("A2"));
  EXPECT_EQ(stored("202400000003", "ARCHIVE_RECORD_ID"), QString("A5"));

  // A new year starts at 1 again.
  closeList();
  setToday(QDate(2025, 1, 2));
  openList();
  onEditor([&](TEditArchivesLendForm &e) {
    EXPECT_EQ(e.QZDBEdit1->text(), QString("202500000001"));
    EXPECT_EQ(e.QZDBComboEdit2->text(), QString("2025-01-02"));
    setField(e, "LEND_NAME", "李四");
    e.button_save->click();
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(stored("202500000001", "LEND_DATE"), QString("2025-01-02"));
}

TEST_F(LendingEditor, WithoutAutomaticNumbersTheUserTypesTheNumber) {
  openListOn("A2");
  ASSERT_FALSE(list->AutoLendId);
  ASSERT_EQ(list->InsertData.size(), 3);
  onEditor([&](TEditArchivesLendForm &e) {
    EXPECT_TRUE(e.QZDBEdit1->text().isEmpty());
    EXPECT_FALSE(e.QZDBEdit1->ReadOnly());
    EXPECT_EQ(qz::tag(e.QZDBEdit1), 0);
    EXPECT_NE(qz::fontColor(e.QZDBEdit1), 16711680);
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit1);
    QTest::keyClicks(e.QZDBEdit1, "J-001");
    // Enter steps through the boxes in their order, though none is a tab stop.
    EXPECT_EQ(e.QZDBEdit1->focusPolicy(), Qt::ClickFocus);
    press(&e, Qt::Key_Return);
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit2);
    e.QZDBEdit2->setFocus();
    press(&e, Qt::Key_Up);
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit4);
    press(&e, Qt::Key_Up);
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit1);
    QTest::keyClicks(e.QZDBComboEdit1, "Zhao");
    press(&e, Qt::Key_Return);
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit4);
    press(&e, Qt::Key_F8);
    EXPECT_FALSE(inserting(e));
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(stored("J-001", "LEND_NAME"), QString("Zhao"));
  EXPECT_EQ(stored("J-001", "ARCHIVE_RECORD_ID"), QString("A2"));
}

TEST_F(LendingEditor, TheSaveChecksComeInTheirOrderThenTheDuplicateNumber) {
  addLoan("L0", "A1", "吴六", "2024-06-01");
  openListOn("A2");
  onEditor([&](TEditArchivesLendForm &e) {
    // Number and borrower both empty: only the number is named.
    responder().answer("必须输入借阅编号", qz::mrOk);
    e.button_save->click();
    responder().verifyAllUsed();
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit1);
    EXPECT_TRUE(inserting(e));
    setField(e, "LEND_ID", "J2");
    e.EditDataSet->FieldByName("LEND_DATE")->Clear();
    responder().answer("必须选择借阅日期", qz::mrOk);
    e.button_save->click();
    responder().verifyAllUsed();
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit2);
    setField(e, "LEND_DATE", "2024-06-14");
    setField(e, "LEND_NAME", "   ");
    responder().answer("必须输入借阅人员", qz::mrOk);
    e.button_save->click();
    responder().verifyAllUsed();
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit1);
    EXPECT_TRUE(inserting(e));
    // A number that a loan of another archive holds.
    setField(e, "LEND_NAME", "李四");
    setField(e, "LEND_ID", "L0");
    responder().answer("借阅编号重复", qz::mrOk);
    e.button_save->click();
    responder().verifyAllUsed();
    EXPECT_TRUE(inserting(e));
    setField(e, "LEND_ID", "J2");
    e.button_save->click();
    EXPECT_FALSE(inserting(e));
  });
  list->button_add->click();
  responder().verifyAllUsed();
  EXPECT_EQ(stored("J2", "LEND_DATE"), QString("2024-06-14"));
  EXPECT_EQ(stored("L0", "ARCHIVE_RECORD_ID"), QString("A1"));
  EXPECT_EQ(count("QZ_ARCHIVE_LEND_TABLE"), 2);
}

TEST_F(LendingEditor, TheBorrowerAndTheDatesMoveTheFocusOnTheirWay) {
  addLoan("L1", "A2", "赵一", "2024-05-01", "2024-05-20", "2024-06-01");
  addLoan("L3", "A2", "孙三", "2024-06-01", "2024-06-15");
  addBorrower("王八");
  openListOn("A2");
  list->Query->SetRecNo(2);
  EXPECT_EQ(currentMark(), TSelectArchivesLendForm::LoanMark::Overdue);
  onEditor([&](TEditArchivesLendForm &e) {
    EXPECT_TRUE(editing(e));
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit1);
    EXPECT_EQ(field(e, "EDIT_NAME"), QString("张三"));
    // A borrower added in the borrower list on the way, then picked: the focus goes to the
    // return date, not to the due date.
    onBorrowers([](TSelectEditForm &picker) {
      EXPECT_EQ(picker.windowTitle(), QString("借阅人员数据选择编辑窗口"));
      picker.button_add->click();
      QTest::keyClicks(picker.QZDBEdit1, "Qian");
      picker.button_save->click();
      EXPECT_EQ(picker.Query->FieldByName("LEND_NAME")->AsString(), QString("Qian"));
      picker.button_Ok->click();
    });
    QTest::mouseClick(e.QZDBComboEdit1->Button(), Qt::LeftButton);
    responder().verifyAllUsed();
    EXPECT_EQ(field(e, "LEND_NAME"), QString("Qian"));
    EXPECT_EQ(e.QZDBComboEdit1->text(), QString("Qian"));
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit3);
    // The list closed without a choice changes nothing.
    onBorrowers([](TSelectEditForm &) {});
    e.QZDBComboEdit1->setFocus();
    QTest::mouseClick(e.QZDBComboEdit1->Button(), Qt::LeftButton);
    responder().verifyAllUsed();
    EXPECT_EQ(field(e, "LEND_NAME"), QString("Qian"));
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit1);

    // A date dialog cancelled from the due date's button still moves on.
    QString shownAt;
    onDateDialog(QDate(), &shownAt);
    QTest::mouseClick(e.QZDBComboEdit4->Button(), Qt::LeftButton);
    responder().verifyAllUsed();
    EXPECT_EQ(shownAt, QString("2024-06-15"));
    EXPECT_EQ(field(e, "RETURN_LIMIT_DATE"), QString("2024-06-15"));
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit2);
    // From Enter it keeps the focus; a chosen day is written and Enter goes on.
    e.QZDBComboEdit4->setFocus();
    onDateDialog(QDate());
    press(&e, Qt::Key_Return);
    responder().verifyAllUsed();
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit4);
    onDateDialog(QDate(2024, 7, 1));
    press(&e, Qt::Key_Return);
    responder().verifyAllUsed();
    EXPECT_EQ(field(e, "RETURN_LIMIT_DATE"), QString("2024-07-01"));
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit2);
    // The lent date's button goes on to the borrower; an empty box opens on today.
    onDateDialog(QDate(2024, 6, 10));
    QTest::mouseClick(e.QZDBComboEdit2->Button(), Qt::LeftButton);
    EXPECT_EQ(field(e, "LEND_DATE"), QString("2024-06-10"));
    EXPECT_EQ(e.focusWidget(), e.QZDBComboEdit1);
    onDateDialog(QDate(2024, 6, 15), &shownAt);
    QTest::mouseClick(e.QZDBComboEdit3->Button(), Qt::LeftButton);
    responder().verifyAllUsed();
    EXPECT_EQ(shownAt, QString("2024-06-15"));
    EXPECT_EQ(field(e, "RETURN_DATE"), QString("2024-06-15"));
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit2);
    press(&e, Qt::Key_F8);
    EXPECT_FALSE(editing(e));

    // While browsing the pickers do nothing and Enter simply goes on.
    EXPECT_FALSE(e.PickLendName());
    e.QZDBComboEdit4->setFocus();
    press(&e, Qt::Key_Return);
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit2);
    e.QZDBComboEdit2ButtonClick(e.QZDBComboEdit2);
    EXPECT_EQ(e.focusWidget(), e.QZDBEdit2);
  });
  list->button_edit->click();
  responder().verifyAllUsed();
  EXPECT_EQ(stored("L3", "LEND_NAME"), QString("Qian"));
  EXPECT_EQ(stored("L3", "RETURN_DATE"), QString("2024-06-15"));
  EXPECT_EQ(stored("L3", "EDIT_DATE"), QString("2024-06-15"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_LEND_NAME_TABLE").toInt(), 2);
  // Returned: the list stops colouring it.
  EXPECT_EQ(list->Query->FieldByName("LEND_ID")->AsString(), QString("L3"));
  EXPECT_EQ(currentMark(), TSelectArchivesLendForm::LoanMark::None);
  TCanvas canvas(nullptr);
  canvas.BrushColor = Qt::white;
  list->DBGridApplyCellAttr(list->DBGrid, list->Query->FieldByName("NOTE"), canvas, 0);
  EXPECT_EQ(canvas.BrushColor, QColor(Qt::white));
}

TEST_F(LendingEditor, ADoubleClickBrowsesTheLoanUnderItsOwnArchive) {
  addLoan("L1", "A2", "赵一", "2024-05-01", "2024-05-20", "2024-06-01");
  addLoan("L3", "A2", "孙三", "2024-06-01", "2024-06-15");
  openListOn("A2");
  onEditor([&](TEditArchivesLendForm &e) {
    EXPECT_FALSE(e.StartAdding || e.StartEditing);
    EXPECT_EQ(e.ArchiveRecordId, QString("A2"));
    EXPECT_EQ(e.EditDataSet->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(e.QZDBEdit1->text(), QString("L1"));
    EXPECT_TRUE(e.QZDBEdit1->ReadOnly());
    EXPECT_FALSE(e.QZDBComboEdit3->ButtonEnabled());
    // The editor steps through the list's loans.
    e.button1_next->click();
    EXPECT_EQ(e.QZDBEdit1->text(), QString("L3"));
    responder().answer("已到最后一个纪录", qz::mrOk);
    e.button1_next->click();
    responder().verifyAllUsed();
    // Closing while adding is refused with the editor's own words.
    press(&e, Qt::Key_F5);
    EXPECT_TRUE(e.QZDBComboEdit3->ButtonEnabled());
    EXPECT_FALSE(e.button_close->isEnabled());
    responder().answer("必须先按“保存”或“取消”按钮后才能关闭窗口", qz::mrOk);
    e.close();
    responder().verifyAllUsed();
    EXPECT_TRUE(e.isVisible());
    press(&e, Qt::Key_F9);
    press(&e, Qt::Key_F12);
    EXPECT_FALSE(e.isVisible());
  });
  const QRect cell = list->DBGrid->visualRect(list->DBGrid->model()->index(0, 0));
  QTest::mouseDClick(list->DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
  responder().verifyAllUsed();
  EXPECT_EQ(loans(), QStringList({"L1", "L3"}));
}

TEST_F(LendingEditor, TheWindowAsItStands) {
  addLoan("L3", "A2", "孙三", "2024-06-01", "2024-06-15");
  openListOn("A2");
  onEditor([&](TEditArchivesLendForm &e) {
    EXPECT_EQ(e.windowTitle(), QString("档案借阅录入编辑窗口"));
    EXPECT_EQ(e.size(), QSize(807, 153));
    EXPECT_EQ(e.y(), 50);
    EXPECT_EQ(e.QZChild->RestoreTop, 160);
    // The editor's lefts and widths; the two rows spread over the panel, every box as high as
    // the font needs.
    const int h = e.QZDBComboEdit1->height();
    EXPECT_GE(h, 20);
    const struct {
      QLabel *label;
      QWidget *box;
      const char *caption;
      QRect geometry;
    } boxes[] = {{e.Label1, e.QZDBEdit1, "借阅编号", {61, 14, 135, h}},
                 {e.Label2, e.QZDBComboEdit2, "借阅日期", {262, 14, 135, h}},
                 {e.Label3, e.QZDBComboEdit1, "借阅人员", {463, 14, 135, h}},
                 {e.Label4, e.QZDBComboEdit4, "归还期限", {664, 14, 135, h}},
                 {e.Label5, e.QZDBEdit2, "备注", {61, 46, 537, h}},
                 {e.Label6, e.QZDBComboEdit3, "归还日期", {664, 46, 135, h}}};
    for (const auto &b : boxes) {
      EXPECT_EQ(b.label->text(), QString(b.caption));
      EXPECT_EQ(b.box->geometry(), b.geometry) << b.caption;
      EXPECT_EQ(b.label->geometry().right(), b.geometry.left() - 5) << b.caption;
      EXPECT_TRUE(b.label->alignment() & Qt::AlignRight);
      EXPECT_EQ(b.box->focusPolicy(), Qt::ClickFocus) << b.caption;
    }
    EXPECT_LE(14 + h, 46);
    EXPECT_LE(46 + h, e.Panel1->height());
    EXPECT_EQ(e.QZChild->MoveOrder,
              (QList<QPointer<QWidget>>{e.QZDBEdit1, e.QZDBComboEdit2, e.QZDBComboEdit1,
                                        e.QZDBComboEdit4, e.QZDBEdit2, e.QZDBComboEdit3}));
    EXPECT_EQ(e.QZDBComboEdit2->EditType, etDate);
    EXPECT_EQ(e.QZDBComboEdit1->EditType, etString);
    const struct {
      QAbstractButton *button;
      const char *caption;
      int left, top;
    } buttons[] = {{e.Button_add, "增加[F5]", 214, 9},    {e.button_edit, "编辑[F6]", 289, 9},
                   {e.button_delete, "删除[F7]", 365, 9}, {e.button_save, "保存[F8]", 441, 9},
                   {e.button_cancel, "取消[F9]", 517, 9}, {e.button1_first, "首条", 213, 36},
                   {e.button1_prior, "前条", 289, 36},    {e.button1_next, "下条", 365, 36},
                   {e.button1_last, "末条", 441, 36},     {e.button_close, "关闭[F12]", 517, 36}};
    for (const auto &b : buttons) {
      EXPECT_EQ(b.button->text(), QString(b.caption));
      EXPECT_EQ(b.button->pos(), QPoint(b.left, b.top)) << b.caption;
      EXPECT_TRUE(b.button->isVisible()) << b.caption;
    }
    EXPECT_FALSE(e.Button_Print->isVisible());
    EXPECT_FALSE(e.button_Ok->isVisible());
    qz::test::grabToPng(&e, "lending_editor");
    press(&e, Qt::Key_F9);
  });
  list->button_edit->click();
  responder().verifyAllUsed();
}

}  // namespace

// The loan list of an archive: its loans in LEND_ID order for the browser's current archive,
// the row colours against today, the navigation over the browser's archives, the refusals and
// the close guard, the print hand-over, the user's column layout, the rights, and the window
// as it stands.
#include <QHeaderView>

#include "shell/MainFormUnit.h"
#include "shell/QZ3DLABELUnit.h"
#include "tests/records/LendingTest.h"

namespace {

using qz::test::LendingTest;
using Mark = TSelectArchivesLendForm::LoanMark;

class LendingList : public LendingTest {
 protected:
  // The loans of 发文登记 (A2) against today, 2024-06-15.
  void addMarkedLoans() {
    addLoan("L1", "A2", "赵一", "2024-05-01", "2024-05-20", "2024-06-01");  // returned late
    addLoan("L2", "A2", "钱二", "2024-01-10");                              // no due date
    addLoan("L3", "A2", "孙三", "2024-06-01", "2024-06-15");                // due today
    addLoan("L4", "A2", "李四", "2024-06-01", "2024-06-14");                // due yesterday
    addLoan("L5", "A2", "周五", "2024-06-01", "2024-06-16");                // due tomorrow
    addLoan("L0", "A1", "吴六", "2024-06-01");                              // another archive
  }
  // The background of a row's loan-number cell, right of its short text.
  QColor background(int row) {
    const QImage image = list->DBGrid->grab().toImage();
    const QRect cell = list->DBGrid->visualRect(list->DBGrid->model()->index(row, 0))
                           .translated(list->DBGrid->viewport()->pos());
    return image.pixelColor(cell.right() - 4, cell.center().y());
  }
};

TEST_F(LendingList, TheMarkOfALoanAgainstToday) {
  const QDate today(2024, 6, 15);
  const struct {
    const char *returned, *due;
    Mark mark;
  } table[] = {
      {"2024-06-01", "2024-05-20", Mark::None},  // returned, also when past due
      {"2024-06-20", "", Mark::None},            // returned without a due date
      {"", "", Mark::NoDueDate},                 // out without a due date, whatever its age
      {"", "2024-06-15", Mark::Overdue},         // due today
      {"", "2024-06-14", Mark::Overdue},         // due yesterday
      {"", "2024-06-16", Mark::None},            // due tomorrow
  };
  for (const auto &r : table)
    EXPECT_EQ(TSelectArchivesLendForm::MarkOf(r.returned, r.due, today), r.mark)
        << r.returned << " " << r.due;

  // A selected cell changes its text colour only; an unmarked cell keeps the grid's colours.
  const QColor highlight(0, 0, 128), highlightText(Qt::white), base(Qt::white),
      gridText(60, 60, 60);
  const struct {
    Mark mark;
    bool selected;
    QColor brush, font;
  } colours[] = {
      {Mark::None, false, base, gridText},
      {Mark::None, true, highlight, highlightText},
      {Mark::NoDueDate, false, QColor(255, 210, 255), Qt::black},
      {Mark::NoDueDate, true, highlight, QColor(255, 172, 255)},
      {Mark::Overdue, false, QColor(255, 202, 202), Qt::black},
      {Mark::Overdue, true, highlight, QColor(255, 202, 202)},
  };
  for (const auto &c : colours) {
    QColor brush = c.selected ? highlight : base;
    QColor font = c.selected ? highlightText : gridText;
    TSelectArchivesLendForm::ApplyMark(c.mark, c.selected, brush, font);
    EXPECT_EQ(brush, c.brush) << int(c.mark) << c.selected;
    EXPECT_EQ(font, c.font) << int(c.mark) << c.selected;
  }
}

TEST_F(LendingList, ListsTheArchivesLoansInLoanNumberOrderAndColoursThem) {
  addMarkedLoans();
  openListOn("A2");
  EXPECT_EQ(list->Label1->Caption(), QString("档案编号: 2024-001  档案名称: 发文登记"));
  EXPECT_EQ(list->Query->SQLText(),
            QString("SELECT * FROM QZ_ARCHIVE_LEND_TABLE WHERE ARCHIVE_RECORD_ID = 'A2' ORDER BY "
                    "LEND_ID"));
  EXPECT_EQ(loans(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
  // The first row is the current one and shows the selection.
  EXPECT_EQ(background(1), QColor(255, 210, 255));
  EXPECT_EQ(background(2), QColor(255, 202, 202));
  EXPECT_EQ(background(3), QColor(255, 202, 202));
  const QColor plain = background(4);
  EXPECT_NE(plain, QColor(255, 202, 202));
  EXPECT_NE(plain, QColor(255, 210, 255));
  qz::test::grabToPng(list, "lending_list");

  // A selected cell keeps the highlight and changes its text colour only; the handler reads
  // the row being drawn.
  list->Query->SetRecNo(2);
  TCanvas canvas(nullptr);
  canvas.BrushColor = QColor(0, 0, 128);
  canvas.FontColor = Qt::white;
  list->DBGridApplyCellAttr(list->DBGrid, list->Query->FieldByName("LEND_NAME"), canvas,
                            gdSelected);
  EXPECT_EQ(canvas.BrushColor, QColor(0, 0, 128));
  EXPECT_EQ(canvas.FontColor, QColor(255, 172, 255));
  list->Query->SetRecNo(1);
  canvas.FontColor = Qt::white;
  list->DBGridApplyCellAttr(list->DBGrid, list->Query->FieldByName("LEND_NAME"), canvas,
                            gdSelected);
  EXPECT_EQ(canvas.FontColor, QColor(Qt::white));  // returned
  // Today moves on: the loan due tomorrow is coloured the day after.
  setToday(QDate(2024, 6, 16));
  list->DBGrid->viewport()->update();
  EXPECT_EQ(background(4), QColor(255, 202, 202));
}

TEST_F(LendingList, NavigationFollowsTheBrowsersArchivesAndStopsAtTheEnds) {
  addMarkedLoans();
  addLoan("L9", "A5", "郑七", "2024-02-01");
  // The last archive in number order is 收文登记 (A1).
  openListOn("A1");
  EXPECT_EQ(loans(), QStringList({"L0"}));
  responder().answer("已到最后一个纪录", qz::mrOk);
  list->button1_next->click();
  responder().verifyAllUsed();
  EXPECT_EQ(form->Query->FieldByName("ARCHIVE_RECORD_ID")->AsString(), QString("A1"));
  EXPECT_EQ(loans(), QStringList({"L0"}));

  list->button1_first->click();
  EXPECT_EQ(list->Label1->Caption(), QString("档案编号: 2023-001  档案名称: 总账"));
  EXPECT_EQ(loans(), QStringList({"L9"}));
  responder().answer("已到第一个纪录", qz::mrOk);
  list->button1_prior->click();
  responder().verifyAllUsed();
  EXPECT_EQ(loans(), QStringList({"L9"}));
  // 2023-002 凭证 has none; edit refuses, add still works.
  list->button1_next->click();
  EXPECT_TRUE(loans().isEmpty());
  responder().answer("没有档案资料", qz::mrOk);
  list->button_edit->click();
  responder().verifyAllUsed();
  list->button1_last->click();
  EXPECT_EQ(loans(), QStringList({"L0"}));
  // An empty browser list leaves the buttons without effect.
  form->Query->CloseQuery();
  list->button1_first->click();
  list->button1_next->click();
  EXPECT_EQ(loans(), QStringList({"L0"}));
}

TEST_F(LendingList, ClosingWhileALoanIsAddedOrEditedIsRefused) {
  addMarkedLoans();
  openListOn("A2");
  // Delete on an empty list does nothing; on a loan it asks first.
  responder().answer("请确认是否删除 ?", qz::mrNo);
  list->button_delete->click();
  responder().verifyAllUsed();
  EXPECT_EQ(count("QZ_ARCHIVE_LEND_TABLE"), 6);

  list->Query->EditRecord();
  // Its close button waits for the save or the cancel; the close box is refused.
  EXPECT_FALSE(list->button_close->isEnabled());
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  list->close();
  responder().verifyAllUsed();
  EXPECT_TRUE(list->isVisible());
  // The navigation waits for the save or the cancel.
  EXPECT_FALSE(list->button1_next->isEnabled());
  list->Query->CancelRecord();
  EXPECT_TRUE(list->button1_next->isEnabled());
  press(list, Qt::Key_F12);
  EXPECT_FALSE(list->isVisible());
}

TEST_F(LendingList, ThePrintOffersTheLoanFieldsOnlyAfterAnItemPrint) {
  addMarkedLoans();
  openListOn("A2");
  TPrintFieldsArray &shared = form->DetailPrintFields;
  ASSERT_EQ(shared.size(), 110);
  const TPrintFieldsArray masterPart = shared.mid(0, 48);
  // What an item print leaves behind: item columns from entry 48 far past the loan's six.
  for (int i = 48; i < 48 + 40; ++i) {
    shared[i].FieldName = QString("DETAIL_TEXT_FIELD%1").arg(i - 47);
    shared[i].Caption = QString("明细%1").arg(i - 47);
    shared[i].DataSetKey = "D";
  }
  responder().answer(FunctionNotAvailableMessage("打印[F11]"), qz::mrOk);
  press(list, Qt::Key_F11);
  responder().verifyAllUsed();
  EXPECT_FALSE(list->Query->ControlsDisabled());

  ASSERT_EQ(shared.size(), 110);
  const QStringList fields{"LEND_ID",           "LEND_DATE",   "LEND_NAME",
                           "RETURN_LIMIT_DATE", "RETURN_DATE", "NOTE"};
  const QStringList captions{"借阅编号", "借阅日期", "借阅人员",
                             "归还期限", "归还日期", "借阅备注"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shared[48 + i].FieldName, fields[i]);
    EXPECT_EQ(shared[48 + i].Caption, captions[i]);
    EXPECT_EQ(shared[48 + i].DataSetKey, QString("D"));
    EXPECT_TRUE(shared[48 + i].AsMasterField && shared[48 + i].AsDetailField);
  }
  for (int i = 54; i < 110; ++i) {
    EXPECT_TRUE(shared[i].FieldName.isEmpty()) << i;
    EXPECT_TRUE(shared[i].Caption.isEmpty()) << i;
  }
  for (int i = 0; i < 48; ++i) EXPECT_EQ(shared[i].FieldName, masterPart[i].FieldName) << i;

  const qz::printdoor::PrintDoorFields door = list->PrintRequest();
  EXPECT_EQ(door.PrintIndex, QString("SelectArchivesLend"));
  EXPECT_EQ(door.TemplateMode, 2);
  EXPECT_EQ(door.ChooserCaptionSingle, QString("设置档案借阅报表(主从报表模版)"));
  EXPECT_TRUE(door.ChooserCaptionMasterDetail.isEmpty());
  EXPECT_EQ(door.MasterDataSetSpec, QString("M,ArchiveForm.Query"));
  EXPECT_EQ(door.DetailDataSetSpec, QString("D,SelectArchivesLendForm.Query"));
  EXPECT_EQ(door.DetailPrintFields.size(), 110);
  EXPECT_EQ(door.DetailPrintFields[53].FieldName, QString("NOTE"));
  EXPECT_TRUE(door.MasterPrintFields.isEmpty());
  EXPECT_EQ(door.TemplateFolder, DatabaseDir);
  EXPECT_TRUE(door.TemplateDataTable.isEmpty());
  EXPECT_TRUE(door.ExcelRowNumbers);
  EXPECT_TRUE(door.ExcelEnabled);
  EXPECT_EQ(door.ExcelDataSet, list->Query);
  EXPECT_EQ(door.ExcelReportName, QString("档案借阅单"));
  ASSERT_EQ(door.ExcelHeaderItems.size(), 2);
  EXPECT_EQ(door.ExcelHeaderItems[0].Name, QString("2024-001"));
  EXPECT_EQ(door.ExcelHeaderItems[0].Caption, QString("档案编号"));
  EXPECT_EQ(door.ExcelHeaderItems[1].Name, QString("发文登记"));
  EXPECT_EQ(door.ExcelHeaderItems[1].Caption, QString("档案名称"));
  ASSERT_EQ(door.ExcelFields.size(), 11);
  EXPECT_EQ(door.ExcelFields[5].Name, QString("NOTE"));
  EXPECT_EQ(door.ExcelFields[5].Caption, QString("借阅备注"));
  EXPECT_EQ(door.ExcelFields[9].Name, QString("EDIT_DATE"));
  EXPECT_TRUE(door.ExcelFields[10].Name.isEmpty());
  // The template engine finds the loans by these names.
  EXPECT_EQ(list->objectName(), QString("SelectArchivesLendForm"));
  EXPECT_EQ(list->Query->objectName(), QString("Query"));

  // Without the print right the key does nothing.
  closeList();
  grantLend(true, false);
  openList();
  EXPECT_FALSE(list->Button_Print->isEnabled());
  press(list, Qt::Key_F11);
  responder().verifyAllUsed();
}

TEST_F(LendingList, TheRightButtonOffersTheDefaultLayoutBack) {
  addMarkedLoans();
  auto nameWidth = [this] {
    TGridColumn *c = list->DBGrid->ColumnOfField(list->Query->FieldByName("LEND_NAME"));
    for (int i = 0; i < list->DBGrid->ColumnCount(); ++i)
      if (list->DBGrid->Columns(i) == c) return list->DBGrid->horizontalHeader()->sectionSize(i);
    return -1;
  };
  openListOn("A2");
  const int defaultWidth = nameWidth();
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(list->DBGrid, &in);
  TGridColumn *c = list->DBGrid->ColumnOfField(list->Query->FieldByName("LEND_NAME"));
  for (int i = 0; i < list->DBGrid->ColumnCount(); ++i)
    if (list->DBGrid->Columns(i) == c) list->DBGrid->horizontalHeader()->resizeSection(i, 170);
  closeList();
  EXPECT_GT(
      count("SYS_ARCHIVE_LEND_TABLE", "USE_ID = '0001' AND FORM_NAME = 'SelectArchivesLendForm'"),
      0);

  openList();
  EXPECT_NEAR(nameWidth(), 170, 2);
  // No keeps the user's layout.
  responder().answer("是否恢复默认显示设置 ?", qz::mrNo);
  QTest::mousePress(list->DBGrid->viewport(), Qt::RightButton);
  responder().verifyAllUsed();
  closeList();
  openList();
  EXPECT_NEAR(nameWidth(), 170, 2);
  // Yes: the next opening shows the default.
  responder().answer("是否恢复默认显示设置 ?", qz::mrYes);
  responder().answer("请关闭窗口后再重新打开", qz::mrOk);
  QTest::mousePress(list->DBGrid->viewport(), Qt::RightButton);
  responder().verifyAllUsed();
  closeList();
  EXPECT_EQ(count("SYS_ARCHIVE_LEND_TABLE", "USE_ID = '0001'"), 0);
  openList();
  EXPECT_EQ(nameWidth(), defaultWidth);
}

TEST_F(LendingList, TheWindowAsItStands) {
  addMarkedLoans();
  openListOn("A2");
  EXPECT_EQ(list->windowTitle(), QString("档案借阅录入编辑窗口"));
  EXPECT_EQ(list->size(), QSize(830, 500));
  EXPECT_EQ(list->minimumSize(), list->maximumSize());
  EXPECT_EQ(list->Panel3->height(), 30);
  EXPECT_EQ(list->Label1->width(), list->Panel3->width());
  EXPECT_FALSE(list->button_find->isVisible());
  EXPECT_FALSE(list->button_Ok->isVisible());
  EXPECT_FALSE(list->button_find->isEnabled());
  const struct {
    QWidget *button;
    const char *caption;
    int left, top;
  } buttons[] = {
      {list->button_add, "新增[F5]", 145, 4},    {list->button_edit, "编辑[F6]", 221, 4},
      {list->button_delete, "删除[F7]", 297, 4}, {list->button_save, "保存[F8]", 373, 4},
      {list->button_cancel, "取消[F9]", 449, 4}, {list->Button_Print, "打印[F11]", 525, 4},
      {list->button_close, "关闭[F12]", 601, 4}, {list->button1_first, "首条", 259, 31},
      {list->button1_prior, "前条", 335, 31},    {list->button1_next, "下条", 411, 31},
      {list->button1_last, "末条", 487, 31}};
  for (const auto &b : buttons) {
    EXPECT_EQ(static_cast<QAbstractButton *>(b.button)->text(), QString(b.caption));
    EXPECT_EQ(b.button->pos(), QPoint(b.left, b.top)) << b.caption;
    EXPECT_TRUE(b.button->isVisible()) << b.caption;
  }
  EXPECT_EQ(list->button1_first->size(), QSize(76, 27));
  // The columns: the loan's own, then the stamps; the archive's id hidden.
  EXPECT_EQ(list->FieldsData.size(), 11);
  QStringList titles;
  for (int i = 0; i < list->DBGrid->ColumnCount(); ++i)
    if (list->DBGrid->Columns(i)->Visible()) titles << list->DBGrid->Columns(i)->Title();
  EXPECT_EQ(titles, QStringList({"借阅编号", "借阅人员", "借阅日期", "归还期限", "归还日期", "备注",
                                 "修改人员", "修改日期", "建档人员", "建档日期"}));
  EXPECT_EQ(list->DBGrid->FormName, QString("SelectArchivesLendForm"));
  EXPECT_EQ(list->DBGrid->LayoutTable, QString("SYS_ARCHIVE_LEND_TABLE"));
  EXPECT_EQ(list->DBGrid->UserId, QString("0001"));
  EXPECT_TRUE(list->DBGrid->SaveOrder);
  EXPECT_EQ(list->DBGrid->FooterColor, 9699327);
  EXPECT_EQ(list->DBGrid->horizontalHeader()->palette().color(QPalette::Button),
            QColor(0x46, 0xC2, 0xFF));
  // Rights, checks, automatic values and stamps.
  EXPECT_EQ(list->ProgramName, QString("档案借阅管理"));
  ASSERT_EQ(list->CheckData.size(), 1);
  EXPECT_EQ(list->CheckData[0].Message, QString("借阅编号重复"));
  EXPECT_EQ(list->CheckData[0].SqlText,
            QString("SELECT LEND_ID FROM QZ_ARCHIVE_LEND_TABLE WHERE "));
  EXPECT_TRUE(list->CheckData[0].Condition.isEmpty());
  EXPECT_EQ(list->Query->CheckData(), &list->CheckData);
  EXPECT_FALSE(list->AutoLendId);
  ASSERT_EQ(list->InsertData.size(), 3);
  EXPECT_EQ(list->InsertData[2].FieldName, QString("LEND_DATE"));
  EXPECT_EQ(list->InsertData[2].Value, QString("2024-06-15"));
  EXPECT_EQ(list->EditData[0].Value, QString("张三"));
  EXPECT_EQ(list->UpdateSQL1->ModifySQL.last(),
            QString("  LEND_ID = :OLD_LEND_ID and ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID"));
  // The eleventh print field stays empty.
  ASSERT_EQ(list->LendPrintFields.size(), 11);
  EXPECT_TRUE(list->LendPrintFields[10].FieldName.isEmpty());

  // Without the add right nothing is added, edited or deleted.
  closeList();
  grantLend(false, true);
  openList();
  for (QWidget *b :
       {static_cast<QWidget *>(list->button_add), static_cast<QWidget *>(list->button_edit),
        static_cast<QWidget *>(list->button_delete)})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(list->button1_next->isEnabled());
  EXPECT_TRUE(list->Button_Print->isEnabled());
}

}  // namespace

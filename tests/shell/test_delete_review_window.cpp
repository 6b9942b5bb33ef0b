// The review window of the deletion of archives: it writes the six default definitions into an
// empty definitions table, builds its columns and search fields from the definitions, asks for
// the sort order once, lists what the search finds (nothing when the first search is
// cancelled, everything for "全部数据" or a later cancel), and hands the condition back only
// after "删除" was confirmed. It deletes nothing itself.
#include <QTreeWidgetItem>

#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "library/SelectFormUnit.h"
#include "shell/DeleteArchivesFormUnit.h"
#include "tests/shell/support/DeletionTest.h"

namespace {

using qz::test::DeletionTest;

const QString kAskAll = QStringLiteral(
    "是否要删除全部档案资料(包括档案电子文档资料、档案借阅资料,建议删除前先做个数据备份,"
    "在删除了不该删除的资料有用刚做的数据备份恢复) ?");
const QString kAskThese = QStringLiteral(
    "是否要删除这些档案资料(包括档案电子文档资料、档案借阅资料,建议删除前先做个数据备份,"
    "在删除了不该删除的资料有用刚做的数据备份恢复) ?");

class ReviewWindowTest : public DeletionTest {
 protected:
  void TearDown() override {
    delete form;
    DeletionTest::TearDown();
  }

  // Shows the window; the search and sort questions of its show must be scripted first.
  void open() {
    form = TForm::Create<TDeleteArchivesForm>(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  // A key pressed where the window's focus is.
  void press(Qt::Key key) {
    QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, key);
  }
  QStringList listed(const QString &field = "ARCHIVE_RECORD_ID") {
    QStringList out;
    TDataSet *q = form->Query;
    for (int row = 0; row < q->RecordCount(); ++row)
      out << q->FieldByName(field)->textOf(q->RowValue(row, q->FieldByName(field)->Index()));
    return out;
  }
  // The titles of the grid's visible columns, left to right.
  QStringList titles() {
    QStringList out;
    for (int i = 0; i < form->DBGrid->ColumnCount(); ++i) {
      TGridColumn *c = form->DBGrid->Columns(i);
      if (c->Visible()) out << c->Title();
    }
    return out;
  }
  QStringList entryNames() {
    QStringList out;
    for (const TFieldsData &e : form->FieldsData) out << e.FieldName;
    return out;
  }
  void addDefinition(const QString &name, const QString &caption, const QString &type,
                     const QString &find, int displayWidth, int order, const QString &sort) {
    db().Execute(
        "INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
        "FIELD_FIND_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE) VALUES "
        "(:N, :C, :T, :F, 30, :W, :O, :S)",
        {{"N", name},
         {"C", caption},
         {"T", type},
         {"F", find},
         {"W", displayWidth},
         {"O", order},
         {"S", sort}});
  }

  TDeleteArchivesForm *form = nullptr;
};

TEST_F(ReviewWindowTest, AnEmptyDefinitionsTableGetsTheSixDefaultsAndTheListItsColumns) {
  addArchives();
  searchAllData();
  chooseSort(2);  // 按档案名称排序
  open();
  responder().verifyAllUsed();

  // The six rows, with exactly the eight columns the window writes.
  EXPECT_EQ(rows("SELECT FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_FIND_TYPE, "
                 "FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE, "
                 "FIELD_ITERATION FROM SYS_ARCHIVE_FIELD_TABLE ORDER BY FIELD_ORDER"),
            (QList<QVariantList>{
                {"ARCHIVE_ID", "档案编号", "String", "T", 30, 20, 1, "是", QVariant()},
                {"ARCHIVE_NAME", "档案名称", "String", "T", 180, 60, 2, "是", QVariant()},
                {"DATE_FIELD1", "档案日期", "Date", "D", 0, 10, 5, "是", QVariant()},
                {"TEXT_FIELD1", "保密等级", "String", "DT", 50, 20, 6, "是", QVariant()},
                {"TEXT_FIELD2", "存放位置", "String", "DT", 50, 20, 7, "是", QVariant()},
                {"TEXT_NOTE", "档案备注", "String", "T", 255, 120, 21, "是", QVariant()},
            }));

  // The fields array: the category, the definitions, the audit columns, the hidden ids.
  ASSERT_EQ(form->FieldsData.size(), 40);
  EXPECT_EQ(entryNames().mid(0, 14),
            QStringList({"ARCHIVE_TYPE_NAME", "ARCHIVE_ID", "ARCHIVE_NAME", "DATE_FIELD1",
                         "TEXT_FIELD1", "TEXT_FIELD2", "TEXT_NOTE", "CREATE_NAME", "CREATE_DATE",
                         "EDIT_NAME", "EDIT_DATE", "ARCHIVE_RECORD_ID", "ARCHIVE_TYPE_ID", ""}));
  const TFieldsData &type = form->FieldsData[0];
  EXPECT_EQ(type.Caption, QString("档案类别"));
  EXPECT_EQ(type.FindCode, QString("BS"));
  EXPECT_EQ(type.FooterText, QString("合计"));
  EXPECT_EQ(type.DisplayWidth, 20);
  EXPECT_EQ(form->FieldsData[1].FooterText, QString("@Count"));
  EXPECT_EQ(form->FieldsData[3].Kind, QString("D"));
  EXPECT_EQ(form->FieldsData[4].FindCode, QString("DT"));
  EXPECT_EQ(form->FieldsData[8].Caption, QString("建档日期"));
  EXPECT_FALSE(form->FieldsData[11].Visible);
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("TEXT_FIELD2")], QString("存放位置"));
  EXPECT_EQ(form->SortCaptions,
            QStringList({"档案编号", "档案名称", "档案日期", "保密等级", "存放位置", "档案备注"}));

  // Every archive, ordered by name, with its category's name.
  EXPECT_TRUE(form->DeleteCondition.isEmpty());
  EXPECT_EQ(form->SortOrder, QString(" ORDER BY ARCHIVE_NAME"));
  EXPECT_EQ(form->Label24->Caption(), QString("查找条件："));
  EXPECT_EQ(form->Label24->width(), 810);
  EXPECT_EQ(listed(), QStringList({"A2", "A4", "A1", "A3"}));
  EXPECT_EQ(listed("ARCHIVE_TYPE_NAME"), QStringList({"合同", "会计", "文书", "会计"}));
  EXPECT_EQ(titles(),
            QStringList({"档案类别", "档案编号", "档案名称", "档案日期", "保密等级", "存放位置",
                         "档案备注", "建档人员", "建档日期", "修改人员", "修改日期"}));
  EXPECT_EQ(
      form->DBGrid->footerText(form->DBGrid->ColumnOfField(form->Query->FieldByName("ARCHIVE_ID"))),
      QString("4"));
  EXPECT_EQ(form->windowTitle(), QString("档案删除窗口"));
  EXPECT_EQ(form->width(), 830);
  EXPECT_EQ(form->button_Ok->text(), QString("删除"));
  for (TBitBtn *hidden : {form->button_add, form->button_edit, form->button_delete,
                          form->button_save, form->button_cancel, form->Button_Print})
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  QTest::qWait(50);
  qz::test::grabToPng(form, "delete_review_window");

  // "删除" asks about every archive; No keeps the window open, Yes closes it with OK.
  responder().answer(kAskAll, qz::mrNo);
  QTest::mouseClick(form->button_Ok, Qt::LeftButton);
  EXPECT_TRUE(form->isVisible());
  responder().answer(kAskAll, qz::mrYes);
  press(Qt::Key_F3);
  responder().verifyAllUsed();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->ModalResult(), qz::mrOk);
  // Nothing was deleted by the window.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 4);
}

TEST_F(ReviewWindowTest, TheFirstSearchCancelledListsNothingALaterOneEverything) {
  addArchives();
  searchCancelled();
  chooseSort(0);
  open();
  responder().verifyAllUsed();
  EXPECT_EQ(form->DeleteCondition, QString("ARCHIVE_RECORD_ID = 'ARCHIVE_RECORD_ID'"));
  EXPECT_EQ(form->SortOrder, QString(" ORDER BY ARCHIVE_ID"));
  EXPECT_TRUE(listed().isEmpty());
  responder().answer("没有要被删除的档案记录", qz::mrOk);
  QTest::mouseClick(form->button_Ok, Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->ModalResult(), 0);

  // The search button: a condition; the sort order is not asked again.
  searchFor("档案名称", "相似", "合同");
  press(Qt::Key_F10);
  responder().verifyAllUsed();
  EXPECT_EQ(form->DeleteCondition, QString("(ARCHIVE_NAME Like  '%合同%')"));
  EXPECT_EQ(form->Label24->Caption(), QString("查找条件： 档案名称 相似 合同"));
  EXPECT_EQ(listed(), QStringList({"A2"}));
  responder().answer(kAskThese, qz::mrNo);
  QTest::mouseClick(form->button_Ok, Qt::LeftButton);
  responder().verifyAllUsed();

  // Cancelled now: every archive, and the label no longer shows the old condition.
  searchCancelled();
  QTest::mouseClick(form->button_find, Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_TRUE(form->DeleteCondition.isEmpty());
  EXPECT_EQ(form->Label24->Caption(), QString("查找条件："));
  EXPECT_EQ(listed(), QStringList({"A3", "A4", "A1", "A2"}));

  // A value made to break out of its literal finds nothing and deletes nothing.
  searchFor("档案名称", "等于", "x' OR '1'='1");
  QTest::mouseClick(form->button_find, Qt::LeftButton);
  responder().verifyAllUsed();
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 4);
}

TEST_F(ReviewWindowTest, StoredDefinitionsGiveTheColumnsSearchFieldsAndSortKeys) {
  addArchives();
  addDefinition("ARCHIVE_NAME", "题名", "String", "T", 40, 1, "是");
  addDefinition("NUMBER_FIELD1", "页数", "Float", "T", 8, 2, "否");
  addDefinition("ARCHIVE_ID", "档号", "String", "T", 16, 3, "是");
  // A name that is no column of the archives never reaches the list's SQL.
  addDefinition("NO_SUCH_COLUMN", "无此列", "String", "T", 10, 4, "是");
  addDefinition("DATE_FIELD2", "归档日期", "Date", "D", 10, 5, "否");
  searchFor("页数", "大于等于", "4");
  chooseSort(2);  // 按档号排序
  open();
  responder().verifyAllUsed();

  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_ARCHIVE_FIELD_TABLE").toInt(), 5);
  EXPECT_EQ(entryNames().mid(0, 11),
            QStringList({"ARCHIVE_TYPE_NAME", "ARCHIVE_NAME", "NUMBER_FIELD1", "ARCHIVE_ID",
                         "DATE_FIELD2", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE",
                         "ARCHIVE_RECORD_ID", "ARCHIVE_TYPE_ID"}));
  EXPECT_EQ(form->FieldsData[2].Kind, QString("N"));
  EXPECT_EQ(form->FieldsData[2].FooterText, QString("@Sum"));
  EXPECT_EQ(form->FieldsData[3].FooterText, QString("@Count"));
  EXPECT_EQ(form->SortCaptions, QStringList({"题名", "档号"}));
  EXPECT_EQ(form->SortFields, QStringList({"ARCHIVE_NAME", "ARCHIVE_ID"}));
  EXPECT_EQ(form->SortOrder, QString(" ORDER BY ARCHIVE_ID"));
  EXPECT_EQ(form->DeleteCondition, QString("(NUMBER_FIELD1 >=  4)"));
  EXPECT_EQ(listed(), QStringList({"A3", "A2"}));
  EXPECT_EQ(titles(), QStringList({"档案类别", "题名", "页数", "档号", "归档日期", "建档人员",
                                   "建档日期", "修改人员", "修改日期"}));
  EXPECT_EQ(form->DBGrid->footerText(
                form->DBGrid->ColumnOfField(form->Query->FieldByName("NUMBER_FIELD1"))),
            QString("14.5"));
}

TEST_F(ReviewWindowTest, TheCategoryPickerGivesTheConditionOfACategoryAndItsChildren) {
  addArchives();
  // The search window, and in it the category picker of the value button.
  onWindow([](QDialog &d) {
    auto &find = static_cast<TQZFindForm &>(d);
    qz::test::chooseEntry(find.ComboBox1, "档案类别");
    QTest::mouseClick(find.DateEdit->Button(), Qt::LeftButton);
    EXPECT_EQ(find.DateEdit->text(), QString("文书"));
    QTest::mouseClick(find.DownButton, Qt::LeftButton);
    QTest::mouseClick(find.SureButton, Qt::LeftButton);
  });
  onWindow([this](QDialog &picker) {
    auto &types = static_cast<TSelectArchivesTypeForm &>(picker);
    EXPECT_EQ(&types, form->ArchiveTypeForm());
    types.QZTreeView->setCurrentItem(types.QZTreeView->topLevelItem(0)->child(0));  // 001
    types.Button_ok->click();
  });
  chooseSort(1);
  open();
  responder().verifyAllUsed();
  EXPECT_EQ(form->Label24->Caption(), QString("查找条件： 档案类别 等于 文书"));
  EXPECT_EQ(listed(), QStringList({"A1", "A2"}));
}

TEST_F(ReviewWindowTest, ATextSlotOffersItsPickListUnderTheSlotsCaption) {
  addArchives();
  db().Execute(
      "UPDATE QZ_ARCHIVE_MASTER_TABLE SET TEXT_FIELD1 = '绝密' WHERE ARCHIVE_RECORD_ID = 'A4'");
  for (const char *v : {"秘密", "绝密", "机密"})
    db().Execute("INSERT INTO QZ_TEXT_FIELD1_TABLE (TEXT_FIELD1) VALUES (:V)", {{"V", v}});
  onWindow([](QDialog &d) {
    auto &find = static_cast<TQZFindForm &>(d);
    qz::test::chooseEntry(find.ComboBox1, "保密等级");
    qz::test::chooseEntry(find.ComboBox2, "等于");
    find.DateEdit->setText("密");
    QTest::mouseClick(find.DateEdit->Button(), Qt::LeftButton);
    EXPECT_EQ(find.DateEdit->text(), QString("绝密"));
    QTest::mouseClick(find.DownButton, Qt::LeftButton);
    QTest::mouseClick(find.SureButton, Qt::LeftButton);
  });
  onWindow([](QDialog &d) {
    auto &list = static_cast<TSelectForm &>(d);
    TQuery *q = list.Query_Select;
    EXPECT_EQ(q->Fields(0)->DisplayLabel(), QString("保密等级"));
    ASSERT_TRUE(q->Locate("TEXT_FIELD1", {QString("绝密")}));
    list.Button_OK->click();
  });
  chooseSort(1);
  open();
  responder().verifyAllUsed();
  EXPECT_EQ(listed(), QStringList({"A4"}));
}

TEST_F(ReviewWindowTest, NoSingleRowIsDeletedHereAndTheRightButtonRestoresTheLayout) {
  addArchives();
  searchAllData();
  chooseSort(1);
  open();
  responder().verifyAllUsed();
  const auto before = snapshot();
  // F7 and F5 find their buttons hidden.
  press(Qt::Key_F7);
  press(Qt::Key_F5);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  // The handler taken over from the item list finds no item among the archives.
  form->Query->First();
  form->Query->BeforeDelete(form->Query);
  EXPECT_EQ(snapshot(), before);

  responder().answer("是否恢复默认显示设置 ?", qz::mrNo);
  emit form->DBGrid->customContextMenuRequested(QPoint(20, 20));
  responder().verifyAllUsed();
}

TEST_F(ReviewWindowTest, TheTakenOverHandlerClearsTheDocumentsAndPicturesOfAnItem) {
  addArchives();
  searchCancelled();
  chooseSort(0);
  open();
  auto items = OpenSqlQuery(qz::db::MainDatabaseName,
                            "SELECT * FROM QZ_ARCHIVE_DETAIL_TABLE WHERE DETAIL_RECORD_ID = 'D1'");
  form->Query->BeforeDelete(items.get());
  EXPECT_EQ(ids("QZ_DARCHIVE_MASTER_FILE_TABLE", "FILE_RECORD_ID"), QStringList({"FD3"}));
  // FD1's row of the detail table went with it; PD2 still has its picture row.
  EXPECT_TRUE(ids("QZ_DARCHIVE_DETAIL_FILE_TABLE", "FILE_RECORD_ID").isEmpty());
  EXPECT_EQ(ids("QZ_DARCHIVE_DETAIL_PICTURE_TABLE", "PICTURE_RECORD_ID"), QStringList({"PD2"}));

  // A statement that fails stops the delete with its message; its part is undone.
  db().Execute(
      "CREATE TRIGGER refuse BEFORE DELETE ON QZ_DARCHIVE_DETAIL_PICTURE_TABLE BEGIN SELECT "
      "RAISE(ABORT, 'refused'); END");
  DetailKindName = "档案明细资料";
  auto second = OpenSqlQuery(qz::db::MainDatabaseName,
                             "SELECT * FROM QZ_ARCHIVE_DETAIL_TABLE WHERE DETAIL_RECORD_ID = 'D2'");
  db().Execute("DELETE FROM QZ_DARCHIVE_MASTER_PICTURE_TABLE WHERE PICTURE_RECORD_ID = 'PD3'");
  db().Execute("INSERT INTO QZ_DARCHIVE_DETAIL_PICTURE_TABLE (PICTURE_RECORD_ID) VALUES ('PD3')");
  responder().answer("该档案明细资料的图片资料删除过程发生错误", qz::mrOk);
  EXPECT_THROW(form->Query->BeforeDelete(second.get()), EAbort);
  responder().verifyAllUsed();
  EXPECT_EQ(ids("QZ_DARCHIVE_MASTER_PICTURE_TABLE", "PICTURE_RECORD_ID"), QStringList({"PD2"}));
}

}  // namespace

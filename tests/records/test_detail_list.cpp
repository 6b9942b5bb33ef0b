// The item list of an archive: the default definitions of its first opening, its columns and
// footers, the navigation over the browser's archives, the sort question, the refusals, the
// rights of its two openers, the definitions window and the title, the print hand-over, the
// user's column layout and the window as it stands.
#include <QHeaderView>

#include "library/QZEditUnit.h"
#include "library/QZSettingFun.h"
#include "shell/MainFormUnit.h"
#include "shell/QZ3DLABELUnit.h"
#include "tests/records/DetailTest.h"

namespace {

using qz::test::DetailTest;

class DetailList : public DetailTest {};

TEST_F(DetailList, AnEmptyDefinitionTableGetsTheThreeDefaultRowsAtTheFirstOpening) {
  addItem("A2", "C1", "0002", "请示");
  addItem("A2", "C2", "0001", "批复");
  addItem("A1", "C3", "0001", "登记表");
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
  EXPECT_EQ(
      list->Query->SQLText(),
      QString("SELECT * FROM QZ_ARCHIVE_DETAIL_TABLE WHERE ARCHIVE_RECORD_ID = 'A2'  ORDER BY "
              "DETAIL_ARCHIVE_ID"));
  EXPECT_EQ(items(), QStringList({"C2", "C1"}));
  EXPECT_EQ(listTitles(), QStringList({"资料编号", "资料名称", "备注", "建档人员", "建档日期",
                                       "修改人员", "修改日期"}));
  EXPECT_EQ(footerOf("DETAIL_ARCHIVE_ID"), QString("合计"));
  EXPECT_EQ(footerOf("DETAIL_ARCHIVE_NAME"), QString("2"));
  qz::test::grabToPng(list, "detail_list");

  // The next opening finds them and writes nothing.
  closeList();
  openListOn("A1");
  EXPECT_EQ(count("SYS_ARCHIVE_DETAIL_FIELD_TABLE"), 3);
  EXPECT_EQ(items(), QStringList({"C3"}));
}

TEST_F(DetailList, AFailedWriteOfTheDefaultsReachesTheBrowserWhichFreesTheList) {
  openAll();
  db().Execute(
      "CREATE TRIGGER refuse_definitions BEFORE INSERT ON SYS_ARCHIVE_DETAIL_FIELD_TABLE BEGIN "
      "SELECT RAISE(ABORT, 'disk full'); END");
  QPointer<QDialog> shown;
  bool closedItself = false;
  responder().onDialog([&](QDialog &d) {
    shown = &d;
    d.show();
    // The list ends its modal show once the failure is known.
    for (int i = 0; i < 20 && d.isVisible(); ++i) QApplication::processEvents();
    closedItself = !d.isVisible();
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    return d.result();
  });
  responder().answer("数据保存过程发生错误", qz::mrOk);
  form->SpeedButton1->click();
  EXPECT_TRUE(closedItself);
  EXPECT_TRUE(shown.isNull());
  EXPECT_TRUE(form->SpeedButton1->isEnabled());
  EXPECT_EQ(count("SYS_ARCHIVE_DETAIL_FIELD_TABLE"), 0);
  responder().verifyAllUsed();
}

}  // namespace

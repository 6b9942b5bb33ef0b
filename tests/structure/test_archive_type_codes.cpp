// The category editor's tree and rows: automatic codes and 序号 among siblings, the five
// levels, 序号 unique among siblings, the refusals of add, edit and delete, and the tree kept in
// step with what was saved.
#include <QLineEdit>

#include "library/QZEditUnit.h"
#include "library/QZTreeViewUnit.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "tests/structure/support/CategoryTest.h"

namespace {

using qz::test::CategoryTest;

class ArchiveTypeCodes : public CategoryTest {
 protected:
  void SetUp() override {
    CategoryTest::SetUp();
    grant();
  }
  // Adds a category named `name` under the selected node and saves it.
  void addNamed(const QString &name) {
    click(form->button_add);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsInsert) << name.toStdString();
    type(form->QZDBEdit1, name);
    click(form->button_save);
  }
  QString shownCode() {
    return form->Query->Active() && !form->Query->IsEmpty()
               ? form->Query->FieldByName("ARCHIVE_TYPE_ID")->AsString()
               : QString();
  }
};

TEST_F(ArchiveTypeCodes, NewCategoriesTakeTheNextCodeAndOrderAmongTheirSiblings) {
  open();
  EXPECT_EQ(form->windowTitle(), QString("档案类别录入编辑窗口"));
  EXPECT_EQ(form->SelectedTypeId(), QString("G001"));
  EXPECT_EQ(form->QZTreeView->topLevelItem(0)->text(0), QString("档案类别"));
  // The root is no row.
  EXPECT_TRUE(form->Query->Active());
  EXPECT_TRUE(form->Query->IsEmpty());

  addNamed("文书档案");
  addNamed("科技档案");
  EXPECT_EQ(categories(), (QStringList{"001|G001|1|文书档案|张三|2024-03-05||",
                                       "002|G001|2|科技档案|张三|2024-03-05||"}));
  QTreeWidgetItem *root = node("G001");
  EXPECT_EQ(childTexts(root), (QStringList{"文书档案", "科技档案"}));
  // After a save the root is shown again: no row.
  EXPECT_EQ(form->SelectedTypeId(), QString("G001"));
  EXPECT_TRUE(form->Query->IsEmpty());

  select("002");
  EXPECT_EQ(shownCode(), QString("002"));
  EXPECT_EQ(form->QZDBEdit1->text(), QString("科技档案"));
  addNamed("图纸");
  addNamed("O'Neil 说明");
  select("001");
  addNamed("合同");
  EXPECT_EQ(
      categories(),
      (QStringList{"001|G001|1|文书档案|张三|2024-03-05||", "001001|001|1|合同|张三|2024-03-05||",
                   "002|G001|2|科技档案|张三|2024-03-05||", "002001|002|1|图纸|张三|2024-03-05||",
                   "002002|002|2|O'Neil 说明|张三|2024-03-05||"}));
  EXPECT_EQ(childTexts(node("002")), (QStringList{"图纸", "O'Neil 说明"}));
  EXPECT_EQ(childTexts(node("001")), QStringList{"合同"});
  // The parent's own row is shown again after the save.
  EXPECT_EQ(shownCode(), QString("001"));
  qz::test::grabToPng(form, "archive_type_form");
}

TEST_F(ArchiveTypeCodes, CodesFollowTheHighestSiblingNotTheCount) {
  addCategory("001", "甲", "G001", 1);
  addCategory("004", "乙", "G001", 7);
  addCategory("004009", "乙一", "004", 3);
  // A deeper code that starts like a sibling's is no sibling.
  addCategory("004009001", "乙一一", "004009", 1);
  open();
  addNamed("丙");
  select("004");
  addNamed("乙二");
  EXPECT_EQ(value("SELECT ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_ID = '005'"),
            QString("8"));
  EXPECT_EQ(value("SELECT ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_ID = '004010'"),
            QString("4"));
  EXPECT_EQ(value("SELECT PRIOR_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_ID = '004010'"),
            QString("004"));
}

TEST_F(ArchiveTypeCodes, AParentWhoseChildrenAreNotReadYetShowsTheNewOneWhenOpened) {
  addCategory("001", "甲", "G001", 1);
  addCategory("001001", "甲一", "001", 1);
  open();
  QTreeWidgetItem *parent = node("G001")->child(0);
  ASSERT_TRUE(TQZTreeView::HoldsPlaceholder(parent));
  form->QZTreeView->setCurrentItem(parent);
  addNamed("甲二");
  EXPECT_TRUE(TQZTreeView::HoldsPlaceholder(parent));
  parent->setExpanded(true);
  EXPECT_EQ(childTexts(parent), (QStringList{"甲一", "甲二"}));
}

TEST_F(ArchiveTypeCodes, FiveLevelsAtMost) {
  addCategory("001", "一级", "G001", 1);
  addCategory("001001", "二级", "001", 1);
  addCategory("001001001", "三级", "001001", 1);
  addCategory("001001001001", "四级", "001001001", 1);
  addCategory("001001001001001", "五级", "001001001001", 1);
  open();
  select("001001001001001");
  responder().answer("挡案类别只能有5级", qz::mrOk);
  click(form->button_add);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(form->Panel2->isEnabled());
  // F5 takes the same road.
  responder().answer("挡案类别只能有5级", qz::mrOk);
  QTest::keyClick(form->QZTreeView, Qt::Key_F5);

  // The fourth level still takes children: fifteen characters.
  select("001001001001");
  addNamed("五级之二");
  EXPECT_EQ(value("SELECT ARCHIVE_TYPE_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_NAME = "
                  "'五级之二'"),
            QString("001001001001002"));
  EXPECT_EQ(categories().size(), 6);
}

TEST_F(ArchiveTypeCodes, AThousandthSiblingIsRefusedInsteadOfReusingACode) {
  db().StartTransaction();
  for (int i = 1; i <= 999; ++i)
    addCategory(QString("%1").arg(i, 3, 10, QChar('0')), QString("类%1").arg(i), "G001", i);
  db().Commit();
  open();
  responder().answer("记录编号字段的编号已经用完，不能再增加新的记录", qz::mrOk);
  responder().answer("数据插入错误", qz::mrOk);
  click(form->button_add);
  EXPECT_NE(form->Query->State(), TDataSetState::dsInsert);
  EXPECT_EQ(number("SELECT COUNT(*) FROM QZ_ARCHIVE_TYPE_TABLE"), 999);
  EXPECT_EQ(value("SELECT ARCHIVE_TYPE_NAME FROM QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_ID = "
                  "'000'"),
            QString());
}

TEST_F(ArchiveTypeCodes, SiblingsCannotShareAnOrderButCousinsCan) {
  addCategory("001", "甲", "G001", 1);
  addCategory("002", "乙", "G001", 2);
  addCategory("001001", "甲一", "001", 1);
  open();

  // Compared as character values, among the rows of the same parent.
  TCheckData &check = form->CheckData[0];
  EXPECT_EQ(check.Message, QString("序号重复"));
  select("001");
  click(form->button_add);
  type(form->QZDBEdit1, "甲二");
  type(form->QZDBEdit3, "1");
  responder().answer("序号重复", qz::mrOk);
  click(form->button_save);
  bool changed = false;
  EXPECT_EQ(form->Query->BuildCheckSql(check, changed),
            QString("SELECT ARCHIVE_TYPE_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE PRIOR_ID='001' and "
                    "ORDER_ID='1'"));
  // Refused, not renumbered: the row stays in editing with the typed 序号, the focus on it.
  EXPECT_EQ(form->Query->State(), TDataSetState::dsInsert);
  EXPECT_EQ(form->QZDBEdit3->text(), QString("1"));
  EXPECT_EQ(QApplication::focusWidget(), form->QZDBEdit3);
  EXPECT_FALSE(form->Panel2->isEnabled());
  // The 序号 of a category under another parent is free here.
  type(form->QZDBEdit3, "2");
  click(form->button_save);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(value("SELECT ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_ID = '001002'"),
            QString("2"));

  // An edit that takes a sibling's 序号 is refused too; keeping its own is not.
  select("002");
  click(form->button_edit);
  type(form->QZDBEdit3, "1");
  responder().answer("序号重复", qz::mrOk);
  click(form->button_save);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
  type(form->QZDBEdit3, "2");
  type(form->QZDBEdit2, "备注一");
  click(form->button_save);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(value("SELECT NOTE FROM QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_ID = '002'"),
            QString("备注一"));
}

TEST_F(ArchiveTypeCodes, EditingRenamesTheNodeAndStampsTheRow) {
  addCategory("001", "旧名", "G001", 1);
  open();
  // The root has no row to edit.
  click(form->button_edit);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);

  select("001");
  click(form->button_edit);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
  EXPECT_FALSE(form->Panel2->isEnabled());
  type(form->QZDBEdit1, "新名");
  QTest::keyClick(form->QZDBEdit1, Qt::Key_F8);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(form->Panel2->isEnabled());
  EXPECT_EQ(categories(), QStringList{"001|G001|1|新名|||张三|2024-03-05"});
  EXPECT_EQ(node("001")->text(0), QString("新名"));
  EXPECT_EQ(form->QZTreeView->GetNodeName(node("001")), QString("新名"));

  // A name is required; the row stays in editing.
  click(form->button_edit);
  type(form->QZDBEdit1, "");
  responder().answer("档案类别必须有一个值", qz::mrOk);
  click(form->button_save);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
  click(form->button_cancel);
  EXPECT_EQ(node("001")->text(0), QString("新名"));
}

TEST_F(ArchiveTypeCodes, DeletingIsRefusedForTheRootForParentsAndForCategoriesInUse) {
  addCategory("001", "甲", "G001", 1);
  addCategory("001001", "甲一", "001", 1);
  addCategory("002", "乙", "G001", 2);
  addCategory("003", "丙", "G001", 3);
  addCategory("003001", "丙一", "003", 1);
  // An archive filed under a child does not count for its parent, only for itself.
  addArchive("R1", "002");
  addArchive("R2", "003001");
  open();

  responder().answer("根节点不能删除", qz::mrOk);
  click(form->button_delete);

  // Children not read yet count as children.
  QTreeWidgetItem *first = node("G001")->child(0);
  ASSERT_TRUE(TQZTreeView::HoldsPlaceholder(first));
  form->QZTreeView->setCurrentItem(first);
  responder().answer("请先删除该挡案类别的下级档案类别", qz::mrOk);
  click(form->button_delete);
  select("001");
  responder().answer("请先删除该挡案类别的下级档案类别", qz::mrOk);
  click(form->button_delete);

  select("002");
  responder().answer("档案数据库中有对该档案类别的档案记录，该档案类别不能删除", qz::mrOk);
  click(form->button_delete);
  select("003001");
  responder().answer("档案数据库中有对该档案类别的档案记录，该档案类别不能删除", qz::mrOk);
  click(form->button_delete);
  EXPECT_EQ(categories().size(), 5);

  // A free leaf goes after the confirmation; "no" keeps it.
  select("001001");
  responder().answer("请确认是否删除 ?", qz::mrNo);
  click(form->button_delete);
  EXPECT_EQ(categories().size(), 5);
  responder().answer("请确认是否删除 ?", qz::mrYes);
  click(form->button_delete);
  EXPECT_EQ(categories().size(), 4);
  EXPECT_EQ(node("001001"), nullptr);
  EXPECT_TRUE(childTexts(node("001")).isEmpty());
  // Now a leaf itself, the parent goes too.
  select("001");
  responder().answer("请确认是否删除 ?", qz::mrYes);
  click(form->button_delete);
  EXPECT_EQ(childTexts(node("G001")), (QStringList{"乙", "丙"}));
  EXPECT_EQ(value("SELECT COUNT(*) FROM QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_ID LIKE '001%'"),
            QString("0"));
}

TEST_F(ArchiveTypeCodes, WithoutASelectedNodeNothingIsChanged) {
  addCategory("001", "甲", "G001", 1);
  open();
  form->QZTreeView->setCurrentItem(nullptr);
  EXPECT_EQ(form->SelectedNode(), nullptr);
  EXPECT_EQ(form->SelectedTypeId(), QString("G001"));
  EXPECT_FALSE(form->Query->Active());
  for (QAbstractButton *button :
       {(QAbstractButton *)form->button_add, (QAbstractButton *)form->button_edit,
        (QAbstractButton *)form->button_delete}) {
    responder().answer("必须选择一个节点", qz::mrOk);
    click(button);
  }
  EXPECT_EQ(categories().size(), 1);
}

TEST_F(ArchiveTypeCodes, WithoutTheAddRightTheRowsCannotBeChanged) {
  grant(false);
  addCategory("001", "甲", "G001", 1);
  open();
  select("001");
  EXPECT_FALSE(form->button_add->isEnabled());
  EXPECT_FALSE(form->button_edit->isEnabled());
  EXPECT_FALSE(form->button_delete->isEnabled());
  QTest::keyClick(form->QZTreeView, Qt::Key_F5);
  QTest::keyClick(form->QZTreeView, Qt::Key_F7);
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(categories().size(), 1);
}

}  // namespace

// The category tree: loaded one level at a time from SQL, with one count query per new node;
// the picker returns the chosen code and name; the tree's own operations and messages.
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "platform/db/DataSet.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

QTreeWidgetItem *childWithId(TQZTreeView *tree, QTreeWidgetItem *parent, const QString &id) {
  for (int i = 0; i < parent->childCount(); ++i)
    if (tree->GetNodeId(parent->child(i)) == id) return parent->child(i);
  return nullptr;
}

// Every node below `node` that is loaded (placeholders not counted).
int loadedBelow(QTreeWidgetItem *node) {
  int n = 0;
  for (int i = 0; i < node->childCount(); ++i)
    if (!TQZTreeView::IsPlaceholder(node->child(i))) n += 1 + loadedBelow(node->child(i));
  return n;
}

TEST_F(ProgramDbTest, FiveLevelTreeOpensAtOnceAndLoadsEachLevelWhenExpanded) {
  // 8 + 40 + 200 + 1000 + 4000 categories.
  ASSERT_EQ(addTree({8, 5, 5, 5, 4}), 5248);

  TSelectArchivesTypeForm picker;
  TQZTreeView *tree = picker.QZTreeView;
  QTreeWidgetItem *root = tree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QString("档案类别"));
  EXPECT_EQ(tree->GetNodeId(root), QString("G001"));
  // Opening read the first level and one count per first-level node, nothing deeper.
  EXPECT_EQ(tree->QueriesRun(), 1 + 8);
  EXPECT_EQ(loadedBelow(root), 8);
  EXPECT_TRUE(root->isExpanded());
  EXPECT_EQ(tree->ImageIndex(root), TQZTreeView::imgExpanded);
  QTreeWidgetItem *first = root->child(0);
  EXPECT_EQ(first->text(0), QString("类001"));
  EXPECT_TRUE(TQZTreeView::HoldsPlaceholder(first));
  EXPECT_EQ(first->child(0)->text(0), QString("temp"));
  EXPECT_EQ(tree->ImageIndex(first), TQZTreeView::imgHasChildren);
  EXPECT_EQ(picker.SelectedTypeId, QString("G001"));
  EXPECT_EQ(picker.SelectedTypeName, QString("档案类别"));

  // Each expansion reads its own level: children plus one count per child.
  QTreeWidgetItem *node = first;
  const QStringList path{"001", "001003", "001003005", "001003005002"};
  for (int level = 1; level <= 4; ++level) {
    node = level == 1 ? childWithId(tree, root, path[0]) : childWithId(tree, node, path[level - 1]);
    ASSERT_NE(node, nullptr) << level;
    const int before = tree->QueriesRun();
    node->setExpanded(true);
    const int children = level == 4 ? 4 : 5;
    ASSERT_EQ(node->childCount(), children) << level;
    // The fifth level needs no count: its nodes are leaves.
    EXPECT_EQ(tree->QueriesRun() - before, level == 4 ? 1 : 1 + children) << level;
    EXPECT_EQ(tree->ImageIndex(node), TQZTreeView::imgExpanded);
  }
  for (int i = 0; i < node->childCount(); ++i) {
    EXPECT_EQ(node->child(i)->childCount(), 0);
    EXPECT_EQ(tree->ImageIndex(node->child(i)), TQZTreeView::imgLeaf);
    EXPECT_EQ(tree->GetNodeId(node->child(i)).size(), 15);
  }
  // Collapsing and expanding again runs no query; collapsing shows the closed image.
  QTreeWidgetItem *second = childWithId(tree, root, "001")->child(2);
  const int before = tree->QueriesRun();
  second->setExpanded(false);
  EXPECT_EQ(tree->ImageIndex(second), TQZTreeView::imgHasChildren);
  second->setExpanded(true);
  EXPECT_EQ(tree->QueriesRun(), before);
  EXPECT_EQ(loadedBelow(root), 8 + 5 + 5 + 5 + 4);

  // The picker returns the chosen node's code and name.
  QTreeWidgetItem *chosen = childWithId(tree, childWithId(tree, root, "001"), "001003");
  responder().onDialog([&](QDialog &d) {
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    tree->setCurrentItem(chosen);
    tree->scrollToItem(chosen);
    QTest::qWait(20);
    qz::test::grabToPng(&d, "category_picker");
    picker.Button_ok->click();
    return d.result();
  });
  EXPECT_EQ(qz::execDialog(picker), qz::mrOk);
  EXPECT_EQ(picker.SelectedTypeId, QString("001003"));
  EXPECT_EQ(picker.SelectedTypeName, QString("类001003"));

  // The root is refused and the window stays open; "关闭" cancels.
  responder().onDialog([&](QDialog &d) {
    d.show();
    tree->setCurrentItem(root);
    responder().answer("必须选择一个档案类别节点", qz::mrOk);
    picker.Button_ok->click();
    EXPECT_TRUE(d.isVisible());
    picker.Button_Close->click();
    return d.result();
  });
  EXPECT_EQ(qz::execDialog(picker), qz::mrCancel);
  EXPECT_EQ(picker.SelectedTypeId, QString("G001"));

  // A double click chooses too.
  responder().onDialog([&](QDialog &d) {
    d.show();
    QTreeWidgetItem *leaf = node->child(3);
    tree->setCurrentItem(leaf);
    emit tree->itemDoubleClicked(leaf, 0);
    return d.result();
  });
  EXPECT_EQ(qz::execDialog(picker), qz::mrOk);
  EXPECT_EQ(picker.SelectedTypeId, QString("001003005002004"));
}

TEST(TreeKeys, NodeIdsEnterTheLevelSqlOnlyQuotedOrAsTheNumbersTheyReadAs) {
  struct Case {
    const char *id, *kind, *operand;
  };
  const Case cases[] = {
      {"001", "C", "'001'"},
      {"O'Brien", "C", "'O''Brien'"},
      {"12", "N", "12"},
      {" 7 ", "N", "7"},
      {"-3", "", "-3"},
      {"1.5", "N", "1.5"},
      {"", "N", "''"},
      {"1 OR 1=1", "N", "'1 OR 1=1'"},
      {"0) OR (1=1", "", "'0) OR (1=1'"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TQZTreeView::KeyOperand(c.id, c.kind), QString(c.operand)) << c.id << "/" << c.kind;
}

TEST_F(ProgramDbTest, ANumberKeyedTreeReadsTheChildrenOfTheNumberOnly) {
  db();
  auto build = [](TQZTreeView &tree, const QString &rootId) {
    tree.DataBaseName = qz::db::MainDatabaseName;
    tree.RootId = rootId;
    tree.RootName = "程序组";
    tree.OnExpanding = [](TQZTreeView *t, QTreeWidgetItem *, bool &) {
      t->SetLevelSql(0,
                     "SELECT PROGRAM_ID, PROGRAM_NAME FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = ",
                     " ORDER BY PROGRAM_ID", "N", "", 0);
      t->SetLevelSql(1, "", "", "", "", 0);
    };
    tree.HookEvents();
    tree.SetLevelSql(1, "", "", "A", "", 0);
    tree.BuildTree();
    return tree.topLevelItem(0)->childCount();
  };
  TQZTreeView group;
  EXPECT_EQ(build(group, "2"), 2);
  // An id that is no number cannot widen the condition to every group.
  TQZTreeView broken;
  EXPECT_EQ(build(broken, "2 OR 1=1"), 0);
}

// A window of its own on the tree: its handler gives the level SQL.
class TreeWindowTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    addCategory("001", "文书", "G001", 1);
    addCategory("002", "科技", "G001", 2);
    addCategory("003", "会计", "G001", 3);
    addCategory("001001", "永久", "001", 1);
    addCategory("001002", "长期", "001", 2);
    addCategory("002001", "图纸", "002", 1);
    tree_ = std::make_unique<TQZTreeView>();
    tree_->DataBaseName = qz::db::MainDatabaseName;
    tree_->RootId = "G001";
    tree_->RootName = "档案类别";
    tree_->OnExpanding = [this](TQZTreeView *t, QTreeWidgetItem *node, bool &) {
      ++expandings_;
      t->SetLevelSql(0,
                     "SELECT ARCHIVE_TYPE_ID,ARCHIVE_TYPE_NAME FROM QZ_ARCHIVE_TYPE_TABLE WHERE "
                     "PRIOR_ID = ",
                     " ORDER BY ORDER_ID", "C", suffix_, zeroWidth_);
      t->SetLevelSql(1, "SELECT COUNT(*) FROM QZ_ARCHIVE_TYPE_TABLE WHERE PRIOR_ID = ", "", "C", "",
                     0);
      (void)node;
    };
    tree_->OnChange = [this](TQZTreeView *t, QTreeWidgetItem *node) {
      changes_ << t->GetNodeId(node);
    };
    tree_->SetColor = true;
    tree_->HookEvents();
    tree_->SetLevelSql(1, "", "", "A", "", 0);
    tree_->BuildTree();
  }
  QTreeWidgetItem *root() { return tree_->topLevelItem(0); }
  QTreeWidgetItem *node(const QString &id) {
    for (QTreeWidgetItemIterator it(tree_.get()); *it; ++it)
      if (tree_->GetNodeId(*it) == id) return *it;
    return nullptr;
  }

  std::unique_ptr<TQZTreeView> tree_;
  QString suffix_;
  int zeroWidth_ = 0;
  int expandings_ = 0;
  QStringList changes_;
};

TEST_F(TreeWindowTest, NodesFollowTheirCountsAndTheWindowsHandlers) {
  ASSERT_EQ(root()->childCount(), 3);
  EXPECT_EQ(expandings_, 1);
  // "会计" has no children: no expander, the leaf image.
  EXPECT_EQ(node("003")->childCount(), 0);
  EXPECT_EQ(tree_->ImageIndex(node("003")), TQZTreeView::imgLeaf);
  EXPECT_TRUE(TQZTreeView::HoldsPlaceholder(node("001")));

  // The first change after building does not reach the window; later ones do.
  tree_->setCurrentItem(node("002"));
  tree_->setCurrentItem(node("001"));
  EXPECT_EQ(changes_, QStringList{"001"});
  EXPECT_FALSE(tree_->SetColor);

  // A row added under a node never expanded is not added: it comes with the others.
  addCategory("001003", "短期", "001", 3);
  EXPECT_EQ(tree_->AddChild(node("001"), "短期", "001003"), nullptr);
  node("001")->setExpanded(true);
  EXPECT_EQ(expandings_, 2);
  ASSERT_EQ(node("001")->childCount(), 3);
  EXPECT_EQ(node("001003")->text(0), QString("短期"));
  // Under a loaded node it is added at once, and a leaf that gets a child becomes a parent.
  QTreeWidgetItem *added = tree_->AddChild(node("003"), "凭证", "003001");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(tree_->GetNodeName(added), QString("凭证"));
  EXPECT_TRUE(node("003")->isExpanded());
  EXPECT_EQ(tree_->ImageIndex(node("003")), TQZTreeView::imgHasChildren);
  EXPECT_EQ(tree_->ImageIndex(added), TQZTreeView::imgLeaf);

  tree_->SetNodeTextById("001001", "永久保管");
  EXPECT_EQ(node("001001")->text(0), QString("永久保管"));
  EXPECT_EQ(tree_->GetNodeName(node("001001")), QString("永久"));
  tree_->SetNodeName(node("001001"), "永久保管");
  EXPECT_EQ(tree_->GetNodeName(node("001001")), QString("永久保管"));
  EXPECT_EQ(tree_->GetNodeId(nullptr), QString());

  // A node with children is kept unless forced.
  responder().answer("请先删除该节点的子节点", qz::mrOk);
  EXPECT_FALSE(tree_->DeleteNode(node("001"), false));
  ASSERT_NE(node("001"), nullptr);
  EXPECT_TRUE(tree_->DeleteNode(node("001002"), false));
  EXPECT_EQ(node("001002"), nullptr);
  EXPECT_TRUE(tree_->DeleteNode(node("001"), true));
  EXPECT_EQ(node("001"), nullptr);
  EXPECT_EQ(node("001001"), nullptr);
  EXPECT_FALSE(tree_->DeleteNode(nullptr, true));
  EXPECT_EQ(root()->childCount(), 2);
}

TEST_F(TreeWindowTest, CaptionsRightsAndMessages) {
  // Captions: zero-padded to a width, with a suffix.
  zeroWidth_ = 4;
  suffix_ = "类";
  node("002")->setExpanded(true);
  EXPECT_EQ(node("002001")->text(0), QString("00图纸类"));
  EXPECT_EQ(tree_->GetNodeName(node("002001")), QString("图纸"));

  // At the rights level the rights query decides: nothing found restricts the children.
  tree_->BuildTree();
  db().Execute("UPDATE QZ_ARCHIVE_TYPE_TABLE SET NOTE = 'open' WHERE ARCHIVE_TYPE_ID = '001002'");
  tree_->RIGHT_LEVEL = 1;
  tree_->RIGHT_SQL1 =
      "SELECT ARCHIVE_TYPE_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE NOTE = 'all' AND ARCHIVE_TYPE_ID = ";
  tree_->RIGHT_SQL2 = "NOTE = 'open'";
  zeroWidth_ = 0;
  suffix_.clear();
  node("001")->setExpanded(true);
  ASSERT_EQ(node("001")->childCount(), 1);
  EXPECT_EQ(tree_->GetNodeId(node("001")->child(0)), QString("001002"));
  // With the right to everything below it, all children come.
  db().Execute("UPDATE QZ_ARCHIVE_TYPE_TABLE SET NOTE = 'all' WHERE ARCHIVE_TYPE_ID = '002'");
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, "
      "ORDER_ID) VALUES ('002002', '底图', '002', 2)");
  node("002")->setExpanded(true);
  EXPECT_EQ(node("002")->childCount(), 2);

  // Building without a root says so and leaves the tree as it was.
  tree_->RootId.clear();
  responder().answer("没有节点ID或没有节点名称，不能建立节点", qz::mrOk);
  tree_->BuildTree();
  EXPECT_EQ(tree_->topLevelItemCount(), 1);
}

TEST_F(TreeWindowTest, SelectedItemIsDrawnInTheSelectColour) {
  tree_->resize(240, 160);
  tree_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tree_.get()));
  tree_->setCurrentItem(node("002"));
  QTest::qWait(20);
  const QRect rect = tree_->visualItemRect(node("002"));
  const QImage image = tree_->viewport()->grab().toImage();
  qz::test::grabToPng(tree_.get(), "category_tree_selected");
  // Right of the text, inside the row.
  const QColor background = image.pixelColor(rect.right() - 4, rect.center().y());
  // The style may shade the selection by a step.
  const QColor want = toQColor(0xC08000);
  EXPECT_LE(std::abs(background.red() - want.red()) + std::abs(background.green() - want.green()) +
                std::abs(background.blue() - want.blue()),
            6)
      << background.name().toStdString();
  // Its text is white.
  int white = 0;
  for (int x = rect.left(); x < rect.right(); ++x)
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      if (qGray(image.pixel(x, y)) > 170) ++white;
  EXPECT_GT(white, 10);
}

}  // namespace

/*
 * Shows a tree whose children are queried only when a node opens. The constructor installs the
 * handlers, builds the root and makes it current; from then on QZTreeViewExpanding gives the tree
 * the SQL that fits the level of the opening node, and QZTreeViewChange copies the id and name of
 * each newly current node into SelectedTypeId and SelectedTypeName. OK only checks that the
 * current node is a category and closes. Closing by the other button leaves the two fields at the
 * last current node, so a caller has to look at the modal result before using them.
 */
#include "library/SelectArchivesTypeFormUnit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "library/QZTreeViewUnit.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Messages.h"

namespace {
const QString kRootId = QStringLiteral("G001");
const QString kRootName = QStringLiteral("档案类别");
// Both heads stop at the equals sign, so a parent id has to follow before the SQL is complete.
const QString kChildrenHead = QStringLiteral(
    "SELECT ARCHIVE_TYPE_ID,ARCHIVE_TYPE_NAME,ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE "
    "PRIOR_ID = ");
const QString kCountHead =
    QStringLiteral("SELECT Count(ARCHIVE_TYPE_ID) FROM QZ_ARCHIVE_TYPE_TABLE WHERE PRIOR_ID = ");
}  // namespace

TSelectArchivesTypeForm::TSelectArchivesTypeForm(QWidget *owner)
    : QDialog(owner ? owner->window() : nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName("SelectArchivesTypeForm");
  setWindowTitle(QStringLiteral("档案类别选择窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  QZTreeView = new TQZTreeView(this);
  QZTreeView->setObjectName("QZTreeView");
  QPalette palette = QZTreeView->palette();
  palette.setColor(QPalette::Base, Qt::white);
  QZTreeView->setPalette(palette);
  QZTreeView->Images = {style()->standardIcon(QStyle::SP_DirClosedIcon),
                        style()->standardIcon(QStyle::SP_DirOpenIcon),
                        style()->standardIcon(QStyle::SP_FileIcon)};
  QZTreeView->SetColor = true;
  Button_ok = new QPushButton(QStringLiteral("确定"), this);
  Button_ok->setObjectName("Button_ok");
  Button_Close = new QPushButton(QStringLiteral("关闭"), this);
  Button_Close->setObjectName("Button_Close");
  for (QPushButton *b : {Button_ok, Button_Close}) {
    // Without auto-default buttons, Enter in the tree does not press one of them.
    b->setAutoDefault(false);
    b->setFixedSize(75, 25);
  }
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button_ok);
  buttons->addSpacing(24);
  buttons->addWidget(Button_Close);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->setSpacing(8);
  layout->addWidget(QZTreeView, 1);
  layout->addLayout(buttons);
  resize(330, 420);

  connect(Button_ok, &QPushButton::clicked, this, &TSelectArchivesTypeForm::Button_okClick);
  connect(Button_Close, &QPushButton::clicked, this, &TSelectArchivesTypeForm::Button_CloseClick);
  // The signal's item and column are dropped: the slot goes by the tree's current item, so a
  // double click on the root gets the same prompt as OK.
  connect(QZTreeView, &QTreeWidget::itemDoubleClicked, this,
          &TSelectArchivesTypeForm::Button_okClick);
  connect(QZTreeView, &QTreeWidget::itemCollapsed, this,
          &TSelectArchivesTypeForm::QZTreeViewCollapsed);

  SelectedTypeId = kRootId;
  SelectedTypeName = kRootName;
  QZTreeView->OnExpanding = [this](TQZTreeView *tree, QTreeWidgetItem *node, bool &allow) {
    QZTreeViewExpanding(tree, node, allow);
  };
  QZTreeView->OnChange = [this](TQZTreeView *tree, QTreeWidgetItem *node) {
    QZTreeViewChange(tree, node);
  };
  QZTreeView->HookEvents();
  // BuildTree takes no arguments, so the root's id and name and the database have to be set before
  // it runs.
  QZTreeView->RootId = kRootId;
  QZTreeView->RootName = kRootName;
  QZTreeView->DataBaseName = qz::db::MainDatabaseName;
  // The root always shows an expander; its children are read when it opens.
  QZTreeView->SetLevelSql(1, "", "", "A", "", 0);
  QZTreeView->BuildTree();
  // The root starts as the current node, and OK refuses it until the user moves to a category.
  QZTreeView->setCurrentItem(QZTreeView->topLevelItem(0));
}

// Slot 0 takes the query that lists the children, slot 1 the one that counts a child's own
// children. The unnamed last parameter is left as it came, so this handler refuses no expansion.
void TSelectArchivesTypeForm::QZTreeViewExpanding(TQZTreeView *tree, QTreeWidgetItem *node,
                                                  bool &) {
  // Both slots are emptied first because they keep the texts of the node opened before. Level 4
  // fills only slot 0 and relies on slot 1 being empty here; a deeper level would get no query at
  // all.
  tree->SetLevelSql(0, "", "", "", "", 0);
  tree->SetLevelSql(1, "", "", "", "", 0);
  const int level = TQZTreeView::Level(node);
  if (level == 0) {
    // Under the root the parent id is written into the text itself; the deeper levels pass the
    // bare head with "C" instead.
    tree->SetLevelSql(0, kChildrenHead + "'G001'", OrderText, "", "", 0);
    tree->SetLevelSql(1, kCountHead, "", "C", "", 0);
  } else if (level >= 1 && level <= 3) {
    tree->SetLevelSql(0, kChildrenHead, OrderText, "C", "", 0);
    tree->SetLevelSql(1, kCountHead, "", "C", "", 0);
  } else if (level == 4) {
    // No count query: the fifth level shows as leaves.
    tree->SetLevelSql(0, kChildrenHead, OrderText, "C", "", 0);
  }
}

// Runs for the root too, so the fields can hold "G001"; without a current node both become empty.
void TSelectArchivesTypeForm::QZTreeViewChange(TQZTreeView *tree, QTreeWidgetItem *node) {
  if (!node) {
    SelectedTypeId.clear();
    SelectedTypeName.clear();
    return;
  }
  SelectedTypeId = tree->GetNodeId(node);
  SelectedTypeName = tree->GetNodeName(node);
}

void TSelectArchivesTypeForm::QZTreeViewCollapsed(QTreeWidgetItem *node) {
  QZTreeView->SetImageIndex(node, TQZTreeView::imgHasChildren);
}

// Refuses three cases: no current node, the root (it has no parent) and a placeholder row, which
// stands for no category. The window then stays open for another choice.
void TSelectArchivesTypeForm::Button_okClick() {
  QTreeWidgetItem *node = QZTreeView->currentItem();
  if (!node || !node->parent() || TQZTreeView::IsPlaceholder(node)) {
    ShowPromptMessageFor(nullptr, QStringLiteral("必须选择一个档案类别节点"));
    return;
  }
  done(qz::mrOk);
}

void TSelectArchivesTypeForm::Button_CloseClick() { done(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectArchivesTypeFormUnit.cpp"

/*
 * Builds a tree from SQL, one level per expansion. A node that may have children first gets a
 * placeholder child; expanding it removes the placeholder, runs the children query and adds a node
 * per row, and each new node may run a count query to decide on its own placeholder. Nodes carry
 * raw pointers to records in a linked list owned by the control, so nodes must go before their
 * records. HookEvents has to run before BuildTree if the root is to load its children at once, and
 * the level SQL must be set before a node loads.
 */
#include "library/QZTreeViewUnit.h"

#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <cmath>

#include "library/QZFun.h"
#include "platform/db/DataSet.h"

namespace {
// All three roles are stored in column 0. The first holds the address of the node's TTreeData as
// an integer, which does not own it.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kPlaceholderRole = Qt::UserRole + 3;
}  // namespace

// Draws a selected item in SelectColor with white text, then lets the window change the look.
class TQZTreeViewDelegate : public QStyledItemDelegate {
 public:
  // The tree is the delegate's QObject parent and deletes it, so tree_ stays valid for the
  // delegate's life.
  explicit TQZTreeViewDelegate(TQZTreeView *tree) : QStyledItemDelegate(tree), tree_(tree) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    QStyleOptionViewItem o(option);
    if (o.state & QStyle::State_Selected) {
      // Both groups are set so that the selection keeps its color when the window loses the focus.
      for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        o.palette.setColor(g, QPalette::Highlight, toQColor(tree_->SelectColor));
        o.palette.setColor(g, QPalette::HighlightedText, Qt::white);
      }
    }
    // Runs after the palette is set, so the handler can override the selection colors as well.
    if (tree_->hooked_ && tree_->OnCustomDrawItem)
      tree_->OnCustomDrawItem(tree_, tree_->itemFromIndex(index), o);
    QStyledItemDelegate::paint(painter, o, index);
  }

 private:
  TQZTreeView *tree_;
};

TQZTreeView::TQZTreeView(QWidget *parent)
    : QTreeWidget(parent),
      childQuery_(std::make_unique<TQuery>()),
      countQuery_(std::make_unique<TQuery>()) {
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TQZTreeViewDelegate(this));
  // Keys are written into the SQL as literals, so a colon in the text must not be taken for a
  // parameter.
  childQuery_->ParamCheck = false;
  countQuery_->ParamCheck = false;
}

TQZTreeView::~TQZTreeView() {
  childQuery_->Close();
  countQuery_->Close();
  // The nodes go before the data they point at.
  blockSignals(true);
  // With signals blocked, clearing does not reach changeHook, so OnChange is not called on a
  // control being destroyed.
  clear();
  freeData();
}

// Level 0 sets the children query; every other number sets the count query.
void TQZTreeView::SetLevelSql(int level, const QString &head, const QString &tail,
                              const QString &keyKind, const QString &suffix, int zeroWidth) {
  TTreeLevelSql &l = levels_[level == 0 ? 0 : 1];
  l.Head = head;
  l.Tail = tail;
  l.KeyKind = keyKind;
  l.Suffix = suffix;
  l.ZeroWidth = zeroWidth;
}

// Until this runs, expanding a node loads nothing and the window's handlers stay silent. The early
// return keeps a second call from connecting everything twice.
void TQZTreeView::HookEvents() {
  if (hooked_) return;
  hooked_ = true;
  connect(this, &QTreeWidget::itemExpanded, this, &TQZTreeView::expandingHook);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *current, QTreeWidgetItem *) { changeHook(current); });
}

// --- node data ------------------------------------------------------------------------------

int TQZTreeView::Level(const QTreeWidgetItem *node) {
  int level = 0;
  for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
  return level;
}

// Null for a null node and for a placeholder, which has no data role. Callers use that to tell
// real nodes apart.
TTreeData *TQZTreeView::NodeData(const QTreeWidgetItem *node) {
  return node ? reinterpret_cast<TTreeData *>(node->data(0, kDataRole).value<quintptr>()) : nullptr;
}

bool TQZTreeView::IsPlaceholder(const QTreeWidgetItem *node) {
  return node && node->data(0, kPlaceholderRole).toBool();
}

bool TQZTreeView::HoldsPlaceholder(const QTreeWidgetItem *node) {
  return node && node->childCount() == 1 && IsPlaceholder(node->child(0));
}

int TQZTreeView::ImageIndex(const QTreeWidgetItem *node) const {
  const QVariant v = node ? node->data(0, kImageRole) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

void TQZTreeView::SetImageIndex(QTreeWidgetItem *node, int index) {
  if (!node) return;
  // The index is kept even when Images has no such entry; only the icon is then empty.
  node->setData(0, kImageRole, index);
  node->setIcon(0, index >= 0 && index < Images.size() ? Images[index] : QIcon());
}

QString TQZTreeView::GetNodeId(QTreeWidgetItem *node) const {
  const TTreeData *d = NodeData(node);
  return d ? d->Id : QString();
}

QString TQZTreeView::GetNodeName(QTreeWidgetItem *node) const {
  const TTreeData *d = NodeData(node);
  return d ? d->Name : QString();
}

// Changes the record only; the text on screen stays as it is.
void TQZTreeView::SetNodeName(QTreeWidgetItem *node, const QString &name) {
  if (TTreeData *d = NodeData(node)) d->Name = name;
}

// Puts the record at the head of the list, which from then on owns it until unlinkData or
// freeData.
void TQZTreeView::pushData(TTreeData *nodeData) {
  nodeData->Prior = nullptr;
  nodeData->Next = list_;
  if (list_) list_->Prior = nodeData;
  list_ = nodeData;
}

void TQZTreeView::unlinkData(TTreeData *nodeData) {
  if (nodeData->Prior) nodeData->Prior->Next = nodeData->Next;
  if (nodeData->Next) nodeData->Next->Prior = nodeData->Prior;
  // Removing the head has no Prior to patch, so the list start moves on: for A-B-C without A, B
  // loses its Prior and becomes list_.
  if (list_ == nodeData) list_ = nodeData->Next;
  delete nodeData;
}

void TQZTreeView::freeData() {
  while (list_) {
    TTreeData *next = list_->Next;
    delete list_;
    list_ = next;
  }
}

void TQZTreeView::addPlaceholder(QTreeWidgetItem *node) {
  auto *placeholder = new QTreeWidgetItem(QStringList(PlaceholderText));
  placeholder->setData(0, kPlaceholderRole, true);
  if (node)
    node->addChild(placeholder);
  else
    addTopLevelItem(placeholder);
}

// --- SQL of a level -------------------------------------------------------------------------

QString TQZTreeView::childrenSql(QTreeWidgetItem *node, bool &ok) {
  ok = true;
  const TTreeLevelSql &l = levels_[0];
  // Without a key kind the query does not depend on the node, and the RIGHT_LEVEL condition below
  // is not applied either.
  if (l.KeyKind.isEmpty()) return l.Head + " " + l.Tail;
  const TTreeData *nodeData = NodeData(node);
  if (!nodeData) {
    ShowPromptMessageFor(nullptr, QStringLiteral("节点空"));
    ok = false;
    return QString();
  }
  const QString &id = nodeData->Id;
  const bool quoted = l.KeyKind == "C";
  const QString key = KeyOperand(id, l.KeyKind);
  // Level never returns less than 0, so the default RIGHT_LEVEL of -1 switches this check off.
  if (Level(node) == RIGHT_LEVEL) {
    ++queriesRun_;
    // An empty answer for this id narrows the children query by RIGHT_SQL2; any other answer
    // leaves it unrestricted. The id is quoted here whatever the key kind.
    const QString right = GetSqlValue(DataBaseName, RIGHT_SQL1 + QuotedStr(id) + " ");
    if (right.isEmpty()) {
      return quoted ? l.Head + key + " AND " + RIGHT_SQL2 + " " + l.Tail
                    : l.Head + key + "  AND " + RIGHT_SQL2 + " " + l.Tail;
    }
  }
  return l.Head + key + " " + l.Tail;
}

QString TQZTreeView::countSql(const QString &id) const {
  const TTreeLevelSql &l = levels_[1];
  // Without a key kind, Head must be the whole statement, as Tail is not added.
  if (l.KeyKind.isEmpty()) return l.Head;
  return l.Head + KeyOperand(id, l.KeyKind) + " " + l.Tail;
}

// For a kind other than "C", " 007 " becomes 7, "1.50" becomes 1.5 and "abc" becomes 'abc'.
QString TQZTreeView::KeyOperand(const QString &id, const QString &keyKind) {
  if (keyKind == QLatin1String("C")) return QuotedStr(id);
  // A number key goes in as the number it reads as; anything else only as a literal, which
  // can match no number and change nothing of the statement.
  const QString text = id.trimmed();
  bool whole = false;
  const qlonglong n = text.toLongLong(&whole);
  if (whole) return QString::number(n);
  bool real = false;
  const double d = text.toDouble(&real);
  if (real && std::isfinite(d)) return QString::number(d, 'g', 17);
  return QuotedStr(id);
}

// --- building -------------------------------------------------------------------------------

QTreeWidgetItem *TQZTreeView::AddNode(QTreeWidgetItem *parent, TTreeData *nodeData,
                                      const QString &id, const QString &caption) {
  // The record must already be in the list; callers link it before they come here.
  if (!list_) {
    ShowPromptMessageFor(nullptr, QStringLiteral("必须有头节点数据及未节点数据"));
    return nullptr;
  }
  auto *node = new QTreeWidgetItem(QStringList(caption));
  node->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(nodeData)));
  if (parent)
    parent->addChild(node);
  else
    addTopLevelItem(node);
  // The first child opens its parent. With hooks on, this re-enters expandingHook, which finds no
  // placeholder any more and so does not load again.
  if (parent && parent->childCount() == 1) parent->setExpanded(true);

  if (!parent || NodeData(parent)) {
    const TTreeLevelSql &counts = levels_[1];
    // Kind "A" gives each node an expander without a query, so one without children loses it only
    // when opened.
    if (counts.KeyKind == "A") {
      addPlaceholder(node);
    } else if (!counts.Head.isEmpty()) {
      // A query of its own is needed, because LoadChildren is still stepping through childQuery_
      // when it calls AddNode.
      countQuery_->Close();
      countQuery_->DatabaseName = DataBaseName;
      countQuery_->SetSQLText(countSql(id));
      ++queriesRun_;
      countQuery_->Open();
      // No row, no field or a count of 0 means no expander; a first field of "3" gives one.
      const bool hasChildren = !countQuery_->IsEmpty() && countQuery_->FieldCount() > 0 &&
                               MoneyTextToFloat(countQuery_->Fields(0)->AsString()) > 0;
      countQuery_->Close();
      if (hasChildren) addPlaceholder(node);
    }
  }
  return node;
}

void TQZTreeView::LoadChildren(QTreeWidgetItem *node) {
  if (!node || !HoldsPlaceholder(node)) return;
  // takeChild only detaches the item, so it is deleted here. As it goes before the query runs, a
  // node is loaded once, even when no rows come back.
  delete node->takeChild(0);
  if (levels_[0].Head.isEmpty()) return;
  bool ok = true;
  const QString sql = childrenSql(node, ok);
  if (!ok) return;

  childQuery_->Close();
  childQuery_->DatabaseName = DataBaseName;
  childQuery_->SetSQLText(sql);
  ++queriesRun_;
  childQuery_->Open();
  // A copy, so that padding and suffix stay the same for the whole batch.
  const TTreeLevelSql level = levels_[0];
  for (childQuery_->First(); !childQuery_->Eof(); childQuery_->Next()) {
    auto *nodeData = new TTreeData;
    nodeData->Id = childQuery_->Fields(0)->AsString();
    nodeData->Name = childQuery_->FieldCount() > 1 ? childQuery_->Fields(1)->AsString() : QString();
    pushData(nodeData);
    // Padding and suffix affect only the caption; the record keeps the name as read.
    const QString caption =
        (level.ZeroWidth != 0 ? ZeroPad(nodeData->Name, level.ZeroWidth) : nodeData->Name) +
        level.Suffix;
    QTreeWidgetItem *child = AddNode(node, nodeData, nodeData->Id, caption);
    SetImageIndex(node, imgHasChildren);
    SetImageIndex(child, child->childCount() == 0 ? imgLeaf : imgHasChildren);
  }
  childQuery_->Close();
}

void TQZTreeView::BuildTree() {
  // Each build resets the color, so a window that wants another must set it afterwards.
  SelectColor = 0xC08000;
  if (RootId.isEmpty() || RootName.isEmpty()) {
    ShowPromptMessageFor(nullptr, QStringLiteral("没有节点ID或没有节点名称，不能建立节点"));
    return;
  }
  // Reached only with a valid root, so a refused build leaves the old tree standing.
  clear();
  freeData();
  // The list is empty now, so the root's record becomes its head directly, and AddNode's check
  // passes.
  list_ = new TTreeData;
  list_->Id = RootId;
  list_->Name = RootName;
  QTreeWidgetItem *root = AddNode(nullptr, list_, RootId, RootName);
  SetImageIndex(root, imgHasChildren);
  // With hooks on, this loads the first level when the root received a placeholder.
  root->setExpanded(true);
}

// A null parent adds a top node. A null result for an unloaded parent is no error.
QTreeWidgetItem *TQZTreeView::AddChild(QTreeWidgetItem *parent, const QString &name,
                                       const QString &id) {
  // Not loaded yet: the new row comes with the others when the parent is expanded.
  if (HoldsPlaceholder(parent)) return nullptr;
  auto *nodeData = new TTreeData;
  nodeData->Id = id;
  nodeData->Name = name;
  pushData(nodeData);
  QTreeWidgetItem *node = AddNode(parent, nodeData, id, name);
  if (!node) return nullptr;
  SetImageIndex(parent, imgHasChildren);
  SetImageIndex(node, node->childCount() == 0 ? imgLeaf : imgHasChildren);
  return node;
}

bool TQZTreeView::DeleteNode(QTreeWidgetItem *node, bool force) {
  if (!node) return false;
  // A placeholder counts as a child, so without force a node not yet loaded is refused too.
  if (node->childCount() > 0 && !force) {
    ShowPromptMessageFor(nullptr, QStringLiteral("请先删除该节点的子节点"));
    return false;
  }
  // Taking child 0 each time is enough, since the others move up. Children go first so that their
  // records are unlinked as well.
  while (node->childCount() > 0) {
    QTreeWidgetItem *child = node->child(0);
    if (IsPlaceholder(child))
      delete node->takeChild(0);
    else
      DeleteNode(child, force);
  }
  if (TTreeData *nodeData = NodeData(node)) {
    // The pointer is cleared before its record is freed, so a handler that runs while the item is
    // deleted finds no data instead of a dangling address.
    node->setData(0, kDataRole, QVariant());
    unlinkData(nodeData);
  }
  delete node;
  // Removal can change the current item or take its last child, so its image is chosen anew.
  if (QTreeWidgetItem *now = currentItem())
    SetImageIndex(now, now->childCount() == 0 ? imgLeaf : imgHasChildren);
  return true;
}

// Retitles every loaded node with this id, but not the name in its record.
void TQZTreeView::SetNodeTextById(const QString &id, const QString &text) {
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if (const TTreeData *d = NodeData(*it); d && d->Id == id) (*it)->setText(0, text);
}

// --- hooks ----------------------------------------------------------------------------------

void TQZTreeView::expandingHook(QTreeWidgetItem *node) {
  // The window is asked only while the placeholder is there, which is its moment to set the SQL
  // through SetLevelSql.
  if (OnExpanding && node->childCount() > 0 && IsPlaceholder(node->child(0))) {
    bool allow = true;
    OnExpanding(this, node, allow);
    if (!allow) {
      // Closing the node again sends no collapse signal. The placeholder stays, so the next
      // expansion asks again.
      const QSignalBlocker blocker(this);
      node->setExpanded(false);
      return;
    }
  }
  LoadChildren(node);
  // Must follow LoadChildren, which sets this node's image to imgHasChildren for each row it adds.
  SetImageIndex(node, imgExpanded);
}

void TQZTreeView::changeHook(QTreeWidgetItem *current) {
  if (SetColor) {
    SetColor = false;
    return;
  }
  // current can be null when the tree is left without a current item, so handlers must allow for
  // it.
  if (OnChange) OnChange(this, current);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZTreeViewUnit.cpp"

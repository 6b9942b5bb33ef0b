#pragma once
// A tree over a code hierarchy stored in a table, loaded one level at a time: a node's children
// are read when it is first expanded, and a node shows an expander only when a count query says
// it has children. The owning window gives the SQL of each level in its expanding handler.
#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "platform/ui/Colors.h"

class TQuery;

// One node's data, kept in the control's doubly linked list.
struct TTreeData {
  TTreeData *Prior = nullptr;
  TTreeData *Next = nullptr;
  QString Id;
  QString Name;
};

// The SQL of one level: the children query (level 0) or the child-count query (level 1).
struct TTreeLevelSql {
  QString Head;
  QString Tail;
  QString KeyKind;  // '' none, "C" the id in quotes, "A" (counts) every node gets an expander
  QString Suffix;
  int ZeroWidth = 0;
};

class TQZTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  using TExpandingEvent = std::function<void(TQZTreeView *, QTreeWidgetItem *, bool &allow)>;
  using TChangeEvent = std::function<void(TQZTreeView *, QTreeWidgetItem *)>;
  using TCustomDrawItemEvent =
      std::function<void(TQZTreeView *, QTreeWidgetItem *, QStyleOptionViewItem &)>;

  // Node images, indexes into Images.
  enum { imgHasChildren = 0, imgExpanded = 1, imgLeaf = 2 };
  static inline const QString PlaceholderText = QStringLiteral("temp");

  explicit TQZTreeView(QWidget *parent = nullptr);
  ~TQZTreeView() override;

  QString DataBaseName;
  // When true, the next change of the selected node does not reach OnChange (then it is false).
  bool SetColor = false;
  TColor SelectColor = 0xC08000;
  int RIGHT_LEVEL = -1;
  QString RIGHT_SQL1;
  QString RIGHT_SQL2;
  QString RootId;
  QString RootName;
  // The window's image list.
  QList<QIcon> Images;

  // The window's handlers; called from the control's own once HookEvents has run.
  TExpandingEvent OnExpanding;
  TChangeEvent OnChange;
  TCustomDrawItemEvent OnCustomDrawItem;

  const TTreeLevelSql &LevelSql(int level) const { return levels_[level == 0 ? 0 : 1]; }
  void SetLevelSql(int level, const QString &head, const QString &tail, const QString &keyKind,
                   const QString &suffix, int zeroWidth);
  void HookEvents();
  void BuildTree();
  QTreeWidgetItem *AddChild(QTreeWidgetItem *parent, const QString &name, const QString &id);
  bool DeleteNode(QTreeWidgetItem *node, bool force);
  void SetNodeTextById(const QString &id, const QString &text);
  QString GetNodeId(QTreeWidgetItem *node) const;
  QString GetNodeName(QTreeWidgetItem *node) const;
  void SetNodeName(QTreeWidgetItem *node, const QString &name);
  void LoadChildren(QTreeWidgetItem *node);
  QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, TTreeData *data, const QString &id,
                           const QString &caption);

  // The node's depth: 0 for a top node.
  static int Level(const QTreeWidgetItem *node);
  static TTreeData *NodeData(const QTreeWidgetItem *node);
  static bool IsPlaceholder(const QTreeWidgetItem *node);
  // True when the node's children are not loaded yet (it holds only the placeholder).
  static bool HoldsPlaceholder(const QTreeWidgetItem *node);
  int ImageIndex(const QTreeWidgetItem *node) const;
  void SetImageIndex(QTreeWidgetItem *node, int index);

  // A node id as the level's SQL compares it: for key kind "C" a quoted literal, otherwise the
  // number it reads as (and a quoted literal when it is none).
  static QString KeyOperand(const QString &id, const QString &keyKind);

  // How many children and count queries have run (a view of the loading, for callers and tests).
  int QueriesRun() const { return queriesRun_; }

 private:
  QString childrenSql(QTreeWidgetItem *node, bool &ok);
  QString countSql(const QString &id) const;
  void pushData(TTreeData *data);
  void unlinkData(TTreeData *data);
  void freeData();
  void addPlaceholder(QTreeWidgetItem *node);
  void expandingHook(QTreeWidgetItem *node);
  void changeHook(QTreeWidgetItem *current);

  TTreeLevelSql levels_[2];
  TTreeData *list_ = nullptr;
  std::unique_ptr<TQuery> childQuery_;
  std::unique_ptr<TQuery> countQuery_;
  bool hooked_ = false;
  int queriesRun_ = 0;
  friend class TQZTreeViewDelegate;
};

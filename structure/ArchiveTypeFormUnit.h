#pragma once
// The category tree editor "档案类别录入编辑窗口": the tree of archive categories on the left,
// the chosen category's row on the right. A new category gets its parent's code followed by the
// next three-digit number among its siblings (first-level codes are the three digits alone,
// below the root "G001", which is no row), at most five levels deep, and the next 序号 among
// them. It also prints the outline of a category or of the whole tree.
#include <QSet>
#include <QString>

#include "platform/print/QuickRep.h"
#include "shell/QZDFormUnit.h"

class QFrame;
class QLabel;
class QTreeWidgetItem;
class TQZDBEdit;
class TQZTreeView;
class TPrevForm;

class TArchiveTypeForm : public TQZDForm {
  Q_OBJECT

 public:
  explicit TArchiveTypeForm(QWidget *owner = nullptr);
  ~TArchiveTypeForm() override;

  QLabel *Label8;  // the red hint line
  QFrame *Panel2;  // the tree's panel, disabled while a row is edited
  TQZTreeView *QZTreeView;
  QLabel *Label1;
  TQZDBEdit *QZDBEdit1;  // ARCHIVE_TYPE_NAME
  QLabel *Label2;
  TQZDBEdit *QZDBEdit2;  // NOTE
  QLabel *Label3;
  TQZDBEdit *QZDBEdit3;  // ORDER_ID
  QLabel *Label4;
  TQZDBEdit *QZDBEdit4;  // EDIT_NAME
  QLabel *Label5;
  TQZDBEdit *QZDBEdit5;  // EDIT_DATE
  QLabel *Label6;
  TQZDBEdit *QZDBEdit6;  // CREATE_NAME
  QLabel *Label7;
  TQZDBEdit *QZDBEdit7;  // CREATE_DATE
  // The outline rows of a print, kept in its cache only.
  TQZQuery *QyPrint;
  // The outline with running numbers in a "序号" column, and the one with outline numbers in
  // the names.
  TQuickRep *RepArchiveType;
  TQuickRep *RepArchiveTypeOrder;

  void FormShow() override;
  void QZTreeViewExpanding(TQZTreeView *tree, QTreeWidgetItem *node, bool &allowExpansion);
  void QZTreeViewChange(TQZTreeView *tree, QTreeWidgetItem *node);
  void QZTreeViewCollapsing(QTreeWidgetItem *node);
  void QueryAfterInsert(TDataSet *dataSet);
  void DSStateChange(QObject *sender);
  void button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_deleteClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void button_printClick(QObject *sender);
  void RepArchiveTypeStartPage(TQuickRep &report);
  void RepArchiveTypePreview(TQuickRep &report);
  void RepArchiveTypeOrderStartPage(TQuickRep &report);
  void RepArchiveTypeOrderPreview(TQuickRep &report);

  // Shows the selected category's row (none for the root) unless a row is being edited.
  void ShowSelectedType();
  // Appends the outline of the category `code` to the print query: its own row first when
  // `ownName` is given, then each child (numbered "k." when `numbering`), each followed by its
  // own children indented by two more blanks; at most five levels deep and no category twice,
  // whatever parent chains the table holds.
  void AppendOutline(const QString &indent, bool numbering, const QString &ownName,
                     const QString &ownNote, const QString &code);
  // The blanks after "k." that line up the names of a group whose count has `width` digits.
  static QString NumberPadding(int width, int k);

  // The selection: the node and its code ("G001" for the root).
  QTreeWidgetItem *SelectedNode() const { return selectedNode_; }
  QString SelectedTypeId() const { return selectedTypeId_; }
  // The preview window of the last print.
  TPrevForm *LastPreview() const;

  static const QString RootId;
  static const QString RootName;

 protected:
  void FormCreate() override;
  void FormActivate() override;

 private:
  struct OutlineLabels {
    TQRLabel *Company = nullptr;
    TQRLabel *PageCount = nullptr;
    TQRLabel *PageNumber = nullptr;
  };
  void buildOutlineReport(TQuickRep *report, bool runningNumbers, OutlineLabels &labels);
  void outlineStartPage(TQuickRep &report, OutlineLabels &labels);
  void outlinePreview(TQuickRep &report, bool rowNumbers);
  TInsertData *insertEntry(const QString &fieldName);
  void appendOutlineRow(const QString &name, const QString &note);
  // The children of `code` at `level` (1 below the printed category) and everything below
  // them; `placed` holds the codes already in the outline.
  void appendOutlineChildren(const QString &indent, bool numbering, const QString &code, int level,
                             QSet<QString> &placed);

  QTreeWidgetItem *selectedNode_ = nullptr;
  QString selectedTypeId_;
  // The code of the row being edited.
  QString editingTypeId_;
  OutlineLabels typeLabels_;
  OutlineLabels orderLabels_;
  // The page count the first preparation of a print found.
  int outlinePages_ = 0;
  QPointer<TPrevForm> lastPreview_;
};

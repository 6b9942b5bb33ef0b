#pragma once
// The category picker: the category tree below the root "G001", loaded level by level up to
// five levels; OK with a category chosen gives its id and name.
#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidgetItem;
class TQZTreeView;

class TSelectArchivesTypeForm : public QDialog {
  Q_OBJECT

 public:
  // The owner's window becomes the picker's parent window.
  explicit TSelectArchivesTypeForm(QWidget *owner = nullptr);

  TQZTreeView *QZTreeView;
  QPushButton *Button_ok;
  QPushButton *Button_Close;

  QString SelectedTypeId;
  QString SelectedTypeName;
  QString OrderText = QStringLiteral(" ORDER BY ORDER_ID");

  void QZTreeViewExpanding(TQZTreeView *tree, QTreeWidgetItem *node, bool &allow);
  void QZTreeViewChange(TQZTreeView *tree, QTreeWidgetItem *node);
  void QZTreeViewCollapsed(QTreeWidgetItem *node);
  void Button_okClick();
  void Button_CloseClick();
};

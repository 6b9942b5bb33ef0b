#pragma once
// The archive browser "档案资料录入编辑窗口": the category tree on the left, the archives of the
// chosen category on the right, searched with the search dialog and sorted by the sort keys of
// the field definitions. It is the hub from which the record editor, the item, document,
// picture and lending lists, the deletions and moves, the settings and the print are reached.
//
// Report templates find the list as "M,ArchiveForm.Query": the window is named "ArchiveForm"
// and its list query "Query".
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "reports/PrintDoor.h"
#include "shell/QZDFormUnit.h"

class QFrame;
class QSplitter;
class QStackedLayout;
class QTreeWidgetItem;
class TFindFormDialog;
class TQZ3DLabel;
class TQZNDBGrid;
class TQZThread;
class TQZTreeView;
class TQuery;
class TSelectArchivesTypeForm;

class TArchiveForm : public TQZDForm {
  Q_OBJECT

 public:
  explicit TArchiveForm(QWidget *owner = nullptr);
  ~TArchiveForm() override;

  // --- components --------------------------------------------------------------------------
  TToolButton *Button_Move;  // "关闭F12"
  QFrame *Panel2;            // the tree's panel, 220 wide
  TQZTreeView *QZTreeView;
  QSplitter *Splitter1;
  QFrame *Panel3;  // the condition bar
  TQZ3DLabel *QZ3DLabel1;
  TQZNDBGrid *DBGrid1;
  QFrame *PanelShow;          // "正在处理数据......", under the grid
  QFrame *Panel4;             // the bottom bar
  QFrame *Panel5;             // its inner panel, centred on every resize
  TToolButton *SpeedButton1;  // the items (caption DetailKindName)
  TToolButton *SpeedButton3;  // "档案电子文档"
  TToolButton *SpeedButton4;  // "档案图片资料"
  TToolButton *SpeedButton2;  // "档案借阅记录"
  // The category names the list looks its ARCHIVE_TYPE_NAME up in.
  TQuery *QyArchiveType;
  // The master field definitions, in FIELD_ORDER order.
  TQZQuery *QyFieldName;
  TUpdateSQL *UpdateSQL2;
  TFindFormDialog *FindFormDialog;
  TQZThread *QZThread;

  // --- what a caller sets before the window is shown -----------------------------------------
  QString PresetConditionCaption;
  QString PresetCondition;
  bool UsePresetCondition = false;

  // --- the window's state ------------------------------------------------------------------
  bool AutoArchiveId = false;
  QString CurrentTypeId;
  QString CurrentTypeName;
  QTreeWidgetItem *CurrentNode = nullptr;
  QString LoadedTypeId;
  QString TypeCondition;
  bool ListLoaded = false;
  bool SuppressTreeReload = false;
  QStringList SortCaptions;
  QStringList SortFields;
  // The category chooser, made on first need and kept until the window goes.
  TSelectArchivesTypeForm *TypeChooser();
  bool HasTypeChooser() const { return bool(typeChooser_); }

  // The condition that lists no archive (the search cancelled, or no tree).
  static QString NoArchiveCondition();
  static QString NoCategoryCondition();

  // --- handlers ----------------------------------------------------------------------------
  void FormShow() override;
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void FormCloseQuery(bool &canClose) override;
  void QZTreeViewExpanding(TQZTreeView *tree, QTreeWidgetItem *node, bool &allowExpansion);
  void QZTreeViewChange(TQZTreeView *tree, QTreeWidgetItem *node);
  void QZTreeViewCollapsing(QTreeWidgetItem *node);
  void DSStateChange(QObject *sender);
  void FindFormDialogPopupWindow(QString &value, QString &id, const QString &fieldName);
  void DBGrid1DblClick();
  void DBGrid1MouseRightDown();

  void button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_deleteClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void button_cancelClick(QObject *sender) override;
  void button_findClick(QObject *sender);
  void button_printClick(QObject *sender);
  void Button_OtherClick(QObject *sender);
  void Button_MoveClick(QObject *sender);
  void SpeedButton1Click(QObject *sender);
  void SpeedButton2Click(QObject *sender);
  void SpeedButton3Click(QObject *sender);
  void SpeedButton4Click(QObject *sender);

  // --- operations --------------------------------------------------------------------------
  // Builds the list's statement for the search and the category in force and opens it, unless
  // it stands open for them already; asks for the order once per search.
  void ReloadArchiveList();
  // The columns and checks from the field definitions.
  void EnsureDefaultMasterFields();
  void ApplyMasterColumnOrder();
  void ApplyMasterColumnSetup();
  void BuildMasterFieldArrays();
  void BuildMasterCheckArray();
  // The search dialog: false when cancelled; else the condition ('' for all data) and the
  // label's text.
  bool RunSearchDialog(QString &condition, QString &caption);
  // Re-centres the bottom bar's buttons.
  void CentreListButtons();
  // The record editor on the list's current archive: adding, editing or browsing.
  void OpenEditor(bool adding, bool editing);

  // --- deletion and moving -----------------------------------------------------------------
  // The list's BeforeDelete: the current archive's documents, pictures, items with theirs and
  // loans go first, inside the delete's transaction; a step that fails shows its message and
  // aborts, and the archive stays whole.
  void QueryBeforeDelete(TDataSet *dataSet);
  // "删除F7" here and in the record editor: the list's delete of its current archive and the
  // cascade before it, committed together; the stored files of the deleted rows are removed
  // only after that commit.
  void DeleteCurrentArchive();
  // The two batches of "批处理F8" over every listed archive, under the progress window; the
  // list is reopened after either, however it ended.
  void BatchMove();
  void BatchDelete();
  // "移动F9": the current archive to another category, without the checks, stamped.
  void MoveCurrentArchive();
  // A batch is under way: the window's own commands wait for its end.
  bool BatchRunning() const { return batchRunning_; }
  // Runs before each row of a batch (step -1, before the stop button is looked at) and before
  // each step of an archive's batch deletion (0 to 6): where a test presses keys or stops.
  std::function<void(int row, int step)> BatchStepHook;

  // --- settings and print ------------------------------------------------------------------
  // "设置档案字段": the field definitions window, for administrators with a node selected; the
  // columns, checks and layout follow a change.
  void EditFieldDefinitions();
  // After the definitions changed: checks, columns, sort keys and captions built anew, every
  // user's stored layout of the grid deleted, the list reopened under its search and order.
  void ApplyChangedDefinitions();
  // "设置档案提醒字段": the date slot and the days of the start-up reminder.
  void ChooseReminderField();
  // What the print door receives to print and export the list.
  qz::printdoor::PrintDoorFields ArchivePrintDoorFields() const;

 protected:
  void FormCreate() override;
  void FormActivate() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The refusals before the editor opens; true when it may open.
  bool mayOpenEditor(bool needsRows);
  // The refusal of a list button on an empty list; true when the list may open.
  bool mayOpenList(const QString &emptyMessage);
  // A command whose window is not installed yet: its button's caption in the program's words,
  // the button disabled meanwhile.
  void notAvailable(QAbstractButton *button);
  void showCondition();
  QString listStatement() const;

  // The window's commands off (and on again) for the length of a batch.
  void setBatchRunning(bool running);
  // The end of every batch: the list reopened with its statement, its controls back.
  void endBatch();

  std::unique_ptr<TSelectArchivesTypeForm> typeChooser_;
  // The stored files of the rows the running single delete removes.
  QStringList pendingStoredFiles_;
  bool batchRunning_ = false;
};

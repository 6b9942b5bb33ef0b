#pragma once
// The review window of the deletion of archives "档案删除窗口": the user finds the archives to
// delete with the search dialog, looks them over in the list and confirms with "删除". The
// window deletes nothing itself: OK hands the condition back to its opener.
#include <QStringList>
#include <memory>

#include "shell/QZAppPopFormUnit.h"

class TFindFormDialog;
class TQZ3DLabel;
class TSelectArchivesTypeForm;

class TDeleteArchivesForm : public TQZAppPopForm {
  Q_OBJECT

 public:
  explicit TDeleteArchivesForm(QWidget *owner = nullptr);
  ~TDeleteArchivesForm() override;

  TQZ3DLabel *Label24;
  // The master field definitions, ordered by FIELD_ORDER.
  TQZQuery *QyFieldName;
  TUpdateSQL *UpdateSQL2;
  TFindFormDialog *FindFormDialog;
  // The sort keys offered once per window: captions and the master columns they sort by.
  QStringList SortCaptions;
  QStringList SortFields;

  // The WHERE condition handed back on OK; empty means every archive.
  QString DeleteCondition;
  // The ORDER BY clause of the list.
  QString SortOrder;

  // The condition that lists no archive (the first search cancelled).
  static QString NoArchiveCondition();
  // The list's SELECT for a condition and an order: every master column and the category name.
  static QString ListSql(const QString &condition, const QString &order);

  void FormShow() override;
  void button_findClick(QObject *sender);
  // "删除": confirms, then closes with OK.
  void button_OkClick(QObject *sender) override;
  // Reads the list again for DeleteCondition (asking for the sort order the first time).
  void ReloadList();
  // The search dialog's value pickers: the category picker and the pick lists of the slots.
  void FindFormDialogPopupWindow(QString &value, QString &id, const QString &fieldName);
  // Taken over from the item list: clears the documents and pictures of the current row's item.
  void QueryBeforeDelete(TDataSet *dataSet);
  void DBGridContextMenu();

  // The category picker, made on first use and kept while the window lives.
  TSelectArchivesTypeForm *ArchiveTypeForm();

 protected:
  void FormCreate() override;

 private:
  void arrangeColumns(const QStringList &definitionFields);
  QStringList buildFieldsData();
  // The search dialog; `first` tells the search of the show from the search button's.
  void runSearch(bool first);
  void setConditionLabel(const QString &text);

  std::unique_ptr<TSelectArchivesTypeForm> typeForm_;
  bool sortAsked_ = false;
};

#pragma once
// The lookup-list editor and picker "数据选择编辑窗口": one modal window over any one of the
// program's pick-list tables (the text slots of archives and items, the borrowers). The caller
// creates it, calls SetLookupTable, opens Query, shows it modally and, on OK, reads the value
// column of Query's current row. In the same window the user adds, changes and deletes entries
// and searches them by a part of the text (Enter in the search edit).
#include "shell/EditListForm.h"

class QStackedLayout;

class TSelectEditForm : public TEditListForm {
  Q_OBJECT

 public:
  // Ready for SetLookupTable when constructed (the creation handler has run).
  explicit TSelectEditForm(QWidget *owner = nullptr);

  // The input row holds, in one place, the value edit QZDBEdit1 of the row being added or
  // changed and the search text QZEdit1, shown while browsing.
  TQZEdit *QZEdit1;

  TEditDataArray EditData;
  QString LookupCaption;
  QString LookupField;  // the value column
  QString LookupTable;  // as the caller passed it, blanks included
  QString ListSql;      // the statement that lists every entry
  // An optional restriction of the list to rows whose FilterFieldName column holds
  // FilterValue; new rows get that value. Both empty unless the caller sets them.
  QString FilterFieldName;
  QString FilterValue;

  // Sets the window up for the value column `fieldName` of `tableName`, titled `caption`. A
  // table that is not one of the program's pick lists, or a column that is not its value
  // column, fails with EDatabaseError and leaves the window as it was.
  void SetLookupTable(const QString &fieldName, const QString &caption, const QString &tableName);

  // The search statement for a typed text (trimmed; it enters as a quoted literal).
  QString SearchSql(const QString &typed) const;

  void FormShow() override;

  void button_addClick(QObject *sender);
  void button_editClick(QObject *sender);
  void button_deleteClick(QObject *sender);
  void button_AllClick(QObject *sender);
  void QZEdit1KeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
  void QueryAfterInsert(TDataSet *dataSet);
  void QueryAfterPost(TDataSet *dataSet);
  void QueryAfterScroll(TDataSet *dataSet);
  void DSStateChange(QObject *sender) override;

 protected:
  void FormCreate() override;

 private:
  // Reopens Query on a statement.
  void reopen(const QString &sql);
  void copyValueToSearchEdit();

  QStackedLayout *inputStack_;
};

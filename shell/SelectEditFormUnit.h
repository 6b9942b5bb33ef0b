#pragma once
// The lookup-list editor and picker "数据选择编辑窗口": one modal window over any one of the
// program's pick-list tables (the text slots of archives and items, the borrowers). The caller
// creates it, calls SetLookupTable, opens Query, shows it modally and, on OK, reads the value
// column of Query's current row. In the same window the user adds, changes and deletes entries
// and searches them by a part of the text (Enter in the search edit).
#include <QFrame>

#include "library/QZDataSourceUnit.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZQueryUnit.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

class QLabel;
class QStackedLayout;

class TSelectEditForm : public TForm {
  Q_OBJECT

 public:
  // Ready for SetLookupTable when constructed (the creation handler has run).
  explicit TSelectEditForm(QWidget *owner = nullptr);
  ~TSelectEditForm() override;

  QFrame *Panel1;  // the input row
  QLabel *Label1;
  TQZDBEdit *QZDBEdit1;  // the value of the row being added or changed
  TQZEdit *QZEdit1;      // the search text, in the same place while browsing
  TQZNDBGrid *DBGrid;
  QFrame *Panel2;  // the buttons
  TBitBtn *button_close;
  TBitBtn *button_Ok;
  TBitBtn *button_add;
  TBitBtn *button_edit;
  TBitBtn *button_delete;
  TBitBtn *button_save;
  TBitBtn *button_cancel;
  TBitBtn *button_All;
  TQZQuery *Query;
  TQZDataSource *DS;
  TUpdateSQL *UpdateSQL1;

  TFieldsDataArray FieldsData;
  TCheckDataArray CheckData;
  TInsertDataArray InsertData;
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

  void FormShow();
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
  void FormCloseQuery(bool &canClose);

  void button_addClick(QObject *sender);
  void button_editClick(QObject *sender);
  void button_deleteClick(QObject *sender);
  void button_saveClick(QObject *sender);
  void button_cancelClick(QObject *sender);
  void button_OkClick(QObject *sender);
  void button_closeClick(QObject *sender);
  void button_AllClick(QObject *sender);
  void DBGridDblClick(QObject *sender);
  void QZEdit1KeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
  void QueryAfterInsert(TDataSet *dataSet);
  void QueryAfterPost(TDataSet *dataSet);
  void QueryAfterScroll(TDataSet *dataSet);
  void DSStateChange(QObject *sender);

 protected:
  void FormCreate() override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool editingOrInserting() const;
  // Reopens Query on a statement.
  void reopen(const QString &sql);
  void copyValueToSearchEdit();

  QStackedLayout *inputStack_;
  bool shownOnce_ = false;
};

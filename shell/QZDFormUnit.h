#pragma once
// The menu window with one query: the tool bar's add, edit, delete, save, cancel, check and
// navigation act on the query through its own operations, the data source colours and locks
// the window's controls and narrows the buttons by the user's rights, read at the show for the
// window's program group and program.
#include <QFrame>
#include <QPointer>

#include "library/QZDataSourceUnit.h"
#include "library/QZGlobals.h"
#include "library/QZQueryUnit.h"
#include "platform/db/UpdateSQL.h"
#include "shell/QZAppUnit.h"

class TQZDForm : public TQZAppForm {
  Q_OBJECT

 public:
  explicit TQZDForm(QWidget *owner = nullptr);

  QFrame *Panel1;  // the window's own fields and grids
  TQZQuery *Query;
  TQZDataSource *DS;
  TUpdateSQL *UpdateSQL1;

  // Which of add and edit was pressed last.
  bool IsAdding = false;
  bool IsEditing = false;
  // The SELECT head and ORDER BY tail of the window's list query.
  QString SelectText;
  QString OrderByText;
  // The descriptions the derived window fills and hands to its query and grids.
  TFieldsDataArray FieldsData;
  TCheckDataArray CheckData;
  TInsertDataArray InsertData;
  TEditDataArray EditData;
  // What add, edit, delete, save and cancel act on, and what the navigation moves: Query.
  QPointer<TQZQuery> WorkQuery;
  QPointer<TDataSet> NavDataSet;

  void FormShow() override;

  virtual void button_addClick(QObject *sender);
  virtual void button_editClick(QObject *sender);
  virtual void button_deleteClick(QObject *sender);
  void button_saveClick(QObject *sender) override;
  virtual void button_cancelClick(QObject *sender);
  void button_checkClick(QObject *sender) override;
  virtual void button_FirstClick(QObject *sender);
  virtual void button_LastClick(QObject *sender);
  virtual void Button_PriorClick(QObject *sender);
  virtual void Button_NextClick(QObject *sender);

 protected:
  void FormCreate() override;
  void FormClose(TCloseAction &action) override;

 private:
  // The work query, open; the silent abort when it is not.
  TQZQuery *activeWorkQuery() const;
};

#pragma once
// The modal pop-up list: a grid over the list's own query, with add, edit, delete, find, save,
// cancel, print, OK and close. Its rights come from its opener (a copy of the opener's Rights,
// set between creating and showing it) or, when a derived list names its program, from the
// rights table. OK needs a row; the list hides on close and its creator frees it.
#include <QFrame>

#include "library/QZDataSourceUnit.h"
#include "library/QZGlobals.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZQueryUnit.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "shell/QZChildUnit.h"
#include "shell/QZMainUnit.h"

class TQZAppPopForm : public TForm {
  Q_OBJECT

 public:
  explicit TQZAppPopForm(QWidget *owner = nullptr);
  ~TQZAppPopForm() override;

  QFrame *Panel1;
  QFrame *Panel3;     // the derived list's own fields, above the grid
  QFrame *Panel1000;  // holds the grid
  TQZNDBGrid *DBGrid;
  QFrame *Panel2;  // the buttons
  TBitBtn *button_add;
  TBitBtn *button_edit;
  TBitBtn *button_delete;
  TBitBtn *button_find;
  TBitBtn *button_save;
  TBitBtn *button_cancel;
  TBitBtn *Button_Print;
  TBitBtn *button_Ok;
  TBitBtn *button_close;
  TQZQuery *Query;
  TQZDataSource *DS;
  TUpdateSQL *UpdateSQL1;
  TQZChild *QZChild;

  TFieldsDataArray FieldsData;
  TCheckDataArray CheckData;
  TInsertDataArray InsertData;
  TEditDataArray EditData;
  // The program whose rights the list reads; empty unless the derived list sets them.
  QString ProgramGroupName;
  QString ProgramName;
  QString SelectText;
  QString OrderByText;
  // Add is on after creation, the others off; an opener may change them before showing the
  // list (clearing Add opens it read-only).
  TRightData Rights;

  virtual void FormShow();
  virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift);

  // Gives a query of the list the session's period ("YYYYMM"), user, today, focus colour and
  // dialect, as the show does for Query.
  void PrepareQuery(TQZQuery *query);
  // Activates DS and gives it the list's rights (add, edit and delete by the Add byte, print,
  // check by the Verify byte) and the session's colours; the add, edit and delete buttons follow
  // the Add byte.
  void ApplyRights();
  virtual void FormCloseQuery(bool &canClose);

  virtual void button_addClick(QObject *sender);
  virtual void button_editClick(QObject *sender);
  virtual void button_deleteClick(QObject *sender);
  virtual void button_saveClick(QObject *sender);
  virtual void button_cancelClick(QObject *sender);
  virtual void button_OkClick(QObject *sender);
  virtual void button_closeClick(QObject *sender);
  // Does nothing: derived lists give the grid's double click its meaning.
  virtual void DBGridDblClick(QObject *sender);

 protected:
  void FormCreate() override;
  void FormClose(TCloseAction &action) override;
  bool PressButton(QAbstractButton *button) { return qz::pressButton(button, this, true); }
};

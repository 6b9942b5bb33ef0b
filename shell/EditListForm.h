#pragma once
// The body of the modal lists whose rows are changed in place and one of them taken: an input
// row (a caption and the data edit of the row's value) above a grid of the rows, and a row of
// buttons below (add, edit, delete, save, cancel, all rows, OK, close). The window sees every
// key first: the function keys press their buttons while these are enabled, F3 (and, where the
// window says so, Enter) takes the row while it is browsed. OK needs a row; closing is refused
// while a row is being written. It is centred on the screen the first time it is shown.
#include <QFrame>
#include <QList>

#include "library/QZDataSourceUnit.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZQueryUnit.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

class QLabel;

class TEditListForm : public TForm {
  Q_OBJECT

 public:
  ~TEditListForm() override;

  QFrame *Panel1;  // the input row
  QLabel *Label1;
  TQZDBEdit *QZDBEdit1;  // the value of the row being changed
  // Made by buildList.
  TQZNDBGrid *DBGrid = nullptr;
  QFrame *Panel2 = nullptr;  // the buttons
  TBitBtn *button_add = nullptr;
  TBitBtn *button_edit = nullptr;
  TBitBtn *button_delete = nullptr;
  TBitBtn *button_save = nullptr;
  TBitBtn *button_cancel = nullptr;
  TBitBtn *button_All = nullptr;
  TBitBtn *button_Ok = nullptr;
  TBitBtn *button_close = nullptr;
  TQZQuery *Query = nullptr;
  TQZDataSource *DS = nullptr;
  TUpdateSQL *UpdateSQL1 = nullptr;

  TFieldsDataArray FieldsData;
  TCheckDataArray CheckData;
  TInsertDataArray InsertData;

  // Runs once, when the window is first shown.
  virtual void FormShow() = 0;
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
  void FormCloseQuery(bool &canClose);

  // Writes the edit's text into its column and posts the row being written; the grid gets the
  // focus.
  void button_saveClick(QObject *sender);
  void button_cancelClick(QObject *sender);
  void button_OkClick(QObject *sender);
  void button_closeClick(QObject *sender);
  void DBGridDblClick(QObject *sender);
  // The value edit is writable, and has the focus, only while a row is being written.
  virtual void DSStateChange(QObject *sender);

 protected:
  // One of the window's buttons: where it is kept, its name and caption.
  struct ListButton {
    TBitBtn *TEditListForm::*member;
    const char *name;
    const char *caption;
  };

  // Builds the caption, the label and the value edit; the window places them with
  // buildList.
  TEditListForm(QWidget *owner, const QString &name, const QString &caption, const QString &label);

  // Places `input` (the value edit, or a place that holds it) after the label and builds the
  // grid, the buttons, the query, its update object and the data source, linked to the edit,
  // the grid and the buttons common to every list. `buttons` names all eight, in the order
  // they are created (their tab order).
  void buildList(QWidget *input, const QList<ListButton> &buttons);

  bool editingOrInserting() const;

  // Enter takes the row as F3 does while a row is browsed.
  bool EnterTakesRow = false;

  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool shownOnce_ = false;
};

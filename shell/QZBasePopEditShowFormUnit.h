#pragma once
// The modal record editor or viewer: no query of its own, it works on the data set of the
// window that opened it (EditDataSet), so that the opener's grid shows every change at once.
// The opener copies its own Rights into the editor's before showing it. Add, edit, delete,
// save, cancel, print, OK, close and four navigation buttons; the editor hides on close and its
// creator frees it.
#include <QFrame>
#include <QPointer>
#include <initializer_list>

#include "library/QZDataSourceUnit.h"
#include "library/QZQueryUnit.h"
#include "shell/QZBaseFormUnit.h"

class TQZBasePopEditShowForm : public TQZBaseForm {
  Q_OBJECT

 public:
  explicit TQZBasePopEditShowForm(QWidget *owner = nullptr);

  QFrame *Panel1;  // the derived editor's fields
  QFrame *Panel2;  // the buttons
  TBitBtn *Button_add;
  TBitBtn *button_edit;
  TBitBtn *button_delete;
  TBitBtn *button_save;
  TBitBtn *button_cancel;
  TBitBtn *Button_Print;
  TBitBtn *button1_first;
  TBitBtn *button1_prior;
  TBitBtn *button1_next;
  TBitBtn *button1_last;
  TBitBtn *button_Ok;
  TBitBtn *button_close;
  TQZDataSource *DS;

  bool IsAdding = false;
  // When both are set the editor reads its own rights; openers leave them empty and copy
  // their Rights instead.
  QString RightsGroupName;
  QString RightsProgramName;
  // The opener's query; set before the editor is shown.
  QPointer<TQZQuery> EditDataSet;

  void FormShow() override;
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void FormCloseQuery(bool &canClose) override;

  virtual void Button_addClick(QObject *sender);
  virtual void button_editClick(QObject *sender);
  virtual void button_deleteClick(QObject *sender);
  virtual void button_saveClick(QObject *sender);
  virtual void button_cancelClick(QObject *sender);
  virtual void button_OkClick(QObject *sender);
  virtual void button_closeClick(QObject *sender);
  virtual void button1_firstClick(QObject *sender);
  virtual void button1_priorClick(QObject *sender);
  virtual void button1_nextClick(QObject *sender);
  virtual void button1_lastClick(QObject *sender);

 protected:
  void FormClose(TCloseAction &action) override;
  void FormActivate() override;

  // The buttons in two rows without print and OK: each at its place, all of one size.
  struct ButtonPlace {
    QWidget *button;
    int left, top;
  };
  void placeButtonsInTwoRows(std::initializer_list<ButtonPlace> places, int width, int height);

 private:
  // The opener's query, open; the silent abort when it is not.
  TQZQuery *activeDataSet() const;
};

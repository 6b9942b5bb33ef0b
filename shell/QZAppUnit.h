#pragma once
// The window with a tool bar: add, edit, delete, save, cancel, find, the four navigation
// buttons, supplement, check, print and close, with their captions under their images. F5 to
// F12 press their buttons while the buttons are enabled, shown and have a handler; the key
// still goes on to the focused control.
#include "shell/QZBaseFormUnit.h"

class QVBoxLayout;

class TQZAppForm : public TQZBaseForm {
  Q_OBJECT

 public:
  explicit TQZAppForm(QWidget *owner = nullptr);

  TCoolBar *CoolBar1;
  TToolBar *ToolBar1;
  TToolButton *button_add;
  TToolButton *button_edit;
  TToolButton *button_delete;
  TToolButton *button_save;
  TToolButton *button_cancel;
  TToolButton *button_find;
  TToolButton *button_First;
  TToolButton *button_Prior;
  TToolButton *button_next;
  TToolButton *button_Last;
  TToolButton *Button_Other;
  TToolButton *button_check;
  TToolButton *button_print;
  TToolButton *button_close;

  void FormShow() override;
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

  virtual void button_saveClick(QObject *sender);
  virtual void button_checkClick(QObject *sender);
  virtual void button_closeClick(QObject *sender);

  // The images of the tool buttons, in the order of the buttons above.
  static QList<QIcon> ToolImages();

 protected:
  void FormClose(TCloseAction &action) override;
  // The window's layout: the cool bar on top; derived windows add what goes below.
  QVBoxLayout *FormLayout() const { return formLayout_; }

 private:
  QVBoxLayout *formLayout_;
};

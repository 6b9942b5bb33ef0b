#pragma once
// The detail-level title dialog "标题编辑修改窗口": renames the detail level everywhere at once,
// in the names of the detail query and the detail document query (under which their rights
// are found), in the session titles and in the main window's menu items, tool button and
// picture labels. Esc presses "保存"; "关闭" and the close box change nothing.
#include "structure/PanelDialog.h"

class TQZEdit;

class TSetTitleNameForm : public TPanelDialog {
  Q_OBJECT

 public:
  explicit TSetTitleNameForm(QWidget *owner = nullptr);

  TQZEdit *QZEdit1;
  TBitBtn *Button_Close;

  void FormShow() override;
  void Button_okClick(QObject *sender);
  void Button_CloseClick(QObject *sender);

 protected:
  void FormCreate() override;
};

#pragma once
// The reminder field dialog "档案提醒字段选择设置窗口": which date slot of the archives the
// start-up reminder watches, and how many days ahead it warns. The caller fills the list with
// the captions of the date slots and two empty items, shows the dialog modally and reads the
// list's and the days edit's texts afterwards, whatever the result. Its one way out is "确定"
// (Esc presses it), which asks for the days when a slot is chosen; it has no close box.
#include "structure/PanelDialog.h"

class QLabel;
class TQZComboBox;
class TQZEdit;

class TSetArchivesDatePromptForm : public TPanelDialog {
  Q_OBJECT

 public:
  explicit TSetArchivesDatePromptForm(QWidget *owner = nullptr);

  QLabel *Label1;
  QLabel *Label2;
  TQZComboBox *QZDBComboBox1;  // the caption of the slot watched
  TQZEdit *QZEdit1;            // the days

  void FormShow() override;
  void Button_okClick(QObject *sender);
};

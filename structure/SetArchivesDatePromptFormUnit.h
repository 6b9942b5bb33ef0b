#pragma once
// The reminder field dialog "档案提醒字段选择设置窗口": which date slot of the archives the
// start-up reminder watches, and how many days ahead it warns. The caller fills the list with
// the captions of the date slots and two empty items, shows the dialog modally and reads the
// list's and the days edit's texts afterwards, whatever the result. Its one way out is "确定"
// (Esc presses it), which asks for the days when a slot is chosen; it has no close box.
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

class QFrame;
class QLabel;
class QShowEvent;
class TQZComboBox;
class TQZEdit;

class TSetArchivesDatePromptForm : public TForm {
  Q_OBJECT

 public:
  explicit TSetArchivesDatePromptForm(QWidget *owner = nullptr);

  QFrame *Panel1;
  QLabel *Label1;
  QLabel *Label2;
  TQZComboBox *QZDBComboBox1;  // the caption of the slot watched
  TQZEdit *QZEdit1;            // the days
  TBitBtn *Button_ok;

  void FormShow();
  void Button_okClick(QObject *sender);

 protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

#pragma once
// The numbering and start-up settings "编号方式设置窗口": automatic numbers of archives, items
// and loans, the overdue-lending reminder, the automatic backup, and how archive numbers are
// numbered and checked for repeats. Its one button saves; Esc presses it too.
#include <QDialog>

class QCheckBox;
class QFrame;
class QPushButton;
class TRadioGroup;

class TSetAutoIDForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSetAutoIDForm(QWidget *owner = nullptr);

  QFrame *Panel1;
  QFrame *Panel2;
  QCheckBox *CheckBox1;
  QCheckBox *CheckBox2;
  QCheckBox *CheckBox3;
  QCheckBox *CheckBox5;
  QCheckBox *CheckBox4;
  TRadioGroup *RadioGroup1;
  QPushButton *Button_ok;

  void FormShow();
  void Button_okClick();

  void reject() override;

 protected:
  void showEvent(QShowEvent *event) override;
};

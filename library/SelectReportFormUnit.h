#pragma once
// The option window "打印选择窗口": two radio options (a third one hidden until a caller shows
// it) and "确定", which Esc presses too. Callers replace the caption and the option captions,
// show it modally (modal result 1 on OK) and read which option is checked.
#include <QDialog>

class QKeyEvent;
class QPushButton;
class QRadioButton;

class TSelectReportForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectReportForm(QWidget *owner = nullptr);

  QRadioButton *RadioButton1;
  QRadioButton *RadioButton2;
  QRadioButton *RadioButton3;
  QPushButton *Button_ok;

  // OK needs a checked option ("必须选择一个选项" otherwise): any of the three while the first
  // is shown, else the first or the second.
  void Button_okClick();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
};

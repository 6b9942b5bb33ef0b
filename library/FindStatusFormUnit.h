#pragma once
// The state selection window "状态选择窗口": whether returned or not returned loans are searched.
// OK (result 1) needs a state; "关闭" answers 2. Esc presses OK, as the window's cancel button.
#include <QDialog>

class QLabel;
class QPushButton;
class TQZComboBox;

class TFindStatusForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFindStatusForm(QWidget *parent = nullptr);

  QLabel *Label1;
  TQZComboBox *QZComboBox1;
  QPushButton *Button_ok;
  QPushButton *Button_Close;

  void Button_okClick();
  void Button_CloseClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void reject() override;
};

#pragma once
// "新用户的初始口令": the administrator sets the password that users added from now on receive,
// typed twice. It is stored as the setting InitialUserPassword and never shown again.
#include <QDialog>

class QLabel;
class QPushButton;
class TQZEdit;

class TInitialPasswordForm : public QDialog {
  Q_OBJECT

 public:
  explicit TInitialPasswordForm(QWidget *parent = nullptr);

  QLabel *Label1;
  QLabel *Label2;
  QLabel *LabelNote;
  TQZEdit *QZEdit1;  // the initial password
  TQZEdit *QZEdit2;  // its confirmation
  QPushButton *Button_ok;
  QPushButton *Button_Close;

  // Checks both texts and stores the password; the window closes with OK once it is stored.
  void Button_okClick();

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void refuse(const QString &message, TQZEdit *focus);
};

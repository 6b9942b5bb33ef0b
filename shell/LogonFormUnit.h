#pragma once
// The login window "用户登陆窗口": a user id or name and the password. A correct pair fills the
// session's user values and closes with OK; three failures are each answered with a message,
// a fourth ends the program (the window closes with Cancel). Passwords are checked against
// the stored hashes and are never shown.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TQZComboBox;
class TQZEdit;

class TLogonForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLogonForm(QWidget *owner = nullptr);

  QFrame *Panel1;
  QLabel *Image1;
  QLabel *LongNameLabel;
  QLabel *LongPasswordLabel;
  TQZComboBox *UserIDBox;
  TQZEdit *PasswordEdit;
  QPushButton *ButtonOK;
  QPushButton *ButtonCancel;

  // The failed attempts of this window.
  int FailureCount() const { return failures_; }

  void FormCreate();
  void FormShow();
  // Keys are the controls' key codes (qz::keyCode).
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
  void UserIDBoxKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
  void ButtonOKClick();
  void ButtonCancelClick();

  // The small key picture at the window's left.
  // Esc and the window's close button end it as the cancel button does.
  void reject() override;

  static QPixmap KeyPicture(int size);

 protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  int failures_ = 0;
  bool shown_ = false;
};

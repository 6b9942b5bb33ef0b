#pragma once
// The password change "用户口令修改窗口": the logged-in user's old password, the new one and its
// confirmation. The old password is checked against the stored hash; the new one is stored as a
// new hash. No password is ever shown.
#include "shell/QZBaseFormUnit.h"

class QFrame;
class QLabel;
class TQZEdit;

class TPasswordChangeForm : public TQZBaseForm {
  Q_OBJECT

 public:
  explicit TPasswordChangeForm(QWidget *owner = nullptr);

  QFrame *Panel1;
  QLabel *Label3;
  QLabel *Label1;
  QLabel *Label2;
  TQZEdit *QZEdit3;  // old password
  TQZEdit *QZEdit1;  // new password
  TQZEdit *QZEdit2;  // confirmation
  TBitBtn *Button_ok;
  TBitBtn *Button_Close;

  void FormShow() override;
  // Qt key codes, as the companion hands them on.
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
  // The controls' key codes (qz::keyCode).
  void QZEdit1KeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
  void Button_okKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
  void Button_okClick(QObject *sender);
  void Button_CloseClick(QObject *sender);

 protected:
  void FormCreate() override;
  void FormActivate() override;

 private:
  void refuse(const QString &message, TQZEdit *focus);
};

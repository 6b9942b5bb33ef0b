#pragma once
// The first-run enrolment "注册窗口", shown instead of the login while no administrator exists:
// the organisation's name and the first administrator (id, name, password twice). OK stores
// the organisation, creates the administrator with every right on every program (and takes
// every other user's rights away), lets the administrator set the numbering options, writes
// the default report-template catalogue rows and logs the new administrator in.
#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class TQZComboBox;
class TQZEdit;
class TQZThread;
class TQuery;
class TUpdateSQL;

// One default row of the report-template catalogue.
struct TDefaultPrintName {
  QString PrintId;
  QString PrintIndex;
  QString PrintName;
  QString PrintType;
};

class TEnrolForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEnrolForm(QWidget *owner = nullptr);
  ~TEnrolForm() override;

  QLabel *Image1;
  QLabel *Label1;
  QLabel *Label6;  // "输入法", hidden with its combo box
  QLabel *Label4;
  QLabel *Label5;
  QLabel *Label2;
  QLabel *Label3;
  QLabel *HintLabel;
  TQZEdit *QZEdit1;
  TQZComboBox *QZComboBox1;
  TQZEdit *QZEdit4;
  TQZEdit *QZEdit5;
  TQZEdit *QZEdit2;
  TQZEdit *QZEdit3;
  QPushButton *Button_Ok;
  QPushButton *Button_Close;
  TQZThread *QZThread;
  TQuery *Query;
  TUpdateSQL *UpdateSQL1;

  // The catalogue rows the enrolment writes, in their order.
  static const QList<TDefaultPrintName> &DefaultPrintNames();

  void FormCreate();
  void FormShow();
  // Keys are the controls' key codes (qz::keyCode).
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
  void QZEdit1KeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
  void Button_OkClick();
  void Button_CloseClick();

  // The picture at the window's left.
  // Esc and the window's close button end it as the cancel button does.
  void reject() override;

  static QPixmap EnrolPicture(const QSize &size);

 protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The steps of OK; each false step has shown its message.
  bool checkInputs();
  bool registerCompany(const QString &companyName);
  bool registerAdministrator(const QString &userId, const QString &userName,
                             const QString &password);
  void grantAllRights(const QString &userId);
  void writePrintNames();
  bool shown_ = false;
};

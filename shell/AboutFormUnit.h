#pragma once
// The About window "关于": the program's picture with its raised title and the maker's details.
// Made once at the program's start and kept until the end; the help menu shows it modally.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TQZ3DLabel;

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget *owner = nullptr);
  ~TAboutForm() override;

  QFrame *Panel1;
  QLabel *Image1;
  TQZ3DLabel *QZ3DLabel1;
  QLabel *Label1;
  QLabel *Label2;
  QLabel *Label3;
  QPushButton *Button_ok;
};

// The About window while it lives.
extern TAboutForm *AboutForm;

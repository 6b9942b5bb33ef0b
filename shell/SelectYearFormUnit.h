#pragma once
// The year dialog of the deletion of outdated data: "删除年份" and four digits. OK only with a
// year of four digits; the year is read as a number, never handed on as typed text.
#include "platform/ui/Forms.h"

class QLabel;
class QPushButton;
class TQZEdit;

class TYearForm : public TForm {
  Q_OBJECT

 public:
  explicit TYearForm(QWidget *owner = nullptr);

  QLabel *Label1;
  TQZEdit *YearEdit;
  QPushButton *Button_ok;
  QPushButton *Button_Close;

  // The year of the last OK; 0 before one.
  int Year() const { return year_; }

  void Button_okClick();
  void Button_CloseClick();

 protected:
  void FormCreate() override;
  void showEvent(QShowEvent *event) override;

 private:
  int year_ = 0;
};

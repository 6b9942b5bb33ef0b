#pragma once
// The date picker "日期选择窗口": a month calendar with month and year steps; the title shows
// the chosen date. OK (F3, a double click on a day) closes with modal result 1, "关闭" (F4,
// Esc) with 2. The caller may set Calendar's date before showing it and reads TitleLabel's
// text ("YYYY-MM-DD") or Calendar's date afterwards.
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;

class TDateForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDateForm(QWidget *owner = nullptr);

  QLabel *TitleLabel;
  QToolButton *PrevMonthBtn;
  QToolButton *NextMonthBtn;
  QToolButton *SpeedButton1;  // previous year
  QToolButton *SpeedButton2;  // next year
  QCalendarWidget *Calendar;
  QPushButton *button_close;
  QPushButton *button_ok;

  void PrevMonthBtnClick();
  void NextMonthBtnClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void CalendarChange();

  void reject() override;

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void stepMonths(int months);
};

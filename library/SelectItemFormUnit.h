#pragma once
// The radio-group choice windows that the choice functions fill and read: the caller fills
// RadioGroup and the caption, shows the window modally and on OK reads ChosenItem (1-based).
#include <QDialog>

class QPushButton;
class TRadioGroup;

// What both choice windows share: the radio group, the show rule and the OK rule.
class TRadioChoiceForm : public QDialog {
  Q_OBJECT

 public:
  TRadioGroup *RadioGroup;
  QPushButton *Button_ok;
  // The 1-based number of the chosen item, set by OK.
  int ChosenItem = 0;
  // The radio group's height when shown; 0 for the height its item count gives.
  int GroupHeight = 0;

  void Button_okClick();

 protected:
  explicit TRadioChoiceForm(Qt::WindowFlags flags);
  void showEvent(QShowEvent *event) override;
};

// Caption "打印选择窗口" until the caller replaces it; OK only (Esc presses it too).
class TSelectItemForm : public TRadioChoiceForm {
  Q_OBJECT

 public:
  explicit TSelectItemForm(QWidget *parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent *event) override;
};

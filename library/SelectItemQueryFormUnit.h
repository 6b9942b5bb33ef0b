#pragma once
// The radio-group choice window with a close button: OK gives ChosenItem, "关闭" cancels.
#include "library/SelectItemFormUnit.h"

class TSelectItemQueryForm : public TRadioChoiceForm {
  Q_OBJECT

 public:
  explicit TSelectItemQueryForm(QWidget *parent = nullptr);

  QPushButton *Button_Close;
  void Button_CloseClick();
};

#pragma once
// The progress window "提示" of the report run time, shown while a preview's pages are stored:
// "正在处理：第 n 页" with the number of the page being stored. The pages are built without
// message processing, so the window takes no input; it is painted again at once for every
// page.
#include "platform/ui/Forms.h"

class QLabel;

class TREPmessform : public TForm {
  Q_OBJECT

 public:
  explicit TREPmessform(QWidget *owner = nullptr);

  QLabel *Label2;  // 正在处理：
  QLabel *Label3;  // 第
  QLabel *Label1;  // the page being stored
  QLabel *Label4;  // 页

  // Shows the page being stored and paints the window at once, without taking any input.
  void ShowPageNumber(int pageNumber);

 protected:
  void showEvent(QShowEvent *event) override;
  void FormClose(TCloseAction &action) override;
};

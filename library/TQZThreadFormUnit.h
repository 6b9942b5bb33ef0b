#pragma once
// The progress window: an animation, up to three bars and a stop button. It stays on top of the
// program and takes every input while it is shown, so that the window that runs the batch
// cannot start a second one or be closed between two steps.
#include <QWidget>

class QFrame;
class QProgressBar;
class QPushButton;
class TAnimate;

class TThreadForm : public QWidget {
  Q_OBJECT

 public:
  explicit TThreadForm(QWidget *parent = nullptr);

  QFrame *Panel1;
  TAnimate *Animate1;
  QProgressBar *ProgressBar3;
  QProgressBar *ProgressBar2;
  QProgressBar *ProgressBar1;
  QPushButton *button_close;

  // Set by "停止", cleared when the window is shown.
  bool StopFlag = false;
  // Only the component that owns the window may close it.
  bool CloseAllowed = false;

  void button_closeClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

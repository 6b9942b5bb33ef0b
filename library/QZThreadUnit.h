#pragma once
// The progress window of long operations. Everything runs on the caller's thread: the caller
// updates the first bar and asks Stopped() between its steps, which lets pending events be
// processed so that the window paints and its stop button can be pressed.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

class TThreadForm;

enum TOptionKind { crCopy, crDelete, crFind };

// Holds the progress window while it is shown and chooses its animation.
class TMyThread {
 public:
  TMyThread();
  ~TMyThread();
  TThreadForm *Form() const { return form_.get(); }
  // Chooses the animation, starts it and shows the window in front of the others.
  void ShowForm(TOptionKind kind);

 private:
  std::unique_ptr<TThreadForm> form_;
};

class TQZThread : public QObject {
  Q_OBJECT

 public:
  explicit TQZThread(QObject *owner = nullptr);
  ~TQZThread() override;

  QString Caption;
  TOptionKind Kind = crCopy;
  // When true the window is tall enough to show its stop button.
  bool ShowStopButton = false;

  bool Active() const { return active_; }

  // Opens the window; does nothing while it is shown.
  void Start();
  // Closes the window (if one is shown), ends the wait cursor.
  void Finish();
  // With a window: bar 1's maximum, its position back to 0; without: kept for the next Start.
  void SetMax(int value);
  // With a window: bar 1's position (on a bar of more than 1000 steps, a move of less than a
  // thousandth of it waits for the next); without: nothing.
  void SetPosition(int value);
  // Lets pending events be processed, then answers whether "停止" was pressed.
  bool Stopped();

  // Whether each bar is shown: stored for the next Start and applied at once to a shown window.
  // Read with a window: the bar's visibility; without: false.
  bool ProgressBar1();
  bool ProgressBar2();
  bool ProgressBar3();
  void SetProgressBar1(bool visible);
  void SetProgressBar2(bool visible);
  void SetProgressBar3(bool visible);

  // The window while it is shown (for tests and callers that want to place it).
  TThreadForm *Form() const;

 private:
  bool readBar(int index);
  void writeBar(int index, bool visible);

  bool active_ = false;
  bool bars_[3] = {false, false, false};
  int max1_ = 0;
  int max2_ = 0;
  int max3_ = 0;
  bool stopped_ = false;
  // When the first bar last moved on screen; when Stopped() last ran the whole event loop.
  QElapsedTimer barMoved_;
  QElapsedTimer pumped_;
  std::unique_ptr<TMyThread> holder_;
};

#pragma once
// A small looping picture of a file operation, in place of the system animations that the
// progress window plays (copying a file, deleting a file, searching a folder). Frames advance
// only while the program lets events be processed, so a long step shows a still picture.
#include <QWidget>

class QTimer;

class TAnimate : public QWidget {
  Q_OBJECT

 public:
  enum TCommonAVI { aviNone, aviCopyFile, aviDeleteFile, aviFindFolder };

  explicit TAnimate(QWidget *parent = nullptr);

  TCommonAVI CommonAVI() const { return avi_; }
  void SetCommonAVI(TCommonAVI avi);
  // The animation plays frames 0 .. StopFrame and starts again.
  int StopFrame = 20;
  int Frame() const { return frame_; }

  bool Active() const;
  void SetActive(bool active);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  TCommonAVI avi_ = aviNone;
  int frame_ = 0;
  QTimer *timer_;
};

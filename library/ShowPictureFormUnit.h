#pragma once
// The picture viewer "图片浏览": a maximised window that shows one picture on a white panel,
// scaled down to fit when it is larger than the panel, centred, and dragged about with the left
// mouse button. LoadPicture reads the file by the kind a name's extension gives, because stored
// files have no extension of their own.
#include <QDialog>
#include <QPoint>
#include <QRect>

class QFrame;
class QLabel;
class QWidget;

class TShowPictureForm : public QDialog {
  Q_OBJECT

 public:
  explicit TShowPictureForm(QWidget *owner = nullptr);

  QFrame *Panel2;
  QLabel *Image1;
  // Transparent, over the whole panel: it receives the mouse.
  QWidget *Label1;

  // Loads the file at `path` by the extension of `name`: ".BMP" as a bitmap, ".JPG" and ".JPEG"
  // as JPEG, another extension that names a kind the program reads as that kind (any case).
  // A failed load shows "图形文件装载过程发生错误" and answers false; an extension of no known
  // kind loads nothing and answers true.
  bool LoadPicture(const QString &path, const QString &name);
  // Whether a picture was loaded.
  bool HasPicture() const;

  // Fits the picture to the panel: scaled down when larger, then centred. Runs when the window
  // is shown and while the panel takes its size, until the picture is dragged.
  void FitPicture();
  // Where a picture of w × h goes on a panel of pw × ph: scaled to the panel's width when it is
  // wider, then to the panel's height less 30 when still higher, centred above a 30-pixel
  // margin; halves round to even. An empty picture gets an empty rectangle.
  static QRect FitRect(int w, int h, int pw, int ph);

  bool Dragging() const { return dragging_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void Label1MouseDown(QMouseEvent *event);
  void Label1MouseMove(QMouseEvent *event);
  void Label1MouseUp(QMouseEvent *event);

  bool dragging_ = false;
  bool dragged_ = false;
  QPoint dragStart_;
  QPoint imageStart_;
};

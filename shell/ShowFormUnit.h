#pragma once
// The splash window: a borderless picture with the raised program title, shown for at least
// three seconds while the program starts.
#include <QWidget>

class QLabel;
class QFrame;
class QTimer;
class TQZ3DLabel;

class TShowForm : public QWidget {
  Q_OBJECT

 public:
  explicit TShowForm(QWidget *owner = nullptr);
  ~TShowForm() override;

  QFrame *Panel1 = nullptr;
  QLabel *Image1 = nullptr;
  TQZ3DLabel *QZ3DLabel1 = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *Label2 = nullptr;
  // Interval 3000, disabled at creation; the show enables it and its first tick disables it.
  QTimer *tmMainTimer = nullptr;

  void FormCreate();
  void FormShow();
  void tmMainTimerTimer();

  // The splash picture, painted for the window's size.
  static QPixmap SplashPicture(const QSize &size);
  // The program's name over the picture, yellow and raised, sized to its text; named
  // "QZ3DLabel1". The caller places it.
  static TQZ3DLabel *SplashTitle(QWidget *parent);

 protected:
  void showEvent(QShowEvent *event) override;
};

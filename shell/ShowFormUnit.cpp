/*
 * Builds a frameless window of fixed size whose picture and title are drawn by code, with no image
 * file. The constructor lays out everything and centres the window; showing it starts tmMainTimer,
 * and the first tick stops the timer. Nothing here closes the window: an active timer only marks
 * that the display time is still running. SplashPicture and SplashTitle are static and need no
 * window of this class.
 */
#include "shell/ShowFormUnit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "library/QZGlobals.h"
#include "platform/ui/Colors.h"
#include "shell/QZ3DLABELUnit.h"

namespace {

constexpr int kClientWidth = 371;
constexpr int kClientHeight = 229;

QLabel *smallYellowLine(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  QFont font(QStringLiteral("宋体"));
  // A size in pixels keeps the text in proportion to the picture, whatever the font resolution of
  // the screen.
  font.setPixelSize(12);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, toQColor(qz::colors::clYellow));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

TShowForm::TShowForm(QWidget *owner) : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ShowForm"));
  // Set before the children are made, because the geometry, the picture and the centring below all
  // use the window's current size.
  setFixedSize(kClientWidth, kClientHeight);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(rect());

  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(Panel1->rect());
  Image1->setScaledContents(true);
  Image1->setPixmap(SplashPicture(size()));

  QZ3DLabel1 = SplashTitle(Panel1);
  // SplashTitle has already sized the label to its text, so its width can be used for centring: a
  // title 171 wide would start at (371 - 171) / 2 = 100.
  QZ3DLabel1->move((width() - QZ3DLabel1->width()) / 2, 62);

  Label1 = smallYellowLine(QStringLiteral("rerizaraz 软件工作室 制作"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = smallYellowLine(QStringLiteral("版本 1.0"), Panel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  // A label gets the width of its text only here, so this comes before the centring below.
  Label1->adjustSize();
  Label2->adjustSize();
  Label1->move((width() - Label1->width()) / 2, 150);
  Label2->move((width() - Label2->width()) / 2, 172);

  tmMainTimer = new QTimer(this);
  tmMainTimer->setObjectName(QStringLiteral("tmMainTimer"));
  tmMainTimer->setInterval(3000);
  connect(tmMainTimer, &QTimer::timeout, this, &TShowForm::tmMainTimerTimer);

  // Centred on the screen.
  if (QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  FormCreate();
}

TShowForm::~TShowForm() = default;

void TShowForm::FormCreate() { RefreshToday(); }

// Starting a running timer begins its interval again, so a new show gets the full three seconds.
void TShowForm::FormShow() { tmMainTimer->start(); }

// A QTimer repeats until stopped; this makes it tick once for each show.
void TShowForm::tmMainTimerTimer() { tmMainTimer->stop(); }

void TShowForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

TQZ3DLabel *TShowForm::SplashTitle(QWidget *parent) {
  auto *title = new TQZ3DLabel(parent);
  title->setObjectName(QStringLiteral("QZ3DLabel1"));
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(29);
  font.setBold(true);
  title->setFont(font);
  title->SetFontColor(qz::colors::clYellow);
  title->SetLightColor(qz::colors::clWhite);
  title->SetDarkColor(qz::colors::clBlack);
  title->SetDrawType(dtLightRaised);
  title->SetTransparent(true);
  title->SetCaption(QStringLiteral("rerizaraz"));
  // The bounds depend on the font and the caption, so both are set before this.
  title->AdjustBounds();
  return title;
}

// A new pixmap has undefined content; the gradient fill covers all of it before anything else is
// painted.
QPixmap TShowForm::SplashPicture(const QSize &size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(10, 36, 106));
  sky.setColorAt(0.6, QColor(26, 84, 150));
  sky.setColorAt(1, QColor(8, 28, 70));
  painter.fillRect(picture.rect(), sky);
  // A soft light behind the title.
  QRadialGradient glow(size.width() / 2.0, size.height() * 0.36, size.width() * 0.55);
  glow.setColorAt(0, QColor(120, 170, 230, 120));
  // The light fades to full transparency at its rim, so no edge shows against the sky.
  glow.setColorAt(1, QColor(120, 170, 230, 0));
  painter.fillRect(picture.rect(), glow);
  // Shelves of archive boxes along the bottom edge.
  const int shelfTop = size.height() - 38;
  painter.fillRect(QRect(0, shelfTop + 30, size.width(), 8), QColor(6, 20, 52));
  const QColor boxes[] = {QColor(196, 150, 86), QColor(170, 124, 64), QColor(210, 170, 104)};
  // Boxes are 18 wide with a gap of 4. At width 371 x runs from 8 to 338, which gives 16 boxes.
  for (int x = 8, i = 0; x < size.width() - 16; x += 22, ++i) {
    // Heights vary without a random source, so each painting looks the same: 22, 29, 27, 25 and so
    // on. The remainder is at most 8, so no box is higher than 30 or rises above shelfTop.
    const int height = 22 + (i * 7) % 9;
    QRect box(x, shelfTop + 30 - height, 18, height);
    painter.fillRect(box, boxes[i % 3]);
    painter.fillRect(QRect(box.left() + 5, box.top() + 5, 8, 3), QColor(245, 235, 210));
  }
  // A thin frame.
  painter.setPen(QPen(QColor(200, 210, 230), 1));
  // drawRect draws its right and bottom lines one pixel beyond the rectangle, so without the
  // adjustment both would fall outside the picture.
  painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
  return picture;
}

/*
 * Shows one picture fitted to the window and lets the user drag it. LoadPicture puts the image
 * into Image1, and FitPicture places it with FitRect when the window is shown or the panel is
 * resized. Label1 lies over the whole panel and receives the mouse; eventFilter passes its events
 * to the three Label1Mouse methods. Once a drag has begun, dragged_ stops further fitting, so the
 * user's position survives a resize.
 */
#include "library/ShowPictureFormUnit.h"

#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/core/Rounding.h"

namespace {

// The extension of a name as the viewer compares it: from the last dot on, in upper case.
QString extensionOf(const QString &name) {
  // A dot in a folder name does not count: "a.b/photo" gives an empty result, "a.b/photo.jpg"
  // gives ".JPG".
  const int slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? name.mid(dot).toUpper() : QString();
}

// The reader's format for an extension; empty when the program reads no such kind.
QByteArray formatOf(const QString &extension) {
  if (extension == QLatin1String(".BMP")) return "BMP";
  if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG")) return "JPEG";
  // ".PNG" becomes "png", the spelling in which Qt lists its formats. An empty extension stays
  // empty and is turned down.
  const QByteArray kind = extension.mid(1).toLower().toLatin1();
  if (!kind.isEmpty() && QImageReader::supportedImageFormats().contains(kind)) return kind;
  return {};
}

}  // namespace

TShowPictureForm::TShowPictureForm(QWidget *owner)
    : QDialog(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ShowPictureForm"));
  setWindowTitle(QStringLiteral("图片浏览"));

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setAutoFillBackground(true);
  QPalette white = Panel2->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel2->setPalette(white);

  Image1 = new QLabel(Panel2);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The pixmap is stretched to the label, so setting the label's geometry is what scales the
  // picture.
  Image1->setScaledContents(true);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->hide();

  Label1 = new QWidget(Panel2);
  Label1->setObjectName(QStringLiteral("Label1"));
  // Moves are then reported without a pressed button, which the cursor change needs.
  Label1->setMouseTracking(true);
  Label1->installEventFilter(this);
  Panel2->installEventFilter(this);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Panel2);
  resize(800, 600);
  setWindowState(Qt::WindowMaximized);
}

bool TShowPictureForm::HasPicture() const {
  return !Image1->pixmap().isNull() && !Image1->pixmap().size().isEmpty();
}

// The format comes from name, while the data is read from path. An unsupported kind returns true
// without a message and leaves the present picture as it is, so true does not prove that a picture
// was loaded; HasPicture tells that.
bool TShowPictureForm::LoadPicture(const QString &path, const QString &name) {
  const QByteArray format = formatOf(extensionOf(name));
  if (format.isEmpty()) return true;
  QImageReader reader(path, format);
  reader.setDecideFormatFromContent(false);
  const QImage image = reader.read();
  if (image.isNull() || image.size().isEmpty()) {
    ShowErrorMessage(QStringLiteral("图形文件装载过程发生错误"));
    return false;
  }
  Image1->setPixmap(QPixmap::fromImage(image));
  Image1->resize(image.size());
  Image1->show();
  // Label1 has to stay above the image, or the image would take the mouse events.
  Label1->raise();
  return true;
}

// Keeps 30 pixels of the height free and never enlarges a picture that already fits. For 1600 x
// 1200 in 1000 x 630, the width step gives 1000 x 750; that is above 600, so the height step gives
// 800 x 600, placed at left 100, top 0.
QRect TShowPictureForm::FitRect(int w, int h, int pw, int ph) {
  // An empty picture has no proportions to keep: there is nothing to place.
  if (w <= 0 || h <= 0) return QRect();
  int width = w;
  int height = h;
  if (w > pw || h > ph - 30) {
    if (w > pw - 30 && pw > 0) {
      const int scaled = int(qz::roundHalfEven(double(pw) / w * h));
      // A very thin picture can round to 0, as 5000 x 1 does at width 400; it then keeps its size
      // instead of vanishing.
      if (scaled != 0) {
        width = pw;
        height = scaled;
      }
    }
    if (height > ph - 30 && ph > 30) {
      // Computed from the original size, not from the result of the width step, so rounding does
      // not add up.
      const int scaled = int(qz::roundHalfEven(double(ph - 30) / h * w));
      if (scaled != 0) {
        height = ph - 30;
        width = scaled;
      }
    }
  }
  const int left = width < pw ? int(qz::roundHalfEven((pw - width) / 2.0)) : 0;
  const int top = ph - height > 30 ? int(qz::roundHalfEven((ph - height - 30) / 2.0)) : 0;
  return QRect(left, top, width, height);
}

void TShowPictureForm::FitPicture() {
  // The mouse layer follows the panel even without a picture.
  Label1->setGeometry(Panel2->rect());
  if (!HasPicture()) return;
  const QSize picture = Image1->pixmap().size();
  Image1->setGeometry(
      FitRect(picture.width(), picture.height(), Panel2->width(), Panel2->height()));
}

void TShowPictureForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FitPicture();
}

bool TShowPictureForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Panel2 && event->type() == QEvent::Resize) {
    // The maximised size arrives after the show: fit again until the user moved the picture.
    if (dragged_) {
      // The mouse layer must still cover the new panel size, though the picture stays where it is.
      Label1->setGeometry(Panel2->rect());
    } else {
      FitPicture();
    }
  }
  if (watched == Label1) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        Label1MouseDown(static_cast<QMouseEvent *>(event));
        // The mouse events end here; the resize above goes on to the panel's own handling.
        return true;
      case QEvent::MouseMove:
        Label1MouseMove(static_cast<QMouseEvent *>(event));
        return true;
      case QEvent::MouseButtonRelease:
        Label1MouseUp(static_cast<QMouseEvent *>(event));
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Label1 starts at the panel's origin, so its mouse positions compare directly with Image1's
// geometry. A left press on the picture is enough to set dragged_, even if no move follows.
void TShowPictureForm::Label1MouseDown(QMouseEvent *event) {
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton || !Image1->isVisible() ||
      !Image1->geometry().contains(point))
    return;
  dragging_ = true;
  dragged_ = true;
  dragStart_ = point;
  imageStart_ = Image1->pos();
}

void TShowPictureForm::Label1MouseMove(QMouseEvent *event) {
  const QPoint point = event->position().toPoint();
  const bool overImage = Image1->isVisible() && Image1->geometry().contains(point);
  Label1->setCursor(overImage ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The position is reckoned from the start of the drag: pressed at (300, 200) with the picture at
  // (100, 0), a move to (320, 190) puts it at (120, -10).
  if (dragging_) Image1->move(imageStart_ + (point - dragStart_));
}

// Only the running drag ends; dragged_ stays set and goes on preventing a new fit.
void TShowPictureForm::Label1MouseUp(QMouseEvent *) { dragging_ = false; }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_ShowPictureFormUnit.cpp"

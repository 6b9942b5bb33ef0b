/*
 * Shows one page of a shared printer object in a scroll area, on a coloured desk and at a zoom in
 * percent. The inner page widget keeps no state but a pointer to the preview, whose fields it
 * reads when it paints. Changes of size, zoom or placement go through updatePageSize(), which sets
 * the page's rectangle and the widget's size; painting and mouse hits then use that rectangle. In
 * fit mode a resize works out the zoom again, until SetZoom() ends that mode.
 */
#include "platform/print/QRPreview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace {
constexpr int kDeskMargin = 12;  // pixels of desk around the page
constexpr int kShadow = 4;

// Trunc(pixels × zoom / 100 + 0.5), as a template page is scaled.
int scaled(int pixels, int zoom) { return int(std::floor(double(pixels) * zoom / 100.0 + 0.5)); }
}  // namespace

// The page on the desk, sized to the zoom.
class TQRPreviewPage : public QWidget {
 public:
  explicit TQRPreviewPage(TQRPreview *preview) : QWidget(preview), preview_(preview) {
    // Qt no longer clears the background, so paintEvent() must cover the whole widget, which its
    // first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  double pixelsPerMm() const { return logicalDpiX() / 25.4 * preview_->zoom_ / 100.0; }
  QSizeF paperPixels() const {
    // A4 in millimetres while there is no printer.
    const QSizeF mm = preview_->printer_ ? preview_->printer_->PageSizeMm() : QSizeF(210, 297);
    return mm * pixelsPerMm();
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), preview_->desk_);
    const QRectF pageRect(preview_->pageRect_);
    const bool placed = bool(preview_->placement_);
    if (!placed) painter.fillRect(pageRect.translated(kShadow, kShadow), QColor(64, 64, 64));
    if (preview_->printer_)
      preview_->printer_->PaintPage(painter, pageRect, preview_->pageNumber_);
    else
      painter.fillRect(pageRect, Qt::white);
    // A placed page draws its own outline.
    if (placed) return;
    painter.setPen(Qt::black);
    // An outline drawn at the full size would fall one pixel outside the page on the right and at
    // the bottom.
    painter.drawRect(pageRect.adjusted(0, 0, -1, -1));
  }

  void mouseReleaseEvent(QMouseEvent *event) override {
    QWidget::mouseReleaseEvent(event);
    if (preview_->pageRect_.contains(event->position().toPoint()) && preview_->OnPageMouseUp)
      preview_->OnPageMouseUp(preview_);
  }

 private:
  TQRPreview *preview_;
};

// The page widget gets `this` before the preview is fully built, so its constructor may store the
// pointer but not read through it.
TQRPreview::TQRPreview(QWidget *parent) : QScrollArea(parent), page_(new TQRPreviewPage(this)) {
  setWidgetResizable(false);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setBackgroundRole(QPalette::Dark);
  QPalette desk = palette();
  desk.setColor(QPalette::Dark, desk_);
  setPalette(desk);
  setWidget(page_);
  updatePageSize();
}

TQRPreview::~TQRPreview() { disconnect(connection_); }

void TQRPreview::SetQRPrinter(std::shared_ptr<TQRPrinter> printer) {
  // The old printer is shared and may live on; still connected, it would go on reporting its pages
  // here.
  disconnect(connection_);
  printer_ = std::move(printer);
  pageNumber_ = 1;
  if (printer_)
    connection_ = connect(printer_.get(), &TQRPrinter::PageAvailable, this,
                          [this](int count) { pageAvailable(count); });
  updatePageSize();
  // The pages prepared before the control got the printer object are available now.
  if (PageCount() > 0) pageAvailable(PageCount());
}

void TQRPreview::pageAvailable(int) {
  if (OnPageAvailable) OnPageAvailable(this);
  page_->update();
}

void TQRPreview::SetPageNumber(int page) {
  if (page < 1 || page > PageCount()) return;
  pageNumber_ = page;
  page_->update();
}

void TQRPreview::SetZoom(int zoom) {
  // A zoom outside the limits is ignored, not clamped, and fit mode then stays on.
  if (zoom < minZoom_ || zoom > maxZoom_) return;
  fitWhole_ = false;
  zoom_ = zoom;
  updatePageSize();
}

void TQRPreview::SetZoomLimits(int least, int most) {
  // Keeps 1 <= minZoom_ <= maxZoom_, which qBound needs: limits of 50 and 20 become 50 and 50.
  minZoom_ = qMax(1, least);
  maxZoom_ = qMax(minZoom_, most);
  if (zoom_ < minZoom_ || zoom_ > maxZoom_) {
    zoom_ = qBound(minZoom_, zoom_, maxZoom_);
    updatePageSize();
  }
}

void TQRPreview::ZoomToFit() {
  // Takes off 2 × 12 + 4 = 28 pixels each way, the desk and shadow that updatePageSize() adds
  // around the page.
  const QSize room =
      viewport()->size() - QSize(2 * kDeskMargin + kShadow, 2 * kDeskMargin + kShadow);
  double fit = 0;
  if (pagePixels_.isEmpty()) {
    const QSizeF mm = printer_ ? printer_->PageSizeMm() : QSizeF(210, 297);
    const double dpmm = page_->logicalDpiX() / 25.4;
    fit = qMin(room.width() / (mm.width() * dpmm), room.height() / (mm.height() * dpmm));
  } else {
    fit = qMin(double(room.width()) / pagePixels_.width(),
               double(room.height()) / pagePixels_.height());
  }
  // Rounded down so that the page does not outgrow the room: a fit of 0.537 gives 53. The limits
  // come last, so a high minimum can still leave the page larger than the view.
  zoom_ = qBound(minZoom_, int(std::floor(fit * 100)), maxZoom_);
  fitWhole_ = true;
  updatePageSize();
}

void TQRPreview::SetPagePixels(const QSize &pixels) {
  pagePixels_ = pixels.isEmpty() ? QSize() : pixels;
  updatePageSize();
}

void TQRPreview::SetPagePlacement(Placement placement) {
  placement_ = std::move(placement);
  setAlignment(placement_ ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignHCenter | Qt::AlignTop);
  updatePageSize();
}

void TQRPreview::SetDeskColor(const QColor &color) {
  desk_ = color;
  QPalette desk = palette();
  desk.setColor(QPalette::Dark, desk_);
  setPalette(desk);
  page_->update();
}

QRect TQRPreview::PageRect() const { return pageRect_; }

void TQRPreview::resizeEvent(QResizeEvent *event) {
  QScrollArea::resizeEvent(event);
  // An unplaced page outside fit mode does not depend on the view's size, so nothing is done for
  // it.
  if (fitWhole_)
    ZoomToFit();
  else if (placement_)
    updatePageSize();
}

QSize TQRPreview::pageOnScreen() const {
  if (!pagePixels_.isEmpty())
    return {scaled(pagePixels_.width(), zoom_), scaled(pagePixels_.height(), zoom_)};
  // At 96 dpi and 100 percent, A4 comes to 793.7 × 1122.5 pixels, rounded to 794 × 1123.
  const QSizeF paper = page_->paperPixels();
  return {int(std::round(paper.width())), int(std::round(paper.height()))};
}

void TQRPreview::updatePageSize() {
  const QSize page = pageOnScreen();
  if (placement_) {
    // The page where its window puts it; scrolled, the area reaches past the page's far
    // edges by the nearer of its distances from the near ones.
    const QPoint at = placement_(page);
    pageRect_ = QRect(at, page);
    const QSize view = viewport()->size();
    // A page of 800 × 1000 placed at (40, 20) gives 20 here and a widget of at least 860 × 1040; a
    // negative position adds nothing.
    const int past = qMax(0, qMin(at.x(), at.y()));
    page_->resize(qMax(view.width(), at.x() + page.width() + past),
                  qMax(view.height(), at.y() + page.height() + past));
  } else {
    pageRect_ = QRect(QPoint(kDeskMargin, kDeskMargin), page);
    page_->resize(page.width() + 2 * kDeskMargin + kShadow,
                  page.height() + 2 * kDeskMargin + kShadow);
  }
  page_->update();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QRPreview.cpp"

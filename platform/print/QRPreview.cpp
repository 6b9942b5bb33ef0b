#include "platform/print/QRPreview.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace {
constexpr int kDeskMargin = 12;  // pixels of desk around the page
constexpr int kShadow = 4;
constexpr int kMinZoom = 2;
constexpr int kMaxZoom = 2000;
}  // namespace

// The page on the desk, sized to the zoom.
class TQRPreviewPage : public QWidget {
 public:
  explicit TQRPreviewPage(TQRPreview *preview) : QWidget(preview), preview_(preview) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  double pixelsPerMm() const { return logicalDpiX() / 25.4 * preview_->zoom_ / 100.0; }
  QSizeF paperPixels() const {
    const QSizeF mm = preview_->printer_ ? preview_->printer_->PageSizeMm() : QSizeF(210, 297);
    return mm * pixelsPerMm();
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    const QSizeF paper = paperPixels();
    const QRectF pageRect(kDeskMargin, kDeskMargin, std::round(paper.width()),
                          std::round(paper.height()));
    painter.fillRect(pageRect.translated(kShadow, kShadow), QColor(64, 64, 64));
    if (preview_->printer_)
      preview_->printer_->PaintPage(painter, pageRect, preview_->pageNumber_);
    else
      painter.fillRect(pageRect, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(pageRect.adjusted(0, 0, -1, -1));
  }

 private:
  TQRPreview *preview_;
};

TQRPreview::TQRPreview(QWidget *parent) : QScrollArea(parent), page_(new TQRPreviewPage(this)) {
  setWidgetResizable(false);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setBackgroundRole(QPalette::Dark);
  QPalette desk = palette();
  desk.setColor(QPalette::Dark, QColor(128, 128, 128));
  setPalette(desk);
  setWidget(page_);
  updatePageSize();
}

TQRPreview::~TQRPreview() { disconnect(connection_); }

void TQRPreview::SetQRPrinter(std::shared_ptr<TQRPrinter> printer) {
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
  if (zoom < kMinZoom || zoom > kMaxZoom) return;
  fitWhole_ = false;
  zoom_ = zoom;
  updatePageSize();
}

void TQRPreview::ZoomToFit() {
  const QSizeF mm = printer_ ? printer_->PageSizeMm() : QSizeF(210, 297);
  const double dpmm = page_->logicalDpiX() / 25.4;
  const QSize room =
      viewport()->size() - QSize(2 * kDeskMargin + kShadow, 2 * kDeskMargin + kShadow);
  const double fit = qMin(room.width() / (mm.width() * dpmm), room.height() / (mm.height() * dpmm));
  zoom_ = qBound(kMinZoom, int(std::floor(fit * 100)), kMaxZoom);
  fitWhole_ = true;
  updatePageSize();
}

void TQRPreview::resizeEvent(QResizeEvent *event) {
  QScrollArea::resizeEvent(event);
  if (fitWhole_) ZoomToFit();
}

void TQRPreview::updatePageSize() {
  const QSizeF paper = page_->paperPixels();
  page_->resize(int(std::round(paper.width())) + 2 * kDeskMargin + kShadow,
                int(std::round(paper.height())) + 2 * kDeskMargin + kShadow);
  page_->update();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QRPreview.cpp"

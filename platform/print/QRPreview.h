#pragma once
// The preview control: shows one page of a printer object at a zoom, on a grey desk, and follows
// the printer object while pages are added.
//
// A report of template pages (pixels of a page at 96 dots per inch) is shown by its pixels
// instead of the paper's real size: at 100 % a page of 758 pixels covers 758 pixels of the
// screen, whatever the screen's resolution; its window may place the page itself.
#include <QColor>
#include <QScrollArea>
#include <functional>
#include <memory>

#include "platform/print/QRPrinter.h"

class TQRPreviewPage;

class TQRPreview : public QScrollArea {
  Q_OBJECT

 public:
  explicit TQRPreview(QWidget *parent = nullptr);
  ~TQRPreview() override;

  // Shows page 1 of the printer object and reports its pages as they become available.
  void SetQRPrinter(std::shared_ptr<TQRPrinter> printer);
  std::shared_ptr<TQRPrinter> QRPrinter() const { return printer_; }
  int PageCount() const { return printer_ ? printer_->PageCount() : 0; }

  // A page outside 1 to the page count is ignored.
  int PageNumber() const { return pageNumber_; }
  void SetPageNumber(int page);
  // In percent of the paper's real size on the screen (of the page's pixels for template
  // pages); a zoom outside the limits is ignored.
  int Zoom() const { return zoom_; }
  void SetZoom(int zoom);
  // The zoom at which the whole page fits the control.
  void ZoomToFit();
  // The least and the greatest zoom; 2 and 2000 unless set.
  void SetZoomLimits(int least, int most);
  int MinZoom() const { return minZoom_; }
  int MaxZoom() const { return maxZoom_; }

  // Template pages of `pixels` at 100 %: the zoom counts those pixels. An empty size goes back
  // to the paper's real size.
  void SetPagePixels(const QSize &pixels);
  QSize PagePixels() const { return pagePixels_; }
  // Where the page stands in the scrolled area, for the page's size on the screen; without a
  // placement it is centred on the desk, with a shadow.
  using Placement = std::function<QPoint(const QSize &pageOnScreen)>;
  void SetPagePlacement(Placement placement);
  // The colour around the page.
  void SetDeskColor(const QColor &color);
  // The page on the screen, in the coordinates of the scrolled area (the widget()).
  QRect PageRect() const;

  // A page became available (the report's generation goes on).
  std::function<void(TQRPreview *sender)> OnPageAvailable;
  // A mouse button was released over the page.
  std::function<void(TQRPreview *sender)> OnPageMouseUp;

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void pageAvailable(int pageCount);
  void updatePageSize();
  QSize pageOnScreen() const;

  std::shared_ptr<TQRPrinter> printer_;
  QMetaObject::Connection connection_;
  TQRPreviewPage *page_;
  int pageNumber_ = 1;
  int zoom_ = 100;
  int minZoom_ = 2;
  int maxZoom_ = 2000;
  bool fitWhole_ = false;
  QSize pagePixels_;
  Placement placement_;
  QColor desk_ = QColor(128, 128, 128);
  QRect pageRect_;
  friend class TQRPreviewPage;
};

#pragma once
// The preview control: shows one page of a printer object at a zoom, on a grey desk, and follows
// the printer object while pages are added.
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
  // In percent of the paper's real size on the screen; a zoom outside 2 to 2000 is ignored.
  int Zoom() const { return zoom_; }
  void SetZoom(int zoom);
  // The zoom at which the whole page fits the control.
  void ZoomToFit();

  // A page became available (the report's generation goes on).
  std::function<void(TQRPreview *sender)> OnPageAvailable;

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void pageAvailable(int pageCount);
  void updatePageSize();

  std::shared_ptr<TQRPrinter> printer_;
  QMetaObject::Connection connection_;
  TQRPreviewPage *page_;
  int pageNumber_ = 1;
  int zoom_ = 100;
  bool fitWhole_ = false;
  friend class TQRPreviewPage;
};

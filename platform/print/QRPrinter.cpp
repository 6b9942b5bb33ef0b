#include "platform/print/QRPrinter.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>

#include "platform/print/PdfTextMap.h"
#include "platform/ui/Messages.h"

namespace qz::print {

int fontPixelSize(double pointSize, double pixelsPerMm) {
  // A point is 1/72 inch.
  return qMax(1, int(std::lround(pointSize * 25.4 / 72.0 * pixelsPerMm)));
}

QString printerErrorMessage() { return QStringLiteral("打印机错误或打印机驱动程序错误 !"); }

}  // namespace qz::print

TQRPrinter::TQRPrinter(QObject *parent)
    : QObject(parent), PageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()) {}

int TQRPrinter::PageCount() const { return painter_ ? paintedPages_ : int(pages_.size()); }

const TQRPreparedPage &TQRPrinter::Page(int page) const {
  static const TQRPreparedPage none;
  if (page < 1 || page > int(pages_.size())) return none;
  return pages_[page - 1];
}

void TQRPrinter::AddPage(const TQRPreparedPage &page) {
  pages_ << page;
  emit PageAvailable(PageCount());
}

void TQRPrinter::Clear() {
  pages_.clear();
  painter_ = nullptr;
  paintedPages_ = 0;
}

void TQRPrinter::SetPagePainter(int pageCount, PagePainter painter) {
  pages_.clear();
  painter_ = std::move(painter);
  paintedPages_ = painter_ ? qMax(0, pageCount) : 0;
  if (paintedPages_ > 0) emit PageAvailable(paintedPages_);
}

QSizeF TQRPrinter::PageSizeMm() const {
  return PageLayout.fullRect(QPageLayout::Millimeter).size();
}

void TQRPrinter::PaintPage(QPainter &painter, const QRectF &pageRect, int page) const {
  painter.save();
  painter.fillRect(pageRect, Qt::white);
  if (page < 1 || page > PageCount()) {
    painter.restore();
    return;
  }
  if (painter_) {
    painter_(painter, pageRect, page);
    painter.restore();
    return;
  }
  const double mm = pageRect.width() / PageSizeMm().width();
  auto toDevice = [&](const QRectF &r) {
    return QRectF(pageRect.left() + r.left() * mm, pageRect.top() + r.top() * mm, r.width() * mm,
                  r.height() * mm);
  };
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const TQRPageItem &item : pages_[page - 1].Items) {
    const QRectF r = toDevice(item.Rect);
    switch (item.kind) {
      case TQRPageItem::TextItem: {
        QFont font = item.Font;
        font.setPixelSize(qz::print::fontPixelSize(item.Font.pointSizeF(), mm));
        painter.setFont(font);
        painter.setPen(item.Color);
        // Cut at the box's edges, as a printed field is.
        painter.drawText(r, item.Alignment | Qt::TextSingleLine, item.Text);
        break;
      }
      case TQRPageItem::LineItem:
        painter.setPen(QPen(item.Color, qMax(1.0, item.PenWidth * mm)));
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
      case TQRPageItem::RectangleItem:
        painter.setPen(QPen(item.Color, qMax(1.0, item.PenWidth * mm)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        break;
    }
  }
  painter.restore();
}

bool TQRPrinter::Print(QPrinter &printer, int fromPage, int toPage) const {
  const int count = PageCount();
  if (count == 0) return true;
  int first = fromPage < 1 ? 1 : qMin(fromPage, count);
  int last = toPage < 1 ? count : qMin(toPage, count);
  if (last < first) std::swap(first, last);
  printer.setFullPage(true);
  printer.setPageLayout(PageLayout);
  if (printer.docName().isEmpty()) printer.setDocName(Title);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const QRectF pageRect(0, 0, paper.width(), paper.height());
  for (int page = first; page <= last; ++page) {
    if (page > first && !printer.newPage()) {
      painter.end();
      return false;
    }
    PaintPage(painter, pageRect, page);
  }
  if (!painter.end()) return false;
  // A PDF file's text must read as the characters printed; see PdfTextMap.h.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    qz::print::mendPdfTextMaps(printer.outputFileName());
  return true;
}

bool TQRPrinter::PrintToPdf(const QString &fileName) const {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  printer.setDocName(Title);
  return Print(printer);
}

bool TQRPrinter::PrintWithDialog(QWidget *owner) const {
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setPageLayout(PageLayout);
  printer.setDocName(Title);
  QPrintDialog dialog(&printer, owner);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, PageCount() > 1);
  if (PageCount() > 0) dialog.setMinMax(1, PageCount());
  if (qz::execDialog(dialog) != QDialog::Accepted) return false;
  int from = 0, to = 0;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  if (Print(printer, from, to)) return true;
  qz::MessageRequest request;
  request.title = QStringLiteral("提示信息");
  request.text = qz::print::printerErrorMessage();
  request.icon = qz::MessageIcon::Warning;
  request.owner = owner;
  qz::showMessageBox(request);
  return false;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QRPrinter.cpp"

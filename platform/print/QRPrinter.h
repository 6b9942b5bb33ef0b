#pragma once
// The printer object of a report: the pages it prepared, kept as what to paint in millimetres,
// so that the same page shows in a preview at any zoom, goes to a printer at its resolution or
// into a PDF file. A list that paints its pages with its own code hands a page painter instead.
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// One thing painted on a page, placed in millimetres from the page's top-left corner.
struct TQRPageItem {
  enum Kind { TextItem, LineItem, RectangleItem };
  Kind kind = TextItem;
  // A text's box (the text is cut at its edges); a line runs from the top-left to the
  // bottom-right corner; a rectangle is framed.
  QRectF Rect;
  QString Text;
  QFont Font;  // its point size is kept whatever the device
  int Alignment = Qt::AlignLeft | Qt::AlignVCenter;
  QColor Color = Qt::black;
  double PenWidth = 0.2;  // millimetres
};

struct TQRPreparedPage {
  QList<TQRPageItem> Items;
};

class TQRPrinter : public QObject {
  Q_OBJECT

 public:
  using PagePainter = std::function<void(QPainter &painter, const QRectF &pageRect, int page)>;

  explicit TQRPrinter(QObject *parent = nullptr);

  // The paper (A4 portrait unless the report says otherwise); its margins are not used: the
  // report places everything itself.
  QPageLayout PageLayout;
  // The document's name on the printer and in a PDF file.
  QString Title;

  int PageCount() const;
  // Pages 1 to PageCount.
  const TQRPreparedPage &Page(int page) const;
  void AddPage(const TQRPreparedPage &page);
  void Clear();
  // The pages of a list that paints them with its own code: `painter` paints page n into the
  // page rectangle of any device.
  void SetPagePainter(int pageCount, PagePainter painter);

  // The paper's size in millimetres.
  QSizeF PageSizeMm() const;
  // Paints the page (1-based) on white into `pageRect` (device units) of the painter's device.
  void PaintPage(QPainter &painter, const QRectF &pageRect, int page) const;

  // Prints pages `fromPage` to `toPage` (0 for all) on the printer, each on its own sheet.
  // False when the printer cannot be painted on.
  bool Print(QPrinter &printer, int fromPage = 0, int toPage = 0) const;
  // Writes every page into a PDF file.
  bool PrintToPdf(const QString &fileName) const;
  // Asks for the printer (or a PDF file) in the print dialog and prints the chosen pages.
  // False when the dialog was cancelled or the printer failed ("打印机错误或打印机驱动程序错误 !"
  // is then shown).
  bool PrintWithDialog(QWidget *owner) const;

 signals:
  // A page was added: the report's generation goes on.
  void PageAvailable(int pageCount);

 private:
  QList<TQRPreparedPage> pages_;
  int paintedPages_ = 0;
  PagePainter painter_;
};

namespace qz::print {

// The pixel size of a font of `pointSize` points on a device of `pixelsPerMm`.
int fontPixelSize(double pointSize, double pixelsPerMm);
// The message of a printer that cannot be printed on.
QString printerErrorMessage();

}  // namespace qz::print

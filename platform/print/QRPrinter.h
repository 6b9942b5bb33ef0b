#pragma once
// The printer object of a report: the pages it prepared, kept as what to paint in millimetres,
// so that the same page shows in a preview at any zoom, goes to a printer at its resolution or
// into a PDF file. A list that paints its pages with its own code hands a page painter instead.
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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

// A printer's settings as device-mode values, the way templates keep them.
struct TDeviceMode {
  // dmFields bits.
  static constexpr quint32 DM_ORIENTATION = 0x1;
  static constexpr quint32 DM_PAPERSIZE = 0x2;
  static constexpr quint32 DM_PAPERLENGTH = 0x4;
  static constexpr quint32 DM_PAPERWIDTH = 0x8;
  // dmPaperSize codes; any other code is a size of its own, given by length and width.
  static constexpr qint32 DMPAPER_LETTER = 1;
  static constexpr qint32 DMPAPER_LEGAL = 5;
  static constexpr qint32 DMPAPER_A3 = 8;
  static constexpr qint32 DMPAPER_A4 = 9;
  static constexpr qint32 DMPAPER_A5 = 11;
  static constexpr qint32 DMPAPER_B5 = 13;  // JIS B5, 182 x 257 mm
  static constexpr qint32 DMPAPER_USER = 256;
  static constexpr qint32 DMORIENT_PORTRAIT = 1;
  static constexpr qint32 DMORIENT_LANDSCAPE = 2;

  quint32 dmFields = 0;
  qint32 dmOrientation = DMORIENT_PORTRAIT;
  qint32 dmPaperSize = DMPAPER_A4;
  qint32 dmPaperLength = 2970;  // tenths of a millimetre, of the paper held upright
  qint32 dmPaperWidth = 2100;
};

// One printer of the program's printer list.
struct TPrinterEntry {
  QString Name;
  bool IsPdf = false;      // the program's own PDF printer
  bool IsDefault = false;  // the print service's default printer
};

// What the print service offers. The program asks the system's (QPrinterInfo); tests put one
// of their own in place with TQRPrinter::SetPrinterService.
class TPrinterService {
 public:
  struct Settings {
    Settings() = default;
    explicit Settings(const QPageSize &size) : PageSize(size) {}
    QPageSize PageSize;  // invalid when the printer does not say: A4
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF MinimumMargins;  // millimetres the printer cannot print on
    int Resolution = 0;        // dots per inch; 0 when the printer does not say: 600
  };

  virtual ~TPrinterService() = default;
  virtual QStringList PrinterNames() = 0;
  virtual QString DefaultPrinterName() = 0;
  // Nothing when the printer gives no settings.
  virtual std::optional<Settings> PrinterSettings(const QString &name) = 0;
  // Whether the program's PDF printer is offered beside the service's printers.
  virtual bool OffersPdfPrinter() { return true; }
  // The file the PDF printer writes; empty when the user cancels. Asks in the file dialog.
  virtual QString ChoosePdfFile(QWidget *owner, const QString &documentName);
  // Points a printer object at a printer of the service.
  virtual void SelectPrinter(QPrinter &printer, const QString &name);
};

// The current printer's device mode, locked for changing: the members whose bits are set in
// dmFields reach the printer when it is unlocked, at the latest when it goes out of scope.
class TPrinterDevMode {
 public:
  TPrinterDevMode(TPrinterDevMode &&other) noexcept;
  TPrinterDevMode &operator=(TPrinterDevMode &&) = delete;
  ~TPrinterDevMode();

  TDeviceMode &operator*() { return mode_; }
  TDeviceMode *operator->() { return &mode_; }
  const TPrinterEntry &Printer() const { return printer_; }
  // The printable page in device pixels and the printer's resolution, as locked.
  QSize PageSizePixels() const { return printable_.size(); }
  QRect PrintableRect() const { return printable_; }  // within the paper
  int LogPixelsX() const { return resolution_; }
  int LogPixelsY() const { return resolution_; }
  // The paper of the settings as locked.
  QPageLayout PageLayout() const { return layout_; }

  void Unlock();

 private:
  friend class TQRPrinter;
  TPrinterDevMode() = default;
  TDeviceMode mode_;
  TPrinterEntry printer_;
  QString key_;
  QRect printable_;
  int resolution_ = 0;
  QPageLayout layout_;
  bool locked_ = false;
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
  // Asks for the printer (or a PDF file) in the print dialog, which starts on the current
  // printer, and prints the chosen pages. False when the dialog was cancelled or the printer
  // failed ("打印机错误或打印机驱动程序错误 !" is then shown).
  bool PrintWithDialog(QWidget *owner) const;
  // Prints pages `fromPage` to `toPage` (0 for all) on the current printer without the print
  // dialog, on the paper of its device mode, each page painted into the printable page. The
  // PDF printer asks for its file first; a cancel prints nothing. False when nothing printed
  // (a printer error is shown as by PrintWithDialog). Raises as InitPrinterDevMode does.
  bool PrintToCurrentPrinter(QWidget *owner = nullptr, int fromPage = 0, int toPage = 0) const;
  // Ends the print run under way after the page being painted: the pages left are not sent.
  // A print that starts afterwards runs whole.
  void Abort() { aborted_ = true; }

  // The program's printers: the print service's, then the PDF printer.
  static QList<TPrinterEntry> Printers();
  // True when the list holds any printer.
  static bool IsPrinterInstalled();
  // The program-wide current printer: the one chosen last, else the service's default, else
  // the PDF printer. -1 and nothing without printers.
  static int PrinterIndex();
  static void SetPrinterIndex(int index);
  static std::optional<TPrinterEntry> CurrentPrinter();
  // The current printer's settings, locked. Raises "Could Not Initialize TdeviceMode
  // Structure" when the printer gives none, even when asked a second time.
  static TPrinterDevMode InitPrinterDevMode();
  static QString PdfPrinterName();
  // Whether the current printer's information can be read now: a printer of the print service
  // answers with its settings (asked a second time when it gives none at first), the PDF printer
  // always. False without any printer, and when the printer chosen last is gone from the service.
  static bool CurrentPrinterReadable();
  // The printer check before a report is shown or printed: pending paint events are handled, the
  // current printer's information is read, and when it cannot be, "打印机错误或打印机驱动程序错误
  // !" warns once, owned by the active window. Answers whether it could be read; the report goes on
  // either way.
  static bool ReadPrinterDriverName();
  // Null puts the system's print service back; every printer's settings start afresh.
  static void SetPrinterService(TPrinterService *service);
  static TPrinterService &PrinterService();

 signals:
  // A page was added: the report's generation goes on.
  void PageAvailable(int pageCount);

 private:
  friend class TPrinterDevMode;
  bool printPages(QPrinter &printer, const QRectF &pageRect, int fromPage, int toPage) const;
  static void applyDevMode(const QString &key, const TDeviceMode &mode);

  QList<TQRPreparedPage> pages_;
  int paintedPages_ = 0;
  mutable bool aborted_ = false;
  PagePainter painter_;
};

namespace qz::print {

// The pixel size of a font of `pointSize` points on a device of `pixelsPerMm`.
int fontPixelSize(double pointSize, double pixelsPerMm);
// The message of a printer that cannot be printed on.
QString printerErrorMessage();

}  // namespace qz::print

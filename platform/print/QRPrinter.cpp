/*
 * Keeps a report's pages and paints them on any device, and keeps the program-wide choice and
 * settings of printers. Pages are either stored items in millimetres or the work of a page
 * painter, and PaintPage serves both. The print methods each set up a QPrinter and end in
 * printPages, which walks the page range. The printer half shares one static state: the service,
 * the chosen key and the settings read so far. InitPrinterDevMode hands out a copy of those
 * settings, and a change in it counts for PrintToCurrentPrinter only once the copy is unlocked and
 * applyDevMode has stored it.
 */
#include "platform/print/QRPrinter.h"

#include <QApplication>
#include <QFileDialog>
#include <QHash>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/print/PdfTextMap.h"
#include "platform/ui/Messages.h"

namespace qz::print {

// At 300 dots per inch (11.81 pixels per mm) 10 points give 41.67, rounded to 42 pixels. The floor
// of 1 matters at small zooms, because QFont takes no pixel size of 0.
int fontPixelSize(double pointSize, double pixelsPerMm) {
  // A point is 1/72 inch.
  return qMax(1, int(std::lround(pointSize * 25.4 / 72.0 * pixelsPerMm)));
}

QString printerErrorMessage() { return QStringLiteral("打印机错误或打印机驱动程序错误 !"); }

}  // namespace qz::print

TQRPrinter::TQRPrinter(QObject *parent)
    : QObject(parent), PageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()) {}

// A page painter takes precedence: while one is set, stored pages do not count.
int TQRPrinter::PageCount() const { return painter_ ? paintedPages_ : int(pages_.size()); }

// The range is checked against the stored list and not against PageCount, which may count painted
// pages that have no items here. The reference points into the list, so it must not be kept across
// AddPage, Clear or SetPagePainter.
const TQRPreparedPage &TQRPrinter::Page(int page) const {
  static const TQRPreparedPage none;
  if (page < 1 || page > int(pages_.size())) return none;
  return pages_[page - 1];
}

// The signal goes out after the page is stored, so a slot called directly can already paint it.
void TQRPrinter::AddPage(const TQRPreparedPage &page) {
  pages_ << page;
  emit PageAvailable(PageCount());
}

void TQRPrinter::Clear() {
  pages_.clear();
  painter_ = nullptr;
  paintedPages_ = 0;
}

// Replaces the stored pages. All painted pages are announced with one signal, as they are
// available at once.
void TQRPrinter::SetPagePainter(int pageCount, PagePainter painter) {
  pages_.clear();
  painter_ = std::move(painter);
  // Tests the member, since the parameter has been moved from. Without a painter the count is 0
  // whatever was passed, and a negative count becomes 0.
  paintedPages_ = painter_ ? qMax(0, pageCount) : 0;
  if (paintedPages_ > 0) emit PageAvailable(paintedPages_);
}

QSizeF TQRPrinter::PageSizeMm() const {
  // The full rectangle leaves margins out and follows the orientation: A4 landscape gives 297 x
  // 210.
  return PageLayout.fullRect(QPageLayout::Millimeter).size();
}

// The white ground is painted before the page number is checked, so a page that does not exist
// shows as a blank sheet.
void TQRPrinter::PaintPage(QPainter &painter, const QRectF &pageRect, int page) const {
  // Keeps the pens, fonts and hints set below, or by the page painter, from reaching what is
  // painted next with the same painter. Each return path has to restore.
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
  // One scale, taken from the width, serves both directions, so a rectangle of other proportions
  // does not distort the page. A4 on 2480 pixels gives 2480 / 210 = 11.81 pixels per mm.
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
        // The size is set in pixels from the page's own scale, so text grows and shrinks with the
        // page instead of following the device's resolution.
        font.setPixelSize(qz::print::fontPixelSize(item.Font.pointSizeF(), mm));
        painter.setFont(font);
        painter.setPen(item.Color);
        // Cut at the box's edges, as a printed field is.
        painter.drawText(r, item.Alignment | Qt::TextSingleLine, item.Text);
        break;
      }
      case TQRPageItem::LineItem:
        // A thin line stays visible at low zoom: 0.2 mm at 3.78 pixels per mm would be 0.76 pixels
        // and is drawn with 1.
        painter.setPen(QPen(item.Color, qMax(1.0, item.PenWidth * mm)));
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
      case TQRPageItem::RectangleItem:
        painter.setPen(QPen(item.Color, qMax(1.0, item.PenWidth * mm)));
        // A brush left in the painter would fill the frame and cover items painted before it.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        break;
    }
  }
  painter.restore();
}

bool TQRPrinter::Print(QPrinter &printer, int fromPage, int toPage) const {
  printer.setFullPage(true);
  printer.setPageLayout(PageLayout);
  // A name the caller has already given the job wins over the title.
  if (printer.docName().isEmpty()) printer.setDocName(Title);
  // Read after the layout is set, because the size in pixels depends on it: A4 upright at 1200
  // dots per inch is about 9921 pixels wide.
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  return printPages(printer, QRectF(0, 0, paper.width(), paper.height()), fromPage, toPage);
}

// Limits the range to the pages there are and puts it in ascending order. With 5 pages, 0 to 0
// prints 1 to 5, 4 to 9 prints 4 and 5, and 4 to 2 prints 2 to 4.
bool TQRPrinter::printPages(QPrinter &printer, const QRectF &pageRect, int fromPage,
                            int toPage) const {
  const int count = PageCount();
  // Returns before the painter begins, so a report without pages starts no print job.
  if (count == 0) return true;
  int first = fromPage < 1 ? 1 : qMin(fromPage, count);
  int last = toPage < 1 ? count : qMin(toPage, count);
  if (last < first) std::swap(first, last);
  QPainter painter;
  // Cleared at the start, so that an Abort left from an earlier run does not cut this one short.
  aborted_ = false;
  if (!painter.begin(&printer)) return false;
  for (int page = first; page <= last; ++page) {
    // Looked at between pages only, so the first page is painted in any case. An aborted run still
    // closes its document below and counts as successful.
    if (page > first && aborted_) break;
    // Beginning the painter has already opened the first sheet; asking for a new page there would
    // put an empty one in front.
    if (page > first && !printer.newPage()) {
      painter.end();
      return false;
    }
    PaintPage(painter, pageRect, page);
  }
  // The painter must end before the text maps are mended, as the PDF file is complete only then.
  if (!painter.end()) return false;
  // A PDF file's text must read as the characters printed; see PdfTextMap.h.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    qz::print::mendPdfTextMaps(printer.outputFileName());
  return true;
}

// Print is called without a range, which stands for all pages.
bool TQRPrinter::PrintToPdf(const QString &fileName) const {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  printer.setDocName(Title);
  return Print(printer);
}

namespace {
// Declared ahead for PrintWithDialog; the definition stands with the printer functions below.
void showPrinterError(QWidget *owner);
}  // namespace

bool TQRPrinter::PrintWithDialog(QWidget *owner) const {
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setPageLayout(PageLayout);
  printer.setDocName(Title);
  // The printer object is pointed at the current printer before the dialog is built on it. What
  // the user picks in the dialog holds for this print only; the program's current printer stays as
  // it was.
  if (const std::optional<TPrinterEntry> current = CurrentPrinter()) {
    if (current->IsPdf)
      printer.setOutputFormat(QPrinter::PdfFormat);
    else
      PrinterService().SelectPrinter(printer, current->Name);
  }
  QPrintDialog dialog(&printer, owner);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, PageCount() > 1);
  if (PageCount() > 0) dialog.setMinMax(1, PageCount());
  // A cancel returns without a message, unlike a failed print.
  if (qz::execDialog(dialog) != QDialog::Accepted) return false;
  // Zeros mean all pages to Print and are replaced only when the user chose a page range.
  int from = 0, to = 0;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  if (Print(printer, from, to)) return true;
  showPrinterError(owner);
  return false;
}

// ---------------------------------------------------------------------------------------------
// The program's printers.

namespace {

void showPrinterError(QWidget *owner) {
  qz::MessageRequest request;
  request.title = QStringLiteral("提示信息");
  request.text = qz::print::printerErrorMessage();
  request.icon = qz::MessageIcon::Warning;
  request.owner = owner;
  qz::showMessageBox(request);
}

// Keeps nothing between calls, so each answer reflects the system's printers at that moment.
class SystemPrinterService : public TPrinterService {
 public:
  QStringList PrinterNames() override { return QPrinterInfo::availablePrinterNames(); }
  QString DefaultPrinterName() override { return QPrinterInfo::defaultPrinterName(); }
  std::optional<Settings> PrinterSettings(const QString &name) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return std::nullopt;
    // This printer object is never painted on; it is there to tell the resolution and the minimum
    // margins.
    QPrinter printer(info, QPrinter::HighResolution);
    Settings settings;
    settings.PageSize = info.defaultPageSize();
    settings.Resolution = printer.resolution();
    QPageLayout layout = printer.pageLayout();
    // The margins come back in the layout's units, so millimetres must be set before they are
    // read.
    layout.setUnits(QPageLayout::Millimeter);
    settings.MinimumMargins = layout.minimumMargins();
    return settings;
  }
};

// What is remembered of one printer. Only the values can be changed, through applyDevMode; margins
// and resolution stay as read. The 600 remains when the service gives no resolution.
struct Mode {
  TDeviceMode values;
  QMarginsF minimumMargins;
  int resolution = 600;
};

// The chosen printer is held by key and not by index, so the choice survives a list whose order
// changes; an empty key means nothing was chosen. The service is not owned and must live as long
// as it is set.
struct PrinterState {
  TPrinterService *service = nullptr;
  QString currentKey;
  QHash<QString, Mode> modes;  // by printer key, once read
};

PrinterState &state() {
  static PrinterState s;
  return s;
}

// The PDF printer's key cannot be a service printer's.
QString keyOf(const TPrinterEntry &entry) {
  // The prefix on service printers keeps the keys apart even if one of them bears the PDF
  // printer's name.
  return entry.IsPdf ? QStringLiteral("\x01pdf") : QStringLiteral("printer:") + entry.Name;
}

struct PaperCode {
  qint32 code;
  QPageSize::PageSizeId id;
};
// Read in both directions, from code to paper and from paper to code, so a code and a paper may
// each stand here only once.
constexpr PaperCode paperCodes[] = {
    {TDeviceMode::DMPAPER_LETTER, QPageSize::Letter},
    {TDeviceMode::DMPAPER_LEGAL, QPageSize::Legal},
    {TDeviceMode::DMPAPER_A3, QPageSize::A3},
    {TDeviceMode::DMPAPER_A4, QPageSize::A4},
    {TDeviceMode::DMPAPER_A5, QPageSize::A5},
    {TDeviceMode::DMPAPER_B5, QPageSize::JisB5},
};

bool isStandardCode(qint32 code) {
  for (const PaperCode &p : paperCodes)
    if (p.code == code) return true;
  return false;
}

// The paper of the values; invalid for a size of its own without a length and a width (of at
// most ten metres).
QPageSize pageSizeOf(const TDeviceMode &mode) {
  // A code from the table decides alone; length and width are not looked at, even if they still
  // describe another paper.
  for (const PaperCode &p : paperCodes)
    if (p.code == mode.dmPaperSize) return QPageSize(p.id);
  // In tenths of a millimetre, like the values it limits.
  constexpr qint32 Largest = 100000;
  if (mode.dmPaperWidth <= 0 || mode.dmPaperLength <= 0 || mode.dmPaperWidth > Largest ||
      mode.dmPaperLength > Largest)
    return {};
  // A width of 1000 and a length of 1500 make a paper of 100 x 150 mm. ExactMatch keeps Qt from
  // replacing it with a standard paper of nearly the same size.
  return QPageSize(QSizeF(mode.dmPaperWidth / 10.0, mode.dmPaperLength / 10.0),
                   QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// Code, length and width of a paper.
void describePaper(TDeviceMode &mode, const QPageSize &size) {
  // Stays unless the table knows the paper.
  mode.dmPaperSize = TDeviceMode::DMPAPER_USER;
  for (const PaperCode &p : paperCodes)
    if (p.id == size.id()) mode.dmPaperSize = p.code;
  const QSizeF mm = size.size(QPageSize::Millimeter);
  // Back to tenths of a millimetre, rounded because the size is floating point: Letter, 215.9 mm
  // wide, gives 2159.
  mode.dmPaperWidth = qint32(std::lround(mm.width() * 10));
  mode.dmPaperLength = qint32(std::lround(mm.height() * 10));
}

QPageLayout layoutOf(const Mode &mode) {
  QPageSize size = pageSizeOf(mode.values);
  if (!size.isValid()) size = QPageSize(QPageSize::A4);
  const auto orientation = mode.values.dmOrientation == TDeviceMode::DMORIENT_LANDSCAPE
                               ? QPageLayout::Landscape
                               : QPageLayout::Portrait;
  // The unprintable margins are used as the page's margins too, so the layout's paint rectangle is
  // the printable area: 5 mm on each side of A4 leave 200 x 287 mm.
  QPageLayout layout(size, orientation, mode.minimumMargins, QPageLayout::Millimeter);
  layout.setMinimumMargins(mode.minimumMargins);
  return layout;
}

// The settings of a printer of the list, read from the service when first asked for.
std::optional<Mode> modeOf(const TPrinterEntry &printer) {
  PrinterState &s = state();
  const QString key = keyOf(printer);
  // Returns a copy; changing it does not touch the kept settings.
  if (const auto found = s.modes.constFind(key); found != s.modes.cend()) return *found;
  Mode mode;
  // The service is not asked about the PDF printer, which starts from the defaults of TDeviceMode:
  // A4 upright, without margins.
  if (printer.IsPdf) {
    mode.resolution = 1200;  // what a PDF printer object of high resolution paints at
  } else {
    std::optional<TPrinterService::Settings> settings =
        TQRPrinter::PrinterService().PrinterSettings(printer.Name);
    // Selecting the printer again makes it load its settings: one more try.
    if (!settings) settings = TQRPrinter::PrinterService().PrinterSettings(printer.Name);
    // A failure is not kept, so the next call asks the printer again.
    if (!settings) return std::nullopt;
    describePaper(mode.values,
                  settings->PageSize.isValid() ? settings->PageSize : QPageSize(QPageSize::A4));
    mode.values.dmOrientation = settings->Orientation == QPageLayout::Landscape
                                    ? TDeviceMode::DMORIENT_LANDSCAPE
                                    : TDeviceMode::DMORIENT_PORTRAIT;
    mode.minimumMargins = settings->MinimumMargins;
    if (settings->Resolution > 0) mode.resolution = settings->Resolution;
  }
  s.modes.insert(key, mode);
  return mode;
}

}  // namespace

QString TPrinterService::ChoosePdfFile(QWidget *owner, const QString &documentName) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QString suggested = documentName;
  // A slash in the document's name would be read as a folder: "A/B" is suggested as "A_B.pdf".
  suggested.replace('/', '_').replace('\\', '_');
  if (!suggested.isEmpty()) dialog.selectFile(suggested + QStringLiteral(".pdf"));
  if (qz::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void TPrinterService::SelectPrinter(QPrinter &printer, const QString &name) {
  printer.setPrinterName(name);
}

TPrinterDevMode::TPrinterDevMode(TPrinterDevMode &&other) noexcept
    : mode_(other.mode_),
      printer_(std::move(other.printer_)),
      key_(std::move(other.key_)),
      printable_(other.printable_),
      resolution_(other.resolution_),
      layout_(other.layout_),
      locked_(other.locked_) {
  // The duty to write back moves along with the values. Otherwise the destructor of the moved-from
  // object would apply them as well, with a key that has been moved away.
  other.locked_ = false;
}

TPrinterDevMode::~TPrinterDevMode() { Unlock(); }

void TPrinterDevMode::Unlock() {
  if (!locked_) return;
  // Cleared first, so the destructor does nothing after an explicit Unlock. Values changed after
  // that no longer reach the printer.
  locked_ = false;
  TQRPrinter::applyDevMode(key_, mode_);
}

void TQRPrinter::applyDevMode(const QString &key, const TDeviceMode &changed) {
  PrinterState &s = state();
  const auto found = s.modes.find(key);
  if (found == s.modes.end()) return;  // the service was replaced meanwhile
  TDeviceMode &mode = found->values;
  // InitPrinterDevMode sets all four bits, so a caller clears a bit to hold that member back.
  const quint32 fields = changed.dmFields;
  if (fields & TDeviceMode::DM_ORIENTATION &&
      (changed.dmOrientation == TDeviceMode::DMORIENT_PORTRAIT ||
       changed.dmOrientation == TDeviceMode::DMORIENT_LANDSCAPE))
    mode.dmOrientation = changed.dmOrientation;
  // The paper members are merged in a copy and judged together, so an unusable combination leaves
  // the kept settings whole. If the code changes from A4 to A5 while the lengths are still those
  // of A4, the code wins and describePaper stores 2100 x 1480.
  TDeviceMode paper = mode;
  if (fields & TDeviceMode::DM_PAPERSIZE) paper.dmPaperSize = changed.dmPaperSize;
  if (fields & TDeviceMode::DM_PAPERLENGTH) paper.dmPaperLength = changed.dmPaperLength;
  if (fields & TDeviceMode::DM_PAPERWIDTH) paper.dmPaperWidth = changed.dmPaperWidth;
  // A standard code names its paper; any other code takes length and width. A size of its own
  // without both keeps the paper there was.
  const QPageSize size = pageSizeOf(paper);
  if (size.isValid()) {
    describePaper(mode, size);
    // A size of its own keeps its code even where it equals a standard paper.
    if (!isStandardCode(paper.dmPaperSize)) mode.dmPaperSize = paper.dmPaperSize;
  }
}

QString TQRPrinter::PdfPrinterName() { return QStringLiteral("PDF 文件"); }

// The choice and the settings belong to the old service's printers, so both are dropped with it.
void TQRPrinter::SetPrinterService(TPrinterService *service) {
  PrinterState &s = state();
  s.service = service;
  s.currentKey.clear();
  s.modes.clear();
}

TPrinterService &TQRPrinter::PrinterService() {
  static SystemPrinterService system;
  PrinterState &s = state();
  return s.service ? *s.service : system;
}

// Asks the service anew at each call, so an index is good only as long as the printers stay the
// same.
QList<TPrinterEntry> TQRPrinter::Printers() {
  TPrinterService &service = PrinterService();
  QList<TPrinterEntry> list;
  const QString defaultName = service.DefaultPrinterName();
  for (const QString &name : service.PrinterNames())
    list << TPrinterEntry{name, false, !defaultName.isEmpty() && name == defaultName};
  if (service.OffersPdfPrinter()) list << TPrinterEntry{PdfPrinterName(), true, false};
  return list;
}

bool TQRPrinter::IsPrinterInstalled() { return !Printers().isEmpty(); }

// With printers A, B (default) and PDF and nothing chosen, the answer is 1; without a default it
// is the PDF printer, and without that 0. A chosen printer that has gone falls back in the same
// way, but its key is kept, so it is current again when it returns.
int TQRPrinter::PrinterIndex() {
  const QList<TPrinterEntry> list = Printers();
  const QString &current = state().currentKey;
  int fallback = -1;
  for (int i = 0; i < list.size(); ++i) {
    if (!current.isEmpty() && keyOf(list[i]) == current) return i;
    if (list[i].IsDefault && (fallback < 0 || !list[fallback].IsDefault)) fallback = i;
    if (list[i].IsPdf && fallback < 0) fallback = i;
  }
  if (fallback < 0 && !list.isEmpty()) fallback = 0;
  return fallback;
}

// An index outside the list leaves the choice unchanged.
void TQRPrinter::SetPrinterIndex(int index) {
  const QList<TPrinterEntry> list = Printers();
  if (index >= 0 && index < list.size()) state().currentKey = keyOf(list[index]);
}

std::optional<TPrinterEntry> TQRPrinter::CurrentPrinter() {
  const QList<TPrinterEntry> list = Printers();
  const int index = PrinterIndex();
  // PrinterIndex fetched a list of its own, which may be longer than this one if a printer has
  // gone in between.
  if (index < 0 || index >= list.size()) return std::nullopt;
  return list[index];
}

bool TQRPrinter::CurrentPrinterReadable() {
  const QList<TPrinterEntry> list = Printers();
  const QString &chosen = state().currentKey;
  // Must come before CurrentPrinter, which would quietly fall back to another printer and hide
  // that the chosen one has gone.
  if (!chosen.isEmpty() && std::none_of(list.cbegin(), list.cend(),
                                        [&](const TPrinterEntry &p) { return keyOf(p) == chosen; }))
    return false;
  const std::optional<TPrinterEntry> current = CurrentPrinter();
  if (!current) return false;
  if (current->IsPdf) return true;
  // Read afresh, not from the settings kept: the printer may have gone since.
  TPrinterService &service = PrinterService();
  // The second request is made only if the first gives nothing.
  return service.PrinterSettings(current->Name) || service.PrinterSettings(current->Name);
}

bool TQRPrinter::ReadPrinterDriverName() {
  // A window that has just opened or closed is painted before the check may keep the user.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (CurrentPrinterReadable()) return true;
  showPrinterError(QApplication::activeWindow());
  return false;
}

TPrinterDevMode TQRPrinter::InitPrinterDevMode() {
  const std::optional<TPrinterEntry> printer = CurrentPrinter();
  const std::optional<Mode> mode = printer ? modeOf(*printer) : std::nullopt;
  // Thrown before a lock exists, so nothing is written back.
  if (!mode) throw Exception(QStringLiteral("Could Not Initialize TdeviceMode Structure"));
  TPrinterDevMode locked;
  locked.mode_ = mode->values;
  locked.mode_.dmFields = TDeviceMode::DM_ORIENTATION | TDeviceMode::DM_PAPERSIZE |
                          TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;
  locked.printer_ = *printer;
  locked.key_ = keyOf(*printer);
  locked.resolution_ = mode->resolution;
  locked.layout_ = layoutOf(*mode);
  // Measured once from the settings as they are now; changes made through the lock do not move it.
  locked.printable_ = locked.layout_.paintRectPixels(mode->resolution);
  locked.locked_ = true;
  return locked;
}

bool TQRPrinter::PrintToCurrentPrinter(QWidget *owner, int fromPage, int toPage) const {
  const std::optional<TPrinterEntry> current = CurrentPrinter();
  if (!current) return false;
  QPageLayout layout;
  {
    // Only the layout is needed, so the inner block ends the lock before the file dialog and the
    // print run begin.
    TPrinterDevMode mode = InitPrinterDevMode();
    layout = mode.PageLayout();
  }
  QPrinter printer(QPrinter::HighResolution);
  if (current->IsPdf) {
    const QString file = PrinterService().ChoosePdfFile(owner, Title);
    if (file.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
  } else {
    PrinterService().SelectPrinter(printer, current->Name);
  }
  printer.setDocName(Title);
  printer.setFullPage(true);
  printer.setPageLayout(layout);
  // Uses the resolution of the printer object painted on, which may differ from the one kept with
  // the settings. PaintPage then fits the report's whole page to this width: an A4 page on A4
  // paper with 5 mm margins comes out at 200 / 210, about 95 % of its size.
  const QRect printable = layout.paintRectPixels(printer.resolution());
  if (printPages(printer, QRectF(printable), fromPage, toPage)) return true;
  showPrinterError(owner);
  return false;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QRPrinter.cpp"

/*
 * Turns the records of a data set into prepared pages by stacking bands from the top margin down.
 * In generate, startPage prints the head bands, printBand places each band at y_ and moves y_ on,
 * and endPage adds the footer and hands the page to the printer object. Each control gets its
 * band's origin and appends items in millimetres to the page. Page number, record number and print
 * moment are kept in the report and read back by the controls, so they must be up to date before a
 * band prints. newPrinter has to run before generate, which delivers into that printer object.
 */
#include "platform/print/QuickRep.h"

#include <QDateTime>

#include "platform/core/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {
// A band that would end this close below the bottom still fits (rounding of the heights).
constexpr double kFitTolerance = 0.01;
}  // namespace

// --- controls ---------------------------------------------------------------------------------

void TQRPrintable::Print(const TQuickRep &report, const QPointF &origin,
                         TQRPreparedPage &page) const {
  if (!Enabled) return;
  TQRPageItem item;
  item.kind = TQRPageItem::TextItem;
  // The control's rectangle counts from its band's corner: left 10, top 2 in a band at 15, 40
  // lands at 25, 42 on the page.
  item.Rect = Rect.translated(origin);
  item.Text = PrintText(report);
  item.Font = Font;
  item.Alignment = Alignment;
  if (!item.Text.isEmpty()) page.Items << item;
}

// Reads the record the data set stands on at this moment, so the result depends on where generate
// is in its walk. A missing, closed or empty data set and an unknown field all give an empty text,
// which leaves no item on the page.
QString TQRDBText::PrintText(const TQuickRep &report) const {
  TDataSet *dataSet = report.DataSet;
  if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return QString();
  TField *field = dataSet->FindField(DataField);
  return field ? field->AsString() : QString();
}

QString TQRSysData::PrintText(const TQuickRep &report) const {
  // The moment is taken once for each generation, so all pages carry the same date and time even
  // if they take long to make.
  const QDateTime moment = report.PrintMoment();
  switch (Data) {
    case qrsDate:
      return Text + moment.date().toString(QStringLiteral("yyyy-MM-dd"));
    case qrsTime:
      return Text + moment.time().toString(QStringLiteral("HH:mm:ss"));
    case qrsDateTime:
      return Text + moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case qrsPageNumber:
      return Text + QString::number(report.PageNumber());
    case qrsDetailNo:
      return Text + QString::number(report.RecordNumber());
    case qrsReportTitle:
      return Text + report.ReportTitle;
  }
  return Text;
}

void TQRShape::Print(const TQuickRep &, const QPointF &origin, TQRPreparedPage &page) const {
  if (!Enabled) return;
  TQRPageItem item;
  const QRectF r = Rect.translated(origin);
  item.PenWidth = PenWidth;
  switch (Kind) {
    case HorLine:
      item.kind = TQRPageItem::LineItem;
      // A line item runs from corner to corner, so the height is dropped; a box height of 5 would
      // make it slope.
      item.Rect = QRectF(r.left(), r.top(), r.width(), 0);
      break;
    case VertLine:
      item.kind = TQRPageItem::LineItem;
      item.Rect = QRectF(r.left(), r.top(), 0, r.height());
      break;
    case Rectangle:
      item.kind = TQRPageItem::RectangleItem;
      item.Rect = r;
      break;
  }
  page.Items << item;
}

// --- bands ------------------------------------------------------------------------------------

TQRLabel *TQRBand::AddLabel(const QRectF &rect, const QString &caption, int alignment) {
  TQRLabel *label = Add<TQRLabel>(rect);
  label->Caption = caption;
  label->Alignment = alignment;
  return label;
}

TQRDBText *TQRBand::AddDBText(const QRectF &rect, const QString &dataField, int alignment) {
  TQRDBText *text = Add<TQRDBText>(rect);
  text->DataField = dataField;
  text->Alignment = alignment;
  return text;
}

TQRSysData *TQRBand::AddSysData(const QRectF &rect, TQRSysDataType data, const QString &text,
                                int alignment) {
  TQRSysData *sys = Add<TQRSysData>(rect);
  sys->Data = data;
  sys->Text = text;
  sys->Alignment = alignment;
  return sys;
}

TQRShape *TQRBand::AddLine(double left, double top, double width, double penWidth) {
  TQRShape *line = Add<TQRShape>(QRectF(left, top, width, 0));
  line->Kind = TQRShape::HorLine;
  line->PenWidth = penWidth;
  return line;
}

// The order of the controls becomes the order of painting, so a later one lies over an earlier
// one.
void TQRBand::Print(const TQuickRep &report, const QPointF &origin, TQRPreparedPage &page) const {
  for (const auto &control : controls_) control->Print(report, origin, page);
}

// --- the report -------------------------------------------------------------------------------

TQuickRep::TQuickRep(QObject *owner)
    : QObject(owner),
      Page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
           QPageLayout::Millimeter),
      Font(QStringLiteral("宋体"), 10) {}

TQuickRep::~TQuickRep() = default;

// There is one band of each type. Asking again for a type changes the height and returns the same
// band with the controls it has.
TQRBand *TQuickRep::AddBand(TQRBandType type, double height) {
  for (auto &band : bands_)
    if (band->BandType == type) {
      band->Height = height;
      return band.get();
    }
  auto band = std::make_unique<TQRBand>(type, height);
  band->DefaultFont = Font;
  bands_.push_back(std::move(band));
  return bands_.back().get();
}

TQRBand *TQuickRep::Band(TQRBandType type) const {
  for (const auto &band : bands_)
    if (band->BandType == type) return band.get();
  return nullptr;
}

double TQuickRep::contentLeft() const { return Page.margins(QPageLayout::Millimeter).left(); }
double TQuickRep::contentTop() const { return Page.margins(QPageLayout::Millimeter).top(); }

// The lowest point for details, which is also the footer's top: on A4 upright with a 12 mm margin
// and a 10 mm footer, 297 - 12 - 10 = 275.
double TQuickRep::contentBottom() const {
  const double height = Page.fullRect(QPageLayout::Millimeter).height();
  double bottom = height - Page.margins(QPageLayout::Millimeter).bottom();
  if (const TQRBand *footer = Band(rbPageFooter); footer && footer->Enabled)
    bottom -= footer->Height;
  return bottom;
}

void TQuickRep::printBand(const TQRBand *band) {
  // A band that is missing or switched off takes no room.
  if (!band || !band->Enabled) return;
  band->Print(*this, QPointF(contentLeft(), y_), page_);
  y_ += band->Height;
}

void TQuickRep::startPage() {
  // Raised before the heads are printed, so that a page number in them is already right.
  ++pageNumber_;
  page_ = TQRPreparedPage();
  y_ = contentTop();
  linesOnPage_ = 0;
  // Runs before any band of the page, so what the handler changes in the bands shows on this very
  // page.
  if (OnStartPage) OnStartPage(*this);
  if (pageNumber_ == 1) printBand(Band(rbTitle));
  printBand(Band(rbPageHeader));
  printBand(Band(rbColumnHeader));
}

void TQuickRep::endPage() {
  // Placed from the bottom and not through printBand, so it stands at the same height however full
  // the page is.
  if (const TQRBand *footer = Band(rbPageFooter); footer && footer->Enabled)
    footer->Print(*this, QPointF(contentLeft(), contentBottom()), page_);
  // Adding the page signals it, so a preview can show it while generation goes on.
  printer_->AddPage(page_);
  page_ = TQRPreparedPage();
}

// Each run gets a new object, so a preview still holding the earlier one keeps its pages. The
// margins are zero because the items' positions already include them.
void TQuickRep::newPrinter() {
  auto printer = std::make_shared<TQRPrinter>();
  printer->PageLayout = QPageLayout(Page.pageSize(), Page.orientation(), QMarginsF());
  printer->Title = ReportTitle;
  printer_ = printer;
}

void TQuickRep::Prepare() {
  newPrinter();
  generate();
}

void TQuickRep::generate() {
  pageNumber_ = 0;
  recordNumber_ = 0;
  printMoment_ = qz::clock::now();
  preparing_ = true;

  TDataSet *dataSet = DataSet;
  const bool walk = dataSet && dataSet->Active();
  TBookmark mark;
  if (walk) {
    dataSet->DisableControls();
    mark = dataSet->GetBookmark();
  }
  // Put back whatever happens on the way.
  struct Restore {
    TQuickRep *report;
    TDataSet *dataSet;
    TBookmark &mark;
    ~Restore() {
      report->preparing_ = false;
      if (!dataSet) return;
      // Goes back to the record the walk began from, provided its bookmark still holds, and does
      // so before the controls are enabled again.
      if (mark && dataSet->BookmarkValid(mark)) dataSet->GotoBookmark(mark);
      dataSet->EnableControls();
    }
  } restore{this, walk ? dataSet : nullptr, mark};

  // Started whether or not there are records, so an empty report still yields one page.
  startPage();
  const TQRBand *detail = Band(rbDetail);
  if (walk && detail && detail->Enabled) {
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
      // A LinesPerPage of 0 or less sets no limit, and only the room on the page counts.
      const bool full = LinesPerPage > 0 && linesOnPage_ >= LinesPerPage;
      const bool noRoom = y_ + detail->Height > contentBottom() + kFitTolerance;
      // A page needs at least one line before it can be broken. Otherwise a detail taller than the
      // page would leave a page with nothing but heads before it.
      if (linesOnPage_ > 0 && (full || noRoom)) {
        endPage();
        startPage();
      }
      // Runs on across page breaks, whereas startPage sets the lines on the page back to 0.
      ++recordNumber_;
      printBand(detail);
      ++linesOnPage_;
    }
  }
  if (const TQRBand *summary = Band(rbSummary); summary && summary->Enabled) {
    // Only room decides here; the summary does not count as a line.
    if (y_ + summary->Height > contentBottom() + kFitTolerance) {
      endPage();
      startPage();
    }
    printBand(summary);
  }
  // The last page is still open at this point, with or without a summary.
  endPage();
}

void TQuickRep::Preview() {
  // The preview gets the printer object first and follows the pages as they are made.
  newPrinter();
  // Pages are made only after the handler returns, so it must not wait for them. Calling Prepare
  // here instead would leave the handler with a printer object that gets no pages.
  if (OnPreview) OnPreview(*this);
  generate();
}

bool TQuickRep::Print(QWidget *owner) {
  // The whole report is made before the dialog opens, which needs the page count for its range.
  Prepare();
  return printer_->PrintWithDialog(owner);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QuickRep.cpp"

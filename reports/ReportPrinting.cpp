// The run time's printing and previewing: both passes, the printer's paper from the template's
// tail, the print job through the printer object's page painter (each stored page read when it
// is painted and mapped onto the printer's page), and the hand-over to the preview window.
#include <QPainter>

#include "platform/print/QRPrinter.h"
#include "platform/ui/Messages.h"
#include "reports/ReportDesignerFactory.h"
#include "reports/ReportRunTime.h"

namespace {

void showWarning(const QString &title, const QString &text) {
  qz::MessageRequest request;
  request.title = title;
  request.text = text;
  request.icon = qz::MessageIcon::Warning;
  qz::showMessageBox(request);
}

void showBuildError() {
  showWarning(QStringLiteral("提示信息"),
              QStringLiteral("形成报表时发生错误，请检查各项参数与模板设置等是否正确"));
}

void showNoPrinter() { showWarning(QStringLiteral("警告"), QStringLiteral("未安装打印机")); }

}  // namespace

bool TReportRunTime::CompanyNameStep() const {
  // Where the rule on the company-name placeholder belongs; until it is settled, printing goes
  // on without a word whatever the template holds.
  (void)HasCompanyName();
  return true;
}

// The flag is cleared before the window is called, so a second call does nothing. That lets
// buildPages call this on its normal way out and the catch blocks call it again without knowing
// whether a progress window was ever opened.
void TReportRunTime::closeProgress() {
  if (!progressShown_) return;
  progressShown_ = false;
  if (TReportRunTimeWindows *windows = Windows()) windows->CloseProgress(*this);
}

// Runs Paginate twice: the first pass only counts, the second stores with that count. If the first
// returns 3, the second is told 3, so a page text can show the total while page 1 is being
// written. An exception from either pass goes through to the caller, whose catch block closes the
// progress window.
bool TReportRunTime::buildPages(bool showProgress) {
  const int count = Paginate(false, 0);
  // A row that fits on no page has said so once: nothing is built further.
  if (outcome_ == PassOutcome::RowTooTall) {
    ClearPages();
    return false;
  }
  if (showProgress && Windows()) {
    progressShown_ = true;
    Windows()->ShowProgress(*this);
  }
  Paginate(true, count);
  closeProgress();
  // The storing pass may already have stored pages before it met the row, so they are dropped and
  // the caller never gets part of a report.
  if (outcome_ == PassOutcome::RowTooTall) {
    ClearPages();
    return false;
  }
  return !pageStreams_.isEmpty();
}

// Must run before the job reads its layout: Print takes PageLayout from a new InitPrinterDevMode
// call made after this one has written the template's paper.
void TReportRunTime::preparePrinter() {
  const ReportPageSettings &s = template_.Settings;
  TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
  mode->dmPaperSize = s.PaperSize;
  mode->dmOrientation = s.Orientation;
  qint32 length = s.PaperLength;
  qint32 width = s.PaperWidth;
  // For a paper of its own size the stored length, width and orientation are not used: the size is
  // worked out from the working page, and the sheet is described as portrait.
  if (s.PaperSize == TDeviceMode::DMPAPER_USER) {
    mode->dmOrientation = TDeviceMode::DMORIENT_PORTRAIT;
    const qz::report::UserPaper paper = qz::report::userPaperOf(workingWidth_, workingHeight_);
    length = paper.length;
    width = paper.width;
  }
  mode->dmPaperLength = length;
  mode->dmPaperWidth = width;
  // As in a Windows DEVMODE, the flags say which members count; they name exactly the four members
  // written above.
  mode->dmFields = TDeviceMode::DM_ORIENTATION | TDeviceMode::DM_PAPERSIZE |
                   TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;
  mode.Unlock();
}

bool TReportRunTime::startRun() {
  ClearPages();
  rowNumber_ = 0;
  // The lines run only while no dataset is registered, so datasets that SetSetData has registered,
  // or that an open preview still holds, are not registered a second time.
  if (datasets_.isEmpty()) runSetDataLines();
  if (TQRPrinter::IsPrinterInstalled()) return true;
  showNoPrinter();
  // With the registry emptied, the next attempt runs the SetData lines afresh.
  EmptyRegistry();
  return false;
}

// `printed` stays false unless the printer object reports success, so a report without pages
// returns false with no message from here.
bool TReportRunTime::Print(bool noDialog) {
  if (!CompanyNameStep()) return false;
  bool printed = false;
  try {
    if (!startRun()) return false;
    if (buildPages(false)) {
      preparePrinter();
      TQRPrinter printer;
      printer.Title = ReportTitle.isEmpty() ? QStringLiteral("未命名报表") : ReportTitle;
      printer.PageLayout = TQRPrinter::InitPrinterDevMode().PageLayout();
      // Each call loads its own page because PrintPage frees the page lines when it returns;
      // nothing is left over from the page before.
      printer.SetPagePainter(int(pageStreams_.size()),
                             [this](QPainter &painter, const QRectF &pageRect, int page) {
                               if (abortRequested_) return;
                               LoadPage(page);
                               PrintPage(painter, pageRect);
                               // The open preview lets its abort button be pressed.
                               if (previewing_ && Windows()) Windows()->PagePrinted(*this, page);
                             });
      // A scope guard, so the state is reset on an exception too. It is declared after `printer`
      // and therefore destroyed before it: job_ never points to a printer object that is gone.
      struct Job {
        TReportRunTime &rt;
        Job(TReportRunTime &r, TQRPrinter &printer) : rt(r) {
          rt.printing_ = true;
          // AbortPrinting only sets this flag, so a new job has to clear what an earlier abort
          // left behind.
          rt.abortRequested_ = false;
          rt.job_ = &printer;
        }
        ~Job() {
          rt.printing_ = false;
          rt.job_ = nullptr;
        }
      } job(*this, printer);
      printed = noDialog ? printer.PrintToCurrentPrinter(ownerWidget())
                         : printer.PrintWithDialog(ownerWidget());
    }
  } catch (...) {
    showBuildError();
    closeProgress();
    EmptyRegistry();
    return false;
  }
  // While the preview is open its datasets stay registered, because RefreshPreview and
  // RefreshAfterPrintSetup call buildPages without running the SetData lines again.
  if (!previewing_) EmptyRegistry();
  return printed;
}

// Goes through startRun like a print, so a preview also needs an installed printer. Pages and
// registry live until ShowPreview returns and are released after that.
void TReportRunTime::PrintPreview(bool previewMode) {
  try {
    if (!startRun()) return;
    if (buildPages(true)) {
      preparePrinter();
      // previewing_ is set only around ShowPreview. A Print started from that window sees it,
      // reports each painted page to the window and leaves the registry filled.
      struct Showing {
        TReportRunTime &rt;
        explicit Showing(TReportRunTime &r) : rt(r) { rt.previewing_ = true; }
        ~Showing() { rt.previewing_ = false; }
      } showing(*this);
      if (TReportRunTimeWindows *windows = Windows()) windows->ShowPreview(*this, previewMode);
    }
    ClearPages();
    EmptyRegistry();
  } catch (...) {
    showBuildError();
    closeProgress();
    ClearPages();
    EmptyRegistry();
  }
}

int TReportRunTime::ShowMarginDialog(const QString &fileName) {
  TReportRunTimeWindows *windows = Windows();
  return windows ? windows->ShowMarginDialog(*this, fileName) : 0;
}

bool TReportRunTime::RefreshAfterPrintSetup() {
  TReportRunTimeWindows *windows = Windows();
  if (!windows || ShowMarginDialog(reportFile_) != 1) return false;
  try {
    // A damaged file does not throw: the template held before stays, and the pages are built from
    // it.
    LoadReportFile();
    ClearPages();
    rowNumber_ = 0;
    buildPages(true);
    windows->PagesRebuilt(*this);
  } catch (...) {
    showBuildError();
    closeProgress();
    return false;
  }
  return true;
}

// Without a running job this does nothing and still returns true. During one, the flag makes the
// page painter return early, and the printer object is told as well.
bool TReportRunTime::AbortPrinting() {
  // The job ends after the page being painted: the pages left are not sent.
  if (printing_) {
    abortRequested_ = true;
    if (job_) job_->Abort();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The entry points of hosts that drive the run time directly.

void TReportRunTime::EditReport() {
  TReportDesignerFactory *factory = qz::report::designerFactory();
  if (!factory) return;
  // The designer is owned here and destroyed when ShowModal has returned.
  std::unique_ptr<TReportDesignerWindow> designer = factory->CreateDesigner(ownerWidget());
  if (!designer) return;
  if (!reportFile_.isEmpty()) designer->OpenTemplateFile(reportFile_);
  designer->ShowModal();
}

// Unlike PrintPreview, this asks for no printer and shows no progress window.
void TReportRunTime::PreviewPages() {
  ClearPages();
  if (reportFile_.isEmpty() && SetData.isEmpty()) {
    showWarning(QStringLiteral("提示信息"),
                QStringLiteral("ReportFile或SetData属性未填列，不能预览"));
    return;
  }
  // Loading comes before the controls are disabled, so the early return leaves none of them to be
  // enabled again.
  try {
    if (!reportFile_.isEmpty()) LoadReportFile();
  } catch (...) {
    showBuildError();
    return;
  }
  for (const QString &line : std::as_const(SetData)) RunSetDataLine(true, true, line);
  // The datasets' controls come back however the preview ends, so that their windows do not
  // stay frozen after a failed build.
  struct EnableControls {
    TReportRunTime &rt;
    ~EnableControls() {
      for (const QString &line : std::as_const(rt.SetData)) rt.RunSetDataLine(false, false, line);
    }
  } enable{*this};
  int dataLine = 0;
  try {
    rowNumber_ = 0;
    const int count = Paginate(false, 0);
    if (outcome_ != PassOutcome::RowTooTall) dataLine = Paginate(true, count);
    // Covers both passes: a row too tall in the first skips the second, and one found in the
    // second leaves pages to drop.
    if (outcome_ == PassOutcome::RowTooTall) ClearPages();
  } catch (...) {
    showBuildError();
    ClearPages();
    return;
  }
  if (pageStreams_.isEmpty()) return;
  struct Showing {
    TReportRunTime &rt;
    explicit Showing(TReportRunTime &r) : rt(r) { rt.previewing_ = true; }
    ~Showing() {
      rt.previewing_ = false;
      rt.ClearPages();
    }
  } showing(*this);
  if (TReportRunTimeWindows *windows = Windows()) windows->ShowPreviewPages(*this, dataLine);
}

// The file is read before the pages are cleared, so a file that cannot be opened leaves the stored
// pages as they were.
bool TReportRunTime::RefreshPreview() {
  try {
    if (!reportFile_.isEmpty()) LoadReportFile();
    ClearPages();
    rowNumber_ = 0;
    buildPages(true);
  } catch (...) {
    showBuildError();
    closeProgress();
    return false;
  }
  if (TReportRunTimeWindows *windows = Windows()) windows->PagesRebuilt(*this);
  return true;
}

void TReportRunTime::PrintPage(QPainter &painter, const QRectF &pageRect) {
  // Runs on the early return too. The three go together because the merge table holds plain
  // pointers to cells of the page being cleared.
  struct Free {
    TReportRunTime &rt;
    ~Free() {
      rt.page_.Clear();
      rt.pageSources_.clear();
      rt.mergeTable_.clear();
    }
  } free{*this};
  if (page_.LineCount() == 0 || workingWidth_ <= 0 || workingHeight_ <= 0) return;
  painter.save();
  // The working page fills the printer's page, each axis by its own factor.
  painter.translate(pageRect.topLeft());
  // A working width of 1000 on a page rectangle 2000 wide gives a factor of 2, so a cell at 300
  // lands 600 from the rectangle's left edge. The translation comes first, so the offset itself is
  // not scaled. The check above keeps both divisors positive.
  painter.scale(pageRect.width() / workingWidth_, pageRect.height() / workingHeight_);
  qz::report::paintPrintedCells(painter, page_, true);
  painter.restore();
}

void qz::report::paintPrintedCells(QPainter &painter, const ReportPage &page, bool preview) {
  for (const auto &line : page.Lines) {
    for (const auto &cell : line->Cells) {
      if (cell->OwnerCell()) continue;
      if (cell->HasBitmap && !cell->CellBitmap.isNull()) {
        const ReportRect r = pictureRect(cell->CellRect, cell->CellBitmap.size());
        // An empty or inverted rectangle draws nothing. Right and Bottom lie just outside the
        // picture: Left 10 and Right 110 give a width of 100.
        if (r.Right > r.Left && r.Bottom > r.Top)
          painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top),
                            cell->CellBitmap);
      }
      // After the picture, so that a background colour covers it.
      cell->PaintCell(painter, preview);
    }
  }
}

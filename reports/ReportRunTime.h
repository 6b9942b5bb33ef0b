#pragma once
// The report run time: a template bound to a window's datasets and named values, turned into
// pages and printed. A report is built twice: a counting pass, then a storing pass that keeps
// every page as one stream in the template format, so that page texts can name the page
// count. Printing and the preview read the pages back one at a time: besides the template only
// one page of lines and cells exists.
//
// The template language, rewritten once when a template is read: a caption in "{" "}" is a
// field of the current record ("@" dataset "." field), one in "[" "]" a field of the data rows
// ("#" dataset "." field), a name in "<" ">" a value (the back quote and the name): a variable,
// DATE, TIME, DATETIME, 序号 (the row number), PAGENUM, PAGENUM/, PAGENUM-, SUM(...) and
// SUMPAGE(...).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "library/QZFun.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportValues.h"

class QIODevice;
class QPainter;
class QRectF;
class QWidget;
class TDataSet;
class TQRPrinter;
class TField;
class TReportRunTime;

namespace qz::report {
// Paints the cells of `page` as the run time prints them: a cell's picture first, so that its
// background covers it, then the cell; a cell merged into another is left to that one.
void paintPrintedCells(QPainter &painter, const ReportPage &page, bool preview);
}  // namespace qz::report

// The windows the run time opens, which the preview unit provides: the progress window shown
// while a preview's pages are stored, the preview window and the margin dialog. Without them a
// preview builds its pages and shows nothing.
class TReportRunTimeWindows {
 public:
  virtual ~TReportRunTimeWindows() = default;
  virtual void ShowProgress(TReportRunTime &runTime) = 0;
  virtual void CloseProgress(TReportRunTime &runTime) = 0;
  // Shows the stored pages modally (editing by EnableEdit, 修改模板 by EditEpt, the page
  // control's preview mode by `previewMode`) and returns when the window closes.
  virtual void ShowPreview(TReportRunTime &runTime, bool previewMode) = 0;
  // The open preview's pages were built again: it shows its current page.
  virtual void PagesRebuilt(TReportRunTime &runTime) = 0;
  // The margin dialog on a template file; 1 when it rewrote the file.
  virtual int ShowMarginDialog(TReportRunTime &runTime, const QString &fileName) = 0;
  // The storing pass under the progress window stores page `pageNumber`.
  virtual void ProgressPage(TReportRunTime &runTime, int pageNumber) {
    (void)runTime;
    (void)pageNumber;
  }
  // A print from the open preview has sent page `pageNumber`; the preview lets its abort
  // button be pressed here.
  virtual void PagePrinted(TReportRunTime &runTime, int pageNumber) {
    (void)runTime;
    (void)pageNumber;
  }
  // The pages of PreviewPages, shown without printing and print setup; `dataLineIndex` is the
  // index of the template's data line that the storing pass returned.
  virtual void ShowPreviewPages(TReportRunTime &runTime, int dataLineIndex) {
    (void)dataLineIndex;
    ShowPreview(runTime, true);
  }
};

// A registered dataset: the dataset (not owned; gone when its window is freed) and its name in
// upper case.
struct TDatasetItem {
  QPointer<TDataSet> DataSet;
  QString Name;
};

// A variable: its name in upper case and its value.
struct TVarTableItem {
  QString Name;
  QString Value;
};

class TReportRunTime : public QObject {
  Q_OBJECT

 public:
  // How the last pass ended.
  enum class PassOutcome {
    Complete,
    NoData,      // a page without rows: "没有数据记录"
    RowTooTall,  // a data row fits on no page: nothing is printed
    SumError,    // a field could not be read for the sums: the pass was abandoned
  };

  // Datasets named in SetData lines without a form are looked up among the owner's.
  explicit TReportRunTime(QObject *owner = nullptr);
  ~TReportRunTime() override;

  // --- Properties ------------------------------------------------------------------------
  const QString &ReportFile() const { return reportFile_; }
  // Stores the name and, when it is not empty, loads the template (LoadReportFile).
  void SetReportFile(const QString &fileName);
  QPointer<QObject> PrDBGrid;  // kept only
  bool EnableEdit = false;     // the preview's page takes mouse input
  bool EditEpt = false;        // the preview offers 修改模板
  // SetDataSet and SetVarValue lines. Lines added here run at the next print or preview;
  // SetSetData copies the lines and runs every one at once.
  QStringList SetData;
  void SetSetData(const QStringList &lines);
  bool AddSpace = false;  // fill a partly filled last page with blank data rows

  // Maps captions to fields when a template is read: set it before loading.
  TPrintFieldsArray PrintFields;
  // Used for every dataset name that is not registered.
  QPointer<TDataSet> DefaultDataSet;
  // The print job's title; "未命名报表" when empty.
  QString ReportTitle;

  // True once a template read held "<单位名称>"; never cleared.
  bool HasCompanyName() const { return hasCompanyName_; }
  bool Previewing() const { return previewing_; }

  // The template: its settings (header and tail values) and lines, texts rewritten.
  const ReportPage &Template() const { return template_; }
  // The page size the pages are bounded by and mapped from onto the printer's page.
  qint32 WorkingPageWidth() const { return workingWidth_; }
  qint32 WorkingPageHeight() const { return workingHeight_; }
  // The lines of the page being built or printed.
  const ReportPage &PageLines() const { return page_; }
  // One stream per stored page, page n at n - 1.
  const QList<QByteArray> &PageStreams() const { return pageStreams_; }
  const qz::report::SumArray &PageSums() const { return pageSums_; }
  const qz::report::SumArray &RunningTotals() const { return runningTotals_; }
  int PageNumber() const { return pageNumber_; }
  int RowNumber() const { return rowNumber_; }
  const QList<TDatasetItem> &Datasets() const { return datasets_; }
  const QList<TVarTableItem> &Variables() const { return variables_; }
  PassOutcome LastPassOutcome() const { return outcome_; }

  // --- Reading templates -----------------------------------------------------------------
  // Reads the template file named by ReportFile. An unknown or damaged file shows "打开报表错误"
  // and keeps the template there was (false); a file that cannot be opened raises EFOpenError.
  bool LoadReportFile();
  // Reads a template from a stream (a template blob) at `position`; "格式不正确..." as above.
  bool LoadFromStream(const QByteArray &stream, qint64 position);
  bool LoadFromStream(QIODevice &stream, qint64 position);
  // The layout pass: tops from the top margin down, the stored lefts of the first cells kept.
  void LayoutTemplateLines() { template_.UpdateLines(); }
  void LayoutPageLines() { page_.UpdateLines(); }
  // The text a typed cell text is rewritten to (see above); "<单位名称>" turns HasCompanyName on.
  QString MapFieldText(const QString &text);

  // --- Datasets and values ---------------------------------------------------------------
  // Runs one line "SetDataSet(name,form.component)" or "SetVarValue(name,value)"; a line
  // that cannot be carried out has no effect. `disable` disables the dataset's controls,
  // `apply` clear enables them again instead of registering.
  void RunSetDataLine(bool disable, bool apply, const QString &line);
  void SetVarValue(const QString &name, const QString &value);
  // The value of a value text: today (yyyy-mm-dd), the time (hh:nn:ss), both, or a variable.
  QString GetVarValue(const QString &valueText) const;
  void AddDataset(const QString &name, TDataSet *dataSet);
  // The dataset registered last under the upper-case name; null when none.
  TDataSet *FindDataset(const QString &upperName) const;
  void EmptyRegistry() { datasets_.clear(); }
  static QString DatasetNameOfText(const QString &fieldText);
  static QString FieldNameOfText(const QString &fieldText);
  TDataSet *DatasetOfText(const QString &fieldText) const;
  // The field of a "@" text, in its dataset or the default one; null without a dataset; a
  // field the dataset lacks raises "Field '…' not found".
  TField *FieldOfText(const QString &fieldText) const;
  // The dataset that "form.component" names: the window of that object name among every
  // window of the application, owned and modal ones too. Of several windows of one name the
  // one nearest the user's current window wins (that window, then the windows that own it in
  // turn), then a shown window before a hidden one; the first of them that holds a dataset of
  // the component's name gives it. A text without a point names a dataset of `owner`.
  static TDataSet *FindDatasetComponent(QObject *owner, const QString &text);

  // Fills a new page cell from a template cell: looks, picture, the worked-out text (empty
  // with `blank`), font, the merge under the page cell of its template master, measuring.
  void FormatCellValue(bool blank, TReportCell *pageCell, TDataSet *rowDataSet,
                       const TReportCell *templateCell);

  // --- Pages -----------------------------------------------------------------------------
  // Builds the report: with `store` clear it counts and returns the pages; with it set it
  // stores every page (`pageCount` is the total page texts show) and returns the index of the
  // data line (0 without one).
  int Paginate(bool store, int pageCount);
  void ClearPages() { pageStreams_.clear(); }
  void StorePage(int pageNumber, int pageCount);
  // Writes the page lines in the template format, the page texts worked out.
  void WritePage(QIODevice &stream, int pageNumber, int pageCount, qint64 position);
  // Reads stored page n into the page lines, as written.
  void LoadPage(int pageNumber);
  // Draws the page lines into `pageRect` of the painter's device (the working page size
  // mapped onto it), then frees them.
  void PrintPage(QPainter &painter, const QRectF &pageRect);
  QString EvalSumAll(const QString &format, const QString &cellText);
  QString EvalSumPage(const QString &format, const QString &cellText);

  // --- Printing --------------------------------------------------------------------------
  // Builds the pages and prints them: with `noDialog` every page on the current printer (the
  // PDF printer asks for its file), else the pages chosen in the print dialog. False when
  // nothing was printed.
  bool Print(bool noDialog);
  // Builds the pages and shows them in the preview window.
  void PrintPreview(bool previewMode);
  // The preview's print setup: the margin dialog on ReportFile; when it rewrote the file the
  // template is read again and the pages built again for the open preview.
  bool RefreshAfterPrintSetup();
  // Ends a running print job after its current page; true unless that fails.
  bool AbortPrinting();
  // The margin dialog on a template file; 1 when it rewrote the file, 0 otherwise (also
  // without the preview's windows).
  int ShowMarginDialog(const QString &fileName);
  // After the template was edited from the open preview: reads ReportFile again (a template
  // read from a stream is built as it is held), builds the pages under the progress window
  // and hands them to the preview. False when that failed (its message was shown).
  bool RefreshPreview();

  // The first step of every print (not of a preview), where the company-name rule belongs.
  bool CompanyNameStep() const;

  // --- For hosts that drive the run time directly (the program's windows use neither) -----
  // Opens the template designer modally on ReportFile (through the installed designer
  // factory; nothing without one).
  virtual void EditReport();
  // Runs the SetData lines with the datasets' controls disabled, builds the pages and shows
  // them in the preview without printing; the controls are enabled again afterwards.
  // Without ReportFile and SetData lines: "ReportFile或SetData属性未填列，不能预览".
  virtual void PreviewPages();

  static void SetWindows(TReportRunTimeWindows *windows);
  static TReportRunTimeWindows *Windows();

 private:
  struct Pass;
  bool readTemplate(const QByteArray &bytes, qint64 position, const QString &message);
  void fillLine(TReportLine &line, const TReportLine &source, TDataSet *rowDataSet, bool blank,
                int rowNumber);
  QString fieldText(TField *field, const QString &format, TReportCell *pageCell) const;
  void runSetDataLines();
  // What a print and a preview begin with: no pages, the row number back to 0, the SetData
  // lines run once; false (after the warning, with the registry emptied) without a printer.
  bool startRun();
  // Both passes; false when nothing is to be printed or shown.
  bool buildPages(bool showProgress);
  // The template's paper on the current printer (a paper of its own held upright).
  void preparePrinter();
  void closeProgress();
  QWidget *ownerWidget() const;
  void forgetMerges(const TReportLine &line);

  QString reportFile_;
  bool hasCompanyName_ = false;
  bool previewing_ = false;
  bool printing_ = false;
  bool abortRequested_ = false;
  bool progressShown_ = false;
  TQRPrinter *job_ = nullptr;  // the printer object of the print under way
  ReportPage template_;
  qint32 workingWidth_ = 0;
  qint32 workingHeight_ = 0;
  ReportPage page_;
  // The template line of each page line, for the page texts worked out when a page is written.
  std::vector<const TReportLine *> pageSources_;
  QList<TDatasetItem> datasets_;
  QList<TVarTableItem> variables_;
  // The merge table: a template master and the page cell made from it last.
  QHash<const TReportCell *, TReportCell *> mergeTable_;
  QList<QByteArray> pageStreams_;
  qz::report::SumArray pageSums_{};
  qz::report::SumArray runningTotals_{};
  int pageNumber_ = 0;
  int rowNumber_ = 0;
  PassOutcome outcome_ = PassOutcome::Complete;
};

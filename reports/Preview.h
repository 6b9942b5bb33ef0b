#pragma once
// The report preview "打印预览" of the run time: the stored pages one at a time, drawn as they
// print, with paging, zoom, printing with the print dialog (and its abort), print setup and,
// for hosts that offer it, the template designer ("修改模板"). The run time creates it for one
// preview, runs it modally and frees it; the pages belong to the run time.
//
// The zoom counts the template's pixels (96 dots per inch): at 100 % a page shows as many
// screen pixels as it has, whatever the screen. It stays between 10 and 2000.
#include <QByteArray>
#include <QList>
#include <memory>

#include "platform/ui/Forms.h"
#include "reports/ReportTemplate.h"

class QFrame;
class QLabel;
class QPainter;
class QRectF;
class QStatusBar;
class TQRPreview;
class TQRPrinter;
class TReportRunTime;
class TToolButton;

class TPreviewForm : public TForm {
  Q_OBJECT

 public:
  // `runTime`: the run time whose pages are shown and whose print, print setup and abort the
  // buttons call; none for a window that only shows pages.
  explicit TPreviewForm(TReportRunTime *runTime, QWidget *owner = nullptr);
  ~TPreviewForm() override;

  QFrame *Panel1;             // the buttons
  TToolButton *PrintBtn;      // prints
  TToolButton *SpeedButton1;  // 打印设置
  TToolButton *SpeedButton2;  // 中止打印; enabled only while printing
  TToolButton *SpeedButton3;  // 最适合的宿放比例
  TToolButton *SpeedButton4;  // 放大
  TToolButton *SpeedButton5;  // 缩小
  TToolButton *PrevPageBtn;   // 上一页
  TToolButton *NextPageBtn;   // 下一页
  TToolButton *But1;          // 第一页
  TToolButton *But2;          // 最后一页
  TToolButton *EditEptk;      // 修改模板, shown only with EditEpt
  TToolButton *CloseBtn;      // 关闭
  QFrame *Panel2;             // left margin
  QFrame *Panel3;             // right margin
  TQRPreview *ScrollBox1;     // the page, placed and scaled by the window
  QStatusBar *StatusBar1;
  QLabel *StatusPanel;  // 第 n ／ m 页

  // Percent, 75 at creation, then fitted.
  int Zoom = 75;
  int CurrentPage = 1;
  int PageCount = 1;
  // The index of the template's data line that the storing pass returned.
  int DataLineIndex = 0;

  // Takes the list (not owned; it must outlive the window), shows its page 1 and runs the
  // window modally. With an empty list nothing is shown.
  void ShowPages(const QList<QByteArray> &pages);
  // The list after the run time built the pages again.
  void SetPageStreams(const QList<QByteArray> &pages);
  // Shows CurrentPage (within the pages), keeping the zoom.
  void ShowPage();
  // The stream of page `page` (from 1); empty outside the pages.
  QByteArray PageStream(int page) const;
  // Painted as printed (true) or with the guides of the design view.
  void SetPreviewMode(bool on);
  bool PreviewMode() const { return previewMode_; }
  // A mouse release over the page brings it to 100 % only with EnableEdit.
  void SetEnableEdit(bool on);
  bool EnableEdit() const { return enableEdit_; }
  void SetEditEpt(bool on);
  bool EditEpt() const { return editEpt_; }
  QString StatusText() const;
  // True while the run time prints from the window.
  bool Printing() const { return printing_; }

  // The zoom applied: the page scaled and placed again.
  void ApplyZoom(int zoom);
  // The page fitted into the window, never above 100 %.
  void FitToWindow();
  // Where the page stands for its size on the screen.
  QPoint PagePlacement(const QSize &pageOnScreen) const;

  void PrintBtnClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void PrevPageBtnClick();
  void NextPageBtnClick();
  void But1Click();
  void But2Click();
  void EditEptkClick();
  void CloseBtnClick();

 protected:
  void FormCreate() override;
  void FormActivate() override;
  void FormClose(TCloseAction &action) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  const ReportPage *shownPage();
  QSize pageSize();
  void paintPage(QPainter &painter, const QRectF &pageRect, int page);
  void forgetShownPage() { shownNumber_ = 0; }

  TReportRunTime *runTime_;
  const QList<QByteArray> *pages_ = nullptr;
  std::shared_ptr<TQRPrinter> printer_;
  ReportPage shown_;  // the one page of lines and cells the window holds
  int shownNumber_ = 0;
  bool previewMode_ = true;
  bool enableEdit_ = false;
  bool editEpt_ = false;
  bool printing_ = false;
};

// Puts the preview, the progress window and the margin dialog in place for every run time.
void InstallReportPreview();

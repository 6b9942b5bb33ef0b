/*
 * Previews a report's pages in a modal window and gives the run time its progress, preview and
 * margin windows. Pages come as a list of streams that the form points to without owning;
 * shownPage decodes the current one when needed and keeps it until another is wanted or the
 * streams are replaced. ShowPage brings buttons, status, page size and painter into line with
 * CurrentPage, and the preview control then calls back into paintPage. ReportPreviewWindows
 * remembers which form belongs to which run time, so that rebuilt pages reach the open preview and
 * its abort button can work between printed pages.
 */
#include "reports/Preview.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "platform/print/QRPreview.h"
#include "platform/print/QRPrinter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Messages.h"
#include "reports/Margin.h"
#include "reports/REPMESS.h"
#include "reports/ReportControl.h"
#include "reports/ReportDesignerFactory.h"
#include "reports/ReportRunTime.h"
#include "reports/ReportValues.h"
#include "shell/QZAppUnit.h"

namespace {

// Percentages given both to the preview control and to ApplyZoom. If the two used different
// limits, Zoom and the control's own zoom could drift apart.
constexpr int MinZoom = 10;
constexpr int MaxZoom = 2000;
// The page of a report without pages yet: A4 at 96 dots per inch.
constexpr QSize DefaultPage(758, 1037);

// ---------------------------------------------------------------------------------------------
// The buttons' pictures, 20 pixels square.

QPixmap blank() {
  // The pixels of a new QPixmap are undefined, so they are cleared before an icon is drawn.
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QIcon setupIcon() {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 1.5, 11, 15));
  p.setPen(QPen(QColor(120, 120, 120), 1));
  // Draws three lines of text, for y = 5, 8 and 11; the next value, 14, is past the limit.
  for (int y = 5; y <= 13; y += 3) p.drawLine(QPointF(6, y + 0.5), QPointF(12, y + 0.5));
  // A wrench over the page's corner.
  p.setPen(QPen(QColor(40, 90, 170), 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(11, 17), QPointF(17, 11));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(40, 90, 170), 1.6));
  p.drawEllipse(QRectF(14.5, 8, 4.5, 4.5));
  return QIcon(pixmap);
}

QIcon stopIcon() {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(130, 20, 20), 1));
  p.setBrush(QColor(210, 40, 40));
  p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
  p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 7), QPointF(13, 13));
  p.drawLine(QPointF(13, 7), QPointF(7, 13));
  return QIcon(pixmap);
}

QIcon fitIcon() {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(5.5, 3.5, 9, 13));
  p.setPen(QPen(QColor(30, 90, 200), 1.5));
  for (const QPointF &corner :
       {QPointF(1.5, 1.5), QPointF(18.5, 1.5), QPointF(1.5, 18.5), QPointF(18.5, 18.5)}) {
    // The two strokes point inward from the corner, with 10 as the middle. From (18.5, 1.5) they
    // run to (14.5, 1.5) and (18.5, 5.5).
    const double dx = corner.x() < 10 ? 4 : -4, dy = corner.y() < 10 ? 4 : -4;
    p.drawLine(corner, corner + QPointF(dx, 0));
    p.drawLine(corner, corner + QPointF(0, dy));
  }
  return QIcon(pixmap);
}

QIcon zoomIcon(bool in) {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1.6));
  p.setBrush(QColor(235, 245, 255));
  p.drawEllipse(QRectF(2, 2, 11, 11));
  p.setPen(QPen(QColor(90, 70, 40), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
  p.setPen(QPen(QColor(30, 90, 200), 1.8));
  p.drawLine(QPointF(4.5, 7.5), QPointF(10.5, 7.5));
  // The horizontal bar above is the minus sign; this second bar makes it a plus.
  if (in) p.drawLine(QPointF(7.5, 4.5), QPointF(7.5, 10.5));
  return QIcon(pixmap);
}

TToolButton *flatButton(QWidget *parent, const char *name, const QString &hint, const QIcon &icon) {
  auto *button = new TToolButton(QString(), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);
  button->setIcon(icon);
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(28, 28);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

QFrame *sideMargin(QWidget *parent, const char *name, int width) {
  auto *panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFixedWidth(width);
  panel->setAutoFillBackground(true);
  return panel;
}

QFrame *separator(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(22);
  return line;
}

}  // namespace

// The run time is borrowed and may be null, so the handlers that use it test it first. The printer
// object is shared with the preview control and holds a painter callback that captures this form.
TPreviewForm::TPreviewForm(TReportRunTime *runTime, QWidget *owner)
    : TForm(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      runTime_(runTime),
      printer_(std::make_shared<TQRPrinter>()) {
  setObjectName(QStringLiteral("PreviewForm"));
  setWindowTitle(QStringLiteral("打印预览"));
  setFont(QFont(QStringLiteral("宋体"), 9));
  QPalette background = palette();
  background.setColor(QPalette::Window, toQColor(TColor(8421440)));
  setPalette(background);
  setAutoFillBackground(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(32);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setAutoFillBackground(true);
  // Child widgets inherit the form's palette and would be filled with its desk colour. This
  // palette gives the bars and side panels the application's normal window colour again.
  QPalette face = Panel1->palette();
  face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
  Panel1->setPalette(face);

  const QList<QIcon> tools = TQZAppForm::ToolImages();
  PrintBtn = flatButton(Panel1, "PrintBtn", QString(), tools[12]);
  SpeedButton1 = flatButton(Panel1, "SpeedButton1", QStringLiteral("打印设置"), setupIcon());
  SpeedButton2 = flatButton(Panel1, "SpeedButton2", QStringLiteral("中止打印"), stopIcon());
  SpeedButton3 = flatButton(Panel1, "SpeedButton3", QStringLiteral("最适合的宿放比例"), fitIcon());
  SpeedButton4 = flatButton(Panel1, "SpeedButton4", QStringLiteral("放大"), zoomIcon(true));
  SpeedButton5 = flatButton(Panel1, "SpeedButton5", QStringLiteral("缩小"), zoomIcon(false));
  But1 = flatButton(Panel1, "But1", QStringLiteral("第一页"), tools[6]);
  PrevPageBtn = flatButton(Panel1, "PrevPageBtn", QStringLiteral("上一页"), tools[7]);
  NextPageBtn = flatButton(Panel1, "NextPageBtn", QStringLiteral("下一页"), tools[8]);
  But2 = flatButton(Panel1, "But2", QStringLiteral("最后一页"), tools[9]);
  EditEptk = flatButton(Panel1, "EditEptk", QStringLiteral("修改模板"), tools[1]);
  CloseBtn = new TToolButton(QStringLiteral("关闭"), Panel1);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->setAutoRaise(true);
  CloseBtn->setToolTip(QStringLiteral("关闭"));
  QFont bold(QStringLiteral("宋体"), 9);
  bold.setBold(true);
  CloseBtn->setFont(bold);
  CloseBtn->setFixedHeight(28);
  CloseBtn->setMinimumWidth(52);
  // The state before a print and on the first page. ShowPage later works out the paging buttons
  // anew, and PrintBtnClick switches the abort button.
  SpeedButton2->setEnabled(false);
  PrevPageBtn->setEnabled(false);
  But1->setEnabled(false);
  EditEptk->hide();

  auto *buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(4, 1, 4, 1);
  buttons->setSpacing(1);
  for (QWidget *w : std::initializer_list<QWidget *>{
           PrintBtn, SpeedButton1, SpeedButton2, separator(Panel1), SpeedButton3, SpeedButton4,
           SpeedButton5, separator(Panel1), But1, PrevPageBtn, NextPageBtn, But2, separator(Panel1),
           EditEptk, CloseBtn})
    buttons->addWidget(w);
  buttons->addStretch(1);

  Panel2 = sideMargin(this, "Panel2", 15);
  Panel3 = sideMargin(this, "Panel3", 14);
  for (QFrame *panel : {Panel2, Panel3}) panel->setPalette(face);

  ScrollBox1 = new TQRPreview(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->SetDeskColor(toQColor(TColor(8421440)));
  ScrollBox1->SetZoomLimits(MinZoom, MaxZoom);
  ScrollBox1->SetPagePixels(DefaultPage);
  ScrollBox1->SetPagePlacement([this](const QSize &page) { return PagePlacement(page); });
  ScrollBox1->OnPageMouseUp = [this](TQRPreview *) {
    // In this form the flag decides one thing only: whether releasing the mouse on a page sets the
    // zoom back to 100 percent.
    if (enableEdit_) ApplyZoom(100);
  };
  // Registered with 0 pages because none are known yet; ShowPage registers the painter again with
  // the real count.
  printer_->SetPagePainter(0, [this](QPainter &painter, const QRectF &pageRect, int page) {
    paintPage(painter, pageRect, page);
  });
  ScrollBox1->SetQRPrinter(printer_);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setAutoFillBackground(true);
  StatusBar1->setPalette(face);
  StatusPanel = new QLabel(StatusBar1);
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  StatusPanel->setFixedWidth(150);
  StatusPanel->setAlignment(Qt::AlignCenter);
  StatusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusBar1->addWidget(StatusPanel);

  auto *middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(Panel2);
  middle->addWidget(ScrollBox1, 1);
  middle->addWidget(Panel3);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addLayout(middle, 1);
  layout->addWidget(StatusBar1);

  const struct {
    TToolButton *button;
    void (TPreviewForm::*handler)();
  } handlers[] = {
      {PrintBtn, &TPreviewForm::PrintBtnClick},
      {SpeedButton1, &TPreviewForm::SpeedButton1Click},
      {SpeedButton2, &TPreviewForm::SpeedButton2Click},
      {SpeedButton3, &TPreviewForm::SpeedButton3Click},
      {SpeedButton4, &TPreviewForm::SpeedButton4Click},
      {SpeedButton5, &TPreviewForm::SpeedButton5Click},
      {PrevPageBtn, &TPreviewForm::PrevPageBtnClick},
      {NextPageBtn, &TPreviewForm::NextPageBtnClick},
      {But1, &TPreviewForm::But1Click},
      {But2, &TPreviewForm::But2Click},
      {EditEptk, &TPreviewForm::EditEptkClick},
      {CloseBtn, &TPreviewForm::CloseBtnClick},
  };
  for (const auto &h : handlers) {
    // The member pointer is copied so that the click handler, which runs long after this loop,
    // holds its own value and no reference to the table.
    const auto handler = h.handler;
    h.button->OnClick = [this, handler](QObject *) { (this->*handler)(); };
  }

  // The size the window takes when the user restores it from the maximised state.
  resize(715, 550);
  setWindowState(Qt::WindowMaximized);
  StatusPanel->setText(StatusText());
}

// The preview control shares the printer object and is destroyed only after this body, as a child
// of the form, so the callback that captured this form has to be taken out here.
TPreviewForm::~TPreviewForm() {
  // The page painter goes first: nothing paints a page of a window that is going.
  printer_->SetPagePainter(0, nullptr);
}

void TPreviewForm::FormCreate() {
  TForm::FormCreate();
  PageCount = 1;
  CurrentPage = 1;
  Zoom = 75;
  FitToWindow();
}

void TPreviewForm::FormActivate() {
  TForm::FormActivate();
  SetEnableEdit(enableEdit_);
  SetEditEpt(editEpt_);
}

void TPreviewForm::FormClose(TCloseAction &action) {
  TForm::FormClose(action);
  // A print under way pumps the window's messages: the window stays until it has ended.
  if (printing_) action = caNone;
}

void TPreviewForm::resizeEvent(QResizeEvent *event) {
  TForm::resizeEvent(event);
  // Each change of the window's size fits the page again, so a zoom chosen with the buttons lasts
  // only until then.
  FitToWindow();
}

// ---------------------------------------------------------------------------------------------
// Pages.

void TPreviewForm::ShowPages(const QList<QByteArray> &pages) {
  // Without pages no window appears. Otherwise the call returns when the modal window has closed,
  // and the list must live that long.
  if (pages.isEmpty()) return;
  SetPageStreams(pages);
  CurrentPage = 1;
  ShowPage();
  ShowModal();
}

void TPreviewForm::SetPageStreams(const QList<QByteArray> &pages) {
  // Only the address is kept, so the list must outlive its use by the form. The decoded page came
  // from the earlier streams and is forgotten even if the page number stays the same.
  pages_ = &pages;
  forgetShownPage();
}

// Pages count from 1 and the list from 0, so page 3 is entry 2. A number out of range, or no list
// at all, gives an empty array, which shownPage takes as no page.
QByteArray TPreviewForm::PageStream(int page) const {
  if (!pages_ || page < 1 || page > pages_->size()) return {};
  return (*pages_)[page - 1];
}

// Keeps one decoded page: shownNumber_ tells which page shown_ holds, with 0 for none. An empty or
// unreadable stream leaves it at 0 and returns null, so callers must test the result. The pointer
// leads to a member whose content changes when another page is read.
const ReportPage *TPreviewForm::shownPage() {
  // The test for more than 0 matters when there are no pages: CurrentPage and shownNumber_ are
  // then both 0, and without it the cleared page would pass for a decoded one.
  if (shownNumber_ == CurrentPage && shownNumber_ > 0) return &shown_;
  shown_.Clear();
  shownNumber_ = 0;
  const QByteArray stream = PageStream(CurrentPage);
  if (stream.isEmpty()) return nullptr;
  if (!qz::report::readTemplate(stream, 0, shown_).ok()) {
    qz::MessageRequest request;
    request.title = QCoreApplication::applicationName();
    request.text = QStringLiteral("格式不正确");
    request.icon = qz::MessageIcon::None;
    request.owner = this;
    qz::showMessageBox(request);
    return nullptr;
  }
  shownNumber_ = CurrentPage;
  return &shown_;
}

// Never returns a width or height of 0 or less, since FitToWindow divides by them. A missing page
// or one without a usable size counts as DefaultPage.
QSize TPreviewForm::pageSize() {
  const ReportPage *page = shownPage();
  if (!page || page->Settings.PageWidth <= 0 || page->Settings.PageHeight <= 0) return DefaultPage;
  return {page->Settings.PageWidth, page->Settings.PageHeight};
}

// Must run after a change of CurrentPage or of the streams. The number is limited first, because
// the lines below depend on it: on page 5 of a report rebuilt with 3 pages it becomes 3. Without
// pages it becomes 0, the four paging buttons are disabled and the status reads "第0／0页".
void TPreviewForm::ShowPage() {
  PageCount = pages_ ? int(pages_->size()) : 0;
  if (CurrentPage > PageCount) CurrentPage = PageCount;
  PrevPageBtn->setEnabled(CurrentPage > 1 && !printing_);
  But1->setEnabled(CurrentPage > 1 && !printing_);
  NextPageBtn->setEnabled(CurrentPage < PageCount && !printing_);
  But2->setEnabled(CurrentPage < PageCount && !printing_);
  StatusPanel->setText(StatusText());
  // The zoom is kept; the page is read, sized and placed, then painted once.
  ScrollBox1->setUpdatesEnabled(false);
  // pageSize decodes the page through shownPage, so the painting that follows finds it ready and
  // does not read the stream again.
  ScrollBox1->SetPagePixels(pageSize());
  // The painter is registered again only when the number of pages has changed.
  if (printer_->PageCount() != PageCount)
    printer_->SetPagePainter(PageCount, [this](QPainter &painter, const QRectF &pageRect,
                                               int page) { paintPage(painter, pageRect, page); });
  ScrollBox1->SetPageNumber(CurrentPage);
  ScrollBox1->setUpdatesEnabled(true);
  ScrollBox1->widget()->update();
  SetEnableEdit(enableEdit_);
  SetEditEpt(editEpt_);
}

QString TPreviewForm::StatusText() const {
  return QStringLiteral("第%1／%2页").arg(CurrentPage).arg(PageCount);
}

// Draws in the template's own pixels and lets the painter scale them to the target: a page 758
// wide shown in a rectangle 379 wide is scaled by 0.5. Only the current page is kept decoded, so a
// call for another page draws nothing.
void TPreviewForm::paintPage(QPainter &painter, const QRectF &pageRect, int page) {
  if (page != CurrentPage) return;
  const ReportPage *shown = shownPage();
  if (!shown) return;
  const ReportPageSettings &s = shown->Settings;
  if (s.PageWidth <= 0 || s.PageHeight <= 0) return;
  painter.save();
  // Intersecting keeps the clip the caller had already set, and the save and restore around the
  // drawing hand the painter back as it came.
  painter.setClipRect(pageRect, Qt::IntersectClip);
  painter.translate(pageRect.topLeft());
  painter.scale(pageRect.width() / s.PageWidth, pageRect.height() / s.PageHeight);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The page's outline and the marks at the corners of its printable area, 25 pixels long.
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  // drawRect strokes the right and bottom edges one unit beyond the given size, so 1 is taken off
  // to keep the outline inside the clip. The pen of width 0 stays one device pixel wide at every
  // scale.
  painter.drawRect(QRect(0, 0, s.PageWidth - 1, s.PageHeight - 1));
  qz::report::paintMarginMarks(painter, s.LeftMargin, s.TopMargin, s.PageWidth - s.RightMargin,
                               s.PageHeight - s.BottomMargin);
  qz::report::paintPrintedCells(painter, *shown, previewMode_);
  painter.restore();
}

// The mode matters only when cells are painted, so a repaint is enough and the page is not read
// again.
void TPreviewForm::SetPreviewMode(bool on) {
  previewMode_ = on;
  ScrollBox1->widget()->update();
}

void TPreviewForm::SetEnableEdit(bool on) { enableEdit_ = on; }

void TPreviewForm::SetEditEpt(bool on) {
  editEpt_ = on;
  EditEptk->setVisible(on);
}

// ---------------------------------------------------------------------------------------------
// Zoom and place.

void TPreviewForm::ApplyZoom(int zoom) {
  // Never so small that the page has no size to scale by.
  Zoom = qBound(MinZoom, zoom, MaxZoom);
  ScrollBox1->setUpdatesEnabled(false);
  ScrollBox1->SetZoom(Zoom);
  ScrollBox1->setUpdatesEnabled(true);
  ScrollBox1->widget()->update();
}

// Takes the largest whole percentage at which the page fits both ways, at most 100, after setting
// aside 110 pixels of height and 170 of width. In a window of 715 by 550 DefaultPage gives 440 /
// 1037, cut to 42, and 545 / 758, cut to 71, so the zoom is 42. Rounding up instead could make the
// page larger than its room. In a tiny window the room turns negative and ApplyZoom lifts the
// result to MinZoom.
void TPreviewForm::FitToWindow() {
  const QSize page = pageSize();
  auto fit = [](int room, int pixels) {
    if (room >= pixels) return 100;
    return int(std::trunc(double(room) / pixels * 100));
  };
  ApplyZoom(qMin(fit(height() - 110, page.height()), fit(width() - 170, page.width())));
}

// Gives the page's top left corner in the preview control. A narrow page is centred, a wider one
// starts at 23, and the top is never less than 10. In a window of 715 by 550 a page of 318 by 435
// lands at left 377 / 2 = 188 and top 10 + 5 / 2 = 12, both in whole-number division.
QPoint TPreviewForm::PagePlacement(const QSize &pageOnScreen) const {
  int left = 23;
  if (pageOnScreen.width() < width() - 20) left = (width() - pageOnScreen.width() - 20) / 2;
  const int top = qMax(10, 10 + (height() - pageOnScreen.height() - 110) / 2);
  return {left, top};
}

void TPreviewForm::SpeedButton3Click() { FitToWindow(); }
void TPreviewForm::SpeedButton4Click() { ApplyZoom(Zoom + 10); }
// The limits are applied in ApplyZoom: from 15 this asks for 5 and gets 10.
void TPreviewForm::SpeedButton5Click() { ApplyZoom(Zoom - 10); }

// ---------------------------------------------------------------------------------------------
// Paging.

void TPreviewForm::NextPageBtnClick() {
  if (CurrentPage >= PageCount) return;
  ++CurrentPage;
  ShowPage();
}

void TPreviewForm::PrevPageBtnClick() {
  if (CurrentPage <= 1) return;
  --CurrentPage;
  ShowPage();
}

void TPreviewForm::But1Click() {
  CurrentPage = 1;
  ShowPage();
}

void TPreviewForm::But2Click() {
  // With no pages this is 0, the value ShowPage itself settles on for an empty report.
  CurrentPage = PageCount;
  ShowPage();
}

// ---------------------------------------------------------------------------------------------
// Printing, print setup, the designer.

void TPreviewForm::PrintBtnClick() {
  // Messages are handled between printed pages, so a click could arrive while Print is still
  // running; the flag keeps it from starting a second print inside the first.
  if (!runTime_ || printing_) return;
  // Only the abort button works while the pages go out: the print lets the window's messages
  // through between pages.
  QList<QPair<QWidget *, bool>> kept;
  for (TToolButton *b : {PrintBtn, SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton5,
                         PrevPageBtn, NextPageBtn, But1, But2, EditEptk, CloseBtn}) {
    // The state is noted before it is changed, because a button may be disabled already, as the
    // setup button is for a template without a file, and must be so again afterwards.
    kept.append({b, b->isEnabled()});
    b->setEnabled(false);
  }
  // Undoes the lock in its destructor, so it also happens when Print raises. The flag is cleared
  // first because ShowPage reads it to enable the paging buttons, and ShowPage comes last because
  // the kept states of those buttons may no longer suit the rebuilt pages.
  struct Printing {
    TPreviewForm &form;
    QList<QPair<QWidget *, bool>> &kept;
    ~Printing() {
      form.printing_ = false;
      form.SpeedButton2->setEnabled(false);
      for (const auto &[widget, enabled] : kept) widget->setEnabled(enabled);
      // The print built the pages again.
      form.forgetShownPage();
      form.ShowPage();
    }
  } printing{*this, kept};
  // Set before Print, so that FormClose refuses to close the window and a ShowPage caused by
  // PagesRebuilt leaves the paging buttons disabled.
  printing_ = true;
  SpeedButton2->setEnabled(true);
  runTime_->Print(false);
}

// Runs while PrintBtnClick is still inside Print, when PagePrinted lets the window's messages
// through.
void TPreviewForm::SpeedButton2Click() {
  if (!runTime_) return;
  // It stays enabled only when aborting failed.
  if (runTime_->AbortPrinting()) SpeedButton2->setEnabled(false);
}

void TPreviewForm::SpeedButton1Click() {
  if (!runTime_) return;
  // Fits the page on the way out, whether or not the setup changed anything. As a destructor it
  // runs after ShowPage and so measures the new page.
  struct Fit {
    TPreviewForm &form;
    ~Fit() { form.FitToWindow(); }
  } fit{*this};
  if (runTime_->RefreshAfterPrintSetup()) {
    CurrentPage = 1;
    ShowPage();
  }
}

void TPreviewForm::EditEptkClick() {
  TReportDesignerFactory *factory = qz::report::designerFactory();
  if (!factory) return;
  // The designer works on a local copy of the page, so what it writes to this stream does not
  // reach the run time's list. The buffer is declared outside the block below and outlives the
  // designer that uses it.
  QByteArray page = PageStream(CurrentPage);
  QBuffer stream(&page);
  stream.open(QIODevice::ReadWrite);
  {
    // The enclosing block destroys the designer before the run time is asked for new pages. A
    // factory that gives no designer ends the click with nothing changed.
    std::unique_ptr<TReportDesignerWindow> designer = factory->CreateDesigner(this);
    if (!designer) return;
    designer->OpenTemplateStream(stream);
    designer->DisablePrintPreview();
    designer->ShowModal();
  }
  if (runTime_ && runTime_->RefreshPreview()) {
    CurrentPage = 1;
    ShowPage();
  }
}

void TPreviewForm::CloseBtnClick() { Close(); }

// ---------------------------------------------------------------------------------------------
// The windows of every run time.

namespace {

// Climbs from the run time, which need not be a widget itself, to the nearest parent that is one
// and takes its top-level window. Null means that the new window gets no owner.
QWidget *ownerWindow(const TReportRunTime &runTime) {
  for (QObject *o = runTime.parent(); o; o = o->parent())
    if (auto *w = qobject_cast<QWidget *>(o)) return w->window();
  return nullptr;
}

// One object serves the run times of the whole program and finds their windows by the run time's
// address. The lists do not own the forms; a QPointer reads as null once its form is gone, so it
// is tested before use.
class ReportPreviewWindows : public TReportRunTimeWindows {
 public:
  void ShowProgress(TReportRunTime &runTime) override {
    // An earlier progress window is closed first, so a run time has at most one.
    CloseProgress(runTime);
    auto *form = new TREPmessform(ownerOf(runTime));
    progress_.push_back({&runTime, form});
    form->show();
    // repaint draws at once and does not wait for the event loop.
    form->repaint();
  }

  void CloseProgress(TReportRunTime &runTime) override {
    for (auto it = progress_.begin(); it != progress_.end();) {
      if (it->first == &runTime) {
        // If the owner has already deleted the form the pointer is null, and deleting null does
        // nothing. erase returns the next entry, so the iterator is advanced by hand only when
        // nothing was removed.
        delete it->second.data();
        it = progress_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void ProgressPage(TReportRunTime &runTime, int pageNumber) override {
    for (const auto &[rt, form] : progress_)
      if (rt == &runTime && form) form->ShowPageNumber(pageNumber);
  }

  void ShowPreview(TReportRunTime &runTime, bool previewMode) override {
    show(runTime, previewMode, false, 0);
  }

  // Always uses the preview mode and, unlike ShowPreview, leaves printing and page setup disabled.
  void ShowPreviewPages(TReportRunTime &runTime, int dataLineIndex) override {
    show(runTime, true, true, dataLineIndex);
  }

  void PagesRebuilt(TReportRunTime &runTime) override {
    if (TPreviewForm *form = previewOf(runTime)) {
      // The list is handed over again, and not just repainted, so that the page decoded from the
      // old streams is dropped. The current page number is kept if the new list still reaches it.
      form->SetPageStreams(runTime.PageStreams());
      form->ShowPage();
    }
  }

  void PagePrinted(TReportRunTime &runTime, int) override {
    // The abort button of the open preview can be pressed between pages.
    if (previewOf(runTime)) QCoreApplication::processEvents();
  }

  int ShowMarginDialog(TReportRunTime &runTime, const QString &fileName) override {
    std::unique_ptr<TMarginForm> form(ShowMarginSetup(ownerOf(runTime), fileName));
    form->ShowModal();
    // Returns the form's Result and not the modal result, so a printer setup confirmed last counts
    // even if the dialog was then closed from its title bar.
    return form->Result;
  }

 private:
  TPreviewForm *previewOf(const TReportRunTime &runTime) const {
    for (const auto &[rt, form] : previews_)
      if (rt == &runTime && form) return form;
    return nullptr;
  }
  QWidget *ownerOf(const TReportRunTime &runTime) const {
    // An open preview is modal, so it comes before the run time's own window as owner of the
    // progress and margin windows.
    if (TPreviewForm *form = previewOf(runTime)) return form;
    return ownerWindow(runTime);
  }

  // The options are set between DoCreate and ShowPages, because ShowPages returns only after the
  // window has closed. The unique_ptr then frees the form.
  void show(TReportRunTime &runTime, bool previewMode, bool pagesOnly, int dataLineIndex) {
    auto form = std::make_unique<TPreviewForm>(&runTime, ownerWindow(runTime));
    form->DoCreate();
    form->SetEnableEdit(runTime.EnableEdit);
    form->SetEditEpt(runTime.EditEpt);
    form->SetPreviewMode(previewMode);
    form->DataLineIndex = dataLineIndex;
    // A template read from a stream has no file for the margin dialog: the designer that
    // gave it has a page setup of its own.
    form->SpeedButton1->setEnabled(!pagesOnly && !runTime.ReportFile().isEmpty());
    form->PrintBtn->setEnabled(!pagesOnly);
    // Registered before ShowPages, since PagesRebuilt and PagePrinted look the form up while its
    // modal loop runs.
    previews_.push_back({&runTime, form.get()});
    // Takes the entry out even when ShowPages raises. It is declared after the form's unique_ptr
    // and so is destroyed before it: the form still exists and its entry can be matched, while
    // afterwards the QPointer would be null and equal no form.
    struct Forget {
      std::vector<std::pair<TReportRunTime *, QPointer<TPreviewForm>>> &list;
      TPreviewForm *form;
      ~Forget() {
        std::erase_if(list, [this](const auto &entry) { return entry.second == form; });
      }
    } forget{previews_, form.get()};
    form->ShowPages(runTime.PageStreams());
  }

  std::vector<std::pair<TReportRunTime *, QPointer<TPreviewForm>>> previews_;
  std::vector<std::pair<TReportRunTime *, QPointer<TREPmessform>>> progress_;
};

}  // namespace

void InstallReportPreview() {
  // Static because SetWindows is given its address, which must stay valid after this function
  // returns. Calling the function again registers the same object.
  static ReportPreviewWindows windows;
  TReportRunTime::SetWindows(&windows);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_Preview.cpp"

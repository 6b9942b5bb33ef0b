/*
 * Shows a report's prepared pages in a window whose toolbar, popup menu and shortcut keys act on
 * one preview control. Toolbar clicks reach their handlers through OnClick, while menu actions and
 * keys pass through qz::app::guarded first. The page number and zoom live in the control alone;
 * the paging handlers change the number there and then write the status bar from what the control
 * reports. InstallListPreview registers the function that creates such a window for a list, fills
 * in the export data, attaches the printer object and shows it.
 */
#include "reports/OwnPrintForm.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "reports/PrinterSetupDialog.h"
#include "shell/ListPreview.h"
#include "shell/QZAppUnit.h"

// Reads as null once the window it names has been deleted, so it must be tested before later use.
// A newer window takes the place of an older one here even while the older one is still open.
QPointer<TPrevForm> CurrentPrevForm;

namespace {

// A new QPixmap holds undefined pixels, so it is cleared before the icon functions draw on it.
QPixmap blankIcon() {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A sheet of paper, with "1:1" on it or framed by the four corners of the whole-page view.
QIcon pageIcon(bool whole) {
  QPixmap pixmap = blankIcon();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  // The half-pixel position centres the 1-pixel pen on whole pixels, so that antialiasing does not
  // blur the outline.
  p.drawRect(QRectF(5.5, 2.5, 13, 19));
  if (whole) {
    p.setPen(QPen(QColor(30, 90, 200), 1.5));
    for (const QPointF &corner : {QPointF(2, 2), QPointF(22, 2), QPointF(2, 22), QPointF(22, 22)}) {
      // The strokes run 4 pixels inward, away from the side of the middle (12) on which the corner
      // lies. For (22, 2) dx is -4 and dy is 4, which gives lines to (18, 2) and (22, 6).
      const double dx = corner.x() < 12 ? 4 : -4, dy = corner.y() < 12 ? 4 : -4;
      p.drawLine(corner, corner + QPointF(dx, 0));
      p.drawLine(corner, corner + QPointF(0, dy));
    }
  } else {
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 90, 200));
    p.drawText(QRectF(5, 2, 14, 20), Qt::AlignCenter, QStringLiteral("1:1"));
  }
  return QIcon(pixmap);
}

// A green workbook with an X.
QIcon workbookIcon() {
  QPixmap pixmap = blankIcon();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 120, 60));
  p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
  p.setPen(QPen(Qt::white, 2.2));
  p.drawLine(QPointF(8, 8), QPointF(16, 16));
  p.drawLine(QPointF(16, 8), QPointF(8, 16));
  return QIcon(pixmap);
}

}  // namespace

// The flags give no minimise or maximise button, although the window opens maximised, and keep it
// above other windows.
TPrevForm::TPrevForm(QWidget *owner)
    : TForm(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("PrevForm"));
  setWindowTitle(QStringLiteral("打印预览窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  const QList<QIcon> tools = TQZAppForm::ToolImages();
  ToolBar1 = new TToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  // The pictures stand in the order of the buttons added below, so the two lists must be changed
  // together. ToolImages has to give at least 14 icons, as index 13 is used.
  ToolBar1->SetImages({pageIcon(false), pageIcon(true), tools[6], tools[7], tools[8], tools[9],
                       tools[12], workbookIcon(), tools[13]});
  ToolBar1->SetShowCaptions(true);
  ToolBar1->SetFlat(true);
  // The call receives the addresses of the member pointers and fills them in, so no Button_ member
  // may be used before it.
  qz::addToolButtons(ToolBar1, {{&Button_Zoom, "Button_Zoom", "按1:1显示"},
                                {&Button_Whole, "Button_Whole", "整页显示"},
                                {&Button_First, "Button_First", "第一页"},
                                {&Button_Prior, "Button_Prior", "前一页"},
                                {&Button_Next, "Button_Next", "下一页"},
                                {&Button_Last, "Button_Last", "末一页"},
                                {&Button_Print, "Button_Print", "F11 打印"},
                                {&Button_Excel, "Button_Excel", "导到Excel"},
                                {&Button_Close, "Button_Close", "F4 关闭"}});
  ToolBar1->SetButtonSize(64, 51);
  Button_Excel->hide();

  OwnQRPre = new TQRPreview(this);
  OwnQRPre->setObjectName(QStringLiteral("OwnQRPre"));
  OwnQRPre->SetZoom(100);
  OwnQRPre->OnPageAvailable = [this](TQRPreview *sender) { OwnQRPrePageAvailable(sender); };

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  N_PrinterSetup = PopupMenu1->addAction(QStringLiteral("打印机设定"));
  N_PrinterSetup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  N_ZoomIn = PopupMenu1->addAction(QStringLiteral("放大"));
  N_ZoomIn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
  N_ZoomOut = PopupMenu1->addAction(QStringLiteral("缩小"));
  N_ZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
  for (QAction *action : PopupMenu1->actions()) {
    action->setShortcutContext(Qt::WindowShortcut);
    // Adding the actions to the form as well makes their shortcuts work while the popup menu is
    // closed.
    addAction(action);
  }
  connect(N_PrinterSetup, &QAction::triggered, this,
          [this] { qz::app::guarded(this, [this] { N_PrinterSetupClick(); }); });
  connect(N_ZoomIn, &QAction::triggered, this,
          [this] { qz::app::guarded(this, [this] { N_ZoomInClick(); }); });
  connect(N_ZoomOut, &QAction::triggered, this,
          [this] { qz::app::guarded(this, [this] { N_ZoomOutClick(); }); });
  // The same menu on the preview and on the print button.
  OwnQRPre->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(OwnQRPre, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { PopupMenu1->popup(OwnQRPre->mapToGlobal(at)); });
  Button_Print->setMenu(PopupMenu1);
  // The button is split: its main part prints, and only the arrow beside it opens the menu.
  Button_Print->setPopupMode(QToolButton::MenuButtonPopup);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);

  QZExcel = new TQZExcel(this);
  QZExcel->setObjectName(QStringLiteral("QZExcel"));

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar1);
  layout->addWidget(OwnQRPre, 1);
  layout->addWidget(StatusBar1);

  // The form sees these keys before its controls do.
  auto key = [this](const QKeySequence &sequence, const std::function<void()> &action) {
    auto *shortcut = new QShortcut(sequence, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this, action] { qz::app::guarded(this, action); });
  };
  // F11 and F4 do what their buttons do and are ignored while the button is disabled; Escape
  // closes the window without asking a button.
  key(QKeySequence(Qt::Key_F11), [this] { pressIfEnabled(Button_Print); });
  key(QKeySequence(Qt::Key_F4), [this] { pressIfEnabled(Button_Close); });
  key(QKeySequence(Qt::Key_Escape), [this] { close(); });

  Button_Zoom->OnClick = [this](QObject *sender) { Button_ZoomClick(sender); };
  Button_Whole->OnClick = [this](QObject *sender) { Button_WholeClick(sender); };
  Button_First->OnClick = [this](QObject *sender) { Button_FirstClick(sender); };
  Button_Prior->OnClick = [this](QObject *sender) { Button_PriorClick(sender); };
  Button_Next->OnClick = [this](QObject *sender) { Button_NextClick(sender); };
  Button_Last->OnClick = [this](QObject *sender) { Button_LastClick(sender); };
  Button_Print->OnClick = [this](QObject *sender) { Button_PrintClick(sender); };
  Button_Excel->OnClick = [this](QObject *sender) { Button_ExcelClick(sender); };
  Button_Close->OnClick = [this](QObject *sender) { Button_CloseClick(sender); };

  // The size it takes when the user restores it.
  resize(1000, 720);
  setWindowState(windowState() | Qt::WindowMaximized);
}

void TPrevForm::setVisible(bool visible) {
  // The printer is checked before the report first shows; the preview opens all the same.
  if (visible && !printerChecked_) {
    // Set before the call, so the check is made once for a window even if the call raises or leads
    // to another show.
    printerChecked_ = true;
    TQRPrinter::ReadPrinterDriverName();
  }
  TForm::setVisible(visible);
  // Placing a window over its owner would take it out of the maximised state.
  if (visible && !isMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
}

void TPrevForm::FormCreate() { ExcelRowNumbers = false; }

void TPrevForm::FormClose(TCloseAction &action) { action = caFree; }

void TPrevForm::FormActivate() {
  // A maximised window is there already; moving it would restore it.
  if (!isMaximized() && pos() != QPoint(0, 0)) move(0, 0);
}

// Calls the click handler directly, with the form as the sender. A disabled button or one without
// a handler ignores the key.
void TPrevForm::pressIfEnabled(TToolButton *button) {
  if (button->isEnabled() && button->OnClick) button->OnClick(this);
}

QString TPrevForm::StatusText() const { return StatusBar1->currentMessage(); }

// Runs through OnPageAvailable and goes back to page 1 each time. Its text has no space after the
// comma, unlike that of showPagePosition, so code that compares StatusText meets both forms.
void TPrevForm::OwnQRPrePageAvailable(TQRPreview *sender) {
  sender->SetPageNumber(1);
  StatusBar1->showMessage(QStringLiteral("总共") + QString::number(sender->PageCount()) +
                          QStringLiteral("页,第") + QString::number(sender->PageNumber()) +
                          QStringLiteral("页"));
}

// Reads both numbers from the control, so it must run after SetPageNumber. Page 2 of 5 gives
// "总共5页, 第2页".
void TPrevForm::showPagePosition() {
  StatusBar1->showMessage(QStringLiteral("总共") + QString::number(OwnQRPre->PageCount()) +
                          QStringLiteral("页, 第") + QString::number(OwnQRPre->PageNumber()) +
                          QStringLiteral("页"));
}

void TPrevForm::Button_ZoomClick(QObject *) { OwnQRPre->SetZoom(100); }

void TPrevForm::Button_WholeClick(QObject *) { OwnQRPre->ZoomToFit(); }

void TPrevForm::Button_FirstClick(QObject *) {
  OwnQRPre->SetPageNumber(1);
  showPagePosition();
}

void TPrevForm::Button_PriorClick(QObject *) {
  // No bound is tested here: on page 1 this asks the control for page 0, and the status bar then
  // shows the number the control reports.
  OwnQRPre->SetPageNumber(OwnQRPre->PageNumber() - 1);
  showPagePosition();
}

void TPrevForm::Button_NextClick(QObject *) {
  OwnQRPre->SetPageNumber(OwnQRPre->PageNumber() + 1);
  showPagePosition();
}

void TPrevForm::Button_LastClick(QObject *) {
  OwnQRPre->SetPageNumber(OwnQRPre->PageCount());
  showPagePosition();
}

void TPrevForm::Button_PrintClick(QObject *) {
  // This copy of the shared pointer keeps the printer object alive while the print dialog is open.
  // Before a printer object has been attached the click does nothing.
  const std::shared_ptr<TQRPrinter> printer = OwnQRPre->QRPrinter();
  if (!printer) return;
  // A printer that cannot be read is told, and the print dialog still lets the user go on.
  TQRPrinter::ReadPrinterDriverName();
  printer->PrintWithDialog(this);
}

void TPrevForm::Button_ExcelClick(QObject *) {
  // The choice of row numbers is handed over just before each export. The dataset and the report
  // name are already in QZExcel, put there by the function that opened the window.
  QZExcel->ID = ExcelRowNumbers;
  QZExcel->ExportToExcel(ExcelFields, ExcelHeaderLines, ExcelFooterLines);
}

void TPrevForm::Button_CloseClick(QObject *) { close(); }

// The printer chosen here is the program's current printer: the print dialog starts on it, and
// the template chooser prints on it without a dialog.
void TPrevForm::N_PrinterSetupClick() {
  // The answer is not looked at: the window is repainted after a cancelled setup too.
  qz::report::executePrinterSetup(this);
  update();
}

// One step is a single percent, so from 100 the zoom goes to 101.
void TPrevForm::N_ZoomInClick() { OwnQRPre->SetZoom(OwnQRPre->Zoom() + 1); }

void TPrevForm::N_ZoomOutClick() { OwnQRPre->SetZoom(OwnQRPre->Zoom() - 1); }

void InstallListPreview() {
  // The lambda captures nothing, so it can be kept and called at any later time, and each call
  // makes a new window. The returned form frees itself on closing, so the receiver must not delete
  // it or keep the plain pointer beyond that.
  SetListPreviewOpener([](const TListPreviewRequest &request) -> QWidget * {
    TPrevForm *form = TForm::Create<TPrevForm>(request.Owner);
    CurrentPrevForm = form;
    // Without a dataset the export members stay untouched and the export button stays hidden.
    if (request.ExportDataSet) {
      CurrentPrevForm->Button_Excel->setVisible(true);
      CurrentPrevForm->QZExcel->DataSet = request.ExportDataSet;
      CurrentPrevForm->QZExcel->ReportName = request.ReportName;
      CurrentPrevForm->ExcelFields = request.ExportFields;
      CurrentPrevForm->ExcelRowNumbers = request.ExportRowNumbers;
    }
    CurrentPrevForm->OwnQRPre->SetQRPrinter(request.Printer);
    CurrentPrevForm->show();
    ForceForegroundFocus(CurrentPrevForm);
    return form;
  });
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_OwnPrintForm.cpp"

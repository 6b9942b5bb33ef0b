/*
 * Shows one report page in a widget and turns mouse, keyboard, paste and drop events into edits of
 * the grid. Widget points go through toPage to grid_, which finds cells and edges and changes the
 * layout; rectangles come back through toWidget for repainting. The control itself keeps the
 * scale, the drag in progress, the kept page size and at most one in-place editor, laid over a
 * cell's TextRect. Whatever moves cells or resizes the widget has to be followed by followEditor,
 * or the editor stays at the old place. Editor text flows into the cell on every change, so
 * closing the editor loses nothing typed.
 */
#include "reports/ReportControl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <cmath>
#include <limits>

#include "platform/core/Gbk.h"
#include "platform/print/QRPrinter.h"
#include "platform/ui/Messages.h"
#include "reports/CellText.h"

namespace {

using qz::report::clampToPage;
using qz::report::MaxCellTextBytes;

// ---------------------------------------------------------------------------------------------
// The in-place editor: a borderless text edit that takes no more than a cell keeps, counted in
// the template's bytes with each line break as CR LF, typed, pasted or composed.

QString toCellText(const QString &editorText) {
  // Every break grows from one character to two: "a\nb" has 3 characters and becomes 4. Room has
  // to be counted on this form, since it is what the cell keeps.
  QString text = editorText;
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return text;
}

QString toEditorText(const QString &cellText) {
  QString text = cellText;
  // Pairs go first. Were the lone CR replaced before them, one CR LF would turn into two line
  // feeds and the text would gain an empty line.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}

// Counts encoded bytes, not characters: an ASCII letter takes 1, a common Chinese character 2, and
// characters outside the two-byte set 4.
int templateBytes(const QString &cellText) { return int(qz::gbk::encodeGb18030(cellText).size()); }

// The longest start of `cellText` that takes at most `room` bytes, cut on a whole character.
QString cutToRoom(const QString &cellText, int room) {
  // Room is zero in a full cell and negative when the text is already too long; both give an empty
  // text.
  if (room <= 0) return {};
  return qz::gbk::decodeGb18030(qz::report::encodeCut(cellText, room));
}

// Typing, pasting and composing are overridden one by one, and each asks room() before the text
// changes. Text set from outside with setPlainText passes none of these checks; editorTextChanged
// cuts that afterwards.
class CellEditor : public QTextEdit {
 public:
  explicit CellEditor(QWidget *parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("ReportCellEditor"));
    // A cell has one font for its whole text, so formatting in pasted text has no place to go.
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    // Scroll bars, frame and document margin would all take space from the text. Without them the
    // text area is the rectangle followEditor sets.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
  }

  // Bytes that `insert` may take in place of the selection.
  int room() const {
    const int now = templateBytes(toCellText(toPlainText()));
    // Selected text is about to be replaced, so its bytes count as free. With 2990 bytes in the
    // cell and 6 of them selected, 3000 - 2990 + 6 leaves 16.
    const int selected = templateBytes(toCellText(textCursor().selection().toPlainText()));
    return MaxCellTextBytes - now + selected;
  }

 protected:
  void keyPressEvent(QKeyEvent *event) override {
    QString typed = event->text();
    // The key's own text is a carriage return, which is not printable and would slip past the
    // check. As "\n" it counts as the two bytes of CR LF.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) typed = "\n";
    // Backspace, the arrows and shortcuts give no printable text and pass through, so a full cell
    // can still be shortened. A paste shortcut passes here too and is measured in
    // insertFromMimeData.
    const bool inserts = !typed.isEmpty() && (typed == "\n" || typed.at(0).isPrint());
    if (inserts && templateBytes(toCellText(typed)) > room()) {
      event->accept();  // the cell is full: the key is dropped
      return;
    }
    QTextEdit::keyPressEvent(event);
  }

  void insertFromMimeData(const QMimeData *source) override {
    if (!source || !source->hasText()) return;
    // A paste that is too long is shortened, not refused. It is converted before it is measured,
    // so that each line break costs its two bytes.
    const QString pasted = cutToRoom(toCellText(source->text()), room());
    if (!pasted.isEmpty()) insertPlainText(toEditorText(pasted));
  }

  void inputMethodEvent(QInputMethodEvent *event) override {
    // Only the committed part enters the document. The text still being composed is passed on
    // uncut and is measured once it is committed.
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
      const QString fitting = cutToRoom(toCellText(commit), room());
      // A difference in length means that something was cut. The event cannot be changed, so a new
      // one carries the shorter text with the same composing text and replacement range.
      if (fitting.size() != toCellText(commit).size()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(toEditorText(fitting), event->replacementStart(),
                            event->replacementLength());
        QTextEdit::inputMethodEvent(&cut);
        return;
      }
    }
    QTextEdit::inputMethodEvent(event);
  }
};

// Whether two rectangles share a pixel.
bool meets(const ReportRect &a, const ReportRect &b) {
  // Edges that only touch do not count: for 0 to 10 and 10 to 20, the larger left 10 is not below
  // the smaller right 10. An empty rectangle therefore meets nothing.
  return qMax(a.Left, b.Left) < qMin(a.Right, b.Right) &&
         qMax(a.Top, b.Top) < qMin(a.Bottom, b.Bottom);
}

// Exactly the left button and Shift: the selection grows.
bool addKeys(const QMouseEvent *event) {
  // Both tests are for equality, so a second button held down, or Ctrl along with Shift, starts a
  // new selection instead of growing the old one.
  return event->buttons() == Qt::LeftButton && event->modifiers() == Qt::ShiftModifier;
}

Qt::Alignment editorAlignment(qint32 horzAlign) {
  if (horzAlign == 1) return Qt::AlignHCenter;
  if (horzAlign == 2) return Qt::AlignRight;
  return Qt::AlignLeft;
}

}  // namespace

void qz::report::paintMarginMarks(QPainter &painter, int left, int top, int right, int bottom) {
  // Width 0 is a cosmetic pen: one device pixel at every scale of the painter.
  painter.setPen(QPen(QColor(128, 128, 128), 0));
  const struct {
    int x, y, dx, dy;
  } corners[] = {
      {left, top, -1, -1}, {right, top, 1, -1}, {left, bottom, -1, 1}, {right, bottom, 1, 1}};
  // dx and dy point away from the printable area. A top left corner at (100, 100) gets lines to
  // (75, 100) and (100, 75).
  for (const auto &c : corners) {
    painter.drawLine(c.x, c.y, c.x + 25 * c.dx, c.y);
    painter.drawLine(c.x, c.y, c.x, c.y + 25 * c.dy);
  }
}

TReportControl::TReportControl(QWidget *parent) : QWidget(parent) {
  // Qt need not erase before painting, as paintEvent fills the whole page itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is down, and the cursor would not change
  // over edges and cells.
  setMouseTracking(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);
  grid_.SetView(this);
  CalcPageSize();
}

TReportControl::~TReportControl() {
  closeEditor();
  // The view is unhooked before the members are destroyed, so that the grid does not keep a
  // pointer to a control that is going away.
  grid_.SetView(nullptr);
}

void TReportControl::SetPreviewMode(bool on) {
  previewMode_ = on;
  update();
}

void TReportControl::SetKeptPageSize(qint32 width, qint32 height) {
  // Only remembered here; the page changes at the next CalcPageSize. A width of 0 means that
  // nothing is kept and makes that call work the size out again.
  keptPageWidth_ = width;
  keptPageHeight_ = height;
}

void TReportControl::SetCustomPageSize(qint32 width, qint32 height) {
  customPageWidth_ = width;
  customPageHeight_ = height;
}

QSize TReportControl::sizeHint() const {
  using qz::report::scaledToWidget;
  return {qMax(0, scaledToWidget(PageWidth(), scale_)),
          qMax(0, scaledToWidget(PageHeight(), scale_))};
}

// ---------------------------------------------------------------------------------------------
// Page and scale.

void TReportControl::resizeToPage() { setFixedSize(sizeHint()); }

// Settles the page size, then the widget's. With nothing kept, it comes from the printer's
// printable area or, without a printer, from the fixed defaults. With a size kept, it is restored
// when there is no printer; with one, the size in the settings stands. The result becomes the kept
// size, so later calls do not ask the printer again.
void TReportControl::CalcPageSize() {
  using namespace qz::report;
  ReportPageSettings &s = grid_.Settings();
  const bool printer = TQRPrinter::IsPrinterInstalled();
  if (!printer && keptPageWidth_ != 0) {
    s.PageWidth = keptPageWidth_;
    s.PageHeight = keptPageHeight_;
  }
  if (keptPageWidth_ == 0) {
    if (printer) {
      TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
      mode->dmFields = 0;  // read only: nothing goes back to the printer
      const QSize printable = mode.PageSizePixels();
      const auto toScreen = [](int pixels, int resolution) {
        // Printer dots become screen pixels through inches, rounded to the nearest: 4800 dots at
        // 600 per inch are 8 inches, at 96 per inch 768 pixels. A resolution of 0 is taken as 1 to
        // avoid dividing by zero.
        return clampToPage(
            qint64(std::trunc(double(pixels) / qMax(1, resolution) * ScreenLogPixels + 0.5)));
      };
      s.PageWidth = toScreen(printable.width(), mode.LogPixelsX());
      s.PageHeight = toScreen(printable.height(), mode.LogPixelsY());
    } else {
      s.PageWidth = PageWidthWithoutPrinter;
      s.PageHeight = PageHeightWithoutPrinter;
    }
  }
  keptPageWidth_ = s.PageWidth;
  keptPageHeight_ = s.PageHeight;
  resizeToPage();
}

void TReportControl::SetPageSize(qint32 width, qint32 height) {
  grid_.Settings().PageWidth = width;
  grid_.Settings().PageHeight = height;
  // The kept size has to change too, or the next CalcPageSize without a printer would bring the
  // old one back.
  keptPageWidth_ = width;
  keptPageHeight_ = height;
  resizeToPage();
  update();
}

void TReportControl::SetScale(int percent) {
  // A scale of nothing would leave no page to point at.
  scale_ = qMax(1, percent);
  // Resizes the widget as well. It must come before followEditor, because toWidget works from the
  // widget's actual width and height.
  CalcPageSize();
  followEditor();
  update();
}

void TReportControl::SetMargin(qint32 left, qint32 top, qint32 right, qint32 bottom) {
  if (!grid_.SetMargin(left, top, right, bottom)) return;
  followEditor();
  update();
}

void TReportControl::UpdateLines() {
  grid_.UpdateLines();
  followEditor();
}

// ---------------------------------------------------------------------------------------------
// The page as the window shows it.

QPoint TReportControl::toPage(const QPoint &widgetPoint) const {
  using qz::report::scaledToPage;
  return {scaledToPage(widgetPoint.x(), scale_), scaledToPage(widgetPoint.y(), scale_)};
}

// Page pixels map onto the widget by the ratio of their sizes, as the painter maps them.
QRect TReportControl::toWidget(const ReportRect &rect) const {
  // A page without a size would mean dividing by zero; the plain scale stands in for the ratio
  // then.
  const double x = PageWidth() > 0 ? double(width()) / PageWidth() : scale_ / 100.0;
  const double y = PageHeight() > 0 ? double(height()) / PageHeight() : scale_ / 100.0;
  // Rounded outwards so that no partly covered pixel is missed. At half size, page 5 to 9 is 2.5
  // to 4.5 and becomes 2 to 5.
  const int left = int(std::floor(rect.Left * x));
  const int top = int(std::floor(rect.Top * y));
  const int right = int(std::ceil(rect.Right * x));
  const int bottom = int(std::ceil(rect.Bottom * y));
  // QRect counts its bottom right pixel as inside, while a ReportRect's right and bottom are
  // edges, hence one less.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

qint32 TReportControl::ClientPageHeight() const {
  return qz::report::scaledToPage(height(), scale_);
}

qint32 TReportControl::clientPageWidth() const { return qz::report::scaledToPage(width(), scale_); }

void TReportControl::InvalidatePageRect(const ReportRect &rect) {
  // One pixel more on every side for the rounding of the scale and the pen.
  update(toWidget(rect).adjusted(-1, -1, 1, 1));
}

void TReportControl::CellFreed(const TReportCell *cell) {
  // An open editor would write its next change into the freed cell, so it is closed first. The
  // test for null keeps a null cell from matching when no cell is being edited.
  if (cell && cell == editCell_) closeEditor();
}

void TReportControl::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  const qint32 pageWidth = PageWidth();
  const qint32 pageHeight = PageHeight();
  // Guards the divisions below; a page or widget without a size has nothing to show.
  if (pageWidth <= 0 || pageHeight <= 0 || width() <= 0 || height() <= 0) return;
  painter.scale(double(width()) / pageWidth, double(height()) / pageHeight);
  using qz::report::scaledToPage;
  const QRect area = event->rect();
  // The dirty area in page pixels, widened by 2 on each side because the scaling rounds. The 1
  // added to right and bottom turns QRect's last pixel into an edge.
  const ReportRect clip{scaledToPage(area.left(), scale_) - 2, scaledToPage(area.top(), scale_) - 2,
                        scaledToPage(area.right() + 1, scale_) + 2,
                        scaledToPage(area.bottom() + 1, scale_) + 2};

  // The page: black outline, white inside.
  painter.fillRect(QRect(0, 0, pageWidth, pageHeight), Qt::white);
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(0, 0, pageWidth - 1, pageHeight - 1));

  // Marks at the corners of the printable area, 25 pixels pointing outwards.
  const ReportPageSettings &s = grid_.Settings();
  qz::report::paintMarginMarks(painter, s.LeftMargin, s.TopMargin, pageWidth - s.RightMargin,
                               pageHeight - s.BottomMargin);

  for (const auto &line : grid_.Lines()) {
    for (const auto &cell : line->Cells) {
      // Cells run from left to right and share their line's top, so once one starts past the right
      // or the bottom of the clip, so do the rest of its line. Only this line is left; the next is
      // still tried.
      if (cell->CellLeft() > clip.Right || cell->GetCellTop() > clip.Bottom) break;
      // A master's rectangle spans all its merged lines, so it is painted even when only a lower
      // line of the block is dirty.
      if (!meets(cell->CellRect, clip)) continue;
      if (!cell->CellBitmap.isNull()) {
        // Stretched into the cell on the window's own pixels, 3 pixels inside its edges.
        const QRect target = toWidget(cell->CellRect).adjusted(3, 3, -3, -3);
        // After the inset of 3 on each side, a cell 6 pixels wide or high has no room left for a
        // picture.
        if (target.width() > 0 && target.height() > 0) {
          painter.save();
          // The target is already in widget pixels and must not be scaled twice. The picture comes
          // before PaintCell, so text and borders lie on top of it.
          painter.resetTransform();
          painter.drawImage(target, cell->CellBitmap);
          painter.restore();
        }
      }
      if (!cell->OwnerCell()) cell->PaintCell(painter, previewMode_);
    }
  }

  // The selection and the guide invert what lies below them, on the window's own pixels.
  painter.resetTransform();
  // White in Difference mode gives 255 minus what is there: 240 becomes 15. This has to come last,
  // since it inverts whatever has been painted so far.
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  if (!previewMode_) {
    const double x = double(width()) / pageWidth, y = double(height()) / pageHeight;
    for (const TReportCell *cell : grid_.SelectedCells()) {
      const ReportRect &r = cell->CellRect;
      // Both corners are rounded from page edges, not from a width, so neighbours meet at the same
      // pixel. An overlap would be inverted twice and look unselected.
      const QPoint from(qRound(r.Left * x), qRound(r.Top * y));
      const QPoint to(qRound(r.Right * x), qRound(r.Bottom * y));
      painter.fillRect(QRect(from, to - QPoint(1, 1)), Qt::white);
    }
  }
  if (drag_ == Drag::Row || drag_ == Drag::Column) {
    painter.setPen(QPen(Qt::white, 0, Qt::DotLine));
    const QRect guide = guideRect();
    if (drag_ == Drag::Row)
      painter.drawLine(guide.left(), guide.top(), guide.right(), guide.top());
    else
      painter.drawLine(guide.left(), guide.top(), guide.left(), guide.bottom());
  }
}

// ---------------------------------------------------------------------------------------------
// The mouse.

QRect TReportControl::guideRect() const {
  const int at = qz::report::scaledToWidget(guide_, scale_);
  if (drag_ == Drag::Row) return QRect(0, at, width(), 1);
  return QRect(at, 0, 1, height());
}

void TReportControl::moveGuide(const QPoint &pagePoint) {
  const qint32 wanted = drag_ == Drag::Row ? pagePoint.y() : pagePoint.x();
  const qint32 low = drag_ == Drag::Row ? rowDrag_.MinY : columnDrag_.MinX;
  const qint32 high = drag_ == Drag::Row ? rowDrag_.MaxY : columnDrag_.MaxX;
  // The guide stays within the limits the grid gave at the start of the drag: with 40 to 900, a
  // pointer at 20 leaves it at 40.
  const qint32 at = wanted < low ? low : (wanted > high ? high : wanted);
  if (at == guide_) return;
  // The strip is repainted at the old place and at the new one, or the old guide would stay
  // visible.
  update(guideRect().adjusted(-1, -1, 1, 1));
  guide_ = at;
  update(guideRect().adjusted(-1, -1, 1, 1));
}

void TReportControl::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    // Other buttons are reported at once. The left button's MouseDown waits for the release, when
    // the drag or selection is complete.
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
    return;
  }
  if (drag_ != Drag::None) return;
  if (scale_ != 100) {
    // A press on a zoomed page only brings it back to its own size.
    scale_ = 100;
    CalcPageSize();
    followEditor();
    update();
    return;
  }
  // The editor is closed before the hit test, so no cell is being edited while a drag or selection
  // runs.
  commitEditor();
  const QPoint point = toPage(event->position().toPoint());
  pressModifiers_ = event->modifiers();
  pressPoint_ = event->position().toPoint();
  mousePoint_ = point;
  TReportCell *cell = nullptr;
  const ReportEdge edge = grid_.EdgeAt(point, &cell);
  if (edge == ReportEdge::Row) {
    rowDrag_ = grid_.StartRowDrag(cell, ClientPageHeight());
    drag_ = Drag::Row;
    // No guide on the page lies here, so the first moveGuide cannot take the position for
    // unchanged and skip the painting.
    guide_ = std::numeric_limits<qint32>::min();
    moveGuide(point);
    setCursor(Qt::SizeVerCursor);
  } else if (edge == ReportEdge::Column) {
    columnDrag_ = grid_.StartColumnDrag(cell, clientPageWidth());
    drag_ = Drag::Column;
    guide_ = std::numeric_limits<qint32>::min();
    moveGuide(point);
    setCursor(Qt::SizeHorCursor);
  } else {
    drag_ = Drag::Select;
    grid_.StartMouseSelect(point, addKeys(event));
  }
}

void TReportControl::mouseMoveEvent(QMouseEvent *event) {
  const QPoint point = toPage(event->position().toPoint());
  switch (drag_) {
    case Drag::Select:
      // The selection is always taken from the press point to the present one, so moving back
      // shrinks it again.
      grid_.MouseSelectTo(mousePoint_, point, addKeys(event));
      break;
    case Drag::Row:
    case Drag::Column:
      moveGuide(point);
      break;
    case Drag::None: {
      TReportCell *cell = nullptr;
      const ReportEdge edge = grid_.CursorEdgeAt(point, &cell);
      if (!cell)
        setCursor(Qt::ArrowCursor);
      else if (edge == ReportEdge::Column)
        setCursor(Qt::SizeHorCursor);
      else if (edge == ReportEdge::Row)
        setCursor(Qt::SizeVerCursor);
      else
        setCursor(Qt::IBeamCursor);
      break;
    }
  }
  emit MouseMove(event->modifiers(), event->position().toPoint());
}

void TReportControl::finishDrag() {
  const Drag finished = drag_;
  // guideRect reads drag_ to tell a row from a column, so the guide's strip must be marked for
  // repainting before drag_ is reset.
  if (finished == Drag::Row || finished == Drag::Column) update(guideRect().adjusted(-1, -1, 1, 1));
  drag_ = Drag::None;
  bool edited = false;
  if (finished == Drag::Row) {
    grid_.FinishRowDrag(rowDrag_, guide_);
    // A row drag counts as an edit whenever it started on a cell; for a column the grid's answer
    // decides.
    edited = rowDrag_.Cell != nullptr;
  } else if (finished == Drag::Column) {
    edited = grid_.FinishColumnDrag(columnDrag_, guide_);
    // This may load the stored page over the grid and so replace the cells. The drag records,
    // which may point at old cells, are cleared right after.
    if (edited) writeBackColumnWidths();
  }
  rowDrag_ = {};
  columnDrag_ = {};
  followEditor();
  if (edited) emit ContentEdited();
}

void TReportControl::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && drag_ != Drag::None) {
    finishDrag();
    // Sent with the modifiers and the point of the press, and before MouseUp, so listeners see the
    // usual order but find the selection finished.
    emit MouseDown(Qt::LeftButton, pressModifiers_, pressPoint_);
  }
  emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void TReportControl::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  if (drag_ != Drag::None) finishDrag();
  grid_.ClearSelect();
  TReportCell *cell = grid_.CellFromPoint(toPage(event->position().toPoint()));
  // SetCellWidth never goes below 10, so a cell at its narrowest gets no editor.
  if (cell && cell->CellWidth() > 10) openEditor(cell);
}

void TReportControl::contextMenuEvent(QContextMenuEvent *event) {
  TReportCell *cell = grid_.CellFromPoint(toPage(event->pos()));
  // A click inside the selection keeps all of it for the menu; a click elsewhere selects just the
  // cell under the pointer.
  if (!grid_.IsCellSelected(cell)) {
    grid_.ClearSelect();
    grid_.AddSelectedCell(cell);
  }
  event->accept();
}

// The three drop handlers decide nothing themselves: a listener has to accept the event. It must
// be connected directly, as the event lives only for the duration of the call.
void TReportControl::dragEnterEvent(QDragEnterEvent *event) { emit DragOver(event); }
void TReportControl::dragMoveEvent(QDragMoveEvent *event) { emit DragOver(event); }
void TReportControl::dropEvent(QDropEvent *event) { emit DragDrop(event); }

void TReportControl::writeBackColumnWidths() {
  // Widths are stored only for preview pages that are held somewhere and are not open for editing
  // in the designer.
  if (!showingPreviewPages_ || designerEdit_ || !previewPages_ || !previewPages_->HoldsPages())
    return;
  // Must come before saving: both save methods load the stored page over the grid, and the dragged
  // widths would be gone.
  CollectColumnWidths(previewPages_->DataLineIndex());
  const QString file = previewPages_->CurrentPageFile();
  if (!file.isEmpty()) {
    SaveColumnWidthsToFile(file);
  } else if (QIODevice *stream = previewPages_->CurrentPageStream()) {
    SaveColumnWidthsToStream(*stream);
  }
}

// ---------------------------------------------------------------------------------------------
// The in-place editor.

void TReportControl::openEditor(TReportCell *cell) {
  closeEditor();
  editCell_ = cell;
  auto *editor = new CellEditor(this);
  QFont font = qz::report::toQFont(cell->GetLogFont());
  // Follows the page's scale, but never falls to 0, which QFont does not take as a pixel size.
  font.setPixelSize(qMax(1, qz::report::scaledToWidget(font.pixelSize(), scale_)));
  editor->setFont(font);
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Base, qz::report::cellColor(cell->BkColor()));
  palette.setColor(QPalette::Text, qz::report::cellColor(cell->TextColor()));
  editor->setPalette(palette);
  QTextOption option = editor->document()->defaultTextOption();
  option.setAlignment(editorAlignment(cell->HorzAlign));
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  editor->document()->setDefaultTextOption(option);
  editor->setPlainText(toEditorText(cutToRoom(cell->CellText(), MaxCellTextBytes)));
  editor->moveCursor(QTextCursor::End);
  editor_ = editor;
  // Connected only after the text is set, so opening a cell does not count as an edit or emit
  // ContentEdited.
  connect(editor, &QTextEdit::textChanged, this, &TReportControl::editorTextChanged);
  followEditor();
  editor->show();
  editor->setFocus();
}

void TReportControl::editorTextChanged() {
  if (!editCell_ || !editor_) return;
  QString text = toCellText(editor_->toPlainText());
  if (templateBytes(text) > MaxCellTextBytes) {
    // Whatever came past the editor's own checks is cut at the end.
    text = cutToRoom(text, MaxCellTextBytes);
    // Without the blocker, setPlainText would emit textChanged and call this method again from
    // within itself.
    const QSignalBlocker blocker(editor_);
    editor_->setPlainText(toEditorText(text));
    editor_->moveCursor(QTextCursor::End);
  }
  // The order matters: the text is measured, then the lines are laid out from the new height, and
  // only then does the editor take over the new TextRect.
  editCell_->SetCellText(text);
  grid_.UpdateLines();
  followEditor();
  emit ContentEdited();
}

void TReportControl::followEditor() {
  if (!editor_ || !editCell_) return;
  QRect area = toWidget(editCell_->TextRect);
  // A cell too small for any text still gives the editor one pixel, so it keeps a valid geometry.
  area.setWidth(qMax(1, area.width()));
  area.setHeight(qMax(1, area.height()));
  if (editor_->geometry() != area) editor_->setGeometry(area);
}

void TReportControl::commitEditor() {
  if (!editor_) return;
  if (editCell_) editCell_->SetCellText(toCellText(editor_->toPlainText()));
  editor_->clearFocus();
  closeEditor();
}

void TReportControl::closeEditor() {
  // Both pointers are cleared before the widget is hidden and deleted, so anything that runs
  // meanwhile finds no editor. The cell itself is not touched, so this also works when it has
  // already gone.
  editCell_ = nullptr;
  if (!editor_) return;
  QTextEdit *editor = editor_;
  editor_ = nullptr;
  editor->disconnect(this);
  editor->hide();
  delete editor;
}

void TReportControl::FreeEdit() { closeEditor(); }

// ---------------------------------------------------------------------------------------------
// Content.

void TReportControl::ResetContent() {
  // The editor goes before the cells do, so that it never outlives the one it edits.
  closeEditor();
  grid_.ResetContent();
  update();
}

void TReportControl::SaveToStream(QIODevice &device, qint64 position) {
  grid_.SaveToStream(device, position);
}

void TReportControl::SaveToFile(const QString &fileName) { grid_.SaveToFile(fileName); }

void TReportControl::showFormatError() {
  qz::MessageRequest request;
  request.title = QApplication::applicationName();
  request.text = QStringLiteral("格式不正确");
  request.icon = qz::MessageIcon::None;
  request.owner = this;
  qz::showMessageBox(request);
}

bool TReportControl::LoadFromStream(QIODevice &device, qint64 position) {
  // A failed load leaves the scale, the kept page size and the editor as they were.
  if (!grid_.LoadFromStream(device, position).ok()) {
    showFormatError();
    return false;
  }
  closeEditor();
  scale_ = 100;
  // The template brings its own page size. Keeping it stops a later CalcPageSize from putting the
  // printer's or an earlier size in its place.
  keptPageWidth_ = PageWidth();
  keptPageHeight_ = PageHeight();
  resizeToPage();
  update();
  return true;
}

// Fails in two ways: a file that cannot be opened throws EFOpenError, while one with the wrong
// content shows a message and returns false.
bool TReportControl::LoadFromFile(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("不能打开报表模板文件：") + fileName);
  return LoadFromStream(file, 0);
}

void TReportControl::LoadCellBitmap(TReportCell *cell, const QString &fileName) {
  if (!cell) return;
  if (!QFile::exists(fileName)) throw EFOpenError(QStringLiteral("不能打开图片文件：") + fileName);
  // Qt's readers refuse what would take more than their allocation limit.
  QImageReader reader(fileName);
  // The content decides the format, so a JPEG named .bmp still loads and a renamed file of another
  // kind is refused.
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format().toLower();
  const bool icon = format == "ico";
  if (format != "bmp" && format != "jpeg" && format != "jpg" && !icon)
    throw EInvalidGraphic(QStringLiteral("图片文件格式不正确：") + fileName);
  QImage picture = reader.read();
  if (picture.isNull()) throw EInvalidGraphic(QStringLiteral("图片文件格式不正确：") + fileName);
  if (icon) {
    // An icon may be transparent, and this format has no alpha: its clear parts become white.
    QImage bitmap(picture.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture);
    painter.end();
    picture = bitmap;
  }
  // Reached only when everything has succeeded; after an exception the cell still has its earlier
  // picture.
  cell->CellBitmap = picture;
  cell->HasBitmap = true;
  update();
}

const QImage &TReportControl::GetCellBitmap(const TReportCell *cell) const {
  // Gives a null cell something that outlives the call, as the method returns a reference.
  static const QImage none;
  return cell ? cell->CellBitmap : none;
}

void TReportControl::FreeCellBitmap(TReportCell *cell) {
  if (!cell) return;
  cell->CellBitmap = QImage();
  cell->HasBitmap = false;
  InvalidatePageRect(cell->CellRect);
}

bool TReportControl::SaveColumnWidthsToFile(const QString &fileName) {
  if (!LoadFromFile(fileName)) return false;
  // The stored page has just replaced the grid's content; only widthRows_ still holds the new
  // widths, which are put on it before it is written back.
  grid_.ApplyColumnWidths(widthRows_);
  SaveToFile(fileName);
  update();
  return true;
}

// The stream is read from position 0 and then written from position 0, so it must be open for both
// and allow seeking.
bool TReportControl::SaveColumnWidthsToStream(QIODevice &device) {
  if (!LoadFromStream(device, 0)) return false;
  grid_.ApplyColumnWidths(widthRows_);
  SaveToStream(device, 0);
  update();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Building and formatting.

bool TReportControl::afterStructure(bool changed) {
  if (!changed) return false;
  // Structure moves cells about: the whole page is painted again rather than guessed at.
  update();
  followEditor();
  return true;
}

void TReportControl::NewTable(int columns, int rows) {
  // A grid that already has lines is left alone, and the user is told to close the report first.
  if (grid_.NewTable(columns, rows) == ReportGrid::NewTableResult::HasLines) {
    qz::MessageRequest request;
    request.title = QStringLiteral("警告");
    request.text = QStringLiteral("关闭正在编辑的报表后，才能建立新表格。");
    request.icon = qz::MessageIcon::Warning;
    request.owner = this;
    qz::showMessageBox(request);
    return;
  }
  afterStructure(true);
}

bool TReportControl::AddLine() { return afterStructure(grid_.AddLine()); }
bool TReportControl::InsertLine() { return afterStructure(grid_.InsertLine()); }
bool TReportControl::DeleteLine() { return afterStructure(grid_.DeleteLine()); }
bool TReportControl::AddCell() { return afterStructure(grid_.AddCell()); }
bool TReportControl::InsertCell() { return afterStructure(grid_.InsertCell()); }
bool TReportControl::DeleteCell() { return afterStructure(grid_.DeleteCell()); }
bool TReportControl::CombineCell() { return afterStructure(grid_.CombineCell()); }
bool TReportControl::SplitCell() { return afterStructure(grid_.SplitCell()); }
bool TReportControl::VSplitCell(int n) { return afterStructure(grid_.VSplitCell(n)); }

void TReportControl::SetCellLines(bool left, bool top, bool right, bool bottom, qint32 leftWidth,
                                  qint32 topWidth, qint32 rightWidth, qint32 bottomWidth) {
  grid_.SetCellLines(left, top, right, bottom, leftWidth, topWidth, rightWidth, bottomWidth);
  // The new borders may have moved TextRect, so an open editor is placed again.
  followEditor();
}

void TReportControl::SetCellDiagonal(quint32 diagonal) { grid_.SetCellDiagonal(diagonal); }
void TReportControl::SetCellTextColor(quint32 color) { grid_.SetCellTextColor(color); }
void TReportControl::SetCellColor(quint32 textColor, quint32 backColor) {
  grid_.SetCellColor(textColor, backColor);
}

void TReportControl::SetCellAlign(qint32 horz, qint32 vert) {
  grid_.SetCellAlign(horz, vert);
  followEditor();
}

void TReportControl::SetCellFont(const LogFont &font) {
  grid_.SetCellFont(font);
  followEditor();
}

void TReportControl::SetCellText(const QString &text) { grid_.SetCellText(text); }
void TReportControl::SetCellDispFormt(const QString &format) { grid_.SetCellDispFormt(format); }

#pragma once
// The page widget of the template designer and of a report preview: a white page with its
// outline, marks at the four corners of the printable area and the lines of cells. In the
// designer the user sweeps a selection, drags row and column edges and types into a cell; the
// editing operations work on the selection (ReportGrid). Geometry is kept in page pixels at
// 100 %; the widget is the page times Scale / 100.
//
// The mouse is a state machine on press, move and release; the selection and the dotted drag
// guide are painted over the page with an inverting look.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/core/Exceptions.h"
#include "reports/ReportGrid.h"

class QIODevice;
class QPainter;
class QTextEdit;
class QDragMoveEvent;
class QDropEvent;

// A picture file that holds no bitmap, JPEG or icon the control can read.
namespace qz::report {
// The grey marks at the corners of a page's printable area (from `left`, `top` to `right`,
// `bottom`), 25 pixels pointing outwards.
void paintMarginMarks(QPainter &painter, int left, int top, int right, int bottom);
}  // namespace qz::report

class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EInvalidGraphic"); }
};

// Where a preview keeps the pages it shows, for the column-width write-back.
class ReportPreviewPages {
 public:
  virtual ~ReportPreviewPages() = default;
  virtual bool HoldsPages() const = 0;
  // The index of the template line holding the data fields, as the pagination reported it.
  virtual int DataLineIndex() const = 0;
  // The page shown: its file, or, when that is empty, its stream (read and written from 0).
  virtual QString CurrentPageFile() const = 0;
  virtual QIODevice *CurrentPageStream() = 0;
};

class TReportControl : public QWidget, private ReportGridView {
  Q_OBJECT

 public:
  explicit TReportControl(QWidget *parent = nullptr);
  ~TReportControl() override;

  // The page, its selection and the operations, without the window.
  ReportGrid &Grid() { return grid_; }
  const ReportGrid &Grid() const { return grid_; }

  // ---- Fields.
  // When true a preview writes no dragged column widths back.
  bool DesignerEdit() const { return designerEdit_; }
  void SetDesignerEdit(bool on) { designerEdit_ = on; }
  // Painted as printed: only the borders that are on, no selection.
  bool PreviewMode() const { return previewMode_; }
  void SetPreviewMode(bool on);
  const std::vector<std::unique_ptr<TReportLine>> &Lines() const { return grid_.Lines(); }
  const QList<TReportCell *> &SelectedCells() const { return grid_.SelectedCells(); }
  TReportCell *EditCell() const { return editCell_; }
  int Scale() const { return scale_; }
  qint32 PageWidth() const { return grid_.Settings().PageWidth; }
  qint32 PageHeight() const { return grid_.Settings().PageHeight; }
  // Margins in pixels and millimetres, the reserved values, the four paper values (PaperSize,
  // Orientation, PaperLength, PaperWidth) and FooterStartLine.
  ReportPageSettings &Settings() { return grid_.Settings(); }
  const ReportPageSettings &Settings() const { return grid_.Settings(); }
  // The page size to keep; 0 wide: take the printer's page.
  qint32 KeptPageWidth() const { return keptPageWidth_; }
  qint32 KeptPageHeight() const { return keptPageHeight_; }
  void SetKeptPageSize(qint32 width, qint32 height);
  // A custom paper's size as the page setup computed it (pixels).
  qint32 CustomPageWidth() const { return customPageWidth_; }
  qint32 CustomPageHeight() const { return customPageHeight_; }
  void SetCustomPageSize(qint32 width, qint32 height);
  TReportCell *LastSelectedCell() const { return grid_.LastSelectedCell(); }
  void ClearLastSelectedCell() { grid_.ClearLastSelectedCell(); }
  const LogFont &LastSelectedFont() const { return grid_.LastSelectedFont(); }
  // Anchor of the mouse drag, page pixels.
  QPoint MousePoint() const { return mousePoint_; }
  // The preview's write-back: the leading lines that receive widths on pages of another line
  // count, the flag set while a run time shows its pages, and where the pages are.
  int WidthRows() const { return widthRows_; }
  void SetWidthRows(int rows) { widthRows_ = rows; }
  bool ShowingPreviewPages() const { return showingPreviewPages_; }
  void SetShowingPreviewPages(bool on) { showingPreviewPages_ = on; }
  void SetPreviewPageSource(ReportPreviewPages *pages) { previewPages_ = pages; }

  // ---- Page and scale.
  // The page from the kept size, else the current printer's printable page (758 x 1037
  // without a printer); the widget follows. Raises as TQRPrinter::InitPrinterDevMode does.
  void CalcPageSize();
  // The page and the kept size become these; the widget follows.
  void SetPageSize(qint32 width, qint32 height);
  // At least 1.
  void SetScale(int percent);
  ReportMargins GetMargin() const { return grid_.GetMargin(); }
  void SetMargin(qint32 left, qint32 top, qint32 right, qint32 bottom);
  void UpdateLines();
  // Page pixels at 100 %.
  TReportCell *CellFromPoint(const QPoint &point) const { return grid_.CellFromPoint(point); }

  // ---- Selection.
  bool IsCellSelected(const TReportCell *cell) const { return grid_.IsCellSelected(cell); }
  bool AddSelectedCell(TReportCell *cell) { return grid_.AddSelectedCell(cell); }
  bool RemoveSelectedCell(TReportCell *cell) { return grid_.RemoveSelectedCell(cell); }
  void ClearSelect() { grid_.ClearSelect(); }

  // ---- Content.
  // Closes the in-place editor (its text is stored already).
  void FreeEdit();
  void ResetContent();
  // Writes 100 as the scale; the control keeps its own. Raises EWriteError.
  void SaveToStream(QIODevice &device, qint64 position);
  // A refused template shows "格式不正确" and changes nothing (false). A read one closes the
  // editor, empties the selection and sets the scale to 100.
  bool LoadFromStream(QIODevice &device, qint64 position);
  // Raises EFCreateError or EWriteError.
  void SaveToFile(const QString &fileName);
  // Raises EFOpenError when the file cannot be opened.
  bool LoadFromFile(const QString &fileName);
  // A bitmap, JPEG or icon file (an icon drawn at (0, 0) on a bitmap of its own size) becomes
  // the cell's picture. Raises EFOpenError or EInvalidGraphic.
  void LoadCellBitmap(TReportCell *cell, const QString &fileName);
  const QImage &GetCellBitmap(const TReportCell *cell) const;
  void FreeCellBitmap(TReportCell *cell);

  // ---- The preview's column-width write-back (ReportGrid).
  void CollectColumnWidths(int dataLine) { grid_.CollectColumnWidths(dataLine); }
  bool SaveColumnWidthsToFile(const QString &fileName);
  bool SaveColumnWidthsToStream(QIODevice &device);

  // ---- Building and formatting the table; each repaints what it changed.
  // Shows "关闭正在编辑的报表后，才能建立新表格。" when the page holds lines.
  void NewTable(int columns, int rows);
  bool CanAdd() const { return grid_.CanAdd(); }
  bool CanInsert() const { return grid_.CanInsert(); }
  bool CanSplit() const { return grid_.CanSplit(); }
  bool AddLine();
  bool InsertLine();
  bool DeleteLine();
  bool AddCell();
  bool InsertCell();
  bool DeleteCell();
  bool CombineCell();
  bool SplitCell();
  bool VSplitCell(int n);
  void SetCellLines(bool left, bool top, bool right, bool bottom, qint32 leftWidth, qint32 topWidth,
                    qint32 rightWidth, qint32 bottomWidth);
  void SetCellDiagonal(quint32 diagonal);
  void SetCellTextColor(quint32 color);
  void SetCellColor(quint32 textColor, quint32 backColor);
  void SetCellAlign(qint32 horz, qint32 vert);
  void SetCellFont(const LogFont &font);
  void SetCellText(const QString &text);
  void SetCellDispFormt(const QString &format);

  QSize sizeHint() const override;

 signals:
  // The user changed the template with the mouse or the in-place editor: a cell's text was
  // typed, or a row or column edge was dragged to a new place.
  void ContentEdited();
  // A left press is reported when its drag has ended (the selection is then complete); other
  // buttons at once. Points are the widget's.
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &point);
  void MouseMove(Qt::KeyboardModifiers modifiers, const QPoint &point);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &point);
  void DragOver(QDragMoveEvent *event);
  void DragDrop(QDropEvent *event);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

 private:
  enum class Drag { None, Select, Row, Column };

  // ReportGridView.
  void InvalidatePageRect(const ReportRect &rect) override;
  qint32 ClientPageHeight() const override;
  void CellFreed(const TReportCell *cell) override;

  QPoint toPage(const QPoint &widgetPoint) const;
  QRect toWidget(const ReportRect &rect) const;
  qint32 clientPageWidth() const;
  void resizeToPage();
  bool afterStructure(bool changed);
  void openEditor(TReportCell *cell);
  void commitEditor();
  void closeEditor();
  void editorTextChanged();
  void followEditor();
  QRect guideRect() const;
  void moveGuide(const QPoint &pagePoint);
  void finishDrag();
  void writeBackColumnWidths();
  void showFormatError();

  ReportGrid grid_;
  bool designerEdit_ = false;
  bool previewMode_ = false;
  int scale_ = 100;
  qint32 keptPageWidth_ = 0;
  qint32 keptPageHeight_ = 0;
  qint32 customPageWidth_ = 0;
  qint32 customPageHeight_ = 0;
  int widthRows_ = 0;
  bool showingPreviewPages_ = false;
  ReportPreviewPages *previewPages_ = nullptr;

  TReportCell *editCell_ = nullptr;
  QPointer<QTextEdit> editor_;

  Drag drag_ = Drag::None;
  QPoint mousePoint_;
  Qt::KeyboardModifiers pressModifiers_;
  QPoint pressPoint_;
  ReportRowDrag rowDrag_;
  ReportColumnDrag columnDrag_;
  qint32 guide_ = 0;  // the guide's y (row drag) or x (column drag), page pixels
};

#pragma once
// The base of the program's data grids, on QTableView over the dataset model: columns bound to
// the dataset's fields in field order (width in pixels, visibility, title), notifications after
// a column resize or move, a data-cell drawing step with a canvas and the draw state, footer
// rows with sum, average, count or static text kept by a sum list over all rows, ruled empty
// rows below the last record, accounting digit boxes, and the focus colour.
#include <QPointer>
#include <QTableView>
#include <memory>
#include <vector>

#include "library/QZFun.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"

class DBGridBase;

// The state of a cell being drawn.
enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

// What the grid shows and lets the user do.
enum TGridOption {
  dgEditing = 0x1,
  dgAlwaysShowEditor = 0x2,
  dgTitles = 0x4,
  dgIndicator = 0x8,
  dgColumnResize = 0x10,
  dgColLines = 0x20,
  dgRowLines = 0x40,
  dgTabs = 0x80,
  dgRowSelect = 0x100,
  dgAlwaysShowSelection = 0x200,
  dgConfirmDelete = 0x400,
  dgCancelOnExit = 0x800,
};
using TGridOptions = int;

enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };

// The footer of one column.
struct TColumnFooter {
  TFooterValueType ValueType = fvtNon;
  QString FieldName;      // field summed or counted; the column's own field when empty
  QString DisplayFormat;  // FormatFloat format of the value
  QString Value;          // the text of a static footer
  TAlignment Alignment = taLeftJustify;
};

// One column of the grid: bound to a field; kept while the dataset keeps that field, across
// reloads of the rows.
class TGridColumn {
 public:
  TField *Field() const { return field_; }
  QString FieldName() const { return field_ ? field_->FieldName() : QString(); }
  QString Title() const { return field_ ? field_->DisplayLabel() : QString(); }
  int Width() const { return width_; }
  void SetWidth(int width);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Position among the columns (0 = first), the field's index.
  int Index() const { return field_ ? field_->Index() : -1; }
  TColumnFooter Footer;
  // The footer's value as the sum list computed it (text), for value types other than static.
  QString FooterValue;

 private:
  friend class DBGridBase;
  TGridColumn(DBGridBase *grid, TField *field) : grid_(grid), field_(field) {}
  DBGridBase *grid_;
  TField *field_;
  int width_ = 64;
  bool visible_ = true;
  int appliedDisplayWidth_ = -1;  // the field's DisplayWidth the width last came from
  bool appliedFieldVisible_ = true;
};

// The footer sums: one pass over all rows of the dataset for every sum, average and count
// footer. Sums are exact to the decimals of the values.
class TSumList {
 public:
  bool Active() const { return active_; }
  void SetActive(bool active);
  // Computes every footer value now.
  void RecalcAll();

 private:
  friend class DBGridBase;
  explicit TSumList(DBGridBase *grid) : grid_(grid) {}
  DBGridBase *grid_;
  bool active_ = true;
};

class DBGridBase : public QTableView {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int ColorOnFocus MEMBER ColorOnFocus)
  Q_PROPERTY(bool FocusColorChange MEMBER FocusColorChange)
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
  Q_PROPERTY(int Options READ Options WRITE SetOptions)

 public:
  explicit DBGridBase(QWidget *parent = nullptr);
  ~DBGridBase() override;

  TDataSource *DataSource() const;
  virtual void SetDataSource(TDataSource *source);
  TDataSet *DataSet() const;
  TDataSetModel *dataSetModel() const { return model_; }

  // Columns in display order (the fields' order).
  int ColumnCount() const { return int(columns_.size()); }
  TGridColumn *Columns(int index) const;
  TGridColumn *ColumnOfField(const TField *field) const;
  // The column at a model column (section).
  TGridColumn *columnAtSection(int section) const;

  // The column descriptions of the window (kept by reference, as the window owns them).
  void SetFieldsData(TFieldsDataArray &fieldsData) { fieldsData_ = &fieldsData; }
  TFieldsDataArray *FieldsData() const { return fieldsData_; }
  // The first description whose FieldName equals the field's name exactly, or null.
  const TFieldsData *fieldsDataOf(const QString &fieldName) const;

  // Colours (TColor): the cells' background, and the one used while focused.
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor ColorOnFocus = qz::colors::clWindow;
  bool FocusColorChange = false;
  TColor FooterColor = qz::colors::clWindow;
  TColor FixedColor = qz::colors::clBtnFace;
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions options);

  // Footer rows under the columns (0: none).
  int FooterRowCount() const { return footerRowCount_; }
  void SetFooterRowCount(int rows);
  TSumList SumList{this};
  // The grid keeps 100 rows: ruled empty rows fill it below the last record.
  bool ShowEmptyRows() const { return showEmptyRows_; }
  void SetShowEmptyRows(bool show);
  static constexpr int EmptyRowsKept = 100;

  // The text a footer cell shows for column `column` (before the drawing step changes it).
  QString footerText(const TGridColumn *column) const;
  // Where things are drawn, in the grid's coordinates (for tests and windows).
  QRect footerCellRect(const TGridColumn *column, int footerRow = 0) const;
  QRect columnRect(const TGridColumn *column) const;  // x and width of the column, viewport y
  int rowHeight() const;
  QColor gridLineColor() const;

  // Ledger boxes, one digit per box from the right (box 1 holds 分, 2 角, 3 the units of 元):
  // the line right of box 3 red, those right of boxes 1, 6, 9 … 18 green, the rest grey.
  static void drawDigitBoxes(TCanvas &canvas, const QRect &rect, const QString &digits, int boxes,
                             bool negative, bool blank);
  // The digit string of an amount: "0.00" without its point, the sign apart.
  static QString digitString(double value, bool &negative);

 protected:
  // Steps that the grids change.
  // After a change of column widths (by the user or by the program).
  virtual void ColWidthsChanged() {}
  // After the user moved a column from one position to another.
  virtual void ColumnMoved(int /*from*/, int /*to*/) {}
  // A data cell of row `row` (the dataset shows that row's values meanwhile): by default fills
  // the cell with the brush and writes the field's display text with the field's alignment.
  virtual void DrawDataCell(TCanvas &canvas, const QRect &rect, TField *field, int row,
                            TGridDrawState state);
  // A footer cell: by default fills it and writes `text` with the footer's alignment.
  virtual void DrawFooterCell(TCanvas &canvas, const QRect &rect, TGridColumn *column,
                              int footerRow, const QString &text);
  // A cell of an empty row below the last record: by default only its background.
  virtual void DrawEmptyCell(TCanvas &canvas, const QRect &rect, TGridColumn *column);
  // The standard cell-text writer: the text in the rectangle, 2 pixels from its edges.
  void WriteCellText(TCanvas &canvas, const QRect &rect, const QString &text,
                     Qt::Alignment alignment);
  // The columns were built again (the dataset opened or its fields changed).
  virtual void ColumnsRebuilt() {}

  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void updateGeometries() override;
  void resizeEvent(QResizeEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

  // Applies a column's width and visibility to the header.
  void showColumn(TGridColumn *column);
  void rebuildColumns();
  void syncColumns();
  void recalcFooters();
  void queueFooterRecalc();

 private:
  class Link;
  class Delegate;
  class Footer;
  friend class TGridColumn;
  friend class TSumList;
  friend class Delegate;
  friend class Footer;

  void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
  void paintFooter(QPainter *painter);
  void paintEmptyRows(QPainter *painter);
  void sectionResized(int section, int oldSize, int newSize);
  void sectionMoved(int section, int oldVisual, int newVisual);
  void followDataSet(int row);
  void fillScreen();
  int footerHeight() const;
  void placeFooter();
  void applyColor();

  TDataSetModel *model_;
  std::unique_ptr<Link> link_;
  Footer *footer_;
  std::vector<std::unique_ptr<TGridColumn>> columns_;  // by field index
  TFieldsDataArray *fieldsData_ = nullptr;
  TColor color_ = qz::colors::clWindow;
  TColor savedColor_ = qz::colors::clWindow;
  int tag_ = 0;
  TGridOptions options_ = 0;
  int footerRowCount_ = 0;
  bool showEmptyRows_ = false;
  bool settingHeader_ = false;
  bool following_ = false;
  bool recalcQueued_ = false;
  bool footersDirty_ = false;
  int rowsAtRecalc_ = -1;
};

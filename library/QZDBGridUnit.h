#pragma once
// TQZDBGrid: the library's second data grid. It has the focus colour, the cell-attribute hook
// and the column descriptions of TQZNDBGrid, draws accounting columns as digit boxes in every
// data cell, shows memo and picture fields inside the cells, and opens the memo window
// (TFormMemo) on a click into a memo or picture cell.
#include <QStringList>
#include <functional>

#include "library/DBGridBase.h"
#include "library/QZNDBGridUnit.h"

using TDownEvent = std::function<void(QObject *sender, QStringList &Value)>;

class TQZDBGrid : public DBGridBase {
  Q_OBJECT
  Q_PROPERTY(bool MemoEditable MEMBER MemoEditable)

 public:
  explicit TQZDBGrid(QWidget *parent = nullptr);
  ~TQZDBGrid() override;

  void SetDataSource(TDataSource *source) override;

  TApplyCellAttrEvent OnApplyCellAttr;
  // The memo window's memo can be edited.
  bool MemoEditable = true;
  // Kept with the window's settings; the grid itself does not use them.
  TNotifyEvent PopWindowClick;
  TDownEvent IntoDown;
  bool EditState = false;
  // A click into a cell that opens no memo window.
  std::function<void(QObject *sender, TGridColumn *column)> OnCellClick;

  // The descriptions were applied to the columns.
  bool FieldsDataApplied = false;
  // This grid has used the memo window.
  bool MemoWindowUsed = false;

  // Applies FieldsData to the columns (captions, widths, visibility) unless applied already.
  Q_INVOKABLE void ApplyFieldsData();

  // A memo text as a cell shows it: its last character dropped, then shortened until it fits
  // next to "..." in `width` pixels.
  static QString memoCellText(const QString &text, const QFontMetrics &metrics, int width);

 protected:
  // Raises OnApplyCellAttr.
  virtual void ApplyCellAttr(TField *field, TCanvas &canvas, TGridDrawState state);
  void DrawDataCell(TCanvas &canvas, const QRect &rect, TField *field, int row,
                    TGridDrawState state) override;
  void ColumnsRebuilt() override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void cellClicked(const QModelIndex &index);
  void activeChanged();
  TFieldDataLink fieldLink_;
  int pressedRow_ = -1;
  int pressedColumn_ = -1;
};

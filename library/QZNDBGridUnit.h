#pragma once
// TQZNDBGrid: the grid of every list window. Column captions, hidden columns and footers come
// from the window's column descriptions; each user's column widths, order and hidden columns
// are kept in the window's layout table (read when the dataset opens, written when the window
// is destroyed); footers sum exactly and can be rounded by a rounding mode; accounting columns
// show digit boxes in footers and empty rows; a handler may colour single data cells.
#include <functional>
#include <memory>

#include "library/DBGridBase.h"

// Raised before the text of a data cell is written: the handler changes the canvas's font and
// brush. While it runs, the dataset's fields show the row being drawn.
using TApplyCellAttrEvent =
    std::function<void(QObject *sender, TField *field, TCanvas &canvas, TGridDrawState state)>;

// The layout cache: parallel lists, one entry per column known to the layout. The Layout lists
// hold the current width (pixels) and column index as texts; the Saved lists the values last
// read from the table ("1" for a column without a stored row yet).
struct TGridLayoutCache {
  QStringList LayoutNames, LayoutWidths, LayoutOrders;
  QStringList SavedNames, SavedWidths, SavedOrders;
  bool isEmpty() const { return LayoutNames.isEmpty(); }
  void clear();
};

class TQZNDBGrid : public DBGridBase {
  Q_OBJECT
  Q_PROPERTY(bool SetColWidthChange MEMBER SetColWidthChange)

 public:
  explicit TQZNDBGrid(QWidget *parent = nullptr);
  ~TQZNDBGrid() override;

  TApplyCellAttrEvent OnApplyCellAttr;
  // Column width changes are recorded only while it is set (the grid sets it on focus).
  bool SetColWidthChange = false;

  // Set by the window when it creates the grid.
  QString FormName;      // window key (FORM_NAME); empty switches the per-user layout off
  QString UserId;        // USE_ID, the current user
  QString DataBaseName;  // the database the layout statements run on
  QString LayoutTable;   // the layout table of this window
  bool SaveOrder = false;

  // The layout was applied since the dataset last opened.
  bool LayoutApplied = false;
  // The user's stored layout was deleted in this window: nothing is saved at destruction.
  bool LayoutReset = false;
  // The layout cache; null after SaveLayout or ResetLayoutAllUsers discarded it.
  TGridLayoutCache *LayoutCache() const { return cache_.get(); }

  // Fills the layout cache from the table when it is empty (creating it when needed).
  Q_INVOKABLE void LoadLayout();
  // Applies the column descriptions and the cached stored layout; once per LayoutApplied.
  Q_INVOKABLE void ApplyLayout();
  // Writes the changed widths (and orders) of the cache to the table and discards the cache.
  Q_INVOKABLE void SaveLayout();
  // Asks, then deletes the current user's stored layout of this grid.
  Q_INVOKABLE void RestoreDefaultLayout();
  // Deletes the stored layout of this grid for every user, without asking.
  Q_INVOKABLE void ResetLayoutAllUsers();
  // Deletes the current user's stored row of one field.
  Q_INVOKABLE void DeleteFieldLayout(const QString &fieldName);

  // A footer text as a column of numbers with Decimals shows it: rounded by its rounding mode,
  // in its shortest form. Other texts come back as they are.
  static QString roundedFooterText(const TFieldsData *entry, const QString &text);
  // Digit boxes that fit a column: `wanted`, but no more than about one per 11 pixels.
  static int boxesFor(int wanted, int columnWidth);

 protected:
  // Raises OnApplyCellAttr.
  virtual void ApplyCellAttr(TField *field, TCanvas &canvas, TGridDrawState state);

  void DrawDataCell(TCanvas &canvas, const QRect &rect, TField *field, int row,
                    TGridDrawState state) override;
  void DrawFooterCell(TCanvas &canvas, const QRect &rect, TGridColumn *column, int footerRow,
                      const QString &text) override;
  void DrawEmptyCell(TCanvas &canvas, const QRect &rect, TGridColumn *column) override;
  void ColWidthsChanged() override;
  void ColumnMoved(int from, int to) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The WHERE part naming this user, window key and grid.
  QString layoutKey(bool withUser = true) const;
  void readLayout(bool byOrder);

  std::unique_ptr<TGridLayoutCache> cache_;
};

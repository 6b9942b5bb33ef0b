/*
 * Merges the window's column definitions with the layout the user stored in a database table, and
 * draws rounded footers and digit boxes. LoadLayout or ApplyLayout fills the cache from the table;
 * header drags then change only its Layout lists, while the Saved lists keep what was read.
 * SaveLayout compares the two, writes the entries that differ and drops the cache. ApplyLayout has
 * to finish before width changes are recorded, and a deleted layout blocks saving, so the window
 * cannot write it back. The drawing code needs none of this and looks up the definition of each
 * column as it paints.
 */
#include "library/QZNDBGridUnit.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScopeGuard>

#include "platform/core/Rounding.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldText.h"

namespace {

// A cached width or order read as the program reads numbers kept as text.
int cachedNumber(const QString &text) { return int(qz::roundHalfEven(MoneyTextToFloat(text))); }

// A number text without trailing zeros ("12.50" → "12.5", "3.00" → "3").
QString shortest(QString text) {
  // The test for a point protects whole numbers: without it "100" would shrink to "1". With it
  // "3.00" first loses its zeros and then the bare point.
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  // A small negative value rounded to "-0.00" is trimmed to "-0" above and shows as plain "0".
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Gives the column its definition's caption and hides it when the definition's width says so
// (-1 also narrows it to nothing, -2 only hides it); false when the width hides nothing.
bool captionAndHide(TGridColumn *column, const TFieldsData &definition) {
  // The label is set before the width is looked at, so a column that stays visible gets its
  // caption too. The column must have a field; both callers check that first.
  column->Field()->SetDisplayLabel(definition.Caption);
  if (definition.DisplayWidth == -1) {
    column->SetWidth(0);
    column->SetVisible(false);
    return true;
  }
  if (definition.DisplayWidth == -2) {
    column->SetVisible(false);
    return true;
  }
  return false;
}

}  // namespace

// The lists are matched by index, so they are emptied together; a leftover entry in one would
// shift its values against the names.
void TGridLayoutCache::clear() {
  LayoutNames.clear();
  LayoutWidths.clear();
  LayoutOrders.clear();
  SavedNames.clear();
  SavedWidths.clear();
  SavedOrders.clear();
}

TQZNDBGrid::TQZNDBGrid(QWidget *parent)
    : DBGridBase(parent), cache_(std::make_unique<TGridLayoutCache>()) {
  // Pressing the header (to resize or move a column) focuses the grid, so that the change is
  // recorded as it is when the grid had the focus.
  horizontalHeader()->viewport()->installEventFilter(this);
}

TQZNDBGrid::~TQZNDBGrid() = default;

bool TQZNDBGrid::eventFilter(QObject *watched, QEvent *event) {
  // Focus is requested before the press is passed on, so focusInEvent can raise SetColWidthChange
  // ahead of the drag. A disabled grid or one that takes no focus is left alone.
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress &&
      !hasFocus() && focusPolicy() != Qt::NoFocus && isEnabled())
    setFocus(Qt::MouseFocusReason);
  return DBGridBase::eventFilter(watched, event);
}

// --- focus -------------------------------------------------------------------------------------

void TQZNDBGrid::focusInEvent(QFocusEvent *event) {
  DBGridBase::focusInEvent(event);
  // Also raises the flag again after ApplyLayout has lowered it.
  SetColWidthChange = true;
}

void TQZNDBGrid::focusOutEvent(QFocusEvent *event) {
  DBGridBase::focusOutEvent(event);
  SetColWidthChange = false;
}

// --- reading the stored layout -----------------------------------------------------------------

QString TQZNDBGrid::layoutKey(bool withUser) const {
  // The text starts with a blank and ends in a complete condition, so callers can append " AND
  // FIELD_NAME = ..." or " ORDER BY ..." directly. Without the user part the same statement
  // reaches the rows of every user of this grid.
  QString where = QStringLiteral(" WHERE ");
  if (withUser) where += QStringLiteral("USE_ID = ") + QuotedStr(UserId) + QStringLiteral(" AND ");
  return where + QStringLiteral("FORM_NAME = ") + QuotedStr(FormName) +
         QStringLiteral(" AND DBGRID_NAME = ") + QuotedStr(objectName());
}

void TQZNDBGrid::readLayout(bool byOrder) {
  // SaveLayout and ResetLayoutAllUsers leave the pointer null, so a later read has to create the
  // cache anew.
  if (!cache_) cache_ = std::make_unique<TGridLayoutCache>();
  // Rows are appended below; without clearing, a second read would enter each column twice.
  cache_->clear();
  QString sql = QStringLiteral("SELECT FIELD_WIDTH, FIELD_NAME");
  // FIELD_ORDER is named only with SaveOrder on, here and in the statements of SaveLayout, so a
  // layout table without that column works while it is off.
  if (SaveOrder) sql += QStringLiteral(", FIELD_ORDER");
  sql += QStringLiteral(" FROM ") + LayoutTable + layoutKey() + QStringLiteral(" ORDER BY ") +
         (byOrder ? QStringLiteral("FIELD_ORDER") : QStringLiteral("FIELD_NAME"));
  std::unique_ptr<TQuery> q = OpenSqlQuery(DataBaseName, sql);
  TField *width = q->FieldByName(QStringLiteral("FIELD_WIDTH"));
  TField *name = q->FieldByName(QStringLiteral("FIELD_NAME"));
  TField *order = SaveOrder ? q->FieldByName(QStringLiteral("FIELD_ORDER")) : nullptr;
  for (q->First(); !q->Eof(); q->Next()) {
    const QString fieldName = name->AsString();
    // Skipped before anything is appended, so the lists stay in step.
    if (fieldName.isEmpty()) continue;
    // Both sets start out equal; that is how SaveLayout later recognises an untouched column.
    cache_->LayoutWidths << width->AsString();
    cache_->SavedWidths << width->AsString();
    cache_->LayoutNames << fieldName;
    cache_->SavedNames << fieldName;
    if (order) {
      // SaveLayout compares orders as texts, so the stored value passes through a number first to
      // be comparable with the plain index texts ColumnMoved writes.
      const QString text = qz::db::floatToText(MoneyTextToFloat(order->AsString()));
      cache_->LayoutOrders << text;
      cache_->SavedOrders << text;
    }
  }
}

void TQZNDBGrid::LoadLayout() {
  if (FormName.isEmpty()) return;
  // A filled cache is kept, because reading again would overwrite changes not yet saved.
  if (cache_ && !cache_->isEmpty()) return;
  readLayout(false);
}

// --- applying it -------------------------------------------------------------------------------

void TQZNDBGrid::ApplyLayout() {
  if (LayoutApplied) return;
  // The guard sets the flag on every way out, including the early return for a grid with one
  // column. Until then ColWidthsChanged ignores the widths set here.
  const auto applied = qScopeGuard([this] { LayoutApplied = true; });
  SetColWidthChange = false;
  TFieldsDataArray *fields = FieldsData();
  // Finds the first column showing the field. Columns without a field are passed over, which
  // captionAndHide relies on.
  auto firstColumn = [this](const QString &name) -> TGridColumn * {
    for (int i = 0; i < ColumnCount(); ++i)
      if (Columns(i)->Field() && Columns(i)->FieldName() == name) return Columns(i);
    return nullptr;
  };

  // The definitions: captions, hidden columns, footers.
  if (fields) {
    for (const TFieldsData &e : *fields) {
      if (ColumnCount() <= 1) break;
      TGridColumn *c = firstColumn(e.FieldName);
      if (!c) continue;
      // Visible counts only when the width is neither -1 nor -2; those two hide the column
      // whatever the flag says.
      if (!captionAndHide(c, e)) c->SetVisible(e.Visible);
      if (e.FooterText == QLatin1String("@Sum")) {
        c->Footer.ValueType = fvtSum;
        // A sum without a field of its own adds up the column it stands under.
        c->Footer.FieldName = e.FooterFieldName.isEmpty() ? c->FieldName() : e.FooterFieldName;
        c->Footer.Alignment = taRightJustify;
      } else if (e.FooterText == QLatin1String("@Count")) {
        c->Footer.ValueType = fvtCount;
        c->Footer.DisplayFormat = e.FooterFormat;
        c->Footer.Alignment = taRightJustify;
      } else if (!e.FooterText.isEmpty()) {
        c->Footer.ValueType = fvtStaticText;
        c->Footer.Value = e.FooterText;
        c->Footer.Alignment = e.Kind == QLatin1String("N") ? taRightJustify : taLeftJustify;
      }
    }
  }

  // The user's stored layout: a column narrowed to 10 pixels or less is hidden, unless it
  // carries a sum or count.
  if (!FormName.isEmpty()) {
    if (ColumnCount() <= 1) return;
    // A cache filled by LoadLayout is used as it is; the table is queried only when there is
    // nothing in it.
    if (!cache_ || cache_->isEmpty()) readLayout(SaveOrder);
    if (fields) {
      for (const TFieldsData &e : *fields) {
        if (!e.Visible) continue;
        TGridColumn *c = firstColumn(e.FieldName);
        const int at = int(cache_->LayoutNames.indexOf(e.FieldName));
        if (!c || at < 0) continue;
        // The width is rounded half to even before the comparison: "10.5" becomes 10 and counts as
        // narrowed, "11" keeps the column visible.
        if (cachedNumber(cache_->LayoutWidths.value(at)) > 10) {
          c->SetVisible(true);
        } else if (e.FooterText == QLatin1String("@Sum") ||
                   e.FooterText == QLatin1String("@Count")) {
          c->SetWidth(0);
          c->SetVisible(true);
        } else {
          c->SetWidth(0);
          c->SetVisible(false);
        }
      }
    }
  }

  // The definitions again: what they hide stays hidden whatever the stored layout says.
  if (fields) {
    for (const TFieldsData &e : *fields) {
      if (ColumnCount() <= 1) break;
      // Goes through all columns showing the field, whereas the first pass changed only the first
      // one.
      for (int i = 0; i < ColumnCount(); ++i) {
        TGridColumn *c = Columns(i);
        if (!c->Field() || c->FieldName() != e.FieldName) continue;
        captionAndHide(c, e);
      }
    }
  }
  queueFooterRecalc();
}

// --- recording changes -------------------------------------------------------------------------

void TQZNDBGrid::ColWidthsChanged() {
  TDataSet *ds = DataSet();
  // Only changes made after the layout was applied and while recording is on count as the user's;
  // widths set by the program are not taken into the cache.
  if (!LayoutApplied || !SetColWidthChange || !cache_ || !ds || !ds->Active()) return;
  TGridLayoutCache &l = *cache_;
  for (int i = 0; i < ColumnCount(); ++i) {
    TGridColumn *c = Columns(i);
    const QString name = c->FieldName();
    const int at = int(l.LayoutNames.indexOf(name));
    if (at >= 0) {
      // Compared as numbers, so a stored "80.00" is left alone for a column 80 pixels wide and
      // SaveLayout sees no difference in the text.
      if (c->Width() != MoneyTextToFloat(l.LayoutWidths.value(at)))
        l.LayoutWidths[at] = QString::number(c->Width());
    } else {
      l.LayoutWidths << QString::number(c->Width());
      l.LayoutNames << name;
      // The "1" entries hold the place in the Saved lists. As the field's name is not found there,
      // SaveLayout goes on to ask the table whether a row exists.
      l.SavedWidths << QStringLiteral("1");
      l.SavedNames << QStringLiteral("1");
      if (SaveOrder) {
        l.LayoutOrders << QString::number(i);
        l.SavedOrders << QStringLiteral("1");
      }
    }
  }
}

void TQZNDBGrid::ColumnMoved(int, int) {
  // The positions passed in are not needed: one move shifts the neighbours as well, so every
  // column gets its index again. Moving A behind C in A, B, C gives B 0, C 1 and A 2.
  if (!SaveOrder || !cache_) return;
  TGridLayoutCache &l = *cache_;
  for (int i = 0; i < ColumnCount(); ++i) {
    TGridColumn *c = Columns(i);
    const QString name = c->FieldName();
    const int at = int(l.LayoutNames.indexOf(name));
    // The order list can be shorter than the names, for example when the cache was read with
    // SaveOrder off. It is padded with empty texts until the index exists.
    if (at >= 0) {
      while (l.LayoutOrders.size() <= at) l.LayoutOrders << QString();
      l.LayoutOrders[at] = QString::number(i);
    } else {
      l.LayoutWidths << QString::number(c->Width());
      l.LayoutNames << name;
      l.LayoutOrders << QString::number(i);
      l.SavedWidths << QStringLiteral("1");
      l.SavedNames << QStringLiteral("1");
      l.SavedOrders << QStringLiteral("1");
    }
  }
}

// --- writing it back ---------------------------------------------------------------------------

void TQZNDBGrid::SaveLayout() {
  SetColWidthChange = false;
  // After a reset the rows are gone from the table, and writing the cache would bring them back.
  if (FormName.isEmpty() || LayoutReset || !cache_) return;
  // From here on every return discards the cache, so a second call ends at the check above.
  const auto discard = qScopeGuard([this] { cache_.reset(); });
  const TGridLayoutCache &l = *cache_;
  if (l.LayoutNames.size() <= 1) return;
  for (int k = 0; k < l.LayoutNames.size(); ++k) {
    const QString &name = l.LayoutNames.at(k);
    if (name.isEmpty()) continue;
    // value() yields an empty text past the end of a list, which covers the orders when SaveOrder
    // is off.
    const QString width = l.LayoutWidths.value(k);
    const QString order = l.LayoutOrders.value(k);
    // Entries equal to what was read are skipped without a query. A width of "120" against a saved
    // "80" goes on to the table.
    if (l.SavedNames.size() > 1) {
      const int i = int(l.SavedNames.indexOf(name));
      if (i >= 0 && l.SavedWidths.value(i) == width &&
          (!SaveOrder || l.SavedOrders.value(i) == order))
        continue;
    }
    const QString where = layoutKey() + QStringLiteral(" AND FIELD_NAME = ") + QuotedStr(name);
    std::unique_ptr<TQuery> q =
        OpenSqlQuery(DataBaseName, QStringLiteral("SELECT FIELD_WIDTH") +
                                       (SaveOrder ? QStringLiteral(", FIELD_ORDER") : QString()) +
                                       QStringLiteral(" FROM ") + LayoutTable + where);
    // Written as numbers parsed from the cache, whatever its texts hold.
    const QString widthValue = QString::number(cachedNumber(width));
    const QString orderValue = QString::number(cachedNumber(order));
    // No row yet means an insert. A row that already holds these texts is left alone, and any
    // other is updated through the same condition that found it, so only this field's row changes.
    if (q->IsEmpty()) {
      ExecSql(DataBaseName,
              QStringLiteral("INSERT INTO ") + LayoutTable +
                  QStringLiteral(" (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME, FIELD_WIDTH") +
                  (SaveOrder ? QStringLiteral(", FIELD_ORDER") : QString()) +
                  QStringLiteral(") VALUES (") + QuotedStr(UserId) + QStringLiteral(", ") +
                  QuotedStr(FormName) + QStringLiteral(", ") + QuotedStr(objectName()) +
                  QStringLiteral(", ") + QuotedStr(name) + QStringLiteral(", ") + widthValue +
                  (SaveOrder ? QStringLiteral(", ") + orderValue : QString()) +
                  QStringLiteral(")"));
    } else if (q->FieldByName(QStringLiteral("FIELD_WIDTH"))->AsString() == width &&
               (!SaveOrder || q->FieldByName(QStringLiteral("FIELD_ORDER"))->AsString() == order)) {
      // Stored as it is.
    } else {
      ExecSql(DataBaseName,
              QStringLiteral("UPDATE ") + LayoutTable + QStringLiteral(" SET FIELD_WIDTH = ") +
                  widthValue +
                  (SaveOrder ? QStringLiteral(", FIELD_ORDER = ") + orderValue : QString()) +
                  where);
    }
  }
}

// --- deleting it -------------------------------------------------------------------------------

void TQZNDBGrid::RestoreDefaultLayout() {
  if (FormName.isEmpty()) return;
  if (!AskYesNo(QStringLiteral("是否恢复默认显示设置"))) return;
  if (ExecSql(DataBaseName, QStringLiteral("DELETE FROM ") + LayoutTable + layoutKey())) {
    ShowPromptMessage(QStringLiteral("请关闭窗口后再重新打开"));
    // Keeps SaveLayout from storing the current widths again when the window closes. The columns
    // on screen are not touched, hence the prompt to reopen the window.
    LayoutReset = true;
  } else {
    ShowErrorMessage(QStringLiteral("恢复默认显示设置过程发生错误"));
  }
}

void TQZNDBGrid::ResetLayoutAllUsers() {
  if (FormName.isEmpty()) return;
  if (ExecSql(DataBaseName, QStringLiteral("DELETE FROM ") + LayoutTable + layoutKey(false))) {
    LayoutReset = true;
    // Lets ApplyLayout run again in the same window, while LayoutReset still blocks saving.
    LayoutApplied = false;
  } else {
    ShowErrorMessage(QStringLiteral("恢复默认显示设置过程发生错误"));
  }
  // Dropped even when the delete failed, so the next ApplyLayout reads the table afresh.
  cache_.reset();
}

void TQZNDBGrid::DeleteFieldLayout(const QString &fieldName) {
  if (FormName.isEmpty()) return;
  if (!ExecSql(DataBaseName, QStringLiteral("DELETE FROM ") + LayoutTable + layoutKey() +
                                 QStringLiteral(" AND FIELD_NAME = ") + QuotedStr(fieldName)))
    ShowErrorMessage(QStringLiteral("隐藏字段删除过程发生错误"));
}

// --- drawing -----------------------------------------------------------------------------------

void TQZNDBGrid::ApplyCellAttr(TField *field, TCanvas &canvas, TGridDrawState state) {
  if (OnApplyCellAttr) OnApplyCellAttr(this, field, canvas, state);
}

void TQZNDBGrid::DrawDataCell(TCanvas &canvas, const QRect &rect, TField *field, int row,
                              TGridDrawState state) {
  // Has to come before the base class draws, which writes the text with the font and brush the
  // handler leaves on the canvas.
  ApplyCellAttr(field, canvas, state);
  DBGridBase::DrawDataCell(canvas, rect, field, row, state);
}

int TQZNDBGrid::boxesFor(int wanted, int columnWidth) {
  // Rounding can go up: 105 pixels give 9.5, so 12 wanted boxes become 10, each slightly narrower
  // than 11 pixels. At 100 pixels the result is 9.
  if (wanted > columnWidth / 11.0) wanted = int(qz::roundHalfEven(columnWidth / 11.0));
  return wanted;
}

QString TQZNDBGrid::roundedFooterText(const TFieldsData *entry, const QString &text) {
  if (!entry || entry->Decimals.isEmpty() || entry->Kind != QLatin1String("N") || text.isEmpty())
    return text;
  double value = 0, decimals = 0;
  // Texts that are no numbers show as they are.
  if (!qz::db::parseFloat(text, value) || !qz::db::parseFloat(entry->Decimals, decimals))
    return text;
  // Decimals is itself a text and is rounded to a whole number of places. A rounded "12.50" is
  // then shown as "12.5".
  return shortest(RoundToText(int(qz::roundHalfEven(decimals)), entry->RoundingMode, value));
}

void TQZNDBGrid::DrawFooterCell(TCanvas &canvas, const QRect &rect, TGridColumn *column,
                                int footerRow, const QString &footerText) {
  const TFieldsData *entry = fieldsDataOf(column->FieldName());
  const QString text = roundedFooterText(entry, footerText);
  // The base class draws the cell for every column; in accounting columns the fill below covers
  // its text before the boxes are drawn.
  DBGridBase::DrawFooterCell(canvas, rect, column, footerRow, text);
  if (!entry || !entry->Accounting) return;
  QString amount = text;
  // Removes a leading full-width yen sign so that the rest can be read as a number.
  if (amount.startsWith(QChar(0xFFE5))) amount = amount.mid(1);
  bool negative = false;
  const QString digits =
      amount.isEmpty() ? QString() : digitString(MoneyTextToFloat(amount), negative);
  canvas.FillRect(rect);
  // A long amount may ask for more boxes than DigitCount, but the column width has the last word:
  // 10 digits in 99 pixels get 9 boxes.
  const int boxes = boxesFor(std::max(int(digits.size()), entry->DigitCount), column->Width());
  drawDigitBoxes(canvas, rect, digits, boxes, negative, text.isEmpty());
}

void TQZNDBGrid::DrawEmptyCell(TCanvas &canvas, const QRect &rect, TGridColumn *column) {
  DBGridBase::DrawEmptyCell(canvas, rect, column);
  const TFieldsData *entry = fieldsDataOf(column->FieldName());
  if (!entry || !entry->Accounting) return;
  // Passes no digits and marks the cell as empty, as DrawFooterCell does for an empty footer text.
  drawDigitBoxes(canvas, rect, QString(), boxesFor(entry->DigitCount, column->Width()), false,
                 true);
}

// The steps of TQZQuery that talk to its grids: the stored layout read before opening, the
// layout applied after it, the enabled state by the dataset's state and the footer sums.
#include "library/DBGridBase.h"
#include "library/QZDBGridUnit.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZQueryUnit.h"
#include "platform/core/Rounding.h"
#include "platform/ui/Tag.h"

// A grid whose tag is 1 keeps whatever enabled state it has. The others are disabled in edit or
// insert state and enabled again otherwise, so this has to be called after each change of state.
void TQZQuery::UpdateGridEnabled() {
  const bool browsing = !editingState();
  for (QWidget *grid :
       {static_cast<QWidget *>(DBGride.data()), static_cast<QWidget *>(DBNGride.data())}) {
    if (grid && qz::tag(grid) != 1) grid->setEnabled(browsing);
  }
}

bool TQZQuery::hasNGrid() const { return !DBNGride.isNull(); }

void TQZQuery::gridSetColWidthChange(bool on) {
  if (DBNGride) DBNGride->SetColWidthChange = on;
}

void TQZQuery::gridLoadLayout() {
  if (DBNGride) DBNGride->LoadLayout();
}

// Works only for a DBGride on its own: once a DBNGride is set, gridApplyLayout does the job
// instead.
void TQZQuery::gridApplyFieldsAgain() {
  if (DBNGride || !DBGride) return;
  DBGride->FieldsDataApplied = false;
  DBGride->ApplyFieldsData();
}

void TQZQuery::gridApplyLayout() {
  if (!DBNGride) return;
  DBNGride->LayoutApplied = false;
  DBNGride->ApplyLayout();
}

bool TQZQuery::gridSumsActive() const { return DBNGride && DBNGride->SumList.Active(); }

void TQZQuery::gridRecalcSums() {
  if (DBNGride) DBNGride->SumList.RecalcAll();
}

// Writes the stored layout into fieldsData_, from where ApplyDisplaySettings carries it on to the
// fields, so it has to run first. LayoutCache is read after gridLoadLayout.
void TQZQuery::ApplyStoredLayout() {
  if (!DBNGride) return;
  gridLoadLayout();
  TGridLayoutCache *cache = DBNGride->LayoutCache();
  if (!cache || !fieldsData_) return;
  const int count = int(cache->LayoutNames.size());
  if (DBNGride->SaveOrder) {
    QStringList *lists[] = {&cache->LayoutNames, &cache->LayoutWidths, &cache->LayoutOrders,
                            &cache->SavedNames,  &cache->SavedWidths,  &cache->SavedOrders};
    // Sorts by ascending order number with neighbour swaps: 3,1,2 becomes 1,3,2 and then 1,2,3.
    // Equal numbers are not swapped and keep their sequence.
    for (int pass = 0; pass < count; ++pass) {
      for (int i = 0; i + 1 < count && i + 1 < cache->LayoutOrders.size(); ++i) {
        if (MoneyTextToFloat(cache->LayoutOrders[i + 1]) >=
            MoneyTextToFloat(cache->LayoutOrders[i]))
          continue;
        // The six lists are parallel, so index i must go on meaning the same column in each of
        // them.
        for (QStringList *list : lists)
          if (i + 1 < list->size()) list->swapItemsAt(i, i + 1);
      }
    }
    for (int i = 0; i < count; ++i)
      if (TField *field = FindField(cache->LayoutNames[i])) field->SetIndex(i);
  }
  for (int i = 0; i < count; ++i) {
    const QString &name = cache->LayoutNames[i];
    for (TFieldsData &e : *fieldsData_) {
      // -1 is never shown and -2 always hidden: a stored width must not bring either back.
      if (e.FieldName.isEmpty() || e.FieldName != name || e.DisplayWidth == -1 ||
          e.DisplayWidth == -2)
        continue;
      // A stored width of 100 gives 13.917, so 14; a width of 10 gives 1.39, so 1, which is below
      // 2 and counts as no width.
      const qint64 d = qz::roundHalfEven(MoneyTextToFloat(cache->LayoutWidths.value(i)) * 0.13917);
      if (d >= 2) {
        e.DisplayWidth = int(d);
        continue;
      }
      e.DisplayWidth = 0;
      if (e.FooterText == QLatin1String("@Count") || e.FooterText == QLatin1String("@Sum")) {
        e.Visible = true;
      } else {
        e.Visible = false;
        DBNGride->DeleteFieldLayout(e.FieldName);
      }
    }
  }
  // Without this test an empty stored layout would hide every field.
  if (count > 0) {
    for (TFieldsData &e : *fieldsData_)
      if (!cache->LayoutNames.contains(e.FieldName)) e.Visible = false;
  }
}

#pragma once
// A fixture for the grids: the program's database in the test's own folder, archives to show,
// and the steps by which the window's dataset opens a grid's layout.
#include <QApplication>
#include <QHeaderView>
#include <algorithm>
#include <memory>
#include <ostream>

#include "library/QZFun.h"
#include "library/QZNDBGridUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "tests/support/ProgramDbTest.h"

namespace qz::test {

class GridTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    db();
  }

  // An archive with a number (a null number when `number` is empty).
  void addArchive(const QString &id, const QString &name, const QString &number,
                  const QString &text = QString()) {
    exec(QStringLiteral("INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_ID, "
                        "ARCHIVE_NAME, NUMBER_FIELD1, TEXT_FIELD1) VALUES (%1, %1, %2, %3, %4)")
             .arg(QuotedStr(id), QuotedStr(name),
                  number.isEmpty() ? QStringLiteral("NULL") : number,
                  text.isEmpty() ? QStringLiteral("NULL") : QuotedStr(text)));
  }

  std::unique_ptr<TQuery> query(const QString &sql) {
    auto q = std::make_unique<TQuery>();
    q->DatabaseName = qz::db::MainDatabaseName;
    q->SetSQLText(sql);
    q->SetCachedUpdates(true);
    return q;
  }

  // What the window's dataset does around a grid when it opens: reads the stored layout,
  // orders its fields by it, turns stored pixel widths into display widths (hiding a column
  // narrowed to nothing and deleting its row), applies the descriptions, then lets the grid
  // apply the layout.
  static void openLikeTheDataset(TQuery &q, TQZNDBGrid &grid, TFieldsDataArray &fields) {
    grid.SetColWidthChange = false;
    grid.LoadLayout();
    q.Open();
    TGridLayoutCache *l = grid.LayoutCache();
    if (l && !l->isEmpty()) {
      if (grid.SaveOrder) {
        for (int pass = 0; pass < l->LayoutNames.size(); ++pass)
          for (int i = 0; i + 1 < l->LayoutNames.size(); ++i)
            if (MoneyTextToFloat(l->LayoutOrders.value(i + 1)) <
                MoneyTextToFloat(l->LayoutOrders.value(i))) {
              for (QStringList *list : {&l->LayoutNames, &l->LayoutWidths, &l->LayoutOrders,
                                        &l->SavedNames, &l->SavedWidths, &l->SavedOrders})
                if (i + 1 < list->size()) list->swapItemsAt(i, i + 1);
            }
        for (int i = 0; i < l->LayoutNames.size(); ++i)
          if (TField *f = q.FindField(l->LayoutNames.at(i))) f->SetIndex(i);
      }
      for (int i = 0; i < l->LayoutNames.size(); ++i)
        for (TFieldsData &e : fields) {
          if (e.FieldName.isEmpty() || e.FieldName != l->LayoutNames.at(i) || e.DisplayWidth == -1)
            continue;
          const int d = int(std::lround(MoneyTextToFloat(l->LayoutWidths.at(i)) * 0.13917));
          if (d >= 2) {
            e.DisplayWidth = d;
          } else {
            e.DisplayWidth = 0;
            if (e.FooterText == "@Count" || e.FooterText == "@Sum") {
              e.Visible = true;
            } else {
              e.Visible = false;
              grid.DeleteFieldLayout(e.FieldName);
            }
          }
        }
      for (TFieldsData &e : fields)
        if (!l->LayoutNames.contains(e.FieldName)) e.Visible = false;
    }
    for (TField *f : q.FieldList()) {
      bool named = false;
      for (const TFieldsData &e : fields) {
        if (e.FieldName != f->FieldName()) continue;
        named = true;
        if (e.Kind == "N") f->DisplayFormat = "0.########";
        f->SetDisplayLabel(e.Caption);
        if (e.DisplayWidth > 0) f->SetDisplayWidth(e.DisplayWidth);
        f->SetVisible(e.Visible);
        if (e.DisplayWidth < 1) f->SetVisible(true);
      }
      if (!named) f->SetVisible(false);
    }
    grid.LayoutApplied = false;
    grid.ApplyLayout();
  }

  // A grid in a window of its own, over a data source.
  struct Shown {
    std::unique_ptr<QWidget> window;
    TQZNDBGrid *grid;
    std::unique_ptr<TDataSource> source;
  };
  static Shown showGrid(TDataSet &ds, const QString &name = QStringLiteral("DBGrid"),
                        QSize size = QSize(640, 300)) {
    Shown s;
    s.window = std::make_unique<QWidget>();
    s.window->resize(size);
    s.grid = new TQZNDBGrid(s.window.get());
    s.grid->setObjectName(name);
    // As the list windows have it: whole rows selected.
    s.grid->SetOptions(s.grid->Options() | dgRowSelect | dgAlwaysShowSelection);
    s.grid->setGeometry(QRect(QPoint(0, 0), size));
    s.source = std::make_unique<TDataSource>();
    s.source->SetDataSet(&ds);
    s.grid->SetDataSource(s.source.get());
    return s;
  }

  // Lets queued footer sums and painting happen.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
};

}  // namespace qz::test

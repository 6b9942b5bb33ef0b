// The archive browser over a data directory with 1,000,000 archives in a tree of 10 first-level
// categories with 10 subcategories each, with the default field definitions and a stored column
// layout of the user: selecting a first-level and a second-level category in the tree, from the
// change of the selection to the painted first screen of the list (category names looked up,
// the layout applied), against opening the same statement through the dataset layer and reading
// the rows of that screen; and the footer count over all rows of the category, which follows.
#include <sqlite3.h>

#include <QApplication>
#include <QImage>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "library/QZGlobals.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZTreeViewUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "records/ArchiveFormUnit.h"

namespace {

using bench::median;
using bench::timed;

constexpr int Archives = 1000000;
const int Rounds = bench::roundsFromEnvironment(5);

QString code(int n) { return QString("%1").arg(n, 3, 10, QChar('0')); }

// The categories, the archives (10,000 in each subcategory), the user's right and layout.
void fill(TDatabase &db) {
  sqlite3 *h = db.handle();
  // Row i: first-level category i / 11 + 1 itself (i % 11 == 0) or its subcategory i % 11.
  bench::insertRows(h,
                    "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, "
                    "PRIOR_ID, ORDER_ID) VALUES (?, ?, ?, ?)",
                    10 * 11, [](sqlite3_stmt *st, int i) {
                      const int first = 1 + i / 11, second = i % 11;
                      const QString id = second == 0 ? code(first) : code(first) + code(second);
                      bench::bindText(st, 1, id);
                      bench::bindText(st, 2, QStringLiteral("类别") + id);
                      bench::bindText(st, 3, second == 0 ? QStringLiteral("G001") : code(first));
                      sqlite3_bind_int(st, 4, second == 0 ? first : second);
                    });
  bench::insertRows(h,
                    "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
                    "ARCHIVE_ID, ARCHIVE_NAME, DATE_FIELD1, TEXT_FIELD1, TEXT_FIELD2, TEXT_NOTE, "
                    "CREATE_NAME, CREATE_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    Archives, [](sqlite3_stmt *st, int i) {
                      auto text = [&](int index, const QString &value) {
                        bench::bindText(st, index, value);
                      };
                      const bench::ArchiveRow r = bench::archiveRow(i);
                      text(1, r.recordId);
                      text(2, code(1 + i % 10) + code(1 + (i / 10) % 10));
                      text(3, r.archiveId);
                      text(4, r.name);
                      text(5, r.date);
                      text(6, i % 3 ? QStringLiteral("秘密") : QStringLiteral("公开"));
                      text(7, r.place);
                      text(8, QStringLiteral("第%1卷备注").arg(i % 997));
                      text(9, QStringLiteral("张三"));
                      text(10, QStringLiteral("2024-03-05"));
                    });
  sqlite3_exec(h,
               "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, "
               "BROWSE_RIGHT, PRINT_RIGHT, CURRENCY_RIGHT) VALUES ('0001', 1, 2, '是', '是', '是', "
               "'是')",
               nullptr, nullptr, nullptr);
}

// The user's widths and order of the list's columns, as the grid stores them.
void storeLayout(TDatabase &db) {
  db.Execute("DELETE FROM SYS_ARCHIVE_DBGRID_TABLE");
  const char *fields[] = {"ARCHIVE_TYPE_NAME", "ARCHIVE_NAME", "ARCHIVE_ID", "DATE_FIELD1",
                          "TEXT_FIELD1",       "TEXT_FIELD2",  "TEXT_NOTE"};
  int order = 2;
  for (const char *field : fields)
    db.Execute(
        "INSERT INTO SYS_ARCHIVE_DBGRID_TABLE (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME, "
        "FIELD_WIDTH, FIELD_ORDER) VALUES ('0001', 'ArchiveForm', 'DBGrid1', :F, :W, :O)",
        {{"F", QString(field)}, {"W", 90 + 10 * order}, {"O", order++}});
}

QTreeWidgetItem *nodeOf(TQZTreeView *tree, const QString &id) {
  for (int guard = 0; guard < 200; ++guard) {
    QTreeWidgetItem *unloaded = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if (tree->GetNodeId(*it) == id) return *it;
      if (!unloaded && TQZTreeView::HoldsPlaceholder(*it) &&
          id.startsWith(tree->GetNodeId(*it) == "G001" ? QString() : tree->GetNodeId(*it)))
        unloaded = *it;
    }
    if (!unloaded) return nullptr;
    unloaded->setExpanded(true);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::DataDirectory data;
  const QString dir = data.path;
  TDatabase db;
  bench::openMainDatabase(db, dir);
  if (!data.filled) std::printf("MS fill %.0f\n", timed([&] { fill(db); }));
  storeLayout(db);
  std::fflush(stdout);

  bench::signInBenchUser(dir);

  // The browser as the date reminder opens it, without a search, ordered by the archive
  // number; its first list (the root) is not timed.
  auto *form = TForm::Create<TArchiveForm>(nullptr);
  form->UsePresetCondition = true;
  form->PresetCondition.clear();
  form->OrderByText = QStringLiteral(" ORDER BY ARCHIVE_ID");
  std::printf("MS first_show %.0f\n", timed([&] {
                form->show();
                QApplication::processEvents();
              }));
  std::fflush(stdout);
  QImage image(form->size(), QImage::Format_ARGB32_Premultiplied);
  form->render(&image);
  const int screenRows = form->DBGrid1->viewport()->height() / form->DBGrid1->rowHeight() + 1;

  std::vector<double> firstOurs, firstReference, secondOurs, secondReference, footer;
  // Round 0 warms both up and is not counted.
  for (int round = 0; round <= Rounds; ++round) {
    const QString first = code(1 + round % 10);
    const QString second = first + code(1 + (round + 3) % 10);
    for (const QString &id : {first, second}) {
      QTreeWidgetItem *item = nodeOf(form->QZTreeView, id);
      if (!item) {
        std::printf("# no node %s\n", qPrintable(id));
        return 1;
      }
      const double ours = timed([&] {
        form->QZTreeView->setCurrentItem(item);
        form->render(&image);
      });
      if (form->CurrentTypeId != id || !form->Query->Active())
        std::printf("# %s was not listed\n", qPrintable(id));
      const double reference = bench::readFirstRows(form->Query->SQLText(), screenRows);
      // The count under the archive number needs every row of the category.
      const double count = timed([&] { QApplication::processEvents(); });
      const QString counted = form->DBGrid1->footerText(
          form->DBGrid1->ColumnOfField(form->Query->FieldByName("ARCHIVE_ID")));
      const QString expected = id.size() == 3 ? "100000" : "10000";
      if (counted != expected)
        std::printf("# the count of %s shows %s\n", qPrintable(id), qPrintable(counted));
      if (round == 0) continue;
      (id.size() == 3 ? firstOurs : secondOurs).push_back(ours);
      (id.size() == 3 ? firstReference : secondReference).push_back(reference);
      if (id.size() == 3) footer.push_back(count);
    }
  }
  bench::report("browser_first_level", median(firstOurs), median(firstReference));
  bench::report("browser_second_level", median(secondOurs), median(secondReference));
  std::printf("MS browser_footer_count_first_level %.1f\n", median(footer));
  std::fflush(stdout);
  delete form;
  return 0;
}

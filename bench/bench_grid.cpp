// The list grid over a data directory with 1,000,000 archives: how long it takes to open and
// paint its first screen against the dataset's own first screen (the dataset's table model in a
// plain table view, opened and painted the same way; the time the dataset alone takes to read
// the rows of a screen is printed too), and how long its footer sums over all rows take against
// a SUM query on the SQLite C API, first with the rows not yet fetched, then with every row
// fetched (as after a save far down the list), then a sum and a count against the query of both.
#include <sqlite3.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "library/QZNDBGridUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

namespace {

using bench::median;
using bench::report;
using bench::timed;

constexpr int Archives = 1000000;
const int Rounds = bench::roundsFromEnvironment(7);
const char *const ListSql = "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE";

double amountOf(int i) { return (i % 100000) / 100.0; }

// Archives with a money amount (two decimals), a Chinese name and a date.
void fill(TDatabase &db) { bench::insertArchives(db.handle(), Archives, amountOf); }

double sumOnCApi(TDatabase &db, double &sum, const char *sql) {
  return timed([&] {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr);
    sqlite3_step(st);
    sum = sqlite3_column_double(st, sqlite3_column_count(st) - 1);
    sqlite3_finalize(st);
  });
}

const char *const SumSql = "SELECT SUM(NUMBER_FIELD1) FROM QZ_ARCHIVE_MASTER_TABLE";
const char *const CountAndSumSql =
    "SELECT COUNT(ARCHIVE_ID), SUM(NUMBER_FIELD1) FROM QZ_ARCHIVE_MASTER_TABLE";

TFieldsDataArray listFields(bool withCount = true) {
  TFieldsDataArray fields(3);
  fields[0].FieldName = "ARCHIVE_ID";
  fields[0].Caption = "档案编号";
  fields[0].Visible = true;
  fields[0].FooterText = withCount ? "@Count" : "";
  fields[1].FieldName = "ARCHIVE_NAME";
  fields[1].Caption = "档案名称";
  fields[1].Visible = true;
  fields[2].FieldName = "NUMBER_FIELD1";
  fields[2].Caption = "金额";
  fields[2].Kind = "N";
  fields[2].Visible = true;
  fields[2].FooterText = "@Sum";
  return fields;
}

// The list's query, its data source and a window to show it in.
struct ListWindow {
  TQuery q;
  TDataSource source;
  QWidget window;
  ListWindow() {
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(ListSql);
    q.SetCachedUpdates(true);
    source.SetDataSet(&q);
    window.resize(1000, 600);
  }
};

// The same with the list grid over the whole window.
struct GridWindow : ListWindow {
  TQZNDBGrid grid{&window};
  TFieldsDataArray fields;
  GridWindow(bool withCount, bool showEmptyRows) {
    grid.setObjectName("DBGrid");
    grid.setGeometry(0, 0, 1000, 600);
    grid.SetFooterRowCount(1);
    if (showEmptyRows) grid.SetShowEmptyRows(true);
    fields = listFields(withCount);
    grid.SetFieldsData(fields);
    grid.SetDataSource(&source);
  }
};

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::DataDirectory data;
  TDatabase db;
  bench::openMainDatabase(db, data.path);
  if (!data.filled) std::printf("MS fill %.0f\n", timed([&] { fill(db); }));
  std::fflush(stdout);

  // The rows a screen of the grid shows.
  QWidget probeWindow;
  probeWindow.resize(1000, 600);
  TQZNDBGrid probe(&probeWindow);
  probe.setGeometry(0, 0, 1000, 600);
  const int screenRows = 600 / probe.rowHeight() + 1;

  std::vector<double> datasetScreen, viewScreen, gridScreen;
  // Round 0 warms both up (pages read, fonts and glyphs loaded) and is not counted.
  for (int round = 0; round <= Rounds; ++round) {
    datasetScreen.push_back(bench::readFirstRows(ListSql, screenRows));
    {
      // The dataset's table model in a plain table view: its rows fetched for the screen, then
      // painted.
      ListWindow list;
      QWidget &window = list.window;
      QTableView view(&window);
      view.setGeometry(0, 0, 1000, 600);
      TDataSetModel model;
      model.setDataSource(&list.source);
      view.setModel(&model);
      window.show();
      QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
      window.render(&image);
      viewScreen.push_back(timed([&] {
        list.q.Open();
        while (model.rowCount() < screenRows && model.canFetchMore({})) model.fetchMore({});
        window.render(&image);
      }));
    }
    {
      // The window and its grid exist (and were shown empty) before the list opens: the time is
      // the opening of the list and the painting of its first screen.
      GridWindow list(true, true);
      QWidget &window = list.window;
      TQZNDBGrid &grid = list.grid;
      window.show();
      QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
      window.render(&image);
      gridScreen.push_back(timed([&] {
        list.q.Open();
        grid.LayoutApplied = false;
        grid.ApplyLayout();
        window.render(&image);
      }));
    }
  }
  datasetScreen.erase(datasetScreen.begin());
  viewScreen.erase(viewScreen.begin());
  gridScreen.erase(gridScreen.begin());
  report("grid_first_screen", median(gridScreen), median(viewScreen));
  // Painting a screen of text costs more than reading it: the grid against the reading alone.
  std::printf("MS dataset_reads_first_screen %.1f\nRATIO grid_first_screen_vs_reading %.3f\n",
              median(datasetScreen), median(gridScreen) / median(datasetScreen));
  std::fflush(stdout);
  if (qEnvironmentVariable("QZ_BENCH_ONLY") == "screen") return 0;

  // Footer sums over all rows: the sum alone against the SUM query, the sum with a count
  // against the query of both.
  for (const bool withCount : {false, true}) {
    GridWindow list(withCount, false);
    TQuery &q = list.q;
    TQZNDBGrid &grid = list.grid;
    q.Open();
    grid.ApplyLayout();
    list.window.show();
    QApplication::processEvents();
    TGridColumn *amount = grid.ColumnOfField(q.FieldByName("NUMBER_FIELD1"));
    const char *reference = withCount ? CountAndSumSql : SumSql;
    auto measure = [&](const char *name) {
      std::vector<double> footer, capi;
      double sum = 0;
      for (int round = 0; round < Rounds; ++round) {
        footer.push_back(timed([&] { grid.SumList.RecalcAll(); }));
        capi.push_back(sumOnCApi(db, sum, reference));
      }
      std::printf("# footer %s, SUM %.2f, rows fetched %d\n", qPrintable(grid.footerText(amount)),
                  sum, q.FetchedRowCount());
      report(name, median(footer), median(capi));
    };
    measure(withCount ? "footer_sum_and_count" : "footer_sums");
    if (withCount) continue;
    // Every row fetched, one edited in the cache: the sums of a list after a save far down.
    q.Last();
    q.Edit();
    q.FieldByName("NUMBER_FIELD1")->SetAsFloat(0.01);
    q.Post();
    QApplication::processEvents();
    measure("footer_sums_all_fetched");
  }
  return 0;
}

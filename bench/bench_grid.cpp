// The list grid over a data directory with 1,000,000 archives: how long it takes to open and
// paint its first screen against the dataset's own first screen (the dataset's table model in a
// plain table view, opened and painted the same way; the time the dataset alone takes to read
// the rows of a screen is printed too), and how long its footer sums over all rows take against
// a SUM query on the SQLite C API, first with the rows not yet fetched, then with every row
// fetched (as after a save far down the list), then a sum and a count against the query of both.
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "library/QZNDBGridUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

namespace {

constexpr int Archives = 1000000;
const int Rounds = qEnvironmentVariableIsSet("QZ_BENCH_ROUNDS")
                       ? qEnvironmentVariableIntValue("QZ_BENCH_ROUNDS")
                       : 7;
const char *const ListSql = "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE";

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double timed(const std::function<void()> &f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return msSince(start);
}

// Archives with a money amount (two decimals), a Chinese name and a date.
void fill(TDatabase &db) {
  sqlite3 *h = db.handle();
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(h,
                     "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
                     "ARCHIVE_ID, ARCHIVE_NAME, DATE_FIELD1, TEXT_FIELD2, NUMBER_FIELD1, "
                     "CREATE_NAME, CREATE_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     -1, &st, nullptr);
  auto text = [&](int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  };
  for (int i = 0; i < Archives; ++i) {
    sqlite3_reset(st);
    text(1, QString("A%1").arg(i, 12, 10, QChar('0')));
    text(2, QString("%1%2")
                .arg(1 + i % 10, 3, 10, QChar('0'))
                .arg(1 + (i / 10) % 20, 3, 10, QChar('0')));
    text(3, QString("2024%1").arg(i, 6, 10, QChar('0')));
    text(4, QStringLiteral("档案资料第%1号文件").arg(i));
    text(5, QString("20%1-%2-%3")
                .arg(10 + i % 14)
                .arg(1 + i % 12, 2, 10, QChar('0'))
                .arg(1 + i % 28, 2, 10, QChar('0')));
    text(6, QStringLiteral("库房%1架").arg(i % 50));
    sqlite3_bind_double(st, 7, (i % 100000) / 100.0);
    text(8, QStringLiteral("张三"));
    text(9, QStringLiteral("2024-03-05"));
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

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

void report(const char *name, double ours, double reference) {
  std::printf("MS %s %.1f\nMS %s_reference %.1f\nRATIO %s %.3f\n", name, ours, name, reference,
              name, ours / reference);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // QZ_BENCH_DIR keeps the filled data directory between runs (for profiling).
  QTemporaryDir temporary;
  const QString kept = qEnvironmentVariable("QZ_BENCH_DIR");
  const QString dir = kept.isEmpty() ? temporary.path() : kept;
  QDir().mkpath(dir);
  const bool filled = !kept.isEmpty() && QFileInfo::exists(dir + "/" + qz::db::DatabaseFileName);
  qz::db::setAliasPath(qz::db::MainAlias, dir);
  TDatabase db;
  db.AliasName = qz::db::MainAlias;
  db.DatabaseName = qz::db::MainDatabaseName;
  db.Open();
  if (!filled) std::printf("MS fill %.0f\n", timed([&] { fill(db); }));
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
    datasetScreen.push_back(timed([&] {
      TQuery q;
      q.DatabaseName = qz::db::MainDatabaseName;
      q.SetSQLText(ListSql);
      q.SetCachedUpdates(true);
      q.Open();
      long long chars = 0;
      for (int r = 0; r < screenRows && !q.Eof(); ++r, q.Next())
        for (TField *f : q.FieldList()) chars += f->DisplayText().size();
      if (chars == 0) std::printf("# no rows\n");
    }));
    {
      // The dataset's table model in a plain table view: its rows fetched for the screen, then
      // painted.
      TQuery q;
      q.DatabaseName = qz::db::MainDatabaseName;
      q.SetSQLText(ListSql);
      q.SetCachedUpdates(true);
      TDataSource source;
      source.SetDataSet(&q);
      QWidget window;
      window.resize(1000, 600);
      QTableView view(&window);
      view.setGeometry(0, 0, 1000, 600);
      TDataSetModel model;
      model.setDataSource(&source);
      view.setModel(&model);
      window.show();
      QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
      window.render(&image);
      viewScreen.push_back(timed([&] {
        q.Open();
        while (model.rowCount() < screenRows && model.canFetchMore({})) model.fetchMore({});
        window.render(&image);
      }));
    }
    {
      // The window and its grid exist (and were shown empty) before the list opens: the time is
      // the opening of the list and the painting of its first screen.
      TQuery q;
      q.DatabaseName = qz::db::MainDatabaseName;
      q.SetSQLText(ListSql);
      q.SetCachedUpdates(true);
      TDataSource source;
      source.SetDataSet(&q);
      QWidget window;
      window.resize(1000, 600);
      TQZNDBGrid grid(&window);
      grid.setObjectName("DBGrid");
      grid.setGeometry(0, 0, 1000, 600);
      grid.SetFooterRowCount(1);
      grid.SetShowEmptyRows(true);
      TFieldsDataArray fields = listFields();
      grid.SetFieldsData(fields);
      grid.SetDataSource(&source);
      window.show();
      QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
      window.render(&image);
      gridScreen.push_back(timed([&] {
        q.Open();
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
    TQuery q;
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(ListSql);
    q.SetCachedUpdates(true);
    TDataSource source;
    source.SetDataSet(&q);
    QWidget window;
    window.resize(1000, 600);
    TQZNDBGrid grid(&window);
    grid.setObjectName("DBGrid");
    grid.setGeometry(0, 0, 1000, 600);
    grid.SetFooterRowCount(1);
    TFieldsDataArray fields = listFields(withCount);
    grid.SetFieldsData(fields);
    grid.SetDataSource(&source);
    q.Open();
    grid.ApplyLayout();
    window.show();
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

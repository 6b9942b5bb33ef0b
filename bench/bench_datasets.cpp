// Datasets against the SQLite C API on 1,000,000 archives: opening the archive table and
// reading its first 50 rows (every field as text), scrolling to the last row, and the resident
// memory after the first screen of a grid for 10,000 and for 1,000,000 rows.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Database.h"

namespace {

using bench::msSince;

const char *const Select = "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE";
constexpr int Screen = 50;

// The best of `runs` runs, in milliseconds.
double best(int runs, const std::function<void()> &f) {
  double result = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    result = std::min(result, msSince(start));
  }
  return result;
}

// The same for functions that time themselves.
double bestTimed(int runs, const std::function<double()> &f) {
  double result = 1e300;
  for (int i = 0; i < runs; ++i) result = std::min(result, f());
  return result;
}

// A data directory with `n` archives, written straight through SQLite in one transaction.
void fill(const QString &dir, int n) {
  qz::db::setAliasPath(qz::db::MainAlias, dir);
  {
    TDatabase db;
    db.AliasName = qz::db::MainAlias;
    db.DatabaseName = "fill";
    db.Open();  // creates the tables
    bench::insertRows(db.handle(),
                      "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
                      "ARCHIVE_ID, ARCHIVE_NAME, DATE_FIELD1, TEXT_FIELD1, TEXT_FIELD2, "
                      "NUMBER_FIELD1, CREATE_NAME, CREATE_DATE) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '张三', '2024-03-05')",
                      n, [](sqlite3_stmt *st, int i) {
                        const bench::ArchiveRow r = bench::archiveRow(i);
                        bench::bindText(st, 1, r.recordId);
                        bench::bindText(st, 2, r.typeId);
                        bench::bindText(st, 3, r.archiveId);
                        bench::bindText(st, 4, r.name);
                        bench::bindText(st, 5, r.date);
                        bench::bindText(st, 6, QStringLiteral("保管期限永久"));
                        bench::bindText(st, 7, r.place);
                        sqlite3_bind_double(st, 8, i % 1000);
                      });
  }
}

std::unique_ptr<TDatabase> openDatabase(const QString &dir) {
  auto db = std::make_unique<TDatabase>();
  bench::openMainDatabase(*db, dir);
  return db;
}

// What a program does with a row of the C API: every column's value copied out as it is stored
// (numbers as numbers, text into a string of its own).
std::size_t readColumns(sqlite3_stmt *st) {
  std::size_t bytes = 0;
  const int n = sqlite3_column_count(st);
  for (int c = 0; c < n; ++c) {
    switch (sqlite3_column_type(st, c)) {
      case SQLITE_INTEGER:
        bytes += std::size_t(sqlite3_column_int64(st, c) & 1);
        break;
      case SQLITE_FLOAT:
        bytes += sqlite3_column_double(st, c) > 0;
        break;
      case SQLITE_TEXT: {
        const std::string text(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                               std::size_t(sqlite3_column_bytes(st, c)));
        bytes += text.size();
        break;
      }
      default:
        break;
    }
  }
  return bytes;
}

std::size_t readFields(TDataSet &ds) {
  std::size_t bytes = 0;
  for (TField *f : ds.FieldList()) bytes += std::size_t(f->AsString().size());
  return bytes;
}

volatile std::size_t sink = 0;

// Opening and reading the first 50 rows, timed (closing and freeing are not part of it): with
// `fields`, every field of every row as text, against every column's value copied out of the
// C API; without, the rows alone, against stepping them.
double firstRowsThroughDataset(bool fields) {
  auto q = std::make_unique<TQuery>();
  q->DatabaseName = qz::db::MainDatabaseName;
  q->SetSQLText(Select);
  const auto start = std::chrono::steady_clock::now();
  q->Open();
  for (int i = 0; i < Screen && !q->Eof(); ++i) {
    if (fields) sink = sink + readFields(*q);
    q->Next();
  }
  const double ms = msSince(start);
  q.reset();
  return ms;
}

double firstRowsOnCApi(sqlite3 *h, bool columns) {
  sqlite3_stmt *st = nullptr;
  const auto start = std::chrono::steady_clock::now();
  sqlite3_prepare_v2(h, Select, -1, &st, nullptr);
  for (int i = 0; i < Screen && sqlite3_step(st) == SQLITE_ROW; ++i)
    if (columns) sink = sink + readColumns(st);
  const double ms = msSince(start);
  sqlite3_finalize(st);
  return ms;
}

void lastThroughDataset() {
  TQuery q;
  q.DatabaseName = qz::db::MainDatabaseName;
  q.SetSQLText(Select);
  q.Open();
  q.Last();
  sink = sink + readFields(q);
}

void lastOnCApi(sqlite3 *h) {
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(h, Select, -1, &st, nullptr);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
  sink = sink + std::size_t(rc);
}

// In a process of its own, so that nothing read before counts: the resident memory after a
// grid's model over the archive table showed its first screen.
double firstScreenMemory(const QString &dir) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFd[0]);
    auto db = openDatabase(dir);
    TQuery q;
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(Select);
    TDataSource source;
    source.SetDataSet(&q);
    TDataSetModel model;
    model.setDataSource(&source);
    q.Open();
    while (model.rowCount() < Screen && model.canFetchMore({})) model.fetchMore({});
    for (int r = 0; r < Screen; ++r)
      for (int c = 0; c < model.columnCount(); ++c)
        sink = sink + std::size_t(model.data(model.index(r, c)).toString().size());
    const double mb = bench::residentMb();
    if (write(pipeFd[1], &mb, sizeof mb) != sizeof mb) _exit(1);
    _exit(0);
  }
  close(pipeFd[1]);
  double mb = -1;
  if (read(pipeFd[0], &mb, sizeof mb) != sizeof mb) mb = -1;
  close(pipeFd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return mb;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir root;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.path() + "/config"));
  const QString big = root.path() + "/big", small = root.path() + "/small";
  QDir().mkpath(big);
  QDir().mkpath(small);

  auto start = std::chrono::steady_clock::now();
  fill(big, 1000000);
  std::printf("MS fill_1000000_archives %.0f\n", msSince(start));
  fill(small, 10000);

  // Memory first, each in a fresh process.
  const double smallMb = firstScreenMemory(small);
  const double bigMb = firstScreenMemory(big);
  std::printf("MB first_screen_10000_rows %.1f\n", smallMb);
  std::printf("MB first_screen_1000000_rows %.1f\n", bigMb);
  std::printf("MB first_screen_difference %.1f\n", bigMb - smallMb);

  auto db = openDatabase(big);
  sqlite3 *h = db->handle();
  // Warm the page cache alike for both.
  lastOnCApi(h);

  // Alternating, so that both meet the same machine.
  for (const bool fields : {false, true}) {
    double ours = 1e300, api = 1e300;
    for (int round = 0; round < 10; ++round) {
      ours = std::min(ours, bestTimed(50, [fields] { return firstRowsThroughDataset(fields); }));
      api = std::min(api, bestTimed(50, [h, fields] { return firstRowsOnCApi(h, fields); }));
    }
    const char *name = fields ? "first_50_rows_every_field" : "first_50_rows";
    std::printf("MS %s_dataset %.3f\n", name, ours);
    std::printf("MS %s_c_api %.3f\n", name, api);
    std::printf("RATIO %s %.2f\n", name, ours / api);
  }

  double oursLast = 1e300, apiLast = 1e300;
  for (int round = 0; round < 3; ++round) {
    oursLast = std::min(oursLast, best(1, lastThroughDataset));
    apiLast = std::min(apiLast, best(1, [h] { lastOnCApi(h); }));
  }
  std::printf("MS scroll_to_last_dataset %.1f\n", oursLast);
  std::printf("MS step_every_row_c_api %.1f\n", apiLast);
  std::printf("RATIO scroll_to_last %.2f\n", oursLast / apiLast);
  return 0;
}

// The database layer against the SQLite C API on a data directory with 1,000,000 archives:
// filling it (one statement text run per row with named, typed values, against plain positional
// inserts on one prepared statement, one transaction each),
// then a COUNT, a category-prefix SELECT and a LIKE '%x%' search, each run through the layer
// and straight on the C API on the same connection; and sorts by a text column in GBK order
// against the same sorts in byte order.
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "platform/core/GbkTables.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlTranslator.h"

namespace {

using bench::median;
using bench::msSince;

constexpr int Archives = 1000000;

const char *const InsertSql =
    "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID, "
    "ARCHIVE_NAME, DATE_FIELD1, TEXT_FIELD2, NUMBER_FIELD1, CREATE_NAME, CREATE_DATE) VALUES "
    "(:ARCHIVE_RECORD_ID, :ARCHIVE_TYPE_ID, :ARCHIVE_ID, :ARCHIVE_NAME, :DATE_FIELD1, "
    ":TEXT_FIELD2, :NUMBER_FIELD1, :CREATE_NAME, :CREATE_DATE)";

// As the program writes: each row runs the statement's text with its named values, the same
// text row after row (the batch operations and the import write this way).
double fillThroughLayer(TDatabase &db) {
  const QString recordId = "ARCHIVE_RECORD_ID", typeId = "ARCHIVE_TYPE_ID",
                archiveId = "ARCHIVE_ID", name = "ARCHIVE_NAME", date = "DATE_FIELD1",
                place = "TEXT_FIELD2", number = "NUMBER_FIELD1", creator = "CREATE_NAME",
                created = "CREATE_DATE";
  const QString sql = InsertSql;
  const auto start = std::chrono::steady_clock::now();
  db.StartTransaction();
  for (int i = 0; i < Archives; ++i) {
    const bench::ArchiveRow r = bench::archiveRow(i);
    db.Execute(sql, {{recordId, r.recordId},
                     {typeId, r.typeId},
                     {archiveId, r.archiveId},
                     {name, r.name},
                     {date, r.date},
                     {place, r.place},
                     {number, i % 1000},
                     {creator, QStringLiteral("张三")},
                     {created, QStringLiteral("2024-03-05")}});
  }
  db.Commit();
  return msSince(start);
}

int collate(void *, int a, const void *pa, int b, const void *pb) {
  return qz::gbk::detail::compareUtf8(static_cast<const char *>(pa), a,
                                      static_cast<const char *>(pb), b);
}

// The same rows with plain sqlite3 calls into a file of the same tables.
double fillStraight(const QString &path) {
  sqlite3 *db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  sqlite3_create_collation(db, qz::db::GbkCollationName, SQLITE_UTF8, nullptr, collate);
  sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = DELETE", nullptr,
               nullptr, nullptr);
  for (const auto &t : qz::db::schemaTables()) {
    sqlite3_exec(db, qz::db::createTableSql(t).toUtf8().constData(), nullptr, nullptr, nullptr);
  }
  const auto start = std::chrono::steady_clock::now();
  bench::insertArchives(db, Archives, [](int i) { return double(i % 1000); });
  const double ms = msSince(start);
  sqlite3_close(db);
  return ms;
}

// Runs a query through the layer, reading every value of every row; returns a checksum.
long long throughLayer(TDatabase &db, const QString &sql) {
  auto st = db.Prepare(sql);
  long long sum = 0;
  const int columns = st->columnCount();
  while (st->step()) {
    for (int c = 0; c < columns; ++c) {
      const QVariant v = st->value(c);
      sum += v.isNull() ? 0 : 1;
    }
    ++sum;
  }
  return sum;
}

// The same SQL, as SQLite reads it, straight on the connection, reading every value too.
long long straight(sqlite3 *db, const QByteArray &sql) {
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
  long long sum = 0;
  const int columns = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
          sum += sqlite3_column_int64(st, c) ? 1 : 1;
          break;
        case SQLITE_FLOAT:
          sum += sqlite3_column_double(st, c) != 0.0 ? 1 : 1;
          break;
        case SQLITE_TEXT:
          sum += sqlite3_column_text(st, c) && sqlite3_column_bytes(st, c) >= 0 ? 1 : 0;
          break;
        case SQLITE_BLOB:
          sum += sqlite3_column_blob(st, c) ? 1 : 1;
          break;
        default:
          break;
      }
    }
    ++sum;
  }
  sqlite3_finalize(st);
  return sum;
}

// The fastest run of each of two sides, after one warm-up each, in rounds that alternate which
// runs first: the runs least disturbed by the rest of the machine. `same` tells whether both
// sides read the same rows.
std::pair<double, double> fastest(const std::function<long long()> &first,
                                  const std::function<long long()> &second, int rounds,
                                  bool &same) {
  std::vector<double> a, b;
  long long x = first(), y = second();
  for (int i = 0; i < rounds; ++i) {
    for (int order = 0; order < 2; ++order) {
      const auto start = std::chrono::steady_clock::now();
      if ((order == 0) == (i % 2 == 0)) {
        x = first();
        a.push_back(msSince(start));
      } else {
        y = second();
        b.push_back(msSince(start));
      }
    }
  }
  same = x == y;
  return {*std::min_element(a.begin(), a.end()), *std::min_element(b.begin(), b.end())};
}

void compare(TDatabase &db, const char *name, const QString &sql, int rounds) {
  const QByteArray sqliteText = qz::db::translateSql(sql).sql.toUtf8();
  bool same = false;
  const auto [l, d] = fastest([&] { return throughLayer(db, sql); },
                              [&] { return straight(db.handle(), sqliteText); }, rounds, same);
  if (!same) std::printf("# %s: the layer and the C API read different rows\n", name);
  std::printf("MS %s_layer %.1f\nMS %s_capi %.1f\nRATIO %s %.3f\n", name, l, name, d, name, l / d);
  std::fflush(stdout);
}

// A sort decided by the GBK collation against the same sort in byte order, both straight on the
// connection: what the collation costs an ORDER BY.
void compareCollations(TDatabase &db, const char *name, const QByteArray &ordered, int rounds) {
  const QByteArray gbk = ordered + " COLLATE " + qz::db::GbkCollationName;
  const QByteArray binary = ordered + " COLLATE BINARY";
  bool same = false;
  const auto [g, b] = fastest([&] { return straight(db.handle(), gbk); },
                              [&] { return straight(db.handle(), binary); }, rounds, same);
  if (!same) std::printf("# %s: the two sorts read different rows\n", name);
  std::printf("MS %s_gbk %.1f\nMS %s_binary %.1f\nRATIO %s_gbk_vs_binary %.3f\n", name, g, name, b,
              name, g / b);
  std::fflush(stdout);
}

}  // namespace

int main() {
  QTemporaryDir dir;
  // The rest of the machine shows in the fills' times. Rounds alternate which runs first, each
  // into new files; the two fills of a round meet the same conditions, so the ratio is the
  // median of the rounds' ratios (and the times the medians of each side's). Each fill first
  // removes the files of its previous round, so that both find as much free memory for the
  // files they write; the layer's last fill stays for the queries.
  constexpr int FillRounds = 6;
  std::unique_ptr<TDatabase> db;
  std::vector<double> layer, direct;
  QString straightDir;
  for (int round = 0; round < FillRounds; ++round) {
    for (int order = 0; order < 2; ++order) {
      if ((order == 0) == (round % 2 == 0)) {
        if (db) {
          const QString previous = db->Directory;
          db.reset();
          QDir(previous).removeRecursively();
        }
        const QString layerDir = dir.path() + QString("/layer%1").arg(round);
        QDir().mkpath(layerDir);
        db = std::make_unique<TDatabase>();
        db->DatabaseName = qz::db::MainDatabaseName;
        db->Directory = layerDir;
        db->Open();
        layer.push_back(fillThroughLayer(*db));
      } else {
        if (!straightDir.isEmpty()) QDir(straightDir).removeRecursively();
        straightDir = dir.path() + QString("/straight%1").arg(round);
        QDir().mkpath(straightDir);
        direct.push_back(fillStraight(straightDir + "/" + qz::db::DatabaseFileName));
      }
    }
  }
  QDir(straightDir).removeRecursively();
  std::vector<double> ratios;
  for (size_t i = 0; i < layer.size(); ++i) ratios.push_back(layer[i] / direct[i]);
  std::printf("MS fill_layer %.0f\nMS fill_sqlite %.0f\nRATIO fill %.3f\n", median(layer),
              median(direct), median(ratios));
  std::fflush(stdout);

  compare(*db, "count", "SELECT COUNT(ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_MASTER_TABLE", 15);
  compare(*db, "category_select",
          "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE  SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  "
          "6) = '001002'",
          15);
  compare(
      *db, "like_search",
      QStringLiteral("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_NAME Like  '%第1234%'"),
      15);
  // Sorts of all 1,000,000 rows by a text column in GBK order against byte order. The names
  // differ in their digits; the second sort puts a Chinese character in front, so that most
  // comparisons are decided by Chinese text.
  compareCollations(*db, "order_by_name",
                    "SELECT ARCHIVE_NAME FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_NAME", 5);
  compareCollations(*db, "order_by_chinese",
                    "SELECT ARCHIVE_NAME FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY "
                    "(char(19968 + NUMBER_FIELD1 * 7919 % 20000) || ARCHIVE_NAME)",
                    5);
  return 0;
}

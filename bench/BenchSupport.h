// What the benchmark programs share: timing, the figure lines they print, memory readings,
// scratch folders, the database and session they run in, and the archives they fill it with.
#pragma once

#include <sqlite3.h>
#include <sys/resource.h>

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <vector>

class TDatabase;

namespace bench {

// QZ_BENCH_ROUNDS when set (at least one), else `fallback`.
int roundsFromEnvironment(int fallback);

// ---- timing

double msSince(std::chrono::steady_clock::time_point start);
double timed(const std::function<void()> &f);
// The milliseconds `work` took, or -1 when it failed; `ok` (when given) gets whether it did.
double timedIfDone(const std::function<bool()> &work, bool *ok = nullptr);
// Runs `shell` with sh -c: its wall time in ms, or -1 when it failed.
double timeShell(const QString &shell);
double median(std::vector<double> v);
// The best round: on a shared machine the other rounds measure the other programs too.
double best(const std::vector<double> &v);
// The faster of two times where -1 stands for a failed run.
double best(double a, double b);

// ---- the figure lines

// `kind name value`, three decimals.
void line(const char *kind, const QString &name, double value);
// MS name, MS name_reference and RATIO name (ours / reference).
void report(const char *name, double ours, double reference);

// ---- memory and files

// The peak resident memory of `who` (RUSAGE_SELF or RUSAGE_CHILDREN).
double peakMb(int who = RUSAGE_SELF);
double residentMb();
// The bytes of the files directly inside `folder`.
qint64 folderSize(const QString &folder);

// xorshift: fast, and the same every run.
struct Rng {
  quint64 s = 0x9E3779B97F4A7C15ull;
  quint64 next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  int below(int n) { return int(next() % quint64(n)); }
};

// ---- the database and session

// The folder of the main alias: QZ_BENCH_DIR keeps a filled one between runs (for profiling),
// otherwise a temporary folder.
class DataDirectory {
 public:
  DataDirectory();
  QString path;
  bool filled = false;  // a kept folder that holds a database already

 private:
  QTemporaryDir temporary_;
};

// Points the main alias at `dir` and opens `db` on it (the tables made when new).
void openMainDatabase(TDatabase &db, const QString &dir);

// The session of user 0001 (张三) over the data directory `dir`.
void signInBenchUser(const QString &dir);

// ---- archives

// The values of archive i: 200 second-level categories, a year-numbered archive id, a name with
// Chinese text and the running number, a date and a place.
struct ArchiveRow {
  QString recordId, typeId, archiveId, name, date, place;
};
ArchiveRow archiveRow(int i);

void bindText(sqlite3_stmt *st, int index, const QString &value);

// `sql` prepared once and run for each i below `rows` after `bindRow(st, i)`, all in one
// transaction.
void insertRows(sqlite3 *h, const char *sql, int rows,
                const std::function<void(sqlite3_stmt *, int)> &bindRow);

// `n` archives of archiveRow in one transaction on one prepared statement, with
// NUMBER_FIELD1 = amount(i), created by 张三 on 2024-03-05; `typeId`, when given, for all.
void insertArchives(sqlite3 *h, int n, double (*amount)(int), const QString &typeId = {});

// The dataset layer alone: `sql` opened as a list window opens it and the rows of one screen
// read as the grid shows them; the milliseconds.
double readFirstRows(const QString &sql, int rows);

}  // namespace bench

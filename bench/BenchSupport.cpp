/*
 * Times work, prints the figures and prepares the database the benchmarks run on. A program takes
 * the path of a DataDirectory, hands it to openMainDatabase and signInBenchUser, and can then fill
 * the tables through insertArchives, which passes the values of archiveRow to insertRows. Row
 * values depend on the row number alone, so separate runs work on equal data. A failed run travels
 * as -1 from timedIfDone through timeShell to the two-value best.
 */
#include "BenchSupport.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>

#include "library/QZGlobals.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"

namespace bench {

int roundsFromEnvironment(int fallback) {
  // A value that is not a number converts to 0 and so gives one round.
  return qEnvironmentVariableIsSet("QZ_BENCH_ROUNDS")
             ? std::max(1, qEnvironmentVariableIntValue("QZ_BENCH_ROUNDS"))
             : fallback;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double timed(const std::function<void()> &f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return msSince(start);
}

double timedIfDone(const std::function<bool()> &work, bool *ok) {
  QElapsedTimer timer;
  timer.start();
  const bool done = work();
  if (ok) *ok = done;
  return done ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

double timeShell(const QString &shell) {
  // Only exit code 0 counts as done; a crash or a shell that cannot start gives -1 too.
  return timedIfDone([&] { return QProcess::execute("sh", {"-c", shell}) == 0; });
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; 4, 1, 3, 2
// gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double best(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// Two failures stay -1, so a loop over rounds can start from -1: best(-1, 5) is 5.
double best(double a, double b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

void line(const char *kind, const QString &name, double value) {
  std::printf("%s %s %.3f\n", kind, qPrintable(name), value);
  // Flushed at once, so a piped reader sees each figure as it comes and a later crash loses none.
  std::fflush(stdout);
}

void report(const char *name, double ours, double reference) {
  std::printf("MS %s %.1f\nMS %s_reference %.1f\nRATIO %s %.3f\n", name, ours, name, reference,
              name, ours / reference);
  std::fflush(stdout);
}

double peakMb(int who) {
  rusage usage{};
  getrusage(who, &usage);
  // Linux gives ru_maxrss in kilobytes.
  return double(usage.ru_maxrss) / 1024.0;
}

double residentMb() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  // The second field counts resident pages: 25600 pages of 4096 bytes are 100 MB.
  return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

qint64 folderSize(const QString &folder) {
  qint64 total = 0;
  for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) total += info.size();
  return total;
}

DataDirectory::DataDirectory() {
  const QString kept = qEnvironmentVariable("QZ_BENCH_DIR");
  // The temporary folder goes when this object is destroyed, so the object must outlive the
  // database opened in it.
  path = kept.isEmpty() ? temporary_.path() : kept;
  QDir().mkpath(path);
  filled = !kept.isEmpty() && QFileInfo::exists(path + "/" + qz::db::DatabaseFileName);
}

void openMainDatabase(TDatabase &db, const QString &dir) {
  qz::db::setAliasPath(qz::db::MainAlias, dir);
  db.AliasName = qz::db::MainAlias;
  db.DatabaseName = qz::db::MainDatabaseName;
  db.Open();
}

void signInBenchUser(const QString &dir) {
  ResetSessionGlobals();
  CurrentUserId = QStringLiteral("0001");
  CurrentUserName = QStringLiteral("张三");
  DetailKindName = QStringLiteral("档案明细资料");
  DatabaseDir = dir;
}

ArchiveRow archiveRow(int i) {
  ArchiveRow r;
  r.recordId = QString("A%1").arg(i, 12, 10, QChar('0'));
  // Archive 37 gets 008 (1 + 7) and 004 (1 + 3), so 008004.
  r.typeId =
      QString("%1%2").arg(1 + i % 10, 3, 10, QChar('0')).arg(1 + (i / 10) % 20, 3, 10, QChar('0'));
  r.archiveId = QString("2024%1").arg(i, 6, 10, QChar('0'));
  r.name = QStringLiteral("档案资料第%1号文件").arg(i);
  // Days stop at 28 so that every month has them; archive 37 gets 2019-02-10.
  r.date = QString("20%1-%2-%3")
               .arg(10 + i % 14)
               .arg(1 + i % 12, 2, 10, QChar('0'))
               .arg(1 + i % 28, 2, 10, QChar('0'));
  r.place = QStringLiteral("库房%1架").arg(i % 50);
  return r;
}

void bindText(sqlite3_stmt *st, int index, const QString &value) {
  const QByteArray utf8 = value.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone when this returns.
  sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void insertRows(sqlite3 *h, const char *sql, int rows,
                const std::function<void(sqlite3_stmt *, int)> &bindRow) {
  // One transaction spares a commit for each row.
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
  for (int i = 0; i < rows; ++i) {
    // SQLite refuses new bindings on a stepped statement until it is reset. The reset keeps the
    // old bindings, so bindRow must set every value that changes.
    sqlite3_reset(st);
    bindRow(st, i);
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void insertArchives(sqlite3 *h, int n, double (*amount)(int), const QString &typeId) {
  const QString creator = QStringLiteral("张三"), created = QStringLiteral("2024-03-05");
  insertRows(h,
             "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
             "ARCHIVE_ID, ARCHIVE_NAME, DATE_FIELD1, TEXT_FIELD2, NUMBER_FIELD1, CREATE_NAME, "
             "CREATE_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             n, [&](sqlite3_stmt *st, int i) {
               const ArchiveRow r = archiveRow(i);
               bindText(st, 1, r.recordId);
               bindText(st, 2, typeId.isEmpty() ? r.typeId : typeId);
               bindText(st, 3, r.archiveId);
               bindText(st, 4, r.name);
               bindText(st, 5, r.date);
               bindText(st, 6, r.place);
               sqlite3_bind_double(st, 7, amount(i));
               bindText(st, 8, creator);
               bindText(st, 9, created);
             });
}

double readFirstRows(const QString &sql, int rows) {
  // The time covers opening, reading and also destroying the query.
  return timed([&] {
    TQuery q;
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(sql);
    q.SetCachedUpdates(true);
    q.Open();
    long long chars = 0;
    for (int r = 0; r < rows && !q.Eof(); ++r, q.Next())
      for (TField *f : q.FieldList()) chars += f->DisplayText().size();
    // Using the sum here keeps the text reads from being dropped as unused work.
    if (chars == 0) std::printf("# no rows\n");
  });
}

}  // namespace bench

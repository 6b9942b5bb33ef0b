/*
 * Runs a callback over a statement's rows from inside SQLite. The aggregate's step function finds
 * the current scan through one file-wide pointer, filters by rowid, turns the arguments into
 * QVariants and passes them on. ActiveRowScan sets that pointer and later puts the previous one
 * back, so guards must end in the reverse order of their creation.
 */
#include "platform/db/RowScan.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

namespace qz::db {
namespace {

RowScan *activeScan = nullptr;

void readValue(sqlite3_value *v, QVariant &out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      out = QVariant(qlonglong(sqlite3_value_int64(v)));
      break;
    case SQLITE_FLOAT:
      out = QVariant(sqlite3_value_double(v));
      break;
    case SQLITE_TEXT:
      out = QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                       sqlite3_value_bytes(v)));
      break;
    case SQLITE_BLOB:
      out = QVariant(
          QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
      break;
    default:
      out = QVariant();
  }
}

void scanStep(sqlite3_context *context, int argc, sqlite3_value **argv) {
  RowScan *scan = activeScan;
  if (!scan || scan->failure || argc < 1) return;
  try {
    if (scan->keep && !scan->keep(sqlite3_value_int64(argv[0]))) return;
    const size_t n = size_t(argc - 1);
    // For arguments (rowid, a, b) n is 2 and values[i] holds argv[i + 1]; the vector is resized
    // only when the count changes.
    if (scan->values.size() != n) scan->values.resize(n);
    for (size_t i = 0; i < n; ++i) {
      if (i < scan->nullnessOnly.size() && scan->nullnessOnly[i])
        scan->values[i] =
            sqlite3_value_type(argv[i + 1]) == SQLITE_NULL ? QVariant() : QVariant(qlonglong(1));
      else
        readValue(argv[i + 1], scan->values[i]);
    }
    if (scan->visit) scan->visit(scan->values.data());
  } catch (...) {
    // A C++ exception must not unwind through SQLite's C frames, so it is kept in the scan and
    // SQLite gets an ordinary error.
    scan->failure = std::current_exception();
    sqlite3_result_error(context, "row scan stopped", -1);
  }
}

void scanFinal(sqlite3_context *context) { sqlite3_result_int(context, 1); }

}  // namespace

void registerRowScan(sqlite3 *db) {
  sqlite3_create_function_v2(db, RowScanFunction, -1, SQLITE_UTF8, nullptr, nullptr, scanStep,
                             scanFinal, nullptr);
}

ActiveRowScan::ActiveRowScan(RowScan *scan) : saved_(activeScan) { activeScan = scan; }

ActiveRowScan::~ActiveRowScan() { activeScan = saved_; }

}  // namespace qz::db

#pragma once
// The engine's side of TDataSet::ScanRows: an aggregate function that hands every row it meets
// to the scan running now, so that a pass over a whole result runs inside one statement
// instead of returning each row through the cursor.
#include <QVariant>
#include <exception>
#include <functional>
#include <vector>

struct sqlite3;

namespace qz::db {

// QZ_SCAN_ROWS(rowid, value1, value2, …): called for each row; answers 1.
inline const char *const RowScanFunction = "QZ_SCAN_ROWS";

// Registers the function on a connection (done when a database opens).
void registerRowScan(sqlite3 *db);

struct RowScan {
  // Rows whose rowid it refuses are skipped; every row when it is empty.
  std::function<bool(qint64)> keep;
  std::function<void(const QVariant *values)> visit;
  // Value arguments of which only whether they are null is read: null, or the number 1.
  std::vector<bool> nullnessOnly;
  std::vector<QVariant> values;  // one per value argument, reused from row to row
  std::exception_ptr failure;    // what the visitor threw; the statement stops
};

// While it lives, the rows the function meets go to `scan` (scans nest).
class ActiveRowScan {
 public:
  explicit ActiveRowScan(RowScan *scan);
  ~ActiveRowScan();
  ActiveRowScan(const ActiveRowScan &) = delete;
  ActiveRowScan &operator=(const ActiveRowScan &) = delete;

 private:
  RowScan *saved_;
};

}  // namespace qz::db

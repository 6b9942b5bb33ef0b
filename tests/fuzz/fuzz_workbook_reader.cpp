// libFuzzer target for the workbook reader. The first byte of an input chooses the path: the
// .xlsx reader or the .xls reader (a compound file or a bare worksheet stream, by its first
// bytes) over the bytes in memory, or either of them over a file of a private folder, as a
// path is opened. Whatever the bytes, opening ends with a status; an open sheet has one text
// per title in every row, and reading its rows twice gives the same texts.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/office/WorkbookReader.h"

namespace {

using namespace qz::office;

void check(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Bounds small enough for a fuzzer's inputs to reach them.
WorkbookLimits fuzzLimits() {
  WorkbookLimits limits;
  limits.maxFileBytes = 1 << 20;
  limits.maxZipEntries = 200;
  limits.maxSheetPartBytes = 8 << 20;
  limits.maxPartBytes = 2 << 20;
  limits.maxTotalBytes = 12 << 20;
  limits.ratioFromBytes = 1 << 20;
  limits.maxTextRunBytes = 1 << 20;
  limits.maxCellRecords = 1 << 16;
  return limits;
}

// The texts of the first rows (a sheet may count a million blank rows).
QList<QStringList> firstRows(WorkbookReader &reader) {
  QList<QStringList> rows;
  for (reader.First(); !reader.Eof() && rows.size() < 2000; reader.Next()) {
    check(reader.RecNo() == rows.size(), "rows are numbered from 0");
    check(reader.Values().size() == reader.ColumnCount(), "a text per column in every row");
    rows << reader.Values();
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const quint8 selector = data[0];
  const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  const WorkbookFormat format = (selector & 1) ? WorkbookFormat::Xls : WorkbookFormat::Xlsx;

  WorkbookReader reader(fuzzLimits());
  WorkbookStatus status = WorkbookStatus::Ok;
  if (selector & 2) {
    static QTemporaryDir folder;
    const QString path =
        QDir(folder.path()).filePath(format == WorkbookFormat::Xls ? "w.xls" : "w.xlsx");
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the private folder is writable");
    file.write(input);
    file.close();
    status = reader.Open(path);
  } else {
    status = reader.OpenData(input, format);
  }
  check(reader.IsOpen() == (status == WorkbookStatus::Ok), "open exactly when the status is Ok");
  if (status != WorkbookStatus::Ok) {
    check(reader.Titles().isEmpty() && reader.RowCount() == 0, "a failed open shows nothing");
    return 0;
  }
  check(reader.RowCount() >= 0 && reader.RowCount() < 1048576, "rows within a sheet's bound");
  check(reader.ColumnCount() <= 16384, "columns within a sheet's bound");
  for (const QString &title : reader.Titles()) check(!title.isEmpty(), "titles are never empty");
  try {
    const QList<QStringList> first = firstRows(reader);
    const QList<QStringList> second = firstRows(reader);
    check(first == second, "a second run reads the same rows");
    if (reader.RowCount() <= 2000) check(first.size() == reader.RowCount(), "all rows are read");
  } catch (const EWorkbookError &) {
    // Only a file that changed after it was opened gives this; these inputs never change.
    check(false, "an opened sheet reads to its end");
  }
  return 0;
}

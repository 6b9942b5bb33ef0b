#pragma once
// The first worksheet of a workbook, read row by row as text, in place of a workbook provider
// opened through a database connection: .xlsx packages, .xls compound files (BIFF8 and
// BIFF5), and the bare BIFF worksheet stream that the program's own .XLS export writes.
//
// The titles are the cells of the sheet's first used row; the rows are those under it, down
// to the last used row, blank rows included; the columns run from the first to the last used
// column. Every value is read from its own cell as text (CellText.h). Opening reads the sheet
// once to count its rows; First and Next read it again. An .xlsx sheet is read as a stream, so
// that no pass holds its rows; an .xls, at most 65,536 rows, is read into memory and its cell
// records are filed by row.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/core/Exceptions.h"

namespace qz::office {

enum class WorkbookFormat { Xlsx, Xls };

enum class WorkbookStatus {
  Ok,
  CannotRead,    // missing, not a file, or not readable
  NotAWorkbook,  // not the container or stream that the format's reader takes
  Damaged,       // malformed container, records or XML; an index or a reference out of range
  Encrypted,
  TooLarge,     // beyond a bound: entries, inflated bytes, file size, cells
  NoWorksheet,  // a workbook without a worksheet
};

// Bounds on what a workbook may make the reader take. The defaults admit any workbook a
// spreadsheet program writes for an import of this size.
struct WorkbookLimits {
  qint64 maxFileBytes = qint64(512) << 20;  // an .xls, which is read into memory
  int maxZipEntries = 10000;
  qint64 maxSheetPartBytes = qint64(1) << 30;  // the worksheet's XML, inflated (streamed)
  qint64 maxPartBytes = qint64(128) << 20;     // each other part, inflated
  qint64 maxTotalBytes = qint64(3) << 29;      // all parts inflated by one pass
  // Past `ratioFromBytes` inflated bytes, a part may not inflate more than this many times
  // its compressed size: a bomb is refused early instead of being read to the bound.
  qint64 maxInflateRatio = 200;
  qint64 ratioFromBytes = qint64(16) << 20;
  // The longest run of XML without markup (a text, or a tag with its attributes): a cell's
  // text is far shorter, and the XML reader holds such a run whole.
  qint64 maxTextRunBytes = qint64(4) << 20;
  qint64 maxCellRecords = qint64(65536) * 256;  // cell records of an .xls sheet
};

// A sheet that opened but can no longer be read (changed on disk while it was open).
class EWorkbookError : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EWorkbookError"); }
};

namespace detail {
struct SheetCell {
  int column = 0;
  QString text;
};
class SheetSource;
}  // namespace detail

class WorkbookReader {
 public:
  WorkbookReader();
  explicit WorkbookReader(const WorkbookLimits &limits);
  ~WorkbookReader();
  WorkbookReader(const WorkbookReader &) = delete;
  WorkbookReader &operator=(const WorkbookReader &) = delete;

  // The reader a path takes: ".XLSX" and ".DOCX" (upper-cased, trimmed extension) the .xlsx
  // reader, every other the .xls reader.
  static WorkbookFormat FormatForPath(const QString &path);
  // The message that a failed open shows: "Excel文件:" + path + CR LF + "该文件打开过程发生
  // 错误,数据不能导入".
  static QString OpenFailureMessage(const QString &path);

  // Opens the file read-only, without locking, by the reader its extension takes; the .xls
  // reader takes a compound file or a bare worksheet stream by its first bytes. Closes what
  // was open before.
  WorkbookStatus Open(const QString &path);
  // The same for a workbook held in memory.
  WorkbookStatus OpenData(const QByteArray &data, WorkbookFormat format);
  void Close();
  bool IsOpen() const { return source_ != nullptr; }

  QString SheetName() const { return sheetName_; }
  // One title per column; an empty title is "F" + the column's number from 1. A title may
  // repeat.
  const QStringList &Titles() const { return titles_; }
  int ColumnCount() const { return int(titles_.size()); }
  // The first column with this title, or -1.
  int ColumnOf(const QString &title) const { return int(titles_.indexOf(title)); }
  int RowCount() const { return rowCount_; }

  // The cursor over the rows under the titles. First and Next raise EWorkbookError when the
  // sheet can no longer be read.
  void First();
  void Next();
  bool Eof() const { return eof_; }
  // The current row's number from 0.
  int RecNo() const { return recNo_; }
  // The texts of the current row, one per column; empty at the end.
  const QStringList &Values() const { return values_; }
  QString Value(int column) const { return values_.value(column); }
  QString Value(const QString &title) const { return Value(ColumnOf(title)); }

 private:
  WorkbookStatus openSource(std::unique_ptr<detail::SheetSource> source);
  void readThrough(int row);
  void fillCurrent();
  [[noreturn]] void raiseReadError();

  WorkbookLimits limits_;
  std::unique_ptr<detail::SheetSource> source_;
  QString path_;
  QString sheetName_;
  QStringList titles_;
  int titleRow_ = -1;
  int firstColumn_ = 0;
  int rowCount_ = 0;

  int recNo_ = 0;
  bool eof_ = true;
  QStringList values_;
  QList<int> filled_;  // columns of values_ set by the current row
  // The sheet row that the source gave last and that the cursor has not reached yet.
  int pendingRow_ = -1;
  QList<detail::SheetCell> pendingCells_;
};

}  // namespace qz::office

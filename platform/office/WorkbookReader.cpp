/*
 * Opens a workbook's sheet behind a SheetSource and serves its rows through a forward cursor. Both
 * ways of opening end in openSource, which runs through the sheet once to fix the title row, the
 * used columns and the row count. First rewinds the source for the reading pass and Next moves on
 * from there, so First has to come before values are read. The cursor counts from the row under
 * the titles while the source gives sheet rows, and one row read ahead is held back until the
 * cursor reaches it. That is how blank rows come out although the source skips them.
 */
#include "platform/office/WorkbookReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <climits>

#include "platform/office/BiffSheet.h"
#include "platform/office/CompoundFile.h"
#include "platform/office/XlsxSheet.h"

namespace qz::office {

using detail::BiffSheet;
using detail::SheetCell;
using detail::SheetSource;
using detail::XlsxSheet;

namespace {

WorkbookStatus openXls(const QByteArray &data, const WorkbookLimits &limits,
                       std::unique_ptr<SheetSource> *source) {
  // Open tests the file's size before loading it; this covers data that comes through OpenData.
  if (data.size() > limits.maxFileBytes) return WorkbookStatus::TooLarge;
  std::unique_ptr<BiffSheet> sheet;
  if (detail::isCompoundFile(data)) {
    QByteArray stream;
    const WorkbookStatus status = detail::readCompoundStream(
        data, {QStringLiteral("Workbook"), QStringLiteral("Book")}, &stream);
    if (status != WorkbookStatus::Ok) return status;
    sheet = std::make_unique<BiffSheet>(std::move(stream), false, limits);
  } else if (BiffSheet::isWorksheetStream(data)) {
    // The program's own export: a worksheet stream without a workbook around it.
    sheet = std::make_unique<BiffSheet>(data, true, limits);
  } else {
    return WorkbookStatus::NotAWorkbook;
  }
  const WorkbookStatus status = sheet->open();
  // Handed over only after a successful open, so on failure the caller's pointer stays null.
  if (status == WorkbookStatus::Ok) *source = std::move(sheet);
  return status;
}

WorkbookStatus openXlsx(std::unique_ptr<QIODevice> device, const WorkbookLimits &limits,
                        std::unique_ptr<SheetSource> *source) {
  // The sheet takes over the device, because each later pass reads the package again.
  auto sheet = std::make_unique<XlsxSheet>(std::move(device), limits);
  const WorkbookStatus status = sheet->open();
  if (status == WorkbookStatus::Ok) *source = std::move(sheet);
  return status;
}

}  // namespace

WorkbookReader::WorkbookReader() = default;
WorkbookReader::WorkbookReader(const WorkbookLimits &limits) : limits_(limits) {}
WorkbookReader::~WorkbookReader() = default;

WorkbookFormat WorkbookReader::FormatForPath(const QString &path) {
  // The folder is removed first so that its dots do not count: "a.b/list" has no extension and
  // takes the .xls reader, while "list.xls.xlsx" is judged by its last dot.
  const QString name = QFileInfo(path.trimmed()).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : name.mid(dot).trimmed().toUpper();
  return extension == QLatin1String(".XLSX") || extension == QLatin1String(".DOCX")
             ? WorkbookFormat::Xlsx
             : WorkbookFormat::Xls;
}

QString WorkbookReader::OpenFailureMessage(const QString &path) {
  return QStringLiteral("Excel文件:") + path + QStringLiteral("\r\n") +
         QStringLiteral("该文件打开过程发生错误,数据不能导入");
}

// Both ways of opening start here, so a failed open leaves a closed reader with no titles or rows
// of the former workbook.
void WorkbookReader::Close() {
  source_.reset();
  path_.clear();
  sheetName_.clear();
  titles_.clear();
  titleRow_ = -1;
  firstColumn_ = 0;
  rowCount_ = 0;
  recNo_ = 0;
  eof_ = true;
  values_.clear();
  filled_.clear();
  pendingRow_ = -1;
  pendingCells_.clear();
}

WorkbookStatus WorkbookReader::Open(const QString &path) {
  Close();
  const QFileInfo info(path);
  if (!info.isFile()) return WorkbookStatus::CannotRead;
  auto file = std::make_unique<QFile>(path);
  // Read-only and without a lock: the workbook may be open in another program.
  if (!file->open(QIODevice::ReadOnly)) return WorkbookStatus::CannotRead;
  std::unique_ptr<SheetSource> source;
  WorkbookStatus status = WorkbookStatus::Ok;
  if (FormatForPath(path) == WorkbookFormat::Xlsx) {
    status = openXlsx(std::move(file), limits_, &source);
  } else {
    // Tested before readAll, so that an oversized file is not loaded into memory.
    if (file->size() > limits_.maxFileBytes) return WorkbookStatus::TooLarge;
    const QByteArray data = file->readAll();
    // A short read counts as unreadable instead of being parsed as a cut-off workbook.
    if (data.size() != file->size()) return WorkbookStatus::CannotRead;
    file.reset();
    status = openXls(data, limits_, &source);
  }
  if (status != WorkbookStatus::Ok) return status;
  // Kept for the message of a later read error. OpenData has no path, so its message carries an
  // empty one.
  path_ = path;
  return openSource(std::move(source));
}

WorkbookStatus WorkbookReader::OpenData(const QByteArray &data, WorkbookFormat format) {
  Close();
  std::unique_ptr<SheetSource> source;
  WorkbookStatus status = WorkbookStatus::Ok;
  if (format == WorkbookFormat::Xlsx) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    status = openXlsx(std::move(buffer), limits_, &source);
  } else {
    status = openXls(data, limits_, &source);
  }
  if (status != WorkbookStatus::Ok) return status;
  return openSource(std::move(source));
}

WorkbookStatus WorkbookReader::openSource(std::unique_ptr<SheetSource> source) {
  // The counting pass: the first and last used rows, the used columns, and the title row's
  // texts.
  WorkbookStatus status = source->rewind();
  if (status != WorkbookStatus::Ok) return status;
  int firstRow = -1, lastRow = -1, firstColumn = INT_MAX, lastColumn = -1;
  QList<SheetCell> cells, titleCells;
  int row = 0;
  // Texts are asked for until the title row is found; after it the columns suffice for counting,
  // which spares building the strings.
  while (source->nextRow(&row, &cells, firstRow < 0)) {
    if (cells.isEmpty()) continue;
    if (firstRow < 0) {
      firstRow = row;
      titleCells = cells;
    }
    lastRow = row;
    for (const SheetCell &cell : cells) {
      firstColumn = qMin(firstColumn, cell.column);
      lastColumn = qMax(lastColumn, cell.column);
    }
  }
  status = source->status();
  if (status != WorkbookStatus::Ok) return status;

  sheetName_ = source->sheetName();
  if (firstRow >= 0) {
    titleRow_ = firstRow;
    firstColumn_ = firstColumn;
    // Counts blank rows as well: titles in sheet row 2 and a last used row 7 give 5 rows, whatever
    // lies between.
    rowCount_ = lastRow - firstRow;
    const int columns = lastColumn - firstColumn + 1;
    for (int c = 0; c < columns; ++c) titles_ << QString();
    for (const SheetCell &cell : titleCells) titles_[cell.column - firstColumn] = cell.text;
    // The number counts from the first used column, not from the sheet's column A: with C to E in
    // use, an empty title in D becomes "F2".
    for (int c = 0; c < columns; ++c)
      if (titles_[c].isEmpty()) titles_[c] = QStringLiteral("F") + QString::number(c + 1);
  }
  for (int c = 0; c < titles_.size(); ++c) values_ << QString();
  // Set last, so IsOpen turns true only when the counting pass has succeeded.
  source_ = std::move(source);
  eof_ = true;
  return WorkbookStatus::Ok;
}

void WorkbookReader::raiseReadError() {
  const QString path = path_;
  // A caller that catches the error finds the cursor at its end, and Next does nothing until First
  // starts again.
  eof_ = true;
  throw EWorkbookError(OpenFailureMessage(path));
}

// Reads on until the source's next row lies below `row` or the sheet ends.
void WorkbookReader::readThrough(int row) {
  // Ends with pendingRow_ at `row`, beyond it, or at -1 when the sheet is over. With row 8 pending
  // and row 5 asked for, nothing is read: rows 5 to 7 are blank and row 8 waits.
  while (pendingRow_ >= 0 && pendingRow_ <= row) {
    if (pendingRow_ == row) return;
    if (!source_->nextRow(&pendingRow_, &pendingCells_, true)) {
      if (source_->status() != WorkbookStatus::Ok) raiseReadError();
      pendingRow_ = -1;
    }
  }
}

void WorkbookReader::fillCurrent() {
  // Clears just the columns that the last row set, which is cheap for wide sheets with few cells
  // filled.
  for (const int c : std::as_const(filled_)) values_[c].clear();
  filled_.clear();
  eof_ = recNo_ >= rowCount_;
  if (eof_) return;
  // Record 0 is the sheet row right under the titles: with titleRow_ 2 it is row 3.
  const int row = titleRow_ + 1 + recNo_;
  readThrough(row);
  if (pendingRow_ != row) return;  // a blank row
  // The row's texts move into the values: the cursor passes each row once.
  for (SheetCell &cell : pendingCells_) {
    const int c = cell.column - firstColumn_;
    if (c < 0 || c >= values_.size()) raiseReadError();  // the sheet changed
    values_[c] = std::move(cell.text);
    filled_ << c;
  }
}

void WorkbookReader::First() {
  if (!source_) {
    eof_ = true;
    return;
  }
  recNo_ = 0;
  // With rowCount_ 0 this sets the end without touching the source.
  if (titleRow_ < 0) {
    fillCurrent();  // an empty sheet
    return;
  }
  if (source_->rewind() != WorkbookStatus::Ok) raiseReadError();
  // Start the stream at the title row, which the rows follow.
  pendingRow_ = -1;
  pendingCells_.clear();
  // Only the position matters here, as openSource has kept the titles. The title row stays
  // pending, and readThrough steps past it because it lies above record 0.
  do {
    if (!source_->nextRow(&pendingRow_, &pendingCells_, false)) {
      if (source_->status() != WorkbookStatus::Ok) raiseReadError();
      pendingRow_ = -1;
      break;
    }
  } while (pendingRow_ < titleRow_);
  if (pendingRow_ >= 0 && pendingRow_ > titleRow_) raiseReadError();  // the sheet changed
  fillCurrent();
}

void WorkbookReader::Next() {
  // Stopping at the end keeps recNo_ from passing rowCount_; before First, the end flag set by
  // opening has the same effect.
  if (!source_ || eof_) return;
  ++recNo_;
  fillCurrent();
}

}  // namespace qz::office

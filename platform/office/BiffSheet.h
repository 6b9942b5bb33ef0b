#pragma once
// A worksheet in BIFF records: the first worksheet of an .xls workbook stream (BIFF8 or BIFF5,
// with the workbook's shared strings, formats, code page and date system), or a bare
// worksheet stream as the program's own export writes it (BOF, LABEL, RK, NUMBER, BLANK, EOF).
//
// Opening checks every record of the sheet and files the records that hold values by row, so
// that rows are read in order however their cells are ordered in the stream.
#include <QByteArray>
#include <QList>
#include <QStringDecoder>
#include <memory>
#include <vector>

#include "platform/office/CellText.h"
#include "platform/office/SheetSource.h"

namespace qz::office::detail {

class BiffSheet : public SheetSource {
 public:
  // A bare worksheet stream: its first record is a worksheet BOF.
  static bool isWorksheetStream(const QByteArray &data);
  // The stream of a workbook ("Workbook" or "Book" of a compound file) or a bare worksheet
  // stream.
  BiffSheet(QByteArray stream, bool bare, const WorkbookLimits &limits);
  ~BiffSheet() override;

  WorkbookStatus open();

  QString sheetName() const override { return sheetName_; }
  WorkbookStatus rewind() override;
  bool nextRow(int *row, QList<SheetCell> *cells, bool texts) override;
  WorkbookStatus status() const override { return status_; }

 private:
  struct Record {
    quint16 type = 0;
    quint16 length = 0;
    qsizetype data = 0;  // offset of the record's data
  };
  // The record at `at`; false when the stream ends there or the record passes its end.
  bool recordAt(qsizetype at, Record *record) const;
  WorkbookStatus readGlobals();
  WorkbookStatus readSharedStrings(qsizetype at, qsizetype *next);
  WorkbookStatus checkWorksheet(qsizetype at, bool *isWorksheet) const;
  WorkbookStatus fileRecords();
  // The cells of a value record; false when it is malformed. `row` gets the record's row.
  bool decodeCells(const Record &record, qsizetype next, bool texts, int *row,
                   QList<SheetCell> *cells);
  bool decodeString(qsizetype at, qsizetype length, int countBytes, QString *text);
  QString decode8Bit(const char *bytes, qsizetype length);
  QString numberCell(double value, quint16 xf, bool *ok) const;
  bool isValueRecord(quint16 type) const;

  QByteArray stream_;
  bool bare_;
  WorkbookLimits limits_;
  int version_ = 5;  // 8 for BIFF8 texts in Unicode, else 8-bit texts in the code page
  int codePage_ = 936;
  bool date1904_ = false;
  StringTable strings_;
  QList<DateKind> xfKinds_;
  QString sheetName_;
  qsizetype sheetAt_ = 0;
  std::unique_ptr<QStringDecoder> decoder_;

  // Value records of the sheet, by row: those of row r are offsets_[rowStart_[r] ..
  // rowStart_[r + 1]).
  std::vector<quint32> rowStart_;
  std::vector<quint32> offsets_;
  int nextRow_ = 0;
  WorkbookStatus status_ = WorkbookStatus::Ok;
};

}  // namespace qz::office::detail

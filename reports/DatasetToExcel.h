#pragma once
// The rows of an open dataset written as a spreadsheet file of one worksheet in BIFF records,
// without any spreadsheet program: optional header lines, a row of column titles, one row per
// record and optional footer lines. The stream holds a worksheet BOF, a CODEPAGE record (936:
// the texts are GBK bytes), the cell records and EOF; no dimensions, fonts or formats.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "library/QZFun.h"
#include "platform/db/DataSet.h"

class QIODevice;
class QSaveFile;

class TDatasetToExcel : public QObject {
  Q_OBJECT

 public:
  // The last row a worksheet of this format can address (rows count from 0).
  static constexpr int MaxRow = 0xFFFF;
  // The longest text a LABEL record can carry, in bytes (its record length is 16-bit too).
  static constexpr int MaxLabelBytes = 0xFFFF - 8;

  explicit TDatasetToExcel(QObject *owner = nullptr);
  ~TDatasetToExcel() override;

  // The dataset to export; not owned.
  QPointer<TDataSet> Dataset;
  // A leading column "序号" with the record number.
  bool ID = false;

  // Columns (Name = field name, Caption = title; an entry without a field name is skipped),
  // header and footer lines (Name = the text, Caption = when set, a text one row above it; an
  // entry without a text is skipped). The sheet is written into a temporary file in the target's
  // folder, which replaces an existing file of that name only once it is complete: without a
  // dataset or rows, and after any failure, the target stays as it was. A file that cannot be
  // created or written raises EFCreateError or EWriteError; a column naming a field the dataset
  // lacks raises the dataset's error.
  void SaveToFile(const QString &fileName, const TExcelFieldArray &columns,
                  const TExcelFieldArray &headers, const TExcelFieldArray &footers);
  // Writes the records into the open file.
  void WriteSheet();

 protected:
  // The device the records go through into the temporary file: the file itself, unless a test
  // puts one in between.
  virtual QIODevice &sheetStream(QSaveFile &file);

 private:
  void writeRecord(quint16 type, const QByteArray &data);
  void writeBOF();
  void writeCodePage();
  void writeEOF();
  // At a given place; the column does not move.
  void writeLabelAt(quint16 row, quint16 column, const QString &text);
  // At the next cell of the row; the column moves one to the right.
  void writeLabel(const QString &text);
  void writeNumber(double value);
  void writeInteger(qint64 value);
  void writeBlank();
  void writeField(TField *field);
  int headerHeight() const;

  quint16 column_ = 0;
  quint16 row_ = 0;
  QIODevice *stream_ = nullptr;
  bool rowsCut_ = false;
  TBookmark bookmark_;
  QString fileName_;
  TExcelFieldArray columns_;
  TExcelFieldArray headers_;
  TExcelFieldArray footers_;
};

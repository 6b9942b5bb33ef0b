#include "reports/DatasetToExcel.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

#include "platform/core/Gbk.h"
#include "platform/db/Field.h"

namespace {

constexpr quint16 kBOF = 0x0809;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRK = 0x027E;
constexpr quint16 kBlank = 0x0201;
constexpr quint16 kEOF = 0x000A;
constexpr quint16 kBlankFormat = 0x0017;

// What an RK record can hold as an integer: 30 bits with the sign.
constexpr qint64 kRKMin = -(qint64(1) << 29);
constexpr qint64 kRKMax = (qint64(1) << 29) - 1;

void put16(QByteArray &data, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  data.append(bytes, 2);
}

void put32(QByteArray &data, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  data.append(bytes, 4);
}

void putDouble(QByteArray &data, double value) {
  quint64 bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  char bytes[8];
  qToLittleEndian(bits, bytes);
  data.append(bytes, 8);
}

QByteArray cellHead(quint16 row, quint16 column, quint16 format) {
  QByteArray data;
  put16(data, row);
  put16(data, column);
  put16(data, format);
  return data;
}

bool isIntegerType(TFieldType type) {
  return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
         type == TFieldType::ftWord || type == TFieldType::ftLargeint;
}

bool isFloatType(TFieldType type) {
  return type == TFieldType::ftFloat || type == TFieldType::ftCurrency;
}

bool isBlobType(TFieldType type) {
  return type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo ||
         type == TFieldType::ftGraphic || type == TFieldType::ftBlob;
}

QString rowsCutMessage() {
  return QStringLiteral("导出的数据超过了Excel文件的65536行，后面的记录没有导出");
}

}  // namespace

TDatasetToExcel::TDatasetToExcel(QObject *owner) : QObject(owner) {}

TDatasetToExcel::~TDatasetToExcel() = default;

void TDatasetToExcel::SaveToFile(const QString &fileName, const TExcelFieldArray &columns,
                                 const TExcelFieldArray &headers, const TExcelFieldArray &footers) {
  columns_ = columns;
  headers_ = headers;
  footers_ = footers;
  // Without anything to write the user's file is not touched: the sheet only says why.
  TDataSet *data = Dataset;
  if (!data || !data->Active() || data->IsEmpty()) {
    stream_ = nullptr;
    WriteSheet();
    return;
  }
  // The file replaces the target only when it is complete with its EOF; until then, and after
  // any failure, the target keeps its bytes and the temporary file goes.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(QStringLiteral("Excel文件创建过程发生错误：") +
                        QDir::toNativeSeparators(fileName));
  stream_ = &sheetStream(file);
  fileName_ = fileName;
  row_ = 0;
  column_ = 0;
  rowsCut_ = false;
  struct CloseStream {
    TDatasetToExcel *writer;
    ~CloseStream() { writer->stream_ = nullptr; }
  } closeStream{this};
  WriteSheet();
  // A disk that filled up is reported, never the success.
  if (!file.commit())
    throw EWriteError(QStringLiteral("Excel文件写入过程发生错误：") +
                      QDir::toNativeSeparators(fileName_));
  if (rowsCut_) ShowPromptMessage(rowsCutMessage());
  ShowPromptMessage(QStringLiteral("数据成功导出到：") + fileName_);
}

QIODevice &TDatasetToExcel::sheetStream(QSaveFile &file) { return file; }

void TDatasetToExcel::writeRecord(quint16 type, const QByteArray &data) {
  QByteArray record;
  record.reserve(4 + data.size());
  put16(record, type);
  put16(record, quint16(data.size()));
  record.append(data);
  if (stream_->write(record) != record.size())
    throw EWriteError(QStringLiteral("Excel文件写入过程发生错误：") +
                      QDir::toNativeSeparators(fileName_));
}

void TDatasetToExcel::writeBOF() {
  QByteArray data;
  put16(data, 0x0000);  // version
  put16(data, 0x0010);  // a worksheet
  put16(data, 0x0000);
  put16(data, 0x0000);
  writeRecord(kBOF, data);
}

void TDatasetToExcel::writeCodePage() {
  // The texts are GBK bytes; without this record spreadsheet programs read them in a Western
  // code page and show them garbled.
  QByteArray data;
  put16(data, 936);
  writeRecord(kCodePage, data);
}

void TDatasetToExcel::writeEOF() { writeRecord(kEOF, QByteArray()); }

void TDatasetToExcel::writeLabelAt(quint16 row, quint16 column, const QString &text) {
  // A longer text would not fit the record's length; it is cut between two characters.
  const QByteArray bytes = qz::gbk::encode(qz::gbk::cutToBytes(text, MaxLabelBytes));
  QByteArray data = cellHead(row, column, 0);
  put16(data, quint16(bytes.size()));
  data.append(bytes);
  writeRecord(kLabel, data);
}

void TDatasetToExcel::writeLabel(const QString &text) {
  writeLabelAt(row_, column_, text);
  ++column_;
}

void TDatasetToExcel::writeNumber(double value) {
  QByteArray data = cellHead(row_, column_, 0);
  putDouble(data, value);
  writeRecord(kNumber, data);
  ++column_;
}

void TDatasetToExcel::writeInteger(qint64 value) {
  // An integer beyond the RK record's 30 bits keeps its value as a NUMBER.
  if (value < kRKMin || value > kRKMax) {
    writeNumber(double(value));
    return;
  }
  QByteArray data = cellHead(row_, column_, 0);
  put32(data, quint32(qint32(value) * 4 + 2));
  writeRecord(kRK, data);
  ++column_;
}

void TDatasetToExcel::writeBlank() {
  writeRecord(kBlank, cellHead(row_, column_, kBlankFormat));
  ++column_;
}

void TDatasetToExcel::writeField(TField *field) {
  const QString text = field->AsString();
  if (text.isEmpty()) {
    writeBlank();
    return;
  }
  const TFieldType type = field->DataType();
  if (isIntegerType(type)) {
    writeInteger(field->Value().toLongLong());
  } else if (isFloatType(type)) {
    writeNumber(field->AsFloat());
  } else if (isBlobType(type)) {
    writeLabel(QString());
  } else {
    writeLabel(text);
  }
}

int TDatasetToExcel::headerHeight() const {
  // The tallest line decides, so that no header text lies under the title row.
  int height = 0;
  for (const TExcelFieldName &item : headers_) {
    if (item.Name.isEmpty()) continue;
    height = qMax(height, item.Caption.isEmpty() ? 1 : 2);
  }
  return height;
}

void TDatasetToExcel::WriteSheet() {
  TDataSet *data = Dataset;
  if (!data || !data->Active()) {
    ShowPromptMessage(QStringLiteral("没有数据源"));
    return;
  }
  if (data->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有数据"));
    return;
  }

  writeBOF();
  writeCodePage();

  for (int i = 0; i < headers_.size(); ++i) {
    const TExcelFieldName &item = headers_[i];
    if (item.Name.isEmpty()) continue;
    if (!item.Caption.isEmpty()) {
      writeLabelAt(0, quint16(i), item.Caption);
      writeLabelAt(1, quint16(i), item.Name);
    } else {
      writeLabelAt(0, quint16(i), item.Name);
    }
  }
  row_ = quint16(headerHeight());

  column_ = 0;
  if (ID) writeLabel(QStringLiteral("序号"));
  for (const TExcelFieldName &item : columns_)
    if (!item.Name.isEmpty()) writeLabel(item.Caption);
  ++row_;
  column_ = 0;

  // The dataset goes back to where it was and its controls follow it again, also when a
  // column names a field it lacks.
  data->DisableControls();
  bookmark_ = data->GetBookmark();
  struct RestoreDataset {
    TDatasetToExcel *writer;
    TDataSet *data;
    ~RestoreDataset() {
      if (writer->bookmark_ && data->BookmarkValid(writer->bookmark_))
        data->GotoBookmark(writer->bookmark_);
      data->FreeBookmark(writer->bookmark_);
      data->EnableControls();
    }
  } restore{this, data};

  // Records past the last row a sheet can address are left out, and the user is told.
  bool rowsCut = false;
  bool sheetFull = false;
  int recordNumber = 0;
  for (data->First(); !data->Eof(); data->Next()) {
    if (sheetFull) {
      rowsCut = true;
      break;
    }
    ++recordNumber;
    if (ID) writeInteger(recordNumber);
    for (const TExcelFieldName &item : columns_) {
      if (item.Name.isEmpty()) continue;
      writeField(data->FieldByName(item.Name));
    }
    column_ = 0;
    if (row_ == MaxRow)
      sheetFull = true;
    else
      ++row_;
  }

  const int footerRow = sheetFull ? MaxRow + 1 : int(row_);
  const int offset = ID ? 1 : 0;
  for (int j = 0; j < footers_.size(); ++j) {
    const TExcelFieldName &item = footers_[j];
    if (item.Name.isEmpty()) continue;
    const int needed = item.Caption.isEmpty() ? 1 : 2;
    if (footerRow + needed - 1 > MaxRow) continue;
    const quint16 column = quint16(j + offset);
    if (!item.Caption.isEmpty()) {
      writeLabelAt(quint16(footerRow), column, item.Caption);
      writeLabelAt(quint16(footerRow + 1), column, item.Name);
    } else {
      writeLabelAt(quint16(footerRow), column, item.Name);
    }
  }

  writeEOF();
  // Told once the file is in place.
  rowsCut_ = rowsCut;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_DatasetToExcel.cpp"

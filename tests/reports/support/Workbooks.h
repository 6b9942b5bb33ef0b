#pragma once
// Reading back what the .XLS export wrote: the records of a BIFF stream and the cells of that
// stream as a spreadsheet reader (freexl) sees them. The .xlsx workbooks are read by
// tests/support/XlsxCells.h.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <ostream>

namespace qz::test {

QByteArray readFileBytes(const QString &path);

struct BiffRecord {
  quint16 type = 0;
  QByteArray data;
};
// The records of a stream; false in *ok when the stream does not end on a record boundary.
QList<BiffRecord> parseBiff(const QByteArray &stream, bool *ok);

// Little-endian building blocks for records written by hand.
QByteArray le16(quint16 value);
QByteArray le32(quint32 value);
QByteArray leDouble(double value);
QByteArray biffRecord(quint16 type, const QByteArray &data);

// A cell as a reader gives it back.
struct ReadCell {
  enum Kind { Null, Integer, Double, Text, Other };
  Kind kind = Null;
  qint64 integer = 0;
  double number = 0;
  QString text;
};
// Equal kind and value.
inline bool operator==(const ReadCell &a, const ReadCell &b) {
  return a.kind == b.kind && a.integer == b.integer && a.number == b.number && a.text == b.text;
}
using CellMap = QMap<QPair<int, int>, ReadCell>;  // (row, column) from 0

// freexl reads workbooks only inside a compound file with the workbook's globals, so the
// worksheet stream is put, byte for byte, behind a BIFF5 globals part (BOF, code page 936,
// one sheet) in a compound file at `path`; freexl then reads its cells. `error` gets freexl's
// code on failure.
bool readSheetStreamWithFreexl(const QByteArray &sheetStream, const QString &path, CellMap *cells,
                               int *error);

}  // namespace qz::test

inline void PrintTo(const qz::test::ReadCell &cell, std::ostream *os) {
  *os << "{kind " << int(cell.kind) << ", " << cell.integer << ", " << cell.number << ", \""
      << cell.text.toStdString() << "\"}";
}

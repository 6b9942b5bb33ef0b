#pragma once
// What the workbook reader asks of each format's sheet reader, and the string table they share.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

#include "platform/office/WorkbookReader.h"

namespace qz::office::detail {

// One worksheet, read from the top, row by row.
class SheetSource {
 public:
  virtual ~SheetSource() = default;
  virtual QString sheetName() const = 0;
  // Back to the top of the sheet.
  virtual WorkbookStatus rewind() = 0;
  // The next row that holds a cell with a value (a text, also an empty one, a number, a
  // boolean, an error or a formula's result; not a blank), in ascending order of rows, with
  // its cells in any order; a later cell of a column replaces an earlier one. False at the end
  // of the sheet, and on a failure, which status() then tells. With `texts` false the cells
  // carry their columns only.
  virtual bool nextRow(int *row, QList<SheetCell> *cells, bool texts) = 0;
  virtual WorkbookStatus status() const = 0;
};

// Many short texts kept as one block of UTF-8, so that a table of a million strings does not
// cost a million allocations.
class StringTable {
 public:
  void append(QStringView text) { appendUtf8(text.toUtf8()); }
  void appendUtf8(QByteArrayView utf8) {
    bytes_ += utf8;
    ends_.push_back(quint32(bytes_.size()));
  }
  qsizetype size() const { return qsizetype(ends_.size()); }
  qsizetype byteSize() const { return bytes_.size(); }
  QString at(qsizetype index) const {
    const quint32 begin = index == 0 ? 0 : ends_[size_t(index - 1)];
    return QString::fromUtf8(bytes_.constData() + begin, qsizetype(ends_[size_t(index)] - begin));
  }
  void clear() {
    bytes_.clear();
    ends_.clear();
  }
  // Gives back what growing left spare, once the table is complete.
  void squeeze() {
    bytes_.squeeze();
    ends_.shrink_to_fit();
  }

 private:
  QByteArray bytes_;
  std::vector<quint32> ends_;
};

}  // namespace qz::office::detail

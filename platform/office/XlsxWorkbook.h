#pragma once
// A workbook written as an .xlsx file, cell by cell, in place of a spreadsheet application
// driven by automation. Rows and columns count from 0. The sheet is written row by row: a row is
// done once a cell of a later row is written, and a cell of a row before the last one written
// is refused. The file is there only after Close.
#include <QByteArray>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qz::office {

class XlsxWorkbook {
 public:
  explicit XlsxWorkbook(const QString &fileName);
  // Closes (writes) the workbook when Close was not called.
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook &) = delete;
  XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

  bool IsOpen() const { return workbook_ != nullptr; }
  // Adds the sheet the cells go to; false for a name a spreadsheet refuses (empty, longer than
  // 31 characters, one of []:*?/\ in it, or a name already used).
  bool AddSheet(const QString &name);
  // A text; `asText` gives the cell the text format "@", so that a spreadsheet keeps digits as
  // they are.
  bool WriteString(int row, int column, const QString &text, bool asText = false);
  bool WriteNumber(int row, int column, double value);
  // Writes the file; false when it could not be written.
  bool Close();

 private:
  lxw_workbook *workbook_ = nullptr;
  lxw_worksheet *sheet_ = nullptr;
  lxw_format *textFormat_ = nullptr;
  // The UTF-8 of the text being written, its memory kept from cell to cell.
  QByteArray utf8_;
};

}  // namespace qz::office

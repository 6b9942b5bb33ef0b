#include "platform/office/XlsxWorkbook.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QStringEncoder>

namespace qz::office {

XlsxWorkbook::XlsxWorkbook(const QString &fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  // Streamed: a row goes out, its texts in its cells, as soon as the next one starts, instead
  // of every cell and a table of the shared texts held in memory until Close. Spreadsheets read
  // the same cells either way; a large export takes little memory and about a third less time.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  workbook_ = workbook_new_opt(path.constData(), &options);
}

XlsxWorkbook::~XlsxWorkbook() { Close(); }

bool XlsxWorkbook::AddSheet(const QString &name) {
  if (!workbook_ || name.isEmpty()) return false;
  const QByteArray utf8 = name.toUtf8();
  if (workbook_validate_sheet_name(workbook_, utf8.constData()) != LXW_NO_ERROR) return false;
  sheet_ = workbook_add_worksheet(workbook_, utf8.constData());
  return sheet_ != nullptr;
}

bool XlsxWorkbook::WriteString(int row, int column, const QString &text, bool asText) {
  if (!sheet_ || row < 0 || column < 0) return false;
  lxw_format *format = nullptr;
  if (asText) {
    if (!textFormat_) {
      textFormat_ = workbook_add_format(workbook_);
      // The built-in text format "@".
      format_set_num_format_index(textFormat_, 49);
    }
    format = textFormat_;
  }
  if (text.isEmpty()) {
    // An empty text leaves the cell blank but keeps its format.
    return worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(column), format) == LXW_NO_ERROR;
  }
  // The library copies the text; a UTF-16 unit takes at most three bytes.
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  utf8_.resize(text.size() * 3 + 1);
  *encoder.appendToBuffer(utf8_.data(), text) = '\0';
  return worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column), utf8_.constData(),
                                format) == LXW_NO_ERROR;
}

bool XlsxWorkbook::WriteNumber(int row, int column, double value) {
  if (!sheet_ || row < 0 || column < 0) return false;
  return worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value, nullptr) ==
         LXW_NO_ERROR;
}

bool XlsxWorkbook::Close() {
  if (!workbook_) return false;
  // A workbook without a sheet cannot be opened by a spreadsheet.
  if (!sheet_) workbook_add_worksheet(workbook_, nullptr);
  const lxw_error result = workbook_close(workbook_);
  workbook_ = nullptr;
  sheet_ = nullptr;
  textFormat_ = nullptr;
  return result == LXW_NO_ERROR;
}

}  // namespace qz::office

// Every value as text, read from the cell itself: one table of typed cells over workbooks made
// from the same CSV by LibreOffice (.xls and .xlsx), written with libxlsxwriter (and turned
// into .xls by LibreOffice), and a workbook of the 1904 date system.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QTemporaryDir>
#include <optional>

#include "tests/platform/office/support/WorkbookFixtures.h"

namespace {

using namespace qz::office;
using namespace qz::office::test;

const QStringList kTitles{"名称", "整数", "小数", "和",       "日期", "日期时间", "时间",
                          "真假", "错误", "公式", "文字公式", "空",   ""};

// The typed workbook as libxlsxwriter writes it; the error cell, which libxlsxwriter cannot
// cache, is given its cached error afterwards.
bool writeTypedWorkbook(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  lxw_workbook *book = workbook_new(name.constData());
  lxw_worksheet *sheet = workbook_add_worksheet(book, "typed");
  lxw_format *date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_format *dateTime = workbook_add_format(book);
  format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
  lxw_format *time = workbook_add_format(book);
  format_set_num_format(time, "hh:mm:ss");
  for (int c = 0; c < kTitles.size(); ++c)
    if (!kTitles[c].isEmpty())
      worksheet_write_string(sheet, 0, lxw_col_t(c), kTitles[c].toUtf8().constData(), nullptr);
  worksheet_write_string(sheet, 1, 0, "中文文本", nullptr);
  worksheet_write_number(sheet, 1, 1, 12, nullptr);
  worksheet_write_number(sheet, 1, 2, 1.5, nullptr);
  worksheet_write_formula_num(sheet, 1, 3, "=0.1+0.2", nullptr, 0.1 + 0.2);
  lxw_datetime day{2024, 3, 5, 0, 0, 0};
  worksheet_write_datetime(sheet, 1, 4, &day, date);
  lxw_datetime moment{2024, 3, 5, 14, 30, 15};
  worksheet_write_datetime(sheet, 1, 5, &moment, dateTime);
  lxw_datetime clock{0, 0, 0, 8, 15, 30};
  worksheet_write_datetime(sheet, 1, 6, &clock, time);
  worksheet_write_boolean(sheet, 1, 7, 1, nullptr);
  worksheet_write_formula_num(sheet, 1, 8, "=1/0", nullptr, 0);
  worksheet_write_formula_num(sheet, 1, 9, "=2*3", nullptr, 6);
  worksheet_write_formula_str(sheet, 1, 10, "=\"甲\"&\"乙\"", nullptr, "甲乙");
  worksheet_write_string(sheet, 1, 12, "尾", nullptr);
  if (workbook_close(book) != LXW_NO_ERROR) return false;

  QList<ZipPart> parts = unzipParts(readBytes(path));
  for (ZipPart &part : parts) {
    if (part.name != "xl/worksheets/sheet1.xml") continue;
    const QByteArray before = "<c r=\"I2\"><f>1/0</f><v>0</v></c>";
    if (!part.data.contains(before)) return false;
    part.data.replace(before, "<c r=\"I2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>");
  }
  return writeBytes(path, zipBytes(parts));
}

// A workbook of the 1904 date system: libxlsxwriter writes the serial, the workbook part is
// told the date system.
bool write1904Workbook(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  lxw_workbook *book = workbook_new(name.constData());
  lxw_worksheet *sheet = workbook_add_worksheet(book, "mac");
  lxw_format *date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  worksheet_write_string(sheet, 0, 0, "日期", nullptr);
  lxw_datetime day{2024, 3, 5, 0, 0, 0};
  worksheet_write_number(sheet, 1, 0, lxw_datetime_to_excel_date_epoch(&day, LXW_EPOCH_1904), date);
  if (workbook_close(book) != LXW_NO_ERROR) return false;
  QList<ZipPart> parts = unzipParts(readBytes(path));
  for (ZipPart &part : parts) {
    if (part.name != "xl/workbook.xml") continue;
    if (!part.data.contains("<workbookPr ")) return false;
    part.data.replace("<workbookPr ", "<workbookPr date1904=\"1\" ");
  }
  return writeBytes(path, zipBytes(parts));
}

TEST(WorkbookValuesTest, TypedCellsReadAsTheSameTextsInEveryFormat) {
  QTemporaryDir dir;
  const QString csv = dir.filePath("typed-csv.csv");
  ASSERT_TRUE(
      writeCsv(csv, {kTitles,
                     {"中文文本", "12", "1.5", "=0.1+0.2", "2024-03-05", "2024-03-05 14:30:15",
                      "08:15:30", "TRUE", "=1/0", "=2*3", "=\"甲\"&\"乙\"", "", "尾"}}));
  const QString typed = dir.filePath("typed-lxw.xlsx");
  ASSERT_TRUE(writeTypedWorkbook(typed));
  const QString mac = dir.filePath("mac-lxw.xlsx");
  ASSERT_TRUE(write1904Workbook(mac));
  QString error;
  const QStringList xls =
      convertWithLibreOffice({csv, typed, mac}, "xls", dir.filePath("out"), &error);
  ASSERT_EQ(xls.size(), 3) << error.toStdString();
  const QStringList xlsx = convertWithLibreOffice({csv}, "xlsx", dir.filePath("out"), &error);
  ASSERT_EQ(xlsx.size(), 1) << error.toStdString();

  struct Source {
    const char *what;
    QString path;
  };
  const Source sources[] = {{"CSV as .xls by LibreOffice", xls[0]},
                            {"CSV as .xlsx by LibreOffice", xlsx[0]},
                            {"libxlsxwriter .xlsx", typed},
                            {"libxlsxwriter .xlsx as .xls by LibreOffice", xls[1]}};
  // One column per source. LibreOffice and libxlsxwriter keep numbers in .xlsx with 15 and 16
  // digits, so there the sum's cell holds 0.3 itself, where an .xls keeps the double as it was
  // computed; and LibreOffice's .xls keeps 0 as the cached result of a formula that gives a
  // text (xlrd reads the same 0 there).
  const struct {
    const char *title;
    const char *texts[4];
  } cases[] = {
      {"名称", {"中文文本", "中文文本", "中文文本", "中文文本"}},
      {"整数", {"12", "12", "12", "12"}},
      {"小数", {"1.5", "1.5", "1.5", "1.5"}},
      {"和", {"0.30000000000000004", "0.3", "0.3", "0.3"}},
      {"日期", {"2024-03-05", "2024-03-05", "2024-03-05", "2024-03-05"}},
      {"日期时间",
       {"2024-03-05 14:30:15", "2024-03-05 14:30:15", "2024-03-05 14:30:15",
        "2024-03-05 14:30:15"}},
      {"时间", {"08:15:30", "08:15:30", "08:15:30", "08:15:30"}},
      {"真假", {"TRUE", "TRUE", "TRUE", "TRUE"}},
      {"错误", {"", "", "", ""}},
      {"公式", {"6", "6", "6", "6"}},
      {"文字公式", {"0", "甲乙", "甲乙", "0"}},
      {"空", {"", "", "", ""}},
      {"F13", {"尾", "尾", "尾", "尾"}},
  };
  for (int s = 0; s < 4; ++s) {
    const Source &source = sources[s];
    SCOPED_TRACE(source.what);
    const SheetText sheet = readSheet(source.path);
    ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
    QStringList titles = kTitles;
    titles.last() = "F13";
    EXPECT_EQ(sheet.titles, titles);
    ASSERT_EQ(sheet.rowCount, 1);
    ASSERT_EQ(sheet.rows.size(), 1);
    for (const auto &c : cases)
      EXPECT_EQ(sheet.column(QString::fromUtf8(c.title)).value(0), QString::fromUtf8(c.texts[s]))
          << c.title;
  }

  for (const QString &path : {mac, xls[2]}) {
    SCOPED_TRACE(path.toStdString());
    const SheetText sheet = readSheet(path);
    ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
    EXPECT_EQ(sheet.column("日期"), QStringList{"2024-03-05"});
  }
}

}  // namespace

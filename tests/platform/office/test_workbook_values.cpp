// Every value as text, read from the cell itself: one table of typed cells over workbooks made
// from the same CSV by LibreOffice (.xls and .xlsx), written with libxlsxwriter (and turned
// into .xls by LibreOffice), and a workbook of the 1904 date system.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <optional>

#include "tests/platform/office/support/WorkbookFixtures.h"

namespace {

using namespace qz::office;
using namespace qz::office::test;

TEST(WorkbookValuesTest, TypedCellsReadAsTheSameTextsInEveryFormat) {
  QTemporaryDir dir;
  const QString csv = dir.filePath("typed-csv.csv");
  ASSERT_TRUE(writeCsv(csv, typedCsvRows()));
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
    QStringList titles = typedTitles();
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

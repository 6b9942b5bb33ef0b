// Which sheet, which titles, which rows: the first worksheet in workbook order, the titles of
// its first used row, the rows down to its last used row with blank rows kept, the reader that
// each extension takes, and the cursor over the rows.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QTemporaryDir>

#include "tests/platform/office/support/WorkbookFixtures.h"

namespace {

using namespace qz::office;
using namespace qz::office::test;

// Each test gets its own temporary directory, removed with its contents when the fixture is
// destroyed. A test puts its workbooks there through path(), straight away or by way of convert(),
// and reads them back with readSheet() or a WorkbookReader of its own.
class WorkbookLayoutTest : public ::testing::Test {
 protected:
  QString path(const QString &name) const { return dir_.filePath(name); }
  // The CSV files as .xls and .xlsx written by LibreOffice: {xls, xlsx} for each.
  QList<QStringList> convert(const QStringList &csvFiles) {
    QString error;
    const QStringList xls = convertWithLibreOffice(csvFiles, "xls", path("out"), &error);
    // EXPECT and not ASSERT: gtest's fatal assertions return void, so they do not compile in a
    // function that returns a list. The callers therefore assert the size of the result before
    // they index it.
    EXPECT_EQ(xls.size(), csvFiles.size()) << error.toStdString();
    const QStringList xlsx = convertWithLibreOffice(csvFiles, "xlsx", path("out"), &error);
    EXPECT_EQ(xlsx.size(), csvFiles.size()) << error.toStdString();
    QList<QStringList> out;
    // Stops at the shorter list, so a failed conversion gives fewer pairs and no index out of
    // range: three .xls and no .xlsx give an empty list.
    for (int i = 0; i < xls.size() && i < xlsx.size(); ++i) out << QStringList{xls[i], xlsx[i]};
    return out;
  }

  QTemporaryDir dir_;
};

TEST_F(WorkbookLayoutTest, TheFirstWorksheetInWorkbookOrderPassingOverAChartSheet) {
  const QByteArray name = QFile::encodeName(path("charts.xlsx"));
  lxw_workbook *book = workbook_new(name.constData());
  // The order of these three calls is the order of the sheets in the workbook. B is added before
  // A, so that choosing by name order would give A and fail below.
  lxw_chartsheet *chartSheet = workbook_add_chartsheet(book, "图表");
  lxw_worksheet *b = workbook_add_worksheet(book, "B");
  lxw_worksheet *a = workbook_add_worksheet(book, "A");
  worksheet_write_string(b, 0, 0, "在B", nullptr);
  worksheet_write_number(b, 1, 0, 1, nullptr);
  worksheet_write_number(b, 2, 0, 2, nullptr);
  worksheet_write_string(a, 0, 0, "在A", nullptr);
  lxw_chart *chart = workbook_add_chart(book, LXW_CHART_COLUMN);
  // The range A2:A3 is the two numbers written to B at the zero-based rows 1 and 2.
  chart_add_series(chart, nullptr, "=B!$A$2:$A$3");
  chartsheet_set_chart(chartSheet, chart);
  // The defined name points into A, the sheet that must not be chosen.
  workbook_define_name(book, "范围", "=A!$A$1");
  // Closing writes the file and frees the workbook, so none of the pointers above may be used
  // after it.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  // The chart sheet stands first in the workbook part.
  const QList<ZipPart> parts = unzipParts(readBytes(path("charts.xlsx")));
  for (const ZipPart &part : parts)
    if (part.name == "xl/workbook.xml") {
      const QByteArray xml = part.data;
      ASSERT_LT(xml.indexOf("name=\"图表\""), xml.indexOf("name=\"B\""));
      ASSERT_LT(xml.indexOf("name=\"B\""), xml.indexOf("name=\"A\""));
    }

  const SheetText sheet = readSheet(path("charts.xlsx"));
  ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
  EXPECT_EQ(sheet.name, "B");
  EXPECT_EQ(sheet.titles, QStringList{"在B"});
  EXPECT_EQ(sheet.column("在B"), (QStringList{"1", "2"}));

  // A workbook of chart sheets alone has no table to read.
  XlsxOptions options;
  // The package itself opens, so the answer is a status of its own and not that of a file that is
  // no workbook.
  options.sheets << XlsxSheetPart{"图表", {}, true};
  EXPECT_EQ(readSheetData(zipBytes(xlsxParts(options)), WorkbookFormat::Xlsx).status,
            WorkbookStatus::NoWorksheet);
}

TEST_F(WorkbookLayoutTest, RowsRunFromUnderTheTitlesToTheLastUsedRowBlankRowsIncluded) {
  // One title row and seven rows under it. Rows without any cell and rows of empty fields both
  // count as blank, and the last row is used through its second column alone.
  ASSERT_TRUE(writeCsv(path("gaps.csv"), {{"编号", "名称", "", "名称"},
                                          {"1", "甲", "", "x"},
                                          {},
                                          {"", "", "", ""},
                                          {"4", "", "", ""},
                                          {},
                                          {},
                                          {"", "丁", "", ""}}));
  ASSERT_TRUE(writeCsv(path("titles.csv"), {{"编号", "名称"}}));
  // The used range starts at B3: the rows and the column above and left of it are not read.
  ASSERT_TRUE(writeCsv(path("offset.csv"), {{}, {}, {"", "甲", "乙"}, {"", "1", "2"}}));
  // The pairs come in the order of the input: books[0] is gaps, books[1] titles and books[2]
  // offset.
  const QList<QStringList> books =
      convert({path("gaps.csv"), path("titles.csv"), path("offset.csv")});
  ASSERT_EQ(books.size(), 3);
  for (const QString &file : books[0]) {
    SCOPED_TRACE(file.toStdString());
    const SheetText sheet = readSheet(file);
    ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
    // An empty title is "F" and its column's number; a repeated title stays.
    EXPECT_EQ(sheet.titles, (QStringList{"编号", "名称", "F3", "名称"}));
    EXPECT_EQ(sheet.rowCount, 7);
    // A blank row still has one empty text for each title.
    const QStringList blank{"", "", "", ""};
    EXPECT_EQ(sheet.rows, (QList<QStringList>{{"1", "甲", "", "x"},
                                              blank,
                                              blank,
                                              {"4", "", "", ""},
                                              blank,
                                              blank,
                                              {"", "丁", "", ""}}));
    // A look-up by a repeated title takes its first column.
    WorkbookReader reader;
    ASSERT_EQ(reader.Open(file), WorkbookStatus::Ok);
    EXPECT_EQ(reader.ColumnOf("名称"), 1);
    EXPECT_EQ(reader.ColumnOf("没有"), -1);
    // The cursor has to be put on a row before a value is read; the first row here is the one with
    // "1" and "甲".
    reader.First();
    EXPECT_EQ(reader.Value("名称"), "甲");
    // An unknown title gives an empty text and no error, to match the -1 of ColumnOf.
    EXPECT_EQ(reader.Value("没有"), QString());
  }
  for (const QString &file : books[1]) {
    SCOPED_TRACE(file.toStdString());
    const SheetText sheet = readSheet(file);
    ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
    EXPECT_EQ(sheet.titles, (QStringList{"编号", "名称"}));
    // Titles without rows are a valid table: the status stays Ok and only the count is 0.
    EXPECT_EQ(sheet.rowCount, 0);
    EXPECT_TRUE(sheet.rows.isEmpty());
  }
  for (const QString &file : books[2]) {
    SCOPED_TRACE(file.toStdString());
    const SheetText sheet = readSheet(file);
    ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
    EXPECT_EQ(sheet.titles, (QStringList{"甲", "乙"}));
    // Columns count from B, where the used range starts, so no empty text stands before "1".
    EXPECT_EQ(sheet.rows, QList<QStringList>{(QStringList{"1", "2"})});
  }
}

TEST_F(WorkbookLayoutTest, AnEmptyWorksheetHasNeitherTitlesNorRows) {
  const SheetText sheet = readSheetData(zipBytes(xlsxWithRows("")), WorkbookFormat::Xlsx);
  ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
  EXPECT_TRUE(sheet.titles.isEmpty());
  EXPECT_EQ(sheet.rowCount, 0);
  // Cells with a format but no value are no used cells.
  const SheetText formatted =
      readSheetData(zipBytes(xlsxWithRows("<row r=\"1\"><c r=\"A1\" s=\"0\"/></row><row r=\"9\">"
                                          "<c r=\"C9\"/></row>")),
                    WorkbookFormat::Xlsx);
  ASSERT_EQ(formatted.status, WorkbookStatus::Ok);
  EXPECT_TRUE(formatted.titles.isEmpty());
  EXPECT_EQ(formatted.rowCount, 0);
}

TEST_F(WorkbookLayoutTest, TheExtensionChoosesTheReader) {
  // Only the last extension of the file name counts, whatever its case: .xlsx and .docx take the
  // Xlsx reader, and the others here, a missing one included, take Xls. An .xlsx in a folder's
  // name or in the middle of the file name changes nothing, and a blank after the extension is
  // passed over.
  const struct {
    const char *name;
    WorkbookFormat format;
  } names[] = {
      {"a.XLSX", WorkbookFormat::Xlsx},    {"b.DocX", WorkbookFormat::Xlsx},
      {"c.xls", WorkbookFormat::Xls},      {"d.DOC", WorkbookFormat::Xls},
      {"e.txt", WorkbookFormat::Xls},      {"f", WorkbookFormat::Xls},
      {"g.xlsx ", WorkbookFormat::Xlsx},   {"/x.xlsx/h.xls", WorkbookFormat::Xls},
      {"i.xlsx.xls", WorkbookFormat::Xls}, {"j.xls.docx", WorkbookFormat::Xlsx},
  };
  for (const auto &n : names)
    EXPECT_EQ(WorkbookReader::FormatForPath(QString::fromLatin1(n.name)), n.format) << n.name;

  ASSERT_TRUE(writeCsv(path("book.csv"), {{"名称"}, {"值"}}));
  const QList<QStringList> books = convert({path("book.csv")});
  ASSERT_EQ(books.size(), 1);
  const QByteArray xls = readBytes(books[0][0]), xlsx = readBytes(books[0][1]);

  // The same bytes under different names, and foreign content under names that fit. Half of the
  // .xlsx lacks the directory that a ZIP archive keeps at its end, so it cannot be opened as a
  // package.
  const struct {
    const char *name;
    QByteArray bytes;
    WorkbookStatus status;
  } files[] = {
      {"a.XLSX", xlsx, WorkbookStatus::Ok},
      {"b.DocX", xlsx, WorkbookStatus::Ok},
      {"c.xls", xls, WorkbookStatus::Ok},
      {"d.DOC", xls, WorkbookStatus::Ok},
      {"e.txt", xls, WorkbookStatus::Ok},
      {"f.docx", docxBytes("名称"), WorkbookStatus::NotAWorkbook},
      {"f.doc", compoundFile(QByteArray(5000, 'w'), "WordDocument"), WorkbookStatus::NotAWorkbook},
      {"g.txt", "名称\n值\n", WorkbookStatus::NotAWorkbook},
      {"h.xlsx", xlsx.left(xlsx.size() / 2), WorkbookStatus::NotAWorkbook},
      // The extension decides, not the content.
      {"i.xls", xlsx, WorkbookStatus::NotAWorkbook},
      {"j.xlsx", xls, WorkbookStatus::NotAWorkbook},
  };
  for (const auto &f : files) {
    ASSERT_TRUE(writeBytes(path(f.name), f.bytes));
    const SheetText sheet = readSheet(path(f.name));
    EXPECT_EQ(sheet.status, f.status) << f.name;
    // A file that was refused has no column to compare.
    if (f.status == WorkbookStatus::Ok) {
      EXPECT_EQ(sheet.column("名称"), QStringList{"值"}) << f.name;
    }
  }
  EXPECT_EQ(readSheet(path("missing.xls")).status, WorkbookStatus::CannotRead);
  // "out" is the folder that convert() wrote to: it exists, but it cannot be read as a file. Like
  // the missing file it must give CannotRead, apart from files that are read and turn out not to
  // be workbooks.
  EXPECT_EQ(readSheet(path("out")).status, WorkbookStatus::CannotRead);
  EXPECT_EQ(WorkbookReader::OpenFailureMessage("/home/x/a.xls"),
            QString::fromUtf8("Excel文件:/home/x/a.xls\r\n该文件打开过程发生错误,数据不能导入"));
}

TEST_F(WorkbookLayoutTest, TheCursorRunsAgainFromTheFirstRow) {
  // An RK value with bit 1 set holds an integer in its upper 30 bits, so 1 << 2 | 2 = 6 stands for
  // 1 and 3 << 2 | 2 = 14 for 3. Row 0 is the title, and row 2 has no record, so the rows 1 to 3
  // make three with a blank one in the middle.
  const QByteArray stream =
      bareSheet(label8Record(0, 0, "N") + rkRecord(1, 0, 1 << 2 | 2) + rkRecord(3, 0, 3 << 2 | 2));
  WorkbookReader reader;
  EXPECT_FALSE(reader.IsOpen());
  reader.First();  // nothing open: at the end
  EXPECT_TRUE(reader.Eof());
  ASSERT_EQ(reader.OpenData(stream, WorkbookFormat::Xls), WorkbookStatus::Ok);
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.RowCount(), 3);
  // The second run starts with the cursor at the end, so it passes only if First() goes back to
  // the first row.
  for (int run = 0; run < 2; ++run) {
    QStringList seen;
    QList<int> numbers;
    for (reader.First(); !reader.Eof(); reader.Next()) {
      seen << reader.Value(0);
      numbers << reader.RecNo();
    }
    EXPECT_EQ(seen, (QStringList{"1", "", "3"}));
    EXPECT_EQ(numbers, (QList<int>{0, 1, 2}));
    // At the end the values are one empty text per column, not those of the last row left behind.
    EXPECT_EQ(reader.Values(), QStringList{""});
    reader.Next();  // past the end stays at the end
    EXPECT_TRUE(reader.Eof());
  }
  // A failed open leaves nothing open, also after a workbook that was.
  EXPECT_EQ(reader.OpenData("no workbook", WorkbookFormat::Xls), WorkbookStatus::NotAWorkbook);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_TRUE(reader.Titles().isEmpty());
  EXPECT_EQ(reader.RowCount(), 0);
}

TEST_F(WorkbookLayoutTest, AWorkbookChangedOnDiskAfterItOpenedRaisesAnError) {
  const QString file = path("changing.xlsx");
  ASSERT_TRUE(writeBytes(file, zipBytes(xlsxWithRows("<row r=\"1\"><c t=\"inlineStr\"><is>"
                                                     "<t>名称</t></is></c></row><row r=\"2\">"
                                                     "<c><v>1</v></c></row>"))));
  WorkbookReader reader;
  ASSERT_EQ(reader.Open(file), WorkbookStatus::Ok);
  // Another program writes the file anew, in place, while the import window holds it open.
  QFile overwrite(file);
  ASSERT_TRUE(overwrite.open(QIODevice::ReadWrite));
  // ReadWrite does not truncate, so the file keeps its length and only its bytes change. A check
  // of the size alone would not notice this.
  overwrite.write(QByteArray(overwrite.size(), 'x'));
  // Closing flushes QFile's buffer, so the new bytes are in the file before the reader goes on.
  overwrite.close();
  // Open() has succeeded by now, so no status is left to report through. The error comes as an
  // exception from moving the cursor, with the same message as a failed open.
  try {
    reader.First();
    ADD_FAILURE() << "no error";
  } catch (const EWorkbookError &e) {
    EXPECT_EQ(e.Message, WorkbookReader::OpenFailureMessage(file));
  }
  // After the exception the cursor is at the end, so a loop that tests Eof() stops.
  EXPECT_TRUE(reader.Eof());
}

}  // namespace

// The texts of a workbook export as the spreadsheet programs and the program's own workbook
// reader read them, each text kept in its cell: spaces at the ends of header and footer texts,
// tabs, line breaks and markup characters inside values, and labelled header and footer lines,
// which fill two rows column by column while the sheet is written row by row.
#include <QDir>

#include "platform/office/WorkbookReader.h"
#include "reports/QZExcelUnit.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/reports/support/ExportSessionTest.h"
#include "tests/support/OutsideReaders.h"

namespace {

using qz::test::MemoryDataSet;
using qz::test::OutsideSheet;
using Column = MemoryDataSet::ColumnInfo;

struct Expected {
  int row, column;
  QString text;
};

// Rows and columns from 0.
const QList<Expected> &expectedTexts() {
  static const QList<Expected> texts = {
      {0, 0, "单位"},
      {0, 1, "年度 "},  // a header line without a label: its text in the first
                        // row
      {0, 2, "制表"},
      {1, 0, " 市档案馆 "},  // header texts are not trimmed
      {1, 2, "李四"},
      {2, 0, "名称"},
      {2, 1, "附注"},
      {3, 0, "甲\t乙"},
      {3, 1, "第一行\n第二行"},
      {4, 0, "A&B <C> \"D\" 'E'"},
      {4, 1, "1 < 2"},
      {5, 1, "制表人"},  // footer lines from the second column
      {5, 2, " 合计"},
      {6, 1, "王五 "},
  };
  return texts;
}

class WorkbookTextsReaders : public qz::test::ExportSessionTest {
 protected:
  QString exportWorkbook() {
    data.columns = {Column{"NAME", TFieldType::ftString, 40, {}, {}},
                    Column{"NOTE", TFieldType::ftMemo, 0, {}, {}}};
    data.table = {{QString(" 甲\t乙 "), QString("第一行\n第二行")},
                  {QString("A&B <C> \"D\" 'E'"), QString("1 < 2")}};
    data.Open();
    excel.DataSet = &data;
    excel.ReportName = "文字";
    excel.OutputFolder = QDir(tempPath()).filePath("exports");
    excel.ExportToExcel({{"NAME", "", "名称"}, {"NOTE", "", "附注"}},
                        {{" 市档案馆 ", "", "单位"}, {"年度 ", "", ""}, {"李四", "", "制表"}},
                        {{"王五 ", "", "制表人"}, {" 合计", "", ""}});
    EXPECT_FALSE(excel.LastFileName().isEmpty());
    return excel.LastFileName();
  }

  static void expectTexts(const OutsideSheet &sheet, const QString &textKind) {
    for (const Expected &e : expectedTexts()) {
      const auto found = sheet.cells.constFind({e.row, e.column});
      const QString where = QString("(%1,%2)").arg(e.row).arg(e.column);
      ASSERT_NE(found, sheet.cells.cend()) << where.toStdString();
      EXPECT_EQ(found->type, textKind) << where.toStdString();
      EXPECT_EQ(found->value.toString(), e.text) << where.toStdString();
    }
    EXPECT_EQ(sheet.cells.size(), expectedTexts().size());
  }

  MemoryDataSet data;
  TQZExcel excel;
};

TEST_F(WorkbookTextsReaders, OpenpyxlReadsEveryTextAsWritten) {
  const QString path = exportWorkbook();
  OutsideSheet sheet;
  ASSERT_TRUE(qz::test::readWithOpenpyxl(path, &sheet));
  EXPECT_EQ(sheet.name, "文字");
  expectTexts(sheet, "s");
}

// The import's view: the first row as the titles, the rows under it as texts, column by column.
TEST_F(WorkbookTextsReaders, TheWorkbookReaderReadsEveryTextAsWritten) {
  const QString path = exportWorkbook();
  QList<QStringList> grid(7, QStringList(3));
  for (const Expected &e : expectedTexts()) grid[e.row][e.column] = e.text;
  qz::office::WorkbookReader reader;
  ASSERT_EQ(reader.Open(path), qz::office::WorkbookStatus::Ok);
  EXPECT_EQ(reader.SheetName(), "文字");
  EXPECT_EQ(reader.Titles(), grid[0]);
  ASSERT_EQ(reader.RowCount(), grid.size() - 1);
  int row = 1;
  for (reader.First(); !reader.Eof(); reader.Next(), ++row)
    EXPECT_EQ(reader.Values(), grid[row]) << "row " << row;
  EXPECT_EQ(row, grid.size());
}

TEST_F(WorkbookTextsReaders, LibreOfficeReadsEveryTextAsWritten) {
  const QString path = exportWorkbook();
  OutsideSheet sheet;
  ASSERT_TRUE(qz::test::readWithLibreOffice(path, &sheet));
  EXPECT_EQ(sheet.name, "文字");
  expectTexts(sheet, "string");
}

}  // namespace

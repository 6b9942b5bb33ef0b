// The workbook export as the spreadsheet programs of its users read it: openpyxl and
// LibreOffice find the sheet's name, long digit strings kept as text where the text rule says
// so, numbers as numbers; a damaged workbook does not pass.
#include <QDir>

#include "reports/QZExcelUnit.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/reports/support/ExportSessionTest.h"
#include "tests/support/OutsideReaders.h"

namespace {

using qz::test::MemoryDataSet;
using qz::test::OutsideSheet;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;
using Column = MemoryDataSet::ColumnInfo;

// One grid of expected cells, exportedCells(), is held against what a reader outside the program
// finds in a freshly exported workbook. The fixture fills a dataset in memory, exports it and
// returns the file's path; a reader loads that file into an OutsideSheet, and sameCells() compares
// it by row and column, counted from 0. The grid and the fixture's table describe the same data,
// so a change to one needs the matching change to the other.
struct Cell {
  int row, column;
  QVariant value;           // a text, or a number
  bool textFormat = false;  // the text format "@", so that the digits stay as written
};

const QList<Cell> &exportedCells() {
  // Column 0 is not in the dataset: it is the running number that excel.ID = true adds. Texts that
  // read as numbers can come back as numbers: "1234567.8" has nine bytes with a point and is
  // stored as a number, while "123456789" has nine without one and stays text.
  static const QList<Cell> cells = {
      {0, 0, "序号"},
      {0, 1, "编号"},
      {0, 2, "名称"},
      {0, 3, "页数"},
      {0, 4, "重量"},
      {1, 0, 1.0},
      {1, 1, "123456789", true},     // nine digits
      {1, 2, "档案资料目录", true},  // twelve bytes
      {1, 3, 12.0},
      {1, 4, 1.5},
      {2, 0, 2.0},
      {2, 1, "1234567890123", true},
      {2, 2, "张三"},
      {2, 3, 300.0},
      {2, 4, -0.25},
      {3, 0, 3.0},
      {3, 1, 12345678.0},  // eight digits: a number
      {3, 2, "会计"},      // (3, 3) is empty
      {3, 4, 0.0},
      {4, 0, 4.0},
      {4, 1, 1234567.8},  // (4, 2) is empty
      {4, 3, 7.0},
      {4, 4, 2.0},
  };
  return cells;
}

// Every cell in place with its kind and value (and, when the reader tells, the text format).
AssertionResult sameCells(const OutsideSheet &sheet, const QString &textKind,
                          const QString &numberKind, bool formats) {
  QStringList wrong;
  for (const Cell &c : exportedCells()) {
    const auto found = sheet.cells.constFind({c.row, c.column});
    // The type of the expected QVariant selects both the kind to look for and the comparison, so
    // numbers in the grid must be written as doubles, 12.0 and not "12".
    const bool text = c.value.typeId() == QMetaType::QString;
    const QString where = QString("(%1,%2)").arg(c.row).arg(c.column);
    if (found == sheet.cells.cend()) {
      wrong << where + " missing";
    } else if (found->type != (text ? textKind : numberKind)) {
      wrong << where + " is a " + found->type + " holding " + found->value.toString();
    } else if (text ? found->value.toString() != c.value.toString()
                    : found->value.toDouble() != c.value.toDouble()) {
      wrong << where + " holds " + found->value.toString();
    } else if (formats && (found->format == QLatin1String("@")) != c.textFormat) {
      wrong << where + " has the format " + found->format;
    }
  }
  // The loop looks only for expected cells, so the count is what catches extra ones. The two empty
  // fields must be absent altogether: 25 places less 2 make 23 cells.
  if (sheet.cells.size() != exportedCells().size())
    wrong << QString("%1 cells in place of %2").arg(sheet.cells.size()).arg(exportedCells().size());
  if (wrong.isEmpty()) return AssertionSuccess();
  return AssertionFailure() << wrong.join("; ").toStdString();
}

class WorkbookExportReaders : public qz::test::ExportSessionTest {
 protected:
  QString exportWorkbook() {
    data.columns = {Column{"CODE", TFieldType::ftString, 20, {}, {}},
                    Column{"NAME", TFieldType::ftString, 40, {}, {}},
                    Column{"PAGES", TFieldType::ftInteger, 0, {}, {}},
                    Column{"WEIGHT", TFieldType::ftFloat, 0, {}, {}}};
    data.table = {
        {QString("123456789"), QString("档案资料目录"), qlonglong(12), 1.5},
        {QString("1234567890123"), QString("张三"), qlonglong(300), -0.25},
        {QString("12345678"), QString("会计"), QVariant(), 0.0},
        {QString("1234567.8"), QVariant(), qlonglong(7), 2.0},
    };
    data.Open();
    excel.DataSet = &data;
    excel.ReportName = "档案目录";
    excel.ID = true;
    excel.OutputFolder = QDir(tempPath()).filePath("exports");
    // The empty lists leave out header and footer lines, which puts the column titles in row 0.
    excel.ExportToExcel(
        {{"CODE", "", "编号"}, {"NAME", "", "名称"}, {"PAGES", "", "页数"}, {"WEIGHT", "", "重量"}},
        {}, {});
    // An ASSERT cannot be used here, since it returns without a value and this method returns a
    // QString.
    EXPECT_FALSE(excel.LastFileName().isEmpty());
    return excel.LastFileName();
  }

  // Declared before excel, which keeps a pointer to it, so that it is destroyed after excel.
  MemoryDataSet data;
  TQZExcel excel;
};

TEST_F(WorkbookExportReaders, OpenpyxlFindsTheSheetTextsAndNumbers) {
  const QString path = exportWorkbook();
  OutsideSheet sheet;
  ASSERT_TRUE(qz::test::readWithOpenpyxl(path, &sheet));
  EXPECT_EQ(sheet.name, "档案目录");
  EXPECT_TRUE(sameCells(sheet, "s", "n", true));
}

TEST_F(WorkbookExportReaders, LibreOfficeFindsTheSheetTextsAndNumbers) {
  const QString path = exportWorkbook();
  OutsideSheet sheet;
  ASSERT_TRUE(qz::test::readWithLibreOffice(path, &sheet));
  EXPECT_EQ(sheet.name, "档案目录");
  EXPECT_TRUE(sameCells(sheet, "string", "float", false));
}

TEST_F(WorkbookExportReaders, ADamagedWorkbookDoesNotPass) {
  const QString path = exportWorkbook();
  const QString damaged = qz::test::damagedCopy(path, QDir(tempPath()).filePath("damaged.xlsx"));
  OutsideSheet sheet;
  EXPECT_FALSE(qz::test::readWithOpenpyxl(damaged, &sheet));
  // Opening the damaged file is not yet a failure here, because LibreOffice may repair what it
  // reads; the test fails only if every cell also comes back right.
  EXPECT_FALSE(qz::test::readWithLibreOffice(damaged, &sheet) &&
               sameCells(sheet, "string", "float", false));
}

}  // namespace

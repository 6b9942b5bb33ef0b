// The .XLS export as the spreadsheet programs of its users read it: LibreOffice and xlrd find
// every cell of a sheet with Chinese texts, numbers, dates, an empty cell, header and footer
// lines in its place, the texts decoded through the code page the file states; a damaged file
// or one without its code page does not pass.
#include <QDir>
#include <QFile>

#include "reports/DatasetToExcel.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/reports/support/Workbooks.h"
#include "tests/support/OutsideReaders.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::MemoryDataSet;
using qz::test::OutsideSheet;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;
using Column = MemoryDataSet::ColumnInfo;

// A cell of the sheet: a text, or a number.
struct Cell {
  int row, column;
  QVariant value;
};

// The export below, cell by cell (rows and columns from 0): the header line and its caption,
// the titles after "序号", three records, the footer lines one column to the right.
const QList<Cell> &exportedCells() {
  static const QList<Cell> cells = {
      {0, 0, "全宗"},
      {1, 0, "会计档案"},
      {2, 0, "序号"},
      {2, 1, "档案编号"},
      {2, 2, "档案名称"},
      {2, 3, "页数"},
      {2, 4, "重量"},
      {2, 5, "归档日期"},
      {3, 0, 1.0},
      {3, 1, "A-001"},
      {3, 2, "会计凭证（二〇二四年）"},
      {3, 3, 120.0},
      {3, 4, 3.75},
      {3, 5, "2024-03-05"},
      {4, 0, 2.0},
      {4, 1, "A-002"},  // (4, 2) is the empty name
      {4, 3, 600000000.0},
      {4, 4, -2.5},
      {4, 5, "2023-12-31"},
      {5, 0, 3.0},
      {5, 1, "文书-3"},
      {5, 2, "请示报告"},
      {5, 3, 0.0},
      {5, 4, 0.125},  // (5, 5) is the empty date
      {6, 1, "合计3条"},
      {6, 2, "制表人"},
      {7, 2, "张三"},
  };
  return cells;
}

// Every cell in its place with its value and kind, and no other cell.
AssertionResult sameCells(const OutsideSheet &sheet, const QString &textKind,
                          const QString &numberKind) {
  QStringList wrong;
  for (const Cell &c : exportedCells()) {
    const auto found = sheet.cells.constFind({c.row, c.column});
    const bool text = c.value.typeId() == QMetaType::QString;
    const QString where = QString("(%1,%2)").arg(c.row).arg(c.column);
    if (found == sheet.cells.cend()) {
      wrong << where + " missing";
    } else if (found->type != (text ? textKind : numberKind)) {
      wrong << where + " is a " + found->type;
    } else if (text ? found->value.toString() != c.value.toString()
                    : found->value.toDouble() != c.value.toDouble()) {
      wrong << where + " holds " + found->value.toString();
    }
  }
  if (sheet.cells.size() != exportedCells().size())
    wrong << QString("%1 cells in place of %2").arg(sheet.cells.size()).arg(exportedCells().size());
  if (wrong.isEmpty()) return AssertionSuccess();
  return AssertionFailure() << wrong.join("; ").toStdString();
}

// The rows of the CSV file that LibreOffice makes of the sheet, numbers as it shows them.
QList<QStringList> exportedRows() {
  QList<QStringList> rows(8, QStringList(6));
  for (const Cell &c : exportedCells()) {
    rows[c.row][c.column] = c.value.typeId() == QMetaType::QString
                                ? c.value.toString()
                                : QString::number(c.value.toDouble(), 'g', 12);
  }
  return rows;
}

AssertionResult sameRows(const QList<QStringList> &rows) {
  if (rows == exportedRows()) return AssertionSuccess();
  QStringList shown;
  for (const QStringList &r : rows) shown << r.join(',');
  return AssertionFailure() << "LibreOffice shows:\n" << shown.join('\n').toStdString();
}

class DatasetToExcelReaders : public qz::test::SessionTest {
 protected:
  // The export of the cells above into `name`.
  QString exportSheet(const QString &name) {
    data.columns = {Column{"ID", TFieldType::ftString, 16, {}, {}},
                    Column{"NAME", TFieldType::ftString, 50, {}, {}},
                    Column{"PAGES", TFieldType::ftInteger, 0, {}, {}},
                    Column{"WEIGHT", TFieldType::ftFloat, 0, {}, {}},
                    Column{"FILED", TFieldType::ftDate, 0, {}, {}}};
    data.table = {{QString("A-001"), QString("会计凭证（二〇二四年）"), qlonglong(120), 3.75,
                   QDate(2024, 3, 5)},
                  {QString("A-002"), QVariant(), qlonglong(600000000), -2.5, QDate(2023, 12, 31)},
                  {QString("文书-3"), QString("请示报告"), qlonglong(0), 0.125, QVariant()}};
    data.Open();
    writer.Dataset = &data;
    writer.ID = true;
    const QString path = QDir(tempPath()).filePath(name);
    responder().answer(QStringLiteral("数据成功导出到：") + path, 1);
    writer.SaveToFile(path,
                      {{"ID", "", "档案编号"},
                       {"NAME", "", "档案名称"},
                       {"PAGES", "", "页数"},
                       {"WEIGHT", "", "重量"},
                       {"FILED", "", "归档日期"}},
                      {{"会计档案", "", "全宗"}}, {{"合计3条", "", ""}, {"张三", "", "制表人"}});
    responder().verifyAllUsed();
    return path;
  }

  MemoryDataSet data;
  TDatasetToExcel writer;
};

TEST_F(DatasetToExcelReaders, XlrdFindsEveryCellInItsPlace) {
  const QString path = exportSheet("export.xls");
  OutsideSheet sheet;
  ASSERT_TRUE(qz::test::readWithXlrd(path, &sheet));
  EXPECT_EQ(sheet.encoding, "cp936");  // from the file's CODEPAGE record
  EXPECT_TRUE(sameCells(sheet, "text", "number"));
}

TEST_F(DatasetToExcelReaders, LibreOfficeShowsEveryCellInItsPlace) {
  const QString path = exportSheet("export.xls");
  QList<QStringList> rows;
  ASSERT_TRUE(qz::test::readCsvWithLibreOffice(path, &rows));
  EXPECT_TRUE(sameRows(rows));
}

TEST_F(DatasetToExcelReaders, ADamagedFileOrOneWithoutItsCodePageDoesNotPass) {
  const QString path = exportSheet("export.xls");
  const QString damaged = qz::test::damagedCopy(path, QDir(tempPath()).filePath("damaged.xls"));
  OutsideSheet sheet;
  EXPECT_FALSE(qz::test::readWithXlrd(damaged, &sheet));
  QList<QStringList> rows;
  EXPECT_FALSE(qz::test::readCsvWithLibreOffice(damaged, &rows) && sameRows(rows));

  // The same file without its CODEPAGE record: xlrd refuses the texts, LibreOffice garbles
  // them.
  QByteArray bytes = qz::test::readFileBytes(path);
  const QByteArray codePage = QByteArray::fromHex("42000200a803");
  ASSERT_EQ(bytes.mid(12, 6), codePage);
  bytes.remove(12, 6);
  const QString bare = QDir(tempPath()).filePath("bare.xls");
  QFile out(bare);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();
  EXPECT_FALSE(qz::test::readWithXlrd(bare, &sheet) && sameCells(sheet, "text", "number"));
  ASSERT_TRUE(qz::test::readCsvWithLibreOffice(bare, &rows));
  EXPECT_FALSE(sameRows(rows));
  EXPECT_EQ(rows.value(3).value(0), "1");  // the numbers were never the trouble
}

}  // namespace

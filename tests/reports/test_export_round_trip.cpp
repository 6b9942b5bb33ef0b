// What the program exports it can import: the .XLS export's bare BIFF stream read back by the
// workbook reader, with and without the row-number column, with header and footer lines, and
// cut short.
#include <freexl.h>

#include <QDate>
#include <QDir>

#include "platform/office/WorkbookReader.h"
#include "reports/DatasetToExcel.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/platform/office/support/WorkbookFixtures.h"
#include "tests/support/SessionTest.h"

namespace {

using namespace qz::office;
using namespace qz::office::test;
using Column = qz::test::MemoryDataSet::ColumnInfo;

class ExportRoundTripTest : public qz::test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    data_.columns = {Column{"NAME", TFieldType::ftString, 50, {}, {}},
                     Column{"PAGES", TFieldType::ftInteger, 0, {}, {}},
                     Column{"BIG", TFieldType::ftLargeint, 0, {}, {}},
                     Column{"WEIGHT", TFieldType::ftFloat, 0, {}, {}},
                     Column{"FILED", TFieldType::ftDate, 0, {}, {}},
                     Column{"NOTE", TFieldType::ftMemo, 0, {}, {}}};
    data_.table = {
        {QString("会计凭证（二〇二四年）"), qlonglong(120), qlonglong(1) << 40, 3.75,
         QDate(2024, 3, 5), QString("备忘录的内容")},
        {QString("人事档案"), qlonglong(-(1 << 29)), -(qlonglong(1) << 29) - 1, 0.1,
         QDate(1999, 12, 31), QVariant()},
        {QVariant(), QVariant(), qlonglong((1 << 29) - 1), QVariant(), QVariant(), QVariant()},
    };
    data_.Open();
  }

  QString exportTo(const QString &name, bool rowNumbers, const TExcelFieldArray &headers = {},
                   const TExcelFieldArray &footers = {}) {
    const QString path = QDir(tempPath()).filePath(name);
    TDatasetToExcel writer;
    writer.Dataset = &data_;
    writer.ID = rowNumbers;
    responder().answer(QStringLiteral("数据成功导出到：") + path, 1);
    writer.SaveToFile(path, columns_, headers, footers);
    responder().verifyAllUsed();
    return path;
  }

  const TExcelFieldArray columns_{{"NAME", "", "档案名称"},  {"PAGES", "", "页数"},
                                  {"BIG", "", "大数"},       {"WEIGHT", "", "重量"},
                                  {"FILED", "", "归档日期"}, {"NOTE", "", "备注"}};
  // The texts that the staging columns take: integers inside and outside the RK range, the
  // float, the date in the short date format, the memo's empty label empty, nulls empty.
  const QList<QStringList> rows_{
      {"会计凭证（二〇二四年）", "120", "1099511627776", "3.75", "2024-03-05", ""},
      {"人事档案", "-536870912", "-536870913", "0.1", "1999-12-31", ""},
      {"", "", "536870911", "", "", ""},
  };
  qz::test::MemoryDataSet data_;
};

TEST_F(ExportRoundTripTest, AnExportReadsBackWithItsCaptionsAsTitles) {
  for (const bool rowNumbers : {false, true}) {
    SCOPED_TRACE(rowNumbers ? "with 序号" : "without 序号");
    const SheetText sheet = readSheet(exportTo("export.xls", rowNumbers));
    ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
    QStringList titles{"档案名称", "页数", "大数", "重量", "归档日期", "备注"};
    QList<QStringList> rows = rows_;
    if (rowNumbers) {
      titles.prepend("序号");
      for (int i = 0; i < rows.size(); ++i) rows[i].prepend(QString::number(i + 1));
    }
    EXPECT_EQ(sheet.titles, titles);
    EXPECT_EQ(sheet.rowCount, 3);
    EXPECT_EQ(sheet.rows, rows);
  }
  // freexl alone, which reads only compound files, refuses the export.
  const void *handle = nullptr;
  EXPECT_NE(
      freexl_open(QFile::encodeName(QDir(tempPath()).filePath("export.xls")).constData(), &handle),
      FREEXL_OK);
  freexl_close(handle);
}

TEST_F(ExportRoundTripTest, AnExportWithHeaderLinesReadsItsFirstHeaderRowAsTitles) {
  const QString path = exportTo("header.xls", true, {{"2024年度", "", "年度"}, {"财务处", "", ""}},
                                {{"合计", "", ""}});
  const SheetText sheet = readSheet(path);
  ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
  // Row 0 holds the first header item's caption and the second item; row 1 the first item's
  // text; the captions' row and the records follow, then the footer line.
  EXPECT_EQ(sheet.titles, (QStringList{"年度", "财务处", "F3", "F4", "F5", "F6", "F7"}));
  ASSERT_EQ(sheet.rowCount, 6);
  EXPECT_EQ(sheet.rows[0], (QStringList{"2024年度", "", "", "", "", "", ""}));
  EXPECT_EQ(sheet.rows[1],
            (QStringList{"序号", "档案名称", "页数", "大数", "重量", "归档日期", "备注"}));
  EXPECT_EQ(sheet.rows[2], QStringList{"1"} + rows_[0]);
  EXPECT_EQ(sheet.rows[5], (QStringList{"", "合计", "", "", "", "", ""}));
}

TEST_F(ExportRoundTripTest, AnExportCutBeforeItsEofDoesNotOpen) {
  const QString path = exportTo("cut.xls", false);
  const QByteArray bytes = readBytes(path);
  ASSERT_TRUE(bytes.endsWith(QByteArray::fromHex("0a000000")));
  // Without its EOF, and cut inside a record.
  for (const qsizetype keep : {bytes.size() - 4, bytes.size() - 9, qsizetype(20)}) {
    ASSERT_TRUE(writeBytes(path, bytes.left(keep)));
    WorkbookReader reader;
    EXPECT_EQ(reader.Open(path), WorkbookStatus::Damaged) << keep;
    EXPECT_FALSE(reader.IsOpen());
  }
}

}  // namespace

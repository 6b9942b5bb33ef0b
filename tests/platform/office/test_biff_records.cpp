// The BIFF records of .xls files, written here record by record: the bare worksheet stream of
// the program's own export, and BIFF8 and BIFF5 workbooks in compound files, with freexl as the
// outside reader of the cells it reads.
#include <freexl.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>

#include "platform/core/Gbk.h"
#include "tests/platform/office/support/WorkbookFixtures.h"

namespace {

using namespace qz::office;
using namespace qz::office::test;

// RK values: an integer, an integer divided by 100, the high bits of a double, and those
// divided by 100.
quint32 rkInteger(qint32 value, bool by100 = false) {
  return quint32(value) << 2 | 2u | (by100 ? 1u : 0u);
}
quint32 rkDouble(double value, bool by100 = false) {
  const QByteArray bytes = leDouble(value);
  const quint32 high = qFromLittleEndian<quint32>(bytes.constData() + 4);
  return (high & 0xFFFFFFFCu) | (by100 ? 1u : 0u);
}

// What freexl reads of the cell, as text; "?" for what it reads in another way.
QString freexlText(const void *handle, unsigned row, unsigned short column) {
  FreeXL_CellValue value;
  if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) return "?error";
  switch (value.type) {
    case FREEXL_CELL_NULL:
      return QString();
    case FREEXL_CELL_INT:
      return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return QString::number(value.value.double_value, 'g', 17);
    default:
      return QString::fromUtf8(value.value.text_value);
  }
}

TEST(BiffRecordsTest, TheBareStreamOfTheExportReadsItsFourCellRecords) {
  const QByteArray gbk = qz::gbk::encode("档案名称");
  const QByteArray stream = bareSheet(
      // A header item at rows 0 and 1 of its column, as the export writes it: the rows of a
      // column come before the next column.
      label8Record(0, 0, qz::gbk::encode("单位")) + label8Record(1, 0, gbk) +
      label8Record(0, 1, qz::gbk::encode("年度")) + label8Record(1, 1, "2024") +
      // Records the reader passes over by their length.
      biffRecord(0x0200, QByteArray(14, '\x7F')) + biffRecord(0x1234, "anything") +
      mulRkRecord(1, 5, {rkInteger(9)}) + rkRecord(2, 0, rkInteger(5)) +
      rkRecord(2, 1, rkInteger(-1234, true)) + rkRecord(2, 2, rkDouble(0.5)) +
      rkRecord(2, 3, rkDouble(1.25, true)) + numberRecord(3, 0, 0.1 + 0.2) +
      numberRecord(3, 1, 123456789012.0) + blankRecord(3, 2, 0x17) +
      rkRecord(3, 3, rkInteger(-(1 << 29))) + biffRecord(0x000A, {}) +
      // Nothing after EOF belongs to the sheet.
      numberRecord(9, 0, 99));
  const SheetText sheet = readSheetData(stream, WorkbookFormat::Xls);
  ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
  EXPECT_EQ(sheet.titles, (QStringList{"单位", "年度", "F3", "F4"}));
  ASSERT_EQ(sheet.rowCount, 3);
  EXPECT_EQ(sheet.rows[0], (QStringList{"档案名称", "2024", "", ""}));
  EXPECT_EQ(sheet.rows[1], (QStringList{"5", "-12.34", "0.5", "0.0125"}));
  EXPECT_EQ(sheet.rows[2], (QStringList{"0.30000000000000004", "123456789012", "", "-536870912"}));
}

TEST(BiffRecordsTest, ACodePageRecordNamesTheLabelsEncoding) {
  const struct {
    int codePage;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {936, qz::gbk::encode("中文"), "中文"},
      {1252, QByteArray("caf\xE9 \x80"), "café €"},
      {65001, QString("ü中").toUtf8(), "ü中"},
  };
  for (const auto &c : cases) {
    const QByteArray stream = bareSheet(biffRecord(0x0042, le16(quint16(c.codePage))) +
                                        label8Record(0, 0, "T") + label8Record(1, 0, c.bytes));
    const SheetText sheet = readSheetData(stream, WorkbookFormat::Xls);
    ASSERT_EQ(sheet.status, WorkbookStatus::Ok) << c.codePage;
    EXPECT_EQ(sheet.column("T"), QStringList{c.text}) << c.codePage;
  }
}

// A shared-string table whose third string runs on into a CONTINUE record, where its last
// characters turn from one byte to two; and strings with rich-text runs and phonetic data.
QByteArray sharedStringRecords() {
  QByteArray first = le32(6) + le32(5) + unicodeString("名称") + unicodeString("alpha");
  first += le16(6) + char(0) + QByteArray("abc");
  QByteArray rest = QByteArray(1, '\x01') + le16(0x4E19) + le16(0x4E01) + le16(0x620A);
  rest += le16(4) + char(0x08) + le16(1) + QByteArray("bold") + le32(0);
  rest += le16(3) + char(0x04) + le32(6) + QByteArray("kan") + QByteArray(6, '\x11');
  return biffRecord(0x00FC, first) + biffRecord(0x003C, rest);
}

TEST(BiffRecordsTest, AWorkbookOfBiff8CellsReadsAsFreexlReadsIt) {
  BiffWorkbookSpec spec;
  spec.globals = sharedStringRecords() + formatRecord(164, "yyyy\"年\"m\"月\"d\"日\"");
  spec.extraXfFormats = {14, 164, 22, 20};  // XF 21 to 24
  spec.sheets << BiffSheetSpec{
      "数据", 0,
      labelSstRecord(0, 0, 0) + labelSstRecord(0, 1, 1) + labelRecord(0, 2, "日期") +
          labelRecord(0, 3, "公式") + labelRecord(0, 4, "真假") +
          mulRkRecord(0, 5, {rkInteger(1), rkInteger(2)}) + labelSstRecord(1, 0, 2) +
          labelSstRecord(1, 1, 3) + numberRecord(1, 2, 45356, 21) + formulaRecord(1, 3, 6) +
          boolErrRecord(1, 4, 1, false) + mulRkRecord(1, 5, {rkInteger(10), rkDouble(2.5)}) +
          labelSstRecord(2, 0, 4) + labelRecord(2, 1, "中文标签") +
          rkRecord(2, 2, rkInteger(45356), 22) + formulaSpecialRecord(2, 3, 0, 0) +
          biffRecord(0x04BC, QByteArray(10, '\0')) + stringRecord("公式文字") +
          boolErrRecord(2, 4, 0x07, true) + numberRecord(3, 2, 45356.5, 23) +
          formulaSpecialRecord(3, 3, 1, 1) + formulaSpecialRecord(3, 4, 2, 0x07) +
          formulaSpecialRecord(3, 5, 3, 0) + numberRecord(3, 6, 0.75, 24)};
  QTemporaryDir dir;
  const QString path = dir.filePath("cells.xls");
  ASSERT_TRUE(writeBytes(path, compoundFile(biffWorkbook(spec))));

  const SheetText sheet = readSheet(path);
  ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
  EXPECT_EQ(sheet.name, "数据");
  EXPECT_EQ(sheet.titles, (QStringList{"名称", "alpha", "日期", "公式", "真假", "1", "2"}));
  ASSERT_EQ(sheet.rows.size(), 3);
  EXPECT_EQ(sheet.rows[0],
            (QStringList{"abc丙丁戊", "bold", "2024-03-05", "6", "TRUE", "10", "2.5"}));
  EXPECT_EQ(sheet.rows[1], (QStringList{"kan", "中文标签", "2024-03-05", "公式文字", "", "", ""}));
  EXPECT_EQ(sheet.rows[2],
            (QStringList{"", "", "2024-03-05 12:00:00", "TRUE", "", "", "18:00:00"}));

  // freexl, reading the same file, agrees on the cells it reads: texts, numbers and dates.
  const void *handle = nullptr;
  ASSERT_EQ(freexl_open(QFile::encodeName(path).constData(), &handle), FREEXL_OK);
  ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
  const struct {
    unsigned row;
    unsigned short column;
    int readRow, readColumn;
  } agreed[] = {{0, 0, -1, 0}, {0, 1, -1, 1}, {1, 0, 0, 0}, {1, 1, 0, 1}, {1, 2, 0, 2},
                {2, 0, 1, 0},  {2, 1, 1, 1},  {3, 2, 2, 2}, {0, 6, -1, 6}};
  for (const auto &a : agreed) {
    const QString ours =
        a.readRow < 0 ? sheet.titles[a.readColumn] : sheet.rows[a.readRow][a.readColumn];
    EXPECT_EQ(freexlText(handle, a.row, a.column), ours) << a.row << "," << a.column;
  }
  freexl_close(handle);
}

TEST(BiffRecordsTest, TheFirstWorksheetIsReadAndChartsOnItArePassedOver) {
  BiffWorkbookSpec spec;
  spec.sheets
      << BiffSheetSpec{"图表", 2, {}, 0x0020}
      << BiffSheetSpec{"对话", 0, biffRecord(0x0081, le16(0x0010)) + labelRecord(0, 0, "D"), 0x0010}
      << BiffSheetSpec{"B", 0,
                       labelRecord(0, 0, "在B") + numberRecord(1, 0, 1) +
                           // A chart placed on the sheet is a substream of its own.
                           biffRecord(0x0809, le16(0x0600) + le16(0x0020) + QByteArray(12, '\0')) +
                           numberRecord(7, 0, 99) + biffRecord(0x000A, {}) + numberRecord(2, 0, 2)}
      << BiffSheetSpec{"A", 0, labelRecord(0, 0, "在A")};
  const SheetText sheet = readSheetData(compoundFile(biffWorkbook(spec)), WorkbookFormat::Xls);
  ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
  EXPECT_EQ(sheet.name, "B");
  EXPECT_EQ(sheet.titles, QStringList{"在B"});
  EXPECT_EQ(sheet.column("在B"), (QStringList{"1", "2"}));

  BiffWorkbookSpec charts;
  charts.sheets << BiffSheetSpec{"图表", 2, {}, 0x0020};
  EXPECT_EQ(readSheetData(compoundFile(biffWorkbook(charts)), WorkbookFormat::Xls).status,
            WorkbookStatus::NoWorksheet);
}

TEST(BiffRecordsTest, ABiff5BookKeepsItsTextsInItsCodePage) {
  BiffWorkbookSpec spec;
  spec.version = 5;
  spec.extraXfFormats = {14};
  spec.sheets << BiffSheetSpec{"Sheet1", 0,
                               label8Record(0, 0, qz::gbk::encode("档案")) +
                                   label8Record(1, 0, qz::gbk::encode("会计凭证")) +
                                   numberRecord(2, 0, 45356, 21)};
  const SheetText sheet =
      readSheetData(compoundFile(biffWorkbook(spec), "Book"), WorkbookFormat::Xls);
  ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
  EXPECT_EQ(sheet.column("档案"), (QStringList{"会计凭证", "2024-03-05"}));
}

TEST(BiffRecordsTest, The1904DateSystemOfAnXls) {
  BiffWorkbookSpec spec;
  spec.globals = biffRecord(0x0022, le16(1));
  spec.extraXfFormats = {14};
  spec.sheets << BiffSheetSpec{"S", 0, labelRecord(0, 0, "日期") + numberRecord(1, 0, 43894, 21)};
  const SheetText sheet = readSheetData(compoundFile(biffWorkbook(spec)), WorkbookFormat::Xls);
  ASSERT_EQ(sheet.status, WorkbookStatus::Ok);
  EXPECT_EQ(sheet.column("日期"), QStringList{"2024-03-05"});
}

}  // namespace

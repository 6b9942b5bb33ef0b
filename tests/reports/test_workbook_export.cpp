// The export of a dataset into a new workbook: the cell layout with row numbers, header and
// footer lines, the text-format rule, the checks and failure messages, each export in a file
// of its own inside the output folder, and the desktop's program asked to show it.
#include <QDir>
#include <QFileInfo>

#include "platform/ui/DesktopOpen.h"
#include "reports/QZExcelUnit.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/reports/support/Workbooks.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::MemoryDataSet;
using qz::test::ReadCell;
using qz::test::XlsxSheet;
using Column = MemoryDataSet::ColumnInfo;

const QString kStartFailure = QStringLiteral("必须安装Microsoft Excel才能将数据导出到Excel中 ");
const QString kFillFailure = QStringLiteral("Excel打开过程发生错误");

class WorkbookExportTest : public qz::test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    folder = QDir(tempPath()).filePath("exports");
    excel.OutputFolder = folder;
    qz::desktop::setOpenHandler([this](const QString &target) {
      opened << target;
      return desktopHasProgram;
    });
  }
  void TearDown() override {
    qz::desktop::setOpenHandler(nullptr);
    SessionTest::TearDown();
  }
  // Cells by the automation's numbering: row and column from 1.
  static ReadCell cell(const XlsxSheet &sheet, int row, int column) {
    return sheet.cells.value({row - 1, column - 1});
  }
  static QString textAt(const XlsxSheet &sheet, int row, int column) {
    const ReadCell c = cell(sheet, row, column);
    return c.kind == ReadCell::Text ? c.text : QStringLiteral("<not text>");
  }
  static bool textFormatted(const XlsxSheet &sheet, int row, int column) {
    const ReadCell c = cell(sheet, row, column);
    return c.style >= 0 && sheet.styleFormats.value(c.style) == QLatin1String("@");
  }
  XlsxSheet exported() {
    XlsxSheet sheet;
    EXPECT_FALSE(excel.LastFileName().isEmpty());
    EXPECT_TRUE(qz::test::readXlsx(excel.LastFileName(), &sheet))
        << excel.LastFileName().toStdString();
    return sheet;
  }

  QString folder;
  TQZExcel excel;
  QStringList opened;
  bool desktopHasProgram = true;
};

TEST_F(WorkbookExportTest, TheTextRuleKeepsLongDigitsAsTheyAre) {
  struct Case {
    QString value;
    bool text;
  } cases[] = {
      {"123456789", true},      // nine digits
      {"1234567890123", true},  // thirteen digits
      {"1234567.8", false},     // nine bytes with a point
      {"12345678", false},      // eight digits
      {"档案资料目录", true},   // six Chinese characters, twelve bytes
      {"1234567890", true},     // ten bytes without a point
      {"123456.789", false},    // ten bytes with a point
      {"12345.67890", true},    // eleven bytes, point or not
      {"", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TQZExcel::NeedsTextFormat(c.value), c.text) << c.value.toStdString();

  MemoryDataSet data;
  data.columns = {Column{"V", TFieldType::ftString, 40, {}, {}}};
  for (const Case &c : cases) data.table << QVariantList{c.value.isEmpty() ? QVariant() : c.value};
  data.Open();
  excel.DataSet = &data;
  excel.ReportName = "规则";
  excel.ExportToExcel({{"V", "", "值"}}, {}, {});
  const XlsxSheet sheet = exported();
  for (int i = 0; i < int(std::size(cases)) - 1; ++i) {
    const Case &c = cases[i];
    EXPECT_EQ(textFormatted(sheet, i + 2, 1), c.text) << c.value.toStdString();
    if (c.text) {
      EXPECT_EQ(textAt(sheet, i + 2, 1), c.value);
    } else if (c.value.at(0).isDigit()) {
      // What the spreadsheet reads as a number becomes one.
      EXPECT_EQ(cell(sheet, i + 2, 1).kind, ReadCell::Double) << c.value.toStdString();
      EXPECT_DOUBLE_EQ(cell(sheet, i + 2, 1).number, c.value.toDouble());
    }
  }
  EXPECT_EQ(opened, QStringList{excel.LastFileName()});
}

TEST_F(WorkbookExportTest, RowNumbersThreeFieldsAndTrimmedValues) {
  MemoryDataSet data;
  data.columns = {Column{"ID", TFieldType::ftString, 16, {}, {}},
                  Column{"NAME", TFieldType::ftString, 50, {}, {}},
                  Column{"PAGES", TFieldType::ftInteger, 0, {}, {}}};
  data.table = {{QString(" A-001 "), QString("文书档案"), qlonglong(12)},
                {QString("A-002"), QVariant(), qlonglong(3)}};
  data.Open();
  excel.DataSet = &data;
  excel.ReportName = "档案列表";
  excel.ID = true;
  excel.ExportToExcel({{"ID", "", "档案编号"}, {"NAME", "", "档案名称"}, {"PAGES", "", "页数"}}, {},
                      {});
  const XlsxSheet sheet = exported();
  EXPECT_EQ(sheet.name, "档案列表");
  EXPECT_EQ(QFileInfo(excel.LastFileName()).fileName(), "档案列表.xlsx");
  EXPECT_EQ(QFileInfo(excel.LastFileName()).absolutePath(), QDir(folder).absolutePath());
  const QStringList titles{textAt(sheet, 1, 1), textAt(sheet, 1, 2), textAt(sheet, 1, 3),
                           textAt(sheet, 1, 4)};
  EXPECT_EQ(titles, (QStringList{"序号", "档案编号", "档案名称", "页数"}));
  EXPECT_EQ(cell(sheet, 2, 1).kind, ReadCell::Double);
  EXPECT_EQ(cell(sheet, 2, 1).number, 1);
  EXPECT_EQ(textAt(sheet, 2, 2), "A-001");
  EXPECT_EQ(textAt(sheet, 2, 3), "文书档案");
  EXPECT_EQ(cell(sheet, 2, 4).number, 12);
  EXPECT_EQ(cell(sheet, 3, 1).number, 2);
  EXPECT_FALSE(sheet.cells.contains({2, 2}));  // an empty value leaves its cell empty
  EXPECT_EQ(sheet.cells.size(), 4 + 4 + 3);
  // The dataset stays on its last record.
  EXPECT_TRUE(data.Eof());
  EXPECT_EQ(data.RecNo(), 2);
}

TEST_F(WorkbookExportTest, HeaderLinesTitleRowDataAndAFooterLine) {
  MemoryDataSet data;
  data.fill(5);
  data.Open();
  excel.DataSet = &data;
  excel.ReportName = "明细";
  excel.ExportToExcel({{"ID", "", "编号"}, {"NAME", "", "名称"}},
                      {{"A-001", "", "档案编号"}, {" 会计档案 ", "", "档案名称"}},
                      {{"张三", "", "制表人"}});
  const XlsxSheet sheet = exported();
  EXPECT_EQ(textAt(sheet, 1, 1), "档案编号");
  EXPECT_EQ(textAt(sheet, 1, 2), "档案名称");
  EXPECT_EQ(textAt(sheet, 2, 1), "A-001");
  EXPECT_EQ(textAt(sheet, 2, 2), " 会计档案 ");  // header texts are not trimmed
  EXPECT_EQ(textAt(sheet, 3, 1), "编号");
  EXPECT_EQ(textAt(sheet, 3, 2), "名称");
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(cell(sheet, 3 + i, 1).number, i);
    EXPECT_EQ(textAt(sheet, 3 + i, 2), QString("n%1").arg(i));
  }
  EXPECT_EQ(textAt(sheet, 9, 2), "制表人");
  EXPECT_EQ(textAt(sheet, 10, 2), "张三");
  EXPECT_EQ(sheet.cells.size(), 4 + 2 + 10 + 2);

  // A line without caption after one with it: the title row still goes below both lines.
  excel.ExportToExcel({{"NAME", "", "名称"}}, {{"A-001", "", "档案编号"}, {"卷", "", ""}},
                      {{"", "", "无内容"}, {"合计", "", ""}});
  const XlsxSheet second = exported();
  EXPECT_EQ(textAt(second, 1, 2), "卷");
  EXPECT_EQ(textAt(second, 3, 1), "名称");
  EXPECT_EQ(textAt(second, 9, 3), "合计");
  EXPECT_EQ(second.cells.size(), 3 + 1 + 5 + 1);
}

TEST_F(WorkbookExportTest, ChecksAndFailuresShowTheirMessages) {
  MemoryDataSet empty;
  empty.fill(0);
  MemoryDataSet data;
  data.fill(3);
  data.Open();
  struct Case {
    const char *name;
    TDataSet *dataSet;
    QString reportName;
    TExcelFieldArray fields;
    QString message;
    bool written;
  } cases[] = {
      {"no dataset", nullptr, "表", {{"NAME", "", "名称"}}, "没有数据源", false},
      {"closed", &empty, "表", {{"NAME", "", "名称"}}, "没有数据源", false},
      {"blank name", &data, "  ", {{"NAME", "", "名称"}}, "没有报表名称", false},
      {"refused sheet name", &data, "档案[1]", {{"NAME", "", "名称"}}, kStartFailure, false},
      {"long sheet name", &data, QString(32, 'x'), {{"NAME", "", "名称"}}, kStartFailure, false},
      {"missing field",
       &data,
       "缺字段",
       {{"NAME", "", "名称"}, {"NOPE", "", "无"}},
       kFillFailure,
       true},
  };
  for (const Case &c : cases) {
    excel.DataSet = c.dataSet;
    excel.ReportName = c.reportName;
    responder().answer(c.message, 1);
    excel.ExportToExcel(c.fields, {}, {});
    responder().verifyAllUsed();
    EXPECT_EQ(excel.LastFileName().isEmpty(), !c.written) << c.name;
  }
  // The missing field ended the export after the cells written before it, which stay.
  const XlsxSheet sheet = exported();
  EXPECT_EQ(textAt(sheet, 1, 1), "名称");
  EXPECT_EQ(textAt(sheet, 1, 2), "无");
  EXPECT_EQ(textAt(sheet, 2, 1), "n1");
  EXPECT_EQ(sheet.cells.size(), 3);
  EXPECT_FALSE(data.ControlsDisabled());
  // Only that workbook was written and shown; refused names left no file behind.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"缺字段.xlsx"});
  EXPECT_EQ(opened.size(), 1);

  MemoryDataSet none;
  none.fill(0);
  none.Open();
  excel.DataSet = &none;
  excel.ReportName = "表";
  responder().answer("没有数据", 1);
  excel.ExportToExcel({{"NAME", "", "名称"}}, {}, {});

  // A desktop without a spreadsheet program: the workbook is written, the user is told where.
  desktopHasProgram = false;
  excel.DataSet = &data;
  responder().answer(kStartFailure, 1);
  responder().answer("导出的工作簿保存在：" + QDir(folder).filePath("表.xlsx"), 1);
  excel.ExportToExcel({{"NAME", "", "名称"}}, {}, {});
  responder().verifyAllUsed();
  EXPECT_TRUE(QFileInfo::exists(excel.LastFileName()));
}

TEST_F(WorkbookExportTest, EachExportIsANewFileInsideTheOutputFolder) {
  MemoryDataSet data;
  data.fill(2);
  data.Open();
  excel.DataSet = &data;
  excel.ReportName = "用户列表";
  excel.ExportToExcel({{"NAME", "", "名称"}}, {}, {});
  const QString first = excel.LastFileName();
  excel.ExportToExcel({{"ID", "", "编号"}}, {}, {});
  const QString second = excel.LastFileName();
  EXPECT_NE(first, second);
  EXPECT_EQ(QFileInfo(second).fileName(), "用户列表(2).xlsx");
  XlsxSheet sheet;
  ASSERT_TRUE(qz::test::readXlsx(first, &sheet));
  EXPECT_EQ(textAt(sheet, 1, 1), "名称");  // the first workbook is as it was
  EXPECT_EQ(opened, (QStringList{first, second}));

  // A report name is a sheet name, never a path.
  for (const QString &name :
       {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a|b<c>"), QStringLiteral("~")}) {
    excel.ReportName = name;
    excel.ExportToExcel({{"NAME", "", "名称"}}, {}, {});
    ASSERT_FALSE(excel.LastFileName().isEmpty()) << name.toStdString();
    EXPECT_EQ(QFileInfo(excel.LastFileName()).absolutePath(), QDir(folder).absolutePath())
        << name.toStdString();
    EXPECT_EQ(exported().name, name);
  }
}

}  // namespace

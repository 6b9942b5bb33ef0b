// The workbook export: the checks before it starts, the cell layout of header lines, title row,
// data rows and footer lines, the text format of long values, a sheet name refused, a field the
// dataset lacks, the workbook handed to the desktop's spreadsheet program (or its place told),
// and the user's own folder that the workbooks go into.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>

#include "library/QZGlobals.h"
#include "platform/ui/DesktopOpen.h"
#include "reports/QZExcelUnit.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/SessionTest.h"
#include "tests/support/XlsxCells.h"

namespace {

using qz::test::MemoryDataSet;
using qz::test::readXlsxCells;

class ExcelExport : public qz::test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    TempDir = tempPath() + "/temp/";
    qz::desktop::setOpenHandler([this](const QString &target) {
      opened << target;
      return openAnswer;
    });
    data.columns = {{"CODE", TFieldType::ftString, 20, {}, {}},
                    {"NAME", TFieldType::ftString, 40, {}, {}},
                    {"AMOUNT", TFieldType::ftFloat, 0, {}, {}}};
    data.table = {{"123456789", "档案馆的名称", 12.5},
                  {"1234567.8", "  甲  ", 3.0},
                  {"12345678", "O'Neil", 0.0},
                  {"1234567890123", "0012", 7.25},
                  {"1234567890", "一二三四五", 1.0}};
    data.Open();
    excel.DataSet = &data;
    excel.ReportName = "名单";
  }
  void TearDown() override {
    qz::desktop::setOpenHandler(nullptr);
    SessionTest::TearDown();
  }

  // Where the workbooks go unless the caller chooses a folder.
  QString privateFolder() const {
    return QDir(TempDir).absoluteFilePath(QStringLiteral("rerizaraz-%1").arg(quint64(::geteuid())));
  }

  MemoryDataSet data;
  TQZExcel excel;
  QStringList opened;
  bool openAnswer = true;
  const TExcelFieldArray fields = {
      {"CODE", {}, "编号"}, {"NAME", {}, "名称"}, {"AMOUNT", {}, "金额"}};
};

TEST_F(ExcelExport, RowNumbersCaptionsAndValuesWithTheTextFormatOfLongValues) {
  excel.ID = true;
  excel.ExportToExcel(fields, {}, {});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], excel.LastFileName());
  EXPECT_EQ(QFileInfo(excel.LastFileName()).fileName(), QString("名单.xlsx"));
  EXPECT_TRUE(excel.LastFileName().startsWith(TempDir));
  const qz::test::XlsxCells cells = readXlsxCells(excel.LastFileName());
  ASSERT_TRUE(cells.ok);
  EXPECT_EQ(cells.sheetName, QString("名单"));
  EXPECT_EQ(cells.row(1), (QStringList{"序号", "编号", "名称", "金额"}));
  EXPECT_EQ(cells.row(2), (QStringList{"1", "123456789", "档案馆的名称", "12.5"}));
  EXPECT_TRUE(cells.numbers.contains("A2"));
  // Values are trimmed; short ones that read as numbers become numbers.
  EXPECT_EQ(cells.row(3), (QStringList{"2", "1234567.8", "甲", "3"}));
  EXPECT_EQ(cells.row(6), (QStringList{"5", "1234567890", "一二三四五", "1"}));
  struct Case {
    const char *cell;
    bool text;
  };
  // Nine or ten bytes without a point, or more than ten: text; a Chinese text of six characters
  // is twelve bytes.
  for (const Case &c : {Case{"B2", true},
                        {"B3", false},
                        {"B4", false},
                        {"B5", true},
                        {"B6", true},
                        {"C2", true},
                        {"C6", true},
                        {"C5", false},
                        {"C3", false}}) {
    EXPECT_EQ(cells.textFormat.contains(c.cell), c.text) << c.cell;
  }
  EXPECT_TRUE(cells.numbers.contains("B3"));
  EXPECT_TRUE(cells.numbers.contains("B4"));
  EXPECT_FALSE(cells.numbers.contains("B5"));
  EXPECT_EQ(cells.at("C5"), QString("12"));  // "0012", read as a spreadsheet reads it
  // The dataset is left on its last record.
  EXPECT_TRUE(data.Eof());
  EXPECT_EQ(data.FieldByName("NAME")->AsString(), QString("一二三四五"));
}

TEST_F(ExcelExport, HeaderLinesComeFirstAndFooterLinesAfterTheLastRecord) {
  const TExcelFieldArray header = {{"市档案馆", {}, "单位"}, {"2024年", {}, "年度"}};
  const TExcelFieldArray footer = {{"王五", {}, "制表人"}};
  excel.ExportToExcel(fields, header, footer);
  const qz::test::XlsxCells cells = readXlsxCells(excel.LastFileName());
  ASSERT_TRUE(cells.ok);
  EXPECT_EQ(cells.row(1), (QStringList{"单位", "年度"}));
  EXPECT_EQ(cells.row(2), (QStringList{"市档案馆", "2024年"}));
  EXPECT_EQ(cells.row(3), (QStringList{"编号", "名称", "金额"}));
  EXPECT_EQ(cells.row(4).value(0), QString("123456789"));
  EXPECT_EQ(cells.row(8).value(0), QString("1234567890"));
  EXPECT_EQ(cells.row(9), (QStringList{"", "制表人"}));
  EXPECT_EQ(cells.row(10), (QStringList{"", "王五"}));

  // A line without a label takes one row; an entry without a text is skipped.
  excel.ExportToExcel(fields, {{"标题", {}, {}}, {{}, {}, "空"}}, {{"合计", {}, {}}});
  const qz::test::XlsxCells two = readXlsxCells(excel.LastFileName());
  EXPECT_EQ(two.row(1), QStringList{"标题"});
  EXPECT_EQ(two.row(2), (QStringList{"编号", "名称", "金额"}));
  EXPECT_EQ(two.row(8), (QStringList{"", "合计"}));
}

TEST_F(ExcelExport, NothingStartsWithoutDataOrName) {
  struct Case {
    const char *message;
    std::function<void(TQZExcel &, MemoryDataSet &)> arrange;
  };
  const QList<Case> cases = {
      {"没有数据源", [](TQZExcel &e, MemoryDataSet &) { e.DataSet = nullptr; }},
      {"没有数据源", [](TQZExcel &, MemoryDataSet &d) { d.Close(); }},
      {"没有报表名称", [](TQZExcel &e, MemoryDataSet &) { e.ReportName = "  "; }},
      {"没有数据",
       [](TQZExcel &, MemoryDataSet &d) {
         d.Close();
         d.table.clear();
         d.Open();
       }},
  };
  for (const Case &c : cases) {
    MemoryDataSet rows;
    rows.columns = data.columns;
    rows.table = data.table;
    rows.Open();
    TQZExcel export_;
    export_.DataSet = &rows;
    export_.ReportName = "名单";
    c.arrange(export_, rows);
    responder().answer(c.message, qz::mrOk);
    export_.ExportToExcel(fields, {}, {});
    EXPECT_TRUE(opened.isEmpty()) << c.message;
    EXPECT_TRUE(export_.LastFileName().isEmpty());
    responder().verifyAllUsed();
  }
}

TEST_F(ExcelExport, ARefusedSheetNameOrAMissingFieldStopTheExport) {
  for (const QString &name : {QString("a/b"), QString("名单:2024"), QString(40, QChar('x'))}) {
    excel.ReportName = name;
    responder().answer("必须安装Microsoft Excel才能将数据导出到Excel中 ", qz::mrOk);
    excel.ExportToExcel(fields, {}, {});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(TempDir).entryList(QDir::Files).isEmpty()) << name.toStdString();
  }

  // What was written before the missing field is kept and shown.
  excel.ReportName = "名单";
  responder().answer("Excel打开过程发生错误", qz::mrOk);
  excel.ExportToExcel({{"CODE", {}, "编号"}, {"NOPE", {}, "无"}, {"NAME", {}, "名称"}}, {}, {});
  ASSERT_EQ(opened.size(), 1);
  const qz::test::XlsxCells cells = readXlsxCells(opened[0]);
  EXPECT_EQ(cells.row(1), (QStringList{"编号", "无", "名称"}));
  EXPECT_EQ(cells.row(2), QStringList{"123456789"});
  EXPECT_TRUE(cells.row(3).isEmpty());
}

TEST_F(ExcelExport, AReportNameNeverChoosesTheFolder) {
  excel.ReportName = "..";
  excel.ExportToExcel(fields, {}, {});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), privateFolder());
  EXPECT_EQ(QFileInfo(opened[0]).fileName(), QString("_...xlsx"));
  // Without a spreadsheet program the workbook cannot be shown: the user is told where it is.
  openAnswer = false;
  excel.ReportName = "名单";
  const QString path = privateFolder() + "/名单.xlsx";
  responder().answer("必须安装Microsoft Excel才能将数据导出到Excel中 ", qz::mrOk);
  responder().answer("导出的工作簿保存在：" + path, qz::mrOk);
  excel.ExportToExcel(fields, {}, {});
  responder().verifyAllUsed();
  EXPECT_EQ(excel.LastFileName(), path);
  EXPECT_TRUE(QFileInfo::exists(path));
}

// The workbooks hold the listed rows: they go into a folder of the user's own, never into the
// shared temporary folder, and never through what someone else put under that folder's name.
TEST_F(ExcelExport, TheWorkbooksGoIntoTheUsersOwnFolder) {
  excel.ExportToExcel(fields, {}, {});
  excel.ExportToExcel(fields, {}, {});
  EXPECT_EQ(opened,
            (QStringList{privateFolder() + "/名单.xlsx", privateFolder() + "/名单(2).xlsx"}));
  struct stat status {};
  ASSERT_EQ(::lstat(QFile::encodeName(privateFolder()).constData(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_uid, ::geteuid());
  EXPECT_EQ(status.st_mode & 0777, mode_t(0700));
  EXPECT_TRUE(QDir(TempDir).entryList(QDir::Files).isEmpty());

  // A link or another user's folder in its place: nothing is written, the export cannot start.
  const QString elsewhere = tempPath() + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  struct Case {
    const char *what;
    std::function<bool(const QString &name)> plant;
    bool needsRoot;
  } const cases[] = {
      {"a link", [&](const QString &name) { return QFile::link(elsewhere, name); }, false},
      {"another user's folder",
       [](const QString &name) {
         const QByteArray path = QFile::encodeName(name);
         return ::mkdir(path.constData(), 0777) == 0 && ::chmod(path.constData(), 0777) == 0 &&
                ::chown(path.constData(), 65534, 65534) == 0;
       },
       true},
  };
  for (const Case &c : cases) {
    if (c.needsRoot && ::geteuid() != 0) {
      std::printf("# %s: not tried, the test does not run as the superuser\n", c.what);
      continue;
    }
    ASSERT_TRUE(QDir(privateFolder()).removeRecursively() || QFile::remove(privateFolder()));
    ASSERT_TRUE(c.plant(privateFolder())) << c.what;
    opened.clear();
    responder().answer("必须安装Microsoft Excel才能将数据导出到Excel中 ", qz::mrOk);
    excel.ExportToExcel(fields, {}, {});
    responder().verifyAllUsed();
    EXPECT_TRUE(opened.isEmpty()) << c.what;
    EXPECT_TRUE(excel.LastFileName().isEmpty()) << c.what;
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << c.what;
    EXPECT_TRUE(QDir(privateFolder()).entryList(QDir::Files).isEmpty()) << c.what;
    QFile::remove(privateFolder());
    QDir().rmdir(privateFolder());
  }

  // Made again when it has gone; a caller's folder is used as it is.
  excel.ExportToExcel(fields, {}, {});
  EXPECT_EQ(excel.LastFileName(), privateFolder() + "/名单.xlsx");
  excel.OutputFolder = tempPath() + "/chosen";
  excel.ExportToExcel(fields, {}, {});
  EXPECT_EQ(excel.LastFileName(), tempPath() + "/chosen/名单.xlsx");
}

// A value the spreadsheet would read as a number becomes one; anything else stays a text.
TEST_F(ExcelExport, OnlyPlainNumbersBecomeNumbers) {
  struct Case {
    const char *value;
    const char *written;  // as the cell reads back; a number when `number`
    bool number;
  } const cases[] = {
      {"+5", "5", true},    {"-3.5", "-3.5", true},    {".5", "0.5", true},   {"7.", "7", true},
      {"0012", "12", true}, {"1.2.3", "1.2.3", false}, {"1e5", "1e5", false}, {".", ".", false},
      {"-", "-", false},    {"１２", "１２", false},   {"12a", "12a", false}, {"+-1", "+-1", false},
  };
  MemoryDataSet values;
  values.columns = {{"V", TFieldType::ftString, 20, {}, {}}};
  for (const Case &c : cases) values.table << QVariantList{QString::fromUtf8(c.value)};
  values.Open();
  excel.DataSet = &values;
  excel.ExportToExcel({{"V", {}, "值"}}, {}, {});
  const qz::test::XlsxCells cells = readXlsxCells(excel.LastFileName());
  ASSERT_TRUE(cells.ok);
  int row = 2;
  for (const Case &c : cases) {
    const QString ref = QStringLiteral("A%1").arg(row++);
    EXPECT_EQ(cells.numbers.contains(ref), c.number) << c.value;
    EXPECT_EQ(cells.at(ref), QString::fromUtf8(c.written)) << c.value;
  }
}

}  // namespace

// The export of a dataset into a new workbook: the checks before it starts and the failures
// while it fills, the cell layout of header lines, title row with or without row numbers, data
// rows and footer lines, the text format of long values, the values that become numbers, each
// export in a file of its own (in the caller's folder or the user's own one, a report name never
// choosing the place), and the workbook handed to the desktop's spreadsheet program (or its place
// told).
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
using qz::test::XlsxCells;
using Column = MemoryDataSet::ColumnInfo;

const QString kStartFailure = QStringLiteral("必须安装Microsoft Excel才能将数据导出到Excel中 ");
const QString kFillFailure = QStringLiteral("Excel打开过程发生错误");

class WorkbookExport : public qz::test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    TempDir = tempPath() + "/temp/";
    folder = QDir(tempPath()).filePath("exports");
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
  // The cells of the last workbook written.
  XlsxCells exported() {
    EXPECT_FALSE(excel.LastFileName().isEmpty());
    const XlsxCells cells = readXlsxCells(excel.LastFileName());
    EXPECT_TRUE(cells.ok) << excel.LastFileName().toStdString();
    return cells;
  }
  // A cell's text, or "<not text>" when it holds a number.
  static QString textAt(const XlsxCells &cells, const QString &ref) {
    return cells.numbers.contains(ref) ? QStringLiteral("<not text>") : cells.at(ref);
  }

  QString folder;  // a caller's folder, for the tests that choose one
  MemoryDataSet data;
  TQZExcel excel;
  QStringList opened;
  bool openAnswer = true;
  const TExcelFieldArray fields = {
      {"CODE", {}, "编号"}, {"NAME", {}, "名称"}, {"AMOUNT", {}, "金额"}};
};

TEST_F(WorkbookExport, TheTextRuleKeepsLongDigitsAsTheyAre) {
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

  MemoryDataSet values;
  values.columns = {Column{"V", TFieldType::ftString, 40, {}, {}}};
  for (const Case &c : cases)
    values.table << QVariantList{c.value.isEmpty() ? QVariant() : c.value};
  values.Open();
  excel.DataSet = &values;
  excel.ReportName = "规则";
  excel.OutputFolder = folder;
  excel.ExportToExcel({{"V", "", "值"}}, {}, {});
  const XlsxCells cells = exported();
  for (int i = 0; i < int(std::size(cases)) - 1; ++i) {
    const Case &c = cases[i];
    const QString ref = QStringLiteral("A%1").arg(i + 2);
    EXPECT_EQ(cells.textFormat.contains(ref), c.text) << c.value.toStdString();
    if (c.text) {
      EXPECT_EQ(textAt(cells, ref), c.value);
    } else if (c.value.at(0).isDigit()) {
      // What the spreadsheet reads as a number becomes one.
      EXPECT_TRUE(cells.numbers.contains(ref)) << c.value.toStdString();
      EXPECT_DOUBLE_EQ(cells.at(ref).toDouble(), c.value.toDouble());
    }
  }
  EXPECT_EQ(opened, QStringList{excel.LastFileName()});
}

// A value the spreadsheet would read as a number becomes one; anything else stays a text.
TEST_F(WorkbookExport, OnlyPlainNumbersBecomeNumbers) {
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
  const XlsxCells cells = exported();
  int row = 2;
  for (const Case &c : cases) {
    const QString ref = QStringLiteral("A%1").arg(row++);
    EXPECT_EQ(cells.numbers.contains(ref), c.number) << c.value;
    EXPECT_EQ(cells.at(ref), QString::fromUtf8(c.written)) << c.value;
  }
}

TEST_F(WorkbookExport, RowNumbersTitlesAndTrimmedValues) {
  excel.ID = true;
  excel.ExportToExcel(fields, {}, {});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], excel.LastFileName());
  EXPECT_EQ(QFileInfo(excel.LastFileName()).fileName(), QString("名单.xlsx"));
  EXPECT_TRUE(excel.LastFileName().startsWith(TempDir));
  XlsxCells cells = exported();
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

  // An integer column, spaces around a code and an empty value, into the caller's folder.
  MemoryDataSet list;
  list.columns = {Column{"ID", TFieldType::ftString, 16, {}, {}},
                  Column{"NAME", TFieldType::ftString, 50, {}, {}},
                  Column{"PAGES", TFieldType::ftInteger, 0, {}, {}}};
  list.table = {{QString(" A-001 "), QString("文书档案"), qlonglong(12)},
                {QString("A-002"), QVariant(), qlonglong(3)}};
  list.Open();
  excel.DataSet = &list;
  excel.ReportName = "档案列表";
  excel.OutputFolder = folder;
  excel.ExportToExcel({{"ID", "", "档案编号"}, {"NAME", "", "档案名称"}, {"PAGES", "", "页数"}}, {},
                      {});
  cells = exported();
  EXPECT_EQ(cells.sheetName, "档案列表");
  EXPECT_EQ(QFileInfo(excel.LastFileName()).fileName(), "档案列表.xlsx");
  EXPECT_EQ(QFileInfo(excel.LastFileName()).absolutePath(), QDir(folder).absolutePath());
  EXPECT_EQ(cells.row(1), (QStringList{"序号", "档案编号", "档案名称", "页数"}));
  EXPECT_EQ(cells.row(2), (QStringList{"1", "A-001", "文书档案", "12"}));
  EXPECT_EQ(textAt(cells, "B2"), "A-001");
  EXPECT_EQ(textAt(cells, "C2"), "文书档案");
  for (const char *ref : {"A2", "D2", "A3", "D3"}) EXPECT_TRUE(cells.numbers.contains(ref)) << ref;
  EXPECT_EQ(cells.row(3), (QStringList{"2", "A-002", "", "3"}));
  EXPECT_FALSE(cells.written.contains("C3"));  // an empty value leaves its cell empty
  EXPECT_EQ(cells.written.size(), 4 + 4 + 3);
  // The dataset stays on its last record.
  EXPECT_TRUE(list.Eof());
  EXPECT_EQ(list.RecNo(), 2);
}

TEST_F(WorkbookExport, HeaderLinesComeFirstAndFooterLinesAfterTheLastRecord) {
  const TExcelFieldArray header = {{"市档案馆", {}, "单位"}, {"2024年", {}, "年度"}};
  const TExcelFieldArray footer = {{"王五", {}, "制表人"}};
  excel.ExportToExcel(fields, header, footer);
  XlsxCells cells = exported();
  EXPECT_EQ(cells.row(1), (QStringList{"单位", "年度"}));
  EXPECT_EQ(cells.row(2), (QStringList{"市档案馆", "2024年"}));
  EXPECT_EQ(cells.row(3), (QStringList{"编号", "名称", "金额"}));
  EXPECT_EQ(cells.row(4).value(0), QString("123456789"));
  EXPECT_EQ(cells.row(8).value(0), QString("1234567890"));
  EXPECT_EQ(cells.row(9), (QStringList{"", "制表人"}));
  EXPECT_EQ(cells.row(10), (QStringList{"", "王五"}));
  EXPECT_EQ(cells.written.size(), 4 + 3 + 5 * 3 + 2);

  // A line without a label takes one row; an entry without a text is skipped.
  excel.ExportToExcel(fields, {{"标题", {}, {}}, {{}, {}, "空"}}, {{"合计", {}, {}}});
  cells = exported();
  EXPECT_EQ(cells.row(1), QStringList{"标题"});
  EXPECT_EQ(cells.row(2), (QStringList{"编号", "名称", "金额"}));
  EXPECT_EQ(cells.row(8), (QStringList{"", "合计"}));

  // Header texts are not trimmed; a line without a label after one with it still puts the
  // title row below both lines, and a skipped footer entry keeps its column.
  MemoryDataSet rows;
  rows.fill(5);
  rows.Open();
  excel.DataSet = &rows;
  excel.ReportName = "明细";
  excel.ExportToExcel({{"ID", "", "编号"}, {"NAME", "", "名称"}},
                      {{"A-001", "", "档案编号"}, {" 会计档案 ", "", "档案名称"}},
                      {{"张三", "", "制表人"}});
  cells = exported();
  EXPECT_EQ(cells.row(1), (QStringList{"档案编号", "档案名称"}));
  EXPECT_EQ(cells.row(2), (QStringList{"A-001", " 会计档案 "}));
  EXPECT_EQ(cells.row(3), (QStringList{"编号", "名称"}));
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(cells.row(3 + i), (QStringList{QString::number(i), QString("n%1").arg(i)}));
  EXPECT_EQ(cells.row(9), (QStringList{"", "制表人"}));
  EXPECT_EQ(cells.row(10), (QStringList{"", "张三"}));
  EXPECT_EQ(cells.written.size(), 4 + 2 + 10 + 2);

  excel.ExportToExcel({{"NAME", "", "名称"}}, {{"A-001", "", "档案编号"}, {"卷", "", ""}},
                      {{"", "", "无内容"}, {"合计", "", ""}});
  cells = exported();
  EXPECT_EQ(textAt(cells, "B1"), "卷");
  EXPECT_EQ(textAt(cells, "A3"), "名称");
  EXPECT_EQ(textAt(cells, "C9"), "合计");
  EXPECT_EQ(cells.written.size(), 3 + 1 + 5 + 1);
}

TEST_F(WorkbookExport, ChecksAndFailuresShowTheirMessages) {
  excel.OutputFolder = folder;
  MemoryDataSet closed;
  closed.fill(3);
  closed.Open();
  closed.Close();
  MemoryDataSet none;
  none.fill(0);
  none.Open();
  struct Case {
    const char *name;
    TDataSet *dataSet;
    QString reportName;
    QString message;
  } const cases[] = {
      {"no dataset", nullptr, "表", "没有数据源"},
      {"closed", &closed, "表", "没有数据源"},
      {"blank name", &data, "  ", "没有报表名称"},
      {"no rows", &none, "表", "没有数据"},
      {"a slash", &data, "a/b", kStartFailure},
      {"a colon", &data, "名单:2024", kStartFailure},
      {"brackets", &data, "档案[1]", kStartFailure},
      {"32 characters", &data, QString(32, 'x'), kStartFailure},
      {"40 characters", &data, QString(40, 'x'), kStartFailure},
  };
  for (const Case &c : cases) {
    excel.DataSet = c.dataSet;
    excel.ReportName = c.reportName;
    responder().answer(c.message, qz::mrOk);
    excel.ExportToExcel(fields, {}, {});
    responder().verifyAllUsed();
    EXPECT_TRUE(excel.LastFileName().isEmpty()) << c.name;
    EXPECT_TRUE(opened.isEmpty()) << c.name;
    EXPECT_FALSE(QDir(folder).exists() && !QDir(folder).isEmpty()) << c.name;
  }

  // A field the dataset lacks ends the export after the cells written before it, which stay
  // and are shown.
  excel.DataSet = &data;
  excel.ReportName = "缺字段";
  responder().answer(kFillFailure, qz::mrOk);
  excel.ExportToExcel({{"CODE", {}, "编号"}, {"NOPE", {}, "无"}, {"NAME", {}, "名称"}}, {}, {});
  responder().verifyAllUsed();
  ASSERT_EQ(opened, QStringList{excel.LastFileName()});
  const XlsxCells cells = exported();
  EXPECT_EQ(cells.row(1), (QStringList{"编号", "无", "名称"}));
  EXPECT_EQ(cells.row(2), QStringList{"123456789"});
  EXPECT_TRUE(cells.row(3).isEmpty());
  EXPECT_EQ(cells.written.size(), 4);
  EXPECT_FALSE(data.ControlsDisabled());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"缺字段.xlsx"});

  // A desktop without a spreadsheet program: the workbook is written, the user is told where.
  openAnswer = false;
  excel.ReportName = "表";
  const QString path = QDir(folder).filePath("表.xlsx");
  responder().answer(kStartFailure, qz::mrOk);
  responder().answer("导出的工作簿保存在：" + path, qz::mrOk);
  excel.ExportToExcel(fields, {}, {});
  responder().verifyAllUsed();
  EXPECT_EQ(excel.LastFileName(), path);
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(WorkbookExport, EachExportIsANewFileAndAReportNameNeverChoosesTheFolder) {
  excel.OutputFolder = folder;
  excel.ReportName = "用户列表";
  excel.ExportToExcel({{"NAME", "", "名称"}}, {}, {});
  const QString first = excel.LastFileName();
  excel.ExportToExcel({{"CODE", "", "编号"}}, {}, {});
  const QString second = excel.LastFileName();
  EXPECT_NE(first, second);
  EXPECT_EQ(QFileInfo(second).fileName(), "用户列表(2).xlsx");
  const XlsxCells cells = readXlsxCells(first);
  ASSERT_TRUE(cells.ok);
  EXPECT_EQ(cells.at("A1"), "名称");  // the first workbook is as it was
  EXPECT_EQ(opened, (QStringList{first, second}));

  // A report name is a sheet name, never a path: in the caller's folder and in the user's own.
  for (const QString &name :
       {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a|b<c>"), QStringLiteral("~")}) {
    excel.ReportName = name;
    excel.ExportToExcel({{"NAME", "", "名称"}}, {}, {});
    ASSERT_FALSE(excel.LastFileName().isEmpty()) << name.toStdString();
    EXPECT_EQ(QFileInfo(excel.LastFileName()).absolutePath(), QDir(folder).absolutePath())
        << name.toStdString();
    EXPECT_EQ(exported().sheetName, name);
  }
  excel.OutputFolder.clear();
  excel.ReportName = "..";
  excel.ExportToExcel(fields, {}, {});
  EXPECT_EQ(QFileInfo(excel.LastFileName()).absolutePath(), privateFolder());
  EXPECT_EQ(QFileInfo(excel.LastFileName()).fileName(), QString("_...xlsx"));
}

// The workbooks hold the listed rows: they go into a folder of the user's own, never into the
// shared temporary folder, and never through what someone else put under that folder's name.
TEST_F(WorkbookExport, TheWorkbooksGoIntoTheUsersOwnFolder) {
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
    responder().answer(kStartFailure, qz::mrOk);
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

}  // namespace

// Writes the seed corpus of fuzz_workbook_reader into the folder it is given: the workbooks
// that the reader's tests write (LibreOffice's .xls and .xlsx of the typed CSV, libxlsxwriter's
// typed workbook, packages put together from their parts, BIFF8 and BIFF5 workbooks, and bare
// worksheet streams as the export writes them), each behind the byte that chooses the path.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/core/Gbk.h"
#include "tests/platform/office/support/WorkbookFixtures.h"

using namespace qz::office::test;

namespace {

// The first byte of a seed: bit 0 the .xls reader, bit 1 through a file.
constexpr char kXlsx = 0, kXls = 1, kXlsxFile = 2, kXlsFile = 3;

// Raised by seed() before the write is tried, so the exit status, not this number, tells whether
// everything was stored.
int written = 0;

// Empty content is refused, so a builder or a read that yields nothing makes the run fail instead
// of leaving a seed that holds the selector byte alone.
bool seed(const QString &folder, const QString &name, char selector, const QByteArray &bytes) {
  if (bytes.isEmpty()) return false;
  ++written;
  return writeBytes(QDir(folder).filePath(name), QByteArray(1, selector) + bytes);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_workbook_seeds <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  // Everything in the folder goes, so that no seed of an earlier run stays in the corpus; the
  // argument must name a folder kept for seeds only.
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  QTemporaryDir work;
  bool ok = true;

  const QString csv = QDir(work.path()).filePath("typed.csv");
  const QString typed = QDir(work.path()).filePath("lxw.xlsx");
  const QString mac = QDir(work.path()).filePath("mac.xlsx");
  // Each step hangs on ok, so after the first failure no later seed is written.
  ok = ok && writeCsv(csv, typedCsvRows()) && writeTypedWorkbook(typed) && write1904Workbook(mac);
  QString error;
  const QStringList xls = convertWithLibreOffice({csv, typed}, "xls", work.filePath("out"), &error);
  const QStringList xlsx = convertWithLibreOffice({csv}, "xlsx", work.filePath("out"), &error);
  // Both sizes are checked before xls[1] and xlsx[0] are indexed below. The results are taken in
  // the order of the inputs: the CSV first, then the typed workbook.
  if (xls.size() != 2 || xlsx.size() != 1) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  ok = ok && seed(folder, "lo_csv.xls", kXls, readBytes(xls[0])) &&
       seed(folder, "lo_lxw.xls", kXlsFile, readBytes(xls[1])) &&
       seed(folder, "lo_csv.xlsx", kXlsx, readBytes(xlsx[0])) &&
       seed(folder, "lxw_typed.xlsx", kXlsx, readBytes(typed)) &&
       seed(folder, "lxw_1904.xlsx", kXlsxFile, readBytes(mac));

  // Row 2 is left out, and the cells after A3 carry no reference, so their columns follow from
  // their position. Style 1 shows 45356.5 as a date and time, noon on 2024-03-05; style 2 shows
  // 0.25 in [h]:mm, which is 6:00.
  const QString cells =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><r><t>富</t>"
      "</r><rPh><t>fu</t></rPh></is></c><c r=\"C1\" t=\"b\"><v>1</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45356.5</v></c><c s=\"2\"><v>0.25</v></c>"
      "<c t=\"e\"><v>#N/A</v></c><c t=\"str\"><f>A1</f><v>_x000D_</v></c></row>";
  ok = ok && seed(folder, "parts.xlsx", kXlsx,
                  zipBytes(xlsxWithRows(cells, sharedStringsXml({"名称"}),
                                        stylesXml({0, 22, 164}, {{164, "[h]:mm"}}))));

  BiffWorkbookSpec biff8;
  // The shared string table opens with its total and its unique count, both 2, which must agree
  // with the two strings behind them.
  biff8.globals =
      biffRecord(0x00FC, le32(2) + le32(2) + unicodeString("名称") + unicodeString("a")) +
      formatRecord(164, "yyyy\"年\"m\"月\"");
  biff8.extraXfFormats = {14, 164};
  // The chart sheet comes first and has no cells. In the RK values, 5 << 2 | 2 is 22, the integer
  // 5 with the integer bit set, while 0x3FF00000 is the upper half of the double 1.0. The formula
  // at row 2 has a text result, so its string record must follow it directly.
  biff8.sheets << BiffSheetSpec{"图表", 2, {}, 0x0020}
               << BiffSheetSpec{"S", 0,
                                labelSstRecord(0, 0, 0) + labelRecord(0, 1, "标题") +
                                    mulRkRecord(1, 0, {5 << 2 | 2, 0x3FF00000}) +
                                    numberRecord(2, 0, 45356, 21) +
                                    formulaSpecialRecord(2, 1, 0, 0) + stringRecord("文字") +
                                    boolErrRecord(3, 0, 1, false) + formulaRecord(3, 1, 0.5, 22)};
  ok = ok && seed(folder, "biff8.xls", kXls, compoundFile(biffWorkbook(biff8)));

  BiffWorkbookSpec biff5;
  biff5.version = 5;
  biff5.sheets << BiffSheetSpec{
      "Sheet1", 0, label8Record(0, 0, qz::gbk::encode("档案")) + numberRecord(1, 0, 1.5)};
  // BIFF5 workbooks keep their stream under the name "Book".
  ok = ok && seed(folder, "biff5.xls", kXls, compoundFile(biffWorkbook(biff5), "Book"));

  // A worksheet stream with no compound file around it. Code page 936 is the one its GBK labels
  // need, and 0.1 + 0.2 gives a double that is not exactly 0.3.
  const QByteArray export_ =
      bareSheet(biffRecord(0x0042, le16(936)) + label8Record(0, 0, qz::gbk::encode("序号")) +
                label8Record(0, 1, qz::gbk::encode("档案名称")) + rkRecord(1, 0, 1 << 2 | 2) +
                label8Record(1, 1, qz::gbk::encode("会计凭证")) + rkRecord(2, 0, 2 << 2 | 2) +
                blankRecord(2, 1, 0x17) + numberRecord(3, 1, 0.1 + 0.2));
  ok = ok && seed(folder, "export.xls", kXls, export_) &&
       seed(folder, "export_file.xls", kXlsFile, export_);

  std::printf("%d seeds in %s\n", written, qPrintable(folder));
  return ok ? 0 : 1;
}

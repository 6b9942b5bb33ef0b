// A workbook is outside input: files that are no workbook, damaged or encrypted containers,
// bounds on entries and inflated bytes, names that leave the package, XML with a DTD, indexes
// and references out of range, and damaged BIFF records. Each ends in a failed open, without a
// crash and with the memory it takes bounded. This table also runs in a program built under
// AddressSanitizer and UndefinedBehaviorSanitizer.
#include <freexl.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

#include "tests/platform/office/support/WorkbookFixtures.h"

namespace {

using namespace qz::office;
using namespace qz::office::test;

// freexl reads past a buffer of its own on one of these files (a directory outside the file),
// which AddressSanitizer stops at; under the sanitizers freexl is not asked.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kCompareWithFreexl = false;
#else
constexpr bool kCompareWithFreexl = true;
#endif

// What reading one bad input may take on top of what the process held before it.
constexpr double kMemoryBoundMb = 48;

// Row numbers start at 1 and ascend, as the reader demands. The texts are inline, so the rows need
// no entry in the shared strings.
QString rowsXml(int rows) {
  QString xml;
  // One arg call fills all five %1 marks. A row comes to at least 90 bytes in UTF-8, so the 20000
  // rows used for the bound cases exceed 1800000 bytes, well over their bound of 1 << 20 =
  // 1048576.
  for (int r = 1; r <= rows; ++r)
    xml += QStringLiteral(
               "<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>第%1行</t></is></c>"
               "<c r=\"B%1\"><v>%1</v></c></row>")
               .arg(r);
  return xml;
}

// The base that the .xlsx cases damage in one place. It has one shared string and two cell styles,
// so string index 0 and style indexes 0 and 1 are valid. The out-of-range cases use string 1 and
// style 2; a longer list here would make them valid.
QList<ZipPart> goodParts() {
  return xlsxWithRows(rowsXml(3), sharedStringsXml({"名称"}), stylesXml({0, 14}));
}

// Works on its own copy of the list. A part already there keeps its place in the package and gets
// new data; an unknown name is added at the end.
QList<ZipPart> withPart(QList<ZipPart> parts, const QString &name, const QByteArray &data) {
  for (ZipPart &part : parts)
    if (part.name == name) {
      part.data = data;
      return parts;
    }
  parts << ZipPart{name, data};
  return parts;
}

// A name that no part has leaves the list as it was, without a failure.
QList<ZipPart> without(QList<ZipPart> parts, const QString &name) {
  parts.removeIf([&](const ZipPart &p) { return p.name == name; });
  return parts;
}

// The rows are passed on unescaped, so broken markup and undeclared entities reach the reader as
// written. The other parts stay good, which leaves the sheet as the sole cause of a failure.
QByteArray sheetWith(const QString &rows) {
  return zipBytes(withPart(goodParts(), "xl/worksheets/sheet1.xml", sheetXml(rows).toUtf8()));
}

// The offset of a part's entry in the central directory of `zip`.
qsizetype centralEntry(const QByteArray &zip, const QByteArray &name) {
  // Finds entries by their signature instead of walking the directory from its end. The name
  // length stands at offset 28 and the name starts after the 46 fixed bytes; comparing the name
  // also rejects a signature that turns up by chance in compressed data.
  for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
    const int length = qFromLittleEndian<quint16>(zip.constData() + at + 28);
    if (zip.mid(at + 46, length) == name) return at;
  }
  return -1;
}

// The part's compressed bytes with one byte in their middle changed.
QByteArray corrupted(QByteArray zip, const QByteArray &name) {
  // Walks the local headers, not the central directory, because the data follows the local header
  // and its extra field may differ in length from the one in the directory.
  for (qsizetype local = zip.indexOf("PK\x03\x04"); local >= 0;
       local = zip.indexOf("PK\x03\x04", local + 4)) {
    const int nameLength = qFromLittleEndian<quint16>(zip.constData() + local + 26);
    const int extra = qFromLittleEndian<quint16>(zip.constData() + local + 28);
    // Relies on the size being written in the local header. If it were 0 there, the byte changed
    // below would be the first of the data, not the middle one.
    const quint32 compressed = qFromLittleEndian<quint32>(zip.constData() + local + 18);
    if (zip.mid(local + 30, nameLength) != name) continue;
    const qsizetype data = local + 30 + nameLength + extra;
    // XOR with a nonzero value is sure to change the byte, and the length stays the same, so every
    // offset in the zip still holds and only the part's content is wrong.
    zip[data + compressed / 2] = char(zip[data + compressed / 2] ^ 0x5A);
    return zip;
  }
  // An empty result means that the part was not found; the test stops on it, since a damaged input
  // must have bytes.
  return {};
}

// A package whose sheet part declares this uncompressed size in the central directory.
QByteArray declaring(quint32 size) {
  QByteArray zip = zipBytes(goodParts());
  const qsizetype at = centralEntry(zip, "xl/worksheets/sheet1.xml");
  if (at < 0) return {};
  char bytes[4];
  qToLittleEndian(size, bytes);
  // Offset 24 of the central entry holds the uncompressed size; the local header keeps the true
  // one. The 4 GiB case passes 0xFFFFFFF0 and not 0xFFFFFFFF, which zip reserves to say that the
  // size is in a ZIP64 field.
  zip.replace(at + 24, 4, QByteArray(bytes, 4));
  return zip;
}

// A well-formed sheet of `megabytes` MiB of elements that the reader passes over, which
// deflate squeezes a thousand times.
QByteArray bomb(int megabytes) {
  QByteArray xml = sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").toUtf8();
  QByteArray filler;
  // For 40 MiB the filler reaches 41943040 bytes, that is 10485760 elements of four bytes. The
  // reserve avoids regrowing the buffer while they are appended.
  filler.reserve(qsizetype(megabytes) << 20);
  while (filler.size() < (qsizetype(megabytes) << 20)) filler += "<x/>";
  // The filler goes after the row but still inside sheetData, so the XML stays well formed and
  // size is the reason for the refusal.
  xml.insert(xml.indexOf("</sheetData>"), filler);
  return zipBytes(withPart(goodParts(), "xl/worksheets/sheet1.xml", xml));
}

// A cell whose text runs for `megabytes` MiB.
QByteArray longText(int megabytes) {
  // For 8 MiB this is 8388608 characters in a single cell. The case sets no limits of its own, so
  // the default ones must stop it.
  const QByteArray text(qsizetype(megabytes) << 20, 'a');
  return zipBytes(withPart(
      goodParts(), "xl/worksheets/sheet1.xml",
      sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>").toUtf8()));
}

// The extra entries come on top of the good parts and hold one byte each, so the package is
// refused for their number and not for their size.
QByteArray manyEntries(int count) {
  QList<ZipPart> parts = goodParts();
  for (int i = 0; i < count; ++i) parts << ZipPart{QStringLiteral("xl/media/e%1.bin").arg(i), "x"};
  return zipBytes(parts);
}

// The replacement looks for the exact attribute text. If the fixture came to write the target in
// another way, nothing would change, the package would open, and the cases would fail on their
// status.
QByteArray withRelationshipTarget(const QByteArray &target) {
  QList<ZipPart> parts = goodParts();
  for (ZipPart &part : parts)
    if (part.name == "xl/_rels/workbook.xml.rels")
      part.data.replace("Target=\"worksheets/sheet1.xml\"", "Target=\"" + target + "\"");
  return zipBytes(parts);
}

// The DTD goes right after the XML declaration, before the root element, where a document type
// belongs. It needs a line break after the declaration; without one the part stays unchanged.
QByteArray withDtd(const QString &partName, const QByteArray &dtd) {
  QList<ZipPart> parts = goodParts();
  for (ZipPart &part : parts)
    if (part.name == partName) part.data.replace("?>\n", "?>\n" + dtd);
  return zipBytes(parts);
}

// Expanded, lol3 would be 7 * 7 = 49 times "lol", only 147 characters. Nothing that withDtd
// inserts refers to the entities, so the declaration itself has to be refused, not the size of its
// expansion.
const QByteArray kLaughs =
    "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
    "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>";

// A BIFF8 workbook of one sheet with these cell records (and these globals).
QByteArray xlsWith(const QByteArray &records, const QByteArray &globals = {}) {
  // The globals carry the records that concern the whole book, such as FILEPASS or a shared-string
  // table.
  BiffWorkbookSpec spec;
  spec.globals = globals;
  spec.sheets << BiffSheetSpec{"S", 0, records};
  return compoundFile(biffWorkbook(spec));
}

// The cases patch this file at fixed offsets. The header takes 512 bytes, the allocation table
// starts at 512, the directory at 1024, and the stream begins in sector 2. A change of that layout
// in the fixture shifts what the patches hit.
QByteArray goodXls() { return xlsWith(labelRecord(0, 0, "名称") + numberRecord(1, 0, 1)); }

// The compound file with a 32-bit value changed.
QByteArray patched32(QByteArray file, qsizetype at, quint32 value) {
  // Four bytes replace four, so the file keeps its length. A patch may span two 16-bit fields:
  // 0x00060014 at offset 30 sets the sector shift to 0x14 = 20 and leaves 6 in the mini-sector
  // shift after it.
  char bytes[4];
  qToLittleEndian(value, bytes);
  return file.replace(at, 4, QByteArray(bytes, 4));
}

// One row of the table. The status is expected from both ways of opening. A row that sets
// freexlRefuses has to write out the limits before it, as the fields are filled in order.
struct Case {
  const char *what;
  // A function and not the bytes themselves, so an input is built when its turn comes and freed
  // after it. Otherwise all the large inputs would be held at once.
  std::function<QByteArray()> bytes;
  WorkbookFormat format;
  WorkbookStatus status;
  WorkbookLimits limits = WorkbookLimits();
  // An .xls that freexl refuses too; freexl opens the others of these damaged files.
  bool freexlRefuses = false;
};

// Starts from the default limits and lets the caller lower one, so the case shows that this bound,
// and not another, gives TooLarge.
WorkbookLimits smallLimits(std::function<void(WorkbookLimits &)> change) {
  WorkbookLimits limits;
  change(limits);
  return limits;
}

const WorkbookFormat X = WorkbookFormat::Xlsx, B = WorkbookFormat::Xls;
using S = WorkbookStatus;

// Every case is opened twice under the same limits, from bytes in memory and from a file, and must
// give the same status. Memory is measured for the first way.
TEST(WorkbookBadInputTest, EachEndsInAFailedOpenWithMemoryBounded) {
  const Case cases[] = {
      // Files that are no workbook.
      {"an empty file as .xlsx", [] { return QByteArray(); }, X, S::NotAWorkbook},
      {"an empty file as .xls", [] { return QByteArray(); }, B, S::NotAWorkbook},
      {"a text file as .xlsx", [] { return QByteArray("名称,值\n甲,1\n"); }, X, S::NotAWorkbook},
      {"a text file as .xls", [] { return QByteArray("名称,值\n甲,1\n"); }, B, S::NotAWorkbook},
      {"a .docx", [] { return docxBytes("正文"); }, X, S::NotAWorkbook},
      {"a .doc", [] { return compoundFile(QByteArray(6000, 'w'), "WordDocument"); }, B,
       S::NotAWorkbook},
      {"a BIFF worksheet stream that is not the first record",
       [] { return biffRecord(0x0042, le16(936)) + bareSheet({}); }, B, S::NotAWorkbook},
      // Damaged and encrypted containers.
      {"a truncated .xlsx", [] { return zipBytes(goodParts()).chopped(200); }, X, S::NotAWorkbook},
      {"a sheet part whose deflated bytes are damaged",
       [] {
         // The damage is done after zipping, so the checksum and sizes in the zip still describe
         // the undamaged rows.
         return corrupted(zipBytes(withPart(goodParts(), "xl/worksheets/sheet1.xml",
                                            sheetXml(rowsXml(400)).toUtf8())),
                          "xl/worksheets/sheet1.xml");
       },
       X, S::Damaged},
      {"encrypted zip entries", [] { return zipBytes(goodParts(), "secret"); }, X, S::Encrypted},
      {"an .xls with a password (FILEPASS)",
       [] { return xlsWith(numberRecord(0, 0, 1), biffRecord(0x002F, QByteArray(54, '\1'))); }, B,
       S::Encrypted},
      {"an .xlsx without its sheet part",
       [] { return zipBytes(without(goodParts(), "xl/worksheets/sheet1.xml")); }, X, S::Damaged},
      {"a workbook without sheets",
       [] {
         XlsxOptions options;
         return zipBytes(xlsxParts(options));
       },
       X, S::NoWorksheet},
      {"a sheet whose relationship is missing",
       [] {
         // The sheet part stays in the package under its usual name. A reader that guessed the
         // path instead of following the relationship would open it and miss the damage.
         QList<ZipPart> parts = goodParts();
         for (ZipPart &part : parts)
           if (part.name == "xl/workbook.xml") part.data.replace("r:id=\"rId1\"", "r:id=\"rId9\"");
         return zipBytes(parts);
       },
       X, S::Damaged},
      // Bounds on the container.
      {"a zip with too many entries", [] { return manyEntries(10001); }, X, S::TooLarge},
      {"a sheet part that inflates beyond its bound", [] { return sheetWith(rowsXml(20000)); }, X,
       S::TooLarge, smallLimits([](WorkbookLimits &l) { l.maxSheetPartBytes = 1 << 20; })},
      {"a shared-strings part that inflates beyond its bound",
       [] {
         // 20000 texts of six characters, three UTF-8 bytes each, make 360000 bytes before any
         // markup, above the bound of 1 << 18 = 262144.
         return zipBytes(withPart(goodParts(), "xl/sharedStrings.xml",
                                  sharedStringsXml(QStringList(20000, "长文本长文本")).toUtf8()));
       },
       X, S::TooLarge, smallLimits([](WorkbookLimits &l) { l.maxPartBytes = 1 << 18; })},
      {"parts that together inflate beyond the total", [] { return sheetWith(rowsXml(20000)); }, X,
       S::TooLarge, smallLimits([](WorkbookLimits &l) { l.maxTotalBytes = 1 << 20; })},
      {"a part declaring 4 GiB", [] { return declaring(0xFFFFFFF0u); }, X, S::TooLarge},
      {"a part declaring fewer bytes than it holds", [] { return declaring(100); }, X, S::Damaged},
      {"a sheet part deflated a thousand times", [] { return bomb(40); }, X, S::TooLarge},
      {"a text of 8 MiB", [] { return longText(8); }, X, S::TooLarge},
      // Names that leave the package.
      {"an entry named ../evil.xml",
       [] {
         // No relationship points to the added entry, so its name alone must make the whole
         // package fail, even though the sheet could be read without it.
         return zipBytes(goodParts() << ZipPart{"../evil.xml", "<x/>"});
       },
       X, S::Damaged},
      {"an entry with an absolute name",
       [] {
         return zipBytes(goodParts() << ZipPart{"/etc/evil.xml", "<x/>"});
       },
       X, S::Damaged},
      {"an entry with a drive",
       [] {
         return zipBytes(goodParts() << ZipPart{"C:\\evil.xml", "<x/>"});
       },
       X, S::Damaged},
      {"a sheet target that leaves the package",
       [] { return withRelationshipTarget("../../etc/passwd"); }, X, S::Damaged},
      {"a sheet target with an escaped way out",
       [] { return withRelationshipTarget("%2E%2E/%2E%2E/x.xml"); }, X, S::Damaged},
      // XML.
      {"a DTD in the sheet",
       [] { return withDtd("xl/worksheets/sheet1.xml", "<!DOCTYPE worksheet>"); }, X, S::Damaged},
      {"entity declarations in the shared strings",
       [] { return withDtd("xl/sharedStrings.xml", kLaughs); }, X, S::Damaged},
      {"entity declarations in the workbook", [] { return withDtd("xl/workbook.xml", kLaughs); }, X,
       S::Damaged},
      {"an undeclared entity", [] { return sheetWith("<row r=\"1\"><c><v>&x;</v></c></row>"); }, X,
       S::Damaged},
      {"XML that is not well formed", [] { return sheetWith("<row r=\"1\"><c><v>1</c></row>"); }, X,
       S::Damaged},
      // Indexes and references.
      {"a shared-string index out of range",
       [] { return sheetWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>"); }, X,
       S::Damaged},
      {"a negative shared-string index",
       [] { return sheetWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>"); }, X,
       S::Damaged},
      {"a style index out of range",
       [] { return sheetWith("<row r=\"1\"><c r=\"A1\" s=\"2\"><v>1</v></c></row>"); }, X,
       S::Damaged},
      {"a cell reference without a row",
       [] { return sheetWith("<row r=\"1\"><c r=\"A\"><v>1</v></c></row>"); }, X, S::Damaged},
      {"a cell reference with row 0",
       [] { return sheetWith("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>"); }, X, S::Damaged},
      {"an absolute cell reference",
       [] { return sheetWith("<row r=\"1\"><c r=\"$A$1\"><v>1</v></c></row>"); }, X, S::Damaged},
      {"a cell reference of another row",
       [] { return sheetWith("<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>"); }, X, S::Damaged},
      {"a column past XFD",
       [] { return sheetWith("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"); }, X, S::Damaged},
      {"a column of four letters",
       [] { return sheetWith("<row r=\"1\"><c r=\"AAAA1\"><v>1</v></c></row>"); }, X, S::Damaged},
      {"a row past 1048576",
       [] { return sheetWith("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"); }, X,
       S::Damaged},
      {"cells that run past XFD",
       [] { return sheetWith("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"); }, X,
       S::Damaged},
      {"rows out of order",
       [] {
         // Each row agrees with its own cell reference; the order alone is wrong.
         return sheetWith(
             "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"1\"><c r=\"A1\">"
             "<v>1</v></c></row>");
       },
       X, S::Damaged},
      {"a number that is none", [] { return sheetWith("<row r=\"1\"><c><v>1,5</v></c></row>"); }, X,
       S::Damaged},
      {"a boolean that is none",
       [] { return sheetWith("<row r=\"1\"><c t=\"b\"><v>2</v></c></row>"); }, X, S::Damaged},
      // .xls: the compound file and the BIFF records.
      {"a compound file cut in half", [] { return goodXls().left(1200); }, B, S::Damaged,
       WorkbookLimits(), true},
      {"a sector size that is none", [] { return patched32(goodXls(), 30, 0x00060014); }, B,
       S::Damaged, WorkbookLimits(), true},
      {"a stream whose chain runs in a circle",
       [] {
         // The stream's first sector points to itself in the allocation table.
         const QByteArray file = goodXls();
         // Entry 2 of the table lies at byte 512 + 8 = 520. With the value 2 in it the chain has
         // no end, so a reader that followed it without a bound would not return.
         return patched32(file, 512 + 4 * 2, 2);
       },
       B, S::Damaged},
      {"a stream chain that leaves the file",
       [] { return patched32(goodXls(), 512 + 4 * 2, 0x00FFFFFF); }, B, S::Damaged},
      {"a directory outside the file", [] { return patched32(goodXls(), 48, 0x00FFFFFF); }, B,
       S::Damaged, WorkbookLimits(), true},
      {"a stream longer than the file",
       [] { return patched32(goodXls(), 1024 + 128 + 120, 0x7FFFFFFF); }, B, S::Damaged},
      {"a shared-string index out of range in an .xls",
       [] {
         // The table holds one string, so 0 is the sole valid index and the cell asks for 5.
         return xlsWith(labelSstRecord(0, 0, 5),
                        biffRecord(0x00FC, le32(1) + le32(1) + unicodeString("甲")));
       },
       B, S::Damaged},
      {"a worksheet offset beyond the stream",
       [] {
         BiffWorkbookSpec spec;
         spec.sheets << BiffSheetSpec{"S", 0, numberRecord(0, 0, 1)};
         QByteArray stream = biffWorkbook(spec);
         // The worksheet's entry in the globals is record 0x0085, stored low byte first. The
         // search takes the first such pair of bytes, so records before it must not contain them.
         // Four bytes on, past the record's type and length, is the 32-bit offset of the sheet.
         const qsizetype bound = stream.indexOf(QByteArray::fromHex("8500"));
         stream.replace(bound + 4, 4, le32(0x00FFFFFF));
         // The stream is patched before it is wrapped, so the compound file around it is sound and
         // the failure comes from the BIFF offset.
         return compoundFile(stream);
       },
       B, S::Damaged},
      {"a column past IV in an .xls", [] { return xlsWith(numberRecord(0, 256, 1)); }, B,
       S::Damaged},
      {"a MULRK that runs past IV",
       [] {
         // The values are RK integers: 2 << 2 | 2 = 10 stands for 2. The first falls in column
         // 255, which is IV and still valid; the second would fall in column 256.
         return xlsWith(mulRkRecord(0, 255, {2 << 2 | 2, 3 << 2 | 2}));
       },
       B, S::Damaged},
      {"a format index out of range", [] { return xlsWith(numberRecord(0, 0, 1, 500)); }, B,
       S::Damaged},
      {"a string that runs past its record",
       [] { return xlsWith(biffRecord(0x0204, QByteArray(6, '\0') + le16(40) + char(1) + "ab")); },
       B, S::Damaged},
      {"an .xls beyond the file bound", [] { return goodXls(); }, B, S::TooLarge,
       smallLimits([](WorkbookLimits &l) { l.maxFileBytes = 4096; })},
      {"an .xls beyond the cell bound",
       [] {
         QByteArray records;
         // 300 cells against a bound of 200, each in a valid row and column, so the count is what
         // is refused.
         for (int r = 0; r < 300; ++r) records += numberRecord(r, 0, r);
         return xlsWith(records);
       },
       B, S::TooLarge, smallLimits([](WorkbookLimits &l) { l.maxCellRecords = 200; })},
      // The bare stream.
      {"a record longer than the bytes left",
       [] { return bareSheet(numberRecord(0, 0, 1)).chopped(5); }, B, S::Damaged},
      {"a LABEL longer than its record",
       [] { return bareSheet(biffRecord(0x0204, QByteArray(6, '\0') + le16(9) + "abc")); }, B,
       S::Damaged},
      {"a LABEL without its length",
       [] { return bareSheet(biffRecord(0x0204, QByteArray(7, '\0'))); }, B, S::Damaged},
      {"a NUMBER cut short", [] { return bareSheet(biffRecord(0x0203, QByteArray(10, '\0'))); }, B,
       S::Damaged},
      {"a stream without EOF", [] { return bareSheet(numberRecord(0, 0, 1), false); }, B,
       S::Damaged},
      {"a bare cell past IV", [] { return bareSheet(rkRecord(0, 300, 1 << 2 | 2)); }, B,
       S::Damaged},
  };

  QTemporaryDir dir;
  // False where the peak cannot be reset; the memory bound is then left out, while the statuses
  // are still checked.
  const bool measured = resetPeakMemory();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Built before the baseline is taken, so the input and the memory spent on making it do not
    // count against the reader.
    const QByteArray bytes = c.bytes();
    if (c.status != S::NotAWorkbook) {
      // Guards against a helper that did not find its part and returned nothing. The assertion
      // ends the whole test, so later cases do not run. Empty input is legitimate for the
      // NotAWorkbook cases.
      ASSERT_FALSE(bytes.isEmpty());
    }
    // Reset for each case, since the peak is a high mark that would otherwise still show an
    // earlier, larger case.
    resetPeakMemory();
    const double before = currentMemoryMb();
    {
      WorkbookReader reader(c.limits);
      EXPECT_EQ(reader.OpenData(bytes, c.format), c.status);
      EXPECT_FALSE(reader.IsOpen());
      EXPECT_TRUE(reader.Titles().isEmpty());
      // Called on purpose after a failed open: the reader must accept it and stay at the end.
      reader.First();
      EXPECT_TRUE(reader.Eof());
    }
    if (measured) {
      EXPECT_LT(peakMemoryMb() - before, kMemoryBoundMb);
    }

    // The same through a file of each extension's reader.
    const QString path =
        dir.filePath(c.format == X ? QStringLiteral("bad.xlsx") : QStringLiteral("bad.xls"));
    ASSERT_TRUE(writeBytes(path, bytes));
    // A new reader, so nothing left from the first open can influence the second.
    WorkbookReader fromFile(c.limits);
    EXPECT_EQ(fromFile.Open(path), c.status);
    if (c.freexlRefuses && kCompareWithFreexl) {
      const void *handle = nullptr;
      EXPECT_NE(freexl_open(QFile::encodeName(path).constData(), &handle), FREEXL_OK);
      freexl_close(handle);
    }
  }
}

// The two cases that are read, not refused: a dimension far beyond the cells takes no memory,
// and missing shared strings or styles are read as absent.
TEST(WorkbookBadInputTest, ADeclaredDimensionTakesNoMemoryAndMissingPartsReadAsAbsent) {
  // Two cells in opposite corners of the largest sheet. A full grid would have 16384 * 1048576
  // cells, 16 GiB at a single byte each, so passing the memory bound requires that empty cells are
  // not stored.
  QString huge = sheetXml(
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>名称</t></is></c></row>"
      "<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>");
  huge.replace("<sheetData>", "<dimension ref=\"A1:XFD1048576\"/><sheetData>");
  const bool measured = resetPeakMemory();
  const double before = currentMemoryMb();
  WorkbookReader reader;
  ASSERT_EQ(reader.OpenData(
                zipBytes(withPart(goodParts(), "xl/worksheets/sheet1.xml", huge.toUtf8())), X),
            S::Ok);
  EXPECT_EQ(reader.ColumnCount(), 16384);
  // One less than the 1048576 rows of the sheet, because the first row gives the titles.
  EXPECT_EQ(reader.RowCount(), 1048575);
  int rows = 0;
  QString last;
  // Columns count from 0, so 16383 is XFD. The loop visits the empty rows too, and as the peak is
  // read after it, the walk falls under the memory bound as well.
  for (reader.First(); !reader.Eof(); reader.Next(), ++rows) last = reader.Value(16383);
  EXPECT_EQ(rows, 1048575);
  EXPECT_EQ(last, "7");
  if (measured) {
    EXPECT_LT(peakMemoryMb() - before, kMemoryBoundMb);
  }

  // Without a string table, A1 reads as empty and its title falls back to F1. Without styles,
  // s="1" makes no date, so 45356 stays a number and does not become 2024-03-05. With a table
  // present, an index outside it is Damaged instead.
  const QString cells =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\">"
      "<v>45356</v></c></row><row r=\"2\"><c r=\"A2\" s=\"1\"><v>2</v></c></row>";
  QList<ZipPart> parts = without(xlsxWithRows(cells), "xl/sharedStrings.xml");
  const SheetText sheet = readSheetData(zipBytes(parts), X);
  ASSERT_EQ(sheet.status, S::Ok);
  EXPECT_EQ(sheet.titles, (QStringList{"F1", "45356"}));
  // The parentheses keep the comma between the braces from splitting the macro's arguments. B2
  // does not exist in the sheet and reads as an empty text, so the row is as wide as the titles.
  EXPECT_EQ(sheet.rows, QList<QStringList>{(QStringList{"2", ""})});
  // A relationship to parts that the package lacks reads the same.
  parts = without(without(goodParts(), "xl/sharedStrings.xml"), "xl/styles.xml");
  parts = withPart(parts, "xl/worksheets/sheet1.xml", sheetXml(cells).toUtf8());
  EXPECT_EQ(readSheetData(zipBytes(parts), X).rows, QList<QStringList>{(QStringList{"2", ""})});
}

}  // namespace

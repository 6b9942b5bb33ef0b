/*
 * Builds workbooks as bytes or files for tests and reads them back as plain text through
 * WorkbookReader. Package builders make XML text for each part, gather it in a list of ZipPart and
 * leave the zip archive to zipBytes; unzipParts goes the other way, so a finished .xlsx can be
 * opened, changed in one part and packed again. The BIFF builders stack in layers: cell records,
 * then a workbook stream, then the compound file around it. Both read functions end in the same
 * walk over the opened reader. The functions share no state, but the memory figures belong to the
 * whole process.
 */
#include "tests/platform/office/support/WorkbookFixtures.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <cstring>

namespace qz::office::test {

// ---- files and outside programs

QByteArray readBytes(const QString &path) {
  QFile file(path);
  // A file that cannot be opened and a file without content both give an empty array, so a caller
  // cannot tell them apart here.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  // The folder must already exist, since QFile creates none. An existing file is emptied first,
  // and a short write counts as failure.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeCsv(const QString &path, const QList<QStringList> &rows) {
  QString text;
  for (const QStringList &row : rows) {
    QStringList fields;
    // The field is taken by value because quoting changes it, while the rows of the caller stay as
    // they are.
    for (QString field : row) {
      // Quotes inside the field are doubled before the outer pair is added, so a"b,c is written as
      // "a""b,c".
      if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n'))
        field = QStringLiteral("\"") + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                QStringLiteral("\"");
      fields << field;
    }
    text += fields.join(u',') + u'\n';
  }
  return writeBytes(path, text.toUtf8());
}

// Needs a non-null `error`, which is written on failure and left untouched on success. The outputs
// are named after the inputs' base names, so two inputs of the same base name from different
// folders would claim the same output file.
QStringList convertWithLibreOffice(const QStringList &inputs, const QString &format,
                                   const QString &outDir, QString *error) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) {
    *error = QStringLiteral("LibreOffice (soffice) is not installed");
    return {};
  }
  QDir().mkpath(outDir);
  // LibreOffice takes the profile as a URL. Under the user's own profile, a LibreOffice that is
  // already running would take over the request instead of this process.
  const QString profile = QUrl::fromLocalFile(QDir(outDir).filePath("lo-profile")).toString();
  // An input filter holds for a whole run of soffice, so CSV files, which need one, are converted
  // apart from the rest. With a.csv, b.xlsx and c.csv there are two runs: a and c together, then
  // b. The ending is compared with its case.
  QStringList csv, other;
  for (const QString &input : inputs)
    (input.endsWith(QLatin1String(".csv")) ? csv : other) << input;
  for (const QStringList *group : {&csv, &other}) {
    if (group->isEmpty()) continue;
    QStringList arguments{"-env:UserInstallation=" + profile, "--headless", "--norestore"};
    // UTF-8 (76), comma and double quote, from line 1, English (1033), special numbers found.
    if (group == &csv) arguments << "--infilter=CSV:44,34,76,1,,1033,false,true";
    arguments << "--convert-to" << format << "--outdir" << outDir << *group;
    QProcess process;
    // Merged channels put what soffice prints as errors into the text that readAll returns below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, arguments);
    // Waits at most three minutes for each run. The wait also fails when the program could not be
    // started, so that case ends here too.
    if (!process.waitForFinished(180000) || process.exitCode() != 0) {
      *error = QStringLiteral("LibreOffice failed: ") + QString::fromUtf8(process.readAll());
      // Ends a conversion that ran out of time; its output has been read into the message before
      // this.
      process.kill();
      return {};
    }
  }
  QStringList outputs;
  // An exit code of 0 does not prove that a file was written, so each output is looked up on disk.
  // Walking `inputs` rather than the two groups keeps the caller's order.
  for (const QString &input : inputs) {
    // Only the last suffix is replaced: a.b.csv becomes a.b.xlsx.
    const QString out = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + "." + format);
    if (!QFileInfo::exists(out)) {
      *error = QStringLiteral("LibreOffice wrote no ") + out;
      return {};
    }
    outputs << out;
  }
  return outputs;
}

// ---- .xlsx packages

QByteArray zipBytes(const QList<ZipPart> &parts, const char *password) {
  // The archive is made in a temporary folder because minizip is given a file name here; the
  // folder goes away on return, after the bytes have been read. If the archive cannot be created
  // the result is empty.
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath("parts.zip"));
  zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
  if (!zip) return {};
  for (const ZipPart &part : parts) {
    // The zeroed info carries no time stamp, so the clock does not enter the entry's date.
    zip_fileinfo info{};
    const QByteArray name = part.name.toUtf8();
    // Encryption in the zip format puts a check value in front of the data, so minizip wants the
    // checksum when the entry is opened, before it has seen any data.
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef *>(part.data.constData()), uInt(part.data.size()));
    // Method 0 stores the bytes as they are. The negative window size asks for raw deflate without
    // a zlib header, which is the form zip entries use.
    zipOpenNewFileInZip3_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                            part.stored ? 0 : Z_DEFLATED, part.stored ? 0 : part.level, 0,
                            -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, crc, 0);
    zipWriteInFileInZip(zip, part.data.constData(), unsigned(part.data.size()));
    zipCloseFileInZip(zip);
  }
  // Closing writes the central directory, without which the file is no readable archive, so the
  // bytes are read only afterwards.
  zipClose(zip, nullptr);
  return readBytes(dir.filePath("parts.zip"));
}

// Restores names and data but not how an entry was packed: `stored` and `level` keep their
// defaults, so passing the result to zipBytes compresses every part at level 6.
QList<ZipPart> unzipParts(const QByteArray &zipData) {
  QTemporaryDir dir;
  writeBytes(dir.filePath("in.zip"), zipData);
  const QByteArray path = QFile::encodeName(dir.filePath("in.zip"));
  QList<ZipPart> parts;
  unzFile zip = unzOpen64(path.constData());
  if (!zip) return parts;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    // Entry names must be shorter than this buffer, because minizip adds the closing zero only
    // when there is room for it.
    char name[1024];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    ZipPart part;
    part.name = QString::fromUtf8(name);
    // An entry that cannot be opened stays in the list under its name with empty data.
    if (unzOpenCurrentFile(zip) == UNZ_OK) {
      char buffer[65536];
      int n = 0;
      while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) part.data.append(buffer, n);
      unzCloseCurrentFile(zip);
    }
    parts << part;
  }
  unzClose(zip);
  return parts;
}

namespace {

const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash because the kind of relationship, such as "worksheet" or "styles", is appended
// directly.
const char kRelType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

QString xmlHead() { return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"); }

// Escapes the angle brackets, the ampersand and the double quote, but not the apostrophe. The
// result therefore fits element text and attributes in double quotes, the form used throughout
// these builders.
QString escaped(const QString &text) { return text.toHtmlEscaped(); }

}  // namespace

QString sheetXml(const QString &rows) {
  // The rows are joined on after arg() has run, so a percent sign followed by a digit in them is
  // not taken for a placeholder.
  return xmlHead() +
         QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><sheetData>").arg(kMainNs, kRelNs) +
         rows + QStringLiteral("</sheetData></worksheet>");
}

// The package relationship is of the same type as in xlsxParts; the target and its content type
// are what mark this as a document rather than a workbook.
QByteArray docxBytes(const QString &paragraph) {
  const QString types =
      xmlHead() +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/"
      "vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
  const QString rels =
      xmlHead() +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      kRelType + "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
  const QString document =
      xmlHead() +
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body><w:p><w:r><w:t>" +
      escaped(paragraph) + "</w:t></w:r></w:p></w:body></w:document>";
  return zipBytes({{"[Content_Types].xml", types.toUtf8()},
                   {"_rels/.rels", rels.toUtf8()},
                   {"word/document.xml", document.toUtf8()}});
}

// A cell refers to a string by its position from 0. Repeated strings stay separate entries, so
// positions match the list given. The preserve attribute keeps spaces at the ends of a text.
QString sharedStringsXml(const QStringList &strings) {
  QString xml = xmlHead() + QStringLiteral("<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%2\">")
                                .arg(kMainNs)
                                .arg(strings.size());
  for (const QString &s : strings)
    xml += "<si><t xml:space=\"preserve\">" + escaped(s) + "</t></si>";
  return xml + "</sst>";
}

QString stylesXml(const QList<int> &cellFormatIds, const QList<QPair<int, QString>> &codes) {
  QString xml = xmlHead() + QStringLiteral("<styleSheet xmlns=\"%1\">").arg(kMainNs);
  if (!codes.isEmpty()) {
    xml += QStringLiteral("<numFmts count=\"%1\">").arg(codes.size());
    // The code is filled in last, so a percent sign in it, as in 0.0%, cannot be mistaken for a
    // placeholder.
    for (const auto &[id, code] : codes)
      xml +=
          QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(id).arg(escaped(code));
    xml += "</numFmts>";
  }
  xml += QStringLiteral("<cellXfs count=\"%1\">").arg(cellFormatIds.size());
  // The position in the list is the style number that a cell names: with ids 0 and 14, a cell with
  // s="1" gets number format 14.
  for (const int id : cellFormatIds) xml += QStringLiteral("<xf numFmtId=\"%1\"/>").arg(id);
  return xml + "</cellXfs></styleSheet>";
}

// Builds the workbook part and its relationships side by side while walking the sheets, which
// keeps sheet order and relationship ids in step. Sheets, styles and strings are declared as
// general XML only; their roles come from the relationships.
QList<ZipPart> xlsxParts(const XlsxOptions &options) {
  QString types = xmlHead() +
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/"
                  "vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
  const QString packageRels =
      xmlHead() +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      kRelType + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  QString workbook =
      xmlHead() + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\">").arg(kMainNs, kRelNs);
  if (options.date1904) workbook += "<workbookPr date1904=\"1\"/>";
  workbook += "<sheets>";
  QString rels = xmlHead() +
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                 "relationships\">";
  QList<ZipPart> parts{{"[Content_Types].xml", types.toUtf8()},
                       {"_rels/.rels", packageRels.toUtf8()}};
  for (int i = 0; i < options.sheets.size(); ++i) {
    const XlsxSheetPart &sheet = options.sheets[i];
    // Both folders share one running number: a worksheet followed by a chart sheet gives
    // worksheets/sheet1.xml and chartsheets/sheet2.xml. The target is relative to xl/, which is
    // put in front when the part is added.
    const QString target = sheet.chart ? QStringLiteral("chartsheets/sheet%1.xml").arg(i + 1)
                                       : QStringLiteral("worksheets/sheet%1.xml").arg(i + 1);
    // Sheet n uses relationship id rId n, while styles and strings hold rId100 and rId101, so up
    // to 99 sheets fit without a clash.
    workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                    .arg(escaped(sheet.name))
                    .arg(i + 1);
    rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2%3\" Target=\"%4\"/>")
                .arg(i + 1)
                .arg(kRelType, sheet.chart ? "chartsheet" : "worksheet", target);
    const QString xml =
        sheet.chart
            ? xmlHead() +
                  QStringLiteral("<chartsheet xmlns=\"%1\"><sheetPr/></chartsheet>").arg(kMainNs)
            : sheet.sheetXml;
    parts << ZipPart{"xl/" + target, xml.toUtf8()};
  }
  workbook += "</sheets></workbook>";
  if (!options.styles.isEmpty()) {
    rels += QStringLiteral("<Relationship Id=\"rId100\" Type=\"%1styles\" Target=\"styles.xml\"/>")
                .arg(kRelType);
    parts << ZipPart{"xl/styles.xml", options.styles.toUtf8()};
  }
  if (!options.sharedStrings.isEmpty()) {
    rels +=
        QStringLiteral(
            "<Relationship Id=\"rId101\" Type=\"%1sharedStrings\" Target=\"sharedStrings.xml\"/>")
            .arg(kRelType);
    parts << ZipPart{"xl/sharedStrings.xml", options.sharedStrings.toUtf8()};
  }
  rels += "</Relationships>";
  // These two parts are complete only after the loop, yet they go right behind the package
  // relationships. The second position counts on the first insert having been made.
  parts.insert(2, ZipPart{"xl/workbook.xml", workbook.toUtf8()});
  parts.insert(3, ZipPart{"xl/_rels/workbook.xml.rels", rels.toUtf8()});
  return parts;
}

// Empty `sharedStrings` or `styles` leave out both the part and its relationship.
QList<ZipPart> xlsxWithRows(const QString &rows, const QString &sharedStrings,
                            const QString &styles) {
  XlsxOptions options;
  options.sheets << XlsxSheetPart{QStringLiteral("Sheet1"), sheetXml(rows)};
  options.sharedStrings = sharedStrings;
  options.styles = styles;
  return xlsxParts(options);
}

// ---- the typed cells

QStringList typedTitles() {
  // The order is the column order shared by typedCsvRows and writeTypedWorkbook; a title added
  // here needs its value at the same place in both.
  return {"名称", "整数", "小数", "和",       "日期", "日期时间", "时间",
          "真假", "错误", "公式", "文字公式", "空",   ""};
}

QList<QStringList> typedCsvRows() {
  return {typedTitles(),
          {"中文文本", "12", "1.5", "=0.1+0.2", "2024-03-05", "2024-03-05 14:30:15", "08:15:30",
           "TRUE", "=1/0", "=2*3", "=\"甲\"&\"乙\"", "", "尾"}};
}

// The typed workbook as libxlsxwriter writes it; the error cell, which libxlsxwriter cannot
// cache, is given its cached error afterwards.
bool writeTypedWorkbook(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  lxw_workbook *book = workbook_new(name.constData());
  lxw_worksheet *sheet = workbook_add_worksheet(book, "typed");
  lxw_format *date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_format *dateTime = workbook_add_format(book);
  format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
  lxw_format *time = workbook_add_format(book);
  format_set_num_format(time, "hh:mm:ss");
  const QStringList titles = typedTitles();
  // The empty title gets no cell at all, so M1 is missing from the sheet although M2 holds a text.
  for (int c = 0; c < titles.size(); ++c)
    if (!titles[c].isEmpty())
      worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
  worksheet_write_string(sheet, 1, 0, "中文文本", nullptr);
  worksheet_write_number(sheet, 1, 1, 12, nullptr);
  worksheet_write_number(sheet, 1, 2, 1.5, nullptr);
  // libxlsxwriter computes nothing, so the result to be cached is passed along with each formula.
  // This one is the double sum, slightly above 0.3.
  worksheet_write_formula_num(sheet, 1, 3, "=0.1+0.2", nullptr, 0.1 + 0.2);
  lxw_datetime day{2024, 3, 5, 0, 0, 0};
  worksheet_write_datetime(sheet, 1, 4, &day, date);
  lxw_datetime moment{2024, 3, 5, 14, 30, 15};
  worksheet_write_datetime(sheet, 1, 5, &moment, dateTime);
  // With no date set, the value is the fraction of a day alone: 8:15:30 is 29730 of 86400 seconds,
  // about 0.3441.
  lxw_datetime clock{0, 0, 0, 8, 15, 30};
  worksheet_write_datetime(sheet, 1, 6, &clock, time);
  worksheet_write_boolean(sheet, 1, 7, 1, nullptr);
  worksheet_write_formula_num(sheet, 1, 8, "=1/0", nullptr, 0);
  worksheet_write_formula_num(sheet, 1, 9, "=2*3", nullptr, 6);
  worksheet_write_formula_str(sheet, 1, 10, "=\"甲\"&\"乙\"", nullptr, "甲乙");
  // Column 11 is passed over, so L2 has no cell and the gap lies between two filled ones.
  worksheet_write_string(sheet, 1, 12, "尾", nullptr);
  // Closing writes the file and frees the workbook with its sheets and formats, so none of those
  // pointers may be used below.
  if (workbook_close(book) != LXW_NO_ERROR) return false;

  QList<ZipPart> parts = unzipParts(readBytes(path));
  for (ZipPart &part : parts) {
    if (part.name != "xl/worksheets/sheet1.xml") continue;
    // Must match the text libxlsxwriter writes for I2, byte for byte. If it does not, the function
    // returns false rather than leave a plain 0 where the tests expect an error.
    const QByteArray before = "<c r=\"I2\"><f>1/0</f><v>0</v></c>";
    if (!part.data.contains(before)) return false;
    part.data.replace(before, "<c r=\"I2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>");
  }
  return writeBytes(path, zipBytes(parts));
}

// A workbook of the 1904 date system: libxlsxwriter writes the serial, the workbook part is
// told the date system.
bool write1904Workbook(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  lxw_workbook *book = workbook_new(name.constData());
  lxw_worksheet *sheet = workbook_add_worksheet(book, "mac");
  lxw_format *date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  worksheet_write_string(sheet, 0, 0, "日期", nullptr);
  lxw_datetime day{2024, 3, 5, 0, 0, 0};
  // The serial counts from 1904: 2024-03-05 is 43894 there and 45356 in the 1900 system. Without
  // the flag set below, the same number would read as 2020-03-04.
  worksheet_write_number(sheet, 1, 0, lxw_datetime_to_excel_date_epoch(&day, LXW_EPOCH_1904), date);
  if (workbook_close(book) != LXW_NO_ERROR) return false;
  QList<ZipPart> parts = unzipParts(readBytes(path));
  for (ZipPart &part : parts) {
    if (part.name != "xl/workbook.xml") continue;
    if (!part.data.contains("<workbookPr ")) return false;
    // Only the start of the tag is replaced, so the attributes already in it are kept.
    part.data.replace("<workbookPr ", "<workbookPr date1904=\"1\" ");
  }
  return writeBytes(path, zipBytes(parts));
}

// ---- BIFF records and compound files

QByteArray le16(quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  return QByteArray(bytes, 2);
}

QByteArray le32(quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  return QByteArray(bytes, 4);
}

QByteArray leDouble(double value) {
  quint64 bits = 0;
  // Copies the bit pattern so that it can be put in byte order as an integer; 1.0 ends in the
  // bytes F0 3F.
  std::memcpy(&bits, &value, 8);
  char bytes[8];
  qToLittleEndian(bits, bytes);
  return QByteArray(bytes, 8);
}

// The size field has two bytes, so `data` must stay below 65536 bytes; longer data is not split.
// An empty record is just its four-byte head.
QByteArray biffRecord(quint16 type, const QByteArray &data) {
  return le16(type) + le16(quint16(data.size())) + data;
}

namespace {
QByteArray cellHead(int row, int column, int xf) {
  return le16(quint16(row)) + le16(quint16(column)) + le16(quint16(xf));
}
}  // namespace

QByteArray numberRecord(int row, int column, double value, int xf) {
  return biffRecord(0x0203, cellHead(row, column, xf) + leDouble(value));
}

// `rk` is written as given, so the caller supplies the number already in its packed form.
QByteArray rkRecord(int row, int column, quint32 rk, int xf) {
  return biffRecord(0x027E, cellHead(row, column, xf) + le32(rk));
}

// Shares its record type with labelRecord. The difference is in the text, which has a count and
// bytes but no flags byte, so it suits streams older than BIFF8.
QByteArray label8Record(int row, int column, const QByteArray &bytes, int xf) {
  return biffRecord(0x0204, cellHead(row, column, xf) + le16(quint16(bytes.size())) + bytes);
}

// The count is in UTF-16 units, not bytes. With a two-byte count, "A" gives 01 00 00 41 and "名"
// gives 01 00 01 0D 54. A one-byte count holds at most 255 units.
QByteArray unicodeString(const QString &text, int countBytes) {
  bool latin1 = true;
  // One character above 255 makes the whole text two bytes wide.
  for (const QChar c : text) latin1 = latin1 && c.unicode() < 256;
  QByteArray out = countBytes == 1 ? QByteArray(1, char(text.size())) : le16(quint16(text.size()));
  out += char(latin1 ? 0 : 1);
  if (latin1) {
    out += text.toLatin1();
  } else {
    for (const QChar c : text) out += le16(c.unicode());
  }
  return out;
}

QByteArray labelRecord(int row, int column, const QString &text, int xf) {
  return biffRecord(0x0204, cellHead(row, column, xf) + unicodeString(text));
}

QByteArray labelSstRecord(int row, int column, quint32 index, int xf) {
  return biffRecord(0x00FD, cellHead(row, column, xf) + le32(index));
}

QByteArray blankRecord(int row, int column, int xf) {
  return biffRecord(0x0201, cellHead(row, column, xf));
}

// `value` is 0 or 1 for a boolean, or the error's code when `error` is set.
QByteArray boolErrRecord(int row, int column, quint8 value, bool error, int xf) {
  return biffRecord(0x0205, cellHead(row, column, xf) + char(value) + char(error ? 1 : 0));
}

QByteArray mulRkRecord(int row, int firstColumn, const QList<quint32> &rks, int xf) {
  QByteArray data = le16(quint16(row)) + le16(quint16(firstColumn));
  for (const quint32 rk : rks) data += le16(quint16(xf)) + le32(rk);
  // The record closes with its last column: three values from column 2 end at column 4. The list
  // must hold at least one value.
  data += le16(quint16(firstColumn + rks.size() - 1));
  return biffRecord(0x00BD, data);
}

namespace {
// Options, a chain field and a formula of one token (an integer 1).
QByteArray formulaTail() { return le16(0) + le32(0) + le16(3) + QByteArray("\x1E\x01\x00", 3); }
}  // namespace

QByteArray formulaRecord(int row, int column, double value, int xf) {
  return biffRecord(0x0006, cellHead(row, column, xf) + leDouble(value) + formulaTail());
}

QByteArray formulaSpecialRecord(int row, int column, quint8 special, quint8 value, int xf) {
  // The eight bytes stand where formulaRecord puts its double. FF FF at the end, where the
  // double's highest bits would lie, marks the result as no number; special 1 with value 1 gives
  // 01 00 01 00 00 00 FF FF.
  QByteArray result(8, '\0');
  result[0] = char(special);
  result[2] = char(value);
  result[6] = char(0xFF);
  result[7] = char(0xFF);
  return biffRecord(0x0006, cellHead(row, column, xf) + result + formulaTail());
}

QByteArray stringRecord(const QString &text) { return biffRecord(0x0207, unicodeString(text)); }

QByteArray formatRecord(int id, const QString &code, int version) {
  // BIFF8 takes a two-byte count and flags, the older form a one-byte count and Latin-1 text, so a
  // code for version 5 must keep to Latin-1.
  const QByteArray text = version == 8
                              ? unicodeString(code)
                              : QByteArray(1, char(code.toLatin1().size())) + code.toLatin1();
  return biffRecord(0x041E, le16(quint16(id)) + text);
}

QByteArray bareSheet(const QByteArray &records, bool withEof) {
  return biffRecord(0x0809, QByteArray::fromHex("0000100000000000")) + records +
         (withEof ? biffRecord(0x000A, {}) : QByteArray());
}

// Lays out the globals, one BOUNDSHEET for each sheet, an EOF, then the sheet substreams in the
// same order.
QByteArray biffWorkbook(const BiffWorkbookSpec &spec) {
  const bool biff8 = spec.version == 8;
  const QByteArray bof =
      biff8
          ? biffRecord(0x0809, le16(0x0600) + le16(0x0005) + le16(0) + le16(0) + le32(0) + le32(0))
          : biffRecord(0x0809, le16(0x0500) + le16(0x0005) + le16(0) + le16(0));
  QByteArray globals = bof + biffRecord(0x0042, le16(biff8 ? 1200 : 936)) + spec.globals;
  // These come before the extra formats, so the loop count decides the XF index at which
  // `extraXfFormats` begins.
  for (int i = 0; i < 21; ++i)
    globals += biffRecord(
        0x00E0, le16(0) + le16(0) + le16(i < 16 ? 0xFFF5 : 0) + QByteArray(biff8 ? 14 : 10, '\0'));
  for (const int format : spec.extraXfFormats)
    globals += biffRecord(
        0x00E0, le16(0) + le16(quint16(format)) + le16(0) + QByteArray(biff8 ? 14 : 10, '\0'));
  auto boundSheet = [&](quint32 at, const BiffSheetSpec &sheet) {
    QByteArray name =
        biff8 ? unicodeString(sheet.name, 1)
              : QByteArray(1, char(sheet.name.toLatin1().size())) + sheet.name.toLatin1();
    return biffRecord(0x0085, le32(at) + char(0) + char(sheet.type) + name);
  };
  qsizetype boundSize = 0;
  // Each BOUNDSHEET holds the offset of its sheet, which depends on the size of all of them. The
  // offset field has a fixed width, so measuring with 0 gives the final size.
  for (const BiffSheetSpec &sheet : spec.sheets) boundSize += boundSheet(0, sheet).size();
  const QByteArray eof = biffRecord(0x000A, {});
  // For one BIFF8 sheet named "A" and nothing extra, the globals take 530 bytes, its BOUNDSHEET 13
  // and the EOF 4, so the sheet starts at 547.
  qsizetype at = globals.size() + boundSize + eof.size();
  QByteArray bounds, bodies;
  for (const BiffSheetSpec &sheet : spec.sheets) {
    // `bodies` does not yet hold this sheet, so its size is the distance from the first sheet to
    // this one.
    bounds += boundSheet(quint32(at + bodies.size()), sheet);
    const QByteArray sheetBof =
        biff8 ? biffRecord(0x0809, le16(0x0600) + le16(sheet.substream) + le16(0) + le16(0) +
                                       le32(0) + le32(0))
              : biffRecord(0x0809, le16(0x0500) + le16(sheet.substream) + le16(0) + le16(0));
    bodies += sheetBof + sheet.records + eof;
  }
  return globals + bounds + eof + bodies;
}

QByteArray compoundFile(const QByteArray &streamIn, const QString &name) {
  constexpr int kSector = 512;
  constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
  QByteArray stream = streamIn;
  if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
  const int sectors = int((stream.size() + kSector - 1) / kSector);
  // Fills the last sector: 5000 bytes become 10 sectors, or 5120 bytes. The directory records the
  // padded size, so the zeros count as part of the stream.
  stream.append(QByteArray(sectors * kSector - int(stream.size()), '\0'));
  // Finds the fewest FAT sectors that describe themselves, the directory and the stream, at 128
  // entries each. A stream of 126 sectors needs one; 127 makes 129 entries and needs two.
  int fatSectors = 1;
  while ((sectors + 1 + fatSectors) * 4 > fatSectors * kSector) ++fatSectors;
  // The header has room for 109 FAT sector numbers and no further list is written, which limits
  // the stream to 13842 sectors, about 7 MB.
  Q_ASSERT(fatSectors <= 109);
  // Sectors: the FAT, then the directory, then the stream.
  QList<quint32> fat;
  for (int i = 0; i < fatSectors; ++i) fat << kFatSector;
  fat << kEnd;
  const quint32 first = quint32(fatSectors + 1);
  // Each entry names the next sector of the stream. A stream of 8 sectors starts at sector 2, so
  // entries 2 to 8 hold 3 to 9 and entry 9 ends the chain.
  for (int i = 0; i < sectors; ++i) fat << (i + 1 < sectors ? first + quint32(i) + 1 : kEnd);
  while (fat.size() < fatSectors * kSector / 4) fat << kFree;

  QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0');
  header += le16(0x003E) + le16(3) + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0');
  // The directory lies right after the FAT, so its sector number equals the count of FAT sectors,
  // which is why that value appears twice.
  header += le32(0) + le32(quint32(fatSectors)) + le32(quint32(fatSectors)) + le32(0) + le32(4096) +
            le32(kEnd) + le32(0) + le32(kEnd) + le32(0);
  // These numbers bring the header to exactly 512 bytes, so sector 0 starts at the next byte.
  for (int i = 0; i < 109; ++i) header += le32(i < fatSectors ? quint32(i) : kFree);

  auto entry = [](const QString &entryName, quint8 type, quint32 child, quint32 start,
                  quint32 size) {
    QByteArray e(128, '\0');
    if (!entryName.isEmpty()) {
      QByteArray utf16;
      for (const QChar ch : entryName) utf16 += le16(ch.unicode());
      // The closing zero counts in the stored length: "Workbook" takes 18 bytes. With it, a name
      // must fit in 64 bytes, so 31 characters at most.
      utf16 += le16(0);
      e.replace(0, utf16.size(), utf16);
      e.replace(64, 2, le16(quint16(utf16.size())));
      e[66] = char(type);
      e[67] = 1;
    }
    e.replace(68, 4, le32(kFree));
    e.replace(72, 4, le32(kFree));
    e.replace(76, 4, le32(child));
    e.replace(116, 4, le32(start));
    e.replace(120, 4, le32(size));
    return e;
  };
  QByteArray fatBytes;
  for (const quint32 v : fat) fatBytes += le32(v);
  // Four entries of 128 bytes fill the one directory sector. The root names entry 1 as its child,
  // and the two blank entries keep the stream on a sector boundary.
  const QByteArray directory = entry("Root Entry", 5, 1, kEnd, 0) +
                               entry(name, 2, kFree, first, quint32(stream.size())) +
                               entry(QString(), 0, kFree, 0, 0) + entry(QString(), 0, kFree, 0, 0);
  return header + fatBytes + directory + stream;
}

// ---- the reader's view

QStringList SheetText::column(const QString &title) const {
  QStringList out;
  // Of equal titles the first counts, and an unknown title gives an empty list. A row too short
  // for the column adds an empty text, so the result has one text for each row.
  const qsizetype index = titles.indexOf(title);
  if (index < 0) return out;
  for (const QStringList &row : rows) out << row.value(index);
  return out;
}

namespace {
SheetText readOpened(WorkbookReader &reader, WorkbookStatus status) {
  SheetText sheet;
  sheet.status = status;
  // After a failed open the reader is asked nothing more, and the other fields keep their
  // defaults.
  if (status != WorkbookStatus::Ok) return sheet;
  sheet.name = reader.SheetName();
  sheet.titles = reader.Titles();
  // Taken from the reader and not from the rows collected below, so that a test can compare the
  // two.
  sheet.rowCount = reader.RowCount();
  for (reader.First(); !reader.Eof(); reader.Next()) sheet.rows << reader.Values();
  return sheet;
}
}  // namespace

SheetText readSheet(const QString &path) {
  WorkbookReader reader;
  const WorkbookStatus status = reader.Open(path);
  return readOpened(reader, status);
}

SheetText readSheetData(const QByteArray &data, WorkbookFormat format,
                        const WorkbookLimits &limits) {
  WorkbookReader reader(limits);
  const WorkbookStatus status = reader.OpenData(data, format);
  return readOpened(reader, status);
}

// ---- memory

namespace {
double statusFieldMb(const char *field) {
  QFile file("/proc/self/status");
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : file.readAll().split('\n')) {
    if (!line.startsWith(field)) continue;
    // The field name is passed with its colon, and the file gives kB: "VmHWM:  2048 kB" becomes 2.
    // A missing file or field gives 0.
    return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
  }
  return 0;
}
}  // namespace

bool resetPeakMemory() {
  QFile file("/proc/self/clear_refs");
  // On Linux, writing 5 here sets the peak back to the current resident size, so peakMemoryMb then
  // shows the highest point reached since.
  return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

double peakMemoryMb() { return statusFieldMb("VmHWM:"); }
double currentMemoryMb() { return statusFieldMb("VmRSS:"); }

const char *statusName(WorkbookStatus status) {
  // Having no default case lets the compiler warn when a status is added without a name; a value
  // outside the enumeration ends at the question mark.
  switch (status) {
    case WorkbookStatus::Ok:
      return "Ok";
    case WorkbookStatus::CannotRead:
      return "CannotRead";
    case WorkbookStatus::NotAWorkbook:
      return "NotAWorkbook";
    case WorkbookStatus::Damaged:
      return "Damaged";
    case WorkbookStatus::Encrypted:
      return "Encrypted";
    case WorkbookStatus::TooLarge:
      return "TooLarge";
    case WorkbookStatus::NoWorksheet:
      return "NoWorksheet";
  }
  return "?";
}

}  // namespace qz::office::test

#pragma once
// Workbooks that the tests write for the workbook reader: CSV files turned into .xls and .xlsx
// by LibreOffice, .xlsx packages put together from their parts, BIFF records and the compound
// file around them, and the reader's view of a whole sheet.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>

#include "platform/office/WorkbookReader.h"

namespace qz::office::test {

// ---- files and outside programs

QByteArray readBytes(const QString &path);
bool writeBytes(const QString &path, const QByteArray &bytes);
// A CSV file in UTF-8; fields with a comma, a quote or a line break are quoted.
bool writeCsv(const QString &path, const QList<QStringList> &rows);
// Converts each file to `format` ("xls", "xlsx") with LibreOffice headless into
// `outDir`, with a profile of its own under `outDir`; CSV files are read as UTF-8 with
// commas, in an English locale, with dates and formulas recognised. Returns the converted
// files in the order of `inputs`, or an empty list with `error` set.
QStringList convertWithLibreOffice(const QStringList &inputs, const QString &format,
                                   const QString &outDir, QString *error);

// ---- .xlsx packages

struct ZipPart {
  QString name;
  QByteArray data;
  bool stored = false;  // without compression
  int level = 6;
};
// A zip archive of the parts, in their order; `password` encrypts every entry.
QByteArray zipBytes(const QList<ZipPart> &parts, const char *password = nullptr);
// The parts of an .xlsx archive, or an empty list when it is none.
QList<ZipPart> unzipParts(const QByteArray &zip);

struct XlsxSheetPart {
  QString name;
  QString sheetXml;  // the worksheet part; empty for a chart sheet
  bool chart = false;
};
struct XlsxOptions {
  QList<XlsxSheetPart> sheets;
  QString sharedStrings;  // the sst part, when not empty
  QString styles;         // the styles part, when not empty
  bool date1904 = false;
};
// A small but complete package: content types, relationships, the workbook and its sheets.
QList<ZipPart> xlsxParts(const XlsxOptions &options);
// One worksheet whose sheetData is `rows` ("<row r=\"1\">...</row>...").
QList<ZipPart> xlsxWithRows(const QString &rows, const QString &sharedStrings = QString(),
                            const QString &styles = QString());
QString sheetXml(const QString &rows);
// A word-processing package (.docx) of one paragraph, which has no workbook part.
QByteArray docxBytes(const QString &paragraph);
QString sharedStringsXml(const QStringList &strings);
// Styles whose cell formats use these number format ids, with the given own codes.
QString stylesXml(const QList<int> &cellFormatIds, const QList<QPair<int, QString>> &codes = {});

// ---- the typed cells of the value tests

// Titles (the last one empty) and one row of a text, numbers, a sum, a date, a date with a
// time, a time, a boolean, an error, formulas, an empty cell and a text under the empty title.
QStringList typedTitles();
// The same as CSV rows, with formulas for LibreOffice to compute.
QList<QStringList> typedCsvRows();
// The same cells as libxlsxwriter writes them, the error cell given its cached error.
bool writeTypedWorkbook(const QString &path);
// A workbook of the 1904 date system with one date under "日期".
bool write1904Workbook(const QString &path);

// ---- BIFF records and compound files

QByteArray le16(quint16 value);
QByteArray le32(quint32 value);
QByteArray leDouble(double value);
QByteArray biffRecord(quint16 type, const QByteArray &data);

// Cell records: row, column, format index, then the value.
QByteArray numberRecord(int row, int column, double value, int xf = 15);
QByteArray rkRecord(int row, int column, quint32 rk, int xf = 15);
// A LABEL of 8-bit text (the bare stream's and BIFF5's form).
QByteArray label8Record(int row, int column, const QByteArray &bytes, int xf = 15);
// A LABEL of a BIFF8 sheet: Unicode text, compressed when it is all Latin-1.
QByteArray labelRecord(int row, int column, const QString &text, int xf = 15);
QByteArray labelSstRecord(int row, int column, quint32 index, int xf = 15);
QByteArray blankRecord(int row, int column, int xf = 15);
QByteArray boolErrRecord(int row, int column, quint8 value, bool error, int xf = 15);
QByteArray mulRkRecord(int row, int firstColumn, const QList<quint32> &rks, int xf = 15);
// A FORMULA whose cached result is a number, or (with `special`) a string (0, in the STRING
// record that must follow), a boolean (1), an error (2) or an empty string (3).
QByteArray formulaRecord(int row, int column, double value, int xf = 15);
QByteArray formulaSpecialRecord(int row, int column, quint8 special, quint8 value, int xf = 15);
QByteArray stringRecord(const QString &text);
// A FORMAT record of the globals: an own number format code under `id`.
QByteArray formatRecord(int id, const QString &code, int version = 8);
// A BIFF8 unicode string as a record carries it: character count, flags, characters.
QByteArray unicodeString(const QString &text, int countBytes = 2);

// A bare worksheet stream: BOF (version 0, worksheet), the records, EOF.
QByteArray bareSheet(const QByteArray &records, bool withEof = true);

struct BiffSheetSpec {
  QString name;
  quint8 type = 0;     // in BOUNDSHEET: 0 worksheet, 2 chart
  QByteArray records;  // the cells between BOF and EOF
  quint16 substream = 0x0010;
};
struct BiffWorkbookSpec {
  QList<BiffSheetSpec> sheets;
  QByteArray globals;         // records put into the globals after the code page
  QList<int> extraXfFormats;  // the number formats of XF 21 onwards (XF 0 to 20 are general)
  int version = 8;            // 8 or 5
};
// A workbook stream of BIFF8 (or BIFF5) globals and worksheet substreams.
QByteArray biffWorkbook(const BiffWorkbookSpec &spec);
// A compound file (version 3) holding `stream` under `name`, in sectors of 512 bytes; streams
// under 4096 bytes are padded to 4096 so that they lie in plain sectors.
QByteArray compoundFile(const QByteArray &stream, const QString &name = QStringLiteral("Workbook"));

// ---- the reader's view

struct SheetText {
  WorkbookStatus status = WorkbookStatus::Ok;
  QString name;
  QStringList titles;
  int rowCount = 0;
  QList<QStringList> rows;
  // The texts under `title` (all rows), or the whole column at `index`.
  QStringList column(const QString &title) const;
};
SheetText readSheet(const QString &path);
SheetText readSheetData(const QByteArray &data, WorkbookFormat format,
                        const WorkbookLimits &limits = WorkbookLimits());

// ---- memory

// Forgets the process's peak resident memory so far; false where the system does not let.
bool resetPeakMemory();
// The peak and the current resident memory, in MiB.
double peakMemoryMb();
double currentMemoryMb();

const char *statusName(WorkbookStatus status);

}  // namespace qz::office::test

namespace qz::office {
inline void PrintTo(WorkbookStatus status, std::ostream *os) {
  *os << qz::office::test::statusName(status);
}
}  // namespace qz::office

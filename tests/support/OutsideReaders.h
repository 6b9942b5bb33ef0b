#pragma once
// The programs that users open our files with, run on the files the tests write: xlrd and
// openpyxl (through Debian's python3), LibreOffice headless, pdftotext and pdffonts. A reader
// that is not installed is a failure whose message names the Debian package to install; a
// reader that cannot read the file is a failure with the reader's own words.
#include <gtest/gtest.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qz::test {

// A cell as an outside reader gives it back, by (row, column) from 0.
struct OutsideCell {
  QString type;  // the reader's own word: "text"/"number"/"empty" (xlrd), "s"/"n" (openpyxl),
                 // "string"/"float"/... (LibreOffice)
  QVariant value;
  QString format;  // openpyxl: the number format ("@" for text)
};
using OutsideCells = QMap<QPair<int, int>, OutsideCell>;

struct OutsideSheet {
  QString name;
  QString encoding;  // xlrd: the code page it decoded the texts with
  OutsideCells cells;
};

// Each returns a failure naming the package when the reader is missing, or the reader's
// message when it could not read the file.
::testing::AssertionResult readWithXlrd(const QString &xls, OutsideSheet *sheet);
::testing::AssertionResult readWithOpenpyxl(const QString &xlsx, OutsideSheet *sheet);
// LibreOffice converts the file to CSV (UTF-8): the rows of fields as it shows them.
::testing::AssertionResult readCsvWithLibreOffice(const QString &file, QList<QStringList> *rows);
// LibreOffice converts the file to a flat OpenDocument spreadsheet: the first sheet's name and
// its cells with their value types.
::testing::AssertionResult readWithLibreOffice(const QString &file, OutsideSheet *sheet);
// The text of one page (from 1), or of every page when `page` is 0.
::testing::AssertionResult pdfText(const QString &pdf, int page, QString *text);
// The fonts of a PDF file as pdffonts lists them.
struct PdfFont {
  QString name, type;
  bool embedded = false;
  bool toUnicode = false;
};
::testing::AssertionResult pdfFonts(const QString &pdf, QList<PdfFont> *fonts);
// The number of pages pdfinfo finds.
::testing::AssertionResult pdfPages(const QString &pdf, int *pages);

// A copy of a file with its second half cut off: what a reader cannot open.
QString damagedCopy(const QString &file, const QString &copyPath);

}  // namespace qz::test

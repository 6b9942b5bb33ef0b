#pragma once
// The tests' reader of the .xlsx workbooks that the program writes: the cells of the first
// sheet, "A1" → the cell's text (numbers as written), which cells are numbers, which carry the
// text format, every cell the sheet holds, and the sheet's name.
#include <unzip.h>

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace qz::test {

struct XlsxCells {
  QMap<QString, QString> values;
  QSet<QString> numbers;     // cells written as numbers
  QSet<QString> textFormat;  // cells whose format is the text format "@"
  QSet<QString> written;     // every cell the sheet holds, with a value or without
  QString sheetName;
  bool ok = false;

  QString at(const QString &cell) const { return values.value(cell); }
  // The texts of a row from column A up to its last written cell.
  QStringList row(int number) const {
    QStringList out;
    for (char c = 'A'; c <= 'Z'; ++c) {
      const QString ref = QString(QChar(c)) + QString::number(number);
      out << values.value(ref);
    }
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
  }
};

inline QByteArray readZipEntry(unzFile zip, const char *name) {
  QByteArray data;
  if (unzLocateFile(zip, name, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return data;
  char buffer[8192];
  int n = 0;
  while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) data.append(buffer, n);
  unzCloseCurrentFile(zip);
  return data;
}

inline XlsxCells readXlsxCells(const QString &path) {
  XlsxCells cells;
  unzFile zip = unzOpen(path.toLocal8Bit().constData());
  if (!zip) return cells;
  const QByteArray sheet = readZipEntry(zip, "xl/worksheets/sheet1.xml");
  const QByteArray shared = readZipEntry(zip, "xl/sharedStrings.xml");
  const QByteArray styles = readZipEntry(zip, "xl/styles.xml");
  const QByteArray workbook = readZipEntry(zip, "xl/workbook.xml");
  unzClose(zip);

  QStringList strings;
  for (QXmlStreamReader x(shared); !x.atEnd();) {
    if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
      strings << QString();
    else if (x.isStartElement() && x.name() == QLatin1String("t") && !strings.isEmpty())
      strings.last() += x.readElementText();
  }
  // Cell formats (xf in cellXfs, by index) that use the text number format 49.
  QList<bool> textXf;
  bool inCellXfs = false;
  for (QXmlStreamReader x(styles); !x.atEnd();) {
    x.readNext();
    if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) inCellXfs = true;
    if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) inCellXfs = false;
    if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
      textXf << (x.attributes().value("numFmtId") == QLatin1String("49"));
  }
  for (QXmlStreamReader x(workbook); !x.atEnd();) {
    if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet")) {
      cells.sheetName = x.attributes().value("name").toString();
      break;
    }
  }
  QString ref, kind;
  for (QXmlStreamReader x(sheet); !x.atEnd();) {
    x.readNext();
    if (x.isStartElement() && x.name() == QLatin1String("c")) {
      ref = x.attributes().value("r").toString();
      kind = x.attributes().value("t").toString();
      cells.written << ref;
      const int style = x.attributes().value("s").toInt();
      if (style > 0 && style < textXf.size() && textXf[style]) cells.textFormat << ref;
    } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
      const QString v = x.readElementText();
      if (kind == QLatin1String("s")) {
        cells.values[ref] = strings.value(v.toInt());
      } else {
        cells.values[ref] = v;
        cells.numbers << ref;
      }
    } else if (x.isStartElement() && x.name() == QLatin1String("t") &&
               kind == QLatin1String("inlineStr")) {
      // A text kept in its cell (a streamed sheet) rather than in the shared-text table.
      cells.values[ref] += x.readElementText();
    }
  }
  cells.ok = !sheet.isEmpty();
  return cells;
}

}  // namespace qz::test

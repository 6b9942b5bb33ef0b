#include "tests/reports/support/Workbooks.h"

#include <freexl.h>
#include <minizip/unzip.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cstring>

namespace qz::test {

QByteArray readFileBytes(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QList<BiffRecord> parseBiff(const QByteArray &stream, bool *ok) {
  QList<BiffRecord> records;
  int at = 0;
  *ok = true;
  while (at < stream.size()) {
    if (at + 4 > stream.size()) {
      *ok = false;
      break;
    }
    BiffRecord record;
    record.type = qFromLittleEndian<quint16>(stream.constData() + at);
    const int length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
    if (at + 4 + length > stream.size()) {
      *ok = false;
      break;
    }
    record.data = stream.mid(at + 4, length);
    records << record;
    at += 4 + length;
  }
  return records;
}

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
  std::memcpy(&bits, &value, 8);
  char bytes[8];
  qToLittleEndian(bits, bytes);
  return QByteArray(bytes, 8);
}

QByteArray biffRecord(quint16 type, const QByteArray &data) {
  return le16(type) + le16(quint16(data.size())) + data;
}

namespace {

constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
constexpr int kSector = 512;

// BIFF5 workbook globals naming one worksheet that starts right after them.
QByteArray globalsFor(int sheetStreamSize) {
  Q_UNUSED(sheetStreamSize);
  const QByteArray bof = biffRecord(0x0809, le16(0x0500) + le16(0x0005) + le16(0) + le16(0));
  const QByteArray codePage = biffRecord(0x0042, le16(936));
  const QByteArray name("Sheet1");
  const QByteArray eof = biffRecord(0x000A, {});
  const int boundSheetSize = 4 + 4 + 2 + 1 + int(name.size());
  const quint32 sheetOffset = quint32(bof.size() + codePage.size() + boundSheetSize + eof.size());
  const QByteArray boundSheet =
      biffRecord(0x0085, le32(sheetOffset) + QByteArray(1, '\0') + QByteArray(1, '\0') +
                             QByteArray(1, char(name.size())) + name);
  return bof + codePage + boundSheet + eof;
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size) {
  QByteArray entry(128, '\0');
  if (!name.isEmpty()) {
    QByteArray utf16;
    for (const QChar ch : name) utf16 += le16(ch.unicode());
    utf16 += le16(0);
    entry.replace(0, utf16.size(), utf16);
    entry.replace(64, 2, le16(quint16(utf16.size())));
    entry[66] = char(type);
    entry[67] = 1;  // black
  }
  entry.replace(68, 4, le32(kFree));
  entry.replace(72, 4, le32(kFree));
  entry.replace(76, 4, le32(child));
  entry.replace(116, 4, le32(start));
  entry.replace(120, 4, le32(size));
  return entry;
}

// A compound file (version 3, 512-byte sectors) holding one stream "Book" in plain sectors.
QByteArray compoundFile(const QByteArray &stream) {
  const int sectors = (int(stream.size()) + kSector - 1) / kSector;
  Q_ASSERT(sectors + 2 <= kSector / 4);
  QByteArray header;
  header += QByteArray::fromHex("D0CF11E0A1B11AE1");
  header += QByteArray(16, '\0');
  header += le16(0x003E) + le16(3) + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0');
  header += le32(0) + le32(1) + le32(1) + le32(0) + le32(4096) + le32(kEnd) + le32(0) + le32(kEnd) +
            le32(0);
  header += le32(0);
  for (int i = 1; i < 109; ++i) header += le32(kFree);

  QByteArray fat = le32(kFatSector) + le32(kEnd);
  for (int i = 0; i < sectors; ++i) fat += le32(i + 1 < sectors ? quint32(i + 3) : kEnd);
  while (fat.size() < kSector) fat += le32(kFree);

  QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) +
                         directoryEntry(QStringLiteral("Book"), 2, kFree, 2, stream.size()) +
                         directoryEntry(QString(), 0, kFree, 0, 0) +
                         directoryEntry(QString(), 0, kFree, 0, 0);
  QByteArray data = stream;
  data += QByteArray(sectors * kSector - int(stream.size()), '\0');
  return header + fat + directory + data;
}

}  // namespace

bool readSheetStreamWithFreexl(const QByteArray &sheetStream, const QString &path, CellMap *cells,
                               int *error) {
  *error = 0;
  cells->clear();
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(compoundFile(globalsFor(int(sheetStream.size())) + sheetStream));
  }
  const void *handle = nullptr;
  const QByteArray name = QFile::encodeName(path);
  int rc = freexl_open(name.constData(), &handle);
  if (rc != FREEXL_OK) {
    *error = rc;
    return false;
  }
  unsigned rows = 0;
  unsigned short columns = 0;
  rc = freexl_select_active_worksheet(handle, 0);
  if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(handle, &rows, &columns);
  for (unsigned r = 0; rc == FREEXL_OK && r < rows; ++r) {
    for (unsigned short c = 0; rc == FREEXL_OK && c < columns; ++c) {
      FreeXL_CellValue value;
      rc = freexl_get_cell_value(handle, r, c, &value);
      if (rc != FREEXL_OK) break;
      ReadCell cell;
      switch (value.type) {
        case FREEXL_CELL_NULL:
          continue;
        case FREEXL_CELL_INT:
          cell.kind = ReadCell::Integer;
          cell.integer = value.value.int_value;
          break;
        case FREEXL_CELL_DOUBLE:
          cell.kind = ReadCell::Double;
          cell.number = value.value.double_value;
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
          cell.kind = ReadCell::Text;
          cell.text = QString::fromUtf8(value.value.text_value);
          break;
        default:
          cell.kind = ReadCell::Other;
          break;
      }
      cells->insert({int(r), int(c)}, cell);
    }
  }
  freexl_close(handle);
  *error = rc;
  return rc == FREEXL_OK;
}

namespace {

bool unzipEntry(unzFile zip, const char *name, QByteArray *out) {
  out->clear();
  if (unzLocateFile(zip, name, 0) != UNZ_OK) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  char buffer[8192];
  int n = 0;
  while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) out->append(buffer, n);
  unzCloseCurrentFile(zip);
  return n == 0;
}

// "C12" -> (11, 2)
QPair<int, int> cellPosition(const QString &ref) {
  int column = 0, i = 0;
  while (i < ref.size() && ref[i].isLetter()) column = column * 26 + (ref[i++].unicode() - 'A' + 1);
  return {ref.mid(i).toInt() - 1, column - 1};
}

QList<QString> sharedStrings(const QByteArray &xml) {
  QList<QString> strings;
  QXmlStreamReader reader(xml);
  QString current;
  bool inItem = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
      inItem = true;
      current.clear();
    } else if (reader.isStartElement() && reader.name() == QLatin1String("t") && inItem) {
      current += reader.readElementText();
    } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
      strings << current;
      inItem = false;
    }
  }
  return strings;
}

QList<QString> styleFormats(const QByteArray &xml) {
  QMap<int, QString> codes{{0, QString()}, {49, QStringLiteral("@")}};
  QList<QString> formats;
  QXmlStreamReader reader(xml);
  bool inCellXfs = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("numFmt")) {
      codes.insert(reader.attributes().value("numFmtId").toInt(),
                   reader.attributes().value("formatCode").toString());
    } else if (reader.isStartElement() && reader.name() == QLatin1String("cellXfs")) {
      inCellXfs = true;
    } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
      inCellXfs = false;
    } else if (inCellXfs && reader.isStartElement() && reader.name() == QLatin1String("xf")) {
      formats << codes.value(reader.attributes().value("numFmtId").toInt());
    }
  }
  return formats;
}

}  // namespace

bool readXlsx(const QString &path, XlsxSheet *sheet) {
  *sheet = XlsxSheet();
  const QByteArray name = QFile::encodeName(path);
  unzFile zip = unzOpen64(name.constData());
  if (!zip) return false;
  QByteArray workbook, sheetXml, strings, styles;
  const bool ok = unzipEntry(zip, "xl/workbook.xml", &workbook) &&
                  unzipEntry(zip, "xl/worksheets/sheet1.xml", &sheetXml);
  unzipEntry(zip, "xl/sharedStrings.xml", &strings);
  unzipEntry(zip, "xl/styles.xml", &styles);
  unzClose(zip);
  if (!ok) return false;

  QXmlStreamReader book(workbook);
  while (!book.atEnd()) {
    book.readNext();
    if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
      sheet->name = book.attributes().value("name").toString();
      break;
    }
  }
  const QList<QString> shared = sharedStrings(strings);
  sheet->styleFormats = styleFormats(styles);
  sheet->sheetXml = QString::fromUtf8(sheetXml);

  QXmlStreamReader reader(sheetXml);
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("c")) continue;
    const QPair<int, int> at = cellPosition(reader.attributes().value("r").toString());
    const QString type = reader.attributes().value("t").toString();
    ReadCell cell;
    if (reader.attributes().hasAttribute("s")) cell.style = reader.attributes().value("s").toInt();
    QString value;
    bool hasValue = false;
    while (!(reader.isEndElement() && reader.name() == QLatin1String("c")) && !reader.atEnd()) {
      reader.readNext();
      if (reader.isStartElement() &&
          (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t"))) {
        value += reader.readElementText();
        hasValue = true;
      }
    }
    if (!hasValue) {
      cell.kind = ReadCell::Null;
    } else if (type == QLatin1String("s")) {
      cell.kind = ReadCell::Text;
      cell.text = shared.value(value.toInt());
    } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
      cell.kind = ReadCell::Text;
      cell.text = value;
    } else {
      cell.kind = ReadCell::Double;
      cell.number = value.toDouble();
    }
    sheet->cells.insert(at, cell);
  }
  return true;
}

}  // namespace qz::test

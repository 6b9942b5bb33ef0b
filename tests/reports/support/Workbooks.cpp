/*
 * Takes BIFF streams apart into records, builds records from little-endian pieces, and has freexl
 * read a worksheet stream. The integer and double helpers feed biffRecord, from which globalsFor
 * makes the part in front of the sheet; compoundFile then lays the joined bytes out in 512-byte
 * sectors. readSheetStreamWithFreexl runs that chain, writes the result to disk and only then
 * opens it, copying the cells into a map. parseBiff works on the raw stream alone, and the
 * functions share no state.
 */
#include "tests/reports/support/Workbooks.h"

#include <freexl.h>

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace qz::test {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFileBytes(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Steps from record to record by the length in each 4-byte header. An empty stream gives no
// records and true; a cut one still gives the complete records before the cut.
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
    // mid() would quietly return fewer bytes, so the length is checked first: in a stream of 10
    // bytes, a first record claiming 8 needs 4 + 8 = 12 and is refused.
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

// The length field has 16 bits, so `data` must not exceed 65535 bytes; a longer array would get a
// length that has wrapped round.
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
  // The offset stands inside the globals whose total size it gives, so the sheet record's size is
  // worked out before the record is built: 12 + 6 + 17 + 4 = 39.
  const quint32 sheetOffset = quint32(bof.size() + codePage.size() + boundSheetSize + eof.size());
  const QByteArray boundSheet =
      biffRecord(0x0085, le32(sheetOffset) + QByteArray(1, '\0') + QByteArray(1, '\0') +
                             QByteArray(1, char(name.size())) + name);
  return bof + codePage + boundSheet + eof;
}

// Each field replaces as many bytes as it has, which keeps the entry at 128. The name with its
// closing zero must fit into 64 bytes, or it would run into its own length field; "Book" takes 10.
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
  // The single FAT sector holds 512 / 4 = 128 entries. The FAT and the directory use two, leaving
  // 126 sectors, or 64512 bytes, for the stream.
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
  // Data sector i is sector i + 2 of the file, so its entry names i + 3 as the next one: three
  // data sectors give 3, 4 and the end mark.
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

// When `path` cannot be opened for writing the result is false with *error still 0. Cells read
// before a later failure stay in the map.
bool readSheetStreamWithFreexl(const QByteArray &sheetStream, const QString &path, CellMap *cells,
                               int *error) {
  *error = 0;
  cells->clear();
  {
    // The inner block closes the file, and so flushes it, before freexl opens it by name.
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
        // An empty cell gets no entry, so callers look for it with contains().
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

}  // namespace qz::test

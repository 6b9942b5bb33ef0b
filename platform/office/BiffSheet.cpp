/*
 * Turns a stream of length-prefixed records into rows of cell text. Opening settles the version,
 * code page, date system, shared strings and cell formats, finds the sheet to read, then checks
 * its records and builds an index of their offsets by row. Reading a row goes back to the stream
 * through that index and decodes the records again, so no cell text is held between calls. The
 * index exists only after open() has returned Ok, so rows may be asked for only then. Checking and
 * reading share one decoder, which is why the reading side does not test its results.
 */
#include "platform/office/BiffSheet.h"

#include <QHash>
#include <QtEndian>
#include <cstring>

#include "platform/core/Gbk.h"

namespace qz::office::detail {

namespace {

// Record types, the first word of each record. A type that no branch handles is stepped over by
// its length.
enum : quint16 {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kWsBool = 0x0081,
  kBoundSheet = 0x0085,
  kDimensions = 0x0200,
  kMulRk = 0x00BD,
  kMulBlank = 0x00BE,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

// The kind of substream, held in the second word of a BOF record's data.
constexpr quint16 kGlobalsSubstream = 0x0005;
constexpr quint16 kWorksheetSubstream = 0x0010;
// Row numbers are read as 16 bits, so they are below this and can index a table of kRows entries
// unchecked. Columns are 16 bits too but must stay under 256, so they need a test.
constexpr int kRows = 65536;
constexpr int kColumns = 256;
constexpr int kFormats = 65536;
// Sheets looked at for the first worksheet: far more than a workbook holds.
constexpr int kSheetCandidates = 65536;
// How far into a sheet its WSBOOL record is looked for.
constexpr int kLeadingRecords = 256;

// These read at any alignment but check no bounds: the caller must know that the bytes lie inside
// the stream.
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
double f64(const char *p) {
  const quint64 bits = qFromLittleEndian<quint64>(p);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The four forms of an RK value: a 30-bit integer or the high 30 bits of a double, each
// possibly divided by 100.
double rkValue(quint32 rk) {
  double value = 0;
  // Bit 1 picks the integer form and bit 0 the division. 0xC0E7 has both set: shifted right by two
  // it is 12345, and divided by 100 it gives 123.45. The shift is done on a signed value so that
  // negative numbers keep their sign.
  if (rk & 2) {
    value = double(qint32(rk) >> 2);
  } else {
    // The 30 bits become the top of the double and the rest is zero: 0x3FF00000 gives 1.0, and
    // 0x3FF00001 gives 0.01.
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

// A record's data followed by its CONTINUE records, read as one, where text that runs on into
// a continuation starts that continuation with a new flags byte.
class Pieces {
 public:
  // Each piece is a begin and an end offset from `base`, the end not included. The bytes are not
  // copied, so `base` must outlive this object.
  Pieces(const char *base, std::vector<std::pair<qsizetype, qsizetype>> pieces)
      : base_(base), pieces_(std::move(pieces)), at_(pieces_.empty() ? 0 : pieces_[0].first) {}

  // Settling first makes a position at the end of the last piece, or before empty pieces only,
  // count as the end.
  bool atEnd() {
    settle();
    return piece_ >= pieces_.size();
  }
  // Moves into the next piece without expecting a flags byte, so this and the readers built on it
  // are for counts and flags, not for characters.
  bool byte(quint8 *out) {
    settle();
    if (piece_ >= pieces_.size()) return false;
    *out = quint8(base_[at_++]);
    return true;
  }
  bool word(quint16 *out) {
    quint8 lo = 0, hi = 0;
    if (!byte(&lo) || !byte(&hi)) return false;
    *out = quint16(lo | (hi << 8));
    return true;
  }
  bool dword(quint32 *out) {
    quint16 lo = 0, hi = 0;
    if (!word(&lo) || !word(&hi)) return false;
    *out = quint32(lo) | (quint32(hi) << 16);
    return true;
  }
  // The count is 64 bits wide so that a 32-bit phonetic size cannot turn negative. Runs and
  // phonetic data cross into a continuation without a flags byte.
  bool skip(qint64 count) {
    while (count > 0) {
      settle();
      if (piece_ >= pieces_.size()) return false;
      const qint64 n = qMin<qint64>(count, pieces_[piece_].second - at_);
      at_ += n;
      count -= n;
    }
    return true;
  }
  // `count` characters, one byte each (Latin-1) or two (UTF-16); a continuation in the middle
  // of them starts with a flags byte that tells anew which.
  bool characters(int count, bool wide, QString *out) {
    out->clear();
    // settle() must not be called here: it would step into the continuation and leave its flags
    // byte to be read as text. With 10 wide characters wanted and 8 bytes left, 4 are taken; if
    // the next piece starts with flags 0, the other 6 are read as single bytes.
    while (count > 0) {
      if (piece_ >= pieces_.size()) return false;
      if (at_ >= pieces_[piece_].second) {
        if (++piece_ >= pieces_.size()) return false;
        at_ = pieces_[piece_].first;
        if (at_ >= pieces_[piece_].second) return false;
        wide = (base_[at_++] & 1) != 0;
        continue;
      }
      const qsizetype left = pieces_[piece_].second - at_;
      if (wide) {
        const int n = int(qMin<qint64>(count, left / 2));
        if (n == 0) return false;  // a character cut in two
        for (int i = 0; i < n; ++i) out->append(QChar(u16(base_ + at_ + 2 * i)));
        at_ += 2 * n;
        count -= n;
      } else {
        const int n = int(qMin<qint64>(count, left));
        out->append(QString::fromLatin1(base_ + at_, n));
        at_ += n;
        count -= n;
      }
    }
    return true;
  }
  // A BIFF8 string: a character count of `countBytes` bytes, flags, then the characters and
  // the rich-text runs and phonetic data that may follow them.
  bool unicodeString(int countBytes, QString *out) {
    quint16 count = 0;
    quint8 small = 0, flags = 0;
    if (countBytes == 1) {
      if (!byte(&small)) return false;
      count = small;
    } else if (!word(&count)) {
      return false;
    }
    if (!byte(&flags)) return false;
    quint16 runs = 0;
    quint32 phonetic = 0;
    // The two optional sizes stand before the characters, in this order, while the data they
    // measure comes after them.
    if ((flags & 0x08) && !word(&runs)) return false;
    if ((flags & 0x04) && !dword(&phonetic)) return false;
    // The trailing data is skipped even though it is not used, because the next shared string
    // starts right behind it.
    return characters(count, flags & 1, out) && skip(qint64(runs) * 4) && skip(phonetic);
  }

 private:
  // Past the end of a piece, on to the next one.
  void settle() {
    // A loop, since a continuation may be empty. Past the last piece, piece_ equals the number of
    // pieces, which the readers take as the end.
    while (piece_ < pieces_.size() && at_ >= pieces_[piece_].second) {
      if (++piece_ < pieces_.size()) at_ = pieces_[piece_].first;
    }
  }

  const char *base_;
  // Declared before at_, whose initial value is read from it: members are initialized in this
  // order.
  std::vector<std::pair<qsizetype, qsizetype>> pieces_;
  size_t piece_ = 0;
  qsizetype at_ = 0;
};

}  // namespace

// The 8 bytes are the record header, the version word and the substream kind. open() reads the
// version of a bare stream on the strength of this test.
bool BiffSheet::isWorksheetStream(const QByteArray &data) {
  return data.size() >= 8 && u16(data.constData()) == kBof && u16(data.constData() + 2) >= 4 &&
         u16(data.constData() + 6) == kWorksheetSubstream;
}

BiffSheet::BiffSheet(QByteArray stream, bool bare, const WorkbookLimits &limits)
    : stream_(std::move(stream)), bare_(bare), limits_(limits) {}

BiffSheet::~BiffSheet() = default;

// A record has a 4-byte header, so a walk from record to record advances even over empty ones and
// ends. On false the fields may already be partly set and must not be used.
bool BiffSheet::recordAt(qsizetype at, Record *record) const {
  if (at < 0 || at + 4 > stream_.size()) return false;
  record->type = u16(stream_.constData() + at);
  record->length = u16(stream_.constData() + at + 2);
  record->data = at + 4;
  return record->data + record->length <= stream_.size();
}

WorkbookStatus BiffSheet::open() {
  // Record offsets are filed as 32-bit numbers, so a longer stream could not be indexed.
  if (stream_.size() >= qsizetype(0xFFFFFFFF)) return WorkbookStatus::TooLarge;
  if (bare_) {
    // The export writes no code page: its texts are GBK. A CODEPAGE record may say so, or
    // name another.
    version_ = u16(stream_.constData() + 4) == 0x0600 ? 8 : 5;
    codePage_ = 936;
    sheetAt_ = 0;
  } else {
    const WorkbookStatus status = readGlobals();
    if (status != WorkbookStatus::Ok) return status;
  }
  return fileRecords();
}

WorkbookStatus BiffSheet::readGlobals() {
  Record record;
  if (!recordAt(0, &record) || record.type != kBof || record.length < 4)
    return WorkbookStatus::NotAWorkbook;
  const char *data = stream_.constData();
  const quint16 biff = u16(data + record.data);
  if ((biff != 0x0600 && biff != 0x0500) || u16(data + record.data + 2) != kGlobalsSubstream)
    return WorkbookStatus::NotAWorkbook;
  version_ = biff == 0x0600 ? 8 : 5;
  // Only the 8-bit texts of version 5 look at the code page; BIFF8 strings carry their own width
  // flag.
  codePage_ = version_ == 8 ? 1200 : 1252;

  // Codes and formats are only collected in the loop and matched after it, so FORMAT and XF
  // records may come in either order.
  QHash<int, QString> formatCodes;
  QList<quint16> xfFormats;
  bool chosen = false;
  int candidates = 0;
  qsizetype at = record.data + record.length;
  for (;;) {
    // Running out of records before the EOF record means the stream was cut short.
    if (!recordAt(at, &record)) return WorkbookStatus::Damaged;
    const char *body = data + record.data;
    // The shared strings move this on past their CONTINUE records.
    qsizetype next = record.data + record.length;
    if (record.type == kEof) break;
    switch (record.type) {
      case kFilePass:
        return WorkbookStatus::Encrypted;
      case kCodePage:
        if (record.length >= 2) codePage_ = u16(body);
        break;
      case kDateMode:
        if (record.length >= 2) date1904_ = u16(body) == 1;
        break;
      case kFormat: {
        if (record.length < 3) return WorkbookStatus::Damaged;
        QString code;
        // The first two bytes are the format's index, the key below. The length of the code takes
        // two bytes in BIFF8 and one in BIFF5.
        if (!decodeString(record.data + 2, record.length - 2, version_ == 8 ? 2 : 1, &code))
          return WorkbookStatus::Damaged;
        formatCodes.insert(u16(body), code);
        break;
      }
      // Cells refer to an XF record by its position, so each one is added, whatever format it
      // names.
      case kXf:
        if (record.length < 4) return WorkbookStatus::Damaged;
        // A cell's format index has 16 bits: formats past them are never used.
        if (xfFormats.size() < kFormats) xfFormats << u16(body + 2);
        break;
      case kSst: {
        if (version_ != 8) break;
        const WorkbookStatus status = readSharedStrings(at, &next);
        if (status != WorkbookStatus::Ok) return status;
        break;
      }
      case kBoundSheet: {
        // The first worksheet in the workbook's order; chart, macro and dialog sheets are
        // passed over.
        if (record.length < 7) return WorkbookStatus::Damaged;
        QString name;
        // Decoded before the sheet is judged, so a malformed name fails the workbook even when its
        // sheet would be passed over.
        if (!decodeString(record.data + 6, record.length - 6, 1, &name))
          return WorkbookStatus::Damaged;
        if (chosen || body[5] != 0 || ++candidates > kSheetCandidates) break;
        bool isWorksheet = false;
        // Dialog sheets share type 0 with worksheets, so the sheet's own records have to decide.
        const WorkbookStatus status = checkWorksheet(u32(body), &isWorksheet);
        if (status != WorkbookStatus::Ok) return status;
        if (!isWorksheet) break;
        chosen = true;
        sheetAt_ = u32(body);
        sheetName_ = name;
        break;
      }
      default:
        break;
    }
    at = next;
  }

  for (const quint16 format : xfFormats) {
    // A code the workbook defines itself wins over the built-in meaning of the same index.
    const auto code = formatCodes.constFind(format);
    xfKinds_ << (code != formatCodes.constEnd() ? classifyFormatCode(*code)
                                                : builtInFormatKind(format));
  }
  return chosen ? WorkbookStatus::Ok : WorkbookStatus::NoWorksheet;
}

WorkbookStatus BiffSheet::readSharedStrings(qsizetype at, qsizetype *next) {
  std::vector<std::pair<qsizetype, qsizetype>> pieces;
  Record record;
  // Cannot fail: the caller has just read the record at this offset.
  recordAt(at, &record);
  pieces.emplace_back(record.data, record.data + record.length);
  at = record.data + record.length;
  while (recordAt(at, &record) && record.type == kContinue) {
    pieces.emplace_back(record.data, record.data + record.length);
    at = record.data + record.length;
  }
  *next = at;
  Pieces sst(stream_.constData(), std::move(pieces));
  quint32 total = 0, unique = 0;
  if (!sst.dword(&total) || !sst.dword(&unique)) return WorkbookStatus::Damaged;
  // The declared count is not trusted for memory: strings are taken as they come.
  QString text;
  strings_.clear();
  // Fewer strings than declared is not an error here. A cell that points past those read fails
  // later, in decodeCells().
  for (quint32 i = 0; i < unique && !sst.atEnd(); ++i) {
    if (!sst.unicodeString(2, &text)) return WorkbookStatus::Damaged;
    strings_.append(text);
  }
  strings_.squeeze();
  return WorkbookStatus::Ok;
}

// Damaged means that the offset leads to no BOF record. A sheet of another kind gives Ok with
// `isWorksheet` false, so the caller goes on to the next one.
WorkbookStatus BiffSheet::checkWorksheet(qsizetype at, bool *isWorksheet) const {
  *isWorksheet = false;
  Record record;
  if (!recordAt(at, &record) || record.type != kBof || record.length < 4)
    return WorkbookStatus::Damaged;
  if (u16(stream_.constData() + record.data + 2) != kWorksheetSubstream) return WorkbookStatus::Ok;
  // A dialog sheet is a worksheet whose WSBOOL record says so; that record stands among the
  // sheet's first, before its dimensions and cells.
  at = record.data + record.length;
  // Running out of records, or of the allowance, without a WSBOOL record leaves the sheet a
  // worksheet.
  for (int n = 0; n < kLeadingRecords && recordAt(at, &record); ++n) {
    if (record.type == kEof || record.type == kBof || record.type == kDimensions ||
        isValueRecord(record.type))
      break;
    if (record.type == kWsBool && record.length >= 1 && (stream_[record.data] & 0x10))
      return WorkbookStatus::Ok;
    at = record.data + record.length;
  }
  *isWorksheet = true;
  return WorkbookStatus::Ok;
}

// Blank cells are not values, so a row of nothing else is never returned. A bare stream has only
// the three plain kinds; the others are ignored there.
bool BiffSheet::isValueRecord(quint16 type) const {
  switch (type) {
    case kLabel:
    case kRk:
    case kNumber:
      return true;
    case kLabelSst:
    case kRString:
    case kMulRk:
    case kFormula:
    case kBoolErr:
      return !bare_;
    default:
      return false;
  }
}

// A counting sort that keeps stream order within a row. Records at offsets 100, 120 and 140 for
// rows 0, 2 and 0 give counts 2, 0, 1, then rowStart_ 0, 2, 2, 3 and offsets_ 100, 140, 120.
WorkbookStatus BiffSheet::fileRecords() {
  // First pass: check each record and count the value records of each row; second: file them.
  std::vector<quint32> perRow(kRows, 0);
  qint64 total = 0;
  QList<SheetCell> cells;
  Record record;
  if (!recordAt(sheetAt_, &record)) return WorkbookStatus::Damaged;
  const qsizetype first = record.data + record.length;
  for (int pass = 0; pass < 2; ++pass) {
    int depth = 0;
    for (qsizetype at = first;;) {
      if (!recordAt(at, &record)) return WorkbookStatus::Damaged;
      const qsizetype next = record.data + record.length;
      // The EOF of an embedded substream only lowers the depth; the one met at depth 0 ends the
      // sheet. In a bare stream the first EOF ends it.
      if (record.type == kEof && (bare_ || depth-- == 0)) break;
      // Outside a bare stream, a chart placed on the sheet is a substream of its own.
      if (record.type == kBof && !bare_) ++depth;
      if (pass == 0 && record.type == kCodePage && bare_ && record.length >= 2) {
        codePage_ = u16(stream_.constData() + record.data);
        // The decoder was built for the former page. Code-page texts are decoded only after this
        // pass, so the last CODEPAGE record holds for the whole sheet.
        decoder_.reset();
      }
      if (depth == 0 && isValueRecord(record.type)) {
        int row = 0;
        if (pass == 0) {
          // Called without texts, to check the record and learn its row.
          if (!decodeCells(record, next, false, &row, &cells)) return WorkbookStatus::Damaged;
          if (++total > limits_.maxCellRecords) return WorkbookStatus::TooLarge;
          ++perRow[size_t(row)];
        } else {
          // The first pass has proved that the record is long enough for this read.
          row = u16(stream_.constData() + record.data);
          offsets_[rowStart_[size_t(row)] + perRow[size_t(row)]++] = quint32(at);
        }
      }
      at = next;
    }
    if (pass == 0) {
      // One entry more than there are rows, so that the last row also has an end.
      rowStart_.assign(kRows + 1, 0);
      for (int r = 0; r < kRows; ++r)
        rowStart_[size_t(r) + 1] = rowStart_[size_t(r)] + perRow[size_t(r)];
      offsets_.assign(size_t(total), 0);
      // In the second pass the counts serve as the next free place within each row.
      std::fill(perRow.begin(), perRow.end(), 0);
    }
  }
  return WorkbookStatus::Ok;
}

QString BiffSheet::decode8Bit(const char *bytes, qsizetype length) {
  // Wraps the bytes without copying them, which is enough as they are used only within this call.
  const QByteArray raw = QByteArray::fromRawData(bytes, length);
  if (codePage_ == 936) return qz::gbk::decode(raw);
  if (codePage_ == 65001) return QString::fromUtf8(raw);
  if (codePage_ == 1200 || codePage_ == 367 || codePage_ == 20127) return QString::fromLatin1(raw);
  // Built at the first text that needs it and kept, so a change of codePage_ has to drop it.
  if (!decoder_) {
    // Page 1251 becomes "windows-1251" and page 437 becomes "cp437".
    const QByteArray name = codePage_ == 32768   ? QByteArray("macintosh")
                            : codePage_ == 32769 ? QByteArray("windows-1252")
                            : (codePage_ >= 1250 && codePage_ <= 1258) || codePage_ == 874
                                ? "windows-" + QByteArray::number(codePage_)
                                : "cp" + QByteArray::number(codePage_);
    decoder_ = std::make_unique<QStringDecoder>(name.constData());
  }
  // A page the decoder does not know still yields text, one character per byte.
  if (!decoder_->isValid()) return QString::fromLatin1(raw);
  return decoder_->decode(raw);
}

// With a null `text` this only checks that the string fits. On failure `text` is left as it was.
bool BiffSheet::decodeString(qsizetype at, qsizetype length, int countBytes, QString *text) {
  const char *p = stream_.constData() + at;
  if (version_ == 8) {
    QString decoded;
    // A single piece, so a string that runs past its own record is refused.
    Pieces pieces(stream_.constData(), {{at, at + length}});
    if (!pieces.unicodeString(countBytes, &decoded)) return false;
    if (text) *text = decoded;
    return true;
  }
  if (length < countBytes) return false;
  const qsizetype count = countBytes == 1 ? quint8(p[0]) : u16(p);
  // With a 2-byte count of 4 in 5 bytes of data, 6 bytes would be needed and the string is
  // refused.
  if (countBytes + count > length) return false;
  if (text) *text = decode8Bit(p + countBytes, count);
  return true;
}

QString BiffSheet::numberCell(double value, quint16 xf, bool *ok) const {
  *ok = true;
  DateKind kind = DateKind::None;
  // A bare stream has no format table: any index is accepted and the value reads as a plain
  // number.
  if (!xfKinds_.isEmpty()) {
    if (xf >= xfKinds_.size()) {
      *ok = false;
      return QString();
    }
    kind = xfKinds_[xf];
  }
  return serialText(value, kind, date1904_);
}

bool BiffSheet::decodeCells(const Record &record, qsizetype next, bool texts, int *row,
                            QList<SheetCell> *cells) {
  cells->clear();
  const char *body = stream_.constData() + record.data;
  const quint16 length = record.length;
  // Row, column and format index take two bytes each and open the value records, except that in
  // MULRK the third word belongs to its first item.
  if (length < 6) return false;
  *row = u16(body);
  const quint16 column = u16(body + 2);
  const quint16 xf = u16(body + 4);
  if (record.type != kMulRk && column >= kColumns) return false;
  // A format index points into the workbook's formats, when it has any.
  if (record.type != kMulRk && !xfKinds_.isEmpty() && xf >= xfKinds_.size()) return false;
  bool ok = true;
  QString text;
  switch (record.type) {
    case kLabel:
    case kRString:
      // The text must lie inside its record.
      if (length < 8 || !decodeString(record.data + 6, length - 6, 2, texts ? &text : nullptr))
        return false;
      break;
    case kLabelSst: {
      if (length < 10) return false;
      const quint32 index = u32(body + 6);
      // Compared unsigned, so a huge index cannot pass as a negative one.
      if (index >= quint32(strings_.size())) return false;
      if (texts) text = strings_.at(index);
      break;
    }
    case kNumber:
      if (length < 14) return false;
      text = numberCell(f64(body + 6), xf, &ok);
      break;
    case kRk:
      if (length < 10) return false;
      text = numberCell(rkValue(u32(body + 6)), xf, &ok);
      break;
    case kBoolErr:
      if (length < 8) return false;
      // An error reads empty.
      if (body[7] == 0) text = booleanText(body[6] != 0);
      break;
    case kMulRk: {
      // Row and first column, then 6 bytes per cell (format index and RK value), then the last
      // column. Three cells from column 2 take 24 bytes, and the last column must be 4. Checking
      // that one against the limit covers the others.
      const int count = (length - 6) / 6;
      if ((length - 6) % 6 != 0 || count < 1) return false;
      const quint16 last = u16(body + length - 2);
      if (last != column + count - 1 || last >= kColumns) return false;
      for (int i = 0; i < count; ++i) {
        const char *item = body + 4 + 6 * i;
        const QString value = numberCell(rkValue(u32(item + 2)), u16(item), &ok);
        // Each item has its own format index, which the test before the switch does not cover.
        if (!ok) return false;
        cells->append(SheetCell{column + i, texts ? value : QString()});
      }
      return true;
    }
    case kFormula: {
      if (length < 20) return false;
      // The result takes bytes 6 to 13. When its last word is 0xFFFF it is no number and byte 6
      // tells what it is.
      if (u16(body + 12) != 0xFFFF) {
        text = numberCell(f64(body + 6), xf, &ok);
        break;
      }
      // Not a number: a string in the STRING record after it, a boolean, an error or an
      // empty string.
      const quint8 kind = quint8(body[6]);
      if (kind == 1) text = booleanText(body[8] != 0);
      // An error or an empty string leaves the text empty.
      if (kind != 0) break;
      Record after;
      // Other records may stand between a formula and its string. The search stops at the next
      // cell or substream boundary, so that a later formula's string is not taken for this one.
      for (qsizetype at = next; recordAt(at, &after); at = after.data + after.length) {
        if (after.type == kString) {
          if (!decodeString(after.data, after.length, 2, texts ? &text : nullptr)) return false;
          break;
        }
        if (isValueRecord(after.type) || after.type == kBlank || after.type == kMulBlank ||
            after.type == kEof || after.type == kBof)
          break;
      }
      break;
    }
    default:
      return false;
  }
  if (!ok) return false;
  // Without texts the cell is still reported, so callers can learn which columns hold values.
  cells->append(SheetCell{column, texts ? text : QString()});
  return true;
}

// The index stays valid, so starting over needs no reading and cannot fail.
WorkbookStatus BiffSheet::rewind() {
  nextRow_ = 0;
  status_ = WorkbookStatus::Ok;
  return WorkbookStatus::Ok;
}

bool BiffSheet::nextRow(int *row, QList<SheetCell> *cells, bool texts) {
  cells->clear();
  // Equal neighbours mark a row without value records. Such rows are skipped, so the row numbers
  // returned may have gaps.
  while (nextRow_ < kRows && rowStart_[size_t(nextRow_)] == rowStart_[size_t(nextRow_) + 1])
    ++nextRow_;
  if (nextRow_ >= kRows) return false;
  *row = nextRow_;
  // A list of its own, because decodeCells() clears the one it is given and a row usually has
  // several records.
  QList<SheetCell> recordCells;
  for (quint32 i = rowStart_[size_t(nextRow_)]; i < rowStart_[size_t(nextRow_) + 1]; ++i) {
    Record record;
    recordAt(offsets_[i], &record);
    int recordRow = 0;
    // Every record was checked when the sheet was opened.
    decodeCells(record, record.data + record.length, texts, &recordRow, &recordCells);
    // Cells come in stream order: they are not sorted by column, and a column that occurs twice is
    // kept twice.
    cells->append(recordCells);
  }
  ++nextRow_;
  return true;
}

}  // namespace qz::office::detail

/*
 * Turns the bytes of a stored template into plain nested structs and back, without checking that
 * the numbers agree with each other. Decoding is one walk from front to back: the readers share a
 * single position, so the order of their calls is the file layout, and bytes that run out raise
 * std::runtime_error. Encoding makes the same walk over the structs, so a change of layout has to
 * be made in both directions.
 */
#pragma once
// A second reader and writer of the template format, written from its tables alone, for the
// tests: it decodes every field with its offset, and encodes any version from the fields.
// Header-only, so that the sanitised tests and the fuzzer need nothing else of the tests.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtGlobal>
#include <stdexcept>

namespace qz::report::test {

// Fields that a version lacks keep their defaults after decoding: an empty format, no bitmap, and
// -1 for the offsets that belong to them.
struct DecodedCell {
  qint32 leftMargin = 0, index = 0, left = 0, width = 0;
  qint32 cellRect[4] = {}, textRect[4] = {};
  qint32 minHeight = 0, requiredHeight = 0, mergedTextHeight = 0;
  quint8 leftLine = 0;
  qint32 leftWidth = 0;
  quint8 topLine = 0;
  qint32 topWidth = 0;
  quint8 rightLine = 0;
  qint32 rightWidth = 0;
  quint8 bottomLine = 0;
  qint32 bottomWidth = 0;
  quint32 diagonal = 0, textColor = 0, bkColor = 0;
  qint32 horzAlign = 0, vertAlign = 0;
  QByteArray text, format;
  quint8 hasBitmap = 0;
  QByteArray bitmap;  // the whole BMP image
  QByteArray font;    // 60 bytes
  qint32 ownerLine = -1, ownerCell = -1;
  QList<QPair<qint32, qint32>> slaves;
  // Offsets of the fields a damaged template changes.
  qint64 textLengthAt = -1, formatLengthAt = -1, bitmapAt = -1, ownerAt = -1, slaveCountAt = -1;
  QList<qint64> slaveAt;
};

struct DecodedLine {
  qint32 index = 0, neededHeight = 0, dragHeight = 0, top = 0;
  qint32 rect[4] = {};
  QList<DecodedCell> cells;
  qint64 recordAt = -1;
};

struct DecodedTemplate {
  quint16 mark = 0xAA57;
  qint32 scale = 100, pageWidth = 0, pageHeight = 0;
  qint32 marginsPx[4] = {}, marginsMm[4] = {};
  quint8 reserved1 = 0;
  qint32 reserved2 = 0, reserved3 = 0;
  QList<DecodedLine> lines;
  // Follows the last line's record; mergedFixture fills it with 256, 1, 2970, 2100 and 7.
  qint32 tail[5] = {};
  qint64 lineCountAt = -1;
  QList<qint64> cellCountAt;
  qint64 end = 0;
};

class TemplateDecoder {
 public:
  explicit TemplateDecoder(const QByteArray &bytes) : b_(bytes) {}

  DecodedTemplate decode() {
    DecodedTemplate t;
    // The mark is checked before anything else because it decides which fields each cell holds.
    t.mark = u16();
    if (t.mark != 0xAA55 && t.mark != 0xAA56 && t.mark != 0xAA57)
      throw std::runtime_error("version mark");
    t.scale = i32();
    t.pageWidth = i32();
    t.pageHeight = i32();
    for (qint32 &m : t.marginsPx) m = i32();
    for (qint32 &m : t.marginsMm) m = i32();
    t.reserved1 = u8();
    t.reserved2 = i32();
    t.reserved3 = i32();
    t.lineCountAt = pos_;
    const qint32 lineCount = i32();
    QList<qint32> counts;
    for (qint32 i = 0; i < lineCount; ++i) {
      t.cellCountAt << pos_;
      counts << i32();
    }
    for (qint32 count : counts) {
      DecodedLine line;
      line.recordAt = pos_;
      line.index = i32();
      line.neededHeight = i32();
      line.dragHeight = i32();
      line.top = i32();
      for (qint32 &v : line.rect) v = i32();
      for (qint32 c = 0; c < count; ++c) line.cells << cell(t.mark);
      t.lines << line;
    }
    for (qint32 &v : t.tail) v = i32();
    // Bytes behind the tail are not looked at; comparing this offset with the size of the input
    // shows whether there are some.
    t.end = pos_;
    return t;
  }

 private:
  DecodedCell cell(quint16 mark) {
    DecodedCell c;
    c.leftMargin = i32();
    c.index = i32();
    c.left = i32();
    c.width = i32();
    for (qint32 &v : c.cellRect) v = i32();
    for (qint32 &v : c.textRect) v = i32();
    c.minHeight = i32();
    c.requiredHeight = i32();
    c.mergedTextHeight = i32();
    c.leftLine = u8();
    c.leftWidth = i32();
    c.topLine = u8();
    c.topWidth = i32();
    c.rightLine = u8();
    c.rightWidth = i32();
    c.bottomLine = u8();
    c.bottomWidth = i32();
    c.diagonal = u32();
    c.textColor = u32();
    c.bkColor = u32();
    c.horzAlign = i32();
    c.vertAlign = i32();
    c.textLengthAt = pos_;
    // A negative length ends in the exception of need(), as does one that reaches past the input.
    c.text = bytes(i32());
    // 0xAA55 has no display format; reading one would take the first font bytes for a length.
    if (mark != 0xAA55) {
      c.formatLengthAt = pos_;
      c.format = bytes(i32());
    }
    if (mark == 0xAA57) {
      c.hasBitmap = u8();
      // Set even when the flag is 0; the offset is then that of the font, which follows at once.
      c.bitmapAt = pos_;
      if (c.hasBitmap) c.bitmap = bitmap();
    }
    c.font = bytes(60);
    c.ownerAt = pos_;
    c.ownerLine = i32();
    c.ownerCell = i32();
    c.slaveCountAt = pos_;
    const qint32 slaves = i32();
    for (qint32 i = 0; i < slaves; ++i) {
      c.slaveAt << pos_;
      // Read into a variable first because C++ leaves the evaluation order of function arguments
      // open; two i32() calls inside qMakePair could swap line and cell.
      const qint32 line = i32();
      c.slaves << qMakePair(line, i32());
    }
    return c;
  }

  // The BMP's end from its headers: 14 bytes, the info header, masks for bit fields, the
  // colour table, then biSizeImage bytes or the rows.
  QByteArray bitmap() {
    const qint64 start = pos_;
    // Covers the 14-byte file header and a 40-byte info header, so the unchecked at32() reads
    // below, the last ending at byte 50, stay inside the input. They do not move the position.
    need(54);
    const quint32 infoSize = at32(start + 14);
    const qint32 width = qint32(at32(start + 18)), height = qint32(at32(start + 22));
    // The bit count has only two bytes; the upper half of the value read here already belongs to
    // the compression field.
    const quint16 bits = quint16(at32(start + 28) & 0xFFFF);
    const quint32 compression = at32(start + 30), sizeImage = at32(start + 34);
    const quint32 used = at32(start + 46);
    qint64 length = 14 + qint64(infoSize) + (compression == 3 ? 12 : 0);
    // A colour count of 0 means the full table at 8 bits or fewer: 8 bits give 256 entries of 4
    // bytes, 1024 in all. Deeper pictures then have no table.
    length += 4 * qint64(used ? used : (bits <= 8 ? 1u << bits : 0));
    // Rows are padded to 4 bytes. A 2 x 2 picture of 24 bits has (48 + 31) / 32 * 4 = 8 bytes a
    // row, so 54 + 16 = 70 bytes in all when the size field is 0. The height may be negative,
    // which marks a BMP stored top row first, hence qAbs.
    const qint64 row = (qint64(width) * bits + 31) / 32 * 4;
    length += sizeImage ? qint64(sizeImage) : row * qAbs(qint64(height));
    return bytes(length);
  }

  void need(qint64 n) const {
    if (n < 0 || pos_ + n > b_.size()) throw std::runtime_error("early end");
  }
  // Little-endian and without a bounds check: the caller calls need() first. The cast to quint8
  // keeps bytes from 0x80 up from being sign-extended over the higher ones.
  quint32 at32(qint64 p) const {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v |= quint32(quint8(b_[p + i])) << (8 * i);
    return v;
  }
  quint8 u8() {
    need(1);
    return quint8(b_[pos_++]);
  }
  quint16 u16() {
    need(2);
    // Low byte first: 0x57 followed by 0xAA gives 0xAA57.
    const quint16 v = quint16(quint8(b_[pos_]) | quint8(b_[pos_ + 1]) << 8);
    pos_ += 2;
    return v;
  }
  quint32 u32() {
    need(4);
    const quint32 v = at32(pos_);
    pos_ += 4;
    return v;
  }
  qint32 i32() { return qint32(u32()); }
  QByteArray bytes(qint64 n) {
    need(n);
    const QByteArray out = b_.mid(pos_, n);
    pos_ += n;
    return out;
  }

  // A reference, not a copy, so the array must outlive the decoder; decodeTemplate uses the
  // decoder up within one expression.
  const QByteArray &b_;
  qint64 pos_ = 0;
};

inline DecodedTemplate decodeTemplate(const QByteArray &bytes) {
  return TemplateDecoder(bytes).decode();
}

// Field by field in the layout of `mark` (fields a version lacks are left out).
class TemplateEncoder {
 public:
  QByteArray out;
  void u8(quint8 v) { out.append(char(v)); }
  void u16(quint16 v) {
    u8(quint8(v & 0xFF));
    u8(quint8(v >> 8));
  }
  void u32(quint32 v) {
    for (int i = 0; i < 4; ++i) u8(quint8((v >> (8 * i)) & 0xFF));
  }
  void i32(qint32 v) { u32(quint32(v)); }
  void text(const QByteArray &t) {
    i32(qint32(t.size()));
    out.append(t);
  }
};

// The layout follows the argument `mark`, and t.mark is not written, so a template decoded from
// one version can be encoded as another. Counts and lengths come from the sizes of the lists and
// texts, and the noted offsets are ignored.
inline QByteArray encodeTemplate(const DecodedTemplate &t, quint16 mark) {
  TemplateEncoder e;
  e.u16(mark);
  e.i32(t.scale);
  e.i32(t.pageWidth);
  e.i32(t.pageHeight);
  for (qint32 m : t.marginsPx) e.i32(m);
  for (qint32 m : t.marginsMm) e.i32(m);
  e.u8(t.reserved1);
  e.i32(t.reserved2);
  e.i32(t.reserved3);
  e.i32(qint32(t.lines.size()));
  for (const DecodedLine &line : t.lines) e.i32(qint32(line.cells.size()));
  for (const DecodedLine &line : t.lines) {
    e.i32(line.index);
    e.i32(line.neededHeight);
    e.i32(line.dragHeight);
    e.i32(line.top);
    for (qint32 v : line.rect) e.i32(v);
    for (const DecodedCell &c : line.cells) {
      for (qint32 v : {c.leftMargin, c.index, c.left, c.width}) e.i32(v);
      for (qint32 v : c.cellRect) e.i32(v);
      for (qint32 v : c.textRect) e.i32(v);
      for (qint32 v : {c.minHeight, c.requiredHeight, c.mergedTextHeight}) e.i32(v);
      e.u8(c.leftLine);
      e.i32(c.leftWidth);
      e.u8(c.topLine);
      e.i32(c.topWidth);
      e.u8(c.rightLine);
      e.i32(c.rightWidth);
      e.u8(c.bottomLine);
      e.i32(c.bottomWidth);
      e.u32(c.diagonal);
      e.u32(c.textColor);
      e.u32(c.bkColor);
      e.i32(c.horzAlign);
      e.i32(c.vertAlign);
      e.text(c.text);
      // Encoding for an older mark silently drops the format, and below 0xAA57 the picture too.
      if (mark != 0xAA55) e.text(c.format);
      if (mark == 0xAA57) {
        e.u8(c.hasBitmap);
        // Written without a length, since the decoder finds the end from the BMP headers.
        if (c.hasBitmap) e.out.append(c.bitmap);
      }
      // Has no length in front either: it must hold exactly 60 bytes or everything behind it
      // shifts. The field starts out empty, so a cell built by hand has to fill it.
      e.out.append(c.font);
      e.i32(c.ownerLine);
      e.i32(c.ownerCell);
      e.i32(qint32(c.slaves.size()));
      for (const auto &s : c.slaves) {
        e.i32(s.first);
        e.i32(s.second);
      }
    }
  }
  for (qint32 v : t.tail) e.i32(v);
  return e.out;
}

}  // namespace qz::report::test

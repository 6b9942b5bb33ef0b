/*
 * Converts a cell font between its fields and the 60-byte template record, and its face name
 * between QString and GB18030 bytes. toBytes and fromBytes mirror each other, so a field's place
 * must change in both.
 */
#include "reports/LogFont.h"

#include <cstring>

#include "platform/core/Gbk.h"

namespace qz::report {

QByteArray encodeCut(const QString &text, int maxBytes) {
  QByteArray bytes = qz::gbk::encodeGb18030(text);
  if (bytes.size() <= maxBytes) return bytes;
  // Walk whole characters of the encoder's own output: one byte below 0x80, four when the
  // second byte is a digit, else two.
  qsizetype end = 0;
  // "宋体" takes 4 bytes; with maxBytes 3 the first character ends at 2, the second would reach 4,
  // and the result keeps 2 bytes.
  while (end < bytes.size()) {
    const auto lead = quint8(bytes[end]);
    qsizetype length = 1;
    if (lead >= 0x80 && end + 1 < bytes.size())
      length = (quint8(bytes[end + 1]) >= 0x30 && quint8(bytes[end + 1]) <= 0x39) ? 4 : 2;
    if (end + length > maxBytes) break;
    end += length;
  }
  bytes.truncate(end);
  return bytes;
}

}  // namespace qz::report

namespace {

void putInt(QByteArray &out, qint32 v) {
  // Lowest byte first on any machine: -16 is stored as F0 FF FF FF.
  const auto u = quint32(v);
  for (int i = 0; i < 4; ++i) out.append(char((u >> (8 * i)) & 0xFF));
}

qint32 getInt(const char *p) {
  quint32 u = 0;
  // Without the quint8 cast a byte such as F0 could be sign-extended and set all the higher bits.
  for (int i = 0; i < 4; ++i) u |= quint32(quint8(p[i])) << (8 * i);
  return qint32(u);
}

}  // namespace

LogFont LogFont::defaultCellFont() {
  LogFont font;
  // -Trunc(96 × 120 / 720 + 0.5): templates are measured at 96 dots per inch, whatever the
  // screen, so that no geometry moves.
  font.lfHeight = -16;
  font.lfCharSet = 1;
  font.SetFaceName(QStringLiteral("宋体"));
  return font;
}

QString LogFont::FaceName() const {
  // The search also stops at the field's end, since a record read by fromBytes may have no
  // terminator.
  qsizetype length = 0;
  while (length < FaceNameSize && lfFaceName[size_t(length)] != '\0') ++length;
  return qz::gbk::decodeGb18030(QByteArray(lfFaceName.data(), length));
}

void LogFont::SetFaceName(const QString &name) {
  const QByteArray bytes = qz::report::encodeCut(name, FaceNameSize - 1);
  // Clearing first removes the tail of a longer old name, which operator== would compare and
  // toBytes would write.
  lfFaceName.fill('\0');
  std::memcpy(lfFaceName.data(), bytes.constData(), size_t(bytes.size()));
}

QByteArray LogFont::toBytes() const {
  QByteArray out;
  out.reserve(Size);
  for (qint32 v : {lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight}) putInt(out, v);
  for (quint8 b : {lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision,
                   lfQuality, lfPitchAndFamily})
    out.append(char(b));
  out.append(lfFaceName.data(), FaceNameSize);
  return out;
}

LogFont LogFont::fromBytes(const char *bytes) {
  LogFont font;
  font.lfHeight = getInt(bytes);
  font.lfWidth = getInt(bytes + 4);
  font.lfEscapement = getInt(bytes + 8);
  font.lfOrientation = getInt(bytes + 12);
  font.lfWeight = getInt(bytes + 16);
  // The byte fields start at 20, after five 4-byte numbers, and the name at 28.
  const auto *b = reinterpret_cast<const quint8 *>(bytes + 20);
  font.lfItalic = b[0];
  font.lfUnderline = b[1];
  font.lfStrikeOut = b[2];
  font.lfCharSet = b[3];
  font.lfOutPrecision = b[4];
  font.lfClipPrecision = b[5];
  font.lfQuality = b[6];
  font.lfPitchAndFamily = b[7];
  std::memcpy(font.lfFaceName.data(), bytes + 28, FaceNameSize);
  return font;
}

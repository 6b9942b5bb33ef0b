#pragma once
// A cell's font as templates store it: the 60 bytes of a Windows LOGFONT (five 32-bit numbers,
// eight bytes, a 32-byte face name in GBK padded with NUL). Kept byte for byte, so that the
// character set, the precision bytes and whatever follows the face name's terminator go back
// into a template exactly as they came.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>

struct LogFont {
  static constexpr int Size = 60;
  static constexpr int FaceNameSize = 32;

  qint32 lfHeight = 0;  // < 0: character height in pixels, > 0: cell height, 0: default
  qint32 lfWidth = 0;
  qint32 lfEscapement = 0;
  qint32 lfOrientation = 0;
  qint32 lfWeight = 0;  // 0 default, 400 normal, 700 bold
  quint8 lfItalic = 0;
  quint8 lfUnderline = 0;
  quint8 lfStrikeOut = 0;
  quint8 lfCharSet = 0;
  quint8 lfOutPrecision = 0;
  quint8 lfClipPrecision = 0;
  quint8 lfQuality = 0;
  quint8 lfPitchAndFamily = 0;
  std::array<char, FaceNameSize> lfFaceName{};

  // A new cell's font: "宋体", character set 1, 12 points at 96 dots per inch (-16).
  static LogFont defaultCellFont();

  // The face name up to its terminator, read as GBK (GB18030 for what GBK lacks).
  QString FaceName() const;
  // Stores the name (cut on a whole character to leave room for the terminator) and clears the
  // rest of the field.
  void SetFaceName(const QString &name);

  QByteArray toBytes() const;
  // From exactly Size bytes.
  static LogFont fromBytes(const char *bytes);

  bool operator==(const LogFont &) const = default;
};

namespace qz::report {

// The GB18030 bytes of `text` cut on a whole character to at most `maxBytes` (GB18030 is GBK
// for every GBK character, so a template's peers read them as GBK).
QByteArray encodeCut(const QString &text, int maxBytes);

}  // namespace qz::report

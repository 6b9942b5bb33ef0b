#include "platform/core/Gbk.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/GbkTables.h"

// The tables are built once from the C library's GBK converter (always present with glibc,
// unlike Qt's, which needs ICU), so that every later conversion and comparison is a lookup.
namespace qz::gbk {
namespace detail {
namespace {

struct Tables {
  // BMP code point -> GBK code (one byte below 0x80, two bytes as lead << 8 | trail); 0 = none.
  std::vector<uint16_t> toGbk = std::vector<uint16_t>(0x10000, 0);
  // GBK double-byte code -> BMP code point; 0 = not a character.
  std::vector<uint16_t> fromGbk = std::vector<uint16_t>(0x10000, 0);
  // BMP code point -> its place in GBK order (see orderKey), one lookup per character.
  std::vector<uint32_t> order = std::vector<uint32_t>(0x10000, 0);
};

// A character without a GBK code comes after every GBK character, by its code point: never
// equal to one, and the code point is the same place whichever text holds it.
constexpr uint32_t outsideGbk(char32_t cp) { return 0x10000u + cp; }

Tables *buildTables() {
  auto *t = new Tables;
  for (int c = 1; c < 0x80; ++c) {
    t->toGbk[c] = uint16_t(c);
  }
  iconv_t cd = iconv_open("UTF-16LE", "GBK");
  if (cd != iconv_t(-1)) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        char in[2] = {char(lead), char(trail)};
        char out[8];
        char *inp = in;
        char *outp = out;
        size_t inLeft = 2, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) continue;
        if (sizeof out - outLeft != 2) continue;  // outside the BMP: not used by GBK
        const uint16_t cp = uint16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
        const uint16_t code = uint16_t(lead << 8 | trail);
        if (cp < 0x80) continue;
        t->fromGbk[code] = cp;
        if (t->toGbk[cp] == 0) t->toGbk[cp] = code;
      }
    }
    iconv_close(cd);
  }
  // Without the converter: ASCII only; byteLength still counts two per other character.
  for (uint32_t cp = 0; cp < 0x10000; ++cp) {
    t->order[cp] = cp < 0x80 ? cp : t->toGbk[cp] ? t->toGbk[cp] : outsideGbk(cp);
  }
  return t;
}

const Tables &tables() {
  static const Tables *t = buildTables();
  return *t;
}

}  // namespace

uint16_t gbkCode(char32_t cp) {
  if (cp < 0x80) return uint16_t(cp);
  if (cp > 0xFFFF) return 0;
  return tables().toGbk[cp];
}

uint32_t orderKey(char32_t cp) {
  if (cp < 0x80) return cp;
  return cp <= 0xFFFF ? tables().order[cp] : outsideGbk(cp);
}

namespace {
// Reads one code point of UTF-8 at p (< end); advances p. Invalid bytes read as themselves
// shifted past Unicode so that they still order consistently.
inline char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0x110000u + c;
  }
  for (int i = 0; i < extra; ++i) {
    if (p >= end || (*p & 0xC0) != 0x80) return 0x110000u + c;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return cp;
}

// The number of equal leading bytes of a and b (both at least n long), eight at a time.
inline int commonPrefix(const char *a, const char *b, int n) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return i + (std::countr_zero(x ^ y) >> 3);
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}
}  // namespace

namespace {
// The order from the character that holds byte i of a onwards, for texts equal before it.
[[gnu::noinline]] int compareFrom(int i, const char *a, int aLen, const char *b, int bLen) {
  // Back to the start of the character that differs.
  while (i > 0 && (uint8_t(a[i]) & 0xC0) == 0x80) --i;
  const uint32_t *order = tables().order.data();
  auto key = [order](char32_t cp) { return cp <= 0xFFFF ? order[cp] : outsideGbk(cp); };
  const auto *pa = reinterpret_cast<const unsigned char *>(a) + i;
  const auto *pb = reinterpret_cast<const unsigned char *>(b) + i;
  const auto *ea = reinterpret_cast<const unsigned char *>(a) + aLen;
  const auto *eb = reinterpret_cast<const unsigned char *>(b) + bLen;
  while (pa < ea && pb < eb) {
    const uint32_t ka = key(nextCodePoint(pa, ea));
    const uint32_t kb = key(nextCodePoint(pb, eb));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  if (pa < ea) return 1;
  if (pb < eb) return -1;
  return 0;
}
}  // namespace

int compareUtf8(const char *a, int aLen, const char *b, int bLen) {
  const int n = aLen < bLen ? aLen : bLen;
  // Equal leading bytes are equal characters in both orders; only the first difference counts.
  const int i = commonPrefix(a, b, n);
  if (i == n) return aLen == bLen ? 0 : (aLen < bLen ? -1 : 1);
  // Two ASCII characters: GBK keeps ASCII as it is, so the bytes decide.
  const uint8_t ca = uint8_t(a[i]), cb = uint8_t(b[i]);
  if ((ca | cb) < 0x80) return ca < cb ? -1 : 1;
  return compareFrom(i, a, aLen, b, bLen);
}

}  // namespace detail

namespace {
// One character outside GBK as its four GB18030 bytes; empty when the converter refuses it.
QByteArray gb18030Of(char32_t cp) {
  iconv_t cd = iconv_open("GB18030", "UTF-32LE");
  if (cd == iconv_t(-1)) return {};
  unsigned char in[4] = {uint8_t(cp), uint8_t(cp >> 8), uint8_t(cp >> 16), uint8_t(cp >> 24)};
  char out[8];
  char *inp = reinterpret_cast<char *>(in), *outp = out;
  size_t inLeft = 4, outLeft = sizeof out;
  const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1);
  iconv_close(cd);
  return ok ? QByteArray(out, int(sizeof out - outLeft)) : QByteArray();
}

// The character of a two- or four-byte GB18030 code; 0 when it is none.
char32_t codePointOfGb18030(const char *bytes, int length) {
  iconv_t cd = iconv_open("UTF-32LE", "GB18030");
  if (cd == iconv_t(-1)) return 0;
  char in[4] = {bytes[0], bytes[1], length > 2 ? bytes[2] : '\0', length > 2 ? bytes[3] : '\0'};
  unsigned char out[8];
  char *inp = in, *outp = reinterpret_cast<char *>(out);
  size_t inLeft = size_t(length), outLeft = sizeof out;
  const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && outLeft == 4;
  iconv_close(cd);
  return ok ? char32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24) : 0;
}
// GBK bytes of every character; `other` gives the bytes of a character without a GBK code.
template <typename Other>
QByteArray encodeWith(const QString &text, Other other) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (auto it = text.cbegin(); it != text.cend(); ++it) {
    char32_t cp = it->unicode();
    if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(*it, *(it + 1));
      ++it;
    }
    const uint16_t code = detail::gbkCode(cp);
    if (code == 0 && cp != 0) {
      out.append(other(cp));
    } else if (code < 0x80) {
      out.append(char(code));
    } else {
      out.append(char(code >> 8));
      out.append(char(code & 0xFF));
    }
  }
  return out;
}

// The characters of GBK bytes; with `gb18030` also GB18030's codes for what GBK lacks.
QString decodeWith(const QByteArray &bytes, bool gb18030) {
  QString out;
  out.reserve(bytes.size());
  const auto &from = detail::tables().fromGbk;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const uint8_t c = uint8_t(bytes[i]);
    if (c < 0x80) {
      out.append(QChar(c));
      continue;
    }
    if (gb18030 && i + 3 < bytes.size() && c >= 0x81 && c <= 0xFE &&
        uint8_t(bytes[i + 1]) >= 0x30 && uint8_t(bytes[i + 1]) <= 0x39) {
      if (const char32_t cp = codePointOfGb18030(bytes.constData() + i, 4)) {
        out.append(QString::fromUcs4(&cp, 1));
        i += 3;
        continue;
      }
    }
    if (i + 1 < bytes.size()) {
      const uint16_t code = uint16_t(c << 8 | uint8_t(bytes[i + 1]));
      if (const uint16_t cp = from[code]) {
        out.append(QChar(cp));
        ++i;
        continue;
      }
      if (gb18030) {
        if (const char32_t cp = codePointOfGb18030(bytes.constData() + i, 2)) {
          out.append(QString::fromUcs4(&cp, 1));
          ++i;
          continue;
        }
      }
    }
    out.append(QChar(0xFFFD));
  }
  return out;
}
}  // namespace

QByteArray encode(const QString &text) {
  return encodeWith(text, [](char32_t) { return QByteArray("?"); });
}

QString decode(const QByteArray &bytes) { return decodeWith(bytes, false); }

QByteArray encodeGb18030(const QString &text) {
  return encodeWith(text, [](char32_t cp) {
    const QByteArray four = gb18030Of(cp);
    return four.isEmpty() ? QByteArray("?") : four;
  });
}

QString decodeGb18030(const QByteArray &bytes) { return decodeWith(bytes, true); }

namespace {
// GBK bytes of one character (a surrogate pair counts as one character with no GBK code).
inline int charBytes(char32_t cp) {
  if (cp < 0x80) return 1;
  return detail::gbkCode(cp) ? 2 : 1;  // encode() writes '?' for the others
}
}  // namespace

int byteLength(const QString &text) {
  int n = 0;
  for (auto it = text.cbegin(); it != text.cend(); ++it) {
    char32_t cp = it->unicode();
    if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(*it, *(it + 1));
      ++it;
    }
    n += charBytes(cp);
  }
  return n;
}

QString cutToBytes(const QString &text, int maxBytes) {
  if (maxBytes <= 0) return QString();
  int n = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    char32_t cp = text[i].unicode();
    qsizetype units = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
      units = 2;
    }
    const int b = charBytes(cp);
    if (n + b > maxBytes) break;
    n += b;
    i += units;
  }
  return i == text.size() ? text : text.left(i);
}

int compare(const QString &a, const QString &b) {
  const QByteArray ua = a.toUtf8();
  const QByteArray ub = b.toUtf8();
  return detail::compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

}  // namespace qz::gbk

/*
 * Locates the cross-reference table of a PDF, goes from each font object to its ToUnicode stream
 * and rewrites that stream's text with the help of the installed font of the same PostScript name.
 * The changes are gathered as edits against the original bytes and applied in one pass. The table
 * is then written again, with the offsets moved by the edits that lie before them. The overload
 * that takes a path wraps this in a read and a replacement of the file. Font tables stay in a
 * static cache that has no lock, so calls must not overlap between threads.
 */
#include "platform/print/PdfTextMap.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <memory>

namespace qz::print {
namespace {

constexpr char16_t RadicalsFirst = 0x2E80;  // CJK Radicals Supplement, then Kangxi Radicals
constexpr char16_t RadicalsLast = 0x2FDF;

// The ideographs a font draws with each of its glyphs, so that a radical sharing a glyph with
// an ideograph can be turned into that ideograph.
struct FontGlyphs {
  QRawFont font;
  QHash<quint32, char16_t> ideographs;  // glyph → the first ideograph drawn with it

  // Returns 0 when the font has no glyph for the character; callers rely on 0 never being a key of
  // `ideographs`.
  quint32 glyph(char16_t c) const {
    const QChar ch(c);
    quint32 g = 0;
    int n = 1;
    return font.glyphIndexesForChars(&ch, 1, &g, &n) && n == 1 ? g : 0;
  }
};

// Looks up 20,992 unified ideographs and 6,592 of extension A, 27,584 in all, so the result is
// worth keeping; fontNamed() does that.
std::shared_ptr<FontGlyphs> glyphsOf(const QRawFont &font) {
  auto glyphs = std::make_shared<FontGlyphs>();
  glyphs->font = font;
  // The unified ideographs first, then extension A.
  QString all;
  for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) all += QChar(c);
  for (char16_t c = 0x3400; c <= 0x4DBF; ++c) all += QChar(c);
  // These characters all lie in the BMP, one UTF-16 unit each, so indexes[i] belongs to all[i].
  const QList<quint32> indexes = font.glyphIndexesForString(all);
  for (int i = 0; i < indexes.size() && i < all.size(); ++i) {
    // Glyph 0 stands for a missing character. Entered here, it would turn each radical the font
    // lacks into one and the same ideograph. The contains() test lets the first character win,
    // which makes the order of the two loops above matter.
    if (indexes[i] != 0 && !glyphs->ideographs.contains(indexes[i]))
      glyphs->ideographs.insert(indexes[i], all[i].unicode());
  }
  return glyphs;
}

// The PostScript name in a font's naming table, the name Qt gives the font in the PDF file.
QString postScriptName(const QRawFont &font) {
  const QByteArray table = font.fontTable("name");
  auto u16 = [&](int at) -> int {
    // A read outside the table gives 0, so an absent or cut-off table ends up with a count of 0
    // and an empty name.
    return at >= 0 && at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
  };
  const int count = u16(2), strings = u16(4);
  for (int i = 0; i < count; ++i) {
    // Records of 12 bytes follow a header of 6: record 2 starts at 6 + 24 = 30. In a record, the
    // platform is at 0, the name's id at 6, its length at 8 and its offset at 10, counted from the
    // start of the string storage.
    const int record = 6 + 12 * i;
    if (record + 12 > table.size()) break;
    const int platform = u16(record), nameId = u16(record + 6);
    if (nameId != 6) continue;
    const QByteArray bytes = table.mid(strings + u16(record + 10), u16(record + 8));
    // Platform 1 stores one byte per character; the others are read below as big-endian UTF-16.
    if (platform == 1) return QString::fromLatin1(bytes);
    QString name;
    for (int k = 0; k + 1 < bytes.size(); k += 2)
      name += QChar(qFromBigEndian<quint16>(bytes.constData() + k));
    return name;
  }
  return {};
}

// The installed font of that PostScript name, looked up once.
const FontGlyphs *fontNamed(const QString &postScript) {
  static QHash<QString, std::shared_ptr<FontGlyphs>> known;  // a miss is kept as null
  const auto it = known.constFind(postScript);
  if (it != known.cend()) return it->get();
  std::shared_ptr<FontGlyphs> found;
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
    // "NotoSerifCJKsc-Regular" is a face of the family "Noto Serif CJK SC".
    const QString wanted = postScript.section('-', 0, 0).toLower();
    // The family name only narrows the search, since loading each face is costly. "Noto Serif"
    // also passes the prefix test for "NotoSerifCJKsc-Regular"; the comparison with the face's own
    // PostScript name decides.
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
      QString key = family.section(QStringLiteral(" ["), 0, 0).toLower();
      key.remove(QLatin1Char(' '));
      if (key.isEmpty() || !wanted.startsWith(key)) continue;
      for (const QString &style : QFontDatabase::styles(family)) {
        const QRawFont raw = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
        // Spaces are compared as underscores, because a name in a PDF file cannot hold a plain
        // space.
        if (raw.isValid() && postScriptName(raw).replace(' ', '_') == postScript) {
          found = glyphsOf(raw);
          break;
        }
      }
      if (found) break;
    }
  }
  // Misses are stored too, so an unknown name does not walk through the families again. With a
  // null result mended() still turns tabs into spaces but leaves radicals alone.
  known.insert(postScript, found);
  return found.get();
}

char16_t mended(char16_t c, const FontGlyphs *font) {
  // Qt draws a tab with the space glyph, and the tab comes first in the map.
  if (c == u'\t') return u' ';
  if (font && c >= RadicalsFirst && c <= RadicalsLast) {
    // Two lookups: character to glyph, then glyph to ideograph. U+2F64 gives U+7528 when the font
    // draws both with one glyph. A radical without a glyph, or with a glyph of its own, finds 0
    // and stays as it is.
    const char16_t ideograph = font->ideographs.value(font->glyph(c), 0);
    if (ideograph) return ideograph;
  }
  return c;
}

QString hex4(uint value) {
  // Four digits is the least width, not a limit: 0x20 gives "0020", and a value above 0xFFFF keeps
  // its five digits or more.
  return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// A ToUnicode map with each one-character target mended; entries keep their number.
QString mendMap(const QString &map, const FontGlyphs *font) {
  auto mendHex = [&](const QString &hex) {
    if (hex.size() != 4) return hex;  // a pair or a sequence: not what Qt writes
    bool ok = false;
    const uint c = hex.toUInt(&ok, 16);
    if (!ok) return hex;
    const char16_t m = mended(char16_t(c), font);
    return m == c ? hex : hex4(m);
  };
  static const QRegularExpression hexInArray(QStringLiteral("<([0-9A-Fa-f]+)>"));
  auto mendArray = [&](const QString &array) {
    QString out;
    int at = 0;
    for (auto m = hexInArray.globalMatch(array); m.hasNext();) {
      const auto h = m.next();
      out += array.mid(at, h.capturedStart(1) - at) + mendHex(h.captured(1));
      at = h.capturedEnd(1);
    }
    return out + array.mid(at);
  };

  // Only text inside these blocks is touched; the back reference makes a block close with the
  // keyword that opened it. What lies between matches is copied through, so the rest of the map
  // keeps its bytes.
  static const QRegularExpression block(QStringLiteral("begin(bfrange|bfchar)(.*?)end\\1"),
                                        QRegularExpression::DotMatchesEverythingOption);
  // Group 3 holds the single target of a range, group 4 the inside of an array of targets; one of
  // the two takes part in a match.
  static const QRegularExpression rangeEntry(QStringLiteral(
      "<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
  static const QRegularExpression charEntry(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
  QString out;
  int at = 0;
  for (auto b = block.globalMatch(map); b.hasNext();) {
    const auto m = b.next();
    const bool ranges = m.captured(1) == QLatin1String("bfrange");
    const QString body = m.captured(2);
    out += map.mid(at, m.capturedStart(2) - at);
    int inner = 0;
    for (auto e = (ranges ? rangeEntry : charEntry).globalMatch(body); e.hasNext();) {
      const auto entry = e.next();
      out += body.mid(inner, entry.capturedStart() - inner);
      inner = entry.capturedEnd();
      if (!ranges) {
        // Only the target is mended. The first number is the code used in the page's text and must
        // stay, or the text would lose its mapping.
        out += body.mid(entry.capturedStart(), entry.capturedStart(2) - entry.capturedStart()) +
               mendHex(entry.captured(2)) +
               body.mid(entry.capturedEnd(2), inner - entry.capturedEnd(2));
        continue;
      }
      if (entry.capturedLength(3) == 0) {
        out += entry.captured(0).left(entry.capturedStart(4) - entry.capturedStart()) +
               mendArray(entry.captured(4)) + QLatin1Char(']');
        continue;
      }
      // A run of consecutive characters: written out one by one when one of them changes.
      const uint first = entry.captured(1).toUInt(nullptr, 16);
      const uint last = entry.captured(2).toUInt(nullptr, 16);
      const uint target = entry.captured(3).toUInt(nullptr, 16);
      bool changes = false;
      QStringList targets;
      for (uint k = 0; first <= last && k <= last - first; ++k) {
        const uint c = target + k;
        const uint now = c <= 0xFFFF ? mended(char16_t(c), font) : c;
        changes = changes || now != c;
        targets << '<' + hex4(now) + '>';
      }
      // An unchanged run keeps its short form, and so does one whose target is not exactly four
      // digits, as in mendHex.
      if (!changes || entry.captured(3).size() != 4) {
        out += entry.captured(0);
      } else {
        out +=
            '<' + entry.captured(1) + "> <" + entry.captured(2) + "> [" + targets.join(' ') + " ]";
      }
    }
    out += body.mid(inner);
    at = m.capturedEnd(2);
  }
  return out + map.mid(at);
}

// One change to the file's bytes.
struct Edit {
  // Both count in the original bytes, so an edit stays valid whatever other edits are added.
  qsizetype at, length;
  QByteArray bytes;
};

qsizetype skipSpace(const QByteArray &d, qsizetype i) {
  while (i < d.size() && (d[i] == ' ' || d[i] == '\n' || d[i] == '\r' || d[i] == '\t')) ++i;
  return i;
}

// A run of digits at i; -1 when there is none.
qint64 numberAt(const QByteArray &d, qsizetype i, qsizetype *end) {
  qsizetype j = i;
  while (j < d.size() && d[j] >= '0' && d[j] <= '9') ++j;
  // `end` is left untouched in this case.
  if (j == i) return -1;
  if (end) *end = j;
  return d.mid(i, j - i).toLongLong();
}

}  // namespace

QByteArray mendPdfTextMaps(const QByteArray &pdf, bool *ok) {
  *ok = false;
  if (!pdf.startsWith("%PDF-")) return pdf;
  // The cross-reference table: one entry of 20 bytes per object.
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  if (startxref < 0) return pdf;
  const qint64 xref = numberAt(pdf, skipSpace(pdf, startxref + 9), nullptr);
  // The table must lie before its own startxref; an offset that leads to anything but the word
  // "xref", such as a cross-reference stream, is refused.
  if (xref <= 0 || xref >= startxref || pdf.mid(xref, 4) != "xref") return pdf;
  QHash<int, qsizetype> offsets;  // of the objects in use
  // One run of consecutive object numbers. It is kept as read so that the new table has the same
  // runs and entries, with only the offsets replaced.
  struct Section {
    QByteArray heading;
    QList<QPair<int, QByteArray>> entries;  // object, its entry as written
  };
  QList<Section> sections;
  qsizetype i = skipSpace(pdf, xref + 4);
  while (i < startxref && pdf[i] >= '0' && pdf[i] <= '9') {
    qsizetype end = 0;
    const qint64 first = numberAt(pdf, i, &end);
    const qint64 count = numberAt(pdf, skipSpace(pdf, end), &end);
    if (first < 0 || count < 0) return pdf;
    Section section{pdf.mid(i, end - i) + '\n', {}};
    i = skipSpace(pdf, end);
    for (qint64 k = 0; k < count; ++k, i += 20) {
      if (i + 20 > startxref) return pdf;
      const QByteArray entry = pdf.mid(i, 20);
      // An entry is ten digits of offset, a space, five of generation, a space, then the letter at
      // index 17 and a line end of two bytes. Entries marked 'n' are in use; free ones get no
      // offset here.
      if (entry[17] == 'n') offsets.insert(int(first + k), entry.left(10).toLongLong());
      section.entries << qMakePair(int(first + k), entry);
    }
    sections << section;
    i = skipSpace(pdf, i);
  }
  if (pdf.mid(i, 7) != "trailer") return pdf;
  const qsizetype trailer = i;

  // The dictionary of object n, and where it starts.
  auto objectHead = [&](int n, qsizetype *start) -> QByteArray {
    const qsizetype at = offsets.value(n, -1);
    if (at < 0 || at >= xref) return {};
    const QByteArray opening = QByteArray::number(n) + " 0 obj";
    if (pdf.mid(at, opening.size()) != opening) return {};
    qsizetype stop = pdf.indexOf("endobj", at);
    const qsizetype stream = pdf.indexOf("stream", at);
    if (stream >= 0 && (stop < 0 || stream < stop)) stop = stream;
    if (stop < 0) return {};
    if (start) *start = at;
    return pdf.mid(at, stop - at);
  };

  static const QRegularExpression fontRefs(
      QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)|/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
  QList<Edit> edits;
  QSet<int> maps;  // a map that two fonts share is mended once
  QList<int> objects = offsets.keys();
  // QHash has no fixed order. Sorting makes the lowest-numbered font decide which font mends a
  // shared map.
  std::sort(objects.begin(), objects.end());
  for (int n : objects) {
    const QByteArray head = objectHead(n, nullptr);
    if (!head.contains("/ToUnicode")) continue;
    QString baseFont;
    int map = -1;
    for (auto m = fontRefs.globalMatch(QString::fromLatin1(head)); m.hasNext();) {
      const auto r = m.next();
      if (r.capturedLength(1) > 0) baseFont = r.captured(1);
      if (r.capturedLength(2) > 0) map = r.captured(2).toInt();
    }
    if (map < 0 || maps.contains(map)) continue;
    maps.insert(map);
    // The map's stream: /Length as a direct number, no filter.
    qsizetype mapStart = 0;
    const QByteArray mapHead = objectHead(map, &mapStart);
    const qsizetype lengthKey = mapHead.indexOf("/Length");
    if (lengthKey < 0 || mapHead.contains("/Filter")) continue;
    qsizetype lengthEnd = 0;
    const qsizetype lengthAt = skipSpace(mapHead, lengthKey + 7);
    const qint64 length = numberAt(mapHead, lengthAt, &lengthEnd);
    // In "/Length 12 0 R" the number read is 12, and the " 0 R" after it shows that 12 is an
    // object, not a length.
    static const QRegularExpression reference(QStringLiteral("^\\s+\\d+\\s+R"));
    if (length < 0 || reference.match(QString::fromLatin1(mapHead.mid(lengthEnd))).hasMatch())
      continue;  // an indirect length
    // The head stops right before "stream", whose six letters are skipped here; the line end after
    // the keyword is not part of the data.
    qsizetype data = mapStart + mapHead.size() + 6;
    if (pdf.mid(data, 2) == "\r\n")
      data += 2;
    else if (pdf.mid(data, 1) == "\n")
      data += 1;
    else
      continue;
    if (data + length > xref) continue;
    // Latin-1 maps each byte to one character and back, so parts of the map that are not mended
    // survive unchanged.
    const QString text = QString::fromLatin1(pdf.mid(data, length));
    if (!text.contains(QLatin1String("begincmap"))) continue;
    const QString mendedText = mendMap(text, fontNamed(baseFont));
    if (mendedText == text) continue;
    const QByteArray bytes = mendedText.toLatin1();
    // The new length has to go in together with the new data, or a reader would cut the stream at
    // the wrong place.
    edits << Edit{mapStart + lengthAt, lengthEnd - lengthAt, QByteArray::number(bytes.size())};
    edits << Edit{data, qsizetype(length), bytes};
  }
  *ok = true;
  if (edits.isEmpty()) return pdf;

  // The copy below runs forward only, so edits must be in file order; object numbers need not
  // follow the order in the file.
  std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });
  QByteArray out;
  out.reserve(pdf.size() + 1024);
  qsizetype from = 0;
  for (const Edit &e : edits) {
    out += pdf.mid(from, e.at - from);
    out += e.bytes;
    from = e.at + e.length;
  }
  out += pdf.mid(from, xref - from);
  // Where an old position lies now.
  auto moved = [&](qsizetype at) {
    qsizetype shift = 0;
    for (const Edit &e : edits)
      if (e.at < at) shift += e.bytes.size() - e.length;
    return at + shift;
  };
  const qsizetype newXref = out.size();
  out += "xref\n";
  for (const Section &section : sections) {
    out += section.heading;
    for (const auto &[n, entry] : section.entries) {
      if (offsets.contains(n)) {
        // Ten padded digits keep the entry at 20 bytes, which readers count on. A free entry is
        // copied whole, since its first field is an object number and not a position.
        out += QByteArray::number(moved(offsets.value(n))).rightJustified(10, '0') + entry.mid(10);
      } else {
        out += entry;
      }
    }
  }
  out += pdf.mid(trailer, startxref - trailer);
  out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
  return out;
}

bool mendPdfTextMaps(const QString &path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray pdf = in.readAll();
  in.close();
  bool ok = false;
  const QByteArray mended = mendPdfTextMaps(pdf, &ok);
  if (!ok) return false;
  // Nothing to mend counts as success, and the file is not written.
  if (mended == pdf) return true;
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
  // leaves the PDF as it was.
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(mended) != mended.size()) return false;
  return out.commit();
}

}  // namespace qz::print

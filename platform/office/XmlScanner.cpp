/*
 * Turns the bytes of a QIODevice into XML tokens, one for each call of next(), holding no more
 * than a sliding window of the document in buffer_. Bytes enter through fill(), the searches find
 * where a run or tag ends, and the tag readers record names and attributes as positions in that
 * window. Values are decoded only when a caller asks for them. Names, plain values and positions
 * refer to buffer_, so they must be used before the next token is read. Open element names are
 * kept on a stack of their own to check the end tags. The first failure sticks, and from then on
 * next() gives only Invalid.
 */
#include "platform/office/XmlScanner.h"

#include <cstring>

namespace qz::office::detail {

namespace {

// Free room that fill() makes sure of before each read; the buffer grows only when less than this
// is left behind end_.
constexpr qsizetype kChunk = 256 * 1024;
// Number of elements that may be open at once; a start tag met with 256 already open is refused as
// Damaged, even one that closes itself.
constexpr size_t kMaxDepth = 256;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes that the one-pass tag reader takes in a name: not a blank, nor a byte of markup.
struct NameBytes {
  bool table[256];
  // Filled at compile time, so a test of a byte is a single lookup. Bytes from 0x80 up count as
  // name bytes, which lets UTF-8 names through; the index must be a uchar, since a plain char may
  // be negative.
  constexpr NameBytes() : table() {
    for (int c = 0; c < 256; ++c) table[c] = true;
    for (const char c : {' ', '\t', '\n', '\r', '>', '/', '=', '"', '\'', '<'})
      table[uchar(c)] = false;
  }
  constexpr bool operator[](uchar c) const { return table[c]; }
};
constexpr NameBytes kNameByte;

// Searches from the back, so what follows the last colon is returned: "x:row" gives "row", and a
// name without a colon comes back whole. The result views the same bytes as the argument.
QByteArrayView localPart(QByteArrayView qualified) {
  for (qsizetype i = qualified.size(); i > 0; --i)
    if (qualified[i - 1] == ':') return qualified.sliced(i);
  return qualified;
}

// Expects a code already passed by isXmlCharacter, as it checks nothing itself. For example 0x20AC
// takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
void appendUtf8(QByteArray *out, char32_t code) {
  if (code < 0x80) {
    out->append(char(code));
  } else if (code < 0x800) {
    out->append(char(0xC0 | (code >> 6)));
    out->append(char(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->append(char(0xE0 | (code >> 12)));
    out->append(char(0x80 | ((code >> 6) & 0x3F)));
    out->append(char(0x80 | (code & 0x3F)));
  } else {
    out->append(char(0xF0 | (code >> 18)));
    out->append(char(0x80 | ((code >> 12) & 0x3F)));
    out->append(char(0x80 | ((code >> 6) & 0x3F)));
    out->append(char(0x80 | (code & 0x3F)));
  }
}

// A character that XML may refer to.
bool isXmlCharacter(char32_t c) {
  // The gaps leave out the surrogates 0xD800 to 0xDFFF, 0xFFFE and 0xFFFF, and the control
  // characters other than tab, line feed and carriage return.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

XmlScanner::XmlScanner(QIODevice *device, qint64 maxRunBytes)
    : device_(device), maxRun_(maxRunBytes) {}

// Keeps the first failure, so a later and more general one, such as Damaged after TooLarge, does
// not hide the cause.
void XmlScanner::setFailure(WorkbookStatus status) {
  if (failure_ == WorkbookStatus::Ok) failure_ = status;
  token_ = Token::Invalid;
}

XmlScanner::Token XmlScanner::fail(WorkbookStatus status) {
  setFailure(status);
  return Token::Invalid;
}

// Reads more of the device behind what the buffer holds from pos_ on, which moves to the
// buffer's start. False at the end of the device.
bool XmlScanner::fill() {
  if (atEnd_) return false;
  // Moving the unread bytes to the front makes every earlier position and view into the buffer
  // stale. Callers that may read on therefore count from pos_, and take pointers and absolute
  // positions only afterwards.
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.constData() + pos_, size_t(end_ - pos_));
    end_ -= pos_;
    pos_ = 0;
  }
  if (buffer_.size() - end_ < kChunk) buffer_.resize(end_ + kChunk);
  const qint64 n = device_->read(buffer_.data() + end_, buffer_.size() - end_);
  // A read error ends the data just as the device's end does; the caller then sees a document that
  // stops short, or a complete one if the root was already closed.
  if (n <= 0) {
    atEnd_ = true;
    return false;
  }
  if (!started_ && end_ == 0 && n >= 2) {
    // A byte-order mark of UTF-8 is passed over; one of UTF-16 is an encoding not taken.
    const QByteArrayView head(buffer_.constData(), n);
    if (head.startsWith("\xEF\xBB\xBF")) pos_ = 3;
    if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE")) {
      setFailure(WorkbookStatus::Damaged);
      atEnd_ = true;
      return false;
    }
  }
  end_ += n;
  return true;
}

// The position of `c` at or after pos_ + `from`, reading on as needed; -1 when the data ends
// first or the run passes the bound (failure() then tells).
qsizetype XmlScanner::find(char c, qsizetype from) {
  for (;;) {
    const void *hit = std::memchr(buffer_.constData() + pos_ + from, c, size_t(end_ - pos_ - from));
    if (hit) {
      const qsizetype at = static_cast<const char *>(hit) - buffer_.constData();
      if (at - pos_ <= maxRun_) return at;
      setFailure(WorkbookStatus::TooLarge);
      return -1;
    }
    // What was searched is not searched again. The offset counts from pos_, so it still holds
    // after fill() has moved the bytes.
    from = end_ - pos_;
    if (end_ - pos_ > maxRun_) {
      setFailure(WorkbookStatus::TooLarge);
      return -1;
    }
    if (!fill()) return -1;
  }
}

// Works as find() does, for an ending of several bytes; the bound applies to the distance from
// pos_ to the start of the match.
qsizetype XmlScanner::findText(QByteArrayView text, qsizetype from) {
  for (;;) {
    const qsizetype hit =
        QByteArrayView(buffer_.constData() + pos_, end_ - pos_).indexOf(text, from);
    if (hit > maxRun_) {
      setFailure(WorkbookStatus::TooLarge);
      return -1;
    }
    if (hit >= 0) return pos_ + hit;
    // Steps back by one byte less than the text's length, so that an ending split between two
    // reads is still found: with 10 bytes held and "-->" sought, the search resumes at offset 8.
    from = qMax<qsizetype>(0, end_ - pos_ - text.size() + 1);
    if (end_ - pos_ > maxRun_) {
      setFailure(WorkbookStatus::TooLarge);
      return -1;
    }
    if (!fill()) return -1;
  }
}

XmlScanner::Token XmlScanner::next() {
  if (failure_ != WorkbookStatus::Ok) return Token::Invalid;
  clearAttributes();
  // For an element that closes itself the name stays, since the EndElement returned next belongs
  // to the same tag: "<c/>" gives a start and an end, both named "c".
  if (!pendingEnd_) name_ = QByteArrayView();
  if (pendingEnd_) {
    pendingEnd_ = false;
    return token_ = Token::EndElement;
  }
  for (;;) {
    // After the root element only blanks, comments and processing instructions may follow.
    const bool after = started_ && openLengths_.empty();
    // Running out of data is the proper end only once the root has been opened and closed; fill()
    // may also have set a failure of its own, which goes first.
    if (pos_ >= end_ && !fill()) {
      if (failure_ != WorkbookStatus::Ok) return Token::Invalid;
      if (after) return token_ = Token::EndDocument;
      return fail(WorkbookStatus::Damaged);  // the document ends inside an element
    }
    if (buffer_[pos_] == '<') {
      const Token token = readMarkup();
      if (token == Token::EndDocument) continue;  // a comment or a processing instruction
      return token;
    }
    const qsizetype lt = find('<', 0);
    // No further "<" exists, so the rest can only be blanks behind the closed root; an open
    // element or a document without a root is damaged.
    if (lt < 0) {
      if (failure_ != WorkbookStatus::Ok) return Token::Invalid;
      if (!after) return fail(WorkbookStatus::Damaged);
      for (qsizetype i = pos_; i < end_; ++i)
        if (!isSpace(buffer_[i])) return fail(WorkbookStatus::Damaged);
      pos_ = end_;
      return token_ = Token::EndDocument;
    }
    // Taken only after find(), because a read inside it may have moved the run and pos_ with it.
    textBegin_ = pos_;
    textEnd_ = lt;
    pos_ = lt;
    // Outside the root element text is no token: blanks are passed over and anything else is
    // damaged.
    if (!started_ || after) {
      for (qsizetype i = textBegin_; i < textEnd_; ++i)
        if (!isSpace(buffer_[i])) return fail(WorkbookStatus::Damaged);
      continue;
    }
    return token_ = Token::Text;
  }
}

// At a "<": an element's start or end, a CDATA section (a text), or a comment or a processing
// instruction (EndDocument here, which next() passes over).
XmlScanner::Token XmlScanner::readMarkup() {
  // Nine bytes are the length of "<![CDATA[", the longest opening told apart below. Fewer are
  // accepted at the end of the data, where a short tag such as "</a>" may be the last thing.
  while (end_ - pos_ < 9 && fill()) {
  }
  if (failure_ != WorkbookStatus::Ok) return Token::Invalid;
  if (end_ - pos_ < 2) return fail(WorkbookStatus::Damaged);
  const char second = buffer_[pos_ + 1];
  if (second != '?' && second != '!') return second == '/' ? readEndTag() : readTag();
  const QByteArrayView head(buffer_.constData() + pos_, qMin<qsizetype>(9, end_ - pos_));
  if (second == '?') {
    const qsizetype close = findText("?>", 2);
    if (close < 0)
      return failure_ != WorkbookStatus::Ok ? Token::Invalid : fail(WorkbookStatus::Damaged);
    // Checked only before the root element. The offset passed as the end leaves out the "?>".
    if (!started_ && !checkDeclaration(pos_, close)) return fail(WorkbookStatus::Damaged);
    pos_ = close + 2;
    return Token::EndDocument;
  }
  if (head.startsWith("<!--")) {
    const qsizetype close = findText("-->", 4);
    if (close < 0)
      return failure_ != WorkbookStatus::Ok ? Token::Invalid : fail(WorkbookStatus::Damaged);
    pos_ = close + 3;
    return Token::EndDocument;
  }
  if (head.startsWith("<![CDATA[")) {
    if (openLengths_.empty()) return fail(WorkbookStatus::Damaged);
    const qsizetype close = findText("]]>", 9);
    if (close < 0)
      return failure_ != WorkbookStatus::Ok ? Token::Invalid : fail(WorkbookStatus::Damaged);
    // A CDATA section is text as it stands; it is marked by the "<![CDATA[" kept before it.
    textBegin_ = pos_;
    // Text between tags never contains "<" and attribute values with one are refused, so decode()
    // can tell this run by its first nine bytes and copy the rest unchanged.
    textEnd_ = close;
    pos_ = close + 3;
    return token_ = Token::Text;
  }
  // A DTD, which could declare entities that expand without end, or any other declaration.
  return fail(WorkbookStatus::Damaged);
}

// True unless the XML declaration names an encoding other than UTF-8. Other instructions pass,
// such as one starting "<?xml-stylesheet", whose sixth byte is no blank, and so does a declaration
// that names no encoding.
bool XmlScanner::checkDeclaration(qsizetype begin, qsizetype end) {
  const QByteArrayView text(buffer_.constData() + begin, end - begin);
  if (!text.startsWith("<?xml") || (text.size() > 5 && !isSpace(text[5]))) return true;
  const qsizetype at = text.indexOf("encoding");
  if (at < 0) return true;
  // Skips the eight letters of "encoding", then blanks and "="; a quoted value must follow. It is
  // compared in lower case, so "UTF-8" passes.
  qsizetype i = at + 8;
  while (i < text.size() && (isSpace(text[i]) || text[i] == '=')) ++i;
  if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
  const qsizetype close = text.indexOf(text[i], i + 1);
  if (close < 0) return false;
  const QByteArray encoding = text.sliced(i + 1, close - i - 1).toByteArray().toLower();
  return encoding == "utf-8" || encoding == "utf8";
}

// The tag at pos_ as spreadsheet programs write it, in one pass over bytes already in the
// buffer: a name, attributes with quoted values, an optional "/" before the ">". False for
// anything else (also a tag that the buffer does not hold whole, or one past the bound), which
// the careful path then reads; true only for tags that the careful path reads alike.
bool XmlScanner::scanTag(qsizetype *close, qsizetype *nameEnd, qsizetype *localBegin) {
  // Nothing is read from the device in here, so this pointer stays good throughout. When the
  // result is false, attributes already added remain, and the caller has to clear them before
  // going on.
  const char *b = buffer_.constData();
  // The whole tag, its ">" included, lies within the bound.
  const qsizetype limit = qMin<qsizetype>(end_, pos_ + qMin<qint64>(maxRun_, end_) + 1);
  // The bound is cut to end_ before it is added to pos_, so that a very large maxRun_ cannot
  // overflow the sum.
  qsizetype i = pos_ + 1;
  qsizetype local = i;
  // Each colon moves the local name's start behind it, which gives the same result as localPart()
  // without a second pass.
  while (i < limit && kNameByte[uchar(b[i])]) {
    if (b[i] == ':') local = i + 1;
    ++i;
  }
  if (i == pos_ + 1 || i >= limit) return false;
  *nameEnd = i;
  *localBegin = local;
  // Each round starts behind the tag's name or behind a value's closing quote. Only ">", "/>" or a
  // blank may stand there.
  for (;;) {
    const char c = b[i];
    if (c == '>') {
      *close = i;
      return true;
    }
    if (c == '/') {
      if (i + 1 >= limit || b[i + 1] != '>') return false;
      *close = i + 1;
      return true;
    }
    if (!isSpace(c)) return false;
    while (i < limit && isSpace(b[i])) ++i;
    if (i >= limit) return false;
    // Blanks may stand before the tag's end, so the top of the loop looks at this byte again: ">"
    // or "/>" ends the tag, and anything else gives false.
    if (!kNameByte[uchar(b[i])]) continue;
    const qsizetype attributeBegin = i;
    qsizetype attributeLocal = i;
    while (i < limit && kNameByte[uchar(b[i])]) {
      if (b[i] == ':') attributeLocal = i + 1;
      ++i;
    }
    const qsizetype attributeEnd = i;
    while (i < limit && isSpace(b[i])) ++i;
    if (i >= limit || b[i] != '=') return false;
    ++i;
    while (i < limit && isSpace(b[i])) ++i;
    if (i >= limit || (b[i] != '"' && b[i] != '\'')) return false;
    const char quote = b[i];
    const qsizetype valueBegin = ++i;
    // A plain value has no reference to resolve and no blank to normalize, so valueOf() can hand
    // out the buffer's own bytes without a copy.
    bool plain = true;
    for (; i < limit && b[i] != quote; ++i) {
      const char v = b[i];
      if (v == '<') return false;
      if (v == '&' || v == '\r' || v == '\t' || v == '\n') plain = false;
    }
    if (i >= limit) return false;
    addAttribute(Attribute{attributeBegin, attributeLocal, attributeEnd, valueBegin, i, plain});
    ++i;
    // Attributes need a blank between them; a tag like a="1"b="2" goes to the careful path, which
    // refuses it.
    if (i >= limit || kNameByte[uchar(b[i])]) return false;
  }
}

// Any tag: its end found first (a ">" inside a quoted value does not count), then its name and
// attributes read from what it holds.
bool XmlScanner::scanTagCarefully(qsizetype *closeOut, qsizetype *nameEndOut,
                                  qsizetype *localBeginOut) {
  // Counted from pos_, because fill() may move the tag while its end is still being sought.
  qsizetype offset = 1;
  char quote = 0;
  for (;;) {
    if (pos_ + offset >= end_) {
      // Tested before more is read, so a tag that never closes cannot make the buffer grow without
      // end.
      if (end_ - pos_ > maxRun_) {
        setFailure(WorkbookStatus::TooLarge);
        return false;
      }
      if (!fill()) {
        if (failure_ == WorkbookStatus::Ok) setFailure(WorkbookStatus::Damaged);
        return false;
      }
      continue;
    }
    const char c = buffer_[pos_ + offset];
    if (quote) {
      if (c == quote) quote = 0;
      if (c == '<') {
        setFailure(WorkbookStatus::Damaged);
        return false;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    } else if (c == '<') {
      setFailure(WorkbookStatus::Damaged);
      return false;
    }
    ++offset;
  }
  if (offset > maxRun_) {
    setFailure(WorkbookStatus::TooLarge);
    return false;
  }
  // The whole tag is now in the buffer and nothing more is read, so pointers and absolute
  // positions hold from here on.
  const char *b = buffer_.constData();
  const qsizetype close = pos_ + offset;
  // The "/" of an element that closes itself is left out of the range that holds the name and
  // attributes.
  const bool empty = b[close - 1] == '/';
  const qsizetype last = empty ? close - 1 : close;
  qsizetype i = pos_ + 1;
  while (i < last && !isSpace(b[i])) ++i;
  const QByteArrayView qualified(b + pos_ + 1, i - pos_ - 1);
  if (qualified.isEmpty() || qualified.contains('=') || qualified.contains('"') ||
      qualified.contains('\'')) {
    setFailure(WorkbookStatus::Damaged);
    return false;
  }
  *nameEndOut = i;
  *localBeginOut = pos_ + 1 + (qualified.size() - localPart(qualified).size());
  while (i < last) {
    while (i < last && isSpace(b[i])) ++i;
    if (i >= last) break;
    const qsizetype nameBegin = i;
    while (i < last && !isSpace(b[i]) && b[i] != '=') ++i;
    const qsizetype nameEnd = i;
    while (i < last && isSpace(b[i])) ++i;
    if (nameEnd == nameBegin || i >= last || b[i] != '=') {
      setFailure(WorkbookStatus::Damaged);
      return false;
    }
    ++i;
    while (i < last && isSpace(b[i])) ++i;
    if (i >= last || (b[i] != '"' && b[i] != '\'')) {
      setFailure(WorkbookStatus::Damaged);
      return false;
    }
    const char q = b[i];
    const qsizetype valueBegin = ++i;
    while (i < last && b[i] != q) ++i;
    if (i >= last) {
      setFailure(WorkbookStatus::Damaged);
      return false;
    }
    const QByteArrayView name(b + nameBegin, nameEnd - nameBegin);
    // Marked as not plain because the value was not examined for references or blanks; valueOf()
    // then decodes it into the caller's storage.
    addAttribute(
        Attribute{nameBegin, nameEnd - localPart(name).size(), nameEnd, valueBegin, i, false});
    ++i;
    if (i < last && !isSpace(b[i])) {
      setFailure(WorkbookStatus::Damaged);
      return false;
    }
  }
  *closeOut = close;
  return true;
}

XmlScanner::Token XmlScanner::readTag() {
  qsizetype close = 0, nameEnd = 0, localBegin = 0;
  if (!scanTag(&close, &nameEnd, &localBegin)) {
    // Drops the attributes that the quick pass had added before it gave up; otherwise the careful
    // pass would add them a second time.
    clearAttributes();
    if (!scanTagCarefully(&close, &nameEnd, &localBegin)) return Token::Invalid;
  }
  if (started_ && openLengths_.empty()) return fail(WorkbookStatus::Damaged);  // a second root
  if (openLengths_.size() >= kMaxDepth) return fail(WorkbookStatus::Damaged);
  started_ = true;
  const char *b = buffer_.constData();
  name_ = QByteArrayView(b + localBegin, nameEnd - localBegin);
  // Such an element is never put on the stack; pendingEnd_ makes the next call of next() report
  // its end without reading anything.
  if (b[close - 1] == '/') {
    pendingEnd_ = true;
  } else {
    // Full names, prefixes included, lie end to end in openNames_, with their lengths in
    // openLengths_. They are copied because the buffer's bytes are gone once later reads move it.
    openNames_.append(b + pos_ + 1, size_t(nameEnd - pos_ - 1));
    openLengths_.push_back(nameEnd - pos_ - 1);
  }
  pos_ = close + 1;
  return token_ = Token::StartElement;
}

XmlScanner::Token XmlScanner::readEndTag() {
  const qsizetype close = find('>', 2);
  if (close < 0)
    return failure_ != WorkbookStatus::Ok ? Token::Invalid : fail(WorkbookStatus::Damaged);
  const char *b = buffer_.constData();
  QByteArrayView qualified(b + pos_ + 2, close - pos_ - 2);
  while (!qualified.isEmpty() && isSpace(qualified.back())) qualified.chop(1);
  // The end tag must match the innermost open element, prefix included. Equal lengths are
  // established first, so the comparison stays inside openNames_.
  if (openLengths_.empty() || openLengths_.back() != qualified.size() ||
      std::memcmp(openNames_.data() + openNames_.size() - size_t(qualified.size()),
                  qualified.data(), size_t(qualified.size())) != 0)
    return fail(WorkbookStatus::Damaged);
  name_ = localPart(qualified);
  openNames_.resize(openNames_.size() - size_t(qualified.size()));
  openLengths_.pop_back();
  pos_ = close + 1;
  return token_ = Token::EndElement;
}

namespace {

// A run of text or an attribute's value that holds nothing to undo.
bool isPlain(const char *begin, const char *end, bool attribute) {
  // Two memchr searches handle longer text; short runs and attribute values, where tabs and line
  // feeds count as well, are checked byte by byte.
  if (!attribute && end - begin > 32)
    return !std::memchr(begin, '&', size_t(end - begin)) &&
           !std::memchr(begin, '\r', size_t(end - begin));
  for (const char *p = begin; p < end; ++p) {
    const char c = *p;
    if (c == '&' || c == '\r' || (attribute && (c == '\t' || c == '\n'))) return false;
  }
  return true;
}

void appendBytes(QByteArray *out, const char *data, qsizetype size) {
  if (size == 0) return;
  const qsizetype at = out->size();
  out->resize(at + size);
  std::memcpy(out->data() + at, data, size_t(size));
}

}  // namespace

// Appends to `out` without clearing it, so that the pieces of one text can be joined. False means
// a bad reference; `out` may then hold the part before it, and setting the failure is left to the
// caller.
bool XmlScanner::decode(qsizetype begin, qsizetype end, bool attribute, QByteArray *out) {
  const char *b = buffer_.constData();
  if (end - begin >= 9 && std::memcmp(b + begin, "<![CDATA[", 9) == 0) {
    appendBytes(out, b + begin + 9, end - begin - 9);
    return true;
  }
  if (isPlain(b + begin, b + end, attribute)) {
    appendBytes(out, b + begin, end - begin);
    return true;
  }
  for (qsizetype i = begin; i < end; ++i) {
    const char c = b[i];
    // In "\r\n" the carriage return is dropped and the line feed is handled in the next round; one
    // standing alone is replaced here.
    if (c == '\r') {
      // Line ends are read as line feeds, as XML wants.
      if (i + 1 < end && b[i + 1] == '\n') continue;
      out->append(attribute ? ' ' : '\n');
    } else if (attribute && (c == '\t' || c == '\n')) {
      out->append(' ');
    } else if (c != '&') {
      out->append(c);
    } else {
      // Twelve bytes are just enough for the longest reference taken, "&#x" with eight digits and
      // ";". A result below 2 means that there is no semicolon or nothing before it, as in "&;".
      const qsizetype semicolon = QByteArrayView(b + i, qMin<qsizetype>(end - i, 12)).indexOf(';');
      if (semicolon < 2) return false;
      const QByteArrayView entity(b + i + 1, semicolon - 1);
      if (entity == "lt") {
        out->append('<');
      } else if (entity == "gt") {
        out->append('>');
      } else if (entity == "amp") {
        out->append('&');
      } else if (entity == "quot") {
        out->append('"');
      } else if (entity == "apos") {
        out->append('\'');
      } else if (entity[0] == '#') {
        const bool hex = entity.size() > 1 && entity[1] == 'x';
        const QByteArrayView digits = entity.sliced(hex ? 2 : 1);
        // Eight digits at most keep the value within 32 bits, even FFFFFFFF in hexadecimal.
        // "&#x20AC;" leaves the digits 20AC, which add up to 0x20AC.
        if (digits.isEmpty() || digits.size() > 8) return false;
        char32_t code = 0;
        for (const char d : digits) {
          int v = -1;
          if (d >= '0' && d <= '9') v = d - '0';
          if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
          if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
          if (v < 0) return false;
          code = code * (hex ? 16 : 10) + char32_t(v);
        }
        if (!isXmlCharacter(code)) return false;
        appendUtf8(out, code);
      } else {
        return false;  // an entity that no declaration gives
      }
      // Moves to the semicolon; the loop's own step then passes it.
      i += semicolon;
    }
  }
  return true;
}

// Returns the first match. The prefix itself is never compared: with `prefixed` an attribute must
// merely have one, so "r:id" is found as "id" while a plain "id" is skipped.
const XmlScanner::Attribute *XmlScanner::findAttribute(QByteArrayView localName,
                                                       bool prefixed) const {
  const char *b = buffer_.constData();
  for (size_t i = 0; i < attributeCount_; ++i) {
    const Attribute &a = attributes_[i];
    if (prefixed && a.localBegin == a.nameBegin) continue;
    if (sameBytes(QByteArrayView(b + a.localBegin, a.nameEnd - a.localBegin), localName)) return &a;
  }
  return nullptr;
}

// False both for an absent attribute and for a malformed value; only the second sets failure_.
// When the attribute is absent, `value` keeps what it held.
bool XmlScanner::attribute(QByteArrayView localName, QByteArray *value, bool prefixed) {
  const Attribute *a = findAttribute(localName, prefixed);
  if (!a) return false;
  value->clear();
  if (!decode(a->valueBegin, a->valueEnd, true, value)) {
    setFailure(WorkbookStatus::Damaged);
    return false;
  }
  return true;
}

// Saves a copy where it can: the view points either into the buffer or into `storage`, so it lasts
// only until the next token is read or `storage` is changed.
bool XmlScanner::attribute(QByteArrayView localName, QByteArrayView *value, QByteArray *storage,
                           bool prefixed) {
  const Attribute *a = findAttribute(localName, prefixed);
  return a && valueOf(*a, value, storage);
}

// The index is used unchecked and must lie below the current tag's number of attributes.
bool XmlScanner::attributeValue(qsizetype index, QByteArrayView *value, QByteArray *storage) {
  return valueOf(attributes_[size_t(index)], value, storage);
}

bool XmlScanner::valueOf(const Attribute &a, QByteArrayView *value, QByteArray *storage) {
  if (a.plain) {
    *value = QByteArrayView(buffer_.constData() + a.valueBegin, a.valueEnd - a.valueBegin);
    return true;
  }
  storage->resize(0);
  if (!decode(a.valueBegin, a.valueEnd, true, storage)) {
    setFailure(WorkbookStatus::Damaged);
    return false;
  }
  *value = *storage;
  return true;
}

// Decodes from the recorded positions, so it may be called again for the same token. `out` is
// emptied even when the current token is no text.
bool XmlScanner::text(QByteArray *out) {
  out->clear();
  if (token_ != Token::Text) return false;
  if (decode(textBegin_, textEnd_, false, out)) return true;
  setFailure(WorkbookStatus::Damaged);
  return false;
}

bool XmlScanner::readElementText(QByteArray *text) {
  text->resize(0);  // keeps what it holds for the next text
  return appendElementText(text);
}

// To be called right after the element's start. Text and CDATA runs are joined up to its end,
// comments between them are passed over, and a child element is a failure. An element that closes
// itself adds nothing.
bool XmlScanner::appendElementText(QByteArray *text) {
  // Most elements hold a text without markup and end right after it ("<v>12</v>"): read at
  // once when the buffer holds both, as next() would read them.
  if (token_ == Token::StartElement && !pendingEnd_ && !openLengths_.empty() &&
      failure_ == WorkbookStatus::Ok) {
    const char *b = buffer_.constData();
    const void *hit = std::memchr(b + pos_, '<', size_t(end_ - pos_));
    const qsizetype nameLength = openLengths_.back();
    const char *openName = openNames_.data() + openNames_.size() - size_t(nameLength);
    const qsizetype lt = hit ? static_cast<const char *>(hit) - b : end_;
    // Where the ">" of the end tag must stand: in "<v>12</v>" pos_ is 3, the "<" is at 5 and the
    // name has one byte, so it is 8.
    const qsizetype close = lt + 2 + nameLength;
    // Any doubt, such as a blank in the end tag, a child element or a tag not yet read whole,
    // falls through to the loop with nothing consumed.
    if (hit && lt - pos_ <= maxRun_ && close - lt <= maxRun_ && close < end_ && b[lt + 1] == '/' &&
        b[close] == '>' && std::memcmp(b + lt + 2, openName, size_t(nameLength)) == 0) {
      if (!decode(pos_, lt, false, text)) {
        setFailure(WorkbookStatus::Damaged);
        return false;
      }
      // From here the same state is left as readEndTag() would leave, so next() can carry on
      // behind the element.
      clearAttributes();
      name_ = localPart(QByteArrayView(b + lt + 2, nameLength));
      openNames_.resize(openNames_.size() - size_t(nameLength));
      openLengths_.pop_back();
      pos_ = close + 1;
      token_ = Token::EndElement;
      return true;
    }
  }
  for (;;) {
    switch (next()) {
      case Token::Text:
        if (!decode(textBegin_, textEnd_, false, text)) {
          setFailure(WorkbookStatus::Damaged);
          return false;
        }
        break;
      case Token::EndElement:
        return true;
      case Token::StartElement:
        setFailure(WorkbookStatus::Damaged);
        return false;
      default:
        if (failure_ == WorkbookStatus::Ok) setFailure(WorkbookStatus::Damaged);
        return false;
    }
  }
}

// Reads an element holding at most one child, which holds only text, in a single step and only
// from the buffer. False leaves pos_ and the stack of open names untouched and sets no failure, so
// the caller can read the same element through next(); what `hasChild`, `text` and `storage` hold
// then has no meaning.
bool XmlScanner::readFlatElement(QByteArrayView name, QByteArrayView child, bool *hasChild,
                                 QByteArrayView *text, QByteArray *storage) {
  clearAttributes();
  // Leaves room for two more levels, the element and its child, so this path accepts no depth that
  // readTag() would refuse.
  if (failure_ != WorkbookStatus::Ok || pendingEnd_ || openLengths_.empty() ||
      openLengths_.size() + 2 > kMaxDepth)
    return false;
  const char *b = buffer_.constData();
  const qsizetype n = name.size(), m = child.size();
  // Whether "<" + `what` + ">", with "/" before `what` when `end`, stands at `at`.
  auto tagAt = [&](qsizetype at, QByteArrayView what, bool end) {
    // A start tag is two bytes longer than its name and an end tag three: "<v>" is 3 and "</v>" is
    // 4. The child's tag must match exactly, so one with attributes is not taken.
    const qsizetype size = what.size() + (end ? 3 : 2);
    if (end_ - at < size || b[at] != '<' || b[at + size - 1] != '>') return false;
    if (end && b[at + 1] != '/') return false;
    return sameBytes(QByteArrayView(b + at + (end ? 2 : 1), what.size()), what);
  };
  if (end_ - pos_ < n + 2 || b[pos_] != '<' || !sameBytes(QByteArrayView(b + pos_ + 1, n), name))
    return false;
  qsizetype close = 0, nameEnd = 0, localBegin = 0;
  // The tag's name must be exactly `name` and have no prefix; the check above compared only its
  // first bytes, so "<cols" would have passed for "c".
  if (!scanTag(&close, &nameEnd, &localBegin) || localBegin != pos_ + 1 ||
      nameEnd != pos_ + 1 + n) {
    clearAttributes();
    return false;
  }
  qsizetype at = close + 1;
  *hasChild = false;
  *text = QByteArrayView();
  if (b[close - 1] != '/') {
    if (tagAt(at, child, false)) {
      // A value is short: its end and whether it has anything to undo, in one pass.
      const qsizetype textBegin = at + m + 2;
      // One past the furthest place where the value's end may stand, by the same bound as
      // elsewhere; reaching it leaves the decision to next().
      const qsizetype stop = qMin<qsizetype>(end_, textBegin + qMin<qint64>(maxRun_, end_) + 1);
      qsizetype lt = textBegin;
      bool plain = true;
      for (; lt < stop && b[lt] != '<'; ++lt)
        if (b[lt] == '&' || b[lt] == '\r') plain = false;
      if (lt >= stop || !tagAt(lt, child, true)) {
        clearAttributes();
        return false;
      }
      if (plain) {
        *text = QByteArrayView(b + textBegin, lt - textBegin);
      } else {
        storage->resize(0);
        if (!decode(textBegin, lt, false, storage)) {
          clearAttributes();
          return false;  // next() tells what is wrong with it
        }
        *text = *storage;
      }
      *hasChild = true;
      at = lt + m + 3;
    }
    if (!tagAt(at, name, true)) {
      clearAttributes();
      return false;
    }
    at += n + 3;
  }
  // The attributes found by scanTag() are kept, so the caller can still ask for them although the
  // element has already ended.
  name_ = QByteArrayView(b + localBegin, n);
  // pos_ moves only now that the whole element is accepted. Neither name went on the stack, so
  // there is nothing to take off.
  pos_ = at;
  token_ = Token::EndElement;
  return true;
}

// To be called right after a start tag, whose own end is the 1 counted at first. For "<a><b/></a>"
// the depth goes 1, 2, 1, 0. Skipped content still passes through next(), so its nesting and
// bounds are checked.
bool XmlScanner::skipElement() {
  int depth = 1;
  while (depth > 0) {
    switch (next()) {
      case Token::StartElement:
        ++depth;
        break;
      case Token::EndElement:
        --depth;
        break;
      case Token::Text:
        break;
      default:
        if (failure_ == WorkbookStatus::Ok) setFailure(WorkbookStatus::Damaged);
        return false;
    }
  }
  return true;
}

// Reads on until the device gives no more bytes and discards them; the buffer and the current
// token are left as they are.
bool XmlScanner::drain() {
  char chunk[65536];
  while (device_->read(chunk, sizeof chunk) > 0) {
  }
  return true;
}

}  // namespace qz::office::detail

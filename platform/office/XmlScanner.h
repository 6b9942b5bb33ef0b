#pragma once
// A pull reader of the XML of package parts, read as a stream from a device: elements by their
// local names (prefixes dropped), their attributes, and text with the five predefined entities
// and character references undone. It takes what spreadsheet programs write and refuses the
// rest: a DTD, an undeclared entity, an encoding other than UTF-8, markup that does not nest,
// and a text or a tag longer than a bound (the reader would have to hold it whole).
//
// A general XML reader tokenizes a large worksheet at a tenth of the speed; a worksheet part is
// read twice for each import, once to count its rows. Tags as spreadsheet programs write them
// are read in one pass over their bytes; any other tag is read again by the careful path, which
// decides what is taken and what refused.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <string>
#include <vector>

#include "platform/office/WorkbookReader.h"

namespace qz::office::detail {

class XmlScanner {
 public:
  enum class Token { StartElement, EndElement, Text, EndDocument, Invalid };

  // The device stays the caller's; `maxRunBytes` bounds a text or a tag.
  XmlScanner(QIODevice *device, qint64 maxRunBytes);

  // The next element start, element end or text; EndDocument after the root element, Invalid
  // on a failure (failure() tells which). An empty element gives a start and an end.
  Token next();
  Token token() const { return token_; }
  bool isStart(QByteArrayView localName) const {
    return token_ == Token::StartElement && sameBytes(name_, localName);
  }
  bool isEnd(QByteArrayView localName) const {
    return token_ == Token::EndElement && sameBytes(name_, localName);
  }
  // The local name of the element that started or ended.
  QByteArrayView name() const { return name_; }
  // The value of an attribute of the element that just started, found by its local name (and,
  // with `prefixed`, only one with a namespace prefix), with references undone. False when it
  // has none, or with failure() set when the value is malformed.
  bool attribute(QByteArrayView localName, QByteArray *value, bool prefixed = false);
  // The same as a view, into the scanner's buffer or, when references had to be undone, into
  // `storage`; valid until the next token.
  bool attribute(QByteArrayView localName, QByteArrayView *value, QByteArray *storage,
                 bool prefixed = false);
  // The text of the Text token just read, with references undone.
  bool text(QByteArray *out);
  // The attributes of the element that just started, in their order: their local names, and
  // their values as attribute() gives them.
  qsizetype attributeCount() const { return qsizetype(attributeCount_); }
  QByteArrayView attributeName(qsizetype index) const {
    const Attribute &a = attributes_[size_t(index)];
    return QByteArrayView(buffer_.constData() + a.localBegin, a.nameEnd - a.localBegin);
  }
  bool attributeValue(qsizetype index, QByteArrayView *value, QByteArray *storage);
  // The text of the element that just started, up to its end; an element inside it fails.
  bool readElementText(QByteArray *text);
  // The same, appended to what `text` holds.
  bool appendElementText(QByteArray *text);
  // Passes over the rest of the element that just started.
  bool skipElement();
  // The element `name` at the read position as a worksheet writes its cells, read whole in one
  // go when the buffer holds it: a start tag without a prefix, then either its end at once or
  // one element `child` that holds only text ("<c r=\"A1\" t=\"s\"><v>12</v></c>"), the end
  // tags without blanks. True when read: the token is the element's end, its start's
  // attributes stay readable until the next token, `*hasChild` tells whether the child stood
  // in it and `*text` holds the child's text as text() gives it (a view like attribute()'s).
  // False for anything else, with nothing read, which next() then reads token by token and
  // judges; the attributes of the token before are gone either way.
  bool readFlatElement(QByteArrayView name, QByteArrayView child, bool *hasChild,
                       QByteArrayView *text, QByteArray *storage);
  // Reads the device to its end without looking at the XML (for a part's checksum).
  bool drain();

  WorkbookStatus failure() const { return failure_; }
  void setFailure(WorkbookStatus status);

  // Equal bytes, compared inline: names are short and compared for every token, mostly with
  // a literal, whose compare then unrolls.
  static bool sameBytes(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
      if (a.data()[i] != b.data()[i]) return false;
    return true;
  }

 private:
  struct Attribute {
    // localBegin follows the prefix's colon; `plain` values have nothing to undo.
    qsizetype nameBegin, localBegin, nameEnd, valueBegin, valueEnd;
    bool plain;
  };

  bool fill();
  qsizetype find(char c, qsizetype from);
  qsizetype findText(QByteArrayView text, qsizetype from);
  Token fail(WorkbookStatus status);
  Token readMarkup();
  Token readTag();
  bool scanTag(qsizetype *close, qsizetype *nameEnd, qsizetype *localBegin);
  bool scanTagCarefully(qsizetype *close, qsizetype *nameEnd, qsizetype *localBegin);
  Token readEndTag();
  const Attribute *findAttribute(QByteArrayView localName, bool prefixed) const;
  bool valueOf(const Attribute &a, QByteArrayView *value, QByteArray *storage);
  bool decode(qsizetype begin, qsizetype end, bool attribute, QByteArray *out);
  bool checkDeclaration(qsizetype begin, qsizetype end);

  QIODevice *device_;
  qint64 maxRun_;
  QByteArray buffer_;
  qsizetype pos_ = 0;  // where the next token starts
  qsizetype end_ = 0;  // the end of the data in the buffer
  bool atEnd_ = false;
  bool started_ = false;     // the root element has started
  bool pendingEnd_ = false;  // an empty element's end comes next
  Token token_ = Token::Invalid;
  QByteArrayView name_;  // into the buffer, until the next token
  qsizetype textBegin_ = 0, textEnd_ = 0;
  // The attributes of the element that just started, the first attributeCount_; the list is
  // kept from tag to tag, so that it grows only for the longest tag.
  std::vector<Attribute> attributes_;
  size_t attributeCount_ = 0;
  void clearAttributes() { attributeCount_ = 0; }
  void addAttribute(const Attribute &a) {
    if (attributeCount_ == attributes_.size()) attributes_.resize(attributes_.size() * 2 + 8);
    attributes_[attributeCount_++] = a;
  }
  // The names of the elements started and not yet ended, one after the other.
  std::string openNames_;
  std::vector<qsizetype> openLengths_;
  WorkbookStatus failure_ = WorkbookStatus::Ok;
};

}  // namespace qz::office::detail

// The reader of package XML: what it gives for well-formed documents, checked against Qt's XML
// reader, and what it refuses.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QStringList>
#include <QXmlStreamReader>

#include "platform/office/XmlScanner.h"
#include "tests/platform/office/support/WorkbookFixtures.h"

namespace {

using qz::office::WorkbookStatus;
using qz::office::detail::XmlScanner;
using Token = XmlScanner::Token;

// A device that gives its data a byte at a time, so that no tag is ever whole in the
// scanner's buffer when it starts reading it.
class TrickleDevice : public QIODevice {
 public:
  // Unbuffered keeps QIODevice from putting its own read buffer between the scanner and
  // readData().
  explicit TrickleDevice(const QByteArray &data) : data_(data) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  // A sequential device cannot seek, so its data can only be taken in order.
  bool isSequential() const override { return true; }

 protected:
  // Gives one byte however many are asked for, and 0 when the data is used up or there is no room.
  qint64 readData(char *out, qint64 maxSize) override {
    if (at_ >= data_.size() || maxSize <= 0) return 0;
    *out = data_[at_++];
    return 1;
  }
  // QIODevice declares this pure virtual, so it must be here; -1 refuses every write.
  qint64 writeData(const char *, qint64) override { return -1; }

 private:
  QByteArray data_;
  // Index of the next byte to give; it stops at the size of data_.
  qsizetype at_ = 0;
};

// "<name", ">name", and texts (whitespace alone left out, neighbours joined), as one list;
// with `attributes`, each start is followed by the values of those attributes that it has.
// With `flatCells`, each "<c>" is first offered to the whole-cell read, and the cells it read
// are counted there.
QStringList scanned(const QByteArray &xml, WorkbookStatus *status, qint64 maxRun = qint64(1) << 20,
                    bool trickle = false, const QList<QByteArray> &attributes = {},
                    int *flatCells = nullptr) {
  // Both devices are set up, but the scanner reads only one. They are declared before the scanner
  // because it keeps reading from them for as long as it is used.
  QBuffer buffer;
  buffer.setData(xml);
  buffer.open(QIODevice::ReadOnly);
  TrickleDevice trickling(xml);
  XmlScanner scanner(trickle ? static_cast<QIODevice *>(&trickling) : &buffer, maxRun);
  QStringList events;
  QString text;
  // Text is held back until the next tag, so a text that arrives in pieces gives one event: "x<!--
  // inside -->y" gives 'xy'.
  auto flush = [&] {
    if (!text.trimmed().isEmpty()) events << "'" + text + "'";
    text.clear();
  };
  // To be called while the scanner is still at the start tag, whose attributes it asks for. They
  // come out in the order of the list, not in that of the tag.
  auto startEvents = [&](QByteArrayView name) {
    events << "<" + QString::fromUtf8(name);
    for (const QByteArray &attribute : attributes) {
      QByteArray value;
      if (scanner.attribute(attribute, &value))
        events << "@" + QString::fromUtf8(attribute + "=" + value);
    }
  };
  for (;;) {
    bool hasChild = false;
    QByteArrayView value;
    QByteArray storage;
    // Tried before each token. When it returns false, next() reads the same cell from its start,
    // so this loop relies on a refused cell leaving the scanner where it was.
    if (flatCells && scanner.readFlatElement("c", "v", &hasChild, &value, &storage)) {
      ++*flatCells;
      // Text before the cell has to go out first, as it does before any other tag.
      flush();
      startEvents("c");
      // A cell such as <c/> gives no "v" events at all, while <v></v> gives its start and end with
      // no text between them.
      if (hasChild) {
        events << "<v";
        // The value is only a view, so it is copied here before the scanner is called again. The
        // flush above emptied the text, so nothing is lost by assigning.
        text = QString::fromUtf8(value);
        flush();
        events << ">v";
      }
      events << ">c";
      continue;
    }
    const Token token = scanner.next();
    // Both tokens end the loop; the caller tells them apart by the status taken from failure()
    // below.
    if (token == Token::EndDocument || token == Token::Invalid) break;
    if (token == Token::Text) {
      QByteArray bytes;
      // Reading the text can itself fail, as for a bad reference or a text over the bound.
      if (!scanner.text(&bytes)) break;
      text += QString::fromUtf8(bytes);
      continue;
    }
    flush();
    if (token == Token::StartElement)
      startEvents(scanner.name());
    else
      events << ">" + QString::fromUtf8(scanner.name());
  }
  // Also runs after a failure, so text gathered before the damage is still in the list, and two
  // scans of a damaged document can be compared event by event.
  flush();
  *status = scanner.failure();
  return events;
}

// The reference for scanned(): the same events in the same form. name() gives the name without its
// prefix, so <x:b> is "<b" here and has to be so in the scanner too.
QStringList readByQt(const QByteArray &xml, bool *ok) {
  QXmlStreamReader reader(xml);
  QStringList events;
  QString text;
  auto flush = [&] {
    if (!text.trimmed().isEmpty()) events << "'" + text + "'";
    text.clear();
  };
  while (!reader.atEnd()) {
    reader.readNext();
    // True for CDATA sections as well, so "text<![CDATA[<raw> & ]]>more" is one text on both
    // sides.
    if (reader.isCharacters()) {
      text += reader.text();
    } else if (reader.isStartElement() || reader.isEndElement()) {
      flush();
      events << (reader.isStartElement() ? "<" : ">") + reader.name().toString();
    }
  }
  flush();
  *ok = !reader.hasError();
  return events;
}

TEST(XmlScannerTest, WellFormedDocumentsReadAsQtReadsThem) {
  // References, CDATA, comments and processing instructions, prefixes, a > inside quotes, blanks
  // around = and before >, and a UTF-8 byte order mark. &#x4E2D; and &#20013; are the same
  // character in hexadecimal and in decimal.
  const QByteArray documents[] = {
      "<a><b x=\"1\">t&amp;u&lt;&gt;&quot;&apos;&#x4E2D;&#20013;</b></a>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- a comment -->"
      "<a><?pi data?><b/>text<![CDATA[<raw> & ]]>more</a>",
      "<x:a xmlns:x=\"urn:x\"><x:b r=\"A1\">1</x:b><c/></x:a>",
      "<a t=\"x>y\" u='it&apos;s'>z</a>",
      "<a t = 'v' >z</a >",
      "\xEF\xBB\xBF<a>档案名称</a>",
      "<a>\n  <b>1</b>\n  <b>2</b>\n</a>\n",
      "<a><b><c><d><e>deep</e></d></c></b></a>",
      "<a>x<!-- inside -->y</a>",
  };
  for (const QByteArray &xml : documents) {
    WorkbookStatus status = WorkbookStatus::Ok;
    bool ok = false;
    const QStringList ours = scanned(xml, &status);
    EXPECT_EQ(status, WorkbookStatus::Ok) << xml.constData();
    const QStringList qt = readByQt(xml, &ok);
    // Makes sure the document is one that Qt accepts; otherwise the lists would be compared on a
    // broken reference.
    ASSERT_TRUE(ok) << xml.constData();
    EXPECT_EQ(ours, qt) << xml.constData();
  }
  // Line ends become line feeds; in an attribute every blank becomes a space.
  WorkbookStatus status = WorkbookStatus::Ok;
  // \r\n counts as one line end and so does a \r alone, so there are two line feeds and not three.
  EXPECT_EQ(scanned("<a>1\r\n2\r3</a>", &status), (QStringList{"<a", "'1\n2\n3'", ">a"}));
  QBuffer buffer;
  buffer.setData("<a t=\"1\r\n2\t3\"/>");
  buffer.open(QIODevice::ReadOnly);
  XmlScanner scanner(&buffer, 1 << 20);
  ASSERT_EQ(scanner.next(), Token::StartElement);
  QByteArray value;
  ASSERT_TRUE(scanner.attribute("t", &value));
  // The pair \r\n gives one space and the tab another.
  EXPECT_EQ(value, "1 2 3");
  EXPECT_FALSE(scanner.attribute("none", &value));
}

TEST(XmlScannerTest, TextsAndTagsAcrossTheBufferAreWhole) {
  // Longer than the scanner's buffer, so that texts and tags are cut by its refills.
  QByteArray xml = "<rows>";
  QStringList expected{"<rows"};
  // About 2 MB in all. The padding of 0 to 6 letters and the growing numbers vary the row length,
  // so refills cut at ever different places in a row. Row 9 has 9 % 7 = 2 letters and reads "xx9".
  for (int i = 0; i < 40000; ++i) {
    const QByteArray n = QByteArray::number(i);
    xml += "<row r=\"" + n + "\" spans=\"1:12\"><v>" + QByteArray(i % 7, 'x') + n + "</v></row>";
    expected << "<row"
             << "<v"
             << "'" + QString(i % 7, 'x') + QString::number(i) + "'"
             << ">v"
             << ">row";
  }
  xml += "</rows>";
  expected << ">rows";
  WorkbookStatus status = WorkbookStatus::Ok;
  EXPECT_EQ(scanned(xml, &status), expected);
  EXPECT_EQ(status, WorkbookStatus::Ok);
}

// Tags are read in one pass when the buffer holds them whole, and by the careful path when it
// does not; both read every tag alike, and refuse the same.
TEST(XmlScannerTest, TagsReadAlikeWholeInTheBufferAndByteByByte) {
  // Sound and broken tags together. No result is listed for them, since the test is that both
  // paths agree.
  const QByteArray tags[] = {
      "<a>x</a>",
      "<a b=\"1\" c='2'>x</a>",
      "<a b = \"1\" >x</a >",
      "<a\tb=\"1\"\nc=\"2\"\r\n/>",
      "<a b='x\"y' c=\"x'y\"/>",
      "<a b=\"x>y\"/>",
      "<a b=\"&amp;&#65;\" c=\"1\t2\"/>",
      "<p:a p:b=\"1\" b=\"2\" xmlns:p=\"urn:p\"/>",
      "<a/b>x</a/b>",
      "<a />",
      "<a/ >",
      "<a//>",
      "<a b=\"1\"/ >",
      "<a b=\"1\"c=\"2\"/>",
      "<a b=\"1\"/c>",
      "<a b=>x</a>",
      "<a b>x</a>",
      "<a \"b\">x</a>",
      "<a b=1>x</a>",
      "<a b=\"1\"\"c\">x</a>",
      "<a=\"1\">x</a=\"1\">",
      "<a b=\"<\"/>",
      "<a b=\"1\" <c/>",
      "<a b=\"&bad;\"/>",
      "<a b=\"1",
      "<a><v>12</v><v>&lt;</v><v><![CDATA[x]]></v><v></v><v>1<!--c-->2</v><v>3</v ></a>",
      "<a><v>12</w></a>",
      "<a><v>1<b/>2</v></a>",
  };
  const QList<QByteArray> attributes{"b", "c"};
  for (const QByteArray &xml : tags) {
    WorkbookStatus whole = WorkbookStatus::Ok, trickled = WorkbookStatus::Ok;
    const QStringList fast = scanned(xml, &whole, 1 << 20, false, attributes);
    const QStringList careful = scanned(xml, &trickled, 1 << 20, true, attributes);
    // The events must match even where the tag is refused, so both paths also have to stop at the
    // same point.
    EXPECT_EQ(fast, careful) << xml.constData();
    EXPECT_EQ(whole, trickled) << xml.constData();
  }
  // The values and elements themselves, as the careful path reads them.
  WorkbookStatus status = WorkbookStatus::Ok;
  // Comparing the paths with each other would not show a mistake that both make. This pins one
  // result: prefixes dropped from element and attribute, and > and a double quote kept inside
  // single quotes.
  EXPECT_EQ(scanned("<p:a p:b=\"1\" c='x>\"y'/>", &status, 1 << 20, true, attributes),
            (QStringList{"<a", "@b=1", "@c=x>\"y", ">a"}));
  EXPECT_EQ(status, WorkbookStatus::Ok);
}

// A worksheet's cells are read whole when they are a value and nothing else, and token by
// token otherwise; either way they read alike and refuse the same.
TEST(XmlScannerTest, CellsReadWholeReadAsTokenByToken) {
  // References and line ends do not keep a cell from being read whole. Blanks between its tags, a
  // blank before a closing >, a second child, CDATA, <v/>, and another or a prefixed name do.
  const struct {
    QByteArray cells;
    int flat;  // the cells read whole
    WorkbookStatus status;
  } cases[] = {
      {"<c r=\"A1\" t=\"s\"><v>12</v></c><c r=\"B1\" s=\"1\"><v>-1.5</v></c>", 2,
       WorkbookStatus::Ok},
      {"<c r=\"A1\"/><c r=\"B1\"></c><c r=\"C1\"><v></v></c>", 3, WorkbookStatus::Ok},
      {"<c r=\"A&#49;\" t='s'><v>1&amp;2&#x4E2D;</v></c><c><v>a\r\nb</v></c>", 2,
       WorkbookStatus::Ok},
      {"<c r=\"A1\">\n<v>1</v></c>\n<c r=\"B1\"><v>2</v>\n</c><c r=\"C1\"><v>3</v></c >", 0,
       WorkbookStatus::Ok},
      {"<c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><v>1</v><v>2</v></c>", 0, WorkbookStatus::Ok},
      {"<c r=\"A1\"><v><![CDATA[7]]></v></c><c r=\"B1\"><v/></c><c r=\"C1\"><v >1</v></c>", 0,
       WorkbookStatus::Ok},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c><x:c r=\"B1\"><v>1</v></x:c>"
       "<cc r=\"C1\"><v>1</v></cc><c r=\"D1\"><w>1</w></c>",
       0, WorkbookStatus::Ok},
      {"<c r=\"A1\"><v>&bad;</v></c>", 0, WorkbookStatus::Damaged},
      {"<c r=\"A1\"><v>1</w></c>", 0, WorkbookStatus::Damaged},
      {"<c r=\"A1\"><v>1</v></d>", 0, WorkbookStatus::Damaged},
      {"<c r=\"A1\"><v>1</v>", 0, WorkbookStatus::Damaged},
      {"<c r=\"A1\" r2><v>1</v></c>", 0, WorkbookStatus::Damaged},
      {"<c r=\"A1\"><v>" + QByteArray(5000, '1') + "</v></c>", 0, WorkbookStatus::TooLarge},
      {"<c r=\"" + QByteArray(5000, 'A') + "\"><v>1</v></c>", 0, WorkbookStatus::TooLarge},
  };
  const QList<QByteArray> attributes{"r", "s", "t"};
  for (const auto &c : cases) {
    // The cells need an open element around them, because a root is not read whole, as the end of
    // this test shows.
    const QByteArray xml = "<row>" + c.cells + "</row>";
    WorkbookStatus tokens = WorkbookStatus::Ok, whole = WorkbookStatus::Ok,
                   trickled = WorkbookStatus::Ok;
    int flat = 0, flatTrickled = 0;
    // Without a counter scanned() never tries the whole read, so this is the plain token-by-token
    // result that both others are held to.
    const QStringList expected = scanned(xml, &tokens, 4096, false, attributes);
    EXPECT_EQ(scanned(xml, &whole, 4096, false, attributes, &flat), expected) << xml.constData();
    EXPECT_EQ(scanned(xml, &trickled, 4096, true, attributes, &flatTrickled), expected)
        << xml.constData();
    EXPECT_EQ(tokens, c.status) << xml.constData();
    EXPECT_EQ(whole, c.status) << xml.constData();
    EXPECT_EQ(trickled, c.status) << xml.constData();
    // Damaged and oversized cells count 0: the whole read leaves them to the token path, which
    // reports the failure.
    EXPECT_EQ(flat, c.flat) << xml.constData();
    // A cell that the buffer does not hold whole is read token by token.
    EXPECT_EQ(flatTrickled, 0) << xml.constData();
  }
  // What the whole read gives, spelled out.
  WorkbookStatus status = WorkbookStatus::Ok;
  int flat = 0;
  // A1 has no "s" attribute, so none is listed, and its reference is decoded to "1&2". B1 has no
  // child, so no "v" events follow, yet it counts as read whole.
  EXPECT_EQ(scanned("<row><c r=\"A1\" t=\"s\"><v>1&amp;2</v></c><c r=\"B1\"/></row>", &status, 4096,
                    false, attributes, &flat),
            (QStringList{"<row", "<c", "@r=A1", "@t=s", "<v", "'1&2'", ">v", ">c", "<c", "@r=B1",
                         ">c", ">row"}));
  EXPECT_EQ(flat, 2);
  // Outside an element, as a root, nothing is read whole.
  flat = 0;
  EXPECT_EQ(scanned("<c r=\"A1\"><v>1</v></c>", &status, 4096, false, attributes, &flat),
            (QStringList{"<c", "@r=A1", "<v", "'1'", ">v", ">c"}));
  EXPECT_EQ(flat, 0);
}

// Each document has one fault and the status it must give. DTDs are refused outright, so the
// entities declared in one are not expanded. The UTF-16 sample passes its length of 10 because it
// contains zero bytes, at which a plain literal would end.
TEST(XmlScannerTest, WhatItRefuses) {
  const struct {
    const char *what;
    QByteArray xml;
    WorkbookStatus status;
    // False only means that Qt's reader is not asked, as where the limit is the scanner's own:
    // nesting, the length of a run, or the encoding.
    bool qtRefusesToo;
  } cases[] = {
      {"a DTD", "<!DOCTYPE a><a/>", WorkbookStatus::Damaged, false},
      {"entity declarations",
       "<!DOCTYPE a [<!ENTITY e \"eeeeeeeeee\"><!ENTITY f \"&e;&e;&e;&e;\">]><a>&f;</a>",
       WorkbookStatus::Damaged, false},
      {"an undeclared entity", "<a>&nbsp;</a>", WorkbookStatus::Damaged, true},
      {"a bare ampersand", "<a>fish & chips</a>", WorkbookStatus::Damaged, true},
      {"a reference to character 0", "<a>&#0;</a>", WorkbookStatus::Damaged, true},
      {"a reference to a surrogate", "<a>&#xD800;</a>", WorkbookStatus::Damaged, true},
      {"a reference past Unicode", "<a>&#x110000;</a>", WorkbookStatus::Damaged, true},
      {"elements that do not nest", "<a><b></a></b>", WorkbookStatus::Damaged, true},
      {"an element left open", "<a><b>text</b>", WorkbookStatus::Damaged, true},
      {"an end without a start", "<a></b>", WorkbookStatus::Damaged, true},
      {"two root elements", "<a/><b/>", WorkbookStatus::Damaged, true},
      {"text before the root", "text<a/>", WorkbookStatus::Damaged, true},
      {"CDATA before the root", "<![CDATA[x]]><a/>", WorkbookStatus::Damaged, true},
      {"a < in an attribute", "<a t=\"<\"/>", WorkbookStatus::Damaged, true},
      {"an attribute without quotes", "<a t=1/>", WorkbookStatus::Damaged, true},
      {"an attribute without a value", "<a t/>", WorkbookStatus::Damaged, true},
      {"an unclosed comment", "<a><!-- x</a>", WorkbookStatus::Damaged, true},
      {"an empty document", "", WorkbookStatus::Damaged, true},
      {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
       WorkbookStatus::Damaged, false},
      {"a UTF-16 byte order mark", QByteArray("\xFF\xFE<\0a\0/\0>\0", 10), WorkbookStatus::Damaged,
       false},
      {"nesting deeper than 256",
       QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300), WorkbookStatus::Damaged,
       false},
      {"a text longer than the bound", "<a>" + QByteArray(5000, 'x') + "</a>",
       WorkbookStatus::TooLarge, false},
      {"a tag longer than the bound", "<a t=\"" + QByteArray(5000, 'x') + "\"/>",
       WorkbookStatus::TooLarge, false},
  };
  for (const auto &c : cases) {
    WorkbookStatus status = WorkbookStatus::Ok;
    // The bound of 4096 bytes is below the 5000 of the last two cases and above the other
    // documents' single texts and tags. Only the status matters here, so the events are dropped.
    scanned(c.xml, &status, 4096);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.qtRefusesToo) {
      // Starts as true, so the check below passes only if Qt's reader reported an error.
      bool ok = true;
      readByQt(c.xml, &ok);
      EXPECT_FALSE(ok) << c.what;
    }
  }
}

}  // namespace

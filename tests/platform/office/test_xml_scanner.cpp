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
  explicit TrickleDevice(const QByteArray &data) : data_(data) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char *out, qint64 maxSize) override {
    if (at_ >= data_.size() || maxSize <= 0) return 0;
    *out = data_[at_++];
    return 1;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

 private:
  QByteArray data_;
  qsizetype at_ = 0;
};

// "<name", ">name", and texts (whitespace alone left out, neighbours joined), as one list;
// with `attributes`, each start is followed by the values of those attributes that it has.
QStringList scanned(const QByteArray &xml, WorkbookStatus *status,
                    qint64 maxRun = qint64(1) << 20, bool trickle = false,
                    const QList<QByteArray> &attributes = {}) {
  QBuffer buffer;
  buffer.setData(xml);
  buffer.open(QIODevice::ReadOnly);
  TrickleDevice trickling(xml);
  XmlScanner scanner(trickle ? static_cast<QIODevice *>(&trickling) : &buffer, maxRun);
  QStringList events;
  QString text;
  auto flush = [&] {
    if (!text.trimmed().isEmpty()) events << "'" + text + "'";
    text.clear();
  };
  for (Token token = scanner.next(); token != Token::EndDocument && token != Token::Invalid;
       token = scanner.next()) {
    if (token == Token::Text) {
      QByteArray bytes;
      if (!scanner.text(&bytes)) break;
      text += QString::fromUtf8(bytes);
      continue;
    }
    flush();
    events << (token == Token::StartElement ? "<" : ">") + QString::fromUtf8(scanner.name());
    for (const QByteArray &name : attributes) {
      QByteArray value;
      if (token == Token::StartElement && scanner.attribute(name, &value))
        events << "@" + QString::fromUtf8(name + "=" + value);
    }
  }
  flush();
  *status = scanner.failure();
  return events;
}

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
    ASSERT_TRUE(ok) << xml.constData();
    EXPECT_EQ(ours, qt) << xml.constData();
  }
  // Line ends become line feeds; in an attribute every blank becomes a space.
  WorkbookStatus status = WorkbookStatus::Ok;
  EXPECT_EQ(scanned("<a>1\r\n2\r3</a>", &status), (QStringList{"<a", "'1\n2\n3'", ">a"}));
  QBuffer buffer;
  buffer.setData("<a t=\"1\r\n2\t3\"/>");
  buffer.open(QIODevice::ReadOnly);
  XmlScanner scanner(&buffer, 1 << 20);
  ASSERT_EQ(scanner.next(), Token::StartElement);
  QByteArray value;
  ASSERT_TRUE(scanner.attribute("t", &value));
  EXPECT_EQ(value, "1 2 3");
  EXPECT_FALSE(scanner.attribute("none", &value));
}

TEST(XmlScannerTest, TextsAndTagsAcrossTheBufferAreWhole) {
  // Longer than the scanner's buffer, so that texts and tags are cut by its refills.
  QByteArray xml = "<rows>";
  QStringList expected{"<rows"};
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
    EXPECT_EQ(fast, careful) << xml.constData();
    EXPECT_EQ(whole, trickled) << xml.constData();
  }
  // The values and elements themselves, as the careful path reads them.
  WorkbookStatus status = WorkbookStatus::Ok;
  EXPECT_EQ(scanned("<p:a p:b=\"1\" c='x>\"y'/>", &status, 1 << 20, true, attributes),
            (QStringList{"<a", "@b=1", "@c=x>\"y", ">a"}));
  EXPECT_EQ(status, WorkbookStatus::Ok);
}

TEST(XmlScannerTest, WhatItRefuses) {
  const struct {
    const char *what;
    QByteArray xml;
    WorkbookStatus status;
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
    scanned(c.xml, &status, 4096);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.qtRefusesToo) {
      bool ok = true;
      readByQt(c.xml, &ok);
      EXPECT_FALSE(ok) << c.what;
    }
  }
}

}  // namespace

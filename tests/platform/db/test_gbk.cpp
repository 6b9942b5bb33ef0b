// Texts measured, cut, converted and ordered as GBK bytes.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include "platform/core/Gbk.h"
#include "platform/db/Schema.h"

namespace {

using namespace qz::gbk;

TEST(Gbk, MeasuresAndCutsByGbkBytes) {
  const QString eleven = QStringLiteral("一二三四五六七八九十壹");
  // A category name is "character 20": eleven Chinese characters do not fit, ten do.
  const auto *name = qz::db::findColumn("QZ_ARCHIVE_TYPE_TABLE", "ARCHIVE_TYPE_NAME");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->width, 20);
  EXPECT_GT(byteLength(eleven), name->width);
  EXPECT_EQ(byteLength(eleven), 22);
  EXPECT_EQ(cutToBytes(eleven, 20), QStringLiteral("一二三四五六七八九十"));
  EXPECT_EQ(byteLength(QStringLiteral("一二三四五六七八九十")), 20);

  struct Cut {
    const char *text;
    int width;
    const char *expected;
  };
  const Cut cuts[] = {
      {"ab中文", 3, "ab"},  // never half a character
      {"ab中文", 4, "ab中"}, {"ab中文", 6, "ab中文"}, {"ab中文", 60, "ab中文"}, {"abc", 0, ""},
      {"", 5, ""},           {"€x", 1, "€"},  // no GBK code: one '?' byte
  };
  for (const Cut &c : cuts) {
    EXPECT_EQ(cutToBytes(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.expected))
        << c.text << " " << c.width;
  }
  EXPECT_EQ(byteLength(QString::fromUtf8("档案No.1")), 8);
  EXPECT_EQ(byteLength(QString::fromUtf8("😀")), 1);  // outside the BMP: '?'
}

TEST(Gbk, ConvertsBothWays) {
  const QString text = QString::fromUtf8("档案管理 ABC-123 《目录》、（一）");
  const QByteArray bytes = encode(text);
  EXPECT_EQ(bytes.left(4), QByteArray::fromHex("b5b5b0b8"));  // 档案
  EXPECT_EQ(decode(bytes), text);
  EXPECT_EQ(encode(QString::fromUtf8("a€b😀")), QByteArray("a?b?"));
  // A lead byte without a valid trail byte is no character.
  EXPECT_EQ(decode(QByteArray::fromHex("41b5")), QString::fromUtf8("A\uFFFD"));
}

TEST(Gbk, AgreesWithQtsConverterWhereQtHasOne) {
  QStringEncoder qtEncoder("GBK");
  QStringDecoder qtDecoder("GBK");
  if (!qtEncoder.isValid() || !qtDecoder.isValid()) GTEST_SKIP() << "Qt has no GBK converter";
  // Every double-byte code of GBK that both converters know reads back the same.
  int compared = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const QByteArray code{char(lead), char(trail)};
      const QString ours = decode(code);
      if (ours == QString(QChar(0xFFFD))) continue;
      const QString qts = qtDecoder.decode(code);
      EXPECT_EQ(ours, qts) << std::hex << lead << trail;
      EXPECT_EQ(encode(ours), QByteArray(qtEncoder.encode(ours))) << std::hex << lead << trail;
      ++compared;
    }
  }
  EXPECT_GT(compared, 21000);  // GBK holds 21886 characters
}

TEST(Gbk, OrdersByGbkBytesAndKeepsDistinctTextsApart) {
  // Pinyin order of common characters, ASCII before Chinese, shorter before longer.
  const QStringList ordered{"", "A", "AB", "a", "z", "阿", "阿姨", "安", "李", "王", "张", "赵"};
  for (int i = 0; i < ordered.size(); ++i) {
    for (int j = 0; j < ordered.size(); ++j) {
      const int c = compare(ordered[i], ordered[j]);
      if (i < j) {
        EXPECT_LT(c, 0) << i << " " << j;
      } else if (i == j) {
        EXPECT_EQ(c, 0) << i;
      } else {
        EXPECT_GT(c, 0) << i << " " << j;
      }
    }
  }
  // Texts whose characters have no GBK code are not equal to each other (or to '?').
  EXPECT_NE(compare(QString::fromUtf8("€"), QString::fromUtf8("₩")), 0);
  EXPECT_NE(compare(QString::fromUtf8("€"), "?"), 0);
  EXPECT_EQ(compare(QString::fromUtf8("€"), QString::fromUtf8("€")), 0);
  // The common prefix does not decide; the first different character does.
  EXPECT_LT(compare(QString::fromUtf8("档案张"), QString::fromUtf8("档案赵")), 0);
  EXPECT_LT(compare(QString::fromUtf8("档案1"), QString::fromUtf8("档案张")), 0);
}

}  // namespace

namespace {

TEST(Gbk18030, GbkTextsKeepTheirBytesAndOtherCharactersSurvive) {
  struct Case {
    const char *utf8;
    QByteArray bytes;  // empty: only the round trip is checked
  };
  const Case cases[] = {
      {"a.txt", "a.txt"},
      {"档案.txt", QByteArray("\xB5\xB5\xB0\xB8.txt")},
      {"한글.txt", {}},
      {"😀😀.txt", {}},
      {"€", {}},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf8(c.utf8);
    const QByteArray stored = qz::gbk::encodeGb18030(text);
    if (!c.bytes.isEmpty()) {
      EXPECT_EQ(stored, c.bytes) << c.utf8;
      EXPECT_EQ(stored, qz::gbk::encode(text)) << c.utf8;
    }
    EXPECT_FALSE(stored.contains('?')) << c.utf8;
    EXPECT_EQ(qz::gbk::decodeGb18030(stored), text) << c.utf8;
  }
  EXPECT_NE(qz::gbk::encodeGb18030(QString::fromUtf8("한글")),
            qz::gbk::encodeGb18030(QString::fromUtf8("😀😀")));
}

}  // namespace

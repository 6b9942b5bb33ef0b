// Texts measured, cut, converted and ordered as GBK bytes.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <random>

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

int sign(int v) { return (v > 0) - (v < 0); }

TEST(Gbk, OrdersPairsAcrossAsciiGbkAndCharactersOutsideIt) {
  struct Pair {
    const char *a, *b;
    int order;  // -1: a first, 0: equal, 1: b first
  };
  const Pair pairs[] = {
      // ASCII as its bytes, also past a long equal start and at every place of a word.
      {"abc", "abd", -1},
      {"Zz", "a", -1},
      {"ab", "abc", -1},
      {"A000000000123", "A000000000124", -1},
      {"A0000000", "A0000001", -1},
      {"A000000000000000x", "A000000000000000y", -1},
      {"12345678901234567", "12345678901234567", 0},
      {"\x7f", "\xc2\xb7", -1},  // DEL before every character of more than one byte
      // Two-byte characters sharing the lead byte B0: 啊 B0A1, 阿 B0A2, 埃 B0A3.
      {"啊", "阿", -1},
      {"阿", "埃", -1},
      {"档案啊", "档案埃", -1},
      // GBK codes, not code points: 一 (U+4E00) is D2BB, after 啊 (U+554A, B0A1).
      {"一", "啊", 1},
      // A trail byte in the ASCII range: 丂 is 8140, still after every ASCII character.
      {"丂", "~", 1},
      {"丂", "啊", -1},
      // No GBK code: after every GBK character, by code point, never equal to one. U+B0A1
      // would meet 啊 (B0A1) if its code point stood for a GBK code.
      {"\uB0A1", "啊", 1},
      {"\uB0A1", "\uB0A1", 0},
      {"\u20AC", "\uB0A1", -1},
      {"\u20AC", "齄", 1},
      {"\uB0A1", "\U0001F600", -1},
      {"a\uB0A1", "a啊", 1},
      {"\uB0A1啊", "\uB0A1阿", -1},
  };
  for (const Pair &p : pairs) {
    const QString a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
    EXPECT_EQ(sign(compare(a, b)), p.order) << p.a << " " << p.b;
    EXPECT_EQ(sign(compare(b, a)), -p.order) << p.b << " " << p.a;
  }

  // Every character of GBK orders before one that GBK lacks.
  const QString outside = QString(QChar(0xB0A1));
  int gbkCharacters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const QString c = decode(QByteArray{char(lead), char(trail)});
      if (c == QString(QChar(0xFFFD))) continue;
      ++gbkCharacters;
      ASSERT_LT(compare(c, outside), 0) << std::hex << lead << trail;
    }
  }
  EXPECT_GT(gbkCharacters, 21000);
}

TEST(Gbk, OrderOfGbkTextsIsTheOrderOfTheirGbkBytes) {
  // Texts drawn from ASCII, symbols and Chinese characters, often sharing a start of any
  // length, compare as their GBK bytes do.
  const QStringList pieces{"a",  "A",  "z",  "0",  "9",  "~",  " ",  "·",  "《", "（", "一",
                           "丂", "啊", "阿", "埃", "档", "案", "张", "赵", "齄", "ab", "00"};
  std::mt19937 random(20240305);
  auto text = [&](const QString &start) {
    QString t = start;
    for (int n = int(random() % 5); n > 0; --n) t += pieces[int(random() % pieces.size())];
    return t;
  };
  auto bytesOrder = [](const QByteArray &x, const QByteArray &y) {
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    return c != 0 ? sign(c) : sign(int(x.size() - y.size()));
  };
  for (int i = 0; i < 50000; ++i) {
    QString start;
    for (int n = int(random() % 12); n > 0; --n) start += pieces[int(random() % pieces.size())];
    const QString a = text(start), b = text(random() % 2 ? start : a);
    ASSERT_EQ(sign(compare(a, b)), bytesOrder(encode(a), encode(b)))
        << a.toStdString() << " " << b.toStdString();
  }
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

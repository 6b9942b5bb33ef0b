// How cell values become texts: numbers in their shortest exact form, serial dates of both date
// systems with the 1900 leap-year quirk, and the number formats that make a number a date.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/office/CellText.h"

namespace {

using qz::office::DateKind;

TEST(CellTextTest, NumbersReadBackToTheSameValueWithoutExponentOrGrouping) {
  const struct {
    double value;
    const char *text;
  } cases[] = {
      {12, "12"},
      {-3, "-3"},
      {0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.3, "0.3"},
      {1.0 / 3, "0.3333333333333333"},
      {1234.56, "1234.56"},
      {123456789012.25, "123456789012.25"},
      {1e20, "100000000000000000000"},
      {9007199254740993.0, "9007199254740992"},
      {1e-7, "0.0000001"},
      {-2.5e-10, "-0.00000000025"},
  };
  for (const auto &c : cases) {
    const QString text = qz::office::numberText(c.value);
    EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(text.toDouble(), c.value) << c.text;
  }
  // The extremes still come out whole, and read back.
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(qz::office::numberText(tiny).toDouble(), tiny);
  EXPECT_FALSE(qz::office::numberText(tiny).contains(u'e'));
  const double huge = std::numeric_limits<double>::max();
  EXPECT_EQ(qz::office::numberText(huge).toDouble(), huge);
  EXPECT_EQ(qz::office::numberText(std::nan("")), QString());
  EXPECT_EQ(qz::office::numberText(std::numeric_limits<double>::infinity()), QString());
}

// A number that the XML already holds in its shortest form is taken as it stands; that is only
// sound where numberText would give the same characters.
TEST(CellTextTest, NumbersAlreadyInTheirShortestFormStandAsTheyAre) {
  const struct {
    const char *xml;
    bool asItStands;
  } cases[] = {
      {"12", true},
      {"-3", true},
      {"0", true},
      {"67520.36", true},
      {"-0.5", true},
      {"0.000123", true},
      {"123456789012345", true},
      {"0.123456789012345", true},
      {"-0", false},  // reads "0"
      {"007", false},
      {"1.50", false},
      {"1.", false},
      {".5", false},
      {"+5", false},
      {"1E3", false},
      {" 12", false},
      {"1234567890123456", false},    // 16 digits may not read back
      {"0.1234567890123456", false},  // 16 significant digits
      {"0.30000000000000004", false},
      {"0.0000000000000000001", false},  // longer than 20 characters
      {"", false},
      {"-", false},
      {"1-2", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(qz::office::isShortestNumberText(c.xml), c.asItStands) << c.xml;

  // Whatever it takes as it stands, numberText gives alike for its value.
  quint64 state = 0x2545F4914F6CDD1Dull;
  auto below = [&](int n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return int(state % quint64(n));
  };
  int taken = 0;
  for (int i = 0; i < 200000; ++i) {
    QByteArray xml;
    if (below(3) == 0) xml += '-';
    for (int n = 1 + below(16); n > 0; --n) xml += char('0' + below(10));
    if (below(2) == 0) {
      xml += '.';
      for (int n = 1 + below(16); n > 0; --n) xml += char('0' + below(10));
    }
    if (!qz::office::isShortestNumberText(xml)) continue;
    ++taken;
    double value = 0;
    ASSERT_EQ(std::from_chars(xml.begin(), xml.end(), value).ec, std::errc()) << xml.constData();
    ASSERT_EQ(qz::office::numberText(value), QString::fromLatin1(xml)) << xml.constData();
  }
  EXPECT_GT(taken, 1000);
}

TEST(CellTextTest, SerialsOfBothDateSystems) {
  const struct {
    double serial;
    DateKind kind;
    bool date1904;
    const char *text;
  } cases[] = {
      {45356, DateKind::Date, false, "2024-03-05"},
      {45356.604340277778, DateKind::DateTime, false, "2024-03-05 14:30:15"},
      {45356, DateKind::DateTime, false, "2024-03-05 00:00:00"},
      {0.344097222222222, DateKind::Time, false, "08:15:30"},
      {45356.344097222222, DateKind::Time, false, "08:15:30"},  // the time of day
      {1.5, DateKind::Duration, false, "36:00:00"},
      // The 1900 system counts a 29 February 1900: serials after it are one day off the
      // calendar, serials before it are not.
      {1, DateKind::Date, false, "1900-01-01"},
      {59, DateKind::Date, false, "1900-02-28"},
      {60, DateKind::Date, false, "1900-02-29"},
      {61, DateKind::Date, false, "1900-03-01"},
      {2958465, DateKind::Date, false, "9999-12-31"},
      // The 1904 system starts at 1904-01-01 with serial 0.
      {0, DateKind::Date, true, "1904-01-01"},
      {43894, DateKind::Date, true, "2024-03-05"},
      {43894.5, DateKind::DateTime, true, "2024-03-05 12:00:00"},
      // A time that rounds up to the next second, and to the next day.
      {45356.99999999, DateKind::DateTime, false, "2024-03-06 00:00:00"},
      {0.0000057870, DateKind::Time, false, "00:00:00"},
      {0.0000115741, DateKind::Time, false, "00:00:01"},
      // Outside the calendar the number stays a number.
      {-1, DateKind::Date, false, "-1"},
      {2958466, DateKind::Date, false, "2958466"},
      {2957004, DateKind::Date, true, "2957004"},
      {45356.25, DateKind::None, false, "45356.25"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(qz::office::serialText(c.serial, c.kind, c.date1904), QString::fromLatin1(c.text))
        << c.serial << " " << int(c.kind) << " " << c.date1904;
}

TEST(CellTextTest, FormatCodesAreDatesByTheirTokensOutsideQuotesAndBrackets) {
  const struct {
    const char *code;
    DateKind kind;
  } cases[] = {
      {"yyyy-mm-dd", DateKind::Date},
      {"yyyy\\-mm\\-dd", DateKind::Date},
      {"m/d/yy", DateKind::Date},
      {"mmm", DateKind::Date},
      {"d-mmm-yy", DateKind::Date},
      {"yyyy\"年\"m\"月\"d\"日\"", DateKind::Date},
      {"[$-804]yyyy\"年\"m\"月\";@", DateKind::Date},
      {"yyyy-mm-dd hh:mm:ss", DateKind::DateTime},
      {"m/d/yy h:mm", DateKind::DateTime},
      {"hh:mm:ss", DateKind::Time},
      {"h:mm AM/PM", DateKind::Time},
      {"mm:ss", DateKind::Time},
      {"上午/下午h\"时\"mm\"分\"", DateKind::Time},
      {"h\"时\"mm\"分\"ss\"秒\"", DateKind::Time},
      {"[h]:mm:ss", DateKind::Duration},
      {"[mm]:ss", DateKind::Duration},
      {"General", DateKind::None},
      {"@", DateKind::None},
      {"0.00", DateKind::None},
      {"#,##0.00_);[Red](#,##0.00)", DateKind::None},
      {"0.00E+00", DateKind::None},
      {"\"days\" 0", DateKind::None},
      {"0 \"d\"", DateKind::None},
      {"0\\d", DateKind::None},
      {"[Red]0", DateKind::None},
      {"[$¥-804]#,##0.00", DateKind::None},
      {"\"TRUE\";\"TRUE\";\"FALSE\"", DateKind::None},
      {"0;[Red]-0;yyyy", DateKind::None},  // only the first section counts
  };
  for (const auto &c : cases)
    EXPECT_EQ(qz::office::classifyFormatCode(QString::fromUtf8(c.code)), c.kind) << c.code;
}

TEST(CellTextTest, BuiltInFormatsIncludeTheChineseOnes) {
  for (int id : {14, 15, 16, 17, 27, 28, 29, 30, 31, 36, 50, 51, 52, 53, 54, 57, 58})
    EXPECT_EQ(qz::office::builtInFormatKind(id), DateKind::Date) << id;
  for (int id : {18, 19, 20, 21, 32, 33, 34, 35, 45, 47, 55, 56})
    EXPECT_EQ(qz::office::builtInFormatKind(id), DateKind::Time) << id;
  EXPECT_EQ(qz::office::builtInFormatKind(22), DateKind::DateTime);
  EXPECT_EQ(qz::office::builtInFormatKind(46), DateKind::Duration);
  for (int id : {0, 1, 2, 9, 10, 11, 12, 13, 37, 44, 48, 49, 164})
    EXPECT_EQ(qz::office::builtInFormatKind(id), DateKind::None) << id;
}

}  // namespace

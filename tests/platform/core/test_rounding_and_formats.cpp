// Decimal rounding, the format function and the session's date settings.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/DateFormats.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Rounding.h"
#include "platform/core/TextFormat.h"

namespace {

// The rounding works on the number as it is written in decimal, not on its binary value. The
// double nearest 1.005 lies slightly below it, so rounding the binary value would give 1.00 where
// 1.01 is expected. A half goes away from zero on both sides (2.5 to 3, -2.5 to -3), a result of
// zero loses its minus sign, and NaN and infinity come out as zero with the asked decimals.
TEST(Rounding, FixedNotationRoundsTheWrittenNumberHalvesAway) {
  struct Case {
    double value;
    // A count below zero acts as zero: 123.0 with -1 gives "123".
    int decimals;
    const char *text;
  } const cases[] = {
      {0.125, 2, "0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {1.005, 2, "1.01"},
      {2.675, 2, "2.68"},
      {1.45, 1, "1.5"},
      {0.0, 3, "0.000"},
      {-0.0001, 2, "0.00"},
      {999.995, 2, "1000.00"},
      {1e-7, 6, "0.000000"},
      {5e-7, 6, "0.000001"},
      {123.0, -1, "123"},
      {1e21, 0, "1000000000000000000000"},
      {0.1 + 0.2, 17, "0.30000000000000004"},
      {NAN, 2, "0.00"},
      {INFINITY, 1, "0.0"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(qz::formatFixed(c.value, c.decimals).toStdString(), c.text)
        << c.value << " " << c.decimals;
}

// addUnits counts in units of the last kept decimal, so with two decimals one unit is 0.01. The
// sums must carry and borrow across digits (9.99 to 10.00 and back) and change sign without
// leaving a "-0.00".
TEST(Rounding, DecimalUnitsCrossZeroExactly) {
  using qz::Decimal;
  EXPECT_EQ(Decimal::fromDouble(0.0, 2).addUnits(-1).toString(), QString("-0.01"));
  EXPECT_EQ(Decimal::fromDouble(-0.01, 2).addUnits(1).toString(), QString("0.00"));
  EXPECT_EQ(Decimal::fromDouble(-0.02, 2).addUnits(3).toString(), QString("0.01"));
  EXPECT_EQ(Decimal::fromDouble(9.99, 2).addUnits(1).toString(), QString("10.00"));
  EXPECT_EQ(Decimal::fromDouble(10.0, 2).addUnits(-1).toString(), QString("9.99"));
  EXPECT_EQ(Decimal::fromDouble(1.25, 2).rounded(1).toString(), QString("1.3"));
  EXPECT_EQ(Decimal::fromDouble(-1.25, 2).rounded(1).toString(), QString("-1.3"));
  EXPECT_EQ(Decimal::fromDouble(0.05, 2).rounded(0).toString(), QString("0"));
  EXPECT_EQ(Decimal::fromDouble(0.5, 2).rounded(0).toString(), QString("1"));
  // Rounding to more decimals than are held pads with zeros.
  EXPECT_EQ(Decimal::fromDouble(1.5, 1).rounded(3).toString(), QString("1.500"));
  // The smallest qint64 has no positive counterpart in its own type, so its size can't be had by
  // plain negation. 1 - 9223372036854775808 must still give -9223372036854775807.
  EXPECT_EQ(Decimal::fromDouble(1.0, 0).addUnits(std::numeric_limits<qint64>::min()).toString(),
            QString("-9223372036854775807"));
}

// A tie goes to the even neighbour here, unlike in formatFixed: 2.5 gives 2 but 3.5 gives 4.
TEST(Rounding, WholeNumbersHalvesToEven) {
  EXPECT_EQ(qz::roundHalfEven(2.5), 2);
  EXPECT_EQ(qz::roundHalfEven(3.5), 4);
  EXPECT_EQ(qz::roundHalfEven(-2.5), -2);
  EXPECT_EQ(qz::roundHalfEven(1.5), 2);
  EXPECT_EQ(qz::roundHalfEven(666.6666), 667);
  EXPECT_EQ(qz::roundHalfEven(-0.4), 0);
}

TEST(TextFormat, FillsSpecifiersFromTheValues) {
  EXPECT_EQ(
      qz::format("SELECT %s FROM T WHERE USE_ID = %s AND COMPOSE_ID = %d", {"ADD_RIGHT", "'k'", 3}),
      QString("SELECT ADD_RIGHT FROM T WHERE USE_ID = 'k' AND COMPOSE_ID = 3"));
  // Width pads with spaces, left or right; a precision on %d pads with zeros instead, and %x
  // writes capitals.
  EXPECT_EQ(qz::format("%5d|%-5d|%.3d|%x|%u", {42, 42, 7, 255, 9}),
            QString("   42|42   |007|FF|9"));
  // %f without a precision takes two decimals, and %n groups the thousands as well.
  EXPECT_EQ(qz::format("%.2f|%f|%.0f|%n", {0.125, 1.0, 2.5, 1234567.891}),
            QString("0.13|1.00|3|1,234,567.89"));
  // An index also moves the position for what follows: after %0:s the plain %s takes value 1, so
  // "c" is not used.
  EXPECT_EQ(qz::format("%1:s %0:s %s", {"a", "b", "c"}), QString("b a b"));
  // Each star takes its number from the values, ahead of the value it formats: 4 is the width for
  // 5, and 1 the precision for 0.25.
  EXPECT_EQ(qz::format("%*d|%.*f", {4, 5, 1, 0.25}), QString("   5|0.3"));
  EXPECT_EQ(qz::format("100%% %.2s", {"abc"}), QString("100% ab"));
  EXPECT_EQ(qz::format("%d", {-12}), QString("-12"));
  EXPECT_EQ(qz::format("%s|%s", {12, 2.5}), QString("12|2.5"));
}

TEST(TextFormat, WrongValuesFailWithTheConversionMessage) {
  struct Case {
    const char *format;
    QVariantList args;
  } const cases[] = {
      {"%d", {"1 OR 1=1"}},                                   // a text never passes as a number
      {"%d", {2.5}},        {"%f", {"2.5"}}, {"%d %d", {1}},  // too few values
      {"%q", {1}},                                            // unknown type
      {"%5", {1}},                                            // unfinished
  };
  // ADD_FAILURE doesn't leave the loop, so one format that passes wrongly doesn't hide the others.
  for (const auto &c : cases) {
    try {
      qz::format(c.format, c.args);
      ADD_FAILURE() << "no failure for " << c.format;
    } catch (const EConvertError &e) {
      EXPECT_TRUE(e.Message.contains("invalid or incompatible with argument"))
          << e.Message.toStdString();
    }
  }
  try {
    qz::format("%d", {"x"});
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message, QString("Format '%d' invalid or incompatible with argument"));
  }
}

class DateFormatsTest : public ::testing::Test {
 protected:
  // The settings outlive a single test, so they are reset before and after each one. The fixed
  // clock in 2024 keeps the results for short years and missing years the same whenever the tests
  // run.
  void SetUp() override {
    qz::dates::resetSettings();
    qz::clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  }
  void TearDown() override {
    qz::dates::resetSettings();
    qz::clock::reset();
  }
  // A text that can't be read gives a null QDate, which the tests check with isValid().
  static QDate parse(const QString &text) {
    QDate date;
    return qz::dates::tryParseDate(text, &date) ? date : QDate();
  }
};

TEST_F(DateFormatsTest, ReadsDatesInTheSessionFormat) {
  EXPECT_EQ(parse("2024-03-05"), QDate(2024, 3, 5));
  EXPECT_EQ(parse(" 2024-3-5 "), QDate(2024, 3, 5));
  EXPECT_EQ(parse("2024 - 03 - 05"), QDate(2024, 3, 5));
  EXPECT_EQ(parse("3-5"), QDate(2024, 3, 5));       // this year
  EXPECT_EQ(parse("60-01-02"), QDate(1960, 1, 2));  // the window of 70 years
  // With the clock in 2024 the window starts 70 years back and runs from 1954 to 2053, so 53 and
  // 54 fall in different centuries.
  EXPECT_EQ(parse("53-01-02"), QDate(2053, 1, 2));
  EXPECT_EQ(parse("54-01-02"), QDate(1954, 1, 2));
  EXPECT_FALSE(parse("2024-02-30").isValid());
  EXPECT_FALSE(parse("2023-02-29").isValid());
  EXPECT_FALSE(parse("2024/03/05").isValid());
  EXPECT_FALSE(parse("2024-03-05 12:00").isValid());
  EXPECT_FALSE(parse("").isValid());
  EXPECT_FALSE(parse("abc").isValid());
  EXPECT_FALSE(parse("2024-03-05-01").isValid());
  // The separator and the order of the parts are separate settings; both change here, so the month
  // is now read first.
  qz::dates::settings().separator = '/';
  qz::dates::settings().shortDateFormat = "mm/dd/yyyy";
  EXPECT_EQ(parse("03/05/2024"), QDate(2024, 3, 5));
}

TEST_F(DateFormatsTest, FormatsByFormatText) {
  const QDate d(2024, 3, 5);
  // A bare slash in the format stands for the session's separator, while a quoted one is written
  // as it is.
  EXPECT_EQ(qz::dates::formatDate(d, "yyyy/mm/dd"), QString("2024-03-05"));
  EXPECT_EQ(qz::dates::formatDate(d, "MM'/'DD'/'YYYY"), QString("03/05/2024"));
  EXPECT_EQ(qz::dates::formatDate(d, "YYYY'年'MM'月'DD'日"), QString("2024年03月05日"));
  EXPECT_EQ(qz::dates::formatDate(d, "yyyymmdd"), QString("20240305"));
  EXPECT_EQ(qz::dates::formatDate(d, "yy-m-d"), QString("24-3-5"));
  qz::dates::settings().separator = '.';
  EXPECT_EQ(qz::dates::formatDate(d, "yyyy/mm/dd"), QString("2024.03.05"));
}

}  // namespace

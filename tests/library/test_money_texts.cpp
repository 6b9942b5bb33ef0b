// Money texts read as numbers, the rounding modes, and amounts in Chinese capitals.
#include "library/OtherFunUnit.h"
#include "library/QZFun.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

struct TextCase {
  const char *text;
  double value;
};

TEST(MoneyTextToFloat, ReadsMoneyTextsAndGivesZeroForAnythingElse) {
  const TextCase cases[] = {
      {"1234.5", 1234.5},
      {"  1,234.50  ", 1234.5},
      {"￥1,234.50", 1234.5},
      {"  ￥ 1,234.50 ", 1234.5},
      {"人民币￥88", 88},  // everything up to the yuan sign goes
      {"-1,000", -1000},
      {"+12.5", 12.5},
      {"1,234,567.891", 1234567.891},
      {"1, 234", 0},         // a blank inside the number is no number
      {"\t\r\n 42 \t", 42},  // control characters count as blanks
      {"1e3", 1000},
      {"-2.5E-1", -0.25},
      {".5", 0.5},
      {"5.", 5},
      {"", 0},
      {"   ", 0},
      {",,,", 0},
      {" , , ", 0},
      {"12abc", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"1e", 0},
      {"1.2.3", 0},
      {"--5", 0},
      {"inf", 0},
      {"nan", 0},
      {"0x1A", 0},
      {"1e999", 0},  // out of range counts as no number
      {"１２", 0},   // full-width digits are no number
      {"12￥", 0},   // nothing after the sign
  };
  for (const TextCase &c : cases)
    EXPECT_DOUBLE_EQ(MoneyTextToFloat(QString::fromUtf8(c.text)), c.value) << c.text;
}

struct RoundCase {
  int decimals;
  const char *mode;
  double value;
  const char *text;
};

TEST(RoundToText, EachModeAtTheHalvesAndAroundThem) {
  const RoundCase cases[] = {
      // ordinary rounding: halves away from zero, never the binary rounding of printf
      {2, "", 0.125, "0.13"},
      {0, "", 2.5, "3"},
      {0, "", -2.5, "-3"},
      {0, "", 3.5, "4"},
      {1, "", 1.25, "1.3"},
      {1, "", 1.35, "1.4"},
      {2, "", 2.675, "2.68"},  // 2.675 is stored a hair below; it was written 2.675
      {2, "", 1.005, "1.01"},
      {1, "四舍五入", 1.25, "1.3"},   // any other name is ordinary rounding
      {1, "五舍六入 ", 1.25, "1.3"},  // names compare exactly
      {12, "", 1.4, "1"},             // counts outside 1-9 keep no decimals
      {-1, "", 1.6, "2"},
      {10, "", 1.55, "2"},
      {2, "", 0, "0.00"},
      {0, "", 0.4, "0"},
      {1, "", -0.04, "0.0"},  // no "-0.0"
      {2, "", 1234567.891, "1234567.89"},
      // 五舍六入: a 5 in the extra place rounds down, 6 and more round up
      {1, "五舍六入", 1.25, "1.2"},
      {1, "五舍六入", 1.26, "1.3"},
      {1, "五舍六入", 1.24, "1.2"},
      {0, "五舍六入", 2.5, "2"},
      {0, "五舍六入", 2.6, "3"},
      {2, "五舍六入", 0.125, "0.12"},
      {2, "五舍六入", 0.126, "0.13"},
      // 三舍四入: 4 and more round up
      {1, "三舍四入", 1.24, "1.3"},
      {1, "三舍四入", 1.23, "1.2"},
      {0, "三舍四入", 2.4, "3"},
      {0, "三舍四入", 2.3, "2"},
      {6, "三舍四入", 1.0, "1.000000"},
      // 二舍三入: 3 and more round up
      {1, "二舍三入", 1.23, "1.3"},
      {1, "二舍三入", 1.22, "1.2"},
      // 一舍二入: 2 and more round up
      {1, "一舍二入", 1.22, "1.3"},
      {1, "一舍二入", 1.21, "1.2"},
      // the adjustment is added to the signed value, so negative values move the other way
      {1, "三舍四入", -1.26, "-1.3"},
      {1, "三舍四入", -1.24, "-1.2"},
      {1, "三舍四入", -1.25, "-1.2"},
      {1, "五舍六入", -1.25, "-1.3"},
      {1, "五舍六入", -1.26, "-1.3"},
      {1, "一舍二入", -0.02, "0.0"},
      {9, "五舍六入", 0.0000000015, "0.000000001"},
      {9, "三舍四入", 0.0000000014, "0.000000002"},
  };
  for (const RoundCase &c : cases)
    EXPECT_EQ(RoundToText(c.decimals, QString::fromUtf8(c.mode), c.value).toStdString(), c.text)
        << c.decimals << " " << c.mode << " " << c.value;
}

TEST(RoundToText, LargeValuesKeepAllTheirDigits) {
  EXPECT_EQ(RoundToText(2, "", 1e20).toStdString(), "100000000000000000000.00");
  EXPECT_EQ(RoundToText(0, "三舍四入", -123456789012.6).toStdString(), "-123456789013");
  EXPECT_EQ(RoundToText(0, "三舍四入", -123456789012.4).toStdString(), "-123456789012");
  EXPECT_EQ(RoundToText(0, "三舍四入", 123456789012.4).toStdString(), "123456789013");
}

struct CapitalCase {
  const char *amount;
  const char *words;
};

class MoneyToChineseCapitalsTest : public SessionTest {};

TEST_F(MoneyToChineseCapitalsTest, WritesTheAmountsOfFinancialDocuments) {
  const CapitalCase cases[] = {
      // the examples
      {"1234.5", "壹仟贰佰叁拾肆元伍角整"},
      {"-12.34", "负壹拾贰元叁角肆分"},
      {"100", "壹佰元整"},
      {"100120", "壹拾万零壹佰贰拾元整"},
      {"1000000", "壹佰万元整"},
      {"0.05", "零伍分"},
      {"0.5", "伍角整"},
      {"1,234.00", "壹仟贰佰叁拾肆元整"},
      // zeros inside and at the ends of the groups
      {"1234", "壹仟贰佰叁拾肆元整"},
      {"1004", "壹仟零肆元整"},
      {"1020", "壹仟零贰拾元整"},
      {"1200", "壹仟贰佰元整"},
      {"10", "壹拾元整"},
      {"205", "贰佰零伍元整"},
      {"10005", "壹万零伍元整"},
      {"10103", "壹万零壹佰零叁元整"},
      {"11000", "壹万壹仟元整"},
      {"10000", "壹万元整"},
      {"100000000", "壹亿元整"},
      {"100010000", "壹亿零壹万元整"},
      {"101000000", "壹亿零壹佰万元整"},
      // the ten-thousands group all zeros: no "万", one "零"
      {"100000001", "壹亿零壹元整"},
      {"100001000", "壹亿零壹仟元整"},
      {"200000120", "贰亿零壹佰贰拾元整"},
      // 元/角/分
      {"1.05", "壹元零伍分"},
      {"1.50", "壹元伍角整"},
      {"1.55", "壹元伍角伍分"},
      {"10.01", "壹拾元零壹分"},
      {"0.55", "伍角伍分"},
      {"1.005", "壹元零壹分"},  // rounded to fen, halves up
      {"￥2,000.10", "贰仟元壹角整"},
      // negative amounts, also below one yuan
      {"-0.5", "负伍角整"},
      {"-0.05", "负零伍分"},
      {"-100", "负壹佰元整"},
      {" -3", "负叁元整"},
      {"￥-3", "负叁元整"},
      // nothing to write
      {"", ""},
      {"0", ""},
      {"0.00", ""},
      {"-0", ""},
      {"0.004", ""},
      {"abc", ""},
      // the largest amount there are words for
      {"999999999999.99", "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {"100000000000", "壹仟亿元整"},
  };
  for (const CapitalCase &c : cases)
    EXPECT_EQ(MoneyToChineseCapitals(QString::fromUtf8(c.amount)).toStdString(), c.words)
        << c.amount;
}

TEST_F(MoneyToChineseCapitalsTest, AmountsOfThirteenDigitsAreRefusedWithAPrompt) {
  for (const char *amount : {"1000000000000", "-1000000000000", "999999999999.995", "1e300"}) {
    responder().answer("所处理数据超出范围!", qz::mrOk);
    EXPECT_EQ(MoneyToChineseCapitals(amount), QString()) << amount;
  }
  EXPECT_EQ(responder().messages().size(), 4);
  EXPECT_EQ(responder().messages()[0].title, QString("提示信息"));
}

TEST(CapitalGroup, LeadingInnerAndTrailingZeros) {
  const CapitalCase cases[] = {
      {"0120", "零壹佰贰拾"},
      {"0103", "零壹佰零叁"},
      {"0005", "零伍"},
      {"1001", "壹仟零壹"},
      {"0", ""},
      {"0000", ""},
      {"00", "零"},
      {"000", "零"},
      {"5", "伍"},
      {"50", "伍拾"},
      {"9009", "玖仟零玖"},
  };
  for (const CapitalCase &c : cases)
    EXPECT_EQ(CapitalGroup(c.amount).toStdString(), c.words) << c.amount;
  EXPECT_EQ(CapitalDigit(10), QString());
  EXPECT_EQ(CapitalDigit(-1), QString());
  EXPECT_EQ(CapitalCents(".00"), QString());
  EXPECT_EQ(CapitalCents(".07"), QString("零柒分"));
  EXPECT_EQ(CapitalCents(".30"), QString("叁角"));
}

}  // namespace

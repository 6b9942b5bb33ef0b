// The workbook's text rule counts GBK bytes, not characters: at the lengths where the count of
// UTF-16 units settles the rule by itself and just past them, with Chinese characters (two
// bytes each) and characters outside the Basic Multilingual Plane (one byte each, two units).
#include <gtest/gtest.h>

#include "reports/QZExcelUnit.h"

namespace {

QString pairs(int n) { return QString::fromUtf8("\xF0\xA0\x80\x80").repeated(n); }  // U+20000

TEST(WorkbookTextRule, CountsBytesAtTheLengthsThatDecideAlone) {
  struct Case {
    QString value;
    bool text;
    const char *what;
  } cases[] = {
      {"档案资料", false, "four characters, eight bytes"},
      {"档案资料目", true, "five characters, ten bytes"},
      {"档案资料.", false, "five characters, nine bytes with a point"},
      {"档案资料1", true, "five characters, nine bytes without a point"},
      {"1.34", false, "four bytes"},
      {"12.45", false, "five bytes"},
      {pairs(2), false, "four units, two bytes"},
      {pairs(5), false, "ten units, five bytes"},
      {pairs(9) + ".", false, "nineteen units, ten bytes with a point"},
      {pairs(9) + "1", true, "nineteen units, ten bytes without a point"},
      {pairs(10), true, "twenty units, ten bytes"},
      {"1234567890.123456789", true, "twenty bytes"},
      {"档案资料目录档案资料目", true, "eleven characters, twenty-two bytes"},
      {pairs(10) + "1", true, "twenty-one units, eleven bytes"},
  };
  for (const Case &c : cases) EXPECT_EQ(TQZExcel::NeedsTextFormat(c.value), c.text) << c.what;
}

}  // namespace

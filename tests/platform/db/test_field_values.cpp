// Field values: text forms, display formats, conversion of assigned values, refusals that leave
// the row as it was, and texts cut to the column's GBK width.
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/db/FieldText.h"
#include "tests/platform/db/MemoryDataSet.h"

namespace {

using qz::test::MemoryDataSet;

// Each test gets a new in-memory dataset with three rows and stands on the first of them after
// SetUp.
struct Fields : ::testing::Test {
  MemoryDataSet ds;
  void SetUp() override {
    using C = MemoryDataSet::ColumnInfo;
    // The number after the type is the column's width, and only NAME has one: 10 GBK bytes, on
    // which the cutting test and DisplayWidth depend.
    ds.columns = {
        C{"ID", TFieldType::ftInteger, 0, {}, {}}, C{"NAME", TFieldType::ftString, 10, {}, {}},
        C{"DAY", TFieldType::ftDate, 0, {}, {}}, C{"AMOUNT", TFieldType::ftFloat, 0, {}, {}},
        C{"FLAG", TFieldType::ftBoolean, 0, {}, {}}};
    // Some values come in another type than their column's: ID 30.0 as a double, DAY as text, FLAG
    // as 1 or 0. The fields have to convert on reading. 0.1 + 0.2 is 0.30000000000000004 as a
    // double, so a text of "0.3" shows rounding.
    ds.table = {{qlonglong(1), "甲", "2024-03-05", 2.5, qlonglong(1)},
                {30.0, QVariant(), QVariant(), 0.1 + 0.2, qlonglong(0)},
                {qlonglong(3), "", QVariant(), 1e6, QVariant()}};
    // The refusal test calls UpdatesPending and CancelUpdates, which need changes to be held back
    // in the dataset.
    ds.SetCachedUpdates(true);
    ds.Open();
  }
  TField *f(const char *name) { return ds.FieldByName(name); }
};

TEST_F(Fields, TextOfStoredValues) {
  struct Row {
    int recNo;
    const char *id, *name, *day, *amount, *flag;
  };
  // A blank reads as an empty text for every type, the Boolean included, so AsString cannot tell a
  // blank from an empty text; IsNull can. 30.0 in the integer column reads as "30", without a
  // fraction.
  const Row rows[] = {{1, "1", "甲", "2024-03-05", "2.5", "True"},
                      {2, "30", "", "", "0.3", "False"},
                      {3, "3", "", "", "1000000", ""}};
  for (const Row &r : rows) {
    // Record numbers count from 1.
    ds.SetRecNo(r.recNo);
    EXPECT_EQ(f("ID")->AsString(), r.id) << r.recNo;
    EXPECT_EQ(f("NAME")->AsString(), QString::fromUtf8(r.name)) << r.recNo;
    EXPECT_EQ(f("DAY")->AsString(), r.day) << r.recNo;
    EXPECT_EQ(f("AMOUNT")->AsString(), r.amount) << r.recNo;
    EXPECT_EQ(f("FLAG")->AsString(), r.flag) << r.recNo;
  }
  ds.SetRecNo(2);
  EXPECT_TRUE(f("NAME")->IsNull());
  EXPECT_TRUE(f("DAY")->IsNull());
  EXPECT_FALSE(f("ID")->IsNull());
  ds.SetRecNo(3);
  EXPECT_TRUE(f("NAME")->IsNull());  // an empty text is a blank
  ds.First();
  // Value gives the column's own type: the row holds the text "2024-03-05", the field returns a
  // QDate.
  EXPECT_EQ(f("DAY")->Value(), QVariant(QDate(2024, 3, 5)));
  EXPECT_EQ(f("DAY")->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  EXPECT_EQ(f("ID")->Value(), QVariant(1));
  EXPECT_TRUE(f("FLAG")->AsBoolean());
  EXPECT_DOUBLE_EQ(f("AMOUNT")->AsFloat(), 2.5);
  // A half rounds away from zero: cutting the fraction, or rounding to the even neighbour, would
  // give 2.
  EXPECT_EQ(f("AMOUNT")->AsInteger(), 3);
}

TEST_F(Fields, DisplayFormats) {
  struct Case {
    const char *format;
    double value;
    const char *text;
  };
  // The double for 2.675 lies slightly below it, so "2.68" needs rounding on the decimal digits,
  // not on the binary value. Exact halves go away from zero: 0.125 gives 0.13, -2.5 gives -3. A
  // negative value that rounds to zero loses its sign. Sections between semicolons serve positive,
  // negative and zero values; the negative section writes its own sign, here the brackets.
  const Case cases[] = {
      {"0.########", 3.14159, "3.14159"},
      {"0.########", 2.0, "2"},
      {"0.########", 0.1 + 0.2, "0.3"},
      {"0.########", -0.000000004, "0"},
      {"#,##0.00", 1234.5, "1,234.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"0.00", -0.5, "-0.50"},
      {"0.00", 0.125, "0.13"},
      {"0.00", 2.675, "2.68"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"#.##", 0.5, ".5"},
      {"000", 7, "007"},
      {"0.0'元'", 12.34, "12.3元"},
      {"0.00;(0.00)", -1.5, "(1.50)"},
      {"0.00;;'零'", 0, "零"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(qz::db::formatFloat(c.format, c.value), c.text) << c.format << " " << c.value;

  TField *amount = f("AMOUNT");
  amount->DisplayFormat = "0.########";
  EXPECT_EQ(amount->DisplayText(), "2.5");
  amount->DisplayFormat = "0.00";
  EXPECT_EQ(amount->DisplayText(), "2.50");
  EXPECT_EQ(amount->Text(), "2.5");  // the edit text keeps the plain form
  TField *day = f("DAY");
  day->DisplayFormat = "yyyy'年'mm'月'dd'日'";
  EXPECT_EQ(day->DisplayText(), "2024年03月05日");
  // The slash stands for the date separator, which is "-" here, and a single m or d drops the
  // leading zero.
  day->DisplayFormat = "yyyy/m/d";
  EXPECT_EQ(day->DisplayText(), "2024-3-5");
}

TEST_F(Fields, AssignedValuesAreConverted) {
  // Two-digit years are read relative to the current year. In 2024 a window reaching back 70 years
  // starts at 1954, so 60 means 1960, while 24 would fall before it and means 2024. With the real
  // clock these results would shift over time.
  qz::clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
  ds.Edit();
  struct Case {
    const char *field;
    QVariant value;
    const char *text;
  };
  // A number given to ID is rounded, 41.6 to 42, whereas the text "12.5" is refused in the next
  // test. DAY drops a time part, and blanks around a text are ignored.
  const Case cases[] = {
      {"DAY", "2024-3-5", "2024-03-05"},
      {"DAY", "2024/03/05", "2024-03-05"},
      {"DAY", " 2024-03-05 10:20:00 ", "2024-03-05"},
      {"DAY", "24-03-05", "2024-03-05"},  // two-digit years: the window of 70
      {"DAY", "60-03-05", "1960-03-05"},
      {"DAY", QDate(2023, 12, 31), "2023-12-31"},
      {"AMOUNT", " 12.50 ", "12.5"},
      {"AMOUNT", 7, "7"},
      {"ID", "42", "42"},
      {"ID", 41.6, "42"},
      {"FLAG", "False", "False"},
      {"FLAG", true, "True"},
      {"NAME", 1.25, "1.25"},
      {"NAME", QDate(2024, 1, 2), "2024-01-02"},
  };
  for (const Case &c : cases) {
    f(c.field)->SetValue(c.value);
    EXPECT_EQ(f(c.field)->AsString(), c.text) << c.field << " " << c.value.toString().toStdString();
  }
  // An empty text clears the field instead of raising a conversion error, also for dates and
  // numbers.
  for (const char *name : {"DAY", "AMOUNT", "ID", "NAME"}) {
    f(name)->SetAsString("");
    EXPECT_TRUE(f(name)->IsNull()) << name;
    EXPECT_TRUE(ds.FieldByName(name)->Value().isNull()) << name;
  }
  // The clock is shared by the whole test program, so later tests would otherwise still see
  // 2024-06-01.
  qz::clock::reset();
}

TEST_F(Fields, BadValuesRaiseTheConversionErrorAndChangeNothing) {
  struct Case {
    const char *field;
    const char *text;
    const char *marker;
  };
  // The marker is the part of the message that names the expected type. Digits without separators
  // are no date, and a comma is no decimal point.
  const Case cases[] = {
      {"DAY", "2024-13-40", "is not a valid date"},
      {"DAY", "2024-02-30", "is not a valid date"},
      {"DAY", "abc", "is not a valid date"},
      {"DAY", "20240305", "is not a valid date"},
      {"AMOUNT", "abc", "is not a valid floating point value"},
      {"AMOUNT", "1,5", "is not a valid floating point value"},
      {"ID", "12.5", "is not a valid integer value"},
      {"ID", "十二", "is not a valid integer value"},
      {"FLAG", "perhaps", "is not a valid boolean value"},
  };
  // Post ends the edit, so each round goes back to the first row and opens it again.
  for (const Case &c : cases) {
    ds.First();
    ds.Edit();
    const QString before = f(c.field)->AsString();
    try {
      f(c.field)->SetAsString(c.text);
      // Reached only if the assignment raised nothing.
      ADD_FAILURE() << c.field << " accepted " << c.text;
    } catch (const EConvertError &e) {
      EXPECT_TRUE(e.Message.contains(c.marker)) << e.Message.toStdString();
      EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.text))) << e.Message.toStdString();
    }
    EXPECT_EQ(f(c.field)->AsString(), before) << c.field;
    EXPECT_FALSE(ds.Modified()) << c.field;
    ds.Post();
    EXPECT_FALSE(ds.UpdatesPending()) << c.field;  // an unchanged row posts as unchanged
    // Drops whatever a failed round may have left, so that it cannot affect the next case.
    ds.CancelUpdates();
  }
}

TEST_F(Fields, TextIsCutToTheColumnsGbkWidth) {
  struct Case {
    const char *typed;
    const char *stored;
  };
  // A Chinese character takes two bytes. "a档案管理系统" stops at 1 + 8 = 9 bytes, because one more
  // character would end at 11. A text that is too long is cut without an error.
  const Case cases[] = {
      {"档案管理系统名称", "档案管理系"},                                  // 16 bytes into 10
      {"ab档案管理系统", "ab档案管理"},   {"a档案管理系统", "a档案管理"},  // no half character
      {"abcdefghijkl", "abcdefghij"},     {"档案", "档案"},
  };
  ds.Edit();
  for (const Case &c : cases) {
    f("NAME")->SetAsString(QString::fromUtf8(c.typed));
    EXPECT_EQ(f("NAME")->AsString(), QString::fromUtf8(c.stored)) << c.typed;
  }
}

TEST_F(Fields, EditingHelpers) {
  // IsValidChar judges one character by itself, not its place in the text.
  EXPECT_TRUE(f("ID")->IsValidChar('7'));
  EXPECT_TRUE(f("ID")->IsValidChar('-'));
  EXPECT_FALSE(f("ID")->IsValidChar('.'));
  EXPECT_FALSE(f("ID")->IsValidChar('a'));
  EXPECT_TRUE(f("AMOUNT")->IsValidChar('.'));
  EXPECT_TRUE(f("AMOUNT")->IsValidChar('E'));
  EXPECT_FALSE(f("AMOUNT")->IsValidChar(QChar(0x6863)));
  EXPECT_TRUE(f("NAME")->IsValidChar(QChar(0x6863)));
  EXPECT_TRUE(f("AMOUNT")->Alignment() & Qt::AlignRight);
  EXPECT_TRUE(f("NAME")->Alignment() & Qt::AlignLeft);
  EXPECT_EQ(f("NAME")->DisplayWidth(), 10);
  EXPECT_EQ(f("DAY")->DisplayWidth(), 10);
  EXPECT_TRUE(f("NAME")->CanModify());
  f("NAME")->ReadOnly = true;
  EXPECT_FALSE(f("NAME")->CanModify());
  // The row is put in edit mode first, so that ReadOnly is the only reason left for the refusal.
  ds.Edit();
  EXPECT_THROW(f("NAME")->SetAsString("x"), EDatabaseError);
  // AsBoolean on a text field writes the Boolean's text.
  f("NAME")->ReadOnly = false;
  f("NAME")->SetAsBoolean(true);
  EXPECT_EQ(f("NAME")->AsString(), "True");
}

TEST(FieldText, ShortestFloatForms) {
  struct Case {
    double v;
    const char *text;
  };
  // At most 15 significant digits are written. 123456789012345 just fits in plain form, 1e15 would
  // need 16 digits and takes an exponent, and the error of 0.1 + 0.2 lies beyond the fifteenth.
  const Case cases[] = {
      {0, "0"},           {2.5, "2.5"},       {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"}, {1e6, "1000000"},   {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},     {0.0001, "0.0001"}, {1.0 / 3, "0.333333333333333"}};
  for (const Case &c : cases) EXPECT_EQ(qz::db::floatToText(c.v), c.text) << c.v;
}

}  // namespace

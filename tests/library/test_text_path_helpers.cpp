// The text and path helpers, the quoting helper and the date literal.
#include <QDir>

#include "library/QZFun.h"
#include "platform/core/DateFormats.h"
#include "platform/core/Exceptions.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

// Feeds tables of inputs and expected texts to the helpers for padding, splitting, paths, SQL
// quoting and date literals. These are plain calls without a fixture, apart from the date
// literals, whose reading of text depends on the session's shared date settings and which
// therefore reset them before and after each test. Failure output names the input, so a broken
// table row can be found without a debugger.
TEST(ZeroPad, PadsWithZerosAndKeepsTheLastCharacters) {
  struct Case {
    const char *text;
    int width;
    const char *padded;
  } const cases[] = {
      {"12", 4, "0012"},
      {"123456", 4, "3456"},      // a longer text loses its leading
                                  // characters
      {"12", 11, "00000000012"},  // nine zeros and the text: all of it
      {"12", 20, "00000000012"},
      {"", 3, "000"},
      {"7", 1, "7"},
      {"7", 0, ""},
      {"7", -2, ""},
      {"档案", 4, "00档案"},
  };
  // The results fit putting nine zeros in front and keeping the last width characters: "12" at
  // width 4 is cut from 00000000012 to 0012. A width above the combined length adds nothing more,
  // and one below 1 leaves nothing. Width counts characters, not bytes, so 档案 at width 4 gets two
  // zeros.
  for (const Case &c : cases)
    EXPECT_EQ(ZeroPad(QString::fromUtf8(c.text), c.width).toStdString(), c.padded)
        << c.text << " " << c.width;
}

// Index 0 is the first part and -1 the last; any other index outside the parts gives empty text.
// Neighbouring delimiters enclose an empty part, so "a;;c" has three parts and index 2 is "c".
TEST(GetDelimitedPart, PartsByIndexFromTheFirstOrTheLast) {
  struct Case {
    const char *text;
    const char *delimiter;
    int index;
    const char *part;
  } const cases[] = {
      {"a\\bb\\ccc", "\\", -1, "ccc"},
      {"a\\bb\\ccc", "\\", 0, "a"},
      {"a\\bb\\ccc", "\\", 1, "bb"},
      {"a\\bb\\ccc", "\\", 2, "ccc"},
      {"a\\bb\\ccc", "\\", 3, ""},
      {"a\\bb\\ccc", "\\", 5, ""},
      {"a\\bb\\ccc", "\\", -2, ""},
      {"abc", "\\", -1, "abc"},  // no delimiter: the whole text is the last part
      {"abc", "\\", 0, "abc"},
      {"abc", "\\", 1, ""},
      {"a;b;", ";", -1, ""},  // the part after a trailing delimiter is empty
      {"a;;c", ";", 1, ""},
      {"a;;c", ";", 2, "c"},
      {"x--y--z", "--", 1, "y"},  // a delimiter of several characters
      {"有效;停用", ";", 1, "停用"},
      {"", ";", 0, ""},
      {"a;b", "", 0, "a;b"},  // an empty delimiter delimits nothing
      {"a;b", "", 1, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GetDelimitedPart(QString::fromUtf8(c.text), c.delimiter, c.index).toStdString(),
              c.part)
        << c.text << " [" << c.delimiter << "] " << c.index;
}

TEST(ExtractDirNoSlash, TheTextBeforeTheLastSeparator) {
  EXPECT_EQ(ExtractDirNoSlash("/home/user/档案"), QString("/home/user"));
  EXPECT_EQ(ExtractDirNoSlash("data/DataFile/"), QString("data/DataFile"));
  // Only the last separator counts and the text after it goes. A text without one comes back
  // whole, and in "/top" nothing stands before it, so the result is empty.
  EXPECT_EQ(ExtractDirNoSlash("a/b/c"), QString("a/b"));
  EXPECT_EQ(ExtractDirNoSlash("plain"), QString("plain"));
  EXPECT_EQ(ExtractDirNoSlash(""), QString(""));
  EXPECT_EQ(ExtractDirNoSlash("/top"), QString(""));
}

TEST(PathHelpers, TemporaryFolderAndDirectoryTest) {
  // The closing separator lets a caller append a file name directly.
  EXPECT_TRUE(GetTempDir().endsWith('/'));
  EXPECT_TRUE(DirectoryExists(GetTempDir()));
  EXPECT_TRUE(DirectoryExists(QDir::tempPath()));
  EXPECT_FALSE(DirectoryExists(QDir::tempPath() + "/no-such-folder-档案"));
  EXPECT_FALSE(DirectoryExists(""));
  EXPECT_EQ(MaxOf(3, -7), 3);
  EXPECT_EQ(MinOf(3, -7), -7);
  EXPECT_EQ(MaxOf(2, 2), 2);
}

TEST(QuotedStr, DoublesSingleQuotesInsideOneLiteral) {
  EXPECT_EQ(QuotedStr(""), QString("''"));
  EXPECT_EQ(QuotedStr("abc"), QString("'abc'"));
  EXPECT_EQ(QuotedStr("O'Brien"), QString("'O''Brien'"));
  // One quote becomes four: two that enclose the literal and the inner one doubled.
  EXPECT_EQ(QuotedStr("'"), QString("''''"));
  // Quotes are the only characters changed; the semicolon and the dashes stay as they are within
  // the one literal.
  EXPECT_EQ(QuotedStr("x'; DROP TABLE T; --"), QString("'x''; DROP TABLE T; --'"));
  EXPECT_EQ(QuotedStr("档案'"), QString("'档案'''"));
}

class SqlDateLiteralTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The date settings are shared state that outlives a test, so they are reset both here and in
    // TearDown, where changes must not leak into later tests.
    qz::dates::resetSettings();
  }
  void TearDown() override {
    qz::dates::resetSettings();
    SessionTest::TearDown();
  }
};

TEST_F(SqlDateLiteralTest, DatesAsTheStandardDialectWritesThem) {
  // Month, day, year with slashes, each padded: 5 March 2024 gives 03/05/2024.
  EXPECT_EQ(SqlDateLiteral(QDate(2024, 3, 5)), QString("'03/05/2024'"));
  EXPECT_EQ(SqlDateLiteral(QDate(1999, 12, 31)), QString("'12/31/1999'"));
  EXPECT_EQ(SqlDateLiteral(QString("2024-03-05")), QString("'03/05/2024'"));
  // the separator of the session never reaches the literal
  qz::dates::settings().separator = '.';
  EXPECT_EQ(SqlDateLiteral(QDate(2024, 3, 5)), QString("'03/05/2024'"));
  // Back to the dash, because the texts below are read with the session's separator.
  qz::dates::resetSettings();
  EXPECT_THROW(SqlDateLiteral(QDate()), EConvertError);
  try {
    // The text begins like a date but names 30 February and carries SQL behind it. It has to be
    // refused as a whole and not cut down to its first part.
    SqlDateLiteral(QString("2024-02-30' OR '1'='1"));
    ADD_FAILURE() << "no failure for a text that is no date";
  } catch (const EConvertError &e) {
    EXPECT_TRUE(e.Message.contains("is not a valid date")) << e.Message.toStdString();
  }
}

}  // namespace

// The translation of the program's standard-dialect SQL into SQLite's, text by text.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/db/SqlTranslator.h"

namespace {

using namespace qz::db;

// Checks translateSql by comparing whole texts: pairs of input and expected SQL run through one
// parameterised test that demands equality down to the last blank. The pairs are grouped by the
// kind of rewriting they show, and some groups hold texts that must come through untouched.
// Several rewritings can meet in one text, so an expected text shows their sum: a pair about empty
// literals also gains an ORDER BY, because its table is one that is read in key order. Two plain
// tests cover what a pair of texts cannot show, namely the types found for named parameters and
// the texts refused with an exception.
struct Case {
  const char *input;
  const char *expected;
};

// Test names show the start of the text.
void PrintTo(const Case &c, std::ostream *os) {
  // A copy is cut to at most 48 bytes, so the loop below can change it without touching the case;
  // a shorter text is taken whole.
  std::string start = std::string(c.input).substr(0, 48);
  for (char &ch : start) {
    // A line break would split the printed name. The case with a line comment needs this, as its
    // break falls within the first 48 bytes.
    if (ch == '\n') ch = ' ';
  }
  *os << start;
}

// The fixture holds no state. All groups of pairs share it, and the first argument of each
// instantiation keeps them apart in the test names, as in
// Extract/Translation.GivesTheSqliteText/0.
class Translation : public ::testing::TestWithParam<Case> {};

// The comparison is exact, so a change in the blanks or letter case that the translator writes
// fails here even if SQLite would read both texts alike. Input is decoded as UTF-8 and the result
// encoded back to it, because some literals are Chinese.
TEST_P(Translation, GivesTheSqliteText) {
  const Case &c = GetParam();
  EXPECT_EQ(translateSql(QString::fromUtf8(c.input)).sql.toStdString(), std::string(c.expected));
}

// The start and length carry over unchanged, since SQLite's substr also counts from 1: FROM 5 FOR
// 10 gives substr(X, 5, 10), and without FOR only the start is passed. The function name matches
// in any letter case. Blanks within the rewritten call are normalised, while those outside it
// stay, such as the two after AND. In the nested case both the inner and the outer call must be
// rewritten, so the argument cannot be copied as raw text.
INSTANTIATE_TEST_SUITE_P(
    SubstringFromFor, Translation,
    ::testing::Values(
        Case{"SELECT MAX(SubString(ARCHIVE_ID FROM 5 FOR 10)) From QZ_ARCHIVE_MASTER_TABLE WHERE "
             "SubString(ARCHIVE_ID FROM 1 FOR 4)= '2024' AND  SUBSTRING(ARCHIVE_TYPE_ID FROM 1 "
             "FOR 3) = '001'",
             "SELECT MAX(substr(ARCHIVE_ID, 5, 10)) From QZ_ARCHIVE_MASTER_TABLE WHERE "
             "substr(ARCHIVE_ID, 1, 4)= '2024' AND  substr(ARCHIVE_TYPE_ID, 1, 3) = '001'"},
        Case{" SUBSTRING(B.ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'",
             " substr(B.ARCHIVE_TYPE_ID, 1, 3) = '001'"},
        // Kind "M" without prefix leaves a blank before the parenthesis.
        Case{"SELECT MAX(SubString(ARCHIVE_ID FROM 1 FOR 6 )) From T WHERE SubString(ARCHIVE_ID "
             "FROM 1 FOR 6 )= '202403'",
             "SELECT MAX(substr(ARCHIVE_ID, 1, 6)) From T WHERE substr(ARCHIVE_ID, 1, 6)= "
             "'202403'"},
        Case{"SELECT substring ( X from 3 ) FROM T", "SELECT substr(X, 3) FROM T"},
        Case{"SELECT SUBSTRING(SUBSTRING(X FROM 2 FOR 5) FROM 1 FOR 2) FROM T",
             "SELECT substr(substr(X, 2, 5), 1, 2) FROM T"},
        // The comma form runs as it stands.
        Case{"SELECT SubString(F,1,4) FROM T", "SELECT SubString(F,1,4) FROM T"},
        // Nothing inside a literal changes.
        Case{"SELECT * FROM T WHERE NOTE = 'SUBSTRING(X FROM 1 FOR 2) :P EXTRACT(YEAR FROM D)'",
             "SELECT * FROM T WHERE NOTE = 'SUBSTRING(X FROM 1 FOR 2) :P EXTRACT(YEAR FROM D)'"}));

// strftime returns text, and SQLite does not treat the text '2004' as equal to the number 2004
// when neither side has a column's affinity, hence the cast. It also drops the leading zero of a
// month or day, '08' becoming 8. The second case builds a sortable number from the parts: 8 August
// 2000 gives 10000 * 2000 + 100 * 8 + 8 = 20000808. Field names match in any letter case, as Month
// shows.
INSTANTIATE_TEST_SUITE_P(
    Extract, Translation,
    ::testing::Values(
        Case{"DELETE  FROM QZ_ARCHIVE_LEND_TABLE WHERE (NOT(RETURN_DATE IS NULL)) AND   "
             "EXTRACT(YEAR FROM LEND_DATE) =2004",
             "DELETE  FROM QZ_ARCHIVE_LEND_TABLE WHERE (NOT(RETURN_DATE IS NULL)) AND   "
             "CAST(strftime('%Y', LEND_DATE) AS INTEGER) =2004"},
        Case{"(10000 * EXTRACT(YEAR FROM A.LEND_DATE) +100 * EXTRACT(Month FROM A.LEND_DATE)) + "
             "EXTRACT(DAY FROM A.LEND_DATE) >=  20000808",
             "(10000 * CAST(strftime('%Y', A.LEND_DATE) AS INTEGER) +100 * "
             "CAST(strftime('%m', A.LEND_DATE) AS INTEGER)) + CAST(strftime('%d', A.LEND_DATE) "
             "AS INTEGER) >=  20000808"},
        Case{"100 *  Extract(YEAR FROM C) +  EXTRACT(MONTH FROM C) = 200011",
             "100 *  CAST(strftime('%Y', C) AS INTEGER) +  CAST(strftime('%m', C) AS INTEGER) = "
             "200011"}));

// Literals in month/day/year order become year-month-day, so '03/12/2024' turns into '2024-03-12'.
// In that form the order of the texts is the order of the dates, which comparisons and BETWEEN
// rely on. The column decides, not the look of the literal: in the UPDATE the same '03/05/2024'
// stays as it is for EDIT_NAME and changes for EDIT_DATE. In an INSERT the column is found by
// position, so of the two equal literals only the one under CREATE_DATE changes.
INSTANTIATE_TEST_SUITE_P(
    DateLiterals, Translation,
    ::testing::Values(
        Case{"SELECT COUNT(ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_MASTER_TABLE WHERE ((NOT(DATE_FIELD1 "
             "IS NULL)) AND (DATE_FIELD1 <= '03/12/2024'))",
             "SELECT COUNT(ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_MASTER_TABLE WHERE ((NOT(DATE_FIELD1 "
             "IS NULL)) AND (DATE_FIELD1 <= '2024-03-12'))"},
        Case{"SELECT COUNT(A.ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_LEND_TABLE "
             "A,QZ_ARCHIVE_MASTER_TABLE "
             "B WHERE (A.ARCHIVE_RECORD_ID = B.ARCHIVE_RECORD_ID) AND (A.RETURN_DATE IS NULL) AND "
             "(A.RETURN_LIMIT_DATE < '03/05/2024')",
             "SELECT COUNT(A.ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_LEND_TABLE "
             "A,QZ_ARCHIVE_MASTER_TABLE "
             "B WHERE (A.ARCHIVE_RECORD_ID = B.ARCHIVE_RECORD_ID) AND (A.RETURN_DATE IS NULL) AND "
             "(A.RETURN_LIMIT_DATE < '2024-03-05')"},
        Case{"UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_TYPE_ID = '001',EDIT_NAME = "
             "'03/05/2024',EDIT_DATE = '03/05/2024' WHERE ARCHIVE_RECORD_ID = 'A1'",
             "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_TYPE_ID = '001',EDIT_NAME = "
             "'03/05/2024',EDIT_DATE = '2024-03-05' WHERE ARCHIVE_RECORD_ID = 'A1'"},
        Case{"INSERT INTO SYS_USER_TABLE (USE_ID,USE_NAME,CREATE_NAME,CREATE_DATE) VALUES "
             "('ADM','03/05/2024','x','03/05/2024')",
             "INSERT INTO SYS_USER_TABLE (USE_ID,USE_NAME,CREATE_NAME,CREATE_DATE) VALUES "
             "('ADM','03/05/2024','x','2024-03-05')"},
        // Without a column list the positions are the table's columns.
        Case{"INSERT INTO QZ_ARCHIVE_LEND_TABLE VALUES ('L1', '03/05/2024', 'x', '03/05/2024')",
             "INSERT INTO QZ_ARCHIVE_LEND_TABLE VALUES ('L1', '03/05/2024', 'x', '2024-03-05')"},
        Case{"SELECT * FROM QZ_ARCHIVE_LEND_TABLE WHERE '03/05/2024' > LEND_DATE",
             "SELECT * FROM QZ_ARCHIVE_LEND_TABLE WHERE '2024-03-05' > LEND_DATE"},
        Case{"SELECT * FROM QZ_ARCHIVE_LEND_TABLE WHERE LEND_DATE BETWEEN '01/01/2024' AND "
             "'12/31/2024'",
             "SELECT * FROM QZ_ARCHIVE_LEND_TABLE WHERE LEND_DATE BETWEEN '2024-01-01' AND "
             "'2024-12-31'"},
        // A text column, a LIKE pattern and an impossible date are left alone.
        Case{"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE TEXT_FIELD1 = '03/05/2024' OR "
             "DATE_FIELD1 LIKE '03/05/2024' OR DATE_FIELD2 = '02/30/2024'",
             "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE TEXT_FIELD1 = '03/05/2024' OR "
             "DATE_FIELD1 LIKE '03/05/2024' OR DATE_FIELD2 = '02/30/2024'"},
        // The storage form needs nothing.
        Case{"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE DATE_FIELD1='2024-03-05'",
             "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE DATE_FIELD1='2024-03-05'"}));

// An empty literal becomes NULL only where it is the whole value being stored, in SET or VALUES.
// In a WHERE it must stay, because a comparison with NULL is never true and the row would not be
// found. It must also stay as part of an expression: '' || B gives B, but NULL || B gives NULL and
// would lose the value.
INSTANTIATE_TEST_SUITE_P(
    EmptyValues, Translation,
    ::testing::Values(
        Case{"UPDATE SYS_ID_TABLE SET AUTO_ID = ''  WHERE NAME_ID = '档案编号'",
             "UPDATE SYS_ID_TABLE SET AUTO_ID = NULL  WHERE NAME_ID = '档案编号'"},
        Case{"UPDATE T SET A = '', B = 'x', C = '' WHERE D = ''",
             "UPDATE T SET A = NULL, B = 'x', C = NULL WHERE D = ''"},
        Case{"INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('提醒字段','')",
             "INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('提醒字段',NULL)"},
        Case{"SELECT * FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = ''",
             "SELECT * FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = '' ORDER BY PRINT_ID"},
        Case{"UPDATE T SET A = '' || B", "UPDATE T SET A = '' || B"}));

// Parameter names are put in upper case, as SQLite tells :a from :A; callers can then bind by one
// spelling whatever the text used. The colon in '10:30' lies inside a literal and starts no
// parameter.
INSTANTIATE_TEST_SUITE_P(Parameters, Translation,
                         ::testing::Values(Case{"UPDATE T SET a = :a, b = :Old_b WHERE c = :OLD_C",
                                                "UPDATE T SET a = :A, b = :OLD_B WHERE c = :OLD_C"},
                                           Case{"SELECT '10:30', :x FROM T",
                                                "SELECT '10:30', :X FROM T"}));

// Other texts run as they stand.
INSTANTIATE_TEST_SUITE_P(
    Unchanged, Translation,
    ::testing::Values(
        Case{"SELECT  *  FROM  QZ_ARCHIVE_TYPE_TABLE ", "SELECT  *  FROM  QZ_ARCHIVE_TYPE_TABLE "},
        Case{"DELETE FROM QZ_ARCHIVE_DETAIL_TABLE WHERE NOT(ARCHIVE_RECORD_ID IN( SELECT "
             "ARCHIVE_RECORD_ID FROM  QZ_ARCHIVE_MASTER_TABLE))",
             "DELETE FROM QZ_ARCHIVE_DETAIL_TABLE WHERE NOT(ARCHIVE_RECORD_ID IN( SELECT "
             "ARCHIVE_RECORD_ID FROM  QZ_ARCHIVE_MASTER_TABLE))"},
        Case{"SELECT TEXT_FIELD1 FROM QZ_TEXT_FIELD1_TABLE WHERE TEXT_FIELD1  LIKE '%a''b%' ORDER "
             "BY TEXT_FIELD1",
             "SELECT TEXT_FIELD1 FROM QZ_TEXT_FIELD1_TABLE WHERE TEXT_FIELD1  LIKE '%a''b%' ORDER "
             "BY TEXT_FIELD1"},
        Case{"SELECT X FROM T -- a note with 'quote\nWHERE Y = 1 /* SUBSTRING(A FROM 1) */",
             "SELECT X FROM T -- a note with 'quote\nWHERE Y = 1 /* SUBSTRING(A FROM 1) */"}));

// The small keyed tables return their rows in key order, as the keyed tables did.
INSTANTIATE_TEST_SUITE_P(
    KeyOrder, Translation,
    ::testing::Values(
        Case{"SELECT  *  FROM  SYS_USER_TABLE ",
             "SELECT  *  FROM  SYS_USER_TABLE ORDER BY USE_ID "},
        Case{"SELECT * FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = 'ArchiveForm' ORDER BY "
             "PRINT_TYPE",
             "SELECT * FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = 'ArchiveForm' ORDER BY "
             "PRINT_TYPE, PRINT_ID"},
        Case{"SELECT  *  FROM  SYS_PROGRAM_TABLE   WHERE COMPOSE_ID = :COMPOSE_ID;",
             "SELECT  *  FROM  SYS_PROGRAM_TABLE   WHERE COMPOSE_ID = :COMPOSE_ID ORDER BY "
             "COMPOSE_ID, PROGRAM_ID;"},
        Case{"SELECT A.* FROM SYS_USER_TABLE A WHERE A.USE_NAME = 'x'",
             "SELECT A.* FROM SYS_USER_TABLE A WHERE A.USE_NAME = 'x' ORDER BY USE_ID"},
        Case{"SELECT * FROM SYS_USER_TABLE ORDER BY USE_ID",
             "SELECT * FROM SYS_USER_TABLE ORDER BY USE_ID"},
        Case{"SELECT  Count(USE_ID) from SYS_USER_TABLE WHERE  SYS_USER ='是'",
             "SELECT  Count(USE_ID) from SYS_USER_TABLE WHERE  SYS_USER ='是'"},
        Case{"SELECT * FROM SYS_USER_TABLE A, SYS_RIGHT_TABLE B WHERE A.USE_ID = B.USE_ID",
             "SELECT * FROM SYS_USER_TABLE A, SYS_RIGHT_TABLE B WHERE A.USE_ID = B.USE_ID"},
        Case{
            "DELETE FROM SYS_RIGHT_TABLE WHERE NOT (USE_ID IN(SELECT USE_ID FROM SYS_USER_TABLE))",
            "DELETE FROM SYS_RIGHT_TABLE WHERE NOT (USE_ID IN(SELECT USE_ID FROM SYS_USER_TABLE))"},
        Case{"SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_ID = '1'",
             "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_ID = '1'"}));

// A parameter takes the type of the column it is compared with, assigned to or inserted into.
// Where it meets none, its own name is looked up among the columns, and if that fails too it gets
// no entry. The keys are the upper-case names that the translated text carries.
TEST(TranslateSql, TypesParametersByTheColumnTheyMeet) {
  const TranslatedSql t = translateSql(
      "UPDATE QZ_ARCHIVE_LEND_TABLE SET RETURN_DATE = :RETURN_DATE, NOTE = :note WHERE LEND_ID "
      "= :OLD_LEND_ID AND :LIMIT > RETURN_LIMIT_DATE");
  EXPECT_EQ(t.parameterTypes.value("RETURN_DATE"), ColumnType::Date);
  // The text says :note, but the entry is found under NOTE.
  EXPECT_EQ(t.parameterTypes.value("NOTE"), ColumnType::String);
  EXPECT_EQ(t.parameterTypes.value("OLD_LEND_ID"), ColumnType::String);
  // Here the column stands to the right of the parameter, so both sides of a comparison have to be
  // looked at.
  EXPECT_EQ(t.parameterTypes.value("LIMIT"), ColumnType::Date);

  // In an INSERT the two lists are paired by position: :B is second and so takes the type of
  // ORDER_ID. The names A, B and C give no hint of their own.
  const TranslatedSql insert = translateSql(
      "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ORDER_ID, CREATE_DATE) VALUES (:A, "
      ":B, :C)");
  EXPECT_EQ(insert.parameterTypes.value("A"), ColumnType::String);
  EXPECT_EQ(insert.parameterTypes.value("B"), ColumnType::Integer);
  EXPECT_EQ(insert.parameterTypes.value("C"), ColumnType::Date);

  // Qualified columns through their aliases; a parameter named after a column of the table.
  const TranslatedSql join = translateSql(
      "SELECT * FROM QZ_ARCHIVE_LEND_TABLE A, QZ_ARCHIVE_MASTER_TABLE B WHERE B.NUMBER_FIELD1 > "
      ":N AND A.LEND_DATE = :D AND A.ARCHIVE_RECORD_ID = B.ARCHIVE_RECORD_ID AND "
      "func(:LEND_DATE) = 1 AND :UNKNOWN_THING = 1");
  // Alias B leads to QZ_ARCHIVE_MASTER_TABLE, the second table of the FROM list, so the column
  // must not be sought in the first table alone.
  EXPECT_EQ(join.parameterTypes.value("N"), ColumnType::Float);
  EXPECT_EQ(join.parameterTypes.value("D"), ColumnType::Date);
  // Inside func() the parameter meets no column, so the type can come only from its name, which is
  // that of a column in the table behind alias A.
  EXPECT_EQ(join.parameterTypes.value("LEND_DATE"), ColumnType::Date);
  // The test asks contains() because value() on a missing key returns a default ColumnType, which
  // would look like a real answer.
  EXPECT_FALSE(join.parameterTypes.contains("UNKNOWN_THING"));
}

// Texts that cannot be translated faithfully must raise EDatabaseError in the translator itself,
// before SQLite sees them. This covers function calls of other dialects, a literal without its
// closing quote, and an EXTRACT field with no translation, such as WEEK.
TEST(TranslateSql, RefusesOtherDialectsAndBrokenTexts) {
  // Letter case and a blank before the parenthesis make no difference, as Month (C) shows. What
  // marks a call is the name followed by a parenthesis; the accepted texts further down hold YEAR
  // as a column and as an EXTRACT field.
  const char *refused[] = {
      "SELECT convert(char(10),getdate(),111) As GDATE ",
      "SELECT getdate() As GDATE ",
      "SELECT * FROM T WHERE ISNULL(C,0) > 1",
      "SELECT * FROM T WHERE Datepart(yy,C) = 2024",
      "SELECT MAX(MID(F,1,4)) FROM T",
      "SELECT * FROM T WHERE YEAR(C) = 2024",
      "SELECT * FROM T WHERE Month (C) = 3",
      "SELECT * FROM T WHERE DAY(C) = 3",
      "SELECT * FROM T WHERE A = 'unterminated",
      "SELECT EXTRACT(WEEK FROM D) FROM T",
  };
  for (const char *sql : refused) {
    // The text is added to the message, since the loop gives no other sign of which entry failed.
    EXPECT_THROW(translateSql(QString::fromUtf8(sql)), EDatabaseError) << sql;
  }
  // The same words as columns, or inside literals, are not the other dialects.
  const char *accepted[] = {
      "SELECT T.YEAR, 'getdate()' FROM T WHERE NOTE = 'ISNULL(x)'",
      "SELECT EXTRACT(YEAR FROM D) FROM T",
  };
  // Only the absence of an exception is checked here; what EXTRACT turns into is compared in the
  // pairs above.
  for (const char *sql : accepted) {
    EXPECT_NO_THROW(translateSql(QString::fromUtf8(sql))) << sql;
  }
}

}  // namespace

// The program's own SQL texts run on SQLite and select and change the rows they are written
// for: serial numbers, category conditions, the start-up reminders, the lending-year delete,
// the batch move, searches on dates, empty values, case-sensitive LIKE and GBK order.
#include "tests/platform/db/DbTest.h"

namespace {

using qz::test::DbTest;

// Every test starts from the same small archive, and the counts and lists expected below are
// worked out from these rows.
class SqlSemantics : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A category id has three digits per level, so a parent's id is the start of all ids below it:
    // 001, 001002, 001002001. Some rows are there for the edge cases: A9 has an item and a loan
    // but no archive, A4 has no date, and A5 holds in a text column the same characters as a date
    // literal.
    const char *fixture[] = {
        "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ORDER_ID, ARCHIVE_TYPE_NAME, "
        "PRIOR_ID) VALUES ('001', 1, '文书', 'G001'), ('001001', 1, '行政', '001'), "
        "('001002', 2, '业务', '001'), ('001002001', 1, '合同', '001002'), ('002', 2, '科技', "
        "'G001'), ('002001', 1, '图纸', '002')",
        "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID, "
        "ARCHIVE_NAME, DATE_FIELD1, TEXT_FIELD1) VALUES "
        "('A1', '001002', '2024000001', '张三档案', '2024-03-05', NULL), "
        "('A2', '001002001', '2024000007', '李四档案', '2024-03-12', NULL), "
        "('A3', '001001', '2023000003', '王五档案', '2024-03-13', NULL), "
        "('A4', '002001', '2024000009', '赵六档案', NULL, NULL), "
        "('A5', '001', '2024000004', '阿姨档案', '2023-12-31', '03/05/2024')",
        "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_ARCHIVE_ID, "
        "DETAIL_RECORD_ID) VALUES ('A1', '0001', 'C1'), ('A1', '0003', 'C2'), ('A2', '0009', "
        "'C3'), ('A9', '0001', 'C4')",
        "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_DATE, "
        "RETURN_LIMIT_DATE, RETURN_DATE) VALUES "
        "('200400000001', 'A1', '2004-05-01', '2004-06-01', '2004-05-20'), "
        "('200400000002', 'A2', '2004-07-01', '2024-03-01', NULL), "
        "('200500000001', 'A3', '2005-01-01', '2005-02-01', '2005-02-01'), "
        "('202300000009', 'A9', '2023-01-01', '2024-01-01', NULL), "
        "('202400000003', 'A1', '2024-03-01', '2024-03-05', NULL), "
        "('200400000004', 'A4', '2004-12-31', '2005-01-15', '2005-01-02')",
    };
    // These rows are stored before a test opens its own transaction, so a rollback there returns
    // to them.
    for (const char *sql : fixture) db().Execute(QString::fromUtf8(sql));
  }
};

// A case that changes rows needs a check query, because the loop runs one whenever changes is not
// negative. A query leaves check null and is compared by its own result.
struct Case {
  const char *what;
  const char *sql;       // the program's text
  int changes;           // rows changed, -1 for a query
  const char *check;     // what is left afterwards (nullptr: the query itself)
  const char *expected;  // rows joined by ';', fields by ','
};

// A NULL is written out as a word, which keeps it apart from an empty text; a result without rows
// gives an empty string. Separators inside values are not escaped, so the values compared here
// must not contain a comma or a semicolon.
QString joined(const QList<QVariantList> &rows) {
  QStringList out;
  for (const auto &r : rows) {
    QStringList fields;
    for (const auto &v : r) fields << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    out << fields.join(',');
  }
  return out.join(';');
}

// SQLite itself has no SUBSTRING(x FROM a FOR b), no EXTRACT and no date type, so the database
// layer has to give these texts their meaning. A literal such as '03/05/2024' must match a date
// column holding 2024-03-05, yet stay plain text against a text column.
TEST_F(SqlSemantics, TheProgramsTextsSelectAndChangeTheRowsTheyAreWrittenFor) {
  // MAX on serials compares texts, which works because they are padded with zeros to equal length.
  // FROM 5 FOR 10 on '2024000007' returns just the six characters left, 000007; A4's higher 000009
  // is outside category 001. The date reminder counts A1, A2 and A5: A3 is one day late and A4 has
  // no date. Of the three open loans one is overdue: A9 has no archive, and A1 is due on the day
  // itself, which "<" leaves out.
  const Case cases[] = {
      {"archive serial within year and first-level category",
       "SELECT MAX(SubString(ARCHIVE_ID FROM 5 FOR 10)) From QZ_ARCHIVE_MASTER_TABLE WHERE "
       "SubString(ARCHIVE_ID FROM 1 FOR 4)= '2024' AND  SUBSTRING(ARCHIVE_TYPE_ID FROM 1 FOR 3) = "
       "'001'",
       -1, nullptr, "000007"},
      {"category serial among the children",
       "SELECT MAX(SubString(ARCHIVE_TYPE_ID FROM 4 FOR 3)) From QZ_ARCHIVE_TYPE_TABLE WHERE "
       "SubString(ARCHIVE_TYPE_ID FROM 1 FOR 3) = '001' AND   PRIOR_ID = '001'",
       -1, nullptr, "002"},
      {"item serial within the archive",
       "SELECT MAX(SubString(DETAIL_ARCHIVE_ID FROM 1 FOR 4)) From QZ_ARCHIVE_DETAIL_TABLE WHERE "
       "ARCHIVE_RECORD_ID = 'A1'",
       -1, nullptr, "0003"},
      {"loan serial of the year",
       "SELECT MAX(SubString(LEND_ID FROM 5 FOR 12)) From QZ_ARCHIVE_LEND_TABLE WHERE "
       "SubString(LEND_ID FROM 1 FOR 4)= '2024'",
       -1, nullptr, "00000003"},
      {"loan serial of a year without loans restarts",
       "SELECT MAX(SubString(LEND_ID FROM 5 FOR 12)) From QZ_ARCHIVE_LEND_TABLE WHERE "
       "SubString(LEND_ID FROM 1 FOR 4)= '2030'",
       -1, nullptr, "NULL"},
      {"serial without prefix",
       "SELECT MAX(SubString(ARCHIVE_ID FROM 1 FOR 6 )) From "
       "QZ_ARCHIVE_MASTER_TABLE WHERE SubString(ARCHIVE_ID FROM 1 FOR 6 )= '202400'",
       -1, nullptr, "202400"},
      {"category condition: a category and its subcategories",
       "SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE  SUBSTRING(ARCHIVE_TYPE_ID  "
       "FROM 1  FOR  6) = '001002' ORDER BY ARCHIVE_RECORD_ID",
       -1, nullptr, "A1;A2"},
      {"category condition with an alias in a join",
       "SELECT A.DETAIL_RECORD_ID,B.ARCHIVE_ID FROM QZ_ARCHIVE_DETAIL_TABLE "
       "A,QZ_ARCHIVE_MASTER_TABLE B WHERE A.ARCHIVE_RECORD_ID = B.ARCHIVE_RECORD_ID  AND  "
       "SUBSTRING(B.ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001' ORDER BY A.DETAIL_RECORD_ID",
       -1, nullptr, "C1,2024000001;C2,2024000001;C3,2024000007"},
      {"date reminder count",
       "SELECT COUNT(ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_MASTER_TABLE WHERE ((NOT(DATE_FIELD1 IS "
       "NULL)) AND (DATE_FIELD1 <= '03/12/2024'))",
       -1, nullptr, "3"},
      {"overdue loans of existing archives",
       "SELECT COUNT(A.ARCHIVE_RECORD_ID) FROM QZ_ARCHIVE_LEND_TABLE A,QZ_ARCHIVE_MASTER_TABLE B "
       "WHERE (A.ARCHIVE_RECORD_ID = B.ARCHIVE_RECORD_ID) AND (A.RETURN_DATE IS NULL) AND "
       "(A.RETURN_LIMIT_DATE < '03/05/2024')",
       -1, nullptr, "1"},
      {"a date literal against a date column",
       "SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE DATE_FIELD1 = '03/05/2024'", -1,
       nullptr, "A1"},
      {"the same literal against a text column",
       "SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE TEXT_FIELD1 = '03/05/2024'", -1,
       nullptr, "A5"},
      {"search by day on a date",
       "SELECT A.LEND_ID FROM QZ_ARCHIVE_LEND_TABLE A WHERE (10000 * EXTRACT(YEAR FROM "
       "A.LEND_DATE) +100 * EXTRACT(Month FROM A.LEND_DATE)) + EXTRACT(DAY FROM A.LEND_DATE) >=  "
       "20040701 ORDER BY A.LEND_ID",
       -1, nullptr, "200400000002;200400000004;200500000001;202300000009;202400000003"},
      {"search by month on a date",
       "SELECT LEND_ID FROM QZ_ARCHIVE_LEND_TABLE WHERE 100 *  Extract(YEAR FROM LEND_DATE) +  "
       "EXTRACT(MONTH FROM LEND_DATE) = 200412",
       -1, nullptr, "200400000004"},
      {"returned loans of a year",
       "DELETE  FROM QZ_ARCHIVE_LEND_TABLE WHERE (NOT(RETURN_DATE IS NULL)) AND   EXTRACT(YEAR "
       "FROM LEND_DATE) =2004",
       2, "SELECT LEND_ID FROM QZ_ARCHIVE_LEND_TABLE ORDER BY LEND_ID",
       "200400000002;200500000001;202300000009;202400000003"},
      {"batch move of one archive",
       "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_TYPE_ID = '002',EDIT_NAME = '李四',EDIT_DATE "
       "= '03/05/2024' WHERE ARCHIVE_RECORD_ID = 'A1'",
       1,
       "SELECT ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, EDIT_NAME, EDIT_DATE FROM "
       "QZ_ARCHIVE_MASTER_TABLE WHERE EDIT_DATE = '03/05/2024'",
       "A1,002,李四,2024-03-05"},
      {"delete by category condition",
       "DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE SUBSTRING(ARCHIVE_TYPE_ID FROM 1 FOR 3) = '001'",
       4, "SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE", "A4"},
      {"items without archive",
       "DELETE FROM QZ_ARCHIVE_DETAIL_TABLE WHERE NOT(ARCHIVE_RECORD_ID IN( SELECT "
       "ARCHIVE_RECORD_ID FROM  QZ_ARCHIVE_MASTER_TABLE))",
       1, "SELECT DETAIL_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE ORDER BY DETAIL_RECORD_ID",
       "C1;C2;C3"},
      {"children listed in order",
       "SELECT ARCHIVE_TYPE_NAME FROM QZ_ARCHIVE_TYPE_TABLE WHERE PRIOR_ID = '001' ORDER BY "
       "ORDER_ID",
       -1, nullptr, "行政;业务"},
      {"sibling order compared as a quoted number",
       "SELECT ARCHIVE_TYPE_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE PRIOR_ID = '001' AND ORDER_ID='2'",
       -1, nullptr, "001002"},
  };
  for (const Case &c : cases) {
    // Each case runs in its own transaction so that it meets the untouched fixture. Without that,
    // the delete by category would leave only A4, and the next case would find four items without
    // an archive instead of one.
    db().StartTransaction();
    const QString sql = QString::fromUtf8(c.sql);
    QString got;
    if (c.changes < 0) {
      got = joined(rows(sql));
    } else {
      // Execute returns the number of rows changed. For the returned loans of 2004 it is 2, since
      // 200400000002 was lent that year but is still out.
      EXPECT_EQ(db().Execute(sql), c.changes) << c.what;
      // The check runs before the rollback, inside the same transaction, or it would see the old
      // rows again.
      got = joined(rows(QString::fromUtf8(c.check)));
    }
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(got.toStdString(), std::string(c.expected)) << c.what;
    // A failed EXPECT does not leave the loop, so the rollback is reached after a mismatch too.
    db().Rollback();
  }
}

TEST_F(SqlSemantics, EmptyValuesAreStoredAsBlank) {
  // The empty text arrives in three ways in this test: as a literal in an INSERT, as a literal in
  // an UPDATE and as a bound parameter. Each must end as NULL.
  db().Execute("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('提醒字段','')");
  db().Execute("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('档案编号','是')");
  db().Execute("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('整页打印','否')");
  db().Execute("UPDATE SYS_ID_TABLE SET AUTO_ID = ''  WHERE NAME_ID = '整页打印'");
  db().Execute(
      "UPDATE QZ_ARCHIVE_LEND_TABLE SET RETURN_DATE = :RETURN_DATE WHERE LEND_ID = "
      ":OLD_LEND_ID",
      {{"RETURN_DATE", ""}, {"OLD_LEND_ID", "200400000001"}});
  // A blank is no value: "not equal" does not find it, IS NULL does.
  EXPECT_EQ(column("SELECT NAME_ID FROM SYS_ID_TABLE WHERE AUTO_ID <> 'abc'"),
            QStringList{"档案编号"});
  // The two are 提醒字段, inserted empty, and 整页打印, emptied by the update.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE AUTO_ID IS NULL").toInt(), 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE AUTO_ID = ''").toInt(), 0);
  // Three loans of the fixture are still out; the one whose return date was just emptied is the
  // fourth.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_LEND_TABLE WHERE RETURN_DATE IS NULL").toInt(),
            4);
}

TEST_F(SqlSemantics, SettingsTablesReturnRowsInKeyOrder) {
  // Written in another order than the key's; the login takes the first row it is given.
  db().Execute("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME) VALUES ('ZHANG', 'LI')");
  // This user's id equals the other user's name, so the condition below matches both rows.
  db().Execute("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME) VALUES ('LI', '李四')");
  // The query has no ORDER BY, so the key alone decides. LI must come first although it was
  // inserted last; otherwise a login as LI would get the user ZHANG.
  EXPECT_EQ(column("SELECT USE_ID FROM SYS_USER_TABLE WHERE USE_ID = 'LI' OR USE_NAME = 'LI'"),
            (QStringList{"LI", "ZHANG"}));
  db().Execute(
      "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_TYPE) VALUES "
      "('BX3', 'ArchiveForm', 'M'), ('BX1', 'ArchiveForm', 'MD'), ('BX2', 'ArchiveForm', 'M')");
  // Rows with equal sort values keep key order as well: BX2 comes before BX3, both of type M,
  // although BX3 was inserted first.
  EXPECT_EQ(column("SELECT PRINT_ID FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = 'ArchiveForm' "
                   "ORDER BY PRINT_TYPE"),
            (QStringList{"BX2", "BX3", "BX1"}));
}

// SQLite's own LIKE ignores the case of ASCII letters by default, so this behaviour has to be set
// up by the database layer.
TEST_F(SqlSemantics, LikeTellsCaseApart) {
  for (const char *v : {"A1", "a2", "ab", "档案a", "Ab档案"}) {
    db().Execute("INSERT INTO QZ_TEXT_FIELD1_TABLE (TEXT_FIELD1) VALUES (:V)",
                 {{"V", QString::fromUtf8(v)}});
  }
  // The argument replaces only the %1 mark. Percent signs that come in with the pattern stay and
  // act as LIKE wildcards.
  auto like = [&](const char *pattern) {
    return column(QString::fromUtf8("SELECT TEXT_FIELD1 FROM QZ_TEXT_FIELD1_TABLE WHERE "
                                    "TEXT_FIELD1  LIKE '%1' ORDER BY TEXT_FIELD1")
                      .arg(QString::fromUtf8(pattern)))
        .join(',');
  };
  // A1 and Ab档案 would be found too if case were ignored.
  EXPECT_EQ(like("a%"), "a2,ab");
  // Results follow byte order, so the capital A (41 hex) comes before the small a (61 hex).
  EXPECT_EQ(like("%b%"), "Ab档案,ab");
  EXPECT_EQ(like("%档案%"), "Ab档案,档案a");
  // The underscore stands for exactly one character, of either case.
  EXPECT_EQ(like("_b%"), "Ab档案,ab");
}

// SQLite's default order would follow the code points: 张, 李, 王, 赵, 阿. The GBK order has to hold in
// ORDER BY, in MAX, in comparisons and for columns named with a table alias. The join lists 张三档案
// twice because A1 has two loans, and A9's loan drops out for want of an archive.
TEST_F(SqlSemantics, ChineseTextOrdersByGbk) {
  // Level-1 characters of GB2312 are in pinyin order: a, an, li, wang, zhang, zhao.
  EXPECT_EQ(column("SELECT ARCHIVE_NAME FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_NAME"),
            (QStringList{"阿姨档案", "李四档案", "王五档案", "张三档案", "赵六档案"}));
  // By code points the maximum would be 阿姨档案.
  EXPECT_EQ(scalar("SELECT MAX(ARCHIVE_NAME) FROM QZ_ARCHIVE_MASTER_TABLE").toString(), "赵六档案");
  // 王五档案 begins with the limit but is longer, so it sorts after it and is left out.
  EXPECT_EQ(column("SELECT ARCHIVE_NAME FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_NAME < '王' "
                   "ORDER BY ARCHIVE_NAME"),
            (QStringList{"阿姨档案", "李四档案"}));
  // Equality stays exact.
  EXPECT_EQ(
      scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_NAME = '张三'").toInt(),
      0);
  // Joined names in several columns keep the order too (qualified terms).
  EXPECT_EQ(column("SELECT B.ARCHIVE_NAME FROM QZ_ARCHIVE_LEND_TABLE A,QZ_ARCHIVE_MASTER_TABLE B "
                   "WHERE A.ARCHIVE_RECORD_ID = B.ARCHIVE_RECORD_ID ORDER BY B.ARCHIVE_NAME, "
                   "A.LEND_ID"),
            (QStringList{"李四档案", "王五档案", "张三档案", "张三档案", "赵六档案"}));
}

// The keys mix ASCII, two GBK characters and two characters outside GBK. U+B0A1 is the hard one,
// since its code point has the same number as the GBK code of 啊.
TEST_F(SqlSemantics, KeysWithoutGbkCodesStayApartAndOrderLast) {
  // A key index told 啊 (GBK B0A1) and U+B0A1 apart only if a character without a GBK code is
  // never taken for one.
  db().Execute(QString::fromUtf8(
      "INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES ('啊', '1'), ('\uB0A1', '2'), "
      "('\u20AC', '3'), ('A', '4'), ('一', '5')"));
  // First ASCII, then GBK characters by their code, 啊 (B0A1) before 一 (D2BB), and last those
  // without a code, ordered by code point: U+20AC before U+B0A1.
  EXPECT_EQ(column("SELECT NAME_ID FROM SYS_ID_TABLE ORDER BY NAME_ID"),
            (QStringList{"A", "啊", "一", QString(QChar(0x20AC)), QString(QChar(0xB0A1))}));
  // Only its own row may come back; if the two were mixed up, the row of 啊 with '1' would appear
  // here.
  EXPECT_EQ(column(QString::fromUtf8("SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '\uB0A1'")),
            QStringList{"2"});
  // A range condition must use the same order as ORDER BY: both characters without a code lie
  // above 一, while 啊 lies below it.
  EXPECT_EQ(column("SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID > '一' ORDER BY NAME_ID"),
            (QStringList{"3", "2"}));
}

}  // namespace

// The SQL helpers on the program's database: their failure rules, their results, and values
// with quotes and SQL in them passed through the quoting helper.
#include <QComboBox>
#include <QDir>

#include "library/QZFun.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormats.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "tests/support/ProgramDbTest.h"

namespace {

// Drives the SQL helpers against the program's database and checks both what they answer and what
// is left in the tables. Rows go in through ExecSql, ExecSqlFmt or addSetting and come back
// through the value, number and row readers. Failures split by helper: the executing ones answer
// false, while the readers and OpenSqlQuery throw. Most tests use SYS_ID_TABLE as scratch space,
// with NAME_ID as the unique key and AUTO_ID as free text, and their row counts hold only if it
// starts empty. The helpers find the database by the name in dbName, so SetUp calls db() before
// any of them runs.
class SqlHelpersTest : public qz::test::ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    // Called for its effect alone. It has to follow the base set-up and precede the first helper
    // call, since the helpers receive a name and not this object.
    db();
  }

  // Both texts pass through QuotedStr, so a value may contain quotes. A failing ASSERT in here
  // leaves only this function; the calling test carries on.
  void addSetting(const QString &name, const QString &value) {
    ASSERT_TRUE(ExecSql(dbName, "INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (" +
                                    QuotedStr(name) + ", " + QuotedStr(value) + ")"))
        << name.toStdString();
  }

  const QString dbName = QStringLiteral("QZVeltrumDataBase");
};

TEST_F(SqlHelpersTest, ExecSqlAnswersFalseWithoutAMessage) {
  // This row has to exist before the loop below: it is what makes the third bad statement a
  // duplicate key.
  EXPECT_TRUE(ExecSql(dbName, "INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES ('编号', '1')"));
  const char *bad[] = {
      "INSERT INTO NO_SUCH_TABLE (A) VALUES (1)",
      "THIS IS NO STATEMENT",
      "INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES ('编号', '2')",  // duplicate key
      "UPDATE SYS_ID_TABLE SET NO_SUCH_COLUMN = 1",
      "SELECT getdate()",  // another dialect
  };
  for (const char *sql : bad) EXPECT_FALSE(ExecSql(dbName, sql)) << sql;
  EXPECT_FALSE(ExecSql("NoSuchDatabase", "DELETE FROM SYS_ID_TABLE"));
  // Six failures have happened by now, five statements and one unknown database, and none of them
  // put a message before the user.
  EXPECT_TRUE(responder().messages().isEmpty());
  // The refused duplicate insert neither replaced the row nor added to it, so the first value is
  // still there.
  EXPECT_EQ(GetSqlValue(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '编号'"),
            QString("1"));
  // The Fmt helpers put the arguments in as they are. Quoting is the caller's part, so %s receives
  // '2' with its quotes already on.
  EXPECT_TRUE(ExecSqlFmt(dbName, "UPDATE SYS_ID_TABLE SET AUTO_ID = %s WHERE NAME_ID = %s",
                         {QuotedStr("2"), QuotedStr("编号")}));
  EXPECT_EQ(GetSqlValueFmt(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = %s",
                           {QuotedStr("编号")}),
            QString("2"));
}

TEST_F(SqlHelpersTest, TheReadersLetTheFailureReachTheCallerAndLeaveNothingOpen) {
  const QString bad = "SELECT AUTO_ID FROM NO_SUCH_TABLE";
  EXPECT_THROW(GetSqlValue(dbName, bad), EDatabaseError);
  EXPECT_THROW(GetSqlNumber(dbName, bad), EDatabaseError);
  EXPECT_THROW(GetSqlValues(dbName, bad), EDatabaseError);
  EXPECT_THROW(OpenSqlQuery(dbName, bad), EDatabaseError);
  // The exception type tells where this stops: %d refuses the text while the statement is being
  // formatted, so the text never becomes part of any SQL.
  EXPECT_THROW(GetSqlValueFmt(dbName, "SELECT %d FROM SYS_ID_TABLE", {"1; DROP TABLE X"}),
               EConvertError);
  // A reader that throws has no query to hand back, so the one it created must already be gone
  // from the database's list of data sets.
  EXPECT_TRUE(db().DataSets().isEmpty());
  EXPECT_TRUE(responder().messages().isEmpty());
  // the failure reaches the caller as the engine reported it, for the application's handler
  EXPECT_THROW(GetSqlValue(dbName, bad), EDBEngineError);
}

TEST_F(SqlHelpersTest, NoRowGivesEmptyTextZeroAndNull) {
  // Two columns are selected on purpose: without a row the result is one null value, not a list of
  // two nulls.
  const QString none = "SELECT AUTO_ID, NAME_ID FROM SYS_ID_TABLE WHERE NAME_ID = 'none'";
  // QString compares null and empty as equal, so this accepts either; callers cannot tell a
  // missing row from an empty value by comparing.
  EXPECT_EQ(GetSqlValue(dbName, none), QString());
  EXPECT_EQ(GetSqlNumber(dbName, none), 0.0);
  EXPECT_TRUE(GetSqlValues(dbName, none).isNull());
  EXPECT_TRUE(GetSqlValuesFmt(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = %s",
                              {QuotedStr("none")})
                  .isNull());
}

TEST_F(SqlHelpersTest, ValuesNumbersAndRows) {
  addSetting("金额", "1,234.50");
  addSetting("文字", "abc");
  EXPECT_EQ(GetSqlValue(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '金额'"),
            QString("1,234.50"));
  // The number is read from text and the thousands comma is dropped: "1,234.50" becomes 1234.5.
  EXPECT_DOUBLE_EQ(GetSqlNumber(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '金额'"),
                   1234.5);
  // Text that is no number gives 0 and does not throw, the same answer as for no row at all.
  EXPECT_EQ(GetSqlNumber(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '文字'"), 0.0);
  EXPECT_EQ(GetSqlNumber(dbName, "SELECT COUNT(*) FROM SYS_ID_TABLE"), 2.0);
  EXPECT_EQ(GetSqlValues(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '文字'"),
            QVariant("abc"));
  const QVariant row =
      GetSqlValues(dbName, "SELECT NAME_ID, AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '文字'");
  // The shape follows the column count: one column gave the bare value above, two give a list in
  // SELECT order.
  ASSERT_EQ(row.typeId(), QMetaType::QVariantList);
  EXPECT_EQ(row.toList(), QVariantList({"文字", "abc"}));

  std::unique_ptr<TQuery> query =
      OpenSqlQuery(dbName, "SELECT * FROM SYS_ID_TABLE ORDER BY NAME_ID");
  ASSERT_TRUE(query->Active());
  // With ParamCheck off, colons in the SQL text stay ordinary characters, which the colon test
  // below relies on.
  EXPECT_FALSE(query->ParamCheck);
  EXPECT_EQ(query->RecordCount(), 2);
  query->Last();
  query->First();  // bidirectional
  EXPECT_FALSE(query->Eof());
}

TEST_F(SqlHelpersTest, AColonInsideTheTextIsNoParameter) {
  addSetting("时间", "12:30");
  EXPECT_TRUE(
      ExecSql(dbName, "UPDATE SYS_ID_TABLE SET AUTO_ID = '08:15:00' WHERE NAME_ID = '时间'"));
  EXPECT_EQ(GetSqlValue(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE AUTO_ID = '08:15:00'"),
            QString("08:15:00"));
}

// Each value is stored, searched for and written back. Without the doubled quotes, "x' OR '1'='1"
// would turn the WHERE clause into a condition that is true for all rows.
TEST_F(SqlHelpersTest, QuotedValuesSelectOnlyTheRowThatEqualsThem) {
  const QStringList values = {
      "O'Brien", "x' OR '1'='1", "a'; DROP TABLE SYS_ID_TABLE; --",          "--",
      "' --",    "''",           "'; DELETE FROM SYS_ID_TABLE WHERE '1'='1", "\\'",
      "档案'号",
  };
  for (int i = 0; i < values.size(); ++i) addSetting(QString("row%1").arg(i), values[i]);
  // A bystander row: a condition that matches too much would count it too.
  addSetting("plain", "1");

  for (int i = 0; i < values.size(); ++i) {
    const QString where = " WHERE AUTO_ID = " + QuotedStr(values[i]);
    EXPECT_EQ(GetSqlValue(dbName, "SELECT NAME_ID FROM SYS_ID_TABLE" + where),
              QString("row%1").arg(i))
        << values[i].toStdString();
    // Exactly one match is the real check. The lookup above reads a single value and would not
    // notice further matching rows.
    EXPECT_EQ(GetSqlNumber(dbName, "SELECT COUNT(*) FROM SYS_ID_TABLE" + where), 1.0)
        << values[i].toStdString();
    EXPECT_TRUE(ExecSqlFmt(dbName, "UPDATE SYS_ID_TABLE SET AUTO_ID = %s WHERE NAME_ID = %s",
                           {QuotedStr(values[i]), QuotedStr(QString("row%1").arg(i))}));
  }
  // Nine quoted values and the plain row make 10, so neither the DELETE nor the DROP inside the
  // values ran as a statement.
  EXPECT_EQ(GetSqlNumber(dbName, "SELECT COUNT(*) FROM SYS_ID_TABLE"), values.size() + 1.0);
  EXPECT_EQ(GetSqlValue(dbName, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = 'row2'"),
            values[2]);
}

TEST_F(SqlHelpersTest, DateLiteralsSelectByDate) {
  ASSERT_TRUE(ExecSql(dbName,
                      "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, CREATE_DATE) VALUES "
                      "('A1', '甲', " +
                          SqlDateLiteral(QDate(2024, 3, 5)) + ")"));
  ASSERT_TRUE(ExecSql(dbName,
                      "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, CREATE_DATE) VALUES "
                      "('B2', '乙', " +
                          SqlDateLiteral(QString("2024-12-31")) + ")"));
  EXPECT_EQ(GetSqlValue(dbName, "SELECT USE_ID FROM SYS_USER_TABLE WHERE CREATE_DATE = " +
                                    SqlDateLiteral(QDate(2024, 3, 5))),
            QString("A1"));
  // Inserted as '12/31/2024' and read back as 2024-12-31: the column holds a date, and the text
  // form comes from the session's date format.
  EXPECT_EQ(GetSqlValue(dbName, "SELECT CREATE_DATE FROM SYS_USER_TABLE WHERE USE_ID = 'B2'"),
            QString("2024-12-31"));
  // Of 5 March and 31 December only the latter is after 1 June, hence 1.
  EXPECT_EQ(GetSqlNumber(dbName, "SELECT COUNT(*) FROM SYS_USER_TABLE WHERE CREATE_DATE > " +
                                     SqlDateLiteral(QDate(2024, 6, 1))),
            1.0);
}

TEST_F(SqlHelpersTest, FillComboFromQueryTakesEveryRowAndEndsAfterTheLast) {
  for (const char *name : {"甲", "乙", "丙"}) addSetting(name, "x");
  QComboBox combo;
  combo.addItems({"old"});
  std::unique_ptr<TQuery> query =
      OpenSqlQuery(dbName, "SELECT NAME_ID FROM SYS_ID_TABLE ORDER BY NAME_ID");
  // Parks the query on its last row, so the three items below prove that the fill starts from the
  // first row wherever the query stands.
  query->Last();
  FillComboFromQuery(&combo, query.get(), "NAME_ID");
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  // Three and not four: the "old" entry was cleared. Only membership is checked next, not the
  // order.
  EXPECT_EQ(items.size(), 3);
  EXPECT_TRUE(items.contains("甲") && items.contains("乙") && items.contains("丙"));
  EXPECT_TRUE(query->Eof());
  // a field that is not there fails before the items change
  EXPECT_THROW(FillComboFromQuery(&combo, query.get(), "NO_SUCH_FIELD"), EDatabaseError);
  EXPECT_EQ(combo.count(), 3);
}

TEST_F(SqlHelpersTest, TheServerDialectAsksTheServerForTheDateAndRestoresTheDateSettings) {
  // With the clock fixed, the first RefreshToday has a known answer, and that is the value the
  // failed call further down must leave alone.
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
  RefreshToday();
  EXPECT_EQ(TodayText, QString("2024-03-05"));
  // This engine refuses the other dialect's text; the failure reaches the caller and the
  // session's date settings are as every window expects them.
  CurrentSqlType = urSql_Server;
  EXPECT_THROW(RefreshToday(), EDatabaseError);
  EXPECT_EQ(qz::dates::settings().separator, QChar('-'));
  EXPECT_EQ(qz::dates::settings().shortDateFormat, QString("yyyy-mm-dd"));
  // The failed refresh leaves the previous day's text in place instead of clearing it.
  EXPECT_EQ(TodayText, QString("2024-03-05"));
}

TEST_F(SqlHelpersTest, AliasPath) {
  // Both sides are cleaned, so a trailing or doubled separator makes no difference.
  EXPECT_EQ(QDir::cleanPath(GetAliasPath("VeltrumLink")), QDir::cleanPath(dataDir()));
  EXPECT_EQ(GetAliasPath("NoSuchAlias"), QString());
}

}  // namespace

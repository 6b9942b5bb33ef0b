// SQLite failures reach the program as engine errors with the (code, category, subcode,
// native) that its handler dispatches on; conversion failures carry the handler's markers.
#include <sqlite3.h>

#include "platform/db/DataSet.h"
#include "platform/db/SqliteErrors.h"
#include "tests/platform/db/DbTest.h"

namespace {

using qz::test::DbTest;
using namespace qz::db;

TEST(EngineErrors, SqliteResultsMapToTheEngineCodesInTheProgramsWords) {
  struct Case {
    int sqlite;
    int code, category, subCode;
    const char *words;
  };
  const Case cases[] = {
      {SQLITE_CONSTRAINT_PRIMARYKEY, 9729, 38, 1, "数据库主键重复"},
      {SQLITE_CONSTRAINT_UNIQUE, 9729, 38, 1, "数据库主键重复"},
      {SQLITE_CONSTRAINT_FOREIGNKEY, 9734, 38, 6, "其它的数据库表中存在对该纪录的引用"},
      {SQLITE_CANTOPEN, 10770, 42, 18, "数据库文件不能打开"},
      {SQLITE_CANTOPEN_ISDIR, 10770, 42, 18, "数据库文件不能打开"},
      {SQLITE_NOTADB, 10770, 42, 18, "数据库文件已经损坏，或者不是数据库文件"},
      {SQLITE_TOOBIG, 10029, 39, 45, "数据太大"},
      {SQLITE_BUSY, 10243, 40, 3, "数据库正在被其它程序使用"},
      {SQLITE_BUSY_SNAPSHOT, 10243, 40, 3, "数据库正在被其它程序使用"},
      {SQLITE_LOCKED, 10243, 40, 3, "数据库正在被其它程序使用"},
      // Others have no prompt of their own: the handler shows its general one and the text.
      {SQLITE_CONSTRAINT_NOTNULL, SQLITE_CONSTRAINT, 0, 0, "必须输入的数据为空"},
      {SQLITE_CORRUPT, SQLITE_CORRUPT, 0, 0, "数据库文件已经损坏"},
      {SQLITE_IOERR_SHORT_READ, SQLITE_IOERR, 0, 0, "数据库文件读写错误"},
      {SQLITE_READONLY, SQLITE_READONLY, 0, 0, "数据库文件只能读，不能写入"},
      {SQLITE_FULL, SQLITE_FULL, 0, 0, "磁盘已满，数据不能保存"},
      {SQLITE_ERROR, SQLITE_ERROR, 0, 0, "数据库操作错误"},
  };
  for (const Case &c : cases) {
    const EDBEngineError e = engineError(c.sqlite, "message of the engine");
    ASSERT_EQ(e.ErrorCount(), 2) << c.sqlite;
    EXPECT_EQ(e.Errors[0].ErrorCode, c.code) << c.sqlite;
    EXPECT_EQ(e.Errors[0].Category, c.category) << c.sqlite;
    EXPECT_EQ(e.Errors[0].SubCode, c.subCode) << c.sqlite;
    EXPECT_EQ(e.Errors[0].NativeError, 0) << c.sqlite;
    // The program's words first, the engine's text only as a detail after them.
    EXPECT_EQ(e.Errors[0].Message, QString::fromUtf8(c.words) + "（message of the engine）")
        << c.sqlite;
    EXPECT_EQ(e.Message, e.Errors[0].Message);
    EXPECT_EQ(engineResultText(c.sqlite), QString::fromUtf8(c.words));
    EXPECT_EQ(e.Errors[1].NativeError, c.sqlite) << c.sqlite;
    EXPECT_EQ(e.Errors[1].Message, QString("message of the engine"));
    EXPECT_EQ(e.ClassName(), "EDBEngineError");
  }
  // The dataset's own "changed by another user" check raises the code directly.
  const EDBEngineError changed = engineError(engine::ChangedByOther, "row changed");
  ASSERT_EQ(changed.ErrorCount(), 1);
  EXPECT_EQ(changed.Errors[0].ErrorCode, 10763);
  EXPECT_EQ(changed.Errors[0].Category, 42);
  EXPECT_EQ(changed.Errors[0].SubCode, 11);
}

TEST(EngineErrors, ConversionErrorsCarryTheHandlersMarkers) {
  EXPECT_TRUE(invalidDateError("2024-13-01").Message.contains("is not a valid date"));
  EXPECT_TRUE(invalidDateError("2024-13-01").Message.contains("2024-13-01"));
  EXPECT_TRUE(formatMismatchError("%d").Message.contains(
      "Format '%d' invalid or incompatible with argument"));
  EXPECT_TRUE(invalidIntegerError("x").Message.contains("is not a valid integer value"));
  EXPECT_TRUE(invalidFloatError("x").Message.contains("is not a valid floating point value"));
  EXPECT_EQ(invalidDateError("x").ClassName(), "EConvertError");
}

TEST_F(DbTest, SecondOpenOfAHeldDatabaseIsBusy) {
  db();
  TDatabase second;
  second.AliasName = MainAlias;
  const TDBError e = engineErrorOf([&] { second.Open(); });
  EXPECT_EQ(e.ErrorCode, 10243);
  EXPECT_EQ(e.Category, 40);
  EXPECT_EQ(e.SubCode, 3);
  EXPECT_FALSE(second.Connected());
  // The first connection goes on working.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_COMPOSE_TABLE").toInt(), 2);
}

TEST_F(DbTest, BadSqlIsAnEngineErrorWithTheText) {
  try {
    db().Execute("SELECT NO_SUCH_COLUMN FROM SYS_USER_TABLE");
    FAIL();
  } catch (const EDBEngineError &e) {
    EXPECT_TRUE(e.Message.contains("NO_SUCH_COLUMN")) << e.Message.toStdString();
  }
  EXPECT_THROW(db().Execute("SELECT 1; SELECT 2"), EDatabaseError);
  EXPECT_THROW(db().Execute("   "), EDatabaseError);
  // A failed statement leaves the connection usable.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_COMPOSE_TABLE").toInt(), 2);
}

TEST_F(DbTest, CloseDataSetsClosesEveryRegisteredDataSet) {
  TDatabase d;
  d.AliasName = MainAlias;
  d.DatabaseName = "ClosingDatabase";
  d.KeepConnection = false;
  TQuery a, b;
  for (TQuery *q : {&a, &b}) {
    q->DatabaseName = d.DatabaseName;
    q->SetSQLText("SELECT * FROM SYS_COMPOSE_TABLE");
    q->Open();
  }
  d.registerDataSet(&a);  // once only
  EXPECT_EQ(d.DataSets(), (QList<TDataSet *>{&a, &b}));

  d.KeepConnection = true;
  d.CloseDataSets();
  EXPECT_FALSE(a.Active());
  EXPECT_FALSE(b.Active());
  EXPECT_TRUE(d.DataSets().isEmpty());
  EXPECT_TRUE(d.Connected());  // KeepConnection keeps it

  // Without KeepConnection the last dataset to go takes the connection with it.
  d.KeepConnection = false;
  a.Open();
  a.Close();
  EXPECT_FALSE(d.Connected());

  // Close closes the datasets first.
  b.Open();
  d.Close();
  EXPECT_FALSE(b.Active());
  EXPECT_FALSE(d.Connected());
}

}  // namespace

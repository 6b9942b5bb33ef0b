// Queries on the program's database: fields typed from the schema, parameters, cached updates
// through update texts with :OLD_ parameters, the error handler of a failed apply, joins edited
// in memory, and live queries that write their rows back.
#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "platform/db/UpdateSQL.h"
#include "tests/platform/db/DbTest.h"
#include "tests/platform/db/MemoryDataSet.h"

namespace {

using qz::test::DbTest;

// The user window's update texts: head and table alone on the first line, keyed by :OLD_USE_ID.
void userTexts(TUpdateSQL &u) {
  // SYS_USER and CREATE_DATE appear in this text only, so a cached change to either on an existing
  // row does not reach the table through the modify text below.
  u.InsertSQL = {"insert into SYS_USER_TABLE", "  (USE_ID, USE_NAME, SYS_USER, NOTE, CREATE_DATE)",
                 "values", "  (:USE_ID, :USE_NAME, :SYS_USER, :NOTE, :CREATE_DATE)"};
  // The parameters are spelled in mixed case on purpose: :use_name, :Note and :old_use_id must
  // still find USE_NAME, NOTE and the old value of USE_ID. USE_ID is both set and searched for, so
  // the new key and the old one have to be bound separately.
  u.ModifySQL = {
      "update SYS_USER_TABLE", "set",   "  USE_ID = :USE_ID,",   "  USE_NAME = :use_name,",
      "  NOTE = :Note",        "where", "  USE_ID = :old_use_id"};
  u.DeleteSQL = {"delete from SYS_USER_TABLE", "where", "  USE_ID = :OLD_USE_ID"};
}

// Each test starts from the users 001, 002 and 003, and compares what a dataset holds in its cache
// with what a separate SELECT finds in the table.
class Queries : public DbTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, because the inserts below already use db().
    DbTest::SetUp();
    for (const char *id : {"001", "002", "003"}) {
      // CREATE_DATE is left out and so is NULL in every seeded row; AssignedValuesFollowTheSchema
      // relies on that after its rejected date.
      db().Execute(
          "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER, NOTE) "
          "VALUES (:I, :N, '否', 'note')",
          {{"I", id}, {"N", QString("user%1").arg(id)}});
    }
  }
  // Leaves the query closed, so that a test can still set parameters, cached updates or an update
  // object before Open.
  void query(TQuery &q, const QString &sql) {
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(sql);
  }
  // Reads the table itself and not an open dataset, so cached changes do not show here until they
  // are applied. A NULL note and an empty one both end the text with a bare slash, as in
  // "009/renamed/"; a test that cares about the difference has to ask for NULL separately.
  QStringList users() {
    QStringList out;
    for (const auto &r : rows("SELECT USE_ID, USE_NAME, NOTE FROM SYS_USER_TABLE ORDER BY USE_ID"))
      out << r.value(0).toString() + "/" + r.value(1).toString() + "/" + r.value(2).toString();
    return out;
  }
};

TEST_F(Queries, FieldsComeFromTheSchema) {
  TQuery q;
  // U.* brings columns with a declared type and size, while the three expressions have no column
  // behind them: their types must come from the values, and the string among them reports size 0.
  query(q, "SELECT U.*, 1 + 1 AS TWO, 'x' AS X, 2.5 AS HALF FROM SYS_USER_TABLE U");
  q.Open();
  struct Case {
    const char *name;
    TFieldType type;
    int size;
  };
  const Case cases[] = {
      {"USE_ID", TFieldType::ftString, 6},    {"USE_NAME", TFieldType::ftString, 20},
      {"CREATE_DATE", TFieldType::ftDate, 0}, {"TWO", TFieldType::ftInteger, 0},
      {"X", TFieldType::ftString, 0},         {"HALF", TFieldType::ftFloat, 0}};
  for (const Case &c : cases) {
    TField *f = q.FindField(c.name);
    // An ASSERT, since the next lines dereference the field.
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->DataType(), c.type) << c.name;
    EXPECT_EQ(f->Size(), c.size) << c.name;
  }
  // The origin is the real table name, although the query knows the table only by its alias U.
  EXPECT_EQ(q.FieldByName("USE_ID")->OriginTable, "SYS_USER_TABLE");
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_FALSE(q.CanModify());  // neither cached nor live

  TQuery count;
  query(count, "SELECT COUNT(*) AS N FROM SYS_USER_TABLE WHERE USE_ID > :FROM");
  ASSERT_EQ(count.Params().Count(), 1);
  // Asked for in lower case while the text says :FROM; parameter names match without regard to
  // case.
  count.ParamByName("from").SetAsString("001");
  count.Open();
  // Of 001, 002 and 003, two are greater than "001".
  EXPECT_EQ(count.FieldByName("N")->AsInteger(), 2);
  EXPECT_EQ(count.FieldByName("N")->DataType(), TFieldType::ftInteger);
  // Changing the text closes the query and keeps the values of parameters that stay.
  count.SetSQLText("SELECT USE_ID FROM SYS_USER_TABLE WHERE USE_ID > :From ORDER BY USE_ID");
  EXPECT_FALSE(count.Active());
  // The value set as "from" has survived a new text that spells the parameter :From.
  EXPECT_EQ(count.ParamByName("FROM").AsString(), "001");
  count.Open();
  EXPECT_EQ(count.FieldByName("USE_ID")->AsString(), "002");
  EXPECT_THROW(count.ParamByName("NOPE"), EDatabaseError);
}

TEST_F(Queries, CachedModifyThroughOldKeyChangesExactlyTheOldRow) {
  TQuery q;
  TUpdateSQL update;
  userTexts(update);
  query(q, "SELECT * FROM SYS_USER_TABLE ORDER BY USE_ID");
  q.SetCachedUpdates(true);
  q.SetUpdateObject(&update);
  q.Open();
  ASSERT_TRUE(q.Locate("USE_ID", {"002"}));
  q.Edit();
  q.FieldByName("USE_ID")->SetAsString("009");
  q.FieldByName("USE_NAME")->SetAsString("renamed");
  q.FieldByName("NOTE")->Clear();
  q.Post();
  // Post has only put the change into the cache; the table still holds all three rows as seeded.
  EXPECT_EQ(users(), QStringList({"001/user001/note", "002/user002/note", "003/user003/note"}));
  q.ApplyUpdates();
  // The key changed too: :OLD_USE_ID found the row by the key it had.
  EXPECT_EQ(users(), QStringList({"001/user001/note", "003/user003/note", "009/renamed/"}));
  // users() shows NULL and an empty string alike, so this proves that Clear() was written as NULL.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE NOTE IS NULL").toInt(), 1);

  // No CommitUpdates came after the first apply, yet the next ApplyUpdates must write just the
  // delete and the insert. Running the modify again would look for the key 002, which no row has
  // any more.
  q.First();
  q.Delete();
  q.Append();
  q.FieldByName("USE_ID")->SetAsString("004");
  q.FieldByName("USE_NAME")->SetAsString("new");
  q.FieldByName("CREATE_DATE")->SetAsString("2024-3-5");
  q.Post();
  q.ApplyUpdates();
  q.CommitUpdates();
  EXPECT_EQ(users(), QStringList({"003/user003/note", "004/new/", "009/renamed/"}));
  // The date was assigned as "2024-3-5"; it is stored with month and day padded to two digits.
  EXPECT_EQ(scalar("SELECT CREATE_DATE FROM SYS_USER_TABLE WHERE USE_ID = '004'").toString(),
            "2024-03-05");
}

TEST_F(Queries, FailedApplyRaisesOnUpdateErrorWithTheRowStillCached) {
  TQuery q;
  TUpdateSQL update;
  userTexts(update);
  query(q, "SELECT * FROM SYS_USER_TABLE ORDER BY USE_ID");
  q.SetCachedUpdates(true);
  q.SetUpdateObject(&update);
  q.Open();
  q.Append();
  q.FieldByName("USE_ID")->SetAsString("001");  // the key exists
  q.FieldByName("USE_NAME")->SetAsString("twin");
  q.Post();

  QList<int> codes;
  TUpdateKind kind{};
  // The action parameter is left as it comes, and the error still leaves ApplyUpdates after the
  // handler has run. While the handler runs, the failing row is the current one, which is why its
  // USE_NAME can be checked and Edit() reopens that very row.
  q.OnUpdateError = [&](TDataSet *ds, EDatabaseError &e, TUpdateKind k, TUpdateAction &) {
    kind = k;
    if (auto *engine = dynamic_cast<EDBEngineError *>(&e))
      codes << engine->Errors.first().ErrorCode;
    EXPECT_EQ(ds->FieldByName("USE_NAME")->AsString(), "twin");
    ds->Edit();  // back into editing, as the query dataset's handler does
  };
  EXPECT_THROW(q.ApplyUpdates(), EDBEngineError);
  // The code that an insert with an existing key reports.
  EXPECT_EQ(codes, QList<int>{9729});
  EXPECT_EQ(kind, TUpdateKind::ukInsert);
  // The state is the one the handler left behind, so the key can be mended below without another
  // Edit().
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  EXPECT_TRUE(q.UpdatesPending());
  // Four rows in the cache against three in the table: the failed insert is neither dropped nor
  // written.
  EXPECT_EQ(q.RecordCount(), 4);
  EXPECT_EQ(users().size(), 3);

  // Mended in the cache, the same row applies.
  q.FieldByName("USE_ID")->SetAsString("005");
  q.Post();
  // The handler expects the row "twin" and puts the dataset back into editing; left in place, it
  // would fail its own check when the update of row 002 is refused below.
  q.OnUpdateError = nullptr;
  q.ApplyUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(users().last(), "005/twin/");

  // A row read, then deleted elsewhere: the modify meets nothing and says so.
  ASSERT_TRUE(q.Locate("USE_ID", {"002"}));
  db().Execute("DELETE FROM SYS_USER_TABLE WHERE USE_ID = '002'");
  q.Edit();
  q.FieldByName("NOTE")->SetAsString("late");
  q.Post();
  const TDBError error = engineErrorOf([&] { q.ApplyUpdates(); });
  // The code is made of the other two: 42 * 256 + 11 = 10763.
  EXPECT_EQ(error.ErrorCode, 10763);
  EXPECT_EQ(error.Category, 42);
  EXPECT_EQ(error.SubCode, 11);
  // A modify that met no row stays in the cache, just like the failed insert above.
  EXPECT_TRUE(q.UpdatesPending());
}

TEST_F(Queries, AJoinIsEditableInMemoryWhileCached) {
  db().Execute(
      "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT) "
      "VALUES ('001', 1, 1, '是')");
  // Only user 001 has a row in SYS_RIGHT_TABLE, so the join yields a single row.
  const QString join =
      "SELECT U.USE_ID, U.USE_NAME, R.PROGRAM_ID, R.ADD_RIGHT FROM SYS_USER_TABLE U, "
      "SYS_RIGHT_TABLE R WHERE U.USE_ID = R.USE_ID";
  TQuery plain;
  query(plain, join);
  plain.Open();
  EXPECT_THROW(plain.Edit(), EDatabaseError);
  plain.RequestLive = true;  // a join is never live
  // Closed and opened again so that RequestLive is already set when the query opens.
  plain.Close();
  plain.Open();
  EXPECT_FALSE(plain.CanModify());

  TQuery q;
  query(q, join);
  q.SetCachedUpdates(true);
  q.Open();
  q.Edit();
  q.FieldByName("ADD_RIGHT")->SetAsString("否");
  q.Post();
  q.Append();
  q.FieldByName("USE_ID")->SetAsString("002");
  q.Post();
  // The joined row and the appended one. The latter has no partner in SYS_RIGHT_TABLE and would
  // not come from the SELECT; it exists in the cache alone.
  EXPECT_EQ(q.RecordCount(), 2);
  q.First();
  EXPECT_EQ(q.FieldByName("ADD_RIGHT")->AsString(), "否");
  EXPECT_EQ(scalar("SELECT ADD_RIGHT FROM SYS_RIGHT_TABLE").toString(), "是");
  // Without an update object a join has nothing to write with.
  EXPECT_THROW(q.ApplyUpdates(), EDatabaseError);
  // Drops the edit and the append together: the count returns to 1 and ADD_RIGHT to the value read
  // from the table.
  q.CancelUpdates();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("ADD_RIGHT")->AsString(), "是");
}

// The live query of the save path: "SELECT * FROM T  WHERE C" edits the row it finds or appends
// the missing one, and writes it back.
TEST_F(Queries, LiveQueryEditsExistingAndAppendsMissingRows) {
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, "
      "LEND_DATE, NOTE) VALUES ('L1', 'A1', '张三', '2024-01-02', 'old')");
  // One row to save. An empty string stands for a blank field and must arrive in the table as
  // NULL.
  struct Row {
    const char *id, *name, *lend, *limit, *note;
  };
  // L1 exists already and takes the Edit branch, L2 is missing and takes Append. The quote in the
  // second note must come back unchanged.
  const Row rowsToWrite[] = {{"L1", "李四", "2024-3-5", "", ""},
                             {"L2", "王五", "2024-02-29", "2024-12-31", "带'引号"}};
  for (const Row &r : rowsToWrite) {
    TQuery live;
    // Both flags are set before the text is given and the query opened. The condition carries its
    // value as a literal, so there are no parameters to look for.
    live.RequestLive = true;
    live.ParamCheck = false;
    query(live, QString("SELECT * FROM QZ_ARCHIVE_LEND_TABLE  WHERE LEND_ID = '%1'").arg(r.id));
    live.Open();
    ASSERT_TRUE(live.CanModify());
    if (live.IsEmpty()) {
      live.Append();
      live.FieldByName("LEND_ID")->SetAsString(r.id);
      live.FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A1");
    } else {
      live.Edit();
    }
    live.FieldByName("LEND_NAME")->SetAsString(QString::fromUtf8(r.name));
    live.FieldByName("LEND_DATE")->SetAsString(r.lend);
    live.FieldByName("RETURN_LIMIT_DATE")->SetAsString(r.limit);
    live.FieldByName("NOTE")->SetAsString(QString::fromUtf8(r.note));
    // Without cached updates a live query writes at Post; no ApplyUpdates follows.
    live.Post();
    EXPECT_EQ(live.State(), TDataSetState::dsBrowse);
  }
  const auto stored = rows(
      "SELECT LEND_ID, LEND_NAME, LEND_DATE, RETURN_LIMIT_DATE, NOTE FROM QZ_ARCHIVE_LEND_TABLE "
      "ORDER BY LEND_ID");
  ASSERT_EQ(stored.size(), 2);
  // "2024-3-5" has become "2024-03-05", and the two blanks, one of them over the old note, have
  // become NULL.
  EXPECT_EQ(stored[0], QVariantList({"L1", "李四", "2024-03-05", QVariant(), QVariant()}));
  EXPECT_EQ(stored[1], QVariantList({"L2", "王五", "2024-02-29", "2024-12-31", "带'引号"}));
  EXPECT_TRUE(stored[0][3].isNull());
  EXPECT_TRUE(stored[0][4].isNull());

  // Read back through a dataset: the same values, blanks as NULL.
  TQuery back;
  query(back, "SELECT * FROM QZ_ARCHIVE_LEND_TABLE ORDER BY LEND_ID");
  back.Open();
  EXPECT_EQ(back.FieldByName("LEND_DATE")->AsDateTime().date(), QDate(2024, 3, 5));
  EXPECT_TRUE(back.FieldByName("NOTE")->IsNull());
  back.Next();
  EXPECT_EQ(back.FieldByName("NOTE")->AsString(), "带'引号");

  // Numbers of the archive table, and a live delete.
  TQuery archive;
  archive.RequestLive = true;
  query(archive, "SELECT * FROM QZ_ARCHIVE_MASTER_TABLE");
  archive.Open();
  archive.Append();
  archive.FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A1");
  archive.FieldByName("NUMBER_FIELD1")->SetAsString("12.75");
  archive.FieldByName("NUMBER_FIELD2")->SetAsFloat(3);
  archive.Post();
  archive.Edit();  // the appended row has its identity: it can be edited again
  archive.FieldByName("NUMBER_FIELD2")->SetAsFloat(4.5);
  archive.Post();
  const auto numbers = rows(
      "SELECT NUMBER_FIELD1, NUMBER_FIELD2, NUMBER_FIELD3 FROM "
      "QZ_ARCHIVE_MASTER_TABLE");
  ASSERT_EQ(numbers.size(), 1);
  // The text "12.75" was stored as a number, the second Post replaced 3 with 4.5 in the same row,
  // and the field that was never assigned is NULL.
  EXPECT_EQ(numbers[0], QVariantList({12.75, 4.5, QVariant()}));
  archive.Delete();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 0);
}

// The save path's own form: a live query with cached updates whose inner update object holds
// the window's texts; the old values are the ones read from the table.
TEST_F(Queries, LiveQueryWritesThroughItsInnerUpdateObject) {
  // Declared outside the loop, so one update object serves both queries and outlives each of them.
  TUpdateSQL inner;
  userTexts(inner);
  struct Case {
    const char *condition;
    const char *id;
    const char *name;
    bool existing;
  };
  const Case cases[] = {{"  USE_ID ='002'", "002", "second", true},
                        {"  USE_ID ='007'", "007", "seventh", false}};
  for (const Case &c : cases) {
    TQuery live;
    live.RequestLive = true;
    live.ParamCheck = false;
    live.SetCachedUpdates(true);
    live.SetUpdateObject(&inner);
    query(live, QString("SELECT * FROM SYS_USER_TABLE  WHERE ") + c.condition);
    live.Open();
    EXPECT_EQ(live.IsEmpty(), !c.existing) << c.id;
    if (live.IsEmpty())
      live.Append();
    else
      live.Edit();
    live.FieldByName("USE_ID")->SetAsString(c.id);
    live.FieldByName("USE_NAME")->SetAsString(c.name);
    live.Post();
    // Needed although the query is live: with cached updates on, Post keeps the row in the cache.
    live.ApplyUpdates();
    live.Close();
    live.Open();  // read back by the same condition
    EXPECT_EQ(live.RecordCount(), 1) << c.id;
    EXPECT_EQ(live.FieldByName("USE_NAME")->AsString(), c.name) << c.id;
  }
  // The modify text also sets NOTE, so 002 keeps "note" only because the value read from the table
  // is bound again. The insert of 007 had no note to bind.
  EXPECT_EQ(users(), QStringList({"001/user001/note", "002/second/note", "003/user003/note",
                                  "007/seventh/"}));
}

TEST_F(Queries, LiveEditOfARowDeletedElsewhereIsRefused) {
  TQuery live;
  live.RequestLive = true;
  query(live, "SELECT * FROM SYS_USER_TABLE WHERE USE_ID = '002'");
  live.Open();
  live.Edit();
  live.FieldByName("NOTE")->SetAsString("x");
  // Deleted between Edit and Post, so the dataset still holds a row that its write can no longer
  // find.
  db().Execute("DELETE FROM SYS_USER_TABLE WHERE USE_ID = '002'");
  const TDBError error = engineErrorOf([&] { live.Post(); });
  // The same code as a cached modify that meets no row; here it comes straight from Post, and the
  // dataset stays in editing with the change unsaved.
  EXPECT_EQ(error.ErrorCode, 10763);
  EXPECT_EQ(live.State(), TDataSetState::dsEdit);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_USER_TABLE").toInt(), 2);  // nothing recreated
}

TEST_F(Queries, AssignedValuesFollowTheSchema) {
  TQuery q;
  query(q, "SELECT * FROM SYS_USER_TABLE");
  q.SetCachedUpdates(true);
  q.Open();
  q.Edit();
  q.FieldByName("USE_ID")->SetAsString("ABCDEFGH");
  EXPECT_EQ(q.FieldByName("USE_ID")->AsString(), "ABCDEF");            // character 6
  q.FieldByName("USE_NAME")->SetAsString("一二三四五六七八九十一二");  // 24 bytes into 20
  // The size counts two bytes for each of these characters: twelve make 24, and the ten that are
  // kept fill the 20 exactly. The cut falls between characters, never inside one.
  EXPECT_EQ(q.FieldByName("USE_NAME")->AsString(), "一二三四五六七八九十");
  // Caught by hand and not with EXPECT_THROW, because the text of the message is checked too.
  try {
    q.FieldByName("CREATE_DATE")->SetAsString("2024-13-40");
    ADD_FAILURE() << "date accepted";
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message, "'2024-13-40' is not a valid date");
  }
  // A refused assignment leaves the field with the value it had, here the NULL from SetUp.
  EXPECT_TRUE(q.FieldByName("CREATE_DATE")->IsNull());
}

// Fields the program declares before opening: only they are bound, with their settings.
TEST_F(Queries, DeclaredFieldsAreTheOnlyOnes) {
  TQuery q;
  query(q, "SELECT * FROM SYS_USER_TABLE ORDER BY USE_ID");
  // Constructing a field with the dataset as its first argument is what declares it. Size 0 leaves
  // the size to the column, while the 8 given for USE_NAME holds although the column has 20.
  auto *id = new TField(&q, "USE_ID", TFieldType::ftString, 0);
  auto *name = new TField(&q, "USE_NAME", TFieldType::ftString, 8);
  id->SetDisplayLabel("用户编号");
  name->SetDisplayWidth(12);
  q.Open();
  ASSERT_EQ(q.FieldCount(), 2);
  EXPECT_EQ(q.Fields(0), id);
  EXPECT_EQ(id->Size(), 6);    // from the column
  EXPECT_EQ(name->Size(), 8);  // as declared
  EXPECT_EQ(name->DisplayWidth(), 12);
  EXPECT_EQ(id->DisplayLabel(), "用户编号");
  EXPECT_EQ(name->AsString(), "user001");
  // SELECT * does return NOTE, but with declared fields an undeclared column gets no field.
  EXPECT_EQ(q.FindField("NOTE"), nullptr);
  EXPECT_THROW(new TField(&q, "NOTE", TFieldType::ftString, 0), EDatabaseError);  // open
  // Fields can be declared only while the dataset is closed. A name that the result lacks is
  // accepted here and refused at Open, which leaves the dataset closed.
  q.Close();
  new TField(&q, "NO_SUCH_COLUMN", TFieldType::ftString, 0);
  EXPECT_THROW(q.Open(), EDatabaseError);
  EXPECT_FALSE(q.Active());
}

TEST_F(Queries, ExecSqlAndDatabaseLookup) {
  TQuery q;
  query(q, "UPDATE SYS_USER_TABLE SET NOTE = :NOTE WHERE USE_ID >= :FROM");
  q.ParamByName("NOTE").SetAsString("batch");
  q.ParamByName("FROM").SetAsString("002");
  q.ExecSQL();
  // The comparison is >=, so 002 and 003 are changed and 001 keeps its note.
  EXPECT_EQ(q.RowsAffected(), 2);
  EXPECT_EQ(users(), QStringList({"001/user001/note", "002/user002/batch", "003/user003/batch"}));

  TQuery lost;
  // An unknown database name is not refused when it is set; the error comes from Open.
  lost.DatabaseName = "NoSuchDatabase";
  lost.SetSQLText("SELECT * FROM SYS_USER_TABLE");
  EXPECT_THROW(lost.Open(), EDatabaseError);
  EXPECT_FALSE(lost.Active());

  // Closing the database closes its datasets.
  TQuery open;
  query(open, "SELECT * FROM SYS_USER_TABLE");
  open.Open();
  db().Close();
  EXPECT_FALSE(open.Active());
}

}  // namespace

// Look-up fields: a field of a query that shows a column of another dataset's row found by a
// key field, for the current row, for any row a grid asks for and for the row being painted;
// it follows its key while the row is edited, holds nothing of its own and is never written.
#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "platform/db/UpdateSQL.h"
#include "tests/platform/db/DbTest.h"

namespace {

using qz::test::DbTest;

class LookupFields : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const auto &[id, label] : {std::pair{"001", "文书"}, {"002", "会计"}, {"001002", "合同"}})
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, "
          "ORDER_ID) VALUES (:I, :N, 'G001', 1)",
          {{"I", QString(id)}, {"N", QString::fromUtf8(label)}});
    const char *archives[][2] = {
        {"A1", "001"}, {"A2", "002"}, {"A3", "001002"}, {"A4", "009"}, {"A5", nullptr}};
    for (const auto &a : archives)
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID) VALUES (:R, "
          ":T)",
          {{"R", QString(a[0])}, {"T", a[1] ? QVariant(QString(a[1])) : QVariant()}});

    categories.DatabaseName = qz::db::MainDatabaseName;
    categories.SetSQLText(
        "SELECT ARCHIVE_TYPE_ID,ARCHIVE_TYPE_NAME,ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE");
    categories.Open();

    archivesQuery.DatabaseName = qz::db::MainDatabaseName;
    archivesQuery.SetSQLText("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID");
    new TField(&archivesQuery, "ARCHIVE_RECORD_ID", TFieldType::ftString, 16);
    new TField(&archivesQuery, "ARCHIVE_TYPE_ID", TFieldType::ftString, 26);
    name = new TField(&archivesQuery, "ARCHIVE_TYPE_NAME", TFieldType::ftString, 20);
    name->FieldKind = TFieldKind::fkLookup;
    name->LookupDataSet = &categories;
    name->LookupKeyFields = "ARCHIVE_TYPE_ID";
    name->LookupResultField = "ARCHIVE_TYPE_NAME";
    name->KeyFields = "ARCHIVE_TYPE_ID";
    new TField(&archivesQuery, "EDIT_NAME", TFieldType::ftString, 20);
  }

  QStringList shownNames() {
    QStringList out;
    for (int row = 0; row < archivesQuery.RecordCount(); ++row)
      out << name->textOf(archivesQuery.RowValue(row, name->Index()));
    return out;
  }

  TQuery categories;
  TQuery archivesQuery;
  TField *name = nullptr;
};

TEST_F(LookupFields, ShowTheNameOfEachRowsKeyWhereverTheRowIsRead) {
  archivesQuery.Open();
  ASSERT_EQ(archivesQuery.FieldCount(), 4);
  EXPECT_EQ(name->Index(), 2);
  // A key without a row, and a row without a key, show nothing.
  EXPECT_EQ(shownNames(), QStringList({"文书", "会计", "合同", "", ""}));
  EXPECT_EQ(name->AsString(), QString("文书"));
  archivesQuery.Next();
  EXPECT_EQ(name->AsString(), QString("会计"));
  archivesQuery.Last();
  EXPECT_TRUE(name->IsNull());
  // The row a grid paints shows its own name, not the current row's.
  archivesQuery.SetPaintRow(2);
  EXPECT_EQ(name->DisplayText(), QString("合同"));
  archivesQuery.SetPaintRow(-1);
  EXPECT_TRUE(name->IsNull());
}

TEST_F(LookupFields, FollowTheKeyAndAreNeverWritten) {
  TUpdateSQL update;
  update.ModifySQL = {
      "update QZ_ARCHIVE_MASTER_TABLE", "set",   "  ARCHIVE_TYPE_ID = :ARCHIVE_TYPE_ID,",
      "  EDIT_NAME = :EDIT_NAME",       "where", "  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID"};
  archivesQuery.SetCachedUpdates(true);
  archivesQuery.SetUpdateObject(&update);
  archivesQuery.Open();
  archivesQuery.Edit();
  archivesQuery.FieldByName("ARCHIVE_TYPE_ID")->SetAsString("001002");
  EXPECT_EQ(name->AsString(), QString("合同"));
  // Setting the name is no way to move the archive: the key and the name stay.
  name->SetAsString("会计");
  EXPECT_EQ(name->AsString(), QString("合同"));
  EXPECT_EQ(archivesQuery.FieldByName("ARCHIVE_TYPE_ID")->AsString(), QString("001002"));
  archivesQuery.Cancel();
  EXPECT_EQ(name->AsString(), QString("文书"));

  archivesQuery.Edit();
  archivesQuery.FieldByName("ARCHIVE_TYPE_ID")->SetAsString("002");
  archivesQuery.FieldByName("EDIT_NAME")->SetAsString("甲");
  archivesQuery.Post();
  archivesQuery.ApplyUpdates();
  archivesQuery.CommitUpdates();
  EXPECT_EQ(name->AsString(), QString("会计"));
  EXPECT_EQ(scalar("SELECT ARCHIVE_TYPE_ID || EDIT_NAME FROM QZ_ARCHIVE_MASTER_TABLE WHERE "
                   "ARCHIVE_RECORD_ID = 'A1'")
                .toString(),
            QString("002甲"));
}

TEST_F(LookupFields, ReadTheLookupRowsAgainOnlyWhenTold) {
  archivesQuery.Open();
  EXPECT_EQ(name->AsString(), QString("文书"));
  db().Execute(
      "UPDATE QZ_ARCHIVE_TYPE_TABLE SET ARCHIVE_TYPE_NAME = '档案' WHERE "
      "ARCHIVE_TYPE_ID = '001'");
  categories.Close();
  categories.Open();
  // The names read at the first value stay until the list is read again.
  EXPECT_EQ(name->AsString(), QString("文书"));
  archivesQuery.RefreshLookupLists();
  EXPECT_EQ(name->AsString(), QString("档案"));
  // A closed look-up dataset gives no names; reopening this dataset reads them again.
  categories.Close();
  archivesQuery.Close();
  archivesQuery.Open();
  EXPECT_TRUE(name->IsNull());
  categories.Open();
  archivesQuery.Close();
  archivesQuery.Open();
  EXPECT_EQ(shownNames(), QStringList({"档案", "会计", "合同", "", ""}));
}

TEST_F(LookupFields, NeedTheirKeyField) {
  name->KeyFields = "NO_SUCH_FIELD";
  EXPECT_THROW(archivesQuery.Open(), EDatabaseError);
  EXPECT_FALSE(archivesQuery.Active());
}

}  // namespace

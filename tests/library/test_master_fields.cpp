// The master field definitions: the six default rows, the kind letter of a field type, and
// the column entries, sort keys and captions that a list of archives builds from the rows.
#include "library/MasterFields.h"
#include "tests/library/support/QueryTest.h"

namespace {

using namespace qz::masterfields;
using qz::test::QueryTest;

class MasterFieldsTest : public QueryTest {
 protected:
  TQZQuery *definitions() {
    TQZQuery *q = makeQuery("SYS_ARCHIVE_FIELD_TABLE", "QyFieldName");
    q->SqlType = urStandard;
    auto *update = static_cast<TUpdateSQL *>(q->UpdateObject());
    update->InsertSQL = {
        "insert into SYS_ARCHIVE_FIELD_TABLE",
        "  (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH,",
        "   FIELD_FIND_TYPE, FIELD_ORDER, FIELD_ORDER_TYPE)",
        "values",
        "  (:FIELD_NAME, :FIELD_DISPLAY_NAME, :FIELD_TYPE, :FIELD_WIDTH, :FIELD_DISPLAY_WIDTH,",
        "   :FIELD_FIND_TYPE, :FIELD_ORDER, :FIELD_ORDER_TYPE)"};
    update->ModifySQL = {"update SYS_ARCHIVE_FIELD_TABLE", "set", "  FIELD_NAME = :FIELD_NAME",
                         "where", "  FIELD_NAME = :OLD_FIELD_NAME"};
    update->DeleteSQL = {"delete from SYS_ARCHIVE_FIELD_TABLE", "where",
                         "  FIELD_NAME = :OLD_FIELD_NAME"};
    q->SetSQLText("SELECT * FROM SYS_ARCHIVE_FIELD_TABLE  ORDER BY FIELD_ORDER");
    q->OpenQuery();
    return q;
  }
  void addDefinition(const QString &name, const QString &caption, const QString &type, int order,
                     const QString &sort) {
    db().Execute(
        "INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
        "FIELD_FIND_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE) VALUES "
        "(:N, :C, :T, 'T', 30, 12, :O, :S)",
        {{"N", name}, {"C", caption}, {"T", type}, {"O", order}, {"S", sort}});
  }
};

TEST_F(MasterFieldsTest, TheSixDefaultRowsAreWrittenWithTheirEightColumns) {
  TQZQuery *q = definitions();
  ASSERT_TRUE(q->IsEmpty());
  writeDefaultDefinitions(q);
  EXPECT_EQ(rows("SELECT FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_FIND_TYPE, "
                 "FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_ORDER, FIELD_ORDER_TYPE, "
                 "FIELD_ITERATION FROM SYS_ARCHIVE_FIELD_TABLE ORDER BY FIELD_ORDER"),
            (QList<QVariantList>{
                {"ARCHIVE_ID", "档案编号", "String", "T", 30, 20, 1, "是", QVariant()},
                {"ARCHIVE_NAME", "档案名称", "String", "T", 180, 60, 2, "是", QVariant()},
                {"DATE_FIELD1", "档案日期", "Date", "D", 0, 10, 5, "是", QVariant()},
                {"TEXT_FIELD1", "保密等级", "String", "DT", 50, 20, 6, "是", QVariant()},
                {"TEXT_FIELD2", "存放位置", "String", "DT", 50, 20, 7, "是", QVariant()},
                {"TEXT_NOTE", "档案备注", "String", "T", 255, 120, 21, "是", QVariant()},
            }));
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(q->FieldByName("FIELD_NAME")->AsString(), QString("ARCHIVE_ID"));
}

TEST_F(MasterFieldsTest, ARowThatCannotBeWrittenIsGivenUpAndTheOthersAreWritten) {
  addDefinition("DATE_FIELD1", "旧日期", "Date", 9, "否");
  TQZQuery *q = definitions();
  // The query reports the clash of its row as it does on every save.
  responder().answer("数据库主键重复", qz::mrOk);
  writeDefaultDefinitions(q);
  responder().verifyAllUsed();
  EXPECT_EQ(column("SELECT FIELD_NAME || '/' || FIELD_DISPLAY_NAME FROM SYS_ARCHIVE_FIELD_TABLE "
                   "ORDER BY FIELD_ORDER"),
            QStringList({"ARCHIVE_ID/档案编号", "ARCHIVE_NAME/档案名称", "TEXT_FIELD1/保密等级",
                         "TEXT_FIELD2/存放位置", "DATE_FIELD1/旧日期", "TEXT_NOTE/档案备注"}));
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
}

TEST_F(MasterFieldsTest, FieldTypesGiveTheirKindLettersExactly) {
  const QList<QPair<QString, QString>> kinds = {{"String", "C"}, {"Integer", "N"}, {"Float", "N"},
                                                {"Date", "D"},   {"DATE", "C"},    {"float", "C"},
                                                {"", "C"},       {"Memo", "C"}};
  for (const auto &[type, kind] : kinds)
    EXPECT_EQ(FieldTypeToGridKind(type), kind) << type.toStdString();
}

TEST_F(MasterFieldsTest, DefinitionRowsGiveTheColumnsBetweenTheCategoryAndTheAuditColumns) {
  addDefinition("ARCHIVE_NAME", "题名", "String", 1, "是");
  addDefinition("NUMBER_FIELD1", "页数", "Float", 2, "否");
  addDefinition("ARCHIVE_ID", "档号", "String", 3, "是");
  addDefinition("NO_SUCH_COLUMN", "无此列", "String", 4, "是");
  addDefinition("DATE_FIELD2", "归档日期", "Date", 5, "否");
  TFieldsDataArray fields(40);
  fields[30].FieldName = "LEFT_OVER";
  const MasterColumns columns = buildMasterFieldsData(definitions(), fields);

  EXPECT_EQ(columns.DefinitionFields,
            QStringList({"ARCHIVE_NAME", "NUMBER_FIELD1", "ARCHIVE_ID", "DATE_FIELD2"}));
  EXPECT_EQ(columns.SortCaptions, QStringList({"题名", "档号"}));
  EXPECT_EQ(columns.SortFields, QStringList({"ARCHIVE_NAME", "ARCHIVE_ID"}));
  QStringList names;
  for (const TFieldsData &e : fields) names << e.FieldName;
  EXPECT_EQ(names.mid(0, 12),
            QStringList({"ARCHIVE_TYPE_NAME", "ARCHIVE_NAME", "NUMBER_FIELD1", "ARCHIVE_ID",
                         "DATE_FIELD2", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE",
                         "ARCHIVE_RECORD_ID", "ARCHIVE_TYPE_ID", ""}));
  EXPECT_EQ(names.mid(11).join(""), QString());
  EXPECT_EQ(fields[0].FindCode, QString("BS"));
  EXPECT_EQ(fields[0].FooterText, QString("合计"));
  EXPECT_EQ(fields[1].DisplayWidth, 12);
  EXPECT_EQ(fields[2].FooterText, QString("@Sum"));
  EXPECT_EQ(fields[3].FooterText, QString("@Count"));
  EXPECT_EQ(fields[4].Kind, QString("D"));
  EXPECT_TRUE(fields[8].Visible);
  EXPECT_FALSE(fields[9].Visible);
  EXPECT_FALSE(fields[10].Visible);
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("NUMBER_FIELD1")], QString("页数"));

  // A small array keeps the category and the fixed entries; definitions give way first.
  TFieldsDataArray few(8);
  buildMasterFieldsData(definitions(), few);
  names.clear();
  for (const TFieldsData &e : few) names << e.FieldName;
  EXPECT_EQ(names, QStringList({"ARCHIVE_TYPE_NAME", "ARCHIVE_NAME", "CREATE_NAME", "CREATE_DATE",
                                "EDIT_NAME", "EDIT_DATE", "ARCHIVE_RECORD_ID", "ARCHIVE_TYPE_ID"}));
}

}  // namespace

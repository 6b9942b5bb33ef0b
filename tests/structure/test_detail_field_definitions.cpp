// What a position button reads for the editor, and the editor's save and clear with their
// refusals: one row per position, a slot defined once, unique captions, and a refused save that
// leaves the table as it was.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "structure/DetailFieldDefinitions.h"
#include "tests/structure/support/DetailDefinitionTest.h"

using namespace qz::detailfields;

namespace {

class DetailFieldDefinitions : public qz::test::DetailDefinitionTest {
 protected:
  SlotDefinitionEdit edit(const QString &caption, const QString &kind, const QString &input,
                          const QString &current, int position) {
    SlotDefinitionEdit e;
    e.Caption = caption;
    e.FieldKindText = kind;
    e.InputKindText = input;
    e.FieldName = current;
    e.FieldOrder = QString::number(position);
    return e;
  }
};

TEST_F(DetailFieldDefinitions, PositionButtonsReadTheirRowByPositionOrByColumn) {
  addSeedRows();
  // The name stands at 9 here: positions 1, 2 and 21 find their slot wherever it stands.
  db().Execute(
      "UPDATE SYS_ARCHIVE_DETAIL_FIELD_TABLE SET FIELD_ORDER = 9 WHERE FIELD_NAME = "
      "'DETAIL_ARCHIVE_NAME'");
  addDefinition("DETAIL_TEXT_FIELD2", "存放位置", "String", "DT", 7, "是", 1);
  EXPECT_EQ(positionLookupSql(7),
            QString("SELECT * FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE  FIELD_ORDER = 7"));
  EXPECT_EQ(positionLookupSql(21), QString("SELECT * FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE  "
                                           "FIELD_NAME = 'DETAIL_TEXT_NOTE'"));

  const PositionDefinition seven = readPositionDefinition(7, true);
  EXPECT_EQ(seven.FieldName, QString("DETAIL_TEXT_FIELD2"));
  EXPECT_EQ(seven.FieldDisplayName, QString("存放位置"));
  EXPECT_EQ(seven.FieldType, QString("String"));
  EXPECT_EQ(seven.FieldFindType, QString("DT"));
  EXPECT_EQ(seven.FieldOrderType, QString("是"));
  EXPECT_EQ(seven.FieldIteration, 1);

  EXPECT_EQ(readPositionDefinition(2, true).FieldDisplayName, QString("资料名称"));
  EXPECT_EQ(readPositionDefinition(9, true).FieldName, QString("DETAIL_ARCHIVE_NAME"));
  const PositionDefinition empty = readPositionDefinition(8, true);
  EXPECT_TRUE(empty.FieldName.isEmpty());
  EXPECT_TRUE(empty.FieldDisplayName.isEmpty());
  EXPECT_EQ(empty.FieldIteration, 0);

  // Without a note row, position 21 opens on the note with its fixed caption.
  db().Execute("DELETE FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE FIELD_NAME = 'DETAIL_TEXT_NOTE'");
  const PositionDefinition note = readPositionDefinition(21, true);
  EXPECT_EQ(note.FieldName, QString("DETAIL_TEXT_NOTE"));
  EXPECT_EQ(note.FieldDisplayName, QString("档案备注"));
  EXPECT_EQ(note.FieldType, QString("String"));
  EXPECT_EQ(note.FieldFindType, QString("T"));
}

TEST_F(DetailFieldDefinitions, NothingLoadedGivesTheFixedValuesWithoutReadingTheTable) {
  // Not read at all: even a missing table is not touched.
  db().Execute("DROP TABLE SYS_ARCHIVE_DETAIL_FIELD_TABLE");
  struct Row {
    int position;
    const char *column, *caption;
  };
  const Row rows[] = {{1, "DETAIL_ARCHIVE_ID", "档案编号"},
                      {2, "DETAIL_ARCHIVE_NAME", "档案名称"},
                      {21, "DETAIL_TEXT_NOTE", "档案备注"},
                      {7, "", ""},
                      {20, "", ""}};
  for (const Row &r : rows) {
    const PositionDefinition d = readPositionDefinition(r.position, false);
    EXPECT_EQ(d.FieldName, QString(r.column)) << r.position;
    EXPECT_EQ(d.FieldDisplayName, QString::fromUtf8(r.caption)) << r.position;
    EXPECT_EQ(d.FieldIteration, 0);
    EXPECT_TRUE(d.FieldOrderType.isEmpty());
  }
}

TEST_F(DetailFieldDefinitions, SavedSlotsTakeTheCatalogueValuesAndTheChosenInputKind) {
  addSeedRows();
  struct Row {
    const char *caption, *kind, *input;
    int position;
    bool sort, repeats;
    const char *stored;
  };
  const Row rows[] = {
      {"卷号", "3字符字段", "选择输入", 9, true, true,
       "DETAIL_TEXT_FIELD3|卷号|String|50|20|DT|是|9|1"},
      {"页数", "2数据字段", "选择输入", 10, false, false,
       "DETAIL_NUMBER_FIELD2|页数|Float|0|10|T|否|10|0"},
      {"形成日期", "1日期字段", "直接输入", 11, false, false,
       "DETAIL_DATE_FIELD1|形成日期|Date|0|10|D|否|11|0"},
      {"  责任者 ", "12字符字段", "直接输入", 12, false, false,
       "DETAIL_TEXT_FIELD12|责任者|String|50|20|T|否|12|0"},
      // A caption with a quote is stored as typed.
      {"O'名", "4字符字段", "直接输入", 13, false, false,
       "DETAIL_TEXT_FIELD4|O'名|String|50|20|T|否|13|0"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.kind);
    SlotDefinitionEdit e = edit(QString::fromUtf8(r.caption), QString::fromUtf8(r.kind),
                                QString::fromUtf8(r.input), QString(), r.position);
    e.SortKey = r.sort;
    e.ReportRepeats = r.repeats;
    const SlotDefinitionResult result = saveSlotDefinition(e);
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    EXPECT_TRUE(definitions().contains(QString::fromUtf8(r.stored)))
        << definitions().join("\n").toStdString();
    const QStringList stored = QString::fromUtf8(r.stored).split('|');
    EXPECT_EQ(result.FieldName, stored[0]);
    EXPECT_EQ(result.FieldDisplayName, stored[1]);
    EXPECT_EQ(result.FieldType, stored[2]);
    EXPECT_EQ(result.FieldWidth, stored[3]);
    EXPECT_EQ(result.FieldDisplayWidth, stored[4]);
    EXPECT_EQ(result.FieldFindType, stored[5]);
  }
  EXPECT_EQ(definitions().size(), 3 + 5);

  // The same slot saved again at its own position edits its row.
  SlotDefinitionEdit again = edit("卷宗号", "3字符字段", "直接输入", "DETAIL_TEXT_FIELD3", 9);
  ASSERT_TRUE(saveSlotDefinition(again).Ok);
  EXPECT_TRUE(definitions().contains("DETAIL_TEXT_FIELD3|卷宗号|String|50|20|T|否|9|0"));
  EXPECT_EQ(definitions().size(), 8);

  // The name may stand at a position of the grid while it has no row.
  db().Execute(
      "DELETE FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE FIELD_NAME = 'DETAIL_ARCHIVE_NAME'");
  ASSERT_TRUE(saveSlotDefinition(edit("题名", "名称字段", "直接输入", QString(), 5)).Ok);
  EXPECT_TRUE(definitions().contains("DETAIL_ARCHIVE_NAME|题名|String|180|60|T|否|5|0"));
}

TEST_F(DetailFieldDefinitions, ReplacingAPositionsSlotLeavesOneRowThere) {
  addSeedRows();
  addDefinition("DETAIL_TEXT_FIELD2", "存放位置", "String", "DT", 7);
  // The new slot keeps the caption of the slot it replaces: the old row is gone before the
  // caption is checked.
  const SlotDefinitionResult result =
      saveSlotDefinition(edit("存放位置", "5字符字段", "直接输入", "DETAIL_TEXT_FIELD2", 7));
  ASSERT_TRUE(result.Ok) << result.Message.toStdString();
  EXPECT_EQ(column("SELECT FIELD_NAME FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE FIELD_ORDER = 7"),
            QStringList({"DETAIL_TEXT_FIELD5"}));
  EXPECT_EQ(definitions().size(), 4);
}

TEST_F(DetailFieldDefinitions, ClearingAPositionDeletesItsRow) {
  addSeedRows();
  addDefinition("DETAIL_TEXT_FIELD2", "存放位置", "String", "DT", 7);
  const QStringList before = definitions();

  // An empty position cleared: nothing that exists is deleted.
  SlotDefinitionResult cleared =
      saveSlotDefinition(edit("  ", QString(), "直接输入", QString(), 8));
  ASSERT_TRUE(cleared.Ok);
  EXPECT_EQ(cleared.FieldDisplayName, QString("未定义"));
  EXPECT_TRUE(cleared.FieldName.isEmpty());
  EXPECT_TRUE(cleared.FieldType.isEmpty());
  EXPECT_TRUE(cleared.FieldFindType.isEmpty());
  EXPECT_TRUE(cleared.FieldWidth.isEmpty());
  EXPECT_EQ(definitions(), before);

  cleared = saveSlotDefinition(edit("", "2字符字段", "选择输入", "DETAIL_TEXT_FIELD2", 7));
  ASSERT_TRUE(cleared.Ok);
  EXPECT_EQ(cleared.FieldDisplayName, QString("未定义"));
  EXPECT_EQ(definitions().size(), 3);

  // The fixed positions cannot be cleared.
  SlotDefinitionEdit key = edit("", "编号字段", "直接输入", "DETAIL_ARCHIVE_ID", 1);
  key.FieldKindEnabled = false;
  const SlotDefinitionResult refusal = saveSlotDefinition(key);
  EXPECT_FALSE(refusal.Ok);
  EXPECT_EQ(refusal.Message, QString("该字段是关键字段,必须输入字段名称"));
  EXPECT_EQ(refusal.Focus, EditorFocus::Caption);
  EXPECT_EQ(definitions().size(), 3);
}

TEST_F(DetailFieldDefinitions, RefusedSavesLeaveTheTableAsItWas) {
  addSeedRows();
  addDefinition("DETAIL_TEXT_FIELD2", "存放位置", "String", "DT", 7);
  addDefinition("DETAIL_DATE_FIELD1", "档案日期", "Date", "D", 5);
  const QStringList before = definitions();

  // Each edit is made at position 7, which holds DETAIL_TEXT_FIELD2.
  struct Row {
    const char *caption, *kind, *input;
    int position;
    const char *message;
    EditorFocus focus;
  };
  const Row rows[] = {
      {"新名", "", "直接输入", 7, "必须选择一个字段", EditorFocus::FieldKind},
      {"新名", "3字符字段", " ", 7, "必须选择输入方式", EditorFocus::InputKind},
      {"新名", "编号字段", "直接输入", 7, "第一个字段才能是\"编号字段\"", EditorFocus::FieldKind},
      {"新名", "备注字段", "直接输入", 7, "最后一个字段才能是\"备注字段\"", EditorFocus::FieldKind},
      // These come after the position's previous row was taken away for the new slot.
      {"档案日期", "3字符字段", "直接输入", 7, "字段名称重复", EditorFocus::Caption},
      {"资料名称", "3字符字段", "直接输入", 7, "字段名称重复", EditorFocus::Caption},
      {"新名", "13字符字段", "直接输入", 7, "字段类别错误", EditorFocus::None},
      {"新名", "1日期字段", "直接输入", 7, "该字段已被定义为：档案日期\r\n不能重复定义",
       EditorFocus::None},
      {"新名", "名称字段", "直接输入", 7, "该字段已被定义为：资料名称\r\n不能重复定义",
       EditorFocus::None},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    const SlotDefinitionResult result =
        saveSlotDefinition(edit(QString::fromUtf8(r.caption), QString::fromUtf8(r.kind),
                                QString::fromUtf8(r.input), "DETAIL_TEXT_FIELD2", r.position));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, QString::fromUtf8(r.message));
    EXPECT_EQ(result.Focus, r.focus);
    EXPECT_EQ(definitions(), before);
  }
  // A caption is unique over the table, whatever quotes it holds.
  addDefinition("DETAIL_TEXT_FIELD9", "O'名", "String", "T", 12);
  const SlotDefinitionResult quoted =
      saveSlotDefinition(edit("O'名", "2字符字段", "直接输入", "DETAIL_TEXT_FIELD2", 7));
  EXPECT_EQ(quoted.Message, QString("字段名称重复"));
  // The slot's own caption kept on the same slot is no repeat.
  EXPECT_TRUE(
      saveSlotDefinition(edit("存放位置", "2字符字段", "直接输入", "DETAIL_TEXT_FIELD2", 7)).Ok);
}

TEST_F(DetailFieldDefinitions, AFailedWriteRollsThePositionBack) {
  addSeedRows();
  addDefinition("DETAIL_TEXT_FIELD2", "存放位置", "String", "DT", 7);
  const QStringList before = definitions();
  // A position that is no number cannot be written: the failure reaches the caller and the
  // previous row of the position is back.
  SlotDefinitionEdit bad = edit("卷号", "3字符字段", "直接输入", "DETAIL_TEXT_FIELD2", 7);
  bad.FieldOrder = "七";
  EXPECT_ANY_THROW(saveSlotDefinition(bad));
  EXPECT_EQ(definitions(), before);
  EXPECT_FALSE(db().InTransaction());
}

}  // namespace

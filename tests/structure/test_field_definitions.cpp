// What a position button reads for the row editor, and the editor's save and clear with their
// refusals, on both levels: one row per position, a slot defined once, unique captions, and a
// refused or failed save that leaves the table as it was.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "structure/FieldDefinitions.h"
#include "tests/structure/FieldDefinitionsTest.h"

using namespace qz::fielddefinitions;

namespace {

class FieldDefinitions : public qz::test::LevelTest {
 protected:
  SlotDefinitionEdit edit(const QString &caption, const QString &kind, const QString &input,
                          const QString &currentStem, int position) {
    SlotDefinitionEdit e;
    e.Caption = caption;
    e.FieldKindText = kind;
    e.InputKindText = input;
    e.FieldName = currentStem.isEmpty() ? QString() : col(currentStem);
    e.FieldOrder = QString::number(position);
    return e;
  }
  SlotDefinitionResult save(const SlotDefinitionEdit &e) { return saveSlotDefinition(level(), e); }
};
QZ_BOTH_LEVELS(FieldDefinitions);

TEST_P(FieldDefinitions, PositionButtonsReadTheirRowByPositionOrByColumn) {
  addSeedRows();
  // The name stands at 9 here: positions 1, 2 and 21 find their slot wherever it stands.
  run("UPDATE " + table() + " SET FIELD_ORDER = 9 WHERE FIELD_NAME = '" + col("ARCHIVE_NAME") +
      "'");
  add("TEXT_FIELD2", "存放位置", "String", "DT", 7, "是", 1);
  // Two blanks after WHERE, the position as a plain number.
  EXPECT_EQ(positionLookupSql(level(), 7), "SELECT * FROM " + table() + " WHERE  FIELD_ORDER = 7");
  EXPECT_EQ(positionLookupSql(level(), 13),
            "SELECT * FROM " + table() + " WHERE  FIELD_ORDER = 13");
  const struct {
    int position;
    const char *stem;
  } byColumn[] = {{1, "ARCHIVE_ID"}, {2, "ARCHIVE_NAME"}, {21, "TEXT_NOTE"}};
  for (const auto &b : byColumn)
    EXPECT_EQ(positionLookupSql(level(), b.position),
              "SELECT * FROM " + table() + " WHERE  FIELD_NAME = '" + col(b.stem) + "'");

  const PositionDefinition seven = readPositionDefinition(level(), 7, true);
  EXPECT_EQ(seven.FieldName, col("TEXT_FIELD2"));
  EXPECT_EQ(seven.FieldDisplayName, QString("存放位置"));
  EXPECT_EQ(seven.FieldType, QString("String"));
  EXPECT_EQ(seven.FieldFindType, QString("DT"));
  EXPECT_EQ(seven.FieldWidth, QString("50"));
  EXPECT_EQ(seven.FieldDisplayWidth, QString("20"));
  EXPECT_EQ(seven.FieldOrderType, QString("是"));
  EXPECT_EQ(seven.FieldIteration, 1);

  EXPECT_EQ(readPositionDefinition(level(), 2, true).FieldDisplayName, QString("资料名称"));
  EXPECT_EQ(readPositionDefinition(level(), 9, true).FieldName, col("ARCHIVE_NAME"));
  const PositionDefinition empty = readPositionDefinition(level(), 8, true);
  EXPECT_TRUE(empty.FieldName.isEmpty());
  EXPECT_TRUE(empty.FieldDisplayName.isEmpty());
  EXPECT_EQ(empty.FieldIteration, 0);

  // Without a note row, position 21 opens on the note with its preset.
  run("DELETE FROM " + table() + " WHERE FIELD_NAME = '" + col("TEXT_NOTE") + "'");
  const PositionDefinition note = readPositionDefinition(level(), 21, true);
  EXPECT_EQ(note.FieldName, col("TEXT_NOTE"));
  EXPECT_EQ(note.FieldDisplayName, QString("档案备注"));
  EXPECT_EQ(note.FieldType, QString("String"));
  EXPECT_EQ(note.FieldFindType, QString("T"));
}

TEST_P(FieldDefinitions, NothingLoadedGivesThePresetsWithoutReadingTheTable) {
  // Not read at all: even a missing table is not touched.
  run("DROP TABLE " + table());
  // The archive presets carry their widths; the item presets none.
  struct Row {
    int position;
    const char *stem, *caption, *archiveWidths;
  };
  const Row rows[] = {{1, "ARCHIVE_ID", "档案编号", "30|20"},
                      {2, "ARCHIVE_NAME", "档案名称", "180|80"},
                      {21, "TEXT_NOTE", "档案备注", "160|80"},
                      {7, "", "", "|"},
                      {20, "", "", "|"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.position);
    const PositionDefinition d = readPositionDefinition(level(), r.position, false);
    EXPECT_EQ(d.FieldName, *r.stem ? col(r.stem) : QString());
    EXPECT_EQ(d.FieldDisplayName, QString::fromUtf8(r.caption));
    EXPECT_EQ(d.FieldType, QString(*r.stem ? "String" : ""));
    EXPECT_EQ(d.FieldFindType, QString(*r.stem ? "T" : ""));
    EXPECT_EQ(d.FieldWidth + "|" + d.FieldDisplayWidth,
              archives() ? QString(r.archiveWidths) : QString("|"));
    EXPECT_EQ(d.FieldIteration, 0);
    EXPECT_TRUE(d.FieldOrderType.isEmpty());
    EXPECT_EQ(d.FieldName, presetDefinition(level(), r.position).FieldName);
  }
}

TEST_P(FieldDefinitions, SavedSlotsTakeTheCatalogueValuesAndTheChosenInputKind) {
  addSeedRows();
  struct Row {
    const char *caption, *kind, *input;
    int position;
    bool sort, repeats;
    const char *stored;
  };
  const Row rows[] = {
      {"卷号", "3字符字段", "选择输入", 9, true, true, "TEXT_FIELD3|卷号|String|50|20|DT|是|9|1"},
      {"页数", "2数据字段", "选择输入", 10, false, false,
       "NUMBER_FIELD2|页数|Float|0|10|T|否|10|0"},
      {"形成日期", "1日期字段", "直接输入", 11, false, false,
       "DATE_FIELD1|形成日期|Date|0|10|D|否|11|0"},
      {"  责任者 ", "12字符字段", "直接输入", 12, false, false,
       "TEXT_FIELD12|责任者|String|50|20|T|否|12|0"},
      // A caption with a quote is stored as typed.
      {"O'名", "4字符字段", "直接输入", 13, false, false,
       "TEXT_FIELD4|O'名|String|50|20|T|否|13|0"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.kind);
    SlotDefinitionEdit e = edit(QString::fromUtf8(r.caption), QString::fromUtf8(r.kind),
                                QString::fromUtf8(r.input), QString(), r.position);
    e.SortKey = r.sort;
    e.ReportRepeats = r.repeats;
    const SlotDefinitionResult result = save(e);
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    EXPECT_TRUE(definitions().contains(QString::fromUtf8(r.stored)))
        << definitions().join("\n").toStdString();
    const QStringList stored = QString::fromUtf8(r.stored).split('|');
    EXPECT_EQ(result.FieldName, col(stored[0]));
    EXPECT_EQ(result.FieldDisplayName, stored[1]);
    EXPECT_EQ(result.FieldType, stored[2]);
    EXPECT_EQ(result.FieldWidth, stored[3]);
    EXPECT_EQ(result.FieldDisplayWidth, stored[4]);
    EXPECT_EQ(result.FieldFindType, stored[5]);
  }
  EXPECT_EQ(definitions().size(), 3 + 5);

  // The same slot saved again at its own position edits its row.
  ASSERT_TRUE(save(edit("卷宗号", "3字符字段", "直接输入", "TEXT_FIELD3", 9)).Ok);
  EXPECT_TRUE(definitions().contains("TEXT_FIELD3|卷宗号|String|50|20|T|否|9|0"));
  EXPECT_EQ(definitions().size(), 8);

  // A default note row holds 120; saved again it holds the catalogue's 80.
  run("UPDATE " + table() + " SET FIELD_DISPLAY_WIDTH = 120 WHERE FIELD_NAME = '" +
      col("TEXT_NOTE") + "'");
  ASSERT_TRUE(save(edit("备注", "备注字段", "直接输入", "TEXT_NOTE", 21)).Ok);
  EXPECT_TRUE(definitions().contains("TEXT_NOTE|备注|String|255|80|T|否|21|0"));

  // The name may stand at a position of the grid while it has no row.
  run("DELETE FROM " + table() + " WHERE FIELD_NAME = '" + col("ARCHIVE_NAME") + "'");
  ASSERT_TRUE(save(edit("题名", "名称字段", "直接输入", QString(), 5)).Ok);
  EXPECT_TRUE(definitions().contains("ARCHIVE_NAME|题名|String|180|60|T|否|5|0"));
}

TEST_P(FieldDefinitions, ReplacingAPositionsSlotLeavesOneRowThere) {
  addSeedRows();
  add("TEXT_FIELD2", "存放位置", "String", "DT", 7);
  add("DATE_FIELD1", "档案日期", "Date", "D", 5);
  // The new slot keeps the caption of the slot it replaces.
  struct Row {
    int position;
    const char *caption, *kind, *current, *placed;
  };
  const Row rows[] = {{7, "存放位置", "5字符字段", "TEXT_FIELD2", "TEXT_FIELD5"},
                      {5, "档案日期", "2日期字段", "DATE_FIELD1", "DATE_FIELD2"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.kind);
    const SlotDefinitionResult result =
        save(edit(QString::fromUtf8(r.caption), QString::fromUtf8(r.kind), "直接输入", r.current,
                  r.position));
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    EXPECT_EQ(namesAt(r.position), QStringList({r.placed}));
  }
  EXPECT_EQ(definitions().size(), 5);
  EXPECT_TRUE(definitions().contains("DATE_FIELD2|档案日期|Date|0|10|D|否|5|0"));
}

TEST_P(FieldDefinitions, ClearingAPositionDeletesItsRow) {
  addSeedRows();
  add("TEXT_FIELD2", "存放位置", "String", "DT", 7);
  const QStringList before = definitions();

  // An empty position cleared: nothing that exists is deleted.
  SlotDefinitionResult cleared = save(edit("  ", QString(), "直接输入", QString(), 8));
  ASSERT_TRUE(cleared.Ok);
  EXPECT_EQ(cleared.FieldDisplayName, QString("未定义"));
  EXPECT_TRUE(cleared.FieldName.isEmpty());
  EXPECT_TRUE(cleared.FieldType.isEmpty());
  EXPECT_TRUE(cleared.FieldFindType.isEmpty());
  EXPECT_TRUE(cleared.FieldWidth.isEmpty());
  EXPECT_TRUE(cleared.FieldDisplayWidth.isEmpty());
  EXPECT_EQ(definitions(), before);

  cleared = save(edit("", "2字符字段", "选择输入", "TEXT_FIELD2", 7));
  ASSERT_TRUE(cleared.Ok);
  EXPECT_EQ(cleared.FieldDisplayName, QString("未定义"));
  EXPECT_EQ(definitions().size(), 3);

  // The fixed positions cannot be cleared.
  for (const auto &[position, stem, kind] :
       {std::tuple{1, "ARCHIVE_ID", "编号字段"}, std::tuple{2, "ARCHIVE_NAME", "名称字段"},
        std::tuple{21, "TEXT_NOTE", "备注字段"}}) {
    SlotDefinitionEdit key = edit("", kind, "直接输入", stem, position);
    key.FieldKindEnabled = false;
    const SlotDefinitionResult refusal = save(key);
    EXPECT_FALSE(refusal.Ok);
    EXPECT_EQ(refusal.Message, QString("该字段是关键字段,必须输入字段名称"));
    EXPECT_EQ(refusal.Focus, EditorFocus::Caption);
  }
  EXPECT_EQ(definitions().size(), 3);
}

TEST_P(FieldDefinitions, RefusedSavesLeaveTheTableAsItWas) {
  addSeedRows();
  add("TEXT_FIELD2", "存放位置", "String", "DT", 7);
  add("DATE_FIELD1", "档案日期", "Date", "D", 5);
  add("TEXT_FIELD1", "保密等级", "String", "DT", 6);
  const QStringList before = definitions();

  // Each edit is made at position 7, which holds TEXT_FIELD2.
  struct Row {
    const char *caption, *kind, *input;
    const char *message;
    EditorFocus focus;
  };
  const Row rows[] = {
      {"新名", "", "直接输入", "必须选择一个字段", EditorFocus::FieldKind},
      {"新名", "3字符字段", " ", "必须选择输入方式", EditorFocus::InputKind},
      {"新名", "编号字段", "直接输入", "第一个字段才能是\"编号字段\"", EditorFocus::FieldKind},
      {"新名", "备注字段", "直接输入", "最后一个字段才能是\"备注字段\"", EditorFocus::FieldKind},
      // A slot change refused with a repeated caption keeps the position's row.
      {"档案日期", "3字符字段", "直接输入", "字段名称重复", EditorFocus::Caption},
      {"资料名称", "3字符字段", "直接输入", "字段名称重复", EditorFocus::Caption},
      // A typed kind that is none of the 25 deletes nothing.
      {"新名", "13字符字段", "直接输入", "字段类别错误", EditorFocus::None},
      {"新名", "1日期字段", "直接输入", "该字段已被定义为：档案日期\r\n不能重复定义",
       EditorFocus::None},
      {"新名", "名称字段", "直接输入", "该字段已被定义为：资料名称\r\n不能重复定义",
       EditorFocus::None},
      {"新名", "1字符字段", "直接输入", "该字段已被定义为：保密等级\r\n不能重复定义",
       EditorFocus::None},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    const SlotDefinitionResult result =
        save(edit(QString::fromUtf8(r.caption), QString::fromUtf8(r.kind),
                  QString::fromUtf8(r.input), "TEXT_FIELD2", 7));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, QString::fromUtf8(r.message));
    EXPECT_EQ(result.Focus, r.focus);
    EXPECT_EQ(definitions(), before);
    EXPECT_FALSE(db().InTransaction());
  }
  // The id and the note refused at empty positions of the grid.
  EXPECT_EQ(save(edit("新名", "编号字段", "直接输入", QString(), 3)).Message,
            QString("第一个字段才能是\"编号字段\""));
  EXPECT_EQ(save(edit("新名", "备注字段", "直接输入", QString(), 20)).Message,
            QString("最后一个字段才能是\"备注字段\""));
  // "1字符字段" at 12 while it stands at 6: the empty position 12 gains nothing either.
  const SlotDefinitionResult twelve = save(edit("新名", "1字符字段", "直接输入", QString(), 12));
  EXPECT_EQ(twelve.Message, QString("该字段已被定义为：保密等级\r\n不能重复定义"));
  EXPECT_EQ(definitions(), before);
  // A caption is unique over the table, whatever quotes it holds.
  add("TEXT_FIELD9", "O'名", "String", "T", 12);
  EXPECT_EQ(save(edit("O'名", "2字符字段", "直接输入", "TEXT_FIELD2", 7)).Message,
            QString("字段名称重复"));
  // The slot's own caption kept on the same slot is no repeat.
  EXPECT_TRUE(save(edit("存放位置", "2字符字段", "直接输入", "TEXT_FIELD2", 7)).Ok);
}

TEST_P(FieldDefinitions, AFailedWriteAfterTheDeleteLeavesTheOldDefinition) {
  addSeedRows();
  add("TEXT_FIELD2", "存放位置", "String", "DT", 7);
  const QStringList before = definitions();
  // A position that is no number cannot be written: the failure reaches the caller after the
  // previous row of the position was deleted for the new slot, and that row is back.
  SlotDefinitionEdit bad = edit("卷号", "3字符字段", "直接输入", "TEXT_FIELD2", 7);
  bad.FieldOrder = "七";
  EXPECT_ANY_THROW(save(bad));
  EXPECT_EQ(definitions(), before);
  EXPECT_FALSE(db().InTransaction());
}

// The repeat box follows the level's rule.
TEST_P(FieldDefinitions, TheRepeatBoxShowsForTheLevelsRowTypes) {
  EXPECT_TRUE(repeatBoxShownFor(level(), "String"));
  EXPECT_EQ(repeatBoxShownFor(level(), "Float"), archives());
  for (const char *type : {"Date", "", "string", "DATE"})
    EXPECT_FALSE(repeatBoxShownFor(level(), type)) << type;
  EXPECT_EQ(level().RepeatBoxFollowsChoice, archives());
}

}  // namespace

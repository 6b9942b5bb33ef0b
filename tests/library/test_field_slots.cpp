// The slot catalogue and the position grid: the fixed values of every slot, and the row and
// column of each position.
#include <gtest/gtest.h>

#include "library/FieldSlots.h"

using namespace qz::fieldslots;

namespace {

// The expected names below, such as DETAIL_TEXT_FIELD1, are spelled out in full, so they also pin
// the text of this prefix. A null QString in its place asks for the master level.
const QString P = DetailPrefix;

TEST(FieldSlots, CatalogueHoldsTheFixedValuesOfEverySlot) {
  const QList<SlotSpec> slots_ = slotCatalogue(P);
  // 12 text, 4 date and 6 number slots plus the three named ones make 25.
  ASSERT_EQ(slots_.size(), 25);
  EXPECT_EQ(slotChoiceTexts().first(), QString("1字符字段"));
  // The kinds follow each other in blocks: index 11 is the last text slot and index 12 the first
  // date slot.
  EXPECT_EQ(slotChoiceTexts().mid(11, 2), QStringList({"12字符字段", "1日期字段"}));
  // From index 21 to the end there are four texts, so this also fixes the length of the choice
  // list at 25.
  EXPECT_EQ(slotChoiceTexts().mid(21),
            QStringList({"6数据字段", "编号字段", "名称字段", "备注字段"}));

  struct Row {
    const char *choice, *column, *type;
    int width, displayWidth;
    const char *findType;
  };
  // Text slots 11 and 12 hold 160 characters, the item number 80: the stored widths are not
  // the column sizes.
  const Row rows[] = {{"1字符字段", "DETAIL_TEXT_FIELD1", "String", 50, 20, "T"},
                      {"12字符字段", "DETAIL_TEXT_FIELD12", "String", 50, 20, "T"},
                      {"4日期字段", "DETAIL_DATE_FIELD4", "Date", 0, 10, "D"},
                      {"6数据字段", "DETAIL_NUMBER_FIELD6", "Float", 0, 10, "T"},
                      {"编号字段", "DETAIL_ARCHIVE_ID", "String", 30, 10, "T"},
                      {"名称字段", "DETAIL_ARCHIVE_NAME", "String", 180, 60, "T"},
                      {"备注字段", "DETAIL_TEXT_NOTE", "String", 255, 80, "T"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.choice);
    EXPECT_EQ(columnOfChoice(QString::fromUtf8(r.choice), P), QString(r.column));
    const auto spec = slotOfColumn(r.column, P);
    // The spec is dereferenced below, so a missing slot has to end the test here.
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->ChoiceText, QString::fromUtf8(r.choice));
    EXPECT_EQ(spec->FieldType, QString(r.type));
    EXPECT_EQ(spec->FieldWidth, r.width);
    EXPECT_EQ(spec->FieldDisplayWidth, r.displayWidth);
    EXPECT_EQ(spec->FieldFindType, QString(r.findType));
  }
  // Anything else is no slot: other texts, the master names, names compared by case.
  for (const char *text : {"", "13字符字段", "0日期字段", "3字符字段 ", "字符字段"})
    EXPECT_EQ(columnOfChoice(QString::fromUtf8(text), P), QString()) << text;
  // Each name breaks one rule: empty, no prefix, a number above 12, a leading zero, lower case,
  // and a date slot above 4.
  for (const char *column : {"", "TEXT_FIELD3", "DETAIL_TEXT_FIELD13", "DETAIL_TEXT_FIELD03",
                             "detail_text_field3", "DETAIL_DATE_FIELD5"})
    EXPECT_FALSE(slotOfColumn(column, P)) << column;
  // The master twin: the same slots without the prefix.
  EXPECT_EQ(columnOfChoice("3字符字段", QString()), QString("TEXT_FIELD3"));
}

TEST(FieldSlots, CatalogueOperationsAnswerForBothLevels) {
  // Widths are texts here because DefaultFieldSpec hands them out as strings, so a width of 0 is
  // compared as "0".
  struct Row {
    const char *kindText, *column, *type, *width, *displayWidth, *findType;
  };
  const Row rows[] = {{"7字符字段", "TEXT_FIELD7", "String", "50", "20", "T"},
                      {"2日期字段", "DATE_FIELD2", "Date", "0", "10", "D"},
                      {"6数据字段", "NUMBER_FIELD6", "Float", "0", "10", "T"},
                      {"编号字段", "ARCHIVE_ID", "String", "30", "10", "T"},
                      {"名称字段", "ARCHIVE_NAME", "String", "180", "60", "T"},
                      {"备注字段", "TEXT_NOTE", "String", "255", "80", "T"}};
  for (const QString &prefix : {QString(), DetailPrefix}) {
    for (const Row &r : rows) {
      SCOPED_TRACE((prefix + r.column).toStdString());
      const QString column = prefix + QString::fromLatin1(r.column);
      EXPECT_EQ(SlotKindToFieldName(QString::fromUtf8(r.kindText), prefix), column);
      QString type, width, displayWidth, findType;
      ASSERT_TRUE(DefaultFieldSpec(column, prefix, type, width, displayWidth, findType));
      EXPECT_EQ(type, QString(r.type));
      EXPECT_EQ(width, QString(r.width));
      EXPECT_EQ(displayWidth, QString(r.displayWidth));
      EXPECT_EQ(findType, QString(r.findType));
      EXPECT_TRUE(isSlotColumn(column, prefix));
    }
    // Any other text gives no column, any other name no values: the out values stay as they
    // were.
    for (const char *text : {"", "13字符字段", "字符字段", "7字符字段 "})
      EXPECT_EQ(SlotKindToFieldName(QString::fromUtf8(text), prefix), QString()) << text;
    // A name of the other level is refused too: DETAIL_TEXT_FIELD7 is asked for with the empty
    // prefix, and TEXT_FIELD7 with the detail prefix.
    const QString otherLevel = prefix.isEmpty() ? DetailPrefix : QString();
    for (const QString &column :
         {QString(), QString("ARCHIVE_RECORD_ID"), QString("CREATE_NAME"), prefix + "text_field7",
          prefix + "TEXT_FIELD13", otherLevel + "TEXT_FIELD7"}) {
      SCOPED_TRACE(column.toStdString());
      // Each out value starts with its own letter, so the joined text "twdf" below shows that none
      // of the four was touched.
      QString type = "t", width = "w", displayWidth = "d", findType = "f";
      EXPECT_FALSE(DefaultFieldSpec(column, prefix, type, width, displayWidth, findType));
      EXPECT_EQ(type + width + displayWidth + findType, QString("twdf"));
      EXPECT_FALSE(isSlotColumn(column, prefix));
    }
  }
}

TEST(FieldSlots, PositionsLieOnFourColumnsByFiveRows) {
  struct Row {
    int position, row, column;
  };
  // Positions run along the rows from 1, so the row is (position - 1) / 4 + 1 and the column
  // (position - 1) % 4 + 1. Position 17 gives 16 / 4 + 1 = 5 and 16 % 4 + 1 = 1.
  const Row rows[] = {{1, 1, 1},  {2, 1, 2},  {3, 1, 3},  {4, 1, 4}, {6, 2, 2},
                      {12, 3, 4}, {13, 4, 1}, {17, 5, 1}, {20, 5, 4}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.position);
    EXPECT_EQ(rowOfPosition(r.position), r.row);
    EXPECT_EQ(columnOfPosition(r.position), r.column);
  }
  // The note row and anything outside the grid have no cell.
  for (int outside : {NotePosition, 0, 22, -1}) {
    // Real rows and columns start at 1, which leaves 0 free to mean no cell.
    EXPECT_EQ(rowOfPosition(outside), 0) << outside;
    EXPECT_EQ(columnOfPosition(outside), 0) << outside;
  }
}

}  // namespace

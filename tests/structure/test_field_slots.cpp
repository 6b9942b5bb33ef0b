// The slot catalogue and the 21-position layout: which cell a position is, where a defined
// slot's box goes and which box of a text slot leaves the view.
#include <gtest/gtest.h>

#include "structure/FieldSlots.h"

using namespace qz::fieldslots;

namespace {

const QString P = DetailPrefix;

TEST(FieldSlots, CatalogueHoldsTheFixedValuesOfEverySlot) {
  const QList<SlotSpec> slots_ = slotCatalogue(P);
  ASSERT_EQ(slots_.size(), 25);
  EXPECT_EQ(slotChoiceTexts().first(), QString("1字符字段"));
  EXPECT_EQ(slotChoiceTexts().mid(11, 2), QStringList({"12字符字段", "1日期字段"}));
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
  for (const char *column : {"", "TEXT_FIELD3", "DETAIL_TEXT_FIELD13", "DETAIL_TEXT_FIELD03",
                             "detail_text_field3", "DETAIL_DATE_FIELD5"})
    EXPECT_FALSE(slotOfColumn(column, P)) << column;
  // The master twin: the same slots without the prefix.
  EXPECT_EQ(columnOfChoice("3字符字段", QString()), QString("TEXT_FIELD3"));
}

TEST(FieldSlots, PositionsLieOnFourColumnsByFiveRowsAndTheNoteRow) {
  struct Row {
    int position, row, column;
    QRect button, box;
  };
  const Row rows[] = {
      {1, 1, 1, {0, 10, 65, 20}, {63, 10, 134, 20}},
      {2, 1, 2, {196, 10, 70, 20}, {264, 10, 135, 20}},
      {3, 1, 3, {398, 10, 70, 20}, {466, 10, 135, 20}},
      {4, 1, 4, {600, 10, 70, 20}, {668, 10, 135, 20}},
      {6, 2, 2, {196, 30, 70, 20}, {264, 30, 135, 20}},
      {12, 3, 4, {600, 50, 70, 20}, {668, 50, 135, 20}},
      {13, 4, 1, {0, 70, 65, 20}, {63, 70, 135, 20}},
      {17, 5, 1, {0, 90, 65, 20}, {63, 90, 135, 20}},
      {20, 5, 4, {600, 90, 70, 20}, {668, 90, 135, 20}},
      {21, 0, 0, {0, 110, 65, 20}, {63, 109, 740, 20}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.position);
    EXPECT_EQ(rowOfPosition(r.position), r.row);
    EXPECT_EQ(columnOfPosition(r.position), r.column);
    EXPECT_EQ(buttonGeometry(r.position), r.button);
    EXPECT_EQ(boxGeometry(r.position), r.box);
  }
  for (int outside : {0, 22, -1}) {
    EXPECT_TRUE(buttonGeometry(outside).isNull());
    EXPECT_TRUE(boxGeometry(outside).isNull());
  }
  // The cells of the grid do not overlap, and every one lies inside the grid area (the note
  // row's box starts on the last pixel row of row 5).
  for (int p = 1; p <= 21; ++p) {
    EXPECT_LE(boxGeometry(p).bottom(), LayoutHeight);
    for (int q = p + 1; q <= 20; ++q) EXPECT_FALSE(boxGeometry(p).intersects(boxGeometry(q)));
  }
}

TEST(FieldSlots, BoxesStartInTheirCellsOrOutOfView) {
  const QList<SlotBox> boxes = allBoxes();
  ASSERT_EQ(boxes.size(), 3 + 4 + 12 + 12 + 6);
  QStringList names;
  for (const SlotBox &box : boxes) names << boxName(box);
  names.removeDuplicates();
  EXPECT_EQ(names.size(), boxes.size());
  EXPECT_TRUE(names.contains("QZDBComboEdit_DATE_FIELD4"));
  EXPECT_TRUE(names.contains("QZDBComboEdit_TEXT_FIELD12"));
  EXPECT_TRUE(names.contains("QZDBEdit_TEXT_FIELD12"));
  EXPECT_TRUE(names.contains("QZDBEdit_NUMBER_FIELD6"));

  EXPECT_EQ(startGeometry({BoxKind::Id, 0}), QRect(63, 10, 134, 20));
  EXPECT_EQ(startGeometry({BoxKind::Name, 0}), QRect(264, 10, 135, 20));
  EXPECT_EQ(startGeometry({BoxKind::Note, 0}), QRect(63, 109, 740, 20));
  for (const SlotBox &box : boxes)
    if (box.Kind != BoxKind::Id && box.Kind != BoxKind::Name && box.Kind != BoxKind::Note)
      EXPECT_GE(startGeometry(box).top(), LayoutHeight) << boxName(box).toStdString();
}

TEST(FieldSlots, PlacersRecogniseTheirFindTypeAndColumns) {
  using B = SlotBox;
  struct Row {
    const char *column, *findType;
    double position;
    bool recognised;
    B box;
    std::optional<B> twin;
    bool moves;
    QRect geometry;
    int tabOrder, button;
  };
  const std::optional<B> none;
  const Row rows[] = {
      // A list text slot at 6: its drop-down box in the cell, its plain box out of view.
      {"DETAIL_TEXT_FIELD3",
       "DT",
       6,
       true,
       {BoxKind::TextCombo, 3},
       B{BoxKind::TextPlain, 3},
       true,
       {264, 30, 135, 20},
       6,
       6},
      {"DETAIL_TEXT_FIELD3",
       "T",
       17,
       true,
       {BoxKind::TextPlain, 3},
       B{BoxKind::TextCombo, 3},
       true,
       {63, 90, 135, 20},
       17,
       17},
      // The twin leaves the view also when the position is no cell.
      {"DETAIL_TEXT_FIELD12",
       "T",
       2,
       true,
       {BoxKind::TextPlain, 12},
       B{BoxKind::TextCombo, 12},
       false,
       {},
       0,
       0},
      {"DETAIL_DATE_FIELD4",
       "D",
       20,
       true,
       {BoxKind::DateCombo, 4},
       none,
       true,
       {668, 90, 135, 20},
       20,
       20},
      {"DETAIL_NUMBER_FIELD1",
       "T",
       3,
       true,
       {BoxKind::Number, 1},
       none,
       true,
       {466, 10, 135, 20},
       3,
       3},
      // The name moves only into cells 3-20; at 2 it stays in its starting cell.
      {"DETAIL_ARCHIVE_NAME",
       "T",
       9,
       true,
       {BoxKind::Name, 0},
       none,
       true,
       {63, 50, 135, 20},
       9,
       9},
      {"DETAIL_ARCHIVE_NAME", "T", 2, true, {BoxKind::Name, 0}, none, false, {}, 0, 0},
      // The note goes to the note row whatever its position.
      {"DETAIL_TEXT_NOTE",
       "T",
       5,
       true,
       {BoxKind::Note, 0},
       none,
       true,
       {63, 109, 740, 20},
       22,
       21},
      {"DETAIL_TEXT_NOTE",
       "T",
       0,
       true,
       {BoxKind::Note, 0},
       none,
       true,
       {63, 109, 740, 20},
       22,
       21},
      // Positions that are no cell: 1, 21, fractions, 0.
      {"DETAIL_DATE_FIELD1", "D", 1, true, {BoxKind::DateCombo, 1}, none, false, {}, 0, 0},
      {"DETAIL_DATE_FIELD1", "D", 21, true, {BoxKind::DateCombo, 1}, none, false, {}, 0, 0},
      {"DETAIL_DATE_FIELD1", "D", 5.5, true, {BoxKind::DateCombo, 1}, none, false, {}, 0, 0},
      // Pairs that no placer takes.
      {"DETAIL_ARCHIVE_ID", "T", 1, false},
      {"DETAIL_ARCHIVE_ID", "T", 5, false},
      {"DETAIL_DATE_FIELD2", "T", 5, false},
      {"DETAIL_NUMBER_FIELD2", "DT", 5, false},
      {"DETAIL_NUMBER_FIELD2", "D", 5, false},
      {"DETAIL_TEXT_NOTE", "DT", 21, false},
      {"DETAIL_ARCHIVE_NAME", "DT", 5, false},
      {"TEXT_FIELD3", "T", 5, false},
      {"", "T", 5, false},
      {"DETAIL_TEXT_FIELD3", "", 5, false},
      {"DETAIL_TEXT_FIELD3", "t", 5, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(r.column, r.findType).arg(r.position).toStdString());
    const auto placed = placeSlot(r.column, r.findType, r.position, P);
    ASSERT_EQ(bool(placed), r.recognised);
    if (!placed) continue;
    EXPECT_EQ(placed->Box, r.box);
    EXPECT_EQ(placed->TwinOutOfView, r.twin);
    EXPECT_EQ(placed->Moves, r.moves);
    if (r.moves) EXPECT_EQ(placed->Geometry, r.geometry);
    EXPECT_EQ(placed->TabOrder, r.tabOrder);
    EXPECT_EQ(placed->CaptionButton, r.button);
  }
  // Each placer alone answers only for its own find type.
  EXPECT_FALSE(placeDateSlot("DETAIL_TEXT_FIELD1", "D", 5, P));
  EXPECT_FALSE(placeLookupTextSlot("DETAIL_TEXT_FIELD1", "T", 5, P));
  EXPECT_FALSE(placeNumberSlot("DETAIL_TEXT_FIELD1", "T", 5, P));
  EXPECT_TRUE(placeTextSlot("DETAIL_TEXT_FIELD1", "T", 5, P));
}

}  // namespace

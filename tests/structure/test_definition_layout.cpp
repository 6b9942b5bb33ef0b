// The layout of the definition windows: where the caption button and the box of each
// position stand, where a defined slot's box goes and which box of a text slot leaves the view.
#include <gtest/gtest.h>

#include "structure/DefinitionLayout.h"

using namespace qz::fieldslots;

namespace {

// The rows below name item columns; each runs on the archive columns too.
const QStringList kPrefixes = {DetailPrefix, QString()};

QString onLevel(const char *name, const QString &prefix) {
  QString column = QString::fromUtf8(name);
  if (column.startsWith(DetailPrefix)) return prefix + column.mid(DetailPrefix.size());
  // A column of the other level.
  return prefix.isEmpty() ? DetailPrefix + column : column;
}

TEST(DefinitionLayout, ButtonsAndBoxesStandOnTheGridAndTheNoteRow) {
  struct Row {
    int position;
    QRect button, box;
  };
  const Row rows[] = {
      {1, {0, 10, 65, 20}, {63, 10, 134, 20}},     {2, {196, 10, 70, 20}, {264, 10, 135, 20}},
      {3, {398, 10, 70, 20}, {466, 10, 135, 20}},  {4, {600, 10, 70, 20}, {668, 10, 135, 20}},
      {6, {196, 30, 70, 20}, {264, 30, 135, 20}},  {12, {600, 50, 70, 20}, {668, 50, 135, 20}},
      {13, {0, 70, 65, 20}, {63, 70, 135, 20}},    {17, {0, 90, 65, 20}, {63, 90, 135, 20}},
      {20, {600, 90, 70, 20}, {668, 90, 135, 20}}, {21, {0, 110, 65, 20}, {63, 109, 740, 20}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.position);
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

TEST(DefinitionLayout, BoxesStartInTheirCellsOrOutOfView) {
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
  for (const SlotBox &box : boxes) {
    if (box.Kind != BoxKind::Id && box.Kind != BoxKind::Name && box.Kind != BoxKind::Note) {
      EXPECT_GE(startGeometry(box).top(), LayoutHeight) << boxName(box).toStdString();
    }
  }
}

TEST(DefinitionLayout, PlacersRecogniseTheirFindTypeAndColumns) {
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
  };
  for (const QString &P : kPrefixes)
    for (const Row &r : rows) {
      SCOPED_TRACE(
          QString("%1 %2 %3 %4").arg(P, r.column, r.findType).arg(r.position).toStdString());
      const auto placed = placeSlot(onLevel(r.column, P), r.findType, r.position, P);
      ASSERT_EQ(bool(placed), r.recognised);
      if (!placed) continue;
      EXPECT_EQ(placed->Box, r.box);
      EXPECT_EQ(placed->TwinOutOfView, r.twin);
      EXPECT_EQ(placed->Moves, r.moves);
      if (r.moves) {
        EXPECT_EQ(placed->Geometry, r.geometry);
      }
      EXPECT_EQ(placed->TabOrder, r.tabOrder);
      EXPECT_EQ(placed->CaptionButton, r.button);
    }
  // Pairs that no placer takes.
  struct Unplaced {
    const char *column, *findType;
    double position;
  };
  const Unplaced unplaced[] = {
      {"DETAIL_ARCHIVE_ID", "T", 1},    {"DETAIL_ARCHIVE_ID", "T", 5},
      {"DETAIL_DATE_FIELD2", "T", 5},   {"DETAIL_NUMBER_FIELD2", "DT", 5},
      {"DETAIL_NUMBER_FIELD2", "D", 5}, {"DETAIL_TEXT_NOTE", "DT", 21},
      {"DETAIL_ARCHIVE_NAME", "DT", 5}, {"TEXT_FIELD3", "T", 5},
      {"DETAIL_TEXT_FIELD3", "", 5},    {"DETAIL_TEXT_FIELD3", "t", 5},
  };
  for (const QString &P : kPrefixes) {
    for (const Unplaced &u : unplaced)
      EXPECT_FALSE(placeSlot(onLevel(u.column, P), u.findType, u.position, P))
          << P.toStdString() << u.column << " " << u.findType << " " << u.position;
    EXPECT_FALSE(placeSlot(QString(), "T", 5, P));
    // Each placer alone answers only for its own find type.
    const QString text1 = P + "TEXT_FIELD1";
    EXPECT_FALSE(placeDateSlot(text1, "D", 5, P));
    EXPECT_FALSE(placeLookupTextSlot(text1, "T", 5, P));
    EXPECT_FALSE(placeNumberSlot(text1, "T", 5, P));
    EXPECT_TRUE(placeTextSlot(text1, "T", 5, P));
  }
}

}  // namespace

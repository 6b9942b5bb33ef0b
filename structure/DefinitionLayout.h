#pragma once
// The layout of the definition windows on the position grid: where the caption button and
// the display box of each position stand, the boxes of the slots and where placing a defined
// slot puts its box. No widgets here: the windows apply what these functions decide. The record
// editors lay out the same grid with geometry of their own.
//
// The box names never carry the detail prefix (`QZDBEdit_TEXT_FIELD3`).
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

#include "library/FieldSlots.h"

namespace qz::fieldslots {

inline constexpr int LayoutHeight = 140;   // the grid area; boxes below it are out of view
inline constexpr int OutOfViewTop = 1000;  // where a placer puts the twin it takes away
inline constexpr int BoxWidth = 135;
inline constexpr int IdBoxWidth = 134;
inline constexpr int NoteBoxWidth = 740;
inline constexpr int CellHeight = 20;
inline constexpr int NoteTabOrder = 22;

// The caption button of a position 1-21; an empty rect outside.
QRect buttonGeometry(int position);
// The box of a position 1-20 (135 wide; the id box at position 1 is 134 wide) or the note row
// (21, 740 wide); an empty rect outside.
QRect boxGeometry(int position);

enum class BoxKind { Id, Name, Note, DateCombo, TextCombo, TextPlain, Number };

struct SlotBox {
  BoxKind Kind = BoxKind::Id;
  int Number = 0;
  bool operator==(const SlotBox &) const = default;
};
// "QZDBEdit_ARCHIVE_ID", "QZDBComboEdit_DATE_FIELD2", "QZDBComboEdit_TEXT_FIELD7",
// "QZDBEdit_TEXT_FIELD7", "QZDBEdit_NUMBER_FIELD6", ...
QString boxName(const SlotBox &box);
// Every box of the layout, in tab order of their slots: the id, the name, the note, dates,
// drop-down texts, plain texts, numbers.
QList<SlotBox> allBoxes();
// Where a box stands when the window opens: the id, the name and the note in their cells,
// every other box out of view below the grid.
QRect startGeometry(const SlotBox &box);

// What placing a defined slot does.
struct SlotPlacement {
  SlotBox Box;
  // The other box of a text slot, taken out of view (top 1000) whatever the position.
  std::optional<SlotBox> TwinOutOfView;
  // Whether the box moves into a cell; false for a position outside 3-20 (the note excepted).
  bool Moves = false;
  QRect Geometry;
  int TabOrder = 0;
  // The button that takes the caption; 0 when none does.
  int CaptionButton = 0;
};

// The four placers, each for its find type and family of columns; nothing for a pair it does
// not recognise. The position is compared as a number: only 3, 4, ..., 20 are cells.
std::optional<SlotPlacement> placeDateSlot(const QString &column, const QString &findType,
                                           double position, const QString &prefix);
std::optional<SlotPlacement> placeLookupTextSlot(const QString &column, const QString &findType,
                                                 double position, const QString &prefix);
std::optional<SlotPlacement> placeTextSlot(const QString &column, const QString &findType,
                                           double position, const QString &prefix);
std::optional<SlotPlacement> placeNumberSlot(const QString &column, const QString &findType,
                                             double position, const QString &prefix);
// The placers in this order; the first that recognises the pair answers.
std::optional<SlotPlacement> placeSlot(const QString &column, const QString &findType,
                                       double position, const QString &prefix);

}  // namespace qz::fieldslots

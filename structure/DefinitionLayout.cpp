/*
 * Works out where the boxes and caption buttons of an archive's fields stand on a grid of 20
 * positions in four columns and five rows, plus a separate note row. placeSlot takes a column
 * name, its find type and a position, and tries four placers, each of which returns nothing for a
 * row that is not its own. The result only describes the move: which box, its rectangle and tab
 * order, the caption button, and the twin box to take out of view. The functions keep no state, so
 * they can be called in any order.
 */
#include "structure/DefinitionLayout.h"

#include <cmath>

namespace qz::fieldslots {

namespace {

const QString kTyped = QStringLiteral("T");
const QString kDated = QStringLiteral("D");
const QString kListed = QStringLiteral("DT");

// Pixel positions of the grid. Each box starts two pixels before the end of the button to its
// left: 0 + 65 against 63, 196 + 70 against 264, 398 + 70 against 466, 600 + 70 against 668.
// Button and box values therefore have to be changed together.
constexpr int kRowTops[5] = {10, 30, 50, 70, 90};
constexpr int kButtonLefts[4] = {0, 196, 398, 600};
constexpr int kButtonWidths[4] = {65, 70, 70, 70};
// Not a constant pitch.
constexpr int kBoxLefts[4] = {63, 264, 466, 668};
constexpr int kNoteButtonTop = 110;
constexpr int kNoteBoxTop = 109;
constexpr int kNoteBoxLeft = 63;

// The number n of a column "<prefix><stem>n" with 1 <= n <= count; 0 otherwise.
int numberedColumn(const QString &column, const QString &prefix, const QString &stem, int count) {
  const QString head = prefix + stem;
  if (!column.startsWith(head)) return 0;
  const QString digits = column.mid(head.size());
  if (digits.isEmpty() || digits.startsWith(QLatin1Char('0'))) return 0;
  bool ok = false;
  const int n = digits.toInt(&ok);
  return ok && n >= 1 && n <= count ? n : 0;
}

// Whether a position is a cell of the grid that placed boxes move into: 3, 4, ..., 20.
int cellPosition(double position) {
  if (!std::isfinite(position) || position != std::floor(position)) return 0;
  return position >= 3 && position <= 20 ? int(position) : 0;
}

// An unusable position still yields a placement that names the box, but Moves and the geometry are
// not set. The caller can thus tell a known field that stays put from a column nobody recognises.
SlotPlacement placedAt(const SlotBox &box, double position) {
  SlotPlacement placement;
  placement.Box = box;
  if (const int p = cellPosition(position)) {
    placement.Moves = true;
    placement.Geometry = QRect(kBoxLefts[columnOfPosition(p) - 1], kRowTops[rowOfPosition(p) - 1],
                               BoxWidth, CellHeight);
    placement.TabOrder = p;
    placement.CaptionButton = p;
  }
  return placement;
}

}  // namespace

QRect buttonGeometry(int position) {
  // The note row lies below the grid and has its own coordinates, so it is handled before the
  // range check. Any other position outside 1 to 20 gives a null rectangle, which also keeps the
  // table indexes in bounds.
  if (position == NotePosition)
    return QRect(kButtonLefts[0], kNoteButtonTop, kButtonWidths[0], CellHeight);
  if (position < 1 || position > 20) return QRect();
  const int column = columnOfPosition(position) - 1;
  return QRect(kButtonLefts[column], kRowTops[rowOfPosition(position) - 1], kButtonWidths[column],
               CellHeight);
}

QRect boxGeometry(int position) {
  if (position == NotePosition) return QRect(kNoteBoxLeft, kNoteBoxTop, NoteBoxWidth, CellHeight);
  if (position < 1 || position > 20) return QRect();
  // Position 1 holds the id box, which has a width of its own.
  return QRect(kBoxLefts[columnOfPosition(position) - 1], kRowTops[rowOfPosition(position) - 1],
               position == 1 ? IdBoxWidth : BoxWidth, CellHeight);
}

// The two boxes of one text field differ only in the first part: number 3 is
// QZDBComboEdit_TEXT_FIELD3 as a combo and QZDBEdit_TEXT_FIELD3 as a plain edit. Id, name and note
// ignore the number.
QString boxName(const SlotBox &box) {
  const QString edit = QStringLiteral("QZDBEdit_");
  const QString combo = QStringLiteral("QZDBComboEdit_");
  const QString n = QString::number(box.Number);
  switch (box.Kind) {
    case BoxKind::Id:
      return edit + QStringLiteral("ARCHIVE_ID");
    case BoxKind::Name:
      return edit + QStringLiteral("ARCHIVE_NAME");
    case BoxKind::Note:
      return edit + QStringLiteral("TEXT_NOTE");
    case BoxKind::DateCombo:
      return combo + QStringLiteral("DATE_FIELD") + n;
    case BoxKind::TextCombo:
      return combo + QStringLiteral("TEXT_FIELD") + n;
    case BoxKind::TextPlain:
      return edit + QStringLiteral("TEXT_FIELD") + n;
    case BoxKind::Number:
      return edit + QStringLiteral("NUMBER_FIELD") + n;
  }
  return QString();
}

// Lists 3 + 4 + 12 + 12 + 6 = 37 boxes. The loop limits have to match the counts the placers pass
// to numberedColumn, or a placement could name a box that is not in this list.
QList<SlotBox> allBoxes() {
  QList<SlotBox> boxes{{BoxKind::Id, 0}, {BoxKind::Name, 0}, {BoxKind::Note, 0}};
  for (int n = 1; n <= 4; ++n) boxes.append({BoxKind::DateCombo, n});
  for (int n = 1; n <= 12; ++n) boxes.append({BoxKind::TextCombo, n});
  for (int n = 1; n <= 12; ++n) boxes.append({BoxKind::TextPlain, n});
  for (int n = 1; n <= 6; ++n) boxes.append({BoxKind::Number, n});
  return boxes;
}

// Id, name and note start in their places. The other boxes start out of view and appear only when
// a placement moves them.
QRect startGeometry(const SlotBox &box) {
  switch (box.Kind) {
    case BoxKind::Id:
      return boxGeometry(1);
    case BoxKind::Name:
      return boxGeometry(2);
    case BoxKind::Note:
      return boxGeometry(NotePosition);
    default:
      return QRect(kBoxLefts[0], OutOfViewTop, BoxWidth, CellHeight);
  }
}

std::optional<SlotPlacement> placeDateSlot(const QString &column, const QString &findType,
                                           double position, const QString &prefix) {
  if (findType != kDated) return std::nullopt;
  const int n = numberedColumn(column, prefix, QStringLiteral("DATE_FIELD"), 4);
  if (!n) return std::nullopt;
  return placedAt({BoxKind::DateCombo, n}, position);
}

std::optional<SlotPlacement> placeLookupTextSlot(const QString &column, const QString &findType,
                                                 double position, const QString &prefix) {
  if (findType != kListed) return std::nullopt;
  const int n = numberedColumn(column, prefix, QStringLiteral("TEXT_FIELD"), 12);
  if (!n) return std::nullopt;
  SlotPlacement placement = placedAt({BoxKind::TextCombo, n}, position);
  // A text field has both a combo and a plain box for the same column. Showing one names the other
  // here, so that the two are not on view together.
  placement.TwinOutOfView = SlotBox{BoxKind::TextPlain, n};
  return placement;
}

std::optional<SlotPlacement> placeTextSlot(const QString &column, const QString &findType,
                                           double position, const QString &prefix) {
  if (findType != kTyped) return std::nullopt;
  if (const int n = numberedColumn(column, prefix, QStringLiteral("TEXT_FIELD"), 12)) {
    SlotPlacement placement = placedAt({BoxKind::TextPlain, n}, position);
    placement.TwinOutOfView = SlotBox{BoxKind::TextCombo, n};
    return placement;
  }
  // The name box can be moved to cells 3 to 20. With position 2 it is recognised but not moved,
  // and so keeps its starting place.
  if (column == prefix + QStringLiteral("ARCHIVE_NAME"))
    return placedAt({BoxKind::Name, 0}, position);
  if (column == prefix + QStringLiteral("TEXT_NOTE")) {
    // The note has one place, the note row, whatever position its row names.
    SlotPlacement placement;
    placement.Box = {BoxKind::Note, 0};
    placement.Moves = true;
    placement.Geometry = boxGeometry(NotePosition);
    placement.TabOrder = NoteTabOrder;
    placement.CaptionButton = NotePosition;
    return placement;
  }
  return std::nullopt;
}

std::optional<SlotPlacement> placeNumberSlot(const QString &column, const QString &findType,
                                             double position, const QString &prefix) {
  if (findType != kTyped) return std::nullopt;
  const int n = numberedColumn(column, prefix, QStringLiteral("NUMBER_FIELD"), 6);
  if (!n) return std::nullopt;
  return placedAt({BoxKind::Number, n}, position);
}

std::optional<SlotPlacement> placeSlot(const QString &column, const QString &findType,
                                       double position, const QString &prefix) {
  // The order of the placers does not affect the result, because no row suits two of them: the
  // find types "D" and "DT" have one placer each, and the two that take "T" accept different
  // column names.
  for (auto placer : {placeDateSlot, placeLookupTextSlot, placeTextSlot, placeNumberSlot})
    if (auto placement = placer(column, findType, position, prefix)) return placement;
  return std::nullopt;
}

}  // namespace qz::fieldslots

#pragma once
// The 25 slot columns of a record and the 21-position layout on which the definition windows
// show them: the fixed type, widths and input kind of each slot, the choice texts of the row
// editor, the cells of the 4 x 5 grid and the note row, and where the display box of a defined
// slot goes. No widgets here: the windows apply what these functions decide.
//
// The master and the detail record have the same slots; the detail columns carry the prefix
// "DETAIL_" (`DETAIL_TEXT_FIELD3`), the box names never do (`QZDBEdit_TEXT_FIELD3`).
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace qz::fieldslots {

inline const QString DetailPrefix = QStringLiteral("DETAIL_");

enum class SlotFamily { Text, Date, Number, Id, Name, Note };

struct SlotSpec {
  QString ChoiceText;  // "3字符字段"
  QString Column;      // "DETAIL_TEXT_FIELD3" (with the prefix asked for)
  SlotFamily Family = SlotFamily::Text;
  int Number = 0;     // 1-12 for texts, 1-4 dates, 1-6 numbers; 0 for the id, name and note
  QString FieldType;  // "String", "Date", "Float"
  int FieldWidth = 0;
  int FieldDisplayWidth = 0;
  QString FieldFindType;  // "T" or "D"; a text slot's "DT" is the user's choice
};

// The slots in the row editor's list order: texts 1-12, dates 1-4, numbers 1-6, the id, the
// name, the note.
QList<SlotSpec> slotCatalogue(const QString &prefix);
QStringList slotChoiceTexts();
// The slot of a column, compared exactly; nothing for any other name.
std::optional<SlotSpec> slotOfColumn(const QString &column, const QString &prefix);
// The column of a choice text, compared exactly; '' for any other text.
QString columnOfChoice(const QString &choiceText, const QString &prefix);

// --- the layout ------------------------------------------------------------------------------
inline constexpr int PositionCount = 21;
inline constexpr int NotePosition = 21;
inline constexpr int LayoutHeight = 140;   // the grid area; boxes below it are out of view
inline constexpr int OutOfViewTop = 1000;  // where a placer puts the twin it takes away
inline constexpr int BoxWidth = 135;
inline constexpr int IdBoxWidth = 134;
inline constexpr int NoteBoxWidth = 740;
inline constexpr int CellHeight = 20;
inline constexpr int NoteTabOrder = 22;

// Row 1-5 and column 1-4 of a position 1-20; 0 outside.
int rowOfPosition(int position);
int columnOfPosition(int position);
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

#pragma once
// The 25 slot columns of a record and the 21-position grid on which every layout of them
// stands: the fixed type, widths and input kind of each slot, the choice texts of the row
// editor, and the row and column of a position. No widgets here: the definition windows and
// the record editors lay their controls out from these.
//
// The master and the detail record have the same slots; the detail columns carry the prefix
// "DETAIL_" (`DETAIL_TEXT_FIELD3`).
#include <QList>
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

// --- the position grid -----------------------------------------------------------------------
// Positions 1-20 form a grid of four columns by five rows; 21 is the note row below it.
inline constexpr int PositionCount = 21;
inline constexpr int NotePosition = 21;

// Row 1-5 and column 1-4 of a position 1-20; 0 outside.
int rowOfPosition(int position);
int columnOfPosition(int position);

}  // namespace qz::fieldslots

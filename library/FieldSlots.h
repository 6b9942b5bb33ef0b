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
// True for a slot column of the level (exactly, case included). Only such a name, read from a
// definition table, may become a column name in a statement.
bool isSlotColumn(const QString &column, const QString &prefix);

// The row editor's catalogue operations, for the level's prefix ('' for archives, "DETAIL_"
// for items): the column of a slot kind text ("7字符字段" gives TEXT_FIELD7, any other text
// ''), and the type, width, display width ("30", "10") and input kind of a column, false with
// the out values untouched for a name that is no slot.
QString SlotKindToFieldName(const QString &slotKindText, const QString &prefix);
bool DefaultFieldSpec(const QString &column, const QString &prefix, QString &fieldType,
                      QString &fieldWidth, QString &fieldDisplayWidth, QString &fieldFindType);

// --- the position grid -----------------------------------------------------------------------
// Positions 1-20 form a grid of four columns by five rows; 21 is the note row below it.
inline constexpr int PositionCount = 21;
inline constexpr int NotePosition = 21;

// Row 1-5 and column 1-4 of a position 1-20; 0 outside.
int rowOfPosition(int position);
int columnOfPosition(int position);

}  // namespace qz::fieldslots

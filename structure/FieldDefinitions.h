#pragma once
// Reading and writing the rows of a field definition table, one display position at a time:
// what a position button hands to the row editor, and the editor's save or clear with its
// checks. Archives and items keep their definitions in twin tables (SYS_ARCHIVE_FIELD_TABLE,
// SYS_ARCHIVE_DETAIL_FIELD_TABLE, the item columns prefixed "DETAIL_"); what tells the two
// apart is a `DefinitionLevel`. Every statement runs on the program's database; a typed caption
// enters SQL only as a quoted literal.
#include <QString>
#include <QStringList>

namespace qz::fielddefinitions {

inline const QString Undefined = QStringLiteral("未定义");
inline const QString TypedInput = QStringLiteral("直接输入");
inline const QString ListedInput = QStringLiteral("选择输入");

// The values of a position's row, as the position button hands them to the editor.
struct PositionDefinition {
  QString FieldName;
  QString FieldDisplayName;
  QString FieldType;
  QString FieldFindType;
  QString FieldWidth;
  QString FieldDisplayWidth;
  QString FieldOrderType;
  int FieldIteration = 0;
};

// The record level whose columns a definitions window arranges.
struct DefinitionLevel {
  QString Table;   // the definition table
  QString Prefix;  // of the slot columns: '' for archives, "DETAIL_" for items
  // What positions 1, 2 and 21 open with when their row is missing or nothing is read.
  PositionDefinition IdPreset, NamePreset, NotePreset;
  // The row types for which the editor shows its repeat box ("是否重复提示") when it opens.
  QStringList RepeatBoxTypes;
  // Whether the user's field kind choice hides the box (a date kind) or shows it (any other).
  bool RepeatBoxFollowsChoice = false;
};
// SYS_ARCHIVE_FIELD_TABLE: the box for text and number rows, following the choice.
const DefinitionLevel &archiveLevel();
// SYS_ARCHIVE_DETAIL_FIELD_TABLE: the box for text rows only.
const DefinitionLevel &itemLevel();

// The text that finds a position's row: by column for positions 1, 2 and 21, by FIELD_ORDER
// for the others.
QString positionLookupSql(const DefinitionLevel &level, int position);
// The preset of positions 1, 2 and 21; empty values elsewhere.
PositionDefinition presetDefinition(const DefinitionLevel &level, int position);
// The row of a position when `readTable` (else nothing is read): the row's values, or the
// preset when no row is found.
PositionDefinition readPositionDefinition(const DefinitionLevel &level, int position,
                                          bool readTable);

// Whether the repeat box shows for a row of this type when the editor opens.
bool repeatBoxShownFor(const DefinitionLevel &level, const QString &fieldType);

// What the editor holds when "确定" is pressed.
struct SlotDefinitionEdit {
  QString Caption;        // the caption box's text
  QString FieldKindText;  // the field-kind list's text
  bool FieldKindEnabled = true;
  QString InputKindText;
  bool SortKey = false;
  bool ReportRepeats = false;
  QString FieldName;   // the position's column when the editor opened
  QString FieldOrder;  // the position, "1" to "21"
};

enum class EditorFocus { None, Caption, FieldKind, InputKind };

struct SlotDefinitionResult {
  bool Ok = false;
  // The refusal shown in the prompt box, and the control that takes the focus.
  QString Message;
  EditorFocus Focus = EditorFocus::None;
  // After Ok: what the position now holds ("未定义" and empty values after clearing).
  QString FieldName;
  QString FieldDisplayName;
  QString FieldType;
  QString FieldFindType;
  QString FieldWidth;
  QString FieldDisplayWidth;
};

// Saves the position's definition, or clears the position when the caption is empty. The
// replacement of a position's row is one transaction: a refusal or a failure leaves the table
// as it was. A database failure while writing passes to the caller after the rollback.
SlotDefinitionResult saveSlotDefinition(const DefinitionLevel &level,
                                        const SlotDefinitionEdit &edit);

}  // namespace qz::fielddefinitions

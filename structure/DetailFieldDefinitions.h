#pragma once
// Reading and writing the rows of SYS_ARCHIVE_DETAIL_FIELD_TABLE, one display position at a
// time: what a position button hands to the definition editor, and the editor's save or clear
// with its checks. Every statement runs on the program's database; a typed caption enters SQL
// only as a quoted literal.
#include <QString>

namespace qz::detailfields {

inline const QString DefinitionTable = QStringLiteral("SYS_ARCHIVE_DETAIL_FIELD_TABLE");
inline const QString Undefined = QStringLiteral("未定义");
inline const QString TypedInput = QStringLiteral("直接输入");
inline const QString ListedInput = QStringLiteral("选择输入");

// The values of a position's row, as the position button hands them to the editor.
struct PositionDefinition {
  QString FieldName;
  QString FieldDisplayName;
  QString FieldType;
  QString FieldFindType;
  QString FieldOrderType;
  int FieldIteration = 0;
};

// The text that finds a position's row: by column for positions 1, 2 and 21, by FIELD_ORDER
// for the others.
QString positionLookupSql(int position);
// The row of a position when `readTable` (else nothing is read): the row's values, or the
// fixed values of positions 1, 2 and 21 and empty values elsewhere when no row is found.
PositionDefinition readPositionDefinition(int position, bool readTable);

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
SlotDefinitionResult saveSlotDefinition(const SlotDefinitionEdit &edit);

}  // namespace qz::detailfields

#pragma once
// The master field definitions (SYS_ARCHIVE_FIELD_TABLE) as the windows over the archives use
// them: the six default rows written into an empty table, and the column descriptions, sort
// keys and slot captions built from the rows.
#include <QList>
#include <QString>
#include <QStringList>

#include "library/QZFun.h"

class TDataSet;
class TQZQuery;

namespace qz::masterfields {

// One default definition row; its sort flag is "是".
struct DefaultDefinition {
  const char *FieldName;
  const char *DisplayName;
  const char *Type;
  const char *FindType;
  int Width;
  int DisplayWidth;
  int Order;
};
// The six rows, in the order they are written.
const QList<DefaultDefinition> &defaultDefinitions();

// Appends and posts the six rows one by one through `definitions`, an open query on the
// definitions table whose update object writes the eight columns of a row. A row that fails
// is given up (cancelled) and the others are still written. Leaves the query on its first row.
void writeDefaultDefinitions(TQZQuery *definitions);

// The kind letter of a FIELD_TYPE: "String" "C", "Integer" and "Float" "N", "Date" "D", any
// other text "C" (compared exactly).
QString FieldTypeToGridKind(const QString &fieldType);

// A definition names a master column only when the archive table has it: nothing else may
// reach a list's SQL as a column name.
bool isMasterColumn(const QString &name);

// The column entry of the definitions' current row: its column, caption, display width, kind
// and find type, shown; footer "@Count" for ARCHIVE_ID, "@Sum" for a number column.
TFieldsData definitionEntry(TDataSet *definitions);

// What the column entries of the definitions also give.
struct MasterColumns {
  QStringList DefinitionFields;  // the defined master columns, in FIELD_ORDER order
  QStringList SortCaptions;      // the captions of the rows flagged "是", and their columns
  QStringList SortFields;
};

// The fields array of a list of archives: every entry cleared, then the category's name
// (find code "BS", footer "合计"), one entry per definition row of a master column in the
// query's order, the audit columns and the hidden record id and category code. Entries that
// do not fit are left out, the fixed ones last. Each definition's caption becomes its slot's
// entry of MasterFieldCaptions.
MasterColumns buildMasterFieldsData(TQZQuery *definitions, TFieldsDataArray &fieldsData);

}  // namespace qz::masterfields

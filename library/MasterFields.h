#pragma once
// The field definitions (SYS_ARCHIVE_FIELD_TABLE for archives, SYS_ARCHIVE_DETAIL_FIELD_TABLE
// for items) as the windows over the records use them: the default rows written into an empty
// table, the rows a window may use, and what the lists build from them: column descriptions,
// print fields, sort keys, slot captions, the order of the list's fields and the archive
// list's save checks.
//
// A FIELD_NAME read from a definition table becomes a column name in statements; only a slot
// column of the table's level (library/FieldSlots) is taken, any other row is passed over.
#include <QList>
#include <QString>
#include <QStringList>

#include "library/QZFun.h"

class TDataSet;
class TQZQuery;
class TUpdateSQL;

namespace qz::masterfields {

inline const QString MasterDefinitionTable = QStringLiteral("SYS_ARCHIVE_FIELD_TABLE");
inline const QString DetailDefinitionTable = QStringLiteral("SYS_ARCHIVE_DETAIL_FIELD_TABLE");
inline const QString SortKeyFlag = QStringLiteral("是");

// The reader's text of a definition table: its rows in FIELD_ORDER order.
QString definitionsSql(const QString &table);
// The update texts of a query on a definition table: the eight columns a window writes,
// rows found by the old FIELD_NAME.
void setDefinitionUpdateTexts(TUpdateSQL &update, const QString &table);

// --- default rows -----------------------------------------------------------------------------
struct DefaultDefinition {
  const char *FieldName;
  const char *DisplayName;
  const char *Type;
  const char *FindType;
  int Width;
  int DisplayWidth;
  int Order;
  const char *OrderType;  // "是", or "" (left empty)
};
// The six archive rows (every one a sort key) and the three item rows (no sort flag), in the
// order they are written.
const QList<DefaultDefinition> &defaultDefinitions();
const QList<DefaultDefinition> &defaultDetailDefinitions();
// The default rows of a definition table; none for any other table.
const QList<DefaultDefinition> &defaultDefinitionsOf(const QString &table);

// Appends and posts the rows one by one through `definitions`, an open query on the definitions
// table whose update object writes the eight columns of a row (FIELD_ITERATION stays empty).
// A row that fails is cancelled and the others are still written; rows posted before it stay.
// With `passFailureOn` the first failure ends the writing instead and reaches the caller, the
// row cancelled. Leaves the query browsing its first row.
void writeDefaultDefinitions(TQZQuery *definitions, const QList<DefaultDefinition> &rows,
                             bool passFailureOn = false);
void writeDefaultDefinitions(TQZQuery *definitions);  // the six archive rows

// Reopens `definitions` with the table's reader text and, when it holds no row, writes the
// table's default rows; a table with at least one row is left alone. True when it wrote.
bool EnsureDefaultFieldDefinitions(TQZQuery *definitions, const QString &table);
// The archive browser's: on SYS_ARCHIVE_FIELD_TABLE.
bool EnsureDefaultMasterFields(TQZQuery *definitions);

// --- the rows a window uses -------------------------------------------------------------------
struct DefinitionRow {
  QString FieldName;
  QString DisplayName;
  QString FieldType;
  QString FindType;
  QString OrderType;
  int DisplayWidth = 0;  // FIELD_DISPLAY_WIDTH read as a number, to the nearest integer
};
// The rows of an open definitions query in its order that name a slot column of the level
// ('' archives, "DETAIL_" items). The query is left on its first row.
QList<DefinitionRow> readDefinitionRows(TDataSet *definitions, const QString &prefix);

// The kind letter of a FIELD_TYPE: "String" "C", "Integer" and "Float" "N", "Date" "D", any
// other text "C" (compared exactly).
QString FieldTypeToGridKind(const QString &fieldType);

// A slot's caption as its entry of MasterFieldCaptions (DetailFieldCaptions); other names are
// ignored.
void StoreMasterFieldCaption(const QString &column, const QString &caption);
void StoreDetailFieldCaption(const QString &column, const QString &caption);

// --- column descriptions and print fields -------------------------------------------------------
// How a window's fields array is laid out around its definition rows.
struct FieldArrayLayout {
  QString Prefix;  // '' archives, "DETAIL_" items
  int Size = 0;    // entries of the fields array, and of the print lists' part that is rebuilt
  // Entry 0 is the category's name ARCHIVE_TYPE_NAME "档案类别" (width 20, footer "合计").
  bool CategoryEntry = false;
  QString CategoryFindType;
  QString CountColumn;  // the defined column with the footer "@Count"
  QString TotalColumn;  // the defined column with the static footer "合计"
  QString PrintLetter;  // "M" or "D"
  // After the definition rows; the first TailPrinted of them go into the print lists too.
  QList<TFieldsData> Tail;
  int TailPrinted = 0;
  // Without any definition row: fixed entries from FallbackStart (printed from
  // FallbackPrintStart; their captions stored as the slots' display names), then FallbackTail.
  int FallbackStart = 0;
  int FallbackPrintStart = 0;
  QList<TFieldsData> Fallback;
  QList<TFieldsData> FallbackTail;
};
// The archive browser's 48 entries (no search type on the category), the deletion review
// window's 40 ("BS" on the category, no fallback captions) and the item list's 58.
FieldArrayLayout masterBrowserLayout();
FieldArrayLayout reviewWindowLayout();
FieldArrayLayout detailListLayout();

// A print list the builder fills, with the flags of its entries (caption placeholders in
// braces, in square brackets).
struct PrintList {
  TPrintFieldsArray *Fields = nullptr;
  bool AsMasterField = false;
  bool AsDetailField = false;
};

// What the rows also give.
struct MasterColumns {
  QStringList DefinitionFields;  // the defined columns, in FIELD_ORDER order
  QStringList SortCaptions;      // the captions of the rows flagged "是", and their columns
  QStringList SortFields;
};

// Clears the layout's entries of the fields array and of the print lists, then fills them from
// the definition rows of `definitions` (an open query; null or closed counts as no rows): one
// entry per usable row (column, caption, display width, kind, find type, shown; the footers
// the layout names, "@Sum" under a number column), then the fixed entries. Entries that do not
// fit are left out, the fixed ones last. Each row's caption becomes its slot's display name.
MasterColumns buildFieldArrays(TDataSet *definitions, const FieldArrayLayout &layout,
                               TFieldsDataArray &fieldsData, const QList<PrintList> &prints = {});
// The browser's: 48 column descriptions, MasterPrintFields (both flags) and DetailPrintFields
// (the first flag), entries 0-47 of each.
MasterColumns BuildMasterFieldArrays(TDataSet *definitions, TFieldsDataArray &fieldsData,
                                     TPrintFieldsArray &masterPrintFields,
                                     TPrintFieldsArray &detailPrintFields);
// The deletion review window's 40 entries.
MasterColumns buildMasterFieldsData(TDataSet *definitions, TFieldsDataArray &fieldsData);
// The item list's 58 entries and its item print fields (letter "D", the second flag).
MasterColumns BuildDetailFieldArrays(TDataSet *definitions, TFieldsDataArray &fieldsData,
                                     TPrintFieldsArray &itemPrintFields);

// --- the list's fields ------------------------------------------------------------------------
// Declares the fields of an archive list, in the order its windows show them: the record id,
// the category id, the category's name ARCHIVE_TYPE_NAME (display width 20; a look-up of the
// category id in `categories`, whose rows hold ARCHIVE_TYPE_ID and ARCHIVE_TYPE_NAME, when it
// is given, else a column of the list's SELECT), the archive number, name and slots, and who
// made and who last changed the archive.
void declareArchiveListFields(TQZQuery *list, TDataSet *categories);
// The order and visibility of an archive list's fields: the list is closed and every field
// hidden; with definitions the k-th defined column takes the field position k + 2 (after the
// record id, the category id and the category name) and the archive number, name and audit
// columns are shown; without any, the archive number, name, DATE_FIELD1, TEXT_FIELD1,
// TEXT_FIELD2, the note and the audit columns take positions 1 to 10, shown.
void ApplyMasterColumnOrder(TQZQuery *list, const QStringList &definitionFields);

// --- save checks of an archive list --------------------------------------------------------------
inline const QString RecordNumberMessage = QStringLiteral("纪录编号重复");
// The rows of SYS_ARCHIVE_FIELD_TABLE marked FIELD_ITERATION = 1 that name a master slot, in
// the slot catalogue's order, so that the checks keep their places from one build to the next.
QList<DefinitionRow> readRepeatCheckedFields();
// The save checks of the archive list for a numbering mode ("分类编号" 0 to 3): the archive
// number check (modes 0-2), one question per repeat-checked slot (its caption + "重复,是否保存";
// an empty value asks nothing), and the record id check "纪录编号重复", in this order. The
// archive number check's message is set by NameArchiveNumberCheck.
TCheckDataArray BuildMasterCheckArray(int numberingMode, const QList<DefinitionRow> &repeatChecked);
TCheckDataArray BuildMasterCheckArray(int numberingMode);
// The archive number check's message: the display name of ARCHIVE_ID + "重复"; nothing in mode 3,
// which has no such check.
void NameArchiveNumberCheck(TCheckDataArray &checkData, int numberingMode);

}  // namespace qz::masterfields

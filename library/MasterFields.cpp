/*
 * Turns the rows of a field definition table into what the record windows work with, and seeds an
 * empty table with built-in rows. An open definitions query is the starting point:
 * readDefinitionRows filters its rows, and buildFieldArrays sets them between a window's fixed
 * entries as the layout says. Captions met on the way go into the shared MasterFieldCaptions and
 * DetailFieldCaptions; NameArchiveNumberCheck reads the former, so the arrays have to be built
 * before that message is named. The DefinitionFields that come back have the form
 * ApplyMasterColumnOrder takes, where an empty list selects the built-in order.
 */
#include "library/MasterFields.h"

#include <algorithm>

#include "library/FieldSlots.h"
#include "library/QZGlobals.h"
#include "library/QZQueryUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Rounding.h"
#include "platform/db/Aliases.h"
#include "platform/db/Schema.h"
#include "platform/db/UpdateSQL.h"

namespace qz::masterfields {

namespace {

namespace fs = qz::fieldslots;

// Serves both as the key of the schema look-up and as text pasted into the duplicate checks'
// statements, so it must stay a plain table name.
const QString kMasterTable = QStringLiteral("QZ_ARCHIVE_MASTER_TABLE");

// Starts from shownColumn and then overrides visibility and display width, so hidden entries such
// as the record ids can share the same path.
TFieldsData entry(const QString &name, const QString &caption, const QString &kind,
                  const QString &findCode, bool visible, int width = 0, bool required = false) {
  TFieldsData e = shownColumn(name, caption, kind, findCode, required);
  e.Visible = visible;
  e.DisplayWidth = width;
  return e;
}

// masterBrowserLayout prints the first four entries of its tail and relies on these being exactly
// four. An entry added here needs TailPrinted raised there, and takes one place away from the
// definition rows of each layout.
QList<TFieldsData> auditEntries() {
  return {entry(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员"), QStringLiteral("C"),
                QStringLiteral("T"), true),
          entry(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), QStringLiteral("D"),
                QStringLiteral("D"), true),
          entry(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), QStringLiteral("C"),
                QStringLiteral("T"), true),
          entry(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), QStringLiteral("D"),
                QStringLiteral("D"), true)};
}

QString text(TDataSet *definitions, const char *column) {
  return definitions->FieldByName(QString::fromLatin1(column))->AsString();
}

// An empty prefix means the archive level; any other prefix goes to the item captions.
void storeCaption(const QString &prefix, const QString &column, const QString &caption) {
  if (prefix.isEmpty())
    StoreMasterFieldCaption(column, caption);
  else
    StoreDetailFieldCaption(column, caption);
}

// The flags come from the target list and not from the entry, so one column can stand in two lists
// with different flags.
TPrintFields printEntry(const TFieldsData &e, const QString &letter, const PrintList &list) {
  TPrintFields p;
  p.FieldName = e.FieldName;
  p.Caption = e.Caption;
  p.DataSetKey = letter;
  p.AsMasterField = list.AsMasterField;
  p.AsDetailField = list.AsDetailField;
  return p;
}

}  // namespace

// The table name goes into the text unquoted, so it must be a fixed name such as the two
// constants. The row order matters beyond display: buildFieldArrays hands out array positions in
// the order the rows arrive.
QString definitionsSql(const QString &table) {
  return QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY FIELD_ORDER");
}

// The column list stands in the insert and again in the update; a column added to one needs adding
// to the other, or an edit would lose what an insert stores.
void setDefinitionUpdateTexts(TUpdateSQL &update, const QString &table) {
  update.InsertSQL = {
      QStringLiteral("insert into ") + table,
      QStringLiteral("  (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_WIDTH, "
                     "FIELD_DISPLAY_WIDTH,"),
      QStringLiteral("   FIELD_FIND_TYPE, FIELD_ORDER, FIELD_ORDER_TYPE)"),
      QStringLiteral("values"),
      QStringLiteral("  (:FIELD_NAME, :FIELD_DISPLAY_NAME, :FIELD_TYPE, :FIELD_WIDTH, "
                     ":FIELD_DISPLAY_WIDTH,"),
      QStringLiteral("   :FIELD_FIND_TYPE, :FIELD_ORDER, :FIELD_ORDER_TYPE)")};
  // FIELD_NAME is both the key and an editable column, so the row is found by the value it had
  // before the edit. Two rows sharing a FIELD_NAME would both be changed, as they would both be
  // deleted below.
  update.ModifySQL = {QStringLiteral("update ") + table,
                      QStringLiteral("set"),
                      QStringLiteral("  FIELD_NAME = :FIELD_NAME,"),
                      QStringLiteral("  FIELD_DISPLAY_NAME = :FIELD_DISPLAY_NAME,"),
                      QStringLiteral("  FIELD_TYPE = :FIELD_TYPE,"),
                      QStringLiteral("  FIELD_WIDTH = :FIELD_WIDTH,"),
                      QStringLiteral("  FIELD_DISPLAY_WIDTH = :FIELD_DISPLAY_WIDTH,"),
                      QStringLiteral("  FIELD_FIND_TYPE = :FIELD_FIND_TYPE,"),
                      QStringLiteral("  FIELD_ORDER = :FIELD_ORDER,"),
                      QStringLiteral("  FIELD_ORDER_TYPE = :FIELD_ORDER_TYPE"),
                      QStringLiteral("where"),
                      QStringLiteral("  FIELD_NAME = :OLD_FIELD_NAME")};
  update.DeleteSQL = {QStringLiteral("delete from ") + table, QStringLiteral("where"),
                      QStringLiteral("  FIELD_NAME = :OLD_FIELD_NAME")};
}

// --- default rows -------------------------------------------------------------------------------

const QList<DefaultDefinition> &defaultDefinitions() {
  // The two numbers after the find type are the stored width and the display width, then comes the
  // order. Orders leave gaps (2 to 5, 7 to 21), so other rows can be put between without
  // renumbering. The fallback of masterBrowserLayout names the same six columns but has its own
  // widths, for example 80 against 60 for ARCHIVE_NAME.
  static const QList<DefaultDefinition> rows = {
      {"ARCHIVE_ID", "档案编号", "String", "T", 30, 20, 1, "是"},
      {"ARCHIVE_NAME", "档案名称", "String", "T", 180, 60, 2, "是"},
      {"DATE_FIELD1", "档案日期", "Date", "D", 0, 10, 5, "是"},
      {"TEXT_FIELD1", "保密等级", "String", "DT", 50, 20, 6, "是"},
      {"TEXT_FIELD2", "存放位置", "String", "DT", 50, 20, 7, "是"},
      {"TEXT_NOTE", "档案备注", "String", "T", 255, 120, 21, "是"},
  };
  return rows;
}

const QList<DefaultDefinition> &defaultDetailDefinitions() {
  // The empty order type differs from SortKeyFlag, so a list built from these rows gets no sort
  // keys.
  static const QList<DefaultDefinition> rows = {
      {"DETAIL_ARCHIVE_ID", "资料编号", "String", "T", 30, 20, 1, ""},
      {"DETAIL_ARCHIVE_NAME", "资料名称", "String", "T", 180, 80, 2, ""},
      {"DETAIL_TEXT_NOTE", "备注", "String", "T", 255, 120, 21, ""},
  };
  return rows;
}

const QList<DefaultDefinition> &defaultDefinitionsOf(const QString &table) {
  // Static because a reference is returned; a local list would be gone by the time the caller
  // reads it.
  static const QList<DefaultDefinition> none;
  if (table == MasterDefinitionTable) return defaultDefinitions();
  if (table == DetailDefinitionTable) return defaultDetailDefinitions();
  return none;
}

void writeDefaultDefinitions(TQZQuery *definitions, const QList<DefaultDefinition> &rows,
                             bool passFailureOn) {
  // Drops a row still being inserted or edited, and does nothing in other states. An error from
  // the cancel itself is swallowed, so that it neither replaces the failure being passed on nor
  // stops the remaining rows.
  auto cancelPending = [definitions] {
    if (definitions->State() == TDataSetState::dsInsert ||
        definitions->State() == TDataSetState::dsEdit) {
      try {
        definitions->CancelRecord();
      } catch (...) {
      }
    }
  };
  for (const DefaultDefinition &d : rows) {
    try {
      definitions->AppendRecord();
      definitions->FieldByName(QStringLiteral("FIELD_NAME"))
          ->SetAsString(QString::fromLatin1(d.FieldName));
      // Display names and the sort flag hold Chinese text and need UTF-8; the other texts are
      // plain ASCII, for which Latin-1 is enough.
      definitions->FieldByName(QStringLiteral("FIELD_DISPLAY_NAME"))
          ->SetAsString(QString::fromUtf8(d.DisplayName));
      definitions->FieldByName(QStringLiteral("FIELD_TYPE"))
          ->SetAsString(QString::fromLatin1(d.Type));
      definitions->FieldByName(QStringLiteral("FIELD_FIND_TYPE"))
          ->SetAsString(QString::fromLatin1(d.FindType));
      definitions->FieldByName(QStringLiteral("FIELD_WIDTH"))
          ->SetAsString(QString::number(d.Width));
      definitions->FieldByName(QStringLiteral("FIELD_DISPLAY_WIDTH"))
          ->SetAsString(QString::number(d.DisplayWidth));
      definitions->FieldByName(QStringLiteral("FIELD_ORDER"))
          ->SetAsString(QString::number(d.Order));
      definitions->FieldByName(QStringLiteral("FIELD_ORDER_TYPE"))
          ->SetAsString(QString::fromUtf8(d.OrderType));
      definitions->PostRecord();
      // A post can fail without an exception and tell so only through LastPostOk. Abort turns that
      // into an exception, so both kinds of failure take the same way through the catch block.
      if (passFailureOn && !definitions->LastPostOk) Abort();
    } catch (...) {
      // The row being written is given up; the rows before it stay and the others follow.
      cancelPending();
      // Rethrows the failure of the row, not one from the cancel, since cancelPending has already
      // finished handling its own.
      if (passFailureOn) throw;
    }
    // Reached after a good post too, where it finds nothing pending. It matters when a post failed
    // quietly and passFailureOn is off: the row would otherwise still be open when the next one is
    // appended.
    cancelPending();
  }
  if (definitions->Active()) definitions->First();
}

void writeDefaultDefinitions(TQZQuery *definitions) {
  writeDefaultDefinitions(definitions, defaultDefinitions());
}

// The emptiness test looks at the raw table and not at usable rows, so a table holding only names
// that are no slots is not seeded. Failures of single rows are not passed on here: true tells that
// the table was found empty, not that each row was stored.
bool EnsureDefaultFieldDefinitions(TQZQuery *definitions, const QString &table) {
  definitions->SetSQLText(definitionsSql(table));
  definitions->CloseQuery();
  definitions->OpenQuery();
  if (!definitions->IsEmpty()) return false;
  writeDefaultDefinitions(definitions, defaultDefinitionsOf(table));
  return true;
}

bool EnsureDefaultMasterFields(TQZQuery *definitions) {
  return EnsureDefaultFieldDefinitions(definitions, MasterDefinitionTable);
}

// --- the rows a window uses -------------------------------------------------------------------

QList<DefinitionRow> readDefinitionRows(TDataSet *definitions, const QString &prefix) {
  QList<DefinitionRow> rows;
  if (!definitions || !definitions->Active()) return rows;
  // Bound controls are held still while the cursor runs through the rows; the matching
  // EnableControls comes after the cursor is back on the first row, so they do not follow the
  // scan.
  definitions->DisableControls();
  definitions->First();
  while (!definitions->Eof()) {
    DefinitionRow r;
    r.FieldName = text(definitions, "FIELD_NAME");
    // A name that is no slot of the level never reaches a statement.
    if (fs::isSlotColumn(r.FieldName, prefix)) {
      r.DisplayName = text(definitions, "FIELD_DISPLAY_NAME");
      r.FieldType = text(definitions, "FIELD_TYPE");
      r.FindType = text(definitions, "FIELD_FIND_TYPE");
      r.OrderType = text(definitions, "FIELD_ORDER_TYPE");
      // The width is read as text, so it passes through a floating number and is rounded before it
      // becomes an int. Rows passed over above never get this far, so their width text is not
      // read.
      r.DisplayWidth =
          int(qz::roundHalfEven(MoneyTextToFloat(text(definitions, "FIELD_DISPLAY_WIDTH"))));
      rows << r;
    }
    definitions->Next();
  }
  definitions->First();
  definitions->EnableControls();
  return rows;
}

// The letter also decides the footer: buildFieldArrays puts "@Sum" under kind "N". As the
// comparison is exact, "float" in lower case gives "C" and so no sum.
QString FieldTypeToGridKind(const QString &fieldType) {
  if (fieldType == QLatin1String("Integer") || fieldType == QLatin1String("Float"))
    return QStringLiteral("N");
  if (fieldType == QLatin1String("Date")) return QStringLiteral("D");
  return QStringLiteral("C");
}

// The captions are shared state that outlives a window. A slot that a later build does not mention
// keeps the caption it had before.
void StoreMasterFieldCaption(const QString &column, const QString &caption) {
  const int slot = MasterCaptionIndex(column);
  if (slot >= 0) MasterFieldCaptions[slot] = caption;
}

void StoreDetailFieldCaption(const QString &column, const QString &caption) {
  const int slot = DetailCaptionIndex(column);
  if (slot >= 0) DetailFieldCaptions[slot] = caption;
}

// --- column descriptions and print fields -------------------------------------------------------

FieldArrayLayout masterBrowserLayout() {
  FieldArrayLayout l;
  l.Size = 48;
  l.CategoryEntry = true;
  l.CountColumn = QStringLiteral("ARCHIVE_ID");
  l.PrintLetter = QStringLiteral("M");
  // Kept in a variable because it closes both tails: the one after definition rows and the one
  // after the built-in fields.
  const TFieldsData recordId =
      entry(QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("记录编号"), QStringLiteral("C"),
            QString(), false, 0, true);
  l.Tail = auditEntries();
  l.Tail << recordId
         << entry(QStringLiteral("ARCHIVE_TYPE_ID"), QStringLiteral("ARCHIVE_TYPE_ID"),
                  QStringLiteral("C"), QString(), false, 0, true);
  // Covers the four audit columns; the two ids behind them are hidden and stay out of the print
  // lists.
  l.TailPrinted = 4;
  // Entry 0 belongs to the category, so the built-in fields take entries 1 to 6 and the fallback
  // tail entries 7 to 11. The print positions also run from 1 to 6.
  l.FallbackStart = 1;
  l.FallbackPrintStart = 1;
  l.Fallback = {entry(QStringLiteral("ARCHIVE_ID"), QStringLiteral("档案编号"), QStringLiteral("C"),
                      QStringLiteral("T"), true, 20),
                entry(QStringLiteral("ARCHIVE_NAME"), QStringLiteral("档案名称"),
                      QStringLiteral("C"), QStringLiteral("T"), true, 80),
                entry(QStringLiteral("DATE_FIELD1"), QStringLiteral("档案日期"),
                      QStringLiteral("D"), QStringLiteral("D"), true),
                entry(QStringLiteral("TEXT_FIELD1"), QStringLiteral("保密等级"),
                      QStringLiteral("C"), QStringLiteral("DT"), true, 20),
                entry(QStringLiteral("TEXT_FIELD2"), QStringLiteral("存放位置"),
                      QStringLiteral("C"), QStringLiteral("DT"), true, 10),
                entry(QStringLiteral("TEXT_NOTE"), QStringLiteral("档案备注"), QStringLiteral("C"),
                      QStringLiteral("T"), true, 120)};
  l.FallbackTail = auditEntries();
  l.FallbackTail << recordId;
  return l;
}

// With no definition rows this window shows the category at entry 0 and the tail from entry 1,
// since Fallback stays empty. It is built without print lists, so PrintLetter has no effect
// through buildMasterFieldsData.
FieldArrayLayout reviewWindowLayout() {
  FieldArrayLayout l;
  l.Size = 40;
  l.CategoryEntry = true;
  l.CategoryFindType = QStringLiteral("BS");
  l.CountColumn = QStringLiteral("ARCHIVE_ID");
  l.PrintLetter = QStringLiteral("M");
  l.Tail = auditEntries();
  l.Tail << entry(QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("记录编号"),
                  QStringLiteral("C"), QString(), false)
         << entry(QStringLiteral("ARCHIVE_TYPE_ID"), QStringLiteral("ARCHIVE_TYPE_ID"),
                  QStringLiteral("C"), QString(), false);
  l.FallbackStart = 1;
  l.FallbackTail = l.Tail;
  return l;
}

FieldArrayLayout detailListLayout() {
  FieldArrayLayout l;
  l.Prefix = fs::DetailPrefix;
  l.Size = 58;
  // The label and the count sit under neighbouring default columns: "合计" under the item number,
  // the count under the item name.
  l.CountColumn = QStringLiteral("DETAIL_ARCHIVE_NAME");
  l.TotalColumn = QStringLiteral("DETAIL_ARCHIVE_ID");
  l.PrintLetter = QStringLiteral("D");
  l.Tail = auditEntries();
  l.Tail << entry(QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("ARCHIVE_RECORD_ID"),
                  QStringLiteral("C"), QString(), false)
         << entry(QStringLiteral("DETAIL_RECORD_ID"), QStringLiteral("DETAIL_RECORD_ID"),
                  QStringLiteral("C"), QString(), false);
  // There is no category entry here, so without definition rows entries 0 and 1 stay blank, the
  // three fields take entries 2 to 4 and the audit columns 5 to 8. Printing starts at 1, so the
  // same fields take print entries 1 to 3.
  l.FallbackStart = 2;
  l.FallbackPrintStart = 1;
  l.Fallback = {entry(QStringLiteral("DETAIL_ARCHIVE_ID"), QStringLiteral("资料编号"),
                      QStringLiteral("C"), QStringLiteral("T"), true, 20),
                entry(QStringLiteral("DETAIL_ARCHIVE_NAME"), QStringLiteral("资料名称"),
                      QStringLiteral("C"), QStringLiteral("T"), true, 80),
                entry(QStringLiteral("DETAIL_TEXT_NOTE"), QStringLiteral("备注"),
                      QStringLiteral("C"), QStringLiteral("T"), true, 120)};
  l.FallbackTail = auditEntries();
  return l;
}

// Runs in one of two ways: with usable rows, category, rows and tail follow each other without a
// gap; with none, the layout's fixed fallback is used and the result comes back empty. A table
// whose rows are all passed over counts as having none.
MasterColumns buildFieldArrays(TDataSet *definitions, const FieldArrayLayout &layout,
                               TFieldsDataArray &fieldsData, const QList<PrintList> &prints) {
  // Bounded by the caller's array as well as by the layout, so a shorter array loses entries
  // instead of being overrun. Entries beyond the layout's size are left as they were.
  const int size = qMin(layout.Size, int(fieldsData.size()));
  for (int i = 0; i < size; ++i) fieldsData[i] = TFieldsData();
  for (const PrintList &p : prints)
    for (int i = 0; i < qMin(layout.Size, int(p.Fields->size())); ++i)
      (*p.Fields)[i] = TPrintFields();

  // Writes one entry and, unless printAt is negative, its copy in each print list. An entry
  // outside the fields array is dropped together with its print copy; a print list that is too
  // short only loses the copy.
  auto put = [&](int at, const TFieldsData &e, int printAt) {
    if (at < 0 || at >= size) return;
    fieldsData[at] = e;
    if (printAt < 0) return;
    for (const PrintList &p : prints)
      if (printAt < qMin(layout.Size, int(p.Fields->size())))
        (*p.Fields)[printAt] = printEntry(e, layout.PrintLetter, p);
  };

  MasterColumns columns;
  int next = 0;
  if (layout.CategoryEntry) {
    TFieldsData type = entry(QStringLiteral("ARCHIVE_TYPE_NAME"), QStringLiteral("档案类别"),
                             QStringLiteral("C"), layout.CategoryFindType, true, 20);
    type.FooterText = QStringLiteral("合计");
    put(next, type, next);
    ++next;
  }

  const QList<DefinitionRow> rows = readDefinitionRows(definitions, layout.Prefix);
  if (!rows.isEmpty()) {
    // The fixed entries keep their places; definitions that do not fit give way.
    const int room = size - int(layout.Tail.size());
    // In the browser, with a full array, room is 48 - 6 = 42 and the category holds entry 0, so at
    // most 41 rows fit, in entries 1 to 41.
    for (const DefinitionRow &r : rows) {
      // A row that no longer fits is left out entirely: it stores no caption and adds neither a
      // sort key nor a defined column.
      if (next >= room) break;
      TFieldsData e = entry(r.FieldName, r.DisplayName, FieldTypeToGridKind(r.FieldType),
                            r.FindType, true, r.DisplayWidth);
      // The named columns are tested before the kind, so a count column of type "Integer" shows
      // the number of rows and not a sum of its values.
      if (r.FieldName == layout.CountColumn)
        e.FooterText = QStringLiteral("@Count");
      else if (r.FieldName == layout.TotalColumn)
        e.FooterText = QStringLiteral("合计");
      else if (e.Kind == QLatin1String("N"))
        e.FooterText = QStringLiteral("@Sum");
      storeCaption(layout.Prefix, r.FieldName, r.DisplayName);
      // Both lists grow together; a caption and its column are matched by position.
      if (r.OrderType == SortKeyFlag) {
        columns.SortCaptions << r.DisplayName;
        columns.SortFields << r.FieldName;
      }
      columns.DefinitionFields << r.FieldName;
      put(next, e, next);
      ++next;
    }
    // The tail moves up to the last row placed. In the browser with 12 rows these fill entries 1
    // to 12, the tail takes 13 to 18, and 13 to 16 are printed.
    for (int i = 0; i < layout.Tail.size(); ++i, ++next)
      put(next, layout.Tail.at(i), i < layout.TailPrinted ? next : -1);
    return columns;
  }

  // The larger of the two starts wins, so a fallback can leave blank entries in front but cannot
  // overwrite the category.
  next = qMax(next, layout.FallbackStart);
  // Counted apart from the fields position because the two may start at different places, as they
  // do for the item list.
  int printAt = layout.FallbackPrintStart;
  for (const TFieldsData &e : layout.Fallback) {
    storeCaption(layout.Prefix, e.FieldName, e.Caption);
    put(next++, e, printAt++);
  }
  for (const TFieldsData &e : layout.FallbackTail) put(next++, e, -1);
  return columns;
}

MasterColumns BuildMasterFieldArrays(TDataSet *definitions, TFieldsDataArray &fieldsData,
                                     TPrintFieldsArray &masterPrintFields,
                                     TPrintFieldsArray &detailPrintFields) {
  // The same entries go into both lists; they differ only in the second flag, which is off for the
  // detail list.
  return buildFieldArrays(definitions, masterBrowserLayout(), fieldsData,
                          {{&masterPrintFields, true, true}, {&detailPrintFields, true, false}});
}

MasterColumns buildMasterFieldsData(TDataSet *definitions, TFieldsDataArray &fieldsData) {
  return buildFieldArrays(definitions, reviewWindowLayout(), fieldsData);
}

MasterColumns BuildDetailFieldArrays(TDataSet *definitions, TFieldsDataArray &fieldsData,
                                     TPrintFieldsArray &itemPrintFields) {
  return buildFieldArrays(definitions, detailListLayout(), fieldsData,
                          {{&itemPrintFields, false, true}});
}

// --- the list's fields ------------------------------------------------------------------------

void declareArchiveListFields(TQZQuery *list, TDataSet *categories) {
  const qz::db::TableDef *master = qz::db::findTable(kMasterTable);
  auto declare = [&](const QString &name) {
    const qz::db::ColumnDef *c = master->column(name);
    // The list is passed as the owner, so the field is not deleted here. Type and width come from
    // the schema, which keeps the declaration in step with the table.
    new TField(list, c->name, qz::db::fieldTypeOf(c->type), c->width);
  };
  const QStringList audit{QStringLiteral("CREATE_NAME"), QStringLiteral("CREATE_DATE"),
                          QStringLiteral("EDIT_NAME"), QStringLiteral("EDIT_DATE")};
  const QStringList ids{QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("ARCHIVE_TYPE_ID")};
  // The order of declaration is the field order: the ids take positions 0 and 1 and the category
  // name 2. ApplyMasterColumnOrder counts on these three coming first when the list holds no other
  // fields.
  for (const QString &name : ids) declare(name);
  auto *typeName = new TField(list, QStringLiteral("ARCHIVE_TYPE_NAME"), TFieldType::ftString, 20);
  typeName->SetDisplayWidth(20);
  if (categories) {
    // As a look-up the name is found through the list's own ARCHIVE_TYPE_ID, matched against the
    // column of that name in categories, so the list's SELECT need not join the category table.
    // The categories data set has to outlive its use by this field.
    typeName->FieldKind = TFieldKind::fkLookup;
    typeName->LookupDataSet = categories;
    typeName->LookupKeyFields = QStringLiteral("ARCHIVE_TYPE_ID");
    typeName->LookupResultField = QStringLiteral("ARCHIVE_TYPE_NAME");
    typeName->KeyFields = QStringLiteral("ARCHIVE_TYPE_ID");
  }
  // The remaining columns follow in schema order; ids and audit columns are skipped here because
  // they are declared before and after, and would otherwise appear twice.
  for (const qz::db::ColumnDef &c : master->columns)
    if (!ids.contains(c.name) && !audit.contains(c.name)) declare(c.name);
  for (const QString &name : audit) declare(name);
}

// Leaves the list closed, so the caller has to open it again.
void ApplyMasterColumnOrder(TQZQuery *list, const QStringList &definitionFields) {
  list->CloseQuery();
  for (TField *f : list->FieldList()) f->SetVisible(false);
  auto show = [list](const char *name) {
    if (TField *f = list->FindField(QString::fromLatin1(name))) f->SetVisible(true);
  };
  if (!definitionFields.isEmpty()) {
    int k = 0;
    for (const QString &name : definitionFields) {
      // Counted even when the list has no such field, so a missing name does not shift the target
      // positions of those after it. The first defined column aims at position 3, the second at 4;
      // the cap keeps a long definition list within the last field.
      ++k;
      if (TField *f = list->FindField(name)) f->SetIndex(qMin(k + 2, list->FieldCount() - 1));
    }
    // Defined columns were only given a place above; visibility is set for these six names alone,
    // and the rest stay hidden from the loop at the start.
    for (const char *name :
         {"ARCHIVE_ID", "ARCHIVE_NAME", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"})
      show(name);
    return;
  }
  int position = 0;
  for (const char *name :
       {"ARCHIVE_ID", "ARCHIVE_NAME", "DATE_FIELD1", "TEXT_FIELD1", "TEXT_FIELD2", "TEXT_NOTE",
        "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"}) {
    // Raised before use, so position 0 is not assigned and ARCHIVE_ID aims at 1. A name without a
    // field still uses up its number.
    ++position;
    if (TField *f = list->FindField(QString::fromLatin1(name))) {
      f->SetIndex(qMin(position, list->FieldCount() - 1));
      f->SetVisible(true);
    }
  }
}

// --- save checks of an archive list --------------------------------------------------------------

namespace {

// The statement head ends with WHERE and holds no condition yet; the link names the column that
// the condition is about.
TCheckData duplicateCheck(const QString &column, const QString &head, const QString &message) {
  TCheckData c;
  c.Links[0].FieldName = column;
  c.Links[0].ColumnName = column;
  c.Links[0].Kind = QStringLiteral("C");
  c.FieldName = column;
  c.SqlText = head;
  c.Message = message;
  c.IsDuplicateCheck = true;
  return c;
}

}  // namespace

QList<DefinitionRow> readRepeatCheckedFields() {
  QList<DefinitionRow> rows;
  const std::unique_ptr<TQuery> q = OpenSqlQuery(
      QString::fromLatin1(qz::db::MainDatabaseName),
      QStringLiteral("SELECT FIELD_NAME,FIELD_DISPLAY_NAME FROM SYS_ARCHIVE_FIELD_TABLE WHERE "
                     "FIELD_ITERATION = 1"));
  // Fields are read by position, so the SELECT must keep the name first and the caption second.
  // Rows from writeDefaultDefinitions leave FIELD_ITERATION empty and are not selected.
  for (q->First(); !q->Eof(); q->Next()) {
    DefinitionRow r;
    r.FieldName = q->Fields(0)->AsString();
    r.DisplayName = q->Fields(1)->AsString();
    if (fs::isSlotColumn(r.FieldName, QString())) rows << r;
  }
  // The engine returns them in no promised order: the slot catalogue's order holds.
  const QList<fs::SlotSpec> catalogue = fs::slotCatalogue(QString());
  auto place = [&catalogue](const QString &column) {
    for (int i = 0; i < catalogue.size(); ++i)
      if (catalogue.at(i).Column == column) return i;
    // A column the catalogue does not hold sorts behind the known ones; rows with equal places
    // keep the order in which they were read, as the sort is stable.
    return int(catalogue.size());
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const DefinitionRow &a, const DefinitionRow &b) {
    return place(a.FieldName) < place(b.FieldName);
  });
  return rows;
}

TCheckDataArray BuildMasterCheckArray(int numberingMode,
                                      const QList<DefinitionRow> &repeatChecked) {
  const QString head =
      QStringLiteral("SELECT ARCHIVE_ID FROM ") + kMasterTable + QStringLiteral(" WHERE ");
  TCheckDataArray checks;
  // Must come first: NameArchiveNumberCheck sets its message at index 0. With two repeat-checked
  // fields, modes 0 to 2 give four checks and mode 3 gives three.
  if (numberingMode != 3) checks << duplicateCheck(QStringLiteral("ARCHIVE_ID"), head, QString());
  for (const DefinitionRow &r : repeatChecked) {
    TCheckData c =
        duplicateCheck(r.FieldName, head, r.DisplayName + QStringLiteral("重复,是否保存"));
    // Turns the check into a question the user can answer with yes; the archive number and record
    // id checks do not set this flag.
    c.AskToSave = true;
    // An empty value repeats nothing worth asking about.
    c.SkipWhenEmpty = true;
    checks << c;
  }
  checks << duplicateCheck(
      QStringLiteral("ARCHIVE_RECORD_ID"),
      QStringLiteral("SELECT ARCHIVE_RECORD_ID FROM ") + kMasterTable + QStringLiteral(" WHERE "),
      RecordNumberMessage);
  return checks;
}

TCheckDataArray BuildMasterCheckArray(int numberingMode) {
  return BuildMasterCheckArray(numberingMode, readRepeatCheckedFields());
}

// Takes the mode the array was built with; a different one could put the text on another check.
// With the caption "档案编号" the message becomes "档案编号重复". It is a step of its own because the
// caption is only known once the field arrays have stored it.
void NameArchiveNumberCheck(TCheckDataArray &checkData, int numberingMode) {
  if (numberingMode == 3 || checkData.isEmpty()) return;
  checkData[0].Message = MasterFieldCaptions[MasterCaptionIndex(QStringLiteral("ARCHIVE_ID"))] +
                         QStringLiteral("重复");
}

}  // namespace qz::masterfields

/*
 * Does the reading, checking and saving of position definitions for two record levels, with
 * everything that differs between them held in a DefinitionLevel: table, column prefix, presets
 * and the rules for the repeat box. Reading looks a position up and falls back to the level's
 * preset. Saving runs the text checks and the caption check first, then replaces the position's
 * row inside a transaction that is committed only after the post. The functions keep no state
 * between calls, so the caller passes the same level each time.
 */
#include "structure/FieldDefinitions.h"

#include <cmath>
#include <memory>

#include "library/FieldSlots.h"
#include "library/QZFun.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/ScopedTransaction.h"

namespace qz::fielddefinitions {

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
const QString kString = QStringLiteral("String");

// The caption is decoded as UTF-8, so the literals passed in must be in that encoding. Sort type
// and iteration keep their defaults.
PositionDefinition preset(const QString &column, const char *caption, const QString &width,
                          const QString &displayWidth) {
  PositionDefinition d;
  d.FieldName = column;
  d.FieldDisplayName = QString::fromUtf8(caption);
  d.FieldType = kString;
  d.FieldFindType = QStringLiteral("T");
  d.FieldWidth = width;
  d.FieldDisplayWidth = displayWidth;
  return d;
}

// Ends inside the WHERE clause; the caller appends the condition. The table name goes in unquoted
// and must come from a level, not from input.
QString selectHead(const DefinitionLevel &level) {
  return QStringLiteral("SELECT * FROM ") + level.Table + QStringLiteral(" WHERE  ");
}

QString deleteSql(const DefinitionLevel &level, const QString &fieldName) {
  return QStringLiteral("DELETE FROM ") + level.Table + QStringLiteral(" WHERE  FIELD_NAME = ") +
         QuotedStr(fieldName);
}

SlotDefinitionResult refused(const QString &message, EditorFocus focus = EditorFocus::None) {
  SlotDefinitionResult result;
  result.Message = message;
  result.Focus = focus;
  return result;
}

}  // namespace

// Built on the first call and shared afterwards, so references to it stay valid. The values are
// positional: table, prefix, the id, name and note presets, the types with a repeat box, and
// whether that box follows the slot choice. The first call copies kString, so it must not come
// from another unit's static initialiser.
const DefinitionLevel &archiveLevel() {
  static const DefinitionLevel level{
      QStringLiteral("SYS_ARCHIVE_FIELD_TABLE"),
      QString(),
      preset(QStringLiteral("ARCHIVE_ID"), "档案编号", QStringLiteral("30"), QStringLiteral("20")),
      preset(QStringLiteral("ARCHIVE_NAME"), "档案名称", QStringLiteral("180"),
             QStringLiteral("80")),
      preset(QStringLiteral("TEXT_NOTE"), "档案备注", QStringLiteral("160"), QStringLiteral("80")),
      {kString, QStringLiteral("Float")},
      true};
  return level;
}

// Same order of values as in archiveLevel. The presets carry no widths here, and only String slots
// show the repeat box.
const DefinitionLevel &itemLevel() {
  static const DefinitionLevel level{
      QStringLiteral("SYS_ARCHIVE_DETAIL_FIELD_TABLE"),
      QStringLiteral("DETAIL_"),
      preset(QStringLiteral("DETAIL_ARCHIVE_ID"), "档案编号", QString(), QString()),
      preset(QStringLiteral("DETAIL_ARCHIVE_NAME"), "档案名称", QString(), QString()),
      preset(QStringLiteral("DETAIL_TEXT_NOTE"), "档案备注", QString(), QString()),
      {kString},
      false};
  return level;
}

// Takes the column from the preset, so the lookup and the fallback cannot name different columns.
// At the item level, position 21 ends in `FIELD_NAME = 'DETAIL_TEXT_NOTE'`; position 7 ends in
// `FIELD_ORDER = 7` at both levels.
QString positionLookupSql(const DefinitionLevel &level, int position) {
  switch (position) {
    case 1:
    case 2:
    case 21:
      return selectHead(level) + QStringLiteral("FIELD_NAME = ") +
             QuotedStr(presetDefinition(level, position).FieldName);
    default:
      return selectHead(level) + QStringLiteral("FIELD_ORDER = ") + QString::number(position);
  }
}

// Returns a copy, so callers may change it without touching the shared level. Positions other than
// 1, 2 and 21 give empty values.
PositionDefinition presetDefinition(const DefinitionLevel &level, int position) {
  switch (position) {
    case 1:
      return level.IdPreset;
    case 2:
      return level.NamePreset;
    case 21:
      return level.NotePreset;
    default:
      return PositionDefinition();
  }
}

PositionDefinition readPositionDefinition(const DefinitionLevel &level, int position,
                                          bool readTable) {
  // Without a table read the preset is the whole answer, and no query is opened.
  if (!readTable) return presetDefinition(level, position);
  std::unique_ptr<TQuery> query = OpenSqlQuery(kDb, positionLookupSql(level, position));
  if (query->IsEmpty()) return presetDefinition(level, position);
  auto text = [&](const char *name) { return query->FieldByName(QLatin1String(name))->AsString(); };
  PositionDefinition found;
  found.FieldName = text("FIELD_NAME");
  found.FieldDisplayName = text("FIELD_DISPLAY_NAME");
  found.FieldType = text("FIELD_TYPE");
  found.FieldFindType = text("FIELD_FIND_TYPE");
  found.FieldWidth = text("FIELD_WIDTH");
  found.FieldDisplayWidth = text("FIELD_DISPLAY_WIDTH");
  found.FieldOrderType = text("FIELD_ORDER_TYPE");
  // The fraction is dropped, not rounded: 1.9 gives 1.
  found.FieldIteration = int(std::trunc(MoneyTextToFloat(text("FIELD_ITERATION"))));
  query->Close();
  return found;
}

// An exact match on the type name. "Float" shows the box at the archive level but not at the item
// level, and the empty type of an undefined position shows it at neither.
bool repeatBoxShownFor(const DefinitionLevel &level, const QString &fieldType) {
  return level.RepeatBoxTypes.contains(fieldType);
}

// Example: position 5 holds TEXT_FIELD3 and the user picks TEXT_FIELD7. The caption check skips
// both columns, the query finds no row for TEXT_FIELD7, the row of TEXT_FIELD3 is deleted, and a
// new row is appended with order 5. Had TEXT_FIELD7 a row with order 9, the save would be refused
// and nothing deleted.
SlotDefinitionResult saveSlotDefinition(const DefinitionLevel &level,
                                        const SlotDefinitionEdit &edit) {
  const QString caption = edit.Caption.trimmed();
  if (caption.isEmpty()) {
    // The editor disables the kind list for the id, name and note slots, so these cannot be
    // cleared.
    if (!edit.FieldKindEnabled)
      return refused(QStringLiteral("该字段是关键字段,必须输入字段名称"), EditorFocus::Caption);
    // A single statement, run outside the transaction used for a replacement.
    if (!ExecSql(kDb, deleteSql(level, edit.FieldName)))
      return refused(QStringLiteral("设置保存错误"));
    SlotDefinitionResult cleared;
    cleared.Ok = true;
    // The other result fields stay empty, which tells the caller that the position holds no
    // column.
    cleared.FieldDisplayName = Undefined;
    return cleared;
  }
  if (edit.FieldKindText.trimmed().isEmpty())
    return refused(QStringLiteral("必须选择一个字段"), EditorFocus::FieldKind);
  if (edit.InputKindText.trimmed().isEmpty())
    return refused(QStringLiteral("必须选择输入方式"), EditorFocus::InputKind);
  // A text comparison: the order must be exactly "1" here and "21" below.
  if (edit.FieldKindText == QStringLiteral("编号字段") && edit.FieldOrder != QStringLiteral("1"))
    return refused(QStringLiteral("第一个字段才能是\"编号字段\""), EditorFocus::FieldKind);
  if (edit.FieldKindText == QStringLiteral("备注字段") && edit.FieldOrder != QStringLiteral("21"))
    return refused(QStringLiteral("最后一个字段才能是\"备注字段\""), EditorFocus::FieldKind);

  const QString column = qz::fieldslots::SlotKindToFieldName(edit.FieldKindText, level.Prefix);
  // The caption may stay on the position while its column changes: the rows of the new column
  // and of the one it replaces are not counted.
  if (GetSqlNumber(kDb, QStringLiteral("SELECT Count(FIELD_NAME) FROM ") + level.Table +
                            QStringLiteral(" WHERE  FIELD_DISPLAY_NAME = ") + QuotedStr(caption) +
                            QStringLiteral(" AND FIELD_NAME <> ") + QuotedStr(column) +
                            QStringLiteral(" AND FIELD_NAME <> ") + QuotedStr(edit.FieldName)) > 0)
    return refused(QStringLiteral("字段名称重复"), EditorFocus::Caption);

  // From here on the position's row is replaced as one step: a refusal or a failure rolls back
  // whatever was written.
  qz::ScopedTransaction transaction(kDb);
  // Declared after the transaction, so on an early return or an exception the query is destroyed
  // before the rollback.
  TQuery query;
  query.DatabaseName = kDb;
  // The result must be editable, because Edit, Append and Post below write through it.
  query.RequestLive = true;
  query.ParamCheck = false;
  query.SetSQLText(selectHead(level) + QStringLiteral("FIELD_NAME = ") + QuotedStr(column));
  try {
    query.Open();
  } catch (const std::exception &) {
    return refused(QStringLiteral("数据库打开错误"));
  }

  QString fieldType, fieldWidth, fieldDisplayWidth, slotFindType;
  // Fills the four texts from the column name and doubles as the check that the column is a slot
  // of this level.
  if (!qz::fieldslots::DefaultFieldSpec(column, level.Prefix, fieldType, fieldWidth,
                                        fieldDisplayWidth, slotFindType))
    return refused(QStringLiteral("字段类别错误"));

  auto field = [&](const char *name) { return query.FieldByName(QLatin1String(name)); };
  // Taken once, before the old row is deleted, and used both for the ownership check and for the
  // choice between Edit and Append.
  const bool rowExists = !query.IsEmpty();
  if (rowExists &&
      MoneyTextToFloat(field("FIELD_ORDER")->AsString()) != MoneyTextToFloat(edit.FieldOrder))
    return refused(QStringLiteral("该字段已被定义为：") + field("FIELD_DISPLAY_NAME")->AsString() +
                   QStringLiteral("\r\n不能重复定义"));

  // Runs only when the column changes, so it never deletes the row that the open query is about to
  // edit. It stands after the checks, so a refusal by them has nothing to undo.
  if (column != edit.FieldName && !ExecSql(kDb, deleteSql(level, edit.FieldName)))
    return refused(QStringLiteral("设置保存错误"));

  // Only String slots can switch to "DT"; for example, a Float slot keeps its own find type
  // whatever the input kind says.
  const QString findType = edit.InputKindText == ListedInput && fieldType == kString
                               ? QStringLiteral("DT")
                               : slotFindType;
  try {
    if (rowExists)
      query.Edit();
    else
      query.Append();
    field("FIELD_NAME")->SetAsString(column);
    field("FIELD_DISPLAY_NAME")->SetAsString(caption);
    field("FIELD_TYPE")->SetAsString(fieldType);
    field("FIELD_WIDTH")->SetAsString(fieldWidth);
    field("FIELD_DISPLAY_WIDTH")->SetAsString(fieldDisplayWidth);
    field("FIELD_ORDER_TYPE")
        ->SetAsString(edit.SortKey ? QStringLiteral("是") : QStringLiteral("否"));
    field("FIELD_ITERATION")
        ->SetAsString(edit.ReportRepeats ? QStringLiteral("1") : QStringLiteral("0"));
    field("FIELD_FIND_TYPE")->SetAsString(findType);
    // Stored as the editor passed it; positionLookupSql later finds positions 3 to 20 by this
    // value.
    field("FIELD_ORDER")->SetAsString(edit.FieldOrder);
    query.Post();
  } catch (...) {
    // Leaves edit or insert mode before passing the exception on; the uncommitted transaction then
    // takes back the deletion too.
    if (query.State() == TDataSetState::dsEdit || query.State() == TDataSetState::dsInsert)
      query.Cancel();
    throw;
  }
  query.Close();
  // The last step that can change the table: leaving the function before it undoes both the
  // deletion and the new row.
  transaction.commit();

  SlotDefinitionResult saved;
  saved.Ok = true;
  saved.FieldName = column;
  saved.FieldDisplayName = caption;
  saved.FieldType = fieldType;
  saved.FieldFindType = findType;
  saved.FieldWidth = fieldWidth;
  saved.FieldDisplayWidth = fieldDisplayWidth;
  return saved;
}

}  // namespace qz::fielddefinitions

/*
 * Maps a display position to its table row, falls back to fixed values where no row is found, and
 * saves the editor's values as that row. A save first checks the texts without touching the
 * database. It then opens a transaction, drops the row of the column being replaced, tests the
 * caption and the chosen column against what remains, and posts the new row. Refusals come back as
 * a result with a message and a control to focus, while an exception during the write reaches the
 * caller.
 */
#include "structure/DetailFieldDefinitions.h"

#include <cmath>
#include <memory>

#include "library/FieldSlots.h"
#include "library/QZFun.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/ScopedTransaction.h"

namespace qz::detailfields {

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
// Ends inside the WHERE clause, so a condition must be appended before the text can run.
const QString kSelect = QStringLiteral("SELECT * FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE  ");

QString deleteSql(const QString &fieldName) {
  return QStringLiteral("DELETE FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE  FIELD_NAME = ") +
         QuotedStr(fieldName);
}

// The fixed values of the positions that always hold the same slot.
PositionDefinition fixedDefinition(int position) {
  PositionDefinition fixed;
  const QString column = position == 1    ? QStringLiteral("DETAIL_ARCHIVE_ID")
                         : position == 2  ? QStringLiteral("DETAIL_ARCHIVE_NAME")
                         : position == 21 ? QStringLiteral("DETAIL_TEXT_NOTE")
                                          : QString();
  // Positions without a fixed slot, such as 3 to 20, come back with empty texts and iteration 0;
  // readPositionDefinition passes this on for a position that has no row.
  if (column.isEmpty()) return fixed;
  fixed.FieldName = column;
  fixed.FieldDisplayName = position == 1   ? QStringLiteral("档案编号")
                           : position == 2 ? QStringLiteral("档案名称")
                                           : QStringLiteral("档案备注");
  fixed.FieldType = QStringLiteral("String");
  fixed.FieldFindType = QStringLiteral("T");
  return fixed;
}

SlotDefinitionResult refused(const QString &message, EditorFocus focus = EditorFocus::None) {
  SlotDefinitionResult result;
  result.Message = message;
  result.Focus = focus;
  return result;
}

}  // namespace

// Positions 1, 2 and 21 are found whatever their FIELD_ORDER holds. Position 7 ends in
// `FIELD_ORDER = 7`. The range is not checked: 0 or 22 also takes the default branch.
QString positionLookupSql(int position) {
  switch (position) {
    case 1:
      return kSelect + QStringLiteral("FIELD_NAME = 'DETAIL_ARCHIVE_ID'");
    case 2:
      return kSelect + QStringLiteral("FIELD_NAME = 'DETAIL_ARCHIVE_NAME'");
    case 21:
      return kSelect + QStringLiteral("FIELD_NAME = 'DETAIL_TEXT_NOTE'");
    default:
      return kSelect + QStringLiteral("FIELD_ORDER = ") + QString::number(position);
  }
}

PositionDefinition readPositionDefinition(int position, bool readTable) {
  if (!readTable) return fixedDefinition(position);
  std::unique_ptr<TQuery> query = OpenSqlQuery(kDb, positionLookupSql(position));
  if (query->IsEmpty()) return fixedDefinition(position);
  // Reads from the open query, so it may be used only before the Close below.
  auto text = [&](const char *name) { return query->FieldByName(QLatin1String(name))->AsString(); };
  PositionDefinition found;
  found.FieldName = text("FIELD_NAME");
  found.FieldDisplayName = text("FIELD_DISPLAY_NAME");
  found.FieldType = text("FIELD_TYPE");
  found.FieldFindType = text("FIELD_FIND_TYPE");
  found.FieldOrderType = text("FIELD_ORDER_TYPE");
  // Cuts toward zero rather than rounding: a parsed 1.9 gives 1.
  found.FieldIteration = int(std::trunc(MoneyTextToFloat(text("FIELD_ITERATION"))));
  query->Close();
  return found;
}

SlotDefinitionResult saveSlotDefinition(const SlotDefinitionEdit &edit) {
  // A caption of blanks counts as empty, and the trimmed text is what gets compared and stored.
  const QString caption = edit.Caption.trimmed();
  if (caption.isEmpty()) {
    // A disabled field-kind list marks a position that must keep its definition, so it cannot be
    // cleared.
    if (!edit.FieldKindEnabled)
      return refused(QStringLiteral("该字段是关键字段,必须输入字段名称"), EditorFocus::Caption);
    // Clearing is this one DELETE and needs no transaction around it.
    if (!ExecSql(kDb, deleteSql(edit.FieldName))) return refused(QStringLiteral("设置保存错误"));
    SlotDefinitionResult cleared;
    cleared.Ok = true;
    cleared.FieldDisplayName = Undefined;
    return cleared;
  }
  if (edit.FieldKindText.trimmed().isEmpty())
    return refused(QStringLiteral("必须选择一个字段"), EditorFocus::FieldKind);
  if (edit.InputKindText.trimmed().isEmpty())
    return refused(QStringLiteral("必须选择输入方式"), EditorFocus::InputKind);
  // Positions are compared as text here, so "1" passes but "01" would be refused.
  if (edit.FieldKindText == QStringLiteral("编号字段") && edit.FieldOrder != QStringLiteral("1"))
    return refused(QStringLiteral("第一个字段才能是\"编号字段\""), EditorFocus::FieldKind);
  if (edit.FieldKindText == QStringLiteral("备注字段") && edit.FieldOrder != QStringLiteral("21"))
    return refused(QStringLiteral("最后一个字段才能是\"备注字段\""), EditorFocus::FieldKind);

  // The prefix makes this a detail column, such as DETAIL_TEXT_FIELD3. Whether it names a real
  // slot is tested further down by slotOfColumn.
  const QString column =
      qz::fieldslots::columnOfChoice(edit.FieldKindText, qz::fieldslots::DetailPrefix);
  // The position's previous row goes first, so that the checks below see the table as it will
  // be; a refusal after it rolls the deletion back.
  qz::ScopedTransaction transaction(kDb);
  // With an unchanged column the row stays and is edited in place. Moving a position from
  // DETAIL_TEXT_FIELD3 to DETAIL_TEXT_FIELD4 deletes the row of the first.
  if (column != edit.FieldName && !ExecSql(kDb, deleteSql(edit.FieldName)))
    return refused(QStringLiteral("设置保存错误"));

  // The chosen column's own row is left out of the count, so saving again with the same caption is
  // no duplicate. The replaced row is already gone, so its caption can move to the new column.
  if (GetSqlNumber(
          kDb, QStringLiteral("SELECT Count(FIELD_NAME) FROM "
                              "SYS_ARCHIVE_DETAIL_FIELD_TABLE WHERE  FIELD_DISPLAY_NAME = ") +
                   QuotedStr(caption) + QStringLiteral(" AND FIELD_NAME <> ") + QuotedStr(column)) >
      0)
    return refused(QStringLiteral("字段名称重复"), EditorFocus::Caption);

  TQuery query;
  query.DatabaseName = kDb;
  query.RequestLive = true;
  query.ParamCheck = false;
  query.SetSQLText(kSelect + QStringLiteral("FIELD_NAME = ") + QuotedStr(column));
  try {
    query.Open();
  } catch (const std::exception &) {
    return refused(QStringLiteral("数据库打开错误"));
  }

  const auto slot = qz::fieldslots::slotOfColumn(column, qz::fieldslots::DetailPrefix);
  // Like each refusal since the transaction began, this returns before commit, which restores the
  // deleted row.
  if (!slot) return refused(QStringLiteral("字段类别错误"));

  auto field = [&](const char *name) { return query.FieldByName(QLatin1String(name)); };
  // The chosen column already has a row. It may be overwritten only if it belongs to this
  // position; the orders are compared as numbers, and a column in use at another position is
  // refused with that position's caption.
  if (!query.IsEmpty()) {
    if (MoneyTextToFloat(field("FIELD_ORDER")->AsString()) != MoneyTextToFloat(edit.FieldOrder))
      return refused(QStringLiteral("该字段已被定义为：") +
                     field("FIELD_DISPLAY_NAME")->AsString() + QStringLiteral("\r\n不能重复定义"));
    query.Edit();
  } else {
    query.Append();
  }

  // Choosing from a list turns only a String slot into "DT"; other slots keep the find type of
  // their own.
  const QString findType =
      edit.InputKindText == ListedInput && slot->FieldType == QStringLiteral("String")
          ? QStringLiteral("DT")
          : slot->FieldFindType;
  try {
    field("FIELD_NAME")->SetAsString(column);
    field("FIELD_DISPLAY_NAME")->SetAsString(caption);
    field("FIELD_TYPE")->SetAsString(slot->FieldType);
    field("FIELD_WIDTH")->SetAsString(QString::number(slot->FieldWidth));
    field("FIELD_DISPLAY_WIDTH")->SetAsString(QString::number(slot->FieldDisplayWidth));
    field("FIELD_ORDER_TYPE")
        ->SetAsString(edit.SortKey ? QStringLiteral("是") : QStringLiteral("否"));
    field("FIELD_ITERATION")
        ->SetAsString(edit.ReportRepeats ? QStringLiteral("1") : QStringLiteral("0"));
    field("FIELD_FIND_TYPE")->SetAsString(findType);
    field("FIELD_ORDER")->SetAsString(edit.FieldOrder);
    query.Post();
  } catch (...) {
    // Ends the pending edit before the exception leaves. The query is declared after the
    // transaction, so it is destroyed first and the rollback follows.
    if (query.State() == TDataSetState::dsEdit || query.State() == TDataSetState::dsInsert)
      query.Cancel();
    throw;
  }
  query.Close();
  transaction.commit();

  // Filled from the values just written, without reading the row back.
  SlotDefinitionResult saved;
  saved.Ok = true;
  saved.FieldName = column;
  saved.FieldDisplayName = caption;
  saved.FieldType = slot->FieldType;
  saved.FieldFindType = findType;
  saved.FieldWidth = QString::number(slot->FieldWidth);
  saved.FieldDisplayWidth = QString::number(slot->FieldDisplayWidth);
  return saved;
}

}  // namespace qz::detailfields

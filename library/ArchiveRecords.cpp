/*
 * Supplies the rules for saving archives, items, loans and attachments as data: update texts,
 * automatic values, edit stamps and uniqueness checks. Most functions only assemble these from
 * their arguments, the caption arrays and the table definitions, through two small builders for
 * insert entries and checks. The functions that look for a free attachment id are different, as
 * they consult the file store and the database. The archive number's scope is added afterwards:
 * applyArchiveNumberScope writes it into arrays built earlier, finding the insert entry by field
 * name but the checks by position, so the order of the checks matters.
 */
#include "library/ArchiveRecords.h"

#include "library/DataFileStore.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "platform/db/Aliases.h"
#include "platform/db/Schema.h"
#include "platform/db/UpdateSQL.h"

namespace qz::archiverecords {

namespace {

// Entries of kind A made here carry their finished value. Those of kinds T, Y and C leave Value
// empty and give a width, prefix or condition instead.
TInsertData insertEntry(const QString &field, const QString &caption, const QString &kind,
                        int width = 0, const QString &value = QString(),
                        const QString &prefix = QString(), const QString &condition = QString()) {
  TInsertData e;
  e.FieldName = field;
  e.Caption = caption;
  e.Kind = kind;
  e.Width = width;
  e.Value = value;
  e.Prefix = prefix;
  e.Condition = condition;
  return e;
}

TInsertData createdBy(const QString &userName) {
  return insertEntry(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员"), QStringLiteral("A"),
                     0, userName);
}

TInsertData createdOn(const QString &today) {
  return insertEntry(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), QStringLiteral("A"),
                     0, today);
}

// SqlText deliberately ends after " WHERE ", so it is no complete statement until a comparison
// follows. A scope therefore has to begin with " AND ", as the one in detailCheckData does.
TCheckData uniqueText(const QString &table, const QString &column, const QString &message,
                      const QString &scope = QString()) {
  TCheckData c;
  c.Links[0].FieldName = column;
  c.Links[0].ColumnName = column;
  c.Links[0].Kind = QStringLiteral("C");
  c.FieldName = column;
  c.SqlText = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
              QStringLiteral(" WHERE ");
  c.Message = message;
  c.Condition = scope;
  c.IsDuplicateCheck = true;
  return c;
}

QString captionOr(const QString &caption, const QString &fallback) {
  return caption.isEmpty() ? fallback : caption;
}

}  // namespace

// --- update texts -------------------------------------------------------------------------------

QStringList rowIdentity(const QString &table) {
  // These columns become the where clause of the modify and delete texts, so together they must
  // single out one row. An unknown table gives an empty list, which setRecordUpdateTexts turns
  // into false.
  if (table == MasterTable) return {QStringLiteral("ARCHIVE_RECORD_ID")};
  if (table == DetailTable)
    return {QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("DETAIL_RECORD_ID")};
  if (table == LendTable) return {QStringLiteral("LEND_ID"), QStringLiteral("ARCHIVE_RECORD_ID")};
  if (table == MasterFileTable)
    return {QStringLiteral("FILE_RECORD_ID"), QStringLiteral("ARCHIVE_RECORD_ID")};
  if (table == MasterPictureTable)
    return {QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("PICTURE_RECORD_ID")};
  if (table == DetailFileTable) return {QStringLiteral("FILE_RECORD_ID")};
  if (table == DetailPictureTable)
    return {QStringLiteral("DETAIL_RECORD_ID"), QStringLiteral("PICTURE_RECORD_ID")};
  return {};
}

// Returns false with the update object untouched when the table has no identity or no definition.
// Otherwise all three texts follow the column list of the schema, so a column added there is
// written without a change here.
bool setRecordUpdateTexts(TUpdateSQL &update, const QString &table) {
  const QStringList identity = rowIdentity(table);
  const qz::db::TableDef *def = qz::db::findTable(table);
  if (identity.isEmpty() || !def) return false;
  QStringList names, params, sets, where;
  for (const qz::db::ColumnDef &c : def->columns) {
    names << c.name;
    params << QLatin1Char(':') + c.name;
    sets << QStringLiteral("  ") + c.name + QStringLiteral(" = :") + c.name;
  }
  // Every line but the last gets a comma: columns A and B give "  A = :A," and "  B = :B". With a
  // single column the loop does not run.
  for (int i = 0; i < sets.size() - 1; ++i) sets[i] += QLatin1Char(',');
  // The identity is compared with :OLD_ parameters, kept apart from the new values in the set
  // list, so a modify can change an identity column and still name the row by its former value.
  // For loans this gives "LEND_ID = :OLD_LEND_ID and ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID".
  for (const QString &column : identity) where << column + QStringLiteral(" = :OLD_") + column;
  const QString found = QStringLiteral("  ") + where.join(QStringLiteral(" and "));
  update.InsertSQL = {QStringLiteral("insert into ") + table,
                      QStringLiteral("  (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'),
                      QStringLiteral("values"),
                      QStringLiteral("  (") + params.join(QStringLiteral(", ")) + QLatin1Char(')')};
  update.ModifySQL = QStringList{QStringLiteral("update ") + table, QStringLiteral("set")} + sets +
                     QStringList{QStringLiteral("where"), found};
  update.DeleteSQL = {QStringLiteral("delete from ") + table, QStringLiteral("where"), found};
  return true;
}

// --- automatic values and edit stamps ------------------------------------------------------------

TInsertDataArray masterInsertData(const QString &userName, const QString &today,
                                  bool autoArchiveId) {
  TInsertDataArray data{insertEntry(QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("记录编号"),
                                    QStringLiteral("T"), 12, QString(), QStringLiteral("A")),
                        createdBy(userName), createdOn(today)};
  // The archive number's entry starts without a condition; applyArchiveNumberScope finds it by its
  // field name and fills that in.
  if (autoArchiveId)
    data << insertEntry(
        QStringLiteral("ARCHIVE_ID"),
        captionOr(MasterFieldCaptions[MasterCaptionIndex(QStringLiteral("ARCHIVE_ID"))],
                  QStringLiteral("档案编号")),
        QStringLiteral("Y"), 10);
  return data;
}

// The condition on the item number limits it to one archive: for the record id A7 it reads
// "ARCHIVE_RECORD_ID = 'A7'".
TInsertDataArray detailInsertData(const QString &userName, const QString &today,
                                  bool autoItemNumber, const QString &archiveRecordId) {
  TInsertDataArray data{insertEntry(QStringLiteral("DETAIL_RECORD_ID"), QStringLiteral("记录编号"),
                                    QStringLiteral("T"), 12, QString(), QStringLiteral("C")),
                        createdBy(userName), createdOn(today)};
  if (autoItemNumber)
    data << insertEntry(
        QStringLiteral("DETAIL_ARCHIVE_ID"),
        captionOr(DetailFieldCaptions[DetailCaptionIndex(QStringLiteral("DETAIL_ARCHIVE_ID"))],
                  QStringLiteral("资料编号")),
        QStringLiteral("C"), 4, QString(), QString(),
        QStringLiteral("ARCHIVE_RECORD_ID = ") + QuotedStr(archiveRecordId));
  return data;
}

TInsertDataArray detailImportInsertData(const QString &userName, const QString &today) {
  // Passing true guarantees that the item number is the last entry, which the next line relies on.
  // Its condition would compare with an empty archive id, so it is cleared. An entry appended
  // after the item number in detailInsertData would break this.
  TInsertDataArray data = detailInsertData(userName, today, true, QString());
  data.last().Condition.clear();
  return data;
}

TInsertDataArray lendInsertData(const QString &userName, const QString &today, bool autoLendId) {
  TInsertDataArray data{createdBy(userName), createdOn(today),
                        insertEntry(QStringLiteral("LEND_DATE"), QStringLiteral("借阅日期"),
                                    QStringLiteral("A"), 0, today)};
  if (autoLendId)
    data << insertEntry(QStringLiteral("LEND_ID"), QStringLiteral("借阅编号"), QStringLiteral("Y"),
                        12);
  return data;
}

// The answer points into a static array, so it stays valid for the whole run and must not be
// freed; an unknown table gives nullptr. Each row lists the table, owner column, id column, id
// prefix, title column and order column, and the order must match the struct because the values
// are set by position.
const AttachmentTable *attachmentTable(const QString &table) {
  static const AttachmentTable tables[] = {
      {MasterFileTable, QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("FILE_RECORD_ID"),
       QStringLiteral("A"), QStringLiteral("FILE_TITLE_NAME"), QStringLiteral("FILE_ORDER")},
      {MasterPictureTable, QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("PICTURE_RECORD_ID"),
       QStringLiteral("B"), QStringLiteral("PICTURE_TITLE_NAME"), QStringLiteral("PICTURE_ORDER")},
      {DetailFileTable, QStringLiteral("DETAIL_RECORD_ID"), QStringLiteral("FILE_RECORD_ID"),
       QStringLiteral("C"), QStringLiteral("FILE_TITLE_NAME"), QStringLiteral("FILE_ORDER")},
      {DetailPictureTable, QStringLiteral("DETAIL_RECORD_ID"), QStringLiteral("PICTURE_RECORD_ID"),
       QStringLiteral("D"), QStringLiteral("PICTURE_TITLE_NAME"), QStringLiteral("PICTURE_ORDER")},
  };
  for (const AttachmentTable &t : tables)
    if (t.Table == table) return &t;
  return nullptr;
}

TInsertDataArray attachmentInsertData(const AttachmentTable &table, const QString &userName,
                                      const QString &today, const QString &ownerId) {
  // The order number is limited to the rows of the same owner, through the owner column of the
  // table: the archive for its own attachments, the item for those of items.
  return {createdBy(userName), createdOn(today),
          insertEntry(table.IdColumn, QStringLiteral("记录编号"), QStringLiteral("T"), 12,
                      QString(), table.IdPrefix),
          insertEntry(table.OrderColumn, QStringLiteral("序号"), QStringLiteral("C"), 0, QString(),
                      QString(), table.OwnerColumn + QStringLiteral(" = ") + QuotedStr(ownerId))};
}

// Any answer other than "0" counts as existing, and so does a failed query. An id is thus treated
// as free only when the database has clearly said so.
bool attachmentRowExists(const AttachmentTable &table, const QString &id) {
  try {
    return GetSqlValue(QString::fromLatin1(qz::db::MainDatabaseName),
                       QStringLiteral("SELECT COUNT(*) FROM ") + table.Table +
                           QStringLiteral(" WHERE ") + table.IdColumn + QStringLiteral(" = ") +
                           QuotedStr(id)) != QLatin1String("0");
  } catch (...) {
    return true;
  }
}

bool attachmentIdTaken(const AttachmentTable &table, const QString &id) {
  // The database is asked last, only when the id is not empty and the file store has no entry for
  // it. A stored file without a row still blocks its id.
  return id.isEmpty() || qz::datafiles::storeEntryExists(id) || attachmentRowExists(table, id);
}

// Tries the wanted id first, then the base followed by 100 to 999. An empty result means that no
// id was found, so callers must check for it. Nothing is reserved: until the id is used, a second
// call can return the same one.
QString freeAttachmentId(const AttachmentTable &table, const QString &wanted, const QString &base) {
  constexpr int kIdLength = 16;
  if (!attachmentIdTaken(table, wanted)) return wanted;
  for (int n = 100; n <= 999; ++n) {
    const QString candidate = base + QString::number(n);
    // Each suffix has three digits, so this stops at the first candidate or never. A base of 13
    // characters gives 16 and passes; one of 14 gives 17 and ends the search. The wanted id itself
    // is not measured.
    if (candidate.size() > kIdLength) break;
    if (!attachmentIdTaken(table, candidate)) return candidate;
  }
  return QString();
}

TEditDataArray editStamps(const QString &userName, const QString &today) {
  TEditData name;
  name.FieldName = QStringLiteral("EDIT_NAME");
  name.Value = userName;
  TEditData date;
  date.FieldName = QStringLiteral("EDIT_DATE");
  date.Value = today;
  return {name, date};
}

// --- uniqueness checks --------------------------------------------------------------------------

TCheckDataArray detailCheckData(const QString &archiveRecordId) {
  const QString caption =
      captionOr(DetailFieldCaptions[DetailCaptionIndex(QStringLiteral("DETAIL_ARCHIVE_ID"))],
                QStringLiteral("资料编号"));
  // An item number may occur again in another archive, hence the scope on the first check. The
  // record id is checked over the whole table.
  return {
      uniqueText(DetailTable, QStringLiteral("DETAIL_ARCHIVE_ID"), caption + QStringLiteral("重复"),
                 QStringLiteral(" AND ARCHIVE_RECORD_ID = ") + QuotedStr(archiveRecordId)),
      uniqueText(DetailTable, QStringLiteral("DETAIL_RECORD_ID"), RecordNumberRepeated)};
}

TCheckDataArray lendCheckData() {
  return {uniqueText(LendTable, QStringLiteral("LEND_ID"), LendNumberRepeated)};
}

TCheckDataArray attachmentCheckData(const AttachmentTable &table) {
  return {uniqueText(table.Table, table.IdColumn, RecordNumberRepeated)};
}

// --- the archive number's scope
// -------------------------------------------------------------------

int numberingModeOf(const QString &setting) {
  // Anything but a whole number from 0 to 3 falls back to 0: " 2 " gives 2, while "5", "x" and an
  // empty setting give 0.
  bool ok = false;
  const int mode = setting.trimmed().toInt(&ok);
  return ok && mode >= 0 && mode <= 3 ? mode : 0;
}

// The scope comes in two forms: one led by AND, to follow the comparison of a check, and a bare
// one for the condition of an insert entry. Mode 0 gives two empty texts, meaning no restriction,
// whereas nullopt means that no scope can be made.
std::optional<ArchiveNumberScope> archiveNumberScope(int numberingMode, const QString &typeId) {
  switch (numberingMode) {
    case 0:
      return ArchiveNumberScope{};
    case 1: {
      // Archives share a number range when the first three characters of their category id agree,
      // so subcategories count together with their top level.
      const QString scope = QStringLiteral(" SUBSTRING(ARCHIVE_TYPE_ID FROM 1 FOR 3) = ") +
                            QuotedStr(GetTopLevelTypeId(typeId));
      return ArchiveNumberScope{QStringLiteral(" AND ") + scope, scope};
    }
    case 2: {
      // Without a category there is nothing to compare with, so the caller gets nullopt instead of
      // a condition on an empty id. For the category 001002 the bare form reads " ARCHIVE_TYPE_ID
      // = '001002'".
      if (typeId.isEmpty()) return std::nullopt;
      const QString scope = QStringLiteral(" ARCHIVE_TYPE_ID = ") + QuotedStr(typeId);
      return ArchiveNumberScope{QStringLiteral(" AND") + scope, scope};
    }
    default:
      return std::nullopt;
  }
}

bool applyArchiveNumberScope(TCheckDataArray &checkData, TInsertDataArray &insertData,
                             int numberingMode, const QString &typeId) {
  // Mode 3 leaves both arrays as they came and counts as success. It has to be caught here because
  // archiveNumberScope answers nullopt for it, which would turn into false.
  if (numberingMode == 3) return true;
  const std::optional<ArchiveNumberScope> scope = archiveNumberScope(numberingMode, typeId);
  if (!scope) return false;
  // The first check must be the one for the archive number. The loop below scopes those after it
  // except the last: of four checks, 0, 1 and 2 get the scope and 3 keeps its own condition, while
  // of two checks only the first is scoped.
  if (!checkData.isEmpty()) checkData[0].Condition = scope->CheckScope;
  for (TInsertData &e : insertData)
    if (e.FieldName == QLatin1String("ARCHIVE_ID")) e.Condition = scope->InsertScope;
  // The repeat questions between the archive number and the record id checks.
  if (checkData.size() >= 3)
    for (int i = 1; i < checkData.size() - 1; ++i) checkData[i].Condition = scope->CheckScope;
  return true;
}

// --- conditions and statements of other windows
// ---------------------------------------------------

QString archiveMoveSql(const QString &archiveRecordId, const QString &typeId,
                       const QString &userName, const QString &today) {
  // Sets the same three columns as MoveSql in qz::archivecascade, but with the values written into
  // the text as quoted literals instead of bound. A column added to one of them has to be added to
  // the other for both moves to leave the same row.
  return QStringLiteral("UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_TYPE_ID = ") +
         QuotedStr(typeId) + QStringLiteral(",EDIT_NAME = ") + QuotedStr(userName) +
         QStringLiteral(",EDIT_DATE = ") + SqlDateLiteral(today) +
         QStringLiteral(" WHERE ARCHIVE_RECORD_ID = ") + QuotedStr(archiveRecordId);
}

}  // namespace qz::archiverecords

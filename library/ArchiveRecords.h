#pragma once
// The rules every window that writes the archive records keeps, for the seven record tables
// (archives, items, loans, and the documents and pictures of archives and of items): the
// update texts and the row identity they find a row by, the automatic values of an appended
// row, the edit stamps, the uniqueness checks with their messages, the scope of the archive
// number under each numbering mode, and the conditions other windows build on. No widgets
// here: the windows hand these arrays to their queries.
//
// Every value placed into a condition is a quoted literal (QuotedStr), every date a date
// literal (SqlDateLiteral).
#include <QString>
#include <QStringList>
#include <optional>

#include "library/QZFun.h"

class TUpdateSQL;

namespace qz::archiverecords {

inline const QString MasterTable = QStringLiteral("QZ_ARCHIVE_MASTER_TABLE");
inline const QString DetailTable = QStringLiteral("QZ_ARCHIVE_DETAIL_TABLE");
inline const QString LendTable = QStringLiteral("QZ_ARCHIVE_LEND_TABLE");
inline const QString MasterFileTable = QStringLiteral("QZ_MARCHIVE_MASTER_FILE_TABLE");
inline const QString MasterPictureTable = QStringLiteral("QZ_MARCHIVE_MASTER_PICTURE_TABLE");
inline const QString DetailFileTable = QStringLiteral("QZ_DARCHIVE_MASTER_FILE_TABLE");
inline const QString DetailPictureTable = QStringLiteral("QZ_DARCHIVE_MASTER_PICTURE_TABLE");

inline const QString RecordNumberRepeated = QStringLiteral("纪录编号重复");
inline const QString LendNumberRepeated = QStringLiteral("借阅编号重复");

// --- update texts -------------------------------------------------------------------------------
// The columns by which the update and delete texts of a record table's windows find a row,
// with the values the row had when it was read; empty for any other table.
QStringList rowIdentity(const QString &table);
// The table's update texts: the insert lists every column, the update sets every column, and
// both update and delete find the row by its identity's old values. False (texts untouched)
// for a table that is no record table.
bool setRecordUpdateTexts(TUpdateSQL &update, const QString &table);

// --- automatic values and edit stamps ------------------------------------------------------------
// An archive: ARCHIVE_RECORD_ID "A" + the time, CREATE_NAME, CREATE_DATE and, with automatic
// numbers, ARCHIVE_ID: the year and a six-digit serial (its scope is written by the editor,
// applyArchiveNumberScope).
TInsertDataArray masterInsertData(const QString &userName, const QString &today,
                                  bool autoArchiveId);
// An item: DETAIL_RECORD_ID "C" + the time, CREATE_NAME, CREATE_DATE and, with automatic
// numbers, DETAIL_ARCHIVE_ID, four digits counted within its archive.
TInsertDataArray detailInsertData(const QString &userName, const QString &today,
                                  bool autoItemNumber, const QString &archiveRecordId);
// Items appended by the workbook import: the item number always, counted over all items.
TInsertDataArray detailImportInsertData(const QString &userName, const QString &today);
// A loan: CREATE_NAME, CREATE_DATE, LEND_DATE today and, with automatic numbers, LEND_ID: the
// year and an eight-digit serial over all loans.
TInsertDataArray lendInsertData(const QString &userName, const QString &today, bool autoLendId);

// What tells the four attachment tables apart.
struct AttachmentTable {
  QString Table;
  QString OwnerColumn;  // ARCHIVE_RECORD_ID or DETAIL_RECORD_ID
  QString IdColumn;     // FILE_RECORD_ID or PICTURE_RECORD_ID
  QString IdPrefix;     // "A", "B", "C", "D"
  QString TitleColumn;
  QString OrderColumn;  // FILE_ORDER or PICTURE_ORDER
};
// Null for a table that is no attachment table.
const AttachmentTable *attachmentTable(const QString &table);
// An attachment: CREATE_NAME, CREATE_DATE, the id (prefix + the time) and the order, one more
// than the owner's highest.
TInsertDataArray attachmentInsertData(const AttachmentTable &table, const QString &userName,
                                      const QString &today, const QString &ownerId);
// Whether a row of the table, of whatever owner, has the id. A failed look-up counts as yes.
bool attachmentRowExists(const AttachmentTable &table, const QString &id);
// Whether an attachment id is taken: by a row of the table, of whatever owner, or by anything
// that stands under it in the DataFile store. A failed look-up counts as taken.
bool attachmentIdTaken(const AttachmentTable &table, const QString &id);
// `wanted` while it is free; else the first free one of `base` followed by 100 to 999, within
// the id's 16 characters. '' when none is free.
QString freeAttachmentId(const AttachmentTable &table, const QString &wanted, const QString &base);
// EDIT_NAME and EDIT_DATE, written whenever a row goes into edit.
TEditDataArray editStamps(const QString &userName, const QString &today);

// --- uniqueness checks --------------------------------------------------------------------------
// Items: the item number within the archive (the caption of DETAIL_ARCHIVE_ID + "重复"), then
// the record id over the table ("纪录编号重复").
TCheckDataArray detailCheckData(const QString &archiveRecordId);
// Loans: LEND_ID over the table ("借阅编号重复").
TCheckDataArray lendCheckData();
// An attachment table: its record id ("纪录编号重复").
TCheckDataArray attachmentCheckData(const AttachmentTable &table);

// --- the archive number's scope
// ------------------------------------------------------------------- The setting "分类编号" as a
// mode 0 to 3; empty, or anything else, reads as 0.
int numberingModeOf(const QString &setting);
// The scope of an archive number in category `typeId`: the check's (beginning with " AND ") and
// the serial's. Mode 0 all archives (both empty), 1 the first-level category, 2 the category;
// nothing for mode 3 (no rule, nothing is written) and for mode 2 with an empty id.
struct ArchiveNumberScope {
  QString CheckScope;
  QString InsertScope;
};
std::optional<ArchiveNumberScope> archiveNumberScope(int numberingMode, const QString &typeId);
// What the master editor writes for a category: the scope of check entry 0, of the ARCHIVE_ID
// automatic value and of every repeat question (the entries between the first and the last).
// Mode 3 writes nothing; mode 2 with an empty id writes nothing and answers false.
bool applyArchiveNumberScope(TCheckDataArray &checkData, TInsertDataArray &insertData,
                             int numberingMode, const QString &typeId);

// --- conditions and statements of other windows
// --------------------------------------------------- A loan that is still out.
inline const QString OutstandingLoanCondition = QStringLiteral("RETURN_DATE IS NULL");
// The batch move's update of one archive: its category and the edit stamps.
QString archiveMoveSql(const QString &archiveRecordId, const QString &typeId,
                       const QString &userName, const QString &today);

}  // namespace qz::archiverecords

/*
 * Builds the SQL steps that delete what belongs to an archive, runs them in order, and runs the
 * prepared update that moves archives to another category. A step is made of shared text pieces:
 * an optional look-up and a DELETE. The runner reads the look-up first, because the ids it
 * collects can no longer be found once the DELETE has run. Those ids gather in a list owned by the
 * caller, who hands it to the file removal separately. The order within each step list matters,
 * since some conditions depend on whether the item rows still exist.
 */
#include "library/ArchiveCascade.h"

#include <memory>

#include "library/DataFileStore.h"

namespace qz::archivecascade {

namespace {

const QString kOfArchive = QStringLiteral(" WHERE ARCHIVE_RECORD_ID = :ARCHIVE_RECORD_ID");
// The items that are gone, and the items of the archive.
const QString kItemGone = QStringLiteral(
    " WHERE NOT(DETAIL_RECORD_ID IN( SELECT DETAIL_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE))");
// The same condition as kItemGone apart from a space that SQL ignores. Neither text names an
// archive, so bindArchive binds nothing for them.
const QString kItemPictureGone = QStringLiteral(
    " WHERE  NOT(DETAIL_RECORD_ID IN( SELECT DETAIL_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE))");
// Finds attachments through the item rows, so it matches something only while the items of the
// archive are still in their table.
const QString kItemOfArchive = QStringLiteral(
    " WHERE DETAIL_RECORD_ID IN( SELECT DETAIL_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE  WHERE "
    "ARCHIVE_RECORD_ID = :ARCHIVE_RECORD_ID)");
const QString kItemPictureOfArchive = QStringLiteral(
    " WHERE  DETAIL_RECORD_ID IN( SELECT DETAIL_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE  WHERE "
    "ARCHIVE_RECORD_ID = :ARCHIVE_RECORD_ID)");

const QString kFileLookUp = QStringLiteral("SELECT FILE_RECORD_ID,FILE_TITLE_NAME FROM ");
const QString kPictureLookUp = QStringLiteral("SELECT PICTURE_RECORD_ID,PICTURE_TITLE_NAME FROM ");
const QString kDelete = QStringLiteral("DELETE FROM ");

const QString kDocuments = QStringLiteral("QZ_MARCHIVE_MASTER_FILE_TABLE");
const QString kPictures = QStringLiteral("QZ_MARCHIVE_MASTER_PICTURE_TABLE");
const QString kItems = QStringLiteral("QZ_ARCHIVE_DETAIL_TABLE");
const QString kItemDocuments = QStringLiteral("QZ_DARCHIVE_MASTER_FILE_TABLE");
const QString kItemPictures = QStringLiteral("QZ_DARCHIVE_MASTER_PICTURE_TABLE");
const QString kLoans = QStringLiteral("QZ_ARCHIVE_LEND_TABLE");
const QString kArchives = QStringLiteral("QZ_ARCHIVE_MASTER_TABLE");

// Look-up and DELETE get the same table and condition, so the ids collected belong to the very
// rows about to be deleted. Changing the condition of one alone would leave files behind or remove
// files of rows that stay.
DeletionStep withFiles(const QString &lookUp, const QString &table, const QString &where,
                       const QString &message) {
  return {lookUp + table + where, kDelete + table + where, message};
}

// The empty look-up makes runDeletionSteps go straight to the DELETE.
DeletionStep rowsOnly(const QString &table, const QString &where, const QString &message) {
  return {QString(), kDelete + table + where, message};
}

QString itemsMessage(const QString &detailKindName) {
  return QStringLiteral("该档案的") + detailKindName + QStringLiteral("删除过程发生错误");
}
QString itemDocumentsMessage(const QString &detailKindName) {
  return QStringLiteral("该档案的") + detailKindName +
         QStringLiteral("的电子文档记录删除过程发生错误");
}
QString itemPicturesMessage(const QString &detailKindName) {
  return QStringLiteral("该档案的") + detailKindName + QStringLiteral("的图片资料删除过程发生错误");
}
const QString kDocumentsMessage = QStringLiteral("该档案的电子文档记录删除过程发生错误");
const QString kPicturesMessage = QStringLiteral("该档案的图片资料删除过程发生错误");
const QString kLoansMessage = QStringLiteral("该档案借阅记录删除过程发生错误");
const QString kArchiveMessage = QStringLiteral("该档案记录删除过程发生错误");

// Looks for ":ARCHIVE_RECORD_ID" in the text before binding, because the steps for vanished items
// have no such parameter.
void bindArchive(qz::db::Statement &statement, const QString &sql, const QString &archiveRecordId) {
  if (sql.contains(QLatin1Char(':') + ArchiveParameter))
    statement.bind(ArchiveParameter, archiveRecordId);
}

}  // namespace

// The items go before their attachments here, the reverse of the batch: kItemGone matches an
// attachment only after its item row has been deleted.
QList<DeletionStep> singleDeletionSteps(const QString &detailKindName) {
  return {
      withFiles(kFileLookUp, kDocuments, kOfArchive, kDocumentsMessage),
      withFiles(kPictureLookUp, kPictures, kOfArchive, kPicturesMessage),
      rowsOnly(kItems, kOfArchive, itemsMessage(detailKindName)),
      withFiles(kFileLookUp, kItemDocuments, kItemGone, itemDocumentsMessage(detailKindName)),
      withFiles(kPictureLookUp, kItemPictures, kItemPictureGone,
                itemPicturesMessage(detailKindName)),
      rowsOnly(kLoans, kOfArchive, kLoansMessage),
  };
}

// The attachments of the items must come before the items, because kItemOfArchive reads the item
// table to find them. With the items gone first, it would match nothing and the attachment rows
// would remain.
QList<DeletionStep> batchDeletionSteps(const QString &detailKindName) {
  return {
      withFiles(kFileLookUp, kDocuments, kOfArchive, kDocumentsMessage),
      withFiles(kPictureLookUp, kPictures, kOfArchive, kPicturesMessage),
      withFiles(kFileLookUp, kItemDocuments, kItemOfArchive, itemDocumentsMessage(detailKindName)),
      withFiles(kPictureLookUp, kItemPictures, kItemPictureOfArchive,
                itemPicturesMessage(detailKindName)),
      rowsOnly(kItems, kOfArchive, itemsMessage(detailKindName)),
      rowsOnly(kLoans, kOfArchive, kLoansMessage),
      rowsOnly(kArchives, kOfArchive, kArchiveMessage),
  };
}

// True means the statement ran to its end, not that it touched a row: a DELETE that matches
// nothing also succeeds.
bool execute(TDatabase &db, const QString &sql, const QString &archiveRecordId) {
  try {
    std::unique_ptr<qz::db::Statement> statement = db.Prepare(sql);
    bindArchive(*statement, sql, archiveRecordId);
    while (statement->step()) {
    }
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

// Ids are appended to what the list already holds, so one list can serve several steps and
// archives. Ids added before a failed read stay in it.
void collectStoredFiles(TDatabase &db, const QString &sql, QStringList &ids,
                        const QString &archiveRecordId) {
  std::unique_ptr<qz::db::Statement> statement = db.Prepare(sql);
  bindArchive(*statement, sql, archiveRecordId);
  while (statement->step()) {
    if (qz::datafiles::hasStoredFile(statement->value(1).toString()))
      ids << statement->value(0).toString();
  }
}

// The index returned picks the FailureMessage of the failed step. By then storedFiles already
// holds the ids of that step and of those before it, so after a rollback the list must not be
// passed to removeStoredFiles. An empty step list answers -1.
int runDeletionSteps(TDatabase &db, const QList<DeletionStep> &steps,
                     const QString &archiveRecordId, QStringList &storedFiles,
                     const std::function<void(int step)> &beforeStep) {
  for (int i = 0; i < steps.size(); ++i) {
    if (beforeStep) beforeStep(i);
    const DeletionStep &step = steps[i];
    if (!step.LookUpSql.isEmpty())
      collectStoredFiles(db, step.LookUpSql, storedFiles, archiveRecordId);
    if (!execute(db, step.DeleteSql, archiveRecordId)) return i;
  }
  return -1;
}

void removeStoredFiles(const QStringList &ids) {
  for (const QString &id : ids) qz::datafiles::removeStoredFile(id);
}

ArchiveMove::ArchiveMove(TDatabase &db, const QString &typeId, const QString &userName,
                         const QString &today) {
  // What every row shares is bound once; a reset keeps it.
  try {
    statement_ = db.Prepare(MoveSql);
    statement_->bind(QStringLiteral("ARCHIVE_TYPE_ID"), typeId);
    statement_->bind(QStringLiteral("EDIT_NAME"), userName);
    statement_->bind(QStringLiteral("EDIT_DATE"), today);
  } catch (const std::exception &) {
    // A failed preparation is not reported here. The empty pointer makes every later run() answer
    // false.
    statement_.reset();
  }
}

ArchiveMove::~ArchiveMove() = default;

bool ArchiveMove::run(const QString &archiveRecordId) {
  if (!statement_) return false;
  try {
    statement_->bind(ArchiveParameter, archiveRecordId);
    while (statement_->step()) {
    }
    // Makes the statement ready for the next archive, for which only the record id is bound again.
    statement_->reset();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

}  // namespace qz::archivecascade

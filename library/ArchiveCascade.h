#pragma once
// Deleting an archive with everything it owns: its documents and pictures, its items with
// theirs, its loans, and the stored files of the attachment rows that have a title. The steps
// run inside the caller's transaction; the stored files they find are only collected, to be
// removed once the rows that name them are gone for good, so that a failure part-way leaves
// the archive whole, files included. No widgets here: the windows show the messages.
//
// The archive's record id is bound as a parameter, so that the texts repeat row after row and
// the statements stay prepared through a batch.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/db/Database.h"

namespace qz::archivecascade {

// The name every statement binds the archive's record id to.
inline const QString ArchiveParameter = QStringLiteral("ARCHIVE_RECORD_ID");

// One step: the look-up of the stored files it removes ('' when it removes none; column 0 the
// record id, column 1 the title), then its DELETE, and the message when that DELETE fails.
struct DeletionStep {
  QString LookUpSql;
  QString DeleteSql;
  QString FailureMessage;
};

// The single delete of the browser's current archive: documents, pictures, items, then the
// documents and pictures of every item that no longer exists (those of other archives
// included), then the loans. The archive row itself goes with the list's own delete.
QList<DeletionStep> singleDeletionSteps(const QString &detailKindName);
// The batch delete of one archive: documents, pictures, the documents and pictures of its
// items (found through its items), the items, the loans, and last the archive row.
QList<DeletionStep> batchDeletionSteps(const QString &detailKindName);

// Runs one statement, binding `archiveRecordId` where the text asks for it; false on any
// failure.
bool execute(TDatabase &db, const QString &sql, const QString &archiveRecordId = QString());
// Appends the ids of a look-up's rows whose title (column 1) is not empty: the files stored for
// them. A failure of the read goes on to the caller.
void collectStoredFiles(TDatabase &db, const QString &sql, QStringList &ids,
                        const QString &archiveRecordId = QString());

// Runs the steps for one archive in order, collecting the stored files into `storedFiles`;
// stops at the first DELETE that fails and answers its index, or -1 when all went through.
// `beforeStep` (when set) runs before each step with its index. A failed look-up goes on to
// the caller as it came.
int runDeletionSteps(TDatabase &db, const QList<DeletionStep> &steps,
                     const QString &archiveRecordId, QStringList &storedFiles,
                     const std::function<void(int step)> &beforeStep = {});

// Removes the stored files of these ids; a file that cannot be removed stays, without a word.
void removeStoredFiles(const QStringList &ids);

// The batch move's update of one archive: its category and the edit stamps, all bound
// (ARCHIVE_TYPE_ID, EDIT_NAME, EDIT_DATE as "YYYY-MM-DD", and the archive's record id).
inline const QString MoveSql = QStringLiteral(
    "UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_TYPE_ID = :ARCHIVE_TYPE_ID,EDIT_NAME = "
    ":EDIT_NAME,EDIT_DATE = :EDIT_DATE WHERE ARCHIVE_RECORD_ID = :ARCHIVE_RECORD_ID");

// The batch move's update, prepared once for every archive of a batch.
class ArchiveMove {
 public:
  ArchiveMove(TDatabase &db, const QString &typeId, const QString &userName, const QString &today);
  ~ArchiveMove();
  ArchiveMove(const ArchiveMove &) = delete;
  ArchiveMove &operator=(const ArchiveMove &) = delete;
  // Moves one archive to the category; false on any failure.
  bool run(const QString &archiveRecordId);

 private:
  std::unique_ptr<qz::db::Statement> statement_;
};

}  // namespace qz::archivecascade

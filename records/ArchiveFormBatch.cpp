// The archive browser's deletions and moves: the delete of the current archive with everything
// it owns ("删除F7", also from the record editor), the batch move and the batch delete of every
// listed archive ("批处理F8") under the progress window, and the move of the current archive
// to another category ("移动F9").
//
// Each delete of an archive is one transaction: the cascade and the archive row commit together
// or not at all, and the stored files of the rows go only after that commit. The batch move is
// one transaction over all rows: a stop keeps what was moved, a failure moves nothing.
#include <QFrame>
#include <QScopeGuard>
#include <exception>

#include "library/ArchiveCascade.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZThreadUnit.h"
#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/ui/Messages.h"
#include "records/ArchiveFormUnit.h"

namespace {

namespace ac = qz::archivecascade;

const QString kRecordId = QStringLiteral("ARCHIVE_RECORD_ID");
const QString kDeleteQuestion =
    QStringLiteral("档案删除时，档案的电子文件和借阅记录也同时被删除，是否开始删除");
const QString kSaveFailed = QStringLiteral("数据保存过程发生错误");

bool editingOrInserting(const TDataSet *dataSet) {
  const TDataSetState state = dataSet->State();
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// The database of the list; the silent abort without one.
TDatabase &databaseOf(TQZQuery *query) {
  TDatabase *db = query->Database();
  if (!db) Abort();
  return *db;
}

// The record ids of the listed archives, first row to last, read without moving through the
// list (only that column of each row).
QStringList listedArchives(TQZQuery *query) {
  TField *field = query->FieldByName(kRecordId);
  const QVariantList values = query->ColumnValues(field->Index());
  QStringList ids;
  ids.reserve(values.size());
  for (const QVariant &value : values) ids << field->textOf(value);
  return ids;
}

// The chooser shown; true when a category was chosen.
bool chooseCategory(TSelectArchivesTypeForm *chooser) {
  ForceForegroundFocus(chooser);
  return qz::execDialog(*chooser) == qz::mrOk;
}

}  // namespace

// --- the delete of one archive ----------------------------------------------------------------

void TArchiveForm::QueryBeforeDelete(TDataSet *) {
  TDatabase &db = databaseOf(Query);
  const QString archive = Query->FieldByName(kRecordId)->AsString();
  const QList<ac::DeletionStep> steps = ac::singleDeletionSteps(DetailKindName);
  QStringList files;
  // A failed read goes on to the application's handler; the transaction undoes the rest.
  const int failed = ac::runDeletionSteps(db, steps, archive, files);
  if (failed >= 0) {
    ShowPromptMessage(steps[failed].FailureMessage);
    Abort();
  }
  pendingStoredFiles_ += files;
}

void TArchiveForm::DeleteCurrentArchive() {
  if (!Query->Active() || Query->IsEmpty()) return;
  TDatabase &db = databaseOf(Query);
  pendingStoredFiles_.clear();
  const auto forget = qScopeGuard([this] { pendingStoredFiles_.clear(); });
  {
    // The list's delete opens its own transaction inside this one, after the cascade.
    qz::ScopedTransaction transaction(&db);
    Query->DeleteRecord();
    if (!Query->LastPostOk) return;
    try {
      transaction.commit();
    } catch (...) {
      transaction.rollback();
      // The row left the list before the commit failed: the list shows the tables again.
      const std::exception_ptr failure = std::current_exception();
      Query->CloseQuery();
      Query->OpenQuery();
      std::rethrow_exception(failure);
    }
  }
  ac::removeStoredFiles(pendingStoredFiles_);
}

// --- the batches ------------------------------------------------------------------------------

void TArchiveForm::setBatchRunning(bool running) {
  batchRunning_ = running;
  // Pumped events reach the window once per row: no command of its own may start meanwhile.
  // The list itself stays as it is shown (a repaint of its grid would cost more than the rows);
  // its double click waits for the end (eventFilter).
  for (QWidget *commands : {static_cast<QWidget *>(ToolBar1), static_cast<QWidget *>(QZTreeView),
                            static_cast<QWidget *>(Panel4)})
    commands->setEnabled(!running);
}

void TArchiveForm::endBatch() {
  // The loop is over: the commands come back before the list's state changes, so that its data
  // source sets them by the state and the rights as always.
  setBatchRunning(false);
  bool opened = false;
  const auto back = qScopeGuard([this, &opened] {
    // OpenQuery gives the controls back itself; a failed open leaves them to us.
    if (!opened) Query->EnableControls();
    QZThread->ShowStopButton = false;
    QZThread->Finish();
  });
  if (editingOrInserting(Query)) Query->CancelRecord();
  Query->CloseQuery();
  Query->OpenQuery();
  opened = true;
}

void TArchiveForm::BatchMove() {
  TSelectArchivesTypeForm *chooser = TypeChooser();
  if (!chooseCategory(chooser)) return;
  const QString typeId = chooser->SelectedTypeId;
  TDatabase &db = databaseOf(Query);
  const QStringList archives = listedArchives(Query);
  const int rows = int(archives.size());

  setBatchRunning(true);
  QZThread->Caption = QStringLiteral("正在移动.....");
  QZThread->Kind = crCopy;
  QZThread->SetProgressBar1(true);
  QZThread->SetMax(rows);
  QZThread->ShowStopButton = true;
  QZThread->Start();
  Query->First();
  Query->DisableControls();
  bool failed = false;
  try {
    qz::ScopedTransaction transaction(&db);
    ac::ArchiveMove move(db, typeId, CurrentUserName, TodayText);
    for (int row = 1; row <= rows; ++row) {
      if (BatchStepHook) BatchStepHook(row, -1);
      if (QZThread->Stopped()) break;
      QZThread->SetPosition(row);
      if (!move.run(archives[row - 1])) {
        failed = true;
        break;
      }
    }
    // A stop keeps the archives moved so far; a failure keeps every archive where it was.
    if (!failed) transaction.commit();
  } catch (...) {
    endBatch();
    throw;
  }
  if (failed) {
    QZThread->Finish();
    ShowErrorMessage(kSaveFailed);
  }
  endBatch();
}

void TArchiveForm::BatchDelete() {
  if (!AskYesNo(kDeleteQuestion)) return;
  TDatabase &db = databaseOf(Query);
  const QStringList archives = listedArchives(Query);
  const int rows = int(archives.size());
  const QList<ac::DeletionStep> steps = ac::batchDeletionSteps(DetailKindName);

  setBatchRunning(true);
  QZThread->Caption = QStringLiteral("正在删除.....");
  QZThread->Kind = crDelete;
  QZThread->SetProgressBar1(true);
  QZThread->SetMax(rows);
  QZThread->ShowStopButton = true;
  QZThread->Start();
  Query->DisableControls();
  Query->First();
  try {
    for (int row = 1; row <= rows; ++row) {
      if (BatchStepHook) BatchStepHook(row, -1);
      if (QZThread->Stopped()) break;
      QZThread->SetPosition(row);
      // One archive at a time: the one under way goes whole or stays whole.
      QStringList files;
      int failed = -1;
      {
        qz::ScopedTransaction transaction(&db);
        failed = ac::runDeletionSteps(db, steps, archives[row - 1], files, [this, row](int step) {
          if (BatchStepHook) BatchStepHook(row, step);
        });
        if (failed < 0) transaction.commit();
      }
      if (failed >= 0) {
        QZThread->Finish();
        ShowPromptMessage(steps[failed].FailureMessage);
        break;
      }
      ac::removeStoredFiles(files);
    }
  } catch (...) {
    endBatch();
    throw;
  }
  endBatch();
}

// --- the move of one archive --------------------------------------------------------------------

void TArchiveForm::MoveCurrentArchive() {
  if (!Query->Active() || Query->IsEmpty()) return;
  TSelectArchivesTypeForm *chooser = TypeChooser();
  if (!chooseCategory(chooser)) return;
  // A refused or failed save puts the row back; the one-shot flag never outlives the move.
  auto putBack = [this] {
    if (editingOrInserting(Query)) Query->CancelRecord();
    Query->BatchMode = false;
  };
  try {
    Query->BatchMode = true;
    Query->EditRecord();
    Query->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->SetAsString(chooser->SelectedTypeId);
    Query->FieldByName(QStringLiteral("ARCHIVE_TYPE_NAME"))->SetAsString(chooser->SelectedTypeName);
    Query->PostRecord();
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
}

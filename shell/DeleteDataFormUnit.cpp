/*
 * Offers three kinds of deletion and runs the chosen one as a list of steps inside one
 * transaction. Button_okClick collects the user's choice and calls one of the Delete methods;
 * these build the steps, and runDeletion carries them out, reports the outcome and rolls back on a
 * stop or a failed step. Removing stored files and packing tables follow the commit. Showing the
 * form closes the database's datasets and keeps its connection open until FormDestroy.
 */
#include "shell/DeleteDataFormUnit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "library/ArchiveCascade.h"
#include "library/DataFileStore.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZThreadUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RadioGroup.h"
#include "shell/DeleteArchivesFormUnit.h"
#include "shell/QZPackTableUnit.h"
#include "shell/SelectYearFormUnit.h"

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
const QString kDone = QStringLiteral("数据成功删除");
const QString kFailed = QStringLiteral("数据删除过程发生错误");
const QString kStopped = QStringLiteral("数据删除已经停止,没有删除任何数据");
const QString kPackFailed = QStringLiteral("但是数据库整理过程发生错误");

bool runSql(const QString &sql) { return ExecSql(kDb, sql); }

// The record ids of a look-up's rows whose title is not empty: the files stored for them.
bool collectStoredFiles(const QString &sql, QStringList &ids) {
  // A missing database makes the look-up step fail, so the deletion is rolled back rather than
  // committed with files unlisted.
  TDatabase *db = TDatabase::FindDatabase(kDb);
  if (!db) return false;
  qz::archivecascade::collectStoredFiles(*db, sql, ids);
  return true;
}

}  // namespace

TDeleteDataForm::TDeleteDataForm(QWidget *owner) : TQZBaseForm(owner) {
  setObjectName(QStringLiteral("DeleteDataForm"));
  setWindowTitle(QStringLiteral("数据删除选择窗口"));

  RadioGroup1 = new TRadioGroup(this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  // The order of these entries is what Button_okClick switches on: 0 for loans, 1 for archives by
  // condition, 2 for everything.
  RadioGroup1->SetItems({QStringLiteral("删除指定年份的档案借阅纪录和档案归还纪录"),
                         QStringLiteral("删除指定条件的档案纪录"),
                         QStringLiteral("删除全部档案资料")});
  Button_ok = new QPushButton(QStringLiteral("确定"), this);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_Close = new QPushButton(QStringLiteral("关闭"), this);
  Button_Close->setObjectName(QStringLiteral("Button_Close"));
  for (QPushButton *b : {Button_ok, Button_Close}) {
    // Keeps Enter from pressing a button that Qt would otherwise treat as auto-default in a
    // dialog, where one of them starts a deletion.
    b->setAutoDefault(false);
    b->setFixedSize(75, 25);
  }
  connect(Button_ok, &QPushButton::clicked, this, &TDeleteDataForm::Button_okClick);
  connect(Button_Close, &QPushButton::clicked, this, &TDeleteDataForm::Button_CloseClick);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button_ok);
  buttons->addSpacing(60);
  buttons->addWidget(Button_Close);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->setSpacing(10);
  layout->addWidget(RadioGroup1, 1);
  layout->addLayout(buttons);
  resize(393, 168);

  QZThread = new TQZThread(this);
  QZThread->setObjectName(QStringLiteral("QZThread"));
  QZThread->Kind = crDelete;
  QZPackTable = new TQZPackTable(this);
  QZPackTable->setObjectName(QStringLiteral("QZPackTable"));
}

TDeleteDataForm::~TDeleteDataForm() {
  // The companion's destruction step runs the form's own first, while the year window lives.
  if (QZChild) QZChild->DoDestroy();
  // FormDestroy has normally deleted the window and cleared the pointer, so this delete then does
  // nothing. It still serves a form that has no companion.
  delete yearForm_;
  yearForm_ = nullptr;
}

void TDeleteDataForm::FormCreate() {
  TQZBaseForm::FormCreate();
  ProgramGroupName = QStringLiteral("系统管理");
  ProgramName = QStringLiteral("过时数据删除");
  QZPackTable->DataBase = TDatabase::FindDatabase(kDb);
}

// Looks the database up anew on each call and gives the packer the same one, so that packing works
// on the database just deleted from. The result may be null, and callers have to check it.
TDatabase *TDeleteDataForm::database() {
  TDatabase *db = TDatabase::FindDatabase(kDb);
  QZPackTable->DataBase = db;
  return db;
}

// DoCreate runs once, straight after construction; later calls return the same window.
TYearForm *TDeleteDataForm::YearForm() {
  if (!yearForm_) {
    yearForm_ = new TYearForm(this);
    yearForm_->DoCreate();
  }
  return yearForm_;
}

void TDeleteDataForm::FormShow() {
  TQZBaseForm::FormShow();
  // Rights has to be filled before the next line reads it. Without the Add right the options are
  // disabled while the OK button stays enabled, and Button_okClick then treats the choice as
  // missing.
  QZChild->GetRights(ProgramGroupName, ProgramName, Rights, CurrentUserId);
  RadioGroup1->setEnabled(Rights.Add);
  // The deletions work on a database whose datasets are all closed; the connection stays.
  if (TDatabase *db = database()) {
    db->CloseDataSets();
    db->KeepConnection = true;
  }
}

// Takes back the kept connection that FormShow asked for. The database is closed only when no
// dataset is open and no transaction is running, so other work on the same connection is not cut
// off.
void TDeleteDataForm::FormDestroy() {
  TQZBaseForm::FormDestroy();
  if (TDatabase *db = TDatabase::FindDatabase(kDb)) {
    db->KeepConnection = false;
    // As the engine does without a kept connection: with nothing open it closes.
    if (db->DataSets().isEmpty() && !db->InTransaction()) db->Close();
  }
  delete yearForm_;
  yearForm_ = nullptr;
}

void TDeleteDataForm::FormClose(TCloseAction &action) {
  TQZBaseForm::FormClose(action);
  // Shown modally and freed by the command that made it.
  action = caHide;
}

void TDeleteDataForm::FormActivate() { ActiveWindowId = 13; }

void TDeleteDataForm::Button_CloseClick() { SetModalResult(qz::mrCancel); }

// The options come back only with the Add right, so the end of a deletion does not enable what
// FormShow had disabled.
void TDeleteDataForm::setBusy(bool busy) {
  RadioGroup1->setEnabled(!busy && Rights.Add);
  Button_ok->setEnabled(!busy);
  Button_Close->setEnabled(!busy);
}

// Without the Add right, or with nothing selected, the option is -1 and only the prompt appears.
// The results of the Delete methods are not used here, because runDeletion has already told the
// user how it went.
void TDeleteDataForm::Button_okClick() {
  const int option = Rights.Add ? RadioGroup1->ItemIndex() : -1;
  if (option < 0) {
    ShowPromptMessage(QStringLiteral("必须选择删除选项"));
    return;
  }
  QZThread->Caption = QStringLiteral("正在删除数据.....");
  switch (option) {
    case 0: {
      TYearForm *years = YearForm();
      years->raise();
      // OK in the year window is the only consent for this option; the message that follows
      // informs and asks nothing.
      if (years->ShowModal() != qz::mrOk) return;
      const int year = years->Year();
      ShowPromptMessage(QStringLiteral("如果借出的档案未归还，该档案借阅纪录就不能删除"));
      DeleteReturnedLoans(year);
      break;
    }
    case 1: {
      QString condition;
      {
        // Made without an owner, so the unique_ptr alone frees the window at the end of the block.
        // The condition is copied out before that. Only OK gets past the next line, so an empty
        // condition here means every archive was confirmed, not that the window was cancelled.
        std::unique_ptr<TDeleteArchivesForm> review(TForm::Create<TDeleteArchivesForm>(nullptr));
        if (review->ShowModal() != qz::mrOk) return;
        condition = review->DeleteCondition;
      }
      // The review window's datasets are gone with it before anything is deleted.
      if (TDatabase *db = database()) db->CloseDataSets();
      DeleteArchives(condition);
      break;
    }
    case 2:
      if (!AskYesNo(QStringLiteral("删除全部档案资料(包括档案电子文档资料、档案借阅资料)"))) return;
      DeleteAllArchives();
      break;
    default:
      break;
  }
}

// Runs the steps in order and answers true only if all of them, the commit and any packing
// succeeded. A step fails by returning false or by throwing, and both roll everything back. False
// does not always mean that nothing was deleted: when only the packing fails, the rows are already
// gone.
bool TDeleteDataForm::runDeletion(const QList<Step> &steps,
                                  const std::function<void()> &afterCommit, bool pack) {
  TDatabase *db = database();
  if (!db) {
    ShowErrorMessage(kFailed);
    return false;
  }
  setBusy(true);
  // Covers every way out, exceptions included. Paths that show a message call Finish themselves
  // first, so the progress display ends before the message appears; the guard then calls it once
  // more.
  const auto idle = qScopeGuard([this] {
    QZThread->Finish();
    setBusy(false);
  });
  // Each step may be stopped before it starts; nothing is done until the last one succeeded.
  QZThread->ShowStopButton = true;
  QZThread->SetProgressBar1(true);
  QZThread->SetMax(int(steps.size()));
  QZThread->Start();
  // The optional lets the construction, which may throw, have its own try block while the
  // transaction lives on through the loop and the commit.
  std::optional<qz::ScopedTransaction> transaction;
  try {
    transaction.emplace(db);
  } catch (...) {
    QZThread->Finish();
    ShowErrorMessage(kFailed);
    return false;
  }
  for (int i = 0; i < steps.size(); ++i) {
    if (BeforeStep) BeforeStep(i);
    // A stop is noticed only between steps. One requested during the last step comes too late, and
    // the deletion is committed.
    if (QZThread->Stopped()) {
      transaction->rollback();
      QZThread->Finish();
      ShowPromptMessage(kStopped);
      return false;
    }
    // Shows the number of finished steps, so the eleven steps of DeleteArchives move it from 0 to
    // 10.
    QZThread->SetPosition(i);
    bool ok = false;
    try {
      ok = steps[i]();
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      transaction->rollback();
      QZThread->Finish();
      ShowErrorMessage(kFailed);
      return false;
    }
  }
  try {
    transaction->commit();
  } catch (...) {
    transaction->rollback();
    QZThread->Finish();
    ShowErrorMessage(kFailed);
    return false;
  }
  // Runs only after the commit, because a rollback cannot bring files back. Removed any earlier,
  // they would be missing for rows that a later failing step restores.
  if (afterCommit) afterCommit();
  if (pack) {
    try {
      QZPackTable->PackAll();
    } catch (...) {
      // The rows are gone for good; only the tidying up afterwards failed.
      QZThread->Finish();
      ShowPromptMessage(kDone + QStringLiteral("\n\r") + kPackFailed);
      return false;
    }
  }
  QZThread->Finish();
  ShowPromptMessage(kDone);
  return true;
}

// Deletes the loans that were returned and whose lending date falls in the year. A loan lent in
// December 2003 and returned in January 2004 belongs to 2003; one without a return date stays,
// whatever its year.
bool TDeleteDataForm::DeleteReturnedLoans(int year) {
  // The year enters the statement as the number it was read as.
  const QString sql =
      QStringLiteral(
          "DELETE  FROM QZ_ARCHIVE_LEND_TABLE WHERE (NOT(RETURN_DATE IS NULL)) AND   EXTRACT(YEAR "
          "FROM LEND_DATE) =") +
      QString::number(year);
  return runDeletion({[sql] { return runSql(sql); }}, {}, true);
}

// The condition is used once, on the master table; an empty one deletes every archive. Later steps
// find their rows by the missing parent: when an archive goes, its items match goneArchive, and
// once those are gone their documents match goneItem. Rows that had already lost their parent are
// swept up too. The look-ups must stay ahead of the deletes on the tables they read, or no ids
// would be left to collect.
bool TDeleteDataForm::DeleteArchives(const QString &condition) {
  const QString masterDelete =
      condition.isEmpty()
          ? QStringLiteral("DELETE FROM QZ_ARCHIVE_MASTER_TABLE")
          : QStringLiteral("DELETE FROM QZ_ARCHIVE_MASTER_TABLE WHERE ") + condition;
  const QString goneArchive = QStringLiteral(
      " WHERE NOT(ARCHIVE_RECORD_ID IN( SELECT ARCHIVE_RECORD_ID FROM  QZ_ARCHIVE_MASTER_TABLE))");
  const QString goneItem = QStringLiteral(
      " WHERE NOT(DETAIL_RECORD_ID IN( SELECT DETAIL_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE))");
  const QString goneItemPictures = QStringLiteral(
      " WHERE  NOT(DETAIL_RECORD_ID IN( SELECT DETAIL_RECORD_ID FROM QZ_ARCHIVE_DETAIL_TABLE))");
  // The steps and removeFiles are copied into function objects. Through the shared pointer all
  // copies work on one list, which lives until the files have been removed.
  auto files = std::make_shared<QStringList>();
  auto lookUp = [files](const QString &sql) {
    return [files, sql] { return collectStoredFiles(sql, *files); };
  };
  auto run = [](const QString &sql) { return [sql] { return runSql(sql); }; };
  // The items of the deleted archives go before the look-ups, so that their documents and
  // pictures are found with the others and their files do not stay behind.
  const QList<Step> steps = {
      run(masterDelete),
      run(QStringLiteral("DELETE FROM QZ_ARCHIVE_DETAIL_TABLE") + goneArchive),
      lookUp(QStringLiteral("SELECT FILE_RECORD_ID,FILE_TITLE_NAME FROM "
                            "QZ_MARCHIVE_MASTER_FILE_TABLE") +
             goneArchive),
      lookUp(QStringLiteral("SELECT PICTURE_RECORD_ID,PICTURE_TITLE_NAME FROM "
                            "QZ_MARCHIVE_MASTER_PICTURE_TABLE") +
             goneArchive),
      lookUp(QStringLiteral("SELECT FILE_RECORD_ID,FILE_TITLE_NAME FROM "
                            "QZ_DARCHIVE_MASTER_FILE_TABLE") +
             goneItem),
      lookUp(QStringLiteral("SELECT PICTURE_RECORD_ID,PICTURE_TITLE_NAME FROM "
                            "QZ_DARCHIVE_MASTER_PICTURE_TABLE") +
             goneItemPictures),
      run(QStringLiteral("DELETE FROM QZ_MARCHIVE_MASTER_FILE_TABLE") + goneArchive),
      run(QStringLiteral("DELETE FROM QZ_MARCHIVE_MASTER_PICTURE_TABLE") + goneArchive),
      run(QStringLiteral("DELETE FROM QZ_DARCHIVE_MASTER_FILE_TABLE") + goneItem),
      run(QStringLiteral("DELETE FROM QZ_DARCHIVE_MASTER_PICTURE_TABLE") + goneItemPictures),
      run(QStringLiteral("DELETE FROM QZ_ARCHIVE_LEND_TABLE") + goneArchive),
  };
  // A file that cannot be removed stays where it is, without a message.
  auto removeFiles = [files] { qz::archivecascade::removeStoredFiles(*files); };
  // After a rollback removeFiles is not called, so the collected ids are dropped and the files
  // stay. This deletion does not pack the tables, unlike the other two.
  return runDeletion(steps, removeFiles, false);
}

// Empties the tables without conditions, so no step depends on what another left behind. No file
// ids are collected either, since the whole store is removed after the commit.
bool TDeleteDataForm::DeleteAllArchives() {
  QList<Step> steps;
  for (const char *table :
       {"QZ_ARCHIVE_DETAIL_TABLE", "QZ_ARCHIVE_MASTER_TABLE", "QZ_MARCHIVE_MASTER_FILE_TABLE",
        "QZ_DARCHIVE_MASTER_FILE_TABLE", "QZ_MARCHIVE_MASTER_PICTURE_TABLE",
        "QZ_DARCHIVE_MASTER_PICTURE_TABLE", "QZ_ARCHIVE_LEND_TABLE"}) {
    const QString sql = QStringLiteral("DELETE FROM ") + QString::fromLatin1(table);
    // Captured by value, because sql ends with each pass of the loop while the step runs later, in
    // runDeletion.
    steps << [sql] { return runSql(sql); };
  }
  // Only the store of the installation folder, never a folder named by an empty path.
  return runDeletion(
      steps, [] { qz::datafiles::removeStore(); }, true);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_DeleteDataFormUnit.cpp"

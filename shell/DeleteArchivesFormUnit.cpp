/*
 * Lets the user pick a set of archives and hands that set back as an SQL condition; its own OK
 * path deletes no rows. Showing the form reads the column definitions, arranges the list's
 * columns, runs the search dialog and then opens the list. DeleteCondition links these steps:
 * runSearch sets it, ReloadList turns it into the SELECT, button_OkClick words its question by it,
 * and the opener reads it after OK.
 */
#include "shell/DeleteArchivesFormUnit.h"

#include <QHBoxLayout>

#include "library/FindFormDialogUnit.h"
#include "library/MasterFields.h"
#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/ui/Application.h"
#include "shell/QZ3DLABELUnit.h"

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
const QString kMasterTable = QStringLiteral("QZ_ARCHIVE_MASTER_TABLE");
const QString kConditionHead = QStringLiteral("查找条件：");
// Length to which FormCreate sizes FieldsData, before the query and the grid receive it and before
// the definitions are read into it.
constexpr int kFieldsDataSize = 40;

}  // namespace

TDeleteArchivesForm::TDeleteArchivesForm(QWidget *owner) : TQZAppPopForm(owner) {
  setObjectName(QStringLiteral("DeleteArchivesForm"));
  setWindowTitle(QStringLiteral("档案删除窗口"));
  // As wide as the label line needs; the list grows with the window's height.
  setMinimumSize(830, 360);
  setMaximumSize(830, QWIDGETSIZE_MAX);
  resize(830, 520);

  Label24 = new TQZ3DLabel(Panel3);
  Label24->setObjectName(QStringLiteral("Label24"));
  Label24->SetAutoSize(false);
  Label24->SetWordWrap(true);
  Label24->SetAlignment(taCenter);
  Label24->SetCaption(kConditionHead);
  Label24->setFixedWidth(810);
  Panel3->setFixedHeight(34);
  auto *labelRow = new QHBoxLayout(Panel3);
  labelRow->setContentsMargins(0, 4, 0, 4);
  labelRow->addStretch();
  labelRow->addWidget(Label24);
  labelRow->addStretch();

  button_Ok->setText(QStringLiteral("删除"));
  // The three buttons left stand in one row: the search beside "删除" and "关闭".
  if (auto *rows = qobject_cast<QBoxLayout *>(Panel2->layout())) {
    // Index 1 is the second row of the panel's layout. The search button goes in at position 1 and
    // the 12-pixel gap at 2, so a row of A, B becomes A, search, gap, B.
    if (auto *second = qobject_cast<QBoxLayout *>(rows->itemAt(1)->layout())) {
      second->insertWidget(1, button_find);
      second->insertSpacing(2, 12);
    }
  }
  // A list to look over: no row is added, changed or deleted here.
  for (QWidget *b : std::initializer_list<QWidget *>{button_add, button_edit, button_delete,
                                                     button_save, button_cancel, Button_Print})
    b->hide();

  // QyFieldName works with cached updates, so its changes are written through the statements of
  // this object. They are set here because FormShow may write default definitions through the
  // query.
  UpdateSQL2 = new TUpdateSQL(this);
  UpdateSQL2->setObjectName(QStringLiteral("UpdateSQL2"));
  qz::masterfields::setDefinitionUpdateTexts(*UpdateSQL2, qz::masterfields::MasterDefinitionTable);
  QyFieldName = new TQZQuery(this);
  QyFieldName->setObjectName(QStringLiteral("QyFieldName"));
  QyFieldName->DatabaseName = kDb;
  QyFieldName->SqlType = urStandard;
  QyFieldName->SetCachedUpdates(true);
  QyFieldName->SetUpdateObject(UpdateSQL2);
  QyFieldName->SetTableName(QStringLiteral("SYS_ARCHIVE_FIELD_TABLE"));

  FindFormDialog = new TFindFormDialog(this);
  FindFormDialog->setObjectName(QStringLiteral("FindFormDialog"));

  Query->DatabaseName = kDb;
  Query->LoadTableName(kMasterTable);
  // Every master column, and the category's name, read by the list's SELECT.
  qz::masterfields::declareArchiveListFields(Query, nullptr);
  Query->BeforeDelete = [this](TDataSet *dataSet) { QueryBeforeDelete(dataSet); };

  button_find->OnClick = [this](QObject *sender) { button_findClick(sender); };
  DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid, &QWidget::customContextMenuRequested, this,
          [this] { qz::app::guarded(DBGrid, [this] { DBGridContextMenu(); }); });
}

TDeleteArchivesForm::~TDeleteArchivesForm() = default;

// Compares the column with a literal that spells its own name, so a row would match only if its id
// were that very text. The list opens but stays empty, and button_OkClick refuses an empty list,
// which keeps this condition from being handed back through OK.
QString TDeleteArchivesForm::NoArchiveCondition() {
  return QStringLiteral("ARCHIVE_RECORD_ID = 'ARCHIVE_RECORD_ID'");
}

// Joins the pieces as they stand. The order follows the condition directly, so it must bring its
// own leading space: "ARCHIVE_ID = '1'" and " ORDER BY ARCHIVE_ID" end in "WHERE ARCHIVE_ID = '1'
// ORDER BY ARCHIVE_ID". The category name is a subselect, so an archive whose category code is
// unknown still appears, with a NULL name, where an inner join would drop it.
QString TDeleteArchivesForm::ListSql(const QString &condition, const QString &order) {
  // The category's name as a column of the list, read by the category code of each row.
  const QString lookup = QStringLiteral(
      ",(SELECT ARCHIVE_TYPE_NAME FROM QZ_ARCHIVE_TYPE_TABLE WHERE "
      "QZ_ARCHIVE_TYPE_TABLE.ARCHIVE_TYPE_ID = QZ_ARCHIVE_MASTER_TABLE.ARCHIVE_TYPE_ID) AS "
      "ARCHIVE_TYPE_NAME");
  if (condition.isEmpty())
    return QStringLiteral("SELECT *") + lookup + QStringLiteral(" FROM QZ_ARCHIVE_MASTER_TABLE ") +
           order;
  return QStringLiteral("SELECT *") + lookup +
         QStringLiteral(" FROM QZ_ARCHIVE_MASTER_TABLE WHERE ") + condition + order;
}

// Sets up what needs no data yet. The sort lists stay empty here, because their content comes from
// the definitions that FormShow reads.
void TDeleteArchivesForm::FormCreate() {
  TQZAppPopForm::FormCreate();
  FieldsData.clear();
  FieldsData.resize(kFieldsDataSize);

  DBGrid->FormName = QStringLiteral("DeleteArchivesForm");
  DBGrid->UserId = CurrentUserId;
  DBGrid->DataBaseName = kDb;
  DBGrid->LayoutTable = QStringLiteral("SYS_ARCHIVE_DBGRID_TABLE");
  DBGrid->SaveOrder = true;
  DBGrid->SetShowEmptyRows(true);
  DBGrid->SetFooterRowCount(1);
  Query->SetFieldsData(FieldsData);
  DBGrid->SetFieldsData(FieldsData);

  SortCaptions.clear();
  SortFields.clear();

  FindFormDialog->Caption = QStringLiteral("档案");
  FindFormDialog->SqlType = urStandard;
  FindFormDialog->AllDataSql = QStringLiteral("ARCHIVE_RECORD_TABLE");
  FindFormDialog->SetColours(FocusColor, EditColor);
  // Value and id are passed on by reference, so that what the user picks gets back to the dialog.
  FindFormDialog->PopupWindow = [this](QString &value, QString &id, const QString &fieldName) {
    FindFormDialogPopupWindow(value, id, fieldName);
  };
}

// The order matters: buildFieldsData has to find the default rows that may have just been written,
// and the dialog is given FieldsData only once it is filled.
void TDeleteArchivesForm::FormShow() {
  TQZAppPopForm::FormShow();
  // 1. The definitions, written when there are none.
  QyFieldName->CloseQuery();
  QyFieldName->SetSQLText(
      QStringLiteral("SELECT * FROM SYS_ARCHIVE_FIELD_TABLE  ORDER BY FIELD_ORDER"));
  QyFieldName->OpenQuery();
  if (QyFieldName->IsEmpty()) qz::masterfields::writeDefaultDefinitions(QyFieldName);
  // 2. and 3. The columns and their descriptions.
  const QStringList definitionFields = buildFieldsData();
  arrangeColumns(definitionFields);
  FindFormDialog->SetFieldsData(FieldsData);
  // 4. The archives to delete, found at once.
  runSearch(true);
  // 5.
  ReloadList();
}

// Fills FieldsData in place from the open definitions query and keeps the sort captions and fields
// for ReloadList. The returned field names give arrangeColumns its column order.
QStringList TDeleteArchivesForm::buildFieldsData() {
  const qz::masterfields::MasterColumns columns =
      qz::masterfields::buildMasterFieldsData(QyFieldName, FieldsData);
  SortCaptions = columns.SortCaptions;
  SortFields = columns.SortFields;
  return columns.DefinitionFields;
}

void TDeleteArchivesForm::arrangeColumns(const QStringList &definitionFields) {
  qz::masterfields::ApplyMasterColumnOrder(Query, definitionFields);
}

void TDeleteArchivesForm::setConditionLabel(const QString &text) {
  Label24->SetCaption(text);
  Label24->setFixedWidth(810);
  Label24->SetAlignment(taCenter);
}

// Turns the dialog's outcome into DeleteCondition and the label. Choosing all data gives an empty
// condition. The dialog's pieces are joined without a separator, so each must carry its own AND or
// OR, and the brackets hold them together as one term. Cancelling, or confirming with no
// condition, ends in the last part: the first search then lists nothing, a later one lists every
// archive.
void TDeleteArchivesForm::runSearch(bool first) {
  if (FindFormDialog->Execute()) {
    if (FindFormDialog->IsAllData()) {
      DeleteCondition.clear();
      setConditionLabel(kConditionHead);
      return;
    }
    if (!FindFormDialog->Conditions().isEmpty()) {
      DeleteCondition =
          QStringLiteral("(") + FindFormDialog->Conditions().join(QString()) + QStringLiteral(")");
      setConditionLabel(kConditionHead + FindFormDialog->GetConditionText());
      return;
    }
  }
  if (first) {
    // Nothing chosen yet: the list shows no archive.
    DeleteCondition = NoArchiveCondition();
  } else {
    // Every archive, and the label says so rather than keeping the last condition.
    DeleteCondition.clear();
  }
  setConditionLabel(kConditionHead);
}

// Asks for the sort order only while SortOrder is empty. If there are no captions or the choice
// comes back empty, ARCHIVE_ID is used; as this fills SortOrder too, later reloads do not ask
// again.
void TDeleteArchivesForm::ReloadList() {
  if (SortOrder.isEmpty() && !SortCaptions.isEmpty())
    SortOrder =
        ChooseSortOrder(SortCaptions, SortFields, QString(), QStringLiteral("排序方式选择"));
  if (SortOrder.isEmpty()) SortOrder = QStringLiteral(" ORDER BY ARCHIVE_ID");
  Query->CloseQuery();
  Query->SetSQLText(ListSql(DeleteCondition, SortOrder));
  Query->DisableControls();
  try {
    Query->OpenQuery();
  } catch (...) {
    // OpenQuery gives the controls back only when it opened.
    Query->EnableControls();
    // Passed on to the caller, so a failed open never reaches the layout step below.
    throw;
  }
  DBGrid->LayoutApplied = false;
  DBGrid->ApplyLayout();
}

void TDeleteArchivesForm::button_findClick(QObject *) {
  runSearch(false);
  ReloadList();
}

// Goes on to the base method, which ends the window with OK, only when the list holds a row and
// the user agreed. An empty DeleteCondition stands for every archive, so it gets the question
// about all of them.
void TDeleteArchivesForm::button_OkClick(QObject *sender) {
  if (!Query->Active() || Query->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有要被删除的档案记录"));
    return;
  }
  const QString advice = QStringLiteral(
      "(包括档案电子文档资料、档案借阅资料,建议删除前先做个数据备份,"
      "在删除了不该删除的资料有用刚做的数据备份恢复)");
  const QString question = DeleteCondition.isEmpty()
                               ? QStringLiteral("是否要删除全部档案资料") + advice
                               : QStringLiteral("是否要删除这些档案资料") + advice;
  if (!AskYesNo(question)) return;
  TQZAppPopForm::button_OkClick(sender);
}

// A right click opens no menu; it resets the grid's layout at once.
void TDeleteArchivesForm::DBGridContextMenu() { DBGrid->RestoreDefaultLayout(); }

TSelectArchivesTypeForm *TDeleteArchivesForm::ArchiveTypeForm() {
  if (!typeForm_) typeForm_ = std::make_unique<TSelectArchivesTypeForm>(this);
  return typeForm_.get();
}

void TDeleteArchivesForm::FindFormDialogPopupWindow(QString &value, QString &id,
                                                    const QString &fieldName) {
  // The category window is passed as a function rather than a pointer, so it need not exist until
  // a picker asks for it.
  PickArchiveSearchValue([this] { return ArchiveTypeForm(); }, value, id, fieldName);
}

// Clears an item's documents and pictures in two separate transactions before its row goes. If the
// pictures fail, the documents stay cleared, and Abort stops the deletion of the row itself.
void TDeleteArchivesForm::QueryBeforeDelete(TDataSet *dataSet) {
  // The rows of this list are archives: without an item's id there is nothing of an item to
  // clear.
  TField *item = dataSet ? dataSet->FindField(QStringLiteral("DETAIL_RECORD_ID")) : nullptr;
  if (!item) return;
  TDatabase *db = TDatabase::FindDatabase(kDb);
  if (!db) Abort();
  const QString id = QuotedStr(item->AsString());
  auto run = [&](const QStringList &statements, const QString &failure) {
    qz::ScopedTransaction transaction(db);
    for (const QString &sql : statements) {
      if (!ExecSql(kDb, sql)) {
        transaction.rollback();
        ShowErrorMessage(QStringLiteral("该") + DetailKindName + failure);
        Abort();
      }
    }
    transaction.commit();
  };
  // The item's link rows go first; the second statement then removes the content that no link row
  // names any more. In reverse order the links would still be there and the item's content would
  // stay behind. A file linked to two items survives the deletion of one, because the other link
  // still names it.
  run({QStringLiteral("DELETE FROM QZ_DARCHIVE_MASTER_FILE_TABLE WHERE DETAIL_RECORD_ID = ") + id,
       QStringLiteral("DELETE FROM QZ_DARCHIVE_DETAIL_FILE_TABLE WHERE NOT(FILE_RECORD_ID IN( "
                      "SELECT FILE_RECORD_ID FROM QZ_DARCHIVE_MASTER_FILE_TABLE))")},
      QStringLiteral("的电子文档记录删除过程发生错误"));
  run({QStringLiteral("DELETE FROM QZ_DARCHIVE_MASTER_PICTURE_TABLE WHERE DETAIL_RECORD_ID = ") +
           id,
       QStringLiteral("DELETE FROM QZ_DARCHIVE_DETAIL_PICTURE_TABLE WHERE NOT(PICTURE_RECORD_ID "
                      "IN( SELECT PICTURE_RECORD_ID FROM QZ_DARCHIVE_MASTER_PICTURE_TABLE))")},
      QStringLiteral("的图片资料删除过程发生错误"));
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_DeleteArchivesFormUnit.cpp"

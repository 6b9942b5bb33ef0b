// The item list's commands on the items: deleting one item or all of them with their documents
// and pictures, the document and picture buttons, the print and the workbook import hand-overs,
// and the definitions window with the rebuild that follows it.
#include <QScopeGuard>
#include <memory>

#include "library/ArchiveRecords.h"
#include "library/DataFileStore.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Logging.h"
#include "platform/db/Aliases.h"
#include "platform/db/Field.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/ui/Messages.h"
#include "records/SelectArchivesDetailFormUnit.h"
#include "records/SelectAttachmentsFormUnit.h"
#include "records/SubListCommands.h"
#include "shell/MainFormUnit.h"
#include "structure/SetArchiveDetailFieldFormUnit.h"

namespace {

namespace ar = qz::archiverecords;
namespace pd = qz::printdoor;

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
// The item print fields the print hands on: entries 0 to 48, into 48 to 96 of the shared list.
constexpr int kPrintedItemFields = 49;
// The batch delete reads the list again after so many deletions.
constexpr int kDeletionsPerReopen = 51;

}  // namespace

// --- deleting ------------------------------------------------------------------------------------

void TSelectArchivesDetailForm::button_deleteClick(QObject *) {
  if (!Query->Active() || Query->IsEmpty()) return;
  DeleteItem();
}

void TSelectArchivesDetailForm::DeleteItem() {
  pendingFiles_.clear();
  const auto forget = qScopeGuard([this] { pendingFiles_.clear(); });
  {
    // The handler's statements and the item's own go together: Query's delete nests in this.
    qz::ScopedTransaction transaction(kDb);
    Query->DeleteRecord();
    if (!Query->LastPostOk) Abort();
    try {
      transaction.commit();
    } catch (...) {
      // The list no longer shows what the table still holds.
      Query->CloseQuery();
      Query->OpenQuery();
      throw;
    }
  }
  // Only now that the rows are gone for good.
  for (const QString &id : std::as_const(pendingFiles_))
    if (!qz::datafiles::removeStoredFile(id)) qCWarning(qzDb) << "stored file not removed:" << id;
}

void TSelectArchivesDetailForm::QueryBeforeDelete(TDataSet *dataSet) {
  const QString id =
      QuotedStr(dataSet->FieldByName(QStringLiteral("DETAIL_RECORD_ID"))->AsString());
  struct Attachments {
    const ar::AttachmentTable *table;
    QString failure;
  };
  const Attachments kinds[] = {
      {ar::attachmentTable(ar::DetailFileTable), QStringLiteral("的电子文档记录删除过程发生错误")},
      {ar::attachmentTable(ar::DetailPictureTable), QStringLiteral("的图片资料删除过程发生错误")}};
  for (const Attachments &kind : kinds) {
    const ar::AttachmentTable &t = *kind.table;
    const QString where = QStringLiteral(" FROM ") + t.Table + QStringLiteral(" WHERE ") +
                          t.OwnerColumn + QStringLiteral(" = ") + id;
    try {
      // The files of the titled rows; an untitled row has no file of its own.
      auto rows = OpenSqlQuery(kDb, QStringLiteral("SELECT ") + t.IdColumn + QStringLiteral(", ") +
                                        t.TitleColumn + where);
      for (rows->First(); !rows->Eof(); rows->Next())
        if (qz::datafiles::hasStoredFile(rows->Fields(1)->AsString()))
          pendingFiles_ << rows->Fields(0)->AsString();
      rows->Close();
    } catch (const EAbort &) {
      throw;
    } catch (...) {
      ShowErrorMessage(QStringLiteral("该") + DetailKindName + kind.failure);
      Abort();
    }
    if (!ExecSql(kDb, QStringLiteral("DELETE") + where)) {
      ShowErrorMessage(QStringLiteral("该") + DetailKindName + kind.failure);
      Abort();
    }
  }
}

void TSelectArchivesDetailForm::Button_AllDeleteClick(QObject *) {
  // 1.
  if (!AskYesNo(
          QStringLiteral("该档案的明细删除时，档案明细的电子文件也同时被删除，是否开始删除该档"
                         "案的全部档案明细")))
    return;
  // 2.
  try {
    if (!Query->Active()) Abort();
    Query->First();
    int deleted = 0;
    while (!Query->IsEmpty()) {
      Query->NoDeleteConfirm = true;
      DeleteItem();
      if (++deleted == kDeletionsPerReopen) {
        Query->CloseQuery();
        Query->OpenQuery();
        deleted = 0;
      }
    }
  } catch (...) {
    // 4. What is deleted stays deleted; the failing item and those after it stay.
    Query->NoDeleteConfirm = false;
    ShowErrorMessage(QStringLiteral("数据删除过程发生错误"));
    return;
  }
  // 3.
  ShowPromptMessage(QStringLiteral("数据删除完成"));
}

// --- documents and pictures --------------------------------------------------------------------

bool TSelectArchivesDetailForm::mayOpenAttachments(const QString &kind) {
  if (Query->Active() && !Query->IsEmpty()) return true;
  ShowPromptMessage(QStringLiteral("没有") + DetailKindName + QStringLiteral(",不能有") +
                    DetailKindName + kind);
  return false;
}

void TSelectArchivesDetailForm::button_FileClick(QObject *) {
  if (!mayOpenAttachments(QStringLiteral("电子文档"))) return;
  qz::sublists::withButtonOff(button_File, [this] {
    TSelectAttachmentsForm::ShowOn<TSelectArchivesDetailFileForm>(Query, Rights.Add);
  });
}

void TSelectArchivesDetailForm::button_PictureClick(QObject *) {
  if (!mayOpenAttachments(QStringLiteral("图片资料"))) return;
  qz::sublists::withButtonOff(button_Picture, [this] {
    TSelectAttachmentsForm::ShowOn<TSelectArchiveDetailPictureForm>(Query, Rights.Add);
  });
}

// --- print, import, definitions ----------------------------------------------------------------

pd::PrintDoorFields TSelectArchivesDetailForm::PrintRequest() {
  // 1. The item columns in the browser's list; what a loan print left there goes first.
  pd::placeSubListPrintFields(*ArchivePrintFields, ItemPrintFields.mid(0, kPrintedItemFields));
  // 2.
  pd::PrintDoorFields request;
  request.ChooserCaptionSingle =
      QStringLiteral("设置") + DetailKindName + QStringLiteral("报表(主从报表模版)");
  request.MasterDataSetSpec = QStringLiteral("M,ArchiveForm.Query");
  request.DetailPrintFields = *ArchivePrintFields;
  request.DetailDataSetSpec = QStringLiteral("D,SelectArchivesDetailForm.Query");
  request.TemplateDataTable.clear();
  request.TemplateFolder = DatabaseDir;
  request.PrintIndex = QStringLiteral("SelectArchivesDetailForm");
  request.TemplateMode = pd::MasterDetailTemplates;
  request.ExcelRowNumbers = true;
  request.ExcelEnabled = true;
  request.ExcelDataSet = Query;
  request.ExcelReportName = DetailKindName;
  // 3.
  request.ExcelHeaderItems = {pd::excelItem(masterValue(QStringLiteral("ARCHIVE_ID")),
                                            masterCaption(QStringLiteral("ARCHIVE_ID"))),
                              pd::excelItem(masterValue(QStringLiteral("ARCHIVE_NAME")),
                                            masterCaption(QStringLiteral("ARCHIVE_NAME")))};
  request.ExcelFields = pd::excelFieldsOf(ItemPrintFields);
  return request;
}

void TSelectArchivesDetailForm::Button_PrintClick(QObject *) {
  const pd::PrintDoorFields door = PrintRequest();
  // 4. The door prints the list as it stands; nothing may move it meanwhile.
  Query->DisableControls();
  const auto controlsBack = qScopeGuard([this] { Query->EnableControls(); });
  if (!pd::showPrintDoor(door))
    ShowPromptMessage(FunctionNotAvailableMessage(Button_Print->text()));
}

TSelectArchivesDetailForm::ImportFields TSelectArchivesDetailForm::ImportRequest() {
  // 2.
  ImportFields request;
  request.MasterRecordId = masterValue(QStringLiteral("ARCHIVE_RECORD_ID"));
  if (!QyInto->Active()) QyInto->OpenQuery();
  request.DetailQuery = QyInto;
  // 3. The import has no control of its own for it; an editor's may be gone.
  if (!CheckData.isEmpty()) CheckData[0].Control = nullptr;
  return request;
}

void TSelectArchivesDetailForm::button_findClick(QObject *) {
  ImportRequest();
  ShowPromptMessage(FunctionNotAvailableMessage(button_find->text()));
}

void TSelectArchivesDetailForm::button_OkClick(QObject *) {
  // 1. and 2.
  bool changed = false;
  if (!OpenDetailFieldDefinitions(this, QyFieldName, changed)) return;
  // The definitions window may have renamed the item level.
  setWindowTitle(DetailKindName + QStringLiteral("显示窗口"));
  if (CallerButton) CallerButton->setText(DetailKindName);
  if (!changed) return;
  // 3.
  Query->SetCheckData(CheckData);
  if (!CheckData.isEmpty())
    CheckData[0].Condition = QStringLiteral(" AND ARCHIVE_RECORD_ID = ") +
                             QuotedStr(masterValue(QStringLiteral("ARCHIVE_RECORD_ID")));
  showBusy(true);
  const auto gridBack = qScopeGuard([this] { showBusy(false); });
  QyFieldName->CloseQuery();
  QyFieldName->OpenQuery();
  Query->CloseQuery();
  // The stored widths and orders were made for the columns that were: every user starts again
  // from the definitions.
  DBGrid->ResetLayoutAllUsers();
  DBGrid->LayoutApplied = false;
  ApplyColumnOrderAndVisibility();
  RebuildDetailFieldSetup();
  DBGrid->ApplyLayout();
  ReloadDetailsOfMaster();
}

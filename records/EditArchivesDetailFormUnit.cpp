#include "records/EditArchivesDetailFormUnit.h"

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"

namespace {

const QString kNumber = QStringLiteral("DETAIL_ARCHIVE_ID");

RecordEditorLevel itemLevel() {
  RecordEditorLevel l;
  l.Prefix = QStringLiteral("DETAIL_");
  l.RecordIdColumn = QStringLiteral("DETAIL_RECORD_ID");
  l.NumberColumn = kNumber;
  l.NumberCaption = QStringLiteral("资料编号");
  l.PanelHeight = 138;
  l.ClientHeight = 210;
  l.CopyButton = QRect(338, 9, 131, 25);
  l.FirstButtonLeft = 23;
  return l;
}

}  // namespace

TEditArchivesDetailForm::TEditArchivesDetailForm(QWidget *owner)
    : TRecordEditorForm(itemLevel(), owner) {
  setObjectName(QStringLiteral("EditArchivesDetailForm"));
  Bind(Button_Copy, &TEditArchivesDetailForm::Button_CopyClick);
}

TEditArchivesDetailForm::~TEditArchivesDetailForm() = default;

void TEditArchivesDetailForm::FormCreate() {
  TRecordEditorForm::FormCreate();
  // The title of the item level as it stands when the window is made.
  setWindowTitle(DetailKindName + QStringLiteral("录入编辑窗口"));
  Button_Copy->setText(DetailKindName + QStringLiteral("复制"));
}

void TEditArchivesDetailForm::FormShow() {
  // 1. Rights, buttons, DS on the list's query.
  TRecordEditorForm::FormShow();
  // 2.
  placeAtTop();
  // 3.
  BuildFieldLayout();
  chainFieldsTo(Button_Copy);
  // 4.
  startAsAsked();
  // 5.
  DSStateChange(DS);
  // 6.
  if (editingOrInserting()) QZDBEdit41->setFocus();
}

void TEditArchivesDetailForm::Button_addClick(QObject *sender) {
  // 1.
  TRecordEditorForm::Button_addClick(sender);
  // 2.
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_RECORD_ID"))->SetAsString(MasterRecordId);
  // 3. The number is unique among this archive's items; a clashing automatic one is drawn anew.
  if (!CheckData->isEmpty()) {
    TCheckData &number = (*CheckData)[0];
    number.Condition = QStringLiteral(" AND ARCHIVE_RECORD_ID = ") + QuotedStr(MasterRecordId);
    number.Control = QZDBEdit41;
    if (AutoDetailArchiveId) number.KeepNumber = false;
  }
  // 4.
  QZDBEdit41->setFocus();
}

void TEditArchivesDetailForm::button_editClick(QObject *sender) {
  TRecordEditorForm::button_editClick(sender);
  // An item keeps its number: a clash is refused.
  if (!CheckData->isEmpty()) (*CheckData)[0].KeepNumber = true;
  QZDBEdit41->setFocus();
}

void TEditArchivesDetailForm::button_deleteClick(QObject *sender) {
  if (!DeleteItem) {
    TRecordEditorForm::button_deleteClick(sender);
    return;
  }
  if (!EditDataSet || !EditDataSet->Active()) Abort();
  if (!EditDataSet->IsEmpty()) DeleteItem();
}

void TEditArchivesDetailForm::button_saveClick(QObject *sender) {
  // Only the number is required; an item may go without a name.
  if (!requireEntered(QZDBEdit41, kNumber, level_.NumberCaption)) return;
  TRecordEditorForm::button_saveClick(sender);
}

void TEditArchivesDetailForm::Button_CopyClick(QObject *) {
  if (!EditDataSet || !EditDataSet->Active() || EditDataSet->IsEmpty() || editingOrInserting())
    return;
  // The copy stays in the archive of its source; the number is new only when it is automatic.
  appendCopyOfCurrentRow(AutoDetailArchiveId);
  QZDBEdit41->setFocus();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_EditArchivesDetailFormUnit.cpp"

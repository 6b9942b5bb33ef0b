/*
 * Shows the items of one archive at a time and keeps that list in step with the opener's
 * MasterDataSet, whose current row decides which items are read. FormCreate sizes the field arrays
 * and sets up checks and grid identity, then FormShow loads the definitions, arranges the columns,
 * fills the arrays and ends in ReloadDetailsOfMaster, which builds the SQL and opens Query. The
 * navigation buttons move the opener's data set and run the same reload. Adding, editing and
 * browsing go through openEditor, which lends Query, the definitions and the check array to a
 * modal editor. If the definitions cannot be loaded, the exception is kept and thrown again from
 * ShowModal.
 */
#include "records/SelectArchivesDetailFormUnit.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScopeGuard>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "library/ArchiveRecords.h"
#include "library/FieldSlots.h"
#include "library/FindFormDialogUnit.h"
#include "library/MasterFields.h"
#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "platform/db/Aliases.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"
#include "records/EditArchivesDetailFormUnit.h"
#include "records/SubListCommands.h"
#include "shell/QZ3DLABELUnit.h"

namespace {

namespace ar = qz::archiverecords;
namespace mf = qz::masterfields;
namespace pd = qz::printdoor;

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
const QString kNumber = QStringLiteral("DETAIL_ARCHIVE_ID");
// Size of both FieldsData and ItemPrintFields, which are filled together from the same
// definitions.
constexpr int kFieldEntries = 58;
constexpr int kCaptionBand = 30;
constexpr TColor kBandColor = 13815051;
constexpr TColor kTitleColor = 16761414;
constexpr TColor kFooterColor = 9699327;
constexpr TColor kBusyColor = 15851885;

// The list's fields, so that the definitions can rearrange them: the table's columns, with who
// made an item before who last changed it, as the column descriptions have them.
void declareItemFields(TQZQuery *list) {
  const qz::db::TableDef *items = qz::db::findTable(ar::DetailTable);
  const QStringList audit{QStringLiteral("CREATE_NAME"), QStringLiteral("CREATE_DATE"),
                          QStringLiteral("EDIT_NAME"), QStringLiteral("EDIT_DATE")};
  auto declare = [&](const qz::db::ColumnDef &c) {
    new TField(list, c.name, qz::db::fieldTypeOf(c.type), c.width);
  };
  for (const qz::db::ColumnDef &c : items->columns)
    if (!audit.contains(c.name)) declare(c);
  for (const QString &name : audit) declare(*items->column(name));
}

}  // namespace

TSelectArchivesDetailForm::TSelectArchivesDetailForm(QWidget *owner)
    : TQZAppPopForm(owner), ArchivePrintFields(&ownPrintFields_) {
  // PrintRequest spells this same name in its detail data set specification, and the grid gets it
  // as FormName.
  setObjectName(QStringLiteral("SelectArchivesDetailForm"));
  setFixedSize(957, 550);
  // ArchivePrintFields points at this array from the start, so there is a list of the full shared
  // size even when no other one is assigned.
  ownPrintFields_.resize(pd::SharedPrintFieldCount);

  // --- the band above the grid
  Panel3->setFixedHeight(kCaptionBand);
  Panel3->setAutoFillBackground(true);
  QPalette band = Panel3->palette();
  band.setColor(QPalette::Window, toQColor(kBandColor));
  Panel3->setPalette(band);
  Label240 = new TQZ3DLabel(Panel3);
  Label240->setObjectName(QStringLiteral("Label240"));
  Label240->SetAutoSize(false);
  Label240->SetDrawType(dtLightInsert);
  QFont captionFont(QStringLiteral("宋体"));
  captionFont.setPixelSize(13);
  Label240->setFont(captionFont);
  Label240->SetAlignment(taCenter);
  // The label has no layout to stretch it; eventFilter places it again whenever the panel is
  // resized.
  Panel3->installEventFilter(this);

  // --- the grid, and the panel shown in its place while the list is rebuilt
  delete Panel1000->layout();
  auto *stack = new QStackedLayout(Panel1000);
  stack->setContentsMargins(0, 0, 0, 0);
  PanelShow = new QFrame(Panel1000);
  PanelShow->setObjectName(QStringLiteral("PanelShow"));
  PanelShow->setAutoFillBackground(true);
  QPalette busy = PanelShow->palette();
  busy.setColor(QPalette::Window, toQColor(kBusyColor));
  PanelShow->setPalette(busy);
  auto *busyText = new QLabel(QStringLiteral("正在处理数据......"), PanelShow);
  busyText->setObjectName(QStringLiteral("LabelShow"));
  QFont busyFont(QStringLiteral("隶书"));
  busyFont.setPixelSize(35);
  busyFont.setBold(true);
  busyText->setFont(busyFont);
  busyText->setAlignment(Qt::AlignCenter);
  auto *busyLayout = new QVBoxLayout(PanelShow);
  busyLayout->addWidget(busyText);
  // Both pages fill the same area and one shows at a time. showBusy finds this layout through
  // Panel1000 and switches between them.
  stack->addWidget(PanelShow);
  stack->addWidget(DBGrid);
  stack->setCurrentWidget(DBGrid);
  Panel1000->setContentsMargins(8, 2, 8, 2);

  DBGrid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                     dgRowSelect | dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit);
  DBGrid->SetFooterRowCount(1);
  DBGrid->FooterColor = kFooterColor;
  QPalette titles = DBGrid->horizontalHeader()->palette();
  titles.setColor(QPalette::Button, toQColor(kTitleColor));
  titles.setColor(QPalette::Window, toQColor(kTitleColor));
  DBGrid->horizontalHeader()->setPalette(titles);
  // In a scroll area the mouse events arrive at the viewport, not at the grid widget itself.
  DBGrid->viewport()->installEventFilter(this);

  // --- the buttons: the commands in one row, the settings and the navigation below them
  auto button = [this](const char *name, const char *caption) {
    auto *b = new TBitBtn(QString::fromUtf8(caption), Panel2);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  Button_AllDelete = button("Button_AllDelete", "批量删除");
  button_File = button("button_File", "电子文档");
  button_Picture = button("button_Picture", "图片资料");
  qz::sublists::makeOwnerButtons(this, Panel2);
  button_find->setText(QStringLiteral("导入Excel"));
  button_Ok->setText(QStringLiteral("设置"));
  // Without this the old layout would override the fixed places given below.
  delete Panel2->layout();
  Panel2->setFixedHeight(62);
  // The order of the entries is also the tab order. The settings button starts at left -211,
  // outside the panel, and FormShow either brings it into view or hides it. The upper row steps by
  // 76 from 132 to 740, and its last button ends at 816 of the window's 957 pixels.
  const struct {
    QWidget *button;
    int left, top;
  } places[] = {{button_add, 132, 4},    {button_edit, 208, 4},    {button_delete, 284, 4},
                {Button_Print, 360, 4},  {button_find, 436, 4},    {Button_AllDelete, 512, 4},
                {button_File, 588, 4},   {button_Picture, 664, 4}, {button_close, 740, 4},
                {button_Ok, -211, 31},   {button1_first, 323, 31}, {button1_prior, 399, 31},
                {button1_next, 475, 31}, {button1_last, 551, 31}};
  QWidget *previous = nullptr;
  for (const auto &p : places) {
    p.button->setMinimumSize(0, 0);
    p.button->setGeometry(p.left, p.top, 76, 27);
    // Links each button to the one before it; the first entry has no predecessor and is just
    // remembered.
    if (previous) QWidget::setTabOrder(previous, p.button);
    previous = p.button;
  }
  for (TBitBtn *hidden : {button_save, button_cancel}) hidden->hide();
  // The data source keeps the settings, document and picture buttons for browsing; the import
  // follows the add button instead.
  DS->Button_Find = nullptr;
  // These slots do not hold navigation buttons here, because first, prior, next and last move over
  // the opener's archives instead of over the rows of Query.
  DS->Button_First = button_Ok;
  DS->Button_Prior = button_File;
  DS->Button_Next = button_Picture;
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };

  // --- the data components
  Query->DatabaseName = kDb;
  Query->SetTableName(ar::DetailTable);
  ar::setRecordUpdateTexts(*UpdateSQL1, ar::DetailTable);
  // The fields are declared before the first open, so that ApplyColumnOrderAndVisibility can move
  // and hide them while Query is still closed.
  declareItemFields(Query);
  // Runs for each deleted item and removes its document and picture rows first; DeleteItem wraps
  // both in one transaction.
  Query->BeforeDelete = [this](TDataSet *dataSet) { QueryBeforeDelete(dataSet); };

  UPFieldName = new TUpdateSQL(this);
  UPFieldName->setObjectName(QStringLiteral("UPFieldName"));
  mf::setDefinitionUpdateTexts(*UPFieldName, mf::DetailDefinitionTable);
  QyFieldName = new TQZQuery(this);
  QyFieldName->setObjectName(QStringLiteral("QyFieldName"));
  QyFieldName->DatabaseName = kDb;
  QyFieldName->SqlType = urStandard;
  QyFieldName->SetCachedUpdates(true);
  QyFieldName->SetUpdateObject(UPFieldName);
  QyFieldName->SetTableName(mf::DetailDefinitionTable);
  QyFieldName->SetSQLText(mf::definitionsSql(mf::DetailDefinitionTable));

  UpdateSQL2 = new TUpdateSQL(this);
  UpdateSQL2->setObjectName(QStringLiteral("UpdateSQL2"));
  ar::setRecordUpdateTexts(*UpdateSQL2, ar::DetailTable);
  // A second query on the same item table, used for the import, so that imported rows do not pass
  // through the query behind the grid. It has its own update object and its own insert values.
  QyInto = new TQZQuery(this);
  QyInto->setObjectName(QStringLiteral("QyInto"));
  QyInto->DatabaseName = kDb;
  QyInto->SqlType = urStandard;
  QyInto->SetCachedUpdates(true);
  QyInto->SetUpdateObject(UpdateSQL2);
  QyInto->SetTableName(ar::DetailTable);
  QyInto->SetSQLText(QStringLiteral("SELECT * FROM ") + ar::DetailTable +
                     QStringLiteral(" WHERE ARCHIVE_RECORD_ID = 'G001'"));

  FindFormDialog = new TFindFormDialog(this);
  FindFormDialog->setObjectName(QStringLiteral("FindFormDialog"));
  FindFormDialog->Caption = QStringLiteral("档案明细");
  FindFormDialog->SqlType = urStandard;

  qz::bindClick(button_add, this, &TSelectArchivesDetailForm::button_addClick);
  qz::bindClick(button_edit, this, &TSelectArchivesDetailForm::button_editClick);
  qz::bindClick(button_delete, this, &TSelectArchivesDetailForm::button_deleteClick);
  qz::bindClick(button_Ok, this, &TSelectArchivesDetailForm::button_OkClick);
  qz::bindClick(button_find, this, &TSelectArchivesDetailForm::button_findClick);
  qz::bindClick(Button_Print, this, &TSelectArchivesDetailForm::Button_PrintClick);
  qz::bindClick(Button_AllDelete, this, &TSelectArchivesDetailForm::Button_AllDeleteClick);
  qz::bindClick(button_File, this, &TSelectArchivesDetailForm::button_FileClick);
  qz::bindClick(button_Picture, this, &TSelectArchivesDetailForm::button_PictureClick);
}

TSelectArchivesDetailForm::~TSelectArchivesDetailForm() {
  SortCaptions.clear();
  SortFields.clear();
}

// FormShow runs inside the modal loop, where an exception must not travel through Qt's event
// handling. It is stored there and thrown here, once the loop has ended, so the opener can catch
// it around this call.
int TSelectArchivesDetailForm::ShowModal() {
  showFailure_ = nullptr;
  const int result = TForm::ShowModal();
  // The exchange empties the member before the throw, so the stored exception is not held any
  // longer than needed.
  if (showFailure_) std::rethrow_exception(std::exchange(showFailure_, nullptr));
  return result;
}

// --- creation and showing ------------------------------------------------------------------------

void TSelectArchivesDetailForm::FormCreate() {
  // 1.
  TQZAppPopForm::FormCreate();
  // 2.
  setWindowTitle(DetailKindName + QStringLiteral("显示窗口"));
  // 3.
  FieldsData.clear();
  // Clearing first makes all 58 entries fresh default values instead of keeping old ones.
  FieldsData.resize(kFieldEntries);
  ItemPrintFields.clear();
  ItemPrintFields.resize(kFieldEntries);
  // 4. Each user's widths and order of the list's columns.
  DBGrid->FormName = QStringLiteral("SelectArchivesDetailForm");
  DBGrid->LayoutTable = QStringLiteral("SYS_ARCHIVE_DETAIL_TABLE");
  DBGrid->DataBaseName = kDb;
  DBGrid->UserId = CurrentUserId;
  DBGrid->SaveOrder = true;
  // The entries are still blank at this point; RebuildDetailFieldSetup hands the arrays over again
  // once they are filled.
  Query->SetFieldsData(FieldsData);
  DBGrid->SetFieldsData(FieldsData);
  // 5. The number within the archive, the record id over the table.
  CheckData = ar::detailCheckData(masterValue(QStringLiteral("ARCHIVE_RECORD_ID")));
  // The same check array serves the list and the import. This needs MasterDataSet to be set before
  // creation if the first condition is to name an archive; ReloadDetailsOfMaster renews the
  // condition later in either case.
  Query->SetCheckData(CheckData);
  QyInto->SetCheckData(CheckData);
  // 6.
  SortCaptions.clear();
  SortFields.clear();
  FindFormDialog->SetColours(FocusColor, EditColor);
  FindFormDialog->AllDataSql = QStringLiteral("ARCHIVE_RECORD_TABLE");
  // 7.
  AutoDetailArchiveId = IsSettingOn(QStringLiteral("档案明细编号"));
}

void TSelectArchivesDetailForm::FormShow() {
  // 1. Buttons by the rights the opener wrote, Query and DS prepared.
  TQZAppPopForm::FormShow();
  // 2.
  PrepareQuery(QyInto);
  // 3. With the user and the day as they are now.
  const QString archive = masterValue(QStringLiteral("ARCHIVE_RECORD_ID"));
  // AutoDetailArchiveId was read in FormCreate and decides here how the insert values treat the
  // number.
  InsertData = ar::detailInsertData(CurrentUserName, TodayText, AutoDetailArchiveId, archive);
  Query->SetInsertData(InsertData);
  ImportInsertData = ar::detailImportInsertData(CurrentUserName, TodayText);
  QyInto->SetInsertData(ImportInsertData);
  EditData = ar::editStamps(CurrentUserName, TodayText);
  Query->SetEditData(EditData);
  Query->SetCheckData(CheckData);
  // 4. The window cannot list anything without its definitions: the opener learns why.
  try {
    loadFieldDefinitions();
  } catch (...) {
    showFailure_ = std::current_exception();
    // The call is queued so that it runs after FormShow has returned and the event loop is
    // working, which then ends with a cancel. Using this window as context drops the call if the
    // window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { SetModalResult(qz::mrCancel); }, Qt::QueuedConnection);
    // Nothing below may run without definitions, so the columns stay as they were and no items are
    // read.
    return;
  }
  // 5.
  ApplyColumnOrderAndVisibility();
  // Both steps read QyFieldName, so they have to follow loadFieldDefinitions, and they come before
  // the reload that opens Query and applies the grid layout.
  RebuildDetailFieldSetup();
  // 6. "设置" comes into view for administrators.
  if (IsSystemAdmin && !button_Ok->isHidden()) {
    button_Ok->move(285, button_Ok->y());
    // The four navigation buttons move right by 38, half a button, to make room: 323 becomes 361.
    // With the settings button at 285 the row of five keeps its middle at 475. The places are
    // absolute, so showing the window again does not shift them further.
    const int lefts[] = {361, 437, 513, 589};
    int i = 0;
    for (TBitBtn *b : {button1_first, button1_prior, button1_next, button1_last})
      b->move(lefts[i++], b->y());
  } else {
    button_Ok->hide();
  }
  // 7.
  DSStateChange(DS);
  // 8.
  ReloadDetailsOfMaster();
}

void TSelectArchivesDetailForm::loadFieldDefinitions() {
  QyFieldName->CloseQuery();
  QyFieldName->SetSQLText(mf::definitionsSql(mf::DetailDefinitionTable));
  QyFieldName->OpenQuery();
  // An empty definition table is filled with the defaults, so the code that follows has rows to
  // work from.
  if (QyFieldName->IsEmpty())
    mf::writeDefaultDefinitions(QyFieldName, mf::defaultDetailDefinitions(), true);
}

// --- the list ----------------------------------------------------------------------------------

QString TSelectArchivesDetailForm::masterValue(const QString &fieldName) const {
  // A missing, closed or empty opener's data set and an unknown field all give an empty string, so
  // callers need no checks of their own. For the record id this means the list is read with an
  // empty key.
  if (!MasterDataSet || !MasterDataSet->Active() || MasterDataSet->IsEmpty()) return QString();
  TField *field = MasterDataSet->FindField(fieldName);
  return field ? field->AsString() : QString();
}

QString TSelectArchivesDetailForm::masterCaption(const QString &fieldName) const {
  // A negative index means that the column has no caption entry.
  const int index = MasterCaptionIndex(fieldName);
  return index >= 0 ? MasterFieldCaptions[index] : QString();
}

QString TSelectArchivesDetailForm::numberCaption() const {
  const QString caption = DetailFieldCaptions[DetailCaptionIndex(kNumber)];
  return caption.isEmpty() ? QStringLiteral("资料编号") : caption;
}

// Must run after every move of MasterDataSet, because the check, the numbering, the caption and
// the SQL all depend on its current row. The steps before the query is opened prepare these for
// the new archive.
void TSelectArchivesDetailForm::ReloadDetailsOfMaster() {
  // 1. The archive's items are checked and numbered among themselves.
  const QString archive = masterValue(QStringLiteral("ARCHIVE_RECORD_ID"));
  // The text begins with AND because it extends an existing condition. For the id A7 it reads AND
  // ARCHIVE_RECORD_ID = 'A7', so the same number may occur in another archive.
  if (!CheckData.isEmpty())
    CheckData[0].Condition = QStringLiteral(" AND ARCHIVE_RECORD_ID = ") + QuotedStr(archive);
  if (AutoDetailArchiveId) {
    // This condition stands without the leading AND, unlike the one for the check, and limits the
    // automatic number to the current archive.
    for (TInsertData &entry : InsertData)
      if (entry.FieldName == kNumber)
        entry.Condition = QStringLiteral("ARCHIVE_RECORD_ID = ") + QuotedStr(archive);
  }
  // 2.
  const QString nameCaption = masterCaption(QStringLiteral("ARCHIVE_NAME"));
  QString caption = masterCaption(QStringLiteral("ARCHIVE_ID")) + QStringLiteral(": ") +
                    masterValue(QStringLiteral("ARCHIVE_ID"));
  // The name part is left out when the archive name has no caption. With both captions the text
  // has the form "number caption: number  name caption: name".
  if (!nameCaption.isEmpty())
    caption += QStringLiteral("  ") + nameCaption + QStringLiteral(": ") +
               masterValue(QStringLiteral("ARCHIVE_NAME"));
  Label240->SetCaption(caption);
  placeCaption();
  // 3. Once per window.
  if (OrderByText.isEmpty() && !SortCaptions.isEmpty())
    OrderByText =
        ChooseSortOrder(SortCaptions, SortFields, QString(), QStringLiteral("排序方式选择"));
  // Storing the default also when the choice gave nothing keeps the question from coming back on
  // the next archive, since it is asked just while OrderByText is empty.
  if (OrderByText.isEmpty()) OrderByText = QStringLiteral(" ORDER BY DETAIL_ARCHIVE_ID");
  // 4.
  SelectText = QStringLiteral("SELECT * FROM ") + ar::DetailTable +
               QStringLiteral(" WHERE ARCHIVE_RECORD_ID = ") + QuotedStr(archive);
  // 5.
  Query->DisableControls();
  // Runs on every way out, also when opening fails, so the controls never stay disabled. The
  // layout is applied just for an open query, and the flag is reset first because reopening may
  // have rebuilt the grid's columns.
  const auto controlsBack = qScopeGuard([this] {
    Query->EnableControls();
    if (Query->Active()) {
      DBGrid->LayoutApplied = false;
      DBGrid->ApplyLayout();
    }
  });
  // The query is closed before its text changes and opened again afterwards, so it never stands
  // open on one archive with the SQL of another.
  Query->CloseQuery();
  Query->SetSQLText(SelectText + QStringLiteral(" ") + OrderByText);
  Query->OpenQuery();
}

// Works on the fields of Query, so it applies whether the query is open or closed. Columns that
// are not shown again at the end, or by a later step, stay hidden.
void TSelectArchivesDetailForm::ApplyColumnOrderAndVisibility() {
  // 1. The record id of the archive stays first.
  const QList<TField *> fields = Query->FieldList();
  // Starts at 1, which leaves the visibility of the first field alone.
  for (int i = 1; i < fields.size(); ++i) fields[i]->SetVisible(false);
  auto show = [this](const QString &name) {
    if (TField *f = Query->FindField(name)) f->SetVisible(true);
  };
  // 2.
  const QList<mf::DefinitionRow> rows =
      mf::readDefinitionRows(QyFieldName, qz::fieldslots::DetailPrefix);
  if (!rows.isEmpty()) {
    // Counts from 1 because position 0 belongs to the archive's record id. A row whose field is
    // missing still uses up a number.
    int k = 0;
    for (const mf::DefinitionRow &row : rows) {
      ++k;
      if (TField *f = Query->FindField(row.FieldName))
        f->SetIndex(qMin(k, Query->FieldCount() - 1));
    }
  } else {
    // Without definitions a fixed set takes positions 1 to 7 and is made visible at once. The note
    // column is shown by this branch but not by the common step below.
    int k = 0;
    for (const char *name : {"DETAIL_ARCHIVE_ID", "DETAIL_ARCHIVE_NAME", "DETAIL_TEXT_NOTE",
                             "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"}) {
      ++k;
      if (TField *f = Query->FindField(QString::fromLatin1(name))) {
        f->SetIndex(k);
        f->SetVisible(true);
      }
    }
  }
  // 3.
  for (const char *name : {"DETAIL_ARCHIVE_ID", "DETAIL_ARCHIVE_NAME", "CREATE_NAME", "CREATE_DATE",
                           "EDIT_NAME", "EDIT_DATE"})
    show(QString::fromLatin1(name));
  // 4.
  SelectText = QStringLiteral("SELECT * FROM ") + ar::DetailTable + QStringLiteral(" ");
}

// Passes on the arrays that FormCreate has sized, and keeps the returned sort captions and sort
// fields for the order question in ReloadDetailsOfMaster.
void TSelectArchivesDetailForm::BuildDetailFieldArrays() {
  const mf::MasterColumns columns =
      mf::BuildDetailFieldArrays(QyFieldName, FieldsData, ItemPrintFields);
  SortCaptions = columns.SortCaptions;
  SortFields = columns.SortFields;
}

void TSelectArchivesDetailForm::RebuildDetailFieldSetup() {
  SortCaptions.clear();
  SortFields.clear();
  BuildDetailFieldArrays();
  // The query, the grid and the find dialog are each given the arrays again, so that all three
  // follow the same definitions after a change.
  Query->SetFieldsData(FieldsData);
  DBGrid->SetFieldsData(FieldsData);
  FindFormDialog->SetFieldsData(FieldsData);
  // The duplicate message carries the number's display name and therefore has to be renewed along
  // with the definitions.
  if (!CheckData.isEmpty()) CheckData[0].Message = numberCaption() + QStringLiteral("重复");
}

void TSelectArchivesDetailForm::placeCaption() {
  // In the band of 30 pixels the label starts at 1 and is 28 high, which leaves one pixel free
  // above and below.
  Label240->setGeometry(0, 1, Panel3->width(), kCaptionBand - 2);
  Label240->SetAlignment(taCenter);
}

void TSelectArchivesDetailForm::showBusy(bool busy) {
  // The cast gives both branches of the choice one common pointer type; with any other kind of
  // layout the call does nothing.
  if (auto *stack = qobject_cast<QStackedLayout *>(Panel1000->layout()))
    stack->setCurrentWidget(busy ? static_cast<QWidget *>(PanelShow) : DBGrid);
}

bool TSelectArchivesDetailForm::eventFilter(QObject *watched, QEvent *event) {
  // The resize is not consumed and still reaches the base class below.
  if (watched == Panel3 && event->type() == QEvent::Resize) placeCaption();
  // A double click anywhere in the grid, also below the last row: the editor opens browsing.
  if (watched == DBGrid->viewport() &&
      qz::sublists::takeGridMouse(
          event, DBGrid, [this] { DBGridMouseDown(Qt::RightButton); },
          [this] { DBGridDblClick(DBGrid); }))
    return true;
  return TQZAppPopForm::eventFilter(watched, event);
}

void TSelectArchivesDetailForm::DBGridMouseDown(Qt::MouseButton button) {
  // A right click drops the user's own widths and order; other buttons have no effect here.
  if (button == Qt::RightButton) DBGrid->RestoreDefaultLayout();
}

void TSelectArchivesDetailForm::DSStateChange(QObject *) {
  // During an edit the document and picture buttons stay as the data source has set them. In any
  // other state they follow the right, which overrides what the data source does with them as
  // navigation buttons.
  if (!qz::db::isEditing(Query->State())) {
    button_File->setEnabled(Rights.Currency);
    button_Picture->setEnabled(Rights.Currency);
  }
  // The import and the batch delete follow the add button in every state, so this comes after the
  // branch.
  button_find->setEnabled(button_add->isEnabled());
  Button_AllDelete->setEnabled(button_add->isEnabled());
}

// --- the editor --------------------------------------------------------------------------------

void TSelectArchivesDetailForm::openEditor(EditorStart start) {
  // The editor has no parent, so this pointer alone owns it and destroys it on return. The
  // borrowed query, check array and callback stay valid because ShowModal does not return before
  // the editor is closed.
  std::unique_ptr<TEditArchivesDetailForm> editor(TForm::Create<TEditArchivesDetailForm>(nullptr));
  editor->EditDataSet = Query;
  editor->Rights = Rights;
  editor->FieldDefinitions = QyFieldName;
  editor->MasterRecordId = masterValue(QStringLiteral("ARCHIVE_RECORD_ID"));
  // The editor works on this very array, so a condition or control it changes there is changed for
  // the list too.
  editor->CheckData = &CheckData;
  editor->AutoDetailArchiveId = AutoDetailArchiveId;
  // Browsing leaves both flags false, and the editor opens without starting an add or an edit.
  editor->StartAdding = start == EditorStart::Adding;
  editor->StartEditing = start == EditorStart::Editing;
  // Its delete is the list's: the item goes with its documents and pictures.
  editor->DeleteItem = [this] { DeleteItem(); };
  ForceForegroundFocus(editor.get());
  editor->ShowModal();
}

// Needs no check for rows, since the first item is added to an empty list.
void TSelectArchivesDetailForm::button_addClick(QObject *) { openEditor(EditorStart::Adding); }

void TSelectArchivesDetailForm::button_editClick(QObject *) {
  if (!Query->Active() || Query->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有") + DetailKindName);
    return;
  }
  openEditor(EditorStart::Editing);
}

void TSelectArchivesDetailForm::DBGridDblClick(QObject *) { openEditor(EditorStart::Browsing); }

// --- navigation over the opener's archives -------------------------------------------------------

void TSelectArchivesDetailForm::button1_firstClick(QObject *) {
  // The reload runs just when the move reports success, so a failed move leaves the list, its
  // position and the caption alone. The sort order chosen earlier stays in force for the new
  // archive.
  if (qz::sublists::moveOwner(MasterDataSet, qz::sublists::OwnerMove::First))
    ReloadDetailsOfMaster();
}

void TSelectArchivesDetailForm::button1_priorClick(QObject *) {
  if (qz::sublists::moveOwner(MasterDataSet, qz::sublists::OwnerMove::Prior))
    ReloadDetailsOfMaster();
}

void TSelectArchivesDetailForm::button1_nextClick(QObject *) {
  if (qz::sublists::moveOwner(MasterDataSet, qz::sublists::OwnerMove::Next))
    ReloadDetailsOfMaster();
}

void TSelectArchivesDetailForm::button1_lastClick(QObject *) {
  if (qz::sublists::moveOwner(MasterDataSet, qz::sublists::OwnerMove::Last))
    ReloadDetailsOfMaster();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectArchivesDetailFormUnit.cpp"

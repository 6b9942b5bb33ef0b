/*
 * Drives the four attachment lists from one class, with a Design record chosen at construction
 * settling the table, wording, grid layout and kind of owner. The current row of OwnerDataSet
 * supplies the key, so that data set has to be in place before the window is shown: FormShow
 * stamps the insert data with the key, and LoadAttachments turns it into the query text. The
 * navigation buttons move the opener's own data set and then load again. Stored files follow their
 * rows through two query hooks, one noting the id before a delete and one removing the file
 * afterwards. Batches run inside runBatch, whose flag also blocks keys and closing.
 */
#include "records/SelectAttachmentsFormUnit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QScopeGuard>
#include <memory>
#include <utility>

#include "library/DataFileStore.h"
#include "library/OpenDirDialogUnit.h"
#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "library/QZThreadUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DesktopOpen.h"
#include "records/AttachmentWording.h"
#include "records/EditAttachmentFormUnit.h"
#include "records/SubListCommands.h"
#include "shell/QZ3DLABELUnit.h"

namespace {

namespace ar = qz::archiverecords;
namespace df = qz::datafiles;
using qz::attachments::Wording;
using qz::attachments::wordingOf;

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
const QString kChoiceCaption = QStringLiteral("操作选择窗口");
constexpr int kCaptionBand = 30;
// Two rows of buttons 27 high, at tops 3 and 32, end at 59, which leaves 3 pixels below as there
// are above.
constexpr int kButtonPanel = 62;
constexpr int kTitleDisplayWidth = 36;
constexpr int kNoteDisplayWidth = 30;

// Visible is set apart from the rest so that a key column can be part of the field list, and
// required, without appearing in the grid.
TFieldsData column(const QString &field, const QString &caption, const QString &kind,
                   bool required = false, bool shown = true) {
  TFieldsData c = shownColumn(field, caption, kind, QString(), required);
  c.Visible = shown;
  return c;
}

}  // namespace

// --- the four designs
// -----------------------------------------------------------------------------

const TSelectAttachmentsForm::Design &TSelectAttachmentsForm::MasterFiles() {
  // A function-local static is built on the first call and lasts until the program ends, so the
  // reference a window keeps in design_ stays valid. The values are positional and must follow the
  // order of Design; the first two flags are Pictures and then OfItems.
  static const Design d{"SelectArchivesMasterFileForm",
                        ar::MasterFileTable,
                        false,
                        false,
                        QStringLiteral("档案电子文档保存浏览窗口"),
                        QStringLiteral("SelectArchivesFileForm"),
                        QStringLiteral("SYS_SELECT_ARCHIVE_MASTER_FILE_TABLE"),
                        true,
                        QStringLiteral("序号")};
  return d;
}

// Names the same layout form and layout table as DetailPictures, so for one user both picture
// windows give the grid the same layout key. They differ in LayoutKeepsOrder.
const TSelectAttachmentsForm::Design &TSelectAttachmentsForm::MasterPictures() {
  static const Design d{"SelectArchiveMasterPictureForm",
                        ar::MasterPictureTable,
                        true,
                        false,
                        QStringLiteral("档案图片保存浏览窗口"),
                        QStringLiteral("SelectArchivePictureForm"),
                        QStringLiteral("SYS_SELECT_ARCHIVE_PICTURE_TABLE"),
                        true,
                        QStringLiteral("序号")};
  return d;
}

// Shares its layout form name with MasterFiles but not the layout table, which keeps the two
// document layouts apart.
const TSelectAttachmentsForm::Design &TSelectAttachmentsForm::DetailFiles() {
  static const Design d{"SelectArchivesDetailFileForm",
                        ar::DetailFileTable,
                        false,
                        true,
                        QStringLiteral("电子文档保存浏览窗口"),
                        QStringLiteral("SelectArchivesFileForm"),
                        QStringLiteral("SYS_SELECT_ARCHIVE_DETAIL_FILE_TABLE"),
                        false,
                        QStringLiteral("FILE_ORDER")};
  return d;
}

const TSelectAttachmentsForm::Design &TSelectAttachmentsForm::DetailPictures() {
  static const Design d{"SelectArchiveDetailPictureForm",
                        ar::DetailPictureTable,
                        true,
                        true,
                        QStringLiteral("图片保存浏览窗口"),
                        QStringLiteral("SelectArchivePictureForm"),
                        QStringLiteral("SYS_SELECT_ARCHIVE_PICTURE_TABLE"),
                        false,
                        QStringLiteral("序号")};
  return d;
}

// --- creation
// -------------------------------------------------------------------------------------

TSelectAttachmentsForm::TSelectAttachmentsForm(const Design &design, QWidget *owner)
    : TQZAppPopForm(owner), design_(design), table_(ar::attachmentTable(design.Table)) {
  // Only what the design alone settles is built in the constructor. The columns follow in
  // FormCreate, and whatever depends on the owner or the user waits for FormShow.
  setObjectName(QString::fromLatin1(design.FormName));
  setWindowTitle(design.CaptionTail);
  // Equal minimum and maximum sizes fix the window, so a different height needs both bounds moved,
  // as ShowModalOn does.
  setMinimumSize(830, 500);
  setMaximumSize(830, 500);
  resize(830, 500);
  const Wording &words = wordingOf(design.Pictures);

  // --- the strip above the grid
  Panel3->setFixedHeight(kCaptionBand);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Label240 = new TQZ3DLabel(Panel3);
  Label240->setObjectName(QStringLiteral("Label240"));
  Label240->SetAutoSize(false);
  Label240->SetDrawType(dtLightRaised);
  QFont captionFont = Label240->font();
  captionFont.setPixelSize(14);
  captionFont.setBold(true);
  Label240->setFont(captionFont);
  Label240->SetAlignment(taCenter);
  Panel3->installEventFilter(this);

  // --- the grid: rows are chosen, never edited in place
  DBGrid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                     dgRowSelect | dgAlwaysShowSelection | dgCancelOnExit);
  // Qt delivers the mouse events of a scrolling view to its viewport, so a filter on the grid
  // itself would not see the presses.
  DBGrid->viewport()->installEventFilter(this);

  // --- the buttons: the commands in one row, the owner's navigation below them
  button_save->setText(QStringLiteral("批处理"));
  button_find->setText(words.BrowseButton);
  button_Ok->setText(QStringLiteral("设置"));
  qz::sublists::makeOwnerButtons(this, Panel2);
  // A layout left on the panel would move the buttons again and undo the fixed positions set
  // below. Deleting a null layout does nothing.
  delete Panel2->layout();
  Panel2->setFixedHeight(kButtonPanel);
  // Buttons are 76 wide and stand edge to edge, as 145 + 76 = 221. The first row spans 145 to 677
  // and the second 259 to 563, so both centre on 411; a button added to one row means shifting
  // that row's left values.
  const struct {
    QWidget *button;
    int left;
  } firstRow[] = {{button_add, 145},    {button_edit, 221}, {button_delete, 297},
                  {button_cancel, 373}, {button_save, 449}, {button_find, 525},
                  {button_close, 601}},
    secondRow[] = {
        {button1_first, 259}, {button1_prior, 335}, {button1_next, 411}, {button1_last, 487}};
  for (const auto &b : firstRow) b.button->setGeometry(b.left, 3, 76, 27);
  for (const auto &b : secondRow) b.button->setGeometry(b.left, 32, 76, 27);
  button_Ok->hide();
  Button_Print->hide();
  Button_Print->setEnabled(false);
  // The batch button is no save button: it follows "首条" (syncBatchButton).
  DS->Button_Save = nullptr;
  DS->Button_Print = nullptr;
  DS->Button_First = button1_first;
  DS->Button_Prior = button1_prior;
  DS->Button_Next = button1_next;
  DS->Button_Last = button1_last;
  DS->OnStateChange = [this](QObject *) { syncBatchButton(); };

  // --- the progress window of the batches
  QZThread = new TQZThread(this);
  QZThread->setObjectName(QStringLiteral("QZThread"));

  // --- the query on the attachments
  Query->DatabaseName = kDb;
  Query->SetTableName(design.Table);
  ar::setRecordUpdateTexts(*UpdateSQL1, design.Table);
  // The editors work on this same Query, so the rows they append and the deletes they make pass
  // through these hooks too.
  Query->AfterInsert = [this](TDataSet *dataSet) { QueryAfterInsert(dataSet); };
  Query->BeforeDelete = [this](TDataSet *dataSet) { QueryBeforeDelete(dataSet); };
  Query->AfterDelete = [this](TDataSet *dataSet) { QueryAfterDelete(dataSet); };

  qz::bindClick(button_add, this, &TSelectAttachmentsForm::button_addClick);
  qz::bindClick(button_edit, this, &TSelectAttachmentsForm::button_editClick);
  qz::bindClick(button_delete, this, &TSelectAttachmentsForm::button_deleteClick);
  qz::bindClick(button_save, this, &TSelectAttachmentsForm::button_saveClick);
  qz::bindClick(button_find, this, &TSelectAttachmentsForm::button_findClick);
}

TSelectAttachmentsForm::~TSelectAttachmentsForm() = default;

// Builds one column list and gives it to both the query and the grid. The order column comes first
// for pictures but after the note for documents, so the position of a column depends on the design
// and code should find columns by name.
void TSelectAttachmentsForm::FormCreate() {
  TQZAppPopForm::FormCreate();
  const ar::AttachmentTable &t = *table_;
  const QString titleCaption =
      design_.Pictures ? QStringLiteral("图片名称") : QStringLiteral("文件名称");
  FieldsData.clear();
  if (design_.Pictures)
    FieldsData << column(t.OrderColumn, design_.OrderCaption, QStringLiteral("N"), true);
  FieldsData << column(t.TitleColumn, titleCaption, QStringLiteral("C"), true)
             << column(QStringLiteral("NOTE"), QStringLiteral("备注"), QStringLiteral("C"));
  // The item document window names no caption for its order, which shows under its name.
  if (!design_.Pictures)
    FieldsData << column(t.OrderColumn, design_.OrderCaption, QStringLiteral("C"));
  // The last two columns, the owner key and the row id, are required yet hidden: the user cannot
  // fill them in the grid, and QueryAfterInsert writes the owner key.
  FieldsData << column(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员"),
                       QStringLiteral("C"))
             << column(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"),
                       QStringLiteral("D"))
             << column(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), QStringLiteral("C"))
             << column(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), QStringLiteral("D"))
             << column(t.OwnerColumn, t.OwnerColumn, QStringLiteral("C"), true, false)
             << column(t.IdColumn, ar::RecordNumberRepeated, QStringLiteral("C"), true, false);
  // The 255 characters of a title or note would push everything else out of sight.
  for (TFieldsData &c : FieldsData) {
    if (c.FieldName == t.TitleColumn) c.DisplayWidth = kTitleDisplayWidth;
    if (c.FieldName == QLatin1String("NOTE")) c.DisplayWidth = kNoteDisplayWidth;
  }
  Query->SetFieldsData(FieldsData);
  DBGrid->SetFieldsData(FieldsData);
  CheckData = ar::attachmentCheckData(t);
  Query->SetCheckData(CheckData);

  DBGrid->FormName = design_.LayoutFormName;
  DBGrid->LayoutTable = design_.LayoutTable;
  DBGrid->DataBaseName = kDb;
  DBGrid->UserId = CurrentUserId;
  DBGrid->SaveOrder = design_.LayoutKeepsOrder;

  // The leading space matters, because this text is joined directly to the closing quote of the
  // owner key in LoadAttachments.
  OrderByText = QStringLiteral(" ORDER BY ") + t.OrderColumn;
  if (design_.OfItems) setWindowTitle(DetailKindName + design_.CaptionTail);
}

// The owner and the right are set before ShowModal, since FormShow reads the owner key at once.
void TSelectAttachmentsForm::ShowModalOn(TDataSet *owners, bool addRight) {
  OwnerDataSet = owners;
  Rights.Add = addRight;
  if (design_.OfItems) {
    // The minimum goes down first: while it still stood at 500, lowering the maximum could not
    // shrink the window to 460.
    setMinimumHeight(460);
    setMaximumHeight(460);
  }
  ForceForegroundFocus(this);
  ShowModal();
}

// Clearing Add stops BatchDelete as well as BatchAdd, since both test that right first.
// ShowModalOn assigns Rights.Add from its own argument, so it would override what is set here.
void TSelectAttachmentsForm::MakeReadOnly() {
  Rights.Add = false;
  Rights.Print = false;
  Query->SetCachedUpdates(false);
}

// User name, date and owner key are taken at show time because the owner is not yet known when the
// window is created. LoadAttachments comes last, as it adjusts the InsertData built here.
void TSelectAttachmentsForm::FormShow() {
  TQZAppPopForm::FormShow();
  InsertData = ar::attachmentInsertData(*table_, CurrentUserName, TodayText, ownerKey());
  Query->SetInsertData(InsertData);
  EditData = ar::editStamps(CurrentUserName, TodayText);
  Query->SetEditData(EditData);
  LoadAttachments();
}

// --- the owner and the list --------------------------------------------------------------------

QString TSelectAttachmentsForm::ownerValue(const QString &fieldName) const {
  // A destroyed data set counts as none, because the QPointer turns null with it. That, a closed
  // or empty set and an unknown field name all give an empty string, so callers need no checks of
  // their own.
  if (!OwnerDataSet || !OwnerDataSet->Active() || OwnerDataSet->IsEmpty()) return QString();
  TField *field = OwnerDataSet->FindField(fieldName);
  return field ? field->AsString() : QString();
}

// Read from the owner's current row on every call and never cached, so after a move the next load
// or insert takes the new key.
QString TSelectAttachmentsForm::ownerKey() const { return ownerValue(table_->OwnerColumn); }

// The captions are found by index in lists kept apart for items and archives. A field without a
// caption gives an empty string, which LoadAttachments uses to leave the name out of the heading.
QString TSelectAttachmentsForm::ownerCaption(const QString &fieldName) const {
  if (design_.OfItems) {
    const int index = DetailCaptionIndex(fieldName);
    return index >= 0 ? DetailFieldCaptions[index] : QString();
  }
  const int index = MasterCaptionIndex(fieldName);
  return index >= 0 ? MasterFieldCaptions[index] : QString();
}

// Depends on OwnerDataSet already standing on the wanted row: FormShow calls it for the first
// owner, and the navigation buttons after each successful move.
void TSelectAttachmentsForm::LoadAttachments() {
  // 1. and 2.
  const QString key = ownerKey();
  // InsertData was built for the owner current when the window was shown. After a move the order
  // column's condition must name the new key: for key A1 it reads as the owner column, then =
  // 'A1'.
  for (TInsertData &entry : InsertData)
    if (entry.FieldName == table_->OrderColumn)
      entry.Condition = table_->OwnerColumn + QStringLiteral(" = ") + QuotedStr(key);
  // 3.
  const QString idColumn =
      design_.OfItems ? QStringLiteral("DETAIL_ARCHIVE_ID") : QStringLiteral("ARCHIVE_ID");
  const QString nameColumn =
      design_.OfItems ? QStringLiteral("DETAIL_ARCHIVE_NAME") : QStringLiteral("ARCHIVE_NAME");
  // With captions No and Name and values 7 and Deeds, the heading becomes "No: 7  Name: Deeds".
  // Without a name caption it stops after the 7.
  QString caption = ownerCaption(idColumn) + QStringLiteral(": ") + ownerValue(idColumn);
  const QString nameCaption = ownerCaption(nameColumn);
  if (!nameCaption.isEmpty())
    caption += QStringLiteral("  ") + nameCaption + QStringLiteral(": ") + ownerValue(nameColumn);
  Label240->SetCaption(caption);
  placeCaption();
  // 4.
  SelectText = QStringLiteral("SELECT * FROM ") + table_->Table + QStringLiteral(" WHERE ") +
               table_->OwnerColumn + QStringLiteral(" = ") + QuotedStr(key);
  // The query is closed before its text changes and then opened on the new owner. SelectText keeps
  // the statement without its order, which is added only here.
  Query->CloseQuery();
  Query->SetSQLText(SelectText + OrderByText);
  Query->OpenQuery();
  syncBatchButton();
}

// The label starts at 1 and is 28 high in a band of 30, which leaves a pixel above and below for
// the raised frame. The width follows the panel, hence the call on each resize.
void TSelectAttachmentsForm::placeCaption() {
  Label240->setGeometry(0, 1, Panel3->width(), kCaptionBand - 2);
  Label240->SetAlignment(taCenter);
}

// isEnabled() would answer false throughout a batch, when Panel2 is off, and the batch button
// would then be switched off in its own right. isEnabledTo leaves the panel's own state out of the
// answer.
void TSelectAttachmentsForm::syncBatchButton() {
  // The button's own state, whatever the panel around it is doing.
  button_save->setEnabled(button1_first->isEnabledTo(Panel2));
}

bool TSelectAttachmentsForm::eventFilter(QObject *watched, QEvent *event) {
  // The resize is only observed and still goes on to the base class, whereas a grid press that
  // takeGridMouse accepts ends here.
  if (watched == Panel3 && event->type() == QEvent::Resize) placeCaption();
  // While a batch runs the press is taken and the layout stays.
  const auto restoreLayout = [this] {
    if (!batchRunning_) DBGridMouseDown(Qt::RightButton);
  };
  if (watched == DBGrid->viewport() && qz::sublists::takeGridMouse(event, DBGrid, restoreLayout))
    return true;
  return TQZAppPopForm::eventFilter(watched, event);
}

void TSelectAttachmentsForm::DBGridMouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) DBGrid->RestoreDefaultLayout();
}

// --- keys and closing
// ------------------------------------------------------------------------------

void TSelectAttachmentsForm::FormKeyDown(int &key, Qt::KeyboardModifiers) {
  // Switching Panel2 off stops clicks but not keys that reach the form, so keys need this test of
  // their own.
  if (batchRunning_) return;
  switch (key) {
    case Qt::Key_F3:
      // The OK button is hidden, and still pressed by its key.
      qz::pressButton(button_Ok, this, false);
      return;
    // F8 and F11 end here without reaching the button table below.
    case Qt::Key_F8:
    case Qt::Key_F11:
      return;
    default:
      // button_save is not in this table, so the batch menu is not offered to the function keys.
      PressButton(qz::functionKeyButton(key, {.Add = button_add,
                                              .Edit = button_edit,
                                              .Delete = button_delete,
                                              .Cancel = button_cancel,
                                              .Find = button_find,
                                              .Close = button_close}));
  }
}

// A batch works on Query while it lets events run, so a close request can arrive in the middle of
// it. It is refused before the base class is consulted.
void TSelectAttachmentsForm::FormCloseQuery(bool &canClose) {
  if (batchRunning_) {
    canClose = false;
    return;
  }
  TQZAppPopForm::FormCloseQuery(canClose);
}

// --- add, edit, delete
// -----------------------------------------------------------------------------

void TSelectAttachmentsForm::openEditor(bool adding) {
  // The editor has no parent and belongs to this pointer, which destroys it once the modal run is
  // over.
  std::unique_ptr<TEditAttachmentForm> editor;
  if (design_.Pictures)
    editor.reset(TForm::Create<TEditArchivePictureForm>(nullptr));
  else
    editor.reset(TForm::Create<TEditArchivesFileForm>(nullptr));
  // The editor gets this window's Query itself, so what it posts lands in the list without a
  // reload. These members are set before ShowModal because they decide how the editor starts.
  editor->EditDataSet = Query;
  editor->Rights = Rights;
  editor->StartAdding = adding;
  editor->StartEditing = !adding;
  ForceForegroundFocus(editor.get());
  editor->ShowModal();
}

void TSelectAttachmentsForm::button_addClick(QObject *) { openEditor(true); }

void TSelectAttachmentsForm::button_editClick(QObject *) {
  if (!Query->Active() || Query->IsEmpty()) {
    ShowPromptMessage(wordingOf(design_.Pictures).NoRows);
    return;
  }
  openEditor(false);
}

// An empty list is passed over silently, unlike in button_editClick. NoDeleteConfirm is left alone
// here; the batches set it themselves.
void TSelectAttachmentsForm::button_deleteClick(QObject *) {
  if (!Query->Active() || Query->IsEmpty()) return;
  Query->DeleteRecord();
}

void TSelectAttachmentsForm::QueryAfterInsert(TDataSet *dataSet) {
  dataSet->FieldByName(table_->OwnerColumn)->SetAsString(ownerKey());
}

void TSelectAttachmentsForm::QueryBeforeDelete(TDataSet *dataSet) {
  // A delete refused after this hook never reaches QueryAfterDelete, so an id left over from it
  // must not be carried into the next one.
  fileToRemove_.clear();
  // The flag counts for one delete only: it is cleared as it is read, and with no id noted
  // QueryAfterDelete leaves the store alone.
  if (KeepStoredFileOnDelete) {
    KeepStoredFileOnDelete = false;
    return;
  }
  // The id has to be noted now, because after the delete the data set no longer stands on this
  // row.
  if (df::hasStoredFile(dataSet->FieldByName(table_->TitleColumn)->AsString()))
    fileToRemove_ = dataSet->FieldByName(table_->IdColumn)->AsString();
}

void TSelectAttachmentsForm::QueryAfterDelete(TDataSet *) {
  // Only once no row of the id is left: a refused or failed delete keeps the file.
  const QString id = std::exchange(fileToRemove_, QString());
  // The exchange above has already emptied fileToRemove_, so the same id cannot be acted on twice.
  if (!id.isEmpty() && !ar::attachmentRowExists(*table_, id)) df::removeStoredFile(id);
}

// --- open and export one attachment ------------------------------------------------------------

void TSelectAttachmentsForm::button_findClick(QObject *) { BrowseOrExport(); }

// Returns false both when the title yields no path in the folder and when the copying fails; the
// caller shows one message for either.
bool TSelectAttachmentsForm::copyForOpening(const QString &recordId, const QString &title,
                                            QString &copy) {
  copy = df::pathInFolder(df::openingFolder(), title);
  return !copy.isEmpty() && df::copyOut(recordId, copy);
}

void TSelectAttachmentsForm::BrowseOrExport() {
  const Wording &words = wordingOf(design_.Pictures);
  const bool rows = Query->Active() && !Query->IsEmpty();
  const QString title = rows ? Query->FieldByName(table_->TitleColumn)->AsString() : QString();
  if (!df::hasStoredFile(title)) {
    // Where the wording has no such text, the command ends without a message.
    if (!words.NoStoredPicture.isEmpty()) ShowPromptMessage(words.NoStoredPicture);
    return;
  }
  const QString recordId = Query->FieldByName(table_->IdColumn)->AsString();
  const int choice = words.OpenIsFirst
                         ? ChooseOneOfTwo(words.OpenItem, words.ExportItem, kChoiceCaption)
                         : ChooseOneOfTwo(words.ExportItem, words.OpenItem, kChoiceCaption);
  if (choice == 0) return;
  // The menu order depends on the wording. With OpenIsFirst true, choice 1 opens and 2 exports;
  // with it false, choice 1 gives true == false, an export, and choice 2 gives false == false, an
  // opening. Choice 0 must have been dealt with before, or it would count as the second item.
  const bool open = (choice == 1) == words.OpenIsFirst;
  const QString missing = QLatin1Char('"') + title + QLatin1Char('"') + words.Missing;
  if (!open) {
    const QString path = qz::attachments::chooseSavePath(this, df::plainFileName(title));
    if (path.isEmpty()) return;
    if (!df::storedFileExists(recordId)) {
      ShowPromptMessage(missing);
      return;
    }
    if (df::copyOut(recordId, path))
      ShowPromptMessage(words.ExportedTo + QDir::toNativeSeparators(path));
    else
      ShowPromptMessage(words.CopyFailed);
    return;
  }
  if (!df::storedFileExists(recordId)) {
    ShowPromptMessage(missing);
    return;
  }
  QString copy;
  // What gets opened is a copy, so a program that changes the file does not touch the stored one.
  if (!copyForOpening(recordId, title, copy)) {
    ShowPromptMessage(words.CopyFailed);
    return;
  }
  if (design_.Pictures)
    ShowPictureFile(QStringLiteral("图片显示窗口"), copy, title);
  else
    qz::desktop::openTarget(copy);
}

// --- the batch operations
// --------------------------------------------------------------------------

template <class Batch>
void TSelectAttachmentsForm::runBatch(Batch batch) {
  // No second batch, delete or close starts while the batch lets events run.
  batchRunning_ = true;
  Panel2->setEnabled(false);
  // The guard also runs when a batch throws; otherwise the panel would stay off and the window
  // would refuse to close. The batch button is matched last, as the batch may have changed the
  // state it follows.
  const auto back = qScopeGuard([this] {
    batchRunning_ = false;
    Panel2->setEnabled(true);
    syncBatchButton();
  });
  batch();
}

void TSelectAttachmentsForm::button_saveClick(QObject *) {
  const Wording &words = wordingOf(design_.Pictures);
  switch (ChooseOneOfThree(words.BatchAddItem, words.BatchExportItem, words.BatchDeleteItem,
                           kChoiceCaption)) {
    case 1:
      BatchAdd();
      break;
    case 2:
      BatchExport();
      break;
    case 3:
      BatchDelete();
      break;
    default:
      break;
  }
}

// Each file gets its row first and is then copied into the store under that row's id. A failed
// copy takes its row back and ends the batch, while files already added stay.
void TSelectAttachmentsForm::BatchAdd() {
  const Wording &words = wordingOf(design_.Pictures);
  // 1. and 2.
  if (!Rights.Add) {
    ShowPromptMessage(words.NoAddRight);
    return;
  }
  const QStringList files = qz::attachments::chooseFiles(this, design_.Pictures, true);
  if (files.isEmpty()) return;
  runBatch([&] {
    // 3.
    QZThread->SetMax(int(files.size()));
    QZThread->SetProgressBar1(true);
    QZThread->Kind = crCopy;
    QZThread->Caption = QStringLiteral("正在保存文件.....");
    QZThread->ShowStopButton = true;
    QZThread->Start();
    Query->DisableControls();
    // 5.
    const auto end = qScopeGuard([this] {
      // Runs on every way out, including an exception. A row still being edited is cancelled
      // before the controls come back, so the grid does not show a half-filled one.
      QZThread->Finish();
      if (qz::db::isEditing(Query->State())) Query->CancelRecord();
      Query->EnableControls();
    });
    // 4.
    int counter = 0;
    TField *id = Query->FieldByName(table_->IdColumn);
    for (int i = 0; i < files.size(); ++i) {
      QZThread->SetPosition(i + 1);
      // The stop is tested before a row is appended, so stopping never leaves a row without its
      // file.
      if (QZThread->Stopped()) break;
      const QString name = QFileInfo(files[i]).fileName();
      if (name.isEmpty()) {
        // The progress window is closed before the message appears; the guard's later Finish
        // covers the other ways out.
        QZThread->Finish();
        ShowPromptMessage(words.BatchNoName);
        break;
      }
      Query->BatchMode = true;
      Query->AppendRecord();
      // Up to 100 rows of one second are told apart by a suffix; a row whose id is still taken,
      // by a row or by a stored file, gets a free one.
      const QString stamped = id->AsString();
      const QString suffixed = stamped + QString::number(counter);
      // Runs 0, 1 and so on to 99 and then starts again: at 99, 99 + 1 is over 99 and gives 0. A
      // stamp S therefore yields S0 to S99.
      counter = counter + 1 > 99 ? 0 : counter + 1;
      const QString free = ar::freeAttachmentId(*table_, suffixed, stamped);
      // An empty answer means no free id was found; the suffixed one is then used as it is.
      id->SetAsString(free.isEmpty() ? suffixed : free);
      Query->FieldByName(table_->TitleColumn)->SetAsString(name);
      Query->PostRecord();
      // Lets the progress window take a press on its stop button. Other events run here too, which
      // is why runBatch locks the window.
      QApplication::processEvents();
      // The id is read back from the field, so the file goes under the very id the row carries.
      if (df::copyIn(files[i], id->AsString(), df::CopyIn::NewFile)) continue;
      QZThread->Finish();
      ShowPromptMessage(words.BatchSaveFailed);
      // The row goes again; whatever stands under its id is not its file.
      Query->NoDeleteConfirm = true;
      KeepStoredFileOnDelete = true;
      // If the delete ends before QueryBeforeDelete has read the flag, this still clears it;
      // otherwise the next delete would keep its file.
      const auto flagBack = qScopeGuard([] { KeepStoredFileOnDelete = false; });
      Query->DeleteRecord();
      break;
    }
  });
}

// Copies the listed files out under their titles and ends at the first failure, leaving the files
// already exported in the folder.
void TSelectAttachmentsForm::BatchExport() {
  const Wording &words = wordingOf(design_.Pictures);
  // 1.
  TOpenDirDialog chooser;
  chooser.DialogType = Open;
  if (!chooser.Execute()) return;
  runBatch([&] {
    // 2.
    const int rows = Query->Active() ? Query->RecordCount() : 0;
    QZThread->SetMax(rows);
    QZThread->SetProgressBar1(true);
    QZThread->Kind = crCopy;
    QZThread->Caption = QStringLiteral("正在导出文件.....");
    QZThread->ShowStopButton = true;
    QZThread->Start();
    const auto end = qScopeGuard([this] { QZThread->Finish(); });
    // 3.
    const QString folder = chooser.GetDirectory();
    if (rows > 0) Query->First();
    // 4.
    for (int i = 1; i <= rows; ++i) {
      QZThread->SetPosition(i);
      // A stop leaves without the closing message, and the guard ends the progress window.
      if (QZThread->Stopped()) return;
      // A title is only ever a name inside the chosen folder.
      const QString target =
          df::pathInFolder(folder, Query->FieldByName(table_->TitleColumn)->AsString());
      // An empty path means the title could not be placed in the folder. It is tested first, so no
      // copy is tried with it.
      if (target.isEmpty() ||
          !df::copyOut(Query->FieldByName(table_->IdColumn)->AsString(), target)) {
        QZThread->Finish();
        ShowPromptMessage(words.BatchExportFailed);
        return;
      }
      Query->Next();
    }
    // 5.
    QZThread->Finish();
    ShowPromptMessage(words.BatchExportedTo + QDir::toNativeSeparators(ExtractDirNoSlash(folder)));
  });
}

void TSelectAttachmentsForm::BatchDelete() {
  const Wording &words = wordingOf(design_.Pictures);
  // 1. and 2.
  if (!Rights.Add) {
    // The right tested is Add, the one right ShowModalOn takes over from the opener.
    ShowPromptMessage(words.NoDeleteRight);
    return;
  }
  if (!AskYesNo(words.BatchDeleteQuestion)) return;
  runBatch([&] {
    // 3.
    const int rows = Query->Active() ? Query->RecordCount() : 0;
    QZThread->SetProgressBar1(true);
    QZThread->Caption = QStringLiteral("正在删除文件.....");
    QZThread->Kind = crDelete;
    QZThread->SetMax(rows);
    QZThread->ShowStopButton = true;
    QZThread->Start();
    // There is no Next in the loop: after a delete the data set stands on a remaining row. The
    // counter i only limits the passes and moves the progress bar.
    if (rows > 0) Query->First();
    Query->DisableControls();
    // 5.
    const auto end = qScopeGuard([this] {
      Query->EnableControls();
      Query->CancelRecord();
      QZThread->Finish();
    });
    // 4. Each delete takes its row's stored file with it.
    for (int i = 1; i <= rows; ++i) {
      QZThread->SetPosition(i);
      // The count was taken before the first delete, so the list is tested again in case it runs
      // out earlier.
      if (QZThread->Stopped() || Query->IsEmpty()) break;
      // The question asked before the batch stands for all rows, so each delete is told not to ask
      // again.
      Query->NoDeleteConfirm = true;
      Query->DeleteRecord();
    }
  });
}

// --- moving the owner
// -----------------------------------------------------------------------------

void TSelectAttachmentsForm::button1_firstClick(QObject *) {
  // The move is made in the opener's data set, so its current row changes too. When moveOwner
  // reports no move, the list stays as it is and is not read again; the other three buttons work
  // the same way.
  if (qz::sublists::moveOwner(OwnerDataSet, qz::sublists::OwnerMove::First)) LoadAttachments();
}

void TSelectAttachmentsForm::button1_priorClick(QObject *) {
  if (qz::sublists::moveOwner(OwnerDataSet, qz::sublists::OwnerMove::Prior)) LoadAttachments();
}

void TSelectAttachmentsForm::button1_nextClick(QObject *) {
  if (qz::sublists::moveOwner(OwnerDataSet, qz::sublists::OwnerMove::Next)) LoadAttachments();
}

void TSelectAttachmentsForm::button1_lastClick(QObject *) {
  if (qz::sublists::moveOwner(OwnerDataSet, qz::sublists::OwnerMove::Last)) LoadAttachments();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectAttachmentsFormUnit.cpp"

/*
 * Adds, edits, copies and re-categorises one archive on a list query that the caller lends to the
 * window. FormShow lays out the fields, fills the banner from the current row and then lets the
 * base class start whatever was asked for. Add and copy call SetNumberScope before they create a
 * row, so a refused category leaves no new row behind. The scopes and the KeepNumber flag live in
 * arrays shared with the caller and outlast each operation, which is why add, edit and copy go
 * through SetNumberScope again. Saving checks two required boxes and then hands over to the base
 * class.
 */
#include "records/EditArchivesFormUnit.h"

#include <QLabel>
#include <QVBoxLayout>

#include "library/ArchiveRecords.h"
#include "library/QZEditUnit.h"
#include "library/QZGlobals.h"
#include "library/QZPanelUnit.h"
#include "library/QZSettingFun.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Tag.h"
#include "shell/MainFormUnit.h"

namespace ar = qz::archiverecords;

namespace {

// Also the initial CurrentTypeId, so an add asks for a category when the caller has set none.
const QString kRootId = QStringLiteral("G001");
const QString kWrongCategory = QStringLiteral("错误的档案类别");
// Centred in the 807 wide strip, this leaves (807 - 777) / 2 = 15 pixels on either side.
constexpr int kBannerWidth = 777;

RecordEditorLevel archiveLevel() {
  RecordEditorLevel l;
  l.RecordIdColumn = QStringLiteral("ARCHIVE_RECORD_ID");
  l.NumberColumn = QStringLiteral("ARCHIVE_ID");
  l.NumberCaption = QStringLiteral("档案编号");
  l.PanelHeight = 144;
  l.ClientHeight = 248;
  l.CopyButton = QRect(404, 9, 107, 25);
  l.FirstButtonLeft = 24;
  return l;
}

}  // namespace

// InsertData points at the window's own array from the start, so it can be dereferenced before the
// caller sets it. Only the address is taken here, as ownInsertData_ is constructed later.
TEditArchivesForm::TEditArchivesForm(QWidget *owner)
    : TRecordEditorForm(archiveLevel(), owner), InsertData(&ownInsertData_) {
  setObjectName(QStringLiteral("EditArchivesForm"));
  setWindowTitle(QStringLiteral("档案资料录入编辑窗口"));

  // --- the title strip with the category's path
  Panel4 = new QFrame(this);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->setFixedHeight(32);
  QZPanel1 = new TQZPanel(Panel4);
  QZPanel1->setObjectName(QStringLiteral("QZPanel1"));
  QZPanel1->SetFaceColor(16761414);
  QZPanel1->SetBorderLine(blNone);
  QZPanel1->setGeometry(0, 0, 807, 32);
  Label24 = new QLabel(QZPanel1);
  Label24->setObjectName(QStringLiteral("Label24"));
  QFont banner(QStringLiteral("楷体_GB2312"));
  banner.setPixelSize(14);
  banner.setBold(true);
  Label24->setFont(banner);
  // Tagged, so that the companion leaves the banner's own font alone.
  qz::setTag(Label24, 10);
  QPalette red = Label24->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label24->setPalette(red);
  Label24->setAttribute(Qt::WA_TranslucentBackground);
  Label24->setAlignment(Qt::AlignCenter);
  Label24->setGeometry((807 - kBannerWidth) / 2, 0, kBannerWidth, 32);
  // The cast is unchecked and relies on the base class having given the window a QVBoxLayout.
  // Index 0 puts the strip above everything already in it.
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, Panel4);

  // --- the buttons
  Button_Type = new TBitBtn(QStringLiteral("档案类别选择"), Panel2);
  Button_Type->setObjectName(QStringLiteral("Button_Type"));
  // Ends at 297 + 107 = 404, exactly where archiveLevel() places the copy button; move or widen
  // both together.
  Button_Type->setGeometry(297, 9, 107, 25);
  Button_Copy->setText(QStringLiteral("档案资料复制"));
  chainButtons(Button_Type);
  Bind(Button_Type, &TEditArchivesForm::Button_TypeClick);
  Bind(Button_Copy, &TEditArchivesForm::Button_CopyClick);
}

TEditArchivesForm::~TEditArchivesForm() = default;

// An empty result can also mean a row whose category is blank, so callers cannot tell that from a
// missing row.
QString TEditArchivesForm::rowTypeId() const {
  if (!EditDataSet || !EditDataSet->Active() || EditDataSet->IsEmpty()) return QString();
  return EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->AsString();
}

void TEditArchivesForm::ShowTypePath(const QString &typeId) {
  Label24->setText(typeId.isEmpty() ? QString() : GetArchiveTypePath(typeId));
  Label24->setGeometry((QZPanel1->width() - kBannerWidth) / 2, 0, kBannerWidth, QZPanel1->height());
}

// --- show -------------------------------------------------------------------------------------

void TEditArchivesForm::FormShow() {
  // 1. Rights, buttons, DS on the browser's query.
  TQZBasePopEditShowForm::FormShow();
  // 2. Over the main window, at top 50.
  placeAtTop();
  // 3.
  BuildFieldLayout();
  chainFieldsTo(Button_Type);
  // 4.
  const QString typeId = rowTypeId();
  // The current row's category wins over CurrentTypeId, which serves only when the list has no row
  // or the row has no category.
  ShowTypePath(typeId.isEmpty() ? CurrentTypeId : typeId);
  // 5.
  startAsAsked();
  // 6.
  DSStateChange(DS);
  // 7.
  if (editingOrInserting()) QZDBEdit41->setFocus();
}

void TEditArchivesForm::DSStateChange(QObject *sender) {
  // Button_TypeClick writes into the row, so the button is offered only while the row can be
  // written.
  Button_Type->setEnabled(editingOrInserting());
  TRecordEditorForm::DSStateChange(sender);
}

// --- the archive number's scope ---------------------------------------------------------------

void TEditArchivesForm::SetCheckScope(const QString &scope) {
  if (CheckData->size() < 3) return;
  // The first and the last entry are skipped: with five entries, 1, 2 and 3 get the scope. Below
  // three entries there is nothing in between.
  for (int i = 1; i < CheckData->size() - 1; ++i) (*CheckData)[i].Condition = scope;
}

bool TEditArchivesForm::SetNumberScope(const QString &typeId) {
  // Without a rule nothing is scoped.
  if (ArchiveNumberingMode == 3) return true;
  // Nothing has been written yet when the category is refused, so a false result leaves both
  // arrays as they were.
  const std::optional<ar::ArchiveNumberScope> scope =
      ar::archiveNumberScope(ArchiveNumberingMode, typeId);
  if (!scope) {
    ShowPromptMessage(kWrongCategory);
    return false;
  }
  if (!CheckData->isEmpty()) (*CheckData)[0].Condition = scope->CheckScope;
  // Entry 3 exists only from four entries on; the window's own empty array therefore passes
  // through untouched. The insert scope matters only when the number is drawn automatically, and
  // it is a separate text from the check scope.
  if (AutoArchiveId && InsertData->size() > 3) (*InsertData)[3].Condition = scope->InsertScope;
  SetCheckScope(scope->CheckScope);
  return true;
}

// --- add, edit, save --------------------------------------------------------------------------

void TEditArchivesForm::Button_addClick(QObject *sender) {
  // 1. An archive needs a category: with the root selected the chooser asks for one.
  if (CurrentTypeId == kRootId) {
    if (!TypeChooser) {
      ShowPromptMessage(QStringLiteral("必须选择一个档案类别"));
      return;
    }
    ForceForegroundFocus(TypeChooser);
    // Cancelling returns before the base class adds a row, and CurrentTypeId stays at the root, so
    // the next add asks again. A choice is kept, and later adds use it without asking.
    if (qz::execDialog(*TypeChooser) != qz::mrOk) {
      ShowPromptMessage(QStringLiteral("必须选择一个档案类别"));
      return;
    }
    CurrentTypeId = TypeChooser->SelectedTypeId;
    CurrentTypeName = TypeChooser->SelectedTypeName;
    ShowTypePath(CurrentTypeId);
  }
  // 2.
  if (!SetNumberScope(CurrentTypeId)) return;
  // 3.
  TRecordEditorForm::Button_addClick(sender);
  // 4.
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->SetAsString(CurrentTypeId);
  // The row holds the category's name beside its id, so both must be written together, and only
  // after the base add has made the new row current.
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_NAME"))->SetAsString(CurrentTypeName);
  // 5. A clashing automatic number is drawn anew when the row is saved.
  if (!CheckData->isEmpty()) {
    (*CheckData)[0].Control = QZDBEdit41;
    // An earlier edit leaves KeepNumber true in this same shared entry, so it has to be put back
    // for an automatic number.
    if (AutoArchiveId) (*CheckData)[0].KeepNumber = false;
  }
  // 6.
  QZDBEdit41->setFocus();
}

void TEditArchivesForm::button_editClick(QObject *sender) {
  TRecordEditorForm::button_editClick(sender);
  // The scope follows the row's own category; CurrentTypeId may name a different one after moving
  // through the list.
  if (!SetNumberScope(rowTypeId())) return;
  // An archive keeps its number: a clash is refused.
  if (!CheckData->isEmpty()) (*CheckData)[0].KeepNumber = true;
  QZDBEdit41->setFocus();
}

void TEditArchivesForm::button_deleteClick(QObject *sender) {
  if (!EditDataSet || !EditDataSet->Active()) Abort();
  if (EditDataSet->IsEmpty()) return;
  // The browser's cascade: the archive goes with everything it owns, or stays whole.
  if (DeleteArchive)
    DeleteArchive();
  else
    TQZBasePopEditShowForm::button_deleteClick(sender);
}

void TEditArchivesForm::button_saveClick(QObject *sender) {
  struct Required {
    QWidget *control;
    QString column;
    QString fallback;
  };
  const Required required[] = {
      {QZDBEdit41, QStringLiteral("ARCHIVE_ID"), QStringLiteral("档案编号")},
      {Slots.Name, QStringLiteral("ARCHIVE_NAME"), QStringLiteral("档案名称")}};
  for (const Required &r : required) {
    // The cast is unchecked, so a control added to the table must be a TQZDBEdit. Text of blanks
    // alone counts as missing.
    if (!static_cast<TQZDBEdit *>(r.control)->text().trimmed().isEmpty()) continue;
    ShowPromptMessage(QStringLiteral("必须输入") + FieldCaption(r.column, r.fallback));
    // A hidden or disabled control gets no focus, but the message has been shown and the save
    // still stops.
    if (r.control->isVisible() && r.control->isEnabled()) r.control->setFocus();
    return;
  }
  TRecordEditorForm::button_saveClick(sender);
}

// --- the category, the copy -------------------------------------------------------------------

void TEditArchivesForm::Button_TypeClick(QObject *) {
  if (!editingOrInserting() || !TypeChooser) return;
  ForceForegroundFocus(TypeChooser);
  if (qz::execDialog(*TypeChooser) != qz::mrOk) return;
  const QString typeId = TypeChooser->SelectedTypeId;
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->SetAsString(typeId);
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_NAME"))
      ->SetAsString(TypeChooser->SelectedTypeName);
  // The choice also becomes the category of the next add, not just of this row.
  CurrentTypeId = typeId;
  CurrentTypeName = TypeChooser->SelectedTypeName;
  if (!SetNumberScope(typeId)) return;
  ShowTypePath(typeId);
}

void TEditArchivesForm::Button_CopyClick(QObject *) {
  if (!EditDataSet || !EditDataSet->Active() || EditDataSet->IsEmpty() || editingOrInserting())
    return;
  // Read before the append, which makes the copy the current row; the same id serves the scope
  // and, afterwards, the banner.
  const QString typeId = EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->AsString();
  // The copy is numbered and checked within its own category, as an add is, not within the
  // scope an earlier add, edit or category change left.
  if (!SetNumberScope(typeId)) return;
  if (!CheckData->isEmpty()) {
    (*CheckData)[0].Control = QZDBEdit41;
    if (AutoArchiveId) (*CheckData)[0].KeepNumber = false;
  }
  appendCopyOfCurrentRow(AutoArchiveId);
  ShowTypePath(typeId);
  QZDBEdit41->setFocus();
}

// --- moving -----------------------------------------------------------------------------------

void TEditArchivesForm::button1_firstClick(QObject *sender) {
  // The banner is not bound to the query, so each of the four moves refreshes it by hand, after
  // the base class has changed the current row.
  TRecordEditorForm::button1_firstClick(sender);
  ShowTypePath(rowTypeId());
}

void TEditArchivesForm::button1_priorClick(QObject *sender) {
  TRecordEditorForm::button1_priorClick(sender);
  ShowTypePath(rowTypeId());
}

void TEditArchivesForm::button1_nextClick(QObject *sender) {
  TRecordEditorForm::button1_nextClick(sender);
  ShowTypePath(rowTypeId());
}

void TEditArchivesForm::button1_lastClick(QObject *sender) {
  TRecordEditorForm::button1_lastClick(sender);
  ShowTypePath(rowTypeId());
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_EditArchivesFormUnit.cpp"

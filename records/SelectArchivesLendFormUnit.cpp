/*
 * A modal window that lists the loans of one archive, the current row of the opener's
 * MasterDataSet, and lets the user add, edit and look at them. The constructor lays out the
 * controls, FormCreate describes the columns, checks and print fields, and FormShow builds the
 * stamps that carry the user and the day before it loads the list. LoadLendRecords is the one
 * place where the caption and the query are set, and it runs again after each navigation button
 * that moves the opener's dataset. The editor works directly on this window's Query. Row colours
 * are worked out from the return date, the due date and today while the grid draws.
 */
#include "records/SelectArchivesLendFormUnit.h"

#include <QHeaderView>
#include <QLayout>
#include <QScopeGuard>
#include <memory>

#include "library/ArchiveRecords.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "records/EditArchivesLendFormUnit.h"
#include "records/SubListCommands.h"
#include "shell/MainFormUnit.h"
#include "shell/QZ3DLABELUnit.h"

namespace {

namespace ar = qz::archiverecords;
namespace pd = qz::printdoor;

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
constexpr int kCaptionBand = 30;
constexpr TColor kTitleColor = 16761414;
constexpr TColor kFooterColor = 9699327;
// The loans that the print hands on as fields of the master-detail templates: LEND_ID to NOTE.
constexpr int kPrintedLendFields = 6;
constexpr int kNoteDisplayWidth = 40;

// A selected row without a due date has a text colour of its own, while kOverdue serves both as
// the background of a plain row and as the text colour of a selected one.
const QColor kNoDueDateBrush(255, 210, 255);
const QColor kNoDueDateSelectedText(255, 172, 255);
const QColor kOverdue(255, 202, 202);

// The key "D" is the prefix of DetailDataSetSpec in PrintRequest, which ties these fields to the
// loan query. Both must change together.
TPrintFields lendPrintField(const QString &field, const QString &caption) {
  TPrintFields f;
  f.FieldName = field;
  f.Caption = caption;
  f.DataSetKey = QStringLiteral("D");
  f.AsMasterField = true;
  f.AsDetailField = true;
  return f;
}

// The unnamed fourth argument of shownColumn is left empty for each loan column, and a column is
// optional unless the caller says otherwise.
TFieldsData lendColumn(const QString &field, const QString &caption, const QString &kind,
                       bool required = false) {
  return shownColumn(field, caption, kind, QString(), required);
}

}  // namespace

// ArchivePrintFields starts out pointing at the window's own list, so PrintRequest has a list to
// write to even if the opener sets none.
TSelectArchivesLendForm::TSelectArchivesLendForm(QWidget *owner)
    : TQZAppPopForm(owner), ArchivePrintFields(&ownPrintFields_) {
  setObjectName(QStringLiteral("SelectArchivesLendForm"));
  setWindowTitle(QStringLiteral("档案借阅录入编辑窗口"));
  setMinimumSize(830, 500);
  setMaximumSize(830, 500);
  resize(830, 500);
  // Sized like the shared list because PrintRequest writes the loan fields through
  // ArchivePrintFields, which may still point here.
  ownPrintFields_.resize(pd::SharedPrintFieldCount);

  // --- the band above the grid
  Panel3->setFixedHeight(kCaptionBand);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Label1 = new TQZ3DLabel(Panel3);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->SetAutoSize(false);
  Label1->SetDrawType(dtLightRaised);
  QFont captionFont = Label1->font();
  captionFont.setPixelSize(14);
  captionFont.setBold(true);
  Label1->setFont(captionFont);
  Label1->SetAlignment(taCenter);
  // The label is in no layout, so eventFilter watches the panel's resizing and fits the label to
  // the new width.
  Panel3->installEventFilter(this);

  // --- the grid
  DBGrid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                     dgRowSelect | dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit);
  DBGrid->FooterColor = kFooterColor;
  QPalette titles = DBGrid->horizontalHeader()->palette();
  titles.setColor(QPalette::Button, toQColor(kTitleColor));
  titles.setColor(QPalette::Window, toQColor(kTitleColor));
  DBGrid->horizontalHeader()->setPalette(titles);
  // The canvas is passed on by reference, so the colours set in DBGridApplyCellAttr reach the
  // grid's drawing of that cell.
  DBGrid->OnApplyCellAttr = [this](QObject *sender, TField *field, TCanvas &canvas,
                                   TGridDrawState state) {
    DBGridApplyCellAttr(sender, field, canvas, state);
  };
  // Qt delivers the mouse events of a scrolling view to its viewport, so the filter has to sit
  // there and not on the grid itself.
  DBGrid->viewport()->installEventFilter(this);
  // A changed date changes the colour of the whole row, not only of its own cell.
  DS->OnDataChange = [this](QObject *, TField *field) {
    if (field) DBGrid->viewport()->update();
  };

  // --- the buttons: the commands in one row, the navigation below them; no search and no OK.
  qz::sublists::makeOwnerButtons(this, Panel2);
  // A layout would move the buttons back to its own positions, so it goes before the fixed ones
  // are set. Deleting it leaves the buttons themselves alive.
  delete Panel2->layout();
  Panel2->setFixedHeight(64);
  // Both rows advance by 76 pixels and are centred at about 411. The upper buttons are 75 wide, so
  // one ends at 145 + 75 = 220 and the next begins at 221; the lower ones are 76 wide and touch.
  // The lower row ends at 31 + 27 = 58, within the panel's 64.
  const struct {
    QWidget *button;
    int left;
  } firstRow[] = {{button_add, 145},  {button_edit, 221},   {button_delete, 297},
                  {button_save, 373}, {button_cancel, 449}, {Button_Print, 525},
                  {button_close, 601}},
    secondRow[] = {
        {button1_first, 259}, {button1_prior, 335}, {button1_next, 411}, {button1_last, 487}};
  for (const auto &b : firstRow) b.button->setGeometry(b.left, 4, 75, 25);
  for (const auto &b : secondRow) b.button->setGeometry(b.left, 31, 76, 27);
  for (TBitBtn *hidden : {button_find, button_Ok}) {
    hidden->hide();
    hidden->setEnabled(false);
  }
  DS->Button_Find = nullptr;
  DS->Button_First = button1_first;
  DS->Button_Prior = button1_prior;
  DS->Button_Next = button1_next;
  DS->Button_Last = button1_last;

  // --- the query on the loans
  Query->DatabaseName = kDb;
  // The table named here, the update statements and the SELECT in LoadLendRecords all use
  // ar::LendTable and have to stay on the same table.
  Query->SetTableName(ar::LendTable);
  ar::setRecordUpdateTexts(*UpdateSQL1, ar::LendTable);

  qz::bindClick(button_add, this, &TSelectArchivesLendForm::button_addClick);
  qz::bindClick(button_edit, this, &TSelectArchivesLendForm::button_editClick);
  qz::bindClick(Button_Print, this, &TSelectArchivesLendForm::Button_PrintClick);
}

TSelectArchivesLendForm::~TSelectArchivesLendForm() = default;

// Sets up what depends neither on the archive nor on the day; those parts wait for FormShow and
// LoadLendRecords.
void TSelectArchivesLendForm::FormCreate() {
  TQZAppPopForm::FormCreate();
  // The order counts: below, the note is reached as entry 5 and the archive key as the last entry.
  // A column inserted before the note shifts that index.
  FieldsData = {
      lendColumn(QStringLiteral("LEND_ID"), QStringLiteral("借阅编号"), QStringLiteral("C"), true),
      lendColumn(QStringLiteral("LEND_DATE"), QStringLiteral("借阅日期"), QStringLiteral("D"),
                 true),
      lendColumn(QStringLiteral("LEND_NAME"), QStringLiteral("借阅人员"), QStringLiteral("C"),
                 true),
      lendColumn(QStringLiteral("RETURN_LIMIT_DATE"), QStringLiteral("归还期限"),
                 QStringLiteral("D")),
      lendColumn(QStringLiteral("RETURN_DATE"), QStringLiteral("归还日期"), QStringLiteral("D")),
      lendColumn(QStringLiteral("NOTE"), QStringLiteral("备注"), QStringLiteral("C")),
      lendColumn(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员"), QStringLiteral("C")),
      lendColumn(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), QStringLiteral("D")),
      lendColumn(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), QStringLiteral("C")),
      lendColumn(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), QStringLiteral("D")),
      lendColumn(QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("ARCHIVE_RECORD_ID"),
                 QStringLiteral("C"), true)};
  // The archive key stays a field of the query because DBGridDblClick reads it from the loan row,
  // but the user does not see it.
  FieldsData.last().Visible = false;
  // The note's 160 characters would push the stamps out of sight.
  FieldsData[5].DisplayWidth = kNoteDisplayWidth;
  // Query and grid get the same descriptions, after the visibility and the note's width have been
  // adjusted.
  Query->SetFieldsData(FieldsData);
  DBGrid->SetFieldsData(FieldsData);

  // The first kPrintedLendFields entries, LEND_ID to NOTE, go to the report templates, so a new
  // field placed among them changes what the templates receive. The stamp columns after them are
  // used for the workbook only.
  LendPrintFields = {
      lendPrintField(QStringLiteral("LEND_ID"), QStringLiteral("借阅编号")),
      lendPrintField(QStringLiteral("LEND_DATE"), QStringLiteral("借阅日期")),
      lendPrintField(QStringLiteral("LEND_NAME"), QStringLiteral("借阅人员")),
      lendPrintField(QStringLiteral("RETURN_LIMIT_DATE"), QStringLiteral("归还期限")),
      lendPrintField(QStringLiteral("RETURN_DATE"), QStringLiteral("归还日期")),
      lendPrintField(QStringLiteral("NOTE"), QStringLiteral("借阅备注")),
      lendPrintField(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员")),
      lendPrintField(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期")),
      lendPrintField(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员")),
      lendPrintField(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期")),
      TPrintFields()};

  CheckData = ar::lendCheckData();
  Query->SetCheckData(CheckData);

  ProgramGroupName = QStringLiteral("档案管理");
  ProgramName = QStringLiteral("档案借阅管理");

  DBGrid->FormName = QStringLiteral("SelectArchivesLendForm");
  DBGrid->LayoutTable = QStringLiteral("SYS_ARCHIVE_LEND_TABLE");
  DBGrid->DataBaseName = kDb;
  DBGrid->UserId = CurrentUserId;
  DBGrid->SaveOrder = true;

  // Read once when the window is created; FormShow uses it for the insert values and openEditor
  // hands it to the editor, so both follow the same setting.
  AutoLendId = IsSettingOn(QStringLiteral("档案借阅编号"));
  // The leading blank is needed because LoadLendRecords appends this text directly to the quoted
  // key that ends SelectText.
  OrderByText = QStringLiteral(" ORDER BY LEND_ID");
}

// The insert and edit stamps are built from the current user and TodayText at each show, and the
// query has them before its rows are loaded.
void TSelectArchivesLendForm::FormShow() {
  TQZAppPopForm::FormShow();
  InsertData = ar::lendInsertData(CurrentUserName, TodayText, AutoLendId);
  Query->SetInsertData(InsertData);
  EditData = ar::editStamps(CurrentUserName, TodayText);
  Query->SetEditData(EditData);
  LoadLendRecords();
}

// --- the list ----------------------------------------------------------------------------------

QString TSelectArchivesLendForm::masterValue(const QString &fieldName) const {
  // An opener dataset that is gone, closed or empty gives an empty string, as does a field it
  // lacks, so callers need no checks of their own.
  if (!MasterDataSet || !MasterDataSet->Active() || MasterDataSet->IsEmpty()) return QString();
  TField *field = MasterDataSet->FindField(fieldName);
  return field ? field->AsString() : QString();
}

// A field without an entry in MasterFieldCaptions gives an empty caption, which LoadLendRecords
// takes as the sign to leave the archive name out.
QString TSelectArchivesLendForm::masterCaption(const QString &fieldName) const {
  const int index = MasterCaptionIndex(fieldName);
  return index >= 0 ? MasterFieldCaptions[index] : QString();
}

// Builds the caption and the query from the same opener row, so the two always have to be
// refreshed together. With the captions "No" and "Title" and the values "A7" and "Deeds", the
// label reads "No: A7  Title: Deeds".
void TSelectArchivesLendForm::LoadLendRecords() {
  // 1. and 2.
  const QString nameCaption = masterCaption(QStringLiteral("ARCHIVE_NAME"));
  QString caption = masterCaption(QStringLiteral("ARCHIVE_ID")) + QStringLiteral(": ") +
                    masterValue(QStringLiteral("ARCHIVE_ID"));
  // The caption decides, not the value: an archive with a blank name still shows the name's
  // caption, while a missing caption drops the whole part.
  if (!nameCaption.isEmpty())
    caption += QStringLiteral("  ") + nameCaption + QStringLiteral(": ") +
               masterValue(QStringLiteral("ARCHIVE_NAME"));
  Label1->SetCaption(caption);
  placeCaption();
  // 3. and 4.
  SelectText = QStringLiteral("SELECT * FROM ") + ar::LendTable +
               QStringLiteral(" WHERE ARCHIVE_RECORD_ID = ") +
               QuotedStr(masterValue(QStringLiteral("ARCHIVE_RECORD_ID")));
  // The old result is closed before the text changes, and opening it again reads the rows of the
  // archive now current.
  Query->CloseQuery();
  Query->SetSQLText(SelectText + OrderByText);
  Query->OpenQuery();
}

// Leaves one pixel of the band free above and below for the panel's raised frame: 30 - 2 = 28
// pixels of label, starting at 1.
void TSelectArchivesLendForm::placeCaption() {
  Label1->setGeometry(0, 1, Panel3->width(), kCaptionBand - 2);
  Label1->SetAlignment(taCenter);
}

// The panel's resize is only observed and goes on to the base class. A grid mouse event that
// takeGridMouse reports as handled ends here.
bool TSelectArchivesLendForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Panel3 && event->type() == QEvent::Resize) placeCaption();
  // A double click anywhere in the grid, as the grid's own; the view's signal does not follow.
  if (watched == DBGrid->viewport() &&
      qz::sublists::takeGridMouse(
          event, DBGrid, [this] { DBGridMouseDown(Qt::RightButton); },
          [this] { DBGridDblClick(DBGrid); }))
    return true;
  return TQZAppPopForm::eventFilter(watched, event);
}

void TSelectArchivesLendForm::DBGridMouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) DBGrid->RestoreDefaultLayout();
}

// --- the row colours -----------------------------------------------------------------------------

TSelectArchivesLendForm::LoanMark TSelectArchivesLendForm::MarkOf(const QString &returnDate,
                                                                  const QString &returnLimitDate,
                                                                  const QDate &today) {
  // The order of the tests matters: a returned loan is never marked, even if it had no due date or
  // came back late.
  if (!returnDate.trimmed().isEmpty()) return LoanMark::None;
  if (returnLimitDate.trimmed().isEmpty()) return LoanMark::NoDueDate;
  QDate due;
  // A due date that cannot be read, or an invalid today, gives no mark. For a loan due on the
  // 10th, the 9th gives None and the 10th gives Overdue.
  if (!qz::dates::tryParseDate(returnLimitDate, &due) || !today.isValid()) return LoanMark::None;
  // Due today counts as overdue.
  return today >= due ? LoanMark::Overdue : LoanMark::None;
}

// Changes the colours in place. A selected row keeps its background, so that the selection stays
// recognisable, and shows the mark in its text; other rows get the background and black text. None
// leaves both colours as the grid set them.
void TSelectArchivesLendForm::ApplyMark(LoanMark mark, bool selected, QColor &brush, QColor &font) {
  switch (mark) {
    case LoanMark::None:
      return;
    case LoanMark::NoDueDate:
      if (selected) {
        font = kNoDueDateSelectedText;
      } else {
        brush = kNoDueDateBrush;
        font = Qt::black;
      }
      return;
    case LoanMark::Overdue:
      if (selected) {
        font = kOverdue;
      } else {
        brush = kOverdue;
        font = Qt::black;
      }
      return;
  }
}

void TSelectArchivesLendForm::DBGridApplyCellAttr(QObject *, TField *field, TCanvas &canvas,
                                                  TGridDrawState state) {
  // The fields show the row being drawn.
  TDataSet *loans = field ? field->DataSet() : Query;
  // Looked up by name at each cell, because the colour of any cell depends on these two fields and
  // not on the field being drawn. If either is absent, the cell keeps its colours.
  TField *returned = loans->FindField(QStringLiteral("RETURN_DATE"));
  TField *due = loans->FindField(QStringLiteral("RETURN_LIMIT_DATE"));
  if (!returned || !due) return;
  QDate today;
  // If today stays invalid, no loan is marked overdue, but one without a due date still is, since
  // MarkOf tests that first.
  qz::dates::tryParseDate(TodayText, &today);
  ApplyMark(MarkOf(returned->AsString(), due->AsString(), today), state & gdSelected,
            canvas.BrushColor, canvas.FontColor);
}

// --- the editor ----------------------------------------------------------------------------------

void TSelectArchivesLendForm::openEditor(EditorStart start, const QString &archiveRecordId) {
  // The editor has no owner, so the unique_ptr destroys it when the method ends, also when
  // ShowModal throws.
  std::unique_ptr<TEditArchivesLendForm> editor(TForm::Create<TEditArchivesLendForm>(nullptr));
  // The editor receives this window's own Query, so it works on the row that is current in the
  // grid, and nothing is reloaded after it closes. All its settings have to be in place before
  // ShowModal.
  editor->EditDataSet = Query;
  editor->Rights = Rights;
  editor->AutoLendId = AutoLendId;
  editor->ArchiveRecordId = archiveRecordId;
  // At most one of the two flags is true; Browsing leaves both false.
  editor->StartAdding = start == EditorStart::Adding;
  editor->StartEditing = start == EditorStart::Editing;
  ForceForegroundFocus(editor.get());
  editor->ShowModal();
}

// A new loan belongs to the opener's current archive, since an empty list has no loan row to take
// the key from.
void TSelectArchivesLendForm::button_addClick(QObject *) {
  openEditor(EditorStart::Adding, masterValue(QStringLiteral("ARCHIVE_RECORD_ID")));
}

void TSelectArchivesLendForm::button_editClick(QObject *) {
  // Editing needs a current row, so a closed or empty list ends here with a message and no editor
  // opens.
  if (!Query->Active() || Query->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有档案资料"));
    return;
  }
  openEditor(EditorStart::Editing, masterValue(QStringLiteral("ARCHIVE_RECORD_ID")));
}

void TSelectArchivesLendForm::DBGridDblClick(QObject *) {
  // The loan row's own archive.
  QString archive;
  // Unlike the edit button, a double click on an empty list still opens the editor, with an empty
  // archive key.
  if (Query->Active() && !Query->IsEmpty())
    archive = Query->FieldByName(QStringLiteral("ARCHIVE_RECORD_ID"))->AsString();
  openEditor(EditorStart::Browsing, archive);
}

// --- navigation over the browser's archives ------------------------------------------------------

void TSelectArchivesLendForm::button1_firstClick(QObject *) {
  // The move acts on the opener's own dataset, so its current row changes too. The loans are read
  // again only if moveOwner returns true; the other three buttons follow the same pattern.
  if (qz::sublists::moveOwner(MasterDataSet, qz::sublists::OwnerMove::First)) LoadLendRecords();
}

void TSelectArchivesLendForm::button1_priorClick(QObject *) {
  if (qz::sublists::moveOwner(MasterDataSet, qz::sublists::OwnerMove::Prior)) LoadLendRecords();
}

void TSelectArchivesLendForm::button1_nextClick(QObject *) {
  if (qz::sublists::moveOwner(MasterDataSet, qz::sublists::OwnerMove::Next)) LoadLendRecords();
}

void TSelectArchivesLendForm::button1_lastClick(QObject *) {
  if (qz::sublists::moveOwner(MasterDataSet, qz::sublists::OwnerMove::Last)) LoadLendRecords();
}

// --- print and export ----------------------------------------------------------------------------

pd::PrintDoorFields TSelectArchivesLendForm::PrintRequest() {
  // 1. The loan columns in the browser's list; what an item print left there goes first.
  pd::placeSubListPrintFields(*ArchivePrintFields, LendPrintFields.mid(0, kPrintedLendFields));
  // 2.
  pd::PrintDoorFields request;
  // The chooser caption and PrintIndex belong to the loan report alone, while the master data
  // comes from the opener's query.
  request.ChooserCaptionSingle = QStringLiteral("设置档案借阅报表(主从报表模版)");
  request.MasterDataSetSpec = QStringLiteral("M,ArchiveForm.Query");
  // The form part of this name is the object name set in the constructor; renaming the window
  // there means changing it here and in the templates.
  request.DetailDataSetSpec = QStringLiteral("D,SelectArchivesLendForm.Query");
  // Taken after the loan columns have been placed in the list, otherwise the request would carry
  // the fields as they were before.
  request.DetailPrintFields = *ArchivePrintFields;
  request.TemplateDataTable.clear();
  request.TemplateFolder = DatabaseDir;
  request.PrintIndex = QStringLiteral("SelectArchivesLend");
  request.TemplateMode = pd::MasterDetailTemplates;
  request.ExcelRowNumbers = true;
  request.ExcelEnabled = true;
  request.ExcelDataSet = Query;
  request.ExcelReportName = QStringLiteral("档案借阅单");
  // 3.
  request.ExcelHeaderItems = {pd::excelItem(masterValue(QStringLiteral("ARCHIVE_ID")),
                                            masterCaption(QStringLiteral("ARCHIVE_ID"))),
                              pd::excelItem(masterValue(QStringLiteral("ARCHIVE_NAME")),
                                            masterCaption(QStringLiteral("ARCHIVE_NAME")))};
  // Goes through the whole list and not just the first six entries, so the workbook also gets who
  // created and changed a loan and when.
  for (const TPrintFields &f : LendPrintFields)
    request.ExcelFields << pd::excelItem(f.FieldName, f.Caption);
  return request;
}

void TSelectArchivesLendForm::Button_PrintClick(QObject *) {
  // What the print door will be given; until it is installed, the command says so.
  PrintRequest();
  Query->DisableControls();
  // Pairs with DisableControls on each way out, including an exception; without it the grid would
  // stay cut off from the query.
  const auto controlsBack = qScopeGuard([this] { Query->EnableControls(); });
  ShowPromptMessage(FunctionNotAvailableMessage(Button_Print->text()));
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectArchivesLendFormUnit.cpp"

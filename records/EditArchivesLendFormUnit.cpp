/*
 * Edits one loan of an archive in six boxes bound to the list's query. The constructor builds and
 * wires the boxes; FormShow then fits their height to the font, positions the window, applies the
 * automatic number mode and starts an add or edit if asked. Add stamps the new row with the
 * archive's id, and save refuses a row without number, loan date or borrower. The borrower and
 * date pickers are separate windows whose result goes into the row's field, not into the box, so
 * the editing state is tested again after they close.
 */
#include "records/EditArchivesLendFormUnit.h"

#include <QLayout>
#include <QScreen>
#include <memory>

#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Tag.h"
#include "shell/SelectEditFormUnit.h"

namespace {

constexpr int kBoxHeight = 20;
// The two rows of boxes, spread over the panel.
constexpr int kRowTops[] = {14, 46};
constexpr TColor kAutoNumberColor = 16711680;  // blue

}  // namespace

TEditArchivesLendForm::TEditArchivesLendForm(QWidget *owner) : TQZBasePopEditShowForm(owner) {
  setObjectName(QStringLiteral("EditArchivesLendForm"));
  setWindowTitle(QStringLiteral("档案借阅录入编辑窗口"));
  setFixedSize(807, 153);

  // --- the six boxes, each after its right-aligned label; none is a tab stop.
  auto label = [this](const char *name, const QString &caption) {
    auto *l = new QLabel(caption, Panel1);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  auto bind = [this](QWidget *box, const char *name, const char *field) {
    box->setObjectName(QString::fromLatin1(name));
    // The boxes still take focus by mouse and from setFocus(); the order of moving between them
    // comes from setMoveOrder().
    box->setFocusPolicy(Qt::ClickFocus);
    // The two box classes are bound separately. A box of another class would get its name and
    // focus policy but no data field, without any message.
    if (auto *edit = qobject_cast<TQZDBEdit *>(box)) {
      edit->SetDataSource(DS);
      edit->SetDataField(QString::fromLatin1(field));
    } else if (auto *combo = qobject_cast<TQZDBComboEdit *>(box)) {
      combo->SetDataSource(DS);
      combo->SetDataField(QString::fromLatin1(field));
    }
  };
  // Gives the three date boxes the same type and button; each still needs bind() to get its
  // column.
  auto dateBox = [this]() {
    auto *box = new TQZDBComboEdit(Panel1);
    box->EditType = etDate;
    box->SetGlyphKind(gkEllipsis);
    box->SetButtonWidth(19);
    return box;
  };
  Label1 = label("Label1", QStringLiteral("借阅编号"));
  Label2 = label("Label2", QStringLiteral("借阅日期"));
  Label3 = label("Label3", QStringLiteral("借阅人员"));
  Label4 = label("Label4", QStringLiteral("归还期限"));
  Label5 = label("Label5", QStringLiteral("备注"));
  Label6 = label("Label6", QStringLiteral("归还日期"));
  QZDBEdit1 = new TQZDBEdit(Panel1);
  bind(QZDBEdit1, "QZDBEdit1", "LEND_ID");
  QZDBComboEdit2 = dateBox();
  bind(QZDBComboEdit2, "QZDBComboEdit2", "LEND_DATE");
  QZDBComboEdit1 = new TQZDBComboEdit(Panel1);
  QZDBComboEdit1->SetGlyphKind(gkDropDown);
  QZDBComboEdit1->SetButtonWidth(19);
  bind(QZDBComboEdit1, "QZDBComboEdit1", "LEND_NAME");
  QZDBComboEdit4 = dateBox();
  bind(QZDBComboEdit4, "QZDBComboEdit4", "RETURN_LIMIT_DATE");
  QZDBEdit2 = new TQZDBEdit(Panel1);
  bind(QZDBEdit2, "QZDBEdit2", "NOTE");
  QZDBComboEdit3 = dateBox();
  bind(QZDBComboEdit3, "QZDBComboEdit3", "RETURN_DATE");
  // A first layout at the default height; FormShow repeats it once the height the font needs can
  // be asked for.
  placeBoxes(kBoxHeight);

  // --- the buttons in two rows; no print and no OK.
  placeButtonsInTwoRows({{Button_add, 214, 9},
                         {button_edit, 289, 9},
                         {button_delete, 365, 9},
                         {button_save, 441, 9},
                         {button_cancel, 517, 9},
                         {button1_first, 213, 36},
                         {button1_prior, 289, 36},
                         {button1_next, 365, 36},
                         {button1_last, 441, 36},
                         {button_close, 517, 36}},
                        75, 25);

  QZDBComboEdit1->OnButtonClick = [this](QObject *sender) { QZDBComboEdit1ButtonClick(sender); };
  QZDBComboEdit2->OnButtonClick = [this](QObject *sender) { QZDBComboEdit2ButtonClick(sender); };
  QZDBComboEdit4->OnButtonClick = [this](QObject *sender) { QZDBComboEdit4ButtonClick(sender); };
  QZDBComboEdit3->OnButtonClick = [this](QObject *sender) { QZDBComboEdit3ButtonClick(sender); };
  // The select handlers receive a flag by reference and set it to hold the focus in the box,
  // whereas the button handlers move the focus themselves.
  QZDBComboEdit2->OnSelect = [this](bool &keep) { QZDBComboEdit2Select(keep); };
  QZDBComboEdit4->OnSelect = [this](bool &keep) { QZDBComboEdit4Select(keep); };
  QZDBComboEdit3->OnSelect = [this](bool &keep) { QZDBComboEdit3Select(keep); };
  Bind(Button_add, &TEditArchivesLendForm::Button_addClick);
  Bind(button_edit, &TEditArchivesLendForm::button_editClick);
  Bind(button_save, &TEditArchivesLendForm::button_saveClick);
}

void TEditArchivesLendForm::FormCreate() {
  TQZBasePopEditShowForm::FormCreate();
  QZChild->RestoreTop = 160;
  setMoveOrder();
}

void TEditArchivesLendForm::placeBoxes(int height) {
  const struct {
    QLabel *label;
    QWidget *box;
    // The note box spans three columns: 61 + 537 = 598, the same right edge as the borrower's 463
    // + 135.
    int left, row, width;
  } boxes[] = {{Label1, QZDBEdit1, 61, 0, 135},       {Label2, QZDBComboEdit2, 262, 0, 135},
               {Label3, QZDBComboEdit1, 463, 0, 135}, {Label4, QZDBComboEdit4, 664, 0, 135},
               {Label5, QZDBEdit2, 61, 1, 537},       {Label6, QZDBComboEdit3, 664, 1, 135}};
  for (const auto &b : boxes) {
    const int top = kRowTops[b.row];
    // Qt does not size a widget below its minimum height, so a minimum left on the box would
    // override the height given next.
    b.box->setMinimumHeight(0);
    b.box->setGeometry(b.left, top, b.width, height);
    // The label ends 4 pixels before its box: for the box at 61 it runs from 1 to 57.
    b.label->setGeometry(b.left - 60, top, 56, height);
  }
}

void TEditArchivesLendForm::setMoveOrder() {
  // Cleared and rebuilt, because this runs both at creation and again when the number turns
  // automatic. A number box tagged AlwaysReadOnly is left out, so moving between boxes does not
  // stop there.
  QZChild->MoveOrder.clear();
  if (qz::tag(QZDBEdit1) != qz::tags::AlwaysReadOnly) QZChild->MoveOrder << QZDBEdit1;
  QZChild->MoveOrder << QZDBComboEdit2 << QZDBComboEdit1 << QZDBComboEdit4 << QZDBEdit2
                     << QZDBComboEdit3;
}

bool TEditArchivesLendForm::editing() const {
  return EditDataSet && qz::db::isEditing(EditDataSet->State());
}

void TEditArchivesLendForm::FormShow() {
  // 1.
  TQZBasePopEditShowForm::FormShow();
  // All boxes as high as the window's font needs the edits with a button to be.
  placeBoxes(qMax(kBoxHeight, QZDBComboEdit1->minimumEditHeight()));
  // 2. Centred over the main window, near the top.
  QRect over;
  if (QWidget *main = qz::app::mainForm(); main && main != this)
    over = main->frameGeometry();
  else if (QScreen *s = screen())
    over = s->availableGeometry();
  // Only the horizontal position follows the main window; the top is 50 whatever its height. With
  // a main window at x 100, 1000 wide, and this frame 820 wide, the left edge is 100 + 180 / 2 =
  // 190. Without a main window or a screen the window is not moved.
  if (over.isValid()) move(over.x() + (over.width() - frameGeometry().width()) / 2, 50);
  // 3. to 5.
  ApplyAutoNumberMode();
  // The number mode is applied before this, so the box's read-only state and the move order are
  // settled when the row opens.
  if (StartAdding) Button_addClick(Button_add);
  if (StartEditing) button_editClick(button_edit);
  // With an automatic number the borrower is the first box to fill, as after edit.
  if (editing()) (AutoLendId ? static_cast<QWidget *>(QZDBComboEdit1) : QZDBEdit1)->setFocus();
}

void TEditArchivesLendForm::ApplyAutoNumberMode() {
  // Works in one direction: nothing here makes the box writable again, so AutoLendId has to be set
  // before the window is shown.
  if (!AutoLendId) return;
  qz::setFontColor(Label1, kAutoNumberColor);
  qz::setFontColor(QZDBEdit1, kAutoNumberColor);
  // The tag must be set before setMoveOrder() runs, since that is what it reads to drop the box.
  qz::setTag(QZDBEdit1, qz::tags::AlwaysReadOnly);
  QZDBEdit1->SetReadOnly(true);
  setMoveOrder();
}

// --- add, edit, save ---------------------------------------------------------------------------

void TEditArchivesLendForm::Button_addClick(QObject *sender) {
  TQZBasePopEditShowForm::Button_addClick(sender);
  // The archive's id has no box in the window, so it is filled in here, after the base add has
  // made the new row.
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_RECORD_ID"))->SetAsString(ArchiveRecordId);
}

void TEditArchivesLendForm::button_editClick(QObject *sender) {
  TQZBasePopEditShowForm::button_editClick(sender);
  (AutoLendId ? static_cast<QWidget *>(QZDBComboEdit1) : QZDBEdit1)->setFocus();
}

void TEditArchivesLendForm::button_saveClick(QObject *sender) {
  // The order of the entries decides which omission is reported first. The return limit, the
  // return date and the note are not listed and may stay empty.
  const struct {
    QWidget *box;
    QString text;
    const char *message;
  } required[] = {{QZDBEdit1, QZDBEdit1->text(), "必须输入借阅编号"},
                  {QZDBComboEdit2, QZDBComboEdit2->text(), "必须选择借阅日期"},
                  {QZDBComboEdit1, QZDBComboEdit1->text(), "必须输入借阅人员"}};
  for (const auto &r : required) {
    if (!r.text.trimmed().isEmpty()) continue;
    ShowPromptMessage(QString::fromUtf8(r.message));
    r.box->setFocus();
    return;
  }
  TQZBasePopEditShowForm::button_saveClick(sender);
}

// --- the borrower -------------------------------------------------------------------------------

void TEditArchivesLendForm::QZDBComboEdit1ButtonClick(QObject *) { PickLendName(); }

bool TEditArchivesLendForm::PickLendName() {
  // False means only that the row was not being edited; a cancelled picker still gives true.
  if (!editing()) return false;
  auto picker = std::make_unique<TSelectEditForm>();
  picker->SetLookupTable(QStringLiteral("LEND_NAME"), QStringLiteral("借阅人员"),
                         QStringLiteral("QZ_LEND_NAME_TABLE"));
  picker->Query->OpenQuery();
  ForceForegroundFocus(picker.get());
  if (picker->ShowModal() == qz::mrOk) {
    // Copied out while the picker lives, because its query is reached through the picker, which
    // the next line destroys.
    const QString borrower = picker->Query->FieldByName(QStringLiteral("LEND_NAME"))->AsString();
    picker.reset();
    // The modal window ran its own event loop, so the row may have left editing meanwhile.
    if (editing()) EditDataSet->FieldByName(QStringLiteral("LEND_NAME"))->SetAsString(borrower);
    QZDBComboEdit3->setFocus();
  }
  return true;
}

// --- the dates ----------------------------------------------------------------------------------

bool TEditArchivesLendForm::pickDate(TQZDBComboEdit *box) {
  // An empty result counts as no choice, so a date already entered cannot be cleared this way.
  const QString chosen = SelectDate(box->text(), TodayText);
  if (chosen.isEmpty() || !editing()) return false;
  // The column comes from the box's own binding, which lets one method serve all three dates;
  // QZDBComboEdit4, for example, writes RETURN_LIMIT_DATE.
  EditDataSet->FieldByName(box->DataField())->SetAsString(chosen);
  return true;
}

void TEditArchivesLendForm::dateButton(TQZDBComboEdit *box, QWidget *next) {
  if (!editing()) return;
  // The result is ignored on purpose of the button path: focus goes on to the next box even when
  // no date was chosen, unlike in dateSelect.
  pickDate(box);
  next->setFocus();
}

void TEditArchivesLendForm::dateSelect(TQZDBComboEdit *box, bool &keepFocus) {
  // While browsing Enter simply goes on.
  if (!editing()) return;
  // Set only when no date was written; after a success the flag keeps the value the box passed in.
  if (!pickDate(box)) keepFocus = true;
}

void TEditArchivesLendForm::QZDBComboEdit2ButtonClick(QObject *) {
  dateButton(QZDBComboEdit2, QZDBComboEdit1);
}

void TEditArchivesLendForm::QZDBComboEdit2Select(bool &keepFocus) {
  dateSelect(QZDBComboEdit2, keepFocus);
}

void TEditArchivesLendForm::QZDBComboEdit4ButtonClick(QObject *) {
  dateButton(QZDBComboEdit4, QZDBEdit2);
}

void TEditArchivesLendForm::QZDBComboEdit4Select(bool &keepFocus) {
  dateSelect(QZDBComboEdit4, keepFocus);
}

void TEditArchivesLendForm::QZDBComboEdit3ButtonClick(QObject *) {
  // The return date is last in the move order, so the focus goes back to the note box before it.
  dateButton(QZDBComboEdit3, QZDBEdit2);
}

void TEditArchivesLendForm::QZDBComboEdit3Select(bool &keepFocus) {
  dateSelect(QZDBComboEdit3, keepFocus);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_EditArchivesLendFormUnit.cpp"

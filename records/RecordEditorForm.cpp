/*
 * Drives a record editing window that works directly on the opener's query, with sizes, places and
 * column names taken from a RecordEditorLevel. The constructor builds the field slots and wires
 * each date and lookup control to a numbered handler, and those handlers write the picked value
 * into the matching column of EditDataSet. Writing happens just while that data set is in an edit
 * or insert state. Enter and the picker button share the same pick logic for lookups, and the
 * Enter handlers report through `stay` whether the focus remains. The protected helpers cover
 * placing the window, the tab chain, required input and copying a row.
 */
#include "records/RecordEditorForm.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include "library/QZEditUnit.h"
#include "library/QZGlobals.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "shell/SelectEditFormUnit.h"

namespace {

constexpr int kTop = 50;
constexpr int kWidth = 807;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 25;
constexpr int kLowerRowTop = 36;

}  // namespace

TRecordEditorForm::TRecordEditorForm(const RecordEditorLevel &level, QWidget *owner)
    : TQZBasePopEditShowForm(owner), CheckData(&ownCheckData_), level_(level) {
  // --- the field panel
  Panel1->setFixedSize(kWidth, level_.PanelHeight);
  // The slots must exist before the layout object and the handler loops below, which both work on
  // them.
  Slots = createFieldSlotControls(Panel1, DS, level_.Prefix);
  QZDBEdit41 = Slots.Id;
  layout_ = std::make_unique<TFieldSlotLayout>(Slots);
  // Slot numbers run from 1 as in the column names, while the arrays start at 0, so DATE_FIELD1 is
  // Dates[0]. The lambdas capture n by value because they run long after the loop has ended.
  for (int n = 1; n <= 4; ++n) {
    TQZDBComboEdit *date = Slots.Dates[n - 1];
    date->OnButtonClick = [this, n](QObject *) { DateFieldButtonClick(n); };
    date->OnSelect = [this, n](bool &stay) { DateFieldSelect(n, stay); };
  }
  for (int n = 1; n <= 12; ++n) {
    TQZDBComboEdit *lookup = Slots.Lookups[n - 1];
    lookup->OnButtonClick = [this, n](QObject *) { TextFieldButtonClick(n); };
    lookup->OnSelect = [this, n](bool &stay) { TextFieldSelect(n, stay); };
  }

  // --- the buttons
  Button_Copy = new TBitBtn(QString(), Panel2);
  Button_Copy->setObjectName(QStringLiteral("Button_Copy"));
  button_Ok->setText(QStringLiteral("审核[F3]"));
  // Needs Button_Copy, which is positioned and chained there, so it has to follow its creation.
  placeButtons();
  setFixedSize(kWidth, level_.ClientHeight);

  // The check button of the editor is its hidden OK: it follows the browse state and the
  // verify right.
  DS->Button_Check = button_Ok;
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };
}

TRecordEditorForm::~TRecordEditorForm() = default;

void TRecordEditorForm::placeButtons() {
  // An active layout would move the buttons again at the next resize and undo the fixed geometry
  // set below.
  delete Panel2->layout();
  Panel2->setFixedHeight(72);
  Button_Copy->setGeometry(level_.CopyButton);
  int left = level_.FirstButtonLeft;
  for (TBitBtn *b : {Button_add, button_edit, button_delete, button_save, button_cancel,
                     button1_first, button1_prior, button1_next, button1_last, button_close}) {
    // Qt enlarges a geometry that is below the minimum size, so the minimum is dropped before the
    // 76 by 25 size is set.
    b->setMinimumSize(0, 0);
    b->setGeometry(left, kLowerRowTop, kButtonWidth, kButtonHeight);
    // Ten buttons stand edge to edge and take 760 of the 807 pixels, which limits FirstButtonLeft
    // to 47 if the last one is to fit.
    left += kButtonWidth;
  }
  Button_Print->hide();
  button_Ok->hide();
  chainButtons(nullptr);
}

void TRecordEditorForm::chainButtons(QWidget *first) {
  // Enter and Tab go from the fields to the buttons in the order they stand.
  if (first) QWidget::setTabOrder(first, Button_Copy);
  QWidget *previous = Button_Copy;
  for (TBitBtn *b : {Button_add, button_edit, button_delete, button_save, button_cancel,
                     button1_first, button1_prior, button1_next, button1_last, button_close}) {
    QWidget::setTabOrder(previous, b);
    previous = b;
  }
}

void TRecordEditorForm::FormCreate() {
  TQZBasePopEditShowForm::FormCreate();
  QZChild->RestoreTop = 160;
}

bool TRecordEditorForm::editingOrInserting() const {
  // A null EditDataSet counts as not editing, so the pickers do nothing before the opener has set
  // it.
  return EditDataSet && qz::db::isEditing(EditDataSet->State());
}

QString TRecordEditorForm::FieldCaption(const QString &column, const QString &fallback) const {
  // A non-empty prefix selects the item captions, an empty one the archive captions. A negative
  // index means the column is unknown there and leads to the fallback, as an empty caption does.
  const bool items = !level_.Prefix.isEmpty();
  const int index = items ? DetailCaptionIndex(column) : MasterCaptionIndex(column);
  const QString caption =
      index < 0 ? QString() : (items ? DetailFieldCaptions[index] : MasterFieldCaptions[index]);
  return caption.isEmpty() ? fallback : caption;
}

// --- show -------------------------------------------------------------------------------------

void TRecordEditorForm::placeAtTop() {
  const QWidget *main = qz::app::mainForm();
  // Centres over the main window, or else on the screen's free area. The last choice has the
  // window's own width, which gives a left edge near 0. For an area at x 100 that is 1000 wide and
  // a frame of 807, the left edge is 100 + 193 / 2 = 196.
  const QRect area = main && main != this ? main->frameGeometry()
                     : screen()           ? screen()->availableGeometry()
                                          : QRect(0, 0, width(), height());
  move(area.x() + (area.width() - frameGeometry().width()) / 2, kTop);
}

void TRecordEditorForm::chainFieldsTo(QWidget *next) {
  QWidget *lastField = nullptr;
  // Runs to the end of the chain to keep its last widget; an empty chain leaves the tab order
  // unchanged.
  for (QWidget *w : layout_->TabChain()) lastField = w;
  if (lastField) QWidget::setTabOrder(lastField, next);
}

// Adding wins when both flags are set, and with neither set the window stays browsing.
void TRecordEditorForm::startAsAsked() {
  // Whether or not the button is enabled: the opener decided.
  if (StartAdding)
    Button_addClick(this);
  else if (StartEditing)
    button_editClick(this);
}

void TRecordEditorForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
  TQZBasePopEditShowForm::FormKeyDown(key, shift);
  // The hidden check button still answers F3, while it is enabled.
  if (key == Qt::Key_F3 && button_Ok->isHidden()) PressButton(button_Ok, false);
}

void TRecordEditorForm::DSStateChange(QObject *) {
  // Copying appends a row, so it is allowed exactly when adding is.
  Button_Copy->setEnabled(Button_add->isEnabled());
}

// --- save and copy ----------------------------------------------------------------------------

bool TRecordEditorForm::requireEntered(TQZDBEdit *control, const QString &column,
                                       const QString &fallback) {
  // Text made of blanks alone counts as missing.
  if (!control->text().trimmed().isEmpty()) return true;
  ShowPromptMessage(QStringLiteral("必须输入") + FieldCaption(column, fallback));
  if (control->isVisible() && control->isEnabled()) control->setFocus();
  return false;
}

void TRecordEditorForm::appendCopyOfCurrentRow(bool newNumber) {
  // The source row as it stands.
  const QList<TField *> fields = EditDataSet->FieldList();
  // The values are taken as text before the append, because afterwards the same field objects read
  // the new row.
  QStringList texts;
  for (TField *f : fields) texts << f->AsString();
  // A new record id, the creation stamps of this append and, when automatic, a new number.
  RefreshToday();
  EditDataSet->AppendRecord();
  // Set by hand, since this append does not pass through Button_addClick.
  IsAdding = true;
  // Everything else from the source; the copy was never edited.
  const QStringList own = {level_.RecordIdColumn, QStringLiteral("CREATE_NAME"),
                           QStringLiteral("CREATE_DATE"), QStringLiteral("EDIT_NAME"),
                           QStringLiteral("EDIT_DATE")};
  for (int i = 0; i < fields.size(); ++i) {
    TField *f = fields[i];
    // A lookup field gets its value from another data set through its key field, so there is
    // nothing to write.
    if (f->FieldKind == TFieldKind::fkLookup || own.contains(f->FieldName())) continue;
    // With newNumber the number stays as the append left it; otherwise the copy carries the
    // source's number.
    if (f->FieldName() == level_.NumberColumn && newNumber) continue;
    f->SetAsString(texts[i]);
  }
}

// --- the pickers ------------------------------------------------------------------------------

void TRecordEditorForm::DateFieldButtonClick(int number) {
  if (!editingOrInserting()) return;
  const QString chosen = SelectDate(Slots.Dates[number - 1]->text(), TodayText);
  // An empty result means nothing was chosen, and the field keeps its old value.
  if (!chosen.isEmpty())
    EditDataSet->FieldByName(Slots.Column(QStringLiteral("DATE_FIELD") + QString::number(number)))
        ->SetAsString(chosen);
}

void TRecordEditorForm::DateFieldSelect(int number, bool &stay) {
  // A filled control, or one that cannot be written, lets the focus move on.
  if (!editingOrInserting() || !Slots.Dates[number - 1]->text().trimmed().isEmpty()) return;
  const QString chosen = SelectDate(QString(), TodayText);
  if (chosen.isEmpty()) {
    // Without a date the focus stays in the control, so Enter asks again.
    stay = true;
    return;
  }
  EditDataSet->FieldByName(Slots.Column(QStringLiteral("DATE_FIELD") + QString::number(number)))
      ->SetAsString(chosen);
}

bool TRecordEditorForm::PickTextFieldValue(int number) {
  if (!editingOrInserting()) return false;
  const QString column = Slots.Column(QStringLiteral("TEXT_FIELD") + QString::number(number));
  // The picker lives until this method returns, which keeps its query readable for the chosen
  // value after the modal loop has ended.
  auto picker = std::make_unique<TSelectEditForm>();
  // QZ_TEXT_FIELDn_TABLE, QZ_DETAIL_TEXT_FIELDn_TABLE.
  picker->SetLookupTable(column, FieldCaption(column, QString()),
                         QStringLiteral("QZ_") + column + QStringLiteral("_TABLE"));
  picker->Query->OpenQuery();
  ForceForegroundFocus(picker.get());
  // Returning true here keeps the focus in the control and leaves the row unchanged.
  if (picker->ShowModal() != qz::mrOk) return true;
  EditDataSet->FieldByName(column)->SetAsString(picker->Query->FieldByName(column)->AsString());
  return false;
}

// The result matters just for Enter; a click on the button has no focus move to hold back.
void TRecordEditorForm::TextFieldButtonClick(int number) { PickTextFieldValue(number); }

void TRecordEditorForm::TextFieldSelect(int number, bool &stay) {
  stay = PickTextFieldValue(number);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_RecordEditorForm.cpp"

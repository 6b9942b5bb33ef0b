/*
 * Builds the common search window and drives it from the choice of a field to the confirmation.
 * FieldChange resets the value editors, asks fieldSetup what the find code needs and shows the
 * matching editor; the value button then opens the date dialog or the caller's picker.
 * currentInput gathers the state for building a condition, and refuse and applyOutcome carry the
 * result back into the controls. valueKind_, pickedId_ and popupFieldName_ link these steps. Keys
 * reach eventFilter only after installKeyPreview has run.
 */
#include "library/FindFormBase.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/SelectDateUnit.h"
#include "platform/ui/Messages.h"

using namespace qz::find;

namespace {

const QString kLike = QStringLiteral("相似");

}  // namespace

FindFormBase::FindFormBase(FindDialogKind kind, QWidget *parent) : QDialog(parent), kind_(kind) {
  setWindowTitle(QStringLiteral("查找窗口"));
  // Dialog border without border icons: only the window's own buttons and keys close it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont(QStringLiteral("宋体"), 9));

  upperPanel_ = new QWidget(this);
  upperPanel_->setObjectName(QStringLiteral("Panel1"));
  upper_ = new QGridLayout(upperPanel_);
  upper_->setContentsMargins(8, 8, 8, 8);
  upper_->setHorizontalSpacing(8);
  upper_->setVerticalSpacing(4);

  auto label = [this](const char *name, const QString &caption) {
    auto *l = new QLabel(caption, upperPanel_);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  FieldLabel = label("FieldLabel", QStringLiteral("查找字段"));
  RelationLabel = label("RelationLabel", QStringLiteral("查找关系"));
  ValueLabel = label("ValueLabel", QStringLiteral("查找值"));
  YearLabel = label("YearLabel", QStringLiteral("查找年份"));
  MonthLabel = label("MonthLabel", QStringLiteral("查找月份"));

  ComboBox1 = new TQZComboBox(upperPanel_);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->SetStyle(csDropDownList);
  ComboBox1->setMinimumWidth(150);
  ComboBox2 = new TQZComboBox(upperPanel_);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->SetStyle(csDropDownList);
  ComboBox2->setMinimumWidth(100);
  TextEdit = new TQZEdit(upperPanel_);
  TextEdit->setObjectName(QStringLiteral("TextEdit"));
  YearEdit = new TQZEdit(upperPanel_);
  YearEdit->setObjectName(QStringLiteral("YearEdit"));
  YearEdit->SetMaxLength(4);
  YearEdit->EditType = etInteger;
  MonthEdit = new TQZEdit(upperPanel_);
  MonthEdit->setObjectName(QStringLiteral("MonthEdit"));
  MonthEdit->SetMaxLength(2);
  MonthEdit->EditType = etInteger;
  DateEdit = new TQZComboEdit(upperPanel_);
  DateEdit->setObjectName(QStringLiteral("DateEdit"));
  DateEdit->SetGlyphKind(gkEllipsis);
  ComboBox3 = new TQZComboBox(upperPanel_);
  ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
  for (QWidget *w : {static_cast<QWidget *>(TextEdit), static_cast<QWidget *>(DateEdit),
                     static_cast<QWidget *>(ComboBox3)})
    w->setMinimumWidth(200);

  // The value editors share one place; the field change shows the one its find code needs.
  upper_->addWidget(FieldLabel, 0, 0);
  upper_->addWidget(RelationLabel, 0, 1);
  upper_->addWidget(ValueLabel, 0, 2, 1, 2);
  upper_->addWidget(YearLabel, 0, 2);
  upper_->addWidget(MonthLabel, 0, 3);
  upper_->addWidget(ComboBox1, 1, 0);
  upper_->addWidget(ComboBox2, 1, 1);
  upper_->addWidget(TextEdit, 1, 2, 1, 2);
  upper_->addWidget(DateEdit, 1, 2, 1, 2);
  upper_->addWidget(ComboBox3, 1, 2, 1, 2);
  upper_->addWidget(YearEdit, 1, 2);
  upper_->addWidget(MonthEdit, 1, 3);
  upper_->setColumnStretch(2, 1);
  upper_->setColumnStretch(3, 1);

  // The buttons get no place in the layout here; addButton appends them in call order after the
  // stretch, which keeps them at the right edge.
  SureButton = new QPushButton(QStringLiteral("确认[F3]"), this);
  SureButton->setObjectName(QStringLiteral("SureButton"));
  AllDataButton = new QPushButton(QStringLiteral("全部数据"), this);
  AllDataButton->setObjectName(QStringLiteral("AllDataButton"));
  CloseButton = new QPushButton(QStringLiteral("关闭[F12]"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));

  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  buttons->addStretch(1);
  buttons_ = buttons;

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->addWidget(upperPanel_);
  outer->addLayout(buttons);

  // Hides all but one of the editors stacked in the same cells, so that they do not overlap before
  // a field is chosen.
  showEditor(FindControl::TextEdit);

  ComboBox1->OnChange = [this](QObject *) { FieldChange(); };
  DateEdit->OnButtonClick = [this](QObject *) { ValueButtonClick(); };
  connect(SureButton, &QPushButton::clicked, this, &FindFormBase::SureButtonClick);
  connect(AllDataButton, &QPushButton::clicked, this, &FindFormBase::AllDataButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &FindFormBase::CloseButtonClick);
}

FindFormBase::~FindFormBase() = default;

void FindFormBase::addButton(QPushButton *button) {
  // No default button: Enter belongs to the controls (it moves on or opens the picker).
  button->setAutoDefault(false);
  button->setDefault(false);
  static_cast<QHBoxLayout *>(buttons_)->addWidget(button);
}

// Covers just the child widgets that exist at the time of the call, so it must run after the last
// control is created; a later one would have no filter of its own.
void FindFormBase::installKeyPreview() {
  for (QWidget *child : findChildren<QWidget *>()) child->installEventFilter(this);
}

void FindFormBase::setFieldsArray(const TFieldsDataArray &fields) {
  fields_ = fields;
  refill_ = true;
}

void FindFormBase::applyColors(TColor notOnFocus, TColor onFocus, TColor color) {
  // The background while the control has no focus, the focus colour, and the colour restored
  // when the focus leaves.
  auto give = [&](auto *control) {
    control->ColorOnFocus = onFocus;
    control->SetColor(color);
    control->NormalColor = notOnFocus;
  };
  give(ComboBox1);
  give(ComboBox2);
  give(ComboBox3);
  give(MonthEdit);
  give(YearEdit);
  give(TextEdit);
  give(DateEdit);
  CalendarColor = color;
}

void FindFormBase::clearEditors() {
  ComboBox1->SetItems({});
  ComboBox2->SetItems({});
  ComboBox3->SetItems({});
  ComboBox3->SetItemIndex(-1);
  TextEdit->clear();
  YearEdit->clear();
  MonthEdit->clear();
  DateEdit->clear();
}

// An index of -1 leaves that part as it is. fieldIndex counts the entries of ComboBox1, not of
// fields_: fillLists skips fields without an offered caption, so if only fields_[1] is skipped,
// fields_[2] is entry 1.
void FindFormBase::preselect(int fieldIndex, int relationIndex) {
  if (fieldIndex != -1) {
    ComboBox1->SetItemIndex(fieldIndex);
    ComboBox3->SetItemIndex(-1);
    MonthEdit->clear();
    YearEdit->clear();
    TextEdit->clear();
    DateEdit->clear();
  }
  if (relationIndex != -1) ComboBox2->SetItemIndex(relationIndex);
}

void FindFormBase::fillLists() {
  MonthEdit->clear();
  YearEdit->clear();
  TextEdit->clear();
  DateEdit->clear();
  QStringList captions;
  for (const TFieldsData &field : fields_) {
    const QString caption = offeredCaption(field);
    if (!caption.isEmpty()) captions << caption;
  }
  ComboBox1->SetItems(captions);
  QStringList names;
  for (const TFindConnectTypeName &relation : relations_) names << relation.Name;
  ComboBox2->SetItems(names);
}

void FindFormBase::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Without the flag, showing the window again with the same fields would blank the editors and
  // rebuild the lists; setFieldsArray sets it when there is something new to fill in.
  if (refill_) {
    fillLists();
    refill_ = false;
  }
  ComboBox1->setFocus();
}

// Caption matches in both dialogs. SecondText counts for any find code in the multi dialog but
// only for "Y" in the single one: a "DS" field whose SecondText is the entry matches under Multi,
// not under Simple.
bool FindFormBase::fieldMatches(const TFieldsData &field, const QString &entry) const {
  if (field.Caption == entry) return true;
  if (field.SecondText != entry) return false;
  return kind_ == FindDialogKind::Multi || field.FindCode.toUpper() == QLatin1String("Y");
}

// Undoes what the previous field's setup may have changed: numeric input, a disabled relation
// list, a read-only date, the tint and a missing 相似. pickedId_ is not touched; FieldChange clears
// it only when the new setup asks for that.
void FindFormBase::resetValueEditors() {
  ComboBox3->SetItemIndex(-1);
  YearEdit->clear();
  MonthEdit->clear();
  DateEdit->clear();
  TextEdit->clear();
  TextEdit->EditType = etString;
  ComboBox2->setEnabled(true);
  DateEdit->SetReadOnly(false);
  tintValue(ValueTint::Normal);
  // The test on entry 0 keeps repeated field changes from stacking up further copies.
  if (ComboBox2->count() == 0 || ComboBox2->itemText(0) != kLike) ComboBox2->insertItem(0, kLike);
}

// YearEdit stands for the year and month pair. None hides all the editors and leaves just
// ValueLabel visible.
void FindFormBase::showEditor(FindControl editor) {
  const bool yearMonth = editor == FindControl::YearEdit;
  ValueLabel->setVisible(!yearMonth);
  YearLabel->setVisible(yearMonth);
  MonthLabel->setVisible(yearMonth);
  YearEdit->setVisible(yearMonth);
  MonthEdit->setVisible(yearMonth);
  TextEdit->setVisible(editor == FindControl::TextEdit);
  DateEdit->setVisible(editor == FindControl::DateEdit);
  ComboBox3->setVisible(editor == FindControl::ValueList);
}

void FindFormBase::removeLike() {
  if (ComboBox2->count() > 0 && ComboBox2->itemText(0) == kLike) {
    // QComboBox moves to another entry when its current one is removed; -1 leaves the choice open
    // instead of showing a relation the user never picked.
    const bool wasLike = ComboBox2->currentIndex() == 0;
    ComboBox2->removeItem(0);
    if (wasLike) ComboBox2->SetItemIndex(-1);
  }
}

void FindFormBase::selectEquals(bool enabled) {
  // Selects by position, not by text: 1 is the second entry of the list as it stands, so its
  // meaning depends on whether 相似 is at 0.
  ComboBox2->SetItemIndex(1);
  ComboBox2->setEnabled(enabled);
}

void FindFormBase::tintValue(ValueTint tint) {
  TColor color = qz::colors::clWindowText;
  if (tint == ValueTint::Red) color = qz::colors::clRed;
  if (tint == ValueTint::Blue) color = qz::colors::clBlue;
  DateEdit->SetFontColor(color);
  qz::setFontColor(ValueLabel, color);
}

// The reset must come first, since flags such as numericText and removeLike only switch something
// on. The loop runs on after a match: if two fields fit the entry, both setups are applied in turn
// and the later one's editor and value kind remain.
void FindFormBase::FieldChange() {
  resetValueEditors();
  const QString entry = ComboBox1->currentText();
  for (const TFieldsData &field : fields_) {
    if (!fieldMatches(field, entry)) continue;
    const FieldSetup setup = fieldSetup(field, kind_);
    showEditor(setup.editor);
    valueKind_ = setup.valueKind;
    if (setup.numericText) TextEdit->EditType = etFloat;
    if (setup.clearPickedId) pickedId_.clear();
    if (setup.setPopupFieldName) popupFieldName_ = field.FieldName;
    if (setup.removeLike) removeLike();
    if (setup.relation == RelationRule::FixedEquals) selectEquals(false);
    if (setup.relation == RelationRule::PresetEquals) selectEquals(true);
    DateEdit->SetReadOnly(setup.dateReadOnly);
    tintValue(setup.tint);
    if (setup.editor == FindControl::ValueList && !setup.fillBySelectSql)
      ComboBox3->SetItems(setup.choices);
    if (setup.fillBySelectSql && SelectSQL) {
      ComboBox3->SetItems({});
      SelectSQL(field.FieldName, ComboBox3);
    }
  }
}

// The date is taken from the text of the dialog's TitleLabel, and only on OK; any other way of
// closing leaves DateEdit as it was.
void FindFormBase::pickDate() {
  TDateForm form(this);
  QPalette calendar = form.Calendar->palette();
  calendar.setColor(QPalette::Base, toQColor(CalendarColor));
  form.Calendar->setPalette(calendar);
  form.button_ok->setText(QStringLiteral("确认[F3]"));
  form.button_close->setText(QStringLiteral("关闭[F12]"));
  form.setWindowTitle(QStringLiteral("日期选择窗口"));
  if (DateDialogFont != QFont()) form.setFont(DateDialogFont);
  form.raise();
  if (qz::execDialog(form) == qz::mrOk) DateEdit->SetText(form.TitleLabel->text());
}

void FindFormBase::ValueButtonClick() {
  switch (valueButtonAction(valueKind_, kind_)) {
    case ValueButtonAction::DateDialog:
      pickDate();
      break;
    case ValueButtonAction::Popup:
      // A condition picked earlier may have fixed the relation through applyOutcome; a new pick
      // starts with the list enabled again.
      if (valueKind_ == QLatin1String("BF")) ComboBox2->setEnabled(true);
      if (PopupWindow) {
        pickedValue_ = DateEdit->text();
        // Emptied before the call so that an empty id afterwards means nothing was picked. In that
        // case DateEdit keeps its text, but the former id is gone.
        pickedId_.clear();
        PopupWindow(pickedValue_, pickedId_, popupFieldName_);
        if (!pickedId_.isEmpty()) DateEdit->SetText(pickedValue_);
      }
      break;
    case ValueButtonAction::None:
      break;
  }
}

// Takes the hidden editors along too; FieldChange has blanked them, so no text typed for an
// earlier field gets in.
FindInput FindFormBase::currentInput() const {
  FindInput in;
  in.fieldText = ComboBox1->currentText();
  in.relationText = ComboBox2->currentText();
  in.relationEnabled = ComboBox2->isEnabled();
  in.text = TextEdit->text();
  in.listValue = ComboBox3->currentText();
  in.year = YearEdit->text();
  in.month = MonthEdit->text();
  in.date = DateEdit->text();
  in.pickedValue = pickedValue_;
  // The picker's answer is an id or a condition, by the field's kind.
  in.pickedId = pickedId_;
  in.pickedCondition = pickedId_;
  return in;
}

void FindFormBase::focusControl(FindControl control) {
  QWidget *target = nullptr;
  switch (control) {
    case FindControl::FieldList:
      target = ComboBox1;
      break;
    case FindControl::RelationList:
      target = ComboBox2;
      break;
    case FindControl::TextEdit:
      target = TextEdit;
      break;
    case FindControl::YearEdit:
      target = YearEdit;
      break;
    case FindControl::MonthEdit:
      target = MonthEdit;
      break;
    case FindControl::DateEdit:
      target = DateEdit;
      break;
    case FindControl::ValueList:
      target = ComboBox3;
      break;
    case FindControl::AndButton:
      // This class has no member for that button, so it is looked up by object name; in a window
      // without one the result is null and the focus stays put.
      target = findChild<QWidget *>(QStringLiteral("AndButton"));
      break;
    case FindControl::None:
      break;
  }
  if (target && target->isVisible() && target->isEnabled()) target->setFocus();
}

void FindFormBase::refuse(const QString &message, FindControl focus) {
  ShowPromptMessage(message);
  focusControl(focus);
}

// A change other than None comes with a picked condition whose "@" part was cut. It replaces
// pickedId_, so the next currentInput passes the shortened condition on.
void FindFormBase::applyOutcome(const FindOutcome &outcome) {
  if (outcome.relationChange == RelationChange::None) return;
  pickedId_ = outcome.pickedCondition;
  if (outcome.relationChange == RelationChange::FixEquals)
    selectEquals(false);
  else
    ComboBox2->setEnabled(true);
}

void FindFormBase::SureButtonClick() {
  allData_ = false;
  confirm();
}

void FindFormBase::AllDataButtonClick() {
  clearForAllData();
  allData_ = true;
  // Closes with the same mrOk that FindDialogComponent::run reports as true for a confirmed
  // search; allData_ is what tells the two apart.
  done(qz::mrOk);
}

void FindFormBase::CloseButtonClick() { done(qz::mrCancel); }

void FindFormBase::keyPressEvent(QKeyEvent *event) {
  // No cancel button: Escape does not close the window.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Climbs from the widget that got the key to the search control around it, stopping at the window.
// For a widget outside these controls, such as a button, it returns the widget itself, which
// matches none of the comparisons in eventFilter.
QObject *FindFormBase::ownerControl(QObject *object) const {
  // Keys reach the inner parts of a control first (the line edit of an editable list).
  for (QObject *o = object; o && o != this; o = o->parent())
    if (o == ComboBox1 || o == ComboBox2 || o == ComboBox3 || o == TextEdit || o == YearEdit ||
        o == MonthEdit || o == DateEdit)
      return o;
  return object;
}

bool FindFormBase::eventFilter(QObject *object, QEvent *event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(object, event);
  auto *key = static_cast<QKeyEvent *>(event);
  QObject *watched = ownerControl(object);
  if (key->key() == Qt::Key_F3) {
    SureButtonClick();
    return true;
  }
  if (key->key() == Qt::Key_F12) {
    CloseButtonClick();
    return true;
  }
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const bool simple = kind_ == FindDialogKind::Simple;
  // Enter opens the picker here, so DateEdit is kept out of the moving group below, where Enter
  // goes to the next control.
  if (watched == DateEdit && enter && DateEdit->isVisible()) {
    ValueButtonClick();
    return true;
  }
  const bool moving = watched == ComboBox1 || watched == ComboBox2 || watched == TextEdit ||
                      watched == YearEdit || watched == MonthEdit;
  if (moving && enter) {
    focusNextChild();
    return true;
  }
  // Enter from the moving controls has returned by now, so apart from ComboBox3 this concerns Left
  // and Right in the single-condition dialog. Left in TextEdit goes to the previous control there,
  // while in the multi dialog it reaches the edit itself.
  if (watched == ComboBox3 || (simple && moving)) {
    if (key->key() == Qt::Key_Left) {
      focusPreviousChild();
      return true;
    }
    // Enter in the value list moves on as in the other editors.
    if (key->key() == Qt::Key_Right || enter) {
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(object, event);
}

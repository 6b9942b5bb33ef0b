/*
 * Shows one position's definition in a small dialog and hands the edited values to
 * saveSlotDefinition for the window's level. FormShow fills the controls from the public fields
 * and locks the choices that the slot does not leave open; QZComboBox1Change applies similar locks
 * as the user picks another slot. Button_okClick gathers the controls into a SlotDefinitionEdit,
 * and either shows the refusal and stays open or copies the result back into the same fields and
 * closes.
 */
#include "structure/FieldDefinitionEditorForm.h"

#include <QCheckBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>

#include "library/FieldSlots.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Messages.h"
#include "structure/StructureWindows.h"

using namespace qz::fielddefinitions;
namespace fs = qz::fieldslots;

// The level is kept by reference and must outlive the window. archiveLevel() and itemLevel()
// return function statics, which do.
TFieldDefinitionEditorForm::TFieldDefinitionEditorForm(const DefinitionLevel &level, QWidget *owner)
    : TPanelDialog(owner,
                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                   QStringLiteral("字段选择窗口"), QFrame::Raised),
      level_(level) {
  auto makeLabel = [this](const char *name, const QString &caption) {
    auto *label = new QLabel(caption, Panel1);
    label->setObjectName(QString::fromLatin1(name));
    return label;
  };
  Label1 = makeLabel("Label1", QStringLiteral("字段名称"));
  Label2 = makeLabel("Label2", QStringLiteral("字段选择"));
  Label3 = makeLabel("Label3", QStringLiteral("输入方式选择"));

  QZEdit1 = new TQZEdit(Panel1);
  QZEdit1->setObjectName(QStringLiteral("QZEdit1"));
  QZEdit1->SetMaxLength(12);

  QZComboBox1 = new TQZComboBox(Panel1);
  QZComboBox1->setObjectName(QStringLiteral("QZComboBox1"));
  // This style accepts typed text, so the text need not be an entry of the list; the input-kind
  // list below takes only its two entries.
  QZComboBox1->SetStyle(csDropDown);
  QZComboBox1->SetItems(fs::slotChoiceTexts());
  QZComboBox1->SetText(QString());
  QZComboBox1->setMaxVisibleItems(25);
  // Typing opens the list of the entries that begin with what was typed.
  if (QCompleter *completer = QZComboBox1->completer())
    completer->setCompletionMode(QCompleter::PopupCompletion);

  QZComboBox2 = new TQZComboBox(Panel1);
  QZComboBox2->setObjectName(QStringLiteral("QZComboBox2"));
  QZComboBox2->SetStyle(csDropDownList);
  QZComboBox2->SetItems({TypedInput, ListedInput});

  CheckBox1 = new QCheckBox(QStringLiteral("是排序字段"), Panel1);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox2 = new QCheckBox(QStringLiteral("是否重复提示"), Panel1);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));

  Button_ok = addButton("Button_ok", QStringLiteral("确定"));
  Button_Close = addButton("Button_Close", QStringLiteral("关闭"));

  auto *grid = new QGridLayout(Panel1);
  grid->setContentsMargins(10, 8, 10, 6);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(5);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(QZEdit1, 0, 1, 1, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(QZComboBox1, 1, 1, 1, 2);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(QZComboBox2, 2, 1, 1, 2);
  grid->addWidget(CheckBox1, 3, 1);
  grid->addWidget(CheckBox2, 3, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);

  placeButtons({.margins = {4, 4, 4, 6}, .spacing = 6, .buttonGap = 12, .size = {369, 149}});

  // Handlers are attached last, so filling the lists above cannot run them.
  QZComboBox1->OnChange = [this](QObject *sender) { QZComboBox1Change(sender); };
  Button_ok->OnClick = [this](QObject *sender) { Button_okClick(sender); };
  Button_Close->OnClick = [this](QObject *sender) { Button_CloseClick(sender); };
}

void TFieldDefinitionEditorForm::FormCreate() {
  TForm::FormCreate();
  qz::giveColours(QZEdit1, EditColor, FocusColor);
  for (TQZComboBox *list : {QZComboBox1, QZComboBox2}) {
    qz::giveColours(list, EditColor, FocusColor);
  }
}

// Must run after the caller has set the fields. The sort box is not touched here, so the caller's
// tick stands.
void TFieldDefinitionEditorForm::FormShow() {
  QZEdit1->SetText(DisplayName);
  const bool repeatBox = repeatBoxShownFor(level_, FieldType);
  CheckBox2->setVisible(repeatBox);
  // Ticked only when the box is shown and Iteration is exactly 1; a 1 stored for a type without
  // the box does not count.
  CheckBox2->setChecked(repeatBox && Iteration == 1);
  // Both "DT" and "D" mean input from a list; any other find type shows as typed input.
  const bool listed = FindType == QStringLiteral("DT") || FindType == QStringLiteral("D");
  QZComboBox2->SetText(listed ? ListedInput : TypedInput);

  QZComboBox1->setEnabled(true);
  QZComboBox2->setEnabled(true);
  // A column that is no slot of this level gives nothing: the kind list then starts empty and both
  // lists stay enabled, as for a position not yet defined.
  const auto slot = fs::slotOfColumn(FieldName, level_.Prefix);
  QZComboBox1->SetText(slot ? slot->ChoiceText : QString());
  if (slot) {
    switch (slot->Family) {
      case fs::SlotFamily::Id:
      case fs::SlotFamily::Name:
      case fs::SlotFamily::Note:
        // Id, name and note are bound to their positions, so neither the slot nor the input kind
        // can change. The disabled kind list also tells saveSlotDefinition to refuse an empty
        // caption.
        QZComboBox1->setEnabled(false);
        QZComboBox2->SetText(TypedInput);
        QZComboBox2->setEnabled(false);
        break;
      case fs::SlotFamily::Date:
        // A date slot may still be exchanged for another slot, but its input kind is not open to
        // choice.
        QZComboBox2->setEnabled(false);
        break;
      case fs::SlotFamily::Text:
      case fs::SlotFamily::Number:
        break;
    }
  }
  QZEdit1->setFocus(Qt::OtherFocusReason);
}

void TFieldDefinitionEditorForm::QZComboBox1Change(QObject *) {
  const QString kind = QZComboBox1->Text();
  // Matched by part of the text, so an entry with more text around these words counts too.
  const bool date = kind.contains(QStringLiteral("日期字段"));
  if (level_.RepeatBoxFollowsChoice) CheckBox2->setVisible(!date);
  if (date) {
    QZComboBox2->SetText(ListedInput);
    QZComboBox2->setEnabled(false);
  } else if (kind.contains(QStringLiteral("数据字段")) || kind == QStringLiteral("编号字段") ||
             kind == QStringLiteral("名称字段") || kind == QStringLiteral("备注字段")) {
    // Numbers and the three fixed slots take typed input only. This branch locks the input kind
    // but, unlike FormShow, leaves the slot list open.
    QZComboBox2->SetText(TypedInput);
    QZComboBox2->setEnabled(false);
  } else {
    // Any other text, a text slot or a half-typed entry, leaves the input kind open and keeps its
    // last value.
    QZComboBox2->setEnabled(true);
  }
}

void TFieldDefinitionEditorForm::Button_okClick(QObject *) {
  SlotDefinitionEdit edit;
  edit.Caption = QZEdit1->Text();
  edit.FieldKindText = QZComboBox1->Text();
  // Passes on the lock set in FormShow, which decides whether an empty caption may clear the
  // position.
  edit.FieldKindEnabled = QZComboBox1->isEnabled();
  edit.InputKindText = QZComboBox2->Text();
  edit.SortKey = CheckBox1->isChecked();
  edit.ReportRepeats = CheckBox2->isChecked();
  edit.FieldName = FieldName;
  edit.FieldOrder = FieldOrder;

  const SlotDefinitionResult result = saveSlotDefinition(level_, edit);
  if (!result.Ok) {
    ShowPromptMessage(result.Message);
    switch (result.Focus) {
      case EditorFocus::Caption:
        QZEdit1->setFocus(Qt::OtherFocusReason);
        break;
      case EditorFocus::FieldKind:
        // A locked list cannot take the focus, so it stays where it was.
        if (QZComboBox1->isEnabled()) QZComboBox1->setFocus(Qt::OtherFocusReason);
        break;
      case EditorFocus::InputKind:
        if (QZComboBox2->isEnabled()) QZComboBox2->setFocus(Qt::OtherFocusReason);
        break;
      case EditorFocus::None:
        break;
    }
    // No modal result is set, so the window stays open with the input intact and the public fields
    // unchanged.
    return;
  }
  // After clearing, DisplayName becomes "未定义" and the other five fields become empty, so the
  // caller can tell a cleared position from a saved one.
  FieldName = result.FieldName;
  DisplayName = result.FieldDisplayName;
  FieldType = result.FieldType;
  FindType = result.FieldFindType;
  FieldWidth = result.FieldWidth;
  DisplayWidth = result.FieldDisplayWidth;
  SetModalResult(qz::mrOk);
}

void TFieldDefinitionEditorForm::Button_CloseClick(QObject *) { SetModalResult(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_FieldDefinitionEditorForm.cpp"

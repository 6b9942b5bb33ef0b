#include "structure/SelectArchiveDetailFieldFormUnit.h"

#include <QCheckBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "library/FieldSlots.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Messages.h"
#include "structure/DetailFieldDefinitions.h"
#include "structure/StructureWindows.h"

using namespace qz::detailfields;
namespace fs = qz::fieldslots;

TSelectArchiveDetailFieldForm::TSelectArchiveDetailFieldForm(QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("SelectArchiveDetailFieldForm"));
  setWindowTitle(QStringLiteral("字段选择窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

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

  Button_ok = new TBitBtn(QStringLiteral("确定"), this);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_Close = new TBitBtn(QStringLiteral("关闭"), this);
  Button_Close->setObjectName(QStringLiteral("Button_Close"));
  for (TBitBtn *button : {Button_ok, Button_Close}) button->setFixedSize(75, 25);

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

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button_ok);
  buttons->addSpacing(12);
  buttons->addWidget(Button_Close);
  buttons->addStretch(1);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 6);
  layout->setSpacing(6);
  layout->addWidget(Panel1, 1);
  layout->addLayout(buttons);
  setFixedSize(369, 149);

  QZComboBox1->OnChange = [this](QObject *sender) { QZComboBox1Change(sender); };
  Button_ok->OnClick = [this](QObject *sender) { Button_okClick(sender); };
  Button_Close->OnClick = [this](QObject *sender) { Button_CloseClick(sender); };
}

void TSelectArchiveDetailFieldForm::FormCreate() {
  TForm::FormCreate();
  QZEdit1->SetColor(EditColor);
  QZEdit1->NormalColor = EditColor;
  QZEdit1->ColorOnFocus = FocusColor;
  for (TQZComboBox *list : {QZComboBox1, QZComboBox2}) {
    list->SetColor(EditColor);
    list->NormalColor = EditColor;
    list->ColorOnFocus = FocusColor;
  }
}

void TSelectArchiveDetailFieldForm::showEvent(QShowEvent *event) {
  TForm::showEvent(event);
  if (event->spontaneous()) return;
  qz::centreOnScreen(this);
  FormShow();
}

void TSelectArchiveDetailFieldForm::keyPressEvent(QKeyEvent *event) {
  // "确定" is the window's cancel button: Esc presses it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    Button_ok->click();
    return;
  }
  TForm::keyPressEvent(event);
}

void TSelectArchiveDetailFieldForm::FormShow() {
  QZEdit1->SetText(FieldDisplayName);
  // Repeats are reported only for text slots.
  const bool text = FieldType == QStringLiteral("String");
  CheckBox2->setVisible(text);
  CheckBox2->setChecked(text && FieldIteration == 1);
  const bool listed = FieldFindType == QStringLiteral("DT") || FieldFindType == QStringLiteral("D");
  QZComboBox2->SetText(listed ? ListedInput : TypedInput);

  QZComboBox1->setEnabled(true);
  QZComboBox2->setEnabled(true);
  const auto slot = fs::slotOfColumn(FieldName, fs::DetailPrefix);
  QZComboBox1->SetText(slot ? slot->ChoiceText : QString());
  if (slot) {
    switch (slot->Family) {
      case fs::SlotFamily::Id:
      case fs::SlotFamily::Name:
      case fs::SlotFamily::Note:
        QZComboBox1->setEnabled(false);
        QZComboBox2->SetText(TypedInput);
        QZComboBox2->setEnabled(false);
        break;
      case fs::SlotFamily::Date:
        QZComboBox2->setEnabled(false);
        break;
      case fs::SlotFamily::Text:
      case fs::SlotFamily::Number:
        break;
    }
  }
  QZEdit1->setFocus(Qt::OtherFocusReason);
}

void TSelectArchiveDetailFieldForm::QZComboBox1Change(QObject *) {
  const QString kind = QZComboBox1->Text();
  if (kind.contains(QStringLiteral("日期字段"))) {
    QZComboBox2->SetText(ListedInput);
    QZComboBox2->setEnabled(false);
  } else if (kind.contains(QStringLiteral("数据字段")) || kind == QStringLiteral("编号字段") ||
             kind == QStringLiteral("名称字段") || kind == QStringLiteral("备注字段")) {
    QZComboBox2->SetText(TypedInput);
    QZComboBox2->setEnabled(false);
  } else {
    QZComboBox2->setEnabled(true);
  }
}

void TSelectArchiveDetailFieldForm::Button_okClick(QObject *) {
  SlotDefinitionEdit edit;
  edit.Caption = QZEdit1->Text();
  edit.FieldKindText = QZComboBox1->Text();
  edit.FieldKindEnabled = QZComboBox1->isEnabled();
  edit.InputKindText = QZComboBox2->Text();
  edit.SortKey = CheckBox1->isChecked();
  edit.ReportRepeats = CheckBox2->isChecked();
  edit.FieldName = FieldName;
  edit.FieldOrder = FieldOrder;

  const SlotDefinitionResult result = saveSlotDefinition(edit);
  if (!result.Ok) {
    ShowPromptMessage(result.Message);
    switch (result.Focus) {
      case EditorFocus::Caption:
        QZEdit1->setFocus(Qt::OtherFocusReason);
        break;
      case EditorFocus::FieldKind:
        if (QZComboBox1->isEnabled()) QZComboBox1->setFocus(Qt::OtherFocusReason);
        break;
      case EditorFocus::InputKind:
        if (QZComboBox2->isEnabled()) QZComboBox2->setFocus(Qt::OtherFocusReason);
        break;
      case EditorFocus::None:
        break;
    }
    return;
  }
  FieldName = result.FieldName;
  FieldDisplayName = result.FieldDisplayName;
  FieldType = result.FieldType;
  FieldFindType = result.FieldFindType;
  FieldWidth = result.FieldWidth;
  FieldDisplayWidth = result.FieldDisplayWidth;
  SetModalResult(qz::mrOk);
}

void TSelectArchiveDetailFieldForm::Button_CloseClick(QObject *) { SetModalResult(qz::mrCancel); }

bool TSelectArchiveDetailFieldForm::GetSlotSpec(const QString &column, QString &fieldType,
                                                QString &fieldWidth, QString &fieldDisplayWidth,
                                                QString &fieldFindType) {
  return fs::DefaultFieldSpec(column, fs::DetailPrefix, fieldType, fieldWidth, fieldDisplayWidth,
                              fieldFindType);
}

QString TSelectArchiveDetailFieldForm::ColumnOfSlotChoice(const QString &choiceText) {
  return fs::SlotKindToFieldName(choiceText, fs::DetailPrefix);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectArchiveDetailFieldFormUnit.cpp"

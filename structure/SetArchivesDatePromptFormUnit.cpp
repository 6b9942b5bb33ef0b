#include "structure/SetArchivesDatePromptFormUnit.h"

#include <QGridLayout>
#include <QLabel>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "platform/ui/Messages.h"
#include "structure/StructureWindows.h"

TSetArchivesDatePromptForm::TSetArchivesDatePromptForm(QWidget *owner)
    : TPanelDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
                   QStringLiteral("档案提醒字段选择设置窗口"), QFrame::Sunken) {
  setObjectName(QStringLiteral("SetArchivesDatePromptForm"));
  Label1 = new QLabel(QStringLiteral("提醒字段选择"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral("提醒天数输入"), Panel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  QZDBComboBox1 = new TQZComboBox(Panel1);
  QZDBComboBox1->setObjectName(QStringLiteral("QZDBComboBox1"));
  QZDBComboBox1->SetStyle(csDropDownList);
  QZDBComboBox1->setFixedWidth(160);
  QZEdit1 = new TQZEdit(Panel1);
  QZEdit1->setObjectName(QStringLiteral("QZEdit1"));
  QZEdit1->EditType = etInteger;
  QZEdit1->setFixedWidth(160);
  auto *grid = new QGridLayout(Panel1);
  grid->setContentsMargins(0, 12, 0, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(14);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(3, 1);
  grid->addWidget(Label1, 0, 1);
  grid->addWidget(QZDBComboBox1, 0, 2);
  grid->addWidget(Label2, 1, 1);
  grid->addWidget(QZEdit1, 1, 2);

  Button_ok = addButton("Button_ok", QStringLiteral("确定"));
  placeButtons({.margins = {8, 8, 8, 10}, .spacing = 10, .buttonGap = 0, .size = {383, 172}});

  Button_ok->OnClick = [this](QObject *sender) { Button_okClick(sender); };
}

void TSetArchivesDatePromptForm::FormShow() {
  qz::giveColours(QZDBComboBox1, EditColor, FocusColor);
  qz::giveColours(QZEdit1, EditColor, FocusColor);
  // The caption saved last is chosen again; of several equal items the last one.
  const QString saved = ReadSetting(QStringLiteral("提醒名称"));
  int chosen = -1;
  for (int i = 0; i < QZDBComboBox1->count(); ++i)
    if (QZDBComboBox1->itemText(i) == saved) chosen = i;
  QZDBComboBox1->SetItemIndex(chosen);
  QZEdit1->SetText(QString::number(ReminderDays));
}

void TSetArchivesDatePromptForm::Button_okClick(QObject *) {
  // Without a slot chosen no days are needed.
  if (!QZDBComboBox1->Text().trimmed().isEmpty() && QZEdit1->Text().isEmpty()) {
    ShowPromptMessage(QStringLiteral("必须输入提醒天数"));
    QZEdit1->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The caller reads the two texts whatever the result: the dialog never answers OK.
  SetModalResult(qz::mrCancel);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SetArchivesDatePromptFormUnit.cpp"

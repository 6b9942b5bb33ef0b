/*
 * Shows the stored numbering, reminder and backup settings as check boxes and a radio group, and
 * writes them all back when the button is pressed. Each show that the program makes runs FormShow,
 * which reads the settings afresh. Button_okClick saves them, updates the global
 * ArchiveNumberingMode and ends the dialog; Esc takes the same path through reject, so it does not
 * discard changes.
 */
#include "shell/SetAutoIDFormUnit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RadioGroup.h"

namespace {

// These two words are what Button_okClick stores for the on/off settings, so changing them changes
// saved data and not just wording.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

}  // namespace

TSetAutoIDForm::TSetAutoIDForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("SetAutoIDForm"));
  setWindowTitle(QStringLiteral("编号方式设置窗口"));
  // No border icons: the window is left by its button only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont(QStringLiteral("宋体"), 9));
  setFixedSize(604, 214);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto makeBox = [this](const char *name, const QString &caption) {
    auto *box = new QCheckBox(caption, Panel1);
    box->setObjectName(QString::fromLatin1(name));
    return box;
  };
  CheckBox1 = makeBox("CheckBox1", QStringLiteral("系统自动填写档案编号"));
  CheckBox2 = makeBox("CheckBox2", QStringLiteral("系统自动填写档案明细编号"));
  CheckBox3 = makeBox("CheckBox3", QStringLiteral("系统自动填写档案借阅编号"));
  CheckBox5 = makeBox("CheckBox5", QStringLiteral("启动借阅档案过期未还提醒"));
  CheckBox4 = makeBox("CheckBox4", QStringLiteral("系统自动备份数据"));
  auto *boxes = new QVBoxLayout(Panel1);
  boxes->setContentsMargins(14, 8, 14, 8);
  boxes->setSpacing(4);
  // CheckBox5 stands above CheckBox4 on the panel; the order of this list is the order on screen.
  for (QCheckBox *box : {CheckBox1, CheckBox2, CheckBox3, CheckBox5, CheckBox4})
    boxes->addWidget(box);
  boxes->addStretch(1);

  RadioGroup1 = new TRadioGroup(this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setTitle(QStringLiteral("档案编号方式及重复检查设置"));
  RadioGroup1->SetColumns(2);
  // The position of an item is its stored value: 0 is one numbering for all archives, 1 by top
  // category, 2 by category, 3 no check for repeats. Moving an item would change the meaning of
  // settings already saved.
  RadioGroup1->SetItems({QStringLiteral("统一档案编号"), QStringLiteral("按一级档案类别编号"),
                         QStringLiteral("按档案类别编号"), QStringLiteral("不检查重复编号")});

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Button_ok = new QPushButton(QStringLiteral("确定"), Panel2);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_ok->setFixedSize(75, 25);
  Button_ok->setDefault(true);
  auto *bottom = new QHBoxLayout(Panel2);
  bottom->setContentsMargins(6, 4, 6, 4);
  bottom->addStretch(1);
  bottom->addWidget(Button_ok);
  bottom->addStretch(1);

  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(Panel1, 1);
  top->addWidget(RadioGroup1, 1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(6);
  layout->addLayout(top, 1);
  layout->addWidget(Panel2);

  connect(Button_ok, &QPushButton::clicked, this, &TSetAutoIDForm::Button_okClick);
}

void TSetAutoIDForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored. Reading the settings again then would wipe out ticks not yet saved.
  if (!event->spontaneous()) FormShow();
}

void TSetAutoIDForm::FormShow() {
  CheckBox1->setChecked(IsSettingOn(QStringLiteral("档案编号")));
  CheckBox2->setChecked(IsSettingOn(QStringLiteral("档案明细编号")));
  CheckBox3->setChecked(IsSettingOn(QStringLiteral("档案借阅编号")));
  CheckBox5->setChecked(IsSettingOn(QStringLiteral("过期未还提醒")));
  // Replaces the caption given in the constructor, because the word for the items is held in
  // DetailKindName.
  CheckBox2->setText(QStringLiteral("系统自动填写") + DetailKindName + QStringLiteral("编号"));
  // This setting is stored as a negative, "no automatic backup", so the box shows its opposite and
  // Button_okClick turns it round again when saving.
  CheckBox4->setChecked(!IsSettingOn(QStringLiteral("不自动数据备份")));
  LoadArchiveNumberingMode();
  // The radio group takes its choice from the global, so LoadArchiveNumberingMode has to run
  // first.
  RadioGroup1->SetItemIndex(ArchiveNumberingMode);
}

void TSetAutoIDForm::Button_okClick() {
  SaveSetting(QStringLiteral("档案编号"), CheckBox1->isChecked() ? kYes : kNo);
  SaveSetting(QStringLiteral("档案明细编号"), CheckBox2->isChecked() ? kYes : kNo);
  SaveSetting(QStringLiteral("档案借阅编号"), CheckBox3->isChecked() ? kYes : kNo);
  SaveSetting(QStringLiteral("过期未还提醒"), CheckBox5->isChecked() ? kYes : kNo);
  SaveSetting(QStringLiteral("不自动数据备份"), CheckBox4->isChecked() ? kNo : kYes);
  // With no item chosen the index is -1, which becomes 0, the single numbering for all archives.
  const int mode = qMax(0, RadioGroup1->ItemIndex());
  SaveSetting(QStringLiteral("分类编号"), QString::number(mode));
  // The global follows the stored value at once, so the running program need not load the setting
  // again.
  ArchiveNumberingMode = mode;
  done(qz::mrOk);
}

// Esc presses the one button: the settings are saved as with OK.
void TSetAutoIDForm::reject() { Button_ok->click(); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SetAutoIDFormUnit.cpp"

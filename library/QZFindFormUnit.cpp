/*
 * Collects several search conditions in a dialog built on FindFormBase. A click on DownButton
 * passes the base editors' input through buildCondition and stores the outcome in conditions_, the
 * one source for the list box, the state of SureButton and the results callers read. showLines
 * redraws the list from that store, so it has to run after conditions are added or removed.
 * confirm closes the form only when finish accepts what was collected.
 */
#include "library/QZFindFormUnit.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

using namespace qz::find;

TQZFindForm::TQZFindForm(QWidget *parent) : FindFormBase(FindDialogKind::Multi, parent) {
  setObjectName(QStringLiteral("QZFindForm"));
  LogicGroup = new QGroupBox(QStringLiteral("查找逻辑"), upperPanel());
  LogicGroup->setObjectName(QStringLiteral("LogicGroup"));
  AndButton = new QRadioButton(QStringLiteral("并且"), LogicGroup);
  AndButton->setObjectName(QStringLiteral("AndButton"));
  OrButton = new QRadioButton(QStringLiteral("或者"), LogicGroup);
  OrButton->setObjectName(QStringLiteral("OrButton"));
  auto *logic = new QHBoxLayout(LogicGroup);
  logic->setContentsMargins(8, 2, 8, 2);
  logic->addWidget(AndButton);
  logic->addWidget(OrButton);
  upperLayout()->addWidget(LogicGroup, 0, 4, 2, 1);

  DownButton = new QPushButton(QStringLiteral("增加"), this);
  DownButton->setObjectName(QStringLiteral("DownButton"));
  ClearButton = new QPushButton(QStringLiteral("清除"), this);
  ClearButton->setObjectName(QStringLiteral("ClearButton"));
  ClearButton->setEnabled(false);
  // Stays off until showLines finds at least one stored condition.
  SureButton->setEnabled(false);
  for (QPushButton *button : {DownButton, ClearButton, SureButton, AllDataButton, CloseButton})
    addButton(button);

  ListBox1 = new TListBox(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setMinimumHeight(120);
  // The unchecked cast relies on the base constructor having installed a QVBoxLayout.
  static_cast<QVBoxLayout *>(layout())->addWidget(ListBox1, 1);

  setTabOrder(ComboBox1, ComboBox2);
  connect(DownButton, &QPushButton::clicked, this, &TQZFindForm::DownButtonClick);
  connect(ClearButton, &QPushButton::clicked, this, &TQZFindForm::ClearButtonClick);
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { checkClearButton(); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { checkClearButton(); });
  installKeyPreview();
}

void TQZFindForm::clearAll() {
  clearEditors();
  conditions_.clear();
  showLines();
}

void TQZFindForm::showLines() {
  ListBox1->clear();
  ListBox1->addItems(conditions_.lines());
  SureButton->setEnabled(!conditions_.isEmpty());
}

void TQZFindForm::checkClearButton() {
  ClearButton->setEnabled(!ListBox1->selectedItems().isEmpty());
}

void TQZFindForm::DownButtonClick() {
  const FindInput input = currentInput();
  const FindOutcome built =
      buildCondition(fields(), relations(), input, SqlType, FindDialogKind::Multi);
  applyOutcome(built);
  if (!built.ok) {
    refuse(built.message, built.focus);
    return;
  }
  // Neither radio button is checked at construction, so None is a real case; add decides whether
  // it is acceptable, and a refusal points the user to AndButton.
  Connector connector = Connector::None;
  if (AndButton->isChecked()) connector = Connector::And;
  if (OrButton->isChecked()) connector = Connector::Or;
  QString message;
  if (!conditions_.add(built, connector, input, &message)) {
    refuse(message, FindControl::AndButton);
    return;
  }
  showLines();
}

void TQZFindForm::ClearButtonClick() {
  const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
  if (selected.isEmpty()) return;
  // Removes one condition per click, the topmost selected: with rows 3 and 1 selected out of 4,
  // `first` goes from 4 to 3 to 1. The row serves directly as the index into conditions_, so the
  // list must keep the order of that store.
  int first = ListBox1->count();
  for (QListWidgetItem *item : selected) first = std::min(first, ListBox1->row(item));
  conditions_.removeAt(first);
  showLines();
  ClearButton->setEnabled(false);
}

void TQZFindForm::confirm() {
  if (!conditions_.finish()) {
    refuse(QStringLiteral("没有查找表达式"), FindControl::FieldList);
    return;
  }
  done(qz::mrOk);
}

// Unlike clearAll, leaves the editors as they are.
void TQZFindForm::clearForAllData() {
  conditions_.clear();
  showLines();
}

bool TQZFindForm::eventFilter(QObject *watched, QEvent *event) {
  // Focus that arrives by keyboard brings no click signal, so the button state is refreshed here
  // too. The event still goes on to the base filter.
  if (watched == ListBox1 && event->type() == QEvent::FocusIn) checkClearButton();
  return FindFormBase::eventFilter(watched, event);
}

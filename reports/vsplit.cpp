/*
 * Builds the dialog's whole content, one spin box centred by a stretch on either side; its range
 * of 2 to 50 is the only limit on the count set here, and 2 is preselected.
 */
#include "reports/vsplit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>

TVSplitForm::TVSplitForm(QWidget *owner)
    : TDesignerDialog(owner, QStringLiteral("VSplitForm"), QStringLiteral("横向拆分单元格")) {
  GroupBox1 = new QGroupBox(QStringLiteral("拆分个数"), this);
  SplitCount = new QSpinBox(GroupBox1);
  SplitCount->setObjectName(QStringLiteral("SplitCount"));
  SplitCount->setRange(2, 50);
  SplitCount->setValue(2);
  SplitCount->setFixedWidth(80);
  auto *row = new QHBoxLayout(GroupBox1);
  row->addStretch(1);
  row->addWidget(SplitCount);
  row->addStretch(1);
  ContentLayout()->addWidget(GroupBox1);
  FinishLayout(240, 130);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_vsplit.cpp"

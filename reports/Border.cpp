/*
 * Builds a dialog with a check box and a width box for each side of a cell, and two buttons that
 * switch the four sides together. ShowLines fills the widgets, which are themselves the only store
 * of the values: the form keeps no copy beside them.
 */
#include "reports/Border.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>

TBorderForm::TBorderForm(QWidget *owner)
    : TDesignerDialog(owner, QStringLiteral("BorderForm"), QStringLiteral("边框线")) {
  GroupBox1 = new QGroupBox(QStringLiteral("边框线"), this);
  auto *grid = new QGridLayout(GroupBox1);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  // The two pointers are taken by reference, so each call fills a pair of the form's fields. Those
  // fields have no initial value, so nothing may use them before their call has run.
  auto line = [this, grid](int row, const char *name, const char *caption, QCheckBox *&box,
                           QSpinBox *&width) {
    box = new QCheckBox(QString::fromUtf8(caption), GroupBox1);
    box->setObjectName(QString::fromLatin1(name));
    width = new QSpinBox(GroupBox1);
    // The object name comes from the check box, not from the field: LeftWidth is found as
    // "LeftLineWidth".
    width->setObjectName(QString::fromLatin1(name) + QStringLiteral("Width"));
    width->setRange(1, 6);
    width->setValue(1);
    width->setFixedWidth(60);
    grid->addWidget(box, row, 0);
    grid->addWidget(width, row, 1);
  };
  line(0, "LeftLine", "左边线", LeftLine, LeftWidth);
  line(1, "TopLine", "上边线", TopLine, TopWidth);
  line(2, "RightLine", "右边线", RightLine, RightWidth);
  line(3, "BottomLine", "下边线", BottomLine, BottomWidth);

  AddAllButton = new TBitBtn(QStringLiteral("添加全部"), this);
  AddAllButton->setObjectName(QStringLiteral("AddAllButton"));
  RemoveAllButton = new TBitBtn(QStringLiteral("取消全部"), this);
  RemoveAllButton->setObjectName(QStringLiteral("RemoveAllButton"));
  for (TBitBtn *b : {AddAllButton, RemoveAllButton}) {
    // Qt makes push buttons in a dialog auto-default, so Enter in a width box could otherwise
    // press one of these.
    b->setAutoDefault(false);
    b->setMinimumSize(75, 25);
  }
  AddAllButton->OnClick = [this](QObject *) { AddAllButtonClick(); };
  RemoveAllButton->OnClick = [this](QObject *) { RemoveAllButtonClick(); };
  auto *side = new QVBoxLayout;
  side->addStretch(1);
  side->addWidget(AddAllButton);
  side->addWidget(RemoveAllButton);
  side->addStretch(1);

  auto *row = new QHBoxLayout;
  row->addWidget(GroupBox1, 1);
  row->addLayout(side);
  ContentLayout()->addLayout(row);
  FinishLayout(300, 210);
}

// Widths are set for sides that are off as well. A left width of 0 shows as 1, and a right width
// of 9 as 6.
void TBorderForm::ShowLines(bool left, bool top, bool right, bool bottom, int leftWidth,
                            int topWidth, int rightWidth, int bottomWidth) {
  LeftLine->setChecked(left);
  TopLine->setChecked(top);
  RightLine->setChecked(right);
  BottomLine->setChecked(bottom);
  // The boxes hold their values within 1 to 6.
  LeftWidth->setValue(leftWidth);
  TopWidth->setValue(topWidth);
  RightWidth->setValue(rightWidth);
  BottomWidth->setValue(bottomWidth);
}

void TBorderForm::AddAllButtonClick() {
  for (QCheckBox *box : {LeftLine, TopLine, RightLine, BottomLine}) box->setChecked(true);
}

// Only the checks are cleared; the widths stay, so switching the sides on again brings the earlier
// widths back.
void TBorderForm::RemoveAllButtonClick() {
  for (QCheckBox *box : {LeftLine, TopLine, RightLine, BottomLine}) box->setChecked(false);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_Border.cpp"

/*
 * Shows six check boxes, three for each direction, and packs their states into one flag word. The
 * dialog changes no cell itself: after confirming, the caller reads Diagonal and applies it.
 */
#include "reports/diagonal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

TDiagonalForm::TDiagonalForm(QWidget *owner)
    : TDesignerDialog(owner, QStringLiteral("DiagonalForm"), QStringLiteral("斜线设置")) {
  GroupBox1 = new QGroupBox(QStringLiteral("斜线"), this);
  auto *grid = new QGridLayout(GroupBox1);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(8);
  auto box = [this, grid](const char *name, const char *caption, int row, int column) {
    auto *b = new QCheckBox(QString::fromUtf8(caption), GroupBox1);
    b->setObjectName(QString::fromLatin1(name));
    grid->addWidget(b, row, column);
    return b;
  };
  Left1 = box("Left1", "左斜线1", 0, 0);
  Left2 = box("Left2", "左斜线2", 1, 0);
  Left3 = box("Left3", "左斜线3", 2, 0);
  Right1 = box("Right1", "右斜线1", 0, 1);
  Right2 = box("Right2", "右斜线2", 1, 1);
  Right3 = box("Right3", "右斜线3", 2, 1);
  ContentLayout()->addWidget(GroupBox1);
  FinishLayout(260, 170);
}

quint32 TDiagonalForm::Diagonal() const {
  const struct {
    const QCheckBox *box;
    quint32 flag;
  } lines[] = {{Left1, 0x001},  {Left2, 0x002},  {Left3, 0x004},
               {Right1, 0x100}, {Right2, 0x200}, {Right3, 0x400}};
  // Each box has a bit of its own, so the order of the table does not matter: Left1 and Right2
  // checked give 0x001 | 0x200 = 0x201, and no box checked gives 0.
  quint32 flags = 0;
  for (const auto &l : lines)
    if (l.box->isChecked()) flags |= l.flag;
  return flags;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_diagonal.cpp"

/*
 * Lets the user choose a text and a background colour and shows both on a sample label. The two
 * stored colours are the state: a button passes its own one to chooseColor, and paintSample
 * redraws the label from both if the choice was accepted.
 */
#include "reports/Color.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>

#include "platform/ui/Colors.h"
#include "platform/ui/Messages.h"

TColorForm::TColorForm(QWidget *owner)
    : TDesignerDialog(owner, QStringLiteral("ColorForm"), QStringLiteral("颜色设置")),
      textColor_(quint32(qz::colors::clWindowText)),
      backColor_(quint32(qz::colors::clWhite)) {
  Sample = new QLabel(QStringLiteral("颜色设置"), this);
  Sample->setObjectName(QStringLiteral("Sample"));
  QFont bold = Sample->font();
  bold.setBold(true);
  bold.setPointSize(14);
  Sample->setFont(bold);
  Sample->setAlignment(Qt::AlignCenter);
  Sample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A label leaves its background to its parent by default; without this the Window colour set in
  // paintSample would not show.
  Sample->setAutoFillBackground(true);
  Sample->setMinimumSize(150, 70);

  TextColorButton = new TBitBtn(QStringLiteral("前景色"), this);
  TextColorButton->setObjectName(QStringLiteral("TextColorButton"));
  BackColorButton = new TBitBtn(QStringLiteral("背景色"), this);
  BackColorButton->setObjectName(QStringLiteral("BackColorButton"));
  for (TBitBtn *b : {TextColorButton, BackColorButton}) {
    b->setAutoDefault(false);
    b->setMinimumSize(75, 25);
  }
  TextColorButton->OnClick = [this](QObject *) { TextColorButtonClick(); };
  BackColorButton->OnClick = [this](QObject *) { BackColorButtonClick(); };
  auto *side = new QVBoxLayout;
  side->addStretch(1);
  side->addWidget(TextColorButton);
  side->addWidget(BackColorButton);
  side->addStretch(1);
  auto *row = new QHBoxLayout;
  row->addWidget(Sample, 1);
  row->addLayout(side);
  ContentLayout()->addLayout(row);
  // Needs the label and both colours in place, so that the sample shows the starting colours
  // before any click.
  paintSample();
  FinishLayout(300, 150);
}

void TColorForm::paintSample() {
  // Starting from the label's own palette keeps its other roles, such as those that shade the
  // sunken frame.
  QPalette palette = Sample->palette();
  palette.setColor(QPalette::WindowText, toQColor(TColor(textColor_)));
  palette.setColor(QPalette::Window, toQColor(TColor(backColor_)));
  Sample->setPalette(palette);
}

// The reference is both the starting colour and the result. It is written only on acceptance, so
// after a cancel the stored colour stands and the callers skip repainting.
bool TColorForm::chooseColor(quint32 &color) {
  QColorDialog dialog(toQColor(TColor(color)), this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (qz::execDialog(dialog) != QDialog::Accepted) return false;
  color = quint32(fromQColor(dialog.currentColor()));
  return true;
}

void TColorForm::TextColorButtonClick() {
  if (chooseColor(textColor_)) paintSample();
}

void TColorForm::BackColorButtonClick() {
  if (chooseColor(backColor_)) paintSample();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_Color.cpp"

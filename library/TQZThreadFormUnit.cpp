/*
 * Builds a fixed-size progress window with an animation, three bars and a stop button, and turns
 * the wish to stop into a flag. The bars start hidden, so the code that uses the window has to
 * show and advance them. A click on the button sets StopFlag, showing the window clears it, and a
 * close request is refused while CloseAllowed is false.
 */
#include "library/TQZThreadFormUnit.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/Animate.h"
#include "platform/ui/ScreenCursor.h"

namespace {
QProgressBar *makeBar(QWidget *parent, const char *name) {
  auto *bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setFixedSize(337, 18);
  bar->setTextVisible(false);
  // A range of 0 to 0 would make Qt show its busy animation; 0 to 1 with value 0 gives an empty
  // bar.
  bar->setRange(0, 1);
  bar->setValue(0);
  // A hidden bar keeps its place, so the others stay where the layout puts them.
  QSizePolicy policy = bar->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  bar->setSizePolicy(policy);
  bar->hide();
  return bar;
}
}  // namespace

// With CustomizeWindowHint only the hints named here apply, so the title bar is requested without
// a close button.
TThreadForm::TThreadForm(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName("ThreadForm");
  setWindowTitle(QStringLiteral("提示窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));
  setFixedSize(355, 169);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  outer->addWidget(Panel1);

  auto *layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(8, 12, 8, 8);
  layout->setSpacing(2);
  Animate1 = new TAnimate(Panel1);
  Animate1->setObjectName("Animate1");
  Animate1->setFixedSize(337, 45);
  Animate1->SetCommonAVI(TAnimate::aviCopyFile);
  Animate1->StopFrame = 20;
  layout->addWidget(Animate1);
  layout->addSpacing(7);
  ProgressBar3 = makeBar(Panel1, "ProgressBar3");
  ProgressBar2 = makeBar(Panel1, "ProgressBar2");
  ProgressBar1 = makeBar(Panel1, "ProgressBar1");
  layout->addWidget(ProgressBar3);
  layout->addWidget(ProgressBar2);
  layout->addWidget(ProgressBar1);
  layout->addSpacing(3);

  button_close = new QPushButton(QStringLiteral("停止"), Panel1);
  button_close->setObjectName("button_close");
  button_close->setFixedSize(76, 27);
  button_close->setCursor(Qt::PointingHandCursor);
  button_close->setAutoDefault(false);
  auto *row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(button_close);
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
  connect(button_close, &QPushButton::clicked, this, &TThreadForm::button_closeClick);
}

// Interrupts nothing by itself: the running work must read the flag between steps, and the click
// arrives only when events are processed.
void TThreadForm::button_closeClick() { StopFlag = true; }

void TThreadForm::showEvent(QShowEvent *event) {
  // Without this a stop from an earlier run would still be set when the window is shown again.
  StopFlag = false;
  qz::setScreenCursor(qz::ScreenCursor::Default);
  QWidget::showEvent(event);
}

void TThreadForm::closeEvent(QCloseEvent *event) {
  // This also governs close() called from code, so CloseAllowed must be true before that call.
  if (CloseAllowed)
    event->accept();
  else
    event->ignore();
}

void TThreadForm::keyPressEvent(QKeyEvent *event) {
  // No key closes the window; Esc in particular must not end it behind the caller's back.
  event->accept();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_TQZThreadFormUnit.cpp"

#include "library/QZThreadUnit.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

#include "library/TQZThreadFormUnit.h"
#include "platform/ui/Animate.h"
#include "platform/ui/ScreenCursor.h"

namespace {

// Client heights of the window with and without its stop button: windows 194 and 158 pixels
// high, less their caption and frame. Without the button, the button is not shown at all.
constexpr int kTallHeight = 169;
constexpr int kShortHeight = 133;
// A bar moves on screen at once (it repaints itself), so a long bar moves at most once a frame.
constexpr int kLongBarSteps = 1000;
constexpr qint64 kFrameMs = 20;
// How often Stopped() hands the window system's input and the timers to the windows.
constexpr qint64 kPumpMs = 1;

void setBarMax(QProgressBar *bar, int max) {
  // A maximum of 0 shows an empty bar, never Qt's busy indicator.
  bar->setRange(0, max > 0 ? max : 1);
  bar->setValue(0);
}

QProgressBar *barOf(TThreadForm *form, int index) {
  switch (index) {
    case 0:
      return form->ProgressBar1;
    case 1:
      return form->ProgressBar2;
    default:
      return form->ProgressBar3;
  }
}

}  // namespace

TMyThread::TMyThread() : form_(std::make_unique<TThreadForm>()) {}

TMyThread::~TMyThread() {
  if (form_) {
    form_->CloseAllowed = true;
    form_->close();
  }
}

void TMyThread::ShowForm(TOptionKind kind) {
  switch (kind) {
    case crCopy:
      form_->Animate1->SetCommonAVI(TAnimate::aviCopyFile);
      break;
    case crDelete:
      form_->Animate1->SetCommonAVI(TAnimate::aviDeleteFile);
      break;
    case crFind:
      form_->Animate1->SetCommonAVI(TAnimate::aviFindFolder);
      break;
  }
  QApplication::processEvents();
  form_->Animate1->SetActive(true);
  // Modal to the whole program while the batch runs: between its steps only "停止" takes input.
  form_->setWindowModality(Qt::ApplicationModal);
  form_->show();
  form_->raise();
  form_->activateWindow();
}

TQZThread::TQZThread(QObject *owner) : QObject(owner) {}

TQZThread::~TQZThread() {
  if (holder_) {
    holder_.reset();
    qz::setScreenCursor(qz::ScreenCursor::Default);
  }
}

TThreadForm *TQZThread::Form() const { return holder_ ? holder_->Form() : nullptr; }

void TQZThread::Start() {
  if (active_) return;
  holder_ = std::make_unique<TMyThread>();
  barMoved_.invalidate();
  pumped_.invalidate();
  TThreadForm *form = holder_->Form();

  for (int i = 0; i < 3; ++i) barOf(form, i)->setVisible(bars_[i]);
  setBarMax(form->ProgressBar1, max1_);
  setBarMax(form->ProgressBar2, max2_);
  setBarMax(form->ProgressBar3, max3_);

  form->setWindowTitle(Caption);
  form->setFixedHeight(ShowStopButton ? kTallHeight : kShortHeight);
  form->button_close->setVisible(ShowStopButton);

  QApplication::processEvents();
  form->Panel1->repaint();
  form->repaint();
  QApplication::processEvents();

  try {
    holder_->ShowForm(Kind);
    active_ = true;
    qz::setScreenCursor(qz::ScreenCursor::SQLWait);
  } catch (...) {
    active_ = false;
    qz::setScreenCursor(qz::ScreenCursor::Default);
  }
}

void TQZThread::Finish() {
  holder_.reset();
  active_ = false;
  qz::setScreenCursor(qz::ScreenCursor::Default);
}

void TQZThread::SetMax(int value) {
  if (TThreadForm *form = Form())
    setBarMax(form->ProgressBar1, value);
  else
    max1_ = value;
}

void TQZThread::SetPosition(int value) {
  if (TThreadForm *form = Form()) {
    QProgressBar *bar = form->ProgressBar1;
    const int position = qBound(bar->minimum(), value, bar->maximum());
    // Over long batches a step of less than a thousandth of the bar shows nothing, and the bar
    // moves at most once a frame: the user sees the same and the rows don't wait for the paint.
    // The end always shows; bars of up to a thousand steps show every step.
    const qint64 range = qint64(bar->maximum()) - bar->minimum();
    if (position != bar->maximum() && range > kLongBarSteps &&
        (qint64(qAbs(position - bar->value())) * kLongBarSteps < range ||
         (barMoved_.isValid() && !barMoved_.hasExpired(kFrameMs))))
      return;
    bar->setValue(position);
    barMoved_.start();
  }
}

bool TQZThread::Stopped() {
  // Events posted meanwhile (a queued call, a click's own signals) run before every step; the
  // window system's input and the timers whenever a millisecond has passed since they last ran:
  // a loop of quick steps then does not spend its time in the event loop, and a press of "停止"
  // still ends it long before the user could tell.
  if (!pumped_.isValid() || pumped_.hasExpired(kPumpMs)) {
    QApplication::processEvents();
    pumped_.start();
  } else {
    QCoreApplication::sendPostedEvents();
  }
  TThreadForm *form = Form();
  stopped_ = form ? form->StopFlag : false;
  return stopped_;
}

bool TQZThread::readBar(int index) {
  TThreadForm *form = Form();
  if (!form) return false;
  stopped_ = form->StopFlag;
  return !barOf(form, index)->isHidden();
}

void TQZThread::writeBar(int index, bool visible) {
  bars_[index] = visible;
  if (TThreadForm *form = Form()) barOf(form, index)->setVisible(visible);
}

bool TQZThread::ProgressBar1() { return readBar(0); }
bool TQZThread::ProgressBar2() { return readBar(1); }
bool TQZThread::ProgressBar3() { return readBar(2); }
void TQZThread::SetProgressBar1(bool visible) { writeBar(0, visible); }
void TQZThread::SetProgressBar2(bool visible) { writeBar(1, visible); }
void TQZThread::SetProgressBar3(bool visible) { writeBar(2, visible); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZThreadUnit.cpp"

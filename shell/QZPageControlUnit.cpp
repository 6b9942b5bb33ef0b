/*
 * Stops the user from turning a page while a data source is being edited. The tab row and the page
 * control each catch the input that would turn a page and ask CanChangePage, which runs
 * OnChanging; after PrepareGuard that is PageChanging, which checks the data sources, then the
 * master query, then the handler set before. A refused event is accepted and goes no further, so
 * the current page stays.
 */
#include "shell/QZPageControlUnit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

#include "library/QZFun.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"

namespace {

// The tab row: a click or a key that would show another page asks the page control first.
class GuardedTabBar : public QTabBar {
 public:
  explicit GuardedTabBar(TQZPageControl *control) : QTabBar(control), control_(control) {}

 protected:
  void mousePressEvent(QMouseEvent *event) override {
    const int index = tabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0 && index != currentIndex() &&
        !control_->CanChangePage()) {
      event->accept();
      return;
    }
    QTabBar::mousePressEvent(event);
  }

  void keyPressEvent(QKeyEvent *event) override {
    const int target = targetOf(event->key());
    if (target >= 0 && target != currentIndex() && !control_->CanChangePage()) {
      event->accept();
      return;
    }
    QTabBar::keyPressEvent(event);
  }

  // Pages do not turn under the mouse wheel.
  void wheelEvent(QWheelEvent *event) override { event->ignore(); }

 private:
  int targetOf(int key) const {
    const int current = currentIndex();
    switch (key) {
      case Qt::Key_Left:
      case Qt::Key_Up:
        return current > 0 ? current - 1 : -1;
      case Qt::Key_Right:
      case Qt::Key_Down:
        // -1 means there is no page to go to: on the last of three tabs 2 + 1 < 3 is false, so the
        // key raises no question.
        return current + 1 < count() ? current + 1 : -1;
      case Qt::Key_Home:
        return 0;
      case Qt::Key_End:
        return count() - 1;
      default:
        return -1;
    }
  }

  TQZPageControl *control_;
};

}  // namespace

TQZPageControl::TQZPageControl(QWidget *parent) : QTabWidget(parent) {
  // Replaced before any page exists, as QTabWidget requires.
  setTabBar(new GuardedTabBar(this));
  SetColor(qz::btnFaceColor());
}

void TQZPageControl::SetColor(TColor color) {
  color_ = color;
  qz::setBackgroundColor(this, color);
}

void TQZPageControl::PrepareGuard() {
  // A second run would store the guard itself in kept_, and PageChanging would then call itself
  // without end.
  if (guardPrepared_) return;
  guardPrepared_ = true;
  kept_ = OnChanging;
  OnChanging = [this](QObject *sender, bool &allowChange) { PageChanging(sender, allowChange); };
  tabBar()->setCursor(Qt::PointingHandCursor);
}

void TQZPageControl::PageChanging(QObject *sender, bool &allowChange) {
  for (TDataSource *source :
       {DataSource1.data(), DataSource2.data(), DataSource3.data(), DataSource4.data(),
        DataSource5.data(), DataSource6.data(), DataSource7.data()}) {
    if (!source) continue;
    if (qz::db::isEditing(source->State())) {
      ShowPromptMessage(QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
      allowChange = false;
      return;
    }
  }
  if (QyMaster && QyMaster->IsEmpty()) {
    // With an empty master, leaving page 0 is refused while leaving page 2, say, is allowed; the
    // earlier handler is asked in neither case.
    if (currentIndex() != 0) return;
    ShowPromptMessage(QStringLiteral("没有主档数据记录，不能改变页面"));
    allowChange = false;
    return;
  }
  if (kept_) kept_(sender, allowChange);
}

bool TQZPageControl::CanChangePage() {
  bool allow = true;
  // A false from guarded keeps the page even if the handler left allow true; with no handler the
  // change is allowed.
  if (OnChanging && !qz::app::guarded(this, [&] { OnChanging(this, allow); })) allow = false;
  return allow;
}

void TQZPageControl::keyPressEvent(QKeyEvent *event) {
  // Ctrl+Tab and Ctrl+PgUp/PgDn turn the pages of a tab widget: asked first as well.
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int key = event->key();
  // Ctrl+Shift+Tab arrives as Key_Backtab, so it is listed beside Key_Tab.
  const bool turns = ctrl && (key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                              key == Qt::Key_PageUp || key == Qt::Key_PageDown);
  if (turns && count() > 1 && !CanChangePage()) {
    event->accept();
    return;
  }
  QTabWidget::keyPressEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZPageControlUnit.cpp"

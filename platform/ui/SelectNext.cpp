/*
 * Walks Qt's circular focus chain from `from`, or from the window when `from` is null or outside
 * it, passes over widgets that Tab could not reach, and focuses the first match with the tab
 * reason of that direction.
 */
#include "platform/ui/SelectNext.h"

#include <QWidget>

namespace qz {

QWidget *nextTabControl(QWidget *window, QWidget *from, bool forward) {
  if (!window) return nullptr;
  QWidget *start = from && window->isAncestorOf(from) ? from : window;
  QWidget *candidate = start;
  // The focus chain is circular; one full turn is enough.
  for (;;) {
    candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    if (!candidate || candidate == start) return nullptr;
    if (candidate->window() != window || candidate == window) continue;
    // When `from` is a composite, its own inner widgets would otherwise count as the next control.
    if (start != window && start->isAncestorOf(candidate)) continue;
    if ((candidate->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
    if (candidate->focusProxy()) continue;
    if (!candidate->isVisibleTo(window) || !candidate->isEnabled()) continue;
    return candidate;
  }
}

bool selectNext(QWidget *window, QWidget *from, bool forward) {
  QWidget *target = nextTabControl(window, from, forward);
  if (!target) return false;
  target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace qz

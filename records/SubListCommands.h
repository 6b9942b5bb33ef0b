#pragma once
// What the browser's sub-lists (items, loans, documents and pictures) share: stepping over the
// archives or items that own their rows, the mouse on their grids, and the buttons that open
// them.
#include <QAbstractButton>
#include <QScopeGuard>
#include <functional>

class QEvent;
class QObject;
class TDataSet;

namespace qz::sublists {

enum class OwnerMove { First, Prior, Next, Last };

// Moves the owners' list one step; stepping before the first or past the last says so. False
// when there was nothing to move over (no list, a closed or an empty one): the sub-list then
// keeps what it shows.
bool moveOwner(TDataSet *owners, OwnerMove move);

// A mouse event on a list grid's viewport: the right button's press runs `rightPress` (the
// default layout back), the left button's double click runs `doubleClick` (the editor), each
// guarded as an event of `grid`. True when the event ran one of them and is taken; an event
// without an action goes on.
bool takeGridMouse(const QEvent *event, QObject *grid, const std::function<void()> &rightPress,
                   const std::function<void()> &doubleClick = {});

// While a sub-window is open its button is off, also when opening fails.
template <class Action>
void withButtonOff(QAbstractButton *button, Action action) {
  button->setEnabled(false);
  const auto back = qScopeGuard([button] { button->setEnabled(true); });
  action();
}

}  // namespace qz::sublists

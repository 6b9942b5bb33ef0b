#pragma once
// What the browser's sub-lists (items, loans, documents and pictures) share: stepping over the
// archives or items that own their rows, the mouse on their grids, and the buttons that open
// them.
#include <QAbstractButton>
#include <QScopeGuard>
#include <functional>

#include "platform/ui/Buttons.h"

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

// The four buttons that step over the owners ("首条", "前条", "下条", "末条"), made on `panel` in
// this order under their names and bound to the form's handlers of the same names.
TBitBtn *ownerButton(QWidget *panel, const char *name, const char *caption);
template <class Form>
void makeOwnerButtons(Form *form, QWidget *panel) {
  form->button1_first = ownerButton(panel, "button1_first", "首条");
  form->button1_prior = ownerButton(panel, "button1_prior", "前条");
  form->button1_next = ownerButton(panel, "button1_next", "下条");
  form->button1_last = ownerButton(panel, "button1_last", "末条");
  qz::bindClick(form->button1_first, form, &Form::button1_firstClick);
  qz::bindClick(form->button1_prior, form, &Form::button1_priorClick);
  qz::bindClick(form->button1_next, form, &Form::button1_nextClick);
  qz::bindClick(form->button1_last, form, &Form::button1_lastClick);
}

// While a sub-window is open its button is off, also when opening fails.
template <class Action>
void withButtonOff(QAbstractButton *button, Action action) {
  button->setEnabled(false);
  const auto back = qScopeGuard([button] { button->setEnabled(true); });
  action();
}

}  // namespace qz::sublists

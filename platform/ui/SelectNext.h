#pragma once
// Moving the focus to the next or previous control of a window in tab order, as Tab and
// Shift+Tab do, starting from any control.
class QWidget;

namespace qz {

// The control after (or before) `from` in the tab order of `window` that can take the focus
// by Tab: visible and enabled within the window, not handing its focus on to another widget,
// and not inside `from`. Wraps around; nullptr when there is none.
QWidget *nextTabControl(QWidget *window, QWidget *from, bool forward);
// Moves the focus there; false when there is no such control.
bool selectNext(QWidget *window, QWidget *from, bool forward);

}  // namespace qz

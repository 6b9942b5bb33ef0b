/*
 * Keeps one override cursor on Qt's stack for either wait state and unwinds the stack for Default,
 * with g_cursor remembering the last request.
 */
#include "platform/ui/ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace qz {
namespace {
ScreenCursor g_cursor = ScreenCursor::Default;
}

void setScreenCursor(ScreenCursor cursor) {
  g_cursor = cursor;
  if (cursor == ScreenCursor::Default) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    return;
  }
  const QCursor shape(cursor == ScreenCursor::SQLWait ? Qt::BusyCursor : Qt::WaitCursor);
  // Changing the top entry keeps two waits in a row one level deep.
  if (QApplication::overrideCursor())
    QApplication::changeOverrideCursor(shape);
  else
    QApplication::setOverrideCursor(shape);
}

ScreenCursor screenCursor() { return g_cursor; }

}  // namespace qz

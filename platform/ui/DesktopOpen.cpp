/*
 * Turns a text into a URL for the desktop, or passes it to the replacement handler when one is
 * set; blank text is refused before either.
 */
#include "platform/ui/DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace qz::desktop {

namespace {
OpenHandler handler;
}

bool openTarget(const QString &target) {
  const QString text = target.trimmed();
  if (text.isEmpty()) return false;
  if (handler) return handler(target);
  const QUrl url = QUrl::fromUserInput(text);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

void setOpenHandler(OpenHandler h) { handler = std::move(h); }

}  // namespace qz::desktop

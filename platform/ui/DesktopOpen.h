#pragma once
// Opening a web address, a mail link or a document with the desktop's handler (in place of the
// shell's "open" verb). Tests replace the handler, so that no browser or mail program starts.
#include <QString>
#include <functional>

namespace qz::desktop {

// Opens the target; false when it is empty or the desktop has no handler that took it.
// A text without a scheme is read as a web address ("www.example.org") or a local file.
bool openTarget(const QString &target);

// Replaces the desktop's handler (nullptr gives it back). The handler receives the target as
// openTarget() got it and answers whether it was opened.
using OpenHandler = std::function<bool(const QString &target)>;
void setOpenHandler(OpenHandler handler);

}  // namespace qz::desktop

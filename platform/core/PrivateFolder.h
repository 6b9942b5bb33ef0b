#pragma once
// A folder of the current user's own inside a shared one (the temporary folder), for files that
// other users of the machine must neither read nor prepare in advance: workbooks of exported
// rows, stored documents copied out for viewing.
#include <QString>

namespace qz::files {

// The folder "rerizaraz-<user id>" inside `parent` (made when missing), readable and writable by
// the current user only. Made again when it has gone; a folder of the user's own that others
// could enter is closed to them. Empty when it cannot be made, or when what stands under its
// name is no real folder of the current user (a link, a file, another user's folder): nothing is
// then written through it.
QString privateFolder(const QString &parent);

}  // namespace qz::files

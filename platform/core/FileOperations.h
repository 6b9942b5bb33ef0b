#pragma once
// Folder copy and delete, in place of the desktop shell's file operation: no questions asked,
// existing files replaced, missing folders created.
#include <QString>

namespace qz::files {

// Copies the contents of `source` into `target` (created when missing), folder by folder;
// files of the same name are replaced and keep the source's modification time. Symbolic links
// are copied as links. False when the source is no folder, when the target lies inside the
// source, or when any file could not be copied (what was copied stays).
bool copyFolder(const QString &source, const QString &target);

// Deletes a folder with everything in it (links are removed, never followed). True when the
// folder is gone afterwards, also when it did not exist.
bool deleteFolder(const QString &folder);

// Copies the file `source` to `target` through a new file beside the target that then takes
// the target's name: a copy that fails part-way leaves whatever stood under the name as it was,
// and a link under the name is replaced, never written through. With `replace` off nothing that
// stands under the name (a file, a folder, a link, also one that leads nowhere) is touched and
// the copy fails. The target's folder must exist. False when the source is no readable file.
bool copyFileAs(const QString &source, const QString &target, bool replace);

}  // namespace qz::files

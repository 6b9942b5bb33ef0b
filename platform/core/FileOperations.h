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

}  // namespace qz::files

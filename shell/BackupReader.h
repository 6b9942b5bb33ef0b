#pragma once
// Reading a backup back: the header, each file's blocks into its target, further volumes as
// their entries name them. A backup file is outside input: every length is checked before it
// is used, and a stored name only ever chooses a plain file name inside the target folder.
#include <QString>

#include "shell/BackupFormat.h"

namespace qz::backup {

// Which stored files a restore writes.
enum class RestoreMode {
  All,            // every file
  NoOverwrite,    // only where no target exists
  Newer,          // where no target exists or the target is older
  Existing,       // only where a target exists
  ExistingNewer,  // only where an older target exists
};

struct ReaderOptions {
  // Every file is written into this folder under the file part of its stored name.
  QString targetFolder;
  RestoreMode mode = RestoreMode::All;
  // Worker threads for the blocks: 0 every core, 1 the calling thread only.
  int threads = 0;
  // Workers to share instead of starting `threads` of its own.
  BlockWorkers *workers = nullptr;
};

// Restores the backup `source` (and its further volumes). `ok` is false at once, with no
// error, when the source does not exist. Throws Exception "不能读备份的文件" when the header
// cannot be read, and "无效的备份文件" when the file is damaged outside a file being written
// (a damaged file being written ends with error 1 or 6 instead).
Outcome readBackup(const QString &source, const ReaderOptions &options, VolumeStore &volumes,
                   TargetStore &targets, Hooks &hooks, const NameCodec &codec);

// The plain file name a stored name is restored under: the part after the last "\" or "/";
// empty when that names no file ("", ".", "..") or the stored name holds a zero character
// anywhere.
QString plainFileName(const QString &storedName);

// The text the reader refuses an empty target folder with.
QString noTargetFolderText();

}  // namespace qz::backup

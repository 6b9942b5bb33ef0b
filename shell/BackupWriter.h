#pragma once
// Writing a backup: the header, one entry per file with its blocks, the volume entries where a
// volume fills up, and the end marker. Blocks are compressed on all cores; the bytes written
// are the same as if they were compressed one after the other.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "shell/BackupFormat.h"

namespace qz::backup {

// One file to store: where it is read and the name it is stored under.
struct SourceFile {
  QString path;
  QString storedName;  // the full path, lower case
};

// The files a backup's source names, in the order they are found. With `sourceIsFolder` every
// file directly in the folder `source`; otherwise `source` is a path or a file mask, and a mask
// followed by " /s" also takes the matching files of every subfolder (subfolders first). The
// destination itself and names already listed are left out.
QList<SourceFile> listSourceFiles(const QString &source, bool sourceIsFolder,
                                  const QString &destination);

struct WriterOptions {
  QString title;
  int level = LevelFastest;
  // Volume size limit in bytes; 0 for one volume of any size.
  qint64 maxSize = 0;
  // Store a list of the files as the first entry.
  bool saveFileList = false;
  // The date-time of the file-list entry.
  QDateTime now;
  // Worker threads for the blocks: 0 every core, 1 the calling thread only.
  int threads = 0;
  // Workers to share instead of starting `threads` of its own.
  BlockWorkers *workers = nullptr;
  // Opens a source file for reading; files on disk when not set.
  std::function<std::unique_ptr<QIODevice>(const QString &path)> openSource;
};

// Writes `files` into the backup `destination` (and its further volumes). `ok` is true when
// the end marker was written.
Outcome writeBackup(const QList<SourceFile> &files, const QString &destination,
                    const WriterOptions &options, VolumeStore &volumes, Hooks &hooks,
                    const NameCodec &codec);

}  // namespace qz::backup

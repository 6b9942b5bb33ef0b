#pragma once
// The pack of a database file that no connection of the program holds, made so that the file
// is whole whenever the program stops: the packed copy is written into a folder beside the file
// (`<file>-pack`), flushed to the disk, and renamed over the file; the folder's entry is flushed
// after. The copy is written on a thread of its own, so that the caller can go on meanwhile
// (the backup writes its file at the same time); only the rename happens on the caller's
// thread. While the copy is written, and until it is in place, the pack's own connection holds
// the file's shared lock: no other connection can change the file under it.
#include <QString>
#include <functional>
#include <memory>

namespace qz::db {

class FilePack {
 public:
  // `onlyWhenPagesFree`: a file in which deletions left no free page is left as it is.
  FilePack(const QString &path, bool onlyWhenPagesFree);
  // Stops a copy still being written and removes it, unless finish() put it in place.
  ~FilePack();
  FilePack(const FilePack &) = delete;
  FilePack &operator=(const FilePack &) = delete;

  // Opens the file and, when it has pages to give back, starts writing the packed copy. What
  // goes wrong is raised by finish().
  void start();
  // Whether a copy is being written (or was): the file had pages to give back.
  bool copying() const;
  // Asks a copy being written to stop; finish() then raises and the file stays as it was.
  void cancel();
  // Waits until the copy is written (or failed, or was not needed), running `meanwhile` every
  // few milliseconds (the caller lets its events be processed there).
  void wait(const std::function<void()> &meanwhile = {});
  // Waits, then puts the copy in the file's place. True when the file was packed, false when
  // nothing was to be packed (a file without free pages, or no file). Raises the engine's or
  // the file system's error: the file is then the old one, whole, or the packed one when only
  // the flush of the folder failed.
  bool finish();

  // The folder the copy of `path` is written in.
  static QString copyFolder(const QString &path);
  // For tests: called with the name of each step ("open", "copy", "flush", "replace",
  // "sync folder") before it runs; it may throw to make the step fail, or end the process.
  static void setStepHook(std::function<void(const char *step)> hook);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace qz::db

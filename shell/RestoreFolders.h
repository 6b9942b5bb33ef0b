#pragma once
// The folders a restore works in beside the data directory, and what a restore cut short (the
// program killed, the machine stopped) leaves in them put right at the next start or restore.
//
// A restore unpacks the backup into <data>.restore-<id>. Only once the unpacked database has
// been checked does <data>.previous-<id> appear: from then on the staged files are the ones to
// keep, and each staged file moves into the data directory after the file it replaces has moved
// into the previous folder. So the pair of folders says what was going on:
//   restore-<id> alone       unpacking or checking: the data directory was not touched;
//   restore-<id> with its    replacing: the staged files are moved in the rest of the way;
//     previous-<id>
//   previous-<id> alone      replaced: the previous files are no longer needed (or, when the
//                            data directory is not whole, they are the whole copy to go back).
// The folders are then removed.
#include <QString>
#include <functional>

namespace qz::restore {

class StagedRestore {
 public:
  // `dataDir` is the data directory itself (no link to it), which must exist.
  explicit StagedRestore(QString dataDir);
  ~StagedRestore();
  StagedRestore(const StagedRestore &) = delete;
  StagedRestore &operator=(const StagedRestore &) = delete;

  // Makes the staging folder; false when it cannot be made.
  bool begin();
  QString stagingPath() const { return staging_; }
  QString previousPath() const { return previous_; }

  enum class Result {
    Replaced,  // every staged file is in the data directory; the folders are gone
    Undone,    // a move failed: the data directory is as it was; the folders are gone
    Broken,    // neither state could be made whole: the previous files stay in previousPath()
  };
  // Puts the staged files in the data directory's place, the files they replace (and the old
  // database's journal) moving into the previous folder first.
  Result replace();
  // Removes the staging folder and what it holds (a restore that goes no further).
  void discard();

  // Called before every move of replace(); false stops replace() dead, as a kill would, leaving
  // the folders as they are. For tests of what an interrupted restore leaves.
  std::function<bool(int step)> beforeStep;

 private:
  QString dataDir_;
  QString staging_;
  QString previous_;
  bool stopped_ = false;
};

// What finishing an interrupted restore did.
enum class LeftoverOutcome {
  None,      // nothing was left beside the data directory
  Finished,  // the restore had passed its check: the data directory now holds the backup
  Undone,    // the restore had not got that far (or could not be finished): the data
             // directory holds what it held before the restore
  Kept,      // the folders could not be put right; `keptFolder` names what is kept
};
struct Leftovers {
  LeftoverOutcome outcome = LeftoverOutcome::None;
  QString keptFolder;
};

// Finishes or undoes what restores cut short left beside `dataDir`, and removes their folders.
// `databaseWhole` tells whether a database file is sound and the program's (the data directory
// is whole when its database is).
Leftovers finishInterruptedRestores(const QString &dataDir,
                                    const std::function<bool(const QString &)> &databaseWhole);
// The same, judging the database with the repair's check of a closed file.
Leftovers finishInterruptedRestores(const QString &dataDir);

// What the start and the restore say about it; '' when nothing was left.
QString leftoversMessage(const Leftovers &leftovers);

}  // namespace qz::restore

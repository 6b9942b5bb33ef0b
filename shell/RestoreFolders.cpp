/*
 * Swaps staged files into a data directory by renaming, and works out from leftover folders how
 * far an interrupted swap had got. StagedRestore names the pair of folders in begin, which must
 * come before replace; the caller fills the staging folder, and replace records each move so that
 * a failed one can be undone. finishInterruptedRestores has no such record, just the folder names
 * and the files in them, so it depends on the order in which replace moves files and removes
 * folders.
 */
#include "shell/RestoreFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include "platform/db/Aliases.h"
#include "platform/db/TableUtility.h"

namespace qz::restore {
namespace {

const char *const kRestoreInfix = ".restore-";
const char *const kPreviousInfix = ".previous-";
// SQLite's rollback journal, write-ahead log and shared-memory file, each named after the database
// with the suffix added.
const char *const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

QString databaseName() { return QString::fromLatin1(qz::db::DatabaseFileName); }

QString parentOf(const QString &dataDir) { return QFileInfo(dataDir).absolutePath(); }
QString baseOf(const QString &dataDir) { return QFileInfo(dataDir).fileName(); }

// With the data directory "/srv/data" and the id "Ab3xYz" the two infixes give
// "/srv/data.restore-Ab3xYz" and "/srv/data.previous-Ab3xYz"; the shared id is what pairs them.
QString folderFor(const QString &dataDir, const char *infix, const QString &id) {
  return parentOf(dataDir) + "/" + baseOf(dataDir) + QLatin1String(infix) + id;
}

// exists() follows links, so a dangling link would seem absent although its name is taken;
// isSymLink catches that case.
bool present(const QString &path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// Subfolders are not listed, so the moves leave them where they are. The list is a snapshot, which
// lets callers move files out of the folder while looping over it.
QStringList filesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Fails when the target name is taken, so callers clear the target first.
bool move(const QString &from, const QString &to) { return QDir().rename(from, to); }

// Puts every file of `previous` back into the data directory, over what stands there now.
bool moveBack(const QString &previous, const QString &dataDir) {
  bool ok = true;
  for (const QString &name : filesIn(previous)) {
    const QString target = dataDir + "/" + name;
    if (present(target) && !QFile::remove(target)) {
      ok = false;
      continue;
    }
    // The move stands before "&& ok" so that it runs even after an earlier failure: as many files
    // as possible go back, and the result still says that one did not.
    ok = move(previous + "/" + name, target) && ok;
  }
  return ok;
}

// The staged files of a restore that had passed its check go the rest of the way in.
bool rollForward(const QString &staging, const QString &previous, const QString &dataDir) {
  // A journal beside the old database must never be played onto the restored one.
  for (const char *suffix : kJournalSuffixes) {
    const QString name = databaseName() + QLatin1String(suffix);
    const QString journal = dataDir + "/" + name;
    if (!present(journal)) continue;
    // The previous folder keeps its first copy: a journal already there is the old one, so the one
    // in the data directory is deleted, otherwise it is moved aside.
    if (present(previous + "/" + name) ? !QFile::remove(journal)
                                       : !move(journal, previous + "/" + name))
      return false;
  }
  // Staging holds just the files not yet moved, so this carries on where the restore stopped. If
  // it was killed after placing a but before touching b, only b is left here: the old b is moved
  // aside, then the staged b goes in.
  for (const QString &name : filesIn(staging)) {
    const QString target = dataDir + "/" + name;
    if (present(target)) {
      // Where the old file is already kept, the one in its place came from the staging folder.
      const QString kept = previous + "/" + name;
      if (present(kept) ? !QFile::remove(target) : !move(target, kept)) return false;
    }
    if (!move(staging + "/" + name, target)) return false;
  }
  return true;
}

// Relies on the declaration order None, Finished, Undone, Kept: one finished and one undone
// restore together report Undone.
LeftoverOutcome worse(LeftoverOutcome a, LeftoverOutcome b) { return int(a) > int(b) ? a : b; }

}  // namespace

StagedRestore::StagedRestore(QString dataDir) : dataDir_(std::move(dataDir)) {}

StagedRestore::~StagedRestore() {
  // After a stop by beforeStep the folders must stay, as they would after a kill, for
  // finishInterruptedRestores to find.
  if (!stopped_) discard();
}

bool StagedRestore::begin() {
  QTemporaryDir staging(parentOf(dataDir_) + "/" + baseOf(dataDir_) + QLatin1String(kRestoreInfix) +
                        "XXXXXX");
  if (!staging.isValid()) return false;
  // Otherwise the folder would be deleted when this local object goes out of scope at the end of
  // begin.
  staging.setAutoRemove(false);
  staging_ = staging.path();
  const QString prefix = baseOf(dataDir_) + QLatin1String(kRestoreInfix);
  // For "data.restore-Ab3xYz" the prefix has 13 characters, leaving the id "Ab3xYz". This only
  // sets the name; the folder itself is made in replace, because its existence marks a checked
  // restore.
  previous_ =
      folderFor(dataDir_, kPreviousInfix, QFileInfo(staging_).fileName().mid(prefix.size()));
  return true;
}

void StagedRestore::discard() {
  // An empty path would make QDir mean the current directory, and that would be removed.
  if (!staging_.isEmpty()) QDir(staging_).removeRecursively();
}

StagedRestore::Result StagedRestore::replace() {
  int step = 0;
  // Counts the steps from 0, and a stop is final. Replacing one existing file with no journals
  // takes five: 0 make the previous folder, 1 move the old file aside, 2 move the new one in, 3
  // remove staging, 4 remove the previous folder.
  auto go = [&] {
    if (beforeStep && !beforeStep(step++)) stopped_ = true;
    return !stopped_;
  };
  QStringList movedAside, placed;
  auto undo = [&] {
    bool ok = true;
    // The placed files go first, because a move back fails while its name is still taken.
    for (const QString &name : placed) ok = QFile::remove(dataDir_ + "/" + name) && ok;
    for (const QString &name : movedAside)
      ok = move(previous_ + "/" + name, dataDir_ + "/" + name) && ok;
    if (!ok) {
      discard();
      return Result::Broken;
    }
    QDir(previous_).removeRecursively();
    discard();
    return Result::Undone;
  };

  // From here on the staged files are the ones to keep.
  if (!go()) return Result::Broken;
  if (!QDir().mkdir(previous_)) return Result::Undone;
  // The loop below visits only names found in staging, so a journal without a staged counterpart
  // would be left behind.
  for (const char *suffix : kJournalSuffixes) {
    const QString name = databaseName() + QLatin1String(suffix);
    if (!present(dataDir_ + "/" + name)) continue;
    if (!go()) return Result::Broken;
    if (!move(dataDir_ + "/" + name, previous_ + "/" + name)) return undo();
    movedAside << name;
  }
  for (const QString &name : filesIn(staging_)) {
    const QString target = dataDir_ + "/" + name;
    if (present(target)) {
      if (!go()) return Result::Broken;
      if (!move(target, previous_ + "/" + name)) return undo();
      movedAside << name;
    }
    if (!go()) return Result::Broken;
    if (!move(staging_ + "/" + name, target)) return undo();
    placed << name;
  }
  if (!go()) return Result::Broken;
  // Staging must go before the previous folder. In the other order a kill in between would leave
  // staging alone, which reads as a data directory never touched.
  QDir().rmdir(staging_);
  if (!go()) return Result::Broken;
  QDir(previous_).removeRecursively();
  return Result::Replaced;
}

Leftovers finishInterruptedRestores(const QString &dataDir,
                                    const std::function<bool(const QString &)> &databaseWhole) {
  Leftovers result;
  const QString base = baseOf(dataDir);
  const QString restorePrefix = base + QLatin1String(kRestoreInfix);
  const QString previousPrefix = base + QLatin1String(kPreviousInfix);
  const QStringList folders = QDir(parentOf(dataDir))
                                  .entryList({restorePrefix + "*", previousPrefix + "*"},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  QStringList restoreIds;
  QSet<QString> previousIds;
  for (const QString &folder : folders) {
    if (folder.startsWith(restorePrefix))
      restoreIds << folder.mid(restorePrefix.size());
    else
      previousIds.insert(folder.mid(previousPrefix.size()));
  }
  // Kept outranks the other outcomes in worse(), so no later restore can lower it. With several
  // kept folders the last one is named.
  auto keep = [&](const QString &folder) {
    result.outcome = LeftoverOutcome::Kept;
    result.keptFolder = folder;
  };

  for (const QString &id : restoreIds) {
    const QString staging = folderFor(dataDir, kRestoreInfix, id);
    if (!previousIds.contains(id)) {
      // Cut short while unpacking or checking: the data directory was never touched.
      QDir(staging).removeRecursively();
      result.outcome = worse(result.outcome, LeftoverOutcome::Undone);
      continue;
    }
    // What remains in the set after this loop are the previous folders without a staging folder,
    // which the second loop handles.
    previousIds.remove(id);
    const QString previous = folderFor(dataDir, kPreviousInfix, id);
    if (rollForward(staging, previous, dataDir)) {
      QDir(staging).removeRecursively();
      QDir(previous).removeRecursively();
      result.outcome = worse(result.outcome, LeftoverOutcome::Finished);
      continue;
    }
    // Staging goes before the files move back: if this run is cut short too, the next one finds
    // the previous folder alone and judges by the databases.
    QDir(staging).removeRecursively();
    if (moveBack(previous, dataDir)) {
      QDir(previous).removeRecursively();
      result.outcome = worse(result.outcome, LeftoverOutcome::Undone);
    } else {
      keep(previous);
    }
  }

  const QString database = dataDir + "/" + databaseName();
  // The data directory is checked again for each folder, since moving files back in an earlier
  // turn may have changed it.
  for (const QString &id : previousIds) {
    const QString previous = folderFor(dataDir, kPreviousInfix, id);
    // The restore had put every file in: the previous files are no longer needed, unless the
    // data directory is not whole and they are a whole copy of what was there.
    const bool whole = present(database) && databaseWhole(database);
    const bool wholeCopy = QFileInfo(previous + "/" + databaseName()).isFile() &&
                           databaseWhole(previous + "/" + databaseName());
    if (!whole && wholeCopy) {
      if (!moveBack(previous, dataDir)) {
        keep(previous);
        continue;
      }
      result.outcome = worse(result.outcome, LeftoverOutcome::Undone);
    } else {
      result.outcome =
          worse(result.outcome, whole ? LeftoverOutcome::Finished : LeftoverOutcome::Undone);
    }
    QDir(previous).removeRecursively();
  }
  return result;
}

Leftovers finishInterruptedRestores(const QString &dataDir) {
  return finishInterruptedRestores(
      dataDir, [](const QString &database) { return qz::db::checkDatabaseFile(database).ok; });
}

QString leftoversMessage(const Leftovers &leftovers) {
  switch (leftovers.outcome) {
    case LeftoverOutcome::None:
      return {};
    case LeftoverOutcome::Finished:
      return QStringLiteral(
          "上次的数据恢复没有完成就被中断，现在已经完成：数据目录中是备份文件中的"
          "数据");
    case LeftoverOutcome::Undone:
      return QStringLiteral("上次的数据恢复没有完成就被中断：数据目录中仍是恢复以前的数据");
    case LeftoverOutcome::Kept:
      // Kept leaves the switch because its text needs the folder added.
      break;
  }
  return QStringLiteral(
             "上次的数据恢复没有完成就被中断，数据目录不能整理完整，原来的文件保存在：") +
         leftovers.keptFolder;
}

}  // namespace qz::restore

#include "platform/core/FileOperations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qz::files {
namespace {

bool copyEntries(const QDir &from, const QString &to) {
  if (!QDir().mkpath(to)) return false;
  bool ok = true;
  const QFileInfoList entries = from.entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo &entry : entries) {
    const QString destination = to + QLatin1Char('/') + entry.fileName();
    if (entry.isSymLink()) {
      QFile::remove(destination);
      ok = QFile::link(entry.symLinkTarget(), destination) && ok;
    } else if (entry.isDir()) {
      ok = copyEntries(QDir(entry.filePath()), destination) && ok;
    } else {
      const QFileInfo existing(destination);
      if (existing.isDir() && !existing.isSymLink()) {
        ok = false;
        continue;
      }
      if (existing.exists() || existing.isSymLink()) QFile::remove(destination);
      if (!QFile::copy(entry.filePath(), destination)) {
        ok = false;
        continue;
      }
      QFile copied(destination);
      if (copied.open(QIODevice::ReadWrite))
        copied.setFileTime(entry.lastModified(), QFileDevice::FileModificationTime);
    }
  }
  return ok;
}

}  // namespace

bool copyFolder(const QString &source, const QString &target) {
  const QFileInfo from(source);
  if (source.isEmpty() || target.isEmpty() || !from.isDir()) return false;
  const QString sourcePath = from.canonicalFilePath();
  // The target may not exist yet: resolve the part that does.
  QString targetPath = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
  QString probe = targetPath;
  QString tail;
  while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
    const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
    tail = probe.mid(slash) + tail;
    probe = slash <= 0 ? QString() : probe.left(slash);
  }
  if (!probe.isEmpty()) targetPath = QFileInfo(probe).canonicalFilePath() + tail;
  if (targetPath == sourcePath || targetPath.startsWith(sourcePath + QLatin1Char('/')))
    return false;
  return copyEntries(QDir(sourcePath), targetPath);
}

bool deleteFolder(const QString &folder) {
  if (folder.isEmpty()) return false;
  const QFileInfo info(folder);
  if (info.isSymLink()) return QFile::remove(folder);
  if (!info.exists()) return true;
  if (!info.isDir()) return false;
  QDir(folder).removeRecursively();
  return !QFileInfo::exists(folder);
}

}  // namespace qz::files

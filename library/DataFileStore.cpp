/*
 * Turns record ids and titles into paths and does the file work on them. The functions that take
 * an id pass it through storedFilePath first, which gives an empty path for an unusable id or an
 * unset DataRootDir, and they return false on that before touching the disk. DataRootDir and
 * TempDir are read again at each call. copyIn needs the store folder to stand already;
 * makeStoreFolder makes it.
 */
#include "library/DataFileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "library/QZGlobals.h"
#include "platform/core/FileOperations.h"
#include "platform/core/PrivateFolder.h"

namespace qz::datafiles {

namespace {

bool isPlainName(const QString &recordId) {
  // QDir::filePath only joins text, so a separator or a dot name in the id would lead to another
  // place than a file directly in the folder.
  return !recordId.isEmpty() && recordId != QLatin1String(".") && recordId != QLatin1String("..") &&
         !recordId.contains(QLatin1Char('/')) && !recordId.contains(QLatin1Char('\\')) &&
         !recordId.contains(QChar(0));
}

}  // namespace

QString storeFolder(const QString &dataRoot) {
  if (dataRoot.trimmed().isEmpty()) return QString();
  return QDir(dataRoot).filePath(QStringLiteral("DataFile"));
}

QString storeFolder() { return storeFolder(DataRootDir); }

QString storedFilePath(const QString &recordId) {
  const QString folder = storeFolder();
  if (folder.isEmpty() || !isPlainName(recordId)) return QString();
  return QDir(folder).filePath(recordId);
}

bool removeStoredFile(const QString &recordId) {
  const QString path = storedFilePath(recordId);
  if (path.isEmpty()) return false;
  // A missing file answers true without a call of remove, so deleting twice succeeds both times.
  return !QFileInfo::exists(path) || QFile::remove(path);
}

bool removeStore() {
  const QString folder = storeFolder();
  return !folder.isEmpty() && qz::files::deleteFolder(folder);
}

bool hasStoredFile(const QString &title) { return !title.isEmpty(); }

bool storeEntryExists(const QString &recordId) {
  const QString path = storedFilePath(recordId);
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  // exists() follows a link and is false when its target is gone; isSymLink() still reports such
  // an entry as taken.
  return info.exists() || info.isSymLink();
}

bool storedFileExists(const QString &recordId) {
  const QString path = storedFilePath(recordId);
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.isFile() && info.lastModified().isValid();
}

bool makeStoreFolder() {
  const QString folder = storeFolder();
  if (folder.isEmpty()) return false;
  // This test comes first because mkdir returns false for a folder that already exists.
  if (QFileInfo(folder).isDir()) return true;
  return QDir(DataRootDir).mkdir(QStringLiteral("DataFile")) && QFileInfo(folder).isDir();
}

bool copyIn(const QString &source, const QString &recordId, CopyIn mode) {
  const QString target = storedFilePath(recordId);
  if (target.isEmpty() || !QFileInfo(storeFolder()).isDir()) return false;
  return qz::files::copyFileAs(source, target, mode == CopyIn::ReplaceOwn);
}

bool copyOut(const QString &recordId, const QString &target) {
  const QString stored = storedFilePath(recordId);
  if (stored.isEmpty() || target.isEmpty()) return false;
  return qz::files::copyFileAs(stored, target, true);
}

QString plainFileName(const QString &title) {
  QString name = title;
  name.remove(QChar(0));
  // lastIndexOf gives -1 when a separator is absent, so a title without one is kept whole by
  // mid(0), and "a/b\c.txt" gives "c.txt".
  const qsizetype cut =
      std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  name = name.mid(cut + 1);
  // Tested after the cut, so that "docs/.." and "docs/" are caught too.
  if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return QString();
  return name;
}

QString pathInFolder(const QString &folder, const QString &title) {
  const QString name = plainFileName(title);
  if (folder.trimmed().isEmpty() || name.isEmpty()) return QString();
  return QDir(folder).filePath(name);
}

QString openingFolder() {
  return qz::files::privateFolder(TempDir.isEmpty() ? QDir::tempPath() : TempDir);
}

}  // namespace qz::datafiles

#include "library/DataFileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "library/QZGlobals.h"
#include "platform/core/FileOperations.h"

namespace qz::datafiles {

namespace {

bool isPlainName(const QString &recordId) {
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
  return !QFileInfo::exists(path) || QFile::remove(path);
}

bool removeStore() {
  const QString folder = storeFolder();
  return !folder.isEmpty() && qz::files::deleteFolder(folder);
}

}  // namespace qz::datafiles

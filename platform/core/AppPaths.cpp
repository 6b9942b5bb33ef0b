/*
 * Derives the program's folders and settings files from the XDG base directories, or from the home
 * folder without them; it only builds paths and creates nothing.
 */
#include "platform/core/AppPaths.h"

#include <QDir>

namespace qz::paths {
namespace {
QString xdgDir(const char *variable, const char *fallbackBelowHome) {
  const QString value = qEnvironmentVariable(variable);
  // A relative value such as "conf" is ignored like an unset one, so the result doesn't depend on
  // the working directory.
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::cleanPath(QDir::homePath() + "/" + fallbackBelowHome);
}
}  // namespace

QString configDir() { return xdgDir("XDG_CONFIG_HOME", ".config") + "/rerizaraz"; }
QString defaultDataDir() { return xdgDir("XDG_DATA_HOME", ".local/share") + "/rerizaraz/data"; }
QString installDir() { return xdgDir("XDG_DATA_HOME", ".local/share") + "/rerizaraz"; }
QString aliasFile() { return configDir() + "/aliases.ini"; }
QString registryFile() { return configDir() + "/registry.ini"; }

}  // namespace qz::paths

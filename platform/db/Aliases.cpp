/*
 * Keeps aliases as groups of an ini file, each with its path under one key. Each call opens the
 * store anew, so no state is held here between calls, and the lookups go through storedGroup,
 * which finds the spelling the file uses.
 */
#include "platform/db/Aliases.h"

#include <QDir>
#include <QSettings>

#include "platform/core/AppPaths.h"

namespace qz::db {
namespace {
const QString PathKey = QStringLiteral("PATH");

// Group names are matched without regard to case, as the engine matched alias names.
QString storedGroup(QSettings &store, const QString &alias) {
  const QString wanted = alias.trimmed();
  if (wanted.isEmpty()) return {};
  for (const QString &group : store.childGroups()) {
    // Returns the stored spelling rather than the caller's, because the key is built from it. An
    // empty result means no such alias.
    if (group.compare(wanted, Qt::CaseInsensitive) == 0) return group;
  }
  return {};
}
}  // namespace

bool aliasExists(const QString &alias) {
  QSettings store(qz::paths::aliasFile(), QSettings::IniFormat);
  return !storedGroup(store, alias).isEmpty();
}

QString aliasPath(const QString &alias) {
  QSettings store(qz::paths::aliasFile(), QSettings::IniFormat);
  const QString group = storedGroup(store, alias);
  if (group.isEmpty()) return {};
  const QString path = store.value(group + "/" + PathKey).toString().trimmed();
  return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

void setAliasPath(const QString &alias, const QString &path) {
  QDir().mkpath(qz::paths::configDir());
  QSettings store(qz::paths::aliasFile(), QSettings::IniFormat);
  QString group = storedGroup(store, alias);
  // An existing group is reused, so setting "main" where "Main" stands changes that entry instead
  // of adding a second one.
  if (group.isEmpty()) group = alias.trimmed();
  store.setValue(group + "/" + PathKey, QDir::cleanPath(path));
  store.sync();
}

QStringList aliasNames() {
  QSettings store(qz::paths::aliasFile(), QSettings::IniFormat);
  return store.childGroups();
}

}  // namespace qz::db

#pragma once
// The alias store: named database paths kept in <config folder>/aliases.ini.
#include <QString>
#include <QStringList>

namespace qz::db {

bool aliasExists(const QString &alias);
// The alias's path, or '' for an unknown alias.
QString aliasPath(const QString &alias);
void setAliasPath(const QString &alias, const QString &path);
QStringList aliasNames();

// The program's alias and database names, and the database file inside the alias's folder.
inline const char *const MainAlias = "VeltrumLink";
inline const char *const MainDatabaseName = "QZVeltrumDataBase";
inline const char *const DatabaseFileName = "qzveltrumdatabase.sqlite";

}  // namespace qz::db

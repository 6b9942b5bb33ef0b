#include "shell/QZPackTableUnit.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/TableUtility.h"

namespace {

TDatabase &databaseOf(const TQZPackTable &packer) {
  if (!packer.DataBase) throw EDatabaseError(QStringLiteral("维护数据库时表必须被打开"));
  return *packer.DataBase;
}

}  // namespace

TQZPackTable::TQZPackTable(QObject *owner) : QObject(owner) {}

void TQZPackTable::PackAll() {
  TDatabase &database = databaseOf(*this);
  if (!database.Exclusive) throw EDatabaseError(QStringLiteral("表必须以独占方式打开"));
  // One pass packs every table of the file; the old backup-record table needs no exception,
  // SQLite packs it with the rest.
  qz::db::packDatabase(database);
}

bool TQZPackTable::PackAllWhenPagesFree() {
  TDatabase &database = databaseOf(*this);
  if (!database.Exclusive) throw EDatabaseError(QStringLiteral("表必须以独占方式打开"));
  if (database.InTransaction()) {
    throw EDatabaseError(QStringLiteral("维护数据库时不能有未完成的事务"));
  }
  // Rewriting the whole file to give nothing back costs as much as the backup itself.
  if (qz::db::freePageCount(database) == 0) return false;
  qz::db::packDatabase(database);
  return true;
}

void TQZPackTable::PackTable(const QString &tableName) {
  TDatabase &database = databaseOf(*this);
  bool present = false;
  for (const QString &name : qz::db::databaseTables(database)) {
    if (name.compare(tableName.trimmed(), Qt::CaseInsensitive) == 0) present = true;
  }
  if (!present) throw EDatabaseError(QStringLiteral("维护数据库时表必须被打开"));
  if (!database.Exclusive) throw EDatabaseError(QStringLiteral("表必须以独占方式打开"));
  qz::db::packDatabase(database);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZPackTableUnit.cpp"

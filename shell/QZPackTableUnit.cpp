#include "shell/QZPackTableUnit.h"

#include <QCoreApplication>

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/FilePack.h"
#include "platform/db/TableUtility.h"

namespace {

TDatabase &databaseOf(const TQZPackTable &packer) {
  if (!packer.DataBase) throw EDatabaseError(QStringLiteral("维护数据库时表必须被打开"));
  return *packer.DataBase;
}

}  // namespace

TQZPackTable::TQZPackTable(QObject *owner) : QObject(owner) {}

TQZPackTable::~TQZPackTable() = default;

void TQZPackTable::PackAll() {
  TDatabase &database = databaseOf(*this);
  if (!database.Exclusive) throw EDatabaseError(QStringLiteral("表必须以独占方式打开"));
  // One pass packs every table of the file; the old backup-record table needs no exception,
  // SQLite packs it with the rest.
  qz::db::packDatabase(database);
}

bool TQZPackTable::PackAllWhenPagesFree() {
  BeginPackWhenPagesFree();
  return EndPackWhenPagesFree();
}

bool TQZPackTable::BeginPackWhenPagesFree() {
  CancelPack();
  begun_ = true;
  try {
    TDatabase &database = databaseOf(*this);
    if (!database.Exclusive) throw EDatabaseError(QStringLiteral("表必须以独占方式打开"));
    if (database.InTransaction()) {
      throw EDatabaseError(QStringLiteral("维护数据库时不能有未完成的事务"));
    }
    // An open connection (datasets, statements) would keep reading the old file: it packs the
    // file in place instead.
    if (database.Connected()) {
      packInPlace_ = true;
      return false;
    }
    pack_ = std::make_unique<qz::db::FilePack>(database.FilePath(), true);
    pack_->start();
    return pack_->copying();
  } catch (...) {
    packError_ = std::current_exception();
    return false;
  }
}

bool TQZPackTable::EndPackWhenPagesFree() {
  if (!begun_) BeginPackWhenPagesFree();
  struct Reset {
    TQZPackTable &packer;
    ~Reset() {
      packer.pack_.reset();
      packer.packError_ = nullptr;
      packer.begun_ = packer.packInPlace_ = false;
    }
  } reset{*this};
  if (packError_) std::rethrow_exception(packError_);
  TDatabase &database = databaseOf(*this);
  auto packInPlace = [&] {
    // Rewriting the whole file to give nothing back costs as much as the backup itself.
    if (qz::db::freePageCount(database) == 0) return false;
    qz::db::packDatabase(database);
    return true;
  };
  if (packInPlace_) return packInPlace();
  pack_->wait([] { QCoreApplication::processEvents(); });
  // Opened meanwhile, the connection reads the old file: the copy must not replace it under it.
  if (database.Connected()) {
    pack_.reset();
    return packInPlace();
  }
  return pack_->finish();
}

void TQZPackTable::CancelPack() {
  pack_.reset();
  packError_ = nullptr;
  begun_ = packInPlace_ = false;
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

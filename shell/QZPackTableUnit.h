#pragma once
// TQZPackTable: gives the space of deleted rows back to the file system. The main window runs
// it after each backup and the deletion of outdated data after deleting. SQLite packs a whole
// database file at once, so packing one table packs the file that holds it.
#include <QObject>
#include <QString>
#include <exception>
#include <memory>

class TDatabase;
namespace qz::db {
class FilePack;
}

class TQZPackTable : public QObject {
  Q_OBJECT

 public:
  explicit TQZPackTable(QObject *owner = nullptr);
  ~TQZPackTable() override;

  // The database whose tables are packed (the data module's MainDatabase).
  TDatabase *DataBase = nullptr;

  // Packs every table of DataBase. Errors (an open transaction, a statement still reading, a
  // damaged file) are raised to the caller.
  void PackAll();
  // The pack after a backup: a file in which deletions left no free page has nothing to give
  // back and is left untouched; otherwise every table is packed as PackAll packs them. A closed
  // DataBase is packed into a copy that takes the file's place (the file is whole whenever the
  // program stops), a connected one in place through its connection. Raises what PackAll
  // raises; true when it packed.
  bool PackAllWhenPagesFree();
  // The same in two halves, so that the packed copy is written while the backup file is (both
  // only read the closed file): Begin starts writing it and raises nothing (true when a copy
  // is being written); End waits for it, letting events be processed, puts it in the file's
  // place and raises what the pack met.
  bool BeginPackWhenPagesFree();
  bool EndPackWhenPagesFree();
  // Drops a begun pack: the file stays as it was.
  void CancelPack();
  // Packs one table of DataBase: EDatabaseError "维护数据库时表必须被打开" for a table the
  // database does not hold, "表必须以独占方式打开" when the database is not opened exclusively.
  void PackTable(const QString &tableName);

 private:
  std::unique_ptr<qz::db::FilePack> pack_;
  std::exception_ptr packError_;
  bool begun_ = false;
  bool packInPlace_ = false;
};

#pragma once
// A named database on one SQLite file, opened through an alias, in place of the BDE database
// component. Queries find it by DatabaseName. Opened exclusively, rollback journal.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
class TDataSet;

namespace qz::db {

class Statement;

// Named parameter values for a statement, by name without the colon (case-insensitive).
using ParamValues = QList<QPair<QString, QVariant>>;

}  // namespace qz::db

class TDatabase : public QObject {
  Q_OBJECT

 public:
  explicit TDatabase(QObject *owner = nullptr);
  ~TDatabase() override;

  // The database registered under `databaseName` (case-insensitive), or nullptr.
  static TDatabase *FindDatabase(const QString &databaseName);

  QString AliasName;
  QString DatabaseName;  // registered under this name while the object lives
  QString Directory;     // when set, used instead of the alias's path
  // Off: the connection closes as soon as no dataset, statement or transaction holds it, and
  // opens again on the next use.
  bool KeepConnection = true;
  bool Exclusive = true;
  bool LoginPrompt = false;
  bool HandleShared = false;
  // On: a file of the program that lacks some of its tables opens all the same (the repair
  // makes them again); off, it is refused like any file the program does not know.
  bool AllowMissingTables = false;

  bool Connected() const;
  void SetConnected(bool connected) { connected ? Open() : Close(); }
  // Opens. A new file (absent, empty, holding nothing) gets every table with its seed rows and
  // the program's mark; a file of the program made before the mark gets the mark. Any other
  // file is left unchanged and refused: EDatabaseFileError for another program's file, the
  // program's file lacking tables, or a file that is no database (all 10770/42/18); an
  // engine error for an unknown alias, a missing or unwritable folder, or a held file.
  void Open();
  // Closes every dataset on this database, then the connection.
  void Close();
  // Closes every dataset on this database; the connection stays.
  void CloseDataSets();
  QList<TDataSet *> DataSets() const;

  // The folder the database lives in (the alias's path, or Directory), without a trailing '/'.
  QString DataDirectory() const;
  // The database file's full path.
  QString FilePath() const;

  // Transactions nest: an inner StartTransaction opens a savepoint that its Commit keeps and
  // its Rollback undoes; the outermost Commit writes everything.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Runs one statement (translated to SQLite first); returns the number of rows changed.
  int Execute(const QString &sql, const qz::db::ParamValues &params = {});
  // Prepares one statement (translated first); opens the database when it is closed.
  std::unique_ptr<qz::db::Statement> Prepare(const QString &sql);

  // For the data layer only.
  sqlite3 *handle() const;
  // A dataset registers itself while it is open. When the last one goes and KeepConnection
  // is off (and no transaction or statement is open), the connection closes, as BDE did.
  void registerDataSet(TDataSet *dataSet);
  void unregisterDataSet(TDataSet *dataSet);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

namespace qz::db {

// One prepared statement. Values come back as stored: text as QString, INTEGER as qlonglong,
// REAL as double, BLOB as QByteArray, NULL as a null QVariant.
class Statement {
 public:
  virtual ~Statement() = default;
  // Binds by name, with or without the leading ':', case-insensitively. The value is typed by
  // the column the parameter meets (date → 'YYYY-MM-DD', numbers → INTEGER/REAL); an empty or
  // all-blank value binds NULL. Unbound parameters are NULL.
  virtual void bind(const QString &name, const QVariant &value) = 0;
  virtual QStringList parameterNames() const = 0;
  // Steps once; true while a row is ready. Fails with an engine error.
  virtual bool step() = 0;
  virtual void reset() = 0;
  virtual int columnCount() const = 0;
  virtual QString columnName(int column) const = 0;
  // The table and column a result column comes from, or '' for an expression.
  virtual QString columnTable(int column) const = 0;
  virtual QString columnOrigin(int column) const = 0;
  virtual QVariant value(int column) const = 0;
  virtual int changes() const = 0;
  // The SQLite text that runs (after translation).
  virtual QString sql() const = 0;
};

}  // namespace qz::db

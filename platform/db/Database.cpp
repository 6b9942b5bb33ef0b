#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringEncoder>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/GbkTables.h"
#include "platform/core/Logging.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/RowScan.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/SqliteErrors.h"

namespace qz::db {
namespace {

class SqliteStatement;

// Where a parameter name that a caller binds leads: its place, and the type of its column.
struct Slot {
  int index;
  bool typed;
  ColumnType type;
};

// A translation with the hash of its SQLite text, worked out once for a text that comes again.
struct Translation : TranslatedSql {
  size_t hash = 0;
};

// The SQLite text that statements are kept by.
struct SqlKey {
  QString text;
  size_t hash;
  bool operator==(const SqlKey &other) const { return hash == other.hash && text == other.text; }
};
struct SqlKeyHash {
  size_t operator()(const SqlKey &key) const { return key.hash; }
};

// A prepared statement with what was learnt of its parameters; it outlives one use of its
// text, so that a text run row after row is prepared once.
struct PreparedStatement {
  sqlite3_stmt *stmt = nullptr;
  std::shared_ptr<const Translation> translated;
  // By the spelling the caller binds, in the order first bound: callers bind the same names in
  // the same order row after row, so the search starts after the last one found.
  struct NamedSlot {
    QString name;
    Slot slot;
  };
  std::vector<NamedSlot> parameters;
  size_t nextParameter = 0;
  std::vector<QByteArray> textBuffers;  // by parameter index: the bound texts' bytes
  int schemaVersion = 0;                // of the schema it was prepared against (when it reads)
  quint64 lastUse = 0;
  bool inUse = false;  // a statement object runs it now
};

// What statements need of their database: the handle, and a way to tell it they are gone.
struct Connection {
  // Statements and translations kept for texts that come again (bulk writes run one text per
  // row); the least recently used goes first.
  static constexpr int KeptStatements = 16;
  static constexpr int KeptTranslations = 64;

  TDatabase *owner = nullptr;
  sqlite3 *db = nullptr;
  SqliteStatement *openStatements = nullptr;  // a list through the statements open now
  QList<TDataSet *> dataSets;
  int transactionDepth = 0;
  bool closing = false;
  void releaseIfIdle();

  // Statements by their SQLite text; one not in use is reset, with nothing bound.
  std::unordered_map<SqlKey, std::unique_ptr<PreparedStatement>, SqlKeyHash> kept;
  // Translations by the program's text; translating depends on the text alone.
  struct KeptTranslation {
    std::shared_ptr<const Translation> translated;
    quint64 lastUse = 0;
  };
  QHash<QString, KeptTranslation> translations;
  quint64 uses = 0;
  sqlite3_stmt *schemaVersionQuery = nullptr;

  std::shared_ptr<const Translation> translate(const QString &sql);
  int schemaVersion();
  // The statement of a text for one use: the kept one when it is free and still fits the
  // schema, else a new one, kept when there is room. A statement that cannot be kept (one of
  // the same text is running) goes to `owned`.
  PreparedStatement *acquire(std::shared_ptr<const Translation> translated, const QString &sql,
                             std::unique_ptr<PreparedStatement> &owned);
  // A kept statement is done: ready for the next use.
  void release(PreparedStatement *prepared);
  // Before the handle closes.
  void finalizeKept();
};

[[noreturn]] void raise(sqlite3 *db, int rc) {
  throw engineError(db ? sqlite3_extended_errcode(db) : rc,
                    db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
}

void check(sqlite3 *db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) raise(db, rc);
}

void exec(sqlite3 *db, const char *sql) {
  check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

int gbkCollation(void *, int aLen, const void *a, int bLen, const void *b) {
  return qz::gbk::detail::compareUtf8(static_cast<const char *>(a), aLen,
                                      static_cast<const char *>(b), bLen);
}

bool isBlank(const QString &s) {
  for (QChar c : s) {
    if (!c.isSpace()) return false;
  }
  return true;
}

// The stored form of a date, as bulk writes bring it row after row.
bool isIsoDate(const QString &text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int fields[3] = {0, 0, 0};
  for (int i = 0, f = 0; i < 10; ++i) {
    if (i == 4 || i == 7) {
      ++f;
      continue;
    }
    const char16_t c = text[i].unicode();
    if (c < '0' || c > '9') return false;
    fields[f] = fields[f] * 10 + (c - '0');
  }
  return QDate::isValid(fields[0], fields[1], fields[2]);
}

// A date value as the tables store it; accepts QDate/QDateTime and the texts the program
// writes ("YYYY-MM-DD", also with '/' or '.', a trailing time, and the 'MM/DD/YYYY' of its SQL).
QString isoDate(const QString &value) {
  if (isIsoDate(value)) return value;
  const QString text = value.trimmed();
  if (isIsoDate(text)) return text;
  QString datePart = text.section(' ', 0, 0);
  datePart.replace('/', '-').replace('.', '-');
  const QStringList parts = datePart.split('-');
  QDate d;
  if (parts.size() == 3) {
    bool ok1 = false, ok2 = false, ok3 = false;
    const int a = parts[0].toInt(&ok1), b = parts[1].toInt(&ok2), c = parts[2].toInt(&ok3);
    if (ok1 && ok2 && ok3) {
      if (parts[0].size() == 4) {
        d = QDate(a, b, c);
      } else if (parts[2].size() == 4 && text.contains('/')) {
        d = QDate(c, a, b);
      }
    }
  }
  if (!d.isValid()) throw invalidDateError(text);
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString isoDate(const QVariant &value) {
  if (value.metaType().id() == QMetaType::QDate) {
    const QDate d = value.toDate();
    if (d.isValid()) return d.toString(QStringLiteral("yyyy-MM-dd"));
    throw invalidDateError(value.toString());
  }
  if (value.metaType().id() == QMetaType::QDateTime) {
    const QDate d = value.toDateTime().date();
    if (d.isValid()) return d.toString(QStringLiteral("yyyy-MM-dd"));
    throw invalidDateError(value.toString());
  }
  return isoDate(value.toString());
}

class SqliteStatement final : public Statement {
 public:
  // `prepared` is kept by the connection, or is `owned` by this statement.
  SqliteStatement(Connection *connection, PreparedStatement *prepared,
                  std::unique_ptr<PreparedStatement> owned)
      : connection_(connection),
        owned_(std::move(owned)),
        prepared_(prepared),
        stmt_(prepared->stmt),
        translated_(prepared->translated) {
    next_ = connection_->openStatements;
    if (next_) next_->previous_ = this;
    connection_->openStatements = this;
  }

  ~SqliteStatement() override {
    Connection *c = connection_;
    if (!c) return;
    unlink();
    if (owned_)
      sqlite3_finalize(stmt_);
    else
      c->release(prepared_);
    c->releaseIfIdle();
  }

  // The database closes under the statement: it can do nothing more. (A kept statement is
  // finalized with the connection.)
  void invalidate() {
    if (!connection_) return;
    unlink();
    if (owned_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    prepared_ = nullptr;
    connection_ = nullptr;
  }

  void bind(const QString &name, const QVariant &value) override {
    ensureLive();
    // The same names are bound row after row: look each spelling up once.
    const Slot *slot = knownParameter(name);
    if (!slot) {
      QString key = name.trimmed().toUpper();
      if (key.startsWith(':')) key = key.mid(1);
      const int index = sqlite3_bind_parameter_index(stmt_, (":" + key).toUtf8().constData());
      if (index == 0) {
        throw EDatabaseError(QStringLiteral("SQL语句中没有参数 ") + name + ": " + translated_->sql);
      }
      const auto type = translated_->parameterTypes.constFind(key);
      const Slot s{index, type != translated_->parameterTypes.cend(),
                   type != translated_->parameterTypes.cend() ? *type : ColumnType::String};
      prepared_->parameters.push_back({name, s});
      slot = &prepared_->parameters.back().slot;
    }
    bindValue(slot->index, value, slot->typed ? &slot->type : nullptr);
  }

  QStringList parameterNames() const override {
    QStringList names;
    if (!stmt_) return names;
    const int n = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= n; ++i) {
      const char *p = sqlite3_bind_parameter_name(stmt_, i);
      if (p && (p[0] == ':' || p[0] == '@' || p[0] == '$')) names << QString::fromUtf8(p + 1);
    }
    return names;
  }

  bool step() override {
    ensureLive();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    changes_ = sqlite3_changes(connection_->db);
    if (rc == SQLITE_DONE) return false;
    const int extended = sqlite3_extended_errcode(connection_->db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection_->db));
    sqlite3_reset(stmt_);
    throw engineError(extended ? extended : rc, message);
  }

  void reset() override {
    ensureLive();
    sqlite3_reset(stmt_);
  }

  int columnCount() const override { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
  QString columnName(int column) const override {
    return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, column)) : QString();
  }
  QString columnTable(int column) const override {
    return stmt_ ? QString::fromUtf8(sqlite3_column_table_name(stmt_, column)) : QString();
  }
  QString columnOrigin(int column) const override {
    return stmt_ ? QString::fromUtf8(sqlite3_column_origin_name(stmt_, column)) : QString();
  }

  QVariant value(int column) const override {
    if (!stmt_) return {};
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
      case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
      case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column)));
      }
      case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, column)));
      }
      default:
        return {};
    }
  }

  int changes() const override { return changes_; }
  QString sql() const override { return translated_->sql; }

 private:
  const Slot *knownParameter(const QString &name) {
    std::vector<PreparedStatement::NamedSlot> &known = prepared_->parameters;
    const size_t n = known.size();
    for (size_t k = 0; k < n; ++k) {
      const size_t i = (prepared_->nextParameter + k) % n;
      if (known[i].name == name) {
        prepared_->nextParameter = (i + 1) % n;
        return &known[i].slot;
      }
    }
    return nullptr;
  }

  void ensureLive() const {
    if (!stmt_) throw EDatabaseError(QStringLiteral("数据库已经关闭: ") + translated_->sql);
  }

  // The UTF-8 bytes go into the parameter's own buffer, which lives as long as the binding:
  // row after row the buffer is reused and SQLite copies nothing. No zero character is stored,
  // as none enters through a statement's text.
  void bindText(int index, QStringView text) {
    QString withoutZeros;
    if (text.contains(QChar(0))) {
      withoutZeros = text.toString().remove(QChar(0));
      text = withoutZeros;
    }
    std::vector<QByteArray> &buffers = prepared_->textBuffers;
    if (buffers.size() <= size_t(index)) buffers.resize(size_t(index) + 1);
    QByteArray &buffer = buffers[size_t(index)];
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    buffer.resize(encoder.requiredSpace(text.size()));
    const char *end = encoder.appendToBuffer(buffer.data(), text);
    check(connection_->db, sqlite3_bind_text(stmt_, index, buffer.constData(),
                                             int(end - buffer.constData()), SQLITE_STATIC));
  }

  void bindNull(int index) { check(connection_->db, sqlite3_bind_null(stmt_, index)); }

  // Empty or blank values are NULL, whatever the column; otherwise the value takes the form
  // the column stores.
  void bindValue(int index, const QVariant &value, const ColumnType *type) {
    sqlite3 *db = connection_->db;
    if (!value.isValid() || value.isNull()) return bindNull(index);
    const int meta = value.metaType().id();
    if (meta == QMetaType::QString) {
      // Texts are most of what is bound: read in place.
      const QString &text = *static_cast<const QString *>(value.constData());
      if (isBlank(text)) return bindNull(index);
      if (!type || *type == ColumnType::String || *type == ColumnType::Blob)
        return bindText(index, text);
      if (*type == ColumnType::Date) return bindText(index, isoDate(text));
    }
    const bool isText = meta == QMetaType::QString || meta == QMetaType::QChar;
    if (isText && isBlank(value.toString())) return bindNull(index);
    if (meta == QMetaType::QByteArray && (!type || *type == ColumnType::Blob)) {
      const QByteArray bytes = value.toByteArray();
      if (bytes.isEmpty()) return bindNull(index);
      check(db, sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()),
                                  SQLITE_TRANSIENT));
      return;
    }
    if (!type) {
      switch (meta) {
        case QMetaType::Bool:
          check(db, sqlite3_bind_int(stmt_, index, value.toBool() ? 1 : 0));
          return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
          check(db, sqlite3_bind_int64(stmt_, index, value.toLongLong()));
          return;
        case QMetaType::Double:
        case QMetaType::Float:
          check(db, sqlite3_bind_double(stmt_, index, value.toDouble()));
          return;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
          return bindText(index, isoDate(value));
        default:
          return bindText(index, value.toString());
      }
    }
    switch (*type) {
      case ColumnType::Date:
        return bindText(index, isoDate(value));
      case ColumnType::Integer:
      case ColumnType::Float: {
        if (meta == QMetaType::Bool) {
          check(db, sqlite3_bind_int(stmt_, index, value.toBool() ? 1 : 0));
          return;
        }
        const bool wantInteger = *type == ColumnType::Integer;
        if (!isText && meta != QMetaType::Double && meta != QMetaType::Float) {
          bool ok = false;
          const qlonglong v = value.toLongLong(&ok);
          if (ok) {
            if (wantInteger) {
              check(db, sqlite3_bind_int64(stmt_, index, v));
            } else {
              check(db, sqlite3_bind_double(stmt_, index, double(v)));
            }
            return;
          }
        }
        const QString text = value.toString().trimmed();
        bool ok = false;
        if (wantInteger) {
          const qlonglong v = QLocale::c().toLongLong(text, &ok);
          if (ok) {
            check(db, sqlite3_bind_int64(stmt_, index, v));
            return;
          }
        }
        const double d = isText ? QLocale::c().toDouble(text, &ok) : value.toDouble(&ok);
        if (!ok) throw wantInteger ? invalidIntegerError(text) : invalidFloatError(text);
        // A whole number stays an INTEGER in an integer column (30 for "30.0" as well).
        if (wantInteger && d == double(qlonglong(d))) {
          check(db, sqlite3_bind_int64(stmt_, index, qlonglong(d)));
        } else {
          check(db, sqlite3_bind_double(stmt_, index, d));
        }
        return;
      }
      case ColumnType::Blob:
        return bindText(index, value.toString());
      case ColumnType::String:
        if (meta == QMetaType::QDate || meta == QMetaType::QDateTime) {
          return bindText(index, isoDate(value));
        }
        return bindText(index, value.toString());
    }
  }

  void unlink() {
    if (previous_)
      previous_->next_ = next_;
    else
      connection_->openStatements = next_;
    if (next_) next_->previous_ = previous_;
    previous_ = next_ = nullptr;
  }

  Connection *connection_;
  SqliteStatement *previous_ = nullptr, *next_ = nullptr;
  std::unique_ptr<PreparedStatement> owned_;
  PreparedStatement *prepared_;
  sqlite3_stmt *stmt_;
  std::shared_ptr<const Translation> translated_;
  int changes_ = 0;
};

QList<TDatabase *> &registry() {
  static QList<TDatabase *> databases;
  return databases;
}

}  // namespace
}  // namespace qz::db

using namespace qz::db;

struct TDatabase::Impl : Connection {};

std::shared_ptr<const Translation> qz::db::Connection::translate(const QString &sql) {
  auto known = translations.find(sql);
  if (known != translations.end()) {
    known->lastUse = ++uses;
    return known->translated;
  }
  auto made = std::make_shared<Translation>();
  static_cast<TranslatedSql &>(*made) = translateSql(sql);
  made->hash = qHash(made->sql);
  std::shared_ptr<const Translation> translated = std::move(made);
  if (translations.size() >= KeptTranslations) {
    auto oldest = translations.begin();
    for (auto it = translations.begin(); it != translations.end(); ++it)
      if (it->lastUse < oldest->lastUse) oldest = it;
    translations.erase(oldest);
  }
  translations.insert(sql, KeptTranslation{translated, ++uses});
  return translated;
}

int qz::db::Connection::schemaVersion() {
  if (!schemaVersionQuery) {
    check(db, sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &schemaVersionQuery, nullptr));
  }
  const int rc = sqlite3_step(schemaVersionQuery);
  const int version = rc == SQLITE_ROW ? sqlite3_column_int(schemaVersionQuery, 0) : -1;
  sqlite3_reset(schemaVersionQuery);
  return version;
}

namespace qz::db {
namespace {

// Prepares a translated text; fails as a fresh prepare does (with the text in the message).
sqlite3_stmt *compile(Connection &c, const Translation &translated, const QString &sql) {
  const QByteArray utf8 = translated.sql.toUtf8();
  sqlite3_stmt *st = nullptr;
  const char *tail = nullptr;
  const int rc = sqlite3_prepare_v2(c.db, utf8.constData(), int(utf8.size()), &st, &tail);
  if (rc != SQLITE_OK) {
    const int extended = sqlite3_extended_errcode(c.db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(c.db));
    sqlite3_finalize(st);
    EDBEngineError error = engineError(extended, message + ": " + translated.sql);
    c.releaseIfIdle();
    throw error;
  }
  const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
  if (!st || (!rest.isEmpty() && rest != ";")) {
    sqlite3_finalize(st);
    c.releaseIfIdle();
    throw EDatabaseError(
        (st ? QStringLiteral("一次只能执行一条SQL语句: ") : QStringLiteral("SQL语句为空: ")) + sql);
  }
  return st;
}

}  // namespace
}  // namespace qz::db

PreparedStatement *qz::db::Connection::acquire(std::shared_ptr<const Translation> translated,
                                               const QString &sql,
                                               std::unique_ptr<PreparedStatement> &owned) {
  const SqlKey key{translated->sql, translated->hash};
  auto it = kept.find(key);
  if (it != kept.end() && !it->second->inUse) {
    PreparedStatement *p = it->second.get();
    // A changed schema (a column added, a table rebuilt) may change the columns a text reads,
    // which callers look at before the first step. A statement that only writes is prepared
    // again by SQLite itself at its step.
    if (sqlite3_column_count(p->stmt) == 0 || p->schemaVersion == schemaVersion()) {
      p->inUse = true;
      p->lastUse = ++uses;
      return p;
    }
    sqlite3_finalize(p->stmt);
    kept.erase(it);
  }
  auto fresh = std::make_unique<PreparedStatement>();
  fresh->stmt = compile(*this, *translated, sql);
  fresh->translated = std::move(translated);
  if (sqlite3_column_count(fresh->stmt) > 0) fresh->schemaVersion = schemaVersion();
  fresh->inUse = true;
  fresh->lastUse = ++uses;
  if (kept.contains(key)) {  // one of this text is running: this one is for once
    owned = std::move(fresh);
    return owned.get();
  }
  if (kept.size() >= KeptStatements) {
    // Room is made by the least recently used of those not running.
    auto oldest = kept.end();
    for (auto k = kept.begin(); k != kept.end(); ++k)
      if (!k->second->inUse &&
          (oldest == kept.end() || k->second->lastUse < oldest->second->lastUse))
        oldest = k;
    if (oldest == kept.end()) {
      owned = std::move(fresh);
      return owned.get();
    }
    sqlite3_finalize(oldest->second->stmt);
    kept.erase(oldest);
  }
  PreparedStatement *p = fresh.get();
  kept.emplace(key, std::move(fresh));
  return p;
}

void qz::db::Connection::release(PreparedStatement *prepared) {
  sqlite3_reset(prepared->stmt);
  sqlite3_clear_bindings(prepared->stmt);
  prepared->inUse = false;
  prepared->lastUse = ++uses;
}

void qz::db::Connection::finalizeKept() {
  for (const auto &p : kept) sqlite3_finalize(p.second->stmt);
  kept.clear();
  sqlite3_finalize(schemaVersionQuery);
  schemaVersionQuery = nullptr;
}

void qz::db::Connection::releaseIfIdle() {
  if (db && owner && !closing && !owner->KeepConnection && dataSets.isEmpty() && !openStatements &&
      transactionDepth == 0) {
    owner->Close();
  }
}

TDatabase::TDatabase(QObject *owner) : QObject(owner), d_(std::make_unique<Impl>()) {
  d_->owner = this;
  registry().append(this);
}

TDatabase::~TDatabase() {
  registry().removeAll(this);
  d_->owner = nullptr;  // no automatic release while closing
  try {
    Close();
  } catch (...) {
    qCWarning(qzDb) << "closing database" << DatabaseName
                    << "failed:" << qz::currentExceptionText();
  }
}

TDatabase *TDatabase::FindDatabase(const QString &databaseName) {
  const QString wanted = databaseName.trimmed();
  if (wanted.isEmpty()) return nullptr;
  for (TDatabase *db : registry()) {
    if (db->DatabaseName.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return db;
  }
  return nullptr;
}

bool TDatabase::Connected() const { return d_->db != nullptr; }

QString TDatabase::DataDirectory() const {
  const QString dir = Directory.trimmed().isEmpty() ? aliasPath(AliasName) : Directory.trimmed();
  return dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

QString TDatabase::FilePath() const {
  const QString dir = DataDirectory();
  return dir.isEmpty() ? QString() : dir + "/" + DatabaseFileName;
}

void TDatabase::Open() {
  if (d_->db) return;
  const QString dir = DataDirectory();
  if (dir.isEmpty()) {
    throw engineError(engine::CannotOpen, QStringLiteral("没有找到数据库别名: ") + AliasName);
  }
  if (!QFileInfo(dir).isDir()) {
    throw engineError(engine::CannotOpen, QStringLiteral("数据库目录不存在: ") + dir);
  }
  const QString path = FilePath();
  const QFileInfo file(path);
  // Only an absent file is made; an existing one is taken as it is or refused untouched.
  const bool exists = file.exists() || file.isSymLink();
  if (exists && !file.isFile()) {
    throw engineError(SQLITE_CANTOPEN, QStringLiteral("数据库文件不是普通文件: ") + path);
  }
  if (!QFileInfo(dir).isWritable() || (exists && !file.isWritable())) {
    throw engineError(SQLITE_CANTOPEN, QStringLiteral("数据目录或数据库文件不能写入: ") + path);
  }
  if (exists && file.size() > 0) {
    const DatabaseFileHeader header = readDatabaseFileHeader(path);
    if (!header.isDatabase || header.truncated) {
      throw EDatabaseFileError(EDatabaseFileError::NotADatabase, path);
    }
    // The program never writes a log beside its file: opening one would play it in.
    if (header.writeAheadLog && header.applicationId != ProgramApplicationId) {
      throw EDatabaseFileError(EDatabaseFileError::ForeignFile, path);
    }
  }
  sqlite3 *db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close(db);
    throw engineError(rc == SQLITE_NOMEM ? rc : SQLITE_CANTOPEN, message + ": " + path);
  }
  try {
    sqlite3_extended_result_codes(db, 1);
    check(db, sqlite3_create_collation_v2(db, GbkCollationName, SQLITE_UTF8, nullptr, gbkCollation,
                                          nullptr));
    registerRowScan(db);
    // One consistent file while the program runs, held by this program alone: a rollback
    // journal (no side files), and the lock taken now rather than at the first write.
    exec(db, Exclusive ? "PRAGMA locking_mode = EXCLUSIVE" : "PRAGMA locking_mode = NORMAL");
    if (Exclusive) exec(db, "BEGIN EXCLUSIVE; COMMIT");
    const DatabaseFileState state = inspectDatabaseFile(db);
    switch (state.kind) {
      case DatabaseFileKind::New:
        setUpDatabaseFile(db);
        break;
      case DatabaseFileKind::Unmarked:
        markDatabaseFile(db);
        break;
      case DatabaseFileKind::Program:
        if (state.schemaVersion < ProgramSchemaVersion) markDatabaseFile(db);
        break;
      case DatabaseFileKind::Foreign:
        throw EDatabaseFileError(EDatabaseFileError::ForeignFile, path, state.foreignTables);
      case DatabaseFileKind::Incomplete:
        if (!AllowMissingTables) {
          throw EDatabaseFileError(EDatabaseFileError::MissingTables, path, state.missingTables);
        }
        break;
    }
    if (state.kind != DatabaseFileKind::New) createLookupIndexes(db);
    exec(db, "PRAGMA journal_mode = DELETE");
    exec(db, "PRAGMA case_sensitive_like = ON");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  d_->db = db;
  d_->transactionDepth = 0;
}

void TDatabase::CloseDataSets() {
  const QList<TDataSet *> sets = d_->dataSets;  // closing unregisters them
  for (TDataSet *ds : sets) {
    if (d_->dataSets.contains(ds)) ds->Close();
  }
}

void TDatabase::Close() {
  if (!d_->db || d_->closing) return;
  d_->closing = true;
  struct Reset {
    bool &flag;
    ~Reset() { flag = false; }
  } reset{d_->closing};
  CloseDataSets();
  while (d_->openStatements) d_->openStatements->invalidate();
  d_->finalizeKept();
  if (!sqlite3_get_autocommit(d_->db)) sqlite3_exec(d_->db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(d_->db);
  d_->db = nullptr;
  d_->transactionDepth = 0;
}

QList<TDataSet *> TDatabase::DataSets() const { return d_->dataSets; }

void TDatabase::StartTransaction() {
  Open();
  if (d_->transactionDepth == 0) {
    exec(d_->db, "BEGIN");
  } else {
    exec(d_->db, QString("SAVEPOINT qz_%1").arg(d_->transactionDepth).toUtf8().constData());
  }
  ++d_->transactionDepth;
}

void TDatabase::Commit() {
  if (!d_->db || d_->transactionDepth == 0) {
    throw EDatabaseError(QStringLiteral("没有开始事务"));
  }
  const int depth = d_->transactionDepth - 1;
  if (depth == 0) {
    exec(d_->db, "COMMIT");
  } else {
    exec(d_->db, QString("RELEASE qz_%1").arg(depth).toUtf8().constData());
  }
  d_->transactionDepth = depth;
  d_->releaseIfIdle();
}

void TDatabase::Rollback() {
  if (!d_->db || d_->transactionDepth == 0) {
    throw EDatabaseError(QStringLiteral("没有开始事务"));
  }
  const int depth = d_->transactionDepth - 1;
  if (depth == 0) {
    // A failed statement may already have ended the transaction.
    if (!sqlite3_get_autocommit(d_->db)) exec(d_->db, "ROLLBACK");
  } else {
    const QByteArray name = QString("qz_%1").arg(depth).toUtf8();
    exec(d_->db, ("ROLLBACK TO " + name + "; RELEASE " + name).constData());
  }
  d_->transactionDepth = depth;
  d_->releaseIfIdle();
}

bool TDatabase::InTransaction() const { return d_->db && d_->transactionDepth > 0; }

namespace {

// The statement of a text, translated once and prepared once while it is kept.
PreparedStatement *statementFor(TDatabase &database, Connection &c, const QString &sql,
                                std::unique_ptr<PreparedStatement> &owned) {
  std::shared_ptr<const Translation> translated = c.translate(sql);
  database.Open();
  return c.acquire(std::move(translated), sql, owned);
}

}  // namespace

std::unique_ptr<Statement> TDatabase::Prepare(const QString &sql) {
  std::unique_ptr<PreparedStatement> owned;
  PreparedStatement *prepared = statementFor(*this, *d_, sql, owned);
  return std::make_unique<SqliteStatement>(d_.get(), prepared, std::move(owned));
}

int TDatabase::Execute(const QString &sql, const ParamValues &params) {
  int changed = 0;
  {
    // Bulk writes run one text a row: the statement lives on the stack.
    std::unique_ptr<PreparedStatement> owned;
    PreparedStatement *prepared = statementFor(*this, *d_, sql, owned);
    SqliteStatement st(d_.get(), prepared, std::move(owned));
    for (const auto &p : params) st.bind(p.first, p.second);
    while (st.step()) {
    }
    changed = st.changes();
  }  // the statement's end may close the connection (KeepConnection off)
  return changed;
}

sqlite3 *TDatabase::handle() const { return d_->db; }

void TDatabase::registerDataSet(TDataSet *dataSet) {
  if (!d_->dataSets.contains(dataSet)) d_->dataSets.append(dataSet);
}

void TDatabase::unregisterDataSet(TDataSet *dataSet) {
  if (d_->dataSets.removeAll(dataSet) > 0) d_->releaseIfIdle();
}

// Compiled here so that programs using the database need none of the other moc output.
#include "moc_Database.cpp"

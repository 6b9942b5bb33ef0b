// TQuery: an SQL text with named parameters on a named database. A single-table SELECT reads
// each row's rowid with it; the dataset then keeps only the rowids of the rows it passed and
// reads a row again by its rowid when it is needed, and can write rows back (RequestLive).
#include <sqlite3.h>

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

#include "platform/core/Logging.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/RowScan.h"
#include "platform/db/Schema.h"
#include "platform/db/SelectShape.h"
#include "platform/db/WriteGuard.h"

using qz::db::Statement;

namespace {

// An expression column takes its type from the value of the first row.
TFieldType fieldTypeOfValue(const QVariant &value) {
  switch (value.typeId()) {
    case QMetaType::LongLong: {
      const qlonglong v = value.toLongLong();
      return (v >= INT_MIN && v <= INT_MAX) ? TFieldType::ftInteger : TFieldType::ftLargeint;
    }
    case QMetaType::Double:
      return TFieldType::ftFloat;
    case QMetaType::QByteArray:
      return TFieldType::ftBlob;
    default:
      return TFieldType::ftString;
  }
}

}  // namespace

// --- TParams -----------------------------------------------------------------------------------

TParam *TParams::FindParam(const QString &name) {
  QString wanted = name.trimmed();
  if (wanted.startsWith(':')) wanted = wanted.mid(1);
  for (TParam &p : items_)
    if (p.Name.compare(wanted, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

TParam &TParams::ParamByName(const QString &name) {
  TParam *p = FindParam(name);
  if (!p) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
  return *p;
}

void TParams::assignNames(const QStringList &names) {
  QList<TParam> next;
  for (const QString &name : names) {
    TParam p;
    p.Name = name;
    if (const TParam *old = FindParam(name)) p.Value = old->Value;
    next << p;
  }
  items_ = next;
}

// --- TQuery ------------------------------------------------------------------------------------

struct TQuery::QueryImpl final : qz::db::WriteWatcher {
  explicit QueryImpl(TQuery *owner) : q(owner) {}

  TQuery *q;
  QStringList sql;
  TParams params;
  bool prepared = false;
  int rowsAffected = 0;

  // The open cursor.
  QPointer<TDatabase> database;
  sqlite3 *watched = nullptr;
  std::unique_ptr<Statement> cursor;
  std::unique_ptr<Statement> reread;
  std::unique_ptr<Statement> rereadRange;
  qz::db::SelectShape shape;
  bool identities = false;
  // The cursor gives the rows' identities alone; their values are read by identity.
  bool keysOnly = false;
  int firstColumn = 0;
  int columns = 0;
  QStringList originColumns;  // per field column: the table column it comes from, or ''
  QVariantList peek;
  qint64 peekIdentity = 0;
  bool hasPeek = false;

  TDatabase *requireDatabase() const {
    TDatabase *db = q->Database();
    if (!db)
      throw EDatabaseError(QStringLiteral("%1Database '%2' not found")
                               .arg(q->objectName().isEmpty() ? QString() : q->objectName() + ": ",
                                    q->DatabaseName));
    return db;
  }

  void bindParams(Statement &st, qint64 rowid = 0, bool withRowid = false) {
    for (const QString &name : st.parameterNames()) {
      if (withRowid &&
          name.compare(QLatin1String(qz::db::RowidParameter), Qt::CaseInsensitive) == 0) {
        st.bind(name, QVariant(qlonglong(rowid)));
      } else if (const TParam *p = params.FindParam(name)) {
        st.bind(name, p->Value);
      }
    }
  }

  void stopWatching() {
    if (watched) qz::db::unwatchWrites(watched, this);
    watched = nullptr;
  }

  void finishCursor() {
    stopWatching();
    cursor.reset();
  }

  // One row of the result found by its rowid, through the SELECT's own list.
  bool readByRowid(TDatabase &db, qint64 rowid, QVariantList &row) {
    if (!reread) reread = db.Prepare(shape.byRowid);
    reread->reset();
    bindParams(*reread, rowid, true);
    const bool found = reread->step();
    if (found) {
      row.reserve(columns);
      for (int i = 0; i < columns; ++i) row.append(reread->value(i));
    }
    reread->reset();
    return found;
  }

  void readColumns(const Statement &st, QVariantList &row) const {
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) row.append(st.value(firstColumn + i));
  }

  void beforeWrite() noexcept override {
    try {
      q->secureCursor();
    } catch (...) {
      qCWarning(qzDb) << q->objectName()
                      << "reading the rest of the result failed:" << qz::currentExceptionText();
      finishCursor();
    }
  }

  void release() {
    finishCursor();
    reread.reset();
    rereadRange.reset();
    hasPeek = false;
    peek.clear();
    if (database) database->unregisterDataSet(q);
    database = nullptr;
  }

  // Runs a write of the dataset's own; one that meets no row means the row changed or went
  // since it was read.
  static void execute(Statement &st) {
    while (st.step()) {
    }
    if (st.changes() == 0)
      throw qz::db::engineError(
          qz::db::engine::ChangedByOther,
          QStringLiteral("Couldn't perform the edit because another user changed the record."));
  }
};

TQuery::TQuery(QObject *owner) : TDataSet(owner), q_(std::make_unique<QueryImpl>(this)) {}

TQuery::~TQuery() {
  // No window handler runs while the query goes away.
  BeforeClose = AfterClose = nullptr;
  try {
    Close();
  } catch (...) {
    qCWarning(qzDb) << objectName() << "closing failed:" << qz::currentExceptionText();
  }
  q_->release();
}

TDatabase *TQuery::Database() const { return TDatabase::FindDatabase(DatabaseName); }

const QStringList &TQuery::SQL() const { return q_->sql; }

void TQuery::SetSQL(const QStringList &lines) {
  Close();
  UnPrepare();
  q_->sql = lines;
  if (ParamCheck)
    q_->params.assignNames(qz::db::parameterNamesOf(lines.join('\n')));
  else
    q_->params.clear();
}

QString TQuery::SQLText() const { return q_->sql.join('\n'); }

void TQuery::SetSQLText(const QString &text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  SetSQL(text.isEmpty() ? QStringList() : text.split(lineBreak));
}

void TQuery::AddSQL(const QString &line) {
  QStringList lines = q_->sql;
  lines << line;
  SetSQL(lines);
}

void TQuery::ClearSQL() { SetSQL({}); }

TParams &TQuery::Params() { return q_->params; }

// Checks the text now; the statement itself is made again when the query runs, so that no
// statement outlives a closed connection.
void TQuery::Prepare() {
  if (q_->prepared) return;
  std::unique_ptr<Statement> st = q_->requireDatabase()->Prepare(SQLText());
  // The fields exist from here on, as declared fields would, so that a window's labels,
  // widths and column order are in place when the rows first show.
  if (!Active() && st->columnCount() > 0) defineFields(describeColumns(*st, 0, nullptr));
  q_->prepared = true;
}

QList<TDataSet::ColumnInfo> TQuery::describeColumns(Statement &st, int firstColumn,
                                                    const QVariantList *firstRow) const {
  QList<ColumnInfo> columns;
  const qz::db::TableDef *table = nullptr;
  for (int i = 0; i + firstColumn < st.columnCount(); ++i) {
    const int c = firstColumn + i;
    ColumnInfo info;
    info.name = st.columnName(c);
    info.originTable = st.columnTable(c);
    info.originColumn = st.columnOrigin(c);
    const qz::db::ColumnDef *def = nullptr;
    if (!info.originTable.isEmpty()) {
      if (!table || table->name.compare(info.originTable, Qt::CaseInsensitive) != 0)
        table = qz::db::findTable(info.originTable);
      // "SELECT *" lists the columns in the table's order.
      if (table && i < table->columns.size() && table->columns[i].name == info.originColumn)
        def = &table->columns[i];
      else if (table)
        def = table->column(info.originColumn);
    }
    if (def) {
      info.type = qz::db::fieldTypeOf(def->type);
      info.size = def->type == qz::db::ColumnType::String ? def->width : 0;
    } else {
      // Expression columns take their types from the first row, when there is one.
      info.type = fieldTypeOfValue(firstRow ? firstRow->value(i) : QVariant());
    }
    columns << info;
  }
  return columns;
}

void TQuery::UnPrepare() { q_->prepared = false; }

bool TQuery::Prepared() const { return q_->prepared; }

void TQuery::ExecSQL() {
  TDatabase *db = q_->requireDatabase();
  std::unique_ptr<Statement> st = db->Prepare(SQLText());
  q_->bindParams(*st);
  while (st->step()) {
  }
  q_->rowsAffected = st->changes();
}

int TQuery::RowsAffected() const { return q_->rowsAffected; }

bool TQuery::CanModify() const {
  if (TDataSet::CanModify()) return true;
  if (!RequestLive) return false;
  return !Active() || q_->identities;
}

QList<TDataSet::ColumnInfo> TQuery::openCursor() {
  QueryImpl &d = *q_;
  d.release();
  TDatabase *db = d.requireDatabase();
  const QString text = SQLText();
  d.shape = qz::db::analyseSelect(text);
  d.identities = false;
  d.keysOnly = false;
  std::unique_ptr<Statement> described;
  if (d.shape.singleTable) {
    try {
      described = db->Prepare(d.shape.withRowid);
      d.identities = true;
      // The rows are read by rowid as they are needed: the cursor gives the rowids alone.
      d.cursor = db->Prepare(d.shape.rowidsInOrder);
      d.keysOnly = true;
    } catch (const EDatabaseError &) {
      // A view or a table without rowids: read it as it comes.
      if (!described) d.identities = false;
    }
  }
  if (!d.cursor) d.cursor = d.identities ? std::move(described) : db->Prepare(text);
  Statement &shape = described ? *described : *d.cursor;
  d.firstColumn = d.identities ? 1 : 0;
  d.columns = shape.columnCount() - d.firstColumn;
  d.bindParams(*d.cursor);

  // The first row now: expression columns take their types from it.
  d.hasPeek = d.cursor->step();
  if (d.hasPeek) {
    if (d.identities) d.peekIdentity = d.cursor->value(0).toLongLong();
    if (!d.keysOnly)
      d.readColumns(*d.cursor, d.peek);
    else
      d.readByRowid(*db, d.peekIdentity, d.peek);
  }

  const QList<ColumnInfo> columns =
      describeColumns(shape, d.firstColumn, d.hasPeek && !d.peek.isEmpty() ? &d.peek : nullptr);
  d.originColumns.clear();
  for (const ColumnInfo &info : columns) {
    // Written back only when the column is the read table's own.
    const bool own = d.identities && !info.originColumn.isEmpty() &&
                     info.originTable.compare(d.shape.table, Qt::CaseInsensitive) == 0;
    d.originColumns << (own ? info.originColumn : QString());
  }

  d.database = db;
  db->registerDataSet(this);
  if (d.hasPeek) {
    d.watched = db->handle();
    qz::db::watchWrites(d.watched, &d);
  } else {
    d.finishCursor();
  }
  return columns;
}

bool TQuery::fetchRow(QVariantList *row, qint64 *identity) {
  QueryImpl &d = *q_;
  if (d.hasPeek) {
    d.hasPeek = false;
    if (identity) *identity = d.peekIdentity;
    if (row) *row = d.peek;
    d.peek.clear();
    return true;
  }
  if (!d.cursor) return false;
  if (!d.cursor->step()) {
    d.finishCursor();
    return false;
  }
  if (identity) *identity = d.cursor->value(0).toLongLong();
  // A cursor of identities alone is never asked for values (cursorGivesValues).
  if (row && !d.keysOnly) d.readColumns(*d.cursor, *row);
  return true;
}

void TQuery::closeCursor() { q_->release(); }

bool TQuery::hasIdentities() const { return q_->identities; }

bool TQuery::cursorGivesValues() const { return !q_->keysOnly; }

bool TQuery::readCursorRow(QVariantList &row) {
  QueryImpl &d = *q_;
  if (!d.cursor || d.hasPeek || d.keysOnly) return false;
  d.readColumns(*d.cursor, row);
  return true;
}

bool TQuery::readRow(qint64 identity, QVariantList &row) {
  QueryImpl &d = *q_;
  if (!d.identities || !d.database) return false;
  return d.readByRowid(*d.database, identity, row);
}

void TQuery::readRows(const std::vector<qint64> &identities, std::vector<QVariantList> &rows,
                      std::vector<bool> &found) {
  QueryImpl &d = *q_;
  if (!d.identities || !d.database || identities.empty()) return;
  // Rows near each other in rowid order (a table read in its own order) come with one range
  // scan; others one by one.
  std::vector<std::pair<qint64, size_t>> order;
  order.reserve(identities.size());
  for (size_t i = 0; i < identities.size(); ++i) order.emplace_back(identities[i], i);
  std::sort(order.begin(), order.end());
  const qint64 low = order.front().first, high = order.back().first;
  if (identities.size() < 4 || high - low > qint64(identities.size()) * 4) {
    TDataSet::readRows(identities, rows, found);
    return;
  }
  if (!d.rereadRange) d.rereadRange = d.database->Prepare(d.shape.byRowidRange);
  Statement &st = *d.rereadRange;
  st.reset();
  for (const QString &name : st.parameterNames()) {
    if (name.compare(QLatin1String(qz::db::RowidLow), Qt::CaseInsensitive) == 0)
      st.bind(name, qlonglong(low));
    else if (name.compare(QLatin1String(qz::db::RowidHigh), Qt::CaseInsensitive) == 0)
      st.bind(name, qlonglong(high));
    else if (const TParam *p = d.params.FindParam(name))
      st.bind(name, p->Value);
  }
  size_t next = 0;
  while (next < order.size() && st.step()) {
    const qint64 rowid = st.value(0).toLongLong();
    while (next < order.size() && order[next].first < rowid) ++next;  // gone
    if (next < order.size() && order[next].first == rowid) {
      const size_t i = order[next].second;
      rows[i].clear();
      rows[i].reserve(d.columns);
      for (int c = 0; c < d.columns; ++c) rows[i].append(st.value(c + 1));
      found[i] = true;
      ++next;
    }
  }
  st.reset();
}

bool TQuery::readColumn(const std::vector<qint64> &identities, int column,
                        std::vector<QVariant> &values, std::vector<bool> &found) {
  QueryImpl &d = *q_;
  if (!d.identities || !d.database || identities.empty()) return false;
  if (column < 0 || column >= d.originColumns.size() || d.originColumns.at(column).isEmpty())
    return false;
  // The table's own column over the rowids the rows lie between, in one pass.
  const auto [low, high] = std::minmax_element(identities.begin(), identities.end());
  QHash<qint64, size_t> wanted;
  wanted.reserve(qsizetype(identities.size()));
  for (size_t i = 0; i < identities.size(); ++i) wanted.insert(identities[i], i);
  QString name = d.originColumns.at(column);
  name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  const QString rowid = d.shape.qualifier + QStringLiteral("._ROWID_");
  std::unique_ptr<Statement> st;
  try {
    st = d.database->Prepare(QStringLiteral("SELECT ") + rowid + QStringLiteral(", ") +
                             d.shape.qualifier + QStringLiteral(".\"") + name +
                             QStringLiteral("\" FROM ") + d.shape.fromClause +
                             QStringLiteral(" WHERE ") + rowid + QStringLiteral(" >= :") +
                             QLatin1String(qz::db::RowidLow) + QStringLiteral(" AND ") + rowid +
                             QStringLiteral(" <= :") + QLatin1String(qz::db::RowidHigh));
  } catch (const EDatabaseError &) {
    return false;
  }
  st->bind(QLatin1String(qz::db::RowidLow), qlonglong(*low));
  st->bind(QLatin1String(qz::db::RowidHigh), qlonglong(*high));
  while (st->step()) {
    const auto it = wanted.constFind(st->value(0).toLongLong());
    if (it == wanted.constEnd()) continue;
    values[*it] = st->value(1);
    found[*it] = true;
  }
  return true;
}

void TQuery::applyChange(TUpdateKind kind, const QVariantList &newRow, const QVariantList &oldRow,
                         qint64 &identity) {
  QueryImpl &d = *q_;
  if (!d.identities || !d.database)
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  TDatabase *db = d.database;
  const QString table = d.shape.table;
  const QString rowid =
      QStringLiteral(" WHERE _ROWID_ = :") + QLatin1String(qz::db::RowidParameter);
  if (kind == TUpdateKind::ukDelete) {
    auto st = db->Prepare(QStringLiteral("DELETE FROM ") + table + rowid);
    st->bind(QLatin1String(qz::db::RowidParameter), qlonglong(identity));
    QueryImpl::execute(*st);
    return;
  }
  QStringList names;
  QList<int> columns;
  for (int i = 0; i < d.originColumns.size(); ++i) {
    const QString &column = d.originColumns.at(i);
    if (column.isEmpty() || names.contains(column, Qt::CaseInsensitive)) continue;
    // A modify writes only what changed, so that it overwrites nobody else's change.
    if (kind == TUpdateKind::ukModify && newRow.value(i) == oldRow.value(i) &&
        newRow.value(i).isNull() == oldRow.value(i).isNull())
      continue;
    names << column;
    columns << i;
  }
  if (kind == TUpdateKind::ukModify) {
    if (names.isEmpty()) return;
    QStringList sets;
    for (const QString &n : names) sets << n + QStringLiteral(" = :") + n;
    auto st = db->Prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                          sets.join(QStringLiteral(", ")) + rowid);
    for (int k = 0; k < names.size(); ++k) st->bind(names.at(k), newRow.value(columns.at(k)));
    st->bind(QLatin1String(qz::db::RowidParameter), qlonglong(identity));
    QueryImpl::execute(*st);
    return;
  }
  // Insert: every column the dataset has of the table.
  QStringList marks;
  for (const QString &n : names) marks << QStringLiteral(":") + n;
  auto st = db->Prepare(
      names.isEmpty()
          ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
          : QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(", ") +
                QStringLiteral(") VALUES (") + marks.join(", ") + QStringLiteral(")"));
  for (int k = 0; k < names.size(); ++k) st->bind(names.at(k), newRow.value(columns.at(k)));
  QueryImpl::execute(*st);
  identity = sqlite3_last_insert_rowid(db->handle());
}

bool TQuery::scanStored(const std::vector<int> &columns, const std::vector<bool> &nullness,
                        const std::function<bool(qint64)> &keep,
                        const std::function<void(const QVariant *values)> &visit) {
  QueryImpl &d = *q_;
  if (!d.identities || !d.database || d.shape.limited) return false;
  // The values as columns of the table itself: the same WHERE then finds the same rows.
  // The rowid only when rows are chosen by it.
  QString list = keep ? d.shape.qualifier + QStringLiteral("._ROWID_") : QStringLiteral("NULL");
  for (size_t k = 0; k < columns.size(); ++k) {
    const int c = columns[k];
    if (c < 0 || c >= d.originColumns.size() || d.originColumns.at(c).isEmpty()) return false;
    QString name = d.originColumns.at(c);
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString column = d.shape.qualifier + QStringLiteral(".\"") + name + QLatin1Char('"');
    list += QStringLiteral(", ") + column;
  }
  std::unique_ptr<Statement> st;
  try {
    st = d.database->Prepare(QStringLiteral("SELECT ") + QLatin1String(qz::db::RowScanFunction) +
                             QLatin1Char('(') + list + QStringLiteral(") FROM ") +
                             d.shape.fromClause + d.shape.unorderedTail);
  } catch (const EDatabaseError &) {
    return false;
  }
  d.bindParams(*st);
  qz::db::RowScan scan;
  scan.keep = keep;
  scan.visit = visit;
  // Counted only: the engine hands the column over as it stands in the row; it is not read.
  scan.nullnessOnly = nullness;
  {
    qz::db::ActiveRowScan active(&scan);
    try {
      while (st->step()) {
      }
    } catch (...) {
      if (!scan.failure) throw;
    }
  }
  if (scan.failure) std::rethrow_exception(scan.failure);
  return true;
}

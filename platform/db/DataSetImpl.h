#pragma once
// The inside of TDataSet, shared by the units the class is made of: DataSet.cpp (fields, opening
// and closing, controls), DataSetRows.cpp (the row store: fetching, the value cache, rows gone
// elsewhere, whole-result access), DataSetNavigation.cpp, DataSetEditing.cpp and
// DataSetCachedUpdates.cpp. For those units only.
#include <QHash>
#include <QPointer>
#include <QSet>
#include <vector>

#include "platform/db/DataSet.h"

namespace qz::db::datasetimpl {

using DS = TDataSetState;

// Keys of rows the dataset inserted itself; fetched rows count from 0.
constexpr quint64 kInsertedKeyBase = quint64(1) << 62;
// Rows whose values an identity dataset keeps; older ones are read again when needed.
constexpr int kValueCacheRows = 2048;
// Rows read again together with one that is needed.
constexpr int kReadAhead = 64;
constexpr int kReadBehind = 16;

struct Bookmark {
  const TDataSet *dataSet;
  quint64 generation;
  quint64 key;
  int hint;
};

inline bool editing(DS s) { return s == DS::dsEdit || s == DS::dsInsert; }

}  // namespace qz::db::datasetimpl

struct TDataSet::Impl {
  using DS = TDataSetState;

  explicit Impl(TDataSet *owner) : q(owner) {}

  struct Entry {
    qint64 ident;  // identity of the row (row mode: index into base)
    quint64 key;   // stable for the dataset's life: bookmarks and changes use it
  };
  struct Change {
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    bool pending = false;    // not yet written by ApplyUpdates
    QVariantList oldValues;  // before the pending change; empty for an insert
    QVariantList values;     // what the row shows
    qint64 ident = 0;
    quint64 seq = 0;
    bool hasPrev = false;  // a deleted row: the row it followed
    quint64 prevKey = 0;
  };
  struct CachedRow {
    QVariantList values;
    quint64 tick;
  };

  TDataSet *q;
  DS state = DS::dsInactive;
  QList<TField *> fields;
  QHash<QString, TField *> byName;
  int columnCount = 0;

  std::vector<Entry> rows;
  bool identities = false;
  bool cursorDone = true;
  quint64 nextOrdinal = 0;
  quint64 nextInsertKey = qz::db::datasetimpl::kInsertedKeyBase;
  quint64 generation = 0;
  std::vector<QVariantList> base;   // row mode: every fetched row
  QHash<quint64, CachedRow> cache;  // identity mode: recently used rows
  quint64 tick = 0;
  // Identity mode: the row the cursor stands on, whose values it can still give.
  quint64 cursorKey = ~quint64(0);
  QSet<quint64> vanished;
  bool purgeQueued = false;

  QHash<quint64, Change> changes;
  quint64 changeSeq = 0;

  int cur = -1;
  int paintRow = -1;  // SetPaintRow: the row whose values the fields show, -1 for the current one
  bool bof = true, eof = true;
  QVariantList editBuf;
  bool modified = false;
  bool appending = false;
  int rowBeforeInsert = -1;

  int disableCount = 0;
  DS disableState = DS::dsInactive;
  TDataEvent enableEvent = TDataEvent::deDataSetChange;

  bool cachedUpdates = false;
  QPointer<TUpdateSQL> updateObject;
  QList<TDataSource *> sources;

  // ApplyUpdates: the change being written.
  const Change *applying = nullptr;

  // Look-up fields: the look-up dataset's rows, result by key text, read on first need.
  QHash<const TField *, QHash<QString, QVariant>> lookups;

  // Memo of the current row's values, so that reading many fields of one row looks it up once.
  quint64 memoKey = ~quint64(0);
  quint64 memoGen = ~quint64(0);
  quint64 valuesGen = 0;
  QVariantList memo;

  QString prefix() const {
    return q->objectName().isEmpty() ? QString() : q->objectName() + QStringLiteral(": ");
  }
  [[noreturn]] void fail(const QString &message) const { throw EDatabaseError(prefix() + message); }
  void checkActive() const {
    if (state == DS::dsInactive || state == DS::dsOpening)
      fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
  }
  void checkCanModify() const {
    if (!q->CanModify()) fail(QStringLiteral("Cannot modify a read-only dataset"));
  }

  void fire(const TDataSetNotifyEvent &event) {
    const TDataSetNotifyEvent handler = event;  // the handler may replace itself
    if (handler) handler(q);
  }

  void setState(DS s) {
    if (state == s) return;
    state = s;
    q->notify(TDataEvent::deUpdateState);
  }

  QVariantList nulls() const {
    QVariantList list;
    list.reserve(columnCount);
    for (int i = 0; i < columnCount; ++i) list.append(QVariant());
    return list;
  }

  // --- fetching ---------------------------------------------------------------------------

  void cachePut(quint64 key, QVariantList values);
  void evict();

  // Steps the cursor once. An identity dataset takes the values only when asked: a row that
  // is passed (Last, MoveBy) or whose values are wanted while the cursor still stands on it
  // needs no copy.
  bool fetchOne(bool wantValues);
  // Makes sure row `index` is fetched (when the result has it).
  void fetchTo(int index, bool wantValues = true);
  void fetchAll();

  QVariantList valuesOf(const Entry &e, int index = -1);

  // Reads a row again by its identity, with its uncached neighbours (mostly the rows after it:
  // a grid or a whole pass wants them next).
  QVariantList load(const Entry &e, int index);

  QVariantList rowValues(int row);

  QVariant currentValue(int column);

  void queuePurge();

  // Drops rows that were deleted elsewhere before this dataset read them. Only while browsing:
  // a row being edited keeps its place.
  bool purge();
  // After cur moved onto a row: a row deleted elsewhere before this dataset read it gives way
  // to its neighbour in the direction of the move. True when rows were dropped.
  bool skipVanished(int direction);
  TDataEvent moved(int direction);

  void purgeNow();

  int indexOfKey(quint64 key, int hint = -1) const;

  // --- writing ----------------------------------------------------------------------------

  // Writes a change now (no cached updates): through the update object or the dataset itself.
  void writeNow(TUpdateKind kind, const QVariantList &newValues, const QVariantList &oldValues,
                qint64 &ident);
  void writeChange(TUpdateKind kind, Change &c);
  // Append (a new last row) and Insert (a new row at the current one).
  void insertRow(bool append);

  void clearRows();

  std::vector<quint64> pendingKeys() const;

  // --- fields -----------------------------------------------------------------------------

  void rebuildNames() {
    byName.clear();
    for (TField *f : fields) byName.insert(f->FieldName(), f);
  }

  static QString uniqueName(const QString &name, const QSet<QString> &taken) {
    if (!taken.contains(name)) return name;
    for (int i = 1;; ++i) {
      const QString candidate = name + QLatin1Char('_') + QString::number(i);
      if (!taken.contains(candidate)) return candidate;
    }
  }

  void bindFields(const QList<ColumnInfo> &columns);
};

#include "platform/db/DataSet.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"

namespace {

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

bool editing(DS s) { return s == DS::dsEdit || s == DS::dsInsert; }

}  // namespace

struct TDataSet::Impl {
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
  quint64 nextInsertKey = kInsertedKeyBase;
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

  void cachePut(quint64 key, QVariantList values) {
    if (cache.size() >= kValueCacheRows) evict();
    cache.insert(key, CachedRow{std::move(values), ++tick});
  }
  void evict() {
    const quint64 keepFrom = tick - kValueCacheRows / 2;
    const quint64 current = (cur >= 0 && cur < int(rows.size())) ? rows[cur].key : ~quint64(0);
    for (auto it = cache.begin(); it != cache.end();) {
      if (it->tick < keepFrom && it.key() != current)
        it = cache.erase(it);
      else
        ++it;
    }
  }

  // Steps the cursor once. An identity dataset takes the values only when asked: a row that
  // is passed (Last, MoveBy) or whose values are wanted while the cursor still stands on it
  // needs no copy.
  bool fetchOne(bool wantValues) {
    if (cursorDone) return false;
    cursorKey = ~quint64(0);
    QVariantList row;
    qint64 ident = 0;
    const bool values = wantValues || !identities;
    if (!q->fetchRow(values ? &row : nullptr, identities ? &ident : nullptr)) {
      cursorDone = true;
      return false;
    }
    const quint64 key = nextOrdinal++;
    if (identities) {
      rows.push_back(Entry{ident, key});
      if (values)
        cachePut(key, std::move(row));
      else
        cursorKey = key;
    } else {
      base.push_back(std::move(row));
      rows.push_back(Entry{qint64(base.size() - 1), key});
    }
    return true;
  }
  // Makes sure row `index` is fetched (when the result has it).
  void fetchTo(int index, bool wantValues = true) {
    while (int(rows.size()) <= index && fetchOne(wantValues)) {
    }
  }
  void fetchAll() {
    while (fetchOne(false)) {
    }
  }

  QVariantList valuesOf(const Entry &e, int index = -1) {
    const auto change = changes.constFind(e.key);
    if (change != changes.constEnd()) return change->values;
    if (!identities) return base[size_t(e.ident)];
    auto it = cache.find(e.key);
    if (it != cache.end()) {
      it->tick = ++tick;
      return it->values;
    }
    if (vanished.contains(e.key) || e.key >= kInsertedKeyBase) return nulls();
    if (e.key == cursorKey) {
      QVariantList row;
      if (q->readCursorRow(row)) {
        cursorKey = ~quint64(0);
        cachePut(e.key, row);
        return row;
      }
    }
    return load(e, index);
  }

  // Reads a row again by its identity, with its uncached neighbours (mostly the rows after it:
  // a grid or a whole pass wants them next).
  QVariantList load(const Entry &e, int index) {
    std::vector<qint64> ids{e.ident};
    std::vector<quint64> keys{e.key};
    if (index >= 0 && index < int(rows.size()) && rows[size_t(index)].key == e.key) {
      const int from = std::max(0, index - kReadBehind);
      const int to = std::min(int(rows.size()), index + kReadAhead);
      for (int i = from; i < to; ++i) {
        const Entry &n = rows[size_t(i)];
        if (i == index || n.key >= kInsertedKeyBase || cache.contains(n.key) ||
            changes.contains(n.key) || vanished.contains(n.key))
          continue;
        ids.push_back(n.ident);
        keys.push_back(n.key);
      }
    }
    std::vector<QVariantList> read(ids.size());
    std::vector<bool> found(ids.size(), false);
    q->readRows(ids, read, found);
    for (size_t k = 0; k < ids.size(); ++k) {
      if (found[k]) {
        cachePut(keys[k], read[k]);
      } else {
        // Deleted through another statement before this dataset read it.
        vanished.insert(keys[k]);
        queuePurge();
      }
    }
    return found[0] ? read[0] : nulls();
  }

  QVariantList rowValues(int row) {
    if (editing(state) && row == cur) return editBuf;
    return valuesOf(rows[size_t(row)], row);
  }

  QVariant currentValue(int column) {
    if (cur < 0 || cur >= int(rows.size()) || column < 0 || column >= columnCount)
      return QVariant();
    if (editing(state)) return editBuf.value(column);
    const Entry &e = rows[size_t(cur)];
    if (memoKey != e.key || memoGen != valuesGen) {
      memo = valuesOf(e, cur);
      memoKey = e.key;
      memoGen = valuesGen;
    }
    return column < memo.size() ? memo.at(column) : QVariant();
  }

  void queuePurge() {
    if (purgeQueued) return;
    purgeQueued = true;
    QMetaObject::invokeMethod(q, "purgeVanishedRows", Qt::QueuedConnection);
  }

  // Drops rows that were deleted elsewhere before this dataset read them. Only while browsing:
  // a row being edited keeps its place.
  bool purge() {
    purgeQueued = false;
    if (vanished.isEmpty() || state != DS::dsBrowse) return false;
    int newCur = -1;
    std::vector<Entry> kept;
    kept.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const Entry &e = rows[i];
      if (vanished.contains(e.key) && !changes.contains(e.key)) continue;
      // The current row, or the first one after it that stays.
      if (cur >= 0 && newCur < 0 && int(i) >= cur) newCur = int(kept.size());
      kept.push_back(e);
    }
    vanished.clear();
    if (kept.size() == rows.size()) return false;
    rows.swap(kept);
    if (rows.empty() && !cursorDone) fetchTo(0);
    if (newCur < 0 || newCur >= int(rows.size())) newCur = int(rows.size()) - 1;
    cur = newCur;
    if (rows.empty()) bof = eof = true;
    ++valuesGen;
    return true;
  }
  // After cur moved onto a row: a row deleted elsewhere before this dataset read it gives way
  // to its neighbour in the direction of the move. True when rows were dropped.
  bool skipVanished(int direction) {
    bool dropped = false;
    while (identities && cur >= 0 && cur < int(rows.size())) {
      const Entry e = rows[size_t(cur)];
      // The row the cursor stands on is there; so are rows read already.
      if (e.key == cursorKey || changes.contains(e.key) || cache.contains(e.key) ||
          e.key >= kInsertedKeyBase)
        break;
      if (!vanished.contains(e.key)) load(e, cur);
      if (cache.contains(e.key)) break;
      vanished.remove(e.key);
      rows.erase(rows.begin() + cur);
      dropped = true;
      if (direction < 0 && cur > 0) {
        --cur;
      } else {
        fetchTo(cur);
        if (cur >= int(rows.size())) {
          cur = int(rows.size()) - 1;
          eof = true;
          direction = -1;
        }
      }
    }
    if (rows.empty()) {
      cur = -1;
      bof = eof = true;
    }
    if (dropped) ++valuesGen;
    return dropped;
  }
  TDataEvent moved(int direction) {
    return skipVanished(direction) ? TDataEvent::deDataSetChange : TDataEvent::deDataSetScroll;
  }

  void purgeNow() {
    if (purge()) q->notify(TDataEvent::deDataSetChange);
  }

  int indexOfKey(quint64 key, int hint = -1) const {
    if (hint >= 0 && hint < int(rows.size()) && rows[size_t(hint)].key == key) return hint;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].key == key) return int(i);
    return -1;
  }

  // --- writing ----------------------------------------------------------------------------

  // Writes a change now (no cached updates): through the update object or the dataset itself.
  void writeNow(TUpdateKind kind, const QVariantList &newValues, const QVariantList &oldValues,
                qint64 &ident) {
    Change c;
    c.values = newValues;
    c.oldValues = oldValues;
    c.ident = ident;
    writeChange(kind, c);
    ident = c.ident;
  }
  void writeChange(TUpdateKind kind, Change &c) {
    const Change *saved = applying;
    applying = &c;
    struct Restore {
      Impl *d;
      const Change *saved;
      ~Restore() { d->applying = saved; }
    } restore{this, saved};
    if (updateObject) {
      updateObject->DataSet = q;
      updateObject->Apply(kind);
    } else {
      qint64 ident = c.ident;
      q->applyChange(kind, c.values, c.oldValues, ident);
      c.ident = ident;
    }
  }

  void clearRows() {
    paintRow = -1;
    rows.clear();
    rows.shrink_to_fit();
    base.clear();
    base.shrink_to_fit();
    cache.clear();
    cursorKey = ~quint64(0);
    vanished.clear();
    changes.clear();
    editBuf.clear();
    memo.clear();
    cur = -1;
    bof = eof = true;
    modified = false;
    ++generation;
    ++valuesGen;
  }

  std::vector<quint64> pendingKeys() const {
    std::vector<std::pair<quint64, quint64>> order;  // (seq, key)
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
      if (it->pending) order.emplace_back(it->seq, it.key());
    std::sort(order.begin(), order.end());
    std::vector<quint64> keys;
    for (const auto &p : order) keys.push_back(p.second);
    return keys;
  }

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

// --- fields of a result ----------------------------------------------------------------------

void TDataSet::Impl::bindFields(const QList<ColumnInfo> &columns) {
  columnCount = int(columns.size());
  QStringList names;
  QSet<QString> taken;
  for (const ColumnInfo &c : columns) {
    const QString name = uniqueName(c.name, taken);
    taken.insert(name);
    names << name;
  }
  auto describe = [&](TField *f, int column) {
    const ColumnInfo &c = columns.at(column);
    f->column_ = column;
    f->OriginTable = c.originTable;
    f->OriginColumn = c.originColumn;
    if (f->defaultField_) {
      f->dataType_ = c.type;
      f->size_ = c.size;
    } else if (f->size_ <= 0) {
      f->size_ = c.size;
    }
  };

  const bool declared =
      std::any_of(fields.begin(), fields.end(), [](TField *f) { return !f->defaultField_; });
  if (declared) {
    // Fields the program declared: only they are bound; default fields of an earlier open go.
    QList<TField *> kept;
    for (TField *f : fields) {
      if (f->defaultField_) {
        f->dataSet_ = nullptr;
        delete f;
        continue;
      }
      int column = int(names.indexOf(f->FieldName()));
      if (column < 0) {
        for (int i = 0; i < names.size(); ++i)
          if (names.at(i).compare(f->FieldName(), Qt::CaseInsensitive) == 0) column = i;
      }
      if (column < 0) fail(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
      describe(f, column);
      kept << f;
    }
    fields = kept;
  } else {
    // Default fields: one per column; a field of an earlier open with the same name stays, with
    // its display settings, and so does their order when the columns are the same.
    QHash<QString, TField *> previous;
    QStringList previousOrder;
    for (TField *f : fields) {
      previous.insert(f->FieldName(), f);
      previousOrder << f->FieldName();
    }
    bool sameColumns = false;
    if (!previousOrder.isEmpty() && previousOrder.size() == names.size()) {
      QStringList sortedNames = names, sortedPrevious = previousOrder;
      sortedNames.sort();
      sortedPrevious.sort();
      sameColumns = sortedNames == sortedPrevious;
    }
    QList<TField *> result;
    for (int i = 0; i < names.size(); ++i) {
      TField *f = previous.take(names.at(i));
      if (!f) {
        f = new TField(nullptr, names.at(i), columns.at(i).type, columns.at(i).size);
        f->dataSet_ = q;
        f->defaultField_ = true;
      }
      describe(f, i);
      result << f;
    }
    for (TField *f : previous) {
      f->dataSet_ = nullptr;
      delete f;
    }
    if (sameColumns) {
      std::stable_sort(result.begin(), result.end(), [&](TField *a, TField *b) {
        return previousOrder.indexOf(a->FieldName()) < previousOrder.indexOf(b->FieldName());
      });
    }
    fields = result;
  }
  rebuildNames();
}

// --- TDataSet ----------------------------------------------------------------------------------

void TDataSet::defineFields(const QList<ColumnInfo> &columns) {
  if (d_->state != DS::dsInactive) return;
  d_->bindFields(columns);
  notify(TDataEvent::deLayoutChange);
}

TDataSet::TDataSet(QObject *owner) : QObject(owner), d_(std::make_unique<Impl>(this)) {}

TDataSet::~TDataSet() {
  // The owner window may be half gone: no handler runs from here on.
  BeforeOpen = AfterOpen = BeforeClose = AfterClose = nullptr;
  BeforeInsert = OnNewRecord = AfterInsert = BeforeEdit = AfterEdit = nullptr;
  BeforePost = AfterPost = BeforeCancel = AfterCancel = nullptr;
  BeforeDelete = AfterDelete = BeforeScroll = AfterScroll = nullptr;
  OnUpdateError = nullptr;
  d_->disableCount = 0;
  // The concrete dataset's part is gone already; its cursor was closed by its destructor.
  if (d_->state != DS::dsInactive) {
    d_->state = DS::dsInactive;
    d_->clearRows();
    notify(TDataEvent::deUpdateState);
  }
  if (d_->updateObject && d_->updateObject->DataSet == this) d_->updateObject->DataSet = nullptr;
  const QList<TDataSource *> sources = d_->sources;
  for (TDataSource *s : sources) s->SetDataSet(nullptr);
  const QList<TField *> fields = d_->fields;
  d_->fields.clear();
  for (TField *f : fields) {
    f->dataSet_ = nullptr;
    delete f;
  }
}

TDataSetState TDataSet::State() const { return d_->state; }

bool TDataSet::Active() const { return d_->state != DS::dsInactive && d_->state != DS::dsOpening; }

bool TDataSet::Modified() const { return d_->modified; }

bool TDataSet::CanModify() const { return d_->cachedUpdates || d_->updateObject; }

void TDataSet::Open() {
  Impl &d = *d_;
  if (d.state != DS::dsInactive) return;
  d.fire(BeforeOpen);
  d.setState(DS::dsOpening);
  try {
    d.clearRows();
    const QList<ColumnInfo> columns = openCursor();
    d.identities = hasIdentities();
    d.cursorDone = false;
    d.bindFields(columns);
    d.fetchOne(true);  // whether the result is empty
  } catch (...) {
    d.cursorDone = true;
    try {
      closeCursor();
    } catch (...) {
    }
    d.clearRows();
    d.setState(DS::dsInactive);
    throw;
  }
  d.cur = d.rows.empty() ? -1 : 0;
  d.bof = true;
  d.eof = d.rows.empty();
  d.setState(DS::dsBrowse);
  d.fire(AfterOpen);
  if (!IsEmpty()) d.fire(AfterScroll);
}

void TDataSet::Close() {
  Impl &d = *d_;
  if (d.state == DS::dsInactive) return;
  d.fire(BeforeClose);
  d.cursorDone = true;
  try {
    closeCursor();
  } catch (...) {
  }
  d.clearRows();
  d.setState(DS::dsInactive);
  d.fire(AfterClose);
}

void TDataSet::CheckBrowseMode() {
  Impl &d = *d_;
  d.checkActive();
  notify(TDataEvent::deCheckBrowseMode);
  if (editing(d.state)) {
    UpdateRecord();
    if (d.modified)
      Post();
    else
      Cancel();
  }
}

// --- navigation --------------------------------------------------------------------------------

void TDataSet::First() {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  d.fire(BeforeScroll);
  d.fetchTo(0);
  d.cur = d.rows.empty() ? -1 : 0;
  d.bof = true;
  d.eof = d.rows.empty();
  notify(d.moved(1));
  d.fire(AfterScroll);
}

void TDataSet::Last() {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  d.fire(BeforeScroll);
  d.fetchAll();
  d.cur = int(d.rows.size()) - 1;
  d.eof = true;
  d.bof = d.rows.empty();
  notify(d.moved(-1));
  d.fire(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  d.fire(BeforeScroll);
  if (!((distance > 0 && !d.eof) || (distance < 0 && !d.bof))) return 0;
  d.bof = d.eof = false;
  int target = d.cur + distance;
  if (distance > 0) {
    d.fetchTo(target, false);
    if (target >= int(d.rows.size())) {
      target = int(d.rows.size()) - 1;
      d.eof = true;
    }
  } else if (target < 0) {
    target = 0;
    d.bof = true;
  }
  const int from = d.cur;
  d.cur = target;
  notify(d.moved(distance));
  d.fire(AfterScroll);
  return d.cur - from;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

bool TDataSet::Bof() const { return d_->bof; }
bool TDataSet::Eof() const { return d_->eof; }

bool TDataSet::IsEmpty() const {
  Impl &d = *d_;
  if (!Active()) return true;
  if (d.rows.empty() && !d.cursorDone) d.fetchTo(0);
  return d.rows.empty();
}

int TDataSet::RecNo() const { return Active() ? d_->cur + 1 : 0; }

void TDataSet::SetRecNo(int recNo) {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  d.fetchTo(recNo - 1, false);
  const int target = std::clamp(recNo - 1, 0, int(d.rows.size()) - 1);
  if (d.rows.empty() || target == d.cur) return;
  d.fire(BeforeScroll);
  d.cur = target;
  d.bof = d.eof = false;
  notify(d.moved(1));
  d.fire(AfterScroll);
}

int TDataSet::RecordCount() {
  Impl &d = *d_;
  if (!Active()) return 0;
  d.fetchAll();
  return int(d.rows.size()) - (d.state == DS::dsInsert ? 1 : 0);
}

TBookmark TDataSet::GetBookmark() const {
  const Impl &d = *d_;
  if (!Active() || d.cur < 0 || d.state == DS::dsInsert) return nullptr;
  return std::make_shared<Bookmark>(Bookmark{this, d.generation, d.rows[size_t(d.cur)].key, d.cur});
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const {
  if (!bookmark || !Active()) return false;
  const auto *b = static_cast<const Bookmark *>(bookmark.get());
  return b->dataSet == this && b->generation == d_->generation &&
         d_->indexOfKey(b->key, b->hint) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark) {
  Impl &d = *d_;
  if (!bookmark) return;
  CheckBrowseMode();
  const auto *b = static_cast<const Bookmark *>(bookmark.get());
  const int index =
      (b->dataSet == this && b->generation == d.generation) ? d.indexOfKey(b->key, b->hint) : -1;
  if (index < 0) d.fail(QStringLiteral("Record not found"));
  d.fire(BeforeScroll);
  d.cur = index;
  d.bof = d.eof = false;
  notify(d.moved(1));
  d.fire(AfterScroll);
}

bool TDataSet::Locate(const QString &keyFields, const QVariantList &keyValues,
                      TLocateOptions options) {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  QList<TField *> keys;
  for (const QString &name : keyFields.split(';', Qt::SkipEmptyParts))
    keys << FieldByName(name.trimmed());
  if (keys.isEmpty() || keys.size() != keyValues.size())
    d.fail(QStringLiteral("Locate needs one value for each key field"));

  // The values in the fields' own form; a value a field cannot hold matches nothing.
  QStringList wanted;
  QList<bool> wantNull;
  for (int i = 0; i < keys.size(); ++i) {
    QVariant stored;
    try {
      stored = keys.at(i)->toStored(keyValues.at(i));
    } catch (const EConvertError &) {
      d.fire(BeforeScroll);
      return false;
    }
    wantNull << stored.isNull();
    wanted << keys.at(i)->textOf(stored);
  }
  const Qt::CaseSensitivity cs =
      (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  d.fire(BeforeScroll);
  for (int row = 0;; ++row) {
    d.fetchTo(row);
    if (row >= int(d.rows.size())) return false;
    const QVariantList values = d.rowValues(row);
    bool match = true;
    for (int i = 0; i < keys.size() && match; ++i) {
      TField *f = keys.at(i);
      const QVariant v = values.value(f->column_);
      if (wantNull.at(i)) {
        match = v.isNull();
        continue;
      }
      const QString text = f->textOf(v);
      const bool isText = f->DataType() == TFieldType::ftString ||
                          f->DataType() == TFieldType::ftMemo ||
                          f->DataType() == TFieldType::ftFmtMemo;
      if (isText && (options & loPartialKey))
        match = text.startsWith(wanted.at(i), cs);
      else if (isText)
        match = text.compare(wanted.at(i), cs) == 0;
      else
        match = text == wanted.at(i);
    }
    if (match) {
      d.cur = row;
      d.bof = d.eof = false;
      notify(TDataEvent::deDataSetScroll);
      d.fire(AfterScroll);
      return true;
    }
  }
}

// --- editing -----------------------------------------------------------------------------------

void TDataSet::Append() {
  Impl &d = *d_;
  d.checkActive();
  CheckBrowseMode();
  d.purgeNow();
  d.checkCanModify();
  d.fire(BeforeInsert);
  d.fire(BeforeScroll);
  d.fetchAll();
  d.rowBeforeInsert = d.cur;
  d.appending = true;
  const int pos = int(d.rows.size());
  d.rows.push_back(Impl::Entry{0, d.nextInsertKey++});
  d.cur = pos;
  d.editBuf = d.nulls();
  d.modified = false;
  d.setState(DS::dsInsert);
  try {
    d.fire(OnNewRecord);
  } catch (...) {
    d.rows.erase(d.rows.begin() + pos);
    d.cur = d.rowBeforeInsert;
    d.editBuf.clear();
    d.setState(DS::dsBrowse);
    throw;
  }
  d.modified = false;
  d.bof = d.eof = false;
  notify(TDataEvent::deDataSetChange);
  d.fire(AfterInsert);
  d.fire(AfterScroll);
}

void TDataSet::Insert() {
  Impl &d = *d_;
  d.checkActive();
  CheckBrowseMode();
  d.purgeNow();
  d.checkCanModify();
  d.fire(BeforeInsert);
  d.fire(BeforeScroll);
  d.rowBeforeInsert = d.cur;
  d.appending = false;
  const int pos = d.cur < 0 ? 0 : d.cur;
  d.rows.insert(d.rows.begin() + pos, Impl::Entry{0, d.nextInsertKey++});
  d.cur = pos;
  d.editBuf = d.nulls();
  d.modified = false;
  d.setState(DS::dsInsert);
  try {
    d.fire(OnNewRecord);
  } catch (...) {
    d.rows.erase(d.rows.begin() + pos);
    d.cur = d.rowBeforeInsert;
    d.editBuf.clear();
    d.setState(DS::dsBrowse);
    throw;
  }
  d.modified = false;
  d.bof = d.eof = false;
  notify(TDataEvent::deDataSetChange);
  d.fire(AfterInsert);
  d.fire(AfterScroll);
}

void TDataSet::Edit() {
  Impl &d = *d_;
  d.checkActive();
  if (editing(d.state)) return;
  if (IsEmpty()) {
    Insert();
    return;
  }
  d.purgeNow();
  d.checkCanModify();
  d.fire(BeforeEdit);
  d.editBuf = d.valuesOf(d.rows[size_t(d.cur)]);
  d.modified = false;
  d.setState(DS::dsEdit);
  notify(TDataEvent::deRecordChange);
  d.fire(AfterEdit);
}

void TDataSet::Post() {
  Impl &d = *d_;
  d.checkActive();
  if (!editing(d.state)) d.fail(QStringLiteral("Dataset not in edit or insert mode"));
  UpdateRecord();
  notify(TDataEvent::deCheckBrowseMode);
  d.fire(BeforePost);
  for (TField *f : d.fields) {
    if (f->Required && f->FieldKind == TFieldKind::fkData && d.editBuf.value(f->column_).isNull())
      d.fail(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
  }

  const int index = d.cur;
  const quint64 key = d.rows[size_t(index)].key;
  const bool inserting = d.state == DS::dsInsert;
  if (!inserting && !d.modified) {
    // Nothing was changed: nothing to keep or write.
  } else if (d.cachedUpdates) {
    auto it = d.changes.find(key);
    if (inserting) {
      Impl::Change c;
      c.status = TUpdateStatus::usInserted;
      c.pending = true;
      c.values = d.editBuf;
      c.seq = ++d.changeSeq;
      d.changes.insert(key, c);
    } else if (it != d.changes.end() && it->pending) {
      it->values = d.editBuf;
    } else {
      Impl::Change c;
      c.status = TUpdateStatus::usModified;
      c.pending = true;
      c.oldValues = d.valuesOf(d.rows[size_t(index)]);
      c.values = d.editBuf;
      c.ident = d.rows[size_t(index)].ident;
      c.seq = ++d.changeSeq;
      d.changes.insert(key, c);
    }
  } else {
    // Written at once; a failure leaves the row in editing.
    qint64 ident = d.rows[size_t(index)].ident;
    const QVariantList old = inserting ? QVariantList() : d.valuesOf(d.rows[size_t(index)]);
    d.writeNow(inserting ? TUpdateKind::ukInsert : TUpdateKind::ukModify, d.editBuf, old, ident);
    // The write may have fetched the rest of the cursor: look the row up again.
    const int now = d.indexOfKey(key, index);
    d.rows[size_t(now)].ident = ident;
    Impl::Change c;
    c.values = d.editBuf;
    c.ident = ident;
    d.changes.insert(key, c);
  }
  d.cache.remove(key);
  ++d.valuesGen;
  d.editBuf.clear();
  d.modified = false;
  d.setState(DS::dsBrowse);
  notify(TDataEvent::deDataSetChange);
  d.fire(AfterPost);
}

void TDataSet::Cancel() {
  Impl &d = *d_;
  if (!editing(d.state)) return;
  notify(TDataEvent::deCheckBrowseMode);
  d.fire(BeforeCancel);
  if (d.state == DS::dsInsert) {
    d.rows.erase(d.rows.begin() + d.cur);
    if (d.appending || d.cur >= int(d.rows.size())) d.cur = int(d.rows.size()) - 1;
    if (d.rows.empty()) d.bof = d.eof = true;
  }
  d.editBuf.clear();
  d.modified = false;
  ++d.valuesGen;
  d.setState(DS::dsBrowse);
  notify(TDataEvent::deDataSetChange);
  d.fire(AfterCancel);
}

void TDataSet::Delete() {
  Impl &d = *d_;
  d.checkActive();
  if (d.state == DS::dsInsert) {
    Cancel();
    return;
  }
  if (IsEmpty()) d.fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
  notify(TDataEvent::deCheckBrowseMode);
  d.fire(BeforeDelete);
  d.fire(BeforeScroll);

  int index = d.cur;
  const Impl::Entry entry = d.rows[size_t(index)];
  const QVariantList values = d.valuesOf(entry);
  if (d.cachedUpdates) {
    auto it = d.changes.find(entry.key);
    if (it != d.changes.end() && it->pending && it->status == TUpdateStatus::usInserted) {
      d.changes.erase(it);  // never written: nothing to apply
    } else {
      Impl::Change c;
      if (it != d.changes.end() && it->pending)
        c = *it;
      else
        c.oldValues = values;
      c.status = TUpdateStatus::usDeleted;
      c.pending = true;
      c.values = values;
      c.ident = entry.ident;
      c.seq = ++d.changeSeq;
      c.hasPrev = index > 0;
      c.prevKey = index > 0 ? d.rows[size_t(index - 1)].key : 0;
      d.changes.insert(entry.key, c);
    }
  } else {
    qint64 ident = entry.ident;
    d.writeNow(TUpdateKind::ukDelete, values, values, ident);
    d.changes.remove(entry.key);
    index = d.indexOfKey(entry.key, index);
  }
  d.rows.erase(d.rows.begin() + index);
  d.cache.remove(entry.key);
  ++d.valuesGen;
  d.editBuf.clear();
  d.modified = false;
  if (index >= int(d.rows.size())) d.fetchTo(index);
  d.cur = std::min(index, int(d.rows.size()) - 1);
  d.bof = d.eof = d.rows.empty();
  d.setState(DS::dsBrowse);
  notify(TDataEvent::deDataSetChange);
  d.fire(AfterDelete);
  d.fire(AfterScroll);
}

void TDataSet::UpdateRecord() {
  Impl &d = *d_;
  if (!editing(d.state)) d.fail(QStringLiteral("Dataset not in edit or insert mode"));
  notify(TDataEvent::deUpdateRecord);
}

QVariant TDataSet::fieldValue(const TField *field) const {
  if (!Active() || field->column_ < 0) return QVariant();
  const int row = d_->paintRow;
  if (row >= 0 && row != d_->cur && row < int(d_->rows.size()))
    return d_->rowValues(row).value(field->column_);
  return d_->currentValue(field->column_);
}

void TDataSet::SetPaintRow(int row) { d_->paintRow = row; }

int TDataSet::PaintRow() const { return d_->paintRow; }

void TDataSet::setFieldValue(TField *field, const QVariant &value) {
  Impl &d = *d_;
  d.checkActive();
  if (field->column_ < 0) d.fail(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
  if (field->ReadOnly)
    d.fail(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
  if (!editing(d.state)) d.fail(QStringLiteral("Dataset not in edit or insert mode"));
  const QVariant stored = field->toStored(value);  // a refused value changes nothing
  d.editBuf[field->column_] = stored;
  d.modified = true;
  notify(TDataEvent::deFieldChange, field);
}

// --- controls ----------------------------------------------------------------------------------

void TDataSet::DisableControls() {
  Impl &d = *d_;
  if (d.disableCount == 0) {
    d.disableState = d.state;
    d.enableEvent = TDataEvent::deDataSetChange;
  }
  ++d.disableCount;
}

void TDataSet::EnableControls() {
  Impl &d = *d_;
  if (d.disableCount == 0) return;
  if (--d.disableCount > 0) return;
  if (d.disableState != d.state) notify(TDataEvent::deUpdateState);
  if (d.disableState != DS::dsInactive && d.state != DS::dsInactive) notify(d.enableEvent);
}

bool TDataSet::ControlsDisabled() const { return d_->disableCount > 0; }

void TDataSet::addDataSource(TDataSource *source) {
  if (source && !d_->sources.contains(source)) d_->sources.append(source);
}

void TDataSet::removeDataSource(TDataSource *source) { d_->sources.removeAll(source); }

void TDataSet::notify(TDataEvent event, TField *field) {
  Impl &d = *d_;
  if (d.disableCount > 0) {
    if (event == TDataEvent::deUpdateState)
      event = TDataEvent::deDisabledStateChange;
    else if (event == TDataEvent::deLayoutChange) {
      d.enableEvent = TDataEvent::deLayoutChange;
      return;
    } else {
      return;
    }
  }
  const QList<TDataSource *> sources = d.sources;
  for (TDataSource *s : sources)
    if (d.sources.contains(s)) s->dataEvent(event, field);
}

// --- fields ------------------------------------------------------------------------------------

int TDataSet::FieldCount() const { return int(d_->fields.size()); }

TField *TDataSet::Fields(int index) const { return d_->fields.value(index); }

TField *TDataSet::FindField(const QString &fieldName) const { return d_->byName.value(fieldName); }

TField *TDataSet::FieldByName(const QString &fieldName) const {
  TField *f = FindField(fieldName);
  if (!f) d_->fail(QStringLiteral("Field '%1' not found").arg(fieldName));
  return f;
}

QList<TField *> TDataSet::FieldList() const { return d_->fields; }

void TDataSet::MoveField(TField *field, int newIndex) {
  Impl &d = *d_;
  const int from = int(d.fields.indexOf(field));
  if (from < 0) return;
  const int to = std::clamp(newIndex, 0, int(d.fields.size()) - 1);
  if (from == to) return;
  d.fields.move(from, to);
  notify(TDataEvent::deLayoutChange);
}

void TDataSet::attachField(TField *field) {
  Impl &d = *d_;
  if (Active()) d.fail(QStringLiteral("Cannot perform this operation on an open dataset"));
  if (d.byName.contains(field->FieldName()))
    d.fail(QStringLiteral("Duplicate field name '%1'").arg(field->FieldName()));
  // Declared fields replace the default ones of an earlier open.
  QList<TField *> defaults;
  for (TField *f : d.fields)
    if (f->defaultField_) defaults << f;
  for (TField *f : defaults) {
    d.fields.removeAll(f);
    f->dataSet_ = nullptr;
    delete f;
  }
  d.fields.append(field);
  d.rebuildNames();
}

void TDataSet::detachField(TField *field) {
  Impl &d = *d_;
  d.fields.removeAll(field);
  d.rebuildNames();
}

// --- cached updates ----------------------------------------------------------------------------

bool TDataSet::CachedUpdates() const { return d_->cachedUpdates; }

void TDataSet::SetCachedUpdates(bool cached) {
  Impl &d = *d_;
  if (d.cachedUpdates == cached) return;
  if (Active()) {
    CheckBrowseMode();
    if (!cached && UpdatesPending()) CancelUpdates();
  }
  d.cachedUpdates = cached;
}

TUpdateSQL *TDataSet::UpdateObject() const { return d_->updateObject; }

void TDataSet::SetUpdateObject(TUpdateSQL *updateObject) {
  Impl &d = *d_;
  if (d.updateObject == updateObject) return;
  if (d.updateObject && d.updateObject->DataSet == this) d.updateObject->DataSet = nullptr;
  d.updateObject = updateObject;
  if (updateObject) updateObject->DataSet = this;
}

void TDataSet::ApplyUpdates() {
  Impl &d = *d_;
  d.checkActive();
  CheckBrowseMode();
  for (const quint64 key : d.pendingKeys()) {
    auto it = d.changes.find(key);
    if (it == d.changes.end() || !it->pending) continue;
    const TUpdateKind kind = it->status == TUpdateStatus::usInserted  ? TUpdateKind::ukInsert
                             : it->status == TUpdateStatus::usDeleted ? TUpdateKind::ukDelete
                                                                      : TUpdateKind::ukModify;
    for (;;) {
      Impl::Change work = *it;  // the handler may touch the dataset
      TUpdateAction action = TUpdateAction::uaApplied;
      try {
        d.writeChange(kind, work);
      } catch (EDatabaseError &error) {
        // The failed row becomes the current one, so that the handler can put it into editing.
        const int index = d.indexOfKey(key, d.cur);
        if (index >= 0 && index != d.cur && d.state == DS::dsBrowse) {
          d.cur = index;
          notify(TDataEvent::deDataSetScroll);
        }
        action = TUpdateAction::uaFail;
        const TUpdateErrorEvent handler = OnUpdateError;
        if (handler) handler(this, error, kind, action);
        if (action == TUpdateAction::uaFail) throw;
        if (action == TUpdateAction::uaAbort) Abort();
        if (action == TUpdateAction::uaRetry) {
          it = d.changes.find(key);
          if (it == d.changes.end()) break;
          continue;
        }
        if (action == TUpdateAction::uaSkip) break;
      }
      it = d.changes.find(key);
      if (it == d.changes.end()) break;
      it->pending = false;
      it->ident = work.ident;
      const int index = d.indexOfKey(key, d.cur);
      if (index >= 0) d.rows[size_t(index)].ident = work.ident;
      break;
    }
  }
}

void TDataSet::CommitUpdates() {
  Impl &d = *d_;
  for (auto it = d.changes.begin(); it != d.changes.end();) {
    if (it->pending) {
      ++it;
      continue;
    }
    if (it->status == TUpdateStatus::usDeleted) {
      it = d.changes.erase(it);
      continue;
    }
    it->status = TUpdateStatus::usUnmodified;
    it->oldValues.clear();
    ++it;
  }
}

void TDataSet::CancelUpdates() {
  Impl &d = *d_;
  if (!Active()) return;
  if (editing(d.state)) Cancel();
  const quint64 currentKey = d.cur >= 0 ? d.rows[size_t(d.cur)].key : 0;
  std::vector<quint64> keys = d.pendingKeys();
  std::reverse(keys.begin(), keys.end());
  for (const quint64 key : keys) {
    auto it = d.changes.find(key);
    switch (it->status) {
      case TUpdateStatus::usInserted: {
        const int index = d.indexOfKey(key);
        if (index >= 0) d.rows.erase(d.rows.begin() + index);
        d.changes.erase(it);
        break;
      }
      case TUpdateStatus::usDeleted: {
        int pos = 0;
        if (it->hasPrev) {
          const int prev = d.indexOfKey(it->prevKey);
          pos = prev >= 0 ? prev + 1 : 0;
        }
        d.rows.insert(d.rows.begin() + pos, Impl::Entry{it->ident, key});
        [[fallthrough]];
      }
      default:
        it->values = it->oldValues;
        it->oldValues.clear();
        it->pending = false;
        it->status = TUpdateStatus::usUnmodified;
        break;
    }
  }
  const int index = d.indexOfKey(currentKey, d.cur);
  d.cur = index >= 0 ? index : std::min(d.cur, int(d.rows.size()) - 1);
  if (d.cur < 0 && !d.rows.empty()) d.cur = 0;
  d.bof = d.eof = d.rows.empty();
  ++d.valuesGen;
  notify(TDataEvent::deDataSetChange);
}

bool TDataSet::UpdatesPending() const {
  for (const Impl::Change &c : d_->changes)
    if (c.pending) return true;
  return false;
}

TUpdateStatus TDataSet::UpdateStatus() const {
  const Impl &d = *d_;
  if (d.state == DS::dsInsert) return TUpdateStatus::usInserted;
  if (!Active() || d.cur < 0) return TUpdateStatus::usUnmodified;
  const auto it = d.changes.constFind(d.rows[size_t(d.cur)].key);
  return it == d.changes.constEnd() ? TUpdateStatus::usUnmodified : it->status;
}

QVariant TDataSet::OldValue(const QString &fieldName) const {
  const Impl &d = *d_;
  TField *f = FieldByName(fieldName);
  if (d.applying) {
    QVariant v;
    applyValue(fieldName, true, v);
    return v;
  }
  if (!Active() || d.cur < 0 || d.state == DS::dsInsert) return QVariant();
  const auto it = d.changes.constFind(d.rows[size_t(d.cur)].key);
  if (it != d.changes.constEnd() && it->pending) {
    return it->status == TUpdateStatus::usInserted ? QVariant() : it->oldValues.value(f->column_);
  }
  return d_->valuesOf(d.rows[size_t(d.cur)]).value(f->column_);
}

bool TDataSet::applyValue(const QString &fieldName, bool old, QVariant &value) const {
  const Impl &d = *d_;
  TField *f = FindField(fieldName);
  if (!f) {
    for (TField *candidate : d.fields)
      if (candidate->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) f = candidate;
  }
  if (!f || f->column_ < 0) return false;
  if (!d.applying) {
    // Outside ApplyUpdates: the current row.
    value = old ? OldValue(f->FieldName()) : fieldValue(f);
    return true;
  }
  const QVariantList &list = old ? d.applying->oldValues : d.applying->values;
  value = list.value(f->column_);
  return true;
}

// --- whole-result access -------------------------------------------------------------------------

int TDataSet::FetchedRowCount() const { return Active() ? int(d_->rows.size()) : 0; }

bool TDataSet::AllRowsFetched() const { return !Active() || d_->cursorDone; }

void TDataSet::FetchMore(int rows) {
  Impl &d = *d_;
  if (!Active()) return;
  for (int i = 0; i < rows && d.fetchOne(true); ++i) {
  }
}

QVariant TDataSet::RowValue(int row, int fieldIndex) {
  Impl &d = *d_;
  TField *f = d.fields.value(fieldIndex);
  if (!Active() || !f || row < 0) return QVariant();
  d.fetchTo(row);
  if (row >= int(d.rows.size())) return QVariant();
  if (row == d.cur) return d.currentValue(f->column_);
  return d.rowValues(row).value(f->column_);
}

int TDataSet::CurrentRow() const { return Active() ? d_->cur : -1; }

namespace {

// A set of rowids: a bitmap when they lie close together (the usual case), else a hash.
class IdentitySet {
 public:
  explicit IdentitySet(const std::vector<qint64> &ids) {
    if (ids.empty()) return;
    const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
    low_ = *lo;
    const quint64 span = quint64(*hi) - quint64(*lo);
    dense_ = span < quint64(ids.size()) * 64 + 4096;
    if (dense_) {
      bits_.assign(size_t(span / 64 + 1), 0);
      for (qint64 id : ids) {
        const quint64 at = quint64(id) - quint64(low_);
        bits_[size_t(at / 64)] |= quint64(1) << (at % 64);
      }
    } else {
      sparse_.reserve(qsizetype(ids.size()));
      for (qint64 id : ids) sparse_.insert(id);
    }
  }
  bool contains(qint64 id) const {
    if (!dense_) return sparse_.contains(id);
    const quint64 at = quint64(id) - quint64(low_);
    return id >= low_ && at / 64 < bits_.size() && (bits_[size_t(at / 64)] >> (at % 64)) & 1;
  }

 private:
  bool dense_ = false;
  qint64 low_ = 0;
  std::vector<quint64> bits_;
  QSet<qint64> sparse_;
};

}  // namespace

void TDataSet::ScanRows(const QList<int> &fieldIndexes,
                        const std::function<void(const QVariant *values)> &visit,
                        const QList<bool> &nullnessOnly) {
  Impl &d = *d_;
  if (!Active() || !visit) return;
  std::vector<int> columns;
  for (int index : fieldIndexes) {
    const TField *f = d.fields.value(index);
    columns.push_back(f ? f->column_ : -1);
  }
  std::vector<bool> nullness(columns.size(), false);
  for (size_t k = 0; k < columns.size(); ++k) nullness[k] = nullnessOnly.value(qsizetype(k));
  std::vector<QVariant> values(columns.size());
  auto visitRow = [&](const QVariantList &row) {
    for (size_t k = 0; k < columns.size(); ++k) {
      const QVariant v = columns[k] >= 0 ? row.value(columns[k]) : QVariant();
      values[k] = nullness[k] && !v.isNull() ? QVariant(qlonglong(1)) : v;
    }
    visit(values.data());
  };
  const int edited = editing(d.state) ? d.cur : -1;

  if (d.identities && std::find(columns.begin(), columns.end(), -1) == columns.end()) {
    // Rows that show other values than the table's: changed ones (also those deleted in the
    // cache, which the table still has) and the row being edited. They come from memory.
    QSet<qint64> differ;
    for (auto it = d.changes.constBegin(); it != d.changes.constEnd(); ++it)
      if (it.key() < kInsertedKeyBase || it->ident != 0) differ.insert(it->ident);
    if (edited >= 0 && edited < int(d.rows.size()) && d.rows[size_t(edited)].key < kInsertedKeyBase)
      differ.insert(d.rows[size_t(edited)].ident);
    std::function<bool(qint64)> keep;
    std::unique_ptr<IdentitySet> shown;
    if (!d.cursorDone) {
      // Nothing was written since the result was opened (a write fetches the rest first), so
      // the table still holds the rows not fetched yet as the result had them.
      if (!differ.isEmpty()) keep = [&differ](qint64 id) { return !differ.contains(id); };
    } else {
      // The table may hold rows this result never had: only the rows it shows as read.
      std::vector<qint64> ids;
      ids.reserve(d.rows.size());
      const bool lookUp = !d.changes.isEmpty() || !d.vanished.isEmpty();
      for (size_t i = 0; i < d.rows.size(); ++i) {
        const Impl::Entry &e = d.rows[i];
        if (int(i) == edited || e.key >= kInsertedKeyBase ||
            (lookUp && (d.changes.contains(e.key) || d.vanished.contains(e.key))))
          continue;
        ids.push_back(e.ident);
      }
      shown = std::make_unique<IdentitySet>(ids);
      keep = [&shown](qint64 id) { return shown->contains(id); };
    }
    if (scanStored(columns, nullness, keep, visit)) {
      for (size_t i = 0; i < d.rows.size(); ++i) {
        if (int(i) == edited) {
          visitRow(d.editBuf);
          continue;
        }
        const auto change = d.changes.constFind(d.rows[i].key);
        if (change != d.changes.constEnd()) visitRow(change->values);
      }
      return;
    }
  }
  // Row by row: every row fetched, its values from memory or read again.
  d.fetchAll();
  for (size_t i = 0; i < d.rows.size(); ++i) visitRow(d.rowValues(int(i)));
}

void TDataSet::SetCurrentRow(int row) { SetRecNo(row + 1); }

// --- for the concrete datasets -------------------------------------------------------------------

bool TDataSet::readCursorRow(QVariantList &) { return false; }

bool TDataSet::readRow(qint64, QVariantList &) { return false; }

bool TDataSet::scanStored(const std::vector<int> &, const std::vector<bool> &,
                          const std::function<bool(qint64)> &,
                          const std::function<void(const QVariant *)> &) {
  return false;
}

void TDataSet::readRows(const std::vector<qint64> &identities, std::vector<QVariantList> &rows,
                        std::vector<bool> &found) {
  for (size_t i = 0; i < identities.size(); ++i) found[i] = readRow(identities[i], rows[i]);
}

void TDataSet::applyChange(TUpdateKind, const QVariantList &, const QVariantList &, qint64 &) {
  d_->fail(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::secureCursor() {
  Impl &d = *d_;
  if (!Active() && d.state != DS::dsOpening) return;
  d.fetchAll();
}

bool TDataSet::cursorFinished() const { return d_->cursorDone; }

void TDataSet::purgeVanishedRows() { d_->purgeNow(); }

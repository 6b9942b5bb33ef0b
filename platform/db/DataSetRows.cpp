// The row store of TDataSet: rows fetched as they are needed, their values kept (row mode) or
// read again by identity through a cache, rows deleted elsewhere dropped, and the whole result
// read at once.
#include <QMetaObject>
#include <algorithm>
#include <memory>

#include "platform/db/DataSet.h"
#include "platform/db/DataSetImpl.h"

using namespace qz::db::datasetimpl;

// Stores a row as the most recently used one, making room first when the cache is full. Replacing
// a key already present refreshes its tick.
void TDataSet::Impl::cachePut(quint64 key, QVariantList values) {
  if (cache.size() >= kValueCacheRows) evict();
  cache.insert(key, CachedRow{std::move(values), ++tick});
}

void TDataSet::Impl::evict() {
  // Entries used within the last 1024 ticks stay: at tick 5000 those from 3976 on. The cache holds
  // at least 2048 rows when this runs, each put there with a tick of its own, so the subtraction
  // cannot go below zero.
  const quint64 keepFrom = tick - kValueCacheRows / 2;
  const quint64 current = (cur >= 0 && cur < int(rows.size())) ? rows[cur].key : ~quint64(0);
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->tick < keepFrom && it.key() != current)
      it = cache.erase(it);
    else
      ++it;
  }
}

// Adds one entry to rows, or returns false and sets cursorDone at the end of the result. In row
// mode the values are taken whatever the caller asks, since base is the only place they are kept.
bool TDataSet::Impl::fetchOne(bool wantValues) {
  if (cursorDone) return false;
  // The cursor is about to leave the row it stood on, so that row's values can no longer be had
  // from it.
  cursorKey = ~quint64(0);
  QVariantList row;
  qint64 ident = 0;
  const bool values = !identities || (wantValues && q->cursorGivesValues());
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

// The result may end before index is reached, so callers compare index with rows.size()
// afterwards. A negative index fetches nothing.
void TDataSet::Impl::fetchTo(int index, bool wantValues) {
  while (int(rows.size()) <= index && fetchOne(wantValues)) {
  }
}

void TDataSet::Impl::fetchAll() {
  while (fetchOne(false)) {
  }
}

// The order of the lookups matters: a change overrides whatever was stored, then memory is tried,
// and only then the database. Without an index, load reads just this one row and no neighbours.
QVariantList TDataSet::Impl::valuesOf(const Entry &e, int index) {
  const auto change = changes.constFind(e.key);
  if (change != changes.constEnd()) return change->values;
  if (!identities) return base[size_t(e.ident)];
  auto it = cache.find(e.key);
  if (it != cache.end()) {
    it->tick = ++tick;
    return it->values;
  }
  // There is nothing to read for these: the row is known to be gone, or was inserted here and has
  // no change entry.
  if (vanished.contains(e.key) || e.key >= kInsertedKeyBase) return nulls();
  if (e.key == cursorKey) {
    QVariantList row;
    if (q->readCursorRow(row)) {
      // The values are in the cache from now on, so the cursor is not needed for them again.
      cursorKey = ~quint64(0);
      cachePut(e.key, row);
      return row;
    }
  }
  return load(e, index);
}

// The needed row goes first, so read[0] and found[0] belong to it whichever neighbours join. For
// index 100 the window is rows 84 to 163, at most 80 rows in one call; rows that memory can
// already answer for are left out.
QVariantList TDataSet::Impl::load(const Entry &e, int index) {
  std::vector<qint64> ids{e.ident};
  std::vector<quint64> keys{e.key};
  // Neighbours are taken only if index really is this entry's place.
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
      // Rows are not dropped here, because callers are still working with indexes into rows.
      queuePurge();
    }
  }
  return found[0] ? read[0] : nulls();
}

// The row must be fetched already; the index is not checked. The row being edited shows its buffer
// instead of its stored values.
QVariantList TDataSet::Impl::rowValues(int row) {
  if (editing(state) && row == cur) return editBuf;
  return valuesOf(rows[size_t(row)], row);
}

QVariant TDataSet::Impl::currentValue(int column) {
  if (cur < 0 || cur >= int(rows.size()) || column < 0 || column >= columnCount) return QVariant();
  if (editing(state)) return editBuf.value(column);
  const Entry &e = rows[size_t(cur)];
  // The memo holds for one key and one valuesGen, so code that changes what a row shows has to
  // raise valuesGen, or the old values stay visible.
  if (memoKey != e.key || memoGen != valuesGen) {
    memo = valuesOf(e, cur);
    memoKey = e.key;
    memoGen = valuesGen;
  }
  return column < memo.size() ? memo.at(column) : QVariant();
}

void TDataSet::Impl::queuePurge() {
  // Many missing rows found in one go lead to a single queued call.
  if (purgeQueued) return;
  purgeQueued = true;
  QMetaObject::invokeMethod(q, "purgeVanishedRows", Qt::QueuedConnection);
}

// Returns true when rows were dropped, and cur and the indexes after the dropped rows have then
// shifted. While editing it does nothing and keeps the vanished set for a later call.
bool TDataSet::Impl::purge() {
  purgeQueued = false;
  if (vanished.isEmpty() || state != DS::dsBrowse) return false;
  int newCur = -1;
  std::vector<Entry> kept;
  kept.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Entry &e = rows[i];
    // A row with a change still has values to show, so it stays.
    if (vanished.contains(e.key) && !changes.contains(e.key)) continue;
    // The current row, or the first one after it that stays.
    if (cur >= 0 && newCur < 0 && int(i) >= cur) newCur = int(kept.size());
    kept.push_back(e);
  }
  vanished.clear();
  if (kept.size() == rows.size()) return false;
  rows.swap(kept);
  // All fetched rows are gone, but the result may have more; one is fetched so that the dataset
  // does not look empty.
  if (rows.empty() && !cursorDone) fetchTo(0);
  if (newCur < 0 || newCur >= int(rows.size())) newCur = int(rows.size()) - 1;
  cur = newCur;
  if (rows.empty()) bof = eof = true;
  ++valuesGen;
  return true;
}

// Repeats until cur stands on a row that exists or no row is left. Applies to identity mode only,
// as row mode keeps all values itself.
bool TDataSet::Impl::skipVanished(int direction) {
  bool dropped = false;
  while (identities && cur >= 0 && cur < int(rows.size())) {
    // A copy, because the erase below moves the entries.
    const Entry e = rows[size_t(cur)];
    // The row the cursor stands on is there; so are rows read already.
    if (e.key == cursorKey || changes.contains(e.key) || cache.contains(e.key) ||
        e.key >= kInsertedKeyBase)
      break;
    // Reading the row is the test: load puts it either in the cache or among the vanished.
    if (!vanished.contains(e.key)) load(e, cur);
    if (cache.contains(e.key)) break;
    // The entry is dropped right here, so a later purge has nothing left to do for it.
    vanished.remove(e.key);
    rows.erase(rows.begin() + cur);
    dropped = true;
    if (direction < 0 && cur > 0) {
      --cur;
    } else {
      // The next row has slid into index cur. If there was none, another is fetched; if the result
      // has ended, the search turns round. With 5 rows and the last one gone, cur goes from 4 to
      // 3, eof is set and the loop continues backwards.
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

TDataEvent TDataSet::Impl::moved(int direction) {
  // Dropped rows shift indexes, so controls must take the rows anew; a plain scroll would tell
  // them only that the current row moved.
  return skipVanished(direction) ? TDataEvent::deDataSetChange : TDataEvent::deDataSetScroll;
}

void TDataSet::Impl::purgeNow() {
  if (purge()) q->notify(TDataEvent::deDataSetChange);
}

int TDataSet::Impl::indexOfKey(quint64 key, int hint) const {
  // The hint is right unless rows before it were added or dropped; after that every row is
  // searched.
  if (hint >= 0 && hint < int(rows.size()) && rows[size_t(hint)].key == key) return hint;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].key == key) return int(i);
  return -1;
}

// Forgets all rows, together with any changes not yet written. Raising generation invalidates
// bookmarks taken before, and raising valuesGen invalidates the memo. The state and cursorDone are
// left to the caller.
void TDataSet::Impl::clearRows() {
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

// --- whole-result access -------------------------------------------------------------------------

int TDataSet::FetchedRowCount() const { return Active() ? int(d_->rows.size()) : 0; }

// A closed dataset counts as fetched, so callers stop asking for more.
bool TDataSet::AllRowsFetched() const { return !Active() || d_->cursorDone; }

void TDataSet::FetchMore(int rows) {
  Impl &d = *d_;
  if (!Active()) return;
  for (int i = 0; i < rows && d.fetchOne(true); ++i) {
  }
}

// Fetches as far as row when needed; a row past the end or an unknown field gives a null value. A
// look-up field first reads its key field in the same row through this method and then looks the
// result up.
QVariant TDataSet::RowValue(int row, int fieldIndex) {
  Impl &d = *d_;
  TField *f = d.fields.value(fieldIndex);
  if (!Active() || !f || row < 0) return QVariant();
  if (f->FieldKind == TFieldKind::fkLookup)
    return f->lookupKey_ ? lookupValue(f, RowValue(row, f->lookupKey_->Index())) : QVariant();
  d.fetchTo(row);
  if (row >= int(d.rows.size())) return QVariant();
  // The current row goes through the memo, so reading its fields one after another finds the row
  // only once.
  if (row == d.cur) return d.currentValue(f->column_);
  return d.rowValues(row).value(f->column_);
}

int TDataSet::CurrentRow() const { return Active() ? d_->cur : -1; }

QVariantList TDataSet::ColumnValues(int fieldIndex) {
  Impl &d = *d_;
  TField *f = d.fields.value(fieldIndex);
  QVariantList out;
  if (!Active() || !f) return out;
  d.fetchAll();
  const int count = int(d.rows.size());
  out.reserve(count);
  // Look-up values are computed, and row mode has everything in memory, so neither gains from
  // reading a column from the database.
  if (f->FieldKind == TFieldKind::fkLookup || !d.identities) {
    for (int row = 0; row < count; ++row) out << RowValue(row, fieldIndex);
    return out;
  }
  // Rows whose values are in memory give them; the others are read by identity, one column.
  const int column = f->column_;
  const int edited = editing(d.state) ? d.cur : -1;
  std::vector<qint64> ids;
  std::vector<int> at;
  for (int row = 0; row < count; ++row) {
    const Impl::Entry &e = d.rows[size_t(row)];
    const bool inMemory = row == edited || e.key >= kInsertedKeyBase || d.changes.contains(e.key) ||
                          d.cache.contains(e.key) || d.vanished.contains(e.key);
    // The null only holds the place, so that out stays indexed by row; the second loop fills it
    // in.
    out << (inMemory ? d.rowValues(row).value(column) : QVariant());
    if (!inMemory) {
      ids.push_back(e.ident);
      at.push_back(row);
    }
  }
  if (ids.empty()) return out;
  // Slot k belongs to ids[k], and at[k] is its row. Values read this way do not enter the cache,
  // so a pass over a long column does not push out the rows in use.
  std::vector<QVariant> values(ids.size());
  std::vector<bool> found(ids.size(), false);
  const bool read = readColumn(ids, column, values, found);
  for (size_t k = 0; k < ids.size(); ++k) {
    // A row not read this way (or gone meanwhile) goes the usual way.
    out[at[k]] = read && found[k] ? values[k] : d.rowValues(at[k]).value(column);
  }
  return out;
}

namespace {

// A set of rowids: a bitmap when they lie close together (the usual case), else a hash.
class IdentitySet {
 public:
  explicit IdentitySet(const std::vector<qint64> &ids) {
    if (ids.empty()) return;
    const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
    low_ = *lo;
    // Unsigned subtraction gives the right distance even where the signed one would overflow.
    const quint64 span = quint64(*hi) - quint64(*lo);
    // For 1000 ids the limit is 68096: a span of 50000 takes a bitmap of 782 words, while a span
    // of a million goes to the hash.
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
    // An id below low_ wraps to a huge offset and is rejected by the first test; one beyond the
    // bitmap by the second. An id 130 above low_ is bit 2 of word 2.
    return id >= low_ && at / 64 < bits_.size() && (bits_[size_t(at / 64)] >> (at % 64)) & 1;
  }

 private:
  bool dense_ = false;
  qint64 low_ = 0;
  std::vector<quint64> bits_;
  QSet<qint64> sparse_;
};

}  // namespace

// Calls visit once per row with the values in the order of fieldIndexes; an unknown field gives
// null. When the table is scanned, rows held in memory come after the stored ones, so callers must
// not rely on row order.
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
  // One buffer serves all rows visited from memory, so visit has to copy what it wants to keep.
  std::vector<QVariant> values(columns.size());
  auto visitRow = [&](const QVariantList &row) {
    for (size_t k = 0; k < columns.size(); ++k) {
      const QVariant v = columns[k] >= 0 ? row.value(columns[k]) : QVariant();
      // Where only nullness matters, any value becomes 1.
      values[k] = nullness[k] && !v.isNull() ? QVariant(qlonglong(1)) : v;
    }
    visit(values.data());
  };
  const int edited = editing(d.state) ? d.cur : -1;

  if (d.identities && std::find(columns.begin(), columns.end(), -1) == columns.end()) {
    // Rows that show other values than the table's: changed ones (also those deleted in the
    // cache, which the table still has) and the row being edited. They come from memory.
    QSet<qint64> differ;
    // An inserted row whose ident is still 0 has no stored row to leave out.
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
      // shown and differ are captured by reference, so both are declared outside the branches to
      // outlive the scan.
      shown = std::make_unique<IdentitySet>(ids);
      keep = [&shown](qint64 id) { return shown->contains(id); };
    }
    // A false result leads to the pass over all rows below, so scanStored may return it only
    // before it has visited any row; otherwise rows would be visited twice.
    if (scanStored(columns, nullness, keep, visit)) {
      for (size_t i = 0; i < d.rows.size(); ++i) {
        if (int(i) == edited) {
          visitRow(d.editBuf);
          continue;
        }
        const auto change = d.changes.constFind(d.rows[i].key);
        // Rows without a change were already visited by the scan.
        if (change != d.changes.constEnd()) visitRow(change->values);
      }
      return;
    }
  }
  // Row by row: every row fetched, its values from memory or read again.
  d.fetchAll();
  for (size_t i = 0; i < d.rows.size(); ++i) visitRow(d.rowValues(int(i)));
}

// Row indexes count from 0, record numbers from 1.
void TDataSet::SetCurrentRow(int row) { SetRecNo(row + 1); }

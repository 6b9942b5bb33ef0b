// The cached updates of TDataSet: changes kept until ApplyUpdates writes them in their order,
// committed or cancelled, with the old values of the row being written.
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/DataSetImpl.h"

using namespace qz::db::datasetimpl;

// Keeps edits made under cached updates as entries in `changes`, keyed by row and numbered by
// `seq`, until they are written, committed or cancelled. ApplyUpdates takes the pending entries
// oldest first and hands each to writeChange, CommitUpdates clears the marks of those written, and
// CancelUpdates undoes the unwritten ones newest first. While a change is being written,
// `applying` points to it, and OldValue and applyValue answer from it instead of from the current
// row.
std::vector<quint64> TDataSet::Impl::pendingKeys() const {
  std::vector<std::pair<quint64, quint64>> order;  // (seq, key)
  for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
    if (it->pending) order.emplace_back(it->seq, it.key());
  // Pairs sort by `seq` first, so entries (3, key 9) and (1, key 12) give the keys 12, 9 whatever
  // order the hash held them in.
  std::sort(order.begin(), order.end());
  std::vector<quint64> keys;
  for (const auto &p : order) keys.push_back(p.second);
  return keys;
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
  // The keys are a snapshot, so each entry is looked up again: an error handler may have removed
  // or changed it. An exception that leaves the loop keeps earlier entries marked as written, and
  // the next call starts with those still pending.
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
        // A retry goes round with a fresh copy of the entry, so values the handler posted into the
        // row are the ones written.
        if (action == TUpdateAction::uaRetry) {
          it = d.changes.find(key);
          if (it == d.changes.end()) break;
          continue;
        }
        if (action == TUpdateAction::uaSkip) break;
      }
      // Reached after a successful write and also when the handler chose uaApplied. An inserted
      // row's identity comes back in the copy and goes into both the entry and the row list.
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
  // Newest first, so a deleted row finds its predecessor back in place. With rows A, B, C,
  // deleting C and then B restores B after A and then C after B; oldest first, C would miss B and
  // land at the top.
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
  // If the current row was a cancelled insert, its key is gone and the position is clamped to the
  // last row. A dataset emptied by deletes starts again at row 0.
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
  // A pending row answers with the values from before its first unwritten edit. Otherwise the
  // row's stored values serve, without edits not yet posted.
  if (it != d.changes.constEnd() && it->pending) {
    return it->status == TUpdateStatus::usInserted ? QVariant() : it->oldValues.value(f->column_);
  }
  return d_->valuesOf(d.rows[size_t(d.cur)]).value(f->column_);
}

// An exact name wins over one that differs in case; an unknown field or one without a column gives
// false. This and OldValue call each other without looping, because OldValue comes here only while
// `applying` is set and this calls it only when it is not.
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

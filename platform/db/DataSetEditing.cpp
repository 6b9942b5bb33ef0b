// Editing the rows of TDataSet: appending, inserting, editing, posting, cancelling and deleting,
// and writing a change through the update object or the dataset itself.
#include "platform/db/DataSet.h"
#include "platform/db/DataSetImpl.h"

using namespace qz::db::datasetimpl;

// Moves a row through insert, edit, post, cancel and delete. Edit and insertRow fill `editBuf`,
// setFieldValue changes it, and Post either stores it as a pending change or writes it at once
// before returning to dsBrowse. Writes go through writeChange, where the update object, if set,
// takes the place of applyChange. Field reads pass through fieldValue, which also serves look-up
// fields and the row being painted.
void TDataSet::Impl::writeNow(TUpdateKind kind, const QVariantList &newValues,
                              const QVariantList &oldValues, qint64 &ident) {
  Change c;
  c.values = newValues;
  c.oldValues = oldValues;
  c.ident = ident;
  writeChange(kind, c);
  ident = c.ident;
}

void TDataSet::Impl::writeChange(TUpdateKind kind, Change &c) {
  const Change *saved = applying;
  // `applying` lets applyValue and OldValue answer from this change during the write. The
  // destructor of `restore` puts the earlier pointer back even when the write raises; otherwise it
  // could be left pointing to a dead local of the caller.
  applying = &c;
  struct Restore {
    Impl *d;
    const Change *saved;
    ~Restore() { d->applying = saved; }
  } restore{this, saved};
  if (updateObject) {
    // Set again for each write, as SetUpdateObject on another dataset may have pointed the same
    // object elsewhere.
    updateObject->DataSet = q;
    updateObject->Apply(kind);
  } else {
    qint64 ident = c.ident;
    q->applyChange(kind, c.values, c.oldValues, ident);
    c.ident = ident;
  }
}

// --- editing -----------------------------------------------------------------------------------

void TDataSet::Impl::insertRow(bool append) {
  checkActive();
  q->CheckBrowseMode();
  purgeNow();
  checkCanModify();
  fire(q->BeforeInsert);
  fire(q->BeforeScroll);
  // A new last row needs every row there before it.
  if (append) fetchAll();
  rowBeforeInsert = cur;
  appending = append;
  // With five rows and `cur` 2, Insert places the new row at 2 and the old one moves to 3, while
  // Append places it at 5. An empty dataset gives 0.
  const int pos = append ? int(rows.size()) : (cur < 0 ? 0 : cur);
  rows.insert(rows.begin() + pos, Entry{0, nextInsertKey++});
  cur = pos;
  editBuf = nulls();
  modified = false;
  setState(DS::dsInsert);
  try {
    fire(q->OnNewRecord);
  } catch (...) {
    rows.erase(rows.begin() + pos);
    cur = rowBeforeInsert;
    editBuf.clear();
    setState(DS::dsBrowse);
    throw;
  }
  // Values set by OnNewRecord do not count as a modification, so CheckBrowseMode can still drop an
  // untouched new row.
  modified = false;
  bof = eof = false;
  q->notify(TDataEvent::deDataSetChange);
  fire(q->AfterInsert);
  fire(q->AfterScroll);
}

void TDataSet::Append() { d_->insertRow(true); }

void TDataSet::Insert() { d_->insertRow(false); }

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
    // Checked before anything is stored, so a missing value leaves the row in editing with its
    // buffer intact. Only null counts as missing.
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
      // The entry keeps its status, `seq` and old values: editing 10 to 20 and then to 30 leaves
      // one change from 10 to 30, and a new row stays an insert.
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
    // Cancelling an Insert leaves `cur` on the row that had been pushed down. After an Append, or
    // when nothing is left at that position, it goes to the last row, or to -1 in an empty
    // dataset.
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
      // A row with a pending edit keeps the old values from before its first edit, since those are
      // what was last written. The new `seq` moves the change to the time of the delete, and
      // `prevKey` tells CancelUpdates where to put the row back.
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
  // When the last fetched row goes, the next one is asked for to take its place: with 20 rows
  // fetched and index 19 deleted, `fetchTo` is given 19, and if no row comes `cur` becomes 18.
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

QVariant TDataSet::lookupValue(const TField *field, const QVariant &key) const {
  TDataSet *source = field->LookupDataSet;
  // Answered without filling `lookups`, so opening the look-up dataset later still works.
  if (key.isNull() || !source || !source->Active()) return QVariant();
  auto it = d_->lookups.find(field);
  if (it == d_->lookups.end()) {
    QHash<QString, QVariant> values;
    TField *keyField = source->FindField(field->LookupKeyFields);
    TField *resultField = source->FindField(field->LookupResultField);
    if (keyField && resultField) {
      // The first row of a key wins, as a search from the top would find it.
      source->ScanRows({keyField->Index(), resultField->Index()}, [&](const QVariant *v) {
        const QString k = keyField->textOf(v[0]);
        if (!values.contains(k)) values.insert(k, v[1]);
      });
    }
    // Kept for later reads, so one scan serves every row. When a field name was not found, an
    // empty map is kept too, and the look-up gives null until `lookups` is cleared.
    it = d_->lookups.insert(field, values);
  }
  return it->value(field->lookupKey_->textOf(key));
}

void TDataSet::RefreshLookupLists() { d_->lookups.clear(); }

QVariant TDataSet::fieldValue(const TField *field) const {
  if (!Active()) return QVariant();
  if (field->FieldKind == TFieldKind::fkLookup)
    return field->lookupKey_ ? lookupValue(field, fieldValue(field->lookupKey_)) : QVariant();
  if (field->column_ < 0) return QVariant();
  // Painting row 5 while row 3 is current reads row 5 by position. Painting row 3 itself goes to
  // currentValue, as does a row outside the list.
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
  // A look-up field shows what its key gives; it holds no value of its own.
  if (field->FieldKind == TFieldKind::fkLookup) return;
  if (field->column_ < 0) d.fail(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
  if (field->ReadOnly)
    d.fail(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
  if (!editing(d.state)) d.fail(QStringLiteral("Dataset not in edit or insert mode"));
  const QVariant stored = field->toStored(value);  // a refused value changes nothing
  // Only the buffer changes here; the row and the table stay as they were until Post, and Cancel
  // drops the buffer.
  d.editBuf[field->column_] = stored;
  d.modified = true;
  notify(TDataEvent::deFieldChange, field);
}

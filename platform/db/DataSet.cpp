/*
 * Carries the part of a dataset that is common to all kinds: opening and closing, binding result
 * columns to fields, and telling the attached data sources what changed. Open moves the state from
 * inactive through opening to browse, calling the concrete dataset's openCursor, then bindFields,
 * then a first fetch. Rows, position, state and fields live in the Impl object, and each notice to
 * the controls passes through notify, which holds back or changes events while controls are
 * disabled. The virtual methods at the end are fallbacks for datasets that do not supply their
 * own.
 */
#include "platform/db/DataSet.h"

#include <QSet>
#include <algorithm>

#include "platform/core/Logging.h"
#include "platform/db/DataSetImpl.h"
#include "platform/db/DataSource.h"

using namespace qz::db::datasetimpl;

// --- fields of a result ----------------------------------------------------------------------

void TDataSet::Impl::bindFields(const QList<ColumnInfo> &columns) {
  columnCount = int(columns.size());
  QStringList names;
  QSet<QString> taken;
  for (const ColumnInfo &c : columns) {
    // Names given out so far are passed along, so that a column name that comes twice can be told
    // apart.
    const QString name = uniqueName(c.name, taken);
    taken.insert(name);
    names << name;
  }
  auto describe = [&](TField *f, int column) {
    const ColumnInfo &c = columns.at(column);
    f->column_ = column;
    f->OriginTable = c.originTable;
    f->OriginColumn = c.originColumn;
    // A default field follows the column's type and size at each open. A declared field keeps its
    // type, and its size too unless that was left at 0 or less.
    if (f->defaultField_) {
      f->dataType_ = c.type;
      f->size_ = c.size;
    } else if (f->size_ <= 0) {
      f->size_ = c.size;
    }
  };

  // One declared field is enough to switch the whole dataset to this mode: columns without a
  // declared field then get none.
  const bool declared =
      std::any_of(fields.begin(), fields.end(), [](TField *f) { return !f->defaultField_; });
  if (declared) {
    // Fields the program declared: only they are bound; default fields of an earlier open go.
    QList<TField *> kept;
    for (TField *f : fields) {
      if (f->defaultField_) {
        // The link is cut before the delete, so the field's destructor finds no dataset to go back
        // to while this loop walks the list.
        f->dataSet_ = nullptr;
        delete f;
        continue;
      }
      if (f->FieldKind == TFieldKind::fkLookup) {
        // No column of the result: the value comes through its key field.
        f->column_ = -1;
        kept << f;
        continue;
      }
      // An exact match wins; only without one does case stop mattering, and then the last such
      // column is taken.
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
    // A second pass, because a key field may stand after the lookup field that needs it. The key's
    // name must match exactly, and another lookup field cannot serve as key.
    for (TField *f : fields) {
      if (f->FieldKind != TFieldKind::fkLookup) continue;
      f->lookupKey_ = nullptr;
      for (TField *key : fields)
        if (key->FieldKind != TFieldKind::fkLookup && key->FieldName() == f->KeyFields)
          f->lookupKey_ = key;
      if (!f->lookupKey_) fail(QStringLiteral("Field '%1' not found").arg(f->KeyFields));
    }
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
      // Sorted copies are compared, so the same names in another column order still count as the
      // same columns.
      QStringList sortedNames = names, sortedPrevious = previousOrder;
      sortedNames.sort();
      sortedPrevious.sort();
      sameColumns = sortedNames == sortedPrevious;
    }
    QList<TField *> result;
    for (int i = 0; i < names.size(); ++i) {
      // take removes the field from the map, so what is left after the loop are fields whose
      // columns have gone; those are deleted below.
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
      // Keeps an order set through MoveField: fields left as B, A stay so when the query again
      // returns A, B. Each field already holds its column number, so sorting does not disturb the
      // binding.
      std::stable_sort(result.begin(), result.end(), [&](TField *a, TField *b) {
        return previousOrder.indexOf(a->FieldName()) < previousOrder.indexOf(b->FieldName());
      });
    }
    fields = result;
  }
  // The name map must follow any change of the field list, since FindField looks only there.
  rebuildNames();
  lookups.clear();
}

// --- TDataSet ----------------------------------------------------------------------------------

void TDataSet::defineFields(const QList<ColumnInfo> &columns) {
  // Lets fields exist before any cursor does. A later Open binds again and keeps the default
  // fields whose names recur.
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
  // With the count at zero, notify passes the state change on as it is instead of turning it into
  // the event for disabled controls.
  d_->disableCount = 0;
  // The concrete dataset's part is gone already; its cursor was closed by its destructor.
  if (d_->state != DS::dsInactive) {
    d_->state = DS::dsInactive;
    d_->clearRows();
    notify(TDataEvent::deUpdateState);
  }
  if (d_->updateObject && d_->updateObject->DataSet == this) d_->updateObject->DataSet = nullptr;
  // Walks a copy, since a source that lets go may take itself off the original list.
  const QList<TDataSource *> sources = d_->sources;
  for (TDataSource *s : sources) s->SetDataSet(nullptr);
  const QList<TField *> fields = d_->fields;
  // Emptied before the deletes, so the list never holds a field that is already gone.
  d_->fields.clear();
  for (TField *f : fields) {
    f->dataSet_ = nullptr;
    delete f;
  }
}

TDataSetState TDataSet::State() const { return d_->state; }

// False while opening as well, since the rows and fields are not ready yet; code that must also
// run then tests dsOpening itself, as secureCursor does.
bool TDataSet::Active() const { return d_->state != DS::dsInactive && d_->state != DS::dsOpening; }

bool TDataSet::Modified() const { return d_->modified; }

bool TDataSet::CanModify() const { return d_->cachedUpdates || d_->updateObject; }

void TDataSet::Open() {
  Impl &d = *d_;
  if (d.state != DS::dsInactive) return;
  // Fired before the state changes and outside the try, so a failure here leaves the dataset
  // closed with nothing to undo.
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
    // Set before the cursor closes, so cursorFinished already answers true during the closing.
    d.cursorDone = true;
    try {
      closeCursor();
    } catch (...) {
      // The failure of the opening is the one to report.
      qCWarning(qzDb) << objectName()
                      << "closing after a failed open failed:" << qz::currentExceptionText();
    }
    d.clearRows();
    d.setState(DS::dsInactive);
    // The inner handler has ended by now, so this passes on the failure of the opening, not one
    // from closeCursor.
    throw;
  }
  // An empty result has position -1 with bof and eof both set; otherwise the first row is current
  // and only bof is set.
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
  // Handlers of BeforeClose still find the rows and the open state; those of AfterClose find
  // neither.
  d.fire(BeforeClose);
  d.cursorDone = true;
  try {
    closeCursor();
  } catch (...) {
    // The dataset is closed all the same.
    qCWarning(qzDb) << objectName() << "closing its cursor failed:" << qz::currentExceptionText();
  }
  d.clearRows();
  d.setState(DS::dsInactive);
  d.fire(AfterClose);
}

void TDataSet::CheckBrowseMode() {
  Impl &d = *d_;
  d.checkActive();
  // Controls are told first, and `modified` is read only after UpdateRecord, so a change brought
  // in by either still counts. A changed record is posted, an untouched one cancelled.
  notify(TDataEvent::deCheckBrowseMode);
  if (editing(d.state)) {
    UpdateRecord();
    if (d.modified)
      Post();
    else
      Cancel();
  }
}

// --- controls ----------------------------------------------------------------------------------

void TDataSet::DisableControls() {
  Impl &d = *d_;
  // Only the outermost call notes the state; nested calls just raise the count, and each needs its
  // own EnableControls.
  if (d.disableCount == 0) {
    d.disableState = d.state;
    d.enableEvent = TDataEvent::deDataSetChange;
  }
  ++d.disableCount;
}

void TDataSet::EnableControls() {
  Impl &d = *d_;
  // A surplus call is ignored, so the count cannot fall below zero.
  if (d.disableCount == 0) return;
  if (--d.disableCount > 0) return;
  // Compares the two ends only: a dataset closed and reopened in between is in dsBrowse at both,
  // so controls get no state event, just the one refresh. That refresh is sent only if the dataset
  // was open before and is open now.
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
    // While disabled, a state change still gets through under another name. A layout change is
    // remembered and replaces the plain refresh when controls are enabled; other events are
    // dropped, as that refresh stands in for them.
    if (event == TDataEvent::deUpdateState)
      event = TDataEvent::deDisabledStateChange;
    else if (event == TDataEvent::deLayoutChange) {
      d.enableEvent = TDataEvent::deLayoutChange;
      return;
    } else {
      return;
    }
  }
  // Handling an event may detach sources. The copy keeps the loop valid, and the check against the
  // live list skips a source that has left meanwhile, without touching it.
  const QList<TDataSource *> sources = d.sources;
  for (TDataSource *s : sources)
    if (d.sources.contains(s)) s->dataEvent(event, field);
}

// --- fields ------------------------------------------------------------------------------------

int TDataSet::FieldCount() const { return int(d_->fields.size()); }

// An index out of range gives null, as FindField does for an unknown name; FieldByName is the form
// that fails.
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
  // A field of another dataset is ignored, and the target is clamped to the list. The name map
  // needs no rebuilding, as order plays no part in it.
  if (from < 0) return;
  const int to = std::clamp(newIndex, 0, int(d.fields.size()) - 1);
  if (from == to) return;
  d.fields.move(from, to);
  notify(TDataEvent::deLayoutChange);
}

void TDataSet::attachField(TField *field) {
  Impl &d = *d_;
  // Fields are bound to columns at opening, so one added later would have no column.
  if (Active()) d.fail(QStringLiteral("Cannot perform this operation on an open dataset"));
  if (d.byName.contains(field->FieldName()))
    d.fail(QStringLiteral("Duplicate field name '%1'").arg(field->FieldName()));
  // Declared fields replace the default ones of an earlier open.
  QList<TField *> defaults;
  for (TField *f : d.fields)
    if (f->defaultField_) defaults << f;
  // Gathered first and removed in this second loop, because removing during the walk over d.fields
  // would upset that walk.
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
  // Fallback that reads one row at a time. Results stand at the same positions as their
  // identities, so both vectors must already be at least as long as that list.
  for (size_t i = 0; i < identities.size(); ++i) found[i] = readRow(identities[i], rows[i]);
}

bool TDataSet::readColumn(const std::vector<qint64> &, int, std::vector<QVariant> &,
                          std::vector<bool> &) {
  return false;
}

void TDataSet::applyChange(TUpdateKind, const QVariantList &, const QVariantList &, qint64 &) {
  // A dataset that does not override this refuses each change.
  d_->fail(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::secureCursor() {
  Impl &d = *d_;
  // Needed during opening too, when Active still answers false.
  if (!Active() && d.state != DS::dsOpening) return;
  d.fetchAll();
}

bool TDataSet::cursorFinished() const { return d_->cursorDone; }

void TDataSet::purgeVanishedRows() { d_->purgeNow(); }

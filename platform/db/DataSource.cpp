/*
 * Passes a dataset's events on to the links of its controls and to the source's own handlers.
 * Events enter at TDataSource::dataEvent, reach the links through dispatch, and then the matching
 * handler runs. A state change instead goes through updateState, where links compare the source's
 * state with their cached flags and report the differences. TFieldDataLink narrows this to one
 * named field and tracks whether its control holds an unwritten change. Callbacks may attach or
 * detach links, so loops walk a copy of the list.
 */
#include "platform/db/DataSource.h"

namespace {

bool editingState(TDataSetState s) {
  return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

}  // namespace

// --- TDataSource -------------------------------------------------------------------------------

TDataSource::TDataSource(QObject *owner) : QObject(owner) {}

TDataSource::~TDataSource() {
  // Handlers are emptied first, so nothing set off by the detaching below can call into them.
  OnStateChange = nullptr;
  OnDataChange = nullptr;
  OnUpdateData = nullptr;
  if (dataSet_) dataSet_->removeDataSource(this);
  dataSet_ = nullptr;
  // SetDataSource(nullptr) calls back into removeLink, which shrinks links_ during the loop; hence
  // the copy.
  const QList<TDataLink *> links = links_;
  for (TDataLink *link : links) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet *dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_) {
    // The links see the old dataset go before the new one comes.
    dataSet_->removeDataSource(this);
    dataSet_ = nullptr;
    // State() is dsInactive here, so switching between two browsing datasets reports dsBrowse to
    // dsInactive and back. Without this step the states would compare equal and the links would
    // hear nothing.
    updateState();
  }
  dataSet_ = dataSet;
  if (dataSet) dataSet->addDataSource(this);
  updateState();
}

TDataSetState TDataSource::State() const {
  return (dataSet_ && enabled_) ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  updateState();
}

void TDataSource::Edit() {
  if (AutoEdit && dataSet_ && State() == TDataSetState::dsBrowse) dataSet_->Edit();
}

void TDataSource::addLink(TDataLink *link) {
  if (link && !links_.contains(link)) links_.append(link);
}

void TDataSource::removeLink(TDataLink *link) { links_.removeAll(link); }

void TDataSource::updateState() {
  const QList<TDataLink *> links = links_;
  for (TDataLink *link : links)
    if (links_.contains(link)) link->refresh();
  const TDataSetState now = State();
  if (now != lastState_) {
    // Stored before the handler runs, so a nested updateState does not report the same change
    // again.
    lastState_ = now;
    const auto handler = OnStateChange;
    if (handler) handler(this);
  }
}

void TDataSource::dataEvent(TDataEvent event, TField *field) {
  if (event == TDataEvent::deDisabledStateChange) {
    // Controls are disabled: the handler runs, the links hear of it when they are enabled.
    const TDataSetState now = State();
    if (now != lastState_) {
      lastState_ = now;
      const auto handler = OnStateChange;
      if (handler) handler(this);
    }
    return;
  }
  if (event == TDataEvent::deUpdateState || event == TDataEvent::deActiveChange) {
    updateState();
    return;
  }
  if (State() == TDataSetState::dsInactive) return;
  const QList<TDataLink *> links = links_;
  for (TDataLink *link : links)
    if (links_.contains(link)) link->dispatch(event, field);
  switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange: {
      const auto handler = OnDataChange;
      // Handlers get a field for deFieldChange alone; the links above received the field as it
      // came.
      if (handler) handler(this, event == TDataEvent::deFieldChange ? field : nullptr);
      break;
    }
    case TDataEvent::deUpdateRecord: {
      const auto handler = OnUpdateData;
      if (handler) handler(this);
      break;
    }
    default:
      break;
  }
}

// --- TDataLink ---------------------------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  // Detaches directly rather than through SetDataSource, whose refresh would call virtual methods
  // during destruction.
  if (source_) source_->removeLink(this);
  source_ = nullptr;
}

void TDataLink::SetDataSource(TDataSource *source) {
  if (source_ == source) return;
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source) source->addLink(this);
  refresh();
}

TDataSet *TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Active() const { return active_; }

bool TDataLink::Editing() const { return editing_; }

bool TDataLink::Edit() {
  if (!ReadOnly && source_) source_->Edit();
  // Events sent while controls are disabled skip the links, so the cached state is brought up to
  // date before it is returned.
  refresh();
  return editing_;
}

void TDataLink::UpdateRecord() {
  updating_ = true;
  // The destructor clears the flag even when UpdateData throws; a flag left set would keep
  // dispatch from reporting later field changes.
  struct Done {
    bool &flag;
    ~Done() { flag = false; }
  } done{updating_};
  UpdateData();
}

void TDataLink::refresh() {
  const bool active = source_ && source_->State() != TDataSetState::dsInactive &&
                      source_->DataSet() && source_->DataSet()->Active();
  if (active != active_) {
    active_ = active;
    ActiveChanged();
  }
  // Tested after ActiveChanged, so closing a dataset in edit state reports inactive first, then
  // not editing.
  const bool editing = active_ && editingState(source_->State());
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

void TDataLink::dispatch(TDataEvent event, TField *field) {
  refresh();
  if (!active_) return;
  switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
      if (!updating_) RecordChanged(field);
      break;
    case TDataEvent::deDataSetChange:
      DataSetChanged();
      break;
    case TDataEvent::deDataSetScroll:
      DataSetScrolled();
      break;
    case TDataEvent::deLayoutChange:
      LayoutChanged();
      break;
    case TDataEvent::deUpdateRecord:
      UpdateRecord();
      break;
    case TDataEvent::deCheckBrowseMode:
      CheckBrowseMode();
      break;
    default:
      break;
  }
}

// --- TFieldDataLink ----------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const QString &name) {
  if (fieldName_ == name) return;
  fieldName_ = name;
  updateField();
}

TField *TFieldDataLink::Field() const {
  if (!Active() || fieldName_.isEmpty()) return nullptr;
  return DataSet()->FindField(fieldName_);
}

bool TFieldDataLink::CanModify() const {
  const TField *f = Field();
  return !ReadOnly && f && f->CanModify();
}

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  // Not the base result: the dataset may be editing while this field cannot be modified.
  return fieldEditing_;
}

void TFieldDataLink::Modified() { modified_ = true; }

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::updateField() {
  TField *f = Field();
  if (f == field_) return;
  field_ = f;
  // The new field may differ in CanModify, so the editing state is settled before its value is
  // shown.
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  updateField();
  const auto handler = OnActiveChange;
  if (handler) handler();
}

void TFieldDataLink::LayoutChanged() { updateField(); }

void TFieldDataLink::RecordChanged(TField *field) {
  // A null field means the whole record and passes the filter.
  if (field && field != Field()) return;
  const auto handler = OnDataChange;
  if (handler) handler();
  // Cleared after the handler, so a Modified() call made while it fills the control does not count
  // as a pending change.
  modified_ = false;
}

void TFieldDataLink::EditingChanged() {
  const bool editing = TDataLink::Editing() && CanModify();
  if (editing == fieldEditing_) return;
  fieldEditing_ = editing;
  modified_ = false;
  const auto handler = OnEditingChange;
  if (handler) handler();
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  const auto handler = OnUpdateData;
  if (Field() && handler) handler();
  // Reached without a field or handler too, which drops the change; if the handler throws, the
  // change stays pending.
  modified_ = false;
}

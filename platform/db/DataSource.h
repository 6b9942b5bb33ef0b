#pragma once
// Data sources and data links: how a dataset tells its controls and grids that the row, a
// field's value or the state changed, and how a control writes its text back.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/db/DataSet.h"

class TDataLink;

class TDataSource : public QObject {
  Q_OBJECT

 public:
  explicit TDataSource(QObject *owner = nullptr);
  ~TDataSource() override;

  TDataSet *DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet *dataSet);
  TDataSetState State() const;  // dsInactive without a dataset
  bool AutoEdit = true;         // a control's Edit() may put the dataset into edit state
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Puts the dataset into edit state when AutoEdit allows it and it is browsing.
  void Edit();

  // Replaceable handlers, as the windows chain them.
  std::function<void(QObject *sender)> OnStateChange;
  std::function<void(QObject *sender, TField *field)> OnDataChange;
  std::function<void(QObject *sender)> OnUpdateData;

  void addLink(TDataLink *link);
  void removeLink(TDataLink *link);
  QList<TDataLink *> Links() const { return links_; }

  // Called by the dataset.
  void dataEvent(TDataEvent event, TField *field);

 private:
  void updateState();

  QPointer<TDataSet> dataSet_;
  QList<TDataLink *> links_;
  bool enabled_ = true;
  TDataSetState lastState_ = TDataSetState::dsInactive;
};

// A link from one control (or grid) to a data source.
class TDataLink {
 public:
  TDataLink();
  virtual ~TDataLink();

  TDataSource *DataSource() const { return source_; }
  void SetDataSource(TDataSource *source);
  TDataSet *DataSet() const;
  bool Active() const;           // the dataset is open
  virtual bool Editing() const;  // the dataset is in edit or insert state (through this link)
  // Asks the data source to edit; true when the dataset is now editing.
  virtual bool Edit();
  // Lets the link write its control's pending change (UpdateData), without hearing of the
  // field changes that the write makes.
  void UpdateRecord();
  bool ReadOnly = false;

 protected:
  friend class TDataSource;
  virtual void ActiveChanged() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled() { DataSetChanged(); }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField *) {}
  virtual void EditingChanged() {}
  virtual void UpdateData() {}
  virtual void CheckBrowseMode() {}
  void dispatch(TDataEvent event, TField *field);

 private:
  // Follows the data source's state: ActiveChanged and EditingChanged when they change.
  void refresh();

  TDataSource *source_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool updating_ = false;
};

// The link of a data-aware control to one field.
class TFieldDataLink : public TDataLink {
 public:
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString &name);
  TField *Field() const;  // nullptr while closed or when the field is missing
  bool CanModify() const;
  // Editing, and the field can be modified.
  bool Editing() const override { return fieldEditing_; }
  // Puts the dataset into edit state when the field can be modified and the data source allows
  // it (AutoEdit, or already editing); true when the link is now editing.
  bool Edit() override;
  // Call when the control's text changed: remembers that UpdateData must write it.
  void Modified();
  // Forget the control's change and show the field's value again.
  void Reset();
  // UpdateRecord (inherited) writes the control's change now, through OnUpdateData.
  bool IsModified() const { return modified_; }

  std::function<void()> OnDataChange;     // show the field's value
  std::function<void()> OnEditingChange;  // the editing state changed
  std::function<void()> OnUpdateData;     // write the control's value into the field
  std::function<void()> OnActiveChange;   // opened or closed

 protected:
  void ActiveChanged() override;
  void RecordChanged(TField *field) override;
  void EditingChanged() override;
  void UpdateData() override;
  void LayoutChanged() override;

 private:
  void updateField();

  QString fieldName_;
  TField *field_ = nullptr;
  bool modified_ = false;
  bool fieldEditing_ = false;
};

#pragma once
// The data-aware controls, in place of the VCL's: an edit, a memo and a combo box bound to one
// field of a dataset through a data source, and the lookup list and combo that show the rows of
// a second dataset and write the key of the chosen row into the field.
//
// They follow the VCL's rules: a control shows the field of the current row and follows
// scrolling; it is read-only for typing while the dataset browses; typing (a character,
// Backspace, Ctrl+V, Ctrl+X, Delete, Shift+Insert) asks the data link to edit, which succeeds
// when the data source has AutoEdit or the dataset is already editing; leaving the control
// writes its text into the field. A value the field refuses keeps the focus in the control,
// its text selected, and the failure goes on to the application's handler.
#include <QPointer>
#include <QVariant>
#include <exception>
#include <memory>

#include "platform/db/DataSource.h"
#include "platform/ui/StdCtrls.h"

// The field data link of a control, with the read-only switch the control publishes.
class TControlFieldLink : public TFieldDataLink {
 public:
  // Read-only: the control never starts an edit. Takes effect at once.
  void SetReadOnly(bool readOnly);
};

// The binding of a mask edit to one field, shared by the data-aware edits (TDBEdit and the
// program's edits with a button). The edit forwards its notifications here.
class EditFieldBinding {
 public:
  explicit EditFieldBinding(TCustomMaskEdit *edit);

  TControlFieldLink Link;
  // Called when the link starts or stops editing; the edit makes its text writable or not.
  std::function<void(bool editing)> OnEditing;
  // Whether Escape and a refused exit select the whole text.
  std::function<bool()> SelectsOnReset = [] { return true; };

  TDataSource *DataSource() const { return Link.DataSource(); }
  void SetDataSource(TDataSource *source);
  QString DataField() const { return Link.FieldName(); }
  // The maximum length first gives up a size taken from the previous field (ResetMaxLength).
  void SetDataField(const QString &name);
  TField *Field() const { return Link.Field(); }
  bool focused() const { return focused_; }

  // The steps the edit takes at its notifications.
  void SetFocused(bool value);
  void ResetMaxLength();
  void DataChange();
  void UpdateData();
  // After the edit's own key-press handling: characters the field refuses are dropped with a
  // beep; typing asks the link to edit; Escape puts the field's value back.
  void keyPress(QChar &key);
  void keyDown(int key, Qt::KeyboardModifiers shift);
  // Writes the pending text into the record. On a failure the text is selected, the focus goes
  // back to the edit, and the failure is returned (null when the write succeeded).
  std::exception_ptr writeOnExit();
  void reset();

 private:
  TCustomMaskEdit *edit_;
  bool focused_ = false;
};

// Passes a failure to the application's exception handler once the current event is over (a
// failure thrown out of a focus change would leave the change half done).
void rethrowLater(QObject *context, std::exception_ptr failure);

class TDBEdit : public TCustomMaskEdit {
  Q_OBJECT
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

 public:
  explicit TDBEdit(QWidget *parent = nullptr);
  ~TDBEdit() override;

  TDataSource *DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TDataSource *source) { binding_.SetDataSource(source); }
  QString DataField() const { return binding_.DataField(); }
  void SetDataField(const QString &name) { binding_.SetDataField(name); }
  TField *Field() const { return binding_.Field(); }
  TControlFieldLink &DataLink() { return binding_.Link; }
  // The data link's read-only flag.
  bool ReadOnly() const { return binding_.Link.ReadOnly; }
  void SetReadOnly(bool readOnly) { binding_.Link.SetReadOnly(readOnly); }

  bool EditCanModify() override { return binding_.Link.Edit(); }
  void Reset() override;

 protected:
  void CMEnter() override;
  void CMExit() override;
  void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void KeyPress(QChar &key) override;
  void Change() override;
  bool canPasteOrCut() const override { return binding_.Link.CanModify(); }
  bool beforePasteOrCut() override;

  EditFieldBinding binding_;
};

class TDBMemo : public TCustomMemo {
  Q_OBJECT
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

 public:
  explicit TDBMemo(QWidget *parent = nullptr);
  ~TDBMemo() override;

  TDataSource *DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource *source);
  QString DataField() const { return link_.FieldName(); }
  void SetDataField(const QString &name) { link_.SetFieldName(name); }
  TField *Field() const { return link_.Field(); }
  TControlFieldLink &DataLink() { return link_; }
  bool ReadOnly() const { return link_.ReadOnly; }
  void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }

 protected:
  void CMExit() override;
  void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void KeyPress(QChar &key) override;
  void Change() override;
  void insertFromMimeData(const QMimeData *source) override;

 private:
  void DataChange();
  TControlFieldLink link_;
};

class TDBComboBox : public TCustomComboBox {
  Q_OBJECT
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

 public:
  explicit TDBComboBox(QWidget *parent = nullptr);
  ~TDBComboBox() override;

  TDataSource *DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource *source);
  QString DataField() const { return link_.FieldName(); }
  void SetDataField(const QString &name) { link_.SetFieldName(name); }
  TField *Field() const { return link_.Field(); }
  TControlFieldLink &DataLink() { return link_; }
  bool ReadOnly() const { return link_.ReadOnly; }
  void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }

 protected:
  void CMExit() override;
  void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void KeyPress(QChar &key) override;
  void Change() override;
  void Select() override;

 private:
  void DataChange();
  void EditingChange();
  TControlFieldLink link_;
};

// What the lookup controls share: the list of a second dataset's rows (key and shown text),
// and the field that holds the key of the chosen row.
class LookupList {
 public:
  explicit LookupList(std::function<void()> listChanged, std::function<void()> valueChanged);
  ~LookupList();

  TControlFieldLink Link;  // the field that receives the key (may be unbound)
  TDataSource *ListSource() const;
  void SetListSource(TDataSource *source);
  QString KeyField;
  QString ListField;  // ";" separates several fields: the first is shown
  void reload();
  const QVariantList &keys() const { return keys_; }
  const QStringList &texts() const { return texts_; }
  int indexOfKey(const QVariant &key) const;
  // The key shown now: the field's value when bound, else the one the program set.
  QVariant KeyValue() const;
  void SetKeyValue(const QVariant &key);
  // The user chose the row at `index`: writes its key into the field when the link can edit.
  // False (nothing changed) when it cannot.
  bool choose(int index);

 private:
  class ListLink;
  std::unique_ptr<ListLink> listLink_;
  std::function<void()> listChanged_;
  std::function<void()> valueChanged_;
  QVariantList keys_;
  QStringList texts_;
  QVariant keyValue_;
};

class TDBLookupComboBox : public TCustomComboBox {
  Q_OBJECT

 public:
  explicit TDBLookupComboBox(QWidget *parent = nullptr);
  ~TDBLookupComboBox() override;

  TDataSource *DataSource() const { return lookup_.Link.DataSource(); }
  void SetDataSource(TDataSource *source);
  QString DataField() const { return lookup_.Link.FieldName(); }
  void SetDataField(const QString &name) { lookup_.Link.SetFieldName(name); }
  TDataSource *ListSource() const { return lookup_.ListSource(); }
  void SetListSource(TDataSource *source) { lookup_.SetListSource(source); }
  QString KeyField() const { return lookup_.KeyField; }
  void SetKeyField(const QString &name);
  QString ListField() const { return lookup_.ListField; }
  void SetListField(const QString &name);
  QVariant KeyValue() const { return lookup_.KeyValue(); }
  void SetKeyValue(const QVariant &key) { lookup_.SetKeyValue(key); }
  bool ReadOnly() const { return lookup_.Link.ReadOnly; }
  void SetReadOnly(bool readOnly) { lookup_.Link.SetReadOnly(readOnly); }

 protected:
  void CMExit() override;
  void Select() override;

 private:
  void showList();
  void showValue();
  LookupList lookup_;
};

class TDBLookupListBox : public TCustomListBox {
  Q_OBJECT

 public:
  explicit TDBLookupListBox(QWidget *parent = nullptr);
  ~TDBLookupListBox() override;

  TDataSource *DataSource() const { return lookup_.Link.DataSource(); }
  void SetDataSource(TDataSource *source);
  QString DataField() const { return lookup_.Link.FieldName(); }
  void SetDataField(const QString &name) { lookup_.Link.SetFieldName(name); }
  TDataSource *ListSource() const { return lookup_.ListSource(); }
  void SetListSource(TDataSource *source) { lookup_.SetListSource(source); }
  QString KeyField() const { return lookup_.KeyField; }
  void SetKeyField(const QString &name);
  QString ListField() const { return lookup_.ListField; }
  void SetListField(const QString &name);
  QVariant KeyValue() const { return lookup_.KeyValue(); }
  void SetKeyValue(const QVariant &key) { lookup_.SetKeyValue(key); }
  bool ReadOnly() const { return lookup_.Link.ReadOnly; }
  void SetReadOnly(bool readOnly) { lookup_.Link.SetReadOnly(readOnly); }

 protected:
  void CMExit() override;

 private:
  void showList();
  void showValue();
  LookupList lookup_;
  bool showing_ = false;
};

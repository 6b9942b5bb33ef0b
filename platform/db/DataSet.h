#pragma once
// The dataset classes in place of the VCL's: TDataSet (states, navigation, events, fields,
// bookmarks, cached updates) and TQuery (an SQL text with named parameters on a named
// database). Rows are fetched from SQLite as they are needed.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSQL.h"

class TDataSource;
class TDatabase;
namespace qz::db {
class Statement;
}

enum class TDataSetState { dsInactive, dsOpening, dsBrowse, dsEdit, dsInsert };

namespace qz::db {
// True in the two states in which the current row is being written: edit and insert.
inline bool isEditing(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}
}  // namespace qz::db
enum class TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// An opaque position in a dataset; valid until the dataset closes.
using TBookmark = std::shared_ptr<const void>;

using TDataSetNotifyEvent = std::function<void(TDataSet *)>;
using TUpdateErrorEvent =
    std::function<void(TDataSet *, EDatabaseError &, TUpdateKind, TUpdateAction &)>;

// What a dataset tells its data sources (and through them the controls and grids).
enum class TDataEvent {
  deFieldChange,      // one field's value changed (info: the TField*)
  deRecordChange,     // the current row's values changed
  deDataSetChange,    // rows were added, removed or reloaded
  deDataSetScroll,    // the current row moved
  deLayoutChange,     // fields were reordered, shown or hidden, relabelled
  deUpdateRecord,     // controls must write their pending text into the fields
  deUpdateState,      // the state changed
  deCheckBrowseMode,  // about to scroll or close: controls finish editing
  deActiveChange,     // opened or closed
  // The state changed while controls are disabled: data sources run their state handler, the
  // links hear of it at the last EnableControls.
  deDisabledStateChange,
};

class TDataSet : public QObject {
  Q_OBJECT

 public:
  explicit TDataSet(QObject *owner = nullptr);
  ~TDataSet() override;

  // State.
  TDataSetState State() const;
  bool Active() const;  // neither inactive nor opening
  void SetActive(bool active) { active ? Open() : Close(); }
  void Open();
  void Close();
  bool Modified() const;
  // True when rows can be edited: cached updates, an update object, or a live result.
  virtual bool CanModify() const;
  // Finishes an edit before a scroll or close: posts a modified row, cancels an unmodified one.
  void CheckBrowseMode();

  // Navigation over the rows; RecNo is 1-based, 0 when empty.
  void First();
  void Next();
  void Prior();
  void Last();  // fetches every row
  int MoveBy(int distance);
  bool Bof() const;
  bool Eof() const;
  bool IsEmpty() const;
  int RecNo() const;
  void SetRecNo(int recNo);
  // Fetches every row (only their rowids for a single-table query). A row being inserted is not
  // counted until it is posted; rows deleted elsewhere before they were read leave the result
  // once they are met.
  int RecordCount();
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark &bookmark);
  void FreeBookmark(TBookmark &bookmark) { bookmark.reset(); }
  bool BookmarkValid(const TBookmark &bookmark) const;
  // Fields separated by ';' with a value each; moves to the first matching row.
  bool Locate(const QString &keyFields, const QVariantList &keyValues, TLocateOptions options = 0);

  // Editing of the current row. Append puts the new row after the last one of the whole
  // result (fetching the rest), Insert before the current one; Edit on an empty dataset inserts.
  // Post writes at once without cached updates; an unmodified edited row writes nothing.
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Lets the controls write their pending text into the fields (before validation and posts).
  void UpdateRecord();

  // Controls: nested; while disabled, data sources hear nothing but state changes (their
  // OnStateChange runs, links wait); the last EnableControls tells them the whole dataset
  // changed.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const;

  // Fields of the result, in their current order. They stay after Close with their settings and
  // are taken again by the next Open for columns of the same name. Fields the program creates
  // (new TField(dataSet, …)) before opening are the only ones an Open binds.
  int FieldCount() const;
  TField *Fields(int index) const;
  TField *FindField(const QString &fieldName) const;    // exact name
  TField *FieldByName(const QString &fieldName) const;  // EDatabaseError when missing
  QList<TField *> FieldList() const;
  void MoveField(TField *field, int newIndex);  // what TField::SetIndex calls

  // Cached updates: posts, deletes and inserts are kept with each row's old values until
  // ApplyUpdates writes them through UpdateObject (or the dataset's own SQL for TQuery).
  bool CachedUpdates() const;
  void SetCachedUpdates(bool cached);
  TUpdateSQL *UpdateObject() const;
  void SetUpdateObject(TUpdateSQL *updateObject);
  // Writes the pending changes in the order they were made; a change written once is not
  // written again. On a failure OnUpdateError runs with the failed row as the current one and
  // the row stays in the cache (uaFail raises the error, uaAbort the silent abort, uaSkip goes
  // on, uaRetry writes again, uaApplied counts it written).
  void ApplyUpdates();
  void CommitUpdates();  // forgets the written changes
  void CancelUpdates();  // restores every row not yet written, in place
  bool UpdatesPending() const;
  TUpdateStatus UpdateStatus() const;  // of the current row
  // While a cached change is applied: the value a field had before the edit.
  QVariant OldValue(const QString &fieldName) const;

  // Look-up fields read their look-up datasets again at the next value they give (for a look-up
  // dataset that was reopened while this one stayed open).
  void RefreshLookupLists();

  // Whole-result access without scrolling, for grids, footers and counts (0-based rows).
  int FetchedRowCount() const;
  bool AllRowsFetched() const;
  void FetchMore(int rows);
  QVariant RowValue(int row, int fieldIndex);
  int CurrentRow() const;  // 0-based, -1 when empty or closed
  // The values of one field in every row, first to last, as the dataset shows them (pending
  // changes and the row being edited included), fetching the rest of the result; without
  // moving. Rows kept only as identities give just that column, read in one pass.
  QVariantList ColumnValues(int fieldIndex);
  void SetCurrentRow(int row);
  // While a grid paints row `row` (0-based, fetched), the fields show that row's values, so that
  // cell-drawing handlers read the row being drawn; nothing moves and no event is sent. -1 (and
  // closing) goes back to the current row.
  void SetPaintRow(int row);
  int PaintRow() const;
  // One pass over every row as the dataset shows it (pending changes, the row being edited and
  // rows not fetched yet included), each row once and in no set order, without moving the
  // current row or fetching: `visit` gets the stored values of the fields at `fieldIndexes`,
  // one per index (null for an index that names no field). Rows the dataset shows as the table
  // holds them are read inside the engine in one statement. For the indexes that
  // `nullnessOnly` marks, only whether the value is null is read: null, or the number 1. The
  // visitor must not change the dataset or write to the database.
  void ScanRows(const QList<int> &fieldIndexes,
                const std::function<void(const QVariant *values)> &visit,
                const QList<bool> &nullnessOnly = {});

  // Events, each replaceable at run time. A handler that raises stops the operation with
  // the state unchanged (the silent abort included).
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, OnNewRecord, AfterInsert;
  TDataSetNotifyEvent BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost;
  TDataSetNotifyEvent BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete;
  TDataSetNotifyEvent BeforeScroll, AfterScroll;
  TUpdateErrorEvent OnUpdateError;

  // Data sources attached to this dataset.
  void addDataSource(TDataSource *source);
  void removeDataSource(TDataSource *source);
  void notify(TDataEvent event, TField *field = nullptr);

 protected:
  // What the concrete dataset provides: the result's columns and rows.
  struct ColumnInfo {
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0;
    QString originTable;
    QString originColumn;
  };
  // Runs the query and answers its columns.
  virtual QList<ColumnInfo> openCursor() = 0;
  // Makes the fields of `columns` before the dataset opens, so that windows can set their
  // labels, widths and order first (as with fields declared in advance). Only while closed.
  void defineFields(const QList<ColumnInfo> &columns);
  // Steps the cursor once: false at the end. `row` (when given) receives the values; with
  // identities (hasIdentities) `identity` receives the row's, and `row` is null when the
  // dataset only needs to know the row is there (Last, RecordCount).
  virtual bool fetchRow(QVariantList *row, qint64 *identity) = 0;
  virtual void closeCursor() = 0;
  // True when each row has an identity by which readRow finds it again. The dataset then keeps
  // only the identities of the rows it passed and a bounded cache of their values.
  virtual bool hasIdentities() const { return false; }
  // The values of the row the cursor stands on (the last one fetchRow gave without values);
  // false when the cursor cannot give them.
  virtual bool readCursorRow(QVariantList &row);
  // False when the cursor gives only identities: rows are then read by identity as they are
  // needed, several at a time, instead of asking fetchRow for each row's values.
  virtual bool cursorGivesValues() const { return true; }
  // Reads one row again by its identity; false when it no longer exists.
  virtual bool readRow(qint64 identity, QVariantList &row);
  // Reads several rows again (the dataset reads ahead of a row it needs): rows[i] for
  // identities[i], found[i] false when that row no longer exists. By default one by one.
  virtual void readRows(const std::vector<qint64> &identities, std::vector<QVariantList> &rows,
                        std::vector<bool> &found);
  // Reads one column of several rows again: values[i] for identities[i], found[i] false when
  // that row no longer exists (or was not read). False when the dataset cannot; ColumnValues
  // then reads the whole rows.
  virtual bool readColumn(const std::vector<qint64> &identities, int column,
                          std::vector<QVariant> &values, std::vector<bool> &found);
  // ScanRows inside the engine: visits the values at `columns` (positions in the row) of every
  // row of the result as the table holds it, except rows whose identity `keep` refuses (every
  // row when `keep` is empty); for columns marked in `nullness` only null or 1. False when the
  // dataset cannot; ScanRows then reads row by row.
  virtual bool scanStored(const std::vector<int> &columns, const std::vector<bool> &nullness,
                          const std::function<bool(qint64)> &keep,
                          const std::function<void(const QVariant *values)> &visit);
  // Writes one change when no update object is set; an insert sets `identity`.
  virtual void applyChange(TUpdateKind kind, const QVariantList &newRow, const QVariantList &oldRow,
                           qint64 &identity);
  // Fetches the rest of the cursor now (only identities when the dataset has them), so that a
  // write to the cursor's tables can no longer add, repeat or skip rows of this result.
  void secureCursor();
  bool cursorFinished() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  friend class TField;
  friend class TUpdateSQL;

  QVariant fieldValue(const TField *field) const;
  // A look-up field's value for its key field's stored value.
  QVariant lookupValue(const TField *field, const QVariant &key) const;
  void setFieldValue(TField *field, const QVariant &value);
  void attachField(TField *field);
  void detachField(TField *field);
  // While ApplyUpdates writes a row: the value of `fieldName` (case-insensitive), old or new.
  bool applyValue(const QString &fieldName, bool old, QVariant &value) const;
  Q_INVOKABLE void purgeVanishedRows();
};

// A named parameter of a query.
class TParam {
 public:
  QString Name;
  QVariant Value;
  QString AsString() const { return Value.toString(); }
  void SetAsString(const QString &v) { Value = v; }
  void SetAsInteger(int v) { Value = v; }
  void SetAsFloat(double v) { Value = v; }
  void Clear() { Value = QVariant(); }
  bool IsNull() const { return Value.isNull(); }
};

class TParams {
 public:
  int Count() const { return int(items_.size()); }
  TParam &Items(int index) { return items_[index]; }
  TParam *FindParam(const QString &name);      // case-insensitive
  TParam &ParamByName(const QString &name);    // EDatabaseError when missing
  void assignNames(const QStringList &names);  // keeps values of names that stay
  void clear() { items_.clear(); }

 private:
  QList<TParam> items_;
};

class TQuery : public TDataSet {
  Q_OBJECT

 public:
  explicit TQuery(QObject *owner = nullptr);
  ~TQuery() override;

  QString DatabaseName;
  TDatabase *Database() const;  // the registered database of DatabaseName

  // The SQL text as lines. Changing it closes the dataset and re-reads the parameter names.
  const QStringList &SQL() const;
  void SetSQL(const QStringList &lines);
  QString SQLText() const;
  void SetSQLText(const QString &text);
  void AddSQL(const QString &line);
  void ClearSQL();

  TParams &Params();
  TParam &ParamByName(const QString &name) { return Params().ParamByName(name); }

  // A single-table SELECT whose rows can be edited and written back by the dataset itself.
  bool RequestLive = false;
  bool ParamCheck = true;
  bool UniDirectional = false;
  bool AutoRefresh = false;

  void Prepare();
  void UnPrepare();
  bool Prepared() const;
  // Runs a statement that returns no rows.
  void ExecSQL();
  int RowsAffected() const;
  // True when the result can be edited: cached, with an update object, or live (RequestLive
  // on a single-table SELECT).
  bool CanModify() const override;

 protected:
  QList<ColumnInfo> openCursor() override;
  bool fetchRow(QVariantList *row, qint64 *identity) override;
  void closeCursor() override;
  bool hasIdentities() const override;
  bool readCursorRow(QVariantList &row) override;
  bool cursorGivesValues() const override;
  bool readRow(qint64 identity, QVariantList &row) override;
  void readRows(const std::vector<qint64> &identities, std::vector<QVariantList> &rows,
                std::vector<bool> &found) override;
  bool readColumn(const std::vector<qint64> &identities, int column, std::vector<QVariant> &values,
                  std::vector<bool> &found) override;
  void applyChange(TUpdateKind kind, const QVariantList &newRow, const QVariantList &oldRow,
                   qint64 &identity) override;
  bool scanStored(const std::vector<int> &columns, const std::vector<bool> &nullness,
                  const std::function<bool(qint64)> &keep,
                  const std::function<void(const QVariant *values)> &visit) override;

 private:
  QList<ColumnInfo> describeColumns(qz::db::Statement &st, int firstColumn,
                                    const QVariantList *firstRow) const;
  struct QueryImpl;
  std::unique_ptr<QueryImpl> q_;
};

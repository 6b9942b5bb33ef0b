#pragma once
// TQZQuery: the dataset of every data window. A query with cached updates and the window's
// update object, driven only through OpenQuery, AppendRecord, EditRecord, PostRecord,
// CancelRecord, DeleteRecord and CloseQuery. It fills automatic values when a row is appended,
// stamps values when editing begins, applies the status rules of a STATUS column, validates a
// row against the window's column descriptions and checks, and writes the one row through a
// live query that selects it by the key condition of the window's modify text; only then is
// the row posted into the cache, which mirrors what was written.
//
// Operations that are refused show their message and end with the silent abort (EAbort).
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/db/DataSet.h"

class TQZDataSource;
class TQZNDBGrid;
class TQZDBGrid;

enum TTableType { ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII };

class TQZQuery : public TQuery {
  Q_OBJECT
  Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
  Q_PROPERTY(int SqlType READ sqlTypeValue WRITE setSqlTypeValue)
  Q_PROPERTY(int ColorOnFocus MEMBER ColorOnFocus)
  Q_PROPERTY(QString ActiveControl MEMBER ActiveControl)
  Q_PROPERTY(bool ActiveStatus MEMBER ActiveStatus)

 public:
  // `owner` is the window whose controls the dataset finds by name.
  explicit TQZQuery(QObject *owner = nullptr);
  ~TQZQuery() override;

  // --- Published properties ------------------------------------------------------------------
  QString TableName() const { return tableName_; }
  // A different name also makes the SQL text "SELECT  *  FROM  " + name.
  void SetTableName(const QString &name);
  // The name as the window's stored layout gives it: the SQL text stays.
  void LoadTableName(const QString &name) { tableName_ = name; }
  TTableType TableType = ttDefault;  // stored only
  // Neither inactive nor opening.
  bool GetActive() const { return Active(); }
  QString ActiveControl;  // the owner's control focused when inserting or editing begins
  // Built with the session dialect, so that no dataset takes another dialect's paths by
  // accident; the form bases set it again.
  TSqlType SqlType = CurrentSqlType;
  TColor ColorOnFocus = 0;
  bool ActiveStatus = false;
  // Each call adds one value to the allowed (resp. forbidden) status values.
  void SetStatusEditValue(const QString &value);
  void SetStatusEditEndValue(const QString &value);
  const std::optional<QStringList> &StatusEditValues() const { return allowedStatus_; }
  const std::optional<QStringList> &StatusEditEndValues() const { return forbiddenStatus_; }
  QPointer<TQZQuery> QyMaster;
  QPointer<TQZQuery> QyDetail;
  QString KeyValue;     // field linking the detail rows to this dataset's row
  QString DetailTable;  // table whose rows go with this dataset's row
  QPointer<TQZDBGrid> DBGride;
  QPointer<TQZNDBGrid> DBNGride;
  QString DetailDError;
  QPointer<TQZDataSource> QZDS;
  QString StatusMsg;
  bool UpDateTable = false;
  bool NotEdit = false;

  // --- Public fields -------------------------------------------------------------------------
  QString Period;     // "YYYYMM"
  QString UserName;   // CurrentUserName
  QString TodayText;  // "YYYY-MM-DD"
  QString DateStamp;  // "YYYYMMDD"
  bool BatchMode = false;
  bool NoDeleteConfirm = false;
  bool CollectCheckMessages = false;
  QString CheckMessages;
  QString KeyValueText;
  bool CacheOnly = false;
  // The last PostRecord or DeleteRecord completed its write. A refused or failed one leaves
  // it false, also when PostRecord returns normally.
  bool LastPostOk = false;
  bool LiveWrite = false;

  // --- The window's descriptions (kept by reference) ------------------------------------------
  void SetFieldsData(TFieldsDataArray &data) { fieldsData_ = &data; }
  void SetCheckData(TCheckDataArray &data) { checkData_ = &data; }
  void SetInsertData(TInsertDataArray &data) { insertData_ = &data; }
  void SetEditData(TEditDataArray &data) { editData_ = &data; }
  TFieldsDataArray *FieldsData() const { return fieldsData_; }
  TCheckDataArray *CheckData() const { return checkData_; }
  TInsertDataArray *InsertData() const { return insertData_; }
  TEditDataArray *EditData() const { return editData_; }

  // --- Operations ----------------------------------------------------------------------------
  void OpenQuery();
  void CloseQuery();
  void AppendRecord();
  void EditRecord();
  void PostRecord();
  void CancelRecord();
  void DeleteRecord();
  // Gives `fieldName` a new automatic value of a generated kind (T, C, Y, M, D); true when one
  // was set.
  bool ApplyInsertValuesFor(const QString &fieldName);

  // --- Steps, open for the windows and tests ----------------------------------------------------
  void ApplyStoredLayout();
  void ApplyDisplaySettings();
  // Every automatic value in order; false (after "数据插入错误") at the first that fails.
  bool ApplyInsertValues();
  bool ApplyInsertValue(const TInsertData &entry, bool generatedOnly);
  bool ValidateRow();
  // The check's query text ('' when the check is skipped); `changed` tells whether a linked
  // value changed. A number or date link whose value is no number or date sets `badField`
  // and answers ''.
  QString BuildCheckSql(const TCheckData &check, bool &changed, QString *badField = nullptr);
  // The row's key condition from the WHERE part of the modify text, values written as
  // literals; copies the window's update texts into the live query's update object. '' without
  // an update object or a WHERE part. Fails with EDatabaseError when a clause names no field.
  QString BuildKeyCondition();
  bool WriteRow(const QString &keyCondition, bool editing);
  void DeleteDetails();
  void DeleteRow(const QString &keyCondition);
  void UpdateGridEnabled();
  void FocusActiveControl();
  void MarkActiveControl();
  void FocusFieldControl(const QString &fieldName);

  // The handlers the dataset puts in place of the window's.
  void CheckBeforeInsert(TDataSet *dataSet);
  void CheckBeforeEdit(TDataSet *dataSet);
  void HandleUpdateError(TDataSet *dataSet, EDatabaseError &error, TUpdateKind kind,
                         TUpdateAction &action);

  // The MAX query of a serial of kind "C", "Y", "M" or "D" in a dialect, before `Condition`.
  static QString serialMaxSql(TSqlType dialect, const QString &kind, const QString &fieldName,
                              const QString &tableName, const QString &prefix, int width,
                              const QString &period);
  // The message of a serial that has used all its digits.
  static QString serialFullMessage(const QString &caption);

  // For the windows and tests.
  QObject *Owner() const { return owner_; }
  const QStringList &OldValues() const { return oldValues_; }
  TQuery *LiveQuery() const { return live_.get(); }
  TUpdateSQL *InnerUpdateObject() const { return inner_.get(); }
  const QString &ConfirmedCheckText() const { return confirmedCheck_; }
  bool Opening() const { return opening_; }

 private:
  int sqlTypeValue() const { return int(SqlType); }
  void setSqlTypeValue(int value) { SqlType = TSqlType(value); }

  bool editingState() const;
  void takeOverHandlers();
  void replaceFirstLines();
  void takeOldValues();
  void setActiveColor(bool on);
  // Footer sums of the grid, recalculated around a bookmark (controls disabled unless asked).
  void recalcFooterSums(bool disableControls);
  void afterSave();
  // Status rules; each shows its message and ends with the silent abort.
  void checkOwnStatusForEdit();
  void checkMasterStatus(bool inserting);
  void checkStatusForDelete();
  // Answers whether `status` breaks the lists of `q`; `byForbidden` tells which list.
  static bool statusBreaks(const TQZQuery &q, const QString &status, bool &byForbidden);
  QString statusText(const TQZQuery &q) const;
  QString keyLiteral(TField *field, const QString &text) const;
  QString serialValue(const TInsertData &entry, const QString &kind, bool &ok);
  QString stampValue(const TInsertData &entry);
  void focusControlOrField(QWidget *control, const QString &fieldName);
  QString captionOf(const QString &fieldName) const;
  // Gives the key fields of a taken key new automatic values; true when one changed.
  bool renumberTakenKey(const QStringList &keyFields);
  QStringList keyFieldNames() const;
  void deleteFromCache();
  void runWindowBeforeDelete();

  // Grid-facing steps (kept apart from the control-facing ones).
  bool hasNGrid() const;
  void gridSetColWidthChange(bool on);
  void gridLoadLayout();
  void gridApplyLayout();
  // A dataset whose only grid is a TQZDBGrid has it apply its descriptions again.
  void gridApplyFieldsAgain();
  bool gridSumsActive() const;
  void gridRecalcSums();

  QObject *owner_;
  QString tableName_;
  TFieldsDataArray *fieldsData_ = nullptr;
  TCheckDataArray *checkData_ = nullptr;
  TInsertDataArray *insertData_ = nullptr;
  TEditDataArray *editData_ = nullptr;
  std::unique_ptr<TUpdateSQL> inner_;
  std::unique_ptr<TQuery> live_;
  QStringList oldValues_;
  std::optional<QStringList> allowedStatus_;
  std::optional<QStringList> forbiddenStatus_;
  // The window's handlers, kept and called.
  TDataSetNotifyEvent windowBeforeInsert_, windowBeforeEdit_, windowAfterOpen_, windowAfterScroll_,
      windowBeforePost_;
  TUpdateErrorEvent windowUpdateError_;
  bool handlersTaken_ = false;
  bool opening_ = false;
  bool handlerRan_ = false;
  bool applyInsertValuesOnAppend_ = true;
  QString confirmedCheck_;
  // Seconds added to a "T" time stamp while a taken key is renumbered.
  int stampStep_ = 0;
};

namespace qz {
// The session values a window gives its query: the user, today ("YYYY-MM-DD"), the period made
// of today's year and month ("YYYYMM") and the focus colour.
void setSessionValues(TQZQuery &query, const QString &userName, const QString &todayText,
                      TColor focusColor);
}  // namespace qz

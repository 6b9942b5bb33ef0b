/*
 * Carries a dataset row through opening, appending or editing, checking, saving and deleting, and
 * prompts when a step is refused. OpenQuery wraps the window's event handlers, so status rules and
 * bookkeeping run around them. PostRecord validates the row, builds a key condition and then
 * writes either through the second query live_ or through the cached updates. The key condition
 * relies on oldValues_, the row's texts from before the edit, which must be taken before any field
 * changes. Refusals leave through Abort, while LastPostOk tells the caller whether a save or
 * delete was completed. BatchMode and CacheOnly last for one operation and are cleared when it
 * ends.
 */
#include "library/QZQueryUnit.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <exception>

#include "library/QZDataSourceUnit.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormats.h"
#include "platform/core/Rounding.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/UpdateSQL.h"

namespace {

using DS = TDataSetState;

const QString kZeros = QStringLiteral("000000000");

// One clause "NAME = :OLD_NAME" of the WHERE part of a modify text: the column and the text up
// to and with its "=" (upper case, as the text is read).
struct KeyClause {
  QString Name;
  QString Clause;
};

// The clauses of the WHERE part of a modify text, joined by AND (or OR), in their order.
QList<KeyClause> keyClauses(const QStringList &modifySql) {
  // Each line gets a leading space, so " WHERE " is also found when the word stands at the start
  // or end of a line.
  QString joined;
  for (const QString &line : modifySql) joined += QLatin1Char(' ') + line;
  joined = joined.toUpper();
  QList<KeyClause> clauses;
  const qsizetype where = joined.indexOf(QLatin1String(" WHERE "));
  if (where < 0) return clauses;
  QString rest = joined.mid(where + 7);
  while (rest.contains(QLatin1Char('='))) {
    // For "ID = :OLD_ID AND NO = :OLD_NO" the first round stores the name "ID" with the clause "ID
    // =", then goes on behind the " AND ". The value after "=" is dropped, because
    // BuildKeyCondition puts a literal there.
    const qsizetype eq = rest.indexOf(QLatin1Char('='));
    clauses.append({rest.left(eq).trimmed(), rest.left(eq + 1)});
    qsizetype next = rest.indexOf(QLatin1String(" AND "), eq);
    qsizetype skip = 5;
    if (next < 0) {
      next = rest.indexOf(QLatin1String(" OR "), eq);
      skip = 4;
    }
    if (next < 0) break;
    rest = rest.mid(next + skip);
  }
  return clauses;
}

// An exception_ptr cannot be asked for its type, so the exception is thrown again and caught here.
bool isAbort(const std::exception_ptr &failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EAbort &) {
    return true;
  } catch (...) {
    return false;
  }
}

// A number as the SQL text may carry it bare: digits with an optional sign, point and exponent.
bool isPlainNumber(const QString &text) {
  // Takes "12", "-1.5", "1.", ".5" and "2e3"; refuses an empty text, "1,000", "nan" and anything
  // with a blank in it, so callers trim first.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  return number.match(text).hasMatch();
}

// Replaces the first line of an update text; an empty text stays empty (no statement).
void setFirstLine(QStringList &lines, const QString &line) {
  if (!lines.isEmpty()) lines[0] = line;
}

}  // namespace

TQZQuery::TQZQuery(QObject *owner)
    : TQuery(owner),
      owner_(owner),
      inner_(std::make_unique<TUpdateSQL>()),
      live_(std::make_unique<TQuery>()) {
  // live_ is the second query that WriteRow and DeleteRow use to reach the table. Its SQL arrives
  // as finished text with the values written in as literals, hence no parameter check. Its updates
  // go through inner_, whose statements BuildKeyCondition fills.
  live_->RequestLive = true;
  live_->AutoRefresh = false;
  live_->ParamCheck = false;
  live_->SetCachedUpdates(true);
  live_->SetUpdateObject(inner_.get());
}

TQZQuery::~TQZQuery() {
  allowedStatus_.reset();
  forbiddenStatus_.reset();
  // Closed while inner_, its update object, still exists; the members are destroyed only after
  // this body.
  if (live_) live_->Close();
}

void TQZQuery::SetTableName(const QString &name) {
  // Setting the same name again leaves the SQL text alone; a new name replaces it with a plain
  // SELECT of the whole table.
  if (name == tableName_) return;
  tableName_ = name;
  SetSQLText(QStringLiteral("SELECT  *  FROM  ") + name);
}

void TQZQuery::SetStatusEditValue(const QString &value) {
  // The mere existence of the list switches the rule on: from the first value added, a status
  // missing from the list is refused by statusBreaks.
  if (!allowedStatus_) allowedStatus_.emplace();
  allowedStatus_->append(value);
}

void TQZQuery::SetStatusEditEndValue(const QString &value) {
  if (!forbiddenStatus_) forbiddenStatus_.emplace();
  forbiddenStatus_->append(value);
}

bool TQZQuery::editingState() const { return State() == DS::dsEdit || State() == DS::dsInsert; }

void TQZQuery::setActiveColor(bool on) {
  if (QZDS) QZDS->SetActiveColor(on);
}

// --- handlers -----------------------------------------------------------------------------------

void TQZQuery::takeOverHandlers() {
  windowBeforeInsert_ = BeforeInsert;
  windowBeforeEdit_ = BeforeEdit;
  windowAfterOpen_ = AfterOpen;
  windowAfterScroll_ = AfterScroll;
  windowBeforePost_ = BeforePost;
  windowUpdateError_ = OnUpdateError;
  BeforeInsert = [this](TDataSet *ds) { CheckBeforeInsert(ds); };
  BeforeEdit = [this](TDataSet *ds) { CheckBeforeEdit(ds); };
  AfterOpen = [this](TDataSet *ds) {
    // Called through a local copy, so a handler that is replaced during its own call still runs to
    // its end.
    const auto handler = windowAfterOpen_;
    if (handler) handler(ds);
  };
  AfterScroll = [this](TDataSet *ds) {
    const auto handler = windowAfterScroll_;
    // Silent while opening_ is set, that is while OpenQuery opens the data and while
    // recalcFooterSums works. OpenQuery calls the window's handler itself when it is done.
    if (!opening_ && handler) handler(ds);
  };
  BeforePost = [this](TDataSet *ds) {
    const auto handler = windowBeforePost_;
    // WriteRow calls the window's handler before it touches the table and sets handlerRan_. The
    // Post that follows must not run it a second time for the same row.
    if (!handlerRan_ && handler) handler(ds);
  };
  OnUpdateError = [this](TDataSet *ds, EDatabaseError &e, TUpdateKind k, TUpdateAction &a) {
    HandleUpdateError(ds, e, k, a);
  };
  handlersTaken_ = true;
}

void TQZQuery::CheckBeforeInsert(TDataSet *dataSet) {
  // A detail row needs a master row to belong to. The window's own handler comes last, so it sees
  // only inserts that passed these rules.
  if (QyMaster && QyMaster->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("主数据库页面没有数据纪录，从数据页面不能有新的纪录"));
    Abort();
  }
  checkMasterStatus(true);
  if (!BatchMode) FocusActiveControl();
  const auto handler = windowBeforeInsert_;
  if (handler) handler(dataSet);
}

void TQZQuery::CheckBeforeEdit(TDataSet *dataSet) {
  if (BatchMode) setActiveColor(false);
  // In batch mode the status rules and the focus change are left out, but the old values below are
  // still recorded.
  if (!BatchMode) {
    checkOwnStatusForEdit();
    checkMasterStatus(false);
    FocusActiveControl();
  }
  if (checkData_) {
    for (TCheckData &check : *checkData_) {
      if (!FindField(check.FieldName) || check.SqlText.trimmed().isEmpty()) continue;
      for (TCheckFieldsData &link : check.Links) {
        if (link.FieldName.isEmpty() || link.ColumnName.isEmpty()) continue;
        TField *f = FindField(link.FieldName);
        // Keeps the value from before the edit, so that BuildCheckSql can tell whether a checked
        // field was changed.
        link.OldValue = f ? f->AsString() : QString();
      }
    }
  }
  // The row's values before the edit: also when a window starts the edit without EditRecord,
  // the key condition must name this row.
  takeOldValues();
  const auto handler = windowBeforeEdit_;
  if (handler) handler(dataSet);
}

void TQZQuery::HandleUpdateError(TDataSet *dataSet, EDatabaseError &error, TUpdateKind kind,
                                 TUpdateAction &action) {
  const auto handler = windowUpdateError_;
  if (handler) handler(dataSet, error, kind, action);
  // Puts the row back into edit state after a failed update. NotEdit makes EditRecord skip the
  // editData_ values, which would otherwise overwrite what the row holds.
  if (!IsEmpty()) {
    NotEdit = true;
    EditRecord();
  }
}

// --- status rules -------------------------------------------------------------------------------

QString TQZQuery::statusText(const TQZQuery &q) const {
  if (!q.ActiveStatus || !q.Active()) return QString();
  TField *status = q.FindField(QStringLiteral("STATUS"));
  return status ? status->AsString() : QString();
}

// A list of forbidden values, once it exists, decides alone and the allowed list is not looked at.
// With "X" forbidden and only "Y" allowed, the status "Z" passes. byForbidden serves only the
// wording of the message.
bool TQZQuery::statusBreaks(const TQZQuery &q, const QString &status, bool &byForbidden) {
  byForbidden = false;
  if (q.forbiddenStatus_) {
    byForbidden = q.forbiddenStatus_->contains(status);
    return byForbidden;
  }
  if (q.allowedStatus_) return !q.allowedStatus_->contains(status);
  return false;
}

void TQZQuery::checkOwnStatusForEdit() {
  const QString s = statusText(*this);
  if (s.trimmed().isEmpty()) return;
  bool byForbidden = false;
  if (!statusBreaks(*this, s, byForbidden)) return;
  ShowPromptMessage(QStringLiteral("状态为： “ ") + s + QStringLiteral(" ”  ") +
                    QStringLiteral("的记录不能编辑"));
  Abort();
}

// Tests the master's status against the master's own lists, not those of this dataset. The
// inserting flag changes nothing but the text shown.
void TQZQuery::checkMasterStatus(bool inserting) {
  if (!QyMaster) return;
  const QString s = statusText(*QyMaster);
  if (s.trimmed().isEmpty()) return;
  bool byForbidden = false;
  if (!statusBreaks(*QyMaster, s, byForbidden)) return;
  QString text;
  if (!StatusMsg.isEmpty()) {
    text =
        StatusMsg + (byForbidden ? QStringLiteral("的状态是 “") : QStringLiteral("的状态是 “ ")) +
        s +
        (inserting ? QStringLiteral(" ” , 不能增加新的记录") : QStringLiteral(" ” , 不能修改记录"));
  } else {
    const QString tail =
        inserting ? QStringLiteral("的从档不能增加新记录") : QStringLiteral("的记录不能编辑");
    text = byForbidden ? QStringLiteral("主档纪录状态为：  “") + s + QStringLiteral(" ”  ") + tail
                       : QStringLiteral("主档纪录状态为： “ ") + s + QStringLiteral(" ”") + tail;
  }
  ShowPromptMessage(text);
  Abort();
}

void TQZQuery::checkStatusForDelete() {
  // Only the test of the row's own status is left out for batch and cache-only deletes; the
  // master's status below is tested in each case.
  if (ActiveStatus && !CacheOnly && !BatchMode) {
    const QString s = statusText(*this);
    bool byForbidden = false;
    if (!s.trimmed().isEmpty() && statusBreaks(*this, s, byForbidden)) {
      ShowPromptMessage(
          (byForbidden ? QStringLiteral("状态为：  “ ") : QStringLiteral("状态为： “ ")) + s +
          QStringLiteral(" ”  ") + QStringLiteral(" 的记录不能删除"));
      Abort();
    }
  }
  if (QyMaster) {
    const QString s = statusText(*QyMaster);
    bool byForbidden = false;
    if (!s.trimmed().isEmpty() && statusBreaks(*QyMaster, s, byForbidden)) {
      if (!StatusMsg.isEmpty())
        ShowPromptMessage(StatusMsg + QStringLiteral("的状态是 “ ") + s +
                          QStringLiteral(" ” , 该记录不能删除"));
      else
        ShowPromptMessage(QStringLiteral("主档纪录状态为： “ ") + s + QStringLiteral(" ”  ") +
                          QStringLiteral(" 的记录不能删除"));
      Abort();
    }
  }
}

// --- opening and closing ------------------------------------------------------------------------

void TQZQuery::replaceFirstLines() {
  TUpdateSQL *update = UpdateObject();
  if (!update || tableName_.trimmed().isEmpty()) return;
  setFirstLine(update->InsertSQL, QStringLiteral("insert into ") + tableName_);
  setFirstLine(update->ModifySQL, QStringLiteral("update ") + tableName_);
  setFirstLine(update->DeleteSQL, QStringLiteral("delete from ") + tableName_);
}

void TQZQuery::OpenQuery() {
  if (CachedUpdates()) replaceFirstLines();
  if (!handlersTaken_) takeOverHandlers();
  gridSetColWidthChange(false);
  if (QyDetail) QyDetail->CloseQuery();
  if (!Active()) {
    std::exception_ptr failure;
    bool disabled = false;
    opening_ = true;
    try {
      Prepare();  // the fields exist now, for the stored layout and the display settings
      ApplyStoredLayout();
      ApplyDisplaySettings();
      DisableControls();
      disabled = true;
      Open();
    } catch (...) {
      // The failure is kept instead of thrown at once, because the controls, the grid layout and
      // opening_ must be put back first.
      failure = std::current_exception();
    }
    if (disabled) EnableControls();
    try {
      gridApplyFieldsAgain();
      gridApplyLayout();
    } catch (...) {
      // The first failure is the one reported; one that follows from the grid steps must not hide
      // it.
      if (!failure) failure = std::current_exception();
    }
    opening_ = false;
    if (failure) {
      // An abort passes on unchanged, without a message of its own. Any other failure is reported
      // here and turned into an abort, so the caller does not report it again.
      if (isAbort(failure)) std::rethrow_exception(failure);
      ShowErrorMessage(QStringLiteral("数据库操作过程发生错误"));
      Abort();
    }
  }
  // The wrapped AfterScroll was silent during opening, so the window hears once about the current
  // row here. This also happens when the dataset was open already.
  const auto handler = windowAfterScroll_;
  if (handler) handler(this);
  EnableControls();
  gridApplyLayout();
}

void TQZQuery::CloseQuery() {
  gridSetColWidthChange(false);
  Close();
}

void TQZQuery::ApplyDisplaySettings() {
  if (!hasNGrid() || !fieldsData_ || FieldCount() < 2) return;
  for (TField *field : FieldList()) {
    bool named = false;
    for (const TFieldsData &e : *fieldsData_) {
      if (e.FieldName != field->FieldName()) continue;
      named = true;
      // The widths are set in rising priority: 13 or 10 by kind for a field whose Tag is 0, then a
      // DisplayWidth above 0 from the settings. A number field set to 20 first gets 13 and ends
      // with 20.
      if (e.Kind == QLatin1String("N") && field->Tag == 0) field->SetDisplayWidth(13);
      if (e.Kind == QLatin1String("D") && field->Tag == 0) field->SetDisplayWidth(10);
      if (e.Kind == QLatin1String("N")) field->DisplayFormat = QStringLiteral("0.########");
      field->SetDisplayLabel(e.Caption);
      if (e.DisplayWidth > 0) field->SetDisplayWidth(e.DisplayWidth);
      field->SetVisible(e.Visible);
      if (e.DisplayWidth < 1) {
        field->SetVisible(true);
        field->SetDisplayWidth(-1);  // the field's own width
      }
    }
    // A field without an entry in fieldsData_ is hidden.
    if (!named) field->SetVisible(false);
  }
}

// --- appending and editing ----------------------------------------------------------------------

void TQZQuery::AppendRecord() {
  if (BatchMode) setActiveColor(false);
  try {
    // Append fires BeforeInsert, so CheckBeforeInsert can refuse here before any row exists.
    Append();
    if (checkData_) {
      // A new row has no earlier values; those left from the last edit would distort the
      // comparison in BuildCheckSql.
      for (TCheckData &check : *checkData_)
        for (TCheckFieldsData &link : check.Links) link.OldValue.clear();
    }
    UpdateGridEnabled();
    if (applyInsertValuesOnAppend_ && !ApplyInsertValues()) Abort();
  } catch (...) {
    // ApplyInsertValue may already have cancelled the row, hence the test. Whatever went wrong,
    // the caller gets an abort and no half-filled row stays behind.
    if (editingState()) CancelRecord();
    Abort();
  }
}

// The texts are stored in FieldList order, and BuildKeyCondition looks them up by the field's
// Index. The fields must therefore not be reordered between this call and the save.
void TQZQuery::takeOldValues() {
  oldValues_.clear();
  for (TField *field : FieldList()) oldValues_ << field->AsString();
}

void TQZQuery::EditRecord() {
  if (BatchMode) setActiveColor(false);
  // Read before Edit, which changes the state. A call on a row already being edited must keep the
  // first old values, since by now the fields may hold a changed key that matches no stored row.
  const bool fresh = !editingState();
  Edit();
  if (!BatchMode) UpdateGridEnabled();
  if (fresh) takeOldValues();
  if (NotEdit) {
    NotEdit = false;
  } else if (editData_) {
    // Set after the old values were taken, so a preset on a key field does not end up in the
    // condition that names the stored row.
    for (const TEditData &e : *editData_) FieldByName(e.FieldName)->SetAsString(e.Value);
  }
  if (!BatchMode) MarkActiveControl();
}

// --- automatic values ---------------------------------------------------------------------------

QString TQZQuery::serialMaxSql(TSqlType dialect, const QString &kind, const QString &fieldName,
                               const QString &tableName, const QString &prefix, int width,
                               const QString &period) {
  const QString F = fieldName;
  const QString T = tableName;
  const int n = int(prefix.size());
  const QString w = QString::number(width);
  const QString head = dialect == urAccess ? QStringLiteral("MID(") : QStringLiteral("SubString(");
  // One substring of the column in the dialect's form.
  auto sub = [&](const QString &start, const QString &length) {
    if (dialect == urStandard)
      return head + F + QStringLiteral(" FROM ") + start + QStringLiteral(" FOR ") + length +
             QLatin1Char(')');
    return head + F + QLatin1Char(',') + start + QLatin1Char(',') + length + QLatin1Char(')');
  };
  auto num = [](int v) { return QString::number(v); };
  const QString k = kind.toUpper();
  if (k == QLatin1String("C")) {
    // A width of 0 stands for a plain number in the whole column; the prefix plays no part in this
    // query.
    if (width == 0) return QStringLiteral("SELECT MAX(") + F + QStringLiteral(") From ") + T;
    if (n == 0)
      return QStringLiteral("SELECT MAX(") + sub(num(1), w) + QStringLiteral(") From ") + T;
    return QStringLiteral("SELECT MAX(") + sub(num(n + 1), w) + QStringLiteral(") From ") + T +
           QStringLiteral(" WHERE ") + sub(num(1), num(n)) + QStringLiteral(" = ") +
           QuotedStr(prefix);
  }
  // start is the first position behind the period when there is no prefix: 5 after four
  // characters, 7 after six, 9 after eight.
  int start = 5;
  QString periodLength = QStringLiteral("4");
  if (k == QLatin1String("M")) {
    start = 7;
    periodLength = n == 0 ? QStringLiteral("6 ") : QStringLiteral("6");
  } else if (k == QLatin1String("D")) {
    start = 9;
    periodLength = QStringLiteral("8");
  }
  if (n == 0)
    return QStringLiteral("SELECT MAX(") + sub(num(start), w) + QStringLiteral(") From ") + T +
           QStringLiteral(" WHERE ") + sub(num(1), periodLength) + QStringLiteral("= ") +
           QuotedStr(period);
  return QStringLiteral("SELECT MAX(") + sub(num(n + start), w) + QStringLiteral(") From ") + T +
         QStringLiteral(" WHERE ") + sub(num(n + 1), periodLength) + QStringLiteral("= ") +
         QuotedStr(period) + QStringLiteral(" AND  ") + sub(num(1), num(n)) +
         QStringLiteral(" = ") + QuotedStr(prefix);
}

QString TQZQuery::serialFullMessage(const QString &caption) {
  return caption + QStringLiteral("字段的编号已经用完，不能再增加新的记录");
}

// Returns prefix, period and next serial, with ok true only on success. Each refusal has already
// shown its message. The number is not reserved here, so another user can take it before the save;
// ValidateRow and WriteRow deal with that.
QString TQZQuery::serialValue(const TInsertData &entry, const QString &kind, bool &ok) {
  ok = false;
  QString period;
  if (kind == QLatin1String("Y"))
    period = Period.left(4);
  else if (kind == QLatin1String("M"))
    period = Period;
  else if (kind == QLatin1String("D"))
    period = DateStamp;
  // Width covers the period and the serial together: width 9 with a period of six characters
  // leaves three digits. Kind C has no period and uses the full width.
  const int s = entry.Width - int(period.size());
  QString sql =
      serialMaxSql(SqlType, kind, entry.FieldName, tableName_, entry.Prefix, entry.Width, period);
  // The kind C queries without a prefix have no WHERE yet, so the extra condition has to bring
  // one; otherwise it is joined by AND.
  if (!entry.Condition.isEmpty())
    sql += (sql.contains(QLatin1String("WHERE")) ? QStringLiteral(" AND ")
                                                 : QStringLiteral(" WHERE ")) +
           entry.Condition;
  const QString result = GetSqlValue(DatabaseName, sql);
  QString serial;
  if (kind == QLatin1String("C") && entry.Width == 0) {
    serial = QString::number(qz::roundHalfEven(MoneyTextToFloat(result) + 1));
  } else if (s > 0) {
    // With three digits, "007" gives 8 and then "008". An empty result is filled up to "000" and
    // gives "001".
    const qint64 next = qz::roundHalfEven(MoneyTextToFloat((result + kZeros).left(s)) + 1);
    const QString digits = QString::number(next);
    // After 999 the next number is 1000, which has four digits and no longer fits into three.
    if (digits.size() > s) {
      // Every number of this width is used: a wrapped number would repeat the first one.
      ShowPromptMessage(serialFullMessage(entry.Caption));
      return QString();
    }
    serial = ZeroPad(digits, s);
  }
  // Also reached when the width leaves no digit for the serial, such as width 6 with a period of
  // six characters.
  if (serial.isEmpty()) {
    ShowPromptMessage(entry.Caption + QStringLiteral("字段需插入的值是空的"));
    return QString();
  }
  ok = true;
  return entry.Prefix + period + serial;
}

QString TQZQuery::stampValue(const TInsertData &entry) {
  QDateTime moment = qz::clock::now();
  // On SQL Server the server's clock is used, so workstations with different clocks draw from one
  // time. The local time remains when the answer cannot be read as a date and time.
  if (SqlType == urSql_Server) {
    const QString server = GetSqlValue(DatabaseName, QStringLiteral("SELECT getdate() As GDATE "));
    const QDateTime parsed = QDateTime::fromString(server.left(19), Qt::ISODate);
    if (parsed.isValid()) moment = parsed;
  }
  // stampStep_ is 0 except while WriteRow looks for a free key. The stamp is exact to the second,
  // so each further attempt moves it on by one second.
  moment = moment.addSecs(stampStep_);
  return entry.Prefix + moment.toString(QStringLiteral("yyMMddHHmmss"));
}

// Fills one field according to the entry's kind. generatedOnly is set when an existing value is to
// be replaced by a new generated one: kinds with a fixed or copied value then return false, and a
// failure does not cancel the row the user is working on. An unknown kind returns false as well.
bool TQZQuery::ApplyInsertValue(const TInsertData &entry, bool generatedOnly) {
  const QString kind = entry.Kind.toUpper();
  auto emptyValue = [&] {
    ShowPromptMessage(entry.Caption + QStringLiteral("字段需插入的值是空的"));
    if (!generatedOnly) CancelRecord();
    return false;
  };
  if (kind == QLatin1String("A")) {
    if (generatedOnly) return false;
    if (entry.Value.isEmpty()) return emptyValue();
    FieldByName(entry.FieldName)->SetAsString(entry.Value);
    return true;
  }
  if (kind == QLatin1String("T")) {
    FieldByName(entry.FieldName)->SetAsString(stampValue(entry));
    return true;
  }
  if (kind == QLatin1String("L")) {
    if (generatedOnly) return false;
    if (entry.Value.isEmpty()) return emptyValue();
    // Only this one word gives true; any other text that is not empty gives false.
    FieldByName(entry.FieldName)->SetAsBoolean(entry.Value == QStringLiteral("是"));
    return true;
  }
  if (kind == QLatin1String("B")) {
    if (generatedOnly) return false;
    if (!entry.Source) return false;
    // Value holds a field name here, not a value: the text comes from that field in the current
    // row of Source.
    FieldByName(entry.FieldName)->SetAsString(entry.Source->FieldByName(entry.Value)->AsString());
    return true;
  }
  if (kind == QLatin1String("C") || kind == QLatin1String("Y") || kind == QLatin1String("M") ||
      kind == QLatin1String("D")) {
    TField *field = FindField(entry.FieldName);
    // An entry for a field the dataset lacks counts as done, so the remaining entries are still
    // applied.
    if (!field) return true;
    if (tableName_.trimmed().isEmpty()) {
      ShowPromptMessage(objectName() + QStringLiteral("必须有一个表名"));
      return false;
    }
    if (kind == QLatin1String("D") && DateStamp.isEmpty()) {
      ShowPromptMessage(QStringLiteral("没有Day值"));
      return false;
    }
    bool ok = false;
    const QString value = serialValue(entry, kind, ok);
    if (!ok) {
      if (!generatedOnly) CancelRecord();
      return false;
    }
    field->SetAsString(value);
    return true;
  }
  return false;
}

bool TQZQuery::ApplyInsertValues() {
  // No entries means success here, whereas ApplyInsertValuesFor returns false then, because its
  // callers need to know whether a new value was generated.
  if (!insertData_) return true;
  for (const TInsertData &entry : *insertData_) {
    if (!ApplyInsertValue(entry, false)) {
      ShowErrorMessage(QStringLiteral("数据插入错误"));
      return false;
    }
  }
  return true;
}

bool TQZQuery::ApplyInsertValuesFor(const QString &fieldName) {
  if (!insertData_) return false;
  static const QStringList generated{"T", "C", "Y", "M", "D"};
  for (const TInsertData &entry : *insertData_) {
    if (entry.FieldName != fieldName || !generated.contains(entry.Kind.toUpper())) continue;
    if (ApplyInsertValue(entry, true)) return true;
  }
  return false;
}

// --- grids and controls around a save -----------------------------------------------------------

void TQZQuery::recalcFooterSums(bool disableControls) {
  // Left out during an edit or insert, because going back to the bookmark below would move away
  // from the row being worked on.
  if (!hasNGrid() || editingState() || !gridSumsActive()) return;
  TBookmark mark = GetBookmark();
  if (disableControls) DisableControls();
  // Keeps the window's AfterScroll quiet while the sums are built and the cursor returns to its
  // row. The guard resets the flag and the controls even when the calculation throws.
  opening_ = true;
  const auto done = qScopeGuard([&] {
    opening_ = false;
    if (disableControls) EnableControls();
  });
  gridRecalcSums();
  if (mark && BookmarkValid(mark)) GotoBookmark(mark);
  FreeBookmark(mark);
}

// Runs after a failed save too. The row may then still be in edit state: the grids stay disabled
// and the sums are left alone.
void TQZQuery::afterSave() {
  UpdateGridEnabled();
  setActiveColor(true);
  recalcFooterSums(true);
  BatchMode = false;
  CacheOnly = false;
  confirmedCheck_.clear();
}

// --- validation ---------------------------------------------------------------------------------

QString TQZQuery::captionOf(const QString &fieldName) const {
  if (fieldsData_) {
    for (const TFieldsData &e : *fieldsData_)
      if (e.FieldName == fieldName && !e.Caption.isEmpty()) return e.Caption;
  }
  TField *field = FindField(fieldName);
  return field ? field->DisplayLabel() : fieldName;
}

void TQZQuery::focusControlOrField(QWidget *control, const QString &fieldName) {
  if (control) {
    control->setFocus(Qt::OtherFocusReason);
  } else {
    FocusFieldControl(fieldName);
  }
}

// Builds the statement of one check from the links' current values. An empty result means that
// there is nothing to run; badField tells a value that cannot be written from a check that is
// merely skipped. Two links might give "A=5 and B='x'", which is added directly to SqlText, so
// that text has to end where a condition can follow.
QString TQZQuery::BuildCheckSql(const TCheckData &check, bool &changed, QString *badField) {
  changed = false;
  if (badField) badField->clear();
  // A check runs only on a dataset that has its key field.
  if (!FindField(check.FieldName)) return QString();
  const bool inserting = State() == DS::dsInsert;
  QString condition;
  for (const TCheckFieldsData &link : check.Links) {
    if (link.FieldName.isEmpty() || link.ColumnName.isEmpty()) continue;
    const QString v = FieldByName(link.FieldName)->AsString();
    // Compares the field's own value, even when a fixed value takes its place in the statement. A
    // new row always counts as changed.
    if (v != link.OldValue || inserting) changed = true;
    QString value = v;
    // A fixed value goes first, so an empty field skips the check only when the link has none.
    if (!link.FixedValue.isEmpty())
      value = link.FixedValue;
    else if (v.isEmpty() && check.SkipWhenEmpty)
      return QString();
    const QString kind = link.Kind.toUpper();
    QString clause;
    if (kind == QLatin1String("N")) {
      // Written bare only as the number it is.
      if (!isPlainNumber(value.trimmed())) {
        if (badField) *badField = link.FieldName;
        return QString();
      }
      clause = link.ColumnName + QLatin1Char('=') + value.trimmed();
    } else if (kind == QLatin1String("C")) {
      clause = link.ColumnName + QLatin1Char('=') + QuotedStr(value);
    } else if (kind == QLatin1String("D")) {
      QString literal = QStringLiteral("''");
      if (!value.trimmed().isEmpty()) {
        QDate date;
        if (!qz::dates::tryParseDate(value, &date)) {
          if (badField) *badField = link.FieldName;
          return QString();
        }
        literal = SqlDateLiteral(date);
      }
      clause = link.ColumnName + QLatin1Char('=') + literal;
    } else {
      continue;
    }
    if (!condition.isEmpty()) condition += QStringLiteral(" and ");
    condition += clause;
  }
  // Added without any separator: the condition has to bring its own "and" when link clauses come
  // before it.
  if (!check.Condition.isEmpty()) condition += check.Condition;
  return check.SqlText + condition;
}

namespace {

// The text a control shows, for a required value that the window copies at save time.
QString controlText(const QWidget *control) {
  if (!control) return QString();
  QVariant text = control->property("Text");
  // A property the control does not have comes back invalid, so the next name is tried. A property
  // that exists but is empty ends the search.
  if (!text.isValid()) text = control->property("text");
  if (!text.isValid()) text = control->property("currentText");
  if (!text.isValid()) text = control->property("plainText");
  return text.toString();
}

}  // namespace

// Checks the fields first and runs the SQL checks after that. It stops at the first refusal with
// the focus on the field concerned. It can also change the row: dates are rewritten, taken serial
// numbers replaced and fields filled from a check's result.
bool TQZQuery::ValidateRow() {
  if (fieldsData_) {
    for (const TFieldsData &e : *fieldsData_) {
      TField *field = FindField(e.FieldName);
      if (!field) continue;
      const QString text = field->AsString();
      QString failure;
      if (e.Required && text.isEmpty()) {
        // A freed control counts as none.
        const QPointer<QWidget> control = e.Control;
        if (!control || controlText(control).isEmpty())
          failure = e.Caption + QStringLiteral("必须有一个值");
      }
      if (failure.isEmpty() && e.Kind == QLatin1String("N") && !text.trimmed().isEmpty()) {
        bool ok = false;
        text.trimmed().toDouble(&ok);
        if (!ok || !isPlainNumber(text.trimmed()))
          failure = e.Caption + QStringLiteral("是错误的数据");
      }
      if (failure.isEmpty() && e.Kind == QLatin1String("D") && !text.trimmed().isEmpty()) {
        QDate date;
        if (qz::dates::tryParseDate(text, &date))
          field->SetAsString(date.toString(QStringLiteral("yyyy-MM-dd")));
        else
          failure = e.Caption + QStringLiteral("是错误的数据");
      }
      if (!failure.isEmpty()) {
        ShowPromptMessage(failure);
        focusControlOrField(e.Control.data(), e.FieldName);
        return false;
      }
    }
  }
  if (!checkData_) return true;

  for (const TCheckData &check : *checkData_) {
    if (check.SqlText.trimmed().isEmpty()) continue;
    bool changed = false;
    QString badField;
    QString q;
    std::unique_ptr<TQuery> found;
    auto run = [&]() -> bool {
      // Builds the statement afresh on each call, so the second run after renumbering sees the new
      // field value. changed, badField, q and found are all set from here.
      q = BuildCheckSql(check, changed, &badField);
      if (!badField.isEmpty() || q.isEmpty()) return false;
      found = OpenSqlQuery(DatabaseName, q);
      return !found->IsEmpty();
    };
    // A statement that fails is reported, and the row is not valid.
    auto runReported = [&](bool &rows) {
      try {
        rows = run();
        return true;
      } catch (const EAbort &) {
        throw;
      } catch (...) {
        ShowErrorMessage(QStringLiteral("数据库操作过程发生错误"));
        return false;
      }
    };
    bool rows = false;
    if (!runReported(rows)) return false;
    if (!badField.isEmpty()) {
      ShowPromptMessage(captionOf(badField) + QStringLiteral("是错误的数据"));
      focusControlOrField(nullptr, badField);
      return false;
    }
    if (q.isEmpty()) continue;
    // With unchanged values the query would find the row itself and report it as its own
    // duplicate.
    if (check.IsDuplicateCheck && !changed) continue;
    // A duplicate check fails when rows are found; any other check fails when none are found.
    bool failed = check.IsDuplicateCheck ? rows : !rows;
    // A generated number may have been taken since the row was appended. Instead of refusing, a
    // new one is drawn and the check repeated, unless KeepNumber forbids it.
    if (failed && check.IsDuplicateCheck && !check.KeepNumber &&
        ApplyInsertValuesFor(check.FieldName)) {
      if (!runReported(rows)) return false;
      if (!q.isEmpty() && !rows) failed = false;
    }
    const QPointer<QWidget> control = check.Control;  // a freed control is skipped
    if (failed && !check.AskToSave) {
      if (!check.Message.isEmpty()) {
        if (CollectCheckMessages) {
          if (!CheckMessages.contains(check.Message)) {
            if (!CheckMessages.isEmpty()) CheckMessages += QStringLiteral("\n\r");
            CheckMessages += check.Message;
          }
        } else {
          ShowPromptMessage(check.Message);
        }
      }
      focusControlOrField(control.data(), check.FieldName);
      return false;
    }
    if (failed) {
      // confirmedCheck_ holds the last statement the user agreed to. Saving again with the same
      // values gives the same text and does not ask again; a changed value does. afterSave clears
      // it.
      if (q != confirmedCheck_) {
        if (!AskYesNo(check.Message)) {
          confirmedCheck_.clear();
          focusControlOrField(control.data(), check.FieldName);
          return false;
        }
        confirmedCheck_ = q;
      }
    }
    if (!check.IsDuplicateCheck && !check.FillFields.isEmpty() && found) {
      const QStringList names = check.FillFields.split(QLatin1Char(','));
      // Names and result columns are paired by position, and a surplus on either side is ignored.
      // With "A,,C" the second column is skipped and C takes the third.
      for (int i = 0; i < names.size() && i < found->FieldCount(); ++i) {
        const QString name = names[i].trimmed();
        if (name.isEmpty()) continue;
        FieldByName(name)->SetAsString(found->Fields(i)->AsString());
      }
    }
  }
  return true;
}

// --- the key condition and the live write -------------------------------------------------------

QString TQZQuery::keyLiteral(TField *field, const QString &text) const {
  switch (field->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftLargeint:
      // A number field's text is the number; an empty one matches nothing.
      return isPlainNumber(text.trimmed()) ? text.trimmed() : QStringLiteral("''");
    case TFieldType::ftBoolean:
      return text == QLatin1String("True")    ? QStringLiteral("True")
             : text == QLatin1String("False") ? QStringLiteral("False")
                                              : QStringLiteral("''");
    case TFieldType::ftDate: {
      QDate date;
      if (text.isEmpty() || !qz::dates::tryParseDate(text, &date)) return QStringLiteral("''");
      return SqlDateLiteral(date);
    }
    default:
      return QuotedStr(text);
  }
}

// Does two jobs: it copies the three update statements into inner_ for live_, and it returns the
// WHERE text that names the current row. The result is empty when there is no update object or the
// modify text has no key clause. A key name without a field throws, which PostRecord and
// DeleteRecord report.
QString TQZQuery::BuildKeyCondition() {
  TUpdateSQL *update = UpdateObject();
  if (!update) return QString();
  struct Text {
    const QStringList *from;
    QStringList *to;
    const char *head;
    int keep;
  };
  const Text texts[] = {{&update->InsertSQL, &inner_->InsertSQL, "insert into", 12},
                        {&update->ModifySQL, &inner_->ModifySQL, "update", 7},
                        {&update->DeleteSQL, &inner_->DeleteSQL, "delete from", 12}};
  for (const Text &t : texts) {
    t.to->clear();
    for (int i = 0; i < t.from->size(); ++i) {
      QString line = t.from->at(i);
      if (UpDateTable && i == 0 && line.contains(QLatin1String(t.head), Qt::CaseInsensitive))
        line = line.left(t.keep) + tableName_ + QLatin1Char(' ');
      *t.to << line;
    }
  }
  // An edit must find the row as it is stored. If the key was changed from 5 to 7, the condition
  // still says "ID =5". An insert has no stored row and uses the current values.
  const bool useOld = State() != DS::dsInsert && !oldValues_.isEmpty();
  QString result;
  for (const KeyClause &key : keyClauses(inner_->ModifySQL)) {
    TField *field = FindField(key.Name);
    if (!field) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(key.Name));
    QString text = field->AsString();
    if (useOld) text = oldValues_.value(field->Index());
    if (!result.isEmpty()) result += QStringLiteral(" AND ");
    result += key.Clause + keyLiteral(field, text);
  }
  return result;
}

QStringList TQZQuery::keyFieldNames() const {
  QStringList names;
  if (TUpdateSQL *update = UpdateObject())
    for (const KeyClause &key : keyClauses(update->ModifySQL)) names << key.Name;
  return names;
}

// Goes through all key fields without stopping at the first success. True means that at least one
// text really differs; without that, WriteRow would look up the same taken key again.
bool TQZQuery::renumberTakenKey(const QStringList &keyFields) {
  bool changed = false;
  for (const QString &name : keyFields) {
    TField *field = FindField(name);
    if (!field) continue;
    const QString before = field->AsString();
    if (ApplyInsertValuesFor(name) && field->AsString() != before) changed = true;
  }
  return changed;
}

// Writes the row to the table through live_ and leaves this dataset's own Post to the caller. It
// returns false after showing why the row cannot be written; a database error is reported and ends
// in an abort.
bool TQZQuery::WriteRow(const QString &keyCondition, bool editing) {
  const auto handler = windowBeforePost_;
  if (handler) handler(this);
  handlerRan_ = true;
  TQuery &live = *live_;
  QString condition = keyCondition;
  try {
    // Built again now that the window's handler has had the row: it may have changed the key.
    condition = BuildKeyCondition();
    if (condition.isEmpty()) condition = keyCondition;
    auto select = [&] {
      live.Close();
      live.DatabaseName = DatabaseName;
      live.SetSQLText(QStringLiteral("SELECT * FROM ") + tableName_ + QStringLiteral("  WHERE ") +
                      condition);
      live.Open();
    };
    // The same query serves both cases: an edit needs the row to be there, an insert needs it to
    // be missing.
    select();
    if (!editing) {
      // An insert never replaces a stored row: an automatic key takes the next free number,
      // any other key is refused.
      const QStringList keyFields = keyFieldNames();
      // Back to 0 on every way out, so the next new row gets an unshifted time stamp.
      const auto resetStep = qScopeGuard([this] { stampStep_ = 0; });
      for (int attempt = 0; !live.IsEmpty(); ++attempt) {
        live.Close();
        stampStep_ = attempt + 1;
        // Refuses when the key has no generated part that could change, and after 1000 attempts,
        // so the loop always ends.
        if (attempt >= 1000 || !renumberTakenKey(keyFields)) {
          ShowPromptMessage(QStringLiteral("数据库主键重复"));
          return false;
        }
        condition = BuildKeyCondition();
        select();
      }
      live.Append();
    } else if (live.IsEmpty()) {
      live.Close();
      ShowPromptMessage(QStringLiteral("该记录已被其它用户删除或在其它窗口被删除"));
      return false;
    } else {
      live.Edit();
    }
    for (TField *field : FieldList()) {
      TField *target = live.FindField(field->FieldName());
      // A field the table does not have, such as one from a joined table, is left out of the
      // write.
      if (!target) continue;
      const QVariant value = field->Value();
      // Cleared rather than set, so a null does not turn into an empty text or zero.
      if (value.isNull())
        target->Clear();
      else
        target->SetValue(value);
    }
    // live_ works with cached updates, so Post alone does not reach the table. ApplyUpdates sends
    // the row and CommitUpdates then empties the cache.
    live.Post();
    live.ApplyUpdates();
    live.CommitUpdates();
    live.Close();
    if (editing) return true;
    // Reads the new row back with the same condition; an insert counts as done only when it can be
    // found by its key.
    live.Open();
    const bool found = !live.IsEmpty();
    live.Close();
    if (!found) {
      ShowErrorMessage(
          QStringLiteral("数据保存过程发生错误,可能数据库索引已损坏，请先修复损坏的数据库索引"));
      return false;
    }
    return true;
  } catch (const EAbort &) {
    // The unfinished row in live_ is dropped before closing. No message here, since an abort is
    // meant to pass silently.
    if (live.State() == DS::dsEdit || live.State() == DS::dsInsert) live.Cancel();
    live.Close();
    throw;
  } catch (...) {
    // The user's row goes back into edit state so the input can be corrected and saved again.
    // NotEdit keeps the editData_ presets from overwriting it.
    if (!editingState()) {
      NotEdit = true;
      EditRecord();
    }
    ShowErrorMessage(QStringLiteral("数据保存过程发生错误"));
    if (live.State() == DS::dsEdit || live.State() == DS::dsInsert) live.Cancel();
    live.Close();
    Abort();
  }
}

// --- saving -------------------------------------------------------------------------------------

void TQZQuery::PostRecord() {
  // Cleared first: a save that has nothing to save did not complete a write either.
  LastPostOk = false;
  handlerRan_ = false;
  if (!editingState()) Abort();
  if (BatchMode) setActiveColor(false);
  // The focused control's pending text belongs to the row being checked.
  UpdateRecord();
  if (!BatchMode && !ValidateRow()) Abort();
  // Read before writing, because Post ends the edit or insert state.
  const bool editing = State() == DS::dsEdit;
  QString condition;
  try {
    condition = BuildKeyCondition();
  } catch (const EDatabaseError &) {
    ShowErrorMessage(QStringLiteral("数据保存过程发生错误"));
    Abort();
  }
  if (CachedUpdates()) replaceFirstLines();

  bool ok = false;
  try {
    const bool haveKey = !tableName_.isEmpty() && !condition.isEmpty();
    if (CachedUpdates() && !CacheOnly) {
      if (SqlType == urStandard || LiveWrite) {
        if (haveKey) {
          if (WriteRow(condition, editing)) {
            // The table already has the row from WriteRow. Post only settles it in this dataset,
            // and ApplyUpdates is not called, as it would write the row a second time.
            Post();
            ok = true;
          }
        } else if (SqlType == urStandard) {
          // Without a table name or key condition there is nothing for WriteRow to search by, so
          // the statements of the update object do the work.
          Post();
          ApplyUpdates();
          ok = true;
        } else {
          ShowPromptMessage(QStringLiteral("没有TableName或LSQLEND"));
          Abort();
        }
      } else {
        Post();
        ApplyUpdates();
        if (SqlType == urSql_Server) CommitUpdates();
        ok = true;
      }
    } else if (CachedUpdates() && LiveWrite) {
      Post();
      if (!CacheOnly) {
        ApplyUpdates();
        if (SqlType == urSql_Server) CommitUpdates();
      }
      ok = true;
    } else {
      // Post is the whole save here: either no updates are cached, or CacheOnly keeps the row in
      // the cache.
      Post();
      ok = true;
    }
  } catch (...) {
    LastPostOk = false;
    afterSave();
    throw;
  }
  // Set only once the row reached the table (or the cache, where it is meant to stay).
  LastPostOk = ok;
  afterSave();
}

void TQZQuery::CancelRecord() {
  // Rows saved through live_ were posted here without ApplyUpdates. Dropping the cached updates in
  // that mode could take rows out of the list that the table already has, so it is done only for
  // the other modes or a cache-only row.
  if (CachedUpdates() && ((SqlType != urStandard && !LiveWrite) || (CacheOnly && LiveWrite)))
    CancelUpdates();
  Cancel();
  UpdateGridEnabled();
  setActiveColor(true);
  recalcFooterSums(!BatchMode);
  BatchMode = false;
  CacheOnly = false;
}

// --- deleting -----------------------------------------------------------------------------------

void TQZQuery::runWindowBeforeDelete() {
  const auto handler = BeforeDelete;
  if (handler) handler(this);
}

void TQZQuery::deleteFromCache() {
  // The window's BeforeDelete has run before anything was deleted.
  TDataSetNotifyEvent handler = BeforeDelete;
  // DeleteRecord has already run this handler, and Delete would fire it again. The guard puts it
  // back even when Delete throws.
  BeforeDelete = nullptr;
  const auto restore = qScopeGuard([&] { BeforeDelete = handler; });
  Delete();
}

// Removes the detail rows with one statement, where KeyValue is the column name and KeyValueText
// its value: NO and 5 give WHERE NO = '5'. The caller must have set KeyValueText from the master
// row. No DetailTable means nothing to do.
void TQZQuery::DeleteDetails() {
  if (DetailTable.isEmpty()) return;
  if (QyDetail) QyDetail->CloseQuery();
  if (KeyValue.isEmpty()) {
    ShowPromptMessage(QStringLiteral("没有KeyValue 属性"));
    Abort();
  }
  if (!ExecSql(DatabaseName, QStringLiteral("DELETE FROM ") + DetailTable +
                                 QStringLiteral(" WHERE ") + KeyValue + QStringLiteral(" = ") +
                                 QuotedStr(KeyValueText))) {
    ShowErrorMessage(DetailDError + QStringLiteral("删除过程发生错误"));
    Abort();
  }
}

void TQZQuery::DeleteRow(const QString &keyCondition) {
  try {
    live_->Close();
    live_->DatabaseName = DatabaseName;
    live_->SetSQLText(QStringLiteral("DELETE FROM ") + tableName_ + QStringLiteral("  WHERE ") +
                      keyCondition);
    // Goes straight to the table, past the update object. A failure ends in an abort, so
    // DeleteRecord never gets to its commit.
    live_->ExecSQL();
  } catch (const EAbort &) {
    throw;
  } catch (...) {
    ShowErrorMessage(QStringLiteral("数据删除过程发生错误"));
    Abort();
  }
}

void TQZQuery::DeleteRecord() {
  LastPostOk = false;
  handlerRan_ = false;
  if (IsEmpty()) Abort();
  checkStatusForDelete();
  if (!NoDeleteConfirm && !AskYesNo(QStringLiteral("请确认是否删除"))) Abort();
  // The permission to delete without asking holds for one delete only.
  NoDeleteConfirm = false;
  // Outside an insert BuildKeyCondition reads oldValues_. Without this call they could still be
  // those of a row edited earlier, and the wrong row would be deleted.
  takeOldValues();
  QString condition;
  try {
    condition = BuildKeyCondition();
  } catch (const EDatabaseError &) {
    ShowErrorMessage(QStringLiteral("数据删除过程发生错误"));
    Abort();
  }
  // Read while the row is still current; after the delete another row takes its place.
  if (!KeyValue.isEmpty()) KeyValueText = FieldByName(KeyValue)->AsString();
  // Known before anything is deleted: details that cannot be found are no half-done delete.
  if (!DetailTable.isEmpty() && KeyValue.isEmpty()) {
    ShowPromptMessage(QStringLiteral("没有KeyValue 属性"));
    Abort();
  }

  const bool haveKey = !tableName_.isEmpty() && !condition.isEmpty();
  const bool liveDelete = SqlType == urStandard || LiveWrite;
  // Tested before the transaction starts: a live delete needs a table name and a key to build its
  // statement. Only urStandard may go on without them, through the cached updates.
  if (CachedUpdates() && !CacheOnly && liveDelete && !haveKey && SqlType != urStandard) {
    ShowPromptMessage(QStringLiteral("没有TableName或LSQLEND"));
    Abort();
  }

  TDatabase *db = Database();
  if (!db) {
    ShowErrorMessage(QStringLiteral("数据删除过程发生错误"));
    Abort();
  }
  // The window's handler may still refuse; nothing is deleted yet.
  runWindowBeforeDelete();
  // The row and its details go together or not at all.
  qz::ScopedTransaction transaction(db);
  if (CachedUpdates() && !CacheOnly && liveDelete && haveKey) {
    DeleteDetails();
    DeleteRow(condition);
    // Committed before the row leaves the list, so the list loses it only when the table has.
    // ApplyUpdates is not called afterwards, as the row is already gone from the table.
    transaction.commit();
    deleteFromCache();
  } else if (CachedUpdates() && !CacheOnly) {
    DeleteDetails();
    TBookmark row = GetBookmark();
    deleteFromCache();
    try {
      ApplyUpdates();
      if (SqlType == urSql_Server) CommitUpdates();
    } catch (...) {
      // Rolled back first, so the details are in the table again before the list is restored. The
      // bookmark was taken before the delete for this case.
      transaction.rollback();
      // The row is back in the list, as it is in the table, and current again.
      CancelUpdates();
      if (row && BookmarkValid(row)) GotoBookmark(row);
      CancelRecord();
      throw;
    }
    transaction.commit();
  } else {
    // The details go first here as well, while the master row they refer to still exists.
    DeleteDetails();
    deleteFromCache();
    if (CachedUpdates() && LiveWrite && !CacheOnly) {
      ApplyUpdates();
      if (SqlType == urSql_Server) CommitUpdates();
    }
    transaction.commit();
  }
  UpdateGridEnabled();
  setActiveColor(true);
  recalcFooterSums(!BatchMode);
  BatchMode = false;
  CacheOnly = false;
  // Reached only when nothing threw; each abort above leaves it false, as set at the start.
  LastPostOk = true;
}

void qz::setSessionValues(TQZQuery &query, const QString &userName, const QString &todayText,
                          TColor focusColor) {
  // Takes characters 1 to 4 and 6 to 7, so a text in the form yyyy-MM-dd gives yyyyMM. serialValue
  // uses all of it for kind M and the first four characters for kind Y. A text in another form
  // would put wrong periods into new numbers.
  query.Period = todayText.mid(0, 4) + todayText.mid(5, 2);
  query.UserName = userName;
  query.TodayText = todayText;
  query.ColorOnFocus = focusColor;
}

#pragma once
// The records by which windows describe their columns, checks, automatic values, edit stamps,
// print fields and export fields; the program's message boxes; SQL, text and path helpers.
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QWidget>
#include <array>
#include <memory>

#include "library/QZGlobals.h"

class QComboBox;
class QMenuBar;
class QToolBar;
class TDataSet;
class TQuery;

// One column of a window's dataset, as the dataset, its grid and its search dialogs see it.
struct TFieldsData {
  QString FieldName;
  QString Caption;
  int DisplayWidth = 0;  // characters; 0 default, -1 never shown, -2 hidden
  bool Accounting = false;
  int DigitCount = 0;
  QString FooterFieldName;
  QString FooterText;  // "@Sum", "@Count" or a static text
  QString FooterFormat;
  QString Decimals;
  QString RoundingMode;
  QString Kind;  // "C", "N", "D"
  QString SecondText;
  QString TableAlias;
  QString FindCode;
  QString SubTable;
  QString SubColumn;
  QString SubKeyColumn;
  bool Required = false;
  QPointer<QWidget> Control;  // may be freed before the record: then it counts as none
  bool Visible = false;
  QString Spare;
};
using TFieldsDataArray = QList<TFieldsData>;

// A column that a window shows: its field, caption and kind ("C", "N", "D"), with the find code
// of the search dialogs and the required flag where the window gives them.
TFieldsData shownColumn(const QString &fieldName, const QString &caption,
                        const QString &kind = QStringLiteral("C"), const QString &findCode = {},
                        bool required = false);

// One link condition of a check.
struct TCheckFieldsData {
  QString FieldName;
  QString ColumnName;
  QString OldValue;
  QString FixedValue;
  QString Kind;  // "N", "C", "D"
};

// One duplicate or existence check run when a row is saved.
struct TCheckData {
  std::array<TCheckFieldsData, 11> Links;
  QString Message;
  QString FillFields;
  QString FieldName;
  QString Condition;
  bool ExtraCheck = false;
  QPointer<QWidget> Control;
  QString SqlText;
  bool IsDuplicateCheck = false;
  bool SkipWhenEmpty = false;
  bool AskToSave = false;
  bool KeepNumber = false;
};
using TCheckDataArray = QList<TCheckData>;

// One automatic value applied when a row is appended.
struct TInsertData {
  QString FieldName;
  QString Caption;
  QString Condition;
  int Width = 0;
  QString Value;
  TDataSet *Source = nullptr;
  QString Kind;  // "A", "T", "L", "B", "C", "Y", "M", "D"
  QString Prefix;
};
using TInsertDataArray = QList<TInsertData>;

// One value stamped when editing begins.
struct TEditData {
  QString FieldName;
  QString Caption;
  QString Value;
};
using TEditDataArray = QList<TEditData>;

// One field offered to report templates.
struct TPrintFields {
  QString FieldName;
  QString Caption;
  QString DataSetKey;  // "M" or "D"
  bool AsMasterField = false;
  bool AsDetailField = false;
};
using TPrintFieldsArray = QList<TPrintFields>;

// One spreadsheet column, or a header or footer line.
struct TExcelFieldName {
  QString Name;
  QString Spare;
  QString Caption;
};
using TExcelFieldArray = QList<TExcelFieldName>;

// One relation of the search dialogs: the SQL comparison and the name shown.
struct TFindConnectTypeName {
  QString Operator;
  QString Name;
};
using TFindConnectNamearray = QList<TFindConnectTypeName>;

// Message boxes: "提示信息" with an exclamation, "错误信息" with an error icon, and the question
// box, which adds " ?" to its text and answers true for Yes. Always on top, owned by the
// active window (or by `owner`).
void ShowPromptMessage(const QString &text);
void ShowErrorMessage(const QString &text);
bool AskYesNo(const QString &text);
void ShowPromptMessageFor(QWidget *owner, const QString &text);
void ShowErrorMessageFor(QWidget *owner, const QString &text);

// --- Values in SQL texts -------------------------------------------------------------------
// The one way a value reaches an SQL text: a string literal with its single quotes doubled
// ("O'Brien" → 'O''Brien'). Whatever the value holds ("--", ";", quotes) stays inside it.
QString QuotedStr(const QString &value);
// A date as the standard dialect writes it in SQL texts: 'MM/DD/YYYY', quotes included. The
// database layer reads it as a date where it meets a date column. An invalid date fails with
// EConvertError.
QString SqlDateLiteral(const QDate &date);
// The same for a date text in the session's date format ("YYYY-MM-DD"); a text that is no
// date fails with EConvertError ("'…' is not a valid date").
QString SqlDateLiteral(const QString &dateText);

// --- SQL on a named database ("QZVeltrumDataBase") -------------------------------------------
// Runs one statement; false on any failure, without a message (callers show their own).
bool ExecSql(const QString &databaseName, const QString &sql);
// ExecSql of qz::format(format, args). Values typed by users go in through QuotedStr.
bool ExecSqlFmt(const QString &databaseName, const QString &format, const QVariantList &args);
// A new open query on the database (parameter checking off, bidirectional). On failure the
// query is freed and the failure passes to the caller.
std::unique_ptr<TQuery> OpenSqlQuery(const QString &databaseName, const QString &sql);
// The first field of the first row as text; '' when there is no row. Failures pass to the
// caller, the query freed.
QString GetSqlValue(const QString &databaseName, const QString &sql);
QString GetSqlValueFmt(const QString &databaseName, const QString &format,
                       const QVariantList &args);
// The first field of the first row read with MoneyTextToFloat; 0 when there is no row.
double GetSqlNumber(const QString &databaseName, const QString &sql);
// A null value when there is no row; the value when the result has one field; otherwise a
// QVariantList of the first row's fields.
QVariant GetSqlValues(const QString &databaseName, const QString &sql);
QVariant GetSqlValuesFmt(const QString &databaseName, const QString &format,
                         const QVariantList &args);

// --- Paths and texts -----------------------------------------------------------------------
// The alias's folder; '' for an alias that does not exist.
QString GetAliasPath(const QString &aliasName);
// The text before the last path separator; the whole text when it has none.
QString ExtractDirNoSlash(const QString &path);
bool DirectoryExists(const QString &path);
// The system's temporary folder, ending in a separator.
QString GetTempDir();
// The part after the index-th delimiter up to the next one (or the end); index -1 gives the part
// after the last delimiter; '' when there are fewer delimiters.
QString GetDelimitedPart(const QString &text, const QString &delimiter, int index);
// The last `width` characters of "000000000" followed by the text.
QString ZeroPad(const QString &text, int width);
// Opens the date dialog on the date in `text` (a time after it dropped), or on
// `defaultDateText` when `text` is empty; the chosen date as "YYYY-MM-DD" (the current date
// separator), '' when cancelled.
QString SelectDate(const QString &text, const QString &defaultDateText);
// Replaces the combo box's items with the field's text of every row; the query ends after its
// last row. A missing field fails before the items change.
void FillComboFromQuery(QComboBox *comboBox, TDataSet *query, const QString &fieldName);
int MaxOf(int a, int b);
int MinOf(int a, int b);

// --- Numbers kept as text ------------------------------------------------------------------
// Reads a money text ("￥1,234.50", " -1,000 ", "1e3"); anything that is no number gives 0.
double MoneyTextToFloat(const QString &text);
// The value with `decimals` decimals (1 to 9, any other count means 0) under a rounding-mode
// name: "五舍六入", "三舍四入", "二舍三入", "一舍二入"; any other name rounds halves away from
// zero.
QString RoundToText(int decimals, const QString &roundingMode, double value);

// --- Table files, menu locks, folders and focus ----------------------------------------------
// Deletes the stray table files (*.DB, *.MB in any case, except SYS_BACK_TABLE.DB and the
// database file) directly in `folder`, and only when that folder lies inside the program's
// installation folder. Failures are ignored.
void DeleteTableFiles(const QString &folder);
// Counted locks of the main menu's groups: the first window that disables a group disables its
// second-level items and tool buttons (first group: tags 100 and 300; second group: items 200
// and 300, buttons 200), the last one that enables it enables them again.
void EnableMainMenuByTag(QToolBar *toolBar, QMenuBar *mainMenu, bool enable, int &firstCount,
                         int &secondCount, bool secondGroup);
// The same for a second menu (a menu bar or a menu) and tool bar, with the tags 10, 20 and 300.
void EnableMenuByTag(QToolBar *toolBar, QWidget *menu, bool enable, int &firstCount,
                     int &secondCount, bool secondGroup);
// Copies a folder's contents into the target folder (created when missing), replacing files
// of the same name without asking. True when everything was copied.
bool CopyFolder(const QString &source, const QString &target);
// Deletes a folder and everything in it. True when it is gone.
bool DeleteFolder(const QString &folder);
// Brings the window to the front and gives it the keyboard focus (a window: its control that had
// it last, when it has one); returns the widget that had the focus before.
QWidget *ForceForegroundFocus(QWidget *window);

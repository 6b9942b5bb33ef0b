#pragma once
// The records by which windows describe their columns, checks, automatic values, edit stamps,
// print fields and export fields; the program's message boxes; SQL, text and path helpers.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>

#include "library/QZGlobals.h"

class TDataSet;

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

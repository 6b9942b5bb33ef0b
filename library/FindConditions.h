#pragma once
// What the search dialogs do with the fields a window describes: which value editor a find
// code shows, the WHERE fragment and the readable line of one condition in each dialect, and
// the list of conditions joined by "and" or "or". No widgets here: the dialogs read their
// editors into a FindInput and show what comes back, so the SQL is tested without windows.
//
// A value the user typed enters a fragment only as a quoted literal (quotes doubled) or as a
// number or date that was read first, and so does a picked id. What the pickers of the "BS",
// "LBS" and "BF" kinds give is no id but a whole condition built by the program's own pickers,
// which quote what they put in it.
#include <QString>
#include <QStringList>

#include "library/QZFun.h"
#include "library/QZGlobals.h"

namespace qz::find {

// The multi-condition dialog and its single-condition twin differ in a few rules.
enum class FindDialogKind { Multi, Simple };

// The controls of a search window that a refusal can give the focus to.
enum class FindControl {
  None,
  FieldList,
  RelationList,
  TextEdit,
  YearEdit,
  MonthEdit,
  DateEdit,
  ValueList,
  AndButton,
};

// What the field change does with the relation list.
enum class RelationRule {
  Free,          // left as it is
  FixedEquals,   // set to "等于" and disabled
  PresetEquals,  // set to "等于", left enabled
};

enum class ValueTint { Normal, Red, Blue };

enum class ValueButtonAction { None, DateDialog, Popup };

// How the value editors are set up when a field is chosen.
struct FieldSetup {
  bool handled = false;  // the dialog knows the find code
  QString valueKind;     // the find code, "T" for "LT"
  FindControl editor =
      FindControl::None;     // TextEdit, YearEdit (with MonthEdit), DateEdit, ValueList
  bool numericText = false;  // TextEdit takes etFloat
  bool removeLike = false;   // "相似" leaves the relation list
  RelationRule relation = RelationRule::Free;
  bool dateReadOnly = false;
  ValueTint tint = ValueTint::Normal;
  QStringList choices;           // the value list of "B" and "BLS"
  bool fillBySelectSql = false;  // "S": the window's SelectSQL fills the value list
  bool clearPickedId = false;
  bool setPopupFieldName = false;
};

FieldSetup fieldSetup(const TFieldsData &field, FindDialogKind dialog);
ValueButtonAction valueButtonAction(const QString &valueKind, FindDialogKind dialog);

// The five relations, in the order the relation list shows them.
TFindConnectNamearray defaultFindRelations();

// The column of a field as the fragments write it: alias + "." + name, or the name alone.
QString fieldColumn(const TFieldsData &field);
// The second column ("DS", "ES", "ESB", "ELS"): alias + "." + SecondText, or SecondText alone.
QString secondColumn(const TFieldsData &field);

// The caption a field is offered under ("Y" fields: SecondText), or '' when it is not offered.
QString offeredCaption(const TFieldsData &field);

// The window's state when the user adds a condition (multi) or presses OK (single).
struct FindInput {
  QString fieldText;     // the field list's text
  QString relationText;  // the relation list's text
  bool relationEnabled = true;
  QString text;       // TextEdit
  QString listValue;  // ComboBox3
  QString year;       // YearEdit
  QString month;      // MonthEdit
  QString date;       // DateEdit
  QString pickedValue;
  // What the value button's picker gave: for "ES", "ESB" and "ELS" the picked row's id; for
  // "BS", "LBS" and "BF" a condition. The dialogs hand the picker's one answer to both.
  QString pickedId;
  QString pickedCondition;
};

enum class RelationChange { None, FixEquals, Enable };

struct FindOutcome {
  bool ok = false;
  QString message;  // the refusal, shown as a prompt
  FindControl focus = FindControl::None;
  QString fragment;  // without connector
  QString displayValue;
  // "BF": the picked condition after its "@" part was cut, and what happens to the relation
  // list.
  QString pickedCondition;
  RelationChange relationChange = RelationChange::None;
  bool relationEnabled = true;  // the relation list's state after the change
};

// Builds one condition. Fails with the message and focus of the first check that refuses.
FindOutcome buildCondition(const TFieldsDataArray &fields, const TFindConnectNamearray &relations,
                           const FindInput &input, TSqlType dialect, FindDialogKind dialog);

enum class Connector { None, And, Or };

// The readable line of a condition, with its leading blank.
QString conditionLine(Connector connector, const QString &fieldText, const QString &relationText,
                      bool relationEnabled, const QString &displayValue);

// The conditions of the multi-condition window: one fragment per readable line, same order.
class FindConditionList {
 public:
  const QStringList &fragments() const { return fragments_; }
  const QStringList &lines() const { return lines_; }
  bool isEmpty() const { return lines_.isEmpty(); }
  int count() const { return lines_.size(); }

  // Adds a built condition. Every condition after the first needs a connector: without one
  // nothing is added and the message comes back.
  bool add(const FindOutcome &built, Connector connector, const FindInput &input,
           QString *message = nullptr);
  // Removes one line and its fragment; the line that is then first loses its connector word.
  void removeAt(int index);
  // OK: false when there is nothing to search for; otherwise the first fragment loses its
  // connector.
  bool finish();
  void clear();
  // All lines concatenated, as the list windows show them after "查找条件：".
  QString conditionText() const { return lines_.join(QString()); }

 private:
  QStringList fragments_;
  QStringList lines_;
};

// The WHERE condition of a list of fragments: all of them, in order, between "(" and ")".
QString joinConditions(const QStringList &fragments);

}  // namespace qz::find

// The text-slot pickers of the search dialogs (declared in QZSettingFun.h).
#include <QStringList>
#include <memory>

#include "library/PickListTables.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "library/SelectFormUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Messages.h"

// Lets the user choose one stored text of a slot. The incoming value is the search text; on OK it
// is replaced by the chosen text and id becomes "0". When nothing matches or the dialog is left
// another way, both keep what the caller passed in, so the caller cannot tell those two cases
// apart.
void PickTextSlotValue(const QString &column, const QString &table, QString &value, QString &id,
                       const QString &caption) {
  // The lookup comes before the form is built, and the SQL below takes its names from the entry
  // found here, not from the two parameters.
  const qz::picklist::PickListTable &list = qz::picklist::checkedPickListTable(table, column);
  // Freed on every path, also when opening the list fails.
  auto form = std::make_unique<TSelectForm>();
  form->SetGridColor(EditColor);
  TQuery *query = form->Query_Select;
  query->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  // With the entry's column TEXT_FIELD1 and the value "ab", the condition reads TEXT_FIELD1 LIKE
  // '%ab%', so the text may stand anywhere. An empty value gives '%%', which lists all non-null
  // texts.
  query->SetSQLText(QStringLiteral("SELECT ") + list.column + QStringLiteral(" FROM ") +
                    list.table + QStringLiteral(" WHERE  ") + list.column +
                    QStringLiteral("  LIKE ") + QuotedStr("%" + value + "%") +
                    QStringLiteral(" ORDER BY ") + list.column);
  query->Open();
  // The label can be set only after Open, when the result's field exists.
  query->Fields(0)->SetDisplayLabel(caption);
  if (query->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("不能找到符合查找条件的") + caption);
    return;
  }
  ForceForegroundFocus(form.get());
  if (qz::execDialog(*form) != qz::mrOk) return;
  // The query reads only the text column, so there is no key to hand back and "0" is given for
  // every choice.
  id = QStringLiteral("0");
  // Read from the query's current record, so the row the form leaves the query on is the one
  // taken.
  value = query->Fields(0)->AsString();
}

// Stamps out functions of one signature, so that their addresses fit the arrays in
// TextSlotPickerOf. Both names must be string literals, since QStringLiteral accepts nothing else.
#define QZ_TEXT_SLOT_PICKER(Name, Column, Table)                                          \
  void Name(QString &value, QString &id, const QString &caption) {                        \
    PickTextSlotValue(QStringLiteral(Column), QStringLiteral(Table), value, id, caption); \
  }

// The order of these lines does not matter, because the arrays below refer to the functions by
// name. What must agree within a line is the slot number in the function, the column and the
// table.
QZ_TEXT_SLOT_PICKER(PickDetailTextField1Value, "DETAIL_TEXT_FIELD1", "QZ_DETAIL_TEXT_FIELD1_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField2Value, "DETAIL_TEXT_FIELD2", "QZ_DETAIL_TEXT_FIELD2_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField3Value, "DETAIL_TEXT_FIELD3", "QZ_DETAIL_TEXT_FIELD3_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField4Value, "DETAIL_TEXT_FIELD4", "QZ_DETAIL_TEXT_FIELD4_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField5Value, "DETAIL_TEXT_FIELD5", "QZ_DETAIL_TEXT_FIELD5_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField6Value, "DETAIL_TEXT_FIELD6", "QZ_DETAIL_TEXT_FIELD6_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField7Value, "DETAIL_TEXT_FIELD7", "QZ_DETAIL_TEXT_FIELD7_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField8Value, "DETAIL_TEXT_FIELD8", "QZ_DETAIL_TEXT_FIELD8_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField12Value, "DETAIL_TEXT_FIELD12",
                    "QZ_DETAIL_TEXT_FIELD12_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField11Value, "DETAIL_TEXT_FIELD11",
                    "QZ_DETAIL_TEXT_FIELD11_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField10Value, "DETAIL_TEXT_FIELD10",
                    "QZ_DETAIL_TEXT_FIELD10_TABLE")
QZ_TEXT_SLOT_PICKER(PickDetailTextField9Value, "DETAIL_TEXT_FIELD9", "QZ_DETAIL_TEXT_FIELD9_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField1Value, "TEXT_FIELD1", "QZ_TEXT_FIELD1_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField2Value, "TEXT_FIELD2", "QZ_TEXT_FIELD2_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField3Value, "TEXT_FIELD3", "QZ_TEXT_FIELD3_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField4Value, "TEXT_FIELD4", "QZ_TEXT_FIELD4_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField5Value, "TEXT_FIELD5", "QZ_TEXT_FIELD5_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField6Value, "TEXT_FIELD6", "QZ_TEXT_FIELD6_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField7Value, "TEXT_FIELD7", "QZ_TEXT_FIELD7_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField8Value, "TEXT_FIELD8", "QZ_TEXT_FIELD8_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField9Value, "TEXT_FIELD9", "QZ_TEXT_FIELD9_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField10Value, "TEXT_FIELD10", "QZ_TEXT_FIELD10_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField11Value, "TEXT_FIELD11", "QZ_TEXT_FIELD11_TABLE")
QZ_TEXT_SLOT_PICKER(PickTextField12Value, "TEXT_FIELD12", "QZ_TEXT_FIELD12_TABLE")

#undef QZ_TEXT_SLOT_PICKER

TTextSlotPicker TextSlotPickerOf(const QString &column) {
  // Both arrays must stay in slot order: slot n is found at index n - 1.
  static const TTextSlotPicker master[12] = {
      PickTextField1Value, PickTextField2Value,  PickTextField3Value,  PickTextField4Value,
      PickTextField5Value, PickTextField6Value,  PickTextField7Value,  PickTextField8Value,
      PickTextField9Value, PickTextField10Value, PickTextField11Value, PickTextField12Value};
  static const TTextSlotPicker detail[12] = {
      PickDetailTextField1Value,  PickDetailTextField2Value,  PickDetailTextField3Value,
      PickDetailTextField4Value,  PickDetailTextField5Value,  PickDetailTextField6Value,
      PickDetailTextField7Value,  PickDetailTextField8Value,  PickDetailTextField9Value,
      PickDetailTextField10Value, PickDetailTextField11Value, PickDetailTextField12Value};
  const bool isDetail = column.startsWith(QStringLiteral("DETAIL_"));
  // 7 is the length of "DETAIL_", so master and detail columns are parsed alike from here on.
  const QString rest = isDetail ? column.mid(7) : column;
  if (!rest.startsWith(QStringLiteral("TEXT_FIELD"))) return nullptr;
  // 10 is the length of "TEXT_FIELD"; what follows must be the slot number and nothing else.
  const QString digits = rest.mid(10);
  bool ok = false;
  const int n = digits.toInt(&ok);
  // "TEXT_FIELD01" or "TEXT_FIELD+1" is no slot column.
  if (!ok || n < 1 || n > 12 || digits != QString::number(n)) return nullptr;
  // "DETAIL_TEXT_FIELD12" leaves "12" and gives detail[11]; "TEXT_FIELD1" gives master[0].
  return isDetail ? detail[n - 1] : master[n - 1];
}

// Routes a search field to its picker. A field that is neither the archive type nor a master text
// slot leaves value and id untouched.
void PickArchiveSearchValue(const std::function<TSelectArchivesTypeForm *()> &typeForm,
                            QString &value, QString &id, const QString &fieldName) {
  if (fieldName == QLatin1String("ARCHIVE_TYPE_NAME")) {
    // typeForm is called only on this branch, so the text slots never ask for that form.
    PickArchiveType(typeForm(), value, id);
    return;
  }
  // Detail columns start with "DETAIL_" and end here, although TextSlotPickerOf would know them.
  if (!fieldName.startsWith(QLatin1String("TEXT_FIELD"))) return;
  // A name such as "TEXT_FIELD13" passes the prefix test but gets a null picker, and nothing is
  // opened.
  if (TTextSlotPicker pick = TextSlotPickerOf(fieldName)) {
    // A negative index means the field has no caption; the picker then runs with an empty one.
    const int caption = MasterCaptionIndex(fieldName);
    pick(value, id, caption >= 0 ? MasterFieldCaptions[caption] : QString());
  }
}

/*
 * Turns archive definitions into the date slots a reminder can watch, and the dialog's two texts
 * back into saved settings and session values. The list from reminderSlots is handed to
 * storeReminderChoice, which finds the column by its caption. A caption it can't find ends in
 * switchReminderOff.
 */
#include "structure/ReminderField.h"

#include "library/MasterFields.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "platform/core/Rounding.h"

namespace qz::reminderfield {

namespace {

bool isReminderColumn(const QString &column) {
  for (int n = 1; n <= 4; ++n)
    if (column == QStringLiteral("DATE_FIELD") + QString::number(n)) return true;
  return false;
}

}  // namespace

QList<ReminderSlot> reminderSlots(TDataSet *definitions) {
  QList<ReminderSlot> choices;
  for (const qz::masterfields::DefinitionRow &row :
       qz::masterfields::readDefinitionRows(definitions, QString())) {
    const bool dated =
        row.FieldType == QStringLiteral("Date") || row.FieldType == QStringLiteral("DATE");
    if (dated && isReminderColumn(row.FieldName)) choices.append({row.FieldName, row.DisplayName});
  }
  return choices;
}

void switchReminderOff() {
  SaveSetting(QStringLiteral("提醒字段"), QStringLiteral("否"));
  ReminderFieldName.clear();
}

void storeReminderChoice(const QList<ReminderSlot> &choices, const QString &caption,
                         const QString &daysText) {
  QString column;
  // The search runs on after a hit, so of several slots with the same caption the last one is
  // stored, as the dialog also selects the last of equal items.
  if (!caption.isEmpty())
    for (const ReminderSlot &slot : choices)
      if (slot.DisplayName == caption) column = slot.FieldName;
  if (column.isEmpty()) {
    switchReminderOff();
    return;
  }
  ReminderFieldName = column;
  SaveSetting(QStringLiteral("提醒名称"), caption);
  SaveSetting(QStringLiteral("提醒字段"), column);
  SaveSetting(QStringLiteral("提醒天数"), daysText);
  // Read as a number of days that fits the session value, as the program start reads it.
  const double days = MoneyTextToFloat(daysText);
  // Bounding first keeps the conversion to int in range: 1e9 becomes 10000000, while 2.5 gives 2
  // and 3.5 gives 4.
  ReminderDays = int(qz::roundHalfEven(qBound(-1.0e7, days, 1.0e7)));
}

}  // namespace qz::reminderfield

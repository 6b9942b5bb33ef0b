#pragma once
// Which archive date slot the start-up reminder watches: the choices it may be offered, and the
// settings "提醒字段", "提醒名称" and "提醒天数" (with the session's ReminderFieldName and
// ReminderDays) written for the choice made. No widgets here.
#include <QList>
#include <QString>

class TDataSet;

namespace qz::reminderfield {

struct ReminderSlot {
  QString FieldName;
  QString DisplayName;
};

// The choices of the archive definitions (an open query, read from its first row to its last)
// that the reminder can watch: rows of type "Date" or "DATE" whose FIELD_NAME is one of
// DATE_FIELD1 to DATE_FIELD4, the columns the reminder puts into its statement. A row naming
// any other column is passed over.
QList<ReminderSlot> reminderSlots(TDataSet *definitions);

// No slot watched: "提醒字段" becomes "否" and ReminderFieldName ''; the caption and the days
// stay as they were saved.
void switchReminderOff();

// Stores the choice the dialog closed with: a caption of one of `choices` with the days as
// typed (ReminderDays: the days read as a number, rounded, halves to even), or the reminder
// switched off for an empty or unknown caption.
void storeReminderChoice(const QList<ReminderSlot> &choices, const QString &caption,
                         const QString &daysText);

}  // namespace qz::reminderfield

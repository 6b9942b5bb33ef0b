#pragma once
// The session's date settings in one place (the date separator, the short date format and the
// two-digit-year window, which the form bases set to "-", "yyyy-mm-dd" and 70), with the two
// operations that read them: reading a typed date and formatting a date by a format text.
#include <QChar>
#include <QDate>
#include <QString>

namespace qz::dates {

struct DateSettings {
  QChar separator = QLatin1Char('-');
  QString shortDateFormat = QStringLiteral("yyyy-mm-dd");
  // A year typed with one or two digits lands in the hundred years that end this many years
  // after the current one.
  int twoDigitYearWindow = 70;
};

// The process-wide settings (main thread only).
DateSettings &settings();
// Back to "-", "yyyy-mm-dd" and 70.
void resetSettings();

// Reads `text` as a date the way the program's date conversion does under the current
// settings: numbers separated by the separator in the order of the short date format, blanks
// around them allowed, a year of one or two digits placed by the window, only month and day
// meaning this year. False when it is no date.
bool tryParseDate(const QString &text, QDate *date);

// Formats a date by a format text: "yyyy"/"yy" the year, "mm"/"m" the month, "dd"/"d" the day
// (letters in either case), "/" the current separator, text in single or double quotes as it
// stands, any other character as it stands. "MM'/'DD'/'YYYY" keeps its slashes.
QString formatDate(const QDate &date, const QString &format);

}  // namespace qz::dates

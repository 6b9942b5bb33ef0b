#pragma once
// How field values turn into text and back: numbers in their shortest form, FormatFloat-style
// display formats ("0.########", "#,##0.00"), dates as "YYYY-MM-DD" with the session's
// two-digit-year window.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace qz::db {

// Shortest text of a float at 15 significant digits, '.' as decimal point: 0.1 + 0.2 → "0.3",
// 1e6 → "1000000", 2.50 → "2.5".
QString floatToText(double value);

// A number under a display format of '0' (digit), '#' (optional digit), '.', ',' (thousands),
// quoted or plain literal text, and up to three ';'-separated sections (positive; negative;
// zero). Halves round away from zero on the decimal digits, never through printf.
QString formatFloat(const QString &format, double value);

// A date and time under a display format: yyyy yy mm m dd d hh h nn n ss s, '/' the date
// separator "-", ':' the time separator, quoted literals.
QString formatDateTime(const QString &format, const QDateTime &value);

// Reads "YYYY-MM-DD" (also with '/' or '.', one-digit month and day, two-digit years by the
// window 70: 70–99 → 19xx). A time part after a blank is accepted and ignored.
bool parseDate(const QString &text, QDate &date);
// "YYYY-MM-DD" exactly, as the tables store dates.
bool parseIsoDate(const QString &text, QDate &date);
// A date with an optional time "hh:mm[:ss]".
bool parseDateTime(const QString &text, QDateTime &value);
bool parseTime(const QString &text, QTime &time);

// Reads a number written with '.' as the decimal point (blanks around it allowed).
bool parseFloat(const QString &text, double &value);
bool parseInteger(const QString &text, qlonglong &value);

}  // namespace qz::db

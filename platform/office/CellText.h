#pragma once
// How a workbook cell's value becomes the text that an import takes: numbers in their shortest
// exact form, date and time serials by the cell's number format, booleans as TRUE and FALSE.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qz::office {

// What a number format shows of a number: the number itself, or a date, a time of day, both,
// or a duration in hours that may pass 24 ("[h]:mm:ss").
enum class DateKind : quint8 { None, Date, Time, DateTime, Duration };

// The kind of a format code as a spreadsheet writes it ("yyyy-mm-dd", "[h]:mm", "0.00",
// "yyyy\"年\"m\"月\""): only tokens outside quotes, brackets and escapes count, and only the
// first section.
DateKind classifyFormatCode(QStringView code);
// The kind of a built-in format id that a workbook uses without writing its code, including
// the Chinese built-ins (27 to 36, 50 to 58).
DateKind builtInFormatKind(int id);

// "12", "1.5", "0.30000000000000004", "-3", "100000000000000000000": a whole number without
// decimals, any other in the shortest fixed form that reads back to the same value; no
// exponent, no grouping. Infinite and not-a-number values give an empty text.
QString numberText(double value);
// Whether a number as a cell's XML writes it already is the text that numberText gives for its
// value, so that it need not be converted: an optional "-", digits without a leading zero, an
// optional fraction that does not end in 0, at most 15 significant digits and 20 characters,
// and not "-0".
bool isShortestNumberText(QByteArrayView xml);

// A serial date of the 1900 system (1 = 1900-01-01, with its fictitious 1900-02-29 as 60) or
// of the 1904 system (0 = 1904-01-01) as the kind shows it: "yyyy-mm-dd",
// "yyyy-mm-dd hh:nn:ss" or "hh:nn:ss". A serial outside 0 .. 9999-12-31 gives the number.
QString serialText(double serial, DateKind kind, bool date1904);

inline QString booleanText(bool value) {
  return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

}  // namespace qz::office

/*
 * Reads typed dates and writes dates as text, both under one shared set of settings. Parsing first
 * collects the numbers, then assigns them to year, month and day by the order of letters in the
 * short format, and at last lets QDate check the result. The current year comes from the program's
 * clock, so a fixed clock also fixes how short dates are read.
 */
#include "platform/core/DateFormats.h"

#include <QList>
#include <algorithm>

#include "platform/core/Clock.h"

namespace qz::dates {

// Returns a reference to the one static object, so a change made through it affects every later
// call.
DateSettings &settings() {
  static DateSettings current;
  return current;
}

void resetSettings() { settings() = DateSettings(); }

namespace {

// The order of year, month and day in the short date format, as the letters 'y', 'm', 'd'.
QString fieldOrder(const QString &format) {
  QList<QPair<qsizetype, QChar>> found;
  for (QChar letter : {QLatin1Char('y'), QLatin1Char('m'), QLatin1Char('d')}) {
    const qsizetype at = format.indexOf(letter, 0, Qt::CaseInsensitive);
    // A letter the format lacks sorts behind those present. "yyyy-mm-dd" finds y at 0, m at 5 and
    // d at 8, giving "ymd".
    found.append({at < 0 ? format.size() : at, letter});
  }
  std::sort(found.begin(), found.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  QString order;
  for (const auto &f : found) order.append(f.second);
  return order;
}

struct Number {
  int value = 0;
  int digits = 0;
};

}  // namespace

bool tryParseDate(const QString &text, QDate *date) {
  const DateSettings &s = settings();
  QList<Number> numbers;
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto skipBlanks = [&] {
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
  };
  skipBlanks();
  while (true) {
    Number number;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value. A fifth digit stays unread and fails the end check below: "20240501" stops after
    // 2024.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128 && number.digits < 4) {
      number.value = number.value * 10 + (text[i].unicode() - '0');
      ++number.digits;
      ++i;
    }
    // Also rejects empty text and a trailing separator, as in "5-".
    if (number.digits == 0) return false;
    numbers.append(number);
    skipBlanks();
    if (i < n && text[i] == s.separator && numbers.size() < 3) {
      ++i;
      skipBlanks();
      continue;
    }
    break;
  }
  if (i != n || numbers.size() < 2) return false;

  const QString order = fieldOrder(s.shortDateFormat);
  int year = qz::clock::today().year();
  int month = 0;
  int day = 0;
  bool yearTyped = false;
  int yearDigits = 4;
  if (numbers.size() == 3) {
    for (int k = 0; k < 3; ++k) {
      const QChar f = order[k];
      if (f == QLatin1Char('y')) {
        year = numbers[k].value;
        yearDigits = numbers[k].digits;
        yearTyped = true;
      } else if (f == QLatin1Char('m')) {
        month = numbers[k].value;
      } else {
        day = numbers[k].value;
      }
    }
  } else {
    // Only month and day, in the order the format gives them.
    const QString md = QString(order).remove(QLatin1Char('y'));
    month = md[0] == QLatin1Char('m') ? numbers[0].value : numbers[1].value;
    day = md[0] == QLatin1Char('m') ? numbers[1].value : numbers[0].value;
  }
  if (yearTyped && yearDigits <= 2 && year <= 99) {
    // In 2024 with a window of 70 the base is 1954: 60 becomes 1960 and stays, while 30 becomes
    // 1930, lies before the base and moves to 2030. A window of 0 keeps the current century.
    const int centuryBase = qz::clock::today().year() - s.twoDigitYearWindow;
    year += centuryBase / 100 * 100;
    if (s.twoDigitYearWindow > 0 && year < centuryBase) year += 100;
  }
  const QDate result(year, month, day);
  // Rejects days such as 30 February; on every failure *date stays untouched.
  if (!result.isValid() || year < 1) return false;
  if (date) *date = result;
  return true;
}

QString formatDate(const QDate &date, const QString &format) {
  QString out;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = format[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const qsizetype close = format.indexOf(c, i + 1);
      // An unclosed quote takes the rest of the format as literal text.
      const qsizetype end = close < 0 ? n : close;
      out += format.mid(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (c == QLatin1Char('/')) {
      out += settings().separator;
      ++i;
      continue;
    }
    const QChar lower = c.toLower();
    if (lower == QLatin1Char('y') || lower == QLatin1Char('m') || lower == QLatin1Char('d')) {
      qsizetype run = 1;
      while (i + run < n && format[i + run].toLower() == lower) ++run;
      if (lower == QLatin1Char('y')) {
        // For 2005, one or two letters give "05" and longer runs "2005".
        out += run <= 2 ? QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'))
                        : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
      } else {
        const int value = lower == QLatin1Char('m') ? date.month() : date.day();
        out += run == 1 ? QString::number(value)
                        : QString::number(value).rightJustified(2, QLatin1Char('0'));
      }
      i += run;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace qz::dates

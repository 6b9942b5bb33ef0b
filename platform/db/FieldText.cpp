/*
 * Converts numbers, dates and times to and from text, independently of any field or dataset.
 * formatFloat picks one section of a format, and formatSection scans it, rounds the value through
 * roundFixed and assembles the digits. The parse functions report failure by returning false and
 * write their output only on success, so a caller's old value survives a bad input. parseIsoDate
 * is the strict quick path that parseDate and parseDateTime try before their more lenient reading.
 */
#include "platform/db/FieldText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"

namespace qz::db {

namespace {

// The value's 15 significant digits and the power of ten of the first one.
struct Digits {
  QString digits;  // 15 digits, no sign
  int exponent = 0;
};

// Rounding starts from 15 significant digits so that binary noise does not decide it: 1.005 is
// held as slightly less, but its 15 digits read 1.00500000000000 and round to 1.01 at two
// decimals.
Digits significantDigits(double magnitude) {
  // "d.dddddddddddddde±x": the correctly rounded 15-digit decimal of the binary value.
  const QString e = QString::number(magnitude, 'e', 14);
  const int ePos = e.indexOf('e');
  Digits d;
  // Skips the point at index 1. For 1234.5 the text is "1.23450000000000e+03", giving the digits
  // "123450000000000" and the exponent 3.
  d.digits = e.left(1) + e.mid(2, ePos - 2);
  d.exponent = e.mid(ePos + 1).toInt();
  return d;
}

// |value| rounded to `decimals` places, halves away from zero, as "int.frac" with exactly
// `decimals` fraction digits (no point when decimals is 0).
QString roundFixed(double value, int decimals) {
  const double magnitude = std::fabs(value);
  QString scaled;  // the digits of magnitude × 10^decimals, rounded
  if (magnitude == 0) {
    scaled = QStringLiteral("0");
  } else {
    const Digits d = significantDigits(magnitude);
    // For 1.005 with 2 decimals, keep is 0 + 1 + 2 = 3: "100" stays and the next digit, 5, rounds
    // it up to "101", which ends as "1.01".
    const int keep = d.exponent + 1 + decimals;  // digits left of the rounding point
    // Below zero, even the first digit lies beyond the place after the rounding point, so the
    // result is 0: 0.004 with 1 decimal gives -1. A keep of exactly 0 can still round up, as 0.05
    // does to "0.1".
    if (keep < 0) {
      scaled = QStringLiteral("0");
    } else if (keep >= d.digits.size()) {
      scaled = d.digits + QString(keep - d.digits.size(), '0');
    } else {
      scaled = d.digits.left(keep);
      if (d.digits.at(keep) >= '5') {
        // Carries through trailing nines. 9.99 with 1 decimal keeps "99", which turns into "00"
        // and gets a leading 1, giving "10.0". With no digits kept, i starts at -1 and the same
        // branch yields "1".
        int i = scaled.size() - 1;
        while (i >= 0 && scaled.at(i) == '9') scaled[i--] = '0';
        if (i < 0)
          scaled.prepend('1');
        else
          scaled[i] = QChar(scaled.at(i).unicode() + 1);
      }
      // Nothing was kept and nothing rounded up, so the number is zero.
      if (scaled.isEmpty()) scaled = QStringLiteral("0");
    }
  }
  // Makes sure that a digit stands before the point: "5" with 2 decimals becomes "005" and then
  // "0.05".
  if (scaled.size() <= decimals) scaled = QString(decimals + 1 - scaled.size(), '0') + scaled;
  if (decimals == 0) return scaled;
  return scaled.left(scaled.size() - decimals) + '.' + scaled.right(decimals);
}

// A semicolon inside quotes does not split. The quotes stay in the text because formatSection
// interprets them later. The result has at least one entry, so callers may read index 0 unchecked.
QStringList splitSections(const QString &format) {
  QStringList sections;
  QString current;
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      current += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      current += c;
    } else if (c == ';') {
      sections << current;
      current.clear();
    } else {
      current += c;
    }
  }
  sections << current;
  return sections;
}

QString groupThousands(const QString &digits) {
  QString out;
  const int n = digits.size();
  for (int i = 0; i < n; ++i) {
    // A comma goes in wherever the count of digits left is a multiple of three: "1234567" gets one
    // before index 1 and index 4, giving "1,234,567". The input must be bare digits, without sign
    // or point.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits.at(i);
  }
  return out;
}

// Scans the whole section before formatting, since the number of decimals must be known before
// rounding. magnitude carries no sign; negative asks for a minus in front, which a dedicated
// negative section does not need.
QString formatSection(const QString &section, double magnitude, bool negative) {
  QString prefix, suffix;
  bool seenPlaceholder = false, inFraction = false, thousands = false;
  // intZeroFrom is the index of the first '0' before the point, and fracLastZero the position of
  // the last '0' after it. Together they mark which digits must appear even when they are zero.
  int intPlaceholders = 0, intZeroFrom = -1, fracPlaceholders = 0, fracLastZero = 0;
  QString pendingLiteral;
  for (int i = 0; i < section.size(); ++i) {
    const QChar c = section.at(i);
    if (c == '\'' || c == '"') {
      const int end = section.indexOf(c, i + 1);
      const QString literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
      (seenPlaceholder ? pendingLiteral : prefix) += literal;
      // Leaves i on the closing quote, which the loop's increment then passes. An unclosed quote
      // takes the rest of the section.
      i = end < 0 ? section.size() : end;
      continue;
    }
    if (c == '0' || c == '#') {
      seenPlaceholder = true;
      pendingLiteral.clear();  // text between placeholders is dropped
      if (inFraction) {
        ++fracPlaceholders;
        if (c == '0') fracLastZero = fracPlaceholders;
      } else {
        if (c == '0' && intZeroFrom < 0) intZeroFrom = intPlaceholders;
        ++intPlaceholders;
      }
      continue;
    }
    if (c == '.' && !inFraction) {
      inFraction = true;
      seenPlaceholder = true;
      continue;
    }
    if (c == ',' && !inFraction) {
      // The comma only switches grouping on; its place in the format does not matter, and it is
      // not printed.
      thousands = true;
      continue;
    }
    (seenPlaceholder ? pendingLiteral : prefix) += c;
  }
  suffix = pendingLiteral;
  // A section of pure literal text replaces the number entirely, with no digits and no sign.
  if (!seenPlaceholder) return prefix;

  const QString fixed = roundFixed(magnitude, fracPlaceholders);
  QString intPart = fixed.section('.', 0, 0);
  QString fracPart = fracPlaceholders > 0 ? fixed.section('.', 1, 1) : QString();
  while (fracPart.size() > fracLastZero && fracPart.endsWith('0')) fracPart.chop(1);
  // Digits from the first '0' onward are compulsory: "#,##0" has 4 placeholders with the zero at
  // index 3, so 1 digit is forced. With none forced, "#.##" shows 0.5 as ".5".
  const int minIntDigits = intZeroFrom < 0 ? 0 : intPlaceholders - intZeroFrom;
  while (intPart.size() > minIntDigits && intPart.startsWith('0')) intPart.remove(0, 1);
  if (intPart.size() < minIntDigits)
    intPart = QString(minIntDigits - intPart.size(), '0') + intPart;
  // Grouping follows the padding so that forced zeros are grouped too: 7 under "0,000" gives
  // "0,007".
  if (thousands) intPart = groupThousands(intPart);

  QString number = intPart;
  if (!fracPart.isEmpty()) number += '.' + fracPart;
  // Tests the rounded digits, not the value, so -0.001 under "0.00" prints "0.00" without a minus.
  const bool isZero =
      std::none_of(fixed.begin(), fixed.end(), [](QChar c) { return c >= '1' && c <= '9'; });
  return (negative && !isZero ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

int twoDigitYear(int yy) {
  // The century window: a two-digit year falls within the 100 years from (this year - 70).
  const int start = qz::clock::today().year() - 70;
  // In a year such as 2024 the window starts at 1954: 54 becomes 1954, while 53 first gives 1953,
  // falls below the start and moves to 2053.
  int year = (start / 100) * 100 + yy;
  if (year < start) year += 100;
  return year;
}

// Accepts one to four ASCII digits. The extra code check is needed because isDigit also accepts
// digits of other scripts, and the length limit keeps the number well within an int.
bool readNumber(const QString &text, int &value) {
  if (text.isEmpty() || text.size() > 4) return false;
  for (QChar c : text)
    if (!c.isDigit() || c.unicode() > 127) return false;
  value = text.toInt();
  return true;
}

}  // namespace

QString floatToText(double value) {
  if (value == 0) return QStringLiteral("0");
  // Whole numbers, the common case, without the digit generator.
  if (std::fabs(value) < 1e15 && value == std::floor(value))
    return QString::number(qlonglong(value));
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Fifteen digits hide binary noise: 0.1 + 0.2 prints as "0.3".
  QString text = QString::number(value, 'g', 15);
  const int e = text.indexOf('e');
  if (e >= 0) {
    // 1e+15 → 1E15, 1e-05 → 1E-5
    const QString mantissa = text.left(e);
    const int exponent = text.mid(e + 1).toInt();
    text = mantissa + 'E' + QString::number(exponent);
  }
  return text;
}

QString formatFloat(const QString &format, double value) {
  if (format.isEmpty()) return floatToText(value);
  const QStringList sections = splitSections(format);
  // The negative section receives the positive magnitude and brings its own sign. If it is missing
  // or empty, the first section is used with a minus added.
  if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
    return formatSection(sections.at(1), -value, false);
  // The choice is made before rounding, so 0.001 still uses the first section even where it prints
  // as zero.
  if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
    return formatSection(sections.at(2), 0, false);
  return formatSection(sections.at(0), std::fabs(value), value < 0);
}

QString formatDateTime(const QString &format, const QDateTime &value) {
  const QDate date = value.date();
  const QTime time = value.time();
  QString out;
  // Tells the two meanings of 'm' apart: minutes after an hour, otherwise the month. "yyyy/mm/dd
  // hh:mm" for 5 March 2024, 14:07 gives "2024-03-05 14:07".
  bool lastWasHour = false;
  auto count = [&](int i, QChar c) {
    int n = 0;
    while (i + n < format.size() && format.at(i + n).toLower() == c) ++n;
    return n;
  };
  for (int i = 0; i < format.size();) {
    const QChar c = format.at(i);
    const QChar lc = c.toLower();
    if (c == '\'' || c == '"') {
      const int end = format.indexOf(c, i + 1);
      out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
      i = end < 0 ? format.size() : end + 1;
      continue;
    }
    int n = 1;
    if (lc == 'y') {
      n = count(i, 'y');
      out += n <= 2 ? QString::number(date.year() % 100).rightJustified(2, '0')
                    : QString::number(date.year()).rightJustified(4, '0');
    } else if (lc == 'm') {
      n = count(i, 'm');
      const int v = lastWasHour ? time.minute() : date.month();
      out += n >= 2 ? QString::number(v).rightJustified(2, '0') : QString::number(v);
      lastWasHour = false;
      i += n;
      continue;
    } else if (lc == 'd') {
      n = count(i, 'd');
      out +=
          n >= 2 ? QString::number(date.day()).rightJustified(2, '0') : QString::number(date.day());
    } else if (lc == 'h') {
      n = count(i, 'h');
      out += n >= 2 ? QString::number(time.hour()).rightJustified(2, '0')
                    : QString::number(time.hour());
      lastWasHour = true;
      i += n;
      continue;
    } else if (lc == 'n') {
      n = count(i, 'n');
      out += n >= 2 ? QString::number(time.minute()).rightJustified(2, '0')
                    : QString::number(time.minute());
    } else if (lc == 's') {
      n = count(i, 's');
      out += n >= 2 ? QString::number(time.second()).rightJustified(2, '0')
                    : QString::number(time.second());
    } else if (c == '/') {
      out += '-';
    } else {
      out += c;
    }
    // Blanks and colons keep the hour in mind, as does quoted text, which skips this line. Other
    // characters end it, so in "hh-mm" the second part is the month.
    if (lc != ' ' && lc != ':') lastWasHour = lastWasHour && (lc == 'h');
    i += n;
  }
  return out;
}

namespace {

// Where a time part begins: the first blank or 'T' after the date.
int timeSeparator(const QString &t) {
  // Starts at 1 because a date needs something before the separator; callers therefore test for a
  // result above 0.
  for (int i = 1; i < t.size(); ++i)
    if (t.at(i) == ' ' || t.at(i) == 'T') return i;
  return -1;
}

}  // namespace

bool parseIsoDate(const QString &t, QDate &date) {
  if (t.size() != 10 || t.at(4) != '-' || t.at(7) != '-') return false;
  int v[3] = {0, 0, 0};
  const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k) {
    for (int i = from[k]; i < from[k] + len[k]; ++i) {
      const char16_t c = t.at(i).unicode();
      if (c < '0' || c > '9') return false;
      v[k] = v[k] * 10 + (c - '0');
    }
  }
  // The digits alone do not make a date: QDate refuses 2024-02-30 here.
  const QDate result(v[0], v[1], v[2]);
  if (!result.isValid()) return false;
  date = result;
  return true;
}

bool parseDate(const QString &text, QDate &date) {
  if (parseIsoDate(text, date)) return true;
  QString t = text.trimmed();
  const int blank = timeSeparator(t);
  // A time after the date must be readable but is then discarded: "2024-3-5 10:30" passes,
  // "2024-3-5 abc" fails.
  if (blank > 0) {
    QTime ignored;
    if (!parseTime(t.mid(blank + 1).trimmed(), ignored)) return false;
    t = t.left(blank);
  }
  QStringList parts;
  int start = 0;
  // Runs one step past the last character so that the final part is collected too. The three
  // separators may be mixed.
  for (int i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t.at(i) == '-' || t.at(i) == '/' || t.at(i) == '.') {
      parts << t.mid(start, i - start);
      start = i + 1;
    }
  }
  if (parts.size() != 3) return false;
  int y, m, d;
  if (!readNumber(parts.at(0), y) || !readNumber(parts.at(1), m) || !readNumber(parts.at(2), d))
    return false;
  if (parts.at(1).size() > 2 || parts.at(2).size() > 2) return false;
  // The length of the text decides, not its value: "24" goes through the century window, "0024" is
  // taken as the year 24.
  if (parts.at(0).size() <= 2) y = twoDigitYear(y);
  const QDate result(y, m, d);
  if (!result.isValid()) return false;
  date = result;
  return true;
}

bool parseTime(const QString &text, QTime &time) {
  const QStringList parts = text.trimmed().split(':');
  if (parts.size() < 2 || parts.size() > 3) return false;
  int h, m, s = 0;
  if (!readNumber(parts.at(0), h) || !readNumber(parts.at(1), m)) return false;
  if (parts.size() == 3) {
    QString sec = parts.at(2);
    const int dot = sec.indexOf('.');
    // Fractions of a second are cut, not rounded: "10:30:15.750" gives 10:30:15.
    if (dot >= 0) sec = sec.left(dot);
    if (!readNumber(sec, s)) return false;
  }
  const QTime result(h, m, s);
  if (!result.isValid()) return false;
  time = result;
  return true;
}

bool parseDateTime(const QString &text, QDateTime &value) {
  QDate date;
  if (parseIsoDate(text, date)) {
    value = QDateTime(date, QTime(0, 0));
    return true;
  }
  const QString t = text.trimmed();
  const int blank = timeSeparator(t);
  QTime time(0, 0);
  // parseDate gets only the part before the separator, because it would check a time and throw it
  // away. Without a time part the result is midnight.
  if (!parseDate(blank > 0 ? t.left(blank) : t, date)) return false;
  if (blank > 0 && !parseTime(t.mid(blank + 1), time)) return false;
  value = QDateTime(date, time);
  return true;
}

bool parseFloat(const QString &text, double &value) {
  const QString t = text.trimmed();
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  if (!number.match(t).hasMatch()) return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool parseInteger(const QString &text, qlonglong &value) {
  const QString t = text.trimmed();
  static const QRegularExpression number(QStringLiteral("^[+-]?\\d+$"));
  if (!number.match(t).hasMatch()) return false;
  bool ok = false;
  const qlonglong v = t.toLongLong(&ok);
  // The pattern has checked the form, so this catches numbers beyond 64 bits, such as
  // 9223372036854775808.
  if (!ok) return false;
  value = v;
  return true;
}

}  // namespace qz::db

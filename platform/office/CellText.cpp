#include "platform/office/CellText.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qz::office {

namespace {

bool startsWithNoCase(QStringView text, qsizetype at, QLatin1StringView word) {
  return text.size() - at >= word.size() &&
         text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// "[h]", "[mm]", "[ss]": an elapsed time rather than a time of day.
bool isElapsedToken(QStringView inside) {
  if (inside.isEmpty()) return false;
  const QChar first = inside.front().toLower();
  if (first != u'h' && first != u'm' && first != u's') return false;
  for (const QChar c : inside)
    if (c.toLower() != first) return false;
  return true;
}

// Julian day of 1899-12-30, the day before serial 1 of the 1900 system once its 1900-02-29 is
// passed, and of 1904-01-01, serial 0 of the 1904 system.
const qint64 kJulian18991230 = QDate(1899, 12, 30).toJulianDay();
const qint64 kJulian19040101 = QDate(1904, 1, 1).toJulianDay();
// 9999-12-31 in each system.
constexpr double kLastSerial1900 = 2958465;
constexpr double kLastSerial1904 = 2957003;

QString dateText(qint64 days, bool date1904) {
  qint64 julian = 0;
  if (date1904) {
    julian = kJulian19040101 + days;
  } else if (days < 60) {
    julian = kJulian18991230 + days + 1;
  } else if (days == 60) {
    // The 1900 system counts a 29 February 1900 that the calendar does not have.
    return QStringLiteral("1900-02-29");
  } else {
    julian = kJulian18991230 + days;
  }
  int y = 0, m = 0, d = 0;
  QDate::fromJulianDay(julian).getDate(&y, &m, &d);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
  return QString::fromLatin1(buffer);
}

QString clockText(qint64 hours, int minutes, int seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02d:%02d", static_cast<long long>(hours), minutes,
                seconds);
  return QString::fromLatin1(buffer);
}

}  // namespace

DateKind classifyFormatCode(QStringView code) {
  bool year = false, day = false, month = false, hour = false, second = false, ampm = false;
  bool elapsed = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u';') break;  // only the first section
    if (c == u'"') {
      const qsizetype close = code.indexOf(u'"', i + 1);
      if (close < 0) break;
      i = close;
      continue;
    }
    if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
      continue;
    }
    if (c == u'[') {
      const qsizetype close = code.indexOf(u']', i + 1);
      if (close < 0) break;
      const QStringView inside = code.sliced(i + 1, close - i - 1);
      if (isElapsedToken(inside)) {
        elapsed = true;
        const QChar unit = inside.front().toLower();
        hour = hour || unit == u'h';
        second = second || unit == u's';
        if (unit == u'm') hour = true;  // minutes of a duration, never a month
      }
      i = close;
      continue;
    }
    if (startsWithNoCase(code, i, QLatin1StringView("general"))) {
      i += 6;
      continue;
    }
    if (startsWithNoCase(code, i, QLatin1StringView("am/pm"))) {
      ampm = true;
      i += 4;
      continue;
    }
    if (startsWithNoCase(code, i, QLatin1StringView("a/p"))) {
      ampm = true;
      i += 2;
      continue;
    }
    if (code.sliced(i).startsWith(u"上午/下午")) {
      ampm = true;
      i += 4;
      continue;
    }
    if ((c == u'e' || c == u'E') && i + 1 < code.size() &&
        (code[i + 1] == u'+' || code[i + 1] == u'-')) {
      ++i;  // an exponent
      continue;
    }
    switch (c.toLower().unicode()) {
      case u'y':
        year = true;
        break;
      case u'd':
        day = true;
        break;
      case u'm':
        month = true;
        break;
      case u'h':
        hour = true;
        break;
      case u's':
        second = true;
        break;
      default:
        break;
    }
  }
  // "m" is the minute beside an hour or a second, else the month.
  const bool hasDate = year || day || (month && !hour && !second);
  const bool hasTime = hour || second || ampm;
  if (hasDate && hasTime) return DateKind::DateTime;
  if (hasDate) return DateKind::Date;
  if (hasTime) return elapsed ? DateKind::Duration : DateKind::Time;
  return DateKind::None;
}

DateKind builtInFormatKind(int id) {
  if (id >= 14 && id <= 17) return DateKind::Date;
  if (id >= 18 && id <= 21) return DateKind::Time;
  if (id == 22) return DateKind::DateTime;
  if (id == 45 || id == 47) return DateKind::Time;
  if (id == 46) return DateKind::Duration;
  // The Chinese built-ins: year and month, month and day, full dates, and hours with minutes.
  if ((id >= 27 && id <= 31) || id == 36) return DateKind::Date;
  if (id >= 32 && id <= 35) return DateKind::Time;
  if ((id >= 50 && id <= 54) || id == 57 || id == 58) return DateKind::Date;
  if (id == 55 || id == 56) return DateKind::Time;
  return DateKind::None;
}

QString numberText(double value) {
  if (!std::isfinite(value)) return QString();
  if (value == 0) return QStringLiteral("0");  // also -0
  // The longest fixed form of a double (the smallest subnormal) has a little over 320
  // characters.
  char buffer[400];
  const std::to_chars_result done =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return QString::fromLatin1(buffer, done.ptr - buffer);
}

QString serialText(double serial, DateKind kind, bool date1904) {
  if (kind == DateKind::None || !std::isfinite(serial)) return numberText(serial);
  const double last = date1904 ? kLastSerial1904 : kLastSerial1900;
  if (serial < 0 || serial >= last + 1) return numberText(serial);
  qint64 days = qint64(std::floor(serial));
  qint64 seconds = std::llround((serial - double(days)) * 86400.0);
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  const int minute = int(seconds / 60 % 60), second = int(seconds % 60);
  switch (kind) {
    case DateKind::Time:
      return clockText(seconds / 3600, minute, second);
    case DateKind::Duration:
      return clockText(days * 24 + seconds / 3600, minute, second);
    case DateKind::Date:
      return dateText(days, date1904);
    case DateKind::DateTime:
      return dateText(days, date1904) + u' ' + clockText(seconds / 3600, minute, second);
    case DateKind::None:
      break;
  }
  return numberText(serial);
}

}  // namespace qz::office

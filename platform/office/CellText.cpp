#include "platform/office/CellText.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <cstring>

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

// Two digits of `value` (0 to 99).
char *putTwoDigits(char *out, int value) {
  out[0] = char('0' + value / 10);
  out[1] = char('0' + value % 10);
  return out + 2;
}

// "yyyy-mm-dd" of a serial day; dates run from 1900 (or 1904) to 9999.
char *putDate(char *out, qint64 days, bool date1904) {
  qint64 julian = 0;
  if (date1904) {
    julian = kJulian19040101 + days;
  } else if (days < 60) {
    julian = kJulian18991230 + days + 1;
  } else if (days == 60) {
    // The 1900 system counts a 29 February 1900 that the calendar does not have.
    std::memcpy(out, "1900-02-29", 10);
    return out + 10;
  } else {
    julian = kJulian18991230 + days;
  }
  int y = 0, m = 0, d = 0;
  QDate::fromJulianDay(julian).getDate(&y, &m, &d);
  out = putTwoDigits(out, y / 100);
  out = putTwoDigits(out, y % 100);
  *out++ = '-';
  out = putTwoDigits(out, m);
  *out++ = '-';
  return putTwoDigits(out, d);
}

// "hh:nn:ss", where the hours of a duration may take more than two digits.
char *putClock(char *out, qint64 hours, int minutes, int seconds) {
  if (hours < 10) *out++ = '0';
  out = std::to_chars(out, out + 20, hours).ptr;
  *out++ = ':';
  out = putTwoDigits(out, minutes);
  *out++ = ':';
  return putTwoDigits(out, seconds);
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

bool isShortestNumberText(QByteArrayView xml) {
  if (xml.isEmpty() || xml.size() > 20) return false;
  qsizetype i = xml.front() == '-' ? 1 : 0;
  const qsizetype digitsBegin = i;
  while (i < xml.size() && xml[i] >= '0' && xml[i] <= '9') ++i;
  const qsizetype wholeDigits = i - digitsBegin;
  if (wholeDigits == 0 || wholeDigits > 15) return false;
  const bool zeroWhole = xml[digitsBegin] == '0';
  if (zeroWhole && wholeDigits > 1) return false;                // a leading zero
  if (i == xml.size()) return !(zeroWhole && digitsBegin == 1);  // "-0" reads "0"
  if (xml[i] != '.') return false;
  const qsizetype fractionBegin = ++i;
  while (i < xml.size() && xml[i] >= '0' && xml[i] <= '9') ++i;
  if (i != xml.size() || i == fractionBegin || xml.back() == '0') return false;
  // Significant digits, counted from the first that is not 0.
  qsizetype first = digitsBegin;
  while (xml[first] == '0' || xml[first] == '.') ++first;
  const qsizetype significant = xml.size() - first - (first < fractionBegin ? 1 : 0);
  return significant <= 15;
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
  char buffer[48];
  char *end = buffer;
  switch (kind) {
    case DateKind::Time:
      end = putClock(buffer, seconds / 3600, minute, second);
      break;
    case DateKind::Duration:
      end = putClock(buffer, days * 24 + seconds / 3600, minute, second);
      break;
    case DateKind::Date:
      end = putDate(buffer, days, date1904);
      break;
    case DateKind::DateTime:
      end = putDate(buffer, days, date1904);
      *end++ = ' ';
      end = putClock(end, seconds / 3600, minute, second);
      break;
    case DateKind::None:
      return numberText(serial);
  }
  return QString::fromLatin1(buffer, end - buffer);
}

}  // namespace qz::office

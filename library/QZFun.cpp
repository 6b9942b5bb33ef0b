/*
 * Gathers small helpers for SQL literals, paths, text parts, date picking, money parsing and
 * rounding to text. They keep no state between calls and differ in how they treat bad input: the
 * SQL date literals throw EConvertError, while MoneyTextToFloat and RoundToText fall back to zero.
 * trimBlanks and parseNumber are private to the file and serve the functions that read user text.
 */
#include "library/QZFun.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cmath>

#include "library/SelectDateUnit.h"
#include "platform/core/DateFormats.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Rounding.h"
#include "platform/ui/Messages.h"

namespace {

// Blanks as the program trims them: every character up to and including the space.
QString trimBlanks(const QString &text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= ' ') ++begin;
  while (end > begin && text[end - 1].unicode() <= ' ') --end;
  return text.mid(begin, end - begin);
}

// A plain decimal number: sign, digits with an optional point, optional exponent. Nothing
// else: no "inf", "nan", hexadecimal or digits of other scripts.
bool parseNumber(const QString &text, double *value) {
  QByteArray bytes;
  bytes.reserve(text.size());
  // Rejecting everything from 128 up makes the narrowing to char lossless and keeps digits of
  // other scripts out.
  for (QChar c : text) {
    if (c.unicode() >= 128) return false;
    bytes.append(char(c.unicode()));
  }
  qsizetype i = 0;
  const qsizetype n = bytes.size();
  if (i < n && (bytes[i] == '+' || bytes[i] == '-')) ++i;
  const qsizetype numberStart = i;
  qsizetype digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i, ++digits;
  if (i < n && bytes[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i, ++digits;
  }
  // Digits on either side of the point are enough, so "5." and ".5" pass while "." and "-" fail.
  if (digits == 0) return false;
  if (i < n && (bytes[i] == 'e' || bytes[i] == 'E')) {
    ++i;
    if (i < n && (bytes[i] == '+' || bytes[i] == '-')) ++i;
    qsizetype exponentDigits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != n) return false;
  double result = 0;
  // from_chars does not accept a leading "+", so it starts after the sign, which is put back at
  // the end. A value out of double's range, such as "1e999", fails here although its syntax is
  // valid.
  const char *first = bytes.constData() + numberStart;
  const char *last = bytes.constData() + n;
  const auto [end, ec] = std::from_chars(first, last, result);
  if (ec != std::errc() || end != last || !std::isfinite(result)) return false;
  *value = numberStart > 0 && bytes[0] == '-' ? -result : result;
  return true;
}

}  // namespace

TFieldsData shownColumn(const QString &fieldName, const QString &caption, const QString &kind,
                        const QString &findCode, bool required) {
  TFieldsData column;
  column.FieldName = fieldName;
  column.Caption = caption;
  column.Kind = kind;
  column.FindCode = findCode;
  column.Required = required;
  column.Visible = true;
  return column;
}

// Inner quotes are doubled before the outer ones are added: O'Brien becomes 'O''Brien'.
QString QuotedStr(const QString &value) {
  QString doubled = value;
  doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Month first: 5 March 2024 gives '03/05/2024', quotes included.
QString SqlDateLiteral(const QDate &date) {
  if (!date.isValid()) throw EConvertError(QStringLiteral("'' is not a valid date"));
  return QLatin1Char('\'') + qz::dates::formatDate(date, QStringLiteral("MM'/'DD'/'YYYY")) +
         QLatin1Char('\'');
}

QString SqlDateLiteral(const QString &dateText) {
  QDate date;
  if (!qz::dates::tryParseDate(dateText, &date))
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(dateText));
  return SqlDateLiteral(date);
}

// The separator itself is dropped, so a file directly under "/" gives an empty string; a path
// without a separator comes back whole.
QString ExtractDirNoSlash(const QString &path) {
  const qsizetype at = path.lastIndexOf(QDir::separator());
  return at < 0 ? path : path.left(at);
}

bool DirectoryExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString GetTempDir() {
  QString dir = QDir::tempPath();
  if (!dir.endsWith(QDir::separator())) dir += QDir::separator();
  return dir;
}

// Parts count from 0, and -1 asks for the last one: "a,b,c" gives "b" for 1 and "c" for -1. An
// index past the end gives an empty string. An empty delimiter never matches, so the whole text is
// part 0.
QString GetDelimitedPart(const QString &text, const QString &delimiter, int index) {
  QString rest = text;
  for (int count = 0;; ++count) {
    const qsizetype at = delimiter.isEmpty() ? -1 : rest.indexOf(delimiter);
    if (count == index) return at < 0 ? rest : rest.left(at);
    if (at < 0) return index == -1 ? rest : QString();
    rest = rest.mid(at + delimiter.size());
  }
}

// Keeps the rightmost `width` characters: "42" at width 5 gives "00042", but "12345" at width 3
// loses its front and gives "345". At most nine zeros are added.
QString ZeroPad(const QString &text, int width) {
  if (width <= 0) return QString();
  return (QStringLiteral("000000000") + text).right(width);
}

QString SelectDate(const QString &text, const QString &defaultDateText) {
  QString dateText = text;
  const qsizetype colon = dateText.indexOf(QLatin1Char(':'));
  // Cuts off a time by dropping the two characters before the first colon: in "2024/01/02 10:30"
  // the colon is at 13, so 11 characters stay and the trim removes the blank. The max covers a
  // colon nearer the start.
  if (colon >= 0) dateText = trimBlanks(dateText.left(std::max<qsizetype>(0, colon - 2)));

  TDateForm form;
  QDate preset;
  // The default counts only when no date text is left; text that fails to parse leaves the
  // calendar's own selection.
  if (!dateText.isEmpty()) {
    if (qz::dates::tryParseDate(dateText, &preset)) form.Calendar->setSelectedDate(preset);
  } else if (qz::dates::tryParseDate(defaultDateText, &preset)) {
    form.Calendar->setSelectedDate(preset);
  }
  ForceForegroundFocus(&form);
  // Cancelling gives an empty string, which callers must tell apart from a date.
  if (qz::execDialog(form) != qz::mrOk) return QString();
  return qz::dates::formatDate(form.Calendar->selectedDate(), QStringLiteral("yyyy/mm/dd"));
}

int MaxOf(int a, int b) { return a > b ? a : b; }
int MinOf(int a, int b) { return a < b ? a : b; }

double MoneyTextToFloat(const QString &text) {
  QString s = text;
  const qsizetype yuan = s.indexOf(QChar(0xFFE5));
  if (yuan >= 0) s = s.mid(yuan + 1);
  s = trimBlanks(s);
  // Trims again after each removal, since a comma at either end may have shielded a blank from the
  // first trim.
  for (qsizetype comma; (comma = s.indexOf(QLatin1Char(','))) >= 0;) {
    s.remove(comma, 1);
    s = trimBlanks(s);
  }
  if (s.isEmpty()) return 0;
  double value = 0;
  // Unreadable text gives 0, the same as a real zero.
  return parseNumber(s, &value) ? value : 0;
}

QString RoundToText(int decimals, const QString &roundingMode, double value) {
  // Anything outside 1 to 9 means no decimals.
  const int d = decimals >= 1 && decimals <= 9 ? decimals : 0;
  // Units of the first decimal after the kept ones that each mode adds before rounding.
  int adjustment = 0;
  bool byMode = true;
  if (roundingMode == QStringLiteral("五舍六入"))
    adjustment = -1;
  else if (roundingMode == QStringLiteral("三舍四入"))
    adjustment = 1;
  else if (roundingMode == QStringLiteral("二舍三入"))
    adjustment = 2;
  else if (roundingMode == QStringLiteral("一舍二入"))
    adjustment = 3;
  else
    byMode = false;

  QString result;
  // The modes shift the digit after the kept ones, then round: with two decimals, "五舍六入" turns
  // 1.235 into 1.234 and so 1.23, while "二舍三入" turns 1.234 into 1.236 and so 1.24. Infinity and
  // NaN leave the result empty, which ends as "0".
  if (std::isfinite(value)) {
    result = byMode
                 ? qz::Decimal::fromDouble(value, d + 1).addUnits(adjustment).rounded(d).toString()
                 : qz::formatFixed(value, d);
  }
  result = trimBlanks(result);
  return result.isEmpty() ? QStringLiteral("0") : result;
}

/*
 * Turns report texts and numbers into values to print, and sizes in pixels into drawing rectangles
 * and paper sizes. The functions keep no state between calls; what they need comes in as arguments
 * and goes back as a value. Bad input does not throw here: a missing piece comes back empty and a
 * faulty sum comes back with its list of problems. Results that must fit a page or a 32-bit field
 * are worked out in 64 bits or double and limited at the end.
 */
#include "reports/ReportValues.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/core/Rounding.h"
#include "platform/db/FieldText.h"

namespace qz::report {

QString asciiUpper(const QString &text) {
  QString out = text;
  for (QChar &c : out)
    if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

namespace {

// Takes the sign off first, since otherwise "-123" would count as four characters and become
// "-,123". A comma goes before a digit when the digits left, itself included, are a multiple of
// three: "-1234567.50" becomes "-1,234,567.50". The fraction is appended untouched.
QString groupThousands(const QString &fixed) {
  const bool negative = fixed.startsWith('-');
  const QString magnitude = negative ? fixed.mid(1) : fixed;
  const qsizetype point = magnitude.indexOf('.');
  const QString digits = point < 0 ? magnitude : magnitude.left(point);
  QString grouped;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits.at(i);
  }
  if (point >= 0) grouped += magnitude.mid(point);
  return negative ? QStringLiteral("-") + grouped : grouped;
}

bool isBlank(QChar c) { return c == ' ' || c == '\t'; }

// A term's column: digits with blanks around them; -1 when it is no whole number. Columns too
// large for any data line read as 1000.
int termColumn(const QString &term) {
  qsizetype from = 0, to = term.size();
  while (from < to && isBlank(term.at(from))) ++from;
  while (to > from && isBlank(term.at(to - 1))) --to;
  if (from == to) return -1;
  for (qsizetype i = from; i < to; ++i)
    if (term.at(i) < '0' || term.at(i) > '9') return -1;
  while (from < to - 1 && term.at(from) == '0') ++from;
  // Leading zeros are gone by now, so "0007" is 7 and "000" keeps one zero. Cutting off at three
  // digits keeps toInt from overflowing, and 1000 lies beyond SumPositions, so such a column adds
  // nothing.
  if (to - from > 3) return 1000;
  return term.mid(from, to - from).toInt();
}

}  // namespace

QString formatDisplayNumber(const QString &format, double value) {
  static const QRegularExpression designer(QStringLiteral(R"(^0(,?)(?:\.(0+))?$)"));
  const QRegularExpressionMatch m = designer.match(format);
  if (!m.hasMatch()) return qz::db::formatFloat(format, value);
  // The count of zeros after the point is the number of decimals, and a format without a point
  // captures none: 1234.5 under "0,.00" gives "1,234.50".
  const QString fixed = qz::formatFixed(value, int(m.capturedLength(2)));
  return m.capturedLength(1) > 0 ? groupThousands(fixed) : fixed;
}

SetDataLine parseSetDataLine(const QString &line) {
  const qsizetype open = line.indexOf('(');
  const qsizetype comma = line.indexOf(',');
  const qsizetype close = line.indexOf(')');
  auto between = [&line](qsizetype after, qsizetype before) {
    // The three characters are searched independently, so they may be absent or out of order.
    // "V(3)" has no comma and leaves both arguments empty.
    if (after < 0 || before < 0 || before <= after) return QString();
    return line.mid(after + 1, before - after - 1);
  };
  SetDataLine parsed;
  parsed.verb = open < 0 ? QString() : line.left(open);
  parsed.first = between(open, comma);
  parsed.second = between(comma, close);
  return parsed;
}

SumEvaluation evaluateSum(const QString &text, int keywordLength, const SumArray &sums) {
  SumEvaluation result;
  const qsizetype close = text.indexOf(')');
  if (close < 0 || close < keywordLength) {
    result.problems << SumProblem::Syntax;
    return result;
  }
  const QString expression = text.mid(keywordLength, close - keywordLength);
  double value = 0;
  // Adds one term with its sign; false when it is no whole number.
  auto take = [&](int sign, const QString &term) {
    const int column = termColumn(term);
    if (column < 0) {
      result.problems << SumProblem::Syntax;
      return false;
    }
    if (column == 0) result.problems << SumProblem::ZeroTerm;
    if (column >= 1 && column <= SumPositions) value += sign * sums[size_t(column - 1)];
    return true;
  };
  int sign = 1;
  QString term;
  // An operator closes the term before it and sets the sign of the next, so "1+3-2" adds positions
  // 0 and 2 and subtracts position 1. A leading "-" closes an empty term and is therefore a syntax
  // problem. The last term has no operator after it and is taken after the loop.
  for (const QChar c : expression) {
    if (c != '+' && c != '-') {
      term += c;
      continue;
    }
    if (!take(sign, term)) return result;
    sign = c == '+' ? 1 : -1;
    term.clear();
  }
  if (!take(sign, term)) return result;
  result.value = value;
  result.complete = true;
  return result;
}

ReportRect pictureRect(const ReportRect &cell, const QSize &picture) {
  const qint64 cellWidth = qint64(cell.Right) - cell.Left;
  const qint64 cellHeight = qint64(cell.Bottom) - cell.Top;
  // A picture 40 wide in a cell 100 wide gives 30.5, which rounds to 30. One 120 wide gives -10,
  // raised to 0 below, and its right edge stops at the cell's.
  const qint64 across = qz::roundHalfEven(double(cellWidth - picture.width()) / 2 + 0.5);
  const qint64 down = qz::roundHalfEven(double(cellHeight - picture.height()) / 2);
  const qint64 left = cell.Left + qMax<qint64>(0, across);
  const qint64 top = cell.Top + std::clamp<qint64>(down, 0, 3);
  return {clampToPage(left), clampToPage(top),
          clampToPage(qMin<qint64>(left + picture.width(), cell.Right)),
          clampToPage(qMin<qint64>(top + picture.height(), cell.Bottom))};
}

UserPaper userPaperOf(qint32 pageWidth, qint32 pageHeight) {
  auto tenths = [](double value) {
    return qint32(std::clamp<qint64>(qz::roundHalfEven(value), 0, 0x7FFFFFFF));
  };
  // The length comes first and is taken from the height: a page of 758 by 1037 pixels gives length
  // 2970 and width 2100.
  return {tenths(pageHeight / 3.49158249158 * 10), tenths(pageWidth / 3.6095238 * 10)};
}

}  // namespace qz::report

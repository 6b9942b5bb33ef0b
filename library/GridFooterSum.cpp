#include "library/GridFooterSum.h"

#include <cmath>

#include "library/QZFun.h"
#include "platform/db/FieldText.h"

namespace qz {
namespace {

constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr qint64 kScale[] = {100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};

}  // namespace

void FooterSum::addUnits(__int128 units, int decimals) {
  units_ += units;
  decimals_ = std::max(decimals_, std::min(decimals, MaxDecimals));
}

void FooterSum::count(const QVariant &stored) {
  if (!stored.isNull() && stored.isValid()) ++count_;
}

void FooterSum::add(const QVariant &stored) {
  const int type = stored.typeId();
  if (type == QMetaType::Double) {  // the usual case first
    ++count_;
    addDouble(stored.toDouble());
    return;
  }
  if (stored.isNull() || !stored.isValid()) return;
  ++count_;
  switch (type) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      addUnits(__int128(stored.toLongLong()) * kScale[0], 0);
      return;
    default:
      break;
  }
  const QString text = stored.toString();
  if (!addText(text)) addDouble(MoneyTextToFloat(text));
}

void FooterSum::addDouble(double value) {
  if (!std::isfinite(value)) return;
  // The value as the fewest decimals give it back exactly: what its text shows. Below 10^15 a
  // decimal that gives the value back is the same at any count of decimals, so the count seen
  // so far is tried first; only a value with more decimals searches further.
  auto exactAt = [&](int k, qint64 &whole) {
    const double scaled = value * kPow10[k];
    if (std::fabs(scaled) >= 1e15) return false;
    // Nearest whole number, halves to even (as nearbyint), without a library call.
    const double w = (scaled + 6755399441055744.0) - 6755399441055744.0;
    whole = qint64(w);
    return w / kPow10[k] == value;
  };
  qint64 whole = 0;
  if (exactAt(decimals_, whole)) {
    units_ += __int128(whole) * kScale[decimals_];
    return;
  }
  for (int k = decimals_ + 1; k <= MaxDecimals; ++k) {
    if (exactAt(k, whole)) {
      addUnits(__int128(whole) * kScale[k], k);
      return;
    }
  }
  // More decimals, or too large for the short way: from its text (15 significant digits).
  const QString text = qz::db::floatToText(value);
  if (!addText(text)) {
    // An exponent form: the value rounded to the units kept.
    const double units = std::round(value * kPow10[MaxDecimals]);
    if (std::fabs(units) < 1.7e38) addUnits(__int128(units), MaxDecimals);
  }
}

bool FooterSum::addText(const QString &raw) {
  // As a money text reads it: after the first "￥", blanks around it and thousands commas
  // ignored. Read in place, without copies: most values are plain numbers.
  const QChar *p = raw.constData();
  const QChar *end = p + raw.size();
  for (const QChar *q = p; q < end; ++q)
    if (q->unicode() == 0xFFE5) {
      p = q + 1;
      break;
    }
  while (p < end && p->unicode() <= ' ') ++p;
  while (end > p && (end - 1)->unicode() <= ' ') --end;
  if (p == end) return true;  // an empty text reads as 0
  bool negative = false;
  if (*p == QLatin1Char('-') || *p == QLatin1Char('+')) negative = *p++ == QLatin1Char('-');
  __int128 units = 0;
  int digits = 0, decimals = 0;
  bool point = false, roundUp = false;
  for (; p < end; ++p) {
    const char16_t c = p->unicode();
    if (c == ',') continue;
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    if (point) ++decimals;
    if (decimals > MaxDecimals) {
      // Beyond the decimals kept: only the first one counts, for rounding.
      if (decimals == MaxDecimals + 1) roundUp = c >= '5';
      continue;
    }
    if (digits - decimals > 27) return false;  // beyond any sum
    units = units * 10 + (c - '0');
  }
  if (digits == 0) return false;
  if (roundUp) ++units;
  units *= kScale[std::min(decimals, MaxDecimals)];
  addUnits(negative ? -units : units, decimals);
  return true;
}

QString FooterSum::text() const {
  const bool negative = units_ < 0;
  unsigned __int128 magnitude = negative ? (unsigned __int128)(-units_) : units_;
  QString digits;
  do {
    digits.prepend(QChar('0' + int(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude > 0);
  while (digits.size() <= MaxDecimals) digits.prepend(QLatin1Char('0'));
  QString whole = digits.left(digits.size() - MaxDecimals);
  QString fraction = digits.right(MaxDecimals);
  while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  QString out = negative ? QStringLiteral("-") + whole : whole;
  if (!fraction.isEmpty()) out += QLatin1Char('.') + fraction;
  return out;
}

double FooterSum::toDouble() const { return double(units_) / kPow10[MaxDecimals]; }

}  // namespace qz

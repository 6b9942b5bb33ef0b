#include "library/GridFooterSum.h"

#include <cmath>

#include "library/QZFun.h"
#include "platform/db/FieldText.h"

namespace qz {
namespace {

constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr qint64 kScale[] = {100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};

// Exact decimal digits of a plain number text: sign, digits, at most one point. False for
// anything else (exponents, blanks inside, other characters).
bool parsePlain(const QString &text, bool &negative, QString &digits, int &decimals) {
  int i = 0;
  const int n = int(text.size());
  negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  digits.clear();
  decimals = 0;
  bool point = false;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits += c;
      if (point) ++decimals;
    } else {
      return false;
    }
  }
  return !digits.isEmpty();
}

}  // namespace

void FooterSum::addUnits(__int128 units, int decimals) {
  units_ += units;
  decimals_ = std::max(decimals_, std::min(decimals, MaxDecimals));
}

void FooterSum::add(const QVariant &stored) {
  if (stored.isNull() || !stored.isValid()) return;
  ++count_;
  switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      addUnits(__int128(stored.toLongLong()) * kScale[0], 0);
      return;
    case QMetaType::Double:
      addDouble(stored.toDouble());
      return;
    default:
      break;
  }
  const QString text = stored.toString();
  if (!addText(text)) addDouble(MoneyTextToFloat(text));
}

void FooterSum::addDouble(double value) {
  if (!std::isfinite(value)) return;
  // The value as the fewest decimals give it back exactly: what its text shows.
  for (int k = 0; k <= MaxDecimals; ++k) {
    const double scaled = value * kPow10[k];
    if (std::fabs(scaled) >= 9e15) break;
    const double whole = std::nearbyint(scaled);
    if (whole / kPow10[k] == value) {
      addUnits(__int128(qint64(whole)) * kScale[k], k);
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
  // As a money text reads it: after the first "￥", trimmed, without thousands commas.
  QString text = raw;
  const int yuan = int(text.indexOf(QChar(0xFFE5)));
  if (yuan >= 0) text = text.mid(yuan + 1);
  text = text.trimmed();
  text.remove(QLatin1Char(','));
  text = text.trimmed();
  if (text.isEmpty()) return true;  // an empty text reads as 0
  bool negative;
  QString digits;
  int decimals;
  if (!parsePlain(text, negative, digits, decimals)) return false;
  // Rounded to the decimals kept, halves away from zero.
  bool roundUp = false;
  if (decimals > MaxDecimals) {
    roundUp = digits[digits.size() - (decimals - MaxDecimals)] >= '5';
    digits.chop(decimals - MaxDecimals);
  }
  if (digits.size() - std::min(decimals, MaxDecimals) > 27) return false;  // beyond any sum
  __int128 units = 0;
  for (QChar c : digits) units = units * 10 + (c.unicode() - '0');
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

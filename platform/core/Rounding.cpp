/*
 * Rounds on strings of decimal digits instead of binary fractions. A double enters through
 * Decimal::fromDouble, which takes its shortest decimal text, cuts it at the wanted scale and
 * rounds on the first digit dropped. addUnits and rounded then work on those digits as in written
 * arithmetic, and toString puts the point back. The magnitude helpers know neither sign nor scale,
 * so their callers choose the sign.
 */
#include "platform/core/Rounding.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>

namespace qz {
namespace {

// Keeps at least one digit, so that zero is exactly "0", the form isZero compares with.
QByteArray stripLeadingZeros(QByteArray digits) {
  int i = 0;
  while (i + 1 < digits.size() && digits[i] == '0') ++i;
  digits.remove(0, i);
  return digits.isEmpty() ? QByteArray("0") : digits;
}

// Adds one to a magnitude.
void increment(QByteArray &digits) {
  // Trailing nines become zeros until a digit can take the one: "199" gives "200". When all are
  // nines the number grows, "99" to "100".
  int i = int(digits.size()) - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i < 0)
    digits.prepend('1');
  else
    ++digits[i];
}

// Holds only for digits without leading zeros, where the longer magnitude is the larger; equal
// lengths compare digit by digit.
int compareMagnitudes(const QByteArray &a, const QByteArray &b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return std::clamp(a.compare(b), -1, 1);
}

QByteArray addMagnitudes(const QByteArray &a, const QByteArray &b) {
  QByteArray out;
  int carry = 0;
  // A carry left after both numbers run out still gets its own digit: 95 + 7 gives "102".
  for (int i = int(a.size()) - 1, j = int(b.size()) - 1; i >= 0 || j >= 0 || carry; --i, --j) {
    int sum = carry + (i >= 0 ? a[i] - '0' : 0) + (j >= 0 ? b[j] - '0' : 0);
    out.prepend(char('0' + sum % 10));
    carry = sum / 10;
  }
  return stripLeadingZeros(out);
}

// a - b for a >= b.
QByteArray subtractMagnitudes(const QByteArray &a, const QByteArray &b) {
  QByteArray out = a;
  int borrow = 0;
  for (int i = int(a.size()) - 1, j = int(b.size()) - 1; i >= 0; --i, --j) {
    int diff = (a[i] - '0') - borrow - (j >= 0 ? b[j] - '0' : 0);
    borrow = diff < 0;
    // Adding 10 keeps the digit in range after a borrow: 102 - 7 yields 5, 9 and 0 from the right,
    // "095", which is then stripped to "95".
    out[i] = char('0' + (diff + 10) % 10);
  }
  return stripLeadingZeros(out);
}

}  // namespace

Decimal Decimal::fromDouble(double value, int scale) {
  Decimal result;
  result.scale_ = std::max(0, scale);
  if (!std::isfinite(value)) return result;

  // The shortest text that reads back as the same double: the number as it was written.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return result;
  const QByteArray text(buffer, int(end - buffer));

  QByteArray mantissa;
  int pointAt = -1;
  int exponent = 0;
  bool negative = false;
  for (int i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-') {
      negative = true;
    } else if (c == '.') {
      // The point itself is not stored, only how many digits stand before it.
      pointAt = int(mantissa.size());
    } else if (c == 'e' || c == 'E') {
      exponent = text.mid(i + 1).toInt();
      break;
    } else {
      mantissa.append(c);
    }
  }
  // value = 0.mantissa × 10^intDigits
  int intDigits = (pointAt < 0 ? int(mantissa.size()) : pointAt) + exponent;
  // A small number such as 1e-05 has mantissa "1" and intDigits 1 - 5 = -4; four zeros in front
  // make it "00001" with nothing before the point.
  if (intDigits < 0) {
    mantissa.prepend(QByteArray(-intDigits, '0'));
    intDigits = 0;
  }
  const int kept = intDigits + result.scale_;
  if (mantissa.size() < kept) mantissa.append(QByteArray(kept - mantissa.size(), '0'));
  // For 0.125 at scale 2 the mantissa is "0125" and kept is 3, so the digit dropped is '5' and
  // "012" becomes "013". Only this digit matters, which sends halves away from zero.
  const bool roundUp = mantissa.size() > kept && mantissa[kept] >= '5';
  QByteArray digits = mantissa.left(kept);
  if (digits.isEmpty()) digits = "0";
  if (roundUp) increment(digits);
  result.digits_ = stripLeadingZeros(digits);
  result.negative_ = negative;
  return result;
}

bool Decimal::isZero() const { return digits_ == "0"; }

Decimal Decimal::addUnits(qint64 units) const {
  Decimal result = *this;
  if (units == 0) return result;
  const bool unitsNegative = units < 0;
  // The magnitude of the units, without overflowing on the smallest qint64.
  const quint64 magnitude = unitsNegative ? quint64(-(units + 1)) + 1 : quint64(units);
  const QByteArray unitDigits = QByteArray::number(magnitude);
  const bool selfNegative = negative_ && !isZero();
  // Zero has no sign of its own and takes that of the units. With unlike signs the smaller
  // magnitude is taken from the larger, whose sign wins: 0.05 plus -7 units gives -0.02.
  if (isZero() || selfNegative == unitsNegative) {
    result.digits_ = addMagnitudes(digits_, unitDigits);
    result.negative_ = isZero() ? unitsNegative : selfNegative;
  } else if (compareMagnitudes(digits_, unitDigits) >= 0) {
    result.digits_ = subtractMagnitudes(digits_, unitDigits);
    result.negative_ = selfNegative;
  } else {
    result.digits_ = subtractMagnitudes(unitDigits, digits_);
    result.negative_ = unitsNegative;
  }
  if (result.isZero()) result.negative_ = false;
  return result;
}

Decimal Decimal::rounded(int scale) const {
  scale = std::max(0, scale);
  Decimal result = *this;
  result.scale_ = scale;
  if (scale >= scale_) {
    // Zero stays "0" at every scale, since padding would give it leading zeros.
    if (!isZero()) result.digits_.append(QByteArray(scale - scale_, '0'));
    return result;
  }
  const int cut = scale_ - scale;
  const int keptLength = int(digits_.size()) - cut;
  char roundDigit = '0';
  QByteArray kept;
  if (keptLength > 0) {
    kept = digits_.left(keptLength);
    roundDigit = digits_[keptLength];
  } else {
    kept = "0";
    // With no digit kept, the first one still decides: 0.05 to one decimal gives 0.1. To none,
    // keptLength is -1, the dropped tenth is an unstored zero, and the result is 0.
    if (keptLength == 0) roundDigit = digits_[0];
  }
  if (roundDigit >= '5') increment(kept);
  result.digits_ = stripLeadingZeros(kept);
  if (result.isZero()) result.negative_ = false;
  return result;
}

QString Decimal::toString() const {
  QByteArray digits = digits_;
  // Ensures a digit before the point: "5" at scale 2 becomes "005" and then "0.05".
  if (digits.size() < scale_ + 1) digits.prepend(QByteArray(scale_ + 1 - digits.size(), '0'));
  QByteArray text = digits;
  if (scale_ > 0) text.insert(text.size() - scale_, '.');
  if (isNegative()) text.prepend('-');
  return QString::fromLatin1(text);
}

QString formatFixed(double value, int decimals) {
  return Decimal::fromDouble(value, std::max(0, decimals)).toString();
}

qint64 roundHalfEven(double value) {
  const int saved = std::fegetround();
  // nearbyint follows the thread's rounding mode, so halves go to even only under this one; the
  // caller's mode is put back afterwards.
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  std::fesetround(saved);
  return qint64(rounded);
}

}  // namespace qz

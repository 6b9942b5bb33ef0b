#pragma once
// The program's one way of rounding numbers for display and storage. Fixed-notation texts are
// rounded on the number's shortest decimal form, halves away from zero (0.125 → "0.13",
// 2.5 → "3", -2.5 → "-3"), never through printf, whose binary rounding gives "2" and "0.12".
// Where a window rounds to a whole number "halves to even", roundHalfEven does it.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace qz {

// A decimal number held exactly: sign, digits of the magnitude, and the count of those digits
// that are decimals (value = ±digits × 10^-scale).
class Decimal {
 public:
  Decimal() = default;
  // `value` rounded to `scale` decimals (0 or more), halves away from zero. A value that is not
  // finite gives 0.
  static Decimal fromDouble(double value, int scale);

  int scale() const { return scale_; }
  bool isZero() const;
  bool isNegative() const { return negative_ && !isZero(); }
  // Adds `units` of the last decimal place (10^-scale each); the sign may change.
  Decimal addUnits(qint64 units) const;
  // Rounded to fewer (or padded to more) decimals, halves away from zero.
  Decimal rounded(int scale) const;
  // Fixed notation with exactly scale() decimals, "-" before negative values, no separators.
  QString toString() const;

 private:
  bool negative_ = false;
  QByteArray digits_ = "0";  // magnitude, most significant first, no leading zeros
  int scale_ = 0;
};

// `value` in fixed notation with `decimals` decimals (negative counts as 0), halves away from
// zero: the "%.*f" of the program.
QString formatFixed(double value, int decimals);

// Nearest whole number, halves to the even one (2.5 → 2, 3.5 → 4, -2.5 → -2).
qint64 roundHalfEven(double value);

}  // namespace qz

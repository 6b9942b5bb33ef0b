/*
 * Turns an amount text into Chinese capital words. MoneyToChineseCapitals works on the number's
 * text with two decimals and splits it at the point: the integer digits go to CapitalInteger, the
 * point and the two decimals to CapitalCents. CapitalInteger cuts its digits into groups of four
 * from the right, and CapitalGroup words each group. These steps expect plain digits and do not
 * check for other characters.
 */
#include "library/OtherFunUnit.h"

#include <cmath>

#include "library/QZFun.h"
#include "platform/core/Rounding.h"

namespace {

const QString kOutOfRange = QStringLiteral("所处理数据超出范围!");

bool allZeros(const QString &digits) {
  for (QChar c : digits)
    if (c != QLatin1Char('0')) return false;
  return true;
}

}  // namespace

QString CapitalDigit(int digit) {
  static const char16_t *const numerals[] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                             u"伍", u"陆", u"柒", u"捌", u"玖"};
  if (digit < 0 || digit > 9) return QString();
  return QString::fromUtf16(numerals[digit]);
}

QString CapitalGroup(const QString &digits) {
  static const char16_t *const places[] = {u"", u"拾", u"佰", u"仟"};
  const qsizetype n = digits.size();
  if (n < 1 || n > 4) return QString();
  // A group of four zeros is silent, so 10000 ends after "万".
  if (allZeros(digits)) return (n == 2 || n == 3) ? QStringLiteral("零") : QString();

  QString words;
  bool seenNonZero = false;
  bool zeroPending = false;
  for (qsizetype i = 0; i < n; ++i) {
    const int digit = digits[i].unicode() - '0';
    if (digit == 0) {
      // Leading zeros give the one "零" a group starts with; zeros between digits give one "零";
      // trailing zeros are silent.
      zeroPending = true;
      continue;
    }
    if (zeroPending) words += QStringLiteral("零");
    zeroPending = false;
    seenNonZero = true;
    // The place depends on the distance from the right: in "305" the 3 has index 0 and takes
    // places[2], giving 叁佰零伍.
    words += CapitalDigit(digit) + QString::fromUtf16(places[n - 1 - i]);
  }
  return seenNonZero ? words : QString();
}

// Expects the point and two digits: ".05" gives 零伍分, ".50" gives 伍角, ".00" gives ''.
QString CapitalCents(const QString &fraction) {
  if (fraction.size() != 3) return QString();
  const int tenths = fraction[1].unicode() - '0';
  const int hundredths = fraction[2].unicode() - '0';
  if (tenths == 0 && hundredths == 0) return QString();
  if (tenths == 0) return QStringLiteral("零") + CapitalDigit(hundredths) + QStringLiteral("分");
  if (hundredths == 0) return CapitalDigit(tenths) + QStringLiteral("角");
  return CapitalDigit(tenths) + QStringLiteral("角") + CapitalDigit(hundredths) +
         QStringLiteral("分");
}

QString CapitalInteger(const QString &digits) {
  const qsizetype n = digits.size();
  if (n > 12) {
    ShowPromptMessage(kOutOfRange);
    return QString();
  }
  if (n <= 4) return CapitalGroup(digits);
  if (n <= 8)
    return CapitalGroup(digits.left(n - 4)) + QStringLiteral("万") + CapitalGroup(digits.right(4));

  // Nine to twelve digits: 123456789 is cut into "1", "2345" and "6789".
  const QString tenThousands = digits.mid(n - 8, 4);
  const QString units = digits.right(4);
  QString words = CapitalGroup(digits.left(n - 8)) + QStringLiteral("亿");
  if (!allZeros(tenThousands)) {
    words += CapitalGroup(tenThousands) + QStringLiteral("万");
  } else if (!allZeros(units) && units[0] != QLatin1Char('0')) {
    // 100001000: no "万" for the empty group, and one "零" where it stood (壹亿零壹仟).
    words += QStringLiteral("零");
  }
  return words + CapitalGroup(units);
}

QString MoneyToChineseCapitals(const QString &amount) {
  const QString text = amount.isEmpty() ? QStringLiteral("0") : amount;
  const bool minusFirst = text.startsWith(QLatin1Char('-'));
  const double value = MoneyTextToFloat(minusFirst ? text.mid(1) : text);
  // The sign also counts where the number itself carries it (" -12", "￥-12").
  const bool negative = minusFirst || value < 0;

  // All later tests use the rounded text, so 0.999 is worded as 1.00 and -0.001 counts as zero and
  // gives ''.
  const QString fixed = qz::formatFixed(std::fabs(value), 2);
  const qsizetype point = fixed.indexOf(QLatin1Char('.'));
  const QString integerPart = fixed.left(point);
  const QString fraction = fixed.mid(point);
  // Tested before any words are built; CapitalInteger would answer '' for the integer part alone,
  // and "元" would still follow.
  if (integerPart.size() > 12) {
    ShowPromptMessage(kOutOfRange);
    return QString();
  }
  if (integerPart == QStringLiteral("0") && fraction == QStringLiteral(".00")) return QString();

  QString words = negative ? QStringLiteral("负") : QString();
  // Below one yuan no "元" is written: 0.5 → 伍角整, -0.5 → 负伍角整.
  if (integerPart != QStringLiteral("0"))
    words += CapitalInteger(integerPart) + QStringLiteral("元");
  words += CapitalCents(fraction);
  // "整" closes an amount that has no fen: 12.30 gives 壹拾贰元叁角整.
  if (!words.contains(QStringLiteral("分"))) words += QStringLiteral("整");
  return words;
}

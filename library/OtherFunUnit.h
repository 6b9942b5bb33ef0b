#pragma once
// Amounts in the Chinese capital numerals of financial documents, as the report templates
// print them: 1234.5 → 壹仟贰佰叁拾肆元伍角整, -12.34 → 负壹拾贰元叁角肆分.
#include <QString>

// The capital words of an amount text (read with MoneyTextToFloat, rounded to fen). '' for an
// amount of 0 or a text that is no number. Amounts of 10^12 and more show the prompt
// "所处理数据超出范围!" and give ''.
QString MoneyToChineseCapitals(const QString &amount);

// The steps, for the amount above only.
QString CapitalDigit(int digit);                // 0-9 → 零 … 玖; '' otherwise
QString CapitalGroup(const QString &digits);    // one to four digits
QString CapitalCents(const QString &fraction);  // "." tenths hundredths
QString CapitalInteger(const QString &digits);  // up to twelve digits

#pragma once
// The program's format function: a format text with "%" specifiers filled from a list of
// values, as the SQL helpers' formatting forms and the windows use it.
//
// A specifier is "%" [index ":"] ["-"] [width] ["." precision] type, width and precision
// being digits or "*" (taken from the next value). Types: "d" (a whole number, precision =
// least digits), "u" (unsigned), "x" (hexadecimal), "f" (fixed, precision decimals, 2 by
// default, halves away from zero), "n" (as "f" with thousands separators), "e" (scientific),
// "g" (shortest, precision significant digits, 15 by default), "s" (the value's text,
// precision = most characters); "%%" is "%".
//
// A value of the wrong kind (a text for "d", a number with decimals for "d") or a malformed
// specifier fails with EConvertError "Format '%d' invalid or incompatible with argument";
// missing values fail the same way. "s" takes any value's text: it writes no quotes, so a
// user's value must reach SQL through QuotedStr first.
#include <QString>
#include <QVariantList>

namespace qz {

QString format(const QString &format, const QVariantList &args);

}  // namespace qz

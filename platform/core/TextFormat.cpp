/*
 * Expands a format text in one pass from left to right. format copies plain characters, reads each
 * specifier's index, justification, width and precision, and then takes the value for its type
 * from the list. A single running position, shared by values and "*" alike, says which argument
 * comes next. Numbers with fixed decimals go through formatFixed, so they round as elsewhere in
 * the program, and whatever cannot be matched ends in invalid, which throws.
 */
#include "platform/core/TextFormat.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Rounding.h"

namespace qz {
namespace {

[[noreturn]] void invalid(const QString &specifier) {
  throw EConvertError(
      QStringLiteral("Format '%1' invalid or incompatible with argument").arg(specifier));
}

// Decides by the stored type, not by convertibility: the text "12" is no whole number here, and
// neither is the double 12.0.
bool isWhole(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

bool isNumber(const QVariant &v) {
  return isWhole(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString withThousands(const QString &fixed) {
  const bool negative = fixed.startsWith(QLatin1Char('-'));
  QString body = negative ? fixed.mid(1) : fixed;
  const qsizetype point = body.indexOf(QLatin1Char('.'));
  QString whole = point < 0 ? body : body.left(point);
  const QString rest = point < 0 ? QString() : body.mid(point);
  // Works from the right, so a comma put in never shifts the places still to come: "1234567" gets
  // one at 4, then at 1, giving "1,234,567". Stopping at 0 avoids a leading comma.
  for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, QLatin1Char(','));
  return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

}  // namespace

QString format(const QString &format, const QVariantList &args) {
  QString out;
  int next = 0;
  const qsizetype n = format.size();
  auto takeArg = [&](const QString &specifier) -> QVariant {
    // The position moves on only after this check, so too few values fail instead of reading past
    // the list.
    if (next >= args.size()) invalid(specifier);
    return args[next++];
  };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    const qsizetype start = i;
    if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    ++i;
    // Reads digits or a "*" at i and leaves i behind them; `given` tells a written 0 from no
    // number at all.
    auto readNumber = [&](int *value, bool *given) {
      *given = false;
      if (i < n && format[i] == QLatin1Char('*')) {
        const QVariant v = takeArg(QStringLiteral("%*"));
        if (!isWhole(v)) invalid(QStringLiteral("%*"));
        *value = v.toInt();
        *given = true;
        ++i;
        return;
      }
      int number = 0;
      while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
        number = number * 10 + (format[i].unicode() - '0');
        *given = true;
        ++i;
      }
      *value = number;
    };
    int number = 0;
    bool given = false;
    readNumber(&number, &given);
    // The number was an index, counted from 0, and the position stays moved: with values a, b, c,
    // "%1:s %s" gives "b c". The width is then read afresh.
    if (given && i < n && format[i] == QLatin1Char(':')) {
      next = number;
      ++i;
      readNumber(&number, &given);
    }
    bool leftJustify = false;
    // A "-" counts only ahead of the width; after one, as in "%5-d", it is taken for the type and
    // fails.
    if (!given && i < n && format[i] == QLatin1Char('-')) {
      leftJustify = true;
      ++i;
      readNumber(&number, &given);
    }
    const int width = given ? number : 0;
    // -1 means no precision, so that each type can apply its own default.
    int precision = -1;
    if (i < n && format[i] == QLatin1Char('.')) {
      ++i;
      bool precisionGiven = false;
      readNumber(&precision, &precisionGiven);
      if (!precisionGiven) precision = 0;
    }
    // The text ended inside a specifier, as in "50%"; the message shows that unfinished piece.
    if (i >= n) invalid(format.mid(start));
    const QChar type = format[i].toLower();
    const QString specifier = QStringLiteral("%") + type;
    QString piece;
    switch (type.unicode()) {
      case 'd':
      case 'u':
      case 'x': {
        const QVariant v = takeArg(specifier);
        if (!isWhole(v)) invalid(specifier);
        const qlonglong value = v.toLongLong();
        if (type == QLatin1Char('x')) {
          // A negative value shows as its 64-bit pattern: -1 gives sixteen F's.
          piece = QString::number(quint64(value), 16).toUpper();
        } else if (type == QLatin1Char('u')) {
          piece = QString::number(quint64(value));
        } else {
          // The magnitude is negated as unsigned, since the smallest 64-bit value has no positive
          // counterpart. The sign waits until the zeros are in: -5 with precision 3 gives "-005".
          piece = QString::number(value < 0 ? -quint64(value) : quint64(value));
        }
        if (precision > piece.size()) piece = piece.rightJustified(precision, QLatin1Char('0'));
        if (type == QLatin1Char('d') && value < 0) piece.prepend(QLatin1Char('-'));
        break;
      }
      case 'f':
      case 'n':
      case 'e':
      case 'g': {
        const QVariant v = takeArg(specifier);
        if (!isNumber(v)) invalid(specifier);
        const double value = v.toDouble();
        if (type == QLatin1Char('f') || type == QLatin1Char('n')) {
          piece = formatFixed(value, precision < 0 ? 2 : precision);
          if (type == QLatin1Char('n')) piece = withThousands(piece);
        } else if (type == QLatin1Char('e')) {
          // Precision counts all significant digits here, while QString::number counts those after
          // the point, hence one less: "%.3e" of 1234.5 gives "1.23E+03".
          piece = QString::number(value, 'E', precision < 0 ? 15 : std::max(0, precision - 1));
        } else {
          piece = QString::number(value, 'g', precision <= 0 ? 15 : precision).toUpper();
        }
        break;
      }
      case 's': {
        const QVariant v = takeArg(specifier);
        piece = v.toString();
        if (precision >= 0 && piece.size() > precision) piece.truncate(precision);
        break;
      }
      default:
        invalid(format.mid(start, i - start + 1));
    }
    // Width only pads with spaces; a longer piece is never cut.
    if (piece.size() < width)
      piece = leftJustify ? piece.leftJustified(width) : piece.rightJustified(width);
    out += piece;
  }
  return out;
}

}  // namespace qz

#pragma once
// The small rules of the report run time that need no dataset and no page: the display formats
// of numbers, the cutting of SetData lines, the sum expressions of total and page-sum cells,
// where a cell's picture is drawn and the paper of a page of its own size. Widget-free.
#include <QList>
#include <QSize>
#include <QString>
#include <array>

#include "reports/ReportCell.h"

namespace qz::report {

// Sums exist for the first 41 cells of the data line (positions 0 to 40).
inline constexpr int SumPositions = 41;
using SumArray = std::array<double, SumPositions>;

// The display format that prints amounts in Chinese capital numerals.
inline QString capitalsFormat() { return QStringLiteral("大写金额"); }

// ASCII letters upper-cased, every other character as it is.
QString asciiUpper(const QString &text);

// A number under a cell's display format. The designer's formats "0", "0.0", "0.00", "0,.00",
// "0,.000" and "0,.0000" (a "," in the integer part groups thousands) are fixed decimals
// rounded by the program's one rounding helper; any other format is a floating-point format
// pattern; an empty one gives the number's shortest text.
QString formatDisplayNumber(const QString &format, double value);

// A SetData line cut at fixed characters, nothing trimmed: the verb before the first "(", the
// first argument up to the first ",", the second up to the first ")"; a piece whose
// characters are missing is empty.
struct SetDataLine {
  QString verb;
  QString first;
  QString second;
};
SetDataLine parseSetDataLine(const QString &line);

// A sum expression: a keyword with its "(", column numbers joined by "+" and "-", ")".
enum class SumProblem {
  Syntax,    // no ")", or a term that is no whole number
  ZeroTerm,  // a term 0
};
struct SumEvaluation {
  double value = 0;
  bool complete = false;       // false: the syntax problem stopped it
  QList<SumProblem> problems;  // in the order met, one message each
};
// Evaluates `text` (keyword of `keywordLength` characters ending in "(") over `sums`. A term is
// decimal digits with blanks around them; column k reads position k - 1, and a column outside
// 1 to 41 counts 0 (0 also reports itself).
SumEvaluation evaluateSum(const QString &text, int keywordLength, const SumArray &sums);

// Where a picture is drawn in a cell: centred across (offset rounded, halves to even, from
// (width difference) / 2 + 0.5), at most 3 pixels below the cell's top, and never starting left
// of or above the cell; right and bottom are limited to the cell's, so a larger picture is
// squeezed into it.
ReportRect pictureRect(const ReportRect &cell, const QSize &picture);

// The paper of a template of its own size (code 256), in tenths of a millimetre, worked out
// from the page size in pixels (halves to even).
struct UserPaper {
  qint32 length = 0;
  qint32 width = 0;
};
UserPaper userPaperOf(qint32 pageWidth, qint32 pageHeight);

}  // namespace qz::report

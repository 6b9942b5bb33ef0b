#pragma once
// The text of a printed PDF file means the characters printed, so that a viewer finds and
// copies them. Qt's PDF writer gives each embedded font a ToUnicode map made from the lowest
// code point that the font maps to each glyph. The CJK faces draw an ideograph and its Kangxi
// radical or radical supplement (U+2E80 to U+2FDF) with one glyph, so "用户列表" read back as
// "⽤⼾列表" (U+2F64, U+2F3E). Those entries are turned back into the ideograph that has the same
// glyph in that font, and the tab that Qt gives the space glyph back into a space.
#include <QByteArray>
#include <QString>

namespace qz::print {

// Mends the maps of a PDF file as Qt writes it (classic cross-reference table, maps not
// compressed). False when the file is not of that form or cannot be rewritten; it is then left
// as it is.
bool mendPdfTextMaps(const QString &path);
// The same on a file's bytes; `ok` false (and the bytes returned unchanged) when they are not
// of that form.
QByteArray mendPdfTextMaps(const QByteArray &pdf, bool *ok);

}  // namespace qz::print

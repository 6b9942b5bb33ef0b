#pragma once
// Makes "宋体" resolve to a CJK face. Must run before the QApplication exists, because
// fontconfig reads its configuration once.
#include <QFont>

namespace qz::fonts {

void installFontAlias();

// The program's default font, "宋体" at 9 points, which every form, grid and printed page
// starts from. Texts of scripts that need no shaping (Chinese, Latin, digits) take their glyphs
// straight from the face's character map: shaping makes the Song face draw the digits after a
// letter ("A01") with look-alike glyphs that no character maps to, so that a printed PDF read
// "A" for "A01".
QFont applicationFont();

}  // namespace qz::fonts

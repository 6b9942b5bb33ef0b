#pragma once
// The lexical pieces that every reader of the program's SQL texts knows alike: blanks, "--" and
// "/* */" comments, string literals (a doubled quote inside), quoted names ("x", [x], `x`),
// ":NAME" parameters and words. Widget-free.
#include <QString>

namespace qz::db::sqllexer {

inline bool isWordStart(QChar c) { return c.isLetter() || c == '_' || c.unicode() >= 0x80; }
inline bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == '_' || c == '$' || c.unicode() >= 0x80;
}

enum class Piece { None, Space, Comment, String, QuotedName, Param, Word };

struct Scanned {
  Piece piece = Piece::None;
  qsizetype end = 0;          // just past the piece; the text's end for one that does not end
  bool unterminated = false;  // a string literal or quoted name without its closing quote
};

// The piece that begins at `from`; Piece::None where none of these begins (a number, an
// operator, punctuation).
Scanned scanPiece(const QString &sql, qsizetype from);

}  // namespace qz::db::sqllexer

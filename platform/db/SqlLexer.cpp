/*
 * Finds where the lexical piece at a given position ends, by a chain of tests on its first one or
 * two characters. It keeps no state: the caller must pass a position inside the text and go on
 * from the returned end.
 */
#include "platform/db/SqlLexer.h"

namespace qz::db::sqllexer {

Scanned scanPiece(const QString &sql, qsizetype from) {
  const qsizetype n = sql.size();
  qsizetype i = from;
  const QChar c = sql[i];
  if (c.isSpace()) {
    while (i < n && sql[i].isSpace()) ++i;
    return {Piece::Space, i};
  }
  if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
    while (i < n && sql[i] != '\n') ++i;
    return {Piece::Comment, i};
  }
  if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
    const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
    // An unclosed block comment runs to the end of the text without being flagged as unterminated.
    return {Piece::Comment, end < 0 ? n : end + 2};
  }
  if (c == '\'') {
    ++i;
    while (i < n) {
      if (sql[i] == '\'') {
        if (i + 1 < n && sql[i + 1] == '\'') {
          i += 2;
          continue;
        }
        return {Piece::String, i + 1};
      }
      ++i;
    }
    return {Piece::String, n, true};
  }
  if (c == '"' || c == '[' || c == '`') {
    const QChar close = c == '[' ? QChar(']') : c;
    const qsizetype end = sql.indexOf(close, i + 1);
    if (end < 0) return {Piece::QuotedName, n, true};
    return {Piece::QuotedName, end + 1};
  }
  if (c == ':' && i + 1 < n && isWordStart(sql[i + 1])) {
    ++i;
    while (i < n && isWordChar(sql[i])) ++i;
    return {Piece::Param, i};
  }
  if (isWordStart(c)) {
    while (i < n && isWordChar(sql[i])) ++i;
    return {Piece::Word, i};
  }
  // The end equals the start here, so the caller must step on by itself.
  return {Piece::None, i};
}

}  // namespace qz::db::sqllexer

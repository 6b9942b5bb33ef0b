/*
 * Takes a SELECT apart far enough to tell whether it reads the rows of one plain table, and if so
 * builds variants of it that work by rowid. analyseSelect tokenizes the text, drops blanks and
 * comments, then walks the select list, the table reference and the remaining clauses, returning
 * early when something does not fit. The variants are cut from the original text by token offsets,
 * so its spelling and quoting survive. parameterNamesOf reads the same kind of tokens to list
 * parameters.
 */
#include "platform/db/SelectShape.h"

#include <QSet>
#include <vector>

#include "platform/db/Schema.h"
#include "platform/db/SqlLexer.h"

namespace qz::db {
namespace {

enum class Kind { Space, Comment, Word, QuotedName, String, Param, Open, Close, Comma, Dot, Other };

// start and end are offsets into the SQL text, end exclusive. upper is filled for unquoted words
// only, so a quoted name is not mistaken for a keyword.
struct Token {
  Kind kind;
  int start, end;
  QString upper;  // words: upper case
};

// Lenient: an unterminated literal runs to the end (the translator reports it when the text runs).
std::vector<Token> tokenize(const QString &sql) {
  using namespace sqllexer;
  std::vector<Token> out;
  const int n = int(sql.size());
  int i = 0;
  while (i < n) {
    const QChar c = sql[i];
    const int start = i;
    const Scanned piece = scanPiece(sql, i);
    Kind kind = Kind::Other;
    switch (piece.piece) {
      case Piece::Space:
        kind = Kind::Space;
        break;
      case Piece::Comment:
        kind = Kind::Comment;
        break;
      case Piece::String:
        kind = Kind::String;
        break;
      case Piece::QuotedName:
        kind = Kind::QuotedName;
        break;
      case Piece::Param:
        kind = Kind::Param;
        break;
      case Piece::Word:
        kind = Kind::Word;
        break;
      case Piece::None:
        kind = c == '('   ? Kind::Open
               : c == ')' ? Kind::Close
               : c == ',' ? Kind::Comma
               : c == '.' ? Kind::Dot
                          : Kind::Other;
        break;
    }
    i = piece.piece == Piece::None ? i + 1 : int(piece.end);
    Token t{kind, start, i, {}};
    if (kind == Kind::Word) t.upper = sql.mid(start, i - start).toUpper();
    out.push_back(std::move(t));
  }
  return out;
}

const QSet<QString> &clauseWords() {
  static const QSet<QString> words{"WHERE", "GROUP",     "ORDER",  "HAVING", "LIMIT",
                                   "UNION", "INTERSECT", "EXCEPT", "WINDOW", "OFFSET"};
  return words;
}

// Words not accepted as a table name or alias. In FROM A JOIN B this keeps JOIN from passing as
// A's alias, so the check behind the table reference meets it and gives up.
const QSet<QString> &reservedWords() {
  static const QSet<QString> words{
      "SELECT", "FROM",    "WHERE", "GROUP",  "ORDER",  "HAVING",    "LIMIT",   "UNION", "JOIN",
      "INNER",  "LEFT",    "RIGHT", "FULL",   "OUTER",  "CROSS",     "NATURAL", "ON",    "USING",
      "AS",     "INDEXED", "NOT",   "VALUES", "WINDOW", "INTERSECT", "EXCEPT",  "OFFSET"};
  return words;
}

const QSet<QString> &aggregates() {
  static const QSet<QString> words{"COUNT", "MAX", "MIN", "SUM", "AVG", "TOTAL", "GROUP_CONCAT"};
  return words;
}

bool meaningful(const Token &t) { return t.kind != Kind::Space && t.kind != Kind::Comment; }

}  // namespace

SelectShape analyseSelect(const QString &sql) {
  SelectShape shape;
  const std::vector<Token> all = tokenize(sql);
  std::vector<Token> toks;
  for (const Token &t : all)
    if (meaningful(t)) toks.push_back(t);
  // A trailing ';' is allowed.
  if (!toks.empty() && toks.back().kind == Kind::Other && sql[toks.back().start] == ';')
    toks.pop_back();
  if (toks.empty() || toks[0].kind != Kind::Word || toks[0].upper != "SELECT") return shape;
  // A DISTINCT row can stand for several table rows and has no single rowid. The variants also put
  // the rowid directly behind SELECT, where neither word could follow it.
  if (toks.size() > 1 && toks[1].kind == Kind::Word &&
      (toks[1].upper == "DISTINCT" || toks[1].upper == "ALL"))
    return shape;

  // The select list: up to FROM at depth 0; no aggregate anywhere in it.
  size_t i = 1;
  int depth = 0;
  for (; i < toks.size(); ++i) {
    const Token &t = toks[i];
    if (t.kind == Kind::Open) ++depth;
    if (t.kind == Kind::Close) --depth;
    if (t.kind == Kind::Word && depth == 0 && t.upper == "FROM") break;
    // The parenthesis decides: COUNT(*) ends the analysis at any depth, while a column called
    // COUNT passes.
    if (t.kind == Kind::Word && aggregates().contains(t.upper) && i + 1 < toks.size() &&
        toks[i + 1].kind == Kind::Open)
      return shape;
    if (t.kind == Kind::Word && t.upper == "SELECT") return shape;  // a sub-select in the list
  }
  // There is no FROM, or nothing stands between SELECT and FROM.
  if (i >= toks.size() || i == 1) return shape;
  const size_t fromIndex = i;

  // The table reference: a name, optionally "AS alias" or "alias".
  size_t j = fromIndex + 1;
  auto isName = [&](size_t k) {
    return k < toks.size() &&
           ((toks[k].kind == Kind::Word && !reservedWords().contains(toks[k].upper)) ||
            toks[k].kind == Kind::QuotedName);
  };
  if (!isName(j)) return shape;
  const Token tableToken = toks[j++];
  QString alias;
  if (j < toks.size() && toks[j].kind == Kind::Word && toks[j].upper == "AS") {
    ++j;
    if (!isName(j)) return shape;
    alias = sql.mid(toks[j].start, toks[j].end - toks[j].start);
    ++j;
  } else if (isName(j)) {
    alias = sql.mid(toks[j].start, toks[j].end - toks[j].start);
    ++j;
  }
  const size_t fromEnd = j;
  if (j < toks.size() && !(toks[j].kind == Kind::Word && clauseWords().contains(toks[j].upper)))
    return shape;  // a join, a list of tables, a schema-qualified name …

  // The rest: no grouping or compound SELECT at depth 0.
  depth = 0;
  int orderStart = -1;
  int limitStart = -1;
  for (size_t k = j; k < toks.size(); ++k) {
    const Token &t = toks[k];
    if (t.kind == Kind::Open) ++depth;
    if (t.kind == Kind::Close) --depth;
    // Only depth 0 counts: a sub-select in the WHERE part may group or limit its own rows.
    if (depth == 0 && t.kind == Kind::Word &&
        (t.upper == "GROUP" || t.upper == "HAVING" || t.upper == "UNION" ||
         t.upper == "INTERSECT" || t.upper == "EXCEPT" || t.upper == "WINDOW"))
      return shape;
    if (depth == 0 && t.kind == Kind::Word && (t.upper == "LIMIT" || t.upper == "OFFSET")) {
      shape.limited = true;
      if (limitStart < 0) limitStart = t.start;
    }
    if (depth == 0 && t.kind == Kind::Word && t.upper == "ORDER" && orderStart < 0)
      orderStart = t.start;
  }

  shape.singleTable = true;
  shape.table = sql.mid(tableToken.start, tableToken.end - tableToken.start);
  shape.qualifier = alias.isEmpty() ? shape.table : alias;
  const int listStart = toks[0].end;
  const int listEnd = toks[fromIndex].start;
  shape.selectList = sql.mid(listStart, listEnd - listStart).trimmed();
  const int fromStart = toks[fromIndex + 1].start;
  const int fromStop = toks[fromEnd - 1].end;
  shape.fromClause = sql.mid(fromStart, fromStop - fromStart);
  // SELECT A FROM T X WHERE B = 1 ORDER BY A gives the list "A", the from clause "T X", the
  // qualifier X and the tail " WHERE B = 1 ". Without ORDER BY the tail runs to the end and
  // includes a LIMIT.
  const int tailEnd = orderStart >= 0 ? orderStart : j < toks.size() ? toks.back().end : fromStop;
  shape.unorderedTail = sql.mid(fromStop, tailEnd - fromStop);
  const QString rowid = shape.qualifier + QStringLiteral("._ROWID_");
  const QString rowidFirst = sql.left(listStart) + QLatin1Char(' ') + rowid +
                             QStringLiteral(" AS ") + QLatin1String(RowidColumn) + QLatin1Char(',');
  shape.withRowid = rowidFirst + sql.mid(listStart);
  // Rows of equal sort keys come as the whole SELECT gives them: a key-ordered table's in the
  // order of its key (which the translation adds to such a SELECT), then in the rowids' order.
  QString ties = rowid;
  // SYS_ID_TABLE, for example, gets the ties SYS_ID_TABLE.NAME_ID, SYS_ID_TABLE._ROWID_. A limited
  // SELECT breaks ties by rowid alone.
  if (const TableDef *def = findTable(shape.table);
      def && def->keyOrdered && !shape.limited && !def->primaryKey.isEmpty()) {
    QStringList keys;
    for (const QString &key : def->primaryKey) keys << shape.qualifier + QLatin1Char('.') + key;
    ties = keys.join(QStringLiteral(", ")) + QStringLiteral(", ") + rowid;
  }
  // Ends at the last real token, because a trailing ';' or line comment would break the text once
  // it stands inside parentheses.
  const int statementEnd = toks.back().end;
  const int orderEnd = limitStart >= 0 ? limitStart : statementEnd;
  // The ties must go in before LIMIT: ORDER BY A LIMIT 5 on table T becomes ORDER BY A , T._ROWID_
  // LIMIT 5. Without an ORDER BY the ties form one themselves.
  shape.rowidsInOrder =
      QStringLiteral("SELECT ") + QLatin1String(RowidColumn) + QStringLiteral(" FROM (") +
      rowidFirst + sql.mid(listStart, orderEnd - listStart) +
      (orderStart >= 0 ? QStringLiteral(", ") : QStringLiteral(" ORDER BY ")) + ties +
      QLatin1Char(' ') + sql.mid(orderEnd, statementEnd - orderEnd) + QLatin1Char(')');
  // The original WHERE is left out, so the row is found by its rowid even when it no longer meets
  // that condition.
  shape.byRowid = QStringLiteral("SELECT ") + shape.selectList + QStringLiteral(" FROM ") +
                  shape.fromClause + QStringLiteral(" WHERE ") + rowid + QStringLiteral(" = :") +
                  QLatin1String(RowidParameter);
  // Both bounds are inclusive and the rowid comes ahead of the listed columns. The original WHERE
  // is missing here too, so the range can bring rows that the SELECT itself would not return.
  shape.byRowidRange = QStringLiteral("SELECT ") + rowid + QStringLiteral(", ") + shape.selectList +
                       QStringLiteral(" FROM ") + shape.fromClause + QStringLiteral(" WHERE ") +
                       rowid + QStringLiteral(" >= :") + QLatin1String(RowidLow) +
                       QStringLiteral(" AND ") + rowid + QStringLiteral(" <= :") +
                       QLatin1String(RowidHigh) + QStringLiteral(" ORDER BY ") + rowid;
  return shape;
}

QStringList parameterNamesOf(const QString &sql) {
  QStringList names;
  QSet<QString> seen;
  const std::vector<Token> toks = tokenize(sql);
  for (size_t k = 0; k < toks.size(); ++k) {
    const Token &t = toks[k];
    if (t.kind != Kind::Param) continue;
    // "::" is no parameter (a cast in some dialects).
    if (t.start > 0 && sql[t.start - 1] == ':') continue;
    const QString name = sql.mid(t.start + 1, t.end - t.start - 1);
    // Names differing only in case count as one, and the first spelling is kept: :Id and :ID give
    // just Id.
    if (seen.contains(name.toUpper())) continue;
    seen.insert(name.toUpper());
    names << name;
  }
  return names;
}

}  // namespace qz::db

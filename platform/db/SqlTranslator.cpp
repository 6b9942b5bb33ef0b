/*
 * Rewrites one SQL text for SQLite and works out the types of its parameters. The text is cut into
 * tokens that keep blanks and comments; changes are noted per token and applied when the text is
 * joined again. A Translator serves one text: its constructor builds the index tables, then run()
 * refuses foreign calls, gathers the tables, handles parameters and literals, adds key order terms
 * and renders, in that order. Finished results sit in a process-wide cache behind a mutex, which
 * translateSql asks first.
 */
#include "platform/db/SqlTranslator.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/db/SqlLexer.h"

namespace qz::db {
namespace {

enum class Kind { Space, Comment, Word, QuotedName, Number, String, Param, Op };

struct Token {
  Kind kind;
  QString text;
  QString upper;  // words and params: upper case; others: empty
};

QString quoted(const QString &sql) { return sql.size() > 200 ? sql.left(200) + "..." : sql; }

// Numbers are cut here because scanPiece answers Piece::None for them. The other pieces come from
// the lexer, and what neither knows becomes an operator of one or two characters.
std::vector<Token> tokenize(const QString &sql) {
  std::vector<Token> out;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  auto push = [&](Kind kind, qsizetype from, qsizetype to) {
    Token t{kind, sql.mid(from, to - from), {}};
    if (kind == Kind::Word || kind == Kind::Param) t.upper = t.text.toUpper();
    out.push_back(std::move(t));
  };
  while (i < n) {
    const QChar c = sql[i];
    const qsizetype start = i;
    if (c.isDigit() || (c == '.' && i + 1 < n && sql[i + 1].isDigit())) {
      while (i < n && (sql[i].isDigit() || sql[i] == '.')) ++i;
      if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
        // The exponent is taken only with a digit behind it: 1e-3 is one number, while in 1e the
        // number ends before the e, which then starts a word.
        if (j < n && sql[j].isDigit()) {
          i = j;
          while (i < n && sql[i].isDigit()) ++i;
        }
      }
      push(Kind::Number, start, i);
      continue;
    }
    using namespace sqllexer;
    const Scanned piece = scanPiece(sql, i);
    if (piece.unterminated && piece.piece == Piece::String)
      throw EDatabaseError(QStringLiteral("SQL语句中的字符串没有结束: ") + quoted(sql));
    if (piece.unterminated)
      throw EDatabaseError(QStringLiteral("SQL语句中的名称没有结束: ") + quoted(sql));
    switch (piece.piece) {
      case Piece::Space:
        push(Kind::Space, start, piece.end);
        break;
      case Piece::Comment:
        push(Kind::Comment, start, piece.end);
        break;
      case Piece::String:
        push(Kind::String, start, piece.end);
        break;
      case Piece::QuotedName:
        push(Kind::QuotedName, start, piece.end);
        break;
      case Piece::Param:
        push(Kind::Param, start, piece.end);
        break;
      case Piece::Word:
        push(Kind::Word, start, piece.end);
        break;
      case Piece::None: {
        // Tried before settling for one character: in A<=:P a lone < would leave = as a second
        // token, and columnMetBy would no longer find A right before the comparison.
        static const char *const twoChar[] = {"<=", ">=", "<>", "!=", "==", "||"};
        qsizetype end = i + 1;
        if (end < n) {
          const QString pair = sql.mid(start, 2);
          for (const char *op : twoChar) {
            if (pair == QLatin1String(op)) {
              ++end;
              break;
            }
          }
        }
        push(Kind::Op, start, end);
        i = end;
        // For Piece::None piece.end is still i, so reaching the assignment below the switch would
        // undo this step and loop forever.
        continue;
      }
    }
    i = piece.end;
  }
  return out;
}

bool isComparison(const Token &t) {
  if (t.kind != Kind::Op) return false;
  static const QSet<QString> ops{"=", "==", "<>", "!=", "<", "<=", ">", ">="};
  return ops.contains(t.text);
}

// Words that end a table reference or can never be a column or an alias.
const QSet<QString> &keywords() {
  static const QSet<QString> k{
      "SELECT", "FROM",  "WHERE",   "AND",      "OR",      "NOT",    "IN",      "IS",     "NULL",
      "LIKE",   "ORDER", "BY",      "GROUP",    "HAVING",  "AS",     "ON",      "JOIN",   "INNER",
      "LEFT",   "RIGHT", "OUTER",   "CROSS",    "SET",     "VALUES", "INTO",    "UPDATE", "DELETE",
      "INSERT", "UNION", "ALL",     "DISTINCT", "BETWEEN", "EXISTS", "CASE",    "WHEN",   "THEN",
      "ELSE",   "END",   "ASC",     "DESC",     "LIMIT",   "ESCAPE", "COLLATE", "TRUE",   "FALSE",
      "FOR",    "CAST",  "EXTRACT", "SUBSTRING"};
  return k;
}

class Translator {
 public:
  explicit Translator(const QString &sql) : sql_(sql), t_(tokenize(sql)) {
    // A null string means that the token stays as written; render and orderByKey test for it with
    // isNull().
    replacement_.resize(t_.size());
    matchParens();
    for (int i = 0; i < int(t_.size()); ++i) {
      if (t_[i].kind != Kind::Space && t_[i].kind != Kind::Comment) sig_.push_back(i);
    }
    sigPos_.assign(t_.size(), -1);
    for (int k = 0; k < int(sig_.size()); ++k) sigPos_[sig_[k]] = k;
  }

  TranslatedSql run() {
    // Tables must be known before parameters and literals are looked at, since resolving a column
    // reads tables_ and aliases_. orderByKey comes after them because it appends to the last
    // token's replacement, which a later rewrite would overwrite.
    refuseOtherDialects();
    collectTables();
    for (int k = 0; k < int(sig_.size()); ++k) {
      const int i = sig_[k];
      const Token &tok = t_[i];
      if (tok.kind == Kind::Param) {
        typeParameter(k);
      } else if (tok.kind == Kind::String) {
        rewriteLiteral(k);
      }
    }
    orderByKey();
    TranslatedSql out;
    out.sql = render(0, int(t_.size()));
    out.parameterTypes = paramTypes_;
    return out;
  }

 private:
  // Significant token k (skipping blanks and comments), or nullptr past either end.
  const Token *sig(int k) const { return k >= 0 && k < int(sig_.size()) ? &t_[sig_[k]] : nullptr; }
  // A position outside the statement gives false, so callers can probe k - 1 or k + 1 without a
  // range check.
  bool sigIsWord(int k, const char *upper) const {
    const Token *t = sig(k);
    return t && t->kind == Kind::Word && t->upper == QLatin1String(upper);
  }
  bool sigIsOp(int k, const char *op) const {
    const Token *t = sig(k);
    return t && t->kind == Kind::Op && t->text == QLatin1String(op);
  }

  // Links the two parentheses of a pair to each other by token index; one without a partner keeps
  // -1. Parentheses in strings, quoted names and comments are not Op tokens and do not count.
  void matchParens() {
    match_.assign(t_.size(), -1);
    std::vector<int> stack;
    for (int i = 0; i < int(t_.size()); ++i) {
      if (t_[i].kind != Kind::Op) continue;
      if (t_[i].text == "(") {
        stack.push_back(i);
      } else if (t_[i].text == ")" && !stack.empty()) {
        match_[stack.back()] = i;
        match_[i] = stack.back();
        stack.pop_back();
      }
    }
  }

  void refuseOtherDialects() {
    static const QSet<QString> foreign{"GETDATE", "CONVERT", "DATEPART", "ISNULL",
                                       "MID",     "YEAR",    "MONTH",    "DAY"};
    // Refused only as a call: a bare YEAR passes, and so does EXTRACT(YEAR FROM D), where FROM
    // follows the word.
    for (int k = 0; k + 1 < int(sig_.size()); ++k) {
      const Token &w = *sig(k);
      if (w.kind != Kind::Word || !foreign.contains(w.upper) || !sigIsOp(k + 1, "(")) continue;
      if (k > 0 && sigIsOp(k - 1, ".")) continue;  // a column of that name
      throw EDatabaseError(QStringLiteral("SQL语句含有本数据库不支持的写法 ") + w.text +
                           "( : " + quoted(sql_));
    }
  }

  // The tables the statement names, and the aliases given to them.
  void collectTables() {
    for (int k = 0; k < int(sig_.size()); ++k) {
      const Token &w = *sig(k);
      if (w.kind != Kind::Word) continue;
      if (k > 0 && sigIsOp(k - 1, ".")) continue;
      const TableDef *table = findTable(w.text);
      if (!table) continue;
      if (sigIsOp(k + 1, ".")) continue;  // a qualifier that happens to be a table name
      tables_.append(table);
      // The table's own name is entered as a qualifier even when an alias follows: with FROM T X,
      // both T.A and X.A lead to T.
      aliases_.insert(table->name.toUpper(), table);
      int a = k + 1;
      if (sigIsWord(a, "AS")) ++a;
      const Token *alias = sig(a);
      if (alias && alias->kind == Kind::Word && !keywords().contains(alias->upper)) {
        aliases_.insert(alias->upper, table);
      }
    }
  }

  // The type of a column by name in the statement's tables; failing that, by the name's type
  // in the whole catalogue when every table that has the name agrees.
  const ColumnDef *resolveColumn(const QString &qualifier, const QString &name) const {
    if (!qualifier.isEmpty()) {
      // Aliases go first, since an alias may be spelled like another table. With a qualifier the
      // answer is final: a column missing from that table gives null and no other table is tried.
      const TableDef *t = aliases_.value(qualifier.toUpper());
      if (!t) t = findTable(qualifier);
      return t ? t->column(name) : nullptr;
    }
    for (const TableDef *t : tables_) {
      if (const ColumnDef *c = t->column(name)) return c;
    }
    const ColumnDef *found = nullptr;
    for (const TableDef &t : schemaTables()) {
      const ColumnDef *c = t.column(name);
      if (!c) continue;
      if (found && found->type != c->type) return nullptr;
      if (!found) found = c;
    }
    return found;
  }

  const ColumnDef *statementColumn(const QString &name) const {
    for (const TableDef *t : tables_) {
      if (const ColumnDef *c = t->column(name)) return c;
    }
    return nullptr;
  }

  // A column reference ending at significant token k ("COL" or "A.COL").
  const ColumnDef *columnEndingAt(int k) const {
    const Token *w = sig(k);
    if (!w || w->kind != Kind::Word || keywords().contains(w->upper)) return nullptr;
    if (sigIsOp(k - 1, ".")) {
      const Token *q = sig(k - 2);
      if (!q || q->kind != Kind::Word) return nullptr;
      return resolveColumn(q->text, w->text);
    }
    return resolveColumn({}, w->text);
  }

  // A column reference starting at significant token k, not followed by a call or more.
  const ColumnDef *columnStartingAt(int k) const {
    const Token *w = sig(k);
    if (!w || w->kind != Kind::Word || keywords().contains(w->upper)) return nullptr;
    int last = k;
    if (sigIsOp(k + 1, ".")) last = k + 2;
    if (sigIsOp(last + 1, "(") || sigIsOp(last + 1, ".")) return nullptr;
    return columnEndingAt(last);
  }

  // The column that the value at significant token k meets: the other side of a comparison,
  // the column of SET col =, a bound of col BETWEEN a AND b, or a position in INSERT VALUES.
  const ColumnDef *columnMetBy(int k) const {
    // The left side is tried first, as in COL = :P with COL at k - 2, then the right, as in :P =
    // COL with COL at k + 2. If neither yields a column, the tests below still run.
    if (const Token *prev = sig(k - 1); prev && isComparison(*prev)) {
      if (const ColumnDef *c = columnEndingAt(k - 2)) return c;
    }
    if (const Token *next = sig(k + 1); next && isComparison(*next)) {
      if (const ColumnDef *c = columnStartingAt(k + 2)) return c;
    }
    if (sigIsWord(k - 1, "BETWEEN")) return columnEndingAt(k - 2);
    // In D BETWEEN :A AND :B with :B at k, AND is at k - 1, BETWEEN at k - 3 and D at k - 4. This
    // needs a lower bound of a single token.
    if (sigIsWord(k - 1, "AND") && sigIsWord(k - 3, "BETWEEN")) return columnEndingAt(k - 4);
    return insertColumnAt(k);
  }

  // INSERT INTO t [(c1, c2, ...)] VALUES (v1, v2, ...): the column of the value at k.
  const ColumnDef *insertColumnAt(int k) const {
    // The value must fill its place in the list alone: in (:A + 1, :B) only :B passes.
    if (!(sigIsOp(k - 1, "(") || sigIsOp(k - 1, ",")) ||
        !(sigIsOp(k + 1, ")") || sigIsOp(k + 1, ","))) {
      return nullptr;
    }
    // Find the opening parenthesis of the list that holds k.
    int depth = 0, open = -1, position = 0;
    // Walking back, commas count only at the value's own level. In VALUES (1, F(2, 3), :P) the
    // comma inside F is skipped, and :P gets position 2, counted from 0.
    for (int j = k - 1; j >= 0; --j) {
      const Token &t = *sig(j);
      if (t.kind != Kind::Op) continue;
      if (t.text == ")") {
        ++depth;
      } else if (t.text == "(") {
        if (depth == 0) {
          open = j;
          break;
        }
        --depth;
      } else if (t.text == "," && depth == 0) {
        ++position;
      }
    }
    if (open < 1 || !sigIsWord(open - 1, "VALUES")) return nullptr;
    // Before VALUES: the column list, or the table name itself.
    int before = open - 2;
    QStringList columns;
    if (sigIsOp(before, ")")) {
      const int closeTok = sig_[before];
      const int openTok = match_[closeTok];
      if (openTok < 0) return nullptr;
      for (int j = sigPos_[openTok] + 1; j < before; ++j) {
        const Token &t = *sig(j);
        if (t.kind == Kind::Word) columns << t.text;
      }
      before = sigPos_[openTok] - 1;
    }
    const Token *tableTok = sig(before);
    if (!tableTok || tableTok->kind != Kind::Word) return nullptr;
    const TableDef *table = findTable(tableTok->text);
    if (!table) return nullptr;
    if (columns.isEmpty()) {
      // Without a column list the values follow the catalogue's column order. A value beyond the
      // last column gives null instead of reading past the end.
      return position < table->columns.size() ? &table->columns[position] : nullptr;
    }
    return position < columns.size() ? table->column(columns[position]) : nullptr;
  }

  // The clause keyword that governs significant token k at its own parenthesis level.
  QString clauseOf(int k) const {
    // Groups closed to the left of k are jumped over by depth. An unmatched ( means that k sits
    // inside a group: the answer is VALUES for a value list and ( for another group, so a clause
    // keyword outside the group is not reported.
    int depth = 0;
    for (int j = k - 1; j >= 0; --j) {
      const Token &t = *sig(j);
      if (t.kind == Kind::Op && t.text == ")") {
        ++depth;
      } else if (t.kind == Kind::Op && t.text == "(") {
        if (depth == 0) {
          return sigIsWord(j - 1, "VALUES") ? QStringLiteral("VALUES") : QStringLiteral("(");
        }
        --depth;
      } else if (depth == 0 && t.kind == Kind::Word) {
        static const QSet<QString> clauses{"SELECT", "FROM",   "WHERE", "SET",  "VALUES",
                                           "ON",     "HAVING", "ORDER", "GROUP"};
        if (clauses.contains(t.upper)) return t.upper;
      }
    }
    return {};
  }

  // The value of SET col = <k> standing alone (up to the next comma, WHERE or the end).
  bool isSetValue(int k) const {
    const Token *column = sig(k - 2);
    if (!sigIsOp(k - 1, "=") || !column || column->kind != Kind::Word ||
        keywords().contains(column->upper)) {
      return false;
    }
    const Token *next = sig(k + 1);
    if (next && !(next->kind == Kind::Op && (next->text == "," || next->text == ";")) &&
        !(next->kind == Kind::Word && next->upper == "WHERE")) {
      return false;
    }
    // The clause tells an assignment from a test: in UPDATE T SET A = '' WHERE B = '' the first
    // literal is under SET, the second under WHERE.
    return clauseOf(k) == "SET";
  }

  bool isValuesElement(int k) const {
    return (sigIsOp(k - 1, "(") || sigIsOp(k - 1, ",")) &&
           (sigIsOp(k + 1, ")") || sigIsOp(k + 1, ",")) && clauseOf(k) == "VALUES";
  }

  void typeParameter(int k) {
    const int i = sig_[k];
    const QString name = t_[i].upper.mid(1);
    replacement_[i] = ":" + name;  // SQLite matches parameter names exactly
    // The first type found for a name stands. A name that found none is tried again at its next
    // occurrence.
    if (paramTypes_.contains(name)) return;
    const ColumnDef *c = columnMetBy(k);
    if (!c) {
      // :NAME and :OLD_NAME of the update texts carry the column's name.
      c = statementColumn(name);
      // With a column CODE in the statement's tables, :OLD_CODE gets the type of CODE; a column
      // really named OLD_CODE goes first.
      if (!c && name.startsWith("OLD_")) c = statementColumn(name.mid(4));
    }
    if (c) paramTypes_.insert(name, c->type);
  }

  void rewriteLiteral(int k) {
    const int i = sig_[k];
    const QString &text = t_[i].text;
    if (text == "''") {
      // Assigned or inserted, '' becomes NULL. In a comparison it stays, because = NULL is true
      // for no row.
      if (isSetValue(k) || isValuesElement(k)) replacement_[i] = QStringLiteral("NULL");
      return;
    }
    const QString iso = isoFromUsDate(text);
    if (iso.isEmpty()) return;
    const ColumnDef *c = columnMetBy(k);
    if (c && c->type == ColumnType::Date) replacement_[i] = "'" + iso + "'";
  }

  // A plain SELECT of one key-ordered table gets its key as the last order terms, so that rows
  // come in the order the keyed table gave them.
  void orderByKey() {
    if (!sigIsWord(0, "SELECT")) return;
    int from = -1, orderBy = -1, depth = 0;
    static const QSet<QString> refused{"GROUP",  "HAVING",    "UNION", "LIMIT", "DISTINCT",
                                       "EXCEPT", "INTERSECT", "JOIN",  "COUNT", "MAX",
                                       "MIN",    "SUM",       "AVG"};
    for (int k = 0; k < int(sig_.size()); ++k) {
      const Token &t = *sig(k);
      if (t.kind == Kind::Op && t.text == "(") ++depth;
      if (t.kind == Kind::Op && t.text == ")") --depth;
      // Only words outside parentheses are judged, so the FROM of a subquery or of SUBSTRING(X
      // FROM 1) does not count as a second one.
      if (depth != 0 || t.kind != Kind::Word) continue;
      if (refused.contains(t.upper)) return;
      if (t.upper == "FROM") {
        if (from >= 0) return;
        from = k;
      } else if (t.upper == "ORDER" && sigIsWord(k + 1, "BY")) {
        orderBy = k + 2;
      }
    }
    if (from < 0) return;
    // FROM <table> [alias], and nothing more before the next clause.
    const Token *name = sig(from + 1);
    if (!name || name->kind != Kind::Word) return;
    const TableDef *table = findTable(name->text);
    if (!table || !table->keyOrdered || table->primaryKey.isEmpty()) return;
    int after = from + 2;
    if (sigIsWord(after, "AS")) ++after;
    if (const Token *alias = sig(after);
        alias && alias->kind == Kind::Word && !keywords().contains(alias->upper)) {
      ++after;
    }
    // A comma here would bring in a second table, whose rows the key of the first cannot order;
    // the text is then left without added terms.
    if (const Token *next = sig(after);
        next && !(next->kind == Kind::Word && (next->upper == "WHERE" || next->upper == "ORDER")) &&
        !(next->kind == Kind::Op && next->text == ";")) {
      return;
    }
    QStringList present;
    if (orderBy >= 0) {
      for (int k = orderBy; k < int(sig_.size()); ++k) {
        if (sig(k)->kind == Kind::Word) present << sig(k)->upper;
      }
    }
    QStringList missing;
    for (const QString &key : table->primaryKey) {
      if (!present.contains(key.toUpper())) missing << key;
    }
    if (missing.isEmpty()) return;
    int last = int(sig_.size()) - 1;
    while (last >= 0 && sigIsOp(last, ";")) --last;
    if (last < 0) return;
    const int i = sig_[last];
    const QString text = replacement_[i].isNull() ? t_[i].text : replacement_[i];
    // With the key (A, B), ORDER BY A becomes ORDER BY A, B, and a text without an order gets
    // ORDER BY A, B. Joining the terms to the last significant token keeps them ahead of a closing
    // ; and of a trailing -- comment, which would swallow them. That token may already hold a
    // replacement, so the new text starts from it.
    replacement_[i] = text + (orderBy >= 0 ? ", " : " ORDER BY ") + missing.join(", ");
  }

  // 'MM/DD/YYYY' that is a real date -> YYYY-MM-DD; otherwise ''.
  static QString isoFromUsDate(const QString &literal) {
    if (literal.size() != 12) return {};
    const QString body = literal.mid(1, 10);
    if (body[2] != '/' || body[5] != '/') return {};
    for (int j : {0, 1, 3, 4, 6, 7, 8, 9}) {
      // isDigit() accepts the digits of other scripts too; the second test keeps 0 to 9.
      if (!body[j].isDigit() || body[j].unicode() > '9') return {};
    }
    const QDate d(body.mid(6, 4).toInt(), body.left(2).toInt(), body.mid(3, 2).toInt());
    // QDate refuses impossible days such as 02/30, and the literal then stays as written.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
  }

  // The tokens [from, to) as SQLite text, with SUBSTRING ... FROM ... FOR and EXTRACT rewritten.
  QString render(int from, int to) const {
    QString out;
    for (int i = from; i < to; ++i) {
      const Token &t = t_[i];
      if (t.kind == Kind::Word && (t.upper == "SUBSTRING" || t.upper == "EXTRACT")) {
        const int open = nextSignificant(i + 1, to);
        if (open >= 0 && t_[open].kind == Kind::Op && t_[open].text == "(" && match_[open] > 0 &&
            match_[open] < to) {
          const int close = match_[open];
          const QString rewritten =
              t.upper == "SUBSTRING" ? substringCall(open, close) : extractCall(open, close);
          if (!rewritten.isEmpty()) {
            out += rewritten;
            // The helper has already rendered the call's arguments; the loop's own step moves past
            // the closing parenthesis.
            i = close;
            continue;
          }
        }
      }
      out += replacement_[i].isNull() ? t.text : replacement_[i];
    }
    return out;
  }

  int nextSignificant(int i, int to) const {
    for (; i < to; ++i) {
      if (t_[i].kind != Kind::Space && t_[i].kind != Kind::Comment) return i;
    }
    return -1;
  }

  // The first word `upper` at the top level between open and close, or -1.
  int topLevelWord(int from, int close, const char *upper) const {
    for (int i = from; i < close; ++i) {
      // In SUBSTRING(SUBSTRING(X FROM 1 FOR 5) FROM 2) the inner FROM is jumped over and the outer
      // one found.
      if (t_[i].kind == Kind::Op && t_[i].text == "(" && match_[i] > 0) {
        i = match_[i];
        continue;
      }
      if (t_[i].kind == Kind::Word && t_[i].upper == QLatin1String(upper)) return i;
    }
    return -1;
  }

  // SUBSTRING(X FROM 3 FOR 2) becomes substr(X, 3, 2), and without FOR substr(X, 3). The arguments
  // pass through render, so calls and replacements inside them are applied too.
  QString substringCall(int open, int close) const {
    const int fromKw = topLevelWord(open + 1, close, "FROM");
    if (fromKw < 0) return {};  // the comma form runs as it stands
    const int forKw = topLevelWord(fromKw + 1, close, "FOR");
    QString out = "substr(" + render(open + 1, fromKw).trimmed() + ", ";
    if (forKw < 0) return out + render(fromKw + 1, close).trimmed() + ")";
    return out + render(fromKw + 1, forKw).trimmed() + ", " + render(forKw + 1, close).trimmed() +
           ")";
  }

  // EXTRACT(MONTH FROM D) becomes CAST(strftime('%m', D) AS INTEGER). strftime returns text such
  // as 03, and the cast makes it the number 3. An unknown part or a missing FROM throws.
  QString extractCall(int open, int close) const {
    const int part = nextSignificant(open + 1, close);
    const int fromKw = topLevelWord(open + 1, close, "FROM");
    if (part < 0 || fromKw < 0 || t_[part].kind != Kind::Word) {
      throw EDatabaseError(QStringLiteral("SQL语句中的EXTRACT写法不正确: ") + quoted(sql_));
    }
    static const QHash<QString, QString> formats{{"YEAR", "%Y"},   {"MONTH", "%m"},
                                                 {"DAY", "%d"},    {"HOUR", "%H"},
                                                 {"MINUTE", "%M"}, {"SECOND", "%S"}};
    const QString format = formats.value(t_[part].upper);
    if (format.isEmpty()) {
      throw EDatabaseError(QStringLiteral("SQL语句中的EXTRACT写法不正确: ") + quoted(sql_));
    }
    return "CAST(strftime('" + format + "', " + render(fromKw + 1, close).trimmed() +
           ") AS INTEGER)";
  }

  QString sql_;
  std::vector<Token> t_;
  std::vector<QString> replacement_;
  std::vector<int> match_;
  // Two kinds of index are in use. t_, replacement_, match_ and sigPos_ go by token index; sig_
  // goes by position among the significant tokens and yields the token index. sigPos_ leads back,
  // with -1 for blanks and comments.
  std::vector<int> sig_;
  std::vector<int> sigPos_;
  QList<const TableDef *> tables_;
  QHash<QString, const TableDef *> aliases_;
  QHash<QString, ColumnType> paramTypes_;
};

// Texts repeat (each window runs the same few), so translations are kept.
struct Cache {
  QMutex mutex;
  QHash<QString, TranslatedSql> entries;
};

Cache &cache() {
  static Cache c;
  return c;
}

}  // namespace

TranslatedSql translateSql(const QString &standardSql) {
  // The engine ends a statement at a zero character wherever it stands; a value that carries
  // one (pasted, or read from outside) loses it, as it does in the edits.
  if (standardSql.contains(QChar(0))) return translateSql(QString(standardSql).remove(QChar(0)));
  Cache &c = cache();
  {
    QMutexLocker lock(&c.mutex);
    const auto it = c.entries.constFind(standardSql);
    if (it != c.entries.cend()) return *it;
  }
  // The lock is not held while translating, so two threads may translate the same new text at
  // once; the later insert then replaces the earlier one. A text that throws leaves no entry and
  // is translated anew next time.
  TranslatedSql result = Translator(standardSql).run();
  QMutexLocker lock(&c.mutex);
  // Bounds the memory used: at 4096 entries the whole cache is emptied, with no choice of single
  // entries to drop.
  if (c.entries.size() >= 4096) c.entries.clear();
  c.entries.insert(standardSql, result);
  return result;
}

}  // namespace qz::db

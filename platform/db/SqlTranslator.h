#pragma once
// Turns the standard-dialect SQL texts that the program builds into texts that SQLite reads
// with the same meaning: SUBSTRING(x FROM a FOR b), EXTRACT(part FROM x), 'MM/DD/YYYY'
// literals met by date columns, empty values written as NULL, parameters typed by the column
// they meet. Works on tokens; never changes the inside of another string literal.
#include <QHash>
#include <QString>

#include "platform/db/Schema.h"

namespace qz::db {

struct TranslatedSql {
  QString sql;
  // Parameter name (upper case, without ':') → type of the column it is compared with,
  // assigned to or inserted into; absent when the translation cannot tell.
  QHash<QString, ColumnType> parameterTypes;
};

// Fails with EDatabaseError on texts of the other dialects (getdate(, convert(, Datepart(,
// ISNULL(, MID(, YEAR(/MONTH(/DAY( ) and on an unterminated literal.
TranslatedSql translateSql(const QString &standardSql);

}  // namespace qz::db

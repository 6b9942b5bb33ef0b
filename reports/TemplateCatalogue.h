#pragma once
// Where a catalogue template's content lives: a file named by its template id in the caller's
// folder, or a row of a template table (PRINT_ID, PRINT_TABLE). The designer, its catalogue
// window and the chooser build their paths and statements here, so that a template id reaches
// a path only as a plain lower-case file name and an SQL text only as a quoted literal.
#include <QString>

#include "library/QZFun.h"

class TQZQuery;
class TUpdateSQL;

namespace qz::report {

// The template file of `printId` in `folder`: the id in lower case, as every file the program
// writes into the data directory is named.
QString templateFilePath(const QString &folder, const QString &printId);

// PRINT_TYPE as catalogue rows are compared by it: without trailing blanks.
QString catalogueType(const QString &printType);

// Whether `table` is one of the program's template tables: a table with the columns PRINT_ID
// and PRINT_TABLE.
bool isTemplateTable(const QString &table);
// "SELECT * FROM " + table + " WHERE PRINT_ID = " + the quoted id, and the DELETE of the same
// row. A table that is no template table fails with EDatabaseError before any SQL is built.
QString templateRowSelect(const QString &table, const QString &printId);
QString templateRowDelete(const QString &table, const QString &printId);

// The catalogue query of the designer and of its catalogue window: SYS_PRINT_NAME_TABLE with
// cached updates in the standard dialect, update texts that write the four columns of the row
// identified by its old PRINT_INDEX and PRINT_ID, the check that PRINT_ID is unique
// ("报表模板记录编号重复") and the automatic PRINT_ID "BX" + "yymmddhhnnss". `sql` is the
// query's text; the arrays are the window's own, kept by the query.
void prepareCatalogueQuery(TQZQuery &query, TUpdateSQL &update, const QString &sql,
                           TCheckDataArray &checks, TInsertDataArray &inserts);

}  // namespace qz::report

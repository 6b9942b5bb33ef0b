// The SQL helpers on a named database, and the alias path.
#include <QComboBox>
#include <QStringList>

#include "library/QZFun.h"
#include "platform/core/TextFormat.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"

namespace {

// The query comes back closed, so the caller decides between Open for a result and ExecSQL for a
// statement without one.
std::unique_ptr<TQuery> newQuery(const QString &databaseName, const QString &sql) {
  auto query = std::make_unique<TQuery>();
  query->DatabaseName = databaseName;
  // The text is run as written: a ":" inside it names no parameter.
  query->ParamCheck = false;
  query->UniDirectional = false;
  query->SetSQLText(sql);
  return query;
}

}  // namespace

// The temporary query lives until the end of its statement, so it is freed before the result is
// returned, and during unwinding when ExecSQL throws.
bool ExecSql(const QString &databaseName, const QString &sql) {
  try {
    newQuery(databaseName, sql)->ExecSQL();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

bool ExecSqlFmt(const QString &databaseName, const QString &format, const QVariantList &args) {
  return ExecSql(databaseName, qz::format(format, args));
}

std::unique_ptr<TQuery> OpenSqlQuery(const QString &databaseName, const QString &sql) {
  // On failure the unique_ptr frees the query while the failure goes on to the caller.
  std::unique_ptr<TQuery> query = newQuery(databaseName, sql);
  try {
    query->Open();
  } catch (...) {
    // Closes whatever Open left half done; the bare throw then passes on the same exception
    // object, its type intact.
    query->Close();
    throw;
  }
  return query;
}

QString GetSqlValue(const QString &databaseName, const QString &sql) {
  std::unique_ptr<TQuery> query = OpenSqlQuery(databaseName, sql);
  QString value;
  // Fields(0) is read only once a row and a field are known to exist. An empty text in the row and
  // a result without rows both give '', so a caller that must tell them apart needs GetSqlValues.
  if (!query->IsEmpty() && query->FieldCount() > 0) value = query->Fields(0)->AsString();
  query->Close();
  return value;
}

QString GetSqlValueFmt(const QString &databaseName, const QString &format,
                       const QVariantList &args) {
  return GetSqlValue(databaseName, qz::format(format, args));
}

double GetSqlNumber(const QString &databaseName, const QString &sql) {
  std::unique_ptr<TQuery> query = OpenSqlQuery(databaseName, sql);
  double value = 0;
  // The field goes through its text, so "1,234.50" gives 1234.5. A result of 0 may mean a zero, no
  // row or a text that is no number.
  if (!query->IsEmpty() && query->FieldCount() > 0)
    value = MoneyTextToFloat(query->Fields(0)->AsString());
  query->Close();
  return value;
}

// The shape of the result follows the column count of the SELECT: one column gives the bare value,
// three columns give a list of three in field order. Adding a column to a one-column query
// therefore changes what its callers receive.
QVariant GetSqlValues(const QString &databaseName, const QString &sql) {
  std::unique_ptr<TQuery> query = OpenSqlQuery(databaseName, sql);
  QVariant values;
  if (!query->IsEmpty() && query->FieldCount() > 0) {
    if (query->FieldCount() == 1) {
      values = query->Fields(0)->Value();
    } else {
      QVariantList row;
      for (int i = 0; i < query->FieldCount(); ++i) row.append(query->Fields(i)->Value());
      values = row;
    }
  }
  query->Close();
  return values;
}

QVariant GetSqlValuesFmt(const QString &databaseName, const QString &format,
                         const QVariantList &args) {
  return GetSqlValues(databaseName, qz::format(format, args));
}

QString GetAliasPath(const QString &aliasName) { return qz::db::aliasPath(aliasName); }

void FillComboFromQuery(QComboBox *comboBox, TDataSet *query, const QString &fieldName) {
  if (!comboBox || !query) return;
  TField *field = query->FieldByName(fieldName);
  // The rows are gathered here first, so a failure while reading them leaves the combo box with
  // its old items.
  QStringList items;
  query->First();
  while (!query->Eof()) {
    items.append(field->AsString());
    query->Next();
  }
  comboBox->clear();
  comboBox->addItems(items);
}

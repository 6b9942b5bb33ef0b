#include "platform/db/UpdateSQL.h"

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"

TUpdateSQL::TUpdateSQL(QObject *owner) : QObject(owner) {}

QStringList &TUpdateSQL::SQL(TUpdateKind kind) {
  switch (kind) {
    case TUpdateKind::ukInsert:
      return InsertSQL;
    case TUpdateKind::ukDelete:
      return DeleteSQL;
    case TUpdateKind::ukModify:
    default:
      return ModifySQL;
  }
}

void TUpdateSQL::Apply(TUpdateKind kind) {
  auto *query = qobject_cast<TQuery *>(DataSet);
  TDatabase *database = query ? query->Database() : nullptr;
  if (!database)
    throw EDatabaseError(
        QStringLiteral("%1: the update object has no dataset on a database").arg(objectName()));
  const QString text = SQL(kind).join('\n');
  if (text.trimmed().isEmpty())
    throw EDatabaseError(QStringLiteral("%1: no SQL statement available").arg(objectName()));
  std::unique_ptr<qz::db::Statement> st = database->Prepare(text);
  for (const QString &name : st->parameterNames()) {
    // :OLD_NAME takes the value NAME had before the change, :NAME the new one.
    const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
    QVariant value;
    if (old && DataSet->applyValue(name.mid(4), true, value))
      st->bind(name, value);
    else if (DataSet->applyValue(name, false, value))
      st->bind(name, value);
  }
  while (st->step()) {
  }
  // A modify or delete that meets no row means the row changed or went since it was read.
  if (st->changes() == 0)
    throw qz::db::engineError(
        qz::db::engine::ChangedByOther,
        QStringLiteral("Couldn't perform the edit because another user changed the record."));
}

/*
 * Renames two programs after one title and keeps the session's titles in line with the stored
 * names. conflictingProgramName only looks; renameDetailTitle writes without calling it, so a
 * caller that wants the check must make it first.
 */
#include "structure/DetailTitle.h"

#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZSettingFun.h"
#include "platform/db/Aliases.h"
#include "platform/db/ScopedTransaction.h"

namespace qz::detailtitle {

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);

QString otherProgramNamed(const QString &name, int ownProgramId) {
  return GetSqlValue(kDb, QStringLiteral("SELECT PROGRAM_NAME FROM SYS_PROGRAM_TABLE WHERE "
                                         "COMPOSE_ID = 1 AND PROGRAM_NAME = ") +
                              QuotedStr(name) + QStringLiteral(" AND PROGRAM_ID <> ") +
                              QString::number(ownProgramId));
}

}  // namespace

QString conflictingProgramName(const QString &title) {
  const QString query = otherProgramNamed(title + QuerySuffix, 3);
  return query.isEmpty() ? otherProgramNamed(title + FileSuffix, 5) : query;
}

TitleRename renameDetailTitle(const QString &title) {
  TitleRename done;
  {
    qz::ScopedTransaction transaction(kDb);
    done.QueryRenamed = SaveProgramName(title, 1, 3, QuerySuffix);
    // If program 3 kept its name, program 5 is built from the current DetailKindName, not the new
    // title.
    done.FileRenamed =
        SaveProgramName(done.QueryRenamed ? title : DetailKindName, 1, 5, FileSuffix);
    // Program 3 renamed and program 5 not: both keep the old title.
    if (done.QueryRenamed && !done.FileRenamed) return TitleRename{};
    transaction.commit();
  }
  // Session values change only after the commit. DetailKindName must be set first, because
  // FileQueryTitle is built from it.
  if (done.QueryRenamed) {
    DetailKindName = title;
    DetailQueryTitle = title + QuerySuffix;
  }
  if (done.FileRenamed) FileQueryTitle = DetailKindName + FileSuffix;
  return done;
}

}  // namespace qz::detailtitle

/*
 * Builds small SQL statements as text and runs them at once on the main database, or hands them
 * back as conditions for a caller's own query. Settings are read as plain strings, and the
 * numbering mode is parsed from one into the global ArchiveNumberingMode. Category functions rest
 * on a single rule: an id holds three characters per level, so a prefix comparison selects a whole
 * branch. The pickers run a modal dialog and turn the choice into such a condition, answering true
 * when nothing was picked.
 */
#include "library/QZSettingFun.h"

#include <QSet>
#include <QStringList>

#include "library/FindStatusFormUnit.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "library/ShowPictureFormUnit.h"
#include "platform/core/Rounding.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Messages.h"

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
// The PRIOR_ID of first-level categories, where the path walk stops. SetCategoryChildrenSql spells
// the same id inside its SQL text, so the two must change together.
const QString kRootId = QStringLiteral("G001");
// A category code has at most five levels; a parent chain longer than that is damaged.
constexpr int kMaxLevels = 5;

QString programNameSql(int composeId, int programId) {
  return QStringLiteral("SELECT PROGRAM_NAME FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = ") +
         QString::number(composeId) + QStringLiteral(" And PROGRAM_ID = ") +
         QString::number(programId);
}

}  // namespace

bool IsSettingOn(const QString &name) { return ReadSetting(name) == QStringLiteral("是"); }

QString ReadSetting(const QString &name) {
  return GetSqlValue(
      kDb, QStringLiteral("SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = ") + QuotedStr(name));
}

void SaveSetting(const QString &name, const QString &value) {
  // The rows are counted instead of testing the value with ReadSetting, because a stored empty
  // value would look like a missing row and lead to a second insert.
  const double count =
      GetSqlNumber(kDb, QStringLiteral("SELECT COUNT(NAME_ID) FROM SYS_ID_TABLE WHERE NAME_ID = ") +
                            QuotedStr(name));
  const QString sql =
      count > 0 ? QStringLiteral("UPDATE SYS_ID_TABLE SET AUTO_ID = ") + QuotedStr(value) +
                      QStringLiteral("  WHERE NAME_ID = ") + QuotedStr(name)
                : QStringLiteral("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES(") +
                      QuotedStr(name) + "," + QuotedStr(value) + ")";
  // The prompt is the only sign of a failure; the caller gets no result to test.
  if (!ExecSql(kDb, sql)) ShowPromptMessage(QStringLiteral("参数保存过程发生错误"));
}

void LoadArchiveNumberingMode() {
  const QString text = ReadSetting(QStringLiteral("分类编号"));
  // Halves round to the even number: a parsed 2.5 gives mode 2, while 3.5 gives 4, which is out of
  // range and becomes 0.
  const qint64 mode = text.isEmpty() ? 0 : qz::roundHalfEven(MoneyTextToFloat(text));
  // Only the four modes exist; anything else numbers as one sequence.
  ArchiveNumberingMode = mode >= 0 && mode <= 3 ? int(mode) : 0;
}

QString ArchiveTypeCondition(const QString &typeId, int level, const QString &alias) {
  if (level == 0) return QString();
  const QString column =
      alias.isEmpty() ? QStringLiteral("ARCHIVE_TYPE_ID") : alias + "." + "ARCHIVE_TYPE_ID";
  // The id must be exactly 3 * level characters long, or the comparison cannot match. Id "001002"
  // at level 2 with alias "A" compares the first 6 characters of A.ARCHIVE_TYPE_ID with '001002'.
  return QStringLiteral(" SUBSTRING(") + column + QStringLiteral("  FROM 1  FOR  ") +
         QString::number(3 * level) + ") = " + QuotedStr(typeId);
}

QString ArchiveTypeConditionOf(const QString &typeId, const QString &alias) {
  // An empty id gives level 0 and so an empty condition, which restricts nothing.
  return ArchiveTypeCondition(typeId, int(qz::roundHalfEven(typeId.length() / 3.0)), alias);
}

QString GetTopLevelTypeId(const QString &typeId) { return typeId.left(3); }

QString GetArchiveTypePath(const QString &typeId) {
  QStringList names;
  QSet<QString> seen;
  QString id = typeId;
  // Climbs from the category to its parents, one query per level, putting each name in front of
  // those found so far. The set of seen ids ends a looping chain, the depth limit an overlong one.
  for (int depth = 0; depth < kMaxLevels && !seen.contains(id); ++depth) {
    seen.insert(id);
    std::unique_ptr<TQuery> query =
        OpenSqlQuery(kDb, QStringLiteral("SELECT PRIOR_ID,ARCHIVE_TYPE_NAME FROM "
                                         "QZ_ARCHIVE_TYPE_TABLE WHERE ARCHIVE_TYPE_ID = ") +
                              QuotedStr(id));
    if (query->IsEmpty()) {
      // A missing category reads as an empty name (a missing parent leaves a leading blank).
      names.prepend(QString());
      break;
    }
    const QString prior = query->Fields(0)->AsString();
    names.prepend(query->Fields(1)->AsString());
    query->Close();
    // Tested after the name was added, so the first-level category is still part of the path.
    if (prior == kRootId) break;
    id = prior;
  }
  return names.join(' ');
}

void SetCategoryChildrenSql(TQZTreeView *tree, QTreeWidgetItem *node, const QString &order) {
  static const QString childrenHead = QStringLiteral(
      "SELECT ARCHIVE_TYPE_ID,ARCHIVE_TYPE_NAME,ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE "
      "PRIOR_ID = ");
  static const QString countHead =
      QStringLiteral("SELECT Count(ARCHIVE_TYPE_ID) FROM QZ_ARCHIVE_TYPE_TABLE WHERE PRIOR_ID = ");
  tree->SetLevelSql(0, QString(), QString(), QString(), QString(), 0);
  tree->SetLevelSql(1, QString(), QString(), QString(), QString(), 0);
  // Slot 0 takes the children query and slot 1 the count. Under a level 0 node the parent id is
  // written out; for deeper nodes the text stops after "PRIOR_ID = " and "C" is passed along with
  // it.
  if (TQZTreeView::Level(node) == 0)
    tree->SetLevelSql(0, childrenHead + QStringLiteral("'G001'"), order, QString(), QString(), 0);
  else
    tree->SetLevelSql(0, childrenHead, order, QStringLiteral("C"), QString(), 0);
  tree->SetLevelSql(1, countHead, QString(), QStringLiteral("C"), QString(), 0);
}

bool PickArchiveType(TSelectArchivesTypeForm *form, QString &value, QString &id,
                     const QString &alias) {
  // A null form counts as cancelled. The form stays the caller's and is not deleted here.
  if (!form) return true;
  ForceForegroundFocus(form);
  if (qz::execDialog(*form) != qz::mrOk) return true;
  id = ArchiveTypeConditionOf(form->SelectedTypeId, alias);
  value = form->SelectedTypeName;
  return false;
}

bool PickLendStatus(QString &value, QString &id, const QString &alias) {
  TFindStatusForm form;
  ForceForegroundFocus(&form);
  if (qz::execDialog(form) != qz::mrOk) return true;
  const QString state = form.QZComboBox1->Text();
  const QString column =
      alias.isEmpty() ? QStringLiteral("RETURN_DATE") : alias + QStringLiteral(".RETURN_DATE");
  // An item still on loan is a row whose RETURN_DATE is null. With alias "L" the first state gives
  // " (L.RETURN_DATE IS NULL)@".
  if (state == QStringLiteral("未归还"))
    id = " (" + column + " IS NULL)@";
  else if (state == QStringLiteral("已归还"))
    id = " (NOT(" + column + " IS NULL))@";
  value = state;
  return false;
}

void ShowPictureFile(const QString &caption, const QString &fileName, const QString &name) {
  TShowPictureForm form;
  form.setWindowTitle(caption);
  if (!form.LoadPicture(fileName, name)) {
    ShowPromptMessage(QStringLiteral("图片文件打开错误"));
    return;
  }
  ForceForegroundFocus(&form);
  qz::execDialog(form);
}

QString ReadProgramName(int composeId, int programId, const QString &suffix) {
  const QString name = GetSqlValue(kDb, programNameSql(composeId, programId));
  if (name.isEmpty()) return QString();
  // An empty suffix would be found at position 0 and cut the whole name away, so it is treated as
  // not found. The cut is at the first occurrence: "ABCXY" with suffix "XY" gives "ABC".
  const int at = suffix.isEmpty() ? -1 : name.indexOf(suffix);
  return at >= 0 ? name.left(at) : name;
}

bool SaveProgramName(const QString &title, int composeId, int programId, const QString &suffix) {
  // Checked first because an UPDATE that matches no row still runs without error, and its result
  // would then not show that the program is missing.
  if (GetSqlValue(kDb, programNameSql(composeId, programId)).isEmpty()) return false;
  return ExecSql(kDb, QStringLiteral("UPDATE SYS_PROGRAM_TABLE SET PROGRAM_NAME = ") +
                          QuotedStr(title + suffix) + QStringLiteral(" WHERE COMPOSE_ID = ") +
                          QString::number(composeId) + QStringLiteral(" And PROGRAM_ID = ") +
                          QString::number(programId));
}

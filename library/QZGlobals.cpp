/*
 * Defines the session values as plain globals and gives them their starting state through
 * ResetSessionGlobals, which runs once while the program's static objects are initialised and can
 * be called again later. Two fixed column lists tie database columns to the caption arrays purely
 * by position, and the index functions search those lists. RefreshToday fills TodayText from the
 * local clock or, under the SQL Server dialect, from the main database, so there CurrentSqlType
 * must be set and the database reachable before it is called.
 */
#include "library/QZGlobals.h"

#include <QDate>
#include <QScopeGuard>

#include "library/QZFun.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormats.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"

QString CurrentUserId;
QString CurrentUserName;
bool IsSystemAdmin;
QString CompanyName;
QString TodayText;
QString DatabaseDir;
QString DataRootDir;
QString TempDir;
QString CurrentImeName;
TSqlType CurrentSqlType;
TColor BrowseColor;
TColor FocusColor;
TColor EditColor;
TColor LabelColor;
QString LanguageName;
int ChildFormTop;
QString DetailKindName;
QString DetailQueryTitle;
QString FileQueryTitle;
QString ReminderFieldName;
int ReminderDays;
int ArchiveNumberingMode;
QString MasterFieldCaptions[25];
QString DetailFieldCaptions[25];
int ActiveWindowId;

// Position is the only link to MasterFieldCaptions: "ARCHIVE_NAME" stands at 19, so its caption is
// MasterFieldCaptions[19]. Moving an entry shifts captions to other columns.
const char *const MasterCaptionColumns[25] = {
    "DATE_FIELD1",   "DATE_FIELD2",   "DATE_FIELD3",   "DATE_FIELD4",   "NUMBER_FIELD1",
    "NUMBER_FIELD2", "NUMBER_FIELD3", "NUMBER_FIELD4", "NUMBER_FIELD5", "NUMBER_FIELD6",
    "TEXT_FIELD1",   "TEXT_FIELD2",   "TEXT_FIELD3",   "TEXT_FIELD4",   "TEXT_FIELD5",
    "TEXT_FIELD6",   "TEXT_FIELD7",   "TEXT_FIELD8",   "TEXT_FIELD9",   "ARCHIVE_NAME",
    "ARCHIVE_ID",    "TEXT_FIELD10",  "TEXT_FIELD11",  "TEXT_FIELD12",  "TEXT_NOTE",
};
// The order differs from the master list towards the end: index 19 is "DETAIL_TEXT_FIELD10" here,
// and the archive columns stand last, at 23 and 24. An index from one list must not be used with
// the other.
const char *const DetailCaptionColumns[25] = {
    "DETAIL_DATE_FIELD1",   "DETAIL_DATE_FIELD2",   "DETAIL_DATE_FIELD3",   "DETAIL_DATE_FIELD4",
    "DETAIL_NUMBER_FIELD1", "DETAIL_NUMBER_FIELD2", "DETAIL_NUMBER_FIELD3", "DETAIL_NUMBER_FIELD4",
    "DETAIL_NUMBER_FIELD5", "DETAIL_NUMBER_FIELD6", "DETAIL_TEXT_FIELD1",   "DETAIL_TEXT_FIELD2",
    "DETAIL_TEXT_FIELD3",   "DETAIL_TEXT_FIELD4",   "DETAIL_TEXT_FIELD5",   "DETAIL_TEXT_FIELD6",
    "DETAIL_TEXT_FIELD7",   "DETAIL_TEXT_FIELD8",   "DETAIL_TEXT_FIELD9",   "DETAIL_TEXT_FIELD10",
    "DETAIL_TEXT_FIELD11",  "DETAIL_TEXT_FIELD12",  "DETAIL_TEXT_NOTE",     "DETAIL_ARCHIVE_ID",
    "DETAIL_ARCHIVE_NAME",
};

namespace {
// The reference to an array of 25 makes the compiler reject a list of another size. The comparison
// is case-sensitive: "DATE_FIELD1" gives 0 in the master list, "date_field1" gives -1, which must
// be ruled out before indexing a caption array.
int indexIn(const char *const (&columns)[25], const QString &column) {
  for (int i = 0; i < 25; ++i)
    if (column == QLatin1String(columns[i])) return i;
  return -1;
}
}  // namespace

int MasterCaptionIndex(const QString &column) { return indexIn(MasterCaptionColumns, column); }
int DetailCaptionIndex(const QString &column) { return indexIn(DetailCaptionColumns, column); }
int MainClientHeight;
int MainClientWidth;
int MainMenuLockCount;
int MainMenuLockCount2;
int MenuLockCount;
int MenuLockCount2;
bool StartedByEnrolment;
bool KeepStoredFileOnDelete;
QString HelpFileName;

// A new session value needs a line here as well, or a reset leaves its old content in place. Its
// definition belongs above g_initialised: dynamic initialisers in one source file run in order of
// definition, so one placed further down would overwrite what was set here.
void ResetSessionGlobals() {
  CurrentUserId = QStringLiteral("k");
  CurrentUserName = QStringLiteral("系统用户");
  IsSystemAdmin = false;
  CompanyName.clear();
  TodayText.clear();
  DatabaseDir.clear();
  DataRootDir.clear();
  TempDir.clear();
  CurrentImeName.clear();
  CurrentSqlType = urStandard;
  BrowseColor = 15858430;
  FocusColor = 16316359;
  EditColor = 16645614;
  LabelColor = 12058046;
  LanguageName = QStringLiteral("GB");
  ChildFormTop = 90;
  DetailKindName.clear();
  DetailQueryTitle = QStringLiteral("档案明细资料查询管理");
  FileQueryTitle.clear();
  ReminderFieldName.clear();
  ReminderDays = 0;
  ArchiveNumberingMode = 0;
  for (QString &c : MasterFieldCaptions) c.clear();
  for (QString &c : DetailFieldCaptions) c.clear();
  ActiveWindowId = 0;
  MainClientHeight = 0;
  MainClientWidth = 0;
  MainMenuLockCount = 0;
  MainMenuLockCount2 = 0;
  MenuLockCount = 0;
  MenuLockCount2 = 0;
  StartedByEnrolment = false;
  KeepStoredFileOnDelete = false;
  HelpFileName.clear();
}

namespace {
// The values are in place before any window reads them.
const bool g_initialised = (ResetSessionGlobals(), true);
}  // namespace

void RefreshToday() {
  const QString localDate = qz::clock::today().toString(QStringLiteral("yyyy-MM-dd"));
  if (CurrentSqlType != urSql_Server) {
    TodayText = localDate;
    return;
  }
  // The SQL Server dialect takes the server's date, written "YYYY/MM/DD".
  qz::dates::DateSettings &dates = qz::dates::settings();
  // These settings are shared, not local to this function, so they stay changed for other date
  // code until the guard below runs.
  dates.separator = QLatin1Char('/');
  dates.shortDateFormat = QStringLiteral("yyyy-mm-dd");
  dates.twoDigitYearWindow = 70;
  // Runs on every way out, including the early return, a failed query and the throw below. It
  // writes fixed values rather than those found on entry, so the separator is "-" afterwards
  // whatever it was before.
  const auto restore = qScopeGuard([&dates] {
    dates.separator = QLatin1Char('-');
    dates.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    dates.twoDigitYearWindow = 70;
  });
  // A failed query is not caught here: it reaches the caller and TodayText keeps its previous
  // value. Only a result without text falls back to the local date.
  const QString serverDate = GetSqlValue(QString::fromLatin1(qz::db::MainDatabaseName),
                                         "SELECT convert(char(10),getdate(),111) As GDATE ");
  if (serverDate.isEmpty()) {
    TodayText = localDate;
    return;
  }
  QDate date;
  if (!qz::dates::tryParseDate(serverDate.trimmed(), &date))
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(serverDate));
  // Both dialects end in the same form: a server text "2024/03/05" is parsed and stored as
  // "2024-03-05".
  TodayText = date.toString(QStringLiteral("yyyy-MM-dd"));
}

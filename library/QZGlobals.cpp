#include "library/QZGlobals.h"

#include "platform/ui/Clock.h"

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
int MainClientHeight;
int MainClientWidth;
int MainMenuLockCount;
int MainMenuLockCount2;
int MenuLockCount;
int MenuLockCount2;
bool StartedByEnrolment;
QString HelpFileName;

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
  HelpFileName.clear();
}

namespace {
// The values are in place before any window reads them.
const bool g_initialised = (ResetSessionGlobals(), true);
}  // namespace

void RefreshToday() {
  // The SQL Server dialect asked the server for its date; this edition keeps the local one.
  TodayText = qz::clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

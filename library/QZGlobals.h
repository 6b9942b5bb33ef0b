#pragma once
// The session values every window reads: who is logged in, the session date, folders,
// colours, titles and a few settings. Main thread only.
#include <QString>

#include "platform/ui/Colors.h"

// The SQL dialect of datasets and search dialogs. This edition runs urStandard.
enum TSqlType { urStandard = 0, urSql_Server = 1, urAccess = 2 };

extern QString CurrentUserId;
extern QString CurrentUserName;
extern bool IsSystemAdmin;
extern QString CompanyName;
extern QString TodayText;    // "YYYY-MM-DD"
extern QString DatabaseDir;  // the alias's folder
extern QString DataRootDir;  // its parent: the installation folder, DataFile lies in it
extern QString TempDir;
extern QString CurrentImeName;
extern TSqlType CurrentSqlType;
extern TColor BrowseColor;
extern TColor FocusColor;
extern TColor EditColor;
extern TColor LabelColor;
extern QString LanguageName;
extern int ChildFormTop;
extern QString DetailKindName;
extern QString DetailQueryTitle;
extern QString FileQueryTitle;
extern QString ReminderFieldName;
extern int ReminderDays;
extern int ArchiveNumberingMode;
extern QString MasterFieldCaptions[25];
extern QString DetailFieldCaptions[25];
// The master and detail columns those captions belong to, in the same order.
extern const char *const MasterCaptionColumns[25];
extern const char *const DetailCaptionColumns[25];
// A column's place in those lists; -1 for a column that has none.
int MasterCaptionIndex(const QString &column);
int DetailCaptionIndex(const QString &column);
extern int ActiveWindowId;
extern int MainClientHeight;
extern int MainClientWidth;
extern int MainMenuLockCount;
extern int MainMenuLockCount2;
extern int MenuLockCount;
extern int MenuLockCount2;
// Set by the first-run enrolment; the main window then offers no backup at its first show.
extern bool StartedByEnrolment;
// Set by the attachment lists: the next delete of an attachment row keeps its stored file,
// and clears the flag.
extern bool KeepStoredFileOnDelete;
// The help file the help command opens.
extern QString HelpFileName;

// Sets TodayText to the session date.
void RefreshToday();

// Puts every session value back to its initial value (program start and tests).
void ResetSessionGlobals();

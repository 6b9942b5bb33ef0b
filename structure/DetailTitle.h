#pragma once
// The title of the detail level and the two program names built from it: the detail query
// (title + "查询管理", group 1, program 3) and the detail document query (title +
// "电子文档查询", group 1, program 5), under which their rights are granted and found.
#include <QString>

namespace qz::detailtitle {

inline const QString DefaultTitle = QStringLiteral("档案明细资料");
inline const QString QuerySuffix = QStringLiteral("查询管理");
inline const QString FileSuffix = QStringLiteral("电子文档查询");
// The picture label of the document query reads title + this.
inline const QString FileLabelSuffix = QStringLiteral("电子文档查询管理");

// The name of another program of group 1 that the title would give one of the two programs;
// '' when there is none. Two programs of one name would share their rights.
QString conflictingProgramName(const QString &title);

struct TitleRename {
  bool QueryRenamed = false;  // program 3 and DetailKindName, DetailQueryTitle
  bool FileRenamed = false;   // program 5 and FileQueryTitle
};

// Renames program 3 to title + "查询管理" and then program 5 to DetailKindName (as it then
// stands) + "电子文档查询", and sets the session values of each rename that succeeded. A rename
// of program 5 that fails after program 3 was renamed undoes both, so that the two names
// always carry the same title.
TitleRename renameDetailTitle(const QString &title);

}  // namespace qz::detailtitle

#pragma once
// Named settings in SYS_ID_TABLE, category conditions and paths, the category and lending-state
// pickers of the search dialogs, and the renamable module titles in SYS_PROGRAM_TABLE. Every
// statement runs on the program's database; every value enters SQL as a quoted literal.
#include <QString>

class TSelectArchivesTypeForm;

// --- named settings -------------------------------------------------------------------------
// True exactly when the setting's value is "是"; a missing setting is off.
bool IsSettingOn(const QString &name);
// The setting's value; '' when it was never saved.
QString ReadSetting(const QString &name);
// Updates the setting's one row, or inserts it. A failure shows "参数保存过程发生错误" and keeps
// the previous value.
void SaveSetting(const QString &name, const QString &value);
// ArchiveNumberingMode from "分类编号": 0 when missing or outside 0..3.
void LoadArchiveNumberingMode();

// --- categories -----------------------------------------------------------------------------
// The condition that selects the category with this id at `level` and everything below it
// (categories and records alike): '' for level 0.
QString ArchiveTypeCondition(const QString &typeId, int level, const QString &alias = QString());
// The same at the id's own level (its length divided by three).
QString ArchiveTypeConditionOf(const QString &typeId, const QString &alias = QString());
// The first-level category that holds the id.
QString GetTopLevelTypeId(const QString &typeId);
// The names from the first level down to the category, joined by one blank. A parent chain that
// loops or runs deeper than five levels ends there.
QString GetArchiveTypePath(const QString &typeId);

// --- pickers of the search dialogs ----------------------------------------------------------
// Shows the caller's category picker; on OK `id` becomes the chosen category's condition and
// `value` its name, and the answer is false. True (and nothing changed) when cancelled.
bool PickArchiveType(TSelectArchivesTypeForm *form, QString &value, QString &id,
                     const QString &alias = QString());
// The state window "已归还"/"未归还"; on OK `id` becomes the RETURN_DATE condition (ending in
// "@") and `value` the chosen state, and the answer is false. True when cancelled.
bool PickLendStatus(QString &value, QString &id, const QString &alias = QString());

// --- pictures -------------------------------------------------------------------------------
// Shows the picture file in the viewer under `caption`, read by the kind the extension of
// `name` gives; a picture that cannot be read shows "图片文件打开错误" and no window.
void ShowPictureFile(const QString &caption, const QString &fileName, const QString &name);

// --- module titles --------------------------------------------------------------------------
// The program's name without the suffix and what follows it; '' for a missing or empty name.
QString ReadProgramName(int composeId, int programId, const QString &suffix);
// Renames the program to title + suffix; false (nothing written) when the row is missing or
// its name is empty, else whether the update ran.
bool SaveProgramName(const QString &title, int composeId, int programId, const QString &suffix);

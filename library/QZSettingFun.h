#pragma once
// Named settings in SYS_ID_TABLE, category conditions and paths, the category and lending-state
// pickers of the search dialogs, and the renamable module titles in SYS_PROGRAM_TABLE. Every
// statement runs on the program's database; every value enters SQL as a quoted literal.
#include <QString>
#include <functional>

class QTreeWidgetItem;
class TQZTreeView;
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

// The look-ups of an opening node of a category tree: its children in `order` (those of the
// root "G001" under the root) and, for each child, the count of its own children.
void SetCategoryChildrenSql(TQZTreeView *tree, QTreeWidgetItem *node, const QString &order);

// --- pickers of the search dialogs ----------------------------------------------------------
// Shows the caller's category picker; on OK `id` becomes the chosen category's condition and
// `value` its name, and the answer is false. True (and nothing changed) when cancelled.
bool PickArchiveType(TSelectArchivesTypeForm *form, QString &value, QString &id,
                     const QString &alias = QString());
// The state window "已归还"/"未归还"; on OK `id` becomes the RETURN_DATE condition (ending in
// "@") and `value` the chosen state, and the answer is false. True when cancelled.
bool PickLendStatus(QString &value, QString &id, const QString &alias = QString());

// --- pick lists of the text slots -------------------------------------------------------------
// The search dialogs' value list of a text slot: the values of the slot's pick-list table that
// contain `value` (in the data selection window titled by `caption`). On OK `value` becomes the
// chosen value and `id` "0"; cancelled, nothing changes; no value found, the prompt
// "不能找到符合查找条件的" + caption and nothing changes. A table or column that is no pick
// list fails with EDatabaseError; a failure to open the list passes to the caller.
void PickTextSlotValue(const QString &column, const QString &table, QString &value, QString &id,
                       const QString &caption);

void PickDetailTextField1Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField2Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField3Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField4Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField5Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField6Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField7Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField8Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField12Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField11Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField10Value(QString &value, QString &id, const QString &caption);
void PickDetailTextField9Value(QString &value, QString &id, const QString &caption);
void PickTextField1Value(QString &value, QString &id, const QString &caption);
void PickTextField2Value(QString &value, QString &id, const QString &caption);
void PickTextField3Value(QString &value, QString &id, const QString &caption);
void PickTextField4Value(QString &value, QString &id, const QString &caption);
void PickTextField5Value(QString &value, QString &id, const QString &caption);
void PickTextField6Value(QString &value, QString &id, const QString &caption);
void PickTextField7Value(QString &value, QString &id, const QString &caption);
void PickTextField8Value(QString &value, QString &id, const QString &caption);
void PickTextField9Value(QString &value, QString &id, const QString &caption);
void PickTextField10Value(QString &value, QString &id, const QString &caption);
void PickTextField11Value(QString &value, QString &id, const QString &caption);
void PickTextField12Value(QString &value, QString &id, const QString &caption);

// The picker of a slot column ("TEXT_FIELD1" … "TEXT_FIELD12", "DETAIL_TEXT_FIELD1" …
// "DETAIL_TEXT_FIELD12"), for the search windows that choose it by the event's field name;
// null for any other column.
using TTextSlotPicker = void (*)(QString &value, QString &id, const QString &caption);
TTextSlotPicker TextSlotPickerOf(const QString &column);
// The archive search dialogs' pick of a field's value: the category picker (made only then by
// `typeForm`) for ARCHIVE_TYPE_NAME, the pick list of a master text slot under the slot's
// caption; any other field has none.
void PickArchiveSearchValue(const std::function<TSelectArchivesTypeForm *()> &typeForm,
                            QString &value, QString &id, const QString &fieldName);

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

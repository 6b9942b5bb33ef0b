#pragma once
// Short modal choices, the sort-order chooser, the program's registry values and the folder for
// database backups. Choices answer the 1-based number of the chosen item, 0 when cancelled.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TDataSet;

// Choices in the window without a close button (closing it by its title bar cancels). The
// preset is a 1-based item number.
int SelectOneOfTwo(int preset, const QString &item1, const QString &item2, const QString &caption);
int SelectOneOfThree(int preset, const QString &item1, const QString &item2, const QString &item3,
                     const QString &caption);
// The first argument is ignored: the window chooses its own default.
int SelectOneOfFour(int ignored, const QString &item1, const QString &item2, const QString &item3,
                    const QString &item4, const QString &caption);
// Choices in the window with "关闭".
int ChooseOneOfTwo(const QString &item1, const QString &item2, const QString &caption);
// The preset is a 0-based item index, ignored when it names no item.
int ChooseOneOfTwoDefault(int presetIndex, const QString &item1, const QString &item2,
                          const QString &caption);
int ChooseOneOfThree(const QString &item1, const QString &item2, const QString &item3,
                     const QString &caption);

// Offers "按" + caption + "排序" for at most the first 12 captions and answers
// " ORDER BY " [alias "."] field of the chosen one; '' when there is nothing to offer or the
// choice is cancelled.
QString ChooseSortOrder(const QStringList &captions, const QStringList &fields,
                        const QString &alias, const QString &caption);

// Reopens a dataset under the progress window "正在读取数据，请稍候....." and tells how many rows
// were found. `reopen` closes the dataset, gives it its new SQL and opens it; its failures pass
// on to the caller, with the window gone and the cursor back to normal.
void RunCountedOpen(TDataSet *dataSet, const std::function<void()> &reopen);

// The same for a window's query dataset: closed with CloseQuery, given `sql`, opened with
// OpenQuery (which reports its own SQL errors).
template <class TQZQueryType>
void RunFindQuery(TQZQueryType *query, const QString &sql) {
  RunCountedOpen(query, [query, &sql] {
    query->CloseQuery();
    query->SetSQLText(sql);
    query->OpenQuery();
  });
}

// The values of the key SOFTWARE\ZADEZERIRI, kept in the registry file of the configuration
// folder. The key is made on first use; when it cannot be opened "注册表打开错误" is shown and
// nothing else happens (a read then answers '').
void StoreRegistryString(const QString &name, const QString &value);
void WriteRegistryString(const QString &name, const QString &value);
QString ReadRegistryString(const QString &name);
// The stored value only when it is a whole number, else ''.
QString ReadRegistryNumber(const QString &name);

// Gives the input method to the form's controls: text edits, combo boxes and lists get it, edits
// of numbers, dates, times and telephone numbers and the grids get none, a control tagged 100
// is left alone. The search dialogs of the form take it as their ImeName property.
void ApplyFormImeName(QWidget *form, const QString &imeName);

// The folder for database backups stored under `name` (with a trailing separator); with `ask`
// the user confirms it or chooses another. '' when there is none.
QString GetBackupFolder(const QString &name, bool ask);
// The folder of `path` when it exists (with a trailing separator); otherwise, with `offerNew`,
// the user may choose and store a new one. '' when there is none.
QString CheckBackupFolder(const QString &name, const QString &path, bool offerNew);

/*
 * Runs short modal choices, turns one of them into an ORDER BY text, hands an input method to a
 * form's controls, and keeps named strings, the backup folder among them, in an INI file. The
 * choice functions differ in their form, items and preset; all end in runChoice. For stored values
 * openKey has to succeed before readValue or writeValue, which each open the settings anew. The
 * backup functions build on these and on the folder chooser.
 */
#include "library/QZChoiceFun.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "library/OpenDirDialogUnit.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/SelectItemFormUnit.h"
#include "library/SelectItemQueryFormUnit.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/InputMethods.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Tag.h"

namespace {

// A line break inside a message: a line feed alone, the break that Qt's message boxes show.
const QString kBreak = QStringLiteral("\n");

// Takes a 0-based preset; one outside the items leaves the form's own default in place. Any result
// other than mrOk answers 0, which callers read as cancelled.
int runChoice(TRadioChoiceForm &form, const QStringList &items, int presetIndex,
              const QString &caption) {
  form.RadioGroup->SetItems(items);
  if (presetIndex >= 0 && presetIndex < items.size()) form.RadioGroup->SetItemIndex(presetIndex);
  form.setWindowTitle(caption);
  ForceForegroundFocus(&form);
  return qz::execDialog(form) == qz::mrOk ? form.ChosenItem : 0;
}

// Turns the 1-based preset into an index: 2 becomes 1, and 0 becomes -1, which means no preset.
int selectOne(int preset, const QStringList &items, const QString &caption) {
  TSelectItemForm form;
  return runChoice(form, items, preset - 1, caption);
}

int chooseOne(int presetIndex, const QStringList &items, const QString &caption) {
  TSelectItemQueryForm form;
  return runChoice(form, items, presetIndex, caption);
}

// --- registry -------------------------------------------------------------------------------

const QString kKeyPath = QStringLiteral("SOFTWARE/ZADEZERIRI");

// Opens the key, making the file that holds it when it is missing. False when the file cannot
// be made, read or written.
bool openKey() {
  const QString file = qz::paths::registryFile();
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
  const QFileInfo info(file);
  if (info.exists()) return info.isFile() && info.isReadable() && info.isWritable();
  // WriteOnly empties a file that exists, so this point may be reached only when there is none;
  // otherwise the stored values would be lost.
  QFile create(file);
  return create.open(QIODevice::WriteOnly);
}

void showKeyError() {
  qz::MessageRequest request;
  request.title = QStringLiteral("提示信息");
  request.text = QStringLiteral("注册表打开错误");
  request.icon = qz::MessageIcon::Warning;
  qz::showMessageBox(request);
}

bool writeValue(const QString &name, const QString &value) {
  QSettings settings(qz::paths::registryFile(), QSettings::IniFormat);
  settings.setValue(kKeyPath + "/" + name, value);
  // Writes to the file now, so that the status below also covers a failed write.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

QString readValue(const QString &name) {
  QSettings settings(qz::paths::registryFile(), QSettings::IniFormat);
  return settings.value(kKeyPath + "/" + name).toString();
}

// --- backup folder --------------------------------------------------------------------------

QString withSeparator(const QString &folder) {
  return folder.endsWith('/') ? folder : folder + '/';
}

// Lets the user choose a folder; '' when cancelled.
QString chooseFolder() {
  TOpenDirDialog dialog;
  return dialog.Execute() ? dialog.GetDirectory() : QString();
}

// A cancelled choice leaves the stored folder as it was. The caller must have called openKey
// first.
QString chooseAndStore(const QString &name) {
  const QString folder = chooseFolder();
  if (!folder.isEmpty()) writeValue(name, folder);
  return folder;
}

}  // namespace

int SelectOneOfTwo(int preset, const QString &item1, const QString &item2, const QString &caption) {
  return selectOne(preset, {item1, item2}, caption);
}

int SelectOneOfThree(int preset, const QString &item1, const QString &item2, const QString &item3,
                     const QString &caption) {
  return selectOne(preset, {item1, item2, item3}, caption);
}

int SelectOneOfFour(int, const QString &item1, const QString &item2, const QString &item3,
                    const QString &item4, const QString &caption) {
  return selectOne(0, {item1, item2, item3, item4}, caption);
}

int ChooseOneOfTwo(const QString &item1, const QString &item2, const QString &caption) {
  return chooseOne(-1, {item1, item2}, caption);
}

int ChooseOneOfTwoDefault(int presetIndex, const QString &item1, const QString &item2,
                          const QString &caption) {
  return chooseOne(presetIndex, {item1, item2}, caption);
}

int ChooseOneOfThree(const QString &item1, const QString &item2, const QString &item3,
                     const QString &caption) {
  return chooseOne(-1, {item1, item2, item3}, caption);
}

QString ChooseSortOrder(const QStringList &captions, const QStringList &fields,
                        const QString &alias, const QString &caption) {
  if (captions.isEmpty()) return QString();
  QStringList items;
  // Captions after the twelfth are not offered.
  for (int i = 0; i < captions.size() && i < 12; ++i)
    items << QStringLiteral("按") + captions[i] + QStringLiteral("排序");
  TSelectItemForm form;
  // More than eight items need a taller window; both heights are set before runChoice fills and
  // shows the form.
  if (captions.size() > 8) {
    form.resize(form.width(), 227);  // 252 pixels high with its frame
    form.GroupHeight = 166;
  }
  const int chosen = runChoice(form, items, -1, caption);
  // Also covers a caption that has no field at its position.
  if (chosen <= 0 || chosen > fields.size()) return QString();
  const QString field = fields[chosen - 1];
  // With item 2 chosen from the fields A and B, alias T gives " ORDER BY T.B" and an empty alias "
  // ORDER BY B". The leading blank lets the text be appended to a statement.
  return alias.isEmpty() ? QStringLiteral(" ORDER BY ") + field
                         : QStringLiteral(" ORDER BY ") + alias + "." + field;
}

namespace {

// Compares class names through the meta-object, so classes derived from a listed one match too.
bool inheritsAny(const QObject *object, std::initializer_list<const char *> classes) {
  for (const char *c : classes)
    if (object->inherits(c)) return true;
  return false;
}

// Through the control's own ImeName where it has one, else on the widget itself.
void giveIme(QObject *object, const QString &name) {
  if (object->metaObject()->indexOfProperty("ImeName") >= 0)
    object->setProperty("ImeName", name);
  else if (auto *widget = qobject_cast<QWidget *>(object))
    qz::ime::applyImeName(widget, name);
}

void applyImeTo(QObject *object, const QString &imeName) {
  // Skips the tagged control itself; applyImeBelow still goes on to its children.
  if (object->isWidgetType() && qz::tag(object) == 100) return;
  if (inheritsAny(object, {"TQZDBGrid", "TQZNDBGrid"})) {
    giveIme(object, QString());
  } else if (inheritsAny(object, {"TQZEdit", "TQZComboBox", "TQZComboEdit", "TQZDBComboEdit",
                                  "TQZDBEdit", "TQZDBComboBox"})) {
    const QVariant type = object->property("EditType");
    // An edit without an EditType property counts as a text edit. Other types get an empty name,
    // which takes the place of an input method given earlier.
    giveIme(object, !type.isValid() || type.toInt() == etString ? imeName : QString());
  } else if (inheritsAny(object, {"TQZListBox", "TQZDBLookupListBox", "TQZDBLookupComboBox"})) {
    giveIme(object, imeName);
  } else if (inheritsAny(object, {"TFindSimpleFormDialog", "TFindFormDialog"})) {
    object->setProperty("ImeName", imeName);
  }
}

// Walks all child objects, not just widgets, because the search dialogs may be plain objects owned
// by the form. The form passed in at the top gets nothing itself.
void applyImeBelow(QObject *parent, const QString &imeName) {
  for (QObject *child : parent->children()) {
    applyImeTo(child, imeName);
    applyImeBelow(child, imeName);
  }
}

}  // namespace

void ApplyFormImeName(QWidget *form, const QString &imeName) {
  if (form) applyImeBelow(form, imeName);
}

void StoreRegistryString(const QString &name, const QString &value) {
  // The write is not tried when the key cannot be opened, and either failure shows the same single
  // message.
  if (!openKey() || !writeValue(name, value)) showKeyError();
}

void WriteRegistryString(const QString &name, const QString &value) {
  StoreRegistryString(name, value);
}

QString ReadRegistryString(const QString &name) {
  if (!openKey()) {
    showKeyError();
    return QString();
  }
  return readValue(name);
}

// Answers the stored text and not the parsed number, so "007" stays "007". A number beyond the
// range of int, such as 3000000000, gives ''.
QString ReadRegistryNumber(const QString &name) {
  const QString value = ReadRegistryString(name);
  bool ok = false;
  value.toInt(&ok);
  return ok ? value : QString();
}

// With `ask`, a stored folder is returned once the user agrees; a refusal or an empty value leads
// to the chooser. Without it, a stored folder is returned at once and the chooser opens only when
// there is none. Whether the folder exists is tested in CheckBackupFolder, not here.
QString GetBackupFolder(const QString &name, bool ask) {
  if (!openKey()) {
    ShowPromptMessageFor(nullptr, QStringLiteral("数据备份保存位置读取错误"));
    return QString();
  }
  const QString folder = readValue(name);
  if (ask) {
    if (!folder.isEmpty() && AskYesNo(QStringLiteral("是否备份文件保存到:") + kBreak + folder))
      return folder;
    return chooseAndStore(name);
  }
  if (!folder.isEmpty()) return folder;
  ShowPromptMessageFor(nullptr, QStringLiteral("必须选择数据备份保存位置"));
  return chooseAndStore(name);
}

QString CheckBackupFolder(const QString &name, const QString &path, bool offerNew) {
  // The part after the last "/" is dropped as a file name: /data/bak/a.db and /data/bak/ both give
  // /data/bak, but /data/bak gives /data. A text without "/" is taken whole.
  const int cut = path.lastIndexOf('/');
  QString folder = cut < 0 ? path : path.left(cut);
  // For "/a.db" the cut leaves nothing, though the folder meant is the root.
  if (folder.isEmpty() && path.startsWith('/')) folder = QStringLiteral("/");
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return withSeparator(folder);

  const QString head = QStringLiteral("指定保存数据备份文件的路径是:") + folder + kBreak;
  if (!offerNew) {
    ShowPromptMessageFor(nullptr, head + QStringLiteral("此路径不存在,不能保存数据备份文件"));
    return QString();
  }
  // Shared by the two ways to end without a folder: answering no, and cancelling the chooser.
  const QString none = QStringLiteral("没有指定新的保存数据备份文件的路径") + kBreak +
                       QStringLiteral("不能备份数据");
  if (!AskYesNo(head + QStringLiteral("此路径不存在,是否选择新的保存数据备份文件的路径"))) {
    ShowPromptMessageFor(nullptr, none);
    return QString();
  }
  const QString chosen = chooseFolder();
  if (chosen.isEmpty()) {
    ShowPromptMessageFor(nullptr, none);
    return QString();
  }
  // Opened only after a folder was chosen, so a cancelled choice does not create the file.
  if (!openKey()) {
    ShowPromptMessageFor(nullptr, QStringLiteral("数据备份保存位置读取错误"));
    return QString();
  }
  writeValue(name, chosen);
  // The chosen folder has to pass the same test as the given one before it is answered.
  if (QFileInfo(chosen).isDir()) return withSeparator(chosen);
  ShowPromptMessageFor(nullptr, QStringLiteral("选择的保存数据备份文件的路径是:") + chosen +
                                    kBreak + QStringLiteral("此路径不存在,不能保存数据备份文件"));
  return QString();
}

// Table-file clean-up, menu locks, folder copy and delete, and the forced input focus.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "library/QZFun.h"
#include "platform/core/AppPaths.h"
#include "platform/core/FileOperations.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Tag.h"

namespace {

// The folder as one comparable path: absolute, without "." and "..", links resolved, no
// trailing separator.
QString normalisedFolder(const QString &folder) {
  const QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool insideInstallation(const QString &folder) {
  const QString install = normalisedFolder(qz::paths::installDir());
  const QString candidate = normalisedFolder(folder);
  return candidate == install || candidate.startsWith(install + QLatin1Char('/'));
}

// The items of each top-level entry of a menu bar or a menu.
QList<QAction *> secondLevelItems(QWidget *menu) {
  QList<QAction *> items;
  if (!menu) return items;
  for (QAction *top : menu->actions())
    if (QMenu *sub = top->menu()) items += sub->actions();
  return items;
}

// A tool bar's buttons: each action, its tag read from the action or else from its button.
struct ToolButton {
  QAction *action;
  QWidget *widget;
  int tag;
};
QList<ToolButton> toolButtons(QToolBar *toolBar) {
  QList<ToolButton> buttons;
  if (!toolBar) return buttons;
  for (QAction *action : toolBar->actions()) {
    QWidget *widget = toolBar->widgetForAction(action);
    const int tag = qz::hasTag(action) ? qz::tag(action) : qz::tag(widget);
    buttons.append({action, widget, tag});
  }
  return buttons;
}

void setButtonEnabled(const ToolButton &button, bool enable) {
  button.action->setEnabled(enable);
  if (button.widget) button.widget->setEnabled(enable);
}

// The counting both lock functions share: enabling counts down first, the state is applied
// only when no window holds the group any more, disabling counts up afterwards. The counter
// never goes below 0, so a window that enables without having disabled cannot leave the next
// window's lock without effect.
template <typename Apply>
void countedLock(bool enable, int &counter, Apply apply) {
  if (enable && counter > 0) --counter;
  if (counter == 0) apply();
  if (!enable) ++counter;
}

}  // namespace

void DeleteTableFiles(const QString &folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir() || !insideInstallation(folder)) return;
  const QDir dir(normalisedFolder(folder));
  const QFileInfoList files =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo &file : files) {
    const QString name = file.fileName().toUpper();
    const QString extension =
        name.contains(QLatin1Char('.')) ? name.mid(name.lastIndexOf(QLatin1Char('.'))) : QString();
    if (extension != QStringLiteral(".DB") && extension != QStringLiteral(".MB")) continue;
    if (name == QStringLiteral("SYS_BACK_TABLE.DB")) continue;
    if (name == QString::fromLatin1(qz::db::DatabaseFileName).toUpper()) continue;
    QFile::remove(dir.filePath(file.fileName()));
  }
}

void EnableMainMenuByTag(QToolBar *toolBar, QMenuBar *mainMenu, bool enable, int &firstCount,
                         int &secondCount, bool secondGroup) {
  if (!mainMenu) return;
  int &counter = secondGroup ? secondCount : firstCount;
  countedLock(enable, counter, [&] {
    const int groupTag = secondGroup ? 200 : 100;
    for (QAction *item : secondLevelItems(mainMenu)) {
      const int tag = qz::tag(item);
      if (tag == groupTag || tag == 300) item->setEnabled(enable);
    }
    for (const ToolButton &button : toolButtons(toolBar)) {
      // Tool buttons of every group (300) follow the first group only.
      if (button.tag == groupTag || (!secondGroup && button.tag == 300))
        setButtonEnabled(button, enable);
    }
  });
}

void EnableMenuByTag(QToolBar *toolBar, QWidget *menu, bool enable, int &firstCount,
                     int &secondCount, bool secondGroup) {
  if (!menu) return;
  int &counter = secondGroup ? secondCount : firstCount;
  countedLock(enable, counter, [&] {
    const int groupTag = secondGroup ? 20 : 10;
    for (QAction *item : secondLevelItems(menu)) {
      const int tag = qz::tag(item);
      if (tag == groupTag || tag == 300) item->setEnabled(enable);
    }
    for (const ToolButton &button : toolButtons(toolBar))
      if (button.tag == groupTag || button.tag == 300) setButtonEnabled(button, enable);
  });
}

bool CopyFolder(const QString &source, const QString &target) {
  return qz::files::copyFolder(source, target);
}

bool DeleteFolder(const QString &folder) { return qz::files::deleteFolder(folder); }

QWidget *ForceForegroundFocus(QWidget *window) {
  QWidget *previous = QApplication::focusWidget();
  if (!window) return previous;
  QWidget *top = window->window();
  top->raise();
  top->activateWindow();
  // A window given the focus hands it to the control that last had it, as a form does when it
  // is activated: a message box shown over a window leaves the user in the control.
  QWidget *inside = window == top ? top->focusWidget() : nullptr;
  (inside && inside != top ? inside : window)->setFocus(Qt::ActiveWindowFocusReason);
  return previous;
}

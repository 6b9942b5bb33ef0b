#include "structure/StructureWindows.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include "library/QZGlobals.h"
#include "structure/DetailTitle.h"

namespace qz {

void centreOnScreen(QWidget *window) {
  if (!window) return;
  QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

void bringToFront(QWidget *window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
}

void showDetailTitleInMainWindow(bool queryRenamed, bool fileRenamed) {
  // The main window by its form name, as the child-window framework finds windows.
  QWidget *main = nullptr;
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->objectName() == QStringLiteral("MainForm")) main = window;
  if (!main) return;
  using namespace qz::detailtitle;
  if (queryRenamed) {
    const QString name = DetailKindName + QuerySuffix;
    if (auto *item = main->findChild<QAction *>(QStringLiteral("N1"))) item->setText(name);
    if (auto *label = main->findChild<QLabel *>(QStringLiteral("Label43"))) label->setText(name);
    if (auto *button = main->findChild<QAction *>(QStringLiteral("ToolButton5")))
      button->setToolTip(name);
  }
  if (fileRenamed) {
    if (auto *item = main->findChild<QAction *>(QStringLiteral("N32")))
      item->setText(DetailKindName + FileSuffix);
    if (auto *label = main->findChild<QLabel *>(QStringLiteral("Label2")))
      label->setText(DetailKindName + FileLabelSuffix);
  }
}

}  // namespace qz

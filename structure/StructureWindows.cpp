/*
 * Raises windows and copies the detail title into the main window's captions, changing just the
 * groups whose rename succeeded.
 */
#include "structure/StructureWindows.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

#include "library/QZGlobals.h"
#include "platform/ui/Application.h"
#include "shell/MainFormUnit.h"
#include "structure/DetailTitle.h"

namespace qz {

void bringToFront(QWidget *window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
}

void showDetailTitleInMainWindow(bool queryRenamed, bool fileRenamed) {
  // The cast gives null both without a main window and with one of another class, so the title
  // dialog can run without a TMainForm.
  auto *main = qobject_cast<TMainForm *>(qz::app::mainForm());
  if (!main) return;
  using namespace qz::detailtitle;
  if (queryRenamed) {
    const QString name = DetailKindName + QuerySuffix;
    main->N1->setText(name);
    main->Label43->setText(name);
    main->ToolButton5->setToolTip(name);
  }
  if (fileRenamed) {
    main->N32->setText(DetailKindName + FileSuffix);
    main->Label2->setText(DetailKindName + FileLabelSuffix);
  }
}

}  // namespace qz

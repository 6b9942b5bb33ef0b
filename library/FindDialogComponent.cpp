/*
 * Hands a list window's settings to a search window and shows it modally: prepare() passes on
 * handlers, dialect, colours and input method; run() sets the title and the 全部数据 button and turns
 * the modal result into a bool.
 */
#include "library/FindDialogComponent.h"

#include <QPushButton>

#include "library/ImesFormUnit.h"
#include "platform/ui/Messages.h"

void FindDialogComponent::prepare(FindFormBase &form) const {
  form.PopupWindow = PopupWindow;
  form.SelectSQL = SelectSQL;
  form.SqlType = SqlType;
  form.applyColors(ColorNotOnFocus, ColorOnFocus, Color);
  ApplyImeNameToEdits(&form, ImeName);
}

bool FindDialogComponent::run(FindFormBase &form) const {
  form.setWindowTitle(Caption + QStringLiteral("查找窗口"));
  form.AllDataButton->setVisible(!AllDataSql.isEmpty());
  form.raise();
  form.activateWindow();
  return qz::execDialog(form) == qz::mrOk;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_FindDialogComponent.cpp"

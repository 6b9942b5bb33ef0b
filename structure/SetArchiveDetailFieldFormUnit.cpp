/*
 * Runs the item level's definitions window and the title dialog opened from it.
 * OpenDetailFieldDefinitions checks the administrator flag, creates the window, gives it the
 * caller's query and reports back whether definitions changed. Within the window, CreateRowEditor
 * supplies the detail editor, and BitBtn1Click ends the window after the title dialog.
 */
#include "structure/SetArchiveDetailFieldFormUnit.h"

#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Messages.h"
#include "structure/SelectArchiveDetailFieldFormUnit.h"
#include "structure/SetTitleNameFormUnit.h"
#include "structure/StructureWindows.h"

TSetArchiveDetailFieldForm::TSetArchiveDetailFieldForm(QWidget *owner)
    : TFieldDefinitionsForm(qz::fielddefinitions::itemLevel(), owner) {
  setObjectName(QStringLiteral("SetArchiveDetailFieldForm"));
  BitBtn1 = new TBitBtn(QStringLiteral("修改标题"), Panel1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(329, 29, 75, 25);
  Button_Close->setGeometry(404, 29, 75, 25);
  BitBtn1->OnClick = [this](QObject *sender) { BitBtn1Click(sender); };
  bottomButtons_.prepend(BitBtn1);
  orderTabs();
}

std::unique_ptr<TFieldDefinitionEditorForm> TSetArchiveDetailFieldForm::CreateRowEditor() {
  return std::make_unique<TSelectArchiveDetailFieldForm>(this);
}

void TSetArchiveDetailFieldForm::BitBtn1Click(QObject *) {
  BitBtn1->setEnabled(false);
  // Shared by the normal and the failing path: after an exception the button is enabled and the
  // window still closes before the exception travels on.
  auto over = [this] {
    BitBtn1->setEnabled(true);
    // The button carries the cancel result: the window closes once the click is over.
    SetModalResult(qz::mrCancel);
  };
  try {
    auto dialog = std::make_unique<TSetTitleNameForm>(this);
    dialog->DoCreate();
    qz::bringToFront(dialog.get());
    dialog->ShowModal();
  } catch (...) {
    over();
    throw;
  }
  over();
}

bool OpenDetailFieldDefinitions(QWidget *owner, TDataSet *definitionsQuery,
                                bool &definitionsChanged) {
  // Cleared before the right is checked, so a refused caller doesn't reload on a stale value.
  definitionsChanged = false;
  if (!IsSystemAdmin) {
    ShowPromptMessage(QStringLiteral("只有系统管理员才能设置"));
    return false;
  }
  auto form = std::make_unique<TSetArchiveDetailFieldForm>(owner);
  form->DoCreate();
  // Set between DoCreate and ShowModal: code run by DoCreate doesn't have the query yet, code run
  // on showing does.
  form->DefinitionsQuery = definitionsQuery;
  qz::bringToFront(form.get());
  form->ShowModal();
  definitionsChanged = form->DefinitionsChanged;
  return true;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SetArchiveDetailFieldFormUnit.cpp"

/*
 * Lets the user edit the detail title and carries a new one through the program. FormShow fills
 * the box from DetailKindName; saving checks the trimmed text for emptiness and for a clash of
 * names, renames, updates the main window and closes with mrOk. A failed check or rename puts the
 * focus back in the box and leaves the dialog open.
 */
#include "structure/SetTitleNameFormUnit.h"

#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Messages.h"
#include "structure/DetailTitle.h"
#include "structure/StructureWindows.h"

using namespace qz::detailtitle;

TSetTitleNameForm::TSetTitleNameForm(QWidget *owner)
    : TPanelDialog(owner,
                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                   QStringLiteral("标题编辑修改窗口"), QFrame::Sunken) {
  setObjectName(QStringLiteral("SetTitleNameForm"));
  QZEdit1 = new TQZEdit(Panel1);
  QZEdit1->setObjectName(QStringLiteral("QZEdit1"));
  QZEdit1->SetMaxLength(18);
  auto *inside = new QVBoxLayout(Panel1);
  inside->setContentsMargins(16, 0, 16, 0);
  inside->addStretch(1);
  inside->addWidget(QZEdit1);
  inside->addStretch(1);

  Button_ok = addButton("Button_ok", QStringLiteral("保存"));
  Button_Close = addButton("Button_Close", QStringLiteral("关闭"));
  placeButtons({.margins = {8, 8, 8, 10}, .spacing = 10, .buttonGap = 16, .size = {301, 153}});

  Button_ok->OnClick = [this](QObject *sender) { Button_okClick(sender); };
  Button_Close->OnClick = [this](QObject *sender) { Button_CloseClick(sender); };
}

void TSetTitleNameForm::FormCreate() {
  TForm::FormCreate();
  // The title box keeps the edit colour, focused or not.
  qz::giveColours(QZEdit1, EditColor, EditColor);
}

// Runs on every show that is not spontaneous, so an edit that was not saved is replaced by the
// current title.
void TSetTitleNameForm::FormShow() {
  QZEdit1->SetText(DetailKindName);
  qz::bringToFront(this);
  QZEdit1->setFocus(Qt::OtherFocusReason);
}

void TSetTitleNameForm::Button_okClick(QObject *) {
  // Trimming comes first, so a title of blanks counts as empty and the clash check sees the same
  // text that is renamed.
  const QString title = QZEdit1->Text().trimmed();
  if (title.isEmpty()) {
    ShowPromptMessage(QStringLiteral("必须输入标题"));
    QZEdit1->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Two programs of one name would share their rights.
  const QString taken = conflictingProgramName(title);
  if (!taken.isEmpty()) {
    ShowPromptMessage(QStringLiteral("程序名称重复：") + taken);
    QZEdit1->setFocus(Qt::OtherFocusReason);
    return;
  }
  const TitleRename done = renameDetailTitle(title);
  // Called before the error check because the rename can succeed by halves: with QueryRenamed true
  // and FileRenamed false, the query's captions change, the document captions stay, and the error
  // is still reported.
  qz::showDetailTitleInMainWindow(done.QueryRenamed, done.FileRenamed);
  if (!done.QueryRenamed || !done.FileRenamed) {
    ShowPromptMessage(QStringLiteral("标题保存错误"));
    QZEdit1->setFocus(Qt::OtherFocusReason);
    return;
  }
  SetModalResult(qz::mrOk);
}

void TSetTitleNameForm::Button_CloseClick(QObject *) { SetModalResult(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SetTitleNameFormUnit.cpp"

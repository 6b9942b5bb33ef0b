/*
 * Builds one WHERE fragment from the base editors when the user confirms, and closes with mrOk
 * only if buildCondition succeeds.
 */
#include "library/QZFindSimpleFormUnit.h"

#include <QEvent>
#include <QPushButton>

#include "library/FindConditions.h"
#include "platform/ui/Messages.h"

using namespace qz::find;

TQZFindSimpleForm::TQZFindSimpleForm(QWidget *parent)
    : FindFormBase(FindDialogKind::Simple, parent) {
  setObjectName(QStringLiteral("QZFindSimpleForm"));
  // A bold window font over a panel in regular 宋体.
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  upperPanel()->setFont(QFont(QStringLiteral("宋体"), 9));
  for (QPushButton *button : {SureButton, AllDataButton, CloseButton}) addButton(button);
  installKeyPreview();
}

void TQZFindSimpleForm::confirm() {
  const FindOutcome built =
      buildCondition(fields(), relations(), currentInput(), SqlType, FindDialogKind::Simple);
  applyOutcome(built);
  if (!built.ok) {
    refuse(built.message, built.focus);
    return;
  }
  // Assigned only after a successful build, so a refused OK leaves the fragment of the previous
  // one in place.
  whereText_ = built.fragment;
  done(qz::mrOk);
}

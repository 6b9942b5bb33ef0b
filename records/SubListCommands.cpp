/*
 * Steps a data set of owners and tells the user when an end is met, makes a named button for a
 * panel, and turns mouse events on a grid into callbacks. The functions share no state.
 */
#include "records/SubListCommands.h"

#include <QMouseEvent>

#include "library/QZFun.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"

namespace qz::sublists {

bool moveOwner(TDataSet *owners, OwnerMove move) {
  if (!owners || !owners->Active() || owners->IsEmpty()) return false;
  switch (move) {
    case OwnerMove::First:
      owners->First();
      break;
    case OwnerMove::Prior:
      owners->Prior();
      // Bof is read after the step, since the step decides it. Meeting an end still counts as a
      // move and returns true.
      if (owners->Bof()) ShowPromptMessage(QStringLiteral("已到第一个纪录"));
      break;
    case OwnerMove::Next:
      owners->Next();
      if (owners->Eof()) ShowPromptMessage(QStringLiteral("已到最后一个纪录"));
      break;
    case OwnerMove::Last:
      owners->Last();
      break;
  }
  return true;
}

TBitBtn *ownerButton(QWidget *panel, const char *name, const char *caption) {
  auto *button = new TBitBtn(QString::fromUtf8(caption), panel);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

bool takeGridMouse(const QEvent *event, QObject *grid, const std::function<void()> &rightPress,
                   const std::function<void()> &doubleClick) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
  // The cast is valid only because the test above lets mouse button events alone through.
  const Qt::MouseButton button = static_cast<const QMouseEvent *>(event)->button();
  const std::function<void()> *action = nullptr;
  if (type == QEvent::MouseButtonPress && button == Qt::RightButton)
    action = &rightPress;
  else if (type == QEvent::MouseButtonDblClick && button == Qt::LeftButton)
    action = &doubleClick;
  // An omitted doubleClick is an empty std::function, and calling one throws, so it is tested
  // first.
  if (!action || !*action) return false;
  qz::app::guarded(grid, *action);
  return true;
}

}  // namespace qz::sublists

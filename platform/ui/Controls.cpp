/*
 * Translates Qt key events, colours and geometry into the forms the windows work with. A key press
 * given to dispatchKey goes through keyCode and the caller's key-down step, then typedChar and the
 * key-press step, and what is left reaches the default handling. The colour functions go through
 * Qt palettes. For layout, setChildAlign stores the alignment on the child as a dynamic property
 * without moving it, and alignChildren later reads it back.
 */
#include "platform/ui/Controls.h"

#include <QApplication>
#include <QPalette>

namespace qz {

// Qt passes a key press that a control ignores on to its parents, so a watcher can meet the same
// press several times; the comparison with the focus widget keeps those repeats out.
bool isPreviewedKeyPress(const QWidget *window, const QObject *watched, const QEvent *event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto *widget = static_cast<const QWidget *>(watched);
  const QWidget *focused = window->focusWidget();
  return widget->window() == window && (widget == focused || (!focused && widget == window));
}

int keyCode(const QKeyEvent *event) {
  const int key = event->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  // Digits on the numeric keypad skip this and end up as 0 in the switch, so dispatchKey runs no
  // key-down step for them, though typedChar still returns the digit.
  if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(event->modifiers() & Qt::KeypadModifier))
    return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vk::Return;
    case Qt::Key_Shift:
      return vk::Shift;
    case Qt::Key_Control:
      return vk::Control;
    case Qt::Key_Alt:
      return vk::Menu;
    case Qt::Key_Escape:
      return vk::Escape;
    case Qt::Key_Space:
      return vk::Space;
    case Qt::Key_PageUp:
      return vk::Prior;
    case Qt::Key_PageDown:
      return vk::Next;
    case Qt::Key_End:
      return vk::End;
    case Qt::Key_Home:
      return vk::Home;
    case Qt::Key_Left:
      return vk::Left;
    case Qt::Key_Up:
      return vk::Up;
    case Qt::Key_Right:
      return vk::Right;
    case Qt::Key_Down:
      return vk::Down;
    case Qt::Key_Insert:
      return vk::Insert;
    case Qt::Key_Delete:
      return vk::Delete;
    default:
      return 0;
  }
}

int typedChar(const QKeyEvent *event) {
  const auto mods = event->modifiers();
  const int key = event->key();
  if (mods & Qt::AltModifier) return 0;
  switch (key) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0;
    default:
      break;
  }
  if (mods & Qt::ControlModifier) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 1 + (key - Qt::Key_A);
    return 0;
  }
  const QString text = event->text();
  if (text.isEmpty()) return 0;
  const ushort ch = text.at(0).unicode();
  return ch >= 32 && ch != 127 ? ch : 0;
}

TShortCut shortCut(int key, Qt::KeyboardModifiers shift) {
  int value = key & 0xFF;
  if (shift & Qt::ShiftModifier) value |= scShift;
  if (shift & Qt::ControlModifier) value |= scCtrl;
  if (shift & Qt::AltModifier) value |= scAlt;
  return TShortCut(value);
}

namespace {

int qtKeyForChar(QChar ch) {
  const QChar upper = ch.toUpper();
  return upper.unicode() < 0x7F ? int(upper.unicode()) : int(Qt::Key_unknown);
}

}  // namespace

void dispatchKey(QKeyEvent *event,
                 const std::function<void(int &key, Qt::KeyboardModifiers)> &keyDown,
                 const std::function<void(QChar &key)> &keyPress,
                 const std::function<void(QKeyEvent *)> &defaultHandling) {
  int code = keyCode(event);
  if (code != 0) {
    keyDown(code, event->modifiers());
    // A zero here was put in by the handler, since the step is entered with a non-zero code; a
    // different non-zero code is not carried further.
    if (code == 0) {
      event->accept();
      return;
    }
  }
  const int typed = typedChar(event);
  if (typed == 0) {
    defaultHandling(event);
    return;
  }
  QChar key(typed);
  keyPress(key);
  // An unchanged character keeps the original event, with its own key and modifiers, so Ctrl+V
  // still arrives as a command and not as text.
  if (key.unicode() == typed) {
    defaultHandling(event);
    return;
  }
  if (key.unicode() < 32) {
    // Dropped or turned into a control character: nothing is inserted.
    if (typed == 13 || typed == 27)
      event->ignore();
    else
      event->accept();
    return;
  }
  // A replaced character reaches the control in a new event; Ctrl and Alt are removed so that it
  // counts as text.
  QKeyEvent replaced(event->type(), qtKeyForChar(key),
                     event->modifiers() & ~(Qt::ControlModifier | Qt::AltModifier), QString(key));
  defaultHandling(&replaced);
  // Qt looks at the original event to decide whether the key goes on to the parent, so the outcome
  // is copied back.
  event->setAccepted(replaced.isAccepted());
}

void offerDialogKey(QWidget *control, int key) {
  QWidget *window = control ? control->window() : nullptr;
  if (!window || window == control) return;
  const int qtKey = key == vk::Return ? Qt::Key_Return : Qt::Key_Escape;
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, QString(QChar(key)));
  QApplication::sendEvent(window, &press);
}

QChar decimalSeparator() { return QLatin1Char('.'); }

void setBackgroundColor(QWidget *control, TColor color) {
  if (!control) return;
  QPalette pal = control->palette();
  const QColor c = toQColor(color);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Base, c);
    pal.setColor(group, QPalette::Button, c);
    pal.setColor(group, QPalette::Window, c);
  }
  control->setPalette(pal);
}

void setFontColor(QWidget *control, TColor color) {
  if (!control) return;
  QPalette pal = control->palette();
  const QColor c = toQColor(color);
  // The disabled group is left out, so a disabled control keeps its palette's own text colour.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::Text, c);
    pal.setColor(group, QPalette::WindowText, c);
    pal.setColor(group, QPalette::ButtonText, c);
  }
  control->setPalette(pal);
}

TColor fontColor(const QWidget *control) {
  return control ? fromQColor(control->palette().color(QPalette::Active, QPalette::Text))
                 : colors::clWindowText;
}

TColor grayTextColor() {
  return fromQColor(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
}
TColor btnFaceColor() { return fromQColor(QApplication::palette().color(QPalette::Button)); }
TColor btnHighlightColor() { return fromQColor(QApplication::palette().color(QPalette::Light)); }

void beep() { QApplication::beep(); }

namespace {
const char *const AlignProperty = "qzAlign";
}

void setChildAlign(QWidget *child, TAlign align) {
  if (child) child->setProperty(AlignProperty, int(align));
}

TAlign childAlign(const QWidget *child) {
  // A child without the property yields 0, which is alNone, so alNone has to stay first in the
  // enum.
  return child ? TAlign(child->property(AlignProperty).toInt()) : alNone;
}

void alignChildren(QWidget *container, QRect rect) {
  if (!container) return;
  QList<QWidget *> children;
  for (QObject *o : container->children()) {
    auto *w = qobject_cast<QWidget *>(o);
    // isHidden() is false for children that merely wait for their container to be shown, so a
    // layout made before showing counts them too.
    if (w && !w->isWindow() && !w->isHidden() && childAlign(w) != alNone) children << w;
  }
  // `rect` is a copy that shrinks as children are placed, so the pass order gives top and bottom
  // children the full width and left and right ones the height between them. Client children do
  // not shrink it, so several would lie on top of one another.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (QWidget *w : children) {
      if (childAlign(w) != pass) continue;
      switch (pass) {
        case alTop:
          w->setGeometry(rect.left(), rect.top(), rect.width(), w->height());
          rect.setTop(rect.top() + w->height());
          break;
        case alBottom:
          // QRect::bottom() is top + height - 1, hence the + 1. In a rect with top 0 and height
          // 50, bottom is 49; a child 10 high goes to y 40, and the new bottom 39 leaves a height
          // of 40.
          w->setGeometry(rect.left(), rect.bottom() + 1 - w->height(), rect.width(), w->height());
          rect.setBottom(rect.bottom() - w->height());
          break;
        case alLeft:
          w->setGeometry(rect.left(), rect.top(), w->width(), rect.height());
          rect.setLeft(rect.left() + w->width());
          break;
        case alRight:
          w->setGeometry(rect.right() + 1 - w->width(), rect.top(), w->width(), rect.height());
          rect.setRight(rect.right() - w->width());
          break;
        case alClient:
          w->setGeometry(rect);
          break;
        case alNone:
          break;
      }
    }
  }
}

}  // namespace qz

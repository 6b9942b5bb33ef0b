#pragma once
// What every control of the windows shares, in place of the VCL's control classes: events as
// replaceable handlers, key codes and typed characters as the windows compare them, short-cut
// numbers, background and font colours, and the child alignment of containers.
#include <QKeyEvent>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <functional>

#include "platform/ui/Colors.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TBorderStyle { bsNone, bsSingle };

using TNotifyEvent = std::function<void(QObject *sender)>;
// A typed character, by reference: a handler may replace it (character 0 drops it).
using TKeyPressEvent = std::function<void(QObject *sender, QChar &key)>;
// A key with its shift state, by reference: a handler may clear it (0).
using TKeyEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;
// A key with its shift state in one number: the key code plus 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt. Alt+Down is 32808.
using TShortCut = quint16;

namespace qz {

// Key codes as the windows compare them (Enter 13, Escape 27, Down 40, Delete 46, F1 112 ...).
namespace vk {
inline constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                     Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37,
                     Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, F1 = 112, F12 = 123;
}  // namespace vk

// The key code of a key event, 0 for keys the windows never ask for.
int keyCode(const QKeyEvent *event);

// Key preview: true for a key press on its way into the focused control of `window`, or into
// the window itself when no control has the focus. A window that watches the application's
// events sees each of its keys so once, before the control does.
bool isPreviewedKeyPress(const QWidget *window, const QObject *watched, const QEvent *event);
// The character a key types, as the windows receive it: 8 for Backspace, 13 for Enter, 27 for
// Escape, 1 to 26 for Ctrl with a letter (Ctrl+V is 22), the text otherwise; 0 for keys that
// type nothing (arrows, Delete, function keys, Alt combinations).
int typedChar(const QKeyEvent *event);
TShortCut shortCut(int key, Qt::KeyboardModifiers shift);
inline constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

// Runs one key press the way the windows see it: the key-down step (which may clear the key),
// then, for a key that types a character, the key-press step (which may replace or drop the
// character), then the control's own handling of what is left. A character replaced by 0 or by
// another control character inserts nothing; Enter and Escape still travel on to the window so
// that its default and cancel buttons react.
void dispatchKey(QKeyEvent *event,
                 const std::function<void(int &key, Qt::KeyboardModifiers)> &keyDown,
                 const std::function<void(QChar &key)> &keyPress,
                 const std::function<void(QKeyEvent *)> &defaultHandling);

// Offers Enter or Escape to the control's window as if pressed there, so that its default or
// cancel button reacts, without ending the key's own handling in the control.
void offerDialogKey(QWidget *control, int key);

// The decimal separator typed into numbers. The program reads and writes numbers with ".",
// whatever the desktop's locale says, so that typed values convert as stored ones do.
QChar decimalSeparator();

// A control's background ("Color"): the base of edits and lists, the face of combo boxes and
// the window colour of containers.
void setBackgroundColor(QWidget *control, TColor color);
// A control's text colour (the font colour of its "Font").
void setFontColor(QWidget *control, TColor color);
TColor fontColor(const QWidget *control);

// The system's colours the controls draw with.
TColor grayTextColor();
TColor btnFaceColor();
TColor btnHighlightColor();

void beep();

// Lays out the children of a container that carry an alignment (setChildAlign) inside `rect`,
// as the VCL does: top, bottom, left and right children in creation order, then the client
// child in what is left.
void setChildAlign(QWidget *child, TAlign align);
TAlign childAlign(const QWidget *child);
void alignChildren(QWidget *container, QRect rect);

}  // namespace qz

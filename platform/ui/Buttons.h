#pragma once
// The command buttons of the windows, in place of the VCL's: the bit button of panels and
// dialogs, the tool button and the tool bar that shows them with their captions under their
// images, and the cool bar that holds a tool bar. A button's OnClick runs when it is clicked,
// with the button as the sender; a window's function key runs the same handler with the window
// as the sender (pressButton).
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPushButton>
#include <QToolButton>
#include <initializer_list>

#include "platform/ui/Controls.h"

class QHBoxLayout;
class QKeyEvent;

class TBitBtn : public QPushButton {
  Q_OBJECT

 public:
  explicit TBitBtn(const QString &caption = QString(), QWidget *parent = nullptr);

  TNotifyEvent OnClick;
};

class TToolButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TToolButton(const QString &caption = QString(), QWidget *parent = nullptr);

  TNotifyEvent OnClick;
  // The button's image in its tool bar's Images; -1 for none.
  int ImageIndex = -1;
};

// A row of tool buttons. Hidden buttons leave no gap.
class TToolBar : public QFrame {
  Q_OBJECT

 public:
  explicit TToolBar(QWidget *parent = nullptr);

  // Adds a button at the end of the row and gives it the bar's look.
  void AddButton(TToolButton *button);
  QList<TToolButton *> Buttons() const { return buttons_; }

  // Captions under the images; without them the buttons show their images only.
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool show);
  // The buttons' least size: a caption that needs more widens its button rather than being cut.
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonSize(int width, int height);
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  // The images the buttons show by their ImageIndex.
  QList<QIcon> Images() const { return images_; }
  void SetImages(const QList<QIcon> &images);

 private:
  void styleButton(TToolButton *button) const;

  QHBoxLayout *layout_;
  QList<TToolButton *> buttons_;
  QList<QIcon> images_;
  bool showCaptions_ = true;
  bool flat_ = true;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
};

// The raised band that holds a tool bar.
class TCoolBar : public QFrame {
  Q_OBJECT

 public:
  explicit TCoolBar(QWidget *parent = nullptr);
  // Puts the bar on the band, filling it.
  void AddBand(QWidget *bar);

 private:
  QHBoxLayout *layout_;
};

namespace qz {

// The handler of a button (a bit button's or a tool button's OnClick), or nullptr.
TNotifyEvent *clickHandler(QAbstractButton *button);

// Runs the button's click handler with `sender` as the sender, as a window's function key
// does: only while the button is enabled, not hidden when `mustBeVisible`, and has a handler.
// True when the handler ran.
bool pressButton(QAbstractButton *button, QObject *sender, bool mustBeVisible);

// The buttons that a window's function keys press; a window leaves out the ones it lacks.
struct FunctionKeyButtons {
  QAbstractButton *Add = nullptr;     // F5
  QAbstractButton *Edit = nullptr;    // F6
  QAbstractButton *Delete = nullptr;  // F7
  QAbstractButton *Save = nullptr;    // F8
  QAbstractButton *Cancel = nullptr;  // F9
  QAbstractButton *Find = nullptr;    // F10
  QAbstractButton *Print = nullptr;   // F11
  QAbstractButton *Close = nullptr;   // F12
  QAbstractButton *Ok = nullptr;      // F3
};
// The button of a function key; nullptr for a key that has none.
QAbstractButton *functionKeyButton(int key, const FunctionKeyButtons &buttons);

// A tool button of a bar: where it is kept, its name and its caption (UTF-8).
struct ToolButtonRow {
  TToolButton **button;
  const char *name;
  const char *caption;
};
// Adds the buttons at the end of the bar in this order; each shows the bar's image of its place
// in `rows`.
void addToolButtons(TToolBar *bar, std::initializer_list<ToolButtonRow> rows);

// Esc without modifiers clicks the window's cancel button `button`: true when it did.
bool escapePresses(QKeyEvent *event, QAbstractButton *button);

// A bit button of a window's button panel: named, captioned (UTF-8), at least 75 by 25.
TBitBtn *panelButton(QWidget *panel, const char *name, const char *caption);

// Binds a button's click to a handler of `form`.
template <class Form>
void bindClick(QAbstractButton *button, Form *form, void (Form::*handler)(QObject *)) {
  if (TNotifyEvent *onClick = clickHandler(button))
    *onClick = [form, handler](QObject *sender) { (form->*handler)(sender); };
}

}  // namespace qz

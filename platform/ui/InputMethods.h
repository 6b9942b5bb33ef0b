#pragma once
// Input methods and keyboard layouts. A Linux desktop lets a program neither pick a named input
// method for one control nor switch the keyboard layout; what it can do is switch input methods
// off or on per control. So a control's `ImeName` decides only that: empty means off, any other
// name means on. The list of installed methods is what the desktop reports: the system input
// method (fcitx, ibus ...) when one is configured, and the keyboard layout Qt reports. It may be
// empty.
#include <QList>
#include <QString>

class QWidget;

enum TImeMode {
  imDisable,
  imClose,
  imOpen,
  imDontCare,
  imSAlpha,
  imAlpha,
  imHira,
  imSKata,
  imKata,
  imChinese,
  imSHanguel,
  imHanguel,
};

namespace qz::ime {

// One installed input method: the name the windows show and store, and the layout it types on.
struct InputMethod {
  QString name;
  QString layout;
  bool operator==(const InputMethod &) const = default;
};

// The installed input methods, in the desktop's order (the system input method first).
QList<InputMethod> installedInputMethods();
// The layout that types now: the system input method's when one is configured.
QString activeLayout();
// Asks for a layout to become the active one. The desktop keeps its own choice on Linux; the
// request is remembered so that activeLayout() reports it for the rest of the session.
void activateLayout(const QString &layout);

// Switches input methods on a control on (non-empty name) or off (empty name), together with
// the editor inside it (the edit of an editable combo box) and its viewport.
void applyImeName(QWidget *control, const QString &imeName);
// Whether input methods are on for the control.
bool imeEnabled(const QWidget *control);

// Tests give the desktop's list and active layout here; reset() goes back to the desktop.
void setInstalledForTest(const QList<InputMethod> &methods, const QString &activeLayout);
void reset();

}  // namespace qz::ime

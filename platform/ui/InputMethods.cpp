/*
 * Lists input methods from environment variables and Qt's locale, and switches them on or off per
 * widget. A layout request is only stored; activeLayout() answers with it first, then with the
 * test override, then with the first desktop entry. The request and the override are shared by the
 * whole file, and reset() clears both.
 */
#include "platform/ui/InputMethods.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QLocale>
#include <QWidget>
#include <optional>

namespace qz::ime {

namespace {

struct Override {
  QList<InputMethod> methods;
  QString active;
};
std::optional<Override> testOverride;
QString requestedLayout;

// The configured system input method: Qt's own choice first, then what X and GTK programs use.
QString systemInputMethod() {
  QString name = qEnvironmentVariable("QT_IM_MODULE").trimmed();
  if (name.isEmpty()) {
    const QString modifiers = qEnvironmentVariable("XMODIFIERS");
    const int at = modifiers.indexOf(QLatin1String("@im="));
    // The name ends at the next "@", so "@im=fcitx@x=y" gives "fcitx".
    if (at >= 0) name = modifiers.mid(at + 4).section(QLatin1Char('@'), 0, 0).trimmed();
  }
  if (name.isEmpty()) name = qEnvironmentVariable("GTK_IM_MODULE").trimmed();
  // Tested after the choice is made, so "none" in QT_IM_MODULE means no input method and does not
  // fall through to the other variables.
  if (name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) name.clear();
  return name;
}

QLocale inputLocale() {
  if (auto *im = QGuiApplication::inputMethod()) return im->locale();
  return QLocale::system();
}

QList<InputMethod> desktopMethods() {
  QList<InputMethod> list;
  const QString system = systemInputMethod();
  if (!system.isEmpty()) list.append({system, QStringLiteral("im:") + system});
  const QLocale locale = inputLocale();
  if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
    QString name = locale.nativeLanguageName();
    const QString territory = locale.nativeTerritoryName();
    if (!territory.isEmpty()) name += QStringLiteral(" - ") + territory;
    // German in Germany becomes "Deutsch - Deutschland" with layout "kb:de_DE"; the prefix keeps
    // it distinct from the "im:" entries.
    list.append({name, QStringLiteral("kb:") + locale.name()});
  }
  return list;
}

void setEnabled(QWidget *w, bool on) {
  if (w) w->setAttribute(Qt::WA_InputMethodEnabled, on);
}

}  // namespace

QList<InputMethod> installedInputMethods() {
  return testOverride ? testOverride->methods : desktopMethods();
}

QString activeLayout() {
  if (!requestedLayout.isEmpty()) return requestedLayout;
  if (testOverride) return testOverride->active;
  const auto list = desktopMethods();
  return list.isEmpty() ? QString() : list.first().layout;
}

// An empty layout withdraws the request, and activeLayout() reports the list's again.
void activateLayout(const QString &layout) { requestedLayout = layout; }

void applyImeName(QWidget *control, const QString &imeName) {
  if (!control) return;
  const bool on = !imeName.isEmpty();
  setEnabled(control, on);
  // Child widgets do not inherit the attribute, so the inner edit is set as well; lineEdit() is
  // null for a combo box that is not editable, which setEnabled() ignores.
  if (auto *combo = qobject_cast<QComboBox *>(control)) setEnabled(combo->lineEdit(), on);
  if (auto *area = qobject_cast<QAbstractScrollArea *>(control)) setEnabled(area->viewport(), on);
}

bool imeEnabled(const QWidget *control) {
  return control && control->testAttribute(Qt::WA_InputMethodEnabled);
}

void setInstalledForTest(const QList<InputMethod> &methods, const QString &activeLayout) {
  testOverride = Override{methods, activeLayout};
  requestedLayout.clear();
}

void reset() {
  testOverride.reset();
  requestedLayout.clear();
}

}  // namespace qz::ime

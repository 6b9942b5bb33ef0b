#include "shell/QZSetFormUnit.h"

#include <QWidget>

#include "library/QZEditUnit.h"
#include "platform/ui/InputMethods.h"
#include "platform/ui/OwnedComponents.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tag.h"

namespace {

bool inheritsAny(const QObject *object, std::initializer_list<const char *> classes) {
  for (const char *c : classes)
    if (object->inherits(c)) return true;
  return false;
}

// Through the component's own ImeName where it declares one, else on the control itself.
void setImeName(QObject *object, const QString &name) {
  if (object->metaObject()->indexOfProperty("ImeName") >= 0)
    object->setProperty("ImeName", name);
  else if (auto *widget = qobject_cast<QWidget *>(object))
    qz::ime::applyImeName(widget, name);
}

// Every control kind here leaves the input method's mode to the desktop.
void setDontCare(QObject *object) {
  if (auto *edit = qobject_cast<TCustomEdit *>(object)) edit->ImeMode = imDontCare;
  if (auto *combo = qobject_cast<TCustomComboBox *>(object)) combo->ImeMode = imDontCare;
  if (auto *list = qobject_cast<TCustomListBox *>(object)) list->ImeMode = imDontCare;
}

}  // namespace

TQZSetForm::TQZSetForm(QWidget *owner) : QObject(owner), owner_(owner) {
  setObjectName(QStringLiteral("QZSetForm"));
}

void TQZSetForm::ApplyImeName(const QString &imeName) {
  for (QObject *component : qz::ownedComponents(owner_)) {
    if (component->isWidgetType() && qz::tag(component) == 100) continue;
    if (inheritsAny(component, {"TQZDBGrid", "TQZNDBGrid"})) {
      setImeName(component, QString());
      setDontCare(component);
    } else if (inheritsAny(component, {"TQZEdit", "TQZComboBox", "TQZDBComboEdit", "TQZComboEdit",
                                       "TQZDBEdit", "TQZDBComboBox"})) {
      const QVariant type = component->property("EditType");
      const bool text = !type.isValid() || type.toInt() == etString;
      setImeName(component, text ? imeName : QString());
      setDontCare(component);
    } else if (component->inherits("TQZListBox")) {
      setImeName(component, imeName);
    } else if (inheritsAny(component, {"TQZDBLookupListBox", "TQZDBLookupComboBox"})) {
      setImeName(component, imeName);
      setDontCare(component);
    } else if (inheritsAny(component, {"TFindSimpleFormDialog", "TFindFormDialog"})) {
      // The dialogs pass it on to their windows.
      setImeName(component, imeName);
    }
  }
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZSetFormUnit.cpp"
